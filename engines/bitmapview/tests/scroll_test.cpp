// Magnifying, zooming with the right button, size-mode commands and scrolling, checked pixel by
// pixel against the image the script sent.
#include "fixture.h"

namespace {

COLORREF Expected24(const TestImage& im, int x, int y) {
  int c = x / im.tileWidth, i = (x % im.tileWidth) * 3;
  return RGB(im.Byte(c, y, i + 2), im.Byte(c, y, i + 1), im.Byte(c, y, i));
}

// Window pixels of the rectangle against the image at the view's scale and scroll position.
int Mismatches(BitmapHost& host, const TestImage& im, RECT r, const std::string& what) {
  LVBDISPLAYINFO* bv = host.block();
  int bad = 0;
  for (LONG y = r.top; y < r.bottom && bad < 5; y++)
    for (LONG x = r.left; x < r.right && bad < 5; x++) {
      // The image pixel under the window pixel's centre.
      int ix = int((2 * (x + bv->scrollX) + 1) * bv->scaleDen / (2 * bv->scaleNum));
      int iy = int((2 * (y + bv->scrollY) + 1) * bv->scaleDen / (2 * bv->scaleNum));
      if (ix >= im.width || iy >= im.height) continue;
      if (host.Pixel(int(x), int(y)) != Expected24(im, ix, iy)) {
        ADD_FAILURE() << what << ": window (" << x << ", " << y << ") for image (" << ix << ", " << iy << ")";
        bad++;
      }
    }
  return bad;
}

const TestImage kImage{0, 300, 200, 120, 1, 24};

TEST(BitmapScroll, MagnifyCentresThenLinesAndPagesScroll) {
  BitmapHost host(200, 150);
  host.Show(ImageScript(kImage));
  LVBDISPLAYINFO* bv = host.block();
  host.Send(PLXD_DOMENUITEM, 0, 15 + 3 - 1);
  EXPECT_EQ(bv->scaleNum, 3);
  EXPECT_EQ(bv->scaleDen, 1);
  EXPECT_EQ(bv->magnification, 3);
  EXPECT_EQ(bv->scaledWidth, 900);
  // The centre of the visible part (100, 75) stays in the middle: display left 100 - 66 / 2.
  EXPECT_EQ(bv->scrollX, 3 * (100 - 66 / 2));
  EXPECT_EQ(bv->scrollY, 3 * (75 - 50 / 2));
  host.Repaint();
  Mismatches(host, kImage, {0, 0, 200, 150}, "magnified");
  struct Step {
    UINT msg;
    WPARAM code;
    LONG x, y;
  } steps[] = {
      {WM_VSCROLL, SB_LINEDOWN, 201, 180},  // 10 x magnification
      {WM_HSCROLL, SB_LINEUP, 171, 180},
      {WM_VSCROLL, SB_PAGEDOWN, 171, 330},
      {WM_VSCROLL, SB_BOTTOM, 171, 450},
      {WM_HSCROLL, SB_TOP, 0, 450},
      {WM_HSCROLL, SB_PAGEUP, 0, 450},
  };
  for (const Step& s : steps) {
    host.Send(s.msg, s.code);
    std::string what = std::to_string(s.msg) + " " + std::to_string(s.code);
    EXPECT_EQ(bv->scrollX, s.x % 3 ? s.x - s.x % 3 : s.x) << what;
    EXPECT_EQ(bv->scrollY, s.y) << what;
    // What scrolling kept and what it repainted both show the right pixels.
    Mismatches(host, kImage, {0, 0, 200, 150}, what);
    if (s.x % 3) break;
  }
}

TEST(BitmapScroll, StripRepaintAtThreeToOneDrawsThePixelsTouchingIt) {
  BitmapHost host(200, 150);
  host.Show(ImageScript(kImage));
  LVBDISPLAYINFO* bv = host.block();
  host.Send(PLXD_DOMENUITEM, 0, 17);
  ASSERT_EQ(bv->scrollX % 3, 0);
  host.Repaint();
  // Wipe the window behind the engine's back, then have it repaint a 5-pixel strip only.
  HDC dc = GetDC(host.display());
  RECT all = {0, 0, 200, 150};
  FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(host.display(), dc);
  RECT strip = {0, 0, 5, 150};
  InvalidateRect(host.display(), &strip, FALSE);
  UpdateWindow(host.display());
  EXPECT_EQ(Mismatches(host, kImage, strip, "strip"), 0);
}

TEST(BitmapScroll, RightButtonMagnifiesAndShiftReturnsToTheSizeMode) {
  BitmapHost host(200, 150);
  host.Show(ImageScript(kImage));
  LVBDISPLAYINFO* bv = host.block();
  host.Repaint();  // the visible extent comes with painting
  for (int step = 2; step <= 3; step++) {
    host.Send(WM_RBUTTONDOWN, 0, MAKELPARAM(50, 40));
    host.Send(WM_RBUTTONUP, 0, MAKELPARAM(50, 40));
    EXPECT_EQ(bv->magnification, step);
    EXPECT_EQ(bv->scaleNum, step);
  }
  host.Send(WM_RBUTTONDOWN, MK_SHIFT, MAKELPARAM(10, 10));
  host.Send(WM_RBUTTONUP, MK_SHIFT, MAKELPARAM(10, 10));
  EXPECT_EQ(bv->magnification, 1);
  EXPECT_EQ(bv->scaleNum, bv->scaleDen);
  EXPECT_LE(bv->scrollX, 100);
  host.Repaint();
  Mismatches(host, kImage, {0, 0, 200, 150}, "unzoomed");
}

TEST(BitmapScroll, SizeModeCommandChecksItsItemAndRescales) {
  ScopedSizeMode keep(LVBS_ORIGINAL);
  BitmapHost host(150, 150);
  host.Show(ImageScript(kImage));
  LVBDISPLAYINFO* bv = host.block();
  HMENU menu = CreatePopupMenu();
  bv->header.firstCommand = 1000;
  ASSERT_EQ(LVBDEWNDPROC(0, PLXD_FILLMENU, WPARAM(menu), 1000, nullptr), 1);
  HMENU size = GetSubMenu(menu, 1);
  EXPECT_TRUE(GetMenuState(size, 1002, MF_BYCOMMAND) & MF_CHECKED);
  host.Send(PLXD_DOMENUITEM, WPARAM(size), LVBS_FITWIDTH);
  EXPECT_FALSE(GetMenuState(size, 1002, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(GetMenuState(size, 1004, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_EQ(bv->scaleNum, 150);
  EXPECT_EQ(bv->scaleDen, 300);
  Mismatches(host, kImage, {0, 0, 150, 100}, "fit width");
  // Offsets that name no command do nothing.
  LONG num = bv->scaleNum;
  host.Send(PLXD_DOMENUITEM, WPARAM(size), 14);
  host.Send(PLXD_DOMENUITEM, WPARAM(size), 7);
  EXPECT_EQ(bv->scaleNum, num);
  DestroyMenu(menu);
}

TEST(BitmapScroll, TenToOnePastThe16BitLimitReachesTheRightEdge) {
  // 4,000 pixels at 10:1 are 40,000 window pixels.
  TestImage im{0, 4000, 3, 4000, 1, 24};
  BitmapHost host(200, 100);
  host.Show(ImageScript(im));
  LVBDISPLAYINFO* bv = host.block();
  host.Send(PLXD_DOMENUITEM, 0, 24);
  EXPECT_EQ(bv->scaleNum, 10);
  EXPECT_EQ(bv->scaledWidth, 40000);
  host.Send(WM_KEYDOWN, VK_END);
  EXPECT_EQ(bv->scrollX, 40000 - 200);
  host.Repaint();
  Mismatches(host, im, {0, 0, 200, 30}, "right edge");
  host.Send(WM_KEYDOWN, VK_HOME);
  EXPECT_EQ(bv->scrollX, 0);
}

}  // namespace
