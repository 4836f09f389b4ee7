// Print jobs: the view's own jobs on its printer (PLXVW_PRINT, PLXVW_PRINTEX), prints into a
// host's context (PLXVW_PRINTTODC), the page and band reports of the engine (PLXVW_PRINTPAGE)
// with the page header, the print and progress dialogs and the abort procedure.
//
// Everything a job holds (the running flag, the disabled windows, the progress dialog, the
// context, the brush, a started document) is released by one guard, so a bail-out from the
// engine's reading or a host's message sent from inside a notification leaves nothing behind.
#include <cstdio>
#include <cstring>
#include <string>

#include <utils.h>

#include "print.h"
#include "state.h"

namespace {

// Runs one print at a time for the whole process, with g_job as the shared record of it. VwPrint
// and VwPrintEx check with MayPrint, fill a JobSettings and build a Job, whose Run gets the
// context, starts the document, fetches the first band and hands PLXD_PRINT to the engine.
// VwPrintPage answers the engine's reports by moving on to the next band or page. Cancel in the
// progress dialog sets g_job.aborted, which the abort procedure and VwPrintPage read to stop the
// job. VwPrintToDC does without a Job: its page reports go to the host's window instead of the
// printer.
enum : int {
  kDlgDocument = 302,
  kDlgPrinter = 111,
  kDlgWhole = 108,
  kDlgSelection = 109,
  kDlgOptions = 110,
  kDlgChoosePrinter = 104,
  kDlgHelp = 3,
  kProgressLine = 201,
  kProgressFile = 202,
  kProgressDevice = 204,
  kProgressPort = 206,
  kProgressCancel = 102,
};

const char kProblem[] = "Printing problem";

// The library's print data, one for every view: one print runs at a time in the process.
struct PrintLibrary {
  bool running = false;
  bool aborted = false;  // set by the progress dialog's Cancel
  HWND progress = 0;
  PLXVWPRINTTODCREQ* hostReq = nullptr;  // while a print into a host's context runs
};
PrintLibrary g_job;

// The box has no owner window, so MB_TASKMODAL is what keeps the task's other top-level windows
// from taking input meanwhile.
void Refuse(const char* text) { MessageBox(0, text, kProblem, MB_OK | MB_ICONSTOP | MB_TASKMODAL); }

// GetParent also returns the owner of a popup window, so the climb can go on past a popup to the
// window that owns it. A window with neither is its own answer.
HWND TopLevel(HWND w) {
  HWND top = w;
  while (HWND p = GetParent(top)) top = p;
  return top;
}

// The job name, the view's title in "Lumivue [%s]", cut to 31 characters.
void JobName(const PLXVIEWSTATE* vs, const char* given, char out[32]) {
  char name[200];
  if (given) {
    VwCopy(name, given, 41);
  } else {
    // The frame takes 10 of the 31 characters, so a title of up to 21 keeps its closing bracket;
    // from 22 on the final copy cuts the bracket first, then the title.
    std::snprintf(name, sizeof name, "Lumivue [%s]", vs->title);
  }
  VwCopy(out, name, 32);
}

void SetProgressPage(WORD page) {
  // The handle can outlive its window, which also goes when the view that owns it is destroyed, so
  // it is tested before use.
  if (!g_job.progress || !IsWindow(g_job.progress)) return;
  char line[40];
  wsprintf(line, "Printing page %u of", unsigned(page));
  SetDlgItemText(g_job.progress, kProgressLine, line);
}

// The printer's new metrics reach the engine (its Preview lays out with them).
void TellEngine(PLXVIEWSTATE* vs) {
  if (!(vs->flags & PLXVWF_READING)) return;
  VwPassOn(vs, PLXD_SETPRINTERFONT, 0, reinterpret_cast<LPARAM>(&vs->printFont));
  VwPassOn(vs, PLXD_PRINTERCHANGED, WPARAM(vs->printerIC), reinterpret_cast<LPARAM>(vs->pageMetrics.page));
}

void PrintFontFromOptions(PLXVIEWSTATE* vs) {
  vs->printFont.halfPoints = WORD(vs->options.printPoints * 2);
  VwCopy(vs->printFont.face, vs->options.printFace, sizeof vs->printFont.face);
}

// ---- The job and its guard -------------------------------------------------------------

struct JobSettings {
  // When 0, Run creates a context from the view's printer names and the guard deletes it; a given
  // one stays the host's.
  HDC givenDC = 0;
  bool hostNames = true;     // a given context still has the view's printer names
  WORD selection = 0;        // 1 the selection only
  bool dialog = false;
  bool progress = false;
  // Takes precedence over progress: with a host's procedure set, Run opens no progress dialog.
  ABORTPROC abort = nullptr;
  // The document is the host's, so Run sends neither STARTDOC nor ENDDOC and the guard has none to
  // abort.
  bool hostDocument = false;
  bool keepEnabled = false;
  bool ex = false;
  // Only the pointer is kept, so the text must live until Run returns; null names the job after
  // the view's title.
  const char* jobName = nullptr;
};

// What one job holds; the destructor gives back whatever is still held, however the job ends.
class Job {
 public:
  // Claims g_job without testing it, so MayPrint must have passed first. The top-level window is
  // enabled again here for the time of the print dialog; Run disables it once it has a context.
  Job(PLXVIEWSTATE* vs, const JobSettings& settings) : vs_(vs), settings_(settings) {
    if (!settings.keepEnabled) {
      modal_ = new VwModal(vs);
      EnableWindow(TopLevel(vs->view), TRUE);
    }
    g_job.hostReq = nullptr;
    g_job.running = true;
    if (settings.ex) vs->flags |= PLXVWF_PRINTING;
  }
  // The order matters: ABORTDOC needs the context, so it comes before DeleteDC. After an early
  // return from Run the brush, context and progress handles are still zero and their steps are
  // skipped.
  ~Job() {
    if (docOpen_ && dc_) Escape(dc_, ABORTDOC, 0, nullptr, nullptr);
    if (g_job.progress) {
      if (IsWindow(g_job.progress)) DestroyWindow(g_job.progress);
      g_job.progress = 0;
    }
    if (info.font.backBrush) DeleteObject(info.font.backBrush);
    if (dc_ && dc_ != settings_.givenDC) DeleteDC(dc_);
    g_job.running = false;
    vs_->flags &= ~PLXVWF_PRINTING;
    if (modal_) {
      EnableWindow(TopLevel(vs_->view), TRUE);
      delete modal_;
    }
  }
  // A copy would release the same context, brush and windows twice.
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // The answer of the request: whether a context was had and the dialog (if any) confirmed.
  LRESULT Run();

