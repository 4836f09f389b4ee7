// Printing as a host drives it: the view's jobs on the PDF printer and prints into a host's
// context, with the document engine laying pages out, over the text reader (and the script
// reader for a reader that fails while the print reads ahead).
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <viewwin.h>

#include "plxview_run.h"
#include "script_reader.h"
#include "test_env.h"
#include "view_kit.h"
#include "peers.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The shell prints y only when both tools are found, so the answer is true for the pair and false
// if either is missing.
bool HavePoppler() { return RunShell("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null && echo y").out == "y\n"; }

std::string Numbered(int lines) {
  std::string text;
  char line[64];
  for (int i = 1; i <= lines; i++) {
    std::snprintf(line, sizeof line, "L%03d words of the line\r\n", i);
    text += line;
  }
  return text;
}

// ---- A host frame that answers PLXVN_PRINTPAGE ------------------------------------------

struct Frame {
  // What to answer at each page end: 0 has the same page drawn again, 1 goes on to the next page
  // and -1 stops the print. With {0, 0, 1} the fourth notification gets 0 again. An empty list
  // answers 1.
  std::vector<LRESULT> answers;  // cycled
  size_t asked = 0;
  std::function<void()> onPage;  // runs inside each notification
  HDC traced = 0;
  std::vector<size_t> at;        // TextOut lines traced when each notification came
};
// Set only while PrintIntoHost runs. When it is null, FrameProc passes the page notification on to
// DefWindowProc like any other message.
Frame* g_frame = nullptr;

size_t TextOuts(HDC dc) {
  std::string t = PlxGetTrace(dc);
  size_t n = 0;
  // The step of 8 is the length of "TextOut " with its space, so the search resumes just past each
  // match.
  for (size_t p = 0; (p = t.find("TextOut ", p)) != std::string::npos; p += 8) n++;
  return n;
}

LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == PLXVN_PRINTPAGE && g_frame) {
    Frame& f = *g_frame;
    // Counted before onPage runs, so the entry marks where this page or band ended, whatever the
    // handler then does.
    if (f.traced) f.at.push_back(TextOuts(f.traced));
    if (f.onPage) f.onPage();
    LRESULT r = f.answers.empty() ? 1 : f.answers[f.asked % f.answers.size()];
    f.asked++;
    return r;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND MakeFrame() {
  // A window class can be registered only once under a name, while many tests in the process make
  // a frame, so the first call registers it for all of them.
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "PrintFrame";
    RegisterClass(&wc);
    registered = true;
  }
  return CreateWindow("PrintFrame", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
}

// The text of each TextOut of a trace with its y.
struct Drawn {
  int y;
  std::string text;
};
// Keeps drawing order, so the counts in Frame::at can serve as indexes into this list. That holds
// only while every TextOut draws some text: the scan needs at least one character between the
// quotes, and TextOuts counts empty ones too.
std::vector<Drawn> TracedText(HDC dc) {
  std::vector<Drawn> out;
  std::istringstream in(PlxGetTrace(dc));
  std::string line;
  while (std::getline(in, line)) {
    int x, y;
    char text[200] = {};
    if (std::sscanf(line.c_str(), "TextOut %d %d \"%199[^\"]\"", &x, &y, text) == 3) out.push_back({y, text});
  }
  return out;
}

// A print into a host context of a 4-page document; the frame's answers as given.
struct HostPrint {
  LRESULT answer = 0;
  std::vector<Drawn> drawn;
  std::vector<size_t> at;
  WORD lastUsed = 0;
};
// Runs one PLXVW_PRINTTODC into a traced memory context and gathers the view's answer, the text
// drawn and the trace position of each notification. The file must already be open in the kit.
HostPrint PrintIntoHost(ViewKit& kit, const std::vector<LRESULT>& answers, WORD reserved, std::function<void()> onPage = {},
                        int fontHeight = 200) {
  HostPrint out;
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(0, screen);
  // Tracing has to be on before the print, and the trace is read before it is switched off and the
  // context deleted below.
  PlxSetTrace(dc, TRUE);
  HWND frame = MakeFrame();
  Frame f;
  f.answers = answers;
  f.traced = dc;
  f.onPage = std::move(onPage);
  // Points at a local, which is why it is set back to null before the function returns.
  g_frame = &f;
  PLXVWPRINTTODCREQ req{};
  req.dc = dc;
  // Left, top, right and bottom in twips, with y decreasing down the page, so the bottom is -4000
  // and a lower line has a smaller y.
  const int16_t page[4] = {0, 0, 9000, -4000};
  std::memcpy(req.page, page, sizeof page);
  req.reservedAbove = reserved;
  LOGFONT lf{};
  // A negative height asks for the character height rather than the cell height. The default of
  // 200 twips is 10 points.
  lf.lfHeight = -fontHeight;
  std::strcpy(lf.lfFaceName, "Courier");
  std::memcpy(req.logFont, &lf, sizeof lf);
  req.notify = frame;
  out.answer = SendMessage(kit.view(), PLXVW_PRINTTODC, 0, reinterpret_cast<LPARAM>(&req));
  out.drawn = TracedText(dc);
  out.at = f.at;
  // The view writes this back into the request, so it is read after the message has returned.
  out.lastUsed = req.lastPageUsed;
  g_frame = nullptr;
  DestroyWindow(frame);
  PlxSetTrace(dc, FALSE);
  DeleteDC(dc);
  return out;
}

// An open and fully read text document with its PDF path set. A constructor cannot use ASSERT, so
// a failed set-up is reported by EXPECT and the test body still runs.
struct Kit {
  explicit Kit(const std::string& text, const ViewKitOptions& o = DocviewOverText()) : kit(o) {
    // Fixed metrics keep line heights, and so the lines on a page, independent of the installed
    // fonts. The setting outlives the kit: a test that turns it off for a real PDF turns it on
    // again.
    PlxSetFixedMetricFonts(TRUE);
    EXPECT_TRUE(kit.loaded() && kit.view());
    path = kit.Write("doc.txt", text);
    EXPECT_EQ(kit.View(path), PLXVWR_OK);
    ReadAll(kit.view());
    pdf = kit.dir() + "/out.pdf";
    PlxSetPrintFile(pdf.c_str());
  }
  // The print file is a setting of the whole process, so it is cleared before the view goes and
  // does not reach the next test.
  ~Kit() { PlxSetPrintFile(nullptr); }
  ViewKit kit;
  std::string path, pdf;
};

TEST(DocviewPrint, BandsDrawEachPageAgainFromItsFirstLine) {
  Kit k(Numbered(60));
  // Three bands a page: the frame asks for the same page twice, then the next one.
  HostPrint p = PrintIntoHost(k.kit, {0, 0, 1}, 0);
  EXPECT_EQ(p.answer, 0);
  ASSERT_FALSE(p.drawn.empty());
  // Split the drawing at each notification: band b of page n holds the same lines at the same y.
  std::vector<std::vector<Drawn>> bands;
  // Each recorded count closes one band. The last page ends without a notification, so the lines
  // after the final count are added as one more band below.
  size_t from = 0;
  for (size_t to : p.at) {
    bands.emplace_back(p.drawn.begin() + long(from), p.drawn.begin() + long(to));
    from = to;
  }
  bands.emplace_back(p.drawn.begin() + long(from), p.drawn.end());
  // Two full pages of three bands and the start of a third page make 2 * 3 + 1 = 7.
  ASSERT_GE(bands.size(), 7u);
  int pages = 0;
  // Steps over whole groups of three. With seven bands it checks those starting at 0 and 3, and
  // leaves the single band of the last page out.
  for (size_t b = 0; b + 2 < bands.size(); b += 3, pages++) {
    ASSERT_FALSE(bands[b].empty());
    for (int k2 = 1; k2 <= 2; k2++) {
      ASSERT_EQ(bands[b + size_t(k2)].size(), bands[b].size()) << "page " << pages;
      for (size_t i = 0; i < bands[b].size(); i++) {
        EXPECT_EQ(bands[b + size_t(k2)][i].text, bands[b][i].text);
        EXPECT_EQ(bands[b + size_t(k2)][i].y, bands[b][i].y);
      }
    }
    if (b > 0) {
      // Adding 1000 and dropping the first digit pads the number with zeros. With 18 lines a page,
      // page 1 should start at 1000 + 18 + 1 = 1019, which gives "L019". The sum relies on the
      // pages before it holding equally many lines.
      EXPECT_EQ(bands[b][0].text.substr(0, 4), "L" + std::to_string(1000 + pages * int(bands[0].size()) + 1).substr(1));
    }
  }
  EXPECT_GE(pages, 2);
  // Every line printed, the last one last; the height used on the last page comes back.
  EXPECT_EQ(p.drawn.back().text.substr(0, 4), "L060");
  EXPECT_GT(p.lastUsed, 0);
}

TEST(DocviewPrint, ReservedHeightLowersOnlyTheFirstPage) {
  Kit k(Numbered(60));
  HostPrint plain = PrintIntoHost(k.kit, {1}, 0);
  HostPrint reserved = PrintIntoHost(k.kit, {1}, 1440);
  ASSERT_FALSE(plain.drawn.empty());
  ASSERT_FALSE(reserved.drawn.empty());
  // 1440 twips are one inch. It is subtracted because y decreases down the page.
  EXPECT_EQ(reserved.drawn[0].y, plain.drawn[0].y - 1440);
  ASSERT_GE(reserved.at.size(), 2u);
  // The second page starts at the page top again.
  const Drawn& second = reserved.drawn[reserved.at[0]];
  EXPECT_EQ(second.y, plain.drawn[0].y);
}

TEST(DocviewPrint, HardPageBreakStartsTheNextLineOnANewPage) {
  // The form feed is the hard break. A hex escape swallows all hex digits after it, so the text
  // following \x0c must not begin with a digit or a letter from a to f; "third" is fine.
  Kit k("first\r\nsecond\x0cthird\r\n");
  HostPrint p = PrintIntoHost(k.kit, {1}, 0);
  // Two pages give one notification, since the last page ends without one.
  ASSERT_EQ(p.at.size(), 1u);
  ASSERT_EQ(p.drawn.size(), 3u);
  EXPECT_EQ(p.at[0], 2u);  // the page ended after "second"
  EXPECT_EQ(p.drawn[2].text, "third");
  EXPECT_EQ(p.drawn[2].y, p.drawn[0].y);
}

TEST(DocviewPrint, LineTallerThanThePageIsPaintedOnItsOwnPage) {
  // Lines of a font taller than the 4000-twip page: each is painted at the top of a page of its
  // own, on every band, and the print ends.
  Kit k("big\r\nbigger\r\nbiggest");
  // The answers alternate: 0 repeats "big", 1 moves on, 0 repeats "bigger", 1 moves on. "biggest"
  // is on the last page, which asks nothing, so it is drawn once.
  HostPrint p = PrintIntoHost(k.kit, {0, 1}, 0, {}, 6000);
  EXPECT_EQ(p.answer, 0);
  std::vector<std::string> texts;
  for (const Drawn& d : p.drawn) texts.push_back(d.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"big", "big", "bigger", "bigger", "biggest"}));
}

