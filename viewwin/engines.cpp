// The engine registry, binding engines to views, and the display window procedure that hands
// each message to the bound engine.
#include <cstring>
#include <string>

#include <chainfile.h>
#include <utils.h>

#include "cachelock.h"
#include "state.h"

namespace {

PLXDISPLAYPROC ProcOf(HINSTANCE library) {
  return reinterpret_cast<PLXDISPLAYPROC>(
      reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCE(PLXD_ORDINAL))));
}

LONG Ask(PLXDISPLAYPROC proc, WPARAM kind, LPARAM lParam = 0) {
  return LONG(proc(0, PLXD_GETINFO, kind, lParam, nullptr));
}

// Loads engine i (or adds a use): its procedure, or null when it cannot be had.
PLXDISPLAYPROC LoadEngine(int i) {
  PLXENGINEREC& e = g_lib.engines[i];
  if (e.loadCount > 0) {
    ++e.loadCount;
    return e.proc;
  }
  // Discovery left the library loaded: the first view to bind it takes it over, as long as its
  // file is still installed (a removed engine is no engine, loaded or not).
  std::string path = std::string(g_lib.viewerDir) + e.fileName;
  HINSTANCE lib = e.library;
  OFSTRUCT of;
  if (lib && OpenFile(path.c_str(), &of, OF_EXIST) == HFILE_ERROR) {
    FreeLibrary(lib);
    e.library = lib = 0;
  }
  if (!lib) {
    lib = LoadLibrary(path.c_str());
    if (lib < 32) return nullptr;
  }
  PLXDISPLAYPROC proc = ProcOf(lib);
  if (!proc) {
    FreeLibrary(lib);
    e.library = 0;
    return nullptr;
  }
  e.loadCount = 1;
  e.library = lib;
  e.proc = proc;
  proc(0, PLXD_LOADOPTIONS, WPARAM(i), reinterpret_cast<LPARAM>(&PLXVWLOADOPTIONS), nullptr);
  return proc;
}

// A view's engine popup menu: the engine's own items, then under PLXVWO_OPTIONSMENU the view's
// options items.
void BuildEngineMenu(PLXVIEWSTATE* vs) {
  const PLXENGINEREC& e = g_lib.engines[vs->engineIndex];
  bool engineItems = e.features & PLXDGIX_MENUITEMS;
  if (!engineItems && !(vs->optionFlags & PLXVWO_OPTIONSMENU)) return;
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  vs->flags &= ~PLXVWF_ENGINEMENU;
  bool filled = engineItems && e.proc(0, PLXD_FILLMENU, menu, LPARAM(vs->commandBase + 1000), nullptr);
  if (filled) vs->flags |= PLXVWF_ENGINEMENU;
  if (vs->optionFlags & PLXVWO_OPTIONSMENU) VwAddOptionsItems(vs, menu, filled);
  if (vs->flags & PLXVWF_ENGINEMENU) vs->engineMenu = menu;
  else DestroyMenu(menu);
}

}  // namespace