  PLXPRINTINFO info{};

 private:
  bool Dialog();
  void Progress();

  PLXVIEWSTATE* vs_;
  JobSettings settings_;
  VwModal* modal_ = nullptr;
  HDC dc_ = 0;
  bool docOpen_ = false;  // STARTDOC done, neither ENDDOC nor ABORTDOC yet
  // Set when the options or the printer were changed from the dialog; Run then owes the engine a
  // TellEngine on each way out.
  bool changed_ = false;
};

LRESULT Job::Run() {
  // Changes made from the dialog stay in the view even if it is then cancelled, so the engine
  // hears of them before the job is given up.
  if (settings_.dialog && !Dialog()) {
    if (changed_) TellEngine(vs_);
    return 0;
  }
  // The names are read after the dialog, so a printer chosen there is the one that prints.
  dc_ = settings_.givenDC ? settings_.givenDC : CreateDC(vs_->printerDriver, vs_->printerDevice, vs_->printerPort, nullptr);
  if (!dc_) {
    if (changed_) TellEngine(vs_);
    return 0;
  }
  if (!settings_.keepEnabled) EnableWindow(TopLevel(vs_->view), FALSE);
  if (changed_) TellEngine(vs_);

  info.dc = dc_;
  info.wholeSection = settings_.selection ? 0 : 1;
  info.font = vs_->printFont;
  info.font.textColour = RGB(0, 0, 0);
  info.font.backColour = RGB(255, 255, 255);
  info.font.backBrush = CreateSolidBrush(RGB(255, 255, 255));
  info.pageNumber = 1;
  info.reservedAbove = 0;
  // Cleared before the progress dialog exists; otherwise a Cancel left from an earlier job would
  // stop this one at its first page report.
  g_job.aborted = false;

  if (settings_.abort) {
    // Windows wants the abort procedure set before the document starts, so both branches come
    // ahead of STARTDOC.
    Escape(dc_, SETABORTPROC, 0, reinterpret_cast<LPCSTR>(settings_.abort), nullptr);
  } else if (settings_.progress) {
    Progress();
    Escape(dc_, SETABORTPROC, 0, reinterpret_cast<LPCSTR>(&PLXVWPRINTABORTPROC), nullptr);
  }

  LRESULT result = 0;
  if (!settings_.hostDocument) {
    char name[32];
    JobName(vs_, settings_.jobName, name);
    if (Escape(dc_, STARTDOC, int(std::strlen(name)), name, nullptr) > 0)
      docOpen_ = true;
    else
      result = 1;
  }
  if (result == 0) {
    RECT band{0, 0, 0, 0};
    // The first NEXTBAND opens page 1 and gives its first band in device units; zero or less is a
    // failure, and the engine is then not called.
    if (Escape(dc_, NEXTBAND, 0, nullptr, &band) <= 0) {
      result = 1;
    } else {
      // The mapping mode must be set before DPtoLP. Twips are 1440 to the inch with y growing
      // upwards, so at 300 dots per inch a band bottom of 3300 becomes -15840.
      SetMapMode(dc_, MM_TWIPS);
      POINT pts[2] = {{band.left, band.top}, {band.right, band.bottom}};
      DPtoLP(dc_, pts, 2);
      VwComputePageMetrics(vs_, dc_, &info);
      info.band[0] = int16_t(pts[0].x), info.band[1] = int16_t(pts[0].y);
      info.band[2] = int16_t(pts[1].x), info.band[3] = int16_t(pts[1].y);
      if (!settings_.hostDocument) SetProgressPage(1);
      result = VwPassOn(vs_, PLXD_PRINT, 0, reinterpret_cast<LPARAM>(&info));
    }
  }
  // A finished or cancelled job is ended; one that failed or that the engine stopped is
  // abandoned (the guard), so no partial document is left.
  if (docOpen_ && (result == 0 || g_job.aborted)) {
    Escape(dc_, ENDDOC, 0, nullptr, nullptr);
    // Tells the destructor that there is no document left to abort.
    docOpen_ = false;
  }
  return 1;
}

void Job::Progress() {
  // Modeless, so the job runs on beside it. The handle is kept in g_job, where the abort
  // procedure, the page line and the guard find it; if creation fails the job prints without a
  // dialog.
  g_job.progress = CreateDialog(g_lib.instance, MAKEINTRESOURCE(200), vs_->view, PLXVWPRINTDLGPROC);
  if (!g_job.progress) return;
  SetDlgItemText(g_job.progress, kProgressFile, vs_->title);
  SetDlgItemText(g_job.progress, kProgressDevice, vs_->printerDevice);
  SetDlgItemText(g_job.progress, kProgressPort, vs_->printerPort);
  ShowWindow(g_job.progress, SW_SHOW);
}

// Dialog 300 over the job: the radio choice goes into the job's settings.
VwPrintDialogRec* g_dialog = nullptr;

bool Job::Dialog() {
  VwPrintDialogRec rec{vs_, settings_.givenDC != 0, settings_.hostNames, settings_.selection, false};
  // The record in use is saved and put back, so that g_dialog does not point at this stack record
  // after the return.
  VwPrintDialogRec* outer = g_dialog;
  g_dialog = &rec;
  int r = DialogBoxParam(g_lib.instance, MAKEINTRESOURCE(300), vs_->view, PLXVWPRINTSETUPDLGPROC,
                         reinterpret_cast<LPARAM>(&rec));
  g_dialog = outer;
  changed_ = rec.changed;
  settings_.selection = rec.selection;
  // Only OK ends the dialog with 1; Cancel gives 0 and a dialog that could not be created -1, and
  // both count as not confirmed.
  return r == 1;
}

void ShowPrinterLine(HWND dlg, const VwPrintDialogRec* rec) {
  // A host's context without names cannot be described, and choosing another printer would not
  // change where the job prints, so the button is disabled.
  if (rec->hostDC && !rec->hostNames) {
    SetDlgItemText(dlg, kDlgPrinter, "Printer");
    EnableWindow(GetDlgItem(dlg, kDlgChoosePrinter), FALSE);
    return;
  }
  char line[300];
  std::snprintf(line, sizeof line, "%s on %s", rec->vs->printerDevice, rec->vs->printerPort);
  SetDlgItemText(dlg, kDlgPrinter, line);
}

// ---- Header -------------------------------------------------------------------------------

void DrawHeader(PLXVIEWSTATE* vs, const PLXPRINTINFO* info) {
  HDC dc = info->dc;
  const UTFONTINFO* font = _UTGETFONTDIRECT(dc, "Arial", 20, UTFONTATTR_ITALIC | UTFONTATTR_BOLD);
  HGDIOBJ old = font && font->font ? SelectObject(dc, font->font) : HGDIOBJ(0);
  UINT align = SetTextAlign(dc, TA_LEFT | TA_TOP);
  int mode = SetBkMode(dc, TRANSPARENT);
  COLORREF colour = SetTextColor(dc, RGB(0, 0, 0));
  const int left = info->header[0], top = info->header[1], right = info->header[2];
  char page[24];
  int n = wsprintf(page, "Page %i", int(info->pageNumber));
  DWORD extent = GetTextExtent(dc, page, n);
  // The title keeps clear of "Page N" (and a gap of two spaces): a long one is cut, with "...".
  const int room = right - int(LOWORD(extent)) - int(LOWORD(GetTextExtent(dc, "  ", 2))) - left;
  std::string title(vs->title, strnlen(vs->title, sizeof vs->title));
  auto width = [&](const std::string& t) { return int(LOWORD(GetTextExtent(dc, t.c_str(), int(t.size())))); };
  // The cut is measured with the dots attached, since the two must fit together. If not even one
  // character fits beside them, the title is left out altogether.
  if (width(title) > room) {
    while (!title.empty() && width(title + "...") > room) title.pop_back();
    if (!title.empty()) title += "...";
  }
  TextOut(dc, left, top, title.c_str(), int(title.size()));
  TextOut(dc, right - int(LOWORD(extent)), top, page, n);
  if (info->patternRects) {
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    const int line = font ? font->height : 0;
    DRAWPATRECT pr{};
    // The escape takes device pixels while the text is placed in twips: at 300 dots per inch a
    // left edge of 1440 becomes 300.
    pr.ptPosition.x = int16_t(left * dpiX / 1440);
    pr.ptPosition.y = int16_t((line - top) * dpiY / 1440 + 4);
    pr.ptSize.x = int16_t((right - left) * dpiX / 1440);
    pr.ptSize.y = 2;
    pr.wStyle = 0;
    Escape(dc, DRAWPATTERNRECT, sizeof pr, reinterpret_cast<LPCSTR>(&pr), nullptr);
  }
  SetTextColor(dc, colour);
  SetBkMode(dc, mode);
  SetTextAlign(dc, align);
  if (old) SelectObject(dc, old);
}

// The context must already be in MM_TWIPS, which VwPrintPage sets before calling.
bool BandToLogical(HDC dc, const RECT& band, PLXPRINTINFO* info) {
  POINT pts[2] = {{band.left, band.top}, {band.right, band.bottom}};
  DPtoLP(dc, pts, 2);
  info->band[0] = int16_t(pts[0].x), info->band[1] = int16_t(pts[0].y);
  info->band[2] = int16_t(pts[1].x), info->band[3] = int16_t(pts[1].y);
  return true;
}

}  // namespace

