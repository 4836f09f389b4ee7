// Transforms, angles, arcs sampled degree by degree, Bezier and spline curves, shapes rewritten
// into point lists, and path figures. Integer arithmetic throughout, 64 bits where file values
// multiply.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "player.h"

namespace {

// cos(d°)·10000 truncated, d = 0 .. 90.
struct CosTable {
  // Whole degrees of the first quadrant; VectorCos and VectorSin mirror them into the others.
  // Since sin d = cos(90 - d), the same table read backwards gives sines.
  int v[91];
  CosTable() {
    for (int d = 0; d <= 90; ++d) {
      long double c = std::cos(static_cast<long double>(d) * 3.14159265358979323846264338327950288L / 180.0L);
      // Exact values (cos 60° = 0.5) must not truncate to one less.
      v[d] = static_cast<int>(c * 10000.0L + 1e-9L);
    }
    // Callers compare a cosine with 0 before dividing by it, so this entry has to be exactly 0.
    v[90] = 0;
  }
};
const CosTable kCos;

// Truncates towards zero instead of rounding as the Windows MulDiv does: 7 * 1 / 2 gives 3. The
// caller makes sure that den is not 0.
LONG MulDiv64(LONG v, LONG num, LONG den) { return static_cast<LONG>(int64_t(v) * num / den); }

POINT Pt(const BYTE* d) { return VectorPt(VectorField<POINTS>(d)); }

void PutPoints(BYTE* d, POINT p) {
  POINTS s{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)};
  std::memcpy(d, &s, sizeof s);
}

// The work buffer's header: id and data length.
void WorkHeader(VectorPlayer& p, WORD id, WORD length) {
  std::memcpy(p.work, &id, 2);
  std::memcpy(p.work + 2, &length, 2);
}

// Hands over a result too long for the work buffer: the item there has no data, and the points
// stay in list A with their kind in typeA.
void EndPointsResult(VectorPlayer& p, WORD type) {
  p.typeA = type;
  WorkHeader(p, SOVO_ENDPOINTS, 0);
  VectorTransformPoints(p, p.listA.data(), p.listA.size());
}

void RectPolygon(VectorPlayer& p, LONG l, LONG t, LONG r, LONG b) {
  p.listA = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
  EndPointsResult(p, SOPT_POLYGON);
}

void EllipseBezier(VectorPlayer& p, LONG l, LONG t, LONG r, LONG b) {
  LONG cx = (l + r) / 2, cy = (t + b) / 2;
  // The control points lie halfway between centre and edge. For l = 0 and r = 100 they are at x =
  // 25 and 75. Thirteen points make four segments, with the first point repeated to close the
  // outline.
  LONG qx1 = (l + cx) / 2, qx2 = (r + cx) / 2, qy1 = (t + cy) / 2, qy2 = (b + cy) / 2;
  p.listA = {{cx, t}, {qx1, t}, {l, qy1}, {l, cy}, {l, qy2}, {qx1, b}, {cx, b},
             {qx2, b}, {r, qy2}, {r, cy}, {r, qy1}, {qx2, t}, {cx, t}};
  EndPointsResult(p, SOPT_CLOSEDBEZIER);
}

void RoundRectBezier(VectorPlayer& p, LONG l, LONG t, LONG r, LONG b, LONG w, LONG h) {
  // Corner width and height are whole diameters, so a width of 20 rounds off 10 units at either
  // end. The outline has eight segments, four corners and four sides; a side's controls sit on its
  // ends, which VectorFlattenSegment recognises and reduces to two points.
  LONG x1 = l + w / 2, x1m = (x1 + l) / 2, x2 = r - w / 2, x2m = (x2 + r) / 2;
  LONG y1 = t + h / 2, y1m = (y1 + t) / 2, y2 = b - h / 2, y2m = (y2 + b) / 2;
  p.listA = {{x1, t},  {x1m, t}, {l, y1m}, {l, y1},  {l, y1},  {l, y2},  {l, y2},  {l, y2m}, {x1m, b},
             {x1, b},  {x1, b},  {x2, b},  {x2, b},  {x2m, b}, {r, y2m}, {r, y2},  {r, y2},  {r, y1},
             {r, y1},  {r, y1m}, {x2m, t}, {x2, t},  {x2, t},  {x1, t},  {x1, t}};
  EndPointsResult(p, SOPT_CLOSEDBEZIER);
}

// The arc item kinds by id: 0 arc, 1 chord, 2 pie, 3 reverse arc.
int ArcKind(WORD id) {
  switch (id) {
    case SOVO_CHORD:
    case SOVO_CHORDANGLES: return 1;
    case SOVO_PIE:
    case SOVO_PIEANGLES:
    case SOVO_PIEHERE: return 2;
    case SOVO_ARCREVERSE:
    case SOVO_ARCANGLESREVERSE: return 3;
    default: return 0;
  }
}

const WORD kArcIds[4] = {SOVO_ARC, SOVO_CHORD, SOVO_PIE, SOVO_ARCREVERSE};

