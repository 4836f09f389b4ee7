// Snapshots of a window and of a memory DC as PNG files.
#include "gdi_test_util.h"
#include "test_env.h"

namespace {

// Paints known pixels through GDI calls into a popup window and into memory DCs, saves each as a
// PNG in the test directory, and reads the file back with cairo to compare size and colours. The
// tests also check that a null DC and an unwritable path make the snapshot answer false. Each
// saved picture goes through a path built from PlxTestWinDir().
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
  // The far corner gets its own colour, so a picture shifted or cut short by one row or column
  // fails the check at (49, 39).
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
  // The same path was just written successfully, so the null DC alone accounts for the failure.
  EXPECT_FALSE(PlxSnapshotDC(0, path.c_str()));
}

// Every pixel of a noisy picture, colour and monochrome, comes back from the file as drawn
// (read by cairo's own PNG reader).
TEST(GdiSnapshot, NoisyPicturesReadBackExactly) {
  for (int bits : {0, 1}) {
    SCOPED_TRACE(bits);
    const int w = 61, h = 37;  // odd sizes: no row is a whole number of words of anything
    MemDC m(w, h, bits);
    uint32_t seed = 12345;
    std::vector<COLORREF> drawn;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The fixed seed and wrapping unsigned arithmetic give the same noise on every run.
        seed = seed * 1103515245u + 12345u;
        SetPixel(m.dc, x, y, COLORREF(seed >> 8) & 0xFFFFFF);
        // Reading the pixel back records what the DC really holds: a monochrome DC cannot keep a
        // 24-bit colour, and the file must match the stored one.
        drawn.push_back(GetPixel(m.dc, x, y));
      }
    std::string path = std::string(PlxTestWinDir()) + "/noise.png";
    ASSERT_TRUE(PlxSnapshotDC(m.dc, path.c_str()));
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(png), w);
    ASSERT_EQ(cairo_image_surface_get_height(png), h);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        COLORREF c = drawn[size_t(y) * w + x];
        // COLORREF keeps red in its low byte, while SurfacePixel answers 0xRRGGBB, so RGB(255, 0,
        // 0) has to become 0xFF0000.
        uint32_t want = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        wrong += SurfacePixel(png, x, y) != want;
      }
    EXPECT_EQ(wrong, 0);
    cairo_surface_destroy(png);
  }
}

TEST(GdiSnapshot, AFileThatCannotBeWrittenFails) {
  MemDC m(4, 4);
  EXPECT_FALSE(PlxSnapshotDC(m.dc, (std::string(PlxTestWinDir()) + "/no-such-dir/x.png").c_str()));
}

}  // namespace
