// Scrolling, the caret and the keyboard (the mouse messages are mouse.cpp's).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "cache.h"
#include "layout.h"
#include "paint.h"
#include "scroll.h"
#include "view.h"

namespace {

// The scroll bar counts 20 steps per chunk. Its thumb positions are 16-bit, so past 1,638
// chunks the steps are spread over 0 to 32767 and mapped back exactly.
constexpr LONG kBarMax = 32767;

LONG VirtualMax(DocView* v) { return std::max<LONG>(0, 20L * std::max(v->totalChunks, 1) - 1); }

// Adding vmax / 2 rounds to the nearest position, and the product is 64-bit because it can outgrow
// a LONG. With 2,000 chunks vmax is 39999, so step 20000 becomes position 16384.
int ToBar(DocView* v, LONG vpos) {
  LONG vmax = VirtualMax(v);
  if (vmax <= kBarMax) return int(vpos);
  return int((int64_t(vpos) * kBarMax + vmax / 2) / vmax);
}

// The inverse of ToBar, rounded the same way: with vmax 39999, position 16384 gives step 20000
// again, and 32767 gives vmax itself.
LONG FromBar(DocView* v, int pos) {
  LONG vmax = VirtualMax(v);
  if (vmax <= kBarMax) return pos;
  return LONG((int64_t(std::clamp(pos, 0, int(kBarMax))) * vmax + kBarMax / 2) / kBarMax);
}

LONG HRange(DocView* v) { return std::max<LONG>(0, v->layout.width - v->scroll.clientW); }

}  // namespace

int WPVBARMAX(DocView* v) { return ToBar(v, VirtualMax(v)); }

// Adds up line heights from the earlier position to the later one; *dist is positive when `to`
// lies below `from`. Two lines of 16 and 18 between them give 34, or -34 the other way round.
// Returns 0, with *dist 0, once the sum passes the client height, which also keeps the walk short.
int WPLINEDISTANCE(const WPPOS& from, const WPPOS& to, int* dist, DocView* v) {
  int cmp = WPCOMPARELINES(from, to, v);
  *dist = 0;
  if (cmp == 0) return 1;
  WPPOS a = cmp < 0 ? from : to;
  const WPPOS& b = cmp < 0 ? to : from;
  LONG sum = 0;
  while (WPCOMPARELINES(a, b, v) < 0) {
    sum += WPLINEHEIGHT(a, v);
    if (sum > v->scroll.clientH) return 0;
    if (!WPNEXTLINE(&a, v)) break;
  }
  *dist = int(cmp < 0 ? sum : -sum);
  return 1;
}

void WPSETVRANGE(DocView* v) {
  HWND bar = v->hdr->vScroll;
  bool fits = false;
  // One chunk can be judged to fit only when the section is complete; until then more text may
  // follow.
  if ((v->state & WPSF_COMPLETE) && v->lastChunk == 0 && v->totalChunks <= 1) {
    LONG sum = 0;
    int n = WPLINECOUNT(0, v);
    for (int i = 0; i < n && sum <= v->scroll.clientH; i++) sum += WPLINEHEIGHT(WPPOS{0, 0, WORD(i), 0}, v);
    fits = sum <= v->scroll.clientH;
  }
  // Stored before the test for a bar, since WPSCROLLDOWN, WPPAGEDOWN and WPVTHUMB depend on it.
  v->scroll.fits = fits;
  if (fits) {
    if (!bar) return;
    SetScrollRange(bar, SB_CTL, 0, 0, TRUE);
    EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH);
    if (v->scroll.top.line != 0 || v->scroll.top.chunk != 0) {
      v->scroll.top = WPPOS{0, 0, 0, 0};
      WPLINESTARTPOS(&v->scroll.top, v);
      InvalidateRect(v->hdr->display, nullptr, TRUE);
    }
    return;
  }
  if (!bar) return;
  EnableScrollBar(bar, SB_CTL, ESB_ENABLE_BOTH);
  SetScrollRange(bar, SB_CTL, 0, WPVBARMAX(v), TRUE);
}

void WPSETVPOS(DocView* v) {
  HWND bar = v->hdr->vScroll;
  if (!bar || v->lastChunk < 0) return;
  LONG k = WPCOUNTCHUNKS(0, v->scroll.top.chunk, v);
  int n = WPLINECOUNT(v->scroll.top.chunk, v);
  LONG vpos = 20 * k + (n > 1 ? (20L * v->scroll.top.line) / (n - 1) : 0);
  SetScrollPos(bar, SB_CTL, ToBar(v, std::min(vpos, VirtualMax(v))), TRUE);
}

void WPSETHRANGE(DocView* v) {
  HWND bar = v->hdr->hScroll;
  if (!bar) return;
  if (v->layout.width < v->scroll.clientW) {
    SetScrollRange(bar, SB_CTL, 0, 0, TRUE);
    EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH);
    return;
  }
  EnableScrollBar(bar, SB_CTL, ESB_ENABLE_BOTH);
  SetScrollRange(bar, SB_CTL, 0, int(std::min<LONG>(HRange(v), kBarMax)), TRUE);
}

