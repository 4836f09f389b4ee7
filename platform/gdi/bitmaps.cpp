// Device-dependent bitmaps and blits: CreateBitmap and kin, bitmap bits, BitBlt and StretchBlt
// with every ternary raster operation and the monochrome/colour conversions.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi/gdiobj.h"
#include "gdi/metafile.h"

namespace plx::gdi {

static int WidthBytes(int width, int bits) { return ((width * bits + 15) / 16) * 2; }

static uint32_t PalettePixel(const std::vector<PALETTEENTRY>& pal, size_t i) {
  if (i >= pal.size()) return 0;
  return (uint32_t(pal[i].peRed) << 16) | (uint32_t(pal[i].peGreen) << 8) | pal[i].peBlue;
}

// The colours a device-dependent bitmap of this depth indexes.
static std::vector<PALETTEENTRY> DeviceColors(int bits) {
  if (bits == 4) return Vga16();
  if (bits == 8) {
    std::vector<PALETTEENTRY> p = SystemPaletteColors();
    p.resize(256, PALETTEENTRY{0, 0, 0, 0});
    return p;
  }
  return {};
}

LONG BitmapBits(const Bitmap* b, LONG size, void* out, bool set, const void* in) {
  const int wb = WidthBytes(b->width, b->bitsPixel);
  const LONG total = LONG(wb) * b->height;
  if (size <= 0) return 0;
  LONG n = std::min(size, total);
  std::vector<PALETTEENTRY> pal = DeviceColors(b->bitsPixel);
  b->px.Flush();
  const BYTE* src = static_cast<const BYTE*>(in);
  BYTE* dst = static_cast<BYTE*>(out);
  int rows = int(n / wb);
  for (int y = 0; y < rows; ++y) {
    uint32_t* row = b->Row(y);
    const BYTE* sl = src ? src + size_t(y) * wb : nullptr;
    BYTE* dl = dst ? dst + size_t(y) * wb : nullptr;
    if (dl) std::memset(dl, 0, size_t(wb));
    for (int x = 0; x < b->width; ++x) {
      switch (b->bitsPixel) {
        case 1:
          if (set) row[x] = (sl[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFF : 0;
          else if (row[x] & 0xFFFFFF) dl[x >> 3] |= BYTE(0x80 >> (x & 7));
          break;
        case 4: {
          int shift = (x & 1) ? 0 : 4;
          if (set) row[x] = PalettePixel(pal, (sl[x >> 1] >> shift) & 15);
          else {
            int i = 0;
            NearestIn(pal, row[x] & 0xFFFFFF, &i);
            dl[x >> 1] |= BYTE(i << shift);
          }
          break;
        }
        case 8:
          if (set) row[x] = PalettePixel(pal, sl[x]);
          else {
            int i = 0;
            NearestIn(pal, row[x] & 0xFFFFFF, &i);
            dl[x] = BYTE(i);
          }
          break;
        case 24:
          if (set) row[x] = (uint32_t(sl[x * 3 + 2]) << 16) | (uint32_t(sl[x * 3 + 1]) << 8) | sl[x * 3];
          else {
            dl[x * 3] = BYTE(row[x]);
            dl[x * 3 + 1] = BYTE(row[x] >> 8);
            dl[x * 3 + 2] = BYTE(row[x] >> 16);
          }
          break;
        default:  // 32: B, G, R, 0
          if (set) row[x] = (uint32_t(sl[x * 4 + 2]) << 16) | (uint32_t(sl[x * 4 + 1]) << 8) | sl[x * 4];
          else {
            dl[x * 4] = BYTE(row[x]);
            dl[x * 4 + 1] = BYTE(row[x] >> 8);
            dl[x * 4 + 2] = BYTE(row[x] >> 16);
          }
          break;
      }
    }
  }
  if (set) b->px.Dirty();
  return LONG(rows) * wb;
}

// Reads a source pixel of a blit as the destination sees it.
struct BltSource {
  const DC* src = nullptr;
  // The source rectangle's rows: the source's own pixels, or a copy of them when the source is
  // the destination's surface (an overlapping blit must read what was there before).
  std::vector<uint32_t> copy;
  const uint8_t* first = nullptr;  // pixel (x0, y0)
  size_t stride = 0;               // bytes
  int x0 = 0, y0 = 0, w = 0, h = 0;
  bool monoToColor = false, colorToMono = false;
  uint32_t fg = 0, bg = 0xFFFFFF, srcBk = 0xFFFFFF;

  bool Load(const DC* s, RECT r, const Pixels* dstPixels) {
    src = s;
    Pixels* px = s->Buffer();
    if (!px) return false;
    r.left = std::max<int>(r.left, 0);
    r.top = std::max<int>(r.top, 0);
    r.right = std::min(r.right, s->TargetWidth());
    r.bottom = std::min(r.bottom, s->TargetHeight());
    x0 = r.left;
    y0 = r.top;
    w = std::max<int>(0, r.right - r.left);
    h = std::max<int>(0, r.bottom - r.top);
    const uint8_t* data = px->Data();
    const size_t pxStride = size_t(px->Stride());
    if (px != dstPixels) {
      first = data + size_t(y0) * pxStride + size_t(x0) * 4;
      stride = pxStride;
      return true;
    }
    copy.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y)
      std::memcpy(&copy[size_t(y) * w], data + size_t(y + y0) * pxStride + size_t(x0) * 4, size_t(w) * 4);
    first = reinterpret_cast<const uint8_t*>(copy.data());
    stride = size_t(w) * 4;
    return true;
  }
  bool Inside(int x, int y) const { return x >= x0 && y >= y0 && x < x0 + w && y < y0 + h; }
  // Row y of the source (surface coordinates), indexed from x0.
  const uint32_t* Row(int y) const { return reinterpret_cast<const uint32_t*>(first + size_t(y - y0) * stride); }
  uint32_t Raw(int x, int y) const { return Row(y)[x - x0] & 0xFFFFFF; }
  uint32_t Convert(uint32_t p) const {
    if (monoToColor) return p ? bg : fg;
    if (colorToMono) return p == srcBk ? 0xFFFFFF : 0;
    return p;
  }
};

bool g_rowBlits = true;

// Nearest-neighbour blits row by row: the general path's mapping of a destination pixel to a
// source pixel taken once per column and once per row, each row then combined in one pass (a
// copy where nothing is converted). The pixels are the general path's exactly.
void RowBlit(DC* dst, const RECT& dr, const RECT& sr, const BltSource& bs, bool flipX, bool flipY, double sx,
             double sy, const Source& pat, DWORD rop) {
  Region clip = Region::Combine(EffectiveClip(dst), Region::FromRect(dr.left, dr.top, dr.right, dr.bottom), RGN_AND);
  if (clip.Empty()) return;
  Pixels* px = dst->Buffer();
  uint8_t* data = px->Data();
  const size_t stride = size_t(px->Stride());
  // Per destination column the clip reaches, the source column from x0 (-1 beyond the source's
  // surface).
  const RECT box = clip.Box();
  const int width = box.right - box.left;
  std::vector<int> cols(static_cast<size_t>(width));
  bool straight = true;  // cols run on one by one
  for (int i = 0; i < width; ++i) {
    const int x = box.left + i;
    double fx = flipX ? (dr.right - 1 - x) : (x - dr.left);
    int sx0 = std::clamp(sr.left + int(std::floor((fx + 0.5) * sx)), int(sr.left), int(sr.right) - 1);
    cols[size_t(i)] = sx0 >= bs.x0 && sx0 < bs.x0 + bs.w ? sx0 - bs.x0 : -1;
    if (cols[size_t(i)] < 0 || (i && cols[size_t(i)] != cols[size_t(i) - 1] + 1)) straight = false;
  }
  const BYTE op = BYTE((rop >> 16) & 0xFF);
  const bool usesPat = RopUsesPattern(rop);
  const bool plainCopy = op == 0xCC && !bs.monoToColor && !bs.colorToMono;
  std::vector<uint32_t> line(static_cast<size_t>(width));  // one source row as the destination sees it
  for (const RECT& c : clip.Rects()) {
    const int a = c.left - box.left, n = c.right - c.left;
    for (int y = c.top; y < c.bottom; ++y) {
      double fy = flipY ? (dr.bottom - 1 - y) : (y - dr.top);
      int sy0 = std::clamp(sr.top + int(std::floor((fy + 0.5) * sy)), int(sr.top), int(sr.bottom) - 1);
      const uint32_t* srow = sy0 >= bs.y0 && sy0 < bs.y0 + bs.h ? bs.Row(sy0) : nullptr;
      uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride) + c.left;
      if (plainCopy && srow && straight) {
        const uint32_t* from = srow + cols[size_t(a)];
        for (int i = 0; i < n; ++i) row[i] = from[i] & 0xFFFFFF;
        continue;
      }
      uint32_t* s = line.data();
      for (int i = 0; i < n; ++i) {
        int col = cols[size_t(a + i)];
        s[i] = srow && col >= 0 ? bs.Convert(srow[col] & 0xFFFFFF) : 0xFFFFFF;
      }
      if (op == 0xCC) {
        std::memcpy(row, s, size_t(n) * 4);
        continue;
      }
      for (int i = 0; i < n; ++i) {
        uint32_t p = 0;
        if (usesPat && !pat.At(c.left + i, y, &p)) p = row[i];
        row[i] = Rop3(op, p, s[i], row[i] & 0xFFFFFF) & 0xFFFFFF;
      }
    }
  }
  px->Dirty();
}

// The pixels a blit covers between two corners. A negative extent runs leftwards (upwards)
// from the first corner, which it includes: (x, -w) covers x - w + 1 .. x.
static RECT Span(POINT a, POINT b) {
  RECT r;
  if (b.x >= a.x) r.left = a.x, r.right = b.x;
  else r.left = b.x + 1, r.right = a.x + 1;
  if (b.y >= a.y) r.top = a.y, r.bottom = b.y;
  else r.top = b.y + 1, r.bottom = a.y + 1;
  return r;
}

}  // namespace plx::gdi

