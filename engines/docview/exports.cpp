// docview's exports, by ordinal, with the library's entry and exit.
#include <fontlists.h>

#include "view.h"

namespace {

// Records the instance; every string and menu resource is loaded from it.
int LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  g_dvInstance = instance;
  return 1;
}

int WEP(int) { return 1; }

}  // namespace

PLX_EXPORT_TABLE = {
    PLX_EXPORT(1, PLXFONTGETINFOENUMPROC),
    PLX_EXPORT(2, LVWPOPDLGPROC),
    PLX_EXPORT(100, LVWORDWNDPROC),
    PLX_EXPORT(200, PLXLOADFACESENUMPROC),
    PLX_EXPORT(201, PLXLOADSIZESENUMPROC),
    PLX_EXPORT(998, LibMain),
    PLX_EXPORT(999, WEP),
    PLX_EXPORT_END,
};
