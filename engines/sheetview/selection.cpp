// The selection: a cell range from the anchor to the end, drawn by inverting its pixels.
#include <algorithm>

#include "sheetview.h"

void SsInvertSelection(SSINFO* ss, HDC dc) {
  if (ss->lastCol < 0 || ss->sel.mode != 1) return;
  DWORD r0 = std::min(ss->sel.anchorRow, ss->sel.endRow), r1 = std::max(ss->sel.anchorRow, ss->sel.endRow);
  WORD c0 = std::min(ss->sel.anchorCol, ss->sel.endCol), c1 = std::max(ss->sel.anchorCol, ss->sel.endCol);
  // Only the part on screen; rows before the top and columns before the left are not drawn.
  r0 = std::max(r0, ss->topRow);
  c0 = std::max(c0, ss->leftCol);
  if (r0 > r1 || c0 > c1) return;
  RECT a = SSCELLRECT(ss, c0, r0), b = SSCELLRECT(ss, c1, r1);
  int left = std::max<int>(a.left, ss->rowHeadWidth), top = std::max<int>(a.top, ss->headHeight);
  int right = std::min<int>(b.right, ss->clientWidth), bottom = std::min<int>(b.bottom, ss->clientHeight);
  if (left < right && top < bottom) PatBlt(dc, left, top, right - left, bottom - top, DSTINVERT);
}
