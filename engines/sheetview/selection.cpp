// The selection: a cell range, lists of column or row ranges, or both crossed. It is shown by
// inverting pixels; every change hides the old selection and shows the new one on the same DC,
// so the screen always holds exactly one inversion of the current selection.
#include <algorithm>
#include <cstring>

#include <utils.h>

#include "sheetview.h"

namespace {

// Inverts [x1, x2) x [y1, y2) clipped to the area [cx, client) x [cy, client).
void Invert(SSINFO* ss, HDC dc, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int cx, int cy) {
  x1 = std::max<int64_t>(x1, cx);
  y1 = std::max<int64_t>(y1, cy);
  x2 = std::min<int64_t>(x2, ss->clientWidth);
  y2 = std::min<int64_t>(y2, ss->clientHeight);
  if (x1 < x2 && y1 < y2) PatBlt(dc, int(x1), int(y1), int(x2 - x1), int(y2 - y1), DSTINVERT);
}

DWORD LastVisibleRow(SSINFO* ss) {
  uint64_t h = uint64_t(ss->topRow) + SsVisibleRows(ss);
  return DWORD(std::min<uint64_t>(h, ss->lastRow));
}

WORD LastVisibleCol(SSINFO* ss) {
  int64_t h = int64_t(ss->leftCol) + SsVisibleCols(ss);
  return WORD(std::max<int64_t>(0, std::min<int64_t>(h, ss->lastCol)));
}

// A cell range with the anchor: the range's cells and their gridlines inverted, the anchor
// cell's inside left clear, so a single cell shows as a frame three pixels wide.
void InvertCells(SSINFO* ss, HDC dc) {
  const SSSELECTION& s = ss->sel;
  DWORD r1 = std::min(s.anchorRow, s.endRow), r2 = std::max(s.anchorRow, s.endRow);
  WORD c1 = std::min(s.anchorCol, s.endCol), c2 = std::max(s.anchorCol, s.endCol);
  // Only what can be on screen: no pixel arithmetic far outside the window.
  DWORD lastRow = LastVisibleRow(ss) + 1;
  WORD lastCol = WORD(std::min<LONG>(LastVisibleCol(ss) + 1, ss->lastCol));
  // The frame reaches one pixel past the range's right and bottom cells, so a range that ends
  // just before the first shown column or row still shows that pixel at the grid's edge: a
  // scroll moves it there, and hiding the range must take it away again.
  if (uint64_t(r2) + 1 < ss->topRow || DWORD(c2) + 1 < ss->leftCol || r1 > lastRow || c1 > lastCol) return;
  RECT a = SSCELLRECT(ss, std::max(c1, ss->leftCol), std::max(r1, ss->topRow));
  RECT b = SSCELLRECT(ss, std::min(c2, lastCol), std::min(r2, lastRow));
  int64_t left = c1 < ss->leftCol ? ss->rowHeadWidth : a.left - 2;
  int64_t top = r1 < ss->topRow ? ss->headHeight : a.top - 2;
  Invert(ss, dc, left, top, b.right + 1, b.bottom + 1, ss->rowHeadWidth, ss->headHeight);
  if (s.anchorRow >= ss->topRow && s.anchorCol >= ss->leftCol && s.anchorRow <= lastRow && s.anchorCol <= lastCol) {
    RECT c = SSCELLRECT(ss, s.anchorCol, s.anchorRow);
    Invert(ss, dc, c.left + 1, c.top + 1, c.right - 2, c.bottom - 2, ss->rowHeadWidth, ss->headHeight);
  }
}

bool Shown(const SSRANGE& r, DWORD first, uint64_t last) { return !(r.last < first || r.first > last); }

void InvertColumns(SSINFO* ss, HDC dc, DWORD c1, DWORD c2, bool headingsOnly) {
  WORD lastCol = LastVisibleCol(ss);
  if (c2 < ss->leftCol || c1 > lastCol) return;
  RECT a = SSCELLRECT(ss, WORD(std::max<DWORD>(c1, ss->leftCol)), ss->topRow);
  RECT b = SSCELLRECT(ss, WORD(std::min<DWORD>(c2, lastCol)), LastVisibleRow(ss));
  Invert(ss, dc, a.left, 0, b.right, headingsOnly ? ss->headHeight : b.bottom, ss->rowHeadWidth, 0);
}

void InvertRows(SSINFO* ss, HDC dc, DWORD r1, DWORD r2, bool headingsOnly) {
  DWORD lastRow = LastVisibleRow(ss);
  if (r2 < ss->topRow || r1 > lastRow) return;
  RECT a = SSCELLRECT(ss, ss->leftCol, std::max(r1, ss->topRow));
  RECT b = SSCELLRECT(ss, LastVisibleCol(ss), std::min(r2, lastRow));
  Invert(ss, dc, 0, a.top, headingsOnly ? ss->rowHeadWidth : b.right, b.bottom, 0, ss->headHeight);
}

void InvertCross(SSINFO* ss, HDC dc) {
  const SSSELECTION& s = ss->sel;
  for (WORD i = 0; i < s.cols.count; i++) InvertColumns(ss, dc, s.cols.r[i].first, s.cols.r[i].last, true);
  for (WORD i = 0; i < s.rows.count; i++) InvertRows(ss, dc, s.rows.r[i].first, s.rows.r[i].last, true);
  DWORD lastRow = LastVisibleRow(ss);
  WORD lastCol = LastVisibleCol(ss);
  for (WORD i = 0; i < s.cols.count; i++) {
    const SSRANGE& c = s.cols.r[i];
    if (!Shown(c, ss->leftCol, lastCol)) continue;
    for (WORD j = 0; j < s.rows.count; j++) {
      const SSRANGE& r = s.rows.r[j];
      if (!Shown(r, ss->topRow, lastRow)) continue;
      RECT a = SSCELLRECT(ss, WORD(std::max<DWORD>(c.first, ss->leftCol)), std::max(r.first, ss->topRow));
      RECT b = SSCELLRECT(ss, WORD(std::min<DWORD>(c.last, lastCol)), std::min(r.last, lastRow));
      Invert(ss, dc, a.left, a.top, b.right, b.bottom, ss->rowHeadWidth, ss->headHeight);
    }
  }
}

// Toggles every index of [first, last] in the list; false, with the list unchanged, when that
// would need more ranges than the list holds.
bool Toggle(SSRANGELIST* list, DWORD first, DWORD last) {
  SSRANGELIST l = *list;
  for (uint64_t x = first; x <= last; x++) {
    // Selected indices as ranges: rebuild the list with x flipped.
    SSRANGE out[SS_MAXRANGES + 2];
    int n = 0;
    bool placed = false;
    auto add = [&](DWORD a, DWORD b) {
      if (n > 0 && uint64_t(out[n - 1].last) + 1 == a) out[n - 1].last = b;
      else out[n++] = SSRANGE{a, b};
      return n <= SS_MAXRANGES;
    };
    bool ok = true;
    for (WORD i = 0; i < l.count && ok; i++) {
      SSRANGE r = l.r[i];
      if (!placed && x < r.first) {
        ok = add(DWORD(x), DWORD(x));
        placed = true;
      }
      if (!ok) break;
      if (x >= r.first && x <= r.last) {
        placed = true;
        if (x > r.first) ok = add(r.first, DWORD(x - 1));
        if (ok && x < r.last) ok = add(DWORD(x + 1), r.last);
      } else {
        ok = add(r.first, r.last);
      }
    }
    if (ok && !placed) ok = add(DWORD(x), DWORD(x));
    if (!ok) return false;
    l.count = WORD(n);
    std::memcpy(l.r, out, sizeof(SSRANGE) * size_t(n));
  }
  *list = l;
  return true;
}

void ClearList(SSRANGELIST* l) {
  l->count = 0;
  l->capacity = SS_MAXRANGES;
}

}  // namespace