namespace {

// The engine files the last start-up examined and what each answered, kept in the view's cache
// beside the options: while a file keeps its name, size and time, its answers are taken from
// here and the library is not loaded just to be asked. A file that failed to load is not kept,
// so it is tried again at the next start-up.
constexpr char kEngineChain[] = "PLXVWENGINES";
constexpr int kKeptEngineFiles = 32;
#pragma pack(push, 1)
struct VWENGINEFILE {
  char fileName[16];
  DWORD size;
  int64_t mtime;     // nanoseconds since the epoch
  int16_t isEngine;  // 0: the file has no ordinal 100
  LONG displayClass;
  LONG sectionType;
  LONG flags;
  LONG features;
  char name[16];
};
struct VWENGINEFILES {
  int16_t count;
  VWENGINEFILE files[kKeptEngineFiles];
};
#pragma pack(pop)
static_assert(sizeof(VWENGINEFILE) == 62);

void ReadKeptEngines(VWENGINEFILES* kept) {
  std::memset(kept, 0, sizeof *kept);
  if (!g_lib.chainFile) return;
  VwCacheLock lock;
  HLOCAL chain = _CAOPENCHAIN(g_lib.chainFile, kEngineChain);
  if (!chain) return;
  if (PlxCaGetHeaderSize(chain) != int(sizeof *kept) || !_CAGETHEADER(chain, kept) || kept->count < 0 ||
      kept->count > kKeptEngineFiles)
    std::memset(kept, 0, sizeof *kept);
  _CACLOSECHAIN(chain);
  for (VWENGINEFILE& f : kept->files) {
    f.fileName[sizeof f.fileName - 1] = 0;
    f.name[sizeof f.name - 1] = 0;
  }
}

// Stores what this start-up found; nothing is written when it is what was kept.
void KeepEngines(const VWENGINEFILES& seen, const VWENGINEFILES& kept) {
  if (!g_lib.chainFile || std::memcmp(&seen, &kept, sizeof seen) == 0) return;
  VwCacheLock lock;
  _UTSAVEOPTIONS(g_lib.chainFile, kEngineChain, &seen, int(sizeof seen));
}

const VWENGINEFILE* KeptFile(const VWENGINEFILES& kept, const PLXFINDDATA& find) {
  for (int i = 0; i < kept.count; ++i) {
    const VWENGINEFILE& f = kept.files[i];
    if (std::strcmp(f.fileName, find.name) == 0 && f.size == find.size && f.mtime == find.plxMtime) return &f;
  }
  return nullptr;
}

// Loads the engine file and asks it; the library stays loaded for its first use when it is an
// engine. False when it does not load.
bool AskEngineFile(const PLXFINDDATA& find, VWENGINEFILE* rec, HINSTANCE* library) {
  std::string path = std::string(g_lib.viewerDir) + find.name;
  HINSTANCE lib = LoadLibrary(path.c_str());
  if (lib < 32) return false;
  VwCopy(rec->fileName, find.name, sizeof rec->fileName);
  rec->size = find.size;
  rec->mtime = find.plxMtime;
  PLXDISPLAYPROC proc = ProcOf(lib);
  if (!proc) {
    FreeLibrary(lib);
    return true;
  }
  rec->isEngine = 1;
  rec->displayClass = Ask(proc, PLXDGI_DISPLAYCLASS);
  rec->sectionType = Ask(proc, PLXDGI_SECTIONTYPE);
  rec->flags = Ask(proc, PLXDGI_FLAGS);
  rec->features = Ask(proc, PLXDGI_FEATURES);
  char name[64] = {};
  Ask(proc, PLXDGI_NAME, reinterpret_cast<LPARAM>(name));
  VwCopy(rec->name, name, sizeof rec->name);
  *library = lib;
  return true;
}

}  // namespace

void VwDiscoverEngines() {
  g_lib.engineCount = 0;
  std::memset(g_lib.engines, 0, sizeof g_lib.engines);
  std::string pattern = std::string(g_lib.viewerDir) + "*VIEW.DLL";
  PLXFINDDATA find;
  if (!PlxFindFirst(pattern.c_str(), &find)) return;
  VWENGINEFILES kept, seen;
  ReadKeptEngines(&kept);
  std::memset(&seen, 0, sizeof seen);
  do {
    if (g_lib.engineCount >= PLXVW_MAXENGINES) break;
    if (std::strlen(find.name) >= sizeof g_lib.engines[0].fileName) continue;
    VWENGINEFILE rec = {};
    HINSTANCE lib = 0;
    if (const VWENGINEFILE* k = KeptFile(kept, find))
      rec = *k;
    else if (!AskEngineFile(find, &rec, &lib))
      continue;
    if (seen.count < kKeptEngineFiles) seen.files[seen.count++] = rec;
    if (!rec.isEngine) continue;
    PLXENGINEREC& e = g_lib.engines[g_lib.engineCount++];
    VwCopy(e.fileName, rec.fileName, sizeof e.fileName);
    e.displayClass = rec.displayClass;
    e.sectionType = rec.sectionType;
    e.flags = rec.flags;
    e.features = rec.features;
    VwCopy(e.name, rec.name, sizeof e.name);
    e.loadCount = 0;
    e.library = lib;  // an engine just asked stays loaded for its first use
    e.proc = nullptr;
  } while (PlxFindNext(&find));
  PlxFindClose(&find);
  KeepEngines(seen, kept);
}

namespace {

// One load of engine i dropped: the last one saves its options and frees the library.
void DropLoad(int i) {
  PLXENGINEREC& e = g_lib.engines[i];
  if (e.loadCount > 0 && --e.loadCount == 0) {
    e.proc(0, PLXD_SAVEOPTIONS, WPARAM(i), reinterpret_cast<LPARAM>(&PLXVWSAVEOPTIONS), nullptr);
    FreeLibrary(e.library);
    e.library = 0;
    e.proc = nullptr;
  }
}

}  // namespace

void VwUnbindEngine(PLXVIEWSTATE* vs) {
  if (vs->engineIndex < 0) return;
  if (vs->flags & PLXVWF_ENGINEMENU) {
    DestroyMenu(vs->engineMenu);
    vs->engineMenu = 0;
    vs->flags &= ~PLXVWF_ENGINEMENU;
  }
  DropLoad(vs->engineIndex);
  vs->engineIndex = -1;
  vs->engineProc = nullptr;
}

