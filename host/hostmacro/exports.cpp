// hostmacro's exports (plain names, numbered in the order of the library's interface) and its
// entry and exit routines.
#include "internal.h"

PLXAPI int LIBMAIN(HINSTANCE instance, WORD, WORD, LPSTR) {
  hostmacro::g_instance = instance;
  return 1;
}

PLXAPI int WEP(int) { return 1; }

PLX_EXPORT_TABLE = {
    PLX_EXPORT(1, LIBMAIN),
    PLX_EXPORT(2, WEP),
    PLX_EXPORT(3, SETUPRECORD),
    PLX_EXPORT(4, SETRECORDHOOK),
    PLX_EXPORT(5, RECORDHOOKPROC),
    PLX_EXPORT(6, REMOVERECORDHOOK),
    PLX_EXPORT(7, SETUPPLAYBACK),
    PLX_EXPORT(8, SETPLAYBACKHOOK),
    PLX_EXPORT(9, PLAYBACKHOOKPROC),
    PLX_EXPORT(10, REMOVEPLAYBACKHOOK),
    PLX_EXPORT(11, SENDKEYS),
    PLX_EXPORT(12, SENDKEYSHOOK),
    PLX_EXPORT(13, APPSENDKEYS),
    PLX_EXPORT_END,
};
