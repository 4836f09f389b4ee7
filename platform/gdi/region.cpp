// Regions as y-banded x spans: every band holds sorted, disjoint spans; adjacent bands with the
// same spans are merged, so equal areas have one representation and EqualRgn is a comparison.
#include <algorithm>
#include <climits>

#include "gdi/gdiobj.h"

namespace plx::gdi {

// Does set arithmetic on pixel areas. Combine cuts two regions into slices at every y where a band
// of either begins or ends, CombineSpans does the same along x inside a slice, and Append joins
// slices that come out alike. Scan-converted rows pass through Append too. Lookups and comparison
// depend on the order and the merging that these steps keep up.
static std::vector<Span> CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, int mode) {
  std::vector<int> xs;
  xs.reserve((a.size() + b.size()) * 2);
  for (const Span& s : a) xs.insert(xs.end(), {s.x1, s.x2});
  for (const Span& s : b) xs.insert(xs.end(), {s.x1, s.x2});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::vector<Span> out;
  size_t ia = 0, ib = 0;
  // No span edge lies between two neighbouring cuts, so the test at x holds up to the next cut.
  // Spans 0..10 and 5..15 give cuts 0, 5, 10, 15; RGN_XOR keeps 0..5 and 10..15.
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    int x = xs[i];
    while (ia < a.size() && a[ia].x2 <= x) ++ia;
    while (ib < b.size() && b[ib].x2 <= x) ++ib;
    bool inA = ia < a.size() && a[ia].x1 <= x;
    bool inB = ib < b.size() && b[ib].x1 <= x;
    bool in = false;
    switch (mode) {
      case RGN_AND: in = inA && inB; break;
      case RGN_OR: in = inA || inB; break;
      case RGN_XOR: in = inA != inB; break;
      case RGN_DIFF: in = inA && !inB; break;
      default: in = inA; break;
    }
    if (!in) continue;
    // Rejoins touching pieces, so a union of those spans is one span 0..15 and not three.
    if (!out.empty() && out.back().x2 == x)
      out.back().x2 = xs[i + 1];
    else
      out.push_back({x, xs[i + 1]});
  }
  return out;
}

void Region::Append(int y1, int y2, std::vector<Span>&& spans) {
  // An empty slice leaves a gap between bands instead of an empty band; Box takes the first and
  // last span of each band unchecked.
  if (y1 >= y2 || spans.empty()) return;
  // Only the last band is looked at, so calls must come in ascending y.
  if (!bands_.empty() && bands_.back().y2 == y1 && bands_.back().spans == spans) {
    bands_.back().y2 = y2;
    return;
  }
  bands_.push_back({y1, y2, std::move(spans)});
}

Region Region::FromRect(int l, int t, int r, int b) {
  Region g;
  // Corners may come in either order; a zero width or height gives the empty region.
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (l < r && t < b) g.bands_.push_back({t, b, {{l, r}}});
  return g;
}

Region Region::FromRects(const std::vector<RECT>& rects) {
  Region g;
  for (const RECT& r : rects) g = Combine(g, FromRect(r.left, r.top, r.right, r.bottom), RGN_OR);
  return g;
}

Region Region::FromRows(int y0, const std::vector<std::vector<Span>>& rows) {
  Region g;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Rows may hold overlapping or unsorted spans: normalise through a union.
    std::vector<Span> sorted = rows[i];
    std::sort(sorted.begin(), sorted.end(), [](const Span& p, const Span& q) { return p.x1 < q.x1; });
    std::vector<Span> merged;
    for (const Span& s : sorted) {
      if (s.x1 >= s.x2) continue;
      // Touching spans join as well: 0..4 and 4..6 become 0..6. The maximum keeps the longer end
      // when one span lies inside another.
      if (!merged.empty() && s.x1 <= merged.back().x2)
        merged.back().x2 = std::max(merged.back().x2, s.x2);
      else
        merged.push_back(s);
    }
    // Each row is one pixel high; equal neighbours grow into one band.
    g.Append(y0 + int(i), y0 + int(i) + 1, std::move(merged));
  }
  return g;
}

