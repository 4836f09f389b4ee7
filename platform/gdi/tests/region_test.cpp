// Regions, clipping and the rectangle helpers.
#include "gdi/gdi_user.h"
#include "gdi_test_util.h"

namespace {

TEST(GdiRegion, CombineModesAndResults) {
  // a and b cover 100 pixels each and share a 5 by 5 corner of 25. That gives the areas below: OR
  // 100 + 100 - 25 = 175, XOR 175 - 25 = 150, DIFF 100 - 25 = 75. d starts empty because
  // CombineRgn needs an existing region to write into.
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode, result, area;
  } cases[] = {{RGN_AND, SIMPLEREGION, 25}, {RGN_OR, COMPLEXREGION, 175}, {RGN_XOR, COMPLEXREGION, 150},
               {RGN_DIFF, COMPLEXREGION, 75}, {RGN_COPY, SIMPLEREGION, 100}};
  for (const Case& c : cases) {
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.result) << c.mode;
    int area = 0;
    // Summing areas works only if the rectangles do not overlap; a shared pixel would be counted
    // twice.
    for (const RECT& r : plx::gdi::GetRegionRects(d)) area += (r.right - r.left) * (r.bottom - r.top);
    EXPECT_EQ(area, c.area) << c.mode;
  }
  HRGN e = CreateRectRgn(20, 20, 30, 30);
  EXPECT_EQ(CombineRgn(d, a, e, RGN_AND), NULLREGION);
  RECT box;
  EXPECT_EQ(GetRgnBox(d, &box), NULLREGION);
  // The same area built two ways is equal.
  HRGN l = CreateRectRgn(0, 0, 5, 10), r = CreateRectRgn(5, 0, 10, 10);
  // Two 5 by 10 halves that touch at x = 5 join into the same 10 by 10 square as a.
  CombineRgn(d, l, r, RGN_OR);
  EXPECT_TRUE(EqualRgn(d, a));
  EXPECT_EQ(CombineRgn(d, a, 0, RGN_AND), ERROR);
  for (HRGN h : {a, b, d, e, l, r}) EXPECT_TRUE(DeleteObject(h));
}

TEST(GdiRegion, QueriesAndOffset) {
  HRGN a = CreateRectRgn(10, 20, 30, 40);
  EXPECT_TRUE(PtInRegion(a, 10, 20));
  EXPECT_FALSE(PtInRegion(a, 30, 20));  // right edge excluded
  EXPECT_FALSE(PtInRegion(a, 10, 40));
  // The first rectangle shares just the pixel (29, 39) with the region; the second starts at the
  // excluded corner (30, 40) and shares none.
  RECT in{29, 39, 50, 50}, out{30, 40, 50, 50};
  EXPECT_TRUE(RectInRegion(a, &in));
  EXPECT_FALSE(RectInRegion(a, &out));
  EXPECT_EQ(OffsetRgn(a, -10, -20), SIMPLEREGION);
  RECT box;
  GetRgnBox(a, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.bottom, 20);
  // Replaces the shape behind the same handle, so the offset made above no longer counts.
  SetRectRgn(a, 1, 2, 3, 4);
  GetRgnBox(a, &box);
  EXPECT_EQ(box.right, 3);
  DeleteObject(a);
}

TEST(GdiRegion, EllipseAndPolygonScanConversion) {
  // The right and bottom of the bounding box are excluded, so column 0 is reached at mid-height
  // but column 10 is not.
  HRGN e = CreateEllipticRgn(0, 0, 10, 10);
  EXPECT_TRUE(PtInRegion(e, 5, 5));
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  EXPECT_TRUE(PtInRegion(e, 0, 5));
  EXPECT_FALSE(PtInRegion(e, 10, 5));
  // A five-pointed star: the centre is a hole in ALTERNATE mode, filled in WINDING mode.
  POINT star[5] = {{50, 0}, {80, 90}, {0, 35}, {100, 35}, {20, 90}};
  HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE), wind = CreatePolygonRgn(star, 5, WINDING);
  // The outline winds twice round the centre: an even count is outside in ALTERNATE mode, and any
  // count but zero is inside in WINDING mode. The tip at (50, 10) is wound once, so it is filled
  // in both.
  EXPECT_FALSE(PtInRegion(alt, 50, 50));
  EXPECT_TRUE(PtInRegion(wind, 50, 50));
  EXPECT_TRUE(PtInRegion(alt, 50, 10));
  POINT tri[3] = {{0, 0}, {10, 0}, {0, 10}};
  HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
  int area = 0;
  for (const RECT& r : plx::gdi::GetRegionRects(t)) area += (r.right - r.left) * (r.bottom - r.top);
  // Row y keeps 9 - y pixels, and 9 + 8 + ... + 0 = 45. The ten pixels whose centres lie on the
  // diagonal drop out.
  EXPECT_EQ(area, 50 - 5);  // pixel centres strictly inside the diagonal
  for (HRGN h : {e, alt, wind, t}) DeleteObject(h);
}

