/*
 * Loads the reader library once, binds its entry points by name into g_lib.hub, and forwards each
 * call through the bound pointer. A pointer that is null, because the library or just that export
 * is absent, makes its wrapper give a fixed answer or do the little it can by itself. VwHubLoad
 * must therefore run before the wrappers can reach a reader, and VwHubUnload puts them back to
 * those answers.
 */
#include "hub.h"

#include <string>

#include "state.h"

namespace {

template <typename T>
void Bind(T& slot, LPCSTR name) {
  slot = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(g_lib.hub.module, name)));
}

}  // namespace

void VwHubLoad(LPCSTR viewerDir) {
  if (g_lib.hub.module) return;
  // The name is appended directly, so viewerDir must end with its separator.
  std::string path = std::string(viewerDir) + "FILTERHUB.DLL";
  HINSTANCE m = LoadLibrary(path.c_str());
  // Values below 32 are LoadLibrary's error codes; returning before the module is stored leaves a
  // later call free to try again.
  if (m < 32) return;
  g_lib.hub.module = m;
  Bind(g_lib.hub.idInit, "_LVIDINIT");
  Bind(g_lib.hub.idGetName, "_LVIDGETNAME");
  Bind(g_lib.hub.faOpen, "_LVFAOPEN");
  Bind(g_lib.hub.faClose, "_LVFACLOSE");
  Bind(g_lib.hub.faSetReopen, "_LVFASETREOPEN");
  Bind(g_lib.hub.faSetSleepAndWake, "_LVFASETSLEEPANDWAKE");
  Bind(g_lib.hub.viewInfoDlg, "_LVIDVIEWINFODLG");
  // Opening without closing would leak every reader: take reader access whole or not at all.
  if (!g_lib.hub.faOpen || !g_lib.hub.faClose) g_lib.hub.faOpen = nullptr;
}

void VwHubUnload() {
  if (g_lib.hub.module) FreeLibrary(g_lib.hub.module);
  g_lib.hub = VwHub{};
}

int VwLvIdInit(HLOCAL chainFile) { return g_lib.hub.idInit ? g_lib.hub.idInit(chainFile) : 0; }

int VwLvIdGetName(int16_t id, char* buffer) {
  if (g_lib.hub.idGetName) {
    // The library writes into this larger, zeroed buffer, and the limit of 26 then fits the name
    // to the caller's.
    char name[64] = {};
    int ok = g_lib.hub.idGetName(id, name);
    VwCopy(buffer, name, 26);
    return ok;
  }
  VwCopy(buffer, "Invalid File Id", 26);
  return 0;
}

HGLOBAL VwLvFaOpen(HFILE file, LPCSTR path, int16_t id, int16_t* status, int16_t* error) {
  *status = 0;
  if (!g_lib.hub.faOpen) {
    *error = LVFAERR_LOADFAILED;
    return 0;
  }
  *error = 0;
  return g_lib.hub.faOpen(file, path, id, status, error);
}

void VwLvFaClose(HGLOBAL filter) {
  if (g_lib.hub.faClose && filter) g_lib.hub.faClose(filter);
}

void VwLvFaSetReopen(HGLOBAL filter, const OFSTRUCT* of) {
  if (g_lib.hub.faSetReopen) {
    g_lib.hub.faSetReopen(filter, of);
    return;
  }
  // The block's layout is shared: keep the open structure there all the same.
  if (auto* fb = static_cast<PLXFILTERBLOCK*>(GlobalLock(filter))) {
    fb->reopen = *of;
    GlobalUnlock(filter);
  }
}

void VwLvFaSetSleepAndWake(HGLOBAL filter, PLXFILTERSLEEPPROC sleep, PLXFILTERWAKEPROC wake) {
  if (g_lib.hub.faSetSleepAndWake) {
    g_lib.hub.faSetSleepAndWake(filter, sleep, wake);
    return;
  }
  if (auto* fb = static_cast<PLXFILTERBLOCK*>(GlobalLock(filter))) {
    fb->sleep = sleep;
    fb->wake = wake;
    GlobalUnlock(filter);
  }
}

BOOL VwLvIdViewInfoDlg() {
  if (!g_lib.hub.viewInfoDlg) return FALSE;
  g_lib.hub.viewInfoDlg();
  return TRUE;
}
