// vectorview's exports, by ordinal, with the library's entry and exit.
#include "vectorview.h"

namespace {

// Records the instance; strings, dialogs and the preview picture are loaded from it.
int LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  g_lvmInstance = instance;
  return 1;
}

int WEP(int) { return 1; }

}  // namespace

PLX_EXPORT_TABLE = {
    PLX_EXPORT(100, LVMDEWNDPROC),
    PLX_EXPORT(200, LVMFULLSCREENWNDPROC),
    PLX_EXPORT(300, LVMPRINTDLGPROC),
    PLX_EXPORT(400, LVMCLIPDLGPROC),
    PLX_EXPORT(998, LibMain),
    PLX_EXPORT(999, WEP),
    PLX_EXPORT_END,
};
