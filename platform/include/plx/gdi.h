// GDI: device contexts, objects, drawing, text, bitmaps, regions, palettes, printers, metafiles.
#pragma once
#include "wintypes.h"