void WPSETHPOS(DocView* v) {
  if (v->hdr->hScroll) SetScrollPos(v->hdr->hScroll, SB_CTL, int(v->scroll.hOffset), TRUE);
}

namespace {

// Shifts the pixels already drawn when the two lines are within a window height, and otherwise
// repaints everything. The distance is taken from the old top, and the new top must be stored
// before UpdateWindow, which paints the uncovered strip at once.
void MoveTop(DocView* v, const WPPOS& to) {
  WPPOS old = v->scroll.top;
  int d = 0;
  if (WPLINEDISTANCE(old, to, &d, v)) ScrollWindow(v->hdr->display, 0, -d, nullptr, nullptr);
  else InvalidateRect(v->hdr->display, nullptr, TRUE);
  v->scroll.top = to;
  WPLINESTARTPOS(&v->scroll.top, v);
  WPSETVPOS(v);
  UpdateWindow(v->hdr->display);
}

void Repaint(DocView* v) {
  WPLINESTARTPOS(&v->scroll.top, v);
  InvalidateRect(v->hdr->display, nullptr, TRUE);
  WPSETVPOS(v);
  WPPLACECARET(v);
}

}  // namespace

void WPSCROLLUP(DocView* v, int n) {
  if (v->lastChunk < 0) return;
  // In the first chunk only the lines above the top remain, so at the very start n becomes 0 and
  // nothing moves.
  if (v->scroll.top.chunk == 0) n = std::min<int>(n, v->scroll.top.line);
  if (n <= 0) return;
  WPPOS to;
  WPBACKLINES(&to, v->scroll.top, n, v);
  MoveTop(v, to);
}

void WPSCROLLDOWN(DocView* v, int n) {
  if (v->lastChunk < 0 || v->scroll.fits) return;
  WPPOS to;
  WPADVANCELINES(&to, v->scroll.top, n, v);
  if (WPCOMPARELINES(to, v->scroll.top, v) == 0) return;
  MoveTop(v, to);
}

// The line that reaches or crosses the bottom edge becomes the new top, so a line cut off there is
// shown whole. With a height of 100 and lines of 30, the sums 30, 60, 90, 120 make the fourth line
// the top.
void WPPAGEDOWN(DocView* v) {
  if (v->lastChunk < 0 || v->scroll.fits) return;
  WPPOS p = v->scroll.top;
  LONG sum = WPLINEHEIGHT(p, v);
  while (sum < v->scroll.clientH) {
    if (!WPNEXTLINE(&p, v)) break;
    sum += WPLINEHEIGHT(p, v);
  }
  v->scroll.top = p;
  Repaint(v);
}

void WPPAGEUP(DocView* v) {
  if (v->lastChunk < 0) return;
  WPPOS p = v->scroll.top;
  LONG sum = 0;
  while (sum < v->scroll.clientH) {
    if (!WPPREVLINE(&p, v)) break;
    sum += WPLINEHEIGHT(p, v);
  }
  v->scroll.top = p;
  Repaint(v);
}

void WPVTHUMB(DocView* v, int pos) {
  if (v->lastChunk < 0 || v->scroll.fits) return;
  LONG vpos = FromBar(v, pos);
  int chunk = WPNTHCHUNK(int(vpos / 20), v);
  int n = WPLINECOUNT(int16_t(chunk), v);
  WORD line = WORD(n > 1 ? (n - 1) * (vpos % 20) / 20 : 0);
  v->scroll.top = WPPOS{int16_t(chunk), 0, line, 0};
  Repaint(v);
}

// Line and page steps are cut to the distance left: at offset 90 of a range of 100, a line step
// moves 10, not 20. The inner std::max keeps a step from reversing when the offset lies outside
// the range.
void WPHSCROLL(DocView* v, int code, int pos) {
  const LONG range = HRange(v);
  HWND w = v->hdr->display;
  LONG d = 0;  // positive: the view moves right
  switch (code) {
    case SB_LINEUP: d = -std::min<LONG>(20, std::max<LONG>(0, v->scroll.hOffset)); break;
    case SB_LINEDOWN: d = std::min<LONG>(20, std::max<LONG>(0, range - v->scroll.hOffset)); break;
    case SB_PAGEUP: d = -std::min<LONG>(std::max<LONG>(0, v->scroll.hOffset), v->scroll.clientW); break;
    case SB_PAGEDOWN: d = std::min<LONG>(v->scroll.clientW, std::max<LONG>(0, range - v->scroll.hOffset)); break;
    case SB_THUMBPOSITION:
      v->scroll.hOffset = std::clamp<LONG>(pos, 0, range);
      InvalidateRect(w, nullptr, TRUE);
      WPSETHPOS(v);
      WPPLACECARET(v);
      return;
    default: return;
  }
  if (!d) return;
  ScrollWindow(w, int(-d), 0, nullptr, nullptr);
  v->scroll.hOffset += d;
  WPSETHPOS(v);
}

