// Resources of the second test module: the same ids as the first, other texts.
#include <windows.h>

PLX_RESOURCE_TABLE = {
    {RT_STRING, 1, nullptr, "Beta module", 11},
    PLX_RESOURCE_END,
};
