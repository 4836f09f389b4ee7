// "KWStatic" (text with 3-D frames and embossed text, icons, bitmaps) and "KWCanvas", the panel
// behind other controls that never paints over them.
#include "internal.h"

namespace hostctl {

namespace {

// Paints texts, icons, bitmaps and background panels, and holds the window procedures that lead
// there. A static asks its parent for colours, font and picture, then draws by the low four style
// bits, resizing itself to an icon or bitmap. A canvas first cuts its visible siblings and
// children out of the clip region through KPEXCLUDESIBRECT and then fills what remains. It also
// moves itself below its siblings by a posted message. Window word 0 keeps the static's font.
constexpr UINT kSinkMessage = 0xFF0;  // the canvas's own, posted to itself

HICON IconFromText(HINSTANCE instance, const char* text) {
  // A first byte of 0xFF marks a numeric id, low byte first: FF 24 00 loads icon 36. Other text is
  // a resource name, and empty text gives no icon.
  if (BYTE(text[0]) == 0xFF) return LoadIcon(instance, MAKEINTRESOURCE(BYTE(text[1]) | (BYTE(text[2]) << 8)));
  return text[0] ? LoadIcon(instance, text) : 0;
}

void PaintStatic(HWND h, HDC dc) {
  DWORD style = GetWindowLong(h, GWL_STYLE);
  HWND parent = GetParent(h);
  // Set before the parent is asked, so a parent that leaves the text colour alone finds the
  // default in the DC.
  SetTextColor(dc, Default(kStaticText));
  Asked a = Ask(parent, h, dc, CTLCOLOR_STATIC, kStaticBack, KWATTR_STATIC, 0, true);
  if (!IsWindow(h)) return;
  // A colour supplied as an attribute comes first, then the DC's if the parent acknowledged, then
  // the default.
  COLORREF colour = a.colour != KWCOLOR_NONE ? a.colour : a.acknowledged ? a.dcText : Default(kStaticText);
  RECT rc;
  GetClientRect(h, &rc);
  AlignBrush(dc, h, parent);
  switch (style & 0x0F) {
    case 13: {
      HBITMAP bmp = a.bitmap ? a.bitmap : DefaultBitmap(kStaticBitmap);
      SIZE sz = BitmapSize(bmp);
      // The window takes the bitmap's size; this runs inside a paint, so SWP_NOREDRAW keeps the
      // resize from causing another one.
      if (rc.right != sz.cx || rc.bottom != sz.cy)
        SetWindowPos(h, 0, 0, 0, sz.cx, sz.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
      DrawBitmap(dc, bmp, 0, 0);
      return;
    }
    case SS_ICON: {
      char text[64] = {};
      GetWindowText(h, text, sizeof text);
      // For this style the bitmap slot of the answer carries an icon handle. Without one, the
      // window text names an icon in the window's own instance.
      HICON icon = a.bitmap ? HICON(WORD(a.bitmap)) : IconFromText(HINSTANCE(GetWindowWord(h, GWW_HINSTANCE)), text);
      int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
      if (rc.right != cx || rc.bottom != cy)
        SetWindowPos(h, 0, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
      RECT r{0, 0, cx, cy};
      // Filled first, because the transparent parts of the icon let the brush show.
      FillRect(dc, &r, a.Brush());
      if (icon) DrawIcon(dc, 0, 0, icon);
      return;
    }
  }
  char text[512];
  GetWindowText(h, text, sizeof text);
  HFONT font = a.font ? a.font : HFONT(GetWindowWord(h, 0));
  DrawStaticText(dc, rc, style, text, font, colour, a.Brush());
}

void PaintCanvas(HWND h, HDC dc) {
  DWORD style = GetWindowLong(h, GWL_STYLE);
  RECT rc;
  GetClientRect(h, &rc);
  // A canvas with either of these bits draws edges only, so it needs no brush and no exclusions.
  if (!(style & 0x18)) {
    HWND parent = GetParent(h);
    Asked a = Ask(parent, h, dc, KWCTLCOLOR_CANVAS, kCanvasBack, KWATTR_CANVAS, 0, false);
    if (!IsWindow(h)) return;
    RECT screen;
    GetWindowRect(h, &screen);
    // The exclusions hold only for the fill; RestoreDC brings the old clip region back before the
    // edges are drawn.
    int saved = SaveDC(dc);
    KWEXCLUDE rec{&screen, dc, h};
    // The sibling list contains h itself, which KPEXCLUDESIBRECT passes over; without a parent
    // there is no list to walk.
    for (HWND s = parent ? GetWindow(h, GW_HWNDFIRST) : 0; s; s = GetWindow(s, GW_HWNDNEXT))
      KPEXCLUDESIBRECT(s, reinterpret_cast<LPARAM>(&rec));
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      KPEXCLUDESIBRECT(c, reinterpret_cast<LPARAM>(&rec));
    AlignBrush(dc, h, parent);
    FillRect(dc, &rc, a.Brush());
    RestoreDC(dc, saved);
  }
  DrawCanvasEdges(dc, rc, style);
}

}  // namespace

}  // namespace hostctl

using namespace hostctl;

PLXAPI LRESULT KPSTATICWNDFN(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      ControlCreated(h);
      SetWindowWord(h, 0, WORD(Default(kStaticFont)));
      return 0;
    case WM_DESTROY:
      ControlDestroyed(h);
      return 0;
    case WM_PAINT:
      PaintWith(h, PaintStatic);
      return 0;
    case WM_SETFONT:
      SetWindowWord(h, 0, WORD(wParam));
      if (lParam) InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return GetWindowWord(h, 0);
    case WM_SETTEXT: {
      // The new text must be stored before the repaint below reads it.
      LRESULT r = DefWindowProc(h, msg, wParam, lParam);
      InvalidateRect(h, nullptr, FALSE);
      UpdateWindow(h);
      return r;
    }
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_ERASEBKGND:
      return 1;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

// Answers TRUE on every path, so an enumeration that uses it as its callback runs to the end.
PLXAPI BOOL KPEXCLUDESIBRECT(HWND hwnd, LPARAM record) {
  const auto* r = reinterpret_cast<const KWEXCLUDE*>(record);
  if (!r || hwnd == r->canvas || !IsWindowVisible(hwnd)) return TRUE;
  // Edge-only canvases fill nothing, so the ground beneath them must still be painted.
  if (ClassEndsWith(hwnd, "KWCanvas") && (GetWindowLong(hwnd, GWL_STYLE) & 0x18)) return TRUE;
  RECT wr, overlap;
  GetWindowRect(hwnd, &wr);
  if (!IntersectRect(&overlap, &wr, r->canvasRect)) return TRUE;
  if (EqualRect(&overlap, r->canvasRect)) return TRUE;  // covering the whole canvas: it would vanish
  // Window rectangles are in screen coordinates but the clip region here is in client ones: with
  // the canvas at 100, 100, an overlap from 250 to 300 is excluded as 150 to 200.
  POINT tl{overlap.left, overlap.top}, br{overlap.right, overlap.bottom};
  ScreenToClient(r->canvas, &tl);
  ScreenToClient(r->canvas, &br);
  ExcludeClipRect(r->dc, tl.x, tl.y, br.x, br.y);
  return TRUE;
}

PLXAPI LRESULT KPCANVASWNDFN(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      ControlCreated(h);
      // The layer clips every window by the siblings above it: a panel listed before the controls
      // it lies behind must go under them, or it would hide them.
      // Posted: the siblings made after it (a dialog's later items) must exist first.
      PostMessage(h, kSinkMessage, 0, 0);
      return 0;
    case kSinkMessage:
      SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return 0;
    case WM_DESTROY:
      ControlDestroyed(h);
      return 0;
    case WM_PAINT:
      PaintWith(h, PaintCanvas);
      return 0;
    case WM_NCHITTEST:
      // Mouse input passes through to the windows underneath.
      return HTTRANSPARENT;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_ERASEBKGND:
      return 1;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}
