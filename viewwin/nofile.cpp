// The display window while no engine is bound: the host's bitmap, or the status pair after a
// failure.
#include "state.h"

namespace {

// The host's no-file bitmap, centred in the client area.
bool BitmapRect(HWND hwnd, RECT* out, HBITMAP* bmpOut) {
  // The host packs the bitmap's resource id into the low word and its module instance into the
  // high word; either being 0 means no bitmap.
  DWORD bmp = DWORD(SendMessage(GetParent(hwnd), PLXVW_GETNOFILEBITMAP, 0, 0));
  if (!LOWORD(bmp) || !HIWORD(bmp)) return false;
  HBITMAP h = VwLoadBitmap(HINSTANCE(HIWORD(bmp)), LOWORD(bmp));
  if (!h) return false;
  BITMAP info = {};
  GetObject(h, sizeof info, &info);
  RECT rc;
  GetClientRect(hwnd, &rc);
  // A 120-pixel bitmap in a 200-pixel client area starts at 40; in one of 100 it starts at -10 and
  // loses both edges alike.
  out->left = (rc.right - info.bmWidth) / 2;
  out->top = (rc.bottom - info.bmHeight) / 2;
  out->right = out->left + info.bmWidth;
  out->bottom = out->top + info.bmHeight;
  // With bmpOut the caller takes the bitmap and must delete it; otherwise it served for its size
  // alone.
  if (bmpOut)
    *bmpOut = h;
  else
    DeleteObject(h);
  return true;
}

// DrawFocusRect inverts pixels, so a second call erases the frame. Gaining and losing the focus
// can therefore share this one routine.
void FocusFrame(HWND hwnd, HDC dc) {
  RECT r;
  if (!BitmapRect(hwnd, &r, nullptr)) return;
  RECT f = {r.left - 3, r.top - 3, r.right + 3, r.bottom + 3};
  DrawFocusRect(dc, &f);
}

void PaintNoFile(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  DWORD status = DWORD(SendMessage(GetParent(hwnd), PLXVW_GETSTATUS, 0, 0));
  WORD caption = LOWORD(status), message = HIWORD(status);
  if (caption == PLXVWS_NOERROR || caption == 0) {
    RECT r;
    HBITMAP bmp = 0;
    if (BitmapRect(hwnd, &r, &bmp)) {
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, bmp);
      // A monochrome bitmap takes its two colours from the target context during BitBlt, so these
      // must be set before it.
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(mem, GetSysColor(COLOR_WINDOW));
      SetTextColor(mem, GetSysColor(COLOR_WINDOWTEXT));
      BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, SRCCOPY);
      // A bitmap still selected into a context cannot be deleted.
      SelectObject(mem, old);
      DeleteDC(mem);
      DeleteObject(bmp);
      if (GetFocus() == hwnd) FocusFrame(hwnd, dc);
    }
  } else {
    char capText[81], msgText[256];
    if (LoadString(g_lib.instance, caption, capText, sizeof capText) <= 0) VwCopy(capText, "ERROR", sizeof capText);
    if (!message || LoadString(g_lib.instance, message, msgText, sizeof msgText) <= 0)
      VwCopy(msgText, message ? "error" : "", sizeof msgText);
    TEXTMETRIC tm = {};
    GetTextMetrics(dc, &tm);
    int line = tm.tmHeight + tm.tmExternalLeading;
    RECT rc;
    GetClientRect(hwnd, &rc);
    rc.top += line;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 0, 0));
    DrawText(dc, capText, -1, &rc, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    // With a line of 16 pixels the caption starts at 16 and the message at 16 + 19 = 35.
    rc.top += line + 3;
    SetTextColor(dc, RGB(0, 0, 0));
    DrawText(dc, msgText, -1, &rc, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

PLXAPI LRESULT PLXVWNOFILEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      HDC dc = GetDC(hwnd);
      FocusFrame(hwnd, dc);
      ReleaseDC(hwnd, dc);
      return 0;
    }
    case WM_PAINT:
      PaintNoFile(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      if (g_lib.noFileChord.Track(msg)) {
        // Holding V, W and X as the chord completes keeps the dialog away.
        bool held = (GetKeyState('V') & 0x8000) && (GetKeyState('W') & 0x8000) && (GetKeyState('X') & 0x8000);
        if (!held) PostMessage(GetParent(hwnd), PLXVW_VIEWERINFO, 0, 0);
      }
      return 0;
    case PLXD_CREATEDISPLAY:
      // Counts as success: VwShowSection sends this message for a section without an engine too,
      // and a nonzero answer lets it mark the display as present and notify the parent.
      return 1;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}