// An arc in point form: transformed as four points, or sampled into list A.
int ArcResult(VectorPlayer& p, const SOVARC& a, int kind) {
  // A pure shift keeps the box upright, so the item can stay an arc. Otherwise the arc is sampled
  // in its own coordinates first and the samples are transformed. Within a path translationOnly is
  // off, so there an arc comes out as points.
  if (p.translationOnly) {
    WorkHeader(p, kArcIds[kind], sizeof(SOVARC));
    POINT pts[4] = {{a.rect.left, a.rect.top}, {a.rect.right, a.rect.bottom}, VectorPt(a.start), VectorPt(a.end)};
    VectorTransformPoints(p, pts, 4);
    for (int i = 0; i < 4; ++i) PutPoints(p.work + 4 + 4 * i, pts[i]);
    return 1;
  }
  RECT r{a.rect.left, a.rect.top, a.rect.right, a.rect.bottom};
  VectorArcToPoints(p, r, VectorPt(a.start), VectorPt(a.end), kind);
  WorkHeader(p, SOVO_ENDPOINTS, 0);
  VectorTransformPoints(p, p.listA.data(), p.listA.size());
  return 1;
}

// A copy of the item into the work buffer (cut to the buffer) with count fixed to what fits.
WORD CopyItem(VectorPlayer& p, const BYTE* item, WORD length) {
  size_t n = std::min<size_t>(size_t(length), LVM_WORKSIZE - 4);
  std::memcpy(p.work, item, 4 + n);
  WORD len = static_cast<WORD>(n);
  std::memcpy(p.work + 2, &len, 2);
  return len;
}

// Text of a text item: the count, cut to the bytes that follow the fixed part.
WORD TextCount(const BYTE* countAt, WORD length, WORD fixed) {
  WORD count = VectorField<WORD>(countAt);
  // The caller must have checked that length is at least fixed; a smaller length would wrap to a
  // large WORD.
  return std::min<WORD>(count, static_cast<WORD>(length - fixed));
}

void TextResult(VectorPlayer& p, POINT at, WORD align, const BYTE* text, WORD count) {
  // The text is cut to what the work buffer holds beside the header and the fixed part.
  count = std::min<WORD>(count, LVM_WORKSIZE - 4 - sizeof(SOVTEXT));
  VectorTransformPoints(p, &at, 1);
  SOVTEXT t{{static_cast<int16_t>(at.x), static_cast<int16_t>(at.y)}, align, count};
  WorkHeader(p, SOVO_TEXT, static_cast<WORD>(sizeof t + count));
  std::memcpy(p.work + 4, &t, sizeof t);
  std::memcpy(p.work + 4 + sizeof t, text, count);
}

// The rectangle's two corners, transformed, over the first 8 data bytes of the work buffer.
void CornersInPlace(VectorPlayer& p, const SOVRECT& r) {
  POINT pts[2] = {{r.left, r.top}, {r.right, r.bottom}};
  VectorTransformPoints(p, pts, 2);
  PutPoints(p.work + 4, pts[0]);
  PutPoints(p.work + 8, pts[1]);
}

POINT Absolute(const VectorPlayer& p, POINT q) {
  return p.relative ? POINT{p.current.x + q.x, p.current.y + q.y} : q;
}

}  // namespace

int VectorDegrees(int tenths) {
  // Tenths of a degree are dropped and the result lies in 0 to 359: 455 gives 45, and -100 gives
  // -10 and then 350.
  int d = (tenths / 10) % 360;
  return d < 0 ? d + 360 : d;
}

int VectorCos(int tenths) {
  // The angle is folded into the table's quadrant and the sign added: 1200 is 120 degrees and
  // gives -v[60] = -5000.
  int d = VectorDegrees(tenths);
  if (d <= 90) return kCos.v[d];
  if (d <= 180) return -kCos.v[180 - d];
  if (d <= 270) return -kCos.v[d - 180];
  return kCos.v[360 - d];
}

int VectorSin(int tenths) {
  int d = VectorDegrees(tenths);
  if (d <= 90) return kCos.v[90 - d];
  if (d <= 180) return kCos.v[d - 90];
  if (d <= 270) return -kCos.v[270 - d];
  return -kCos.v[d - 270];
}

// The flags are derived from both transform lists and from pathDepth, so they must be computed
// again after a change to either. A stale translationOnly would make VectorApplyTransforms skip
// scaling and rotation.
void VectorRecomputeFlags(VectorPlayer& p) {
  bool active = false, tonly = true, parallel = true;
  int rotation = 0;
  for (const auto* list : {&p.itemList, &p.stack})
    for (const auto& set : *list)
      for (const SOVTRANSFORM& t : set) {
        if (!(t.flags & SOVT_IDENTITY)) active = true;
        if (t.flags > 0x0F) tonly = false;
        if (t.flags >= 0x40) parallel = false;
        // Angles add up over all sets and are reduced to one turn afterwards, also from a negative
        // sum. VectorConvertItem adds the result to a font's escapement.
        if (t.flags & SOVT_ROTATE) rotation += t.angle;
      }
  p.active = active;
  p.translationOnly = tonly && p.pathDepth == 0;
  p.axisParallel = parallel && p.pathDepth == 0;
  rotation %= SOV_FULLTURN;
  p.rotation = rotation < 0 ? rotation + SOV_FULLTURN : rotation;
}

