// Loading cairo, fontconfig, FreeType and libpng on first use: each library once, every function it is
// asked for resolved at that moment, so a missing one is found at once and named.
#define PLX_GDI_LIBS_LOADER 1
#include "gdi/libs.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace plx::gdi::libs {

namespace {

[[noreturn]] void Fail(const char* soname, const char* what) {
  std::fprintf(stderr, "plx: cannot load %s: %s\n", soname, what ? what : "unknown error");
  std::abort();
}

void* Open(const char* soname) {
  void* h = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!h) Fail(soname, dlerror());
  return h;
}

void* Resolve(void* h, const char* soname, const char* name) {
  void* p = dlsym(h, name);
  if (!p) Fail(soname, name);
  return p;
}

#define PLX_LIB_RESOLVE(name) lib.name = reinterpret_cast<decltype(lib.name)>(Resolve(h, soname, #name));

}  // namespace

// One loader a library: the first call opens it and resolves every function of its list.
#define PLX_LIB_LOADER(Type, getter, so, FUNCTIONS) \
  const Type& getter() {                          \
    static const Type lib = [] {                  \
      const char* soname = so;                    \
      void* h = Open(soname);                     \
      Type lib;                                   \
      FUNCTIONS(PLX_LIB_RESOLVE)                  \
      return lib;                                 \
    }();                                          \
    return lib;                                   \
  }

PLX_LIB_LOADER(Cairo, CairoLib, "libcairo.so.2", PLX_CAIRO_FUNCTIONS)
PLX_LIB_LOADER(Fontconfig, FontconfigLib, "libfontconfig.so.1", PLX_FONTCONFIG_FUNCTIONS)
PLX_LIB_LOADER(FreeType, FreeTypeLib, "libfreetype.so.6", PLX_FREETYPE_FUNCTIONS)
PLX_LIB_LOADER(Png, PngLib, "libpng16.so.16", PLX_PNG_FUNCTIONS)

}  // namespace plx::gdi::libs
