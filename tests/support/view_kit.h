// A host for the view's tests: the view library copied into a fresh directory with the engines
// and reader access a test asks for, a host window that records the view's notifications, and a
// view window inside it.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

#include <viewwin.h>

#include "tempfiles.h"

struct ViewKitOptions {
  // Engine files beside the view: name in the directory -> module in the build.
  std::vector<std::pair<std::string, std::string>> engines = {{"spyview.so", "spy"}, {"hexview.so", "hex"}};
  bool hub = true;  // the stand-in for reader access, as filterhub.so
  // Instead of the stand-in: the real reader access with these readers (module names) beside it.
  std::vector<std::string> realReaders;
};

// The document engine beside the view as its only engine, over real reader access and the
// text reader.
inline ViewKitOptions DocviewOverText() {
  ViewKitOptions o;
  o.engines = {{"docview.so", std::string(PLX_BIN_DIR) + "/docview.so"}};
  o.realReaders = {"rdasc.so"};
  return o;
}

class ViewKit {
 public:
  explicit ViewKit(const ViewKitOptions& options = {});
  ~ViewKit();
  ViewKit(const ViewKit&) = delete;
  ViewKit& operator=(const ViewKit&) = delete;

  bool loaded() const { return lib_ >= 32; }
  HWND host() const { return host_; }
  // A new view window in the host (the first one is made by the constructor).
  HWND NewView();
  // Frees the view library and loads it again from the same directory (a second start-up over
  // the cache the first one left), with a new host and view.
  void Restart();
  HWND view() const { return view_; }
  const std::string& dir() const { return dir_.path(); }

  // Writes a file into the kit's data directory; answers its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  LRESULT View(const std::string& path, WORD id = 0, HWND view = 0);
  DWORD Status(HWND view = 0) const;
  WORD Flags(HWND view = 0) const;
  // The spy's log lines so far; Clear empties it.
  std::vector<std::string> Spy() const;
  void ClearSpy() const;
  // The notifications the host received, as "FILECHANGED", "VIEWDONE" ...
  static std::vector<std::string>& Notes();
  // Open filter blocks of the stand-in for reader access.
  int OpenReaders() const;
  // Reader information dialogs the stand-in was asked to show.
  int InfoDialogs() const;
  // Descriptors open in the process.
  static int OpenDescriptors();

 private:
  void Start();
  void Stop();

  ScopedTempDir dir_;
  std::string data_;
  HINSTANCE lib_ = 0;
  HWND host_ = 0;
  HWND view_ = 0;
};

// Sets an environment variable (the spy engine's answers) for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
  ~ScopedEnv() { unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
};

// Whether any of the lines (the spy's log) holds text.
inline bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// Steps background reading of the view until its input is over (or it stops being read).
void ReadAll(HWND view);

// Texts of viewwin's string table, for the status pair.
std::string VwText(UINT id);