void VectorPushTransforms(VectorPlayer& p, std::vector<std::vector<SOVTRANSFORM>>& list, size_t count,
                          const BYTE* entries) {
  std::vector<SOVTRANSFORM> set(count);
  if (count) std::memcpy(set.data(), entries, count * sizeof(SOVTRANSFORM));
  for (SOVTRANSFORM& t : set) {
    if (t.flags & SOVT_ROTATE) {
      // A rotation is turned into matrix terms over 10000, so applying it needs no trigonometry.
      // With sx and sy 1, a turn of 900 gives c = 0 and s = 10000, and a point 10 to the right of
      // the reference moves to 10 above it (dy = -10).
      int c = VectorCos(t.angle), s = VectorSin(t.angle);
      t.xFromXNum = static_cast<int16_t>(c * p.sx);
      t.yFromYNum = static_cast<int16_t>(c * p.sx);
      t.xFromYNum = static_cast<int16_t>(s * p.sy);
      t.yFromXNum = static_cast<int16_t>(-s * p.sy);
      t.xFromXDen = t.yFromYDen = t.xFromYDen = t.yFromXDen = 10000;
      // Marks the entry as more than a shift, which is what VectorRecomputeFlags looks for with
      // 0x0F and 0x40.
      t.flags |= 0xF0;
    }
    // Parts an entry does not declare get neutral values whatever the file held there, so
    // VectorApplyTransforms can use one formula without looking at the flags.
    if (!(t.flags & SOVT_XOFFSET)) t.xOffset = 0;
    if (!(t.flags & SOVT_YOFFSET)) t.yOffset = 0;
    if (!(t.flags & SOVT_XSCALE)) t.xFromXNum = t.xFromXDen = 1;
    if (!(t.flags & SOVT_YSCALE)) t.yFromYNum = t.yFromYDen = 1;
    if (!(t.flags & SOVT_XFROMY)) t.xFromYNum = 0, t.xFromYDen = 1;
    if (!(t.flags & SOVT_YFROMX)) t.yFromXNum = 0, t.yFromXDen = 1;
  }
  list.push_back(std::move(set));
}

void VectorPopTransforms(std::vector<std::vector<SOVTRANSFORM>>& list) {
  if (!list.empty()) list.pop_back();
}

void VectorApplyTransforms(const VectorPlayer& p, const std::vector<std::vector<SOVTRANSFORM>>& list, POINT* pts,
                           size_t count) {
  // The set pushed last is applied first, while the transforms inside a set run in stored order.
  // Swapping either order changes the result as soon as scales or rotations are mixed with shifts.
  for (auto set = list.rbegin(); set != list.rend(); ++set)
    for (const SOVTRANSFORM& t : *set) {
      if (p.translationOnly) {
        for (size_t i = 0; i < count; ++i) pts[i].x += t.xOffset, pts[i].y += t.yOffset;
        continue;
      }
      // A zero denominator drops the entire transform, its offset included.
      if (!t.xFromXDen || !t.yFromYDen || !t.xFromYDen || !t.yFromXDen) continue;
      for (size_t i = 0; i < count; ++i) {
        // Both distances are taken before x is overwritten, because the new y depends on the old
        // x. With refX 100, scale 3/2 and no offset, x = 140 becomes 100 + 40 * 3 / 2 = 160.
        LONG dx = pts[i].x - t.refX, dy = pts[i].y - t.refY;
        pts[i].x = t.refX + t.xOffset + MulDiv64(dx, t.xFromXNum, t.xFromXDen) + MulDiv64(dy, t.xFromYNum, t.xFromYDen);
        pts[i].y = t.refY + t.yOffset + MulDiv64(dx, t.yFromXNum, t.yFromXDen) + MulDiv64(dy, t.yFromYNum, t.yFromYDen);
      }
    }
}

void VectorTransformPoints(const VectorPlayer& p, POINT* pts, size_t count) {
  // The item's own transforms come first, then those on the stack around it.
  VectorApplyTransforms(p, p.itemList, pts, count);
  VectorApplyTransforms(p, p.stack, pts, count);
}

// Gives the direction from c to q in tenths, counter-clockwise from the positive x axis, always in
// whole degrees. The search takes the first degree whose tangent reaches |dy| / |dx|, so it rounds
// up within the quadrant: dx 10 and dy 1 (5.7 degrees) give 60. With dx 0 no degree below 90 fits
// and the preset 90 stands; two equal points give 0.
int VectorAngleOf(int16_t sx, int16_t sy, POINT c, POINT q) {
  int64_t dx = int64_t(q.x - c.x) * sx, dy = int64_t(c.y - q.y) * sy;
  int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  int a = 90;
  // sin a·|dx| / cos a ≥ |dy|, without the division.
  for (int d = 0; d < 90; ++d)
    if (int64_t(kCos.v[90 - d]) * ax >= ay * kCos.v[d]) {
      a = d;
      break;
    }
  a *= 10;
  if (dx >= 0 && dy >= 0) return a;
  if (dx < 0 && dy >= 0) return 1800 - a;
  if (dx < 0) return 1800 + a;
  return a == 0 ? 0 : 3600 - a;
}

LONG VectorRadiusOf(int16_t sx, int16_t sy, POINT c, POINT q) {
  int a = VectorAngleOf(sx, sy, c, q);
  int64_t dx = q.x - c.x, dy = q.y - c.y;
  int64_t r;
  // Uses the larger of the two distances, so the divisor is not a sine or cosine near 0. The
  // result is approximate because the angle is in whole degrees: a point 30 right and 40 up gives
  // 540, and 400000 / 8090 = 49, not 50.
  if ((a > 450 && a < 1350) || (a > 2250 && a < 3150)) {
    int s = VectorSin(a);
    r = s ? dy * 10000 / s : dy;
  } else {
    int co = VectorCos(a);
    r = co ? dx * 10000 / co : dx;
  }
  r = r < 0 ? -r : r;
  return static_cast<LONG>(std::min<int64_t>(r, 0x7FFFFFFF));
}