void SsInvertSelection(SSINFO* ss, HDC dc) {
  if (ss->lastCol < 0) return;
  WORD mode = ss->sel.mode;
  if (mode & 1) InvertCells(ss, dc);
  else if (mode & 8) InvertCross(ss, dc);
  else if (mode & 2)
    for (WORD i = 0; i < ss->sel.cols.count; i++) InvertColumns(ss, dc, ss->sel.cols.r[i].first, ss->sel.cols.r[i].last, false);
  else if (mode & 4)
    for (WORD i = 0; i < ss->sel.rows.count; i++) InvertRows(ss, dc, ss->sel.rows.r[i].first, ss->sel.rows.r[i].last, false);
}

HDC SsTakeDC(SSINFO* ss) {
  HWND w = ss->header.display;
  ss->heldDC = GetDC(w);
  ss->dcFlags |= SSDC_GETDC;
  ExcludeUpdateRgn(ss->heldDC, w);
  return ss->heldDC;
}

void SsReleaseDC(SSINFO* ss) {
  ss->dcFlags &= ~SSDC_GETDC;
  ReleaseDC(ss->header.display, ss->heldDC);
  ss->heldDC = 0;
}

void SSSETSELECTION(SSINFO* ss, DWORD r1, WORD c1, DWORD r2, WORD c2) {
  HDC dc = SsTakeDC(ss);
  SsInvertSelection(ss, dc);
  ss->sel.mode = 1;
  ss->sel.anchorRow = r1;
  ss->sel.anchorCol = c1;
  ss->sel.endRow = r2;
  ss->sel.endCol = c2;
  SsInvertSelection(ss, dc);
  SsReleaseDC(ss);
}

