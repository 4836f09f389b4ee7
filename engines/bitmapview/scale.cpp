// The view's scale (from the size mode, a magnification or the selection) and scrolling.
#include <algorithm>

#include <graphicopts.h>

#include "bitmapview.h"

namespace {

// A window position moved onto a display-pixel boundary.
LONG Snap(const LVBDISPLAYINFO* bv, LONG v) {
  return bv->scaleNum == bv->scaleDen ? v : BitmapToWindow(bv, BitmapToDisplay(bv, v));
}

}  // namespace

LONG BitmapToDisplay(const LVBDISPLAYINFO* bv, LONG v) {
  return bv->scaleNum == bv->scaleDen ? v : LONG(int64_t(v) * bv->scaleDen / bv->scaleNum);
}

LONG BitmapToWindow(const LVBDISPLAYINFO* bv, LONG v) {
  return bv->scaleNum == bv->scaleDen ? v : LONG(int64_t(v) * bv->scaleNum / bv->scaleDen);
}

void BitmapSetScale(LVBDISPLAYINFO* bv, int mode) {
  // 32 bits throughout: at 10:1 a 16-bit numerator and scaled size overflow past 3,276 pixels.
  LONG w = bv->displayWidth, h = bv->displayHeight;
  LONG cw = bv->clientWidth, ch = bv->clientHeight;
  LONG num = bv->scaleNum, den = bv->scaleDen;
  if (mode == 0) {
    LONG sw = bv->selection[2] - bv->selection[0], sh = bv->selection[3] - bv->selection[1];
    if (sw > 0 && sh > 0) {
      if (uint64_t(sw) * uint64_t(ch) <= uint64_t(sh) * uint64_t(cw)) num = ch, den = sh;
      else num = cw, den = sw;
    }
    bv->flags |= LVBF_ZOOMSEL;
    bv->flags2 |= LVBF_ZOOMED;
  } else if (mode == 1) {
    bv->flags &= BYTE(~LVBF_ZOOMSEL);
    bv->flags2 &= BYTE(~LVBF_ZOOMED);
    num = den = 1;
    switch (g_lvbOptions.sizeMode) {
      case LVBS_FIT:
        if (int64_t(w) * ch <= int64_t(h) * cw) num = ch, den = h;
        else num = cw, den = w;
        break;
      case LVBS_FITWIDTH: num = cw, den = w; break;
      case LVBS_FITHEIGHT: num = ch, den = h; break;
      default: break;
    }
  } else {
    LONG old = bv->magnification ? bv->magnification : 1;
    num = LONG(int64_t(num) * mode / old);
    bv->flags2 |= LVBF_ZOOMED;
  }
  // An empty image, window or selection cannot be fitted: show it as it is.
  if (num <= 0 || den <= 0) num = den = 1;
  bv->scaleNum = num;
  bv->scaleDen = den;
  bv->magnification = WORD(mode == 0 ? num / den : mode == 1 ? 1 : mode);
  bv->scaledWidth = BitmapToWindow(bv, w);
  bv->scaledHeight = BitmapToWindow(bv, h);
}

void BitmapSetScrollBars(LVBDISPLAYINFO* bv) {
  PLXDSCROLLAXIS h{bv->header.hScroll, bv->scaledWidth, bv->clientWidth, bv->scrollX, bv->hRange};
  PLXDSCROLLAXIS v{bv->header.vScroll, bv->scaledHeight, bv->clientHeight, bv->scrollY, bv->vRange};
  PLXDSETSCROLLBARS(h, v);
  bv->scrollX = h.position, bv->hRange = h.range;
  bv->scrollY = v.position, bv->vRange = v.range;
}

void BitmapSetSizeMode(HWND hwnd, LVBDISPLAYINFO* bv) {
  BitmapClearSelection(hwnd, bv);
  BitmapSetScale(bv, 1);
  bv->scrollX = bv->scrollY = 0;
  BitmapSetScrollBars(bv);
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateWindow(hwnd);
}

void BitmapZoomAt(HWND hwnd, LVBDISPLAYINFO* bv, POINT p, int factor) {
  LONG px = BitmapToDisplay(bv, p.x + bv->scrollX), py = BitmapToDisplay(bv, p.y + bv->scrollY);
  const int16_t* s = bv->selection;
  if (bv->selectionExists && px >= s[0] && px <= s[2] && py >= s[1] && py <= s[3]) {
    px = s[0] + (s[2] - s[0]) / 2;
    py = s[1] + (s[3] - s[1]) / 2;
    factor = 0;
  } else {
    bv->flags &= BYTE(~LVBF_ZOOMSEL);
  }
  BitmapSetScale(bv, factor);
  BitmapClearSelection(hwnd, bv);
  auto start = [](LONG centre, LONG extent, LONG size) {
    LONG v = std::max<LONG>(0, centre - extent / 2);
    if (v + extent > size) v = std::max<LONG>(0, size - extent);
    return v;
  };
  LONG left = start(px, BitmapToDisplay(bv, bv->clientWidth), bv->displayWidth);
  LONG top = start(py, BitmapToDisplay(bv, bv->clientHeight), bv->displayHeight);
  bv->scrollX = BitmapToWindow(bv, left);
  bv->scrollY = BitmapToWindow(bv, top);
  InvalidateRect(hwnd, nullptr, TRUE);
  BitmapSetScrollBars(bv);
}

