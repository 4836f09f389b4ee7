// The built-in module "OLECLI" (internal to the layer).
#pragma once

namespace plx::ole {

// Registers the module once; the kernel calls it with its built-in modules, the OLE calls on
// first use.
void RegisterModule();

}  // namespace plx::ole
