// The meter's bar and figure, the spin's repeat on the virtual clock, the tool bar's layout.
#include "ctl_kit.h"

namespace {

constexpr COLORREF kBar = RGB(0, 0, 128), kEmpty = RGB(192, 192, 192);

TEST_F(CtlTest, MeterBarAndFigure) {
  struct Case {
    WORD pos, range;
    int fill;    // bar pixels of 200
    int glyphs;  // characters of the figure
  } cases[] = {{37, 100, 74, 3}, {150, 100, 200, 4}, {700, 1000, 140, 3}, {0, 100, 0, 2}};
  HWND m = Child("KWMeter", "", 0, 0, 0, 200, 24);
  for (const Case& c : cases) {
    SendMessage(m, KWM_SETRANGE, c.range, 0);
    SendMessage(m, KWM_SETPOS, c.pos, 0);
    Paint(m);
    if (c.fill > 0) {
      EXPECT_EQ(Pixel(m, c.fill - 1, 0), kBar) << c.pos;
    }
    if (c.fill < 200) {
      EXPECT_EQ(Pixel(m, c.fill, 0), kEmpty) << c.pos;
    }
    // Glyph boxes in the middle row: pixels in the colour opposite to their part's ground.
    int runs = 0;
    bool in = false;
    for (int x = 0; x < 200; ++x) {
      COLORREF p = Pixel(m, x, 8);
      bool text = x < c.fill ? p == kEmpty : p == kBar;
      if (text && !in) ++runs;
      in = text;
    }
    EXPECT_EQ(runs, c.glyphs) << c.pos << "/" << c.range;
  }
}

TEST_F(CtlTest, MeterWithNoRangePaintsNothing) {
  HWND m = Child("KWMeter", "", 0, 0, 0, 100, 20);
  SendMessage(m, KWM_SETRANGE, 0, 0);
  Paint(m);
  EXPECT_EQ(Pixel(m, 5, 5), RGB(255, 255, 255));
}

TEST_F(CtlTest, VerticalMeterFillsFromTheBottom) {
  HWND m = Child("KWMeter", "", 0x08, 0, 0, 30, 100);
  SendMessage(m, KWM_SETPOS, 25, 0);
  Paint(m);
  EXPECT_EQ(Pixel(m, 1, 99), kBar);
  EXPECT_EQ(Pixel(m, 1, 75), kBar);
  EXPECT_EQ(Pixel(m, 1, 74), kEmpty);
}

TEST_F(CtlTest, SpinRepeatsWhileHeld) {
  HWND s = Child("KWSpin", "", 0, 20, 20, 50, 50);
  Paint(s);
  EXPECT_EQ(WindowSize(s).cx, 11);
  EXPECT_EQ(WindowSize(s).cy, 22);
  auto press = [&](int y) {
    POINT pt{5, y};
    ClientToScreen(s, &pt);
    PlxInjectMouse(WM_LBUTTONDOWN, pt.x, pt.y);
    PlxPumpUntilIdle();
    return pt;
  };
  auto advance = [](int ms) {
    for (int i = 0; i < ms; i += 10) {
      PlxClockAdvance(10);
      PlxPumpUntilIdle();
    }
  };
  POINT pt = press(15);  // lower arrow
  ASSERT_EQ(Script().spinNotes.size(), 1u);
  EXPECT_EQ(Script().spinNotes[0], 1);
  advance(450);
  EXPECT_EQ(Script().spinNotes.size(), 4u);
  PlxInjectMouse(WM_LBUTTONUP, pt.x, pt.y);
  PlxPumpUntilIdle();
  advance(450);
  EXPECT_EQ(Script().spinNotes.size(), 4u);
  // A new interval from the next press on.
  SendMessage(s, KWM_SPINSETDELAY, 50, 0);
  pt = press(3);
  advance(200);
  PlxInjectMouse(WM_LBUTTONUP, pt.x, pt.y);
  PlxPumpUntilIdle();
  EXPECT_EQ(Script().spinNotes.size(), 9u);
  EXPECT_EQ(Script().spinNotes.back(), 0);
}

TEST_F(CtlTest, ToolBarPlacesAWideToolOverTwoCells) {
  HBITMAP narrow = SolidBitmap(10, 10, RGB(255, 0, 0)), wide = SolidBitmap(21, 10, RGB(0, 255, 0));
  Script().supply = [&](HWND ctl, WORD kind, WORD state) {
    int tool = state >> 8;
    if (kind == KWATTR_TOOL && tool < 5) KPSETCTLBITMAP(ctl, tool == 1 ? wide : narrow);
  };
  // 4 x 2 cells of 10 x 10 inside a 2-pixel border.
  HWND bar = KPCREATETOOLBAR(lib_, parent_, WS_POPUP | WS_VISIBLE, 50, 50, 10, 10, 4, 2, 2, "tools");
  ASSERT_TRUE(bar);
  RECT rc;
  GetClientRect(bar, &rc);
  EXPECT_EQ(rc.right, 4 * 11 + 2 * 2 + 1);
  EXPECT_EQ(rc.bottom, 2 * 11 + 2 * 2 + 1);
  Paint(bar);
  EXPECT_EQ(int(WORD(GetProp(bar, "NUMBMS"))), 5);
  // Cell 3 (the last of the first row) holds tool 2, pushed on by the wide tool 1.
  Click(bar, 2 + 1 + 3 * 11 + 4, 2 + 1 + 4);
  ASSERT_EQ(Script().toolClicks.size(), 1u);
  EXPECT_EQ(Script().toolClicks[0], 2);
  EXPECT_EQ(SendMessage(bar, KWM_GETPOS, 0, 0), 2);
  // The selected tool is asked for with state bit 1.
  bool selectedAsk = false;
  for (const AttrAsk& a : Script().asks) selectedAsk |= a.kind == KWATTR_TOOL && a.state == 2 * 256 + 1;
  EXPECT_TRUE(selectedAsk);
  // The last cell of the second row stays empty.
  Click(bar, 2 + 1 + 3 * 11 + 4, 2 + 1 + 11 + 4);
  EXPECT_EQ(Script().toolClicks.size(), 1u);
  DestroyWindow(bar);
  DeleteObject(narrow);
  DeleteObject(wide);
}

}  // namespace