void BitmapUnzoom(HWND hwnd, LVBDISPLAYINFO* bv) {
  BitmapClearSelection(hwnd, bv);
  LONG x = BitmapToDisplay(bv, bv->scrollX), y = BitmapToDisplay(bv, bv->scrollY);
  BitmapSetScale(bv, 1);
  x = BitmapToWindow(bv, x);
  y = BitmapToWindow(bv, y);
  if (bv->scaledWidth < bv->clientWidth + x) x = bv->scaledWidth - bv->clientWidth;
  if (bv->scaledHeight < bv->clientHeight + y) y = bv->scaledHeight - bv->clientHeight;
  bv->scrollX = std::max<LONG>(0, x);
  bv->scrollY = std::max<LONG>(0, y);
  BitmapSetScrollBars(bv);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void BitmapScroll(HWND hwnd, LVBDISPLAYINFO* bv, bool vertical, WPARAM code, LPARAM lParam) {
  LONG v = vertical ? bv->scrollY : bv->scrollX;
  LONG range = vertical ? bv->vRange : bv->hRange;
  LONG client = vertical ? bv->clientHeight : bv->clientWidth;
  LONG line = bv->magnification ? 10L * bv->magnification : client / 10;
  // A drag past the edge scrolls by how far the mouse is out.
  if (bv->selecting && (code == SB_LINEUP || code == SB_LINEDOWN)) line = LONG(LOWORD(lParam));
  LONG n = v;
  switch (code) {
    case SB_LINEUP: n = v - line; break;
    case SB_LINEDOWN: n = v + line; break;
    case SB_PAGEUP: n = v - client; break;
    case SB_PAGEDOWN: n = v + client; break;
    case SB_THUMBPOSITION: n = LONG(LOWORD(lParam)); break;
    case SB_TOP: n = 0; break;
    case SB_BOTTOM: n = range; break;
    default: break;
  }
  n = std::clamp<LONG>(n, 0, range);
  if (n == v) return;
  n = Snap(bv, n);
  LONG d = v - n;
  if (bv->selecting || bv->selectionExists) {
    // The band moves with the pixels under it.
    for (int i = 0; i < 5; i++) (vertical ? bv->band[i].y : bv->band[i].x) += d;
  }
  if (d > 32767 || d < -32767) InvalidateRect(hwnd, nullptr, FALSE);
  else if (vertical) ScrollWindow(hwnd, 0, int(d), nullptr, nullptr);
  else ScrollWindow(hwnd, int(d), 0, nullptr, nullptr);
  (vertical ? bv->scrollY : bv->scrollX) = n;
  UpdateWindow(hwnd);
  SetScrollPos(vertical ? bv->header.vScroll : bv->header.hScroll, SB_CTL, int(n), TRUE);
}

void BitmapSize(HWND hwnd, LVBDISPLAYINFO* bv, int width, int height) {
  bv->clientWidth = WORD(width);
  bv->clientHeight = WORD(height);
  bool fitting = g_lvbOptions.sizeMode != LVBS_ORIGINAL;
  if (fitting && !(bv->flags & LVBF_ZOOMSEL) && bv->tiles) {
    // The fit modes follow the window; a magnified view keeps its scale.
    BitmapSetScale(bv, bv->magnification > 1 ? bv->magnification : 1);
  }
  if (bv->flags & LVBF_READY) {
    if (fitting && bv->magnification == 1) {
      BitmapClearSelection(hwnd, bv);
      bv->scrollX = bv->scrollY = 0;
      InvalidateRect(hwnd, nullptr, TRUE);
    } else {
      LONG y = bv->scaledHeight <= height ? 0 : std::min<LONG>(bv->scaledHeight - height, bv->scrollY);
      LONG x = bv->scaledWidth <= width ? 0 : std::min<LONG>(bv->scaledWidth - width, bv->scrollX);
      if (x != bv->scrollX || y != bv->scrollY) {
        bv->scrollX = Snap(bv, x);
        bv->scrollY = Snap(bv, y);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
    }
    BitmapSetScrollBars(bv);
  } else if (fitting) {
    InvalidateRect(hwnd, nullptr, TRUE);
  }
}

void BitmapKeyDown(HWND hwnd, LVBDISPLAYINFO*, WPARAM key) {
  switch (key) {
    case VK_PRIOR: SendMessage(hwnd, WM_VSCROLL, SB_PAGEUP, 0); break;
    case VK_NEXT: SendMessage(hwnd, WM_VSCROLL, SB_PAGEDOWN, 0); break;
    case VK_END:
      // To the ranges; a thumb position carries 16 bits, a magnified range may not fit them.
      SendMessage(hwnd, WM_HSCROLL, SB_BOTTOM, 0);
      SendMessage(hwnd, WM_VSCROLL, SB_BOTTOM, 0);
      break;
    case VK_HOME:
      SendMessage(hwnd, WM_HSCROLL, SB_THUMBPOSITION, 0);
      SendMessage(hwnd, WM_VSCROLL, SB_THUMBPOSITION, 0);
      break;
    case VK_LEFT: SendMessage(hwnd, WM_HSCROLL, SB_LINEUP, 0); break;
    case VK_UP: SendMessage(hwnd, WM_VSCROLL, SB_LINEUP, 0); break;
    case VK_RIGHT: SendMessage(hwnd, WM_HSCROLL, SB_LINEDOWN, 0); break;
    case VK_DOWN: SendMessage(hwnd, WM_VSCROLL, SB_LINEDOWN, 0); break;
    default: break;
  }
}
