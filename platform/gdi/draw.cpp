// Lines and shapes, drawn aliased as GDI draws them: the outline and the interior become
// coverage masks (thin pens by Bresenham steps with their dash style, wide pens stroked by
// cairo), the interior loses the outline's pixels, and each is applied with the DC's ROP2.
#include <algorithm>
#include <cmath>

#include "gdi/gdiobj.h"
#include "gdi/metafile.h"

namespace plx::gdi {

namespace {

// The selected pen in device terms. The defaults describe no pen at all, with thin still true, so
// a null pen passes the "thin and not styled" tests and its callers must check null as well.
struct PenInfo {
  bool null = true;
  bool thin = true;
  double width = 1;
  int style = PS_SOLID;
  // Dashed or dotted thin pens follow a curve's flattened path so the style runs along it.
  bool Styled() const { return !null && thin && style >= PS_DASH && style <= PS_DASHDOTDOT; }
};

// A missing pen and PS_NULL both leave by the early return with the defaults, so callers only test
// null.
PenInfo GetPen(const DC* dc) {
  PenInfo p;
  Pen* pen = Get<Pen>(dc->s.pen, OBJ_PEN);
  if (!pen || pen->lp.lopnStyle == PS_NULL) return p;
  p.null = false;
  p.style = pen->lp.lopnStyle;
  // Width 0 skips scaling and means one pixel. A scaled width of 0.3 is raised to 1 and 1.4 rounds
  // to 1, both thin, while 1.6 rounds to 2 and becomes a wide, stroked pen.
  double w = pen->lp.lopnWidth.x ? ScaleX(dc, pen->lp.lopnWidth.x) : 1;
  p.width = std::max(1.0, std::round(w));
  p.thin = p.width <= 1;
  // Styles apply to thin pens only; a wide styled pen draws solid, as on Win16.
  if (!p.thin && p.style != PS_INSIDEFRAME) p.style = PS_SOLID;
  return p;
}

// On/off run lengths of the cosmetic styles.
const std::vector<int>& StylePattern(int style) {
  static const std::vector<int> kSolid{}, kDash{18, 6}, kDot{3, 3}, kDashDot{9, 6, 3, 6}, kDashDotDot{9, 3, 3, 3, 3, 3};
  switch (style) {
    case PS_DASH: return kDash;
    case PS_DOT: return kDot;
    case PS_DASHDOT: return kDashDot;
    case PS_DASHDOTDOT: return kDashDotDot;
    default: return kSolid;
  }
}

// The outline of a thin pen: pixels where the pen draws, and the style gaps.
struct Outline {
  // Both masks get the same bounds in Init, so one index addresses the same pixel in each;
  // PaintFigure relies on that.
  Mask on, gap;
  // Counts pixels along the whole outline and carries over from one Line call to the next, so
  // dashes run on around corners instead of restarting at each vertex.
  int stylePos = 0;
  const std::vector<int>* pattern = nullptr;
  int period = 0;