PLXDISPLAYPROC VwBindEngine(PLXVIEWSTATE* vs, LONG displayClass, LONG sectionType) {
  int found = -1;
  for (int i = 0; i < g_lib.engineCount; ++i)
    if (g_lib.engines[i].displayClass == displayClass && g_lib.engines[i].sectionType == sectionType) {
      found = i;
      break;
    }
  if (found < 0) return nullptr;
  if (found == vs->engineIndex && vs->engineProc) return vs->engineProc;
  VwUnbindEngine(vs);
  PLXDISPLAYPROC proc = LoadEngine(found);
  if (!proc) return nullptr;
  vs->engineIndex = int16_t(found);
  vs->engineProc = proc;
  BuildEngineMenu(vs);
  return proc;
}

PLXDISPLAYPROC VwBindGraphicEngine(PLXVIEWSTATE* vs, LONG sectionType) {
  int found = -1;
  for (int i = 0; i < g_lib.engineCount && found < 0; ++i)
    if (g_lib.engines[i].displayClass == PLXDC_SECTIONS && g_lib.engines[i].sectionType == sectionType) found = i;
  if (found < 0) return nullptr;
  if (found == vs->graphicEngineIndex && vs->graphicEngineProc) return vs->graphicEngineProc;
  VwUnbindGraphicEngine(vs);
  PLXDISPLAYPROC proc = LoadEngine(found);
  if (!proc) return nullptr;
  vs->graphicEngineIndex = int16_t(found);
  vs->graphicEngineProc = proc;
  return proc;
}

void VwUnbindGraphicEngine(PLXVIEWSTATE* vs) {
  if (vs->graphicEngineIndex < 0 || vs->graphicEngineIndex >= g_lib.engineCount) {
    vs->graphicEngineIndex = -1;
    vs->graphicEngineProc = nullptr;
    return;
  }
  DropLoad(vs->graphicEngineIndex);
  vs->graphicEngineIndex = -1;
  vs->graphicEngineProc = nullptr;
}

void VwSetDisplayProc(PLXVIEWSTATE* vs, PLXDISPLAYPROC engine) {
  if (!vs->display) return;
  SetWindowLongPtr(vs->display, VW_DISPLAYPROC, reinterpret_cast<intptr_t>(engine));
  SetWindowLongPtr(vs->display, GWL_WNDPROC,
                   reinterpret_cast<intptr_t>(engine ? &PLXVWDISPLAYWNDPROC : &PLXVWNOFILEWNDPROC));
}

void VwReleaseEngines() {
  for (int i = 0; i < g_lib.engineCount; ++i) {
    PLXENGINEREC& e = g_lib.engines[i];
    if (e.library && e.loadCount == 0) FreeLibrary(e.library);
    e.library = 0;
  }
}

PLXAPI int PLXVWLOADOPTIONS(int16_t index, int16_t size, void* block) {
  if (index < 0 || index >= g_lib.engineCount || !block || size <= 0 || !g_lib.chainFile) return 0;
  VwCacheLock lock;
  return _UTLOADOPTIONS(g_lib.chainFile, g_lib.engines[index].name, block, size);
}

PLXAPI int PLXVWSAVEOPTIONS(int16_t index, int16_t size, void* block) {
  if (index < 0 || index >= g_lib.engineCount || !block || size <= 0 || !g_lib.chainFile) return 0;
  VwCacheLock lock;
  return _UTSAVEOPTIONS(g_lib.chainFile, g_lib.engines[index].name, block, size);
}

PLXAPI int PlxVwEngineCount(void) { return g_lib.engineCount; }

PLXAPI BOOL PlxVwGetEngine(int index, PLXENGINEREC* out) {
  if (index < 0 || index >= g_lib.engineCount || !out) return FALSE;
  *out = g_lib.engines[index];
  return TRUE;
}

// ---- The display window with an engine bound ----------------------------------------------------

namespace {

// The display window follows the mouse before the engine sees it.
void TrackMouse(HWND hwnd, UINT msg) {
  if (msg == WM_LBUTTONDOWN && GetFocus() != hwnd) SetFocus(hwnd);
  // A button pressed again after its double-click does not hold this window's chord back.
  if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) return;
  if (g_lib.displayChord.Track(msg)) PostMessage(GetParent(hwnd), PLXVW_VIEWERINFO, 0, 0);
}