TEST(DocviewPrint, HostStopsAtAPageEnd) {
  Kit k(Numbered(60));
  HostPrint p = PrintIntoHost(k.kit, {-1}, 0);
  // 1 means the print was stopped, 0 that it ran to its end. The single notification shows that no
  // second page was started.
  EXPECT_EQ(p.answer, 1);
  EXPECT_EQ(p.at.size(), 1u);
  // A second print afterwards runs: nothing of the first is left.
  EXPECT_EQ(PrintIntoHost(k.kit, {1}, 0).answer, 0);
}

TEST(DocviewPrint, SecondPrintFromAPageHandlerIsRefused) {
  Kit k(Numbered(60));
  PlxClearAutomationRecord();
  // A value the view is not expected to answer, so the check for 0 below also proves that the
  // handler ran.
  LRESULT inner = -5;
  HostPrint p = PrintIntoHost(k.kit, {1}, 0, [&] {
    PLXVWPRINTREQ req{};
    inner = SendMessage(k.kit.view(), PLXVW_PRINTEX, 0, reinterpret_cast<LPARAM>(&req));
  });
  EXPECT_EQ(p.answer, 0);
  EXPECT_EQ(inner, 0);
  bool refused = false;
  for (int i = 0; i < PlxGetAutomationRecordCount(); i++) {
    PLXAUTORECORD r;
    PlxGetAutomationRecord(i, &r);
    refused |= r.kind == PLXREC_MESSAGEBOX && std::string(r.text) == "Another view window is already printing, please try again";
  }
  EXPECT_TRUE(refused);
  // The refused job must not have created a file, and the outer print goes to the host's context,
  // so no PDF may exist.
  EXPECT_FALSE(Exists(k.pdf));
  EXPECT_FALSE(SendMessage(k.kit.view(), PLXVW_GETFLAGS, 0, 0) & PLXVWF_PRINTING);
}

