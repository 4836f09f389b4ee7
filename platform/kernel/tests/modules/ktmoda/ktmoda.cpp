// A test module: records its instance at load and its exit in the environment.
#include <windows.h>

#include <cstdlib>

namespace {
HINSTANCE g_instance;
}

extern "C" int LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  g_instance = instance;
  return 1;
}
extern "C" int WEP(int param) {
  setenv("KTMOD_WEP", param == WEP_FREE_DLL ? "A" : "?", 1);
  return 1;
}
extern "C" int Answer() { return 1; }
extern "C" HINSTANCE Instance() { return g_instance; }
extern "C" HINSTANCE SelfFromAddress() { return PlxModuleFromAddress(reinterpret_cast<void*>(&Answer)); }
// Visible to dlsym but not in the export table.
extern "C" PLXEXPORTED int PlainSymbol() { return 41; }

PLX_EXPORT_TABLE = {
    PLX_EXPORT(1, LibMain), PLX_EXPORT(2, Answer), PLX_EXPORT(3, Instance), PLX_EXPORT(4, SelfFromAddress),
    PLX_EXPORT(999, WEP), PLX_EXPORT_END,
};