// ---- Caret ---------------------------------------------------------------------------------

void WPPLACECARET(DocView* v) {
  HWND w = v->hdr->display;
  const WORD o = v->hdr->options;
  if (GetFocus() != w || !(o & PLXVWO_CARET) || (o & PLXVWO_TAGNAVIGATION) || v->lastChunk < 0) return;
  if (!(v->state & WPSF_SELECTION) && WPISLINEVISIBLE(v->sel.anchor, v)) {
    int x, y;
    WPPOSTOPOINT(v->sel.anchor, &x, &y, v);
    int h = int(WPLINEHEIGHT(v->sel.anchor, v));
    // Windows counts HideCaret calls, so WPSF_CARET pairs each hide with one earlier show; an
    // extra hide would keep the caret invisible after ShowCaret.
    if (v->state & WPSF_CARET) HideCaret(w);
    v->state &= BYTE(~WPSF_CARET);
    // A caret's height is fixed when it is created, so a line of another height needs a new one.
    // It starts hidden, ready for the single ShowCaret below.
    if (h != v->sel.caretHeight) {
      DestroyCaret();
      CreateCaret(w, 0, 0, h);
      v->sel.caretHeight = h;
    }
    SetCaretPos(x, y);
    ShowCaret(w);
    v->state |= WPSF_CARET;
  } else if (v->state & WPSF_CARET) {
    HideCaret(w);
    v->state &= BYTE(~WPSF_CARET);
  }
}

// Brings the line into view vertically first, then the character horizontally, and leaves alone a
// direction that already shows it.
void WPSHOWPOS(DocView* v, const WPPOS& p) {
  HWND w = v->hdr->display;
  int cmp = WPCOMPARELINES(p, v->scroll.top, v);
  if (cmp < 0) {
    WPPOS to = p;
    WPLINESTARTPOS(&to, v);
    MoveTop(v, to);
  } else if (cmp > 0) {
    WPPOS last;
    WPPAGEFORWARD(&last, v->scroll.top, v->scroll.clientH, v);
    if (WPCOMPARELINES(p, last, v) > 0) {
      WPPOS to;
      WPPAGEBACK(&to, p, v->scroll.clientH, v);
      MoveTop(v, to);
    }
  }
  WPBUILDLINEMAP(p, v);
  const WPLINEMAP& m = v->layout.map;
  int i = std::min<int>(p.index, m.count - 1);
  const LONG x = m.entries[i].x;
  // A character's right edge is the next entry's x; the last entry has none and counts as zero
  // wide.
  const LONG right = i + 1 < m.count ? m.entries[i + 1].x : x;
  const LONG h = v->scroll.hOffset, cw = v->scroll.clientW;
  LONG nh = h;
  if (x < h) {
    // Offsets are multiples of 20, so x 137 gives 120. The line's first character goes back to 0
    // if it fits in the view from there.
    nh = (i == 0 && cw >= right) ? 0 : x / 20 * 20;
  } else if (h + cw < right) {
    // Steps back from the character until its right edge is within 20 of the view's. With cw 200,
    // x 405 and right 412, f falls from 400 to 220, and the view then spans 220 to 420.
    LONG f = x / 20 * 20;
    while (f + cw - 20 > right) f -= 20;
    nh = f;
  }
  if (nh != h) {
    LONG d = h - nh;
    // A shift of a full view width or more leaves no drawn pixels to reuse.
    if (std::abs(d) < cw) ScrollWindow(w, int(d), 0, nullptr, nullptr);
    else InvalidateRect(w, nullptr, TRUE);
    v->scroll.hOffset = nh;
    WPSETHPOS(v);
  }
}

// ---- Keyboard ------------------------------------------------------------------------------

void WPKEYDOWN(DocView* v, WPARAM key) {
  HWND w = v->hdr->display;
  // Handled before the check for chunks, so that Tab can leave an empty view too.
  if (key == VK_TAB) {
    SetFocus(GetParent(w));
    return;
  }
  if (v->lastChunk < 0) return;
  const WORD o = v->hdr->options;
  // Tag navigation takes only the arrows (WPSELECTKEY); the caret's keys never come here.
  if (o & PLXVWO_TAGNAVIGATION) return;
  WPBORROWEDDC loan(v);
  switch (key) {
    case VK_PRIOR: WPPAGEUP(v); break;
    case VK_NEXT: WPPAGEDOWN(v); break;
    case VK_LEFT: WPHSCROLL(v, SB_LINEUP, 0); break;
    case VK_RIGHT: WPHSCROLL(v, SB_LINEDOWN, 0); break;
    case VK_UP: WPSCROLLUP(v, 1); break;
    case VK_DOWN: WPSCROLLDOWN(v, 1); break;
    default: break;
  }
}
