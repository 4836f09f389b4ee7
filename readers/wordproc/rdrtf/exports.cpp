// rdrtf's exports ("Stream Filter DLL - RTF - Level:67"): the fixed reader ordinals, of which
// filterhub binds only 80 (VWGETRTNS), GETNUM at ordinal 1 and VWBLOCKOPEN at ordinal 2.
#include "rdrtf.h"

PLX_EXPORT_TABLE = {
    VW_FRAME_FIXED_EXPORTS,
    PLX_EXPORT(1, GETNUM),
    PLX_EXPORT(2, VWBLOCKOPEN),
    PLX_EXPORT_END,
};