POINT VectorEllipsePoint(const SOVRECT& r, int angle) {
  LONG cx = (LONG(r.left) + r.right) / 2, cy = (LONG(r.top) + r.bottom) / 2;
  // The radii keep their sign. On a y-up page bottom is less than cy, ry is negative, and angle
  // 900 still gives the top of the rectangle.
  LONG rx = r.right - cx, ry = r.bottom - cy;
  return POINT{cx + LONG(int64_t(VectorCos(angle)) * rx / 10000), cy - LONG(int64_t(VectorSin(angle)) * ry / 10000)};
}

void VectorArcToPoints(VectorPlayer& p, const RECT& r, POINT start, POINT end, int kind) {
  const int16_t sx = p.sx, sy = p.sy;
  LONG cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  LONG rx = (cx - r.left) * sx, ry = (cy - r.top) * sy;
  POINT c{cx, cy};
  int sa = VectorAngleOf(sx, sy, c, start), ea = VectorAngleOf(sx, sy, c, end);
  // Directions in the drawing's own axes (y up on the output).
  int64_t su = int64_t(start.x - cx) * sx, sv = int64_t(cy - start.y) * sy;
  int64_t eu = int64_t(end.x - cx) * sx, ev = int64_t(cy - end.y) * sy;
  p.listA.clear();
  p.listA.reserve(365);
  const bool reverse = kind == 3;
  int sq = sa / 900, eq = ea / 900;
  // Counts the quadrants visited, both ends included. From 300 to 1000 forwards that is 1 - 0 + 1
  // = 2; from 1000 to 300 it is 0 + 5 - 1 = 4, through 1, 2, 3 and 0. Equal angles give 5, which
  // goes all the way round.
  int quadrants = reverse ? (ea < sa ? sq + 1 - eq : sq + 5 - eq) : (sa < ea ? eq - sq + 1 : eq + 5 - sq);
  bool started = false;
  for (int qi = 0; qi < quadrants; ++qi) {
    int q = reverse ? ((sq - qi) % 4 + 4) % 4 : (sq + qi) % 4;
    bool last = qi == quadrants - 1;
    for (int k = 0; k < 90; ++k) {
      int deg = q * 90 + (reverse ? 89 - k : k);
      int t = deg * 10;
      LONG x = cx + LONG(int64_t(VectorCos(t)) * rx / 10000) * sx;
      LONG y = cy - sy * LONG(int64_t(VectorSin(t)) * ry / 10000);
      int64_t u = int64_t(x - cx) * sx, v = int64_t(cy - y) * sy;
      if (!started) {
        // The cross product is positive when the sample lies counter-clockwise of the start
        // direction, so samples before the start are skipped. A forward arc begins with the first
        // sample at or past the start, a reverse one likewise in its own sense.
        int64_t cross = su * v - sv * u;
        if (reverse ? cross > 0 : cross < 0) continue;
        started = true;
      }
      p.listA.push_back({x, y});
      // The end is looked for in the last quadrant alone, since a full turn also passes it in the
      // first. The sample that reaches the end is kept, and then the loop stops.
      if (last) {
        int64_t cross = eu * v - ev * u;
        if (reverse ? cross <= 0 : cross >= 0) break;
      }
    }
  }
  // A chord returns straight to its first sample; a pie goes through the centre. Plain arcs stay
  // open.
  if (kind == 1 && !p.listA.empty()) {
    p.listA.push_back(p.listA.front());
  } else if (kind == 2 && !p.listA.empty()) {
    POINT first = p.listA.front();
    p.listA.push_back(c);
    p.listA.push_back(first);
  }
  p.typeA = (kind == 1 || kind == 2) ? SOPT_POLYGON : SOPT_POLYLINE;
}

void VectorFlattenSegment(const POINT* s, std::vector<POINT>& out) {
  // Controls lying on the ends mean a straight line, for which two points do instead of sixteen.
  if (s[0].x == s[1].x && s[0].y == s[1].y && s[2].x == s[3].x && s[2].y == s[3].y) {
    out.push_back(s[0]);
    out.push_back(s[3]);
    return;
  }
  const int64_t n = 15, n3 = n * n * n;
  // Sixteen points at steps of 1/15. The cubic is summed in whole numbers and divided once by
  // 3375, so both ends come out exactly: l = 0 gives 3375 * a / 3375 = a.
  for (int64_t l = 0; l <= n; ++l) {
    int64_t m = n - l;
    auto f = [&](int64_t a, int64_t b, int64_t c, int64_t d) {
      return static_cast<LONG>((m * m * m * a + 3 * l * m * (m * b + l * c) + l * l * l * d) / n3);
    };
    out.push_back({f(s[0].x, s[1].x, s[2].x, s[3].x), f(s[0].y, s[1].y, s[2].y, s[3].y)});
  }
}

