// Modules: shared objects under DOS module names, with load counts, export tables and ordinals.
//
// A module file "RDASC.DLL" is the shared object "rdasc.so". Besides the files loaded by
// LoadLibrary there are modules without a file: the layer's own ("KERNEL", "KEYBOARD", and what
// USER, GDI and OLE register) and any registered by a program; and shared objects that were linked
// in rather than loaded, which become modules the first time PlxModuleFromAddress meets them.
#include <windows.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "kernel/charset.h"
#include "kernel/handles.h"
#include "kernel/modules.h"
#include "kernel/paths.h"
#include "ole/olecli.h"

namespace plx::user {
void EnsureStarted();
}
namespace plx::gdi {
void EnsureStarted();
}

namespace {

struct Module {
  std::string name;      // the module name: upper case, no directory or extension ("RDASC")
  std::string path;      // the native file; empty for a module without a file
  std::string fileName;  // a module without a file registered with an extension: "WINFILE.EXE"
  void* dl = nullptr;    // dlopen handle (null for a module without a file)
  const void* base = nullptr;  // load address of the shared object
  const PLXEXPORT* exports = nullptr;
  const PLXRESOURCE* resources = nullptr;
  int usage = 1;
  bool layerSymbols = false;  // names not in the table are looked up in the layer itself
};

std::recursive_mutex g_mutex;
// PlxKeepModules: a module whose last user freed it stays loaded.
bool g_keepModules = false;
// Instance handles start at 0x100: every value below 32 is a LoadLibrary error.
plx::HandleTable<Module> g_modules(0x0100, 0x7FFF);

// The file-change hook table other code finds as KERNEL's "THHOOK" export. Nothing here ever
// calls the slot: this layer has no DOS file-change notification.
alignas(8) BYTE g_thhook[512];

const PLXEXPORT kKernelExports[] = {
    {0, "THHOOK", g_thhook},
    PLX_EXPORT_END,
};

std::string Upper(std::string s) {
  for (char& c : s) c = char(plx::ToUpper1252(BYTE(c)));
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(plx::ToLower1252(BYTE(c)));
  return s;
}

// "C:\DIR\RDASC.DLL" -> "RDASC"
std::string ModuleName(const char* file) {
  std::string n = PlxPathFileName(file);
  size_t dot = n.rfind('.');
  if (dot != std::string::npos) n.erase(dot);
  return Upper(n);
}

const void* BaseOf(const void* address) {
  Dl_info info;
  if (!address || !dladdr(address, &info)) return nullptr;
  return info.dli_fbase;
}

const void* BaseOfHandle(void* dl) {
  link_map* lm = nullptr;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &lm) != 0 || !lm) return nullptr;
  return BaseOf(lm->l_ld);
}

// A symbol of the shared object itself: dlsym also searches the object's dependencies.
void* OwnSymbol(const Module& m, const char* name) {
  if (!m.dl) return nullptr;
  void* p = dlsym(m.dl, name);
  return p && BaseOf(p) == m.base ? p : nullptr;
}

std::string LayerDirectory() {
  Dl_info info;
  if (!dladdr(reinterpret_cast<void*>(&LoadLibrary), &info) || !info.dli_fname) return ".";
  std::string p = info.dli_fname;
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

void* LayerHandle() {
  static void* h = [] {
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(&LoadLibrary), &info)) return static_cast<void*>(nullptr);
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  }();
  return h;
}

const void* LayerBase() {
  static const void* b = BaseOf(reinterpret_cast<void*>(&LoadLibrary));
  return b;
}

Module* FindByName(const std::string& name) {
  Module* found = nullptr;
  g_modules.ForEach([&](WORD, Module& m) {
    if (!found && m.name == name) found = &m;
  });
  return found;
}

WORD HandleOf(const Module* target) {
  WORD h = 0;
  g_modules.ForEach([&](WORD w, Module& m) {
    if (&m == target) h = w;
  });
  return h;
}

