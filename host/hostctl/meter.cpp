// "KWMeter": a percentage bar with its figure written across it, in two colour pairs.
#include "internal.h"

using namespace hostctl;

namespace {

// Shows a percentage from three window words: the range at 0, the position at 2 and the font at 4.
// The window procedure stores them; the paint reads them, asks the parent for colours and a font,
// and fills the two parts of the bar. KWM_SETPOS repaints at once, while KWM_SETRANGE and
// WM_SETFONT only store, so their effect waits for the next paint. A parent may destroy the
// control while it answers, so the paint checks IsWindow after each question.
void PaintMeter(HWND h, HDC dc) {
  HWND top = h;
  while (GetParent(top)) top = GetParent(top);
  char cls[16] = {};
  GetClassName(top, cls, sizeof cls);
  if (top != h && lstrcmpi(cls, "RWSWnd") == 0) {  // the host's preview shows a half-full meter
    SetWindowWord(h, 0, 100);
    SetWindowWord(h, 2, 50);
  }
  WORD range = GetWindowWord(h, 0), pos = GetWindowWord(h, 2);
  // The range divides below; with zero nothing is drawn, not even the frame.
  if (range == 0) return;
  HWND parent = GetParent(h);
  Asked first = Ask(parent, h, dc, KWCTLCOLOR_METER, kMeterLight, KWATTR_METER, 0, true);
  if (!IsWindow(h)) return;
  COLORREF barText = first.acknowledged ? first.dcText : Default(kMeterLight);
  COLORREF bar = first.acknowledged ? first.dcBack : Default(kMeterDark);
  if (first.colour != KWCOLOR_NONE) barText = first.colour;
  // State 0 asked for the text colour, state 1 asks for the bar's. A colour supplied here replaces
  // the acknowledged background.
  Asked second = AskAttr(parent, h, KWATTR_METER, 1, true);
  if (!IsWindow(h)) return;
  if (second.colour != KWCOLOR_NONE) bar = second.colour;
  HFONT font = first.font ? first.font : second.font ? second.font : HFONT(GetWindowWord(h, 4));

  DWORD style = GetWindowLong(h, GWL_STYLE);
  RECT rc;
  GetClientRect(h, &rc);
  if (style & 0x06) {
    DrawFrame3D(dc, rc, style & 0x02);
    InflateRect(&rc, -1, -1);
  }
  if (style & 0x01) {
    FrameRect(dc, &rc, HBRUSH(GetStockObject(BLACK_BRUSH)));
    InflateRect(&rc, -1, -1);
  }
  // 32 bits: a 16-bit product wraps from position 656 on.
  DWORD p = DWORD(pos) * 100u / range;
  // Position 150 of range 200 gives 75; position 300 would give 150 and is held at 100, which
  // keeps the fill inside the frame.
  if (p > 100) p = 100;
  char text[128];
  int n = (style & 0x10) ? GetWindowText(h, text, sizeof text) : wsprintf(text, "%d%%", int(p));
  HGDIOBJ old = font ? SelectObject(dc, font) : 0;
  SIZE ext{};
  GetTextExtentPoint(dc, text, n, &ext);
  int x = rc.left + (rc.right - rc.left - ext.cx) / 2, y = rc.top + (rc.bottom - rc.top - ext.cy) / 2;
  RECT full = rc, empty = rc;
  if (style & 0x08) {
    // Vertical bars grow from the bottom: 25 percent of 80 rows gives the lowest 20 to full and
    // the other 60 to empty.
    int fill = int((rc.bottom - rc.top) * p / 100);
    full.top = rc.bottom - fill;
    empty.bottom = full.top;
  } else {
    int fill = int((rc.right - rc.left) * p / 100);
    full.right = rc.left + fill;
    empty.left = full.right;
  }
  SetBkColor(dc, bar);
  SetTextColor(dc, barText);
  // The same string goes to the same place twice, clipped to one part each time with the colours
  // swapped, so a figure lying across the boundary changes colour exactly there. The opaque
  // rectangle is also the fill.
  ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &full, text, UINT(n), nullptr);
  SetBkColor(dc, barText);
  SetTextColor(dc, bar);
  ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &empty, text, UINT(n), nullptr);
  if (old) SelectObject(dc, old);
}

}  // namespace

PLXAPI LRESULT KPMETERWNDFN(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      ControlCreated(h);
      // With a range of 100, positions are percentages until KWM_SETRANGE says otherwise.
      SetWindowWord(h, 0, 100);
      return 0;
    case WM_DESTROY:
      ControlDestroyed(h);
      return 0;
    case WM_PAINT:
      PaintWith(h, PaintMeter);
      return 0;
    case WM_SETFONT:
      SetWindowWord(h, 4, WORD(wParam));
      return 0;
    case KWM_SETRANGE:
      SetWindowWord(h, 0, WORD(wParam));
      return 0;
    case KWM_GETRANGE:
      return GetWindowWord(h, 0);
    case KWM_SETPOS:
      SetWindowWord(h, 2, WORD(wParam));
      InvalidateRect(h, nullptr, FALSE);
      UpdateWindow(h);
      return 0;
    case KWM_GETPOS:
      return GetWindowWord(h, 2);
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_ERASEBKGND:
      return 1;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}
