// A DC on any cairo surface of the given size in pixels (internal to the layer): the way a
// printer's page (a PDF surface) or a test's recording surface is drawn on. On a surface without
// readable pixels the raster operations paint their result as over white paper.
#pragma once

#include <cairo.h>

#include "plx/wintypes.h"

#pragma GCC visibility push(default)
namespace plx::gdi {

// The DC keeps a reference to the surface until DeleteDC.
HDC CreateSurfaceDC(cairo_surface_t* surface, int width, int height);

}  // namespace plx::gdi
#pragma GCC visibility pop