WORD FindByPath(const std::string& path) {
  WORD h = 0;
  g_modules.ForEach([&](WORD w, Module& m) {
    if (!h && !m.path.empty() && m.path == path) h = w;
  });
  return h;
}

WORD FindByBase(const void* base) {
  WORD h = 0;
  g_modules.ForEach([&](WORD w, Module& m) {
    if (!h && m.dl && m.base == base) h = w;
  });
  return h;
}

WORD Register(LPCSTR name, const PLXEXPORT* exports, const PLXRESOURCE* resources, bool layer) {
  std::string n = ModuleName(name);
  if (n.empty()) return 0;
  if (Module* m = FindByName(n); m && !m->dl) {
    m->exports = exports;
    m->resources = resources;
    m->layerSymbols = layer || !exports || BaseOf(exports) == LayerBase();
    return HandleOf(m);
  }
  auto m = std::make_unique<Module>();
  m->name = n;
  if (std::string given = PlxPathFileName(name); given.find('.') != std::string::npos) m->fileName = Upper(given);
  m->exports = exports;
  m->resources = resources;
  m->layerSymbols = layer || !exports || BaseOf(exports) == LayerBase();
  return g_modules.Add(std::move(m));
}

void EnsureBuiltins() {
  static bool done = false;
  if (done) return;
  done = true;
  Register("KERNEL", kKernelExports, nullptr, true);
  Register("KEYBOARD", nullptr, nullptr, true);
  // USER, GDI (with its printer driver "PLXPDF.DRV") and "OLECLI" register themselves when they
  // start; start them now, so a LoadLibrary or GetModuleHandle before any drawing finds them.
  plx::user::EnsureStarted();
  plx::gdi::EnsureStarted();
  plx::ole::RegisterModule();
}

bool IsFile(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The shared object a DOS module file stands for: "DIR/RDASC.DLL" is "DIR/rdasc.so" (looked up
// case-insensitively like every path); failing that, the file as named.
std::string FindModuleFile(const std::string& dir, const std::string& file) {
  std::string stem = file;
  size_t dot = stem.rfind('.');
  std::string ext = dot == std::string::npos ? "" : stem.substr(dot + 1);
  if (dot != std::string::npos) stem.erase(dot);
  std::string prefix = dir.empty() ? "" : (dir.back() == '/' || dir.back() == '\\') ? dir : dir + "/";
  std::string native;
  if (ext != "so") {
    if (plx::ResolvePath((prefix + Lower(stem) + ".so").c_str(), native) && IsFile(native)) return native;
  }
  if (!ext.empty() && plx::ResolvePath((prefix + file).c_str(), native) && IsFile(native)) return native;
  return {};
}

std::string Canonical(const std::string& p) {
  char buf[PATH_MAX];
  return ::realpath(p.c_str(), buf) ? std::string(buf) : p;
}

void* ExportByOrdinal(const PLXEXPORT* t, WORD ordinal) {
  for (; t && t->name; ++t)
    if (t->ordinal == ordinal && ordinal) return t->address;
  return nullptr;
}

void* ExportByName(const PLXEXPORT* t, const char* name) {
  for (const PLXEXPORT* e = t; e && e->name; ++e)
    if (std::strcmp(e->name, name) == 0) return e->address;
  // Win16 export names are matched without regard to case.
  for (const PLXEXPORT* e = t; e && e->name; ++e)
    if (lstrcmpi(e->name, name) == 0) return e->address;
  return nullptr;
}

void Unload(WORD h) {
  auto m = g_modules.Remove(h);
  if (m && m->dl) dlclose(m->dl);
}

}  // namespace

namespace plx {

std::recursive_mutex& ModuleLock() { return g_mutex; }

const PLXRESOURCE* ModuleResources(HINSTANCE h) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  EnsureBuiltins();
  Module* m = g_modules.Get(h);
  return m ? m->resources : nullptr;
}

}  // namespace plx

PLXAPI HINSTANCE PlxRegisterModule(LPCSTR name, const PLXEXPORT* exports, const PLXRESOURCE* resources) {
  if (!name) return 0;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  EnsureBuiltins();
  return Register(name, exports, resources, false);
}

