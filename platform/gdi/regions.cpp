// Region objects and DC clipping: creation (rectangles, ellipses, polygons), combination,
// queries, painting and the clip region of a DC.
#include <algorithm>
#include <cmath>

#include "gdi/gdiobj.h"
#include "gdi/metafile.h"

namespace plx::gdi {

namespace {

// Turns shapes into regions, keeps them behind handles, and paints and clips with them. The shape
// functions collect spans row by row for Region::FromRows, and NewRegion stores the result. Paint
// calls on a metafile DC only record; otherwise PaintRegion maps the region from logical units to
// the surface. Clip calls record and still update dc->s.clip, which is held in device units
// without the DC's origin and means unclipped when unset.
RegionObj* Rgn(HRGN h) { return Get<RegionObj>(h, OBJ_REGION); }

// The region moves into a new object, which is then handed over to AddObject in exchange for the
// handle.
HRGN NewRegion(Region r) {
  auto o = std::make_unique<RegionObj>();
  o->rgn = std::move(r);
  return AddObject(std::move(o));
}

// Serves as a practically unbounded coordinate; a width of twice this still fits an int.
constexpr int kHuge = 1 << 27;
// Each row has its own vector, so this bounds a shape to at most 2^21 rows.
constexpr int kRowLimit = 1 << 20;

}  // namespace

// Scan conversion by pixel centres: a pixel belongs to the polygon when its centre is inside.
Region PolygonRegion(const std::vector<std::vector<POINT>>& polys, int fillMode) {
  // Starting with the extremes reversed makes input without points leave through the ymin >= ymax
  // test.
  int ymin = kHuge, ymax = -kHuge;
  for (const auto& p : polys)
    for (const POINT& q : p) {
      ymin = std::min(ymin, q.y);
      ymax = std::max(ymax, q.y);
    }
  // Rows beyond any surface are not kept: they would only cost memory.
  ymin = std::max(ymin, -kRowLimit);
  ymax = std::min(ymax, kRowLimit);
  if (ymin >= ymax) return {};
  std::vector<std::vector<Span>> rows(size_t(ymax - ymin));
  struct Cross {
    double x;
    int dir;
  };
  std::vector<Cross> xs;
  for (int y = ymin; y < ymax; ++y) {
    // Vertices are whole numbers and centres lie halfway between them, so a scan line never passes
    // through a vertex and none is counted twice.
    double cy = y + 0.5;
    xs.clear();
    for (const auto& p : polys) {
      size_t n = p.size();
      for (size_t i = 0; i < n && n >= 2; ++i) {
        // The index wraps, so the last point joins the first and callers need not repeat it.
        POINT a = p[i], b = p[(i + 1) % n];
        // A horizontal edge crosses no centre line and would divide by zero below.
        if (a.y == b.y) continue;
        bool up = b.y < a.y;
        double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
        if (cy < y0 || cy >= y1) continue;
        // The differences are taken in double so that far-apart points cannot overflow. The edge
        // (0,0) to (8,4) is crossed at centre 1.5 at x = 3.
        double x = a.x + (cy - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
        xs.push_back({x, up ? -1 : 1});
      }
    }
    // The gaps between crossings are judged in turn from left to right, which needs them sorted.
    std::sort(xs.begin(), xs.end(), [](const Cross& p, const Cross& q) { return p.x < q.x; });
    auto& row = rows[size_t(y - ymin)];
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      wind += xs[i].dir;
      // Two nested squares drawn in the same direction give directions 1, 1, -1, -1 and sums 1, 2,
      // 1, so WINDING fills all three gaps. Otherwise only gaps 0 and 2 are filled, which leaves a
      // hole.
      bool inside = fillMode == WINDING ? wind != 0 : (i % 2) == 0;
      if (!inside) continue;
      // Finds the first pixel whose centre is at or right of the crossing: 2.5 gives 2, 2.6 gives
      // 3. Both ends use the same rule, so shapes sharing an edge neither overlap nor leave a gap.
      // The clamp keeps the conversion within int range.
      int x1 = int(std::clamp(std::ceil(xs[i].x - 0.5), -2e9, 2e9)), x2 = int(std::clamp(std::ceil(xs[i + 1].x - 0.5), -2e9, 2e9));
      if (x1 < x2) row.push_back({x1, x2});
    }
  }
  return Region::FromRows(ymin, rows);
}

Region EllipseRegion(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (r - l < 1 || b - t < 1) return {};
  // Centre and radii come from the full box, before rows are limited, so cutting rows off does not
  // change the curve.
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
  const int top = std::max(t, -kRowLimit), bottom = std::min(b, kRowLimit);
  if (top >= bottom) return {};
  std::vector<std::vector<Span>> rows(size_t(bottom - top));
  // Row indices and the first row given to FromRows must both count from the limited top.
  t = top;
  for (int y = top; y < bottom; ++y) {
    double dy = (y + 0.5 - cy) / ry;
    if (std::fabs(dy) >= 1) continue;
    // Half the chord at this row's centre. In a box 0..4 both ways, row 0 has dy -0.75 and half
    // about 1.32, which gives pixels 1..3; row 1 gives 0..4.
    double half = rx * std::sqrt(1 - dy * dy);
    int x1 = int(std::ceil(cx - half - 0.5)), x2 = int(std::ceil(cx + half - 0.5));
    if (x1 < x2) rows[size_t(y - t)].push_back({x1, x2});
  }
  return Region::FromRows(t, rows);
}

Region RoundRectRegion(int l, int t, int r, int b, int ew, int eh) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // The corner ellipse takes the size without its sign and is never larger than the box.
  ew = std::min(std::abs(ew), r - l);
  eh = std::min(std::abs(eh), b - t);
  // A corner radius under one pixel is treated as a square corner.
  if (ew < 2 || eh < 2) return Region::FromRect(l, t, r, b);
  double rx = ew / 2.0, ry = eh / 2.0;
  const int top = std::max(t, -kRowLimit), bottom = std::min(b, kRowLimit);
  if (top >= bottom) return {};
  std::vector<std::vector<Span>> rows(size_t(bottom - top));
  for (int y = top; y < bottom; ++y) {
    double cy = y + 0.5;
    double inset = 0;
    double dy = 0;
    // Only rows within ry of the top or bottom are inset; the rest keep dy 0 and full width. For a
    // box 0..10 with 4 by 4 corners, row 0 has dy 0.75 and inset about 0.68, giving 1..9, while
    // row 2 gives 0..10.
    if (cy < t + ry) dy = (t + ry - cy) / ry;
    else if (cy > b - ry) dy = (cy - (b - ry)) / ry;
    if (dy >= 1) continue;
    inset = rx - rx * std::sqrt(1 - dy * dy);
    int x1 = int(std::ceil(l + inset - 0.5)), x2 = int(std::ceil(r - inset - 0.5));
    if (x1 < x2) rows[size_t(y - top)].push_back({x1, x2});
  }
  return Region::FromRows(top, rows);
}

