// Full screen: the picture unscaled, in the view's turn, on a popup covering the screen. The
// popup runs its own message loop until a key or a button ends it, reading the rest of the
// section meanwhile.
#include <algorithm>

#include <utils.h>

#include "bitmapview.h"

HINSTANCE g_lvbInstance = 0;

namespace {

const char kClass[] = "LVBFullScreen";

LVBDISPLAYINFO* Instance(HWND hwnd) { return reinterpret_cast<LVBDISPLAYINFO*>(GetWindowLongPtr(hwnd, 0)); }

bool IsInput(UINT msg) {
  return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
         (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK);
}

void End(LVBDISPLAYINFO* bv) { bv->flags &= BYTE(~LVBF_FULLSCREEN); }

void Paint(HWND hwnd, LVBDISPLAYINFO* bv) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  POINT old;
  SetViewportOrgEx(dc, int(bv->fullOffsetX - bv->fullScrollX), int(bv->fullOffsetY - bv->fullScrollY), &old);
  RECT r = ps.rcPaint;
  OffsetRect(&r, int(bv->fullScrollX - bv->fullOffsetX), int(bv->fullScrollY - bv->fullOffsetY));
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, bv->displayWidth);
  r.bottom = std::min<LONG>(r.bottom, bv->displayHeight);
  BitmapBlitTiles(dc, bv, r);
  SetViewportOrgEx(dc, old.x, old.y, nullptr);
  EndPaint(hwnd, &ps);
}

// The eight scroll keys move an axis where the picture is larger than the screen; any other
// key ends full screen.
void Key(HWND hwnd, LVBDISPLAYINFO* bv, WPARAM key) {
  const LONG sw = bv->screenWidth, sh = bv->screenHeight, w = bv->displayWidth, h = bv->displayHeight;
  LONG x = bv->fullScrollX, y = bv->fullScrollY;
  const LONG maxX = std::max<LONG>(0, w - sw), maxY = std::max<LONG>(0, h - sh);
  switch (key) {
    case VK_PRIOR: y = std::max<LONG>(0, y - sh); break;
    case VK_NEXT: y = std::min(y + sh, maxY); break;
    case VK_END: x = maxX, y = maxY; break;
    case VK_HOME: x = y = 0; break;
    case VK_LEFT: x = std::max<LONG>(0, x - 10); break;
    case VK_UP: y = std::max<LONG>(0, y - 10); break;
    case VK_RIGHT: x = std::min(x + 10, maxX); break;
    case VK_DOWN: y = std::min(y + 10, maxY); break;
    default: End(bv); return;
  }
  if (!(bv->flags & LVBF_READY)) return;
  if (bv->fullOffsetX) x = bv->fullScrollX;
  if (bv->fullOffsetY) y = bv->fullScrollY;
  if (x == bv->fullScrollX && y == bv->fullScrollY) return;
  ScrollWindow(hwnd, int(bv->fullScrollX - x), int(bv->fullScrollY - y), nullptr, nullptr);
  bv->fullScrollX = x;
  bv->fullScrollY = y;
  UpdateWindow(hwnd);
}

}  // namespace

PLXAPI LRESULT LVBFULLSCREENWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
    if (r) SetWindowLongPtr(hwnd, 0, reinterpret_cast<intptr_t>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams));
    return r;
  }
  LVBDISPLAYINFO* bv = Instance(hwnd);
  if (!bv) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE:
      bv->fullOffsetX = bv->displayWidth < bv->screenWidth ? (bv->screenWidth - bv->displayWidth) / 2 : 0;
      bv->fullOffsetY = bv->displayHeight < bv->screenHeight ? (bv->screenHeight - bv->displayHeight) / 2 : 0;
      bv->fullScrollX = bv->fullScrollY = 0;
      return 0;
    case WM_PAINT: Paint(hwnd, bv); return 0;
    case WM_KEYDOWN: Key(hwnd, bv, wParam); return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: End(bv); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void BitmapFullScreen(LVBDISPLAYINFO* bv) {
  WNDCLASS wc = {};
  const bool registered = GetClassInfo(g_lvbInstance, kClass, &wc);
  if (!registered) {
    wc = WNDCLASS{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = LVBFULLSCREENWNDPROC;
    wc.cbWndExtra = sizeof(intptr_t);  // the instance, a pointer
    wc.hInstance = g_lvbInstance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = HBRUSH(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
  }
  HWND display = bv->header.display;
  HWND view = GetParent(display);
  HWND hwnd = CreateWindow(kClass, "", WS_POPUP | WS_VISIBLE, 0, 0, bv->screenWidth, bv->screenHeight, display, 0,
                           g_lvbInstance, bv);
  if (hwnd) {
    bv->fullScreen = hwnd;
    bv->flags |= LVBF_FULLSCREEN;
    UpdateWindow(hwnd);
    SetFocus(hwnd);
    bool reading = true;
    while (bv->flags & LVBF_FULLSCREEN) {
      MSG m;
      const bool got = PeekMessage(&m, 0, 0, 0, PM_REMOVE);
      if (got) {
        if (m.message == WM_QUIT) {
          // The host's loop is to see it too.
          PostQuitMessage(int(m.wParam));
          break;
        }
        // Input for the windows under the popup is dropped; everything else (timers, posts of
        // the host, painting) goes where it was sent.
        if (!IsInput(m.message) || m.hwnd == hwnd) {
          TranslateMessage(&m);
          DispatchMessage(&m);
        }
        // Ended by a key or a button, or the popup went with its owner.
        if (!(bv->flags & LVBF_FULLSCREEN) || !IsWindow(hwnd)) break;
      }
      // One step of reading a turn, however busy the queue is.
      if (reading && !(bv->flags & LVBF_READY)) {
        reading = SendMessage(view, PLXVW_READAHEAD, 0, 0) != 0;
        UpdateWindow(hwnd);
        continue;
      }
      if (got) continue;
      WaitMessage();
      // Nothing can ever arrive (no timer, no input source): waiting on would never end.
      if (!PeekMessage(&m, 0, 0, 0, PM_NOREMOVE | PM_NOYIELD)) break;
    }
    bv->flags &= BYTE(~LVBF_FULLSCREEN);
    bv->fullScreen = 0;
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
  if (!registered) UnregisterClass(kClass, g_lvbInstance);
  SetFocus(display);
}
