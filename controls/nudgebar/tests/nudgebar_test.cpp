// The nudgebar control loaded as the view loads it: creation, clicks and auto-repeat, its
// messages, painting and the dialog editor's interface.
#include <gtest/gtest.h>
#include <windows.h>

#include <nudgebar.h>

#include <cstring>
#include <string>
#include <vector>

#include "exports_check.h"

namespace {

// Drives the control through its DLL and compares what it reports, returns and draws. ParentProc
// turns scroll and command messages into strings in g_log, mouse input is injected and pumped
// until idle, and a virtual clock is stepped by hand so that repeat times are exact. The style
// dialog is modal, so its tests answer it from a hook that runs while FSHOWCTLSTYLEDLG is still
// waiting. The hooks use g_script and g_boxes, which are global like g_log, and the fixtures reset
// all three before a test starts.
std::vector<std::string> g_log;

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_VSCROLL || m == WM_HSCROLL) {
    // "V code position fromControl"
    g_log.push_back(std::string(m == WM_VSCROLL ? "V " : "H ") + std::to_string(w) + " " +
                    std::to_string(LOWORD(l)) + " " + (HIWORD(l) ? "c" : "0"));
    return 0;
  }
  if (m == WM_COMMAND) {
    // "N3 42 parent" is notification 3 from control 42, received by the control's own parent. A
    // window that was merely made the associate logs "other", because GetParent of the control is
    // not that window.
    g_log.push_back("N" + std::to_string(HIWORD(l)) + " " + std::to_string(w) + (h == GetParent(HWND(LOWORD(l))) ? " parent" : " other"));
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

class Nudgebar : public ::testing::Test {
 protected:
  void SetUp() override {
    // Switched on before the library loads and before any window exists, so that no timer starts
    // on real time.
    PlxUseVirtualClock(TRUE);
    WNDCLASS wc{};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = "nbtestparent";
    RegisterClass(&wc);
    module_ = LoadLibrary(PLX_BIN_DIR "/NUDGEBAR.DLL");
    // LoadLibrary follows the 16-bit convention: a value below 32 is an error code, not a handle.
    ASSERT_GE(module_, 32);
    parent_ = CreateWindow("nbtestparent", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
    ASSERT_TRUE(parent_);
    PlxPumpUntilIdle();
    g_log.clear();
  }
  // Windows go before the library, since the control's window procedure lives in it. Destroying
  // the parent also destroys the controls that Make created under it.
  void TearDown() override {
    if (parent_) DestroyWindow(parent_);
    if (other_) DestroyWindow(other_);
    FreeLibrary(module_);
  }

  // The id 42 is the one seen in the logged notifications. The log is cleared after pumping, so
  // whatever creation sent does not count in a test.
  HWND Make(DWORD style, const char* text, int w = 11, int h = 20) {
    HWND c = CreateWindow("nudgebar", text, WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, parent_, HMENU(42), 0, nullptr);
    PlxPumpUntilIdle();
    g_log.clear();
    return c;
  }
  static LONG Msg(HWND c, UINT m, WPARAM w = 0, LPARAM l = 0) { return LONG(SendMessage(c, m, w, l)); }
  static POINT Screen(HWND c, int x, int y) {
    POINT p{x, y};
    ClientToScreen(c, &p);
    return p;
  }
  // Press and release are both queued before the pump and the clock is not advanced, so a click
  // gives the immediate step and no repeats.
  static void Click(HWND c, int x, int y) {
    POINT p = Screen(c, x, y);
    PlxInjectMouse(WM_LBUTTONDOWN, p.x, p.y);
    PlxInjectMouse(WM_LBUTTONUP, p.x, p.y);
    PlxPumpUntilIdle();
  }
  // Gives "minimum,maximum,position"; the range message packs the minimum in the low word and the
  // maximum in the high word.
  static std::string Range(HWND c) {
    LONG r = Msg(c, NBM_DWRANGEGET);
    return std::to_string(LOWORD(r)) + "," + std::to_string(HIWORD(r)) + "," + std::to_string(Msg(c, NBM_WCURRENTPOSGET));
  }

  HINSTANCE module_ = 0;
  HWND parent_ = 0;
  HWND other_ = 0;
};

TEST_F(Nudgebar, ExportsAtTheirOrdinals) {
  ExpectExports("NUDGEBAR.DLL", {EXPORT_AT(2, HCTLINFO), EXPORT_AT(3, FSHOWCTLSTYLEDLG), EXPORT_AT(4, WTRANSLATECTLFLAGS),
                                 EXPORT_AT(5, TICKARROWWNDPROC), EXPORT_AT(6, FCTLSTYLEDLGPROC),
                                 EXPORT_AT(13, NBFNOPEGSCROLLSET), EXPORT_AT(18, NBCRCOLORGET)});
}

// The text counts only with NBS_TEXTHASRANGE and when it parses; otherwise the control starts at 0
// to 9, position 5. A position outside a good range becomes the middle: "10,20,30" gives (10 + 20)
// / 2 = 15.
TEST_F(Nudgebar, CreationRangeFromTheText) {
  struct Case {
    DWORD style;
    const char* text;
    const char* want;
  } cases[] = {
      {0, "10,20,30", "0,9,5"},
      {NBS_TEXTHASRANGE, "10,20,30", "10,20,15"},
      {NBS_TEXTHASRANGE, "10,20,12", "10,20,12"},
      {NBS_TEXTHASRANGE, "10,20", "0,9,5"},
      {NBS_TEXTHASRANGE, "", "0,9,5"},
      {NBS_TEXTHASRANGE, "1,x,3", "0,9,5"},
      {NBS_TEXTHASRANGE, ",9,4", "0,9,4"},           // an empty number reads as 0
      {NBS_TEXTHASRANGE, "2,8,", "2,8,5"},           // position 0 is outside: the middle
      {NBS_TEXTHASRANGE, "2,8,4,junk", "2,8,4"},
      {NBS_TEXTHASRANGE, "0,65534,7", "0,65534,7"},
      {NBS_TEXTHASRANGE, "0,65535,7", "0,9,5"},      // 65535 fails the parse
      {NBS_TEXTHASRANGE, "0,65537,7", "0,9,5"},      // and does not wrap to 1
      {NBS_TEXTHASRANGE, "20,10,15", "0,9,5"},       // minimum above maximum
      {NBS_TEXTHASRANGE, "5,5,5", "0,9,5"},
  };
  for (const Case& c : cases) {
    HWND h = Make(NBS_VERTICAL | c.style, c.text);
    ASSERT_TRUE(h) << c.text;
    EXPECT_EQ(Range(h), c.want) << c.text;
    DestroyWindow(h);
  }
}

// The upper or left half sends code 0 and steps down, the lower or right half sends code 1 and
// steps up. NBS_INVERTRANGE swaps the direction of the step but not the code, so the upper half at
// 0 sends "V 0 1 c".
TEST_F(Nudgebar, ClicksStepAndReport) {
  struct Case {
    DWORD style;
    int x, y;         // where the click lands (client)
    WORD start;
    const char* sent;
    WORD after;
  } cases[] = {
      {NBS_VERTICAL, 5, 2, 0, "V 0 0 c", 0},               // pegged at the minimum, still sent
      {NBS_VERTICAL | NBS_NOPEGSCROLL, 5, 2, 0, "", 0},    // pegged and quiet
      {NBS_VERTICAL, 5, 15, 0, "V 1 1 c", 1},
      {NBS_VERTICAL, 5, 10, 3, "V 0 2 c", 2},              // the middle line is the upper half
      {NBS_VERTICAL, 5, 11, 3, "V 1 4 c", 4},
      {NBS_VERTICAL | NBS_INVERTRANGE, 5, 2, 0, "V 0 1 c", 1},
      {NBS_VERTICAL | NBS_INVERTRANGE, 5, 15, 9, "V 1 8 c", 8},
      {NBS_VERTICAL | NBS_HORIZONTAL, 5, 15, 0, "V 1 1 c", 1},  // both bits: vertical
      {NBS_HORIZONTAL, 2, 5, 9, "H 0 8 c", 8},
      {NBS_HORIZONTAL, 15, 5, 9, "H 1 9 c", 9},
  };
  for (const Case& c : cases) {
    bool vertical = c.style & NBS_VERTICAL;
    HWND h = Make(c.style, "", vertical ? 11 : 21, vertical ? 20 : 12);
    // An empty text already starts at 5. Any other start is set by message, which reports a scroll
    // of its own, hence the clearing that follows.
    if (c.start != 5) Msg(h, NBM_WCURRENTPOSSET, c.start);
    g_log.clear();
    Click(h, c.x, c.y);
    // The messages are joined so that one comparison catches a missing, a wrong and an extra one;
    // an empty string means silence.
    std::string sent;
    for (const std::string& s : g_log) sent += s;
    EXPECT_EQ(sent, c.sent) << c.style << " at " << c.x << "," << c.y;
    EXPECT_EQ(Msg(h, NBM_WCURRENTPOSGET), c.after);
    EXPECT_EQ(GetCapture(), 0);
    DestroyWindow(h);
  }
}

TEST_F(Nudgebar, HeldArrowRepeatsOnTheClockUntilDraggedOut) {
  HWND h = Make(NBS_VERTICAL, "");
  Msg(h, NBM_WCURRENTPOSSET, 0);
  g_log.clear();
  POINT lower = Screen(h, 5, 15);
  PlxInjectMouse(WM_LBUTTONDOWN, lower.x, lower.y);
  PlxPumpUntilIdle();
  EXPECT_EQ(g_log.size(), 1u);  // at once
  PlxClockAdvance(399);
  EXPECT_EQ(g_log.size(), 1u);
  PlxClockAdvance(1);
  EXPECT_EQ(g_log.size(), 2u);  // after 400 ms
  PlxClockAdvance(50);
  EXPECT_EQ(g_log.size(), 3u);
  PlxClockAdvance(50);
  EXPECT_EQ(g_log.size(), 4u);  // then every 50 ms
  POINT out = Screen(h, 5, 2);
  PlxInjectMouse(WM_MOUSEMOVE, out.x, out.y);
  PlxPumpUntilIdle();
  // Four repeat periods pass with the button still down but the cursor over the other arrow.
  PlxClockAdvance(200);
  EXPECT_EQ(g_log.size(), 4u);  // dragged out of the arrow: no steps
  PlxInjectMouse(WM_MOUSEMOVE, lower.x, lower.y);
  PlxPumpUntilIdle();
  // Back over the pressed arrow the next step comes within 50 ms; the first delay of 400 ms is not
  // served again.
  PlxClockAdvance(50);
  EXPECT_EQ(g_log.size(), 5u);
  PlxInjectMouse(WM_LBUTTONUP, lower.x, lower.y);
  PlxPumpUntilIdle();
  PlxClockAdvance(500);
  EXPECT_EQ(g_log.size(), 5u);  // nothing after release
  // Five steps from 0: the press, then 400, 450 and 500 ms, then one after the return.
  EXPECT_EQ(g_log.back(), "V 1 5 c");
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(Nudgebar, RangeAndPositionMessages) {
  HWND h = Make(NBS_VERTICAL, "");
  Msg(h, NBM_WCURRENTPOSSET, 9);
  g_log.clear();
  // The minimum must lie below the maximum. Equal or reversed ends answer -1, change nothing and
  // send nothing.
  EXPECT_EQ(Msg(h, NBM_DWRANGESET, 0, MAKELONG(5, 5)), -1);
  EXPECT_EQ(Msg(h, NBM_DWRANGESET, 0, MAKELONG(9, 3)), -1);
  EXPECT_TRUE(g_log.empty());
  // A range that is taken answers with the one it replaces, here the default 0 to 9. Position 9
  // still fits into 0 to 20, so the parent hears of the range alone.
  EXPECT_EQ(Msg(h, NBM_DWRANGESET, 0, MAKELONG(0, 20)), LONG(MAKELONG(0, 9)));
  EXPECT_EQ(Range(h), "0,20,9");
  EXPECT_EQ(g_log, std::vector<std::string>({"N3 42 parent"}));
  g_log.clear();
  // Position 9 falls below the new minimum and moves to the middle, 15. That adds a scroll message
  // with code 5 and a zero high word, unlike a click, whose high word is set.
  EXPECT_EQ(Msg(h, NBM_DWRANGESET, 0, MAKELONG(10, 20)), LONG(MAKELONG(0, 20)));
  EXPECT_EQ(Range(h), "10,20,15");
  EXPECT_EQ(g_log, std::vector<std::string>({"N3 42 parent", "V 5 15 0"}));
  g_log.clear();
  // Setting answers with the position before, 15. The values 21 and 9 lie one past either end and
  // are refused with -1.
  EXPECT_EQ(Msg(h, NBM_WCURRENTPOSSET, 20), 15);
  EXPECT_EQ(g_log, std::vector<std::string>({"V 5 20 0"}));
  EXPECT_EQ(Msg(h, NBM_WCURRENTPOSSET, 21), -1);
  EXPECT_EQ(Msg(h, NBM_WCURRENTPOSSET, 9), -1);
  EXPECT_EQ(Msg(h, NBM_WCURRENTPOSGET), 20);
  // A range reaching the top of 16 bits reports as a 32-bit value, not as -1.
  EXPECT_EQ(DWORD(Msg(h, NBM_DWRANGESET, 0, MAKELONG(0, 0xFFFF))), DWORD(MAKELONG(10, 20)));
  EXPECT_EQ(DWORD(Msg(h, NBM_DWRANGEGET)), DWORD(MAKELONG(0, 0xFFFF)));
}

TEST_F(Nudgebar, FlagsColoursAndAssociate) {
  HWND h = Make(NBS_VERTICAL, "");
  // The setters answer with the earlier state as 0 or 1, while the getters answer with the style
  // bit itself.
  EXPECT_EQ(Msg(h, NBM_FNOPEGSCROLLSET, 1), 0);
  EXPECT_EQ(Msg(h, NBM_FNOPEGSCROLLGET), NBS_NOPEGSCROLL);
  EXPECT_EQ(Msg(h, NBM_FNOPEGSCROLLSET, 0), 1);
  EXPECT_EQ(Msg(h, NBM_FINVERTRANGESET, 1), 0);
  EXPECT_EQ(Msg(h, NBM_FINVERTRANGEGET), NBS_INVERTRANGE);
  // Here -1 goes with a colour that was stored, as the next line shows; in the range and position
  // messages it means a refusal. Index 5 answers 0 for both set and get.
  EXPECT_EQ(Msg(h, NBM_CRCOLORSET, NBCOLOR_ARROW, RGB(1, 2, 3)), -1);
  EXPECT_EQ(Msg(h, NBM_CRCOLORGET, NBCOLOR_ARROW), LONG(RGB(1, 2, 3)));
  EXPECT_EQ(Msg(h, NBM_CRCOLORSET, 5, RGB(1, 2, 3)), 0);
  EXPECT_EQ(Msg(h, NBM_CRCOLORGET, 5), 0);
  EXPECT_EQ(Msg(h, WM_USER + 40), 0);
  // Wrappers reach the same messages; a null control does nothing.
  auto pegSet = reinterpret_cast<LONG (*)(HWND, BOOL)>(reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCE(13))));
  EXPECT_EQ(pegSet(0, TRUE), 0);
  EXPECT_EQ(pegSet(h, TRUE), 0);
  EXPECT_EQ(NBFNOPEGSCROLLGET(h), NBS_NOPEGSCROLL);

  // A value that is no window is refused and the associate stays, which is why the next set still
  // answers with parent_.
  EXPECT_EQ(Msg(h, NBM_HWNDASSOCIATESET, 0x7777), -1);
  // Kept in the fixture so that TearDown destroys it even when an expectation fails.
  other_ = CreateWindow("nbtestparent", "", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, 0, nullptr);
  g_log.clear();
  EXPECT_EQ(HWND(Msg(h, NBM_HWNDASSOCIATESET, WPARAM(other_))), parent_);
  // The order matters: the old associate is told first with code 2, then the new one with code 1.
  EXPECT_EQ(g_log, std::vector<std::string>({"N2 42 parent", "N1 42 other"}));
  EXPECT_EQ(HWND(Msg(h, NBM_HWNDASSOCIATEGET)), other_);
  // Scrolls now go to the new associate (logged all the same by the shared procedure); the
  // range is inverted from above, so the lower arrow steps down.
  g_log.clear();
  Click(h, 5, 15);
  EXPECT_EQ(g_log, std::vector<std::string>({"V 1 4 c"}));
}

// Only the drawing lines of a trace (objects and their handles vary).
std::string Shapes(const char* trace) {
  std::string out, line;
  for (const char* p = trace; *p; ++p) {
    if (*p != '\n') {
      line += *p;
      continue;
    }
    // A line is kept when it starts with one of these names. A last line without a newline would
    // be dropped, as lines are tested when their newline is met.
    for (const char* keep : {"Rectangle", "MoveTo", "LineTo", "Polygon", "SetPixel"})
      if (line.rfind(keep, 0) == 0) out += line + "\n";
    line.clear();
  }
  return out;
}

// The arrows' corners, read back from a paint into a memory DC with a red arrow colour.
std::string ArrowPixels(HWND h, std::initializer_list<POINT> corners) {
  RECT c;
  GetClientRect(h, &c);
  HDC screen = GetDC(0);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, c.right, c.bottom);
  HGDIOBJ old = SelectObject(mem, bmp);
  // The colour stays set in the control after this call; the traces are unaffected because Shapes
  // drops the lines for pens and brushes.
  SendMessage(h, NBM_CRCOLORSET, NBCOLOR_ARROW, RGB(255, 0, 0));
  // The context passed in wParam makes the control paint into the memory bitmap, where its pixels
  // can be read back.
  SendMessage(h, WM_PAINT, WPARAM(mem), 0);
  std::string out;
  for (POINT p : corners) out += GetPixel(mem, p.x, p.y) == RGB(255, 0, 0) ? "R" : ".";
  // The bitmap must leave the context before it is deleted, since GDI does not delete a bitmap
  // that is still selected.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(0, screen);
  return out;
}

