// The PDF printer: the built-in driver "PLXPDF.DRV" (ExtDeviceMode, DeviceMode and its set-up
// dialog), printer DCs and ICs with their capabilities, and the printing escapes.
//
// A printer DC is a surface DC whose surface is the document's PDF surface from STARTDOC to
// ENDDOC (drawing outside a document goes nowhere). Its device units are 300 dpi pixels: the PDF
// surface's device scale turns them into points.
#include "gdi/printer.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <plx/dlgtemplate.h>

namespace plx::gdi {

namespace {

// Turns printer settings into a page size, runs one document at a time per DC, and streams it as
// PDF into a file. CreatePrinterDC loads the stored settings, merges a DEVMODE and attaches a
// PrintJob; PrinterEscape then drives that job from STARTDOC through NEWFRAME or NEXTBAND to
// ENDDOC or ABORTDOC. The job and the DC each hold a reference to the PDF surface, so each ending
// path releases both. ExtDeviceMode works on the same settings without a DC, and the host's file
// and title are globals read when a document starts.
constexpr const char* kDefaultDevice = "PDF Printer";
std::string g_printFile;  // PlxSetPrintFile
std::string g_printTitle;  // PlxSetPrintTitle
HINSTANCE g_driver = 0;

// Sizes are in tenths of a millimetre, the unit DEVMODE uses for paper length and width, so Fill
// can copy them unchanged.
struct Paper {
  int id;
  int widthTenthMm, heightTenthMm;
};
constexpr Paper kLetter{DMPAPER_LETTER, 2159, 2794};
constexpr Paper kA4{DMPAPER_A4, 2100, 2970};

// Any id other than A4 gives Letter, so callers need no failure path.
const Paper& PaperOf(int id) { return id == DMPAPER_A4 ? kA4 : kLetter; }

// The page of a paper and orientation, in device pixels and millimetres.
void SetPage(PrintJob& job) {
  const Paper& p = PaperOf(job.paper);
  // An inch is 254 tenths of a millimetre, and adding 0.5 rounds to the nearest pixel. Letter
  // gives 2159 * 300 / 254 = 2550 by 3300 pixels; A4 gives 2480 by 3508.
  int w = int(p.widthTenthMm * kPrinterDpi / 254.0 + 0.5), h = int(p.heightTenthMm * kPrinterDpi / 254.0 + 0.5);
  // Adding 5 before the division rounds to whole millimetres: 2159 becomes 216 and 2794 becomes
  // 279.
  int wm = (p.widthTenthMm + 5) / 10, hm = (p.heightTenthMm + 5) / 10;
  if (job.orientation == DMORIENT_LANDSCAPE) {
    std::swap(w, h);
    std::swap(wm, hm);
  }
  job.width = w, job.height = h, job.widthMm = wm, job.heightMm = hm;
}

// The settings a device keeps in its profile section.
struct Settings {
  int paper = DMPAPER_LETTER;
  int orientation = DMORIENT_PORTRAIT;
};

// A null or empty name falls back to the default, so the profile section always has a name.
std::string DeviceName(LPCSTR device) { return device && *device ? device : kDefaultDevice; }

// A null profile means WIN.INI, read by the GetProfileInt calls. Numbers that are not a known
// paper or orientation are replaced by the defaults, so the rest of the code sees valid values.
Settings LoadSettings(const std::string& device, LPCSTR profile) {
  Settings s;
  UINT paper = profile ? GetPrivateProfileInt(device.c_str(), "Paper", DMPAPER_LETTER, profile)
                       : GetProfileInt(device.c_str(), "Paper", DMPAPER_LETTER);
  UINT orient = profile ? GetPrivateProfileInt(device.c_str(), "Orientation", DMORIENT_PORTRAIT, profile)
                        : GetProfileInt(device.c_str(), "Orientation", DMORIENT_PORTRAIT);
  s.paper = paper == DMPAPER_A4 ? DMPAPER_A4 : DMPAPER_LETTER;
  s.orientation = orient == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  return s;
}

void SaveSettings(const std::string& device, LPCSTR profile, const Settings& s) {
  char paper[8], orient[8];
  snprintf(paper, sizeof paper, "%d", s.paper);
  snprintf(orient, sizeof orient, "%d", s.orientation);
  if (profile) {
    WritePrivateProfileString(device.c_str(), "Paper", paper, profile);
    WritePrivateProfileString(device.c_str(), "Orientation", orient, profile);
  } else {
    WriteProfileString(device.c_str(), "Paper", paper);
    WriteProfileString(device.c_str(), "Orientation", orient);
  }
}

// A DEVMODE's paper and orientation over the settings; unknown values are left as they were.
void Merge(Settings& s, const DEVMODE* dm) {
  if (!dm) return;
  if ((dm->dmFields & DM_PAPERSIZE) && (dm->dmPaperSize == DMPAPER_LETTER || dm->dmPaperSize == DMPAPER_A4))
    s.paper = dm->dmPaperSize;
  if ((dm->dmFields & DM_ORIENTATION) &&
      (dm->dmOrientation == DMORIENT_PORTRAIT || dm->dmOrientation == DMORIENT_LANDSCAPE))
    s.orientation = dm->dmOrientation;
}

void Fill(DEVMODE* dm, const std::string& device, const Settings& s) {
  // Clearing first also ends the device name, since strncpy below copies at most CCHDEVICENAME - 1
  // characters and adds no terminator when the name is longer.
  std::memset(dm, 0, sizeof *dm);
  std::strncpy(dm->dmDeviceName, device.c_str(), CCHDEVICENAME - 1);
  dm->dmSpecVersion = DM_SPECVERSION;
  dm->dmDriverVersion = 0x0100;
  dm->dmSize = sizeof(DEVMODE);
  dm->dmDriverExtra = 0;
  dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_PRINTQUALITY |
                 DM_COLOR | DM_YRESOLUTION;
  dm->dmOrientation = int16_t(s.orientation);
  dm->dmPaperSize = int16_t(s.paper);
  // Length and width describe the upright sheet; they are not swapped for landscape, which
  // dmOrientation alone reports.
  dm->dmPaperLength = int16_t(PaperOf(s.paper).heightTenthMm);
  dm->dmPaperWidth = int16_t(PaperOf(s.paper).widthTenthMm);
  dm->dmScale = 100;
  dm->dmCopies = 1;
  dm->dmPrintQuality = kPrinterDpi;
  dm->dmYResolution = kPrinterDpi;
  dm->dmColor = DMCOLOR_COLOR;
}

// ---- The set-up dialog ----------------------------------------------------------------------
const plx::DlgTemplate& SetupTemplate() {
  // Built once and reused. WS_GROUP on Letter, Portrait and OK separates the two radio groups, so
  // choosing a paper does not clear the orientation; the group boxes share the id 0xFFFF as
  // nothing looks them up.
  static const plx::DlgTemplate t =
      plx::DlgTemplate(WS_POPUP | DS_MODALFRAME | WS_CAPTION | WS_SYSMENU, 20, 20, 170, 86)
          .Caption("PDF Printer Setup")
          .Font(8, "Helv")
          .Item(plx::kDlgButton, 6, 4, 76, 50, 0xFFFF, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, "Paper")
          .Item(plx::kDlgButton, 12, 18, 64, 12, PLXPDF_ID_LETTER,
                WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, "&Letter")
          .Item(plx::kDlgButton, 12, 34, 64, 12, PLXPDF_ID_A4, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, "A&4")
          .Item(plx::kDlgButton, 88, 4, 76, 50, 0xFFFF, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, "Orientation")
          .Item(plx::kDlgButton, 94, 18, 64, 12, PLXPDF_ID_PORTRAIT,
                WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, "&Portrait")
          .Item(plx::kDlgButton, 94, 34, 64, 12, PLXPDF_ID_LANDSCAPE, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON,
                "L&andscape")
          .Item(plx::kDlgButton, 36, 64, 44, 14, IDOK,
                WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK")
          .Item(plx::kDlgButton, 90, 64, 44, 14, IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                "Cancel");
  return t;
}

// Set by RunSetup while its dialog runs and null otherwise; SetupProc reaches the settings through
// it.
Settings* g_dialogSettings = nullptr;  // the modal dialog's settings

BOOL SetupProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  Settings* s = g_dialogSettings;
  if (!s) return FALSE;
  switch (msg) {
    case WM_INITDIALOG:
      CheckRadioButton(dlg, PLXPDF_ID_LETTER, PLXPDF_ID_A4, s->paper == DMPAPER_A4 ? PLXPDF_ID_A4 : PLXPDF_ID_LETTER);
      CheckRadioButton(dlg, PLXPDF_ID_PORTRAIT, PLXPDF_ID_LANDSCAPE,
                       s->orientation == DMORIENT_LANDSCAPE ? PLXPDF_ID_LANDSCAPE : PLXPDF_ID_PORTRAIT);
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK) {
        // The buttons are read only on OK, so clicking them changes nothing until then.
        s->paper = IsDlgButtonChecked(dlg, PLXPDF_ID_A4) ? DMPAPER_A4 : DMPAPER_LETTER;
        s->orientation = IsDlgButtonChecked(dlg, PLXPDF_ID_LANDSCAPE) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

// Runs the dialog over s; IDOK leaves the choices in s.
int RunSetup(HWND owner, Settings& s) {
  if (g_dialogSettings) return IDCANCEL;  // one set-up at a time
  const plx::DlgTemplate& t = SetupTemplate();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, t.size());
  if (!h) return -1;
  if (void* p = GlobalLock(h)) {
    std::memcpy(p, t.data(), t.size());
    GlobalUnlock(h);
  }
  // The dialog edits a copy, so a cancel or a failure leaves the caller's settings as they were.
  Settings work = s;
  g_dialogSettings = &work;
  // The destructor clears the global and frees the template on leaving the function, after the
  // modal dialog has ended.
  struct Reset {
    HGLOBAL h;
    ~Reset() {
      g_dialogSettings = nullptr;
      GlobalFree(h);
    }
  } reset{h};
  int r = DialogBoxIndirect(g_driver, h, owner, SetupProc);
  if (r == IDOK) s = work;
  // Results are reduced to three: IDOK, -1 when the dialog could not run, and IDCANCEL for the
  // rest.
  return r == IDOK ? IDOK : r < 0 ? -1 : IDCANCEL;
}

// ---- Documents ------------------------------------------------------------------------------
cairo_status_t WritePdf(void* closure, const unsigned char* data, unsigned int length) {
  auto* job = static_cast<PrintJob*>(closure);
  if (!job->file) return CAIRO_STATUS_SUCCESS;  // a discarded document
  if (std::fwrite(data, 1, length, job->file) != length) {
    job->failed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// Opens the document's file: the host's, else the first free of print.pdf, print1.pdf ...
FILE* OpenOutput(std::string* path) {
  if (!g_printFile.empty()) {
    *path = g_printFile;
    return std::fopen(path->c_str(), "wb");
  }
  for (int n = 0; n < 10000; ++n) {
    std::string name = n ? "print" + std::to_string(n) + ".pdf" : "print.pdf";
    // O_EXCL makes the test for a free name and the creation one step, so no existing file is
    // overwritten even if another process picks the same name.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      *path = name;
      return ::fdopen(fd, "wb");
    }
    // Only a taken name is worth another try; an error such as a read-only directory would repeat
    // for the other numbers.
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// Drops the DC's own reference only. The job still holds the PDF surface, which EndDoc or Discard
// finishes and releases.
void EndSurface(DC* dc) {
  if (dc->surface) cairo_surface_destroy(dc->surface);
  dc->surface = nullptr;
}

int StartDoc(DC* dc, LPCSTR name, int size) {
  PrintJob& job = *dc->printer;
  // Information contexts cannot print, and a DC cannot open a second document while one is
  // running.
  if (job.infoOnly || job.pdf) return SP_ERROR;
  job.file = OpenOutput(&job.path);
  if (!job.file) return SP_ERROR;
  job.failed = false;
  job.band = 0;
  // Cairo wants the page in points, 72 to the inch: Letter's 2550 by 3300 pixels become 612 by
  // 792. The job is the stream's closure, so it must stay in place until the surface is finished.
  job.pdf = cairo_pdf_surface_create_for_stream(WritePdf, &job, job.width * 72.0 / kPrinterDpi,
                                                job.height * 72.0 / kPrinterDpi);
  if (cairo_surface_status(job.pdf) != CAIRO_STATUS_SUCCESS) {
    job.Discard();
    return SP_OUTOFMEMORY;
  }
  // The document's title: the host's, else the job's name.
  std::string title = g_printTitle;
  // size limits the read, so a name without a terminator is not read beyond it.
  if (title.empty() && name && size > 0) title.assign(name, strnlen(name, size_t(size)));
  if (!title.empty()) cairo_pdf_surface_set_metadata(job.pdf, CAIRO_PDF_METADATA_TITLE, title.c_str());
  // One device unit becomes 72 / 300 = 0.24 points, so drawing code can go on using 300 dpi pixel
  // coordinates.
  cairo_surface_set_device_scale(job.pdf, 72.0 / kPrinterDpi, 72.0 / kPrinterDpi);
  cairo_surface_set_fallback_resolution(job.pdf, kPrinterDpi, kPrinterDpi);
  // A second reference for the DC; EndSurface releases it independently of job.pdf.
  dc->surface = cairo_surface_reference(job.pdf);
  return 1;
}

// The abort procedure's answer; a cancelled job is discarded.
bool Continue(HDC hdc, DC* dc) {
  PrintJob& job = *dc->printer;
  if (!job.abort) return true;
  if (job.abort(hdc, 0)) return true;
  EndSurface(dc);
  job.Discard();
  return false;
}

int EndPage(HDC hdc, DC* dc) {
  PrintJob& job = *dc->printer;
  if (!job.pdf) return SP_ERROR;
  cairo_surface_show_page(job.pdf);
  // NEWFRAME may arrive in the middle of banding, so the next NEXTBAND has to start a new page
  // with the full band.
  job.band = 0;
  if (job.failed) {
    EndSurface(dc);
    job.Discard();
    return SP_OUTOFDISK;
  }
  return Continue(hdc, dc) ? 1 : SP_APPABORT;
}

int EndDoc(DC* dc) {
  PrintJob& job = *dc->printer;
  if (!job.pdf) return SP_ERROR;
  EndSurface(dc);
  // Finishing writes the rest of the PDF through WritePdf, so it must come before the file is
  // closed and before the failed flag is read.
  cairo_surface_finish(job.pdf);
  bool ok = !job.failed && cairo_surface_status(job.pdf) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(job.pdf);
  job.pdf = nullptr;
  // Buffered data may reach the disk only here, so a failing close counts as a failed document and
  // the file is removed.
  if (std::fclose(job.file) != 0) ok = false;
  job.file = nullptr;
  if (!ok) {
    ::unlink(job.path.c_str());
    return SP_OUTOFDISK;
  }
  return 1;
}

int DrawPatternRect(DC* dc, int inSize, LPCSTR inData) {
  if (!inData || inSize < int(sizeof(DRAWPATRECT))) return SP_ERROR;
  DRAWPATRECT pr;
  // Copied out because the caller's bytes need not be aligned for the structure.
  std::memcpy(&pr, inData, sizeof pr);
  COLORREF c;
  switch (pr.wStyle) {
    case 0: c = RGB(0, 0, 0); break;
    case 1: c = RGB(255, 255, 255); break;
    case 2: {
      int pct = pr.wPattern > 100 ? 100 : pr.wPattern;
      // wPattern is a percentage of black: 0 gives white, 50 gives 255 - 127 = 128, and 100 or
      // more gives black.
      BYTE v = BYTE(255 - pct * 255 / 100);
      c = RGB(v, v, v);
      break;
    }
    default: return 0;
  }
  HBRUSH b = CreateSolidBrush(c);
  RECT r{pr.ptPosition.x, pr.ptPosition.y, pr.ptPosition.x + pr.ptSize.x, pr.ptPosition.y + pr.ptSize.y};
  FillSurfaceRect(dc, r, b);
  DeleteObject(b);
  return 1;
}

// This list must match the cases in PrinterEscape, since programs ask QUERYESCSUPPORT before using
// an escape.
bool Supported(int escape) {
  switch (escape) {
    case NEWFRAME: case ABORTDOC: case NEXTBAND: case QUERYESCSUPPORT: case SETABORTPROC: case STARTDOC:
    case ENDDOC: case GETPHYSPAGESIZE: case GETPRINTINGOFFSET: case DRAWPATTERNRECT:
      return true;
    default: return false;
  }
}

}  // namespace

PrintJob::~PrintJob() { Discard(); }

// May be called repeatedly, or with no document open. It leaves the page size, settings and abort
// procedure alone, so the DC can start another document.
void PrintJob::Discard() {
  // The file goes first and its pointer is cleared, so that WritePdf swallows what finishing the
  // surface still produces.
  if (file) {
    std::fclose(file);
    file = nullptr;
    ::unlink(path.c_str());
  }
  if (pdf) {
    cairo_surface_finish(pdf);  // writes nowhere: the file is gone
    cairo_surface_destroy(pdf);
    pdf = nullptr;
  }
  band = 0;
}

bool IsPrinterDriver(LPCSTR driver) {
  return driver && (strcasecmp(driver, "PLXPDF") == 0 || strcasecmp(driver, "PLXPDF.DRV") == 0);
}

// Settings apply in order: the WIN.INI section, then valid fields of the DEVMODE. The page is
// computed once here, so later changes to the stored settings do not affect this DC.
HDC CreatePrinterDC(LPCSTR device, LPCSTR, const void* devmode, bool infoOnly) {
  Settings s = LoadSettings(DeviceName(device), nullptr);
  Merge(s, static_cast<const DEVMODE*>(devmode));
  auto job = std::make_shared<PrintJob>();
  job->paper = s.paper;
  job->orientation = s.orientation;
  job->infoOnly = infoOnly;
  SetPage(*job);
  HDC h = NewDC(infoOnly ? DcKind::Info : DcKind::Surface);
  if (DC* dc = GetDC_(h)) {
    dc->surfaceW = job->width;
    dc->surfaceH = job->height;
    // The DC takes the job over last, since the surface size is still read from it above.
    dc->printer = std::move(job);
  }
  return h;
}

bool PrinterCaps(const DC* dc, int index, int* value) {
  const PrintJob& j = *dc->printer;
  int v = 0;
  switch (index) {
    case DRIVERVERSION: v = 0x0100; break;
    case TECHNOLOGY: v = DT_RASPRINTER; break;
    case HORZSIZE: v = j.widthMm; break;
    case VERTSIZE: v = j.heightMm; break;
    case HORZRES: v = j.width; break;
    case VERTRES: v = j.height; break;
    case BITSPIXEL: v = 24; break;
    case PLANES: v = 1; break;
    case NUMBRUSHES: case NUMPENS: case NUMCOLORS: v = -1; break;
    case NUMMARKERS: case NUMFONTS: case PDEVICESIZE: case SIZEPALETTE: case NUMRESERVED: v = 0; break;
    case RASTERCAPS:
      v = RC_BITBLT | RC_BANDING | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
          RC_STRETCHBLT | RC_STRETCHDIB;
      break;
    case ASPECTX: case ASPECTY: case LOGPIXELSX: case LOGPIXELSY: v = kPrinterDpi; break;
    // The square root of 300² + 300² is about 424.3.
    case ASPECTXY: v = 424; break;  // the diagonal of a 300 x 300 dot
    case COLORRES: v = 24; break;
    default: return false;  // the curve, line, polygon, text and clip abilities are the display's
  }
  *value = v;
  return true;
}

int PrinterEscape(HDC hdc, DC* dc, int escape, int inSize, LPCSTR inData, void* outData) {
  PrintJob& job = *dc->printer;
  switch (escape) {
    case QUERYESCSUPPORT: {
      if (!inData) return 0;
      // A size of 2 marks a 16-bit escape number; other sizes are read as a full int.
      int which = inSize == 2 ? int(*reinterpret_cast<const int16_t*>(inData)) : *reinterpret_cast<const int*>(inData);
      return Supported(which) ? 1 : 0;
    }
    case SETABORTPROC:
      // A null pointer removes the procedure, and Continue then never asks.
      job.abort = reinterpret_cast<ABORTPROC>(const_cast<char*>(inData));
      return 1;
    case STARTDOC: return StartDoc(dc, inData, inSize);
    // Calls alternate for each page: the first returns the full page to draw on, the next ends the
    // page and returns an empty rectangle, which tells the program that the page is done. The
    // abort procedure is asked each time.
    case NEXTBAND: {
      if (!job.pdf) return SP_ERROR;
      if (!Continue(hdc, dc)) return SP_APPABORT;
      RECT band{0, 0, 0, 0};
      int r = 1;
      if (job.band == 0) {
        band = RECT{0, 0, job.width, job.height};
        job.band = 1;
      } else {
        cairo_surface_show_page(job.pdf);
        job.band = 0;
        if (job.failed) {
          EndSurface(dc);
          job.Discard();
          r = SP_OUTOFDISK;
        }
      }
      if (outData) std::memcpy(outData, &band, sizeof band);
      return r;
    }
    case NEWFRAME: return EndPage(hdc, dc);
    case ENDDOC: return EndDoc(dc);
    case ABORTDOC:
      EndSurface(dc);
      job.Discard();
      return 1;
    case GETPHYSPAGESIZE:
    case GETPRINTINGOFFSET: {
      if (!outData) return SP_ERROR;
      // The whole sheet counts as printable, so the offset is zero and the physical size equals
      // HORZRES by VERTRES.
      POINT p = escape == GETPHYSPAGESIZE ? POINT{job.width, job.height} : POINT{0, 0};
      std::memcpy(outData, &p, sizeof p);
      return 1;
    }
    case DRAWPATTERNRECT:
      if (!job.pdf) return SP_ERROR;
      return DrawPatternRect(dc, inSize, inData);
    default: return 0;
  }
}

}  // namespace plx::gdi

using namespace plx::gdi;

// Null or an empty path returns to the automatic print.pdf names.
PLXAPI void PlxSetPrintFile(LPCSTR path) { g_printFile = path ? path : ""; }
PLXAPI void PlxSetPrintTitle(LPCSTR title) { g_printTitle = title ? title : ""; }

// Later steps override earlier ones: stored settings, then the input DEVMODE, then the dialog.
// Mode 0 asks for the DEVMODE size in bytes.
PLXAPI int ExtDeviceMode(HWND hwnd, HINSTANCE, LPDEVMODE out, LPSTR device, LPSTR, LPDEVMODE in, LPSTR profile,
                         WORD mode) {
  if (mode == 0) return sizeof(DEVMODE);
  std::string name = DeviceName(device);
  Settings s = LoadSettings(name, profile);
  if (mode & DM_MODIFY) Merge(s, in);
  if (mode & DM_PROMPT) {
    int r = RunSetup(hwnd, s);
    // Leaving here keeps a cancelled dialog from filling the output or saving anything.
    if (r != IDOK) return r;
  }
  if ((mode & DM_COPY) && out) Fill(out, name, s);
  if (mode & DM_UPDATE) SaveSettings(name, profile, s);
  return IDOK;
}

PLXAPI BOOL DeviceMode(HWND hwnd, HINSTANCE driver, LPSTR device, LPSTR port) {
  return ExtDeviceMode(hwnd, driver, nullptr, device, port, nullptr, nullptr, DM_PROMPT | DM_UPDATE) == IDOK;
}

namespace plx::gdi {

// The driver module's export table, registered with the layer's built-in modules.
void RegisterPrinterDriver() {
  static const PLXEXPORT kExports[] = {
      PLX_EXPORT(13, DeviceMode),
      PLX_EXPORT(90, ExtDeviceMode),
      PLX_EXPORT_END,
  };
  // Registers once; the handle is also the instance that RunSetup passes for its dialog.
  if (!g_driver) g_driver = PlxRegisterModule("PLXPDF.DRV", kExports, nullptr);
}

}  // namespace plx::gdi
