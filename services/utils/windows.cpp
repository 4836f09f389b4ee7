// The cursor, the help file and the window services.
#include <utils.h>

#include <cstring>

namespace {

// One help file for the whole system: the first real owner to register keeps it.
struct HelpSettings {
  bool set = false;
  HWND owner = 0;
  char path[PLX_MAXPATH] = {};
};
HelpSettings g_help;

bool IsChild(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) != 0; }

}  // namespace

PLXAPI HCURSOR _UTSETCURSOR(int kind) {
  return SetCursor(LoadCursor(0, kind == UTCURSOR_WAIT ? IDC_WAIT : IDC_ARROW));
}

PLXAPI void _UTSETHELPINFO(LPCSTR helpFile, HWND owner) {
  if (!helpFile || std::strlen(helpFile) >= sizeof g_help.path) return;
  if (g_help.set && g_help.owner != 0) return;
  lstrcpyn(g_help.path, helpFile, sizeof g_help.path);
  g_help.owner = owner;
  g_help.set = true;
}

PLXAPI void _UTHELP(LONG context) {
  if (!g_help.set) return;
  if (g_help.owner && !IsWindow(g_help.owner)) g_help.owner = 0;
  WinHelp(g_help.owner, g_help.path, HELP_CONTEXT, DWORD(context));
}

PLXAPI HWND _UTGETTOPPARENT(HWND hwnd) {
  // Bounded: a parent chain can be no longer than the number of window handles.
  for (int depth = 0; hwnd && IsChild(hwnd) && depth < 0x10000; ++depth) {
    HWND parent = GetParent(hwnd);
    if (!parent) break;
    hwnd = parent;
  }
  return hwnd;
}

PLXAPI BOOL UTENUMPROC(HWND hwnd, LPARAM enable) {
  if (!IsChild(hwnd)) EnableWindow(hwnd, enable != 0);
  return TRUE;
}

PLXAPI void _UTENABLETOPS(int enable) { EnumTaskWindows(GetCurrentTask(), UTENUMPROC, enable); }