// ---- Requests -----------------------------------------------------------------------------

namespace {

// The refusals every request makes first; true when it may go on.
bool MayPrint(const PLXVIEWSTATE* vs, bool needPrinter) {
  if (needPrinter && !vs->printerIC) {
    Refuse("No printer has been installed");
    return false;
  }
  // The abort procedure dispatches messages while a job prints, so another print request can
  // arrive in the middle of it and is turned away here.
  if (g_job.running) {
    Refuse("Another view window is already printing, please try again");
    return false;
  }
  return true;
}

}  // namespace

LRESULT VwPrint(PLXVIEWSTATE* vs, LPARAM lParam) {
  if (!(vs->flags & PLXVWF_FILEOPEN)) return 0;
  if (!MayPrint(vs, true)) return 0;
  JobSettings settings;
  // A zero lParam asks for the dialog; any other value prints straight away with the current
  // settings.
  settings.dialog = lParam == 0;
  settings.progress = true;
  Job job(vs, settings);
  return job.Run();
}

LRESULT VwPrintEx(PLXVIEWSTATE* vs, const PLXVWPRINTREQ* req) {
  if (!req || !(vs->flags & PLXVWF_FILEOPEN)) return 0;
  const bool given = (req->flags & PLXVWPR_DC) && req->dc;
  if (!MayPrint(vs, !given)) return 0;
  // The host's values replace the view's own for this and later prints (never saved).
  if (req->flags & PLXVWPR_FONT) {
    char face[33];
    VwCopy(face, req->fontFace, sizeof face);
    // An empty face or a size of 0 leaves that half of the font as it was, so the host can change
    // one without the other.
    if (face[0]) VwCopy(vs->options.printFace, face, sizeof vs->options.printFace);
    if (req->fontPoints) vs->options.printPoints = req->fontPoints;
    PrintFontFromOptions(vs);
  }
  if (req->flags & PLXVWPR_MARGINS) {
    vs->options.topMargin = req->margins[0];
    vs->options.bottomMargin = req->margins[1];
    vs->options.leftMargin = req->margins[2];
    vs->options.rightMargin = req->margins[3];
  }
  if (req->flags & PLXVWPR_HEADER) vs->options.printHeader = req->header ? 1 : 0;
  if (req->flags & PLXVWPR_PRINTER) {
    char device[129], port[129], driver[129];
    VwCopy(device, req->device, sizeof device);
    VwCopy(port, req->port, sizeof port);
    VwCopy(driver, req->driver, sizeof driver);
    VwCopy(vs->printerDevice, device, sizeof vs->printerDevice);
    VwCopy(vs->printerPort, port, sizeof vs->printerPort);
    VwCopy(vs->printerDriver, driver, sizeof vs->printerDriver);
  }
  // Filled only under PLXVWPR_JOBNAME, and passed on under the same flag. It is declared before
  // the job, so it outlives the pointer the job keeps.
  char jobName[41];
  if (req->flags & PLXVWPR_JOBNAME) VwCopy(jobName, req->jobName, sizeof jobName);
  JobSettings settings;
  settings.givenDC = given ? req->dc : 0;
  settings.hostNames = !given || (req->flags & PLXVWPR_PRINTER);
  settings.selection = (req->flags & PLXVWPR_SELECTION) && req->selection ? 1 : 0;
  settings.dialog = req->showDialog != 0;
  settings.progress = req->showProgress != 0;
  settings.abort = (req->flags & PLXVWPR_ABORT) ? req->abort : nullptr;
  settings.hostDocument = req->hostDocument != 0;
  settings.keepEnabled = (req->flags2 & PLXVWPR2_KEEPENABLED) != 0;
  settings.ex = true;
  settings.jobName = (req->flags & PLXVWPR_JOBNAME) ? jobName : nullptr;
  Job job(vs, settings);
  return job.Run();
}