// A region given in logical units, in device units (rectangles map corner to corner).
Region LogicalToDevice(const DC* dc, const Region& r) {
  const DcState& s = dc->s;
  // Equal extents mean a scale of one, so a shift is enough and no rounding takes place.
  if (s.winExt.cx == s.vpExt.cx && s.winExt.cy == s.vpExt.cy) {
    Region d = r;
    d.Offset(s.vpOrg.x - s.winOrg.x, s.vpOrg.y - s.winOrg.y);
    return d;
  }
  std::vector<RECT> rects;
  // Scaled rectangles may touch, overlap after rounding or swap their corners, so the region is
  // rebuilt as a union instead of editing its bands.
  for (const RECT& q : r.Rects()) rects.push_back(LpRectToDp(dc, q));
  return Region::FromRects(rects);
}

std::vector<RECT> GetRegionRects(HRGN h) {
  RegionObj* o = Rgn(h);
  return o ? o->rgn.Rects() : std::vector<RECT>{};
}

bool SetRegionRects(HRGN h, const std::vector<RECT>& rects) {
  RegionObj* o = Rgn(h);
  if (!o) return false;
  // The list may hold overlapping or repeated rectangles, in any order.
  o->rgn = Region::FromRects(rects);
  return true;
}

}  // namespace plx::gdi

