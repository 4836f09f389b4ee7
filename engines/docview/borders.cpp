// Table rows and borders: shaded cells with their content, and the grid of borders with one
// joint where borders meet.
#include <algorithm>
#include <cstring>

#include "cache.h"
#include "layout.h"
#include "paint.h"
#include "tokens.h"
#include "view.h"

namespace {

// A side with no border at all (merged cells, suppressed sides): never drawn, not even as a
// gridline.
const CHBORDER kNullBorder = {0, {0, 0, 0, 0}, 0};

// The strongest border in each of the four directions from one grid crossing. Null means no cell
// offers a border there, while &kNullBorder means one is suppressed. The pointers lead into the
// row formats, so a joint is good only while those stay locked. DrawJoint fills width and height,
// and height is negative when printing.
struct Joint {
  const CHBORDER* left = nullptr;
  const CHBORDER* right = nullptr;
  const CHBORDER* up = nullptr;
  const CHBORDER* down = nullptr;
  int x = 0;
  int width = 0, height = 0;
};

// Drawing primitives shared by rows, page ends and picture frames. When printing, y falls going
// down the page, so downward extents are negative there. The methods pass signed heights along and
// leave it to the bars to turn them round.
struct Painter {
  DocView* v;
  HDC dc;
  bool printing;

  int Px(LONG twips) const { return int(twips / v->layout.tpu / v->layout.upp); }
  // Thickness of a border in device units: at least 1 when it has any width.
  int Thick(const CHBORDER* b) const {
    // Zero means no border or one without width, which the line methods take as the case for a
    // gridline.
    if (!b || !b->width) return 0;
    int t = std::max(1, Px(b->width));
    return printing ? -t : t;
  }
  void Bar(int x, int y, int w, int h, COLORREF colour) const {
    if (!w || !h) return;
    if (w < 0) {
      x += w;
      w = -w;
    }
    // A negative height moves the origin instead: y = 100 with h = -4 becomes y = 96 with h = 4,
    // the same strip.
    if (h < 0) {
      y += h;
      h = -h;
    }
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, x, y, w, h, PATCOPY);
    // The brush must leave the device context before DeleteObject, because GDI does not delete a
    // selected brush.
    SelectObject(dc, old);
    DeleteObject(brush);
  }
  void GreyBar(int x, int y, int w, int h) const {
    // The grey brush belongs to the view, so it is not deleted here, and without one no gridlines
    // appear.
    if (!v->paint.greyBrush) return;
    if (h < 0) {
      y += h;
      h = -h;
    }
    HGDIOBJ old = SelectObject(dc, v->paint.greyBrush);
    PatBlt(dc, x, y, w, h, PATCOPY);
    SelectObject(dc, old);
  }
  static COLORREF Colour(const CHBORDER* b) { return RGB(b->colour[0], b->colour[1], b->colour[2]); }

