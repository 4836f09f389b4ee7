// The activation watcher: a CBT hook that tells the host about every activated application
// window, puts a button into the active window's caption and drops down a menu of the top-level
// windows to switch to. It also hands the file-change watch around as programs are activated.
#include <cstring>

#include "internal.h"

namespace hostmacro {

// Gives the file name after the last slash in lower case, so "C:\APPS\EDITOR.EXE" becomes
// "editor.exe". SETUPPINWHEEL lowers the host's title the same way, which lets IsHostProgram
// compare with ==.
std::string ModuleTitle(HINSTANCE module) {
  char path[512] = {};
  GetModuleFileName(module, path, sizeof path);
  const char* title = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') title = p + 1;
  std::string t(title);
  AnsiLowerBuff(t.data(), UINT(t.size()));
  return t;
}

namespace {

using SwitchFn = void (*)(HWND, BOOL);

struct Pinwheel {
  HWND host = 0;
  // The caller's own variable, read and cleared through this pointer, so it must stay valid until
  // REMOVEPINWHEELHOOK. While it is nonzero the host's icon can't be restored.
  int* restoreLock = nullptr;
  std::string hostTitle;
  // menuOpen is true only while the popup is tracked; menuShown outlives it until SwitchTo has
  // taken the chosen command.
  bool setUp = false, enabled = true, menuOpen = false, menuShown = false;
  HBITMAP up = 0, down = 0;
  HINSTANCE user = 0;
  SwitchFn switchTo = nullptr;
  HHOOK hook = 0;
  // Set and cleared together with oldProc; at most one window is subclassed at a time.
  HWND subclassed = 0;
  WNDPROC oldProc = nullptr;
  DWORD style = 0, exStyle = 0;
  HWND lastActive = 0;
  HMENU menu = 0;
  HWND table[KWSWITCH_MAX] = {};
  int cyDlgFrame = 0, cyFrame = 0, cyCaption = 0, cxDlgFrame = 0, cxSize = 0;
} g;

HBITMAP LoadNamedBitmap(const char* name) {
  HRSRC res = FindResource(g_instance, name, MAKEINTRESOURCE(RT_BITMAP));
  HGLOBAL data = res ? LoadResource(g_instance, res) : 0;
  const auto* bytes = data ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
  if (!bytes || SizeofResource(g_instance, res) < sizeof(BITMAPINFOHEADER)) return 0;
  const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
  HDC screen = GetDC(0);
  // The pixels are taken to start right after the header, which holds for 24-bit bitmaps without a
  // colour table such as those in resources.cpp.
  HBITMAP bmp = CreateDIBitmap(screen, info, CBM_INIT, bytes + info->biSize,
                               reinterpret_cast<const BITMAPINFO*>(bytes), DIB_RGB_COLORS);
  ReleaseDC(0, screen);
  UnlockResource(data);
  return bmp;
}

bool IsHostProgram(HWND hwnd) {
  return !g.hostTitle.empty() && ModuleTitle(HINSTANCE(GetWindowWord(hwnd, GWW_HINSTANCE))) == g.hostTitle;
}

bool IsPlainAppWindow(HWND hwnd) {
  if (GetWindow(hwnd, GW_OWNER)) return false;
  if (GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME) return false;
  if (GetWindowLong(hwnd, GWL_STYLE) & 0x82) return false;
  char cls[16] = {};
  GetClassName(hwnd, cls, sizeof cls);
  return std::strcmp(cls, "#32770") != 0;
}

// Where the button sits, by the subclassed window's frame; false when it gets none.
struct Geometry {
  // x, y and the menu position are offsets from the window's top left corner, while activeFrom and
  // activeTo are client x coordinates, both ends included.
  int x, y, activeFrom, activeTo, menuX, menuY;
};
bool ButtonGeometry(Geometry* out) {
  // With cyFrame 4, cxSize 18 and cyCaption 20, a sizable window gets its button at 23, 4, a mouse
  // range of 18 to 37 and its menu at 22, 22.
  int w = g.cxSize, h = g.cyCaption;
  if (g.style & WS_THICKFRAME) *out = {g.cyFrame + w + 1, g.cyFrame, w, 2 * w + 1, g.cyFrame + w, g.cyFrame + h - 2};
  else if (g.exStyle & WS_EX_DLGMODALFRAME)
    *out = {g.cyFrame + w + 3, g.cyFrame + 1, w + 1, 2 * w + 2, g.cxDlgFrame + 1 + w + 1, h + g.cyDlgFrame - 1};
  else if (g.style & WS_SYSMENU) *out = {w + 2, 1, w, 2 * w + 1, 1 + w, h - 1};
  else return false;
  return true;
}

void DrawButton(HWND hwnd, bool pressed) {
  Geometry geo;
  HBITMAP bmp = pressed ? g.down : g.up;
  if (!bmp || !ButtonGeometry(&geo)) return;
  // The caption lies outside the client area, so a window DC is needed.
  HDC dc = GetWindowDC(hwnd);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bmp);
  StretchBlt(dc, geo.x, geo.y, g.cxSize + 1, g.cyCaption - 2, mem, 0, 0, 20, 18, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(hwnd, dc);
}

bool MayDraw(HWND hwnd) { return g.enabled && !IsIconic(hwnd) && IsWindowVisible(hwnd); }

// The window may already be gone, so it is touched only if it still exists; the fields are cleared
// in either case, and a second call does nothing.
void Unsubclass() {
  if (g.subclassed && IsWindow(g.subclassed) && g.oldProc)
    SetWindowLongPtr(g.subclassed, GWL_WNDPROC, reinterpret_cast<intptr_t>(g.oldProc));
  g.subclassed = 0;
  g.oldProc = nullptr;
}

bool InActiveRange(HWND hwnd, LPARAM lParam) {
  Geometry geo;
  if (!ButtonGeometry(&geo)) return false;
  // Caption mouse messages carry screen coordinates, which are negative left of or above the
  // origin: 0xFFF8 must be read as -8. Only x is tested, as the caller has already checked for
  // HTCAPTION.
  POINT pt{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
  ScreenToClient(hwnd, &pt);
  return pt.x >= geo.activeFrom && pt.x <= geo.activeTo;
}

void ShowMenu(HWND hwnd) {
  Geometry geo;
  if (!g.menu || !ButtonGeometry(&geo)) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  DrawButton(hwnd, true);
  // Keeps PINWHEELSUBPROC from painting the raised button over the pressed one if the title
  // changes while the menu is up.
  g.menuOpen = true;
  g.menuShown = true;
  TrackPopupMenu(g.menu, TPM_LEFTBUTTON, wr.left + geo.menuX, wr.top + geo.menuY, 0, hwnd, nullptr);
  MSG m;
  // A choice arrives as a WM_COMMAND in the queue. It is only looked at here and left for
  // PINWHEELSUBPROC; if none waits, the menu was dismissed and menuShown is dropped.
  if (!(PeekMessage(&m, hwnd, WM_COMMAND, WM_COMMAND, PM_NOREMOVE | PM_NOYIELD) && m.wParam >= KWCMD_SWITCHFIRST))
    g.menuShown = false;
  g.menuOpen = false;
  if (IsWindow(hwnd)) DrawButton(hwnd, false);
}

void SwitchTo(HWND hwnd, UINT id) {
  g.menuShown = false;
  UINT n = id - KWCMD_SWITCHFIRST;
  HWND entry = n < KWSWITCH_MAX ? g.table[n] : 0;
  if (!IsWindow(entry)) return;
  // A program with an open dialog is entered through that dialog, since its main window may be
  // disabled.
  HWND target = GetLastActivePopup(entry);
  if (!IsWindowEnabled(target)) {
    MessageBeep(0);
    return;
  }
  if (g.lastActive && g.lastActive != target && IsWindow(g.lastActive)) PostMessage(g.lastActive, WM_NCACTIVATE, 0, 0);
  if (g.switchTo) g.switchTo(target, TRUE);
  PostMessage(target, WM_NCACTIVATE, 1, 0);
  (void)hwnd;
}

// Returning 1 makes the hook refuse the activation. A minimized host refuses it unless the mouse
// caused it; a click also clears the restore lock, so the HCBT_MINMAX case lets the window open.
LRESULT OnActivate(HWND hwnd, const CBTACTIVATESTRUCT* cbt) {
  bool mouse = cbt && cbt->fMouse;
  if (IsHostProgram(hwnd) && IsIconic(hwnd)) {
    if (!mouse) return 1;
    if (g.restoreLock) *g.restoreLock = 0;
  }
  g.lastActive = hwnd;
  // Must come before the window procedure is read below. If the same window were activated twice,
  // oldProc would otherwise become PINWHEELSUBPROC itself and calls to it would never end.
  Unsubclass();
  if (IsPlainAppWindow(hwnd)) {
    HINSTANCE inst = HINSTANCE(GetWindowWord(hwnd, GWW_HINSTANCE));
    WatchActivated(ModuleTitle(inst));
    if (IsWindow(g.host)) PostMessage(g.host, WM_COMMAND, KWCMD_WINDOWACTIVATED, inst);
    g.style = GetWindowLong(hwnd, GWL_STYLE);
    g.exStyle = GetWindowLong(hwnd, GWL_EXSTYLE);
    if (g.enabled) {
      // Both fields are filled before the procedure is swapped, because PINWHEELSUBPROC relies on
      // them from its first message.
      g.oldProc = WNDPROC(GetWindowLongPtr(hwnd, GWL_WNDPROC));
      g.subclassed = hwnd;
      SetWindowLongPtr(hwnd, GWL_WNDPROC, reinterpret_cast<intptr_t>(PINWHEELSUBPROC));
    }
  }
  if (hwnd == g.host) WatchHostActivated();
  return 0;
}

}  // namespace

}  // namespace hostmacro

using namespace hostmacro;

// Until this has run, the hook passes everything on. It may be called again: the old bitmaps are
// deleted first and the library is loaded only once. A null title matches no program.
PLXAPI void SETUPPINWHEEL(HWND host, WORD*, int* restoreLock, LPCSTR hostFileTitle, WORD*) {
  g.host = host;
  g.restoreLock = restoreLock;
  g.hostTitle = hostFileTitle ? std::string(hostFileTitle, strnlen(hostFileTitle, 260)) : std::string();
  AnsiLowerBuff(g.hostTitle.data(), UINT(g.hostTitle.size()));
  g.cyDlgFrame = GetSystemMetrics(SM_CYDLGFRAME);
  g.cyFrame = GetSystemMetrics(SM_CYFRAME);
  g.cyCaption = GetSystemMetrics(SM_CYCAPTION);
  g.cxDlgFrame = GetSystemMetrics(SM_CXDLGFRAME);
  g.cxSize = GetSystemMetrics(SM_CXSIZE);
  bool small = g.cyCaption == 20;
  if (g.up) DeleteObject(g.up);
  if (g.down) DeleteObject(g.down);
  g.up = LoadNamedBitmap(small ? "PinwheelUpButtonBmp" : "BigPinwUpButtonBmp");
  g.down = LoadNamedBitmap(small ? "PinwheelDnButtonBmp" : "BigPinwDnButtonBmp");
  if (!g.user) g.user = LoadLibrary("user.dll");
  // A LoadLibrary result below 32 is an error code and not a handle.
  g.switchTo = g.user >= 32 ? reinterpret_cast<SwitchFn>(reinterpret_cast<void*>(GetProcAddress(g.user, "SwitchToThisWindow")))
                            : nullptr;
  g.setUp = true;
}

PLXAPI void SETPINWHEELHOOK(void) {
  if (!g.hook) g.hook = SetWindowsHookEx(WH_CBT, PINWHEELHOOKPROC, g_instance, 0);
}

PLXAPI LRESULT PINWHEELHOOKPROC(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0 && g.setUp) {
    HWND hwnd = HWND(wParam);
    switch (code) {
      case HCBT_ACTIVATE:
        if (OnActivate(hwnd, reinterpret_cast<const CBTACTIVATESTRUCT*>(lParam))) return 1;
        break;
      case HCBT_DESTROYWND:
        // The hook runs before the window is destroyed, so the window handles its last messages
        // with its own procedure.
        if (hwnd == g.subclassed) Unsubclass();
        WatchWindowDestroyed();
        break;
      case HCBT_MINMAX:
        if (g.restoreLock && *g.restoreLock && IsHostProgram(hwnd) && IsIconic(hwnd) &&
            (lParam == SW_SHOWNORMAL || lParam == SW_SHOWMAXIMIZED || lParam == SW_RESTORE))
          return 1;
        break;
    }
  }
  return CallNextHookEx(g.hook, code, wParam, lParam);
}

