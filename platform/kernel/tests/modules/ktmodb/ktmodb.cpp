// A second test module exporting the same names; its start-up fails when KTMOD_FAIL is set.
#include <windows.h>

#include <cstdlib>

extern "C" int LibMain(HINSTANCE, WORD, WORD, LPSTR) { return std::getenv("KTMOD_FAIL") ? 0 : 1; }
extern "C" int WEP(int) {
  setenv("KTMOD_WEP", "B", 1);
  return 1;
}
extern "C" int Answer() { return 2; }

PLX_EXPORT_TABLE = {
    PLX_EXPORT(1, LibMain), PLX_EXPORT(2, Answer), PLX_EXPORT(999, WEP), PLX_EXPORT_END,
};
