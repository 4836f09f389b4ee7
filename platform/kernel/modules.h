// What the layer's resource code needs of a module (internal).
#pragma once

#include <mutex>

#include "plx/kernel.h"

namespace plx {

// The module's resource table (ended by type 0), or null when it has none or h is no module.
const PLXRESOURCE* ModuleResources(HINSTANCE h);

// The lock of the module table; the resource code takes it too, so that a LibMain loading
// resources and another caller never wait on each other in opposite order.
std::recursive_mutex& ModuleLock();

}  // namespace plx
