// rdmsw's exports: the fixed reader ordinals and VWBLOCKOPEN.
#include "rdmsw.h"

PLX_EXPORT_TABLE = {
    VW_FRAME_EXPORTS,
    PLX_EXPORT_END,
};
