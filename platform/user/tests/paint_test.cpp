// What painting puts on screen: erasing, update regions, scrolling pixels and device contexts.
#include "controls_fixture.h"

using namespace usertest;

namespace {

// Checks painting by reading pixels back, from a window's own device context or from the screen.
// Each test pumps a new window idle first where it relies on the background, so that pending
// erasing cannot overwrite what it draws. Fills use strong colours that differ from the window
// background, which makes a wrong clip, offset or scroll visible at a single point. Update regions
// are checked by their shape as well as by their box.
TEST_F(Controls, BackgroundIsErasedWithTheClassBrushOnScreen) {
  HWND h = Top("paint", 500, 300, 200, 150, WS_POPUP | WS_VISIBLE);
  PlxPumpUntilIdle();
  HDC hdc = GetDC(h);
  ASSERT_TRUE(hdc);
  EXPECT_EQ(GetPixel(hdc, 10, 10), GetSysColor(COLOR_WINDOW));
  RECT r{0, 0, 50, 50};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(hdc, &r, red);
  EXPECT_EQ(GetPixel(hdc, 10, 10), RGB(255, 0, 0));
  ReleaseDC(h, hdc);
  // A window on top clips drawing through the one below.
  HWND over = Top("over", 500, 300, 30, 30, WS_POPUP | WS_VISIBLE);
  PlxPumpUntilIdle();
  hdc = GetDC(h);
  RECT all{0, 0, 200, 150};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(hdc, &all, blue);
  // The covering window is 30 by 30 at the same corner, so (40, 40) is outside it and takes the
  // blue. Screen point (505, 305) is inside it and must not.
  EXPECT_EQ(GetPixel(hdc, 40, 40), RGB(0, 0, 255));
  ReleaseDC(h, hdc);
  HDC screen = GetDC(0);
  EXPECT_NE(GetPixel(screen, 505, 305), RGB(0, 0, 255));
  ReleaseDC(0, screen);
  DestroyWindow(over);
  DeleteObject(red);
  DeleteObject(blue);
}

TEST_F(Controls, UpdateRegionAsARegion) {
  HWND h = Top("rgn", 0, 0, 300, 300, WS_POPUP | WS_VISIBLE);
  PlxPumpUntilIdle();
  RECT a{0, 0, 10, 10}, b{20, 20, 30, 30};
  InvalidateRect(h, &a, FALSE);
  InvalidateRect(h, &b, FALSE);
  // GetUpdateRgn copies into a region that must already exist, so an empty one is made first.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetUpdateRgn(h, rgn, FALSE), COMPLEXREGION);
  RECT box;
  GetRgnBox(rgn, &box);
  EXPECT_EQ(box.right, 30);
  HRGN one = CreateRectRgn(0, 0, 10, 10);
  ValidateRgn(h, one);
  GetUpdateRect(h, &box, FALSE);
  EXPECT_EQ(box.left, 20);
  // This region is still the earlier copy of both squares, so validating it clears whatever is
  // left.
  ValidateRgn(h, rgn);
  EXPECT_FALSE(GetUpdateRect(h, &box, FALSE));
  // A region of two pieces invalidates the pieces, not the box around them.
  InvalidateRgn(h, rgn, FALSE);
  HRGN now = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(h, now, FALSE);
  EXPECT_TRUE(PtInRegion(now, 5, 5));
  // (15, 15) lies in the gap between the squares, inside their common box but in neither piece.
  EXPECT_FALSE(PtInRegion(now, 15, 15));
  DeleteObject(now);
  DeleteObject(rgn);
  DeleteObject(one);
}

TEST_F(Controls, ScrollWindowMovesPixels) {
  HWND h = Top("s", 600, 100, 100, 100, WS_POPUP | WS_VISIBLE);
  PlxPumpUntilIdle();
  HDC hdc = GetDC(h);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT band{0, 50, 100, 60};
  FillRect(hdc, &band, red);
  ScrollWindow(h, 0, -20, nullptr, nullptr);
  // The red band at rows 50 to 60 moves up by 20 to rows 30 to 40, so row 35 is red. Row 55 now
  // shows what was at row 75, plain background.
  EXPECT_EQ(GetPixel(hdc, 10, 35), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(hdc, 10, 55), GetSysColor(COLOR_WINDOW));
  RECT u;
  ASSERT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(u.top, 80);
  ReleaseDC(h, hdc);
  DeleteObject(red);
}

TEST_F(Controls, ExcludeUpdateRgnKeepsDrawingOutOfTheInvalidPart) {
  HWND h = Top("x", 600, 400, 100, 100, WS_POPUP | WS_VISIBLE);
  PlxPumpUntilIdle();
  RECT bad{0, 0, 50, 100};
  InvalidateRect(h, &bad, FALSE);
  HDC hdc = GetDC(h);
  // Takes the invalid left half out of the DC's clipping, so the full-width fill below reaches
  // only columns 50 and up.
  EXPECT_NE(ExcludeUpdateRgn(hdc, h), ERROR);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 100, 100};
  FillRect(hdc, &all, red);
  EXPECT_NE(GetPixel(hdc, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(hdc, 80, 10), RGB(255, 0, 0));
  ReleaseDC(h, hdc);
  DeleteObject(red);
}

TEST_F(Controls, AHeldDCFollowsItsWindow) {
  HWND h = Top("held", 700, 500, 50, 50, WS_POPUP | WS_VISIBLE);
  PlxPumpUntilIdle();
  HDC hdc = GetDC(h);
  // The DC is obtained before the move and used after it. Its origin must follow the window, so
  // client (5, 5) lands at screen (805, 605), not at the old (705, 505).
  MoveWindow(h, 800, 600, 50, 50, TRUE);
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  RECT r{0, 0, 10, 10};
  FillRect(hdc, &r, green);
  ReleaseDC(h, hdc);
  HDC screen = GetDC(0);
  EXPECT_EQ(GetPixel(screen, 805, 605), RGB(0, 255, 0));
  EXPECT_NE(GetPixel(screen, 705, 505), RGB(0, 255, 0));
  ReleaseDC(0, screen);
  DeleteObject(green);
}

LRESULT OwnDcProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

TEST_F(Controls, OwnDCKeepsItsStateAcrossGetDC) {
  WNDCLASS wc{};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = OwnDcProc;
  wc.lpszClassName = "OwnDc";
  // A system colour index plus one may stand in for a class brush handle.
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  RegisterClass(&wc);
  HWND h = CreateWindow("OwnDc", "", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100, 0, 0, 0, nullptr);
  HDC a = GetDC(h);
  // An ordinary DC would come back with its default mapping mode, so finding this one again shows
  // that the state was kept.
  SetMapMode(a, MM_LOMETRIC);
  ReleaseDC(h, a);
  HDC b = GetDC(h);
  EXPECT_EQ(a, b);
  EXPECT_EQ(GetMapMode(b), MM_LOMETRIC);
  ReleaseDC(h, b);
  PAINTSTRUCT ps;
  InvalidateRect(h, nullptr, FALSE);
  EXPECT_EQ(BeginPaint(h, &ps), a);
  EndPaint(h, &ps);
  DestroyWindow(h);
  // The private DC belongs to the window and goes with it, so the handle no longer maps to one.
  EXPECT_EQ(WindowFromDC(a), 0);
}

}  // namespace