  void Horizontal(int x1, int x2, int y, const CHBORDER* b) const {
    if (!b || x2 <= x1) return;
    int t = Thick(b);
    if (!t) {
      // The suppressed border is recognised by its address, not by its contents: another border of
      // zero width still gets a gridline on screen.
      if (!printing && b != &kNullBorder) GreyBar(x1, y, x2 - x1, 1);
      return;
    }
    if (b->style & 0x02) {
      // Style bit 0x02 draws two stripes with a gap, and a multiple of three keeps all three parts
      // equal. A thickness of 7 becomes 6: stripes at 0 to 2 and 4 to 6. The remainder keeps its
      // sign, so -7 becomes -6 when printing.
      if (std::abs(t) > 3) t -= t % 3;
      Bar(x1, y, x2 - x1, t / 3, Colour(b));
      Bar(x1, y + 2 * t / 3, x2 - x1, t / 3, Colour(b));
    } else {
      Bar(x1, y, x2 - x1, t, Colour(b));
    }
  }
  void Vertical(int x, int y1, int y2, const CHBORDER* b) const {
    // Only equal ends are rejected, since y2 lies below y1 in value when printing and Bar turns
    // the negative height round.
    if (!b || y1 == y2) return;
    int t = std::abs(Thick(b));
    if (!t) {
      if (!printing && b != &kNullBorder) GreyBar(x, y1, 1, y2 - y1);
      return;
    }
    if (b->style & 0x02) {
      if (t > 3) t -= t % 3;
      // Verticals are centred on x. With t = 6 the stripes cover x - 3 to x - 1 and x + 1 to x +
      // 3.
      Bar(x - t / 2, y1, std::max(1, t / 3), y2 - y1, Colour(b));
      Bar(x + t - t / 2 - t / 3, y1, std::max(1, t / 3), y2 - y1, Colour(b));
    } else {
      Bar(x - t / 2, y1, t, y2 - y1, Colour(b));
    }
  }
  void DrawJoint(Joint& j, int y) const {
    const CHBORDER* h = WPBESTBORDER(j.left, j.right);
    const CHBORDER* vb = WPBESTBORDER(j.up, j.down);
    // Both sizes are stored before the early return because the callers use them to start and stop
    // the adjoining lines at the joint's edges, even when no joint is drawn.
    j.width = vb ? std::abs(Thick(vb)) : 0;
    j.height = h ? Thick(h) : 0;
    if (!j.width || !j.height) return;
    // One bit for each side whose lines are double: 1 left, 2 right, 4 up, 8 down. The winning
    // side of each pair sets its bit, and the other side joins in only if it is double as well.
    int flags = 0;
    if (vb->style & 0x02) {
      const CHBORDER* other = vb == j.up ? j.down : j.up;
      flags |= vb == j.up ? 4 : 8;
      if (other && (other->style & 0x02)) flags |= 12;
    }
    if (h->style & 0x02) {
      const CHBORDER* other = h == j.left ? j.right : j.left;
      flags |= h == j.left ? 1 : 2;
      if (other && (other->style & 0x02)) flags |= 3;
    }
    int w = j.width, ht = j.height;
    // The same rounding as in the line methods, so that the joint's stripes meet those of the
    // lines.
    if (flags & 12 && w > 3) w -= w % 3;
    if (flags & 3 && std::abs(ht) > 3) ht -= ht % 3;
    const COLORREF colour = Colour(h);
    const int x0 = j.x - w / 2;
    if (!flags) {
      Bar(x0, y, w, ht, colour);
      return;
    }
    // Each third is at least one unit thick, and h3 keeps the downward sign of ht.
    const int w3 = std::max(1, w / 3);
    const int h3 = ht < 0 ? std::min(-1, ht / 3) : std::max(1, ht / 3);
    // The joint is drawn as a frame whose sides open towards double lines. With all four bits set
    // and a size of 6 by 6, only four 2 by 2 corner squares remain and the gaps run through as a
    // cross. A side without its bit is closed by a full bar.
    Bar(x0, y, (flags & 4) ? w3 : w, h3, colour);
    if (flags & 1) Bar(x0, y + 2 * h3, w3, h3, colour);
    else Bar(x0, y, w3, ht, colour);
    Bar(x0 + w - w3, y, w3, (flags & 2) ? h3 : ht, colour);
    if (flags & 8) Bar(x0 + w - w3, y + 2 * h3, w3, h3, colour);
    else Bar(x0, y + 2 * h3, w, h3, colour);
  }
};

// A row's cell edges in device units. Cell i lies between edges[i] and edges[i + 1], so there is
// one edge more than there are cells; a null row has no edges.
struct RowGeom {
  CHROWFORMAT* rf = nullptr;
  int left = 0;              // device x of the row's left edge
  std::vector<int> edges;    // left edge, then after each cell
};

RowGeom Geom(const Painter& pt, CHROWFORMAT* rf, int x0) {
  RowGeom g;
  g.rf = rf;
  if (!rf) return g;
  // The row offset is divided by upp alone, unlike the cell widths, which go through Px.
  g.left = x0 + int(rf->rowOffset / pt.v->layout.upp);
  LONG sum = 0;
  g.edges.push_back(g.left);
  for (int i = 0; i < rf->cellCount; i++) {
    sum += WPCELLS(rf)[i].width;
    // The running sum is converted, not each width, so rounding does not build up. Where 15 twips
    // make a device unit, three cells of 22 twips end at 1, 2 and 4, not at 1, 2 and 3.
    g.edges.push_back(g.left + pt.Px(sum));
  }
  return g;
}

void Keep(const CHBORDER*& slot, const CHBORDER* b) { slot = WPBESTBORDER(slot, b); }

