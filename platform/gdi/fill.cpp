// Rectangle fills and blits of patterns: FillRect, FrameRect, InvertRect, DrawFocusRect, PatBlt,
// and single pixels.
#include <algorithm>

#include "gdi/gdiobj.h"
#include "gdi/metafile.h"

namespace plx::gdi {

// Surface rectangle of a logical one, normalised.
RECT SurfaceRect(const DC* dc, const RECT& logical) {
  // LpRectToDp gives coordinates relative to the DC; adding the origin moves them to the surface
  // that the masks and the clip use.
  RECT d = LpRectToDp(dc, logical);
  return RECT{d.left + dc->originX, d.top + dc->originY, d.right + dc->originX, d.bottom + dc->originY};
}

// Full coverage of r, cut to the target first so that the mask is no larger than the surface.
Mask RectMask(const DC* dc, const RECT& r) {
  RECT c{PlxMax(r.left, 0), PlxMax(r.top, 0), PlxMin(r.right, dc->TargetWidth()), PlxMin(r.bottom, dc->TargetHeight())};
  Mask m = NewMask(c.left, c.top, c.right, c.bottom);
  std::fill(m.a.begin(), m.a.end(), uint8_t(255));
  return m;
}

// Takes surface coordinates, right and bottom excluded. Patterned brushes and targets without a
// buffer go through PaintMask; a solid colour is written straight to the pixels.
void FillSurfaceRect(DC* dc, const RECT& r, HBRUSH brush) {
  if (BrushIsNull(brush)) return;
  Source src = BrushSource(dc, brush);
  Pixels* px = dc->Buffer();
  if (!px || !src.solid) {
    PaintMask(dc, RectMask(dc, r), src, R2_COPYPEN);
    return;
  }
  // A solid colour needs no coverage mask: the clip's rectangles are filled row by row.
  RECT c{PlxMax(r.left, 0), PlxMax(r.top, 0), PlxMin(r.right, dc->TargetWidth()), PlxMin(r.bottom, dc->TargetHeight())};
  if (c.right <= c.left || c.bottom <= c.top) return;
  // Writing directly bypasses PaintMask, so the clip has to be applied here.
  Region clip = Region::Combine(EffectiveClip(dc), Region::FromRect(c.left, c.top, c.right, c.bottom), RGN_AND);
  if (clip.Empty()) return;
  uint8_t* data = px->Data();
  for (const RECT& part : clip.Rects())
    for (int y = part.top; y < part.bottom; ++y) {
      // Stride counts bytes, so the row is found on the byte pointer before it is read as 32-bit
      // pixels.
      uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * px->Stride());
      std::fill(row + part.left, row + part.right, src.color);
    }
  // Tells the buffer its pixels changed; the early returns above skip it because they wrote
  // nothing.
  px->Dirty();
}

// Whether a ternary operation reads the source or the pattern.
bool RopUsesSource(DWORD rop) {
  BYTE op = BYTE(rop >> 16);
  // The operation byte is a truth table indexed by pattern, source and destination bits (4, 2, 1).
  // The source matters if entries two apart differ: SRCCOPY (0xCC) compares 0x33 with 0, PATCOPY
  // (0xF0) compares 0x30 with 0x30.
  return ((op >> 2) & 0x33) != (op & 0x33);
}
bool RopUsesPattern(DWORD rop) {
  BYTE op = BYTE(rop >> 16);
  // The same test for the pattern, whose entries lie four apart: PATCOPY compares 0xF with 0,
  // DSTINVERT (0x55) compares 5 with 5.
  return ((op >> 4) & 0x0F) != (op & 0x0F);
}

}  // namespace plx::gdi

using namespace plx::gdi;

PLXAPI int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  DC* dc = GetDC_(hdc);
  if (!dc || !rect) return 0;
  GDI_TRACE(dc, "FillRect %d %d %d %d", rect->left, rect->top, rect->right, rect->bottom);
  // An empty or inverted rectangle counts as success, but is neither painted nor recorded.
  if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
  if (dc->meta) return MetaFillRect(dc, *rect, brush), 1;
  FillSurfaceRect(dc, SurfaceRect(dc, *rect), brush);
  return 1;
}

PLXAPI int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  DC* dc = GetDC_(hdc);
  if (!dc || !rect) return 0;
  GDI_TRACE(dc, "FrameRect %d %d %d %d", rect->left, rect->top, rect->right, rect->bottom);
  if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
  if (dc->meta) return MetaFrameRect(dc, *rect, brush), 1;
  RECT r = SurfaceRect(dc, *rect);
  // The frame is one surface pixel thick whatever the mapping. The side strips leave out the first
  // and last rows, which already hold the corners.
  FillSurfaceRect(dc, RECT{r.left, r.top, r.right, r.top + 1}, brush);
  FillSurfaceRect(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, brush);
  FillSurfaceRect(dc, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, brush);
  FillSurfaceRect(dc, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, brush);
  return 1;
}