std::string PaintTrace(HWND h) {
  HDC dc = GetDC(h);
  PlxSetTrace(dc, TRUE);
  SendMessage(h, WM_PAINT, WPARAM(dc), 0);
  // Shapes copies the lines into a string of its own before tracing is switched off and the
  // context released.
  std::string t = Shapes(PlxGetTrace(dc));
  PlxSetTrace(dc, FALSE);
  ReleaseDC(h, dc);
  return t;
}

TEST_F(Nudgebar, PaintsBevelsAndArrowsWhereTheyBelong) {
  // 11 x 20: hw 5, hh 10, qw 2, qh 5.
  HWND h = Make(NBS_VERTICAL, "");
  // The outline, then the line at half height (20 / 2 = 10) that parts the two arrows.
  const std::string frame =
      "Rectangle 0 0 11 20\nMoveTo 0 10\nLineTo 11 10\n";
  // A raised half has two lines along its bottom and right and one along its left and top; a
  // pressed half has just the one along its left and top.
  const std::string upperRaised =
      "MoveTo 1 9\nLineTo 9 9\nLineTo 9 0\nMoveTo 2 8\nLineTo 8 8\nLineTo 8 1\nMoveTo 1 8\nLineTo 1 1\nLineTo 9 1\n";
  const std::string lowerRaised =
      "MoveTo 1 18\nLineTo 9 18\nLineTo 9 10\nMoveTo 2 17\nLineTo 8 17\nLineTo 8 11\nMoveTo 1 17\nLineTo 1 11\nLineTo 9 11\n";
  const std::string lowerPressed = "MoveTo 1 18\nLineTo 1 11\nLineTo 10 11\n";
  EXPECT_EQ(PaintTrace(h), frame + upperRaised + lowerRaised +
                               "Polygon 3\nPolygon 3\n");
  // Corners of the two arrows, and the lower arrow's corners one pixel down and right.
  const std::initializer_list<POINT> corners = {{5, 3}, {2, 6}, {8, 6}, {5, 16}, {2, 13}, {8, 13}};
  // Two corners of the pressed arrow suffice: (6, 17) and (9, 14) lie outside the arrow at rest.
  // The third, (3, 14), is on its edge already and would be red in both states.
  const std::initializer_list<POINT> moved = {{6, 17}, {9, 14}};
  // The trace gives a polygon's point count but not its points, so the arrows' places are checked
  // by pixel.
  EXPECT_EQ(ArrowPixels(h, corners), "RRRRRR");
  EXPECT_EQ(ArrowPixels(h, moved), "..");
  POINT lower = Screen(h, 5, 15);
  PlxInjectMouse(WM_LBUTTONDOWN, lower.x, lower.y);
  PlxPumpUntilIdle();
  // The lower half changes its bevel and its arrow moves by one pixel; the upper half stays
  // raised.
  EXPECT_EQ(PaintTrace(h), frame + upperRaised + lowerPressed +
                               "Polygon 3\nPolygon 3\n");
  EXPECT_EQ(ArrowPixels(h, moved), "RR");
  POINT out = Screen(h, 5, 2);
  PlxInjectMouse(WM_MOUSEMOVE, out.x, out.y);
  PlxPumpUntilIdle();
  // Dragged out: drawn raised again.
  EXPECT_EQ(PaintTrace(h), frame + upperRaised + lowerRaised +
                               "Polygon 3\nPolygon 3\n");
  PlxInjectMouse(WM_LBUTTONUP, out.x, out.y);
  EnableWindow(h, FALSE);
  // Disabled arrows are drawn as edge lines instead of filled polygons. LineTo leaves out its end
  // point, so the lower tip at (5, 16) is set as a pixel of its own.
  EXPECT_EQ(PaintTrace(h), frame + upperRaised + lowerRaised +
                               "MoveTo 5 3\nLineTo 2 6\nMoveTo 2 13\nLineTo 8 13\n"
                               "MoveTo 2 6\nLineTo 8 6\nMoveTo 8 13\nLineTo 5 16\nSetPixel 5 16 FFFFFF\n");
}