// The joint at the next cell edge after x of either row; false when no edge lies beyond.
bool GridStep(int x, const RowGeom* upper, const RowGeom* lower, Joint* j) {
  int next = 0x7FFFFFFF;
  // The nearest edge strictly beyond x is taken from both rows, so an edge they share gives a
  // single joint.
  for (const RowGeom* g : {upper, lower})
    if (g)
      for (int e : g->edges)
        if (e > x) next = std::min(next, e);
  if (next == 0x7FFFFFFF) return false;
  *j = Joint{};
  j->x = next;
  auto collect = [&](const RowGeom* g, bool isLower) {
    if (!g || !g->rf) return;
    CHCELLFORMAT* cells = WPCELLS(g->rf);
    for (int i = 0; i < g->rf->cellCount; i++) {
      const CHCELLFORMAT& c = cells[i];
      const int l = g->edges[size_t(i)], r = g->edges[size_t(i) + 1];
      // Bit 0x04 drops a cell's top border and 0x08 its bottom one; below, 0x01 drops the left and
      // 0x02 the right. The null border still competes with zero width, so a neighbour's real
      // border wins over it.
      const bool noH = isLower ? (c.mergeFlags & 0x04) : (c.mergeFlags & 0x08);
      const CHBORDER* hb = noH ? &kNullBorder : (isLower ? &c.borderTop : &c.borderBottom);
      const CHBORDER*& vslot = isLower ? j->down : j->up;
      if (l == next) {
        Keep(j->right, hb);
        Keep(vslot, (c.mergeFlags & 0x01) ? &kNullBorder : &c.borderLeft);
      }
      if (r == next) {
        Keep(j->left, hb);
        Keep(vslot, (c.mergeFlags & 0x02) ? &kNullBorder : &c.borderRight);
      }
      // The edge belongs to the other row and falls inside this cell, whose horizontal border runs
      // through the joint. With upper edges 0, 100, 200 and lower edges 0, 200, the lower cell
      // supplies both sides at 100.
      if (l < next && next < r) {
        Keep(j->left, hb);
        Keep(j->right, hb);
      }
    }
  };
  collect(upper, false);
  // The lower row comes second, so it wins ties in width unless only the upper border has style
  // bit 0x40.
  collect(lower, true);
  return true;
}

LONG MaxBottom(CHROWFORMAT* rf) {
  LONG m = 0;
  if (rf)
    for (int i = 0; i < rf->cellCount; i++) m = std::max<LONG>(m, WPCELLS(rf)[i].borderBottom.width);
  return m;
}

// Joints and horizontals along y between two rows, every down vertical dropped.
void EdgeWalk(const Painter& pt, const RowGeom* upper, const RowGeom* lower, int start, int y, bool dropUp) {
  Joint prev;
  bool have = false;
  // GridStep looks strictly beyond x, so starting one unit earlier lets it find the edge at start
  // itself.
  int x = start - 1;
  Joint j;
  while (GridStep(x, upper, lower, &j)) {
    if (dropUp) j.up = nullptr;
    j.down = nullptr;
    pt.DrawJoint(j, y);
    // The line fills the space between two joints. A joint of width 5 covers x - 2 up to x + 3,
    // and the next line begins at x + 3.
    if (have) pt.Horizontal(prev.x + prev.width - prev.width / 2, j.x - j.width / 2, y, prev.right);
    prev = j;
    have = true;
    x = j.x;
  }
}

void FullGrid(const Painter& pt, const RowGeom& prev, const RowGeom& cur, int top, int height, bool lastRow, bool newPage) {
  // The last row's closing border is drawn inside the row's height, so the verticals must stop
  // above it.
  if (lastRow) height -= pt.Px(MaxBottom(cur.rf));
  const int bottom = pt.printing ? top - height : top + height;
  int start = cur.left;
  if (prev.rf && !newPage) start = std::min(start, prev.left);
  // On a new page the row above still offers its bottom borders to the shared line; only its
  // verticals are dropped.
  const RowGeom* up = prev.rf ? &prev : nullptr;
  Joint pj, j;
  bool have = false;
  int x = start - 1;
  while (GridStep(x, up, &cur, &j)) {
    if (newPage) j.up = nullptr;
    if (have) pt.Vertical(pj.x, top + pj.height, bottom, pj.down);
    pt.DrawJoint(j, top);
    if (have) pt.Horizontal(pj.x + pj.width - pj.width / 2, j.x - j.width / 2, top, pj.right);
    pj = j;
    have = true;
    x = j.x;
  }
  // Verticals are drawn one step late, so the rightmost one is still due after the loop.
  if (have) pt.Vertical(pj.x, top + pj.height, bottom, pj.down);
  if (lastRow) EdgeWalk(pt, &cur, nullptr, cur.left, bottom, false);
}

}  // namespace

