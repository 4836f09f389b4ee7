// Atom tables: strings compared case-insensitively, reference counted, atoms from 0xC000.
// An integer atom (MAKEINTATOM(n), or the string "#n") below 0xC000 is its own value.
#include <windows.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "kernel/charset.h"
#include "kernel/handles.h"

namespace {

// Keeps two independent atom tables, one behind the Global* calls and one behind the plain add,
// find, delete and name calls. A name is first tested for integer form, which is answered without
// touching a table. Other names are folded to a key that byName_ maps to an atom, and table_ maps
// that atom to the stored spelling and reference count. Both maps must change together under the
// table's mutex.
constexpr WORD kFirstStringAtom = 0xC000;
constexpr size_t kMaxAtomName = 255;

struct Atom {
  std::string name;
  unsigned refs = 1;
};

// Delete rebuilds the key from the stored name, so the same spelling must always fold to the same
// key.
std::string FoldKey(const char* s) {
  std::string k(s);
  for (char& c : k) c = char(plx::ToUpper1252(BYTE(c)));
  return k;
}

// 0: not an integer atom; 1: integer atom stored in value; -1: integer form but out of range.
int IntegerAtom(LPCSTR name, WORD* value) {
  // This test must come first: an integer id is not an address, and reading name[0] through it
  // would fault.
  if (IS_INTRESOURCE(name)) {
    WORD v = WORD(uintptr_t(name));
    if (v == 0 || v >= kFirstStringAtom) return -1;
    *value = v;
    return 1;
  }
  if (name[0] != '#' || name[1] == 0) return 0;
  unsigned long v = 0;
  for (const char* p = name + 1; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
    v = v * 10 + unsigned(*p - '0');
    // Checking after each digit stops v long before it could overflow. "#49151" gives 0xBFFF,
    // while "#49152" reaches 0xC000 and is rejected.
    if (v >= kFirstStringAtom) return -1;
  }
  if (v == 0) return -1;
  *value = WORD(v);
  return 1;
}

class AtomTable {
 public:
  ATOM Add(LPCSTR name) {
    if (!name) return 0;
    WORD v;
    int i = IntegerAtom(name, &v);
    if (i) return i > 0 ? v : 0;
    size_t len = std::strlen(name);
    if (len == 0 || len > kMaxAtomName) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    std::string key = FoldKey(name);
    auto it = byName_.find(key);
    if (it != byName_.end()) {
      // Adding "Foo" and then "FOO" returns one atom with two references, and the name stays
      // "Foo".
      ++table_.Get(it->second)->refs;
      return it->second;
    }
    auto a = std::make_unique<Atom>();
    a->name = name;
    WORD h = table_.Add(std::move(a));
    if (h) byName_[key] = h;
    return h;
  }

  ATOM Find(LPCSTR name) {
    if (!name) return 0;
    WORD v;
    int i = IntegerAtom(name, &v);
    if (i) return i > 0 ? v : 0;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = byName_.find(FoldKey(name));
    return it == byName_.end() ? 0 : it->second;
  }

  // Returns 0 on success and the atom itself when it is not in the table. Integer atoms have no
  // count, so deleting one just succeeds.
  ATOM Delete(ATOM atom) {
    if (atom == 0) return atom;
    if (atom < kFirstStringAtom) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    Atom* a = table_.Get(atom);
    if (!a) return atom;
    if (--a->refs == 0) {
      // The key comes from a->name, so it must be erased before the entry is removed.
      byName_.erase(FoldKey(a->name.c_str()));
      table_.Remove(atom);
    }
    return 0;
  }

  UINT GetName(ATOM atom, LPSTR buffer, int size) {
    if (!buffer || size <= 0 || atom == 0) return 0;
    std::string name;
    if (atom < kFirstStringAtom) {
      name = "#" + std::to_string(atom);
    } else {
      std::lock_guard<std::mutex> lock(mutex_);
      Atom* a = table_.Get(atom);
      if (!a) {
        buffer[0] = 0;
        return 0;
      }
      name = a->name;
    }
    // One byte is kept for the terminator: "Hello" with size 4 yields "Hel" and returns 3.
    size_t n = name.size() < size_t(size - 1) ? name.size() : size_t(size - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
    return UINT(n);
  }

 private:
  std::mutex mutex_;
  // Starting at 0xC000 keeps string atoms distinct from integer atoms.
  plx::HandleTable<Atom> table_{kFirstStringAtom, 0xFFFF};
  std::unordered_map<std::string, WORD> byName_;
};

AtomTable& GlobalAtoms() {
  static AtomTable t;
  return t;
}

AtomTable& LocalAtoms() {
  static AtomTable t;
  return t;
}

}  // namespace

PLXAPI ATOM GlobalAddAtom(LPCSTR name) { return GlobalAtoms().Add(name); }
PLXAPI ATOM GlobalFindAtom(LPCSTR name) { return GlobalAtoms().Find(name); }
PLXAPI ATOM GlobalDeleteAtom(ATOM atom) { return GlobalAtoms().Delete(atom); }
PLXAPI UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int size) { return GlobalAtoms().GetName(atom, buffer, size); }
PLXAPI ATOM AddAtom(LPCSTR name) { return LocalAtoms().Add(name); }
PLXAPI ATOM FindAtom(LPCSTR name) { return LocalAtoms().Find(name); }
PLXAPI ATOM DeleteAtom(ATOM atom) { return LocalAtoms().Delete(atom); }
PLXAPI UINT GetAtomName(ATOM atom, LPSTR buffer, int size) { return LocalAtoms().GetName(atom, buffer, size); }
// Allocates nothing, since each table is built on first use; size is only checked for being
// positive.
PLXAPI BOOL InitAtomTable(int size) { return size > 0; }