TEST(DocviewPrint, WithoutAFileNothingPrintsAndNothingIsShown) {
  // Uses a bare ViewKit because Kit would open a document.
  ViewKit kit(DocviewOverText());
  PlxClearAutomationRecord();
  PLXVWPRINTREQ ex{};
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_PRINT, 0, 0), 0);
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_PRINTEX, 0, reinterpret_cast<LPARAM>(&ex)), 0);
  // 0 would mean printed: a print into the host's context that cannot run answers stopped.
  HWND frame = MakeFrame();
  PLXVWPRINTTODCREQ req{};
  req.dc = GetDC(0);
  req.notify = frame;
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_PRINTTODC, 0, reinterpret_cast<LPARAM>(&req)), 1);
  EXPECT_EQ(PlxGetAutomationRecordCount(), 0);
  ReleaseDC(0, req.dc);
  DestroyWindow(frame);
}

// ---- Jobs on the PDF printer ------------------------------------------------------------

// Whatever a job went through, nothing of it is left: no document, the flags clear, the host's
// windows enabled and unmarked, no dialog, no atom of its font.
void ExpectNothingLeft(Kit& k, const char* uniqueFace) {
  EXPECT_FALSE(SendMessage(k.kit.view(), PLXVW_GETFLAGS, 0, 0) & PLXVWF_PRINTING);
  EXPECT_TRUE(IsWindowEnabled(k.kit.host()));
  EXPECT_EQ(GetProp(k.kit.host(), "Disabled by VAREVIRAZ"), HANDLE(0));
  int dialogs = 0;
  EnumTaskWindows(
      GetCurrentTask(),
      [](HWND w, LPARAM p) -> BOOL {
        char cls[40] = {};
        GetClassName(w, cls, sizeof cls);
        // "#32770" is the system's class for dialog boxes, so a progress dialog still on screen
        // would be counted here.
        if (IsWindowVisible(w) && std::strcmp(cls, "#32770") == 0) ++*reinterpret_cast<int*>(p);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&dialogs));
  EXPECT_EQ(dialogs, 0);
  if (uniqueFace) {
    EXPECT_EQ(GlobalFindAtom(uniqueFace), ATOM(0));
  }
}

int g_abortCalls = 0, g_abortAfter = 0;
// Lets the first g_abortAfter calls pass and refuses from then on. With 0 the first call already
// stops the job; with 3 the fourth does.
BOOL CountingAbort(HDC, int) { return ++g_abortCalls <= g_abortAfter; }

// Prints the whole document in the probe font. A negative abortAfter installs no abort routine.
// The answer is 1 for a job that failed midway as well as for a finished one, so callers look for
// the PDF to tell them apart.
LRESULT PrintEx(Kit& k, BYTE moreFlags = 0, int abortAfter = -1, WORD progress = 0) {
  PLXVWPRINTREQ req{};
  req.flags = BYTE(PLXVWPR_FONT | moreFlags);
  std::strcpy(req.fontFace, "Lucida Probe");
  req.fontPoints = 11;
  req.showProgress = progress;
  if (abortAfter >= 0) {
    req.flags |= PLXVWPR_ABORT;
    req.abort = CountingAbort;
    // The counter is global and must start from zero for each job, or calls made by an earlier one
    // would use up the allowance.
    g_abortCalls = 0;
    g_abortAfter = abortAfter;
  }
  return SendMessage(k.kit.view(), PLXVW_PRINTEX, 0, reinterpret_cast<LPARAM>(&req));
}

TEST(DocviewPrint, FinishedJobWritesTheDocumentAndLeavesNothing) {
  Kit k(Numbered(200));
  EXPECT_EQ(PrintEx(k), 1);
  EXPECT_TRUE(Exists(k.pdf));
  ExpectNothingLeft(k, "Lucida Probe");
}

void CancelProgress(HWND dlg, LPCSTR name) {
  // Posted rather than sent, so the dialog is set up first and the cancel arrives when the running
  // job handles its messages.
  if (name == MAKEINTRESOURCE(200)) PostMessage(dlg, WM_COMMAND, 102, 0);
}

