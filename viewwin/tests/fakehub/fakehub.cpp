// A stand-in for reader access in the view's tests: opens the script reader ($FAKEHUB_READER)
// for the script id and for plain text, and fails on request: a script whose first line is
// "#hub nomem", "#hub noreader", "#hub loadfail" or "#hub refuse N" fails as reader access
// would. FakeHubOpenCount tells how many filter blocks are open.
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

#include <filterblock.h>
#include <reader.h>

namespace {

int g_open = 0;
constexpr int16_t kScriptId = 9901;

// Reads at most 63 bytes, so a directive must fit in them. The file position goes back to 0
// because the reader opens the same handle afterwards. A failed read gives an empty string, which
// matches no directive.
std::string FirstLine(HFILE file) {
  char buf[64] = {};
  _llseek(file, 0, 0);
  UINT got = _lread(file, buf, sizeof buf - 1);
  _llseek(file, 0, 0);
  if (got == UINT(HFILE_ERROR)) return {};
  buf[got] = 0;
  std::string s = buf;
  return s.substr(0, s.find('\n'));
}

}  // namespace

PLXAPI int _LVIDINIT(HLOCAL) { return 1; }

// Copies without a length, so the buffer needs at least 16 bytes: "Invalid File Id" and its
// terminator. An unknown id fills it too and returns 0.
PLXAPI int _LVIDGETNAME(int16_t id, LPSTR buffer) {
  const char* name = id == kScriptId ? "Script test" : id == 4000 ? "ASCII Text" : nullptr;
  std::strcpy(buffer, name ? name : "Invalid File Id");
  return name ? 1 : 0;
}

// A failure returns 0 with *error 1 for memory, 2 for no reader, 3 for a failed load or 4 for a
// refusal, whose code is in *status. On success *error is left as the caller had it.
PLXAPI HGLOBAL _LVFAOPEN(HFILE file, LPCSTR path, int16_t id, int16_t* status, int16_t* error) {
  *status = 0;
  std::string first = FirstLine(file);
  if (first == "#hub nomem") return *error = 1, HGLOBAL(0);
  if (first == "#hub noreader" || (id != kScriptId && id != 4000)) return *error = 2, HGLOBAL(0);
  if (first == "#hub loadfail") return *error = 3, HGLOBAL(0);
  // The prefix is 12 characters long, so atoi starts at the number: "#hub refuse -5" sets *status
  // to -5.
  if (first.rfind("#hub refuse ", 0) == 0) {
    *status = int16_t(std::atoi(first.c_str() + 12));
    return *error = 4, HGLOBAL(0);
  }
  const char* reader = std::getenv("FAKEHUB_READER");
  // Without the variable the module is 2, which falls under 32 like a LoadLibrary error, so both
  // cases leave through the next test.
  HINSTANCE module = reader ? LoadLibrary(reader) : 2;
  if (module < 32) return *error = 3, HGLOBAL(0);
  auto getRtns = reinterpret_cast<VWGETRTNSPROC>(
      reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCE(VWORD_GETRTNS))));
  HGLOBAL h = getRtns ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PLXFILTERBLOCK)) : 0;
  if (!h) {
    FreeLibrary(module);
    return *error = getRtns ? 1 : 3, HGLOBAL(0);
  }
  auto* fb = static_cast<PLXFILTERBLOCK*>(GlobalLock(h));
  fb->hFile = int16_t(file);
  fb->formatId = id;
  fb->module = module;
  fb->fileOpen = 1;
  getRtns(&fb->rtns, VWRTNS_VERSION_OPEN);
  fb->hProc = fb->rtns.VWALLOCPROC();
  if (!fb->hProc) {
    GlobalUnlock(h);
    GlobalFree(h);
    FreeLibrary(module);
    return *error = 3, HGLOBAL(0);
  }
  std::string p = path ? path : "";
  std::string dir = p.substr(0, p.find_last_of('/') + 1);
  // The reader gets the directory with its trailing slash: "/tmp/a.script" gives "/tmp/". A bare
  // name gives "", since npos + 1 wraps to 0.
  fb->rtns.VWLOCALUP(file, dir.c_str(), fb->hProc);
  *status = fb->rtns.VWSTREAMOPEN(file, kScriptId, PlxPathFileName(p.c_str()), &fb->openInfo, fb->hProc);
  // The module is freed last because the routines in the block point into it.
  if (*status < 0) {
    fb->rtns.VWFREEPROC(fb->hProc);
    GlobalUnlock(h);
    GlobalFree(h);
    FreeLibrary(module);
    return *error = 4, HGLOBAL(0);
  }
  GlobalUnlock(h);
  ++g_open;
  return h;
}

PLXAPI int _LVFACLOSE(HGLOBAL h) {
  auto* fb = static_cast<PLXFILTERBLOCK*>(GlobalLock(h));
  if (!fb) return 0;
  fb->rtns.VWSTREAMCLOSE(fb->hFile, fb->hProc);
  fb->rtns.VWFREEPROC(fb->hProc);
  // Taken out of the block first, since the block is freed before the module.
  HINSTANCE module = fb->module;
  GlobalUnlock(h);
  GlobalFree(h);
  FreeLibrary(module);
  --g_open;
  return 0;
}

PLXAPI void _LVFASETREOPEN(HGLOBAL h, const OFSTRUCT* of) {
  if (auto* fb = static_cast<PLXFILTERBLOCK*>(GlobalLock(h))) {
    fb->reopen = *of;
    GlobalUnlock(h);
  }
}

PLXAPI void _LVFASETSLEEPANDWAKE(HGLOBAL h, PLXFILTERSLEEPPROC sleep, PLXFILTERWAKEPROC wake) {
  if (auto* fb = static_cast<PLXFILTERBLOCK*>(GlobalLock(h))) {
    fb->sleep = sleep;
    fb->wake = wake;
    GlobalUnlock(h);
  }
}

PLXAPI int FakeHubOpenCount(void) { return g_open; }

int g_infoDialogs = 0;
PLXAPI int _LVIDVIEWINFODLG(void) { return ++g_infoDialogs, 1; }
PLXAPI int FakeHubInfoDialogs(void) { return g_infoDialogs; }

PLX_EXPORT_TABLE = {
    PLX_EXPORT(23, _LVIDINIT),      PLX_EXPORT(4, _LVFAOPEN),
    PLX_EXPORT(5, _LVFACLOSE),     PLX_EXPORT(8, _LVFASETREOPEN),
    PLX_EXPORT(9, _LVFASETSLEEPANDWAKE), PLX_EXPORT(20, _LVIDGETNAME),
    PLX_EXPORT(21, _LVIDVIEWINFODLG), PLX_EXPORT(200, FakeHubOpenCount),
    PLX_EXPORT(201, FakeHubInfoDialogs), PLX_EXPORT_END,
};
