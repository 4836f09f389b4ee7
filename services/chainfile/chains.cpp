// Chains: a record of block units and a header, and the blocks themselves.
#include <cstring>

#include "store.h"

using namespace chainfile;

namespace {

// A chain object for directory entry index, with its record and header copied in.
HLOCAL NewChainObject(HLOCAL file, int index, const CADIRENTRY& entry, const void* recordAndHeader) {
  // The header image lies directly behind the struct, where Header() points, so one allocation
  // covers both.
  HLOCAL h = LocalAlloc(LHND, UINT(sizeof(CaChain) + size_t(entry.headerSize)));
  if (!h) return 0;
  // A chain without blocks (size 0) still gets a one-byte buffer, so a null handle here can only
  // mean that memory ran out.
  HGLOBAL buffer = GlobalAlloc(GHND, DWORD(entry.blockSize > 0 ? entry.blockSize : 1));
  CaChain* c = static_cast<CaChain*>(LocalLock(h));
  if (!buffer || !c) {
    if (buffer) GlobalFree(buffer);
    LocalFree(h);
    return 0;
  }
  c->tag = kChainTag;
  c->dirIndex = int16_t(index);
  c->entry = entry;
  c->file = file;
  c->blockBuffer = buffer;
  // A new chain passes null: LHND memory is zeroed, which already equals the zero record and
  // header WriteNewChain put on disk.
  if (recordAndHeader) {
    std::memcpy(&c->record, recordAndHeader, sizeof c->record);
    std::memcpy(c->Header(), static_cast<const BYTE*>(recordAndHeader) + CARECORDSIZE, size_t(entry.headerSize));
  }
  LocalUnlock(h);
  return h;
}

// Clears the tag before freeing, so that a stale handle fails the LockedChain check. The inner
// scope ends the lock before LocalFree. A handle of another kind is left alone.
void FreeChainObject(HLOCAL h) {
  {
    LockedChain c(h);
    if (!c) return;
    GlobalFree(c->blockBuffer);
    c->tag = 0;
  }
  LocalFree(h);
}

// The directory field has 16 bytes and needs its NUL, so 15 characters fit and 16 are refused. The
// strcpy in WriteNewChain relies on this check.
bool NameFits(LPCSTR name) {
  if (!name || !name[0]) return false;
  return std::strlen(name) <= CAMAXNAME;
}

bool WriteRecord(CaChain* c, CaFile* f) {
  return WriteAt(f->handle, UnitOffset(c->entry.start), &c->record, sizeof c->record);
}

// The caller's buffer, locked, when it holds at least n bytes.
GlobalLocked<> LockBuffer(HGLOBAL h, long n) { return GlobalLocked<>(h, size_t(n > 0 ? n : 0)); }

}  // namespace

namespace {

// Writes a zero record and header as new space at a new unit; the chain's directory entry.
bool WriteNewChain(CaFile* f, LPCSTR name, int blockSize, int headerSize, CADIRENTRY* entry) {
  // The header follows the record in the same extent: a 10-byte header gives 1024 + 10 = 1034
  // bytes, which take 17 units of 64.
  const long bytes = CARECORDSIZE + long(headerSize);
  long start = Allocate(f, bytes);
  if (start < 0) return false;
  std::memset(entry, 0, sizeof *entry);
  std::strcpy(entry->name, name);
  // The cast loses nothing, since Allocate refuses space that would pass the 16-bit unit range.
  entry->start = WORD(start);
  entry->blockSize = int16_t(blockSize);
  entry->headerSize = int16_t(headerSize);
  HGLOBAL image = GlobalAlloc(GHND, DWORD(bytes));
  if (!image) return false;
  bool ok = false;
  if (void* p = GlobalLock(image)) {
    ok = WriteNewSpace(f->handle, entry->start, p, bytes);
    GlobalUnlock(image);
  }
  GlobalFree(image);
  return ok;
}

// Works from the unseen to the visible: space and zero record first, then the object in memory,
// and the directory last. A failure before the directory write leaves no entry that names a
// half-made chain.
HLOCAL CreateChain(HLOCAL file, CaFile* f, LPCSTR name, int blockSize, int headerSize) {
  CAFILEHEADER& header = f->header;
  if (header.count >= CAMAXCHAINS || FindChain(header, name) >= 0) return 0;
  CADIRENTRY entry;
  if (!WriteNewChain(f, name, blockSize, headerSize, &entry)) return 0;
  const int index = header.count;
  HLOCAL chain = NewChainObject(file, index, entry, nullptr);
  if (!chain) return 0;
  header.directory[index] = entry;
  ++header.count;
  // On failure the count and the entry are put back, so the header in memory again lists only the
  // earlier chains.
  if (!WriteDirectory(f)) {
    --header.count;
    std::memset(&header.directory[index], 0, sizeof entry);
    FreeChainObject(chain);
    return 0;
  }
  return chain;
}

}  // namespace

