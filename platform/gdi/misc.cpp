// Icons drawn from USER's pixels, flood fills, and snapshots of what the screen shows.
#include <cstdio>
#include <cstring>

#include "gdi/gdiobj.h"
#include "gdi/metafile.h"

namespace plx::gdi {

namespace {
IconHook g_iconHook = nullptr;
}

void SetIconHook(IconHook hook) { g_iconHook = hook; }

namespace {

// Encodes rows of pixels (B, G, R, unused bytes) as an RGB PNG. libpng reports errors by longjmp
// back here: nothing between needs unwinding.
bool EncodePng(png_structp png, png_infop info, FILE* f, const uint8_t* first, int stride, int w, int h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The fastest deflate level without row filters: a few times faster than the default on
  // screens of text and pictures, for files up to twice the size.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < h; ++y) png_write_row(png, first + size_t(y) * stride);
  png_write_end(png, info);
  return true;
}

// The rows as a PNG file; false on any error.
bool WritePngRows(const uint8_t* first, int stride, int w, int h, const char* path) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = info && EncodePng(png, info, f, first, stride, w, h);
  if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  return std::fclose(f) == 0 && ok;
}

// A PNG of a rectangle of pixels (cut to them).
bool WritePng(const Pixels* px, RECT r, const char* path) {
  if (!px || px->Empty() || !path) return false;
  r.left = PlxMax(r.left, 0);
  r.top = PlxMax(r.top, 0);
  r.right = PlxMin(r.right, px->Width());
  r.bottom = PlxMin(r.bottom, px->Height());
  if (r.right <= r.left || r.bottom <= r.top) return false;
  const uint8_t* data = px->Data();
  return WritePngRows(data + size_t(r.top) * px->Stride() + size_t(r.left) * 4, px->Stride(), r.right - r.left,
                      r.bottom - r.top, path);
}

}  // namespace

}  // namespace plx::gdi

using namespace plx::gdi;

// The icon's AND mask keeps the destination where it is 1; its colour is then XORed in, so
// black-on-mask pixels are transparent and white ones invert the screen.
PLXAPI BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
  DC* dc = GetDC_(hdc);
  if (!dc) return FALSE;
  GDI_TRACE(dc, "DrawIcon %d %d", x, y);
  if (dc->meta) return FALSE;  // icons have no metafile record
  IconPixels px;
  if (!g_iconHook || !g_iconHook(icon, &px) || px.width <= 0 || px.height <= 0) return FALSE;
  if (px.color.size() < size_t(px.width) * px.height) return FALSE;
  POINT d = LpToDp(dc, x, y);
  d.x += dc->originX;
  d.y += dc->originY;
  auto srcAt = [&](int sx, int sy) { return px.color[size_t(sy - d.y) * px.width + (sx - d.x)] & 0xFFFFFF; };
  RECT r{d.x, d.y, d.x + px.width, d.y + px.height};
  if (!px.mask.empty() && px.mask.size() >= px.color.size()) {
    // (D AND mask) XOR colour, as two ternary passes.
    ApplyRop3(dc, r, nullptr, [&](int sx, int sy) {
      return px.mask[size_t(sy - d.y) * px.width + (sx - d.x)] ? 0xFFFFFFu : 0u;
    }, SRCAND);
    ApplyRop3(dc, r, nullptr, srcAt, SRCINVERT);
  } else {
    ApplyRop3(dc, r, nullptr, srcAt, SRCCOPY);
  }
  return TRUE;
}

PLXAPI BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type) {
  DC* dc = GetDC_(hdc);
  if (!dc) return FALSE;
  GDI_TRACE(dc, "ExtFloodFill %d %d %06X %u", x, y, unsigned(color), type);
  if (dc->meta) return MetaRec(dc, META_EXTFLOODFILL, {int(type), int(color & 0xFFFF), int(color >> 16), y, x}), TRUE;
  POINT d = LpToDp(dc, x, y);
  d.x += dc->originX;
  d.y += dc->originY;
  Region clip = EffectiveClip(dc);
  uint32_t start;
  if (!clip.Contains(d.x, d.y) || !ReadPixel(dc, d.x, d.y, &start)) return FALSE;
  const uint32_t c = DevicePixel(dc, color);
  auto fillable = [&](uint32_t p) { return type == FLOODFILLSURFACE ? p == c : p != c; };
  if (!fillable(start)) return FALSE;
  RECT box = clip.Box();
  Mask m = NewMask(box.left, box.top, box.right, box.bottom);
  std::vector<uint8_t> seen(m.a.size(), 0);
  std::vector<POINT> stack{d};
  // Scan-line fill, 4-connected, inside the clip.
  while (!stack.empty()) {
    POINT p = stack.back();
    stack.pop_back();
    auto ok = [&](int px, int py) {
      if (px < box.left || py < box.top || px >= box.right || py >= box.bottom) return false;
      size_t i = size_t(py - box.top) * m.w + (px - box.left);
      if (seen[i]) return false;
      uint32_t v;
      return clip.Contains(px, py) && ReadPixel(dc, px, py, &v) && fillable(v);
    };
    if (!ok(p.x, p.y)) continue;
    int l = p.x, r = p.x;
    while (ok(l - 1, p.y)) --l;
    while (ok(r + 1, p.y)) ++r;
    for (int i = l; i <= r; ++i) {
      seen[size_t(p.y - box.top) * m.w + (i - box.left)] = 1;
      m.Set(i, p.y);
      if (ok(i, p.y - 1)) stack.push_back({i, p.y - 1});
      if (ok(i, p.y + 1)) stack.push_back({i, p.y + 1});
    }
  }
  if (!BrushIsNull(dc->s.brush)) PaintMask(dc, m, BrushSource(dc, dc->s.brush), R2_COPYPEN);
  return TRUE;
}

PLXAPI BOOL FloodFill(HDC hdc, int x, int y, COLORREF border) { return ExtFloodFill(hdc, x, y, border, FLOODFILLBORDER); }

PLXAPI BOOL PlxSnapshot(HWND hwnd, LPCSTR path) {
  Gdi& g = G();
  RECT r{0, 0, g.screenW, g.screenH};
  if (hwnd) GetWindowRect(hwnd, &r);
  return WritePng(&g.Screen(), r, path);
}

PLXAPI BOOL PlxSnapshotDC(HDC hdc, LPCSTR path) {
  DC* dc = GetDC_(hdc);
  if (!dc || !dc->Buffer()) return FALSE;
  if (dc->kind == DcKind::Memory) return WritePng(dc->Buffer(), RECT{0, 0, dc->TargetWidth(), dc->TargetHeight()}, path);
  // A screen DC: the part of the screen its clip covers.
  return WritePng(dc->Buffer(), EffectiveClip(dc).Box(), path);
}