using namespace plx::gdi;

PLXAPI HRGN CreateRectRgn(int l, int t, int r, int b) { return NewRegion(Region::FromRect(l, t, r, b)); }
PLXAPI HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : 0; }
PLXAPI HRGN CreateEllipticRgn(int l, int t, int r, int b) { return NewRegion(EllipseRegion(l, t, r, b)); }
PLXAPI HRGN CreateEllipticRgnIndirect(const RECT* r) { return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : 0; }
PLXAPI HRGN CreateRoundRectRgn(int l, int t, int r, int b, int ew, int eh) { return NewRegion(RoundRectRegion(l, t, r, b, ew, eh)); }

PLXAPI HRGN CreatePolyPolygonRgn(const POINT* pts, const int* counts, int polys, int mode) {
  if (!pts || !counts || polys <= 0) return 0;
  std::vector<std::vector<POINT>> v;
  size_t at = 0;
  for (int i = 0; i < polys; ++i) {
    if (counts[i] < 0) return 0;
    // Polygons lie one after another in pts: counts 3 and 4 make the second start at pts + 3. The
    // array must hold as many points as all counts together.
    v.emplace_back(pts + at, pts + at + counts[i]);
    at += size_t(counts[i]);
  }
  return NewRegion(PolygonRegion(v, mode));
}

PLXAPI HRGN CreatePolygonRgn(const POINT* pts, int count, int mode) { return CreatePolyPolygonRgn(pts, &count, 1, mode); }

PLXAPI int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  RegionObj *d = Rgn(dst), *ra = Rgn(a), *rb = Rgn(b);
  // The second source is needed only when the mode is not RGN_COPY.
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY || (mode != RGN_COPY && !rb)) return ERROR;
  // Combine returns a new region before the assignment, so dst may also be one of the sources.
  // Copying passes ra twice because rb may be null.
  d->rgn = Region::Combine(ra->rgn, mode == RGN_COPY ? ra->rgn : rb->rgn, mode);
  return d->rgn.Complexity();
}

PLXAPI void SetRectRgn(HRGN h, int l, int t, int r, int b) {
  if (RegionObj* o = Rgn(h)) o->rgn = Region::FromRect(l, t, r, b);
}

PLXAPI int OffsetRgn(HRGN h, int dx, int dy) {
  RegionObj* o = Rgn(h);
  if (!o) return ERROR;
  o->rgn.Offset(dx, dy);
  return o->rgn.Complexity();
}

PLXAPI BOOL EqualRgn(HRGN a, HRGN b) {
  RegionObj *ra = Rgn(a), *rb = Rgn(b);
  return ra && rb && ra->rgn == rb->rgn;
}

PLXAPI int GetRgnBox(HRGN h, RECT* box) {
  RegionObj* o = Rgn(h);
  if (!o || !box) return ERROR;
  *box = o->rgn.Box();
  return o->rgn.Complexity();
}

PLXAPI BOOL PtInRegion(HRGN h, int x, int y) {
  RegionObj* o = Rgn(h);
  return o && o->rgn.Contains(x, y);
}

PLXAPI BOOL RectInRegion(HRGN h, const RECT* r) {
  RegionObj* o = Rgn(h);
  if (!o || !r) return FALSE;
  // Puts the corners in order, since IntersectsRect expects left before right and top before
  // bottom.
  RECT n{std::min(r->left, r->right), std::min(r->top, r->bottom), std::max(r->left, r->right), std::max(r->top, r->bottom)};
  return o->rgn.IntersectsRect(n);
}

