// Loading a reader module by file, as filterhub does: only export ordinal 80 is bound.
// Apart from the driver so that tests without module loading do not need the layer's module calls.
#include "reader_driver.h"

VWGETRTNSPROC LoadReaderModule(const std::string& path, HINSTANCE* module) {
  HINSTANCE h = LoadLibrary(path.c_str());
  if (h < 32) return nullptr;
  FARPROC p = GetProcAddress(h, MAKEINTRESOURCE(VWORD_GETRTNS));
  if (!p) {
    FreeLibrary(h);
    return nullptr;
  }
  if (module) *module = h;
  // An export is stored as a generic address; ordinal 80 is VWGETRTNS in every reader.
  return reinterpret_cast<VWGETRTNSPROC>(reinterpret_cast<void*>(p));
}
