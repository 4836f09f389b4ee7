// bitmapview's exports: the engine procedure, the full-screen window and the two option
// dialogs, with the library's entry and exit.
#include <graphicopts.h>

#include "bitmapview.h"

namespace {

// Records the instance: the full-screen class and the dialogs are the library's.
int LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  g_lvbInstance = instance;
  return 1;
}

int WEP(int) { return 1; }

}  // namespace

PLX_EXPORT_TABLE = {
    PLX_EXPORT(100, LVBDEWNDPROC),
    PLX_EXPORT(200, LVBFULLSCREENWNDPROC),
    PLX_EXPORT(300, LVBPRINTDLGPROC),
    PLX_EXPORT(400, LVBCLIPDLGPROC),
    PLX_EXPORT(998, LibMain),
    PLX_EXPORT(999, WEP),
    PLX_EXPORT_END,
};
