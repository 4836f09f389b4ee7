// The raster back end: device colours, brush and pen sources, coverage masks and the binary and
// ternary raster operations applied per pixel.
#include <cstring>

#include "gdi/gdiobj.h"
#include "gdi/gdi_user.h"

namespace plx::gdi {

namespace {
// Computes what colour each pixel gets. DevicePixel maps a COLORREF to the target's depth, the
// brush and pen functions build a Source from it, and PaintMask combines that Source with a
// coverage Mask through Rop2. Masks are made by NewMask, drawn through MaskContext and filled by
// FinishMask, in that order. Targets with a pixel buffer are changed in place, while vector
// targets receive an image from PaintVector.
SysColorHook g_sysColor = nullptr;

// Squared distance in RGB. The largest value is 3 * 255² = 195075, far below the 1 << 30 that
// NearestIn starts from.
int Distance(uint32_t p, BYTE r, BYTE g, BYTE b) {
  int dr = int((p >> 16) & 0xFF) - r, dg = int((p >> 8) & 0xFF) - g, db = int(p & 0xFF) - b;
  return dr * dr + dg * dg + db * db;
}

}  // namespace

const std::vector<PALETTEENTRY>& Vga16() {
  static const std::vector<PALETTEENTRY> k = {
      {0, 0, 0, 0},     {128, 0, 0, 0},   {0, 128, 0, 0},   {128, 128, 0, 0}, {0, 0, 128, 0},   {128, 0, 128, 0},
      {0, 128, 128, 0}, {192, 192, 192, 0}, {128, 128, 128, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {255, 255, 0, 0},
      {0, 0, 255, 0},   {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0}};
  return k;
}

void SetSysColorHook(SysColorHook hook) { g_sysColor = hook; }

bool SysColorBrush(HBRUSH h, COLORREF* c) {
  // Small handles stand for a system colour index plus one, so handle 6 asks the hook for colour
  // 5. Without a hook they are not recognised.
  if (h == 0 || h >= kFirstObjectHandle || !g_sysColor) return false;
  *c = g_sysColor(int(h) - 1);
  return true;
}

std::vector<PALETTEENTRY> SystemPaletteColors() {
  Gdi& g = G();
  std::vector<PALETTEENTRY> out;
  if (auto* def = Get<Palette>(g.stock[DEFAULT_PALETTE], OBJ_PAL)) out = def->entries;
  // The default palette's entries come first, and GetSystemPaletteEntries relies on that when it
  // picks the reserved colours by index.
  out.insert(out.end(), g.systemPalette.begin(), g.systemPalette.end());
  return out;
}

uint32_t NearestIn(const std::vector<PALETTEENTRY>& pal, uint32_t p, int* index) {
  int best = -1, bestD = 1 << 30;
  for (size_t i = 0; i < pal.size(); ++i) {
    int d = Distance(p, pal[i].peRed, pal[i].peGreen, pal[i].peBlue);
    // Strictly less, so among equal distances the lowest index wins. An empty palette gives index
    // -1 and returns the colour unchanged.
    if (d < bestD) {
      bestD = d;
      best = int(i);
    }
  }
  if (index) *index = best;
  if (best < 0) return p;
  const PALETTEENTRY& e = pal[size_t(best)];
  return (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
}

uint32_t DevicePixel(const DC* dc, COLORREF c) {
  const Palette* pal = Get<Palette>(dc->s.palette, OBJ_PAL);
  uint32_t p = PixelOf(c & 0xFFFFFF);
  // The top byte tells the kind of COLORREF: 1 for PALETTEINDEX, 2 for PALETTERGB, 0 for plain
  // RGB.
  const int kind = int(c >> 24);
  if (kind == 1) {
    // PALETTEINDEX: an entry of the selected palette.
    size_t i = c & 0xFFFF;
    if (pal && i < pal->entries.size()) {
      const PALETTEENTRY& e = pal->entries[i];
      p = (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
    } else {
      p = 0;
    }
  }
  const int bits = dc->TargetBits();
  if (bits == 1) {
    // The weights add up to 100, so the threshold is scaled too: pure green gives 255 * 59 = 15045
    // and turns white, pure red gives 7650 and turns black.
    int lum = int((p >> 16) & 0xFF) * 30 + int((p >> 8) & 0xFF) * 59 + int(p & 0xFF) * 11;
    return lum >= 128 * 100 ? 0xFFFFFF : 0;
  }
  if (bits == 8) {
    // PALETTERGB is matched in the DC's own palette, plain RGB in the system palette; a
    // PALETTEINDEX colour has already been looked up and passes unmatched.
    if (kind == 2 && pal) return NearestIn(pal->entries, p, nullptr);
    if (kind == 1) return p;
    return NearestIn(SystemPaletteColors(), p, nullptr);
  }
  if (bits == 4) return NearestIn(Vga16(), p, nullptr);
  return p;
}

bool Source::At(int x, int y, uint32_t* out) const {
  if (solid) {
    *out = color;
    return true;
  }
  // The remainder is negative left of or above the origin, so a width is added back: for w = 8, x
  // - orgX = -3 becomes column 5.
  int tx = (x - orgX) % w, ty = (y - orgY) % h;
  if (tx < 0) tx += w;
  if (ty < 0) ty += h;
  size_t i = size_t(ty) * w + tx;
  // False means a gap in a transparent hatch: the destination pixel must be left alone. An empty
  // opaque list means there are no gaps.
  if (!opaque.empty() && !opaque[i]) return false;
  *out = tile[i];
  return true;
}

bool BrushIsNull(HBRUSH h) {
  COLORREF c;
  // Tested first because system colour brushes have no Brush object and would otherwise count as
  // null, as an invalid handle does.
  if (SysColorBrush(h, &c)) return false;
  Brush* b = Get<Brush>(h, OBJ_BRUSH);
  return !b || b->lb.lbStyle == BS_NULL;
}

static bool HatchBit(int hatch, int x, int y) {
  switch (hatch) {
    case HS_HORIZONTAL: return y == 0;
    case HS_VERTICAL: return x == 0;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 0 || y == 0;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
  }
}

Source BrushSourceEx(const DC* dc, HBRUSH h, bool forceOpaque) {
  Source s;
  COLORREF sys;
  if (SysColorBrush(h, &sys)) {
    s.color = DevicePixel(dc, sys);
    return s;
  }
  Brush* b = Get<Brush>(h, OBJ_BRUSH);
  if (!b) return s;
  switch (b->lb.lbStyle) {
    case BS_SOLID: s.color = DevicePixel(dc, b->lb.lbColor); return s;
    case BS_HATCHED: {
      s.solid = false;
      s.w = s.h = 8;
      uint32_t fg = DevicePixel(dc, b->lb.lbColor), bg = DevicePixel(dc, dc->s.bkColor);
      bool opaque = forceOpaque || dc->s.bkMode == OPAQUE;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          bool on = HatchBit(b->lb.lbHatch, x, y);
          s.tile.push_back(on ? fg : bg);
          // Gaps are painted in the background colour when the mode is OPAQUE or the caller forces
          // it; otherwise At skips them.
          s.opaque.push_back(on || opaque);
        }
      break;
    }
    case BS_PATTERN:
    case BS_DIBPATTERN: {
      s.solid = false;
      s.w = b->patW;
      s.h = b->patH;
      uint32_t fg = DevicePixel(dc, dc->s.textColor), bg = DevicePixel(dc, dc->s.bkColor);
      for (uint32_t p : b->pattern) {
        // In a monochrome pattern, set pixels take the DC's background colour and clear ones its
        // text colour, so the result depends on the DC at the time of the call.
        if (b->patMono)
          s.tile.push_back(p ? bg : fg);
        else
          s.tile.push_back(DevicePixel(dc, ColorOf(p)));
      }
      // At divides by the size and indexes the tile without checks, so a pattern whose size and
      // data disagree must not get through.
      if (s.w <= 0 || s.h <= 0 || s.tile.size() != size_t(s.w) * s.h) return Source{};
      break;
    }
    default: return s;
  }
  s.orgX = dc->originX + dc->s.brushOrg.x;
  s.orgY = dc->originY + dc->s.brushOrg.y;
  return s;
}

Source BrushSource(const DC* dc, HBRUSH h) { return BrushSourceEx(dc, h, false); }

Source PenSource(const DC* dc) {
  Source s;
  if (Pen* p = Get<Pen>(dc->s.pen, OBJ_PEN)) s.color = DevicePixel(dc, p->lp.lopnColor);
  return s;
}

uint32_t Rop2(int rop2, uint32_t P, uint32_t D) {
  // A ROP2 code less one is a truth table with one bit for each pair of P and D. R2_COPYPEN is 13,
  // so t = 12 selects both terms with P set, which gives P.
  unsigned t = unsigned(rop2 - 1) & 15;
  uint32_t r = 0;
  if (t & 1) r |= ~P & ~D;
  if (t & 2) r |= ~P & D;
  if (t & 4) r |= P & ~D;
  if (t & 8) r |= P & D;
  return r & 0xFFFFFF;
}

uint32_t Rop3(BYTE rop, uint32_t P, uint32_t S, uint32_t D) {
  switch (rop) {  // the common ones directly
    case 0xCC: return S;
    case 0xF0: return P;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    case 0x55: return ~D & 0xFFFFFF;
    case 0x66: return (S ^ D) & 0xFFFFFF;
    case 0x88: return S & D;
    case 0xEE: return S | D;
    case 0x5A: return (P ^ D) & 0xFFFFFF;
    default: break;
  }
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(rop & (1 << i))) continue;
    // Bit i of the code holds the result for P, S and D read as the binary digits of i. Code 0xC0
    // has bits 6 and 7 set, where P and S are 1, so it yields P & S.
    r |= ((i & 4) ? P : ~P) & ((i & 2) ? S : ~S) & ((i & 1) ? D : ~D);
  }
  return r & 0xFFFFFF;
}

Mask NewMask(int x0, int y0, int x1, int y1) {
  Mask m;
  m.x0 = x0;
  m.y0 = y0;
  m.w = x1 > x0 ? x1 - x0 : 0;
  m.h = y1 > y0 ? y1 - y0 : 0;
  // Shapes far outside any surface are cut to what a surface can hold.
  if (size_t(m.w) * size_t(m.h) > size_t(1) << 28) m.w = m.h = 0;
  m.a.assign(size_t(m.w) * m.h, 0);
  return m;
}

// The surface is at least 1 by 1 even for an empty mask, and the translation lets callers draw in
// device coordinates. Both the context and the surface must go to FinishMask, which destroys them.
cairo_t* MaskContext(Mask& m, cairo_surface_t** surface) {
  *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, m.w > 0 ? m.w : 1, m.h > 0 ? m.h : 1);
  cairo_t* cr = cairo_create(*surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_translate(cr, -m.x0, -m.y0);
  return cr;
}

void FinishMask(Mask& m, cairo_t* cr, cairo_surface_t* surface) {
  cairo_destroy(cr);
  // Pending drawing must reach memory before the bytes are read directly.
  cairo_surface_flush(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      if (data[size_t(y) * stride + x] >= 128) m.a[size_t(y) * m.w + x] = 255;
  cairo_surface_destroy(surface);
}

// Unpainted pixels stay transparent in the new image, so pixelAt returning false leaves the page
// below visible. The image covers just the clip's bounding box.
void PaintVector(DC* dc, const RECT& r, const std::function<bool(int x, int y, uint32_t* out)>& pixelAt) {
  cairo_surface_t* s = dc->Target();
  Region clip = Region::Combine(EffectiveClip(dc), Region::FromRect(r.left, r.top, r.right, r.bottom), RGN_AND);
  if (!s || clip.Empty()) return;
  RECT b = clip.Box();
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.right - b.left, b.bottom - b.top);
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(img);
    return;
  }
  uint8_t* data = cairo_image_surface_get_data(img);
  int stride = cairo_image_surface_get_stride(img);
  for (const RECT& c : clip.Rects())
    for (int y = c.top; y < c.bottom; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y - b.top) * stride);
      for (int x = c.left; x < c.right; ++x) {
        uint32_t p;
        if (pixelAt(x, y, &p)) row[x - b.left] = 0xFF000000u | (p & 0xFFFFFF);
      }
    }
  // Cairo has to be told of the direct writes before it uses the image as a source.
  cairo_surface_mark_dirty(img);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_surface(cr, img, b.left, b.top);
  // The target may scale device pixels, and smoothing would blur the edges between them.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, b.left, b.top, b.right - b.left, b.bottom - b.top);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(img);
}

