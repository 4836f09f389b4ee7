// Global and local memory: heap blocks behind 16-bit handles, with lock counts.
//
// Both heaps share one implementation and differ only in their handle range and flag values.
// A block whose size is 0 is "discarded": it keeps its handle but has no data until reallocated.
// Every caller runs on the host's one thread (nothing in the system starts a thread), so the
// heaps take no lock: a lock count update is a table index and an increment.
#include <windows.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "kernel/handles.h"

namespace {

struct Block {
  char* data = nullptr;
  DWORD size = 0;
  UINT flags = 0;  // the heap's own GMEM_/LMEM_ flags as given
  unsigned locks = 0;
  bool discarded = false;
};

// Blocks of a megabyte or so come and go for every range a host copies: they stay in the
// process's heap instead of being mapped and unmapped (or trimmed off the heap's top and faulted
// in again) each time.
[[maybe_unused]] const bool g_heapTuned = [] {
#ifdef M_MMAP_THRESHOLD
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
  return true;
}();

bool g_moveOnRealloc = [] {
  const char* e = std::getenv("PLX_MOVEMEM");
  return e && std::strcmp(e, "1") == 0;
}();

class Heap {
 public:
  Heap(WORD first, WORD last, UINT discardableMask)
      : table_(first, last), discardable_(discardableMask) {}

  WORD Alloc(UINT flags, DWORD bytes) {
    auto b = std::make_unique<Block>();
    b->flags = flags;
    if (bytes == 0) {
      // A fixed block of nothing is no block; a moveable one starts out discarded.
      if (!(flags & GMEM_MOVEABLE)) return 0;
      b->discarded = true;
    } else if (!Resize(*b, bytes, flags & GMEM_ZEROINIT, false)) {
      return 0;
    }
    char* data = b->data;
    WORD h = table_.Add(std::move(b));
    if (!h) {
      std::free(data);
      return 0;
    }
    if (data) byPtr_[data] = h;
    return h;
  }

  WORD ReAlloc(WORD h, DWORD bytes, UINT flags) {
    Block* b = table_.Get(h);
    if (!b) return 0;
    if (flags & GMEM_MODIFY) {
      // Only the moveable and discardable attributes change; size and data stay.
      b->flags = (b->flags & ~(GMEM_MOVEABLE | discardable_)) | (flags & (GMEM_MOVEABLE | discardable_));
      return h;
    }
    if (bytes == 0) {
      // Discarding: only an unlocked moveable block can lose its data.
      if (!(b->flags & GMEM_MOVEABLE) && !(flags & GMEM_MOVEABLE)) return 0;
      if (b->locks) return 0;
      Unmap(*b);
      std::free(b->data);
      b->data = nullptr;
      b->size = 0;
      b->discarded = true;
      return h;
    }
    const bool mayMove = b->locks == 0 && ((b->flags & GMEM_MOVEABLE) || (flags & GMEM_MOVEABLE));
    Unmap(*b);
    // A block made zero-initialised keeps growing zeroed, whatever the reallocation asks.
    bool zero = (flags & GMEM_ZEROINIT) || (b->flags & GMEM_ZEROINIT);
    bool ok = Resize(*b, bytes, zero, mayMove && g_moveOnRealloc);
    if (b->data) byPtr_[b->data] = h;
    if (!ok) return 0;
    b->discarded = false;
    return h;
  }

  void* Lock(WORD h) {
    Block* b = table_.Get(h);
    if (!b || b->discarded || !b->data) return nullptr;
    if (b->locks < 0xFF) ++b->locks;
    return b->data;
  }

  // Answers whether the block is still locked, as Windows does.
  BOOL Unlock(WORD h) {
    Block* b = table_.Get(h);
    if (!b) return FALSE;
    if (b->locks) --b->locks;
    return b->locks != 0;
  }

  DWORD Size(WORD h) {
    Block* b = table_.Get(h);
    return b ? b->size : 0;
  }

  UINT Flags(WORD h, UINT discardedFlag) {
    Block* b = table_.Get(h);
    if (!b) return 0;
    UINT f = b->locks & 0xFF;
    if (b->flags & discardable_) f |= discardable_;
    if (b->discarded) f |= discardedFlag;
    return f;
  }

  WORD Free(WORD h) {
    auto b = table_.Remove(h);
    if (!b) return h;
    Unmap(*b);
    std::free(b->data);
    return 0;
  }

  bool IsHandle(WORD h) {
    return table_.Get(h) != nullptr;
  }

  WORD FromPtr(const void* p) {
    auto it = byPtr_.find(p);
    return it == byPtr_.end() ? 0 : it->second;
  }

 private:
  void Unmap(const Block& b) {
    if (b.data) byPtr_.erase(b.data);
  }

