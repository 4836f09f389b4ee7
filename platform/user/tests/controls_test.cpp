// What the standard controls share: the colours they ask of their parent.
#include "controls_fixture.h"

#include <algorithm>

using namespace usertest;

namespace {

// Checks that a static and an edit ask their parent for colours through WM_CTLCOLOR, with the
// control's handle in the low word of lParam and the control type in the high word. The parent
// records each question and answers the static with the test's brush.
class Colours : public Controls {
 protected:
  bool Parent(UINT m, WPARAM w, LPARAM l, LRESULT* r) override {
    if (m == WM_CTLCOLOR) {
      asked.push_back({HWND(LOWORD(l)), HIWORD(l)});
      if (HIWORD(l) == CTLCOLOR_STATIC) {
        SetTextColor(HDC(w), RGB(0, 128, 0));
        *r = brush;
        return true;
      }
    }
    return Controls::Parent(m, w, l, r);
  }
  std::vector<std::pair<HWND, UINT>> asked;
  HBRUSH brush = 0;
};

TEST_F(Colours, ControlsAskTheirParentWithWin16Packing) {
  brush = CreateSolidBrush(RGB(255, 255, 0));
  HWND s = Make("static", SS_LEFT, 1, "", 40, 20);
  HWND e = Make("edit", 0, 2, "x", 40, 20);
  UpdateWindow(parent_);
  PlxPumpUntilIdle();
  auto has = [&](HWND h, UINT t) { return std::find(asked.begin(), asked.end(), std::make_pair(h, t)) != asked.end(); };
  EXPECT_TRUE(has(s, CTLCOLOR_STATIC));
  EXPECT_TRUE(has(e, CTLCOLOR_EDIT));
  HDC hdc = GetDC(s);
  EXPECT_EQ(GetPixel(hdc, 35, 15), RGB(255, 255, 0));  // the parent's brush filled the static
  ReleaseDC(s, hdc);
  // The static goes before the brush, since the parent hands it that brush for as long as it
  // paints.
  DestroyWindow(s);
  DeleteObject(brush);
}

}  // namespace