void PaintMask(DC* dc, const Mask& m, const Source& src, int rop2) {
  Pixels* px = dc->Buffer();
  if ((!px && !dc->VectorTarget()) || m.Empty() || rop2 == R2_NOP) return;
  if (!px) {
    PaintVector(dc, RECT{m.x0, m.y0, m.x0 + m.w, m.y0 + m.h}, [&](int x, int y, uint32_t* out) {
      uint32_t p;
      if (!m.At(x, y) || !src.At(x, y, &p)) return false;
      *out = Rop2(rop2, p, 0xFFFFFF);
      return true;
    });
    return;
  }
  // Clipping to the mask's rectangle also keeps the index into its coverage bytes within range.
  Region clip = Region::Combine(EffectiveClip(dc), Region::FromRect(m.x0, m.y0, m.x0 + m.w, m.y0 + m.h), RGN_AND);
  if (clip.Empty()) return;
  uint8_t* data = px->Data();
  int stride = px->Stride();
  for (const RECT& c : clip.Rects())
    for (int y = c.top; y < c.bottom; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
      const uint8_t* cover = m.a.data() + size_t(y - m.y0) * m.w;
      // A solid copy ignores the old pixel, so the source lookup and Rop2 can be skipped.
      if (src.solid && rop2 == R2_COPYPEN) {
        for (int x = c.left; x < c.right; ++x)
          if (cover[x - m.x0]) row[x] = src.color;
        continue;
      }
      for (int x = c.left; x < c.right; ++x) {
        if (!cover[x - m.x0]) continue;
        uint32_t p;
        if (!src.At(x, y, &p)) continue;
        row[x] = Rop2(rop2, p, row[x] & 0xFFFFFF);
      }
    }
  px->Dirty();
}

}  // namespace plx::gdi
