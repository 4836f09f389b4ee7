// What the layer's resource code needs of a module (internal).
#pragma once

#include "plx/kernel.h"

namespace plx {

// The module's resource table (ended by type 0), or null when it has none or h is no module.
const PLXRESOURCE* ModuleResources(HINSTANCE h);

}  // namespace plx
