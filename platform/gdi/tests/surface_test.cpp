// DCs on cairo surfaces without readable pixels (what a printer page will use).
#include "gdi/surfacedc.h"
#include "gdi_test_util.h"

namespace {

// Draws shapes and text through a DC whose target is a cairo recording surface, then replays the
// recording onto an image surface and checks single pixels there. The replay is needed because the
// recording keeps drawing operations, not pixels.
TEST(GdiSurface, VectorSurfaceTakesShapesTextAndBitmaps) {
  cairo_rectangle_t extents{0, 0, 40, 30};
  cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, &extents);
  HDC dc = plx::gdi::CreateSurfaceDC(rec, 40, 30);
  ASSERT_NE(dc, 0);
  EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_DC));
  RECT all{0, 0, 40, 30};
  FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{2, 2, 10, 10};
  FillRect(dc, &r, red);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Ellipse(dc, 20, 2, 30, 12);
  PatBlt(dc, 0, 20, 5, 5, BLACKNESS);
  // Fixed metrics make the glyph an exact box: the "a" at x = 10 advances 5 and is drawn 4 wide,
  // so column 10 is black and column 14 white.
  PlxSetFixedMetricFonts(TRUE);
  HFONT f = CreateFont(10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
  HGDIOBJ old = SelectObject(dc, f);
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 10, 15, "a", 1);
  SelectObject(dc, old);
  DeleteObject(f);
  PlxSetFixedMetricFonts(FALSE);
  EXPECT_EQ(GetPixel(dc, 3, 3), CLR_INVALID);  // nothing to read back
  // The recording is still painted from below, so it has to outlive the DC drawn on it.
  EXPECT_TRUE(DeleteDC(dc));

  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 30);
  cairo_t* cr = cairo_create(img);
  cairo_set_source_surface(cr, rec, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  EXPECT_EQ(SurfacePixel(img, 2, 2), 0xFF0000u);
  EXPECT_EQ(SurfacePixel(img, 9, 9), 0xFF0000u);
  EXPECT_EQ(SurfacePixel(img, 10, 10), 0xFFFFFFu);
  EXPECT_EQ(SurfacePixel(img, 25, 7), 0x000000u);
  // This corner of the ellipse's bounding box lies outside the curve and stays white.
  EXPECT_EQ(SurfacePixel(img, 20, 2), 0xFFFFFFu);
  EXPECT_EQ(SurfacePixel(img, 4, 24), 0x000000u);
  EXPECT_EQ(SurfacePixel(img, 10, 15), 0x000000u);
  EXPECT_EQ(SurfacePixel(img, 14, 15), 0xFFFFFFu);
  cairo_surface_destroy(img);
  cairo_surface_destroy(rec);
  DeleteObject(red);
}

}  // namespace
