// rdflw's exports: the fixed reader ordinals, VWBLOCKOPEN at ordinal 1, and the input and chart
// routines it exports by name.
#include <frame.h>

#include "rdflw.h"

PLX_EXPORT_TABLE = {VW_FRAME_EXPORTS,         PLX_EXPORT(2, GETINT),     PLX_EXPORT(3, GETLONG),
                    PLX_EXPORT(4, SETUPCHARTAREA), PLX_EXPORT(5, SOCHARTDONE), PLX_EXPORT(6, GETCHTDATA),
                    PLX_EXPORT_END};
