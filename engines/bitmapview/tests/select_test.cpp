// Selecting by dragging: the rectangle in display pixels, the band drawn inverted, and the
// copy taking the dragged rectangle.
#include "fixture.h"

namespace {

// The tile holding x is picked first, then the pixel within it. A pixel's three bytes lie blue,
// green, red, so red is read at i + 2. With 40-pixel tiles, x = 50 is pixel 10 of tile 1, byte 30
// of its row.
COLORREF Expected24(const TestImage& im, int x, int y) {
  int c = x / im.tileWidth, i = (x % im.tileWidth) * 3;
  return RGB(im.Byte(c, y, i + 2), im.Byte(c, y, i + 1), im.Byte(c, y, i));
}

COLORREF Inverted(COLORREF c) { return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)); }

TEST(BitmapSelect, DragSelectsDisplayPixelsAndCopiesThem) {
  const TestImage im{0, 100, 60, 40, 1, 24};
  struct Case {
    WORD mode;
    POINT from, to;
    // Left, top, right, bottom, with right and bottom one past the last pixel: a drag ending at 40
    // gives 41. At 2:1 the corners are halved downwards before that one is added, so 31 gives 15 +
    // 1 = 16 and 21 gives 10 + 1 = 11.
    int16_t sel[4];
  } cases[] = {
      {LVBS_ORIGINAL, {10, 5}, {40, 25}, {10, 5, 41, 26}},
      {LVBS_ORIGINAL, {40, 25}, {10, 5}, {10, 5, 41, 26}},  // dragged up and left
      {LVBS_FITWIDTH, {11, 7}, {31, 21}, {5, 3, 16, 11}},   // 2:1, corners snapped to display pixels
      {LVBS_ORIGINAL, {50, 30}, {500, 500}, {50, 30, 100, 60}},  // held to the image
  };
  for (const Case& c : cases) {
    ScopedSizeMode mode(c.mode);
    BitmapHost host(200, 150);
    host.Show(ImageScript(im));
    LVBDISPLAYINFO* bv = host.block();
    host.Repaint();
    Drag(host, c.from, c.to);
    std::string what = std::to_string(c.from.x) + "," + std::to_string(c.from.y) + " mode " + std::to_string(c.mode);
    ASSERT_EQ(bv->selectionExists, 1) << what;
    for (int i = 0; i < 4; i++) EXPECT_EQ(bv->selection[i], c.sel[i]) << what << " side " << i;
    // Host and image pixels coincide only at original size, and the drag to 500 is left to the
    // rectangle checks.
    if (c.mode == LVBS_ORIGINAL && c.to.x < 100) {
      // The band's corner shows the image pixel inverted; inside it the image as it is.
      LONG x = std::min(c.from.x, c.to.x), y = std::min(c.from.y, c.to.y);
      EXPECT_EQ(host.Pixel(int(x), int(y)), Inverted(Expected24(im, int(x), int(y)))) << what;
      EXPECT_EQ(host.Pixel(int(x) + 3, int(y) + 3), Expected24(im, int(x) + 3, int(y) + 3)) << what;
      // A repaint draws it again.
      host.Repaint();
      EXPECT_EQ(host.Pixel(int(x), int(y)), Inverted(Expected24(im, int(x), int(y)))) << what;
    }
    // The clipboard is emptied first, so a DIB found afterwards must come from this copy.
    ASSERT_TRUE(OpenClipboard(host.display()));
    EmptyClipboard();
    CloseClipboard();
    host.Send(PLXVW_COPY);
    ASSERT_TRUE(OpenClipboard(host.display()));
    HGLOBAL h = GetClipboardData(CF_DIB);
    ASSERT_NE(h, 0);
    auto* head = static_cast<const BITMAPINFOHEADER*>(GlobalLock(h));
    EXPECT_EQ(head->biWidth, c.sel[2] - c.sel[0]) << what;
    EXPECT_EQ(head->biHeight, c.sel[3] - c.sel[1]) << what;
    // The handle still belongs to the clipboard, so it is unlocked but not freed.
    GlobalUnlock(h);
    CloseClipboard();
    EXPECT_EQ(bv->selectionExists, 1) << what << ": a copy keeps the user's selection";
  }
}

TEST(BitmapSelect, AClickSelectsNothingAndANewDragReplacesTheOld) {
  const TestImage im{0, 100, 60, 100, 1, 24};
  BitmapHost host(200, 150);
  host.Show(ImageScript(im));
  LVBDISPLAYINFO* bv = host.block();
  host.Repaint();
  Drag(host, {10, 10}, {10, 10});
  EXPECT_EQ(bv->selectionExists, 0);
  EXPECT_EQ(host.Pixel(10, 10), Expected24(im, 10, 10));
  Drag(host, {10, 10}, {30, 30});
  Drag(host, {50, 20}, {60, 40});
  EXPECT_EQ(bv->selection[0], 50);
  // The old band is gone.
  EXPECT_EQ(host.Pixel(10, 10), Expected24(im, 10, 10));
  host.Send(PLXVW_SELECTALL);
  EXPECT_TRUE(bv->flags & LVBF_SELALL);
  EXPECT_EQ(bv->selection[2], 100);
  // This was the corner of the second drag's band, so it must be plain again once the band has
  // moved out to the image's edge.
  EXPECT_EQ(host.Pixel(50, 20), Expected24(im, 50, 20));
  EXPECT_EQ(host.Pixel(0, 0), Inverted(Expected24(im, 0, 0)));
}

}  // namespace