void VectorSplineToBezier(std::vector<POINT>& pts) {
  const size_t n = pts.size();
  if (n < 2) {
    pts.clear();
    return;
  }
  if (n == 2) {
    // Two points make a straight line: one segment whose controls sit on its ends.
    pts = {pts[0], pts[0], pts[1], pts[1]};
    return;
  }
  // Every third point is a point of the spline, with two controls between neighbours: 4 points
  // become 10.
  std::vector<POINT> out(3 * n - 2);
  for (size_t k = 0; k < n; ++k) out[3 * k] = pts[k];
  // An end has a neighbour on one side only, so its slope is taken from three points. For x = 0,
  // 30, 60 this is 0 - (0 - 120 + 60) / 6 = 10, a third of the way to the next point.
  auto end = [](POINT a, POINT b, POINT c) {
    return POINT{a.x - int16_t((3 * a.x - 4 * b.x + c.x) / 6), a.y - int16_t((3 * a.y - 4 * b.y + c.y) / 6)};
  };
  out[1] = end(pts[0], pts[1], pts[2]);
  out[3 * (n - 1) - 1] = end(pts[n - 1], pts[n - 2], pts[n - 3]);
  for (size_t k = 1; k + 1 < n; ++k) {
    // The two controls around an inner point lie opposite each other at equal distance, so the
    // curve passes without a corner. For x = 0, 30, 60 they are at 20 and 40.
    LONG mx = (pts[k + 1].x - pts[k - 1].x) / 6, my = (pts[k + 1].y - pts[k - 1].y) / 6;
    out[3 * k - 1] = {pts[k].x - mx, pts[k].y - my};
    out[3 * k + 1] = {pts[k].x + mx, pts[k].y + my};
  }
  pts = std::move(out);
}

// With draw false no DC is needed, and a curve's points are left in list B for VectorAddToPath.
// Splines are rewritten in list A itself, so the list no longer holds the spline's points
// afterwards.
void VectorDrawPoints(HDC dc, VectorPlayer& p, WORD type, bool draw) {
  std::vector<POINT>& a = p.listA;
  const int count = static_cast<int>(a.size());
  switch (type) {
    case SOPT_POLYLINE:
    case SOPT_RELPOLYLINE:
      if (draw && count > 0) Polyline(dc, a.data(), count);
      return;
    case SOPT_POLYGON:
    case SOPT_RELPOLYGON:
      if (draw && count > 0) Polygon(dc, a.data(), count);
      return;
    case SOPT_SPLINE:
    case SOPT_CLOSEDSPLINE:
      VectorSplineToBezier(a);
      VectorDrawPoints(dc, p, type == SOPT_SPLINE ? SOPT_BEZIER : SOPT_CLOSEDBEZIER, draw);
      return;
    case SOPT_BEZIER:
    case SOPT_CLOSEDBEZIER: {
      p.listB.clear();
      const int n = static_cast<int>(a.size());
      // Neighbouring segments share an end point, hence the step of 3. Points that do not complete
      // a segment are ignored: 9 points give two segments and leave the last two out.
      for (int i = 0; i + 3 < n; i += 3) {
        size_t before = p.listB.size();
        VectorFlattenSegment(&a[size_t(i)], p.listB);
        // An open curve can be drawn piece by piece, and list B is emptied in between. A closed
        // one needs its whole outline for Polygon, and a path needs all the points as well.
        if (type == SOPT_BEZIER && draw) {
          Polyline(dc, p.listB.data() + before, int(p.listB.size() - before));
          p.listB.clear();
        }
      }
      if (type == SOPT_CLOSEDBEZIER && !p.listB.empty()) {
        POINT f = p.listB.front(), l = p.listB.back();
        if (f.x != l.x || f.y != l.y) p.listB.push_back(f);
        if (draw) Polygon(dc, p.listB.data(), int(p.listB.size()));
      }
      return;
    }
    default: return;
  }
}

bool VectorArcSweepForm(const VectorPlayer& p, POINT centre, int sweep, SOVARC* out) {
  POINT start = p.current;
  int sa = VectorAngleOf(p.sx, p.sy, centre, start);
  // Worked case with sx and sy 1, centre 0,0, start 100,0 and sweep 900: the start angle is 0, the
  // end angle 900, the radius 100, and the end point 0,-100, a quarter turn upwards.
  int ea = (sa + sweep) % SOV_FULLTURN;
  if (ea < 0) ea += SOV_FULLTURN;
  int c = VectorCos(sa);
  int64_t dx = start.x - centre.x;
  // A start straight above or below the centre: its distance is all in y.
  int64_t r = c ? dx * 10000 / c : int64_t(start.y) - centre.y;
  // The radius is limited to 32767, the largest value a 16-bit coordinate can hold.
  r = std::min<int64_t>(r < 0 ? -r : r, 0x7FFF);
  LONG rx = LONG(r) * p.sx, ry = LONG(r) * p.sy;
  out->rect = {int16_t(centre.x - rx), int16_t(centre.y - ry), int16_t(centre.x + rx), int16_t(centre.y + ry)};
  out->start = {int16_t(start.x), int16_t(start.y)};
  out->end = {int16_t(centre.x + LONG(int64_t(VectorCos(ea)) * r / 10000) * p.sx),
              int16_t(centre.y - p.sy * LONG(int64_t(VectorSin(ea)) * r / 10000))};
  // A negative sweep turns clockwise: the short way from the start, not round the other side.
  return sweep < 0;
}

bool VectorPieHereForm(const VectorPlayer& p, const SOVPIEHERE& d, SOVARC* out) {
  POINT c = p.current;
  out->rect = {int16_t(c.x - d.rx * p.sx), int16_t(c.y - d.ry * p.sy), int16_t(c.x + d.rx * p.sx),
               int16_t(c.y + d.ry * p.sy)};
  int ea = (int(d.startAngle) + d.sweep) % SOV_FULLTURN;
  if (ea < 0) ea += SOV_FULLTURN;
  // The points lie on the ellipse at the given angles, y taken against sy so that angles turn
  // counter-clockwise as seen on either kind of page.
  auto at = [&](int a) {
    return POINTS{int16_t(c.x + LONG(int64_t(VectorCos(a)) * d.rx / 10000) * p.sx),
                  int16_t(c.y - p.sy * LONG(int64_t(VectorSin(a)) * d.ry / 10000))};
  };
  out->start = at(d.startAngle);
  out->end = at(ea);
  // A negative sweep is the same wedge drawn counter-clockwise from its end.
  if (d.sweep < 0) std::swap(out->start, out->end);
  return true;
}