using namespace plx::gdi;

PLXAPI HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void* bits) {
  int bpp = int(planes * bitsPixel);
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  if (bpp == 16) bpp = 32;  // kept at 32 bits; the bits of a 16-bit bitmap are not modelled
  HBITMAP h = NewBitmap(width, height, bpp);
  Bitmap* b = Get<Bitmap>(h, OBJ_BITMAP);
  if (b && bits) BitmapBits(b, LONG(WidthBytes(width, bpp)) * height, nullptr, true, bits);
  return h;
}

PLXAPI HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return 0;
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

PLXAPI HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  DC* dc = GetDC_(hdc);
  if (!dc) return 0;
  // A memory DC makes bitmaps like the one it holds; an empty size gives the 1x1 monochrome one.
  if (width == 0 || height == 0) return NewBitmap(1, 1, 1);
  return NewBitmap(width, height, dc->kind == DcKind::Memory ? dc->TargetBits() : G().bits);
}

PLXAPI HBITMAP CreateDiscardableBitmap(HDC hdc, int width, int height) { return CreateCompatibleBitmap(hdc, width, height); }

PLXAPI LONG GetBitmapBits(HBITMAP h, LONG size, void* bits) {
  Bitmap* b = Get<Bitmap>(h, OBJ_BITMAP);
  if (!b || !bits) return 0;
  return BitmapBits(b, size, bits, false, nullptr);
}