PLXAPI HINSTANCE LoadLibrary(LPCSTR name) {
  if (!name || !*name) return 2;
  if (std::strlen(name) >= PLX_MAXPATH) return 2;
  std::unique_lock<std::recursive_mutex> lock(g_mutex);
  EnsureBuiltins();
  std::string file = PlxPathFileName(name);
  std::string dir(name, size_t(PlxPathFileName(name) - name));
  if (dir.size() == 2 && dir[1] == ':') dir.clear();  // "C:NAME.DLL" has no directory
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  std::string path;
  if (dir.empty()) {
    // A module without a file answers by name; then the layer's directory, then the current one.
    if (Module* m = FindByName(ModuleName(name)); m && !m->dl) {
      ++m->usage;
      return HandleOf(m);
    }
    path = FindModuleFile(LayerDirectory(), file);
    if (path.empty()) path = FindModuleFile(".", file);
  } else {
    path = FindModuleFile(dir, file);
  }
  if (path.empty()) return 2;
  path = Canonical(path);
  if (WORD h = FindByPath(path)) {
    ++g_modules.Get(h)->usage;
    return h;
  }
  void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    OutputDebugString(dlerror());
    OutputDebugString("\n");
    return 11;
  }
  // The same object reached under another name (a link) is the same module.
  const void* base = BaseOfHandle(dl);
  if (WORD h = FindByBase(base)) {
    dlclose(dl);
    ++g_modules.Get(h)->usage;
    return h;
  }
  auto m = std::make_unique<Module>();
  m->name = ModuleName(path.c_str());
  m->path = path;
  m->dl = dl;
  m->base = base;
  Module& mod = *m;
  mod.exports = static_cast<const PLXEXPORT*>(OwnSymbol(mod, "PlxExports"));
  mod.resources = static_cast<const PLXRESOURCE*>(OwnSymbol(mod, "PlxResources"));
  WORD h = g_modules.Add(std::move(m));
  if (!h) {
    dlclose(dl);
    return 8;  // out of memory: no handle left
  }
  if (auto libMain = reinterpret_cast<PLXLIBMAIN>(ExportByName(mod.exports, "LibMain"))) {
    static char cmdLine[] = "";
    if (libMain(h, 0, 0, cmdLine) == 0) {
      Unload(h);
      return 11;
    }
  }
  return h;
}

PLXAPI void FreeLibrary(HINSTANCE module) {
  std::unique_lock<std::recursive_mutex> lock(g_mutex);
  Module* m = g_modules.Get(module);
  if (!m) return;
  if (!m->dl) {
    if (m->usage > 1) --m->usage;  // modules without a file stay
    return;
  }
  if (m->usage <= 0) return;  // kept at no use: nothing more to free
  if (--m->usage > 0) return;
  if (g_keepModules) return;  // kept loaded, at no use, for the next LoadLibrary
  if (auto wep = reinterpret_cast<PLXWEP>(ExportByName(m->exports, "WEP"))) wep(WEP_FREE_DLL);
  Unload(module);
}

PLXAPI void PlxKeepModules(BOOL on) {
  std::unique_lock<std::recursive_mutex> lock(g_mutex);
  g_keepModules = on != FALSE;
  if (g_keepModules) return;
  // What was kept at no use goes now, as FreeLibrary would have let it go.
  std::vector<WORD> idle;
  g_modules.ForEach([&](WORD h, Module& m) {
    if (m.dl && m.usage <= 0) idle.push_back(h);
  });
  for (WORD h : idle) {
    Module* m = g_modules.Get(h);
    if (!m || m->usage > 0) continue;
    if (auto wep = reinterpret_cast<PLXWEP>(ExportByName(m->exports, "WEP"))) wep(WEP_FREE_DLL);
    Unload(h);
  }
}