int VectorArc3Form(const VectorPlayer& p, POINT t, POINT e, SOVARC* out) {
  POINT s = p.current;
  // On coordinates divided by 10, in 64 bits: 32-bit determinants overflow from a few thousand units.
  int64_t x1 = s.x / 10, y1 = s.y / 10, x2 = t.x / 10, y2 = t.y / 10, x3 = e.x / 10, y3 = e.y / 10;
  // The determinant is 0 when the three points lie on one line or two of them coincide; there is
  // no circle then, and 0 is returned with *out untouched.
  int64_t d = 2 * (x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2));
  if (d == 0) return 0;
  int64_t q1 = x1 * x1 + y1 * y1, q2 = x2 * x2 + y2 * y2, q3 = x3 * x3 + y3 * y3;
  // The centre of the circle through the three points, by the usual determinant formula. Worked
  // out on tenths of the coordinates, it comes back as a multiple of 10.
  int64_t ux = (q1 * (y2 - y3) + q2 * (y3 - y1) + q3 * (y1 - y2)) / d;
  int64_t uy = (q1 * (x3 - x2) + q2 * (x1 - x3) + q3 * (x2 - x1)) / d;
  POINT c{LONG(ux * 10), LONG(uy * 10)};
  LONG r = std::min<LONG>(VectorRadiusOf(p.sx, p.sy, c, s), 0x7FFF);
  out->rect = {int16_t(c.x - r * p.sx), int16_t(c.y - r * p.sy), int16_t(c.x + r * p.sx), int16_t(c.y + r * p.sy)};
  out->start = {int16_t(s.x), int16_t(s.y)};
  out->end = {int16_t(e.x), int16_t(e.y)};
  int as = VectorAngleOf(p.sx, p.sy, c, s), at = VectorAngleOf(p.sx, p.sy, c, t), ae = VectorAngleOf(p.sx, p.sy, c, e);
  // Both angles are measured counter-clockwise from the start. If the middle point is met before
  // the end, the arc runs that way (1), otherwise in reverse (2): start 0, middle 900, end 1800
  // gives 1, and middle 2700 gives 2.
  int dt = ((at - as) % SOV_FULLTURN + SOV_FULLTURN) % SOV_FULLTURN;
  int de = ((ae - as) % SOV_FULLTURN + SOV_FULLTURN) % SOV_FULLTURN;
  return dt < de ? 1 : 2;
}

