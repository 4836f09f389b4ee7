// sheetview's exports: the option dialogs, the engine procedure, the font-list callbacks, the
// library's entry and WEP.
#include <fontlists.h>

#include "sheetview.h"

namespace {

// Records the instance: the dialogs are loaded from it.
int LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  g_ssInstance = instance;
  return 1;
}

int WEP(int) { return 1; }

}  // namespace

PLX_EXPORT_TABLE = {
    PLX_EXPORT(2, LVSSPRINTOPDLGPROC),
    PLX_EXPORT(3, LVSSDISPLAYOPDLGPROC),
    PLX_EXPORT(4, LVSSCLIPBOARDOPDLGPROC),
    PLX_EXPORT(100, LVSHEETWNDPROC),
    PLX_EXPORT(200, PLXLOADFACESENUMPROC),
    PLX_EXPORT(201, PLXLOADSIZESENUMPROC),
    PLX_EXPORT(202, PLXFONTGETINFOENUMPROC),
    PLX_EXPORT(998, LibMain),
    PLX_EXPORT(999, WEP),
    PLX_EXPORT_END,
};
