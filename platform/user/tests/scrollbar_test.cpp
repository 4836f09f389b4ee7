// The scroll bar control.
#include "controls_fixture.h"

using namespace usertest;

namespace {

// Injects a right-arrow and a page-down key press into a focused horizontal scroll bar and checks
// that the parent gets WM_HSCROLL with the matching scroll code, followed each time by
// SB_ENDSCROLL.
TEST_F(Controls, FocusedScrollBarScrollsFromTheKeyboard) {
  static std::vector<WPARAM> codes;
  codes.clear();
  Handlers()[parent_] = [](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_HSCROLL) codes.push_back(w);
    return false;
  };
  HWND sb = Make("scrollbar", SBS_HORZ | WS_TABSTOP, 3, "", 120, 17);
  SetFocus(sb);
  PlxInjectKey(VK_RIGHT, TRUE);
  PlxInjectKey(VK_RIGHT, FALSE);
  PlxInjectKey(VK_NEXT, TRUE);
  PlxInjectKey(VK_NEXT, FALSE);
  PlxPumpUntilIdle();
  EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL}));
}

}  // namespace
