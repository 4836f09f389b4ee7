// The static control.
#include "controls_fixture.h"

using namespace usertest;

namespace {

// Checks that a point over a static control hits its parent window, while the control still takes
// and returns new text.
TEST_F(Controls, StaticTextIsTransparentToTheMouse) {
  HWND s = Make("static", SS_LEFT, 14, "Label");
  PlxPumpUntilIdle();
  RECT r;
  GetWindowRect(s, &r);
  EXPECT_EQ(WindowFromPoint(POINT{r.left + 2, r.top + 2}), parent_);
  char t[8];
  SetWindowText(s, "New");
  GetWindowText(s, t, sizeof t);
  EXPECT_STREQ(t, "New");
}

}  // namespace
