// Snapshots of a window and of a memory DC as PNG files.
#include "gdi_test_util.h"
#include "test_env.h"

namespace {

TEST(GdiSnapshot, WindowAndMemoryDC) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "GdiSnapTest";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND hwnd = CreateWindow("GdiSnapTest", "", WS_POPUP | WS_VISIBLE, 30, 20, 50, 40, 0, 0, 0, nullptr);
  ASSERT_NE(hwnd, 0);
  HDC dc = GetDC(hwnd);
  RECT all{0, 0, 50, 40};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);
  SetPixel(dc, 49, 39, RGB(0, 0, 255));
  ReleaseDC(hwnd, dc);
  std::string path = std::string(PlxTestWinDir()) + "/window.png";
  ASSERT_TRUE(PlxSnapshot(hwnd, path.c_str()));
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png), 50);
  EXPECT_EQ(cairo_image_surface_get_height(png), 40);
  EXPECT_EQ(SurfacePixel(png, 0, 0), 0xFF0000u);
  EXPECT_EQ(SurfacePixel(png, 49, 39), 0x0000FFu);
  cairo_surface_destroy(png);
  DestroyWindow(hwnd);
  DeleteObject(red);

  MemDC m(7, 3);
  SetPixel(m.dc, 6, 2, RGB(0, 255, 0));
  path = std::string(PlxTestWinDir()) + "/mem.png";
  ASSERT_TRUE(PlxSnapshotDC(m.dc, path.c_str()));
  png = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png), 7);
  EXPECT_EQ(SurfacePixel(png, 6, 2), 0x00FF00u);
  cairo_surface_destroy(png);
  EXPECT_FALSE(PlxSnapshotDC(0, path.c_str()));
}

}  // namespace
