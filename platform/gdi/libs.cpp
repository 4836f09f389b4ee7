// Loading cairo, fontconfig and FreeType on first use: each library once, every function it is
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

const Cairo& CairoLib() {
  static const Cairo lib = [] {
    const char* soname = "libcairo.so.2";
    void* h = Open(soname);
    Cairo lib;
    PLX_CAIRO_FUNCTIONS(PLX_LIB_RESOLVE)
    return lib;
  }();
  return lib;
}

const Fontconfig& FontconfigLib() {
  static const Fontconfig lib = [] {
    const char* soname = "libfontconfig.so.1";
    void* h = Open(soname);
    Fontconfig lib;
    PLX_FONTCONFIG_FUNCTIONS(PLX_LIB_RESOLVE)
    return lib;
  }();
  return lib;
}

const FreeType& FreeTypeLib() {
  static const FreeType lib = [] {
    const char* soname = "libfreetype.so.6";
    void* h = Open(soname);
    FreeType lib;
    PLX_FREETYPE_FUNCTIONS(PLX_LIB_RESOLVE)
    return lib;
  }();
  return lib;
}

}  // namespace plx::gdi::libs
