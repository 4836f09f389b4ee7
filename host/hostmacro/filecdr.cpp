// The file-change watch: the library's procedure in the layer's file-change slot reports
// creations, deletions and renames of chosen extensions in one directory to the host through a
// four-entry ring, and passes every call on to the slot's previous owner.
#include <cstring>

#include "internal.h"

namespace hostmacro {

namespace {

struct Watch {
  HWND host = 0;
  WORD* ringIndex = nullptr;
  BYTE* ring = nullptr;
  std::string dir;         // lower case, up to the pattern's last separator
  std::string extensions;  // comma-separated, at most 127 characters
  bool watch = false, enabled = false;
  PLXFILECHANGEPROC prevProc = nullptr;
  HTASK prevTask = 0;
  bool ownerAlive = false;
  bool winfileHandedBack = false;
  std::string lastNotified, renameSource;
} w;

std::string Lower(std::string s) {
  AnsiLowerBuff(s.data(), UINT(s.size()));
  return s;
}

std::string TitleOf(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The extension list decides; a leading comma stands for files without an extension.
bool ExtensionPasses(const std::string& path) {
  std::string title = Lower(TitleOf(path));
  size_t dot = title.find('.');
  if (dot == std::string::npos) return !w.extensions.empty() && w.extensions[0] == ',';
  if (title.compare(0, 2, "~$") == 0) return false;
  std::string ext = title.substr(dot + 1);
  size_t start = 0;
  while (start <= w.extensions.size()) {
    size_t end = w.extensions.find(',', start);
    if (end == std::string::npos) end = w.extensions.size();
    if (end > start && lstrcmpi(w.extensions.substr(start, end - start).c_str(), ext.c_str()) == 0) return true;
    start = end + 1;
  }
  return false;
}

// A path of 128 bytes or more is written as its part below the watched directory; when that does
// not fit either it is left out.
bool PutPath(char* field, const std::string& path) {
  std::string p = path;
  if (p.size() >= KWRING_PATH) {
    size_t at = Lower(p).find(w.dir);
    p = at == std::string::npos ? std::string() : p.substr(at + w.dir.size());
    if (p.empty() || p.size() >= KWRING_PATH) return false;
  }
  std::memcpy(field, p.c_str(), p.size() + 1);
  return true;
}

char* Entry() { return reinterpret_cast<char*>(w.ring + (*w.ringIndex % KWRING_ENTRIES) * KWRING_ENTRY); }

void Report(WORD code) {
  *w.ringIndex = WORD((*w.ringIndex + 1) % KWRING_ENTRIES);
  if (IsWindow(w.host)) PostMessage(w.host, WM_COMMAND, KWCMD_FILECHANGED, code & 0xFF00);
}

// Create and delete: in the watched directory, of a listed extension, not the path just reported.
void CreateOrDelete(WORD code, const std::string& given) {
  std::string path = Lower(given);
  if (path.find(w.dir) == std::string::npos) return;
  char* e = Entry();
  if (!PutPath(e, path)) return;
  e[KWRING_PATH] = 0;
  if ((code >> 8) == 0x3C && !w.renameSource.empty() && path == w.renameSource) {
    w.renameSource.clear();
    return;
  }
  if (!ExtensionPasses(path)) return;
  if ((code >> 8) == 0x3C) {
    if (path == w.lastNotified) return;
    w.lastNotified = path;
  }
  Report(code);
}

void Rename(WORD code, const std::string& from, const std::string& to) {
  // Both names are tested against the directory: a rename elsewhere is none of the host's.
  std::string lowFrom = Lower(from), lowTo = Lower(to);
  bool fromIn = lowFrom.find(w.dir) != std::string::npos, toIn = lowTo.find(w.dir) != std::string::npos;
  if (!fromIn && !toIn) return;
  char* e = Entry();
  if (!PutPath(e, from)) return;
  e[KWRING_PATH] = 0;
  bool fromPasses = fromIn && ExtensionPasses(from), toPasses = toIn && ExtensionPasses(to);
  if (fromPasses && !toPasses) {
    // Renamed away (an editor's backup, say): a create of the old name right after is no news.
    w.renameSource = lowFrom;
    return;
  }
  if (!toPasses) return;
  if (!PutPath(e + KWRING_PATH, to)) return;
  if (lowTo == w.renameSource) {
    w.renameSource.clear();
    return;
  }
  if (lowTo == w.lastNotified) return;
  w.lastNotified = lowTo;
  Report(code);
}

}  // namespace

void WatchSelect(int watch, LPCSTR extensions) {
  if (!w.enabled) {
    w.watch = false;
    w.extensions.clear();
    return;
  }
  w.watch = watch != 0;
  w.extensions = extensions ? std::string(extensions, strnlen(extensions, 127)) : std::string();
}

void WatchActivated(const std::string& fileTitle) {
  if (!w.enabled) return;
  HTASK task = 0;
  PLXFILECHANGEPROC proc = PlxGetFileChangeSlot(&task);
  if (fileTitle == "winfile.exe") {
    if (!w.winfileHandedBack && proc == FILECDRHOOKPROC) {
      REMOVEFILECDRHOOK();
      w.winfileHandedBack = true;
    }
    return;
  }
  if (proc != FILECDRHOOKPROC) SETFILECDRHOOK();
}

void WatchHostActivated() {
  if (w.enabled) REMOVEFILECDRHOOK();
  w.watch = false;
  w.renameSource.clear();
}

void WatchWindowDestroyed() {
  if (!w.enabled || !w.prevTask || IsTask(w.prevTask)) return;
  HTASK task = 0;
  PlxGetFileChangeSlot(&task);
  if (task == w.prevTask) PlxSetFileChangeSlot(nullptr, 0);
  w.prevProc = nullptr;
  w.prevTask = 0;
  w.ownerAlive = false;
  w.winfileHandedBack = false;
}

}  // namespace hostmacro

using namespace hostmacro;

PLXAPI HTASK SETUPFILECDR(HWND host, WORD* ringIndex, void*, BYTE* ring, LPCSTR pattern) {
  w.host = host;
  w.ringIndex = ringIndex;
  w.ring = ring;
  if (ring) ring[0] = 0;
  std::string p = pattern ? Lower(std::string(pattern, strnlen(pattern, 260))) : std::string();
  size_t cut = p.find_last_of("\\/");
  w.dir = cut == std::string::npos ? std::string() : p.substr(0, cut);
  HTASK task = 0;
  PLXFILECHANGEPROC proc = PlxGetFileChangeSlot(&task);
  if (proc && proc != FILECDRHOOKPROC && task && IsTask(task)) {
    w.prevProc = proc;
    w.prevTask = task;
    w.ownerAlive = true;
  } else {
    w.prevProc = nullptr;
    w.prevTask = 0;
    w.ownerAlive = false;
  }
  return w.prevTask;
}

PLXAPI void ENABLEFILECDR(int on) { w.enabled = on != 0; }

PLXAPI void SETFILECDRHOOK(void) {
  if (w.enabled) PlxSetFileChangeSlot(FILECDRHOOKPROC, GetCurrentTask());
}

PLXAPI void REMOVEFILECDRHOOK(void) {
  if (!w.enabled) return;
  bool live = w.prevProc && IsTask(w.prevTask);
  PlxSetFileChangeSlot(live ? w.prevProc : nullptr, live ? w.prevTask : 0);
}

PLXAPI DWORD FILECDRHOOKPROC(WORD code, LPCSTR path) {
  if (w.watch && w.ring && w.ringIndex && path) {
    std::string first(path, strnlen(path, 1024));
    switch (code >> 8) {
      case 0x3C:
      case 0x41:
        CreateOrDelete(code, first);
        break;
      case 0x56: {
        const char* second = path + first.size() + 1;
        Rename(code, first, std::string(second, strnlen(second, 1024)));
        break;
      }
    }
  }
  // The previous owner hears of everything, with the code as it came.
  if (w.prevProc && IsTask(w.prevTask)) return w.prevProc(code, path);
  return 0;
}