Region Region::Combine(const Region& a, const Region& b, int mode) {
  if (mode == RGN_COPY) return a;
  if (mode == RGN_AND && (a.Empty() || b.Empty())) return {};
  if ((mode == RGN_OR || mode == RGN_XOR) && b.Empty()) return a;
  if ((mode == RGN_OR || mode == RGN_XOR) && a.Empty()) return b;
  // With nothing to remove, or nothing to remove from, the answer is a itself.
  if (mode == RGN_DIFF && (a.Empty() || b.Empty())) return a;
  std::vector<int> ys;
  for (const Band& x : a.bands_) ys.insert(ys.end(), {x.y1, x.y2});
  for (const Band& x : b.bands_) ys.insert(ys.end(), {x.y1, x.y2});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region out;
  // Stands for a slice the region has no band in, so sa and sb can be references without copying
  // spans.
  static const std::vector<Span> kNone;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    int y = ys[i];
    while (ia < a.bands_.size() && a.bands_[ia].y2 <= y) ++ia;
    while (ib < b.bands_.size() && b.bands_[ib].y2 <= y) ++ib;
    const auto& sa = (ia < a.bands_.size() && a.bands_[ia].y1 <= y) ? a.bands_[ia].spans : kNone;
    const auto& sb = (ib < b.bands_.size() && b.bands_[ib].y1 <= y) ? b.bands_[ib].spans : kNone;
    out.Append(y, ys[i + 1], CombineSpans(sa, sb, mode));
  }
  return out;
}

RECT Region::Box() const {
  if (bands_.empty()) return RECT{0, 0, 0, 0};
  // Bands ascend, so the first and last give top and bottom; left and right may come from any
  // band.
  RECT r{INT_MAX, bands_.front().y1, INT_MIN, bands_.back().y2};
  for (const Band& b : bands_) {
    r.left = std::min(r.left, b.spans.front().x1);
    r.right = std::max(r.right, b.spans.back().x2);
  }
  return r;
}

int Region::Complexity() const {
  if (bands_.empty()) return NULLREGION;
  return (bands_.size() == 1 && bands_[0].spans.size() == 1) ? SIMPLEREGION : COMPLEXREGION;
}

bool Region::Contains(int x, int y) const {
  for (const Band& b : bands_) {
    // Bands ascend, so a y above this band lies in a gap or above the region.
    if (y < b.y1) return false;
    if (y >= b.y2) continue;
    for (const Span& s : b.spans)
      if (x >= s.x1 && x < s.x2) return true;
    return false;
  }
  return false;
}

bool Region::IntersectsRect(const RECT& r) const {
  for (const Band& b : bands_) {
    // Edges are half-open: a band that only touches the rectangle does not count.
    if (b.y2 <= r.top || b.y1 >= r.bottom) continue;
    for (const Span& s : b.spans)
      if (s.x2 > r.left && s.x1 < r.right) return true;
  }
  return false;
}

void Region::Offset(int dx, int dy) {
  // A common shift keeps order, gaps and merging intact, so nothing is rebuilt.
  for (Band& b : bands_) {
    b.y1 += dy;
    b.y2 += dy;
    for (Span& s : b.spans) {
      s.x1 += dx;
      s.x2 += dx;
    }
  }
}

std::vector<RECT> Region::Rects() const {
  std::vector<RECT> out;
  // The rectangles never overlap, which lets PaintRegion apply a raster operation once per pixel.
  for (const Band& b : bands_)
    for (const Span& s : b.spans) out.push_back({s.x1, b.y1, s.x2, b.y2});
  return out;
}

bool Region::operator==(const Region& o) const {
  if (bands_.size() != o.bands_.size()) return false;
  for (size_t i = 0; i < bands_.size(); ++i)
    if (bands_[i].y1 != o.bands_[i].y1 || bands_[i].y2 != o.bands_[i].y2 || bands_[i].spans != o.bands_[i].spans)
      return false;
  return true;
}

}  // namespace plx::gdi
