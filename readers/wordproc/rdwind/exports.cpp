// rdwind's exports: the fixed reader ordinals and VWBLOCKOPEN at ordinal 1 (never used: a Word
// for Windows document has no companion file the reader opens).
#include "rdwind.h"

PLX_EXPORT_TABLE = {
    VW_FRAME_EXPORTS,
    PLX_EXPORT_END,
};