PLXAPI LRESULT PINWHEELSUBPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Taken as a copy because the calls below can activate another window, and Unsubclass then
  // clears g.oldProc.
  WNDPROC old = g.oldProc;
  if (hwnd != g.subclassed || !old) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_SETTEXT:
    case WM_ERASEBKGND: {
      // The old procedure repaints the caption, so the button has to be drawn after it.
      LRESULT r = CallWindowProc(old, hwnd, msg, wParam, lParam);
      if (IsWindow(hwnd) && MayDraw(hwnd) && !g.menuOpen) DrawButton(hwnd, false);
      return r;
    }
    case WM_NCACTIVATE: {
      LRESULT r = CallWindowProc(old, hwnd, msg, wParam, lParam);
      if (IsWindow(hwnd) && MayDraw(hwnd) && wParam) DrawButton(hwnd, false);
      return r;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCMOUSEMOVE:
      // Mouse messages over the button are swallowed, so that a press doesn't drag the window and
      // a double click doesn't maximize it. Only the left button going down opens the menu.
      if (wParam == HTCAPTION && g.enabled && !IsIconic(hwnd) && InActiveRange(hwnd, lParam)) {
        if (msg == WM_NCLBUTTONDOWN) ShowMenu(hwnd);
        return 1;
      }
      break;
    case WM_COMMAND:
      // The application may use command numbers this high itself; without menuShown they would be
      // taken for menu choices.
      if (wParam >= KWCMD_SWITCHFIRST && g.menuShown) {
        SwitchTo(hwnd, UINT(wParam));
        return 1;
      }
      break;
    case WM_INITMENUPOPUP:
      // The application is not told about a popup that isn't its own.
      if (HMENU(wParam) == g.menu) return 0;
      break;
    case WM_MENUSELECT:
      if (HMENU(HIWORD(lParam)) == g.menu) return 0;
      break;
  }
  return CallWindowProc(old, hwnd, msg, wParam, lParam);
}

