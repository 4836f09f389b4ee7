/*
 * Builds a private module directory, loads the view library from it and runs a view inside a host
 * window. The constructor lays out the files and environment before Start loads anything, and Stop
 * undoes Start but leaves the directory, which is what lets Restart work. The notes, the spy log's
 * path and the library handle are shared by the whole process, so a later kit takes them over from
 * an earlier one.
 */
#include "view_kit.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <background.h>

#include "script_reader.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

std::string* g_spyLog = nullptr;
// The library VwText loads its strings from; 0 while none is loaded.
HINSTANCE g_viewLib = 0;

LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case PLXVN_FILECHANGED: ViewKit::Notes().push_back("FILECHANGED"); return 0;
    case PLXVN_VIEWDONE: ViewKit::Notes().push_back("VIEWDONE"); return 0;
    case PLXVN_CANCOPYCHANGED: ViewKit::Notes().push_back("CANCOPYCHANGED"); return 0;
    case PLXVN_TEXTNOTIFY: {
      // "TEXTNOTIFY event text tag dropX view=yes"; the receiver frees the block.
      HGLOBAL h = HGLOBAL(wParam);
      if (auto* d = static_cast<PLXDRAGINFO*>(GlobalLock(h))) {
        ViewKit::Notes().push_back("TEXTNOTIFY " + std::to_string(d->event) + " " + d->text + " " +
                                   std::to_string(d->tagValue) + " " + std::to_string(d->dropX) +
                                   (d->view ? " view=yes" : " view=no"));
        GlobalUnlock(h);
      }
      // Outside the lock test, so the block is freed even when it could not be locked.
      GlobalFree(h);
      return 0;
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Short names stand for modules of the build; anything else is taken as a path, as DocviewOverText
// does for its engine.
std::string ModulePath(const std::string& which) {
  if (which == "spy") return std::string(PLX_TESTMODS_DIR) + "/spyview.so";
  if (which == "hex") return std::string(PLX_BIN_DIR) + "/hexview.so";
  if (which == "hub") return std::string(PLX_TESTMODS_DIR) + "/fakehub.so";
  return which;
}

}  // namespace

// Static because the host's window procedure has no kit to reach. The constructor clears the list,
// Restart does not.
std::vector<std::string>& ViewKit::Notes() {
  static std::vector<std::string> notes;
  return notes;
}

ViewKit::ViewKit(const ViewKitOptions& options) {
  data_ = dir_.File("data");
  fs::create_directories(data_);
  std::string mods = dir_.File("viewer");
  fs::create_directories(mods);
  // Copies, not links: a module is known by its real path, and the view looks beside itself.
  fs::copy_file(std::string(PLX_BIN_DIR) + "/viewwin.so", mods + "/viewwin.so");
  // The view's print options dialog needs the scroll-arrow control's class.
  if (fs::exists(std::string(PLX_BIN_DIR) + "/nudgebar.so"))
    fs::copy_file(std::string(PLX_BIN_DIR) + "/nudgebar.so", mods + "/nudgebar.so");
  for (const auto& [name, which] : options.engines) fs::copy_file(ModulePath(which), mods + "/" + name);
  // Both choices are installed as filterhub.so, so naming real readers overrides the hub option.
  if (!options.realReaders.empty()) {
    fs::copy_file(std::string(PLX_BIN_DIR) + "/filterhub.so", mods + "/filterhub.so");
    for (const auto& r : options.realReaders) fs::copy_file(std::string(PLX_BIN_DIR) + "/" + r, mods + "/" + r);
  } else if (options.hub) {
    fs::copy_file(ModulePath("hub"), mods + "/filterhub.so");
  }
  setenv("FAKEHUB_READER", ScriptReaderModule().c_str(), 1);
  // Static so that g_spyLog still points to a live string after the kit is gone; each new kit puts
  // its own path in it.
  static std::string log;
  log = dir_.File("spy.log");
  g_spyLog = &log;
  setenv("SPY_LOG", log.c_str(), 1);
  Notes().clear();
  Start();
}