PLXAPI LONG SetBitmapBits(HBITMAP h, DWORD size, const void* bits) {
  Bitmap* b = Get<Bitmap>(h, OBJ_BITMAP);
  if (!b || !bits) return 0;
  return BitmapBits(b, LONG(std::min<DWORD>(size, 0x7FFFFFFF)), nullptr, true, bits);
}

PLXAPI BOOL SetBitmapDimensionEx(HBITMAP h, int cx, int cy, SIZE* prev) {
  Bitmap* b = Get<Bitmap>(h, OBJ_BITMAP);
  if (!b) return FALSE;
  if (prev) *prev = b->dimension;
  b->dimension = {cx, cy};
  return TRUE;
}
PLXAPI BOOL GetBitmapDimensionEx(HBITMAP h, SIZE* size) {
  Bitmap* b = Get<Bitmap>(h, OBJ_BITMAP);
  if (!b || !size) return FALSE;
  *size = b->dimension;
  return TRUE;
}
PLXAPI DWORD SetBitmapDimension(HBITMAP h, int cx, int cy) {
  SIZE p{0, 0};
  return SetBitmapDimensionEx(h, cx, cy, &p) ? DWORD(MAKELONG(p.cx, p.cy)) : 0;
}
PLXAPI DWORD GetBitmapDimension(HBITMAP h) {
  SIZE p{0, 0};
  return GetBitmapDimensionEx(h, &p) ? DWORD(MAKELONG(p.cx, p.cy)) : 0;
}

