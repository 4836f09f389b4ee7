// Blits by rows against the general per-pixel path: for every raster operation that reads a
// source and each kind of mapping the row path takes, both give the same pixels.
#include <random>

#include "gdi_test_util.h"

namespace {

constexpr int kW = 37, kH = 23;  // odd: no row is a whole number of anything

// A bitmap (1 bit, or the screen's depth) of random pixels, a cairo-drawn ellipse on it too (its
// pixels carry what cairo keeps beside the colour).
HBITMAP Noise(int bits, uint32_t seed) {
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP bm = bits == 1 ? CreateBitmap(kW, kH, 1, 1, nullptr) : CreateCompatibleBitmap(screen, kW, kH);
  DeleteDC(screen);
  std::mt19937 rng(seed);
  const int rowBytes = bits == 1 ? (kW + 15) / 16 * 2 : kW * 4;
  std::vector<BYTE> px(size_t(rowBytes) * kH);
  for (BYTE& b : px) b = BYTE(rng());
  SetBitmapBits(bm, DWORD(px.size()), px.data());
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, bm);
  HBRUSH brush = CreateSolidBrush(RGB(rng() & 255, rng() & 255, rng() & 255));
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  Ellipse(dc, 3, 2, 20, 15);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bm;
}

// The bitmap's pixels as 24-bit rows.
std::vector<BYTE> Pixels(HBITMAP bm) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kW;
  info.bmiHeader.biHeight = kH;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  std::vector<BYTE> out(size_t((kW * 3 + 3) / 4 * 4) * kH);
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  GetDIBits(dc, bm, 0, kH, out.data(), &info, DIB_RGB_COLORS);
  DeleteDC(dc);
  return out;
}

struct Blit {
  const char* name;
  int srcBits, dstBits;
  int xd, yd, wd, hd, xs, ys, ws, hs;
  bool clip = false;      // a two-rectangle clip region on the destination
  bool mapped = false;    // the destination in MM_ANISOTROPIC, twice as large
  bool ontoItself = false;  // source and destination one bitmap, overlapping
};

// The destination after one blit (a pattern brush selected), by rows or pixel by pixel.
std::vector<BYTE> BlitOnce(const Blit& b, DWORD rop, bool rows) {
  PlxSetRowBlits(rows);
  HBITMAP src = Noise(b.srcBits, 1), dst = b.ontoItself ? src : Noise(b.dstBits, 2), pat = Noise(0, 3);
  HDC sdc = CreateCompatibleDC(0), ddc = b.ontoItself ? sdc : CreateCompatibleDC(0);
  HGDIOBJ oldS = SelectObject(sdc, src), oldD = b.ontoItself ? 0 : SelectObject(ddc, dst);
  HBRUSH brush = CreatePatternBrush(pat);
  HGDIOBJ oldBrush = SelectObject(ddc, brush);
  SetTextColor(ddc, RGB(200, 30, 90));
  SetBkColor(ddc, RGB(10, 220, 140));
  SetBkColor(sdc, RGB(255, 255, 255));
  SetStretchBltMode(ddc, COLORONCOLOR);
  SetBrushOrgEx(ddc, 3, 5, nullptr);
  if (b.clip) {
    HRGN a = CreateRectRgn(2, 1, 17, 12), c = CreateRectRgn(9, 8, 33, 21);
    CombineRgn(a, a, c, RGN_OR);
    SelectClipRgn(ddc, a);
    DeleteObject(a);
    DeleteObject(c);
  }
  if (b.mapped) {
    SetMapMode(ddc, MM_ANISOTROPIC);
    SetWindowExtEx(ddc, 1, 1, nullptr);
    SetViewportExtEx(ddc, 2, 2, nullptr);
    SetWindowOrgEx(ddc, 1, -2, nullptr);
  }
  StretchBlt(ddc, b.xd, b.yd, b.wd, b.hd, sdc, b.xs, b.ys, b.ws, b.hs, rop);
  SelectObject(ddc, oldBrush);
  DeleteObject(brush);
  if (!b.ontoItself) {
    SelectObject(ddc, oldD);
    DeleteDC(ddc);
  }
  SelectObject(sdc, oldS);
  DeleteDC(sdc);
  std::vector<BYTE> out = Pixels(dst);
  DeleteObject(src);
  if (!b.ontoItself) DeleteObject(dst);
  DeleteObject(pat);
  PlxSetRowBlits(TRUE);
  return out;
}

