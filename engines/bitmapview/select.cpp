// Selection by dragging with the left button: a rubber band drawn with an inverting pen, kept
// in window pixels; the selection itself in display pixels.
#include <algorithm>
#include <cstring>

#include <background.h>

#include "bitmapview.h"

namespace {

void DrawBand(HDC dc, const LVBDISPLAYINFO* bv) {
  int old = SetROP2(dc, R2_NOT);
  POINT band[5];  // the instance is packed: the points are copied out to be aligned
  std::memcpy(band, bv->band, sizeof band);
  Polyline(dc, band, 5);
  SetROP2(dc, old);
}

POINT Clamped(const LVBDISPLAYINFO* bv, LPARAM lParam) {
  LONG x = std::clamp<LONG>(int16_t(LOWORD(lParam)), 0, std::max<LONG>(0, bv->visibleX - 1));
  LONG y = std::clamp<LONG>(int16_t(HIWORD(lParam)), 0, std::max<LONG>(0, bv->visibleY - 1));
  if (bv->scaleNum != bv->scaleDen) {
    // Onto display-pixel boundaries, measured from the image's origin.
    x = BitmapToWindow(bv, BitmapToDisplay(bv, x + bv->scrollX)) - bv->scrollX;
    y = BitmapToWindow(bv, BitmapToDisplay(bv, y + bv->scrollY)) - bv->scrollY;
  }
  return POINT{x, y};
}

// A drag past the window's edge scrolls that way while there is more of the picture, the view
// then ticked by the background so it goes on while the mouse stands still; the point is
// brought back inside.
LPARAM AutoScroll(HWND hwnd, LVBDISPLAYINFO* bv, LPARAM lParam) {
  LONG x = int16_t(LOWORD(lParam)), y = int16_t(HIWORD(lParam));
  auto start = [hwnd, bv] {
    if (bv->flags & LVBF_AUTOSCROLL) return;
    PLXBKBACKGROUNDON(hwnd, 0);
    bv->flags |= LVBF_AUTOSCROLL;
  };
  auto scroll = [hwnd, bv](bool vertical, WPARAM code, LONG amount) {
    BitmapScroll(hwnd, bv, vertical, code, MAKELONG(WORD(std::min<LONG>(amount, 0xFFFF)), 0));
  };
  if (x < 0) {
    if (bv->scrollX != 0) start(), scroll(false, SB_LINEUP, -x);
    x = 0;
  } else if (x >= bv->visibleX) {
    if (bv->scrollX + bv->clientWidth < bv->scaledWidth) start(), scroll(false, SB_LINEDOWN, x - bv->visibleX);
    x = bv->visibleX - 1;
  }
  if (y < 0) {
    if (bv->scrollY != 0) start(), scroll(true, SB_LINEUP, -y);
    y = 0;
  } else if (y >= bv->visibleY) {
    if (bv->scrollY + bv->clientHeight < bv->scaledHeight) start(), scroll(true, SB_LINEDOWN, y - bv->visibleY + 1);
    y = bv->visibleY - 1;
  }
  return MAKELONG(WORD(int16_t(x)), WORD(int16_t(y)));
}

void SetBand(LVBDISPLAYINFO* bv, POINT a, POINT b) {
  bv->band[0] = a;
  bv->band[1] = POINT{b.x, a.y};
  bv->band[2] = b;
  bv->band[3] = POINT{a.x, b.y};
  bv->band[4] = a;
}

}  // namespace

void BitmapClearSelection(HWND hwnd, LVBDISPLAYINFO* bv) {
  if (bv->selecting || bv->selectionExists) {
    HDC dc = bv->selectionDC ? bv->selectionDC : GetDC(hwnd);
    DrawBand(dc, bv);
    if (!bv->selectionDC) ReleaseDC(hwnd, dc);
  }
  if (bv->selectionDC) ReleaseDC(hwnd, bv->selectionDC);
  bv->selectionDC = 0;
  bv->selecting = 0;
  bv->selectionExists = 0;
  bv->flags &= BYTE(~LVBF_SELALL);
}