TEST_F(Nudgebar, SideBySidePaint) {
  // 21 x 12: hw 10, hh 6, qw 5, qh 3.
  HWND h = Make(NBS_HORIZONTAL, "", 21, 12);
  // The same drawing turned sideways: the parting line stands at 21 / 2 = 10 and the halves lie
  // left and right of it.
  EXPECT_EQ(PaintTrace(h),
            "Rectangle 0 0 21 12\nMoveTo 10 0\nLineTo 10 12\n"
            "MoveTo 1 10\nLineTo 9 10\nLineTo 9 0\nMoveTo 2 9\nLineTo 8 9\nLineTo 8 1\nMoveTo 1 9\nLineTo 1 1\nLineTo 9 1\n"
            "MoveTo 11 10\nLineTo 19 10\nLineTo 19 0\nMoveTo 12 9\nLineTo 18 9\nLineTo 18 1\nMoveTo 11 9\nLineTo 11 1\nLineTo 19 1\n"
            "Polygon 3\nPolygon 3\n");
  EXPECT_EQ(ArrowPixels(h, {{3, 6}, {6, 9}, {6, 3}, {16, 6}, {13, 9}, {13, 3}}), "RRRRRR");
}

TEST_F(Nudgebar, TranslatedFlagsFitEveryBuffer) {
  const std::string full = "NBS_VERTICAL | NBS_NOPEGSCROLL | ";
  char buf[48];
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(WTRANSLATECTLFLAGS(NBS_VERTICAL | NBS_NOPEGSCROLL, buf, 0), 0);
  // Size 0 leaves no room even for a terminator, so the buffer must stay untouched.
  EXPECT_EQ(buf[0], '#');
  // The uncut text has 33 characters and needs 34 bytes, so these sizes cover both cut and whole
  // results. The '#' filling shows any write past the given size.
  for (int size = 1; size <= 40; ++size) {
    std::memset(buf, '#', sizeof buf);
    WORD n = WTRANSLATECTLFLAGS(NBS_VERTICAL | NBS_NOPEGSCROLL, buf, int16_t(size));
    ASSERT_LT(int(n), size) << size;
    EXPECT_EQ(buf[n], 0) << size;
    for (int i = size; i < int(sizeof buf); ++i) ASSERT_EQ(buf[i], '#') << size;
    EXPECT_EQ(full.compare(0, n, buf, n), 0) << size << ": " << buf;
  }
  // Size 32 cuts the text after 31 characters, just before the last "| ", and size 40 holds it all
  // and then loses that separator, so both give the same string.
  struct Case {
    int size;
    const char* want;
  } cases[] = {
      {1, ""}, {3, "NB"}, {15, "NBS_VERTICAL |"}, {16, "NBS_VERTICAL "}, {32, "NBS_VERTICAL | NBS_NOPEGSCROLL "}, {40, "NBS_VERTICAL | NBS_NOPEGSCROLL "},
  };
  for (const Case& c : cases) {
    WTRANSLATECTLFLAGS(NBS_VERTICAL | NBS_NOPEGSCROLL, buf, int16_t(c.size));
    EXPECT_STREQ(buf, c.want) << c.size;
  }
  char big[128];
  // The three pieces are 17, 19 and 18 characters long, 54 together, less the 2 of the last
  // separator.
  EXPECT_EQ(WTRANSLATECTLFLAGS(NBS_HORIZONTAL | NBS_TEXTHASRANGE | NBS_INVERTRANGE, big, sizeof big), 52);
  EXPECT_STREQ(big, "NBS_HORIZONTAL | NBS_TEXTHASRANGE | NBS_INVERTRANGE ");
}