LRESULT VwPrintToDC(PLXVIEWSTATE* vs, WPARAM wParam, PLXVWPRINTTODCREQ* req) {
  // 0 means printed: a print that cannot run answers that it stopped.
  if (!req || !(vs->flags & PLXVWF_FILEOPEN) || !vs->display) return 1;
  if (!MayPrint(vs, false)) return 1;
  // Stands in for Job's guard, since this path opens no document, dialog or context of its own.
  // hostReq stays set for the whole call and makes VwPrintPage notify the host.
  struct Running {
    Running(PLXVWPRINTTODCREQ* r) {
      g_job.running = true;
      g_job.hostReq = r;
      g_job.aborted = false;
    }
    ~Running() {
      g_job.running = false;
      g_job.hostReq = nullptr;
    }
  } running(req);
  HDC dc = req->dc;
  PLXPRINTINFO info{};
  info.dc = dc;
  SetMapMode(dc, MM_TWIPS);
  info.wholeSection = 1;
  info.pageNumber = 1;
  LOGFONT lf;
  std::memcpy(&lf, req->logFont, sizeof lf);
  lf.lfFaceName[sizeof lf.lfFaceName - 1] = 0;
  int points = 10;
  if (HFONT f = CreateFontIndirect(&lf)) {
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // A font still selected into a context cannot be deleted, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(f);
    // The metrics are in twips because the mapping mode was set earlier. A height of 240 with 40
    // of internal leading gives 72 * 200 / 1440 = 10 points; fractions are dropped.
    points = 72 * (tm.tmHeight - tm.tmInternalLeading) / 1440;
    if (points <= 0) points = 10;
  }
  info.font.textColour = RGB(0, 0, 0);
  info.font.backColour = RGB(255, 255, 255);
  // A stock brush need not be deleted, so this guard has none to release.
  info.font.backBrush = HBRUSH(GetStockObject(WHITE_BRUSH));
  info.font.halfPoints = WORD(points * 2);
  VwCopy(info.font.face, lf.lfFaceName, sizeof info.font.face);
  VwComputePageMetrics(vs, dc, &info);
  // Must follow VwComputePageMetrics, so that the host's rectangle is what stands in the end. The
  // vertical values are negated because y grows upwards in twips: a top of 1440 becomes -1440.
  info.page[0] = req->page[0];
  info.page[1] = int16_t(-req->page[1]);
  info.page[2] = req->page[2];
  info.page[3] = int16_t(-req->page[3]);
  std::memcpy(info.band, req->page, sizeof info.band);
  info.reservedAbove = req->reservedAbove;
  LRESULT r = VwPassOn(vs, PLXD_PRINT, wParam, reinterpret_cast<LPARAM>(&info));
  req->lastPageUsed = info.lastPageUsed;
  return (r != 0 || g_job.aborted) ? 1 : 0;
}

