// The built-in module "OLECLI" (internal to the layer).
#pragma once

namespace plx::ole {

// Registers the module once; GDI calls it as it joins, the OLE calls on first use.
void RegisterModule();

}  // namespace plx::ole
