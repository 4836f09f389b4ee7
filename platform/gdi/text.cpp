// Text output: TextOut and ExtTextOut with alignment, background, character extra,
// justification, spacing arrays and escapement; extents and metrics.
#include <cmath>
#include <cstring>

#include "gdi/fonts.h"
#include "gdi/metafile.h"

namespace plx::gdi {

namespace {

// Lays out runs of single-byte text in device pixels and draws them with cairo, and answers
// extents, widths and metrics in logical units. TextOut and ExtTextOut both end in DrawRun, which
// takes its font from Realize and its character steps from Advances. TextWidth uses the same
// Advances, so measured and drawn widths agree when no spacing array is given. Alignment, spacing,
// colours and the current position come from the DC's state, and DrawRun moves that position under
// TA_UPDATECP.
int Round(double v) { return int(std::lround(v)); }

// Device advances of a run: the font's, or the caller's spacing array, plus character extra and
// the justification of break characters.
std::vector<int> Advances(DC* dc, RealFont* f, const char* text, int n, const int* dx) {
  std::vector<int> adv(size_t(n > 0 ? n : 0));
  // The scaled value is treated as a magnitude, and the sign of the logical value is put back
  // after rounding.
  int extra = dc->s.charExtra ? Round(ScaleX(dc, dc->s.charExtra)) * (dc->s.charExtra < 0 ? -1 : 1) : 0;
  int breakExtra = dc->s.breakExtra ? Round(ScaleX(dc, dc->s.breakExtra)) * (dc->s.breakExtra < 0 ? -1 : 1) : 0;
  int count = dc->s.breakCount;
  int seen = 0;
  for (int i = 0; i < n; ++i) {
    BYTE b = BYTE(text[i]);
    if (dx) {
      // A spacing array entry replaces the whole advance: character extra and justification are
      // not added to it.
      adv[size_t(i)] = Round(ScaleX(dc, dx[i])) * (dx[i] < 0 ? -1 : 1);
      continue;
    }
    adv[size_t(i)] = f->advance[b] + extra;
    if (count > 0 && breakExtra && b == f->tm.tmBreakChar && seen < count) {
      // The extra is spread over the breaks; the first ones take the remainder.
      int q = breakExtra / count, r = breakExtra % count;
      // Division truncates toward zero, so the remainder keeps the sign of the extra: -7 over 2
      // breaks gives q = -3 and r = -1, hence -4 and then -3. Breaks beyond the count get nothing.
      adv[size_t(i)] += q + (seen < (r < 0 ? -r : r) ? (r < 0 ? -1 : 1) : 0);
      ++seen;
    }
  }
  return adv;
}

// The rectangles are in surface coordinates, so this must run before the context is translated or
// rotated. They form one path, which makes the clip their union; cairo_clip also clears the path
// for the drawing that follows.
void ClipTo(cairo_t* cr, const Region& clip) {
  for (const RECT& r : clip.Rects()) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_clip(cr);
}

// The pixel is 0xRRGGBB, the reverse byte order of a COLORREF, so colours go through DevicePixel
// first.
void SetColor(cairo_t* cr, uint32_t p) {
  cairo_set_source_rgb(cr, ((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0);
}

}  // namespace

// Answers device pixels, and hands over the single advances when the caller wants them.
int TextWidth(DC* dc, const char* text, int count, std::vector<int>* advances) {
  RealFont* f = Realize(dc);
  std::vector<int> adv = Advances(dc, f, text, count, nullptr);
  int w = 0;
  for (int a : adv) w += a;
  if (advances) *advances = std::move(adv);
  return w;
}

// Draws a run at a logical reference point; answers the run's device width.
int DrawRun(DC* dc, int x, int y, UINT options, const RECT* rect, const char* text, int n, const int* dx) {
  RealFont* f = Realize(dc);
  if (n < 0) n = 0;
  std::vector<int> adv = Advances(dc, f, text, n, dx);
  int width = 0;
  for (int a : adv) width += a;

  const UINT align = dc->s.textAlign;
  // With TA_UPDATECP the run starts at the current position and the caller's x and y are not used
  // for placing it.
  POINT ref = (align & TA_UPDATECP) ? dc->s.cp : POINT{x, y};
  POINT d = LpToDp(dc, ref.x, ref.y);
  double ox = d.x + dc->originX, oy = d.y + dc->originY;  // the reference point on the surface

  // Start of the run along the baseline, relative to the reference point.
  double startX = 0;
  // TA_CENTER contains the TA_RIGHT bit, so it is compared as a whole and tested first. The
  // halving is in integers: a width of 15 starts the run at -7.
  if ((align & TA_CENTER) == TA_CENTER) startX = -width / 2;
  else if (align & TA_RIGHT) startX = -width;
  double baseY = 0;
  // TA_BASELINE likewise contains the TA_BOTTOM bit. With ascent 8 and descent 2, the baseline
  // lies 8 below the reference point for top alignment and 2 above it for bottom.
  if ((align & TA_BASELINE) == TA_BASELINE) baseY = 0;
  else if (align & TA_BOTTOM) baseY = -f->tm.tmDescent;
  else baseY = f->tm.tmAscent;

  // This precedes the early returns below, so the position advances even when the text is
  // recorded, clipped away or has no surface to go to.
  if (align & TA_UPDATECP) {
    double lw = width * LogicalPerDevice(dc, false);
    // When just one of the two horizontal extents is negative, logical x runs against device x and
    // the step changes sign.
    int dir = (dc->s.vpExt.cx < 0) != (dc->s.winExt.cx < 0) ? -1 : 1;
    // Centred text leaves the current position where it was.
    if ((align & TA_CENTER) == TA_CENTER) {
    } else if (align & TA_RIGHT) {
      dc->s.cp.x -= dir * Round(lw);
    } else {
      dc->s.cp.x += dir * Round(lw);
    }
  }

  if (dc->meta) {
    // The record gets the caller's logical arguments, not the device positions worked out above.
    MetaText(dc, x, y, options, rect, text, n, dx);
    return width;
  }
  if (!dc->Raster() && !dc->VectorTarget()) return width;
  Region clip = EffectiveClip(dc);
  RECT drect{};
  if (rect) drect = SurfaceRect(dc, *rect);
  if (rect && (options & ETO_CLIPPED)) clip = Region::Combine(clip, Region::FromRect(drect.left, drect.top, drect.right, drect.bottom), RGN_AND);
  if (clip.Empty()) return width;

  const uint32_t bk = DevicePixel(dc, dc->s.bkColor);
  // ETO_OPAQUE fills the rectangle whatever the background mode is, and even for an empty run; the
  // cell fill further down is then skipped.
  if (rect && (options & ETO_OPAQUE)) {
    Source src;
    src.color = bk;
    PaintMask(dc, RectMask(dc, drect), src, R2_COPYPEN);
  }

  cairo_scaled_font_t* scaled = f->fixed ? nullptr : f->Scaled();
  cairo_t* cr = cairo_create(dc->Target());
  ClipTo(cr, clip);
  cairo_translate(cr, ox, oy);
  const double angle = f->escapement * M_PI / 1800.0;
  // Escapement is in tenths of a degree counter-clockwise, while cairo's positive angles turn
  // clockwise with y pointing down, hence the minus: 900 makes the run go straight up. Translating
  // first makes the reference point the centre of rotation.
  if (f->escapement) cairo_rotate(cr, -angle);
  // The cell in the (rotated) frame of the reference point: x from startX, y from its top.
  const double cellTop = baseY - f->tm.tmAscent;
  if (dc->s.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE)) && width > 0) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    SetColor(cr, bk);
    cairo_rectangle(cr, startX, cellTop, width, f->tm.tmHeight);
    cairo_fill(cr);
  }
  SetColor(cr, DevicePixel(dc, dc->s.textColor));
  if (f->fixed) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    double gx = startX;
    for (int i = 0; i < n; ++i) {
      // The box is one pixel narrower than the font's own advance, which leaves a gap between
      // neighbours. A wider step from spacing moves the next box but does not stretch this one.
      if (text[i] != ' ' && adv[size_t(i)] > 1) cairo_rectangle(cr, gx, cellTop, f->advance[BYTE(text[i])] - 1, f->tm.tmAscent);
      gx += adv[size_t(i)];
    }
    cairo_fill(cr);
  } else if (scaled && n > 0) {
    std::vector<cairo_glyph_t> glyphs; glyphs.resize(size_t(n));
    double gx = startX;
    for (int i = 0; i < n; ++i) {
      // Each glyph gets an explicit position, so the drawn run follows the computed advances and
      // not cairo's own spacing.
      glyphs[size_t(i)] = cairo_glyph_t{f->glyph[BYTE(text[i])], gx, baseY};
      gx += adv[size_t(i)];
    }
    cairo_set_scaled_font(cr, scaled);
    cairo_show_glyphs(cr, glyphs.data(), n);
  }
  // The lines span the full width, including spaces and extra spacing, and use the text colour
  // still set on the context.
  if ((f->tm.tmUnderlined || f->tm.tmStruckOut) && width > 0) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    if (f->tm.tmUnderlined) cairo_rectangle(cr, startX, baseY + f->underlinePos, width, f->underlineThick);
    if (f->tm.tmStruckOut) cairo_rectangle(cr, startX, baseY - f->strikePos, width, f->underlineThick);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  return width;
}