// Answers 0 when the same page has another band, 1 when the page is done and a negative value to
// stop. With two bands to a page, the first report fetches the second band (0); the second report
// gets an empty band, opens page 2 with another NEXTBAND and raises pageNumber (1).
LRESULT VwPrintPage(PLXVIEWSTATE* vs, WPARAM wParam, PLXPRINTINFO* info) {
  if (g_job.aborted || !info) return -1;
  if (PLXVWPRINTTODCREQ* host = g_job.hostReq) {
    // With the host's window gone there is nobody to report the page to, so the print stops.
    if (!IsWindow(host->notify)) return -1;
    if (wParam == 1) return 1;
    return SendMessage(host->notify, PLXVN_PRINTPAGE, 0, reinterpret_cast<LPARAM>(host));
  }
  HDC dc = info->dc;
  SetMapMode(dc, MM_TWIPS);
  // NEXTBAND closes the band drawn so far, so the header has to be drawn before it, and again for
  // each band.
  if (vs->options.printHeader) DrawHeader(vs, info);
  RECT band{0, 0, 0, 0};
  LRESULT answer;
  int r = Escape(dc, NEXTBAND, 0, nullptr, &band);
  if (r <= 0) {
    // A plain 0 from the driver becomes -1, because 0 as an answer would mean that another band
    // follows.
    answer = r < 0 ? r : -1;
  } else if (!IsRectEmpty(&band)) {
    BandToLogical(dc, band, info);
    // A nonzero wParam ends here: no band of a further page is asked for and pageNumber stays.
    answer = 0;
  } else if (wParam != 0) {
    answer = 1;
  } else {
    r = Escape(dc, NEXTBAND, 0, nullptr, &band);
    if (r <= 0) {
      answer = r < 0 ? r : -1;
    } else {
      BandToLogical(dc, band, info);
      info->pageNumber++;
      answer = 1;
    }
  }
  if (wParam == 0 && answer >= 0) SetProgressPage(info->pageNumber);
  return answer;
}