static void PaintRegion(DC* dc, const Region& logical, const Source& src, int rop2) {
  Region d = LogicalToDevice(dc, logical);
  // The DC's origin is in surface pixels, so it is added after the mapping and is not scaled.
  d.Offset(dc->originX, dc->originY);
  for (const RECT& r : d.Rects()) PaintMask(dc, RectMask(dc, r), src, rop2);
}

PLXAPI BOOL FillRgn(HDC hdc, HRGN h, HBRUSH brush) {
  DC* dc = GetDC_(hdc);
  RegionObj* o = Rgn(h);
  if (!dc || !o) return FALSE;
  GDI_TRACE(dc, "FillRgn");
  if (dc->meta) return MetaRegion(dc, META_FILLREGION, h, brush, 0, 0), TRUE;
  // A null brush paints nothing but still counts as success.
  if (!BrushIsNull(brush)) PaintRegion(dc, o->rgn, BrushSource(dc, brush), R2_COPYPEN);
  return TRUE;
}

PLXAPI BOOL PaintRgn(HDC hdc, HRGN h) {
  DC* dc = GetDC_(hdc);
  RegionObj* o = Rgn(h);
  if (!dc || !o) return FALSE;
  GDI_TRACE(dc, "PaintRgn");
  if (dc->meta) return MetaRegion(dc, META_PAINTREGION, h, 0, 0, 0), TRUE;
  // Uses the DC's own brush and raster operation, where FillRgn takes a brush and always copies.
  if (!BrushIsNull(dc->s.brush)) PaintRegion(dc, o->rgn, BrushSource(dc, dc->s.brush), dc->s.rop2);
  return TRUE;
}

PLXAPI BOOL InvertRgn(HDC hdc, HRGN h) {
  DC* dc = GetDC_(hdc);
  RegionObj* o = Rgn(h);
  if (!dc || !o) return FALSE;
  GDI_TRACE(dc, "InvertRgn");
  if (dc->meta) return MetaRegion(dc, META_INVERTREGION, h, 0, 0, 0), TRUE;
  // R2_NOT inverts the destination whatever the source is; the colour only fills the argument.
  Source white;
  white.color = 0xFFFFFF;
  PaintRegion(dc, o->rgn, white, R2_NOT);
  return TRUE;
}

// The frame is the part of the region within (w, h) of its outside.
PLXAPI BOOL FrameRgn(HDC hdc, HRGN h, HBRUSH brush, int w, int hgt) {
  DC* dc = GetDC_(hdc);
  RegionObj* o = Rgn(h);
  if (!dc || !o || w <= 0 || hgt <= 0) return FALSE;
  GDI_TRACE(dc, "FrameRgn %d %d", w, hgt);
  if (dc->meta) return MetaRegion(dc, META_FRAMEREGION, h, brush, w, hgt), TRUE;
  // Interior: points whose neighbours (dx within w, dy within hgt) are all inside.
  Region inner = o->rgn;
  // Each step keeps the points that are also in a shifted copy. With w = 2, a span 0..10 meets
  // -2..8 and 2..12 and shrinks to 2..8, leaving a frame two units wide on either side. The shifts
  // are logical units, as mapping comes later.
  for (int dx : {-w, w}) {
    Region s = o->rgn;
    s.Offset(dx, 0);
    inner = Region::Combine(inner, s, RGN_AND);
  }
  for (int dy : {-hgt, hgt}) {
    Region s = o->rgn;
    s.Offset(0, dy);
    inner = Region::Combine(inner, s, RGN_AND);
  }
  // In a region too thin to have an interior, inner is empty and the whole region becomes the
  // frame.
  Region frame = Region::Combine(o->rgn, inner, RGN_DIFF);
  if (!BrushIsNull(brush)) PaintRegion(dc, frame, BrushSource(dc, brush), R2_COPYPEN);
  return TRUE;
}

// ---- Clipping -------------------------------------------------------------------------------
static int ClipResult(const DC* dc) { return EffectiveClip(dc).Complexity(); }