void FontMetrics(DC* dc, TEXTMETRIC* tm) {
  RealFont* f = Realize(dc);
  *tm = f->tm;
}

}  // namespace plx::gdi

using namespace plx::gdi;

// Quotes n bytes for a trace line. Control bytes are written in hex, a tab as \x09, so a line
// break in the text cannot split the line.
static std::string Quoted(const char* text, int n) {
  std::string q = "\"";
  for (int i = 0; i < n; ++i) {
    char c = text[i];
    if (c == '"' || c == '\\') q += '\\';
    if (BYTE(c) < 0x20) q += Fmt("\\x%02X", BYTE(c));
    else q += c;
  }
  return q + "\"";
}

PLXAPI BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* dx) {
  DC* dc = GetDC_(hdc);
  // Null text is accepted with a zero count, which lets a caller use ETO_OPAQUE just to fill the
  // rectangle.
  if (!dc || (!text && count)) return FALSE;
  int n = int(count);
  if (dc->tracing) {
    std::string line = Fmt("ExtTextOut %d %d %u", x, y, options);
    if (rect) line += Fmt(" %d %d %d %d", rect->left, rect->top, rect->right, rect->bottom);
    TraceLine(dc, line + " " + Quoted(text ? text : "", n));
  }
  DrawRun(dc, x, y, options, rect, text ? text : "", n, dx);
  return TRUE;
}

