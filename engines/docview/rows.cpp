// Table rows: finding a row's format, cell edges, and a whole row laid out as one line whose
// runs are its cells.
#include <algorithm>
#include <cstring>

#include "cache.h"
#include "layout.h"
#include "view.h"

namespace {

// The format at offset `off`, when a whole record with its cells lies inside the data.
CHROWFORMAT* FormatAt(BYTE* data, size_t size, LONG off) {
  if (off < 0 || size_t(off) + sizeof(CHROWFORMAT) > size) return nullptr;
  auto* rf = reinterpret_cast<CHROWFORMAT*>(data + off);
  if (size_t(off) + CH_ROWFORMATSIZE(rf->cellCount) > size) return nullptr;
  return rf;
}

bool TableStart(DocView* v, LONG table, LONG* off) {
  HGLOBAL hx = v->sec.hdr.wp.tableIndex;
  if (table < 0 || !hx) return false;
  GlobalLocked<const CHTABLEINDEX> x(hx);
  if (!x || size_t(table) >= x.bytes() / sizeof(CHTABLEINDEX)) return false;
  *off = x.get()[table].firstRow;
  return true;
}

}  // namespace

// The table number comes from the chunk and every step from the table data: each is checked,
// and a record size that would not move the walk forward past its own cells ends it.
CHROWFORMAT* WPGETROWFORMAT(DocView* v, BYTE* data, size_t size, LONG table, WORD row, bool* lastRow) {
  if (lastRow) *lastRow = false;
  RowFormatCache& rc = v->layout.rowCache;
  LONG off;
  WORD first = 0;
  CHROWFORMAT* rf = nullptr;
  if (rc.table == table && row >= rc.firstRow && (rf = FormatAt(data, size, rc.offset))) {
    off = rc.offset;
    first = rc.firstRow;
  } else {
    if (!TableStart(v, table, &off) || !(rf = FormatAt(data, size, off))) return nullptr;
  }
  for (int guard = 0; guard < 65536; guard++) {
    const bool inside = rf->rowCount > 0 && DWORD(row) < DWORD(first) + rf->rowCount;
    const bool last = (rf->endFlags & 1) || rf->rowCount == 0;
    if (inside || last) {
      rc = RowFormatCache{first, rf->rowCount, table, off};
      if (lastRow) *lastRow = (rf->endFlags & 1) && rf->rowCount > 0 && DWORD(row) + 1 == DWORD(first) + rf->rowCount;
      return rf;
    }
    size_t step = rf->size;
    CHROWFORMAT* nx = step >= CH_ROWFORMATSIZE(rf->cellCount) ? FormatAt(data, size, LONG(off + step)) : nullptr;
    if (!nx) return rf;  // the walk cannot go on: the last format reached serves
    first = WORD(first + rf->rowCount);
    off = LONG(off + step);
    rf = nx;
  }
  return rf;
}

void WPCELLSPAN(const CHROWFORMAT* rf, int cell, LONG* left, LONG* right) {
  const int count = rf ? rf->cellCount : 0;
  auto* cells = rf ? reinterpret_cast<const CHCELLFORMAT*>(rf + 1) : nullptr;
  LONG l = 0;
  for (int i = 0; i < std::min(cell, count); i++) l += cells[i].width;
  if (cell >= count) {
    *left = l + 720 * (cell - count);
    *right = *left + 720;
    return;
  }
  LONG r = l + cells[cell].width;
  for (int i = cell; i + 1 < count && (cells[i].mergeFlags & 0x02); i++) r += cells[i + 1].width;
  *left = l;
  *right = r;
}

namespace {

LONG MaxBorder(CHROWFORMAT* rf, bool top) {
  if (!rf) return 0;
  LONG m = 0;
  CHCELLFORMAT* c = WPCELLS(rf);
  for (int i = 0; i < rf->cellCount; i++) m = std::max<LONG>(m, top ? c[i].borderTop.width : c[i].borderBottom.width);
  return m;
}

}  // namespace

