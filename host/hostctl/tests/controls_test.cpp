// The attribute protocol and the button, check box, radio button, static and canvas controls.
#include "ctl_kit.h"

namespace {

// Exercises the controls from outside: a test scripts the parent's answers, creates child windows,
// paints them or injects input, and compares pixels, sizes, recorded questions or commands. The
// fixture resets the script before each test. Brushes and bitmaps handed out by a supply function
// belong to the test, which deletes them after the last paint that uses them.
constexpr COLORREF kLightGrey = RGB(192, 192, 192);

// Both rounds return the same red brush and differ only in the KPACKCTLCOLOR call; without it the
// box must keep the default light grey.
TEST_F(CtlTest, AcknowledgementNotTheAnswerChoosesTheBrush) {
  struct Case {
    bool acknowledge;
    COLORREF expected;
  } cases[] = {{false, kLightGrey}, {true, RGB(255, 0, 0)}};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  for (const Case& c : cases) {
    Script().ctlColorBrush = red;
    Script().acknowledge = c.acknowledge;
    HWND box = Child("KWCheckBox", "", BS_CHECKBOX, 10, 10, 100, 20);
    Paint(box);
    // The text is empty, so a point near the right end shows nothing but the background.
    EXPECT_EQ(Pixel(box, 90, 2), c.expected) << c.acknowledge;
    DestroyWindow(box);
  }
  DeleteObject(red);
}

// The created size of 200 by 100 must not matter: the default face of 63 by 39 gives 65 by 41, and
// the supplied 20 by 10 gives 22 by 12.
TEST_F(CtlTest, PushButtonIsItsImagePlusTwo) {
  HBITMAP small = SolidBitmap(20, 10, RGB(0, 0, 255));
  struct Case {
    HBITMAP supplied;
    SIZE expected;
  } cases[] = {{0, {65, 41}}, {small, {22, 12}}};
  for (const Case& c : cases) {
    // The lambda refers to this round's case, so it is set anew for each button.
    Script().supply = [&](HWND ctl, WORD kind, WORD) {
      if (kind == KWATTR_BUTTON && c.supplied) KPSETCTLBITMAP(ctl, c.supplied);
    };
    HWND b = Child("KWButton", "", 0, 5, 5, 200, 100);
    Paint(b);
    SIZE s = WindowSize(b);
    EXPECT_EQ(s.cx, c.expected.cx);
    EXPECT_EQ(s.cy, c.expected.cy);
    DestroyWindow(b);
  }
  DeleteObject(small);
}

TEST_F(CtlTest, PushButtonStateIndexFollowsInput) {
  HWND b = Child("KWButton", "", 0, 5, 5, 80, 50, 7);
  Paint(b);
  ASSERT_FALSE(Script().asks.empty());
  // The last recorded question tells which state was painted, so the queue is drained after each
  // input before looking.
  EXPECT_EQ(Script().asks.back().state, 0);  // normal
  POINT pt{10, 10};
  // Injected mouse input takes screen coordinates.
  ClientToScreen(b, &pt);
  PlxInjectMouse(WM_LBUTTONDOWN, pt.x, pt.y);
  PlxPumpUntilIdle();
  EXPECT_EQ(Script().asks.back().state, 1);  // pressed
  PlxInjectMouse(WM_LBUTTONUP, pt.x, pt.y);
  PlxPumpUntilIdle();
  // The click left the focus on the button, so the release leads to 2 and not back to 0.
  EXPECT_EQ(Script().asks.back().state, 2);  // focused
  ASSERT_EQ(Script().commands.size(), 1u);
  // The command carries the child id given at creation.
  EXPECT_EQ(Script().commands[0], 7u);
  EnableWindow(b, FALSE);
  PlxPumpUntilIdle();
  EXPECT_EQ(Script().asks.back().state, 3);  // disabled
}

// WS_GROUP on the first button alone puts all three in one group. That button starts with both the
// check and the tab stop, and a click on the third must move both.
TEST_F(CtlTest, AutoRadioGroupChecksOneAndMovesTheTabStop) {
  HWND r[3];
  for (int i = 0; i < 3; ++i)
    r[i] = Child("KWRadioButton", "opt", BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0), 10, 10 + 25 * i,
                 100, 20, 10 + i);
  SendMessage(r[0], BM_SETCHECK, 1, 0);
  Click(r[2], 5, 10);
  EXPECT_EQ(SendMessage(r[0], BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(r[1], BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(r[2], BM_GETCHECK, 0, 0), 1);
  EXPECT_FALSE(GetWindowLong(r[0], GWL_STYLE) & WS_TABSTOP);
  EXPECT_TRUE(GetWindowLong(r[2], GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(Script().commands.empty());
}

// A check value of 2 must ask for index 4, the grey box without a cross, in the three-state
// styles; the two-state styles must stay at 0, the plain unchecked box.
TEST_F(CtlTest, ThirdStateOnlyForThreeStateStyles) {
  struct Case {
    DWORD style;
    WORD index;  // state index asked for after BM_SETCHECK 2
  } cases[] = {{BS_AUTO3STATE, 4}, {BS_3STATE, 4}, {BS_AUTOCHECKBOX, 0}, {BS_CHECKBOX, 0}};
  for (const Case& c : cases) {
    HWND box = Child("KWCheckBox", "three", c.style, 10, 10, 120, 20);
    SendMessage(box, BM_SETCHECK, 2, 0);
    // Drops the questions asked so far, so that the last one comes from the paint below.
    Script().asks.clear();
    Paint(box);
    ASSERT_FALSE(Script().asks.empty());
    EXPECT_EQ(Script().asks.back().kind, KWATTR_CHECKBOX);
    EXPECT_EQ(Script().asks.back().state, c.index) << c.style;
    DestroyWindow(box);
  }
}

// The click turns the check on and the space bar turns it off again, with one command for each
// change.
TEST_F(CtlTest, AutoCheckBoxTogglesOnClickAndSpace) {
  HWND box = Child("KWCheckBox", "auto", BS_AUTOCHECKBOX, 10, 10, 120, 20, 3);
  Click(box, 5, 10);
  EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), 1);
  SetFocus(box);
  PlxInjectKey(VK_SPACE, TRUE);
  PlxInjectKey(VK_SPACE, FALSE);
  PlxPumpUntilIdle();
  EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(Script().commands.size(), 2u);
}

TEST_F(CtlTest, CanvasNeverPaintsOverSiblings) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  Script().supply = [&](HWND ctl, WORD kind, WORD) {
    if (kind == KWATTR_CANVAS) KPSETCTLBRUSH(ctl, red);
    if (kind == KWATTR_STATIC) KPSETCTLBRUSH(ctl, blue);
  };
  // The canvas is created before the label it lies behind, the order in which it has to sink below
  // a later sibling.
  HWND canvas = Child("KWCanvas", "", 0, 0, 0, 200, 200);
  HWND label = Child("KWStatic", "", 0, 50, 50, 40, 40);
  Paint(label);
  EXPECT_EQ(Pixel(label, 20, 20), RGB(0, 0, 255));
  // Painted after the label on purpose: if the canvas did not exclude it, the label's pixel would
  // turn from blue to red.
  Paint(canvas);
  EXPECT_EQ(Pixel(canvas, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(label, 20, 20), RGB(0, 0, 255));
  // A line canvas fills nothing.
  HWND line = Child("KWCanvas", "", 0x08 | 0x02, 0, 250, 200, 20);
  Paint(line);
  // Row 2 is away from the line in the middle of the 20 rows, so the parent's white must still be
  // there.
  EXPECT_EQ(Pixel(line, 5, 2), RGB(255, 255, 255));
  DeleteObject(red);
  DeleteObject(blue);
}

TEST_F(CtlTest, EmbossedStaticHasAShadowOneRightAndDown) {
  Script().supply = [&](HWND ctl, WORD kind, WORD) {
    if (kind != KWATTR_STATIC) return;
    KPSETCTLBRUSH(ctl, HBRUSH(GetStockObject(BLACK_BRUSH)));
    KPSETCTLFONT(ctl, 0, RGB(255, 0, 0));
  };
  // Black ground, red text: the white shadow shows one pixel below and right of the glyph box.
  HWND s = Child("KWStatic", "M", 0x10, 10, 10, 60, 30);
  Paint(s);
  EXPECT_EQ(Pixel(s, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(s, 0, 1), RGB(255, 0, 0));
  // Walks along row 4 to the last red column, so the test needs no fixed glyph width; 59 is the
  // last column of the window.
  int right = 0;
  while (right < 59 && Pixel(s, right + 1, 4) == RGB(255, 0, 0)) ++right;
  EXPECT_EQ(Pixel(s, right + 1, 4), RGB(255, 255, 255));
  // Black straight after one white column shows that the shadow is offset by exactly one pixel.
  EXPECT_EQ(Pixel(s, right + 2, 4), RGB(0, 0, 0));
}

TEST_F(CtlTest, DefaultsTableIsUseCountedAndSettable) {
  int before = KPREGISTERDEFAULTS();
  EXPECT_GE(before, 0);
  // 0xC0 is 192, so this is the light grey of the meter's first colour.
  EXPECT_EQ(KPGETDEFAULT(23), 0x00C0C0C0u);
  EXPECT_NE(KPGETDEFAULT(3), 0u);
  EXPECT_EQ(KPSETDEFAULT(39, 0x0000FF), 0x0000FFu);
  EXPECT_EQ(KPGETDEFAULT(39), 0x0000FFu);
  KPRELEASEDEFAULTS();
  // If there was no earlier use, the release above was the last one and the brush entry must read
  // 0 again; otherwise the table stays filled.
  if (before == 0) {
    EXPECT_EQ(KPGETDEFAULT(3), 0u);
  }
  // Set and acknowledge answer 0 for a window without a block.
  EXPECT_FALSE(KPACKCTLCOLOR(parent_));
  EXPECT_FALSE(KPSETCTLBRUSH(parent_, 0));
}

}  // namespace
