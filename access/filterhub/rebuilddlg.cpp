// The rebuild dialog: shown while the reader lists are rebuilt at start-up, naming each format
// and reader file as it is processed.
#include <chainfile.h>

#include "hub.h"

namespace filterhub {
namespace {

enum : int { kProgress = 103 };

// The chain pair of the one rebuild in progress, and whether the dialog got to do it.
struct RebuildDialog {
  HLOCAL idChain = 0, filterChain = 0;
  bool done = false;
} g_rebuild;

}  // namespace

void FACENTREDIALOG(HWND dlg) {
  RECT r;
  GetWindowRect(dlg, &r);
  SetWindowPos(dlg, 0, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void FARUNREBUILDDIALOG(HLOCAL idChain, HLOCAL filterChain) {
  g_rebuild = {idChain, filterChain, false};
  HINSTANCE self = PlxModuleFromAddress(reinterpret_cast<const void*>(&FARUNREBUILDDIALOG));
  DialogBoxParam(self, "PlxFaIdRebuildDlg", 0, PLXFAIDREBUILDDLGPROC, LPARAM(MAKELONG(idChain, filterChain)));
  // A dialog that could not be made, or was ended before its command came, still leaves the
  // lists rebuilt: the lists matter, the dialog only shows progress.
  if (!g_rebuild.done) FAREBUILDLISTS(idChain, filterChain, 0, 0);
  g_rebuild = {};
}

}  // namespace filterhub

using namespace filterhub;

PLXAPI BOOL PLXFAIDREBUILDDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      FACENTREDIALOG(dlg);
      g_rebuild.idChain = HLOCAL(LOWORD(lParam));
      g_rebuild.filterChain = HLOCAL(HIWORD(lParam));
      // The rebuild runs once the dialog is up, so its progress line can be seen.
      PostMessage(dlg, WM_COMMAND, kProgress, 0);
      return TRUE;
    case WM_COMMAND:
      if (wParam == kProgress && lParam == 0) {
        if (!g_rebuild.done) {
          g_rebuild.done = true;
          FAREBUILDLISTS(g_rebuild.idChain, g_rebuild.filterChain, dlg, kProgress);
        }
        EndDialog(dlg, 1);
      }
      return TRUE;
  }
  return FALSE;
}