void WPLAYOUTROW(WPLAYOUTCURSOR* c, DocView* v) {
  TableLock tl(v);
  WPLINE& ln = c->line;
  bool lastRow = false;
  CHROWFORMAT* prev = c->row > 0 ? tl.Row(c->table, WORD(c->row - 1), nullptr) : nullptr;
  CHROWFORMAT* rf = tl.Row(c->table, c->row, &lastRow);
  ln.flags |= WPLF_ROW;
  ln.table = c->table;
  ln.row = c->row;
  ln.xOffset = 0;
  ln.firstRun = WORD(c->runs->size());
  const LONG savedLeft = v->layout.leftEdge, savedRight = v->layout.rightEdge;
  const WPPARASTATE savedState = c->state;
  const WPLINE startLine = ln;
  const LONG gap = rf ? rf->gap : 0;
  LONG height = 0;
  WORD offset = ln.start;

  for (int guard = 0; guard < 4096; guard++) {
    LONG l, r;
    WPCELLSPAN(rf, c->cell, &l, &r);
    v->layout.leftEdge = (gap + l) / v->layout.tpu;
    v->layout.rightEdge = (r - gap) / v->layout.tpu;
    WPRUN run{offset, offset, v->layout.leftEdge};
    ln.width = v->layout.leftEdge;
    WPCELLCONTEXT cc;
    cc.start = offset;
    cc.height = 0;
    cc.state = savedState;
    cc.line = startLine;
    cc.line.start = offset;
    cc.line.flags = 0;
    cc.table = c->table;
    cc.row = c->row;
    cc.cell = c->cell;
    cc.lastBreak = 0;
    WPCOUNTDATA(c->data, c->size, c->chunk, v, &cc);
    // No progress would repeat the same cell for ever: treat it as the end of the input.
    if (cc.line.start <= offset && cc.lastBreak != CHBREAK_TABLEROW) cc.lastBreak = CHBREAK_EOF;
    run.end = std::max(cc.line.start, offset);
    offset = run.end;
    c->runs->push_back(run);
    c->row = cc.row;
    c->cell = cc.cell;
    if (cc.lastBreak == CHBREAK_TABLEROW) break;
    height = std::max(height, cc.height);
    if (cc.lastBreak != CHBREAK_TABLECELL) {
      // A cell the input or a page break ends keeps its run: the next line begins after it, so
      // a run taken back would leave its text drawn nowhere.
      ln.flags |= WPLF_PAGEBREAK;
      break;
    }
  }
  // Room for the borders: above the row the wider of the row above's bottom and this row's top.
  LONG ascent = std::max(MaxBorder(prev, false), MaxBorder(rf, true)) / v->layout.tpu;
  height += ascent;
  if (lastRow) height += MaxBorder(rf, false) / v->layout.tpu;
  ln.height = height;
  ln.ascent = ascent;
  ln.runCount = WORD(c->runs->size() - ln.firstRun);
  ln.flags |= WPLF_LAST;

  c->state = savedState;
  c->next = startLine;
  c->next.start = offset;
  c->next.flags = WPLF_FIRST;
  v->layout.leftEdge = savedLeft;
  v->layout.rightEdge = savedRight;

  WPPARASTATE rs = savedState;
  rs.leftIndent = rs.rightIndent = rs.spaceBefore = rs.spaceAfter = 0;
  rs.firstIndent = rf && rf->left > 0 ? LONG(rf->left & 0xFFFF) : 0;
  rs.align = rf ? rf->align : SOALIGN_LEFT;
  // An exact height of 0 would collapse the row onto its borders and draw the text after it
  // over the row: it is taken as "at least 0", the measured height.
  rs.spacingKind = rf ? (rf->heightRule == 3 && rf->height == 0 ? 2 : rf->heightRule) : 0;
  rs.lineSpacing = rf ? rf->height : 0;
  ln.flags |= WPLF_FIRST;
  const LONG savedAscent = ln.ascent;
  WPFINISHLINE(c, v, rs.firstIndent, rs);
  ln.ascent = savedAscent;
  if (rf) rf->rowOffset = ln.xOffset;
}
