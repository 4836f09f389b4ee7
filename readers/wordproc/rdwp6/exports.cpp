// rdwp6's exports ("Stream Filter DLL - wp6 - Level:67"): the fixed reader ordinals, of which
// filterhub binds only 80 (VWGETRTNS), VWBLOCKOPEN at ordinal 1, and GIVEROWINFORMATION at
// ordinal 2, which only the reader's own code calls.
#include "rdwp6.h"

PLX_EXPORT_TABLE = {
    VW_FRAME_FIXED_EXPORTS,
    PLX_EXPORT(1, VWBLOCKOPEN),
    PLX_EXPORT(2, GIVEROWINFORMATION),
    PLX_EXPORT_END,
};