  // Gives the block bytes of data, zero-filling the growth when asked. When move is set the
  // data always lands at a new address (the debug setting that exposes stale pointers).
  static bool Resize(Block& b, DWORD bytes, bool zero, bool move) {
    char* p;
    if (!move && b.data && bytes <= b.size) {
      // Shrinking keeps the data where it is (a locked block must not move).
      b.size = bytes;
      return true;
    }
    if (move || !b.data) {
      p = static_cast<char*>(std::malloc(bytes));
      if (!p) return false;
      if (b.data) {
        std::memcpy(p, b.data, b.size < bytes ? b.size : bytes);
        std::free(b.data);
      }
    } else {
      p = static_cast<char*>(std::realloc(b.data, bytes));
      if (!p) return false;
    }
    if (bytes > b.size) {
      if (zero) std::memset(p + b.size, 0, bytes - b.size);
    }
    b.data = p;
    b.size = bytes;
    return true;
  }

  plx::HandleTable<Block> table_;
  std::unordered_map<const void*, WORD> byPtr_;
  UINT discardable_;
};

// Global handles above the local ones, so a handle passed to the wrong heap is refused. Made on
// first use (other libraries allocate from their start-up code) and never destroyed (they free
// from their exit code); a plain test of a pointer, as every lock goes through here.
Heap* g_globalHeap = nullptr;
Heap* g_localHeap = nullptr;

inline Heap& GlobalHeap() {
  if (!g_globalHeap) [[unlikely]] g_globalHeap = new Heap(0x4000, 0xFFFF, GMEM_DISCARDABLE);
  return *g_globalHeap;
}

inline Heap& LocalHeap() {
  if (!g_localHeap) [[unlikely]] g_localHeap = new Heap(0x0010, 0x3FFF, LMEM_DISCARDABLE);
  return *g_localHeap;
}

}  // namespace

PLXAPI void PlxSetMoveOnRealloc(BOOL on) { g_moveOnRealloc = on != FALSE; }

PLXAPI HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) { return GlobalHeap().Alloc(flags, bytes); }
PLXAPI HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD bytes, UINT flags) { return GlobalHeap().ReAlloc(h, bytes, flags); }
PLXAPI void* GlobalLock(HGLOBAL h) { return GlobalHeap().Lock(h); }
PLXAPI BOOL GlobalUnlock(HGLOBAL h) { return GlobalHeap().Unlock(h); }
PLXAPI DWORD GlobalSize(HGLOBAL h) { return GlobalHeap().Size(h); }
PLXAPI UINT GlobalFlags(HGLOBAL h) { return GlobalHeap().Flags(h, GMEM_DISCARDED); }
PLXAPI HGLOBAL GlobalFree(HGLOBAL h) { return GlobalHeap().Free(h); }

// The selector of a block is its handle here: both words of the answer carry it.
PLXAPI DWORD GlobalHandle(UINT selector) {
  WORD h = WORD(selector);
  return GlobalHeap().IsHandle(h) ? DWORD(MAKELONG(h, h)) : 0;
}

PLXAPI HGLOBAL PlxGlobalHandleFromPtr(const void* p) { return p ? GlobalHeap().FromPtr(p) : 0; }
PLXAPI DWORD GlobalCompact(DWORD) { return 0x01000000; }
PLXAPI DWORD GetFreeSpace(UINT) { return 0x01000000; }
PLXAPI void* GlobalWire(HGLOBAL h) { return GlobalLock(h); }
PLXAPI BOOL GlobalUnWire(HGLOBAL h) { return GlobalUnlock(h); }

PLXAPI HLOCAL LocalAlloc(UINT flags, UINT bytes) { return LocalHeap().Alloc(flags, bytes); }
PLXAPI HLOCAL LocalReAlloc(HLOCAL h, UINT bytes, UINT flags) { return LocalHeap().ReAlloc(h, bytes, flags); }
PLXAPI void* LocalLock(HLOCAL h) { return LocalHeap().Lock(h); }
PLXAPI BOOL LocalUnlock(HLOCAL h) { return LocalHeap().Unlock(h); }
PLXAPI UINT LocalSize(HLOCAL h) { return LocalHeap().Size(h); }
PLXAPI UINT LocalFlags(HLOCAL h) { return LocalHeap().Flags(h, LMEM_DISCARDED); }
PLXAPI HLOCAL LocalFree(HLOCAL h) { return LocalHeap().Free(h); }
PLXAPI HLOCAL LocalHandle(const void* p) { return p ? LocalHeap().FromPtr(p) : 0; }
PLXAPI UINT LocalCompact(UINT) { return 0xFFF0; }
PLXAPI BOOL LocalInit(UINT, UINT, UINT) { return TRUE; }

PLXAPI void hmemcpy(void* dst, const void* src, LONG bytes) {
  if (bytes > 0 && dst && src) std::memmove(dst, src, size_t(bytes));
}