PLXAPI BOOL StretchBlt(HDC hdst, int xd, int yd, int wd, int hd, HDC hsrc, int xs, int ys, int ws, int hs, DWORD rop) {
  DC* dst = GetDC_(hdst);
  if (!dst) return FALSE;
  GDI_TRACE(dst, "StretchBlt %d %d %d %d %d %d %d %d %06X", xd, yd, wd, hd, xs, ys, ws, hs, unsigned(rop));
  const bool usesSrc = RopUsesSource(rop);
  DC* src = usesSrc ? GetDC_(hsrc) : nullptr;
  if (usesSrc && !src) return FALSE;
  if (dst->meta) return MetaBlt(dst, xd, yd, wd, hd, src, xs, ys, ws, hs, rop), TRUE;
  // Device corners; a sign difference between the extents mirrors.
  POINT d0 = LpToDp(dst, xd, yd), d1 = LpToDp(dst, xd + wd, yd + hd);
  d0.x += dst->originX, d0.y += dst->originY, d1.x += dst->originX, d1.y += dst->originY;
  RECT dr = Span(d0, d1);
  if (dr.left == dr.right || dr.top == dr.bottom) return TRUE;
  Source pat = BrushSourceEx(dst, dst->s.brush, true);
  if (!usesSrc) {
    ApplyRop3(dst, dr, &pat, [](int, int) { return 0u; }, rop);
    return TRUE;
  }
  POINT s0 = LpToDp(src, xs, ys), s1 = LpToDp(src, xs + ws, ys + hs);
  s0.x += src->originX, s0.y += src->originY, s1.x += src->originX, s1.y += src->originY;
  BltSource bs;
  RECT sr = Span(s0, s1);
  if (sr.left == sr.right || sr.top == sr.bottom || !bs.Load(src, sr, dst->Buffer())) return TRUE;
  const int sb = src->TargetBits(), db = dst->TargetBits();
  bs.monoToColor = sb == 1 && db != 1;
  bs.colorToMono = sb != 1 && db == 1;
  bs.fg = DevicePixel(dst, dst->s.textColor);
  bs.bg = DevicePixel(dst, dst->s.bkColor);
  bs.srcBk = DevicePixel(src, src->s.bkColor);
  // Per axis: destination pixel i maps to source span [a, b) along the same direction.
  const bool flipX = (d1.x < d0.x) != (s1.x < s0.x);
  const bool flipY = (d1.y < d0.y) != (s1.y < s0.y);
  const double sx = double(sr.right - sr.left) / (dr.right - dr.left);
  const double sy = double(sr.bottom - sr.top) / (dr.bottom - dr.top);
  const int mode = dst->s.stretchMode;
  const bool shrinking = sx > 1.0 || sy > 1.0;
  if (g_rowBlits && dst->Buffer() && (!shrinking || mode == COLORONCOLOR)) {
    RowBlit(dst, dr, sr, bs, flipX, flipY, sx, sy, pat, rop);
    return TRUE;
  }
  auto srcAt = [&](int x, int y) -> uint32_t {
    double fx = flipX ? (dr.right - 1 - x) : (x - dr.left);
    double fy = flipY ? (dr.bottom - 1 - y) : (y - dr.top);
    if (!shrinking || mode == COLORONCOLOR) {
      int px = sr.left + int(std::floor((fx + 0.5) * sx));
      int py = sr.top + int(std::floor((fy + 0.5) * sy));
      px = std::clamp(px, int(sr.left), int(sr.right) - 1);
      py = std::clamp(py, int(sr.top), int(sr.bottom) - 1);
      return bs.Inside(px, py) ? bs.Convert(bs.Raw(px, py)) : 0xFFFFFF;
    }
    // Shrinking in BLACKONWHITE (AND) or WHITEONBLACK (OR) keeps every eliminated pixel's say.
    int ax = sr.left + int(std::floor(fx * sx)), bx = std::max(ax + 1, sr.left + int(std::ceil((fx + 1) * sx)));
    int ay = sr.top + int(std::floor(fy * sy)), by = std::max(ay + 1, sr.top + int(std::ceil((fy + 1) * sy)));
    bx = std::min(bx, int(sr.right));
    by = std::min(by, int(sr.bottom));
    // Pixels beyond the source's surface read as white: only those within it are visited, so
    // a huge source rectangle costs no more than the source has.
    const int ix0 = std::max(ax, bs.x0), ix1 = std::min(bx, bs.x0 + bs.w);
    const int iy0 = std::max(ay, bs.y0), iy1 = std::min(by, bs.y0 + bs.h);
    const bool someOutside = ix0 > ax || ix1 < bx || iy0 > ay || iy1 < by;
    if (someOutside && mode != BLACKONWHITE) return 0xFFFFFFu;
    uint32_t acc = mode == BLACKONWHITE ? 0xFFFFFF : 0;
    for (int py = iy0; py < iy1; ++py)
      for (int px = ix0; px < ix1; ++px) {
        uint32_t p = bs.Convert(bs.Raw(px, py));
        acc = mode == BLACKONWHITE ? (acc & p) : (acc | p);
      }
    return acc;
  };
  ApplyRop3(dst, dr, &pat, srcAt, rop);
  return TRUE;
}

