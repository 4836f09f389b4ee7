// Rotation: the turning routines at every depth, rectangles mapped back, and the turned
// picture and its copy checked pixel by pixel.
#include <cstring>
#include <random>

#include "fixture.h"

namespace {

COLORREF Expected24(const TestImage& im, int x, int y) {
  int c = x / im.tileWidth, i = (x % im.tileWidth) * 3;
  return RGB(im.Byte(c, y, i + 2), im.Byte(c, y, i + 1), im.Byte(c, y, i));
}

// The image pixel shown at display (x, y) when turned clockwise by rotation quarters.
POINT Source(int rotation, const TestImage& im, int x, int y) {
  switch (rotation) {
    case 1: return POINT{y, im.height - 1 - x};
    case 2: return POINT{im.width - 1 - x, im.height - 1 - y};
    case 3: return POINT{im.width - 1 - y, x};
    default: return POINT{x, y};
  }
}

std::vector<BYTE> RandomRows(LONG w, LONG h, int bpp, uint32_t seed) {
  std::mt19937 g(seed);
  std::vector<BYTE> rows(size_t(BitmapRowBytes(w, bpp)) * size_t(h));
  for (auto& b : rows) b = BYTE(g());
  // Padding past the last pixel is not part of the picture.
  LONG used = (w * bpp + 7) / 8, row = BitmapRowBytes(w, bpp);
  for (LONG y = 0; y < h; y++) {
    for (LONG i = used; i < row; i++) rows[size_t(y * row + i)] = 0;
    if ((w * bpp) % 8) rows[size_t(y * row + used - 1)] &= BYTE(0xFF << (8 - (w * bpp) % 8));
  }
  return rows;
}

TEST(BitmapRotate, TurnsComposeAtEveryDepth) {
  for (int bpp : {1, 4, 8, 24})
    for (LONG w : {1L, 3L, 9L, 17L})
      for (LONG h : {1L, 2L, 5L}) {
        std::string what = std::to_string(bpp) + " bits " + std::to_string(w) + "x" + std::to_string(h);
        std::vector<BYTE> rows = RandomRows(w, h, bpp, uint32_t(bpp * 1000 + w * 10 + h));
        std::vector<BYTE> t1 = BitmapTurn90(rows.data(), w, h, bpp);
        ASSERT_EQ(t1.size(), size_t(BitmapRowBytes(h, bpp)) * size_t(w)) << what;
        std::vector<BYTE> t2 = BitmapTurn90(t1.data(), h, w, bpp);
        // Two quarter turns are a half turn.
        std::vector<BYTE> half = rows;
        BitmapTurn180(half.data(), BitmapRowBytes(w, bpp), w, h, bpp);
        EXPECT_EQ(t2, half) << what;
        std::vector<BYTE> t4 = BitmapTurn90(BitmapTurn90(t2.data(), w, h, bpp).data(), h, w, bpp);
        EXPECT_EQ(t4, rows) << what;
        BitmapTurn180(half.data(), BitmapRowBytes(w, bpp), w, h, bpp);
        EXPECT_EQ(half, rows) << what;
      }
}

TEST(BitmapRotate, QuarterTurnMovesAPixelClockwise) {
  // 4-bit, 3 x 2, bottom row first: bottom row 1 2 3, top row 4 5 6. Turned clockwise the
  // picture is 2 x 3: top row 1 4, then 2 5, bottom 3 6.
  const BYTE rows[] = {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0};
  std::vector<BYTE> t = BitmapTurn90(rows, 3, 2, 4);
  ASSERT_EQ(t.size(), 12u);
  EXPECT_EQ(t[0], 0x36);  // bottom row
  EXPECT_EQ(t[4], 0x25);
  EXPECT_EQ(t[8], 0x14);  // top row
}

TEST(BitmapRotate, RectanglesMapBackToTheImage) {
  LVBDISPLAYINFO bv = {};
  struct Case {
    WORD rotation, w, h;  // display size in that rotation
    RECT shown, image;
  } cases[] = {
      {0, 100, 50, {1, 2, 11, 22}, {1, 2, 11, 22}},
      {1, 50, 100, {1, 2, 11, 22}, {2, 39, 22, 49}},
      {2, 100, 50, {1, 2, 11, 22}, {89, 28, 99, 48}},
      {3, 50, 100, {1, 2, 11, 22}, {78, 1, 98, 11}},
  };
  for (const Case& c : cases) {
    bv.rotation = c.rotation;
    bv.displayWidth = c.w;
    bv.displayHeight = c.h;
    RECT r = c.shown;
    BitmapUnrotateRect(&bv, &r);
    EXPECT_TRUE(EqualRect(&r, &c.image)) << c.rotation << ": " << r.left << " " << r.top << " " << r.right << " " << r.bottom;
  }
}

TEST(BitmapRotate, TurnedPictureAndItsCopy) {
  const TestImage im{0, 130, 70, 50, 1, 24};  // three tile columns, the last one 30 wide
  for (int rotation : {1, 2, 3, 0}) {
    BitmapHost host(200, 200);
    host.Show(ImageScript(im));
    LVBDISPLAYINFO* bv = host.block();
    HMENU menu = CreatePopupMenu();
    bv->header.firstCommand = 1000;
    LVBDEWNDPROC(0, PLXD_FILLMENU, WPARAM(menu), 1000, nullptr);
    HMENU turns = GetSubMenu(menu, 3);
    host.Send(PLXD_DOMENUITEM, WPARAM(turns), 8 + (rotation + 1) % 4);  // through another turn first
    host.Send(PLXD_DOMENUITEM, WPARAM(turns), 8 + rotation);
    EXPECT_TRUE(GetMenuState(turns, UINT(1008 + rotation), MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(turns, UINT(1008 + (rotation + 1) % 4), MF_BYCOMMAND) & MF_CHECKED);
    ASSERT_TRUE(bv->flags & LVBF_READY);
    int dw = rotation & 1 ? im.height : im.width, dh = rotation & 1 ? im.width : im.height;
    EXPECT_EQ(bv->displayWidth, dw);
    host.Repaint();
    int bad = 0;
    for (int y = 0; y < dh && bad < 5; y++)
      for (int x = 0; x < dw && bad < 5; x++) {
        POINT s = Source(rotation, im, x, y);
        if (host.Pixel(x, y) != Expected24(im, int(s.x), int(s.y))) {
          ADD_FAILURE() << "rotation " << rotation << " display (" << x << ", " << y << ")";
          bad++;
        }
      }
    // A selection of the turned picture is copied as shown.
    bv->selectionExists = 1;
    const int16_t sel[4] = {3, 4, int16_t(dw - 5), int16_t(dh - 2)};
    std::memcpy(bv->selection, sel, sizeof sel);
    ASSERT_TRUE(OpenClipboard(host.display()));
    EmptyClipboard();
    CloseClipboard();
    host.Send(PLXVW_COPY);
    ASSERT_TRUE(OpenClipboard(host.display()));
    HGLOBAL h = GetClipboardData(CF_DIB);
    ASSERT_NE(h, 0);
    auto* dib = static_cast<const BYTE*>(GlobalLock(h));
    auto* head = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
    LONG w = sel[2] - sel[0], hgt = sel[3] - sel[1], stride = (w * 3 + 3) / 4 * 4;
    EXPECT_EQ(head->biWidth, w);
    EXPECT_EQ(head->biHeight, hgt);
    for (LONG y = 0; y < hgt && bad < 5; y++)
      for (LONG x = 0; x < w && bad < 5; x++) {
        const BYTE* p = dib + sizeof *head + (hgt - 1 - y) * stride + 3 * x;
        POINT s = Source(rotation, im, int(sel[0] + x), int(sel[1] + y));
        if (RGB(p[2], p[1], p[0]) != Expected24(im, int(s.x), int(s.y))) {
          ADD_FAILURE() << "rotation " << rotation << " copy (" << x << ", " << y << ")";
          bad++;
        }
      }
    GlobalUnlock(h);
    CloseClipboard();
    DestroyMenu(menu);
  }
}

}  // namespace