void BitmapMouse(HWND hwnd, LVBDISPLAYINFO* bv, UINT msg, LPARAM lParam) {
  if (msg == WM_LBUTTONDOWN) {
    if (bv->selecting || !(bv->flags & LVBF_READY)) return;
    if (int16_t(LOWORD(lParam)) >= bv->visibleX || int16_t(HIWORD(lParam)) >= bv->visibleY) return;
    BitmapClearSelection(hwnd, bv);
    bv->selecting = 1;
    POINT a = Clamped(bv, lParam);
    SetBand(bv, a, a);
    SetCapture(hwnd);
    bv->selectionDC = GetDC(hwnd);
    return;
  }
  if (!bv->selecting) return;
  if (msg == WM_MOUSEMOVE) {
    lParam = AutoScroll(hwnd, bv, lParam);
    POINT a = bv->band[0], b = Clamped(bv, lParam);
    if (b.x == bv->band[2].x && b.y == bv->band[2].y) return;
    DrawBand(bv->selectionDC, bv);
    SetBand(bv, a, b);
    DrawBand(bv->selectionDC, bv);
    return;
  }
  POINT a = bv->band[0], b = Clamped(bv, lParam);
  // WM_LBUTTONUP
  DrawBand(bv->selectionDC, bv);
  SetBand(bv, a, b);
  DrawBand(bv->selectionDC, bv);
  bv->selecting = 0;
  if (b.x != a.x || b.y != a.y) {
    LONG l = std::min(a.x, b.x) + bv->scrollX, t = std::min(a.y, b.y) + bv->scrollY;
    LONG r = std::max(a.x, b.x) + bv->scrollX + 1, btm = std::max(a.y, b.y) + bv->scrollY + 1;
    if (bv->scaleNum != bv->scaleDen) {
      l = BitmapToDisplay(bv, l), t = BitmapToDisplay(bv, t);
      r = std::max(l + 1, BitmapToDisplay(bv, r - 1) + 1), btm = std::max(t + 1, BitmapToDisplay(bv, btm - 1) + 1);
    }
    r = std::min<LONG>(r, bv->displayWidth);
    btm = std::min<LONG>(btm, bv->displayHeight);
    bv->selection[0] = int16_t(l), bv->selection[1] = int16_t(t), bv->selection[2] = int16_t(r), bv->selection[3] = int16_t(btm);
    bv->selectionExists = 1;
    if (l == 0 && t == 0 && r == bv->displayWidth && btm == bv->displayHeight) bv->flags |= LVBF_SELALL;
  }
  ReleaseDC(hwnd, bv->selectionDC);
  bv->selectionDC = 0;
  BitmapStopAutoScroll(hwnd, bv);
  ReleaseCapture();
}

void BitmapStopAutoScroll(HWND hwnd, LVBDISPLAYINFO* bv) {
  if (!(bv->flags & LVBF_AUTOSCROLL)) return;
  bv->flags &= BYTE(~LVBF_AUTOSCROLL);
  PLXBKBACKGROUNDOFF(hwnd);
}

void BitmapAutoScrollTick(HWND hwnd, LVBDISPLAYINFO* bv) {
  if (!(bv->flags & LVBF_AUTOSCROLL)) return;
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(hwnd, &p);
  SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(WORD(int16_t(p.x)), WORD(int16_t(p.y))));
}

void BitmapPaintBand(HDC dc, const LVBDISPLAYINFO* bv) {
  if (bv->selecting || bv->selectionExists) DrawBand(dc, bv);
}

void BitmapMirrorSelection(HWND hwnd, LVBDISPLAYINFO* bv) {
  if (bv->selecting) {
    BitmapClearSelection(hwnd, bv);
    return;
  }
  if (!bv->selectionExists) return;
  int16_t s[4];
  std::memcpy(s, bv->selection, sizeof s);
  const LONG w = bv->displayWidth, h = bv->displayHeight;
  const int16_t m[4] = {int16_t(w - s[2]), int16_t(h - s[3]), int16_t(w - s[0]), int16_t(h - s[1])};
  std::memcpy(bv->selection, m, sizeof m);
  // The whole picture stays the whole picture, band and all.
  if (bv->flags & LVBF_SELALL) return;
  // The band runs through the first and the last display pixel of each side, as a drag puts it.
  SetBand(bv, POINT{BitmapToWindow(bv, m[0]) - bv->scrollX, BitmapToWindow(bv, m[1]) - bv->scrollY},
          POINT{BitmapToWindow(bv, m[2] - 1) - bv->scrollX, BitmapToWindow(bv, m[3] - 1) - bv->scrollY});
}
