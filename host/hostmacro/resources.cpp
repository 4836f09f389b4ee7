// hostmacro's string table: the macro error texts, and texts it carries for its host.
#include <windows.h>

#include "hostmacro.h"

#define STR(id, text) {RT_STRING, id, nullptr, text, sizeof(text) - 1}

PLX_RESOURCE_TABLE = {
    STR(IDS_MACRO_CAPTION, "Keelway"),
    STR(5300, "Cannot open file '%s'"),
    STR(5301, "Cannot read file '%s'"),
    STR(5302, "Cannot create file '%s'"),
    STR(5303, "Cannot write file '%s'"),
    STR(5304, "Invalid filename: '%s'"),
    STR(5305, "'%s' has been changed. Save file before closing?"),
    STR(5306, "Cannot find '%s'"),
    STR(IDS_MACRO_NOMEMORY, "Non-Fatal Error - Unable to allocate %i bytes of memory."),
    STR(IDS_MACRO_INVALID, "Invalid macro string."),
    STR(IDS_MACRO_PARAMS, "Insufficient number of parameters for a substitution string."),
    STR(IDS_MACRO_KEYWORD, "'%s' is an invalid macro string keyword."),
    STR(IDS_MACRO_SHIFTEND, "A 'shift' sequence is not allowed at the end of a macro string."),
    STR(5405, "File update information lost."),
    PLX_RESOURCE_END,
};