// Style bit 0x40 beats width, otherwise the wider border wins and a tie goes to b. A null argument
// yields the other one. The result is one of the two pointers passed in, which DrawJoint relies on
// to tell which side won.
const CHBORDER* WPBESTBORDER(const CHBORDER* a, const CHBORDER* b) {
  if (!a) return b;
  if (!b) return a;
  const bool pa = a->style & 0x40, pb = b->style & 0x40;
  if (pb && (!pa || b->width >= a->width)) return b;
  if (!pa && !pb && b->width >= a->width) return b;
  return a;
}

void WPDRAWFRAME(DocView* v, HDC dc, const CHBORDER b[4], int left, int top, int right, int bottom, bool printing) {
  Painter pt{v, dc, printing};
  // b: left, top, bottom, right. The edges lie outside the picture rectangle.
  const int tl = std::abs(pt.Thick(&b[0])), tr = std::abs(pt.Thick(&b[3]));
  const int tt = pt.Thick(&b[1]), tb = pt.Thick(&b[2]);
  const int up = printing ? 1 : -1;  // the direction of "above"
  // The horizontal bars are lengthened by both side thicknesses to fill the corners. They grow
  // away from the picture: on screen a top of 50 with thickness 2 covers rows 48 and 49.
  if (tt) pt.Bar(left - tl, top, right - left + tl + tr, up * std::abs(tt), Painter::Colour(&b[1]));
  if (tb) pt.Bar(left - tl, bottom, right - left + tl + tr, -up * std::abs(tb), Painter::Colour(&b[2]));
  const int y1 = std::min(top, bottom), y2 = std::max(top, bottom);
  if (tl) pt.Bar(left - tl, y1, tl, y2 - y1, Painter::Colour(&b[0]));
  if (tr) pt.Bar(right, y1, tr, y2 - y1, Painter::Colour(&b[3]));
}