  // Must run before Line or Plot. A solid pattern leaves period at 0, which IsOn takes as always
  // on and PaintFigure as having no gaps to paint.
  void Init(int style, const RECT& box) {
    on = NewMask(box.left, box.top, box.right, box.bottom);
    gap = NewMask(box.left, box.top, box.right, box.bottom);
    pattern = &StylePattern(style);
    period = 0;
    for (int n : *pattern) period += n;
  }
  // Walks the runs until the position falls into one; even runs are on. For dash-dot {9, 6, 3, 6},
  // position 16 leaves 7 after the first run and 1 after the second, so it lands in run 2 and is
  // drawn; position 10 lands in run 1, a gap.
  bool IsOn(int pos) const {
    if (!period) return true;
    int p = pos % period;
    for (size_t i = 0; i < pattern->size(); ++i) {
      if (p < (*pattern)[i]) return (i % 2) == 0;
      p -= (*pattern)[i];
    }
    return true;
  }
  void Plot(int x, int y) {
    if (IsOn(stylePos)) on.Set(x, y);
    else gap.Set(x, y);
    // Advances in gaps too; otherwise the style would never leave its first gap.
    ++stylePos;
  }
  // Bresenham from a to b, the end point excluded.
  void Line(POINT a, POINT b) {
    // The number of steps equals the longer axis distance. It is taken in 64 bits because the
    // difference of two int coordinates can overflow an int.
    long long n = std::max(std::llabs(1LL * b.x - a.x), std::llabs(1LL * b.y - a.y));
    if (n > 4LL * (on.w + on.h) + 64) {
      // A line much longer than the mask (huge coordinates): step only through the part that
      // crosses it, keeping the style phase.
      double t0 = 0, t1 = 1;
      const double ax = a.x, ay = a.y, ddx = double(b.x) - a.x, ddy = double(b.y) - a.y;
      // One step of parametric (Liang-Barsky) clipping, with p the speed towards an edge and q the
      // distance to it. Entering edges raise t0, leaving edges lower t1, and a parallel line
      // passes only if it is on the inner side. False means nothing of the line is left.
      auto clip = [&](double p, double q) {
        if (p == 0) return q >= 0;
        double t = q / p;
        if (p < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        return t0 <= t1;
      };
      // The window is two pixels larger than the mask on each side, so rounding the cut ends takes
      // place outside the mask.
      const double x0 = on.x0 - 2, y0 = on.y0 - 2, x1 = on.x0 + on.w + 2, y1 = on.y0 + on.h + 2;
      if (!clip(-ddx, ax - x0) || !clip(ddx, x1 - ax) || !clip(-ddy, ay - y0) || !clip(ddy, y1 - ay)) {
        // A line that misses the mask still uses up its share of the pattern. Reducing n by the
        // period first keeps the phase and makes the value fit an int.
        stylePos += int(n % (period ? period : 1));
        return;
      }
      // Skips the style positions before the entry point. With a dash period of 24, n = 10000 and
      // t0 = 0.1, 1000 pixels are skipped and the phase moves by 1000 % 24 = 16.
      stylePos += int(std::llround(t0 * n) % (period ? period : 1));
      POINT c{int(std::lround(ax + t0 * ddx)), int(std::lround(ay + t0 * ddy))};
      POINT d{int(std::lround(ax + t1 * ddx)), int(std::lround(ay + t1 * ddy))};
      // The cut line is no longer than the mask's larger side plus the margin, well under the
      // threshold above, so this recurses only once.
      Line(c, d);
      // Line leaves out its end point, but a cut end is not the real end and has to be drawn. With
      // t1 still 1, d is b and stays excluded.
      if (t1 < 1) Plot(d.x, d.y);
      return;
    }
    int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    // With dy negated, one error term serves both axes. From (0, 0) to (4, 2) err starts at 2 and
    // the pixels are (0, 0), (1, 1), (2, 1) and (3, 2); the loop stops on reaching (4, 2).
    int err = dx + dy;
    int x = a.x, y = a.y;
    while (!(x == b.x && y == b.y)) {
      Plot(x, y);
      // Both tests below must use the error from before either step; when both hold, the move is
      // diagonal.
      int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  }
};

// In the same coordinates that Dev returns, with the DC origin already added.
RECT SurfaceBounds(const DC* dc) { return RECT{0, 0, dc->TargetWidth(), dc->TargetHeight()}; }

RECT Cut(RECT r, const RECT& b) {
  r.left = std::max(r.left, b.left);
  r.top = std::max(r.top, b.top);
  r.right = std::min(r.right, b.right);
  r.bottom = std::min(r.bottom, b.bottom);
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

RECT PointsBox(const std::vector<std::vector<POINT>>& polys, int grow) {
  // Starts inverted so that the first point sets every side. Without points it stays inverted, and
  // Cut then turns it into an empty box. Right and bottom are exclusive, hence the + 1 below.
  RECT r{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
  for (const auto& p : polys)
    for (const POINT& q : p) {
      r.left = std::min(r.left, q.x);
      r.top = std::min(r.top, q.y);
      r.right = std::max(r.right, q.x + 1);
      r.bottom = std::max(r.bottom, q.y + 1);
    }
  r.left -= grow;
  r.top -= grow;
  r.right += grow;
  r.bottom += grow;
  return r;
}

// Builds a path on a mask context: polygons through pixel centres.
void PolyPath(cairo_t* cr, const std::vector<std::vector<POINT>>& polys, bool close) {
  for (const auto& p : polys) {
    if (p.empty()) continue;
    // Cairo's pixel x spans x to x + 1, so the half puts the vertex on the pixel's centre.
    // FlatPath's floor undoes it.
    cairo_move_to(cr, p[0].x + 0.5, p[0].y + 0.5);
    for (size_t i = 1; i < p.size(); ++i) cairo_line_to(cr, p[i].x + 0.5, p[i].y + 0.5);
    if (close) cairo_close_path(cr);
  }
}

// Flattened subpaths of the current path, as pixel positions.
std::vector<std::vector<POINT>> FlatPath(cairo_t* cr) {
  std::vector<std::vector<POINT>> out;
  cairo_path_t* path = cairo_copy_path_flat(cr);
  // Each element is a header followed by its points, and header.length counts both, so it is the
  // distance to the next header and the first point sits at i + 1.
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t& d = path->data[i];
    auto pt = [&](int k) { return POINT{int(std::floor(path->data[i + k].point.x)), int(std::floor(path->data[i + k].point.y))}; };
    switch (d.header.type) {
      case CAIRO_PATH_MOVE_TO: out.push_back({pt(1)}); break;
      case CAIRO_PATH_LINE_TO:
        if (out.empty()) out.emplace_back();
        out.back().push_back(pt(1));
        break;
      // Repeating the first point makes the closing edge an ordinary segment for the caller. The
      // move-to that cairo adds after a close becomes a one-point subpath, which draws nothing.
      case CAIRO_PATH_CLOSE_PATH:
        if (!out.empty() && !out.back().empty()) out.back().push_back(out.back().front());
        break;
      default: break;
    }
  }
  cairo_path_destroy(path);
  return out;
}

// Fills a figure's interior less its outline's pixels, then paints the outline (and, for a
// styled thin pen in opaque mode, the gaps in the background colour).
template <typename PathFn>
void PaintFigure(DC* dc, const RECT& mb, const Outline* ol, bool closed, bool fill, int fillMode, PathFn&& path) {
  // The path is built afresh here on the fill's own context, so the callable must give the same
  // figure each time it is called.
  if (closed && fill && !BrushIsNull(dc->s.brush)) {
    Mask fm = NewMask(mb.left, mb.top, mb.right, mb.bottom);
    cairo_surface_t* ms;
    cairo_t* cr = MaskContext(fm, &ms);
    path(cr);
    cairo_set_fill_rule(cr, fillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    FinishMask(fm, cr, ms);
    // Each pixel must meet the ROP once only; under an XOR mode, brush and pen would otherwise
    // combine where they overlap. Gap pixels are removed too, so in transparent mode the gaps of a
    // styled pen show the old surface and not the brush. The shared index requires ol to have been
    // made from mb.
    if (ol)
      for (size_t i = 0; i < fm.a.size(); ++i)
        if (ol->on.a[i] || ol->gap.a[i]) fm.a[i] = 0;
    PaintMask(dc, fm, BrushSource(dc, dc->s.brush), dc->s.rop2);
  }
  if (!ol) return;
  PaintMask(dc, ol->on, PenSource(dc), dc->s.rop2);
  // Only a styled pen has a period. In transparent mode the gap pixels are left untouched.
  if (dc->s.bkMode == OPAQUE && ol->period) {
    Source bk;
    bk.color = DevicePixel(dc, dc->s.bkColor);
    PaintMask(dc, ol->gap, bk, dc->s.rop2);
  }
}

// Draws a figure: `path` builds it on a context (device coordinates on the surface),
// `closed` makes it an area filled with the brush, `box` bounds it.
template <typename PathFn>
void Figure(DC* dc, RECT box, bool closed, bool fill, PathFn&& path, PenInfo pen) {
  // A stroke reaches half its width beyond the path, so this margin is generous: a pen of width 5
  // reaches 2.5 pixels and gets 7.
  const int grow = int(std::ceil(pen.width)) + 2;
  RECT mb = Cut(RECT{box.left - grow, box.top - grow, box.right + grow, box.bottom + grow}, SurfaceBounds(dc));
  if (mb.right <= mb.left || mb.bottom <= mb.top) return;
  Outline ol;
  // Wide pens get the solid pattern, so their period is 0 and PaintFigure paints no gaps for them.
  ol.Init(pen.thin ? pen.style : PS_SOLID, mb);
  if (!pen.null) {
    cairo_surface_t* ms;
    // For a thin pen this context only builds and flattens the path; the pixels are plotted
    // straight into ol.on. Hence that branch destroys context and surface itself, while the wide
    // one strokes and hands them to FinishMask.
    cairo_t* cr = MaskContext(ol.on, &ms);
    path(cr);
    if (pen.thin) {
      // An open figure's last point is not drawn; a single point draws nothing.
      for (const auto& poly : FlatPath(cr))
        for (size_t i = 0; i + 1 < poly.size(); ++i) ol.Line(poly[i], poly[i + 1]);
      cairo_destroy(cr);
      cairo_surface_destroy(ms);
    } else {
      cairo_set_line_width(cr, pen.width);
      // Round caps and joins keep the stroke within half a width of the path; a miter at a sharp
      // corner could go past the mask's margin.
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr);
      FinishMask(ol.on, cr, ms);
    }
  }
  // Without a pen no outline is passed, so the interior keeps its border pixels.
  PaintFigure(dc, mb, pen.null ? nullptr : &ol, closed, fill, dc->s.polyFill, path);
}

// Logical point to surface pixel. The drawing helpers work on its results and do no mapping of
// their own.
POINT Dev(const DC* dc, int x, int y) {
  POINT p = LpToDp(dc, x, y);
  return POINT{p.x + dc->originX, p.y + dc->originY};
}

std::vector<POINT> DevPoints(const DC* dc, const POINT* pts, int n) {
  std::vector<POINT> v;
  // A negative count must not reach the cast, where it would become a huge size; it gives an empty
  // vector instead.
  v.reserve(size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i) v.push_back(Dev(dc, pts[i].x, pts[i].y));
  return v;
}

// Thin lines through integer points keep the end-point rule exactly: draw them step by step
// rather than through a flattened path.
void Polyline(DC* dc, const std::vector<POINT>& pts, bool closed, bool fill, int fillMode) {
  PenInfo pen = GetPen(dc);
  std::vector<std::vector<POINT>> polys{pts};
  RECT box = PointsBox(polys, 0);
  int saveFill = dc->s.polyFill;
  // Figure takes the fill mode from the DC, not from a parameter, so it is swapped in here and put
  // back at the end. A return added in between would leave the DC changed.
  dc->s.polyFill = fillMode;
  auto path = [&](cairo_t* cr) { PolyPath(cr, polys, closed); };
  if (pen.thin && !pen.null) {
    // Thin pens step between the integer points themselves.
    const int grow = 3;
    // Three pixels is the margin Figure would compute for a pen of width 1.
    RECT mb = Cut(RECT{box.left - grow, box.top - grow, box.right + grow, box.bottom + grow}, SurfaceBounds(dc));
    if (mb.right > mb.left && mb.bottom > mb.top) {
      Outline ol;
      ol.Init(pen.style, mb);
      // Each segment leaves out its end and the next one starts there, so a vertex takes up one
      // style position, not two. An open line's last point stays undrawn.
      for (size_t i = 0; i + 1 < pts.size(); ++i) ol.Line(pts[i], pts[i + 1]);
      // Ends on the first vertex, which was plotted at the start and is excluded here.
      if (closed && pts.size() > 1) ol.Line(pts.back(), pts.front());
      PaintFigure(dc, mb, &ol, closed, fill, fillMode, path);
    }
  } else {
    Figure(dc, box, closed, fill, path, pen);
  }
  dc->s.polyFill = saveFill;
}

// The ellipse inscribed in a device box, through the centres of its edge pixels.
struct EllipseBox {
  double cx, cy, rx, ry;
};
// A box from 0 to 10 gives centre 5 and radius 4.5, so the curve passes through 0.5 and 9.5. The
// inset pulls a wide pen inside the frame: width 4 gives inset 1.5 and radius 3, and half the pen
// brings the stroke back to exactly 0 and 10.
EllipseBox BoxEllipse(RECT d, double inset) {
  return EllipseBox{(d.left + d.right) / 2.0, (d.top + d.bottom) / 2.0, std::max(0.0, (d.right - d.left - 1) / 2.0 - inset),
                 std::max(0.0, (d.bottom - d.top - 1) / 2.0 - inset)};
}

void EllipsePath(cairo_t* cr, const EllipseBox& e) {
  cairo_save(cr);
  cairo_translate(cr, e.cx, e.cy);
  // A zero scale is not invertible and would put the cairo context into an error state, hence the
  // tiny minimum. The restore below leaves the path in place but drops the scale, so a later
  // stroke has even width.
  cairo_scale(cr, std::max(e.rx, 1e-3), std::max(e.ry, 1e-3));
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}

// Sorted because the corners may come in any order and the mapping may flip an axis. Figures treat
// right and bottom as exclusive.
RECT DevBox(const DC* dc, int l, int t, int r, int b) {
  POINT a = Dev(dc, l, t), c = Dev(dc, r, b);
  return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}


// Thin-pen curves: the figure's pixels are those whose centres lie inside it (computed exactly,
// so ellipses come out symmetric), the outline is the figure's pixels with a 4-neighbour outside,
// and the interior is the rest. `outlineKeep` restricts the outline (an arc's angular range).
template <typename Inside, typename Keep>
void AnalyticFigure(DC* dc, RECT box, bool fill, Inside&& inside, Keep&& outlineKeep, bool pen) {
  RECT mb = Cut(RECT{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1}, SurfaceBounds(dc));
  if (mb.right <= mb.left || mb.bottom <= mb.top) return;
  Mask f = NewMask(mb.left, mb.top, mb.right, mb.bottom), ol = f;
  // The box is tested first because `inside` may be true everywhere, as for a RoundRect with
  // square corners; the box edge then becomes the outline.
  auto in = [&](int x, int y) { return x >= box.left && y >= box.top && x < box.right && y < box.bottom && inside(x + 0.5, y + 0.5); };
  for (int y = mb.top; y < mb.bottom; ++y)
    for (int x = mb.left; x < mb.right; ++x) {
      if (!in(x, y)) continue;
      // Neighbours are tested against the figure, not the mask, so a figure cut off by the surface
      // gets no false outline along the cut.
      bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
      if (edge && pen) {
        // With a pen, edge pixels never enter the fill mask, so no pixel meets the ROP twice.
        // Without one they count as interior.
        if (outlineKeep(x + 0.5, y + 0.5)) ol.Set(x, y);
      } else {
        f.Set(x, y);
      }
    }
  if (fill && !BrushIsNull(dc->s.brush)) PaintMask(dc, f, BrushSource(dc, dc->s.brush), dc->s.rop2);
  if (pen) PaintMask(dc, ol, PenSource(dc), dc->s.rop2);
}

// Strictly inside, and both radii must be above zero; callers see to that by rejecting empty boxes
// or tiny corner radii first.
bool InEllipse(double x, double y, double cx, double cy, double rx, double ry) {
  double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy < 1.0;
}

// Whether angle t lies on the counter-clockwise (decreasing angle, y down) sweep from a1 to a2.
bool InSweep(double t, double a1, double a2) {
  // fmod keeps the sign of its first argument, so 4 pi is added to make it positive. From pi/2 to
  // 0 the span is pi/2: angle pi/4 lies pi/4 along and is in, angle pi lies 3 pi/2 along and is
  // out. Equal ends count as a full turn.
  double span = std::fmod(a1 - a2 + 4 * M_PI, 2 * M_PI);
  if (span < 1e-12) span = 2 * M_PI;
  double d = std::fmod(a1 - t + 4 * M_PI, 2 * M_PI);
  return d <= span + 1e-12;
}

enum class ArcKind { Arc, Chord, Pie };

bool DrawArc(HDC hdc, ArcKind kind, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  DC* dc = GetDC_(hdc);
  if (!dc) return false;
  GDI_TRACE(dc, "%s %d %d %d %d %d %d %d %d", kind == ArcKind::Arc ? "Arc" : kind == ArcKind::Chord ? "Chord" : "Pie",
            l, t, r, b, x1, y1, x2, y2);
  if (dc->meta) {
    // Recorded in logical units, before any mapping, with the parameters in the reverse order that
    // metafile records use.
    MetaRec(dc, kind == ArcKind::Arc ? META_ARC : kind == ArcKind::Chord ? META_CHORD : META_PIE,
            {y2, x2, y1, x1, b, r, t, l});
    return true;
  }
  RECT d = DevBox(dc, l, t, r, b);
  if (d.right - d.left < 1 || d.bottom - d.top < 1) return true;
  PenInfo pen = GetPen(dc);
  double inset = pen.style == PS_INSIDEFRAME && !pen.thin ? pen.width / 2 - 0.5 : 0;
  EllipseBox e = BoxEllipse(d, inset);
  POINT s = Dev(dc, x1, y1), f = Dev(dc, x2, y2);
  // A box one pixel wide has radius 0, and the angles below divide by it.
  double rx = std::max(e.rx, 1e-3), ry = std::max(e.ry, 1e-3);
  // Dividing by the radii gives the angle on the unit circle, which is what the scaled cairo arc
  // expects; it differs from the visible angle unless the ellipse is a circle.
  double a1 = std::atan2((s.y + 0.5 - e.cy) / ry, (s.x + 0.5 - e.cx) / rx);
  double a2 = std::atan2((f.y + 0.5 - e.cy) / ry, (f.x + 0.5 - e.cx) / rx);
  // Counter-clockwise on the output, whose y grows downwards: decreasing angles.
  if (a2 >= a1) a2 -= 2 * M_PI;
  // Start and end on the same ray draw the whole ellipse, also when rounding leaves a tiny
  // difference between the angles.
  if (std::fabs(a1 - a2) < 1e-9) a2 = a1 - 2 * M_PI;
  // Null pens take this branch too, which then paints only the interior.
  if (pen.thin && !pen.Styled()) {
    // Here the radii are half the full box, 5 for a width of 10 and not BoxEllipse's 4.5, because
    // pixel centres are tested for being inside instead of a curve being run through them.
    const double cx = (d.left + d.right) / 2.0, cy = (d.top + d.bottom) / 2.0;
    const double ex = (d.right - d.left) / 2.0, ey = (d.bottom - d.top) / 2.0;
    auto angle = [&](double x, double y) { return std::atan2((y - cy) / ey, (x - cx) / ex); };
    const double b1 = angle(s.x + 0.5, s.y + 0.5), b2 = angle(f.x + 0.5, f.y + 0.5);
    // Chord: the side of the line between the arc's ends that holds the arc's middle.
    const double sx0 = cx + ex * std::cos(b1), sy0 = cy + ey * std::sin(b1);
    const double sx1 = cx + ex * std::cos(b2), sy1 = cy + ey * std::sin(b2);
    // Half the sweep back from the start. When both ends coincide the sweep comes out as 0, and
    // the next line takes the opposite point.
    double mid = b1 - std::fmod(b1 - b2 + 4 * M_PI, 2 * M_PI) / 2;
    if (std::fabs(std::fmod(b1 - b2 + 4 * M_PI, 2 * M_PI)) < 1e-12) mid = b1 - M_PI;
    const double mx = cx + ex * std::cos(mid), my = cy + ey * std::sin(mid);
    // The sign of this cross product tells on which side of the chord a point lies; comparing it
    // with the arc's middle picks the right part for short and long sweeps alike.
    auto side = [&](double x, double y) { return (sx1 - sx0) * (y - sy0) - (sy1 - sy0) * (x - sx0); };
    const bool midSide = side(mx, my) >= 0;
    auto inside = [&](double x, double y) {
      if (!InEllipse(x, y, cx, cy, ex, ey)) return false;
      if (kind == ArcKind::Pie) return InSweep(angle(x, y), b1, b2);
      if (kind == ArcKind::Chord) return (side(x, y) >= 0) == midSide;
      return true;
    };
    // An Arc tests against the whole ellipse and then keeps only the outline within its sweep.
    // Chord and Pie need no such filter, as their straight edges come from the neighbour test.
    auto keep = [&](double x, double y) { return kind != ArcKind::Arc || InSweep(angle(x, y), b1, b2); };
    AnalyticFigure(dc, d, kind != ArcKind::Arc, inside, keep, !pen.null);
    return true;
  }
  auto path = [&](cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, e.cx, e.cy);
    cairo_scale(cr, rx, ry);
    // Starting at the centre makes cairo join it to the arc's start, and closing the path adds the
    // second radius.
    if (kind == ArcKind::Pie) cairo_move_to(cr, 0, 0);
    else cairo_new_sub_path(cr);
    cairo_arc_negative(cr, 0, 0, 1, a1, a2);
    if (kind != ArcKind::Arc) cairo_close_path(cr);
    cairo_restore(cr);
  };
  Figure(dc, d, kind != ArcKind::Arc, true, path, pen);
  return true;
}

}  // namespace

}  // namespace plx::gdi

using namespace plx::gdi;

PLXAPI BOOL MoveToEx(HDC hdc, int x, int y, POINT* prev) {
  DC* dc = GetDC_(hdc);
  if (!dc) return FALSE;
  GDI_TRACE(dc, "MoveTo %d %d", x, y);
  // The position is updated while recording as well, so prev and later queries stay right. It is
  // kept in logical units and mapped only when a line is drawn.
  if (dc->meta) MetaRec(dc, META_MOVETO, {y, x});
  if (prev) *prev = dc->s.cp;
  dc->s.cp = {x, y};
  return TRUE;
}

PLXAPI DWORD MoveTo(HDC hdc, int x, int y) {
  POINT p{0, 0};
  // Each coordinate is cut to 16 bits. A failure returns 0, the same as a previous position of (0,
  // 0).
  return MoveToEx(hdc, x, y, &p) ? DWORD(MAKELONG(p.x, p.y)) : 0;
}

PLXAPI BOOL GetCurrentPositionEx(HDC hdc, POINT* p) {
  DC* dc = GetDC_(hdc);
  if (!dc || !p) return FALSE;
  *p = dc->s.cp;
  return TRUE;
}

PLXAPI DWORD GetCurrentPosition(HDC hdc) {
  POINT p{0, 0};
  GetCurrentPositionEx(hdc, &p);
  return DWORD(MAKELONG(p.x, p.y));
}

PLXAPI BOOL LineTo(HDC hdc, int x, int y) {
  DC* dc = GetDC_(hdc);
  if (!dc) return FALSE;
  GDI_TRACE(dc, "LineTo %d %d", x, y);
  if (dc->meta) {
    MetaRec(dc, META_LINETO, {y, x});
    dc->s.cp = {x, y};
    return TRUE;
  }
  // Both points are mapped before the current position is overwritten, since it is the line's
  // start.
  std::vector<POINT> pts{Dev(dc, dc->s.cp.x, dc->s.cp.y), Dev(dc, x, y)};
  dc->s.cp = {x, y};
  Polyline(dc, pts, false, false, ALTERNATE);
  return TRUE;
}

PLXAPI BOOL Polyline(HDC hdc, const POINT* pts, int count) {
  DC* dc = GetDC_(hdc);
  if (!dc || !pts || count < 2) return FALSE;
  GDI_TRACE(dc, "Polyline %d", count);
  if (dc->meta) return MetaPoly(dc, META_POLYLINE, pts, count), TRUE;
  Polyline(dc, DevPoints(dc, pts, count), false, false, ALTERNATE);
  return TRUE;
}

PLXAPI BOOL Polygon(HDC hdc, const POINT* pts, int count) {
  DC* dc = GetDC_(hdc);
  if (!dc || !pts || count < 2) return FALSE;
  GDI_TRACE(dc, "Polygon %d", count);
  if (dc->meta) return MetaPoly(dc, META_POLYGON, pts, count), TRUE;
  // The points are already in surface pixels here; this is the helper overload that takes a DC
  // pointer. Two points are accepted and give a line drawn there and back.
  Polyline(dc, DevPoints(dc, pts, count), true, true, dc->s.polyFill);
  return TRUE;
}

PLXAPI BOOL PolyPolygon(HDC hdc, const POINT* pts, const int* counts, int polys) {
  DC* dc = GetDC_(hdc);
  if (!dc || !pts || !counts || polys <= 0) return FALSE;
  GDI_TRACE(dc, "PolyPolygon %d", polys);
  if (dc->meta) {
    // All counts are checked before anything is recorded, so a bad one leaves no record behind.
    for (int i = 0; i < polys; ++i)
      if (counts[i] < 0) return FALSE;
    MetaPolyPolygon(dc, pts, counts, polys);
    return TRUE;
  }
  std::vector<std::vector<POINT>> v;
  // Offset of the current polygon in the flat point array: with counts {3, 4} the second one
  // starts at pts + 3. An empty polygon adds nothing to fill or outline.
  size_t at = 0;
  for (int i = 0; i < polys; ++i) {
    if (counts[i] < 0) return FALSE;
    v.push_back(DevPoints(dc, pts + at, counts[i]));
    at += size_t(counts[i]);
  }
  PenInfo pen = GetPen(dc);
  RECT box = PointsBox(v, 0);
  auto path = [&](cairo_t* cr) { PolyPath(cr, v, true); };
  if (pen.thin && !pen.null) {
    // One fill for all polygons (the fill rule spans them), each outlined between its points.
    RECT mb = Cut(RECT{box.left - 3, box.top - 3, box.right + 3, box.bottom + 3}, SurfaceBounds(dc));
    if (mb.right <= mb.left || mb.bottom <= mb.top) return TRUE;
    // One outline serves all polygons, so the dash phase runs on from one to the next.
    Outline ol;
    ol.Init(pen.style, mb);
    for (const auto& p : v) {
      for (size_t i = 0; i + 1 < p.size(); ++i) ol.Line(p[i], p[i + 1]);
      if (p.size() > 1) ol.Line(p.back(), p.front());
    }
    PaintFigure(dc, mb, &ol, true, true, dc->s.polyFill, path);
  } else {
    Figure(dc, box, true, true, path, pen);
  }
  return TRUE;
}

PLXAPI void LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data) {
  if (!proc) return;
  // The points a thin line from (x1, y1) to (x2, y2) would draw, the end point excluded.
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1), sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy, x = x1, y = y1;
  // Takes the same steps as Outline::Line and should be kept in line with it. The coordinates are
  // passed on unmapped, and equal end points give no call at all.
  while (!(x == x2 && y == y2)) {
    proc(x, y, data);
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

PLXAPI BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  DC* dc = GetDC_(hdc);
  if (!dc) return FALSE;
  GDI_TRACE(dc, "Rectangle %d %d %d %d", l, t, r, b);
  if (dc->meta) return MetaRec(dc, META_RECTANGLE, {b, r, t, l}), TRUE;
  RECT d = DevBox(dc, l, t, r, b);
  if (d.right - d.left < 1 || d.bottom - d.top < 1) return TRUE;
  PenInfo pen = GetPen(dc);
  if (pen.null) {
    // Without a pen the interior reaches one pixel less to the right and bottom, as on Win16.
    if (!BrushIsNull(dc->s.brush)) {
      Mask m = RectMask(dc, RECT{d.left, d.top, d.right - 1, d.bottom - 1});
      PaintMask(dc, m, BrushSource(dc, dc->s.brush), dc->s.rop2);
    }
    return TRUE;
  }
  if (pen.thin) {
    // Right and bottom are exclusive, so a 10 by 5 box at the origin has its far corner at (9, 4).
    // A box one pixel wide collapses to a line.
    std::vector<POINT> pts{{d.left, d.top}, {d.right - 1, d.top}, {d.right - 1, d.bottom - 1}, {d.left, d.bottom - 1}};
    Polyline(dc, pts, true, true, ALTERNATE);
    return TRUE;
  }
  // An inside-frame pen of width 4 has its path 2 pixels in and covers exactly the 4 outer pixels.
  // Other wide pens are centred on the edge pixels and reach outside the box.
  double in = pen.style == PS_INSIDEFRAME ? pen.width / 2 : 0.5;
  auto path = [&](cairo_t* cr) {
    cairo_rectangle(cr, d.left + in, d.top + in, std::max(0.0, d.right - d.left - 2 * in), std::max(0.0, d.bottom - d.top - 2 * in));
  };
  Figure(dc, d, true, true, path, pen);
  return TRUE;
}

PLXAPI BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int ew, int eh) {
  DC* dc = GetDC_(hdc);
  if (!dc) return FALSE;
  GDI_TRACE(dc, "RoundRect %d %d %d %d %d %d", l, t, r, b, ew, eh);
  if (dc->meta) return MetaRec(dc, META_ROUNDRECT, {eh, ew, b, r, t, l}), TRUE;
  RECT d = DevBox(dc, l, t, r, b);
  if (d.right - d.left < 1 || d.bottom - d.top < 1) return TRUE;
  PenInfo pen = GetPen(dc);
  double in = pen.style == PS_INSIDEFRAME && !pen.thin ? pen.width / 2 : 0.5;
  if (pen.thin && !pen.Styled()) {
    // ew and eh are the full size of the corner ellipse, hence the halving; the cap at half the
    // box keeps opposite corners from overlapping.
    const double rx = std::min(ScaleX(dc, ew) / 2, (d.right - d.left) / 2.0);
    const double ry = std::min(ScaleY(dc, eh) / 2, (d.bottom - d.top) / 2.0);
    auto inside = [&](double x, double y) {
      if (rx < 0.5 || ry < 0.5) return true;
      // Moves the point to the nearest corner centre. In a box from 0 to 20 with rx 5, x = 2 gives
      // 5 and is tested against the corner ellipse, while x = 10 stays 10 and counts as inside,
      // since it lies between the corners.
      double qx = x < d.left + rx ? d.left + rx : (x > d.right - rx ? d.right - rx : x);
      double qy = y < d.top + ry ? d.top + ry : (y > d.bottom - ry ? d.bottom - ry : y);
      return InEllipse(x, y, qx, qy, rx, ry) || (qx == x && qy == y) || (qx == x) || (qy == y);
    };
    AnalyticFigure(dc, d, true, inside, [](double, double) { return true; }, !pen.null);
    return TRUE;
  }
  double x0 = d.left + in, y0 = d.top + in, x1 = d.right - in, y1 = d.bottom - in;
  double rx = std::min(ScaleX(dc, ew) / 2, (x1 - x0) / 2), ry = std::min(ScaleY(dc, eh) / 2, (y1 - y0) / 2);
  auto path = [&](cairo_t* cr) {
    if (rx < 0.5 || ry < 0.5) {
      cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
      return;
    }
    auto corner = [&](double cx, double cy, double from) {
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_scale(cr, rx, ry);
      cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
      cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    // The corners run clockwise from the top right, each a quarter turn. Cairo joins every arc to
    // the previous one with a line, which forms the straight sides, so their order matters.
    corner(x1 - rx, y0 + ry, -M_PI / 2);
    corner(x1 - rx, y1 - ry, 0);
    corner(x0 + rx, y1 - ry, M_PI / 2);
    corner(x0 + rx, y0 + ry, M_PI);
    cairo_close_path(cr);
  };
  Figure(dc, d, true, true, path, pen);
  return TRUE;
}

PLXAPI BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  DC* dc = GetDC_(hdc);
  if (!dc) return FALSE;
  GDI_TRACE(dc, "Ellipse %d %d %d %d", l, t, r, b);
  if (dc->meta) return MetaRec(dc, META_ELLIPSE, {b, r, t, l}), TRUE;
  RECT d = DevBox(dc, l, t, r, b);
  if (d.right - d.left < 1 || d.bottom - d.top < 1) return TRUE;
  PenInfo pen = GetPen(dc);
  if (pen.thin && !pen.Styled()) {
    // The ellipse fills the whole box and pixel centres are tested against it, as in DrawArc's
    // thin branch.
    const double cx = (d.left + d.right) / 2.0, cy = (d.top + d.bottom) / 2.0;
    const double ex = (d.right - d.left) / 2.0, ey = (d.bottom - d.top) / 2.0;
    AnalyticFigure(dc, d, true, [&](double x, double y) { return InEllipse(x, y, cx, cy, ex, ey); },
                   [](double, double) { return true; }, !pen.null);
    return TRUE;
  }
  // No test for thin is needed: a thin pen gets here only with a dash or dot style, never with
  // PS_INSIDEFRAME.
  double inset = pen.style == PS_INSIDEFRAME ? pen.width / 2 - 0.5 : 0;
  EllipseBox e = BoxEllipse(d, inset);
  Figure(dc, d, true, true, [&](cairo_t* cr) { EllipsePath(cr, e); }, pen);
  return TRUE;
}

PLXAPI BOOL Arc(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  return DrawArc(hdc, ArcKind::Arc, l, t, r, b, x1, y1, x2, y2);
}
PLXAPI BOOL Chord(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  return DrawArc(hdc, ArcKind::Chord, l, t, r, b, x1, y1, x2, y2);
}
PLXAPI BOOL Pie(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  return DrawArc(hdc, ArcKind::Pie, l, t, r, b, x1, y1, x2, y2);
}
