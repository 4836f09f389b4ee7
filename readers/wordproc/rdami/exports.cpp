// rdami's exports ("Stream Filter DLL - AMI - Level:67"): the fixed reader ordinals, of which
// filterhub binds only 80 (VWGETRTNS), BRACKETBOY at ordinal 1 and VWBLOCKOPEN at ordinal 2;
// nothing outside the library calls either.
#include "rdami.h"

PLX_EXPORT_TABLE = {
    VW_FRAME_FIXED_EXPORTS,
    PLX_EXPORT(1, BRACKETBOY),
    PLX_EXPORT(2, VWBLOCKOPEN),
    PLX_EXPORT_END,
};