void SsStartSelection(SSINFO* ss, HDC dc, int x, int y) {
  SsInvertSelection(ss, dc);
  WORD col;
  DWORD row;
  WORD flags = SSHITTEST(ss, x, y, &col, &row);
  SSSELECTION& s = ss->sel;
  if (flags == 0) {
    s.mode = 1;
    s.anchorRow = s.endRow = row;
    s.anchorCol = s.endCol = col;
  } else if (flags & 1) {
    s.mode = 2;
    ClearList(&s.cols);
    s.anchorCol = s.endCol = col;
    Toggle(&s.cols, col, col);
  } else {
    s.mode = 4;
    ClearList(&s.rows);
    s.anchorRow = s.endRow = row;
    Toggle(&s.rows, row, row);
  }
  SsInvertSelection(ss, dc);
}

namespace {

// The change of a dragged span from [a, o] to [a, n], toggled in the list.
bool DragSpan(SSRANGELIST* l, DWORD a, DWORD o, DWORD n) {
  if (n == o) return true;
  SSRANGELIST copy = *l;
  auto lo = [](DWORD p, DWORD q) { return std::min(p, q); };
  auto hi = [](DWORD p, DWORD q) { return std::max(p, q); };
  // Old span off, new span on: toggling both leaves exactly the strips that differ toggled.
  if (!Toggle(&copy, lo(a, o), hi(a, o)) || !Toggle(&copy, lo(a, n), hi(a, n))) return false;
  // The anchor is in both spans: toggled twice above, it keeps its state.
  *l = copy;
  return true;
}

}  // namespace

void SsExtendSelection(SSINFO* ss, HDC dc, int x, int y, bool add) {
  // Scrolled while shown: the moved pixels and the strips painted in both show the old selection.
  SsAutoScroll(ss, &x, &y);
  // What waited for paint was painted by the scroll: the DC may draw there now.
  if (ss->state & SSF_AUTOSCROLL) {
    SelectClipRgn(dc, 0);
    ExcludeUpdateRgn(dc, ss->header.display);
  }
  SsInvertSelection(ss, dc);
  WORD col;
  DWORD row;
  WORD flags = SSHITTEST(ss, x, y, &col, &row);
  SSSELECTION& s = ss->sel;
  if (s.mode & 1) {
    s.endRow = row;
    s.endCol = col;
  } else if (s.mode & 2) {
    if (add && (flags & 2)) {
      if (!(s.mode & 8)) ClearList(&s.rows);
      s.mode = 12;
      s.anchorRow = s.endRow = row;
      Toggle(&s.rows, row, row);
    } else if (add) {
      s.anchorCol = s.endCol = col;
      Toggle(&s.cols, col, col);
    } else {
      if (DragSpan(&s.cols, s.anchorCol, s.endCol, col)) s.endCol = col;
    }
  } else if (s.mode & 4) {
    if (add && (flags & 1)) {
      if (!(s.mode & 8)) ClearList(&s.cols);
      s.mode = 10;
      s.anchorCol = s.endCol = col;
      Toggle(&s.cols, col, col);
    } else if (add) {
      s.anchorRow = s.endRow = row;
      Toggle(&s.rows, row, row);
    } else {
      if (DragSpan(&s.rows, s.anchorRow, s.endRow, row)) s.endRow = row;
    }
  }
  SsInvertSelection(ss, dc);
}