// Answers 0 when the item stands as it is, 1 when the converted item is in p.work, and 2 when the
// data is too short or gives no shape. A result with id SOVO_ENDPOINTS has its points in list A
// and their kind in typeA. Several cases also move p.current, which stays in untransformed
// coordinates, so an item must be converted once and in file order.
int VectorConvertItem(VectorPlayer& p, const BYTE* item, WORD length) {
  const WORD id = VectorField<WORD>(item);
  const BYTE* d = item + 4;
  std::memcpy(p.work, item, 4);
  switch (id) {
    case SOVA_FONT: {
      // Shifts and scales leave the font item alone; just a rotation needs a changed copy.
      if (length < sizeof(LOGFONT) || p.rotation == 0) return 0;
      CopyItem(p, item, length);
      LOGFONT lf = VectorField<LOGFONT>(p.work + 4);
      // The points turn counter-clockwise as seen whatever the axis directions, and so does
      // an escapement: the text turns with them (on a y-up page too).
      int e = (lf.lfEscapement + p.rotation) % SOV_FULLTURN;
      lf.lfEscapement = static_cast<int16_t>(e < 0 ? e + SOV_FULLTURN : e);
      lf.lfClipPrecision = CLIP_LH_ANGLES;
      std::memcpy(p.work + 4, &lf, sizeof lf);
      return 1;
    }
    case SOVO_ARC:
    case SOVO_CHORD:
    case SOVO_PIE:
    case SOVO_ARCREVERSE:
      if (length < sizeof(SOVARC)) return 2;
      return ArcResult(p, VectorField<SOVARC>(d), ArcKind(id));
    case SOVO_ARCANGLES:
    case SOVO_CHORDANGLES:
    case SOVO_PIEANGLES:
    case SOVO_ARCANGLESREVERSE: {
      if (length < sizeof(SOVARCANGLES)) return 2;
      SOVARCANGLES a = VectorField<SOVARCANGLES>(d);
      // Angles become points on the ellipse, so the angle forms share ArcResult with the point
      // forms.
      POINT s = VectorEllipsePoint(a.rect, a.startAngle), e = VectorEllipsePoint(a.rect, a.endAngle);
      SOVARC arc{a.rect, {int16_t(s.x), int16_t(s.y)}, {int16_t(e.x), int16_t(e.y)}};
      return ArcResult(p, arc, ArcKind(id));
    }
    case SOVO_ARCSWEEP: {
      if (length < sizeof(SOVARCSWEEP)) return 2;
      SOVARCSWEEP a = VectorField<SOVARCSWEEP>(d);
      POINT centre = Absolute(p, VectorPt(a.centre));
      SOVARC arc;
      const bool clockwise = VectorArcSweepForm(p, centre, a.sweep, &arc);
      // Set after VectorArcSweepForm, which reads p.current as the arc's start.
      p.current = centre;
      return ArcResult(p, arc, clockwise ? 3 : 0);
    }
    case SOVO_PIEHERE: {
      if (length < sizeof(SOVPIEHERE)) return 2;
      SOVARC arc;
      VectorPieHereForm(p, VectorField<SOVPIEHERE>(d), &arc);
      return ArcResult(p, arc, 2);
    }
    case SOVO_ARC3POINTS: {
      if (length < sizeof(SOVLINE)) return 2;
      POINT start = p.current;
      POINT t = VectorPt(VectorField<POINTS>(d)), e = VectorPt(VectorField<POINTS>(d + 4));
      // In relative mode both points count from the start, the end not from the middle point.
      if (p.relative) t = {start.x + t.x, start.y + t.y}, e = {start.x + e.x, start.y + e.y};
      SOVARC arc;
      int turn = VectorArc3Form(p, t, e, &arc);
      // The position moves on even if the three points give no circle and the answer is 2, so the
      // items that follow still start from the right place.
      p.current = e;
      if (!turn) return 2;
      return ArcResult(p, arc, turn == 1 ? 0 : 3);
    }
    case SOVO_DRAWTEXT: {
      if (length < sizeof(SOVDRAWTEXT)) return 2;
      SOVRECT r = VectorField<SOVRECT>(d);
      if (p.translationOnly) {
        CopyItem(p, item, length);
        CornersInPlace(p, r);
        return 1;
      }
      RectPolygon(p, r.left, r.top, r.right, r.bottom);
      return 1;
    }
    case SOVO_RECTANGLE: {
      if (length < sizeof(SOVRECT)) return 2;
      SOVRECT r = VectorField<SOVRECT>(d);
      RectPolygon(p, r.left, r.top, r.right, r.bottom);
      return 1;
    }
    case SOVO_RECTANGLETO: {
      if (length < sizeof(POINTS)) return 2;
      POINT q = Absolute(p, Pt(d));
      RectPolygon(p, p.current.x, p.current.y, q.x, q.y);
      return 1;
    }
    case SOVO_ELLIPSE:
    case SOVO_ELLIPSEHERE: {
      SOVRECT r;
      if (id == SOVO_ELLIPSE) {
        if (length < sizeof(SOVRECT)) return 2;
        r = VectorField<SOVRECT>(d);
      } else {
        if (length < sizeof(SOVRADII)) return 2;
        SOVRADII rr = VectorField<SOVRADII>(d);
        // Radii times axis direction put left and top on the sides they have on this page, also
        // where y grows upwards.
        LONG rx = LONG(rr.rx) * p.sx, ry = LONG(rr.ry) * p.sy;
        r = {int16_t(p.current.x - rx), int16_t(p.current.y - ry), int16_t(p.current.x + rx), int16_t(p.current.y + ry)};
      }
      // While the axes stay parallel to the page, an ellipse is still described by two corners,
      // even when scaled. A turned one has to become a curve.
      if (p.axisParallel) {
        WorkHeader(p, SOVO_ELLIPSE, sizeof(SOVRECT));
        CornersInPlace(p, r);
        return 1;
      }
      EllipseBezier(p, r.left, r.top, r.right, r.bottom);
      return 1;
    }
    case SOVO_ROUNDRECT: {
      if (length < sizeof(SOVROUNDRECT)) return 2;
      SOVROUNDRECT r = VectorField<SOVROUNDRECT>(d);
      // Stricter than the ellipse's test, because the copied corner width and height are not
      // transformed; under a scale they would no longer match the rectangle.
      if (p.translationOnly) {
        WorkHeader(p, SOVO_ROUNDRECT, sizeof r);
        std::memcpy(p.work + 4, &r, sizeof r);
        CornersInPlace(p, r.rect);
        return 1;
      }
      RoundRectBezier(p, r.rect.left, r.rect.top, r.rect.right, r.rect.bottom, r.cornerWidth, r.cornerHeight);
      return 1;
    }
    case SOVO_LINE:
    case SOVO_LINETO: {
      POINT a, b;
      if (id == SOVO_LINE) {
        if (length < sizeof(SOVLINE)) return 2;
        a = Pt(d);
        b = Pt(d + 4);
      } else {
        if (length < sizeof(POINTS)) return 2;
        a = p.current;
        b = Absolute(p, Pt(d));
        // Stored before the transform, because the next item's transforms apply to it again.
        p.current = b;
      }
      // VectorAddToPath takes points from list A, so inside a path a line has to be a point list
      // too.
      if (p.pathDepth > 0) {
        p.listA = {a, b};
        EndPointsResult(p, SOPT_POLYLINE);
        return 1;
      }
      POINT pts[2] = {a, b};
      VectorTransformPoints(p, pts, 2);
      WorkHeader(p, SOVO_LINE, sizeof(SOVLINE));
      PutPoints(p.work + 4, pts[0]);
      PutPoints(p.work + 8, pts[1]);
      return 1;
    }
    case SOVO_FLOODFILL:
    case SOVO_PIXEL:
    case SOVO_TEXT: {
      // These three kinds begin with their point, so one piece of code moves it and the rest of
      // the item is copied unchanged.
      if (length < (id == SOVO_TEXT ? sizeof(SOVTEXT) : sizeof(SOVPOINTCOLOR))) return 2;
      CopyItem(p, item, length);
      POINT q = Pt(d);
      VectorTransformPoints(p, &q, 1);
      PutPoints(p.work + 4, q);
      return 1;
    }
    case SOVO_TEXTHERE: {
      if (length < sizeof(SOVTEXTHERE)) return 2;
      SOVTEXTHERE t = VectorField<SOVTEXTHERE>(d);
      TextResult(p, p.current, t.align, d + sizeof t, TextCount(d + 2, length, sizeof t));
      return 1;
    }
    case SOVO_TEXTANGLE: {
      if (length < sizeof(SOVTEXTANGLE)) return 2;
      SOVTEXTANGLE t = VectorField<SOVTEXTANGLE>(d);
      TextResult(p, VectorEllipsePoint(t.rect, t.angle), t.align, d + sizeof t, TextCount(d + 14, length, sizeof t));
      return 1;
    }
    case SOVO_BEGINGROUP: {
      if (length < sizeof(SOVBEGINGROUP)) return 2;
      CopyItem(p, item, length);
      // The rectangle starts 2 bytes into the data, which puts its corners at 6 and 10 in the work
      // buffer behind the 4-byte header.
      SOVRECT r = VectorField<SOVRECT>(d + 2);
      POINT pts[2] = {{r.left, r.top}, {r.right, r.bottom}};
      VectorTransformPoints(p, pts, 2);
      PutPoints(p.work + 6, pts[0]);
      PutPoints(p.work + 10, pts[1]);
      return 1;
    }
    case SOVO_ENDPOINTS:
      WorkHeader(p, SOVO_ENDPOINTS, 0);
      // List A is changed in place, so a second conversion would apply the transforms twice.
      VectorTransformPoints(p, p.listA.data(), p.listA.size());
      return 1;
    default: return 0;
  }
}