PLXAPI int SelectClipRgn(HDC hdc, HRGN h) {
  DC* dc = GetDC_(hdc);
  if (!dc) return ERROR;
  GDI_TRACE(dc, "SelectClipRgn %s", h ? "rgn" : "0");
  // Recording does not end the call: the DC's own clip must follow as well.
  if (dc->meta) MetaSelectClip(dc, h);
  if (!h) {
    dc->s.clip.reset();
    return SIMPLEREGION;
  }
  RegionObj* o = Rgn(h);
  if (!o) return ERROR;
  // The clip is a copy in device units, so changing or deleting the region later does not affect
  // it.
  dc->s.clip = o->rgn;
  return o->rgn.Complexity();
}

// Gives Combine an operand when no clip is set, so a first exclusion cuts a hole in a huge
// rectangle.
static Region CurrentClip(const DC* dc) {
  return dc->s.clip ? *dc->s.clip : Region::FromRect(-kHuge, -kHuge, kHuge, kHuge);
}

PLXAPI int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  DC* dc = GetDC_(hdc);
  if (!dc) return ERROR;
  GDI_TRACE(dc, "IntersectClipRect %d %d %d %d", l, t, r, b);
  // Metafile records store their parameters last to first.
  if (dc->meta) MetaRec(dc, META_INTERSECTCLIPRECT, {b, r, t, l});
  RECT d = LpRectToDp(dc, RECT{l, t, r, b});
  dc->s.clip = Region::Combine(CurrentClip(dc), Region::FromRect(d.left, d.top, d.right, d.bottom), RGN_AND);
  return ClipResult(dc);
}

PLXAPI int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  DC* dc = GetDC_(hdc);
  if (!dc) return ERROR;
  GDI_TRACE(dc, "ExcludeClipRect %d %d %d %d", l, t, r, b);
  if (dc->meta) MetaRec(dc, META_EXCLUDECLIPRECT, {b, r, t, l});
  RECT d = LpRectToDp(dc, RECT{l, t, r, b});
  dc->s.clip = Region::Combine(CurrentClip(dc), Region::FromRect(d.left, d.top, d.right, d.bottom), RGN_DIFF);
  return ClipResult(dc);
}

PLXAPI int OffsetClipRgn(HDC hdc, int x, int y) {
  DC* dc = GetDC_(hdc);
  if (!dc) return ERROR;
  GDI_TRACE(dc, "OffsetClipRgn %d %d", x, y);
  if (dc->meta) MetaRec(dc, META_OFFSETCLIPRGN, {y, x});
  if (dc->s.clip) {
    // Subtracting the mapped origin leaves only the scaled distance: at scale 2 with offset 10, 0
    // maps to 10 and 3 to 16, a shift of 6.
    POINT a = LpToDp(dc, 0, 0), b = LpToDp(dc, x, y);
    dc->s.clip->Offset(b.x - a.x, b.y - a.y);
  }
  return ClipResult(dc);
}

PLXAPI int GetClipBox(HDC hdc, RECT* box) {
  DC* dc = GetDC_(hdc);
  if (!dc || !box) return ERROR;
  Region c = EffectiveClip(dc);
  RECT r = c.Box();
  // The effective clip includes the DC's origin, which must come off before mapping back to
  // logical units.
  POINT a = DpToLp(dc, r.left - dc->originX, r.top - dc->originY);
  POINT b = DpToLp(dc, r.right - dc->originX, r.bottom - dc->originY);
  *box = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return c.Complexity();
}

PLXAPI BOOL PtVisible(HDC hdc, int x, int y) {
  DC* dc = GetDC_(hdc);
  if (!dc) return FALSE;
  POINT d = LpToDp(dc, x, y);
  return EffectiveClip(dc).Contains(d.x + dc->originX, d.y + dc->originY);
}

PLXAPI BOOL RectVisible(HDC hdc, const RECT* r) {
  DC* dc = GetDC_(hdc);
  if (!dc || !r) return FALSE;
  return EffectiveClip(dc).IntersectsRect(SurfaceRect(dc, *r));
}