PLXAPI void PlxSetRowBlits(BOOL on) { g_rowBlits = on != FALSE; }

PLXAPI BOOL BitBlt(HDC hdst, int x, int y, int cx, int cy, HDC hsrc, int xs, int ys, DWORD rop) {
  DC* dst = GetDC_(hdst);
  if (!dst) return FALSE;
  GDI_TRACE(dst, "BitBlt %d %d %d %d %d %d %06X", x, y, cx, cy, xs, ys, unsigned(rop));
  struct Quiet {
    DC* dc;
    bool was;
    ~Quiet() { dc->tracing = was; }
  } quiet{dst, dst->tracing};
  dst->tracing = false;
  DC* src = GetDC_(hsrc);
  if (!src || !RopUsesSource(rop)) return StretchBlt(hdst, x, y, cx, cy, hsrc, xs, ys, cx, cy, rop);
  // The source extent is the destination's in device units, brought back to the source's
  // logical units.
  POINT d0 = LpToDp(dst, x, y), d1 = LpToDp(dst, x + cx, y + cy);
  POINT s0 = LpToDp(src, xs, ys);
  POINT s1 = DpToLp(src, s0.x + (d1.x - d0.x), s0.y + (d1.y - d0.y));
  return StretchBlt(hdst, x, y, cx, cy, hsrc, xs, ys, s1.x - xs, s1.y - ys, rop);
}
