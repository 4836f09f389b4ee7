// filterhub's exports: reader lists and reader access. The information dialogs take 1, 2 and 21.
#include <filterblock.h>

PLX_EXPORT_TABLE = {
    PLX_EXPORT(3, _LVFAGETINFO),
    PLX_EXPORT(4, _LVFAOPEN),
    PLX_EXPORT(5, _LVFACLOSE),
    PLX_EXPORT(6, _LVFAGETHPROC),
    PLX_EXPORT(7, _LVFASETBAILOUT),
    PLX_EXPORT(8, _LVFASETREOPEN),
    PLX_EXPORT(9, _LVFASETSLEEPANDWAKE),
    PLX_EXPORT(20, _LVIDGETNAME),
    PLX_EXPORT(22, _LVIDHAVEFILTER),
    PLX_EXPORT(23, _LVIDINIT),
    PLX_EXPORT(30, PlxLvSetReaderDir),
    PLX_EXPORT_END,
};