// Sizes are stored as int16_t, hence the upper limits; record and header together also stay within
// INT16_MAX. The last parameter is not used.
PLXAPI HLOCAL _CACREATECHAIN(HLOCAL file, LPCSTR name, int blockSize, int headerSize, int) {
  if (!NameFits(name) || blockSize < 0 || blockSize > INT16_MAX || headerSize < 0 ||
      headerSize > INT16_MAX - CARECORDSIZE)
    return 0;
  LockedFile f(file);
  if (!f || !OpenForOperation(f.get())) return 0;
  HLOCAL chain = CreateChain(file, f.get(), name, blockSize, headerSize);
  // Success keeps the count that OpenForOperation took, and _CACLOSECHAIN gives it back later.
  // Without a chain nobody would, so it is returned here.
  if (!chain) CloseForOperation(f.get());
  return chain;
}

PLXAPI HLOCAL _CAOPENCHAIN(HLOCAL file, LPCSTR name) {
  if (!name) return 0;
  LockedFile f(file);
  if (!f || !OpenForOperation(f.get())) return 0;
  HLOCAL chain = 0;
  int index = FindChain(f->header, name);
  if (index >= 0) {
    const CADIRENTRY entry = f->header.directory[index];
    const long bytes = CARECORDSIZE + long(entry.headerSize);
    HGLOBAL image = GlobalAlloc(GMEM_MOVEABLE, DWORD(bytes));
    if (void* p = image ? GlobalLock(image) : nullptr) {
      // One read for record and header; the record is checked before anything trusts it.
      if (ReadAt(f->handle, UnitOffset(entry.start), p, bytes) &&
          RecordValid(*static_cast<CACHAINRECORD*>(p), entry, FileLength(f->handle)))
        chain = NewChainObject(file, index, entry, p);
      GlobalUnlock(image);
    }
    if (image) GlobalFree(image);
  }
  // Reached by an unknown name, a failed read, a bad record and a lack of memory alike; each must
  // give back its open count.
  if (!chain) CloseForOperation(f.get());
  return chain;
}

// The file handle is copied out first because the chain object is gone by the time the file is
// locked. Closing the last open chain also closes the file on disk.
PLXAPI int _CACLOSECHAIN(HLOCAL chain) {
  HLOCAL file;
  {
    LockedChain c(chain);
    if (!c) return 0;
    file = c->file;
  }
  FreeChainObject(chain);
  LockedFile f(file);
  if (f) CloseForOperation(f.get());
  return 1;
}

// Copies from the image in memory without reading the file; dest must have room for the chain's
// full header size.
PLXAPI int _CAGETHEADER(HLOCAL chain, void* dest) {
  LockedChain c(chain);
  if (!c || !dest) return 0;
  std::memcpy(dest, c->Header(), size_t(c->entry.headerSize));
  return 1;
}

PLXAPI int _CASETHEADER(HLOCAL chain, const void* source) {
  LockedChain c(chain);
  if (!c || !source) return 0;
  LockedFile f(c->file);
  if (!f || f->openCount <= 0) return 0;
  std::memcpy(c->Header(), source, size_t(c->entry.headerSize));
  // The header size is fixed at creation, so the new image overwrites the old one in place, just
  // behind the record.
  return WriteAt(f->handle, UnitOffset(c->entry.start) + CARECORDSIZE, c->Header(), c->entry.headerSize) ? 1 : 0;
}