TEST(GdiClip, ClipRegionLimitsDrawingAndSaveRestoreKeepsIt) {
  MemDC m(20, 20);
  HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
  RECT all{0, 0, 20, 20};
  // Saved before any clipping, so the restore below brings back the unclipped DC.
  int saved = SaveDC(m.dc);
  EXPECT_EQ(IntersectClipRect(m.dc, 2, 2, 10, 10), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(m.dc, 4, 4, 6, 6), COMPLEXREGION);
  RECT box;
  EXPECT_EQ(GetClipBox(m.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 10);
  EXPECT_TRUE(PtVisible(m.dc, 3, 3));
  EXPECT_FALSE(PtVisible(m.dc, 4, 4));
  RECT hole{4, 4, 6, 6};
  EXPECT_FALSE(RectVisible(m.dc, &hole));
  FillRect(m.dc, &all, black);
  EXPECT_EQ(m.At(4, 4), CLR_INVALID);  // GetPixel answers nothing outside the clip
  RestoreDC(m.dc, saved);
  // The 8 by 8 clip less its 2 by 2 hole. The count runs after the restore because pixels outside
  // a clip cannot be read.
  EXPECT_EQ(m.Count(RGB(0, 0, 0), 20, 20), 64 - 4);
  EXPECT_EQ(m.At(4, 4), RGB(255, 255, 255));
  EXPECT_EQ(GetClipBox(m.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 20);

  HRGN r = CreateRectRgn(0, 0, 3, 3);
  SelectClipRgn(m.dc, r);
  OffsetClipRgn(m.dc, 10, 10);
  FillRect(m.dc, &all, HBRUSH(GetStockObject(GRAY_BRUSH)));
  // Lifts the clip before the checks; with it in place (13, 13) would read as CLR_INVALID, not
  // white.
  SelectClipRgn(m.dc, 0);
  EXPECT_EQ(m.At(10, 10), RGB(128, 128, 128));
  EXPECT_EQ(m.At(13, 13), RGB(255, 255, 255));
  DeleteObject(r);
}

TEST(GdiClip, FillFrameInvertPaintRegions) {
  MemDC m(12, 12);
  HRGN r = CreateRectRgn(2, 2, 8, 8);
  FrameRgn(m.dc, r, HBRUSH(GetStockObject(BLACK_BRUSH)), 1, 1);
  // A frame one pixel thick on a 6 by 6 square: 36 - 16 = 20.
  EXPECT_EQ(m.Count(RGB(0, 0, 0), 12, 12), 20);
  EXPECT_EQ(m.At(3, 3), RGB(255, 255, 255));
  InvertRgn(m.dc, r);
  EXPECT_EQ(m.At(3, 3), RGB(0, 0, 0));
  EXPECT_EQ(m.At(2, 2), RGB(255, 255, 255));
  // Inverting twice restores the picture; in between, the 16 inner pixels were the black ones.
  InvertRgn(m.dc, r);
  EXPECT_EQ(m.Count(RGB(0, 0, 0), 12, 12), 20);
  SelectObject(m.dc, GetStockObject(GRAY_BRUSH));
  // Takes the brush selected in the DC, unlike FrameRgn above, which is handed one.
  PaintRgn(m.dc, r);
  EXPECT_EQ(m.At(7, 7), RGB(128, 128, 128));
  EXPECT_EQ(m.At(8, 8), RGB(255, 255, 255));
  DeleteObject(r);
}

TEST(GdiRect, Helpers) {
  RECT a, b, c;
  SetRect(&a, 0, 0, 10, 10);
  SetRect(&b, 5, 5, 15, 15);
  EXPECT_TRUE(IntersectRect(&c, &a, &b));
  EXPECT_TRUE((c.left == 5 && c.top == 5 && c.right == 10 && c.bottom == 10));
  SetRect(&b, 10, 0, 20, 10);
  EXPECT_FALSE(IntersectRect(&c, &a, &b));  // touching edges do not meet
  EXPECT_TRUE(IsRectEmpty(&c));
  EXPECT_TRUE(UnionRect(&c, &a, &b));
  EXPECT_EQ(c.right, 20);
  // b covers the full height of a at its left side, so what remains is still a rectangle, from x =
  // 4 to 10.
  SetRect(&b, 0, 0, 4, 10);
  EXPECT_TRUE(SubtractRect(&c, &a, &b));
  EXPECT_EQ(c.left, 4);
  SetRect(&b, 2, 2, 4, 4);
  SubtractRect(&c, &a, &b);
  EXPECT_TRUE(EqualRect(&c, &a));  // a hole leaves the rectangle whole
  InflateRect(&a, 1, 2);
  EXPECT_TRUE((a.left == -1 && a.top == -2 && a.right == 11 && a.bottom == 12));
  // The inflated rectangle moves to (0, 0)-(12, 14), so (0, 0) is its first point inside and x =
  // 12 is already out.
  OffsetRect(&a, 1, 2);
  EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
  EXPECT_FALSE(PtInRect(&a, POINT{12, 0}));
  CopyRect(&b, &a);
  EXPECT_TRUE(EqualRect(&a, &b));
  SetRectEmpty(&b);
  EXPECT_TRUE(IsRectEmpty(&b));
}

}  // namespace