PLXAPI BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
  DC* dc = GetDC_(hdc);
  if (!dc || (!text && count > 0)) return FALSE;
  // A negative count means no characters; it does not ask for the string's length.
  if (count < 0) count = 0;
  GDI_TRACE(dc, "TextOut %d %d %s", x, y, Quoted(text ? text : "", count).c_str());
  DrawRun(dc, x, y, 0, nullptr, text ? text : "", count, nullptr);
  return TRUE;
}

// Empty or null text has width 0 but still the height of the font's cell.
static SIZE Extent(DC* dc, LPCSTR text, int count) {
  RealFont* f = Realize(dc);
  int w = count > 0 && text ? TextWidth(dc, text, count, nullptr) : 0;
  // Back to logical units.
  double lx = w * LogicalPerDevice(dc, false);
  double ly = f->tm.tmHeight * LogicalPerDevice(dc, true);
  return SIZE{int(std::lround(lx)), int(std::lround(ly))};
}

PLXAPI BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* size) {
  DC* dc = GetDC_(hdc);
  if (!dc || !size) return FALSE;
  *size = Extent(dc, text, count);
  return TRUE;
}

PLXAPI DWORD GetTextExtent(HDC hdc, LPCSTR text, int count) {
  SIZE s{0, 0};
  if (!GetTextExtentPoint(hdc, text, count, &s)) return 0;
  // Each half holds 16 bits, width low and height high; GetTextExtentPoint gives the full values.
  return DWORD(MAKELONG(s.cx, s.cy));
}

// Metrics are answered in logical units, as GDI does under a mapping mode.
PLXAPI BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
  DC* dc = GetDC_(hdc);
  if (!dc || !tm) return FALSE;
  FontMetrics(dc, tm);
  const double sx = LogicalPerDevice(dc, false);
  const double sy = LogicalPerDevice(dc, true);
  if (sx != 1.0 || sy != 1.0) {
    // TEXTMETRIC is packed: its fields are scaled by value, never bound to references.
    auto X = [&](int16_t v) { return int16_t(std::lround(v * sx)); };
    auto Y = [&](int16_t v) { return int16_t(std::lround(v * sy)); };
    tm->tmHeight = Y(tm->tmHeight);
    tm->tmAscent = Y(tm->tmAscent);
    tm->tmDescent = Y(tm->tmDescent);
    tm->tmInternalLeading = Y(tm->tmInternalLeading);
    tm->tmExternalLeading = Y(tm->tmExternalLeading);
    tm->tmAveCharWidth = X(tm->tmAveCharWidth);
    tm->tmMaxCharWidth = X(tm->tmMaxCharWidth);
    tm->tmOverhang = X(tm->tmOverhang);
  }
  return TRUE;
}

PLXAPI BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths) {
  DC* dc = GetDC_(hdc);
  // The range is inclusive, so the caller's array needs last - first + 1 entries.
  if (!dc || !widths || first > last || last > 255) return FALSE;
  RealFont* f = Realize(dc);
  const double sx = LogicalPerDevice(dc, false);
  // Every width is rounded alone, so their sum can differ from the text's extent: at half a
  // logical unit per pixel, three advances of 5 give 3 each, 9 in all, while the extent rounds 7.5
  // to 8.
  for (UINT c = first; c <= last; ++c) widths[c - first] = int(std::lround(f->advance[c] * sx));
  return TRUE;
}

PLXAPI int GetTextFace(HDC hdc, int size, LPSTR out) {
  DC* dc = GetDC_(hdc);
  if (!dc) return 0;
  RealFont* f = Realize(dc);
  // Without a buffer the answer counts the terminator, with one it does not: "Tms Rmn" gives 8
  // here and 7 below. A buffer of 4 receives "Tms" and the answer is 3.
  if (!out || size <= 0) return int(f->face.size()) + 1;
  int n = PlxMin(size - 1, int(f->face.size()));
  std::memcpy(out, f->face.data(), size_t(n));
  out[n] = 0;
  return n;
}