bool VwPrintRunning() { return g_job.running; }

// ---- Dialog procedures and the abort procedure ----------------------------------------------

PLXAPI BOOL PLXVWPRINTABORTPROC(HDC, int) {
  MSG msg;
  while (!g_job.aborted && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    // Gives the modeless dialog its keyboard handling; a message it has used must not be
    // dispatched a second time.
    if (g_job.progress && IsWindow(g_job.progress) && IsDialogMessage(g_job.progress, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return !g_job.aborted;
}

PLXAPI BOOL PLXVWPRINTDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      VwCentre(dlg);
      return TRUE;
    case WM_COMMAND:
      if (wParam == kProgressCancel || wParam == IDCANCEL) {
        // The flag outlives the window, so the job still sees the cancel after the dialog is gone.
        // The handle is cleared at once to keep other code off a destroyed window.
        g_job.aborted = true;
        DestroyWindow(dlg);
        if (g_job.progress == dlg) g_job.progress = 0;
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

PLXAPI BOOL PLXVWPRINTSETUPDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* rec = reinterpret_cast<VwPrintDialogRec*>(lParam);
    // lParam carries the record only with this message; later messages find it through g_dialog.
    g_dialog = rec;
    VwCentre(dlg);
    if (rec->vs->optionFlags & PLXVWO_NOHELP) ShowWindow(GetDlgItem(dlg, kDlgHelp), SW_HIDE);
    // A hidden view offers no choice of its selection, so a request for it falls back to the whole
    // document.
    if (!IsWindowVisible(rec->vs->view)) {
      EnableWindow(GetDlgItem(dlg, kDlgSelection), FALSE);
      rec->selection = 0;
    }
    CheckRadioButton(dlg, kDlgWhole, kDlgSelection, rec->selection ? kDlgSelection : kDlgWhole);
    SetDlgItemText(dlg, kDlgDocument, rec->vs->title);
    ShowPrinterLine(dlg, rec);
    return TRUE;
  }
  VwPrintDialogRec* rec = g_dialog;
  if (!rec || msg != WM_COMMAND) return FALSE;
  PLXVIEWSTATE* vs = rec->vs;
  switch (wParam) {
    case IDOK:
      rec->selection = IsDlgButtonChecked(dlg, kDlgSelection) ? 1 : 0;
      EndDialog(dlg, 1);
      return TRUE;
    case IDCANCEL:
      EndDialog(dlg, 0);
      return TRUE;
    case kDlgHelp:
      _UTHELP(107);
      return TRUE;
    case kDlgOptions:
      if (VwRunOptionsDialog(vs, 500, dlg)) {
        // The font is rebuilt from the new options before the metrics are computed. The engine is
        // told later, by Run, through the changed mark.
        PrintFontFromOptions(vs);
        if (vs->printerIC) VwComputePageMetrics(vs, vs->printerIC, &vs->pageMetrics);
        rec->changed = true;
      }
      return TRUE;
    case kDlgChoosePrinter:
      if (VwChoosePrinter(vs, dlg) == 1) rec->changed = true;
      ShowPrinterLine(dlg, rec);
      return TRUE;
  }
  return FALSE;
}