// Paints shading and content cell by cell, then the borders. Each cell is laid out with the view's
// left and right edges narrowed to it, so those edges and the current chunk layout must be put
// back afterwards.
void WPPAINTROW(const WPLINE& ln, int16_t chunk, int x0, int y, WPPAINTFLAGS* pf, DocView* v) {
  const bool printing = pf->in & WPPAINT_PRINT;
  HDC dc = WPGETDC(v);
  const LONG savedLeft = v->layout.leftEdge, savedRight = v->layout.rightEdge;
  // The row's line and runs outlive the cell layouts made below.
  std::vector<WPRUN> runs;
  WPPARASTATE state;
  {
    WPCHUNKLAYOUT& lay = WPMAKECURRENT(chunk, v, nullptr);
    runs.assign(lay.runs.begin() + ln.firstRun, lay.runs.begin() + ln.firstRun + ln.runCount);
    WPDEFAULTSTATE(&state);
    if (ln.state < lay.states.size()) state = lay.states[ln.state];
  }
  TableLock tl(v);
  bool lastRow = false;
  CHROWFORMAT* prevRf = ln.row > 0 ? tl.Row(ln.table, WORD(ln.row - 1), nullptr) : nullptr;
  CHROWFORMAT* rf = tl.Row(ln.table, ln.row, &lastRow);
  Painter pt{v, dc, printing};
  const int asc = int(ln.ascent / v->layout.upp);
  const int contentTop = printing ? y - asc : y + asc;
  const int contentH = int(ln.height / v->layout.upp) - asc;
  const LONG rowX = rf ? LONG(rf->rowOffset) : ln.xOffset;
  const LONG gap = rf ? rf->gap : 0;

  int cellIndex = 0;
  // The last run of a complete row holds only its end; a row the input (or a page break) cut
  // short ends with a cell's content, which is shown like the others.
  const size_t cells = (ln.flags & WPLF_PAGEBREAK) ? runs.size() : runs.empty() ? 0 : runs.size() - 1;
  for (size_t i = 0; i < cells; i++) {
    const int cellNo = cellIndex;
    // The next run's cell: this one and every cell merged after it.
    cellIndex++;
    // Bit 0x02 joins a cell to the one after it. If cell 0 has it and cell 1 does not, run 0
    // covers both and the next run belongs to cell 2.
    if (rf)
      for (int k = cellNo; k < rf->cellCount && (WPCELLS(rf)[k].mergeFlags & 0x02); k++) cellIndex++;
    LONG l, r;
    WPCELLSPAN(rf, cellNo, &l, &r);
    const int shade = rf && cellNo < rf->cellCount ? WPCELLS(rf)[cellNo].shading : 0;
    if (shade) {
      const int xl = x0 + int(rowX / v->layout.upp) + pt.Px(l), xr = x0 + int(rowX / v->layout.upp) + pt.Px(r);
      // Larger shading values are darker: 64 gives grey 191, and 255 or more gives black.
      const BYTE g = BYTE(255 - std::min(shade, 255));
      pt.Bar(xl, contentTop, xr - xl, printing ? -contentH : contentH, RGB(g, g, g));
    }
    // The edges must be set before the cell is made current, because formatting reads them.
    v->layout.leftEdge = rowX + (gap + l) / v->layout.tpu;
    v->layout.rightEdge = rowX + (r - gap) / v->layout.tpu;
    WPCELLCONTEXT cc;
    std::memset(&cc, 0, sizeof cc);
    // The cell's start offset also serves as its key in the cell cache.
    cc.start = runs[i].start;
    cc.state = state;
    cc.line = ln;
    cc.line.start = runs[i].start;
    cc.line.flags = 0;
    cc.table = ln.table;
    cc.row = ln.row;
    cc.cell = WORD(cellNo);
    std::vector<LONG> heights;
    {
      WPCHUNKLAYOUT& cl = WPMAKECURRENT(chunk, v, &cc);
      // The heights are copied because a later request for a cell layout can move or drop the one
      // referred to here.
      for (const WPLINE& c : cl.lines) heights.push_back(c.height / v->layout.upp);
    }
    int yy = contentTop;
    const int limit = printing ? contentTop - contentH : contentTop + contentH;
    for (size_t k = 0; k < heights.size(); k++) {
      const int h = int(heights[k]);
      // The first line is painted even when it is taller than the row; later ones stop before they
      // would cross the row's limit.
      if (k > 0 && (printing ? yy - h < limit : yy + h > limit)) break;
      WPPAINTLINE(chunk, int(k), x0, yy, pf, v, &cc);
      yy += printing ? -h : h;
    }
  }
  v->layout.leftEdge = savedLeft;
  v->layout.rightEdge = savedRight;

  // Borders, once the cells are painted so shading lies under them.
  RowGeom prev = Geom(pt, prevRf, x0), cur = Geom(pt, rf, x0);
  const bool newPage = pf->in & WPPAINT_NEWPAGE;
  if (rf) {
    if (ln.flags & WPLF_PAGEBREAK) {
      // A row cut by a page break gets only the line it shares with the row above, and no grid of
      // its own.
      if (prevRf) EdgeWalk(pt, &prev, &cur, prev.left, y, newPage);
    } else {
      FullGrid(pt, prev, cur, y, int(ln.height / v->layout.upp), lastRow, newPage);
    }
  }
  WPMAKECURRENT(chunk, v, nullptr);
  WPRELEASEDC(v);
}

void WPPAGEENDCLOSE(DocView* v, HDC dc, int16_t chunk, int line, int x0, int y, int d) {
  WORD row;
  LONG table;
  {
    WPCHUNKLAYOUT& lay = WPMAKECURRENT(chunk, v, nullptr);
    if (lay.lines.empty() || line < 0 || size_t(line) >= lay.lines.size()) return;
    const WPLINE& ln = lay.lines[size_t(line)];
    if (!(ln.flags & WPLF_ROW)) return;
    row = ln.row;
    table = ln.table;
  }
  // The line drawn lies between rows below - 1 and below: for row 3, d = 0 means between 2 and 3,
  // and d = 1 between 3 and 4.
  const int below = int(row) + d;
  if (below <= 0) return;
  TableLock tl(v);
  bool upperLast = false;
  CHROWFORMAT* upper = tl.Row(table, WORD(below - 1), &upperLast);
  CHROWFORMAT* lower = tl.Row(table, WORD(below), nullptr);
  // A table's last row gets its closing border from FullGrid, so nothing is added under it here.
  if (!upper || upperLast || !lower) return;
  Painter pt{v, dc, true};
  RowGeom up = Geom(pt, upper, x0), down = Geom(pt, lower, x0);
  EdgeWalk(pt, &up, &down, up.left, y, false);
}
