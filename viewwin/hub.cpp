#include "hub.h"

#include <string>

#include "state.h"

namespace {

typedef int (*IdInitProc)(HLOCAL);
typedef int (*IdGetNameProc)(int16_t, LPSTR);
typedef HGLOBAL (*FaOpenProc)(HFILE, LPCSTR, int16_t, int16_t*, int16_t*);
typedef int (*FaCloseProc)(HGLOBAL);
typedef void (*FaSetReopenProc)(HGLOBAL, const OFSTRUCT*);
typedef void (*FaSetSleepAndWakeProc)(HGLOBAL, PLXFILTERSLEEPPROC, PLXFILTERWAKEPROC);
typedef int (*IdViewInfoDlgProc)(void);

struct Hub {
  HINSTANCE module = 0;
  IdInitProc idInit = nullptr;
  IdGetNameProc idGetName = nullptr;
  FaOpenProc faOpen = nullptr;
  FaCloseProc faClose = nullptr;
  FaSetReopenProc faSetReopen = nullptr;
  FaSetSleepAndWakeProc faSetSleepAndWake = nullptr;
  IdViewInfoDlgProc viewInfoDlg = nullptr;
} g_hub;

template <typename T>
T Bind(LPCSTR name) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(g_hub.module, name)));
}

}  // namespace

void VwHubLoad(LPCSTR viewerDir) {
  if (g_hub.module) return;
  std::string path = std::string(viewerDir) + "FILTERHUB.DLL";
  HINSTANCE m = LoadLibrary(path.c_str());
  if (m < 32) return;
  g_hub.module = m;
  g_hub.idInit = Bind<IdInitProc>("_LVIDINIT");
  g_hub.idGetName = Bind<IdGetNameProc>("_LVIDGETNAME");
  g_hub.faOpen = Bind<FaOpenProc>("_LVFAOPEN");
  g_hub.faClose = Bind<FaCloseProc>("_LVFACLOSE");
  g_hub.faSetReopen = Bind<FaSetReopenProc>("_LVFASETREOPEN");
  g_hub.faSetSleepAndWake = Bind<FaSetSleepAndWakeProc>("_LVFASETSLEEPANDWAKE");
  g_hub.viewInfoDlg = Bind<IdViewInfoDlgProc>("_LVIDVIEWINFODLG");
  // Opening without closing would leak every reader: take reader access whole or not at all.
  if (!g_hub.faOpen || !g_hub.faClose) g_hub.faOpen = nullptr;
}

void VwHubUnload() {
  if (g_hub.module) FreeLibrary(g_hub.module);
  g_hub = Hub{};
}

int VwLvIdInit(HLOCAL chainFile) { return g_hub.idInit ? g_hub.idInit(chainFile) : 0; }

int VwLvIdGetName(int16_t id, char* buffer) {
  if (g_hub.idGetName) {
    char name[64] = {};
    int ok = g_hub.idGetName(id, name);
    VwCopy(buffer, name, 26);
    return ok;
  }
  VwCopy(buffer, "Invalid File Id", 26);
  return 0;
}

HGLOBAL VwLvFaOpen(HFILE file, LPCSTR path, int16_t id, int16_t* status, int16_t* error) {
  *status = 0;
  if (!g_hub.faOpen) {
    *error = LVFAERR_LOADFAILED;
    return 0;
  }
  *error = 0;
  return g_hub.faOpen(file, path, id, status, error);
}

void VwLvFaClose(HGLOBAL filter) {
  if (g_hub.faClose && filter) g_hub.faClose(filter);
}

void VwLvFaSetReopen(HGLOBAL filter, const OFSTRUCT* of) {
  if (g_hub.faSetReopen) {
    g_hub.faSetReopen(filter, of);
    return;
  }
  // The block's layout is shared: keep the open structure there all the same.
  if (auto* fb = static_cast<PLXFILTERBLOCK*>(GlobalLock(filter))) {
    fb->reopen = *of;
    GlobalUnlock(filter);
  }
}

void VwLvFaSetSleepAndWake(HGLOBAL filter, PLXFILTERSLEEPPROC sleep, PLXFILTERWAKEPROC wake) {
  if (g_hub.faSetSleepAndWake) {
    g_hub.faSetSleepAndWake(filter, sleep, wake);
    return;
  }
  if (auto* fb = static_cast<PLXFILTERBLOCK*>(GlobalLock(filter))) {
    fb->sleep = sleep;
    fb->wake = wake;
    GlobalUnlock(filter);
  }
}

BOOL VwLvIdViewInfoDlg() {
  if (!g_hub.viewInfoDlg) return FALSE;
  g_hub.viewInfoDlg();
  return TRUE;
}
