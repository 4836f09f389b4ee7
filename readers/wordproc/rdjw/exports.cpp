// rdjw's exports: the fixed reader ordinals and VWBLOCKOPEN at ordinal 1.
#include <frame.h>

PLX_EXPORT_TABLE = {VW_FRAME_EXPORTS, PLX_EXPORT_END};