TEST_F(Nudgebar, ControlInformationBlock) {
  HGLOBAL h = HCTLINFO();
  ASSERT_TRUE(h);
  EXPECT_EQ(GlobalSize(h), 512u);
  const CTLINFO* info = static_cast<const CTLINFO*>(GlobalLock(h));
  EXPECT_EQ(info->wVersion, 64);
  EXPECT_EQ(info->wCtlTypes, 2);
  EXPECT_STREQ(info->szClass, "nudgebar");
  EXPECT_STREQ(info->szTitle, "TickArrow Custom Control");
  EXPECT_EQ(info->Type[0].wWidth, 11);
  EXPECT_EQ(info->Type[0].wHeight, 20);
  // WS_CHILD (0x40000000) and WS_VISIBLE (0x10000000) with the orientation bit in the low word.
  EXPECT_EQ(info->Type[0].dwStyle, 0x50000001u);
  EXPECT_STREQ(info->Type[0].szDescr, "Vertical");
  EXPECT_EQ(info->Type[1].wWidth, 21);
  EXPECT_EQ(info->Type[1].wHeight, 12);
  EXPECT_EQ(info->Type[1].dwStyle, 0x50000002u);
  EXPECT_STREQ(info->Type[1].szDescr, "Horizontal");
  GlobalUnlock(h);
  GlobalFree(h);
}

