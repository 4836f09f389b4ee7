// fileid's resources: the format table.
#include "formats.h"

PLX_RESOURCE_TABLE = {
    {FIRT_FORMATTABLE, FIRES_FORMATTABLE, nullptr, &kFiFormatTable, FIFORMATTABLESIZE},
    PLX_RESOURCE_END,
};
