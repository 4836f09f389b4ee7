// The whole road from a file to the screen: the input's first byte picks the format the view is
// asked for (identification, text, RTF, WordPerfect 5.x or 4.2, hex), the rest is the file. A
// headless view window views it, reads it to the end (bounded), paints, scrolls by page both
// ways and to the end by thumb, selects all and copies when the engine can, and closes.
// Closing must let go of everything the file held; once the view is destroyed its windows, global
// and local blocks and GDI objects must be gone. The window is small to keep painting cheap.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include <background.h>
#include <fileid.h>
#include <viewwin.h>

#include "tempfiles.h"

#ifndef PLX_FUZZ_BIN_DIR
#error "PLX_FUZZ_BIN_DIR: the directory of the view library and the modules it loads"
#endif

namespace {

const WORD kFormats[] = {0, FIID_ASCII, FIID_RTF, 1038, 1005, 1023, FIID_HEX};

// A few kilobytes are read in far fewer background steps: a reading still going after this
// many never ends.
constexpr int kMaxReadSteps = 20000;

const std::string& InputPath() {
  static const std::string path = [] {
    // The view takes paths of at most 144 bytes: keep the directory short.
    std::string dir = MakeTempDirForRun("/tmp");
    if (dir.empty()) std::abort();
    return dir + "/INPUT.DOC";
  }();
  return path;
}

// Keeps every module mapped for the whole run: libFuzzer's counters of an instrumented module
// must outlive each view that loads and frees it.
// Every module in the directory is pinned, so a new reader or engine needs no line here.
void PinModules() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(PLX_FUZZ_BIN_DIR, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
      dlopen(e.path().string().c_str(), RTLD_NOW | RTLD_NODELETE);
  }
}

HINSTANCE viewLib = 0;
HWND hostWindow = 0;

// At exit the view library is freed as a host frees it, so that what it holds for its lifetime
// (its option file) is let go before the leak check.
void EndHost() {
  if (hostWindow) DestroyWindow(hostWindow);
  PlxPumpUntilIdle();
  if (viewLib >= 32) FreeLibrary(viewLib);
}

HWND Host() {
  static HWND host = [] {
    PinModules();
    PlxSetHeadless(TRUE);
    viewLib = LoadLibrary(PLX_FUZZ_BIN_DIR "/VIEWWIN.DLL");
    if (viewLib < 32) std::abort();
    WNDCLASS wc = {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "PlxViewFuzzHost";
    RegisterClass(&wc);
    HWND h = CreateWindow("PlxViewFuzzHost", "fuzz", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, 0, 0, 0, nullptr);
    if (!h) std::abort();
    hostWindow = h;
    std::atexit(EndHost);
    return h;
  }();
  return host;
}

struct ScrollBars {
  HWND vert = 0;
};

BOOL CALLBACK FindVert(HWND hwnd, LPARAM lParam) {
  char cls[32] = {};
  GetClassName(hwnd, cls, sizeof cls);
  if (lstrcmpi(cls, "SCROLLBAR") == 0 && (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT) && IsWindowVisible(hwnd)) {
    reinterpret_cast<ScrollBars*>(lParam)->vert = hwnd;
    return FALSE;
  }
  return TRUE;
}

void ReadAll(HWND view) {
  for (int step = 0; step < kMaxReadSteps; ++step) {
    WORD f = WORD(SendMessage(view, PLXVW_GETFLAGS, 0, 0));
    if (!(f & PLXVWF_READING) || (f & PLXVWF_READCOMPLETE)) return;
    PLXBKDOBACKGROUND(0);
  }
  __builtin_trap();  // reading that never completes
}

void Paint(HWND view) {
  InvalidateRect(view, nullptr, TRUE);
  UpdateWindow(view);
  if (HWND display = HWND(HIWORD(SendMessage(view, PLXVW_GETHANDLES, 0, 0)))) {
    InvalidateRect(display, nullptr, TRUE);
    UpdateWindow(display);
  }
  PlxPumpUntilIdle();
}

void Scroll(HWND view) {
  HWND display = HWND(HIWORD(SendMessage(view, PLXVW_GETHANDLES, 0, 0)));
  if (!display || !IsWindow(display)) return;
  for (int i = 0; i < 3; ++i) SendMessage(display, WM_VSCROLL, SB_PAGEDOWN, 0);
  for (int i = 0; i < 3; ++i) SendMessage(display, WM_VSCROLL, SB_PAGEUP, 0);
  ScrollBars bars;
  EnumChildWindows(view, FindVert, reinterpret_cast<LPARAM>(&bars));
  int lo = 0, hi = 1000;
  if (bars.vert) GetScrollRange(bars.vert, SB_CTL, &lo, &hi);
  LPARAM end = MAKELPARAM(WORD(hi), WORD(bars.vert));
  SendMessage(display, WM_VSCROLL, SB_THUMBTRACK, end);
  SendMessage(display, WM_VSCROLL, SB_THUMBPOSITION, end);
  SendMessage(display, WM_VSCROLL, SB_ENDSCROLL, 0);
  SendMessage(display, WM_HSCROLL, SB_PAGEDOWN, 0);
  PlxPumpUntilIdle();
}

void CopyAll(HWND view) {
  if (!SendMessage(view, PLXVW_CANCOPY, 0, 0)) return;
  SendMessage(view, PLXVW_SELECTALL, 0, 0);
  SendMessage(view, PLXVW_COPY, 0, 0);
  PlxPumpUntilIdle();
}

// Live global and local blocks and GDI objects, by probing every 16-bit handle.
struct Held {
  int globals = 0, locals = 0, objects = 0;
  bool operator<(const Held& o) const { return globals < o.globals || locals < o.locals || objects < o.objects; }
};

Held Count() {
  Held h;
  for (unsigned v = 1; v <= 0xFFFF; ++v) {
    if (GlobalSize(HGLOBAL(v))) ++h.globals;
    if (LocalSize(HLOCAL(v))) ++h.locals;
    if (GetObjectType(HGDIOBJ(v))) ++h.objects;
  }
  return h;
}

}  // namespace

// The font library keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  WORD format = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
  if (!WriteBytesToFile(InputPath(), data + 1, size - 1)) return 0;
  static bool first = true;  // the first view also makes the host's own objects
  HWND host = Host();
  const Held before = Count();
  HWND view = CreateWindow(PLXVW_VIEWCLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 150, host, 0, 0, nullptr);
  if (!view) std::abort();
  SendMessage(view, PLXVW_VIEWFILE, format, reinterpret_cast<LPARAM>(InputPath().c_str()));
  ReadAll(view);
  Paint(view);
  Scroll(view);
  Paint(view);
  CopyAll(view);
  SendMessage(view, PLXVW_CLOSEFILE, 0, 0);
  PlxPumpUntilIdle();
  // Closing lets go of the file, the reader, the chunker and the engine.
  const WORD held = PLXVWF_READING | PLXVWF_FILEOPEN | PLXVWF_READEROPEN | PLXVWF_CHUNKEROPEN | PLXVWF_DISPLAY;
  if (WORD(SendMessage(view, PLXVW_GETFLAGS, 0, 0)) & held) __builtin_trap();
  DestroyWindow(view);
  PlxPumpUntilIdle();
  if (IsWindow(view) || GetWindow(host, GW_CHILD)) __builtin_trap();  // a window left behind
  if (!first && before < Count()) __builtin_trap();  // a block or GDI object left behind
  first = false;
  if (OpenClipboard(0)) {
    EmptyClipboard();
    CloseClipboard();
  }
  return 0;
}
