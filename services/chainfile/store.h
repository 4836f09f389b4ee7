// chainfile's objects and the file-level operations the chain operations share.
#pragma once

#include <chainfile.h>

namespace chainfile {

// Tags at the start of each object, so a handle of the wrong kind is refused.
inline constexpr WORD kFileTag = 0xCAF1;
inline constexpr WORD kChainTag = 0xCAC4;

struct CaFile {
  WORD tag;
  int16_t openCount;       // chains open; the DOS file is open while above 0
  HFILE handle;
  char path[PLX_MAXPATH];
  CAFILEHEADER header;     // as on disk when the first chain opened
};

struct CaChain {
  WORD tag;
  int16_t dirIndex;
  CADIRENTRY entry;
  HLOCAL file;
  HGLOBAL blockBuffer;     // block-size bytes, lent to _CAGETBLOCK callers
  CACHAINRECORD record;
  // headerSize bytes of header image follow
  BYTE* Header() { return reinterpret_cast<BYTE*>(this + 1); }
};

// A locked local object of one kind; null when the handle is not a live object of that kind.
template <typename T, WORD Tag>
class Locked : public LocalLocked<T> {
 public:
  explicit Locked(HLOCAL h) : LocalLocked<T>(h, sizeof(T)) {
    if (*this && this->get()->tag != Tag) this->Release();
  }
};
using LockedFile = Locked<CaFile, kFileTag>;
using LockedChain = Locked<CaChain, kChainTag>;

// Units of n bytes, rounded up; every object takes at least one.
inline long UnitsFor(long bytes) { return bytes <= 0 ? 1 : (bytes + CAUNIT - 1) / CAUNIT; }
inline long UnitOffset(WORD unit) { return long(unit) * CAUNIT; }

bool ReadAt(HFILE f, long pos, void* data, long n);
bool WriteAt(HFILE f, long pos, const void* data, long n);
// Writes n bytes at unit padded with zeros to whole units, and makes the result durable.
bool WriteNewSpace(HFILE f, WORD unit, const void* data, long n);
long FileLength(HFILE f);

bool HeaderValid(const CAFILEHEADER& header, long length);
bool RecordValid(const CACHAINRECORD& record, const CADIRENTRY& entry, long length);

// The DOS file is open for the duration of an open chain (counted).
bool OpenForOperation(CaFile* file);
void CloseForOperation(CaFile* file);

// Space of n bytes: its start unit, or -1 when it would pass the last unit or the free list
// could not be written.
long Allocate(CaFile* file, long bytes);
// Gives n bytes at start to the free list image (lost when it is full).
void Release(CaFile* file, WORD start, long bytes);
bool WriteDirectory(CaFile* file);
bool WriteFreeList(CaFile* file);

int FindChain(const CAFILEHEADER& header, LPCSTR name);

}  // namespace chainfile