// ---- The style dialog, answered by the dialog hook ----------------------------------------

struct StyleScript {
  const char* text = "";
  bool hasRange = false;
  bool pressOkTwice = false;  // an OK that stays, then Cancel
  std::string idText;         // what the dialog showed for the id
  std::string boxText;
};
StyleScript g_script;
std::vector<std::string> g_boxes;

WORD IdToStr(WORD id, LPSTR out, WORD size) {
  std::snprintf(out, size, "ID_%u", id);
  return WORD(std::strlen(out));
}
// Knows a single text and answers with 77 rather than the block's 7, so a test can tell that the
// id was written back.
DWORD StrToId(LPSTR text) { return std::strcmp(text, "ID_7") == 0 ? MAKELONG(1, 77) : 0; }

int BoxHook(HWND, LPCSTR text, LPCSTR caption, UINT style) {
  g_boxes.push_back(std::string(text) + "|" + caption + "|" + std::to_string(style));
  return IDOK;
}

// Builds the message in its 16-bit form: the id alone in wParam, the button's handle and the click
// code packed in lParam.
void PressButton(HWND dlg, int id) {
  SendMessage(dlg, WM_COMMAND, id, MAKELONG(GetDlgItem(dlg, id), BN_CLICKED));
}

// Runs once InitDialog has filled the controls, as it reads the id text from there. CheckDlgButton
// sends no click, so the range text is checked when OK is pressed and not before. It leaves the
// no-peg box as the block set it.
void StyleHook(HWND dlg, LPCSTR) {
  char id[40];
  GetDlgItemText(dlg, 100, id, sizeof id);
  g_script.idText = id;
  SetDlgItemText(dlg, 101, g_script.text);
  CheckRadioButton(dlg, 102, 103, 103);
  CheckDlgButton(dlg, 104, g_script.hasRange);
  CheckDlgButton(dlg, 106, 1);
  PressButton(dlg, IDOK);
  // A refused OK leaves the dialog up, and without this Cancel FSHOWCTLSTYLEDLG would not return.
  if (g_script.pressOkTwice) PressButton(dlg, IDCANCEL);
}