PLXAPI FARPROC GetProcAddress(HINSTANCE module, LPCSTR name) {
  if (!name) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  EnsureBuiltins();
  Module* m = g_modules.Get(module);
  if (!m) return nullptr;
  if (IS_INTRESOURCE(name)) return reinterpret_cast<FARPROC>(ExportByOrdinal(m->exports, WORD(uintptr_t(name))));
  if (void* p = ExportByName(m->exports, name)) return reinterpret_cast<FARPROC>(p);
  if (m->dl) return reinterpret_cast<FARPROC>(OwnSymbol(*m, name));
  if (m->layerSymbols && LayerHandle()) {
    void* p = dlsym(LayerHandle(), name);
    if (p && BaseOf(p) == LayerBase()) return reinterpret_cast<FARPROC>(p);
  }
  return nullptr;
}

PLXAPI HMODULE GetModuleHandle(LPCSTR name) {
  if (!name || IS_INTRESOURCE(name)) return 0;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  EnsureBuiltins();
  Module* m = FindByName(ModuleName(name));
  return m && (m->usage > 0 || !m->dl) ? HandleOf(m) : 0;  // a module kept at no use is not loaded
}

// The native directory with the file name in DOS form ("/opt/plx/RDASC.DLL"): code above the
// layer compares and builds module names the DOS way, and LoadLibrary takes the name back.
PLXAPI int GetModuleFileName(HINSTANCE module, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  std::string full;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    EnsureBuiltins();
    Module* m = g_modules.Get(module);
    if (!m) {
      out[0] = 0;
      return 0;
    }
    std::string dir = m->path.empty() ? LayerDirectory() : m->path.substr(0, m->path.rfind('/'));
    std::string file = m->name;
    if (m->path.empty()) {
      file = m->fileName.empty() ? file + ".DLL" : m->fileName;
    } else {
      std::string native = PlxPathFileName(m->path.c_str());
      file = native.size() > 3 && native.compare(native.size() - 3, 3, ".so") == 0
                 ? Upper(native.substr(0, native.size() - 3)) + ".DLL"
                 : Upper(native);
    }
    full = dir + "/" + file;
  }
  size_t n = full.size() < size_t(size - 1) ? full.size() : size_t(size - 1);
  std::memcpy(out, full.data(), n);
  out[n] = 0;
  return int(n);
}

PLXAPI int GetModuleUsage(HINSTANCE module) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  EnsureBuiltins();
  Module* m = g_modules.Get(module);
  return m ? m->usage : 0;
}

// An address in the layer answers KERNEL. An address in a shared object that was linked in
// (never given to LoadLibrary) makes that object a module, so a library can find its instance.
PLXAPI HINSTANCE PlxModuleFromAddress(const void* address) {
  Dl_info info;
  if (!address || !dladdr(address, &info)) return 0;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  EnsureBuiltins();
  if (info.dli_fbase == LayerBase()) return GetModuleHandle("KERNEL");
  if (WORD h = FindByBase(info.dli_fbase)) return h;
  void* dl = nullptr;
  std::string path;
  if (info.dli_fname && *info.dli_fname) {
    dl = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    path = Canonical(info.dli_fname);
  }
  if (!dl || BaseOfHandle(dl) != info.dli_fbase) {
    // The program itself.
    if (dl) dlclose(dl);
    dl = dlopen(nullptr, RTLD_NOW);
    if (!dl || BaseOfHandle(dl) != info.dli_fbase) {
      if (dl) dlclose(dl);
      return 0;
    }
    char exe[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) path = std::string(exe, size_t(n));
  }
  auto m = std::make_unique<Module>();
  m->name = ModuleName(path.c_str());
  m->path = path;
  m->dl = dl;
  m->base = info.dli_fbase;
  Module& mod = *m;
  mod.exports = static_cast<const PLXEXPORT*>(OwnSymbol(mod, "PlxExports"));
  mod.resources = static_cast<const PLXRESOURCE*>(OwnSymbol(mod, "PlxResources"));
  WORD h = g_modules.Add(std::move(m));
  if (!h) dlclose(dl);
  return h;
}