void ViewKit::Start() {
  lib_ = LoadLibrary(dir_.File("viewer/VIEWWIN.DLL").c_str());
  // LoadLibrary reports failure by a value below 32. The windows then stay 0 and loaded() answers
  // false.
  if (lib_ < 32) return;
  g_viewLib = lib_;
  WNDCLASS wc = {};
  wc.lpfnWndProc = HostProc;
  wc.lpszClassName = "PlxTestHost";
  RegisterClass(&wc);
  host_ = CreateWindow("PlxTestHost", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 660, 500, 0, 0, 0, nullptr);
  view_ = NewView();
}

HWND ViewKit::NewView() {
  return CreateWindow(PLXVW_VIEWCLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 640, 460, host_, 0, 0, nullptr);
}

ViewKit::~ViewKit() { Stop(); }

// The order matters: destroying the host takes its child views along, and pending messages are
// pumped while the library holding the view's code is still loaded. Clearing the handles keeps a
// second call from releasing them again.
void ViewKit::Stop() {
  if (host_) DestroyWindow(host_);
  host_ = view_ = 0;
  PlxPumpUntilIdle();
  UnregisterClass("PlxTestHost", 0);
  if (lib_ >= 32) FreeLibrary(lib_);
  lib_ = 0;
  g_viewLib = 0;
}

// Window handles taken before this call are dead afterwards, including those from NewView.
void ViewKit::Restart() {
  Stop();
  Start();
}

std::string ViewKit::Write(const std::string& name, const std::string& bytes) const {
  std::string path = data_ + "/" + name;
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

LRESULT ViewKit::View(const std::string& path, WORD id, HWND view) {
  // SendMessage returns only when the view has handled the message, so the path pointer need only
  // last for this call. A view of 0 means the kit's first one.
  return SendMessage(view ? view : view_, PLXVW_VIEWFILE, id, reinterpret_cast<LPARAM>(path.c_str()));
}

DWORD ViewKit::Status(HWND view) const { return DWORD(SendMessage(view ? view : view_, PLXVW_GETSTATUS, 0, 0)); }
WORD ViewKit::Flags(HWND view) const { return WORD(SendMessage(view ? view : view_, PLXVW_GETFLAGS, 0, 0)); }

std::vector<std::string> ViewKit::Spy() const {
  std::vector<std::string> lines;
  // Opened anew on each call to pick up lines added since; a log that does not exist gives an
  // empty list.
  std::ifstream in(*g_spyLog);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void ViewKit::ClearSpy() const { std::ofstream(*g_spyLog, std::ios::trunc); }

int ViewKit::OpenReaders() const {
  HMODULE hub = GetModuleHandle("FILTERHUB");
  auto count = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(hub, "FakeHubOpenCount")));
  // -1 means that the function was not found, which keeps it apart from a count of 0.
  return count ? count() : -1;
}

int ViewKit::InfoDialogs() const {
  HMODULE hub = GetModuleHandle("FILTERHUB");
  auto count = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(hub, "FakeHubInfoDialogs")));
  return count ? count() : -1;
}

// The count includes the "." and ".." entries and the descriptor opendir itself holds, so compare
// two results rather than reading one as an exact number. It is 0 when the directory cannot be
// opened.
int ViewKit::OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

std::string VwText(UINT id) {
  char buf[256] = {};
  LoadString(g_viewLib, id, buf, sizeof buf);
  return buf;
}

// Sends the ticks itself instead of waiting for idle time. The limit of 10000 ends the loop when a
// view never reports completion.
void ReadAll(HWND view) {
  for (int i = 0; i < 10000; ++i) {
    WORD f = WORD(SendMessage(view, PLXVW_GETFLAGS, 0, 0));
    if (!(f & PLXVWF_READING) || (f & PLXVWF_READCOMPLETE)) break;
    SendMessage(view, PLXBK_TICK, 0, 0);
  }
}
