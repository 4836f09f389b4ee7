// rdxl's exports: the fixed reader ordinals, VWBLOCKOPEN at ordinal 1 and GETSOFORMAT at 3.
#include "rdxl.h"

PLX_EXPORT_TABLE = {VW_FRAME_EXPORTS, PLX_EXPORT(3, GETSOFORMAT), PLX_EXPORT_END};
