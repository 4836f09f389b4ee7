// Search: text cells in reading order from the anchor cell (a new search) or the cell next to
// it (find next); a match becomes the selection and is scrolled into view.
#include <algorithm>
#include <cstring>

#include "sheetview.h"

namespace {

// Letters fold to upper case; every other byte matches only itself.
BYTE Fold(BYTE b) { return b >= 'a' && b <= 'z' ? BYTE(b - 32) : b; }

bool Contains(const BYTE* text, size_t n, const BYTE* pat, size_t m, bool foldCase) {
  if (m == 0 || m > n) return false;
  for (size_t i = 0; i + m <= n; i++) {
    size_t k = 0;
    while (k < m && (foldCase ? Fold(text[i + k]) == Fold(pat[k]) : text[i + k] == pat[k])) k++;
    if (k == m) return true;
  }
  return false;
}

bool Matches(SSINFO* ss, DWORD row, WORD col) {
  SSCELLREF ref = SSGETCELL(ss, row, col);
  const BYTE* p = SSLOCKCELL(ref);
  if (!p) return false;
  WORD kind, n;
  std::memcpy(&kind, p, 2);
  bool hit = false;
  if (kind == CHCELL_TEXT && (ref & 0xFFFF) + 10u <= CH_CHUNKLIMIT) {
    std::memcpy(&n, p + 8, 2);
    n = WORD(std::min<unsigned>(n, CH_CHUNKLIMIT - (ref & 0xFFFF) - 10u));
    size_t m = std::min<size_t>(ss->search.length, sizeof ss->search.text);
    hit = Contains(p + 10, n, reinterpret_cast<const BYTE*>(ss->search.text), m, ss->search.matchCase == 2);
  }
  SSUNLOCKCELL(ref);
  return hit;
}

LRESULT Found(SSINFO* ss, DWORD row, WORD col) {
  SSSETSELECTION(ss, row, col, row, col);
  SsShowAnchor(ss);
  return 0;
}

// A new search tests the anchor cell too: a match in the cell where the search starts (A1 of a
// fresh view) is found; find next steps past it.
LRESULT Forward(SSINFO* ss, bool fromAnchor) {
  if (ss->lastCol < 0) return 1;
  uint64_t row = ss->sel.anchorRow;
  LONG col = ss->sel.anchorCol + (fromAnchor ? 0 : 1);
  if (col > ss->lastCol) row++, col = 0;
  for (; row <= ss->lastRow; row++, col = 0)
    for (; col <= ss->lastCol; col++)
      if (Matches(ss, DWORD(row), WORD(col))) return Found(ss, DWORD(row), WORD(col));
  return 1;
}

LRESULT Backward(SSINFO* ss, bool fromAnchor) {
  if (ss->lastCol < 0) return 1;
  int64_t row = ss->sel.anchorRow;
  LONG col = LONG(ss->sel.anchorCol) - (fromAnchor ? 0 : 1);
  if (col < 0) row--, col = ss->lastCol;
  // An anchor beyond the columns of a sheet that grew narrower starts at the last column.
  col = std::min(col, ss->lastCol);
  for (; row >= 0; row--, col = ss->lastCol)
    for (; col >= 0; col--)
      if (Matches(ss, DWORD(row), WORD(col))) return Found(ss, DWORD(row), WORD(col));
  return 1;
}

}  // namespace

LRESULT SSFINDTEXT(SSINFO* ss, const PLXSEARCHINFO* request) {
  if (!request || request->length == 0) return -1;
  std::memcpy(&ss->search, request, sizeof ss->search);
  // The length never reaches past the 80-byte text.
  ss->search.length = WORD(std::min<size_t>(ss->search.length, sizeof ss->search.text));
  if (ss->search.direction == 1) return Forward(ss, true);
  if (ss->search.direction == 2) return Backward(ss, true);
  return 0;
}

LRESULT SSFINDNEXT(SSINFO* ss, WPARAM direction) {
  WPARAM d = direction ? direction : ss->search.direction;
  if (!ss->search.length) return -1;
  if (d == 1) return Forward(ss, false);
  if (d == 2) return Backward(ss, false);
  return -1;
}
