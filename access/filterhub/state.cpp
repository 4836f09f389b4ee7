// filterhub's module-wide state and where its readers live.
#include "hub.h"

#include <cstring>

namespace filterhub {

HubState& Hub() {
  static HubState state;
  return state;
}

std::string ReaderDirectory() {
  if (!Hub().readerDirOverride.empty()) return Hub().readerDirOverride;
  // The readers sit beside filterhub itself, whether it was loaded or linked in.
  char path[PLX_MAXPATH] = {};
  HINSTANCE self = PlxModuleFromAddress(reinterpret_cast<const void*>(&ReaderDirectory));
  if (!self || GetModuleFileName(self, path, sizeof path) <= 0) return std::string();
  std::string dir(path);
  size_t cut = dir.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : dir.substr(0, cut + 1);
}

bool ReaderNameFits(LPCSTR name) {
  return name && *name && std::strlen(name) < PLXFILTERNAMESIZE &&
         !std::strpbrk(name, "/\\:");
}

}  // namespace filterhub

using namespace filterhub;

PLXAPI void PlxLvSetReaderDir(LPCSTR directory) {
  HubState& hub = Hub();
  hub.readerDirOverride.clear();
  if (directory && *directory) {
    hub.readerDirOverride = directory;
    char last = hub.readerDirOverride.back();
    if (last != '/' && last != '\\') hub.readerDirOverride += '/';
  }
  // Another set of readers: the lists are read (and checked) again by the next _LVIDINIT.
  hub.initialised = false;
  hub.idList.clear();
  hub.chainFile = 0;
}
