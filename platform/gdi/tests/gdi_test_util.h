// Small helpers for the GDI tests: memory DCs on colour bitmaps and pixel reads.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

// A pixel of an image surface (0x00RRGGBB).
inline uint32_t SurfacePixel(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  const uint8_t* row = cairo_image_surface_get_data(s) + size_t(y) * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

// A memory DC with a w x h colour bitmap selected, filled white.
struct MemDC {
  HDC dc = 0;
  HBITMAP bm = 0, old = 0;
  MemDC(int w, int h, int bits = 0) {
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    dc = CreateCompatibleDC(screen);
    bm = bits == 1 ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(screen, w, h);
    DeleteDC(screen);
    old = SelectObject(dc, bm);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
  }
  ~MemDC() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  // The picture as one character per pixel: '#' for black, '.' for white, '?' otherwise.
  std::string Art(int x0, int y0, int x1, int y1) const {
    std::string s;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        COLORREF c = At(x, y);
        s += c == RGB(0, 0, 0) ? '#' : c == RGB(255, 255, 255) ? '.' : '?';
      }
      s += '\n';
    }
    return s;
  }
  int Count(COLORREF c, int w, int h) const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += At(x, y) == c;
    return n;
  }
};