LRESULT CreateDisplayBlock(HWND hwnd, PLXDISPLAYPROC proc, const PLXVIEWSTATE* vs) {
  if (!proc || !vs) return 0;
  LONG size = Ask(proc, PLXDGI_INSTANCESIZE);
  // The view writes the whole header: a block smaller than it would be overrun.
  if (size < PLXDISPLAYHEADER_SIZE) return 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(size));
  if (!h) return 0;
  auto* hdr = static_cast<PLXDISPLAYHEADER*>(GlobalLock(h));
  hdr->display = hwnd;
  hdr->hScroll = vs->hScroll;
  hdr->vScroll = vs->vScroll;
  hdr->options = vs->optionFlags;
  hdr->filter = vs->filter;
  hdr->section = int16_t(vs->displayedSection);
  hdr->dosFile = vs->dosHandle;
  hdr->chainFile = g_lib.chainFile;
  hdr->depth = 0;
  hdr->engineMenu = vs->engineMenu;
  hdr->firstCommand = WORD(vs->commandBase + 1000);
  hdr->printerIC = vs->printerIC;
  if (vs->printerIC) std::memcpy(hdr->page, vs->pageMetrics.page, sizeof hdr->page);
  hdr->formatId = vs->formatId;
  hdr->screenIC = vs->screenIC;
  GlobalUnlock(h);
  SetWindowWord(hwnd, VW_DISPLAYBLOCK, h);
  return 1;
}

// The display's depth count, kept right however the engine call ends.
class DisplayDepth {
 public:
  explicit DisplayDepth(PLXDISPLAYHEADER* hdr) : hdr_(hdr) { ++hdr_->depth; }
  ~DisplayDepth() { --hdr_->depth; }
  DisplayDepth(const DisplayDepth&) = delete;
  DisplayDepth& operator=(const DisplayDepth&) = delete;

 private:
  PLXDISPLAYHEADER* hdr_;
};

void EndDisplayBlock(HWND hwnd, PLXDISPLAYPROC proc, UINT msg) {
  HGLOBAL h = GetWindowWord(hwnd, VW_DISPLAYBLOCK);
  if (!h) return;
  if (void* block = GlobalLock(h)) {
    if (proc) proc(hwnd, msg, 0, 0, block);
    GlobalUnlock(h);
  }
  GlobalFree(h);
  SetWindowWord(hwnd, VW_DISPLAYBLOCK, 0);
}

}  // namespace

PLXAPI LRESULT PLXVWDISPLAYWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto proc = reinterpret_cast<PLXDISPLAYPROC>(GetWindowLongPtr(hwnd, VW_DISPLAYPROC));
  switch (msg) {
    case PLXD_CREATEDISPLAY:
      return CreateDisplayBlock(hwnd, proc, reinterpret_cast<const PLXVIEWSTATE*>(lParam));
    case PLXD_CLOSEDISPLAY:
    case PLXD_DEINITDISPLAY:
      EndDisplayBlock(hwnd, proc, msg);
      return 0;
    case WM_GETDLGCODE:
      return 1;
    case WM_KEYDOWN:
      if (wParam == VK_TAB) {
        SetFocus(GetParent(hwnd));
        return 0;
      }
      break;
    default:
      break;
  }
  GlobalLocked<PLXDISPLAYHEADER> hdr(GetWindowWord(hwnd, VW_DISPLAYBLOCK));
  if (!hdr || !proc) {
    hdr.Release();
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) TrackMouse(hwnd, msg);
  if (hdr->depth != 0) {
    DisplayDepth depth(hdr.get());
    return proc(hwnd, msg, wParam, lParam, hdr.get());
  }
  UtBailOutFrame frame;
  int code = 0;
  LRESULT result = 0;
  try {
    DisplayDepth depth(hdr.get());
    result = proc(hwnd, msg, wParam, lParam, hdr.get());
  } catch (const UtBailOut& b) {
    if (!frame.Armed()) throw;
    frame.Caught();
    code = b.code;
  }
  if (!code) {
    hdr.Release();
    // The host may have asked, from a notice of this call, to close the file or view another:
    // the view runs that now that the engine is out of its call.
    HWND view = GetParent(hwnd);
    bool ready = false;
    {
      VwLockedState locked(view);
      ready = locked.get() && VwPendingReady(locked.get());
    }
    if (ready) SendMessage(view, PLXVW_NOOP, 0, 0);
    return result;
  }
  hdr->depth = 0;
  hdr.Release();
  // The view's recovery frees the block.
  SendMessage(GetParent(hwnd), PLXVW_BAILOUT, WPARAM(uint16_t(int16_t(code))), 0);
  return 0;
}