TEST(GdiRowBlits, EveryRopAndMappingGivesTheGeneralPathsPixels) {
  const Blit blits[] = {
      {"one to one", 0, 0, 3, 2, 30, 19, 1, 3, 30, 19},
      {"one to one, source beyond its bitmap", 0, 0, 0, 0, kW, kH, -5, 9, kW, kH},
      {"twice as large", 0, 0, 1, 1, 34, 20, 4, 2, 17, 10},
      {"three wide, two high", 0, 0, 0, 0, kW, kH, 5, 5, 12, 11},
      {"mirrored across", 0, 0, 35, 0, -33, 22, 2, 0, 33, 22},
      {"mirrored upside down, enlarged", 0, 0, 0, 21, 36, -20, 3, 1, 12, 10},
      {"seven thirds", 0, 0, 0, 0, 35, 21, 2, 4, 15, 9},
      {"halved (colour on colour)", 0, 0, 2, 3, 17, 10, 0, 0, 34, 20},
      {"three fifths across, five sevenths down", 0, 0, 1, 1, 21, 15, 0, 0, 35, 21},
      {"clipped", 0, 0, 0, 0, kW, kH, 1, 1, kW, kH, true},
      {"mapped", 0, 0, 0, 0, 16, 10, 2, 3, 16, 10, false, true},
      {"onto itself, overlapping", 0, 0, 5, 4, 28, 17, 0, 0, 28, 17, false, false, true},
      {"monochrome to colour", 1, 0, 2, 2, 33, 19, 0, 1, 33, 19},
      {"colour to monochrome", 0, 1, 0, 0, 36, 22, 1, 0, 18, 11},
      {"monochrome to monochrome, mirrored", 1, 1, 36, 0, -36, 22, 0, 0, 36, 22},
  };
  for (const Blit& b : blits) {
    SCOPED_TRACE(b.name);
    int differing = 0, first = -1;
    for (int op = 0; op < 256; ++op) {
      const DWORD rop = DWORD(op) << 16;
      if (!((op >> 2 & 0x33) != (op & 0x33))) continue;  // no source: not a blit of pixels
      if (BlitOnce(b, rop, true) != BlitOnce(b, rop, false) && differing++ == 0) first = op;
    }
    EXPECT_EQ(differing, 0) << "first differing operation " << first;
  }
}

// The operations a host uses most, on a window of the screen from a bitmap and back.
TEST(GdiRowBlits, ScreenAndBitmapBothWays) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "GdiRowBlits";
  RegisterClass(&wc);
  HWND w = CreateWindow("GdiRowBlits", "", WS_POPUP | WS_VISIBLE, 11, 7, 60, 40, 0, 0, 0, nullptr);
  ASSERT_NE(w, HWND(0));
  for (DWORD rop : {SRCCOPY, SRCINVERT, SRCAND, SRCPAINT, MERGECOPY, NOTSRCCOPY}) {
    std::vector<BYTE> results[2];
    for (int rows = 0; rows < 2; ++rows) {
      PlxSetRowBlits(rows);
      HBITMAP bm = Noise(0, 7);
      HDC mem = CreateCompatibleDC(0);
      HGDIOBJ old = SelectObject(mem, bm);
      HDC dc = GetDC(w);
      RECT all{0, 0, 60, 40};
      FillRect(dc, &all, HBRUSH(GetStockObject(GRAY_BRUSH)));
      BitBlt(dc, 4, 3, kW, kH, mem, 0, 0, rop);
      BitBlt(mem, 0, 0, kW, kH, dc, 9, 6, rop);
      ReleaseDC(w, dc);
      SelectObject(mem, old);
      DeleteDC(mem);
      results[rows] = Pixels(bm);
      DeleteObject(bm);
    }
    PlxSetRowBlits(TRUE);
    EXPECT_TRUE(results[0] == results[1]) << std::hex << rop;
  }
  DestroyWindow(w);
}

}  // namespace