// Drawing and clicks follow the flag at once, but subclassing waits for the next activation.
// Turned on while a window is already active, the button appears only after another activation.
PLXAPI void ENABLEPINWHEEL(int on) { g.enabled = on != 0; }

// Takes a snapshot in Z order, topmost window first and checked. Hidden, owned and untitled
// windows are left out, and later ones are missing until the next call. Menu id and table index
// must stay in step, as SwitchTo finds the window by id - KWCMD_SWITCHFIRST.
PLXAPI void SELECTPINWHEELMENU(int watch, LPCSTR extensions) {
  WatchSelect(watch, extensions);
  if (g.menu) DestroyMenu(g.menu);
  g.menu = CreatePopupMenu();
  std::memset(g.table, 0, sizeof g.table);
  int n = 0;
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w && n < KWSWITCH_MAX; w = GetWindow(w, GW_HWNDNEXT)) {
    char caption[65] = {};
    if (!IsWindowVisible(w) || GetWindow(w, GW_OWNER) || GetWindowText(w, caption, sizeof caption) <= 0) continue;
    AppendMenu(g.menu, MF_STRING | (n == 0 ? MF_CHECKED : 0), KWCMD_SWITCHFIRST + n, caption);
    g.table[n++] = w;
  }
}

PLXAPI HMENU PlxPinwheelMenu(void) { return g.menu; }

PLXAPI void REMOVEPINWHEELHOOK(void) {
  if (g.user >= 32) FreeLibrary(g.user);
  g.user = 0;
  g.switchTo = nullptr;
  if (g.up) DeleteObject(g.up);
  if (g.down) DeleteObject(g.down);
  g.up = g.down = 0;
  if (g.menu) DestroyMenu(g.menu);
  g.menu = 0;
  // Remembered because Unsubclass clears it. With the old procedure back, WM_NCACTIVATE then
  // repaints the caption without the button.
  HWND was = g.subclassed;
  Unsubclass();
  if (IsWindow(was)) SendMessage(was, WM_NCACTIVATE, 1, 0);
  if (g.hook) UnhookWindowsHookEx(g.hook);
  // Comes last, as it drops the handles released above. It also clears setUp and turns enabled
  // back on, so SETUPPINWHEEL is needed before the next use.
  g = Pinwheel{};
}
