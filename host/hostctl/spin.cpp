// "KWSpin": two arrow buttons that notify the parent at once and then on every timer tick while
// held.
#include "internal.h"

using namespace hostctl;

namespace {

// Runs the two arrows from three window words: 0 is set while a press lasts, 2 holds the part
// under the mouse (0, 1 or kNone) and 4 the timer delay. A press captures the mouse, repaints,
// notifies the parent and then starts the timer, whose ticks notify again until the release. The
// paint reads word 2 to pick the pressed picture and fits the window to the pictures.
constexpr WORD kNone = 255;
constexpr UINT kRepeatTimer = 100;

bool Horizontal(HWND h) { return GetWindowLong(h, GWL_STYLE) & 0x01; }

WORD HitPart(HWND h, LPARAM lParam) {
  RECT rc;
  GetClientRect(h, &rc);
  // Under capture the mouse can be left of or above the window; the signed casts keep 0xFFFB as -5
  // instead of 65531.
  POINT pt{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
  if (!PtInRect(&rc, pt)) return kNone;
  // Part 0 is the right or upper half: in a width of 40, x = 20 gives 0 and x = 19 gives 1.
  if (Horizontal(h)) return pt.x >= rc.right / 2 ? 0 : 1;
  return pt.y < rc.bottom / 2 ? 0 : 1;
}

void Repaint(HWND h) {
  InvalidateRect(h, nullptr, FALSE);
  UpdateWindow(h);
}

bool Notify(HWND h) {
  SendMessage(GetParent(h), KWM_SPINNOTIFY, h, GetWindowWord(h, 2));
  // False means the parent destroyed the control during the notice, and the caller must not touch
  // h again.
  return IsWindow(h);
}

void PaintSpin(HWND h, HDC dc) {
  HWND parent = GetParent(h);
  WORD pressed = GetWindowWord(h, 2);
  Asked a0 = AskAttr(parent, h, KWATTR_SPIN, pressed == 0 ? 1 : 0, false);
  if (!IsWindow(h)) return;
  // The state's high byte is the part and its low byte the press, so part 1 held down asks with
  // 0x101.
  Asked a1 = AskAttr(parent, h, KWATTR_SPIN, pressed == 1 ? 0x101 : 0x100, false);
  if (!IsWindow(h)) return;
  bool horz = Horizontal(h);
  int e0 = horz ? 31 : 25, e1 = horz ? 29 : 27;
  // A pressed default is the next entry: the lower arrow goes from 27 to 28.
  HBITMAP b0 = a0.bitmap ? a0.bitmap : DefaultBitmap(e0 + (pressed == 0));
  HBITMAP b1 = a1.bitmap ? a1.bitmap : DefaultBitmap(e1 + (pressed == 1));
  // Part 0's picture sets the size of both cells; 11 by 11 makes a vertical control 11 by 22.
  SIZE s = BitmapSize(b0);
  int w = horz ? 2 * s.cx : s.cx, hgt = horz ? s.cy : 2 * s.cy;
  RECT rc;
  GetClientRect(h, &rc);
  if (rc.right != w || rc.bottom != hgt)
    SetWindowPos(h, 0, 0, 0, w, hgt, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  if (horz) {
    DrawBitmap(dc, b1, 0, 0);
    DrawBitmap(dc, b0, s.cx, 0);
  } else {
    DrawBitmap(dc, b0, 0, 0);
    DrawBitmap(dc, b1, 0, s.cy);
  }
}

}  // namespace

PLXAPI LRESULT KPSPINWNDFN(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      ControlCreated(h);
      SetWindowWord(h, 2, kNone);
      SetWindowWord(h, 4, 150);
      return 0;
    case WM_DESTROY:
      KillTimer(h, kRepeatTimer);
      ControlDestroyed(h);
      return 0;
    case WM_PAINT:
      PaintWith(h, PaintSpin);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetCapture(h);
      SetWindowWord(h, 2, HitPart(h, lParam));
      SetWindowWord(h, 0, 1);
      Repaint(h);
      if (!Notify(h)) return 0;
      SetTimer(h, kRepeatTimer, GetWindowWord(h, 4), nullptr);
      return 0;
    case WM_TIMER:
      // Off both arrows the timer runs on silently, so moving back onto one resumes the notices.
      if (wParam == kRepeatTimer && GetWindowWord(h, 2) != kNone) Notify(h);
      return 0;
    case WM_MOUSEMOVE:
      if (GetWindowWord(h, 0)) {
        WORD part = HitPart(h, lParam);
        if (part != GetWindowWord(h, 2)) {
          SetWindowWord(h, 2, part);
          Repaint(h);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetWindowWord(h, 0)) {
        KillTimer(h, kRepeatTimer);
        // Clearing word 0 before the capture is released makes later mouse moves leave the part
        // alone.
        SetWindowWord(h, 0, 0);
        ReleaseCapture();
        SetWindowWord(h, 2, kNone);
        Repaint(h);
      }
      return 0;
    case KWM_SPINSETDELAY:
      SetWindowWord(h, 4, WORD(wParam));
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_ERASEBKGND:
      return 1;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}