// Appends the last converted shape to the path. Expects list A and typeA as VectorConvertItem left
// them, already transformed; curves are flattened first, so a path holds nothing but straight
// pieces.
void VectorAddToPath(VectorPlayer& p) {
  std::vector<POINT>* src = &p.listA;
  if (p.typeA >= SOPT_BEZIER && p.typeA <= SOPT_CLOSEDSPLINE) {
    VectorDrawPoints(0, p, p.typeA, false);
    src = &p.listB;
  } else if (p.typeA < SOPT_POLYLINE || p.typeA > SOPT_RELPOLYGON) {
    return;
  }
  if (src->empty()) return;
  // Shapes added while a figure is open join it as one outline; a new count starts when none is
  // open.
  if (!p.figureOpen) p.figureCounts.push_back(0);
  p.pathPoints.insert(p.pathPoints.end(), src->begin(), src->end());
  p.figureCounts.back() += static_cast<int>(src->size());
  p.figureOpen = true;
}

void VectorDrawPath(HDC dc, VectorPlayer& p, WORD flags) {
  // The smaller number is used so that figureCounts is not read past its end; figures beyond
  // p.figures are left out.
  const int figures = std::min<int>(p.figures, static_cast<int>(p.figureCounts.size()));
  if (figures <= 0 || p.pathPoints.empty()) return;
  int total = 0;
  for (int i = 0; i < figures; ++i) total += p.figureCounts[size_t(i)];
  if ((flags & 3) == 3 || (flags & 3) == SODP_FILL) {
    // A null pen for a fill without frame; with both bits set, the pen already in the DC draws the
    // outline in the same call.
    HGDIOBJ oldPen = (flags & 3) == SODP_FILL ? SelectObject(dc, GetStockObject(NULL_PEN)) : 0;
    if (figures == 1) Polygon(dc, p.pathPoints.data(), total);
    else PolyPolygon(dc, p.pathPoints.data(), p.figureCounts.data(), figures);
    if (oldPen) SelectObject(dc, oldPen);
  } else if (flags & SODP_FRAME) {
    // Polyline does not close a figure, so a frame shows what the path holds and adds no closing
    // line.
    const POINT* at = p.pathPoints.data();
    for (int i = 0; i < figures; ++i) {
      Polyline(dc, at, p.figureCounts[size_t(i)]);
      at += p.figureCounts[size_t(i)];
    }
  }
}

void VectorClipToPath(HDC dc, VectorPlayer& p, int mode) {
  if (p.kind == LVMO_METAFILE) return;
  const int figures = std::min<int>(p.figures, static_cast<int>(p.figureCounts.size()));
  if (mode == SOCM_PATH && figures > 0 && !p.pathPoints.empty()) {
    int total = 0;
    for (int i = 0; i < figures; ++i) total += p.figureCounts[size_t(i)];
    // A copy is converted, because regions are in device units while the path must keep its
    // logical points for drawing.
    std::vector<POINT> pts(p.pathPoints.begin(), p.pathPoints.begin() + total);
    LPtoDP(dc, pts.data(), total);
    HRGN r = figures == 1 ? CreatePolygonRgn(pts.data(), total, p.fillMode)
                          : CreatePolyPolygonRgn(pts.data(), p.figureCounts.data(), figures, p.fillMode);
    if (!r) return;
    // The region is cut with p.clip, so a path can narrow the drawing area but not widen it.
    if (p.clip) CombineRgn(r, r, p.clip, RGN_AND);
    SelectClipRgn(dc, r);
    // SelectClipRgn works with a copy of the region, so ours is deleted here.
    DeleteObject(r);
    return;
  }
  // Another mode, or a path without figures, goes back to the base clip. If there is none, the
  // DC's clipping stays as it is.
  if (p.clip) SelectClipRgn(dc, p.clip);
}