TEST(DocviewPrint, EveryFailingJobLeavesNoDocumentAndNothingHeld) {
  struct Case {
    const char* name;
    std::function<LRESULT(Kit&)> run;
  };
  const Case cases[] = {
      {"STARTDOC fails",
       [](Kit& k) {
         // Replaces the path the kit had set with one in a directory that does not exist, so the
         // document cannot be created.
         PlxSetPrintFile((k.kit.dir() + "/missing-dir/out.pdf").c_str());
         return PrintEx(k);
       }},
      {"the first NEXTBAND fails", [](Kit& k) { return PrintEx(k, 0, 0); }},
      {"the engine stops", [](Kit& k) { return PrintEx(k, 0, 3); }},
      {"Cancel in the progress dialog",
       [](Kit& k) {
         PLXDIALOGHOOK old = PlxSetDialogHook(CancelProgress);
         LRESULT r = PrintEx(k, 0, -1, 1);
         PlxSetDialogHook(old);
         return r;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new kit for each case, so neither a file nor view state carries over from the previous
    // failure.
    Kit k(Numbered(300));
    EXPECT_EQ(c.run(k), 1);
    EXPECT_FALSE(Exists(k.pdf));
    EXPECT_FALSE(Exists(k.kit.dir() + "/missing-dir/out.pdf"));
    ExpectNothingLeft(k, "Lucida Probe");
    // The next print runs and is written.
    PlxSetPrintFile(k.pdf.c_str());
    EXPECT_EQ(PrintEx(k), 1);
    EXPECT_TRUE(Exists(k.pdf));
  }
}

TEST(DocviewPrint, ReaderBailOutWhileThePrintReadsAheadLeavesNothing) {
  ViewKitOptions o;
  o.engines = {{"docview.so", std::string(PLX_BIN_DIR) + "/docview.so"}};
  ViewKit kit(o);
  ASSERT_TRUE(kit.loaded());
  ScriptWriter w;
  // The text has to be long enough that opening the file stops before the bail line. That is also
  // why ReadAll is not called: the print itself must be the first to read that far.
  for (int i = 0; i < 40; i++) w.LongText(900).Para();
  w.Line("bail").Eof();
  std::string path = w.WriteTo(kit.dir());
  ASSERT_EQ(kit.View(path, SCRIPT_FORMAT_ID), PLXVWR_OK);
  std::string pdf = kit.dir() + "/bail.pdf";
  PlxSetPrintFile(pdf.c_str());
  PLXVWPRINTREQ req{};
  req.flags = PLXVWPR_FONT;
  std::strcpy(req.fontFace, "Lucida Probe");
  req.fontPoints = 11;
  SendMessage(kit.view(), PLXVW_PRINTEX, 0, reinterpret_cast<LPARAM>(&req));
  PlxSetPrintFile(nullptr);
  EXPECT_EQ(LOWORD(kit.Status()), PLXVWS_BAILOUT);
  EXPECT_FALSE(Exists(pdf));
  // The failure closes the file as well as ending the job, so both flags must be clear.
  EXPECT_FALSE(kit.Flags() & (PLXVWF_PRINTING | PLXVWF_FILEOPEN));
  EXPECT_TRUE(IsWindowEnabled(kit.host()));
  EXPECT_EQ(GetProp(kit.host(), "Disabled by VAREVIRAZ"), HANDLE(0));
  EXPECT_EQ(GlobalFindAtom("Lucida Probe"), ATOM(0));
}

// A host's close and view requests from inside the abort routine wait for the print to end.
HWND g_reentryView = 0;
std::string g_reentryPath;
BOOL ReopeningAbort(HDC, int) {
  if (g_reentryView) {
    SendMessage(g_reentryView, PLXVW_CLOSEFILE, 0, 0);
    SendMessage(g_reentryView, PLXVW_VIEWFILE, 0, reinterpret_cast<LPARAM>(g_reentryPath.c_str()));
    // The abort routine is called many times in one job; clearing the view makes the requests only
    // once.
    g_reentryView = 0;
  }
  return TRUE;
}

TEST(DocviewPrint, HostMayCloseAndOpenAnotherFileFromTheAbortRoutine) {
  Kit k(Numbered(200));
  g_reentryPath = k.kit.Write("other.txt", "the other file\r\n");
  g_reentryView = k.kit.view();
  PLXVWPRINTREQ req{};
  req.flags = PLXVWPR_ABORT;
  req.abort = ReopeningAbort;
  // The first document must still finish although its close was requested midway, so the job
  // answers 1 and its PDF exists.
  EXPECT_EQ(SendMessage(k.kit.view(), PLXVW_PRINTEX, 0, reinterpret_cast<LPARAM>(&req)), 1);
  EXPECT_TRUE(Exists(k.pdf));
  // The other file is shown now.
  PLXVWFILEINFO info{};
  info.size = sizeof info;
  ASSERT_EQ(SendMessage(k.kit.view(), PLXVW_GETFILEINFO, 0, reinterpret_cast<LPARAM>(&info)), 1);
  EXPECT_EQ(std::string(info.path), g_reentryPath);
  EXPECT_FALSE(k.kit.Flags() & PLXVWF_PRINTING);
}

// Selects the first match of text from the top: 0 when found.
LRESULT Select(HWND view, const char* text) {
  PLXSEARCHINFO s{};
  std::strcpy(s.text, text);
  // The record carries the length beside the text, and the two must agree.
  s.length = WORD(std::strlen(s.text));
  s.matchCase = 1;
  s.origin = 1;
  s.direction = 1;
  return SendMessage(view, PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&s));
}

TEST(DocviewPrint, ScreenLayoutScrollAndSelectionStayAfterAPrint) {
  Kit k(Numbered(300));
  HWND display = HWND(HIWORD(SendMessage(k.kit.view(), PLXVW_GETHANDLES, 0, 0)));
  ASSERT_NE(display, 0);
  ShowWindow(k.kit.view(), SW_SHOW);
  // Moves off the top, so that a print which reset the scroll position would change the picture.
  for (int i = 0; i < 7; i++) SendMessage(display, WM_VSCROLL, SB_LINEDOWN, 0);
  ASSERT_EQ(Select(k.kit.view(), "L012 words"), 0);
  // Paints what is pending now; otherwise the first picture could differ from the later one for
  // reasons unrelated to the print.
  UpdateWindow(display);
  auto snapshot = [&] {
    std::string path = k.kit.dir() + "/shot.png";
    PlxSnapshot(display, path.c_str());
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  auto copied = [&] {
    SendMessage(k.kit.view(), PLXVW_COPY, 0, 0);
    std::string t;
    if (OpenClipboard(k.kit.host())) {
      if (HGLOBAL h = GetClipboardData(CF_TEXT)) {
        t = static_cast<const char*>(GlobalLock(h));
        GlobalUnlock(h);
      }
      CloseClipboard();
    }
    return t;
  };
  const std::string before = snapshot(), selBefore = copied();
  // Checked on its own because a failed copy gives an empty string, and two empty strings would
  // pass the comparison at the end.
  EXPECT_EQ(selBefore, "L012 words");
  EXPECT_EQ(PrintEx(k), 1);
  UpdateWindow(display);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(copied(), selBefore);
}

TEST(DocviewPrint, SelectionPrintsWholeLines) {
  PLX_REQUIRE_TOOLS("pdftotext", "pdfinfo");
  Kit k(Numbered(100));
  ASSERT_EQ(Select(k.kit.view(), "41 wo"), 0);
  PlxSetFixedMetricFonts(FALSE);
  PLXVWPRINTREQ req{};
  req.flags = PLXVWPR_SELECTION | PLXVWPR_HEADER;
  // The flags say which fields count: selection is switched on for this job and header off, so no
  // header text mixes with the line.
  req.selection = 1;
  req.header = 0;
  ASSERT_EQ(SendMessage(k.kit.view(), PLXVW_PRINTEX, 0, reinterpret_cast<LPARAM>(&req)), 1);
  PlxSetFixedMetricFonts(TRUE);
  PlxviewRun t = RunShell("pdftotext " + k.pdf + " -");
  // pdftotext ends each page with a form feed, so the single one also shows that one page was
  // printed.
  EXPECT_EQ(t.out, "L041 words of the line\n\n\f");
}


// ---- The print dialog and the printer selection, answered by the dialog hook ---------------

std::vector<std::string> g_hooked;  // "300", "500", "SELECTPRINTER", "setup"
// The test's own reaction to a dialog. It also gets dialogs that ScriptHook does not record, such
// as the progress dialog, and so has to check the name.
std::function<void(HWND, LPCSTR)> g_onDialog;
// A null name stands for the printer driver's own dialog and is recorded as "setup". Numbered
// resources are compared by value, since their names are not strings and must not be read as such.
void ScriptHook(HWND dlg, LPCSTR name) {
  if (name == MAKEINTRESOURCE(300)) g_hooked.push_back("300");
  else if (name == MAKEINTRESOURCE(500)) g_hooked.push_back("500");
  else if (name && !IS_INTRESOURCE(name)) g_hooked.push_back(name);
  else if (!name) g_hooked.push_back("setup");
  if (g_onDialog) g_onDialog(dlg, name);
}
struct Hooked {
  explicit Hooked(std::function<void(HWND, LPCSTR)> f) {
    g_hooked.clear();
    g_onDialog = std::move(f);
    old = PlxSetDialogHook(ScriptHook);
  }
  ~Hooked() {
    // The old hook is put back before the function is dropped, so no dialog reaches ScriptHook in
    // between.
    PlxSetDialogHook(old);
    g_onDialog = nullptr;
  }
  PLXDIALOGHOOK old;
};

// Distance in points from the top of the page to the first word L001, or -1 when the word is not
// in the PDF.
double FirstBodyTop(const std::string& pdf) {
  std::istringstream in(RunShell("pdftotext -bbox " + pdf + " - | grep '>L001<'").out);
  double x, y = -1;
  std::string line;
  if (std::getline(in, line)) std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\"", &x, &y);
  return y;
}

TEST(DocviewPrint, PrintDialogPrintsCancelsAndChangesTheJobsMargins) {
  Kit k(Numbered(80));
  {
    Hooked h([](HWND dlg, LPCSTR name) {
      if (name == MAKEINTRESOURCE(300)) PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    // Cancel answers 0 and a printed job 1, unlike a job that fails once started, which also
    // answers 1.
    EXPECT_EQ(SendMessage(k.kit.view(), PLXVW_PRINT, 0, 0), 0);
    EXPECT_EQ(g_hooked, std::vector<std::string>{"300"});
    EXPECT_FALSE(Exists(k.pdf));
  }
  {
    Hooked h([](HWND dlg, LPCSTR name) {
      if (name != MAKEINTRESOURCE(300)) return;  // the progress dialog comes too
      EXPECT_EQ(IsDlgButtonChecked(dlg, 108), 1u);
      PostMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(SendMessage(k.kit.view(), PLXVW_PRINT, 0, 0), 1);
    EXPECT_TRUE(Exists(k.pdf));
  }
  PLX_REQUIRE_TOOLS("pdftotext", "pdfinfo");
  PlxSetFixedMetricFonts(FALSE);
  // Printed again because the job above used fixed metrics; both measurements must come from the
  // same metrics. This run overwrites that PDF.
  SendMessage(k.kit.view(), PLXVW_PRINT, 0, 1);  // no dialog
  const double before = FirstBodyTop(k.pdf);
  {
    // Options... raises the top margin by four quarter inches before the job prints.
    Hooked h([](HWND dlg, LPCSTR name) {
      if (name == MAKEINTRESOURCE(300)) {
        // Only opens the options here. Posting OK as well would let the job start with the old
        // margins.
        PostMessage(dlg, WM_COMMAND, 110, 0);
        return;
      }
      if (name != MAKEINTRESOURCE(500)) return;
      for (int i = 0; i < 4; i++) SendMessage(dlg, WM_VSCROLL, SB_LINEUP, MAKELONG(0, GetDlgItem(dlg, 510)));
      PostMessage(dlg, WM_COMMAND, IDOK, 0);
      // The owner is the print dialog. Its OK is posted after the one for the options dialog, so
      // the margins are accepted before printing starts.
      PostMessage(GetWindow(dlg, GW_OWNER), WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(SendMessage(k.kit.view(), PLXVW_PRINT, 0, 0), 1);
    EXPECT_EQ(g_hooked, (std::vector<std::string>{"300", "500"}));
  }
  PlxSetFixedMetricFonts(TRUE);
  // Four steps of a quarter inch are one inch, which is 72 points.
  EXPECT_NEAR(FirstBodyTop(k.pdf), before + 72, 0.5);
}

std::vector<std::string> ListItems(HWND list) {
  std::vector<std::string> items;
  const int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; i++) {
    // LB_GETTEXT is given no buffer size, so the buffer must be larger than any item the list can
    // hold.
    char text[600] = {};
    SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  }
  return items;
}

TEST(DocviewPrint, PrinterSelectionListsWinIniPrintersAndRunsTheDriversSetUp) {
  const std::string longName(140, 'n');
  // Each entry is a driver followed by its ports. The list is expected to show one item per port,
  // leaving out "none" in any case and the 140-character name, so these three entries add just two
  // items.
  WriteProfileString("devices", "Second PDF", "PLXPDF,None,LPT1:,FILE:");
  WriteProfileString("devices", "Only None", "PLXPDF,none,NONE");
  WriteProfileString("devices", longName.c_str(), "PLXPDF,FILE:");
  Kit k(Numbered(80));
  std::vector<std::string> first, refilled;
  {
    Hooked h([&](HWND dlg, LPCSTR name) {
      if (!name) {
        // The driver's own dialog: A4, then OK.
        CheckRadioButton(dlg, PLXPDF_ID_LETTER, PLXPDF_ID_A4, PLXPDF_ID_A4);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
        return;
      }
      if (IS_INTRESOURCE(name) || std::strcmp(name, "SELECTPRINTER") != 0) return;
      HWND list = GetDlgItem(dlg, 100);
      first = ListItems(list);
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDOK)));  // the current printer is found
      WriteProfileString("devices", "Third PDF", "PLXPDF,FILE:");
      // Tells the open dialog that the printers changed, which must add the third one without
      // reopening it.
      SendMessage(dlg, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("devices"));
      refilled = ListItems(list);
      // Second PDF on FILE:, with its set-up, then OK.
      for (size_t i = 0; i < refilled.size(); i++)
        if (refilled[i] == "Second PDF (PLXPDF) on FILE:") SendMessage(list, LB_SETCURSEL, i, 0);
      // Opens the driver's dialog, so this hook is entered again with a null name before the call
      // returns. OK for the selection is posted only afterwards, so the driver's dialog cannot
      // take it.
      SendMessage(dlg, WM_COMMAND, 102, 0);
      PostMessage(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(SendMessage(k.kit.view(), PLXVW_PRINTSETUP, 0, 0), 1);
    EXPECT_EQ(g_hooked, (std::vector<std::string>{"SELECTPRINTER", "setup"}));
  }
  std::vector<std::string> want = {"PDF Printer (PLXPDF) on FILE:", "Second PDF (PLXPDF) on LPT1:", "Second PDF (PLXPDF) on FILE:"};
  // Both lists are sorted because the order of the items is not part of what is checked.
  std::sort(want.begin(), want.end());
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, want);
  EXPECT_EQ(refilled.size(), want.size() + 1);
  // The view prints on the chosen printer, with the paper its set-up saved.
  EXPECT_EQ(PrintEx(k), 1);
  ASSERT_TRUE(Exists(k.pdf));
  // Only the paper check needs the tools, so without them the rest of the test still runs.
  if (HavePoppler()) {
    EXPECT_NE(RunShell("pdfinfo " + k.pdf).out.find("(A4)"), std::string::npos);
  }
  // A null value deletes the entry, so later tests do not see these printers.
  WriteProfileString("devices", "Second PDF", nullptr);
  WriteProfileString("devices", "Only None", nullptr);
  WriteProfileString("devices", longName.c_str(), nullptr);
  WriteProfileString("devices", "Third PDF", nullptr);
}


TEST(DocviewPrint, HostClosingFromAPageHandlerClosesOnceThePrintIsOver) {
  Kit k(Numbered(60));
  bool open = false;
  HostPrint p = PrintIntoHost(k.kit, {1}, 0, [&] {
    SendMessage(k.kit.view(), PLXVW_CLOSEFILE, 0, 0);
    // Read right after the close request, from inside the handler, and again at each page end. The
    // value checked is from the last one.
    open = (k.kit.Flags() & PLXVWF_FILEOPEN) != 0;
  });
  EXPECT_EQ(p.answer, 0);
  EXPECT_TRUE(open);  // the file stays while the print runs
  ASSERT_FALSE(p.drawn.empty());
  EXPECT_EQ(p.drawn.back().text.substr(0, 4), "L060");
  EXPECT_FALSE(k.kit.Flags() & PLXVWF_FILEOPEN);
}

}  // namespace
