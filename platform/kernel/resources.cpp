// Resources from a module's PlxResources table. A loaded resource is a copy in a global block,
// so code that rewrites a template in place (or asks GlobalSize) sees ordinary memory; loading
// the same resource again answers the same block until the last FreeResource.
#include <windows.h>

#include <cstring>
#include <map>
#include <memory>

#include "kernel/handles.h"
#include "kernel/modules.h"

namespace {

struct ResRef {
  HINSTANCE module;
  const PLXRESOURCE* table;  // to tell a module that was unloaded since
  size_t index;
  HGLOBAL loaded = 0;
  unsigned loads = 0;
};

plx::HandleTable<ResRef> g_resources;
std::map<const PLXRESOURCE*, HRSRC> g_byEntry;

// A resource name or type: an id, "#123" for an id, or a name.
bool NameMatches(LPCSTR want, WORD id, const char* name) {
  if (IS_INTRESOURCE(want)) return !name && id == WORD(uintptr_t(want));
  if (want[0] == '#') {
    unsigned v = 0;
    const char* p = want + 1;
    if (!*p) return false;
    for (; *p; ++p) {
      if (*p < '0' || *p > '9' || v > 0xFFFF) return false;
      v = v * 10 + unsigned(*p - '0');
    }
    return !name && v <= 0xFFFF && id == v;
  }
  return name && lstrcmpi(name, want) == 0;
}

bool TypeMatches(LPCSTR want, WORD type) {
  if (IS_INTRESOURCE(want)) return type == WORD(uintptr_t(want));
  return NameMatches(want, type, nullptr);  // only "#n" names a numbered type
}

// The entry of a live resource handle (its module still loaded with the same table).
const PLXRESOURCE* EntryOf(ResRef* r) {
  if (!r || plx::ModuleResources(r->module) != r->table) return nullptr;
  return r->table + r->index;
}

DWORD SizeOf(const PLXRESOURCE* e) {
  if (e->size || !e->data) return e->size;
  return e->type == RT_STRING ? DWORD(std::strlen(static_cast<const char*>(e->data))) : 0;
}

}  // namespace

PLXAPI HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type) {
  if (!name || !type) return 0;
  const PLXRESOURCE* table = plx::ModuleResources(module);
  if (!table) return 0;
  for (size_t i = 0; table[i].type; ++i) {
    const PLXRESOURCE& e = table[i];
    if (!TypeMatches(type, e.type) || !NameMatches(name, e.id, e.name)) continue;
    std::lock_guard<std::recursive_mutex> lock(plx::ModuleLock());
    auto it = g_byEntry.find(&e);
    if (it != g_byEntry.end()) {
      ResRef* r = g_resources.Get(it->second);
      if (r && r->module == module && r->table == table) return it->second;
      g_byEntry.erase(it);
    }
    HRSRC h = g_resources.Add(std::make_unique<ResRef>(ResRef{module, table, i}));
    if (h) g_byEntry[&e] = h;
    return h;
  }
  return 0;
}

PLXAPI HGLOBAL LoadResource(HINSTANCE, HRSRC res) {
  std::lock_guard<std::recursive_mutex> lock(plx::ModuleLock());
  ResRef* r = g_resources.Get(res);
  const PLXRESOURCE* e = EntryOf(r);
  if (!e) return 0;
  if (r->loaded && GlobalSize(r->loaded)) {
    ++r->loads;
    return r->loaded;
  }
  DWORD size = SizeOf(e);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
  if (!h) return 0;
  if (size && e->data) {
    std::memcpy(GlobalLock(h), e->data, size);
    GlobalUnlock(h);
  }
  r->loaded = h;
  r->loads = 1;
  return h;
}

PLXAPI void* LockResource(HGLOBAL res) { return GlobalLock(res); }
PLXAPI BOOL UnlockResource(HGLOBAL res) { return GlobalUnlock(res); }

PLXAPI DWORD SizeofResource(HINSTANCE, HRSRC res) {
  std::lock_guard<std::recursive_mutex> lock(plx::ModuleLock());
  const PLXRESOURCE* e = EntryOf(g_resources.Get(res));
  return e ? SizeOf(e) : 0;
}

// As in Win16, FALSE means the resource was freed (or still has other loads).
PLXAPI BOOL FreeResource(HGLOBAL res) {
  if (!res) return TRUE;
  std::lock_guard<std::recursive_mutex> lock(plx::ModuleLock());
  BOOL result = TRUE;
  g_resources.ForEach([&](WORD, ResRef& r) {
    if (result == FALSE || r.loaded != res || !r.loads) return;
    if (--r.loads == 0) {
      GlobalFree(r.loaded);
      r.loaded = 0;
    }
    result = FALSE;
  });
  return result;
}

// String entries are single strings by id. Copies at most size - 1 bytes; answers the length
// copied, 0 when the string is absent.
PLXAPI int LoadString(HINSTANCE module, UINT id, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  const PLXRESOURCE* table = plx::ModuleResources(module);
  if (!table) return 0;
  for (const PLXRESOURCE* e = table; e->type; ++e) {
    if (e->type != RT_STRING || e->name || e->id != WORD(id) || !e->data) continue;
    size_t n = SizeOf(e);
    if (n > size_t(size - 1)) n = size_t(size - 1);
    std::memcpy(out, e->data, n);
    out[n] = 0;
    return int(n);
  }
  return 0;
}
