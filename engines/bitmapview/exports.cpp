// bitmapview's exports: the engine procedure and WEP.
#include "bitmapview.h"

namespace {
int WEP(int) { return 1; }
}  // namespace

PLX_EXPORT_TABLE = {
    PLX_EXPORT(100, LVBDEWNDPROC),
    PLX_EXPORT(999, WEP),
    PLX_EXPORT_END,
};
