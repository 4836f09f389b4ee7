// Printing: the image (or the selection) from the chunks' own scan lines, unturned, scaled into
// the printable area keeping its proportions or stretched to the margins, with an optional
// border; the view's band protocol decides how often the page is drawn.
#include <algorithm>

#include "bitmapview.h"

namespace {

LONG ToDevice(LONG twips, int ppi) { return LONG(int64_t(twips) * ppi / 1440); }

// The border's thickness in device pixels: one pixel for each 64 pixels an inch, at least one.
int Thickness(int ppi) { return ppi < 64 ? 1 : ppi / 64; }

}  // namespace

LRESULT BitmapPrint(LVBDISPLAYINFO* bv, PLXPRINTINFO* pi, HDC into) {
  if (!pi) return 1;
  HDC dc = into ? into : pi->dc;
  HDC ref = pi->dc;
  if (into && bv->header.screenIC) {
    ref = bv->header.screenIC;
    SetMapMode(ref, MM_TWIPS);
  }
  if (!(GetDeviceCaps(ref, RASTERCAPS) & RC_BITBLT)) return 1;
  const int ppiX = GetDeviceCaps(ref, LOGPIXELSX), ppiY = GetDeviceCaps(ref, LOGPIXELSY);
  // The printable area below the header, in device units.
  const LONG top = LONG(pi->page[1]) + pi->reservedAbove;
  const LONG pw = ToDevice(LONG(pi->page[2]) - pi->page[0], ppiX), ph = ToDevice(LONG(pi->page[3]) - top, ppiY);
  const LONG px = ToDevice(pi->page[0], ppiX), py = ToDevice(top, ppiY);
  RECT src = {0, 0, LONG(bv->displayWidth), LONG(bv->displayHeight)};
  if (!pi->wholeSection && bv->selectionExists) src = {bv->selection[0], bv->selection[1], bv->selection[2], bv->selection[3]};
  if (bv->rotation) BitmapUnrotateRect(bv, &src);
  const LONG sw = src.right - src.left, sh = src.bottom - src.top;
  if (sw <= 0 || sh <= 0 || pw <= 0 || ph <= 0) {
    SendMessage(GetParent(bv->header.display), PLXVW_PRINTPAGE, 1, reinterpret_cast<LPARAM>(pi));
    return 0;
  }
  LONG wx = sw, wy = sh, vx = pw, vy = ph;
  if (g_lvbOptions.printAspect) {
    if (int64_t(sh) * pw < int64_t(sw) * ph) {
      wy = sw;
      vy = pw;
    } else {
      wx = sh;
      vx = ph;
    }
  }
  SetStretchBltMode(dc, COLORONCOLOR);
  HWND view = GetParent(bv->header.display);
  for (;;) {
    const int oldMode = SetMapMode(dc, MM_ANISOTROPIC);
    POINT oldOrigin{}, oldWindow{};
    SIZE oldWinExt{}, oldViewExt{};
    SetViewportOrgEx(dc, int(px), int(py), &oldOrigin);
    SetWindowOrgEx(dc, 0, 0, &oldWindow);
    SetWindowExtEx(dc, int(wx), int(wy), &oldWinExt);
    SetViewportExtEx(dc, int(vx), int(vy), &oldViewExt);
    if (!BitmapDrawChunks(dc, src, bv, nullptr)) {
      MessageBox(bv->header.display, "Not enough memory to print image.", "Bitmap", MB_OK | MB_ICONHAND);
    } else if (g_lvbOptions.printBorder) {
      POINT size{sw, sh};
      SetViewportOrgEx(dc, 0, 0, nullptr);
      LPtoDP(dc, &size, 1);
      SetViewportOrgEx(dc, int(px), int(py), nullptr);
      SetMapMode(dc, MM_TEXT);
      const int tx = Thickness(ppiX), ty = Thickness(ppiY);
      const int w = int(size.x), h = int(size.y);
      const RECT sides[4] = {{-tx, -ty, w, 0}, {0, h, w + tx, h + ty}, {-tx, 0, 0, h + ty}, {w, -ty, w + tx, h}};
      HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
      for (const RECT& r : sides) FillRect(dc, &r, black);
    }
    SetWindowExtEx(dc, oldWinExt.cx, oldWinExt.cy, nullptr);
    SetViewportExtEx(dc, oldViewExt.cx, oldViewExt.cy, nullptr);
    SetWindowOrgEx(dc, oldWindow.x, oldWindow.y, nullptr);
    SetMapMode(dc, oldMode);
    SetViewportOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    if (SendMessage(view, PLXVW_PRINTPAGE, 1, reinterpret_cast<LPARAM>(pi)) != 0) break;
  }
  return 0;
}