// Returns -1 for a refused handle, because 0 is a valid size.
PLXAPI int PlxCaGetHeaderSize(HLOCAL chain) {
  LockedChain c(chain);
  return c ? c->entry.headerSize : -1;
}

PLXAPI int PlxCaGetBlockSize(HLOCAL chain) {
  LockedChain c(chain);
  return c ? c->entry.blockSize : -1;
}

PLXAPI int PlxCaGetBlockCount(HLOCAL chain) {
  LockedChain c(chain);
  return c ? c->record.count : -1;
}

// Unit 0 belongs to the file header, so a zero in the record can mark a slot without a block. The
// returned handle is the chain's own buffer: the next call overwrites it and closing the chain
// frees it, so callers must not free it.
PLXAPI HGLOBAL _CAGETBLOCK(HLOCAL chain, int index) {
  LockedChain c(chain);
  if (!c || index < 0 || index >= c->record.count || c->record.blocks[index] == 0) return 0;
  LockedFile f(c->file);
  if (!f || f->openCount <= 0) return 0;
  GlobalLocked<> buffer = LockBuffer(c->blockBuffer, c->entry.blockSize);
  if (!buffer.get()) return 0;
  if (!ReadAt(f->handle, UnitOffset(c->record.blocks[index]), buffer.get(), c->entry.blockSize)) return 0;
  return c->blockBuffer;
}

PLXAPI int _CAADDBLOCK(HLOCAL chain, HGLOBAL buffer) {
  LockedChain c(chain);
  if (!c || c->record.count >= CAMAXBLOCKS) return -1;
  LockedFile f(c->file);
  if (!f || f->openCount <= 0) return -1;
  GlobalLocked<> data = LockBuffer(buffer, c->entry.blockSize);
  if (!data.get()) return -1;
  long start = Allocate(f.get(), c->entry.blockSize);
  // The block's data is committed before the record mentions it, so a failure here leaves the
  // record as it was.
  if (start < 0 || !WriteNewSpace(f->handle, WORD(start), data.get(), c->entry.blockSize)) return -1;
  const int index = c->record.count;
  c->record.blocks[index] = WORD(start);
  ++c->record.count;
  // If the record cannot be written, the slot and count go back to match the disk. With two
  // blocks, the new one takes blocks[2] and the call returns 2 only after this write.
  if (!WriteRecord(c.get(), f.get())) {
    --c->record.count;
    c->record.blocks[index] = 0;
    return -1;
  }
  return index;
}

// Overwrites the block at its existing unit, so neither the record nor the free list changes. A
// buffer smaller than the block size is refused.
PLXAPI int _CASETBLOCK(HLOCAL chain, int index, HGLOBAL buffer) {
  LockedChain c(chain);
  if (!c || index < 0 || index >= c->record.count || c->record.blocks[index] == 0) return 0;
  LockedFile f(c->file);
  if (!f || f->openCount <= 0) return 0;
  GlobalLocked<> data = LockBuffer(buffer, c->entry.blockSize);
  if (!data.get()) return 0;
  return WriteAt(f->handle, UnitOffset(c->record.blocks[index]), data.get(), c->entry.blockSize) ? 1 : 0;
}

// Cuts the chain to index blocks; 0 empties it, and an index at or past the end succeeds with
// nothing to do.
PLXAPI int _CADELETEREMAINING(HLOCAL chain, int index) {
  LockedChain c(chain);
  if (!c || index < 0) return 0;
  if (index >= c->record.count) return 1;
  LockedFile f(c->file);
  if (!f || f->openCount <= 0) return 0;
  for (int i = index; i < c->record.count; ++i) {
    // Changes only the free list in memory. With 200-byte blocks at units 40, 44 and 48, index 1
    // adds two entries of 4 units, starting at 44 and 48.
    if (c->record.blocks[i]) Release(f.get(), c->record.blocks[i], c->entry.blockSize);
    c->record.blocks[i] = 0;
  }
  c->record.count = int16_t(index);
  // The shortened record goes out before the free list, so a run that stops between the two loses
  // space but leaves no block both in use and free.
  bool ok = WriteRecord(c.get(), f.get());
  ok = WriteFreeList(f.get()) && ok;
  return ok ? 1 : 0;
}