LRESULT SSSELECTALL(SSINFO* ss) {
  _UTSETCURSOR(2);
  HWND parent = GetParent(ss->header.display);
  while (!(ss->state & SSF_COMPLETE))
    if (!SendMessage(parent, PLXVW_READAHEAD, 0, 0)) break;
  if (ss->lastCol >= 0) SSSETSELECTION(ss, 0, 0, ss->lastRow, WORD(ss->lastCol));
  _UTSETCURSOR(1);
  return 0;
}

namespace {

DWORD ListLength(const SSRANGELIST& l) {
  uint64_t n = 0;
  for (WORD i = 0; i < l.count; i++) n += uint64_t(l.r[i].last) - l.r[i].first + 1;
  return DWORD(std::min<uint64_t>(n, 0xFFFFFFFF));
}

DWORD ListIndex(const SSRANGELIST& l, DWORD pos) {
  for (WORD i = 0; i < l.count; i++) {
    DWORD len = l.r[i].last - l.r[i].first + 1;
    if (pos < len) return l.r[i].first + pos;
    pos -= len;
  }
  return 0;
}

}  // namespace

bool SSSELECTEDRANGE(const SSINFO* ss, DWORD* r1, DWORD* r2, WORD* c1, WORD* c2) {
  const SSSELECTION& s = ss->sel;
  if (ss->lastCol < 0) return false;
  if (s.mode & 1) {
    *r1 = std::min(s.anchorRow, s.endRow);
    *r2 = std::max(s.anchorRow, s.endRow);
    *c1 = std::min(s.anchorCol, s.endCol);
    *c2 = std::max(s.anchorCol, s.endCol);
    return true;
  }
  *c1 = 0;
  *r1 = 0;
  if (s.mode & 10) {
    if (!s.cols.count) return false;
    *c2 = WORD(ListLength(s.cols) - 1);
  } else {
    *c2 = WORD(ss->lastCol);
  }
  if (s.mode & 12) {
    if (!s.rows.count) return false;
    *r2 = ListLength(s.rows) - 1;
  } else {
    *r2 = ss->lastRow;
  }
  return true;
}

WORD SSLISTCOLUMN(const SSINFO* ss, DWORD pos) {
  if ((ss->sel.mode & 1) || !(ss->sel.mode & 10)) return WORD(pos);
  return WORD(ListIndex(ss->sel.cols, pos));
}

DWORD SSLISTROW(const SSINFO* ss, DWORD pos) {
  if ((ss->sel.mode & 1) || !(ss->sel.mode & 12)) return pos;
  return ListIndex(ss->sel.rows, pos);
}

void SsListPositions(const SSINFO* ss, bool row, DWORD index, std::vector<DWORD>* out) {
  out->clear();
  const SSSELECTION& s = ss->sel;
  if ((s.mode & 1) || !(s.mode & (row ? 12 : 10))) {
    out->push_back(index);
    return;
  }
  const SSRANGELIST& l = row ? s.rows : s.cols;
  uint64_t at = 0;
  for (WORD i = 0; i < l.count; i++) {
    if (index >= l.r[i].first && index <= l.r[i].last && at + (index - l.r[i].first) <= 0xFFFFFFFF)
      out->push_back(DWORD(at + (index - l.r[i].first)));
    at += uint64_t(l.r[i].last) - l.r[i].first + 1;
  }
}