class StyleDialog : public Nudgebar {
 protected:
  void SetUp() override {
    Nudgebar::SetUp();
    g_boxes.clear();
    g_script = StyleScript{};
    PlxSetDialogHook(StyleHook);
    PlxSetMessageBoxHook(BoxHook);
    block_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(CTLSTYLE));
    auto* s = static_cast<CTLSTYLE*>(GlobalLock(block_));
    s->wId = 7;
    // Starts vertical and without inversion, the opposite of what the hook chooses, so a written
    // block differs from an untouched one.
    s->dwStyle = 0x50000000u | NBS_VERTICAL | NBS_NOPEGSCROLL;
    std::strcpy(s->szTitle, "old");
    GlobalUnlock(block_);
  }
  void TearDown() override {
    PlxSetDialogHook(nullptr);
    PlxSetMessageBoxHook(nullptr);
    GlobalFree(block_);
    Nudgebar::TearDown();
  }
  // Returns a copy, so that a test holds no lock on the block.
  CTLSTYLE Block() {
    CTLSTYLE s;
    std::memcpy(&s, GlobalLock(block_), sizeof s);
    GlobalUnlock(block_);
    return s;
  }
  HGLOBAL block_ = 0;
};

TEST_F(StyleDialog, AcceptedStylesGoBackIntoTheBlock) {
  g_script.text = "0,40000,3";  // in range when read unsigned
  g_script.hasRange = true;
  EXPECT_EQ(FSHOWCTLSTYLEDLG(parent_, block_, StrToId, IdToStr), 1);
  EXPECT_EQ(g_script.idText, "ID_7");
  EXPECT_TRUE(g_boxes.empty());
  CTLSTYLE s = Block();
  // NBS_NOPEGSCROLL came through the dialog from the block, the other low bits from the hook, and
  // 0x50000000 was carried over unchanged.
  EXPECT_EQ(s.dwStyle, 0x50000000u | NBS_HORIZONTAL | NBS_TEXTHASRANGE | NBS_NOPEGSCROLL | NBS_INVERTRANGE);
  EXPECT_EQ(s.wId, 77);
  EXPECT_STREQ(s.szTitle, "0,40000,3");
}

TEST_F(StyleDialog, OutOfRangePositionOnlyWarns) {
  g_script.text = "1,5,9";
  g_script.hasRange = true;
  // Position 9 lies outside 1 to 5, yet OK ends the dialog with 1 after a single message box.
  EXPECT_EQ(FSHOWCTLSTYLEDLG(parent_, block_, StrToId, IdToStr), 1);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Specified position is out of the range.|nudgebar|" + std::to_string(MB_ICONEXCLAMATION));
}

TEST_F(StyleDialog, UnparsedRangeTextKeepsTheDialogOpen) {
  g_script.text = "1,5";
  g_script.hasRange = true;
  g_script.pressOkTwice = true;
  EXPECT_EQ(FSHOWCTLSTYLEDLG(parent_, block_, StrToId, IdToStr), 0);
  // Text that does not parse gives a beep and no box; the 0 above comes from Cancel.
  EXPECT_TRUE(g_boxes.empty());
  CTLSTYLE s = Block();
  EXPECT_EQ(s.dwStyle, 0x50000000u | NBS_VERTICAL | NBS_NOPEGSCROLL);  // Cancel left it
  EXPECT_STREQ(s.szTitle, "old");
}

}  // namespace