PLXAPI void InvertRect(HDC hdc, const RECT* rect) {
  DC* dc = GetDC_(hdc);
  if (!dc || !rect) return;
  GDI_TRACE(dc, "InvertRect %d %d %d %d", rect->left, rect->top, rect->right, rect->bottom);
  if (dc->meta) {
    // Metafile parameters run in reverse order of the PatBlt arguments: operation (low word, high
    // word), height, width, y, x.
    MetaRec(dc, META_PATBLT, {int(DSTINVERT & 0xFFFF), int(DSTINVERT >> 16), rect->bottom - rect->top,
                              rect->right - rect->left, rect->top, rect->left});
    return;
  }
  // DSTINVERT reads neither pattern nor source, so the null pattern and the constant 0 have no
  // effect.
  ApplyRop3(dc, SurfaceRect(dc, *rect), nullptr, [](int, int) { return 0u; }, DSTINVERT);
}

PLXAPI void DrawFocusRect(HDC hdc, const RECT* rect) {
  DC* dc = GetDC_(hdc);
  if (!dc || !rect) return;
  GDI_TRACE(dc, "DrawFocusRect %d %d %d %d", rect->left, rect->top, rect->right, rect->bottom);
  if (dc->meta) return;  // a screen feedback: metafiles have no record for it
  RECT r = SurfaceRect(dc, *rect);
  if (r.right <= r.left || r.bottom <= r.top) return;
  // A dotted frame drawn with XOR: drawing it again removes it.
  Mask m = NewMask(r.left, r.top, r.right, r.bottom);
  // A dot is set where the distances from the left and top edges add up to an even number, so the
  // pattern runs on around the corners. In a 4 by 3 frame, the top and bottom rows get x = 0 and
  // 2, and the right side gets y = 1.
  for (int x = r.left; x < r.right; ++x) {
    if (((x - r.left) & 1) == 0) m.Set(x, r.top);
    if (((x - r.left + r.bottom - 1 - r.top) & 1) == 0) m.Set(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    if (((y - r.top) & 1) == 0) m.Set(r.left, y);
    if (((y - r.top + r.right - 1 - r.left) & 1) == 0) m.Set(r.right - 1, y);
  }
  Source white;
  white.color = 0xFFFFFF;
  // XOR with white flips all colour bits. Removing the frame takes the same rectangle, since the
  // dots are counted from its corner.
  PaintMask(dc, m, white, R2_XORPEN);
}

PLXAPI BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop) {
  DC* dc = GetDC_(hdc);
  if (!dc) return FALSE;
  GDI_TRACE(dc, "PatBlt %d %d %d %d %06X", x, y, cx, cy, unsigned(rop));
  if (dc->meta) {
    if (RopUsesSource(rop)) return FALSE;
    MetaRec(dc, META_PATBLT, {int(rop & 0xFFFF), int(rop >> 16), cy, cx, y, x});
    return TRUE;
  }
  // There is no source here, so operations that need one are refused.
  if (RopUsesSource(rop)) return FALSE;
  // Negative widths and heights work because the rectangle is normalised.
  RECT r = SurfaceRect(dc, RECT{x, y, x + cx, y + cy});
  Source pat = BrushSourceEx(dc, dc->s.brush, true);
  // A null brush draws nothing, but operations that ignore the pattern, such as DSTINVERT, still
  // run.
  if (BrushIsNull(dc->s.brush) && RopUsesPattern(rop)) return TRUE;
  ApplyRop3(dc, r, &pat, [](int, int) { return 0u; }, rop);
  return TRUE;
}

PLXAPI COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DC* dc = GetDC_(hdc);
  if (!dc) return CLR_INVALID;
  GDI_TRACE(dc, "SetPixel %d %d %06X", x, y, unsigned(color));
  if (dc->meta) return MetaRec(dc, META_SETPIXEL, {int(color & 0xFFFF), int(color >> 16), y, x}), color;
  POINT d = LpToDp(dc, x, y);
  d.x += dc->originX;
  d.y += dc->originY;
  if (!EffectiveClip(dc).Contains(d.x, d.y)) return CLR_INVALID;
  uint32_t p = DevicePixel(dc, color);
  Mask m = NewMask(d.x, d.y, d.x + 1, d.y + 1);
  m.Set(d.x, d.y);
  Source s;
  s.color = p;
  PaintMask(dc, m, s, R2_COPYPEN);
  // The colour really stored, which can differ from the one asked for after conversion to the
  // device.
  return ColorOf(p);
}

PLXAPI COLORREF GetPixel(HDC hdc, int x, int y) {
  DC* dc = GetDC_(hdc);
  if (!dc) return CLR_INVALID;
  POINT d = LpToDp(dc, x, y);
  d.x += dc->originX;
  d.y += dc->originY;
  uint32_t p;
  // A point outside the clip gives CLR_INVALID even if the surface has a pixel there.
  if (!EffectiveClip(dc).Contains(d.x, d.y) || !ReadPixel(dc, d.x, d.y, &p)) return CLR_INVALID;
  return ColorOf(p);
}
