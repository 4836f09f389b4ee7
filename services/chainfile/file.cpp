// Chain files: their header, validation, space allocation and the file objects.
//
// A file comes from outside (a damaged or foreign "viewwin.CA"), so every count, size and unit
// in it is checked before it is used: a damaged file is refused as a whole and rebuilt by its
// owner, rather than read out of bounds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store.h"

namespace chainfile {

// A descriptor of this process's own (a chain file kept in memory) is named through a link
// that nobody else can change.
bool OwnDescriptor(const char* native) { return std::strncmp(native, "/proc/self/fd/", 14) == 0; }

// The chain file is opened without following a link: whoever can write the directory it is in
// must not make a run read or overwrite another file through it.
HFILE OpenNoFollow(LPCSTR path, int mode) {
  char native[PLX_MAXPATH];
  PlxResolvePath(path, native, sizeof native);
  if (!native[0]) return HFILE_ERROR;
  int flags = (mode & 3) == OF_READWRITE ? O_RDWR : (mode & 3) == OF_WRITE ? O_WRONLY : O_RDONLY;
  int fd = ::open(native, flags | (OwnDescriptor(native) ? 0 : O_NOFOLLOW) | O_CLOEXEC);
  return fd < 0 ? HFILE_ERROR : fd;
}

bool ReadAt(HFILE f, long pos, void* data, long n) {
  if (_llseek(f, pos, 0) != pos) return false;
  return _hread(f, data, n) == n;
}

bool WriteAt(HFILE f, long pos, const void* data, long n) {
  if (_llseek(f, pos, 0) != pos) return false;
  return _hwrite(f, data, n) == n;
}

bool WriteNewSpace(HFILE f, WORD unit, const void* data, long n) {
  long padded = UnitsFor(n) * CAUNIT;
  HGLOBAL h = GlobalAlloc(GHND, DWORD(padded));
  if (!h) return false;
  BYTE* p = static_cast<BYTE*>(GlobalLock(h));
  bool ok = false;
  if (p) {
    if (n > 0) std::memcpy(p, data, size_t(n));
    // Allocating writes are committed: the new length and contents reach the disk first.
    ok = WriteAt(f, UnitOffset(unit), p, padded) && ::fsync(f) == 0;
    GlobalUnlock(h);
  }
  GlobalFree(h);
  return ok;
}

long FileLength(HFILE f) { return _llseek(f, 0, 2); }

namespace {

bool NameValid(const char (&name)[16]) { return std::memchr(name, 0, sizeof name) != nullptr && name[0]; }

// The object of n bytes at unit lies after the file header, inside the 16-bit unit range and
// inside the file.
bool ExtentValid(WORD unit, long bytes, long length) {
  if (unit < CAHEADERUNITS) return false;
  if (long(unit) + UnitsFor(bytes) > CAMAXUNITS) return false;
  return UnitOffset(unit) + bytes <= length;
}

}  // namespace

bool HeaderValid(const CAFILEHEADER& h, long length) {
  if (std::memcmp(h.magic, CAMAGIC, 8) != 0) return false;
  if (h.count < 0 || h.count > CAMAXCHAINS) return false;
  for (int i = 0; i < h.count; ++i) {
    const CADIRENTRY& e = h.directory[i];
    if (!NameValid(e.name) || e.blockSize < 0 || e.headerSize < 0) return false;
    if (!ExtentValid(e.start, CARECORDSIZE + long(e.headerSize), length)) return false;
  }
  const CAFREELIST& fl = h.freeList;
  if (fl.count < 0 || fl.count > CAMAXFREE) return false;
  for (int i = 0; i < fl.count; ++i) {
    const CAFREEENTRY& e = fl.entries[i];
    if (e.length == 0 || e.start < CAHEADERUNITS || long(e.start) + e.length > CAMAXUNITS) return false;
  }
  return true;
}

bool RecordValid(const CACHAINRECORD& r, const CADIRENTRY& e, long length) {
  if (r.count < 0 || r.count > CAMAXBLOCKS) return false;
  for (int i = 0; i < r.count; ++i)
    if (r.blocks[i] != 0 && !ExtentValid(r.blocks[i], e.blockSize, length)) return false;
  return true;
}

bool OpenForOperation(CaFile* file) {
  if (file->openCount > 0) {
    ++file->openCount;
    return true;
  }
  HFILE f = OpenNoFollow(file->path, OF_READWRITE);
  if (f == HFILE_ERROR) return false;
  CAFILEHEADER header;
  long length = FileLength(f);
  if (!ReadAt(f, 0, &header, sizeof header) || !HeaderValid(header, length)) {
    _lclose(f);
    return false;
  }
  file->header = header;
  file->handle = f;
  file->openCount = 1;
  return true;
}

void CloseForOperation(CaFile* file) {
  if (file->openCount <= 0) return;
  if (--file->openCount == 0) {
    _lclose(file->handle);
    file->handle = HFILE_ERROR;
  }
}

long Allocate(CaFile* file, long bytes) {
  const long units = UnitsFor(bytes);
  CAFREELIST& fl = file->header.freeList;
  for (int i = 0; i < fl.count; ++i) {
    if (fl.entries[i].length != units) continue;
    const CAFREELIST before = fl;
    long start = fl.entries[i].start;
    std::memmove(&fl.entries[i], &fl.entries[i + 1], sizeof(CAFREEENTRY) * size_t(fl.count - 1 - i));
    fl.entries[fl.count - 1] = CAFREEENTRY{0, 0};
    --fl.count;
    if (!WriteFreeList(file)) {
      fl = before;
      return -1;
    }
    return start;
  }
  long length = FileLength(file->handle);
  if (length < 0) return -1;
  // A length off the unit grid means a torn tail: new space starts after it, never inside.
  long start = UnitsFor(length);
  if (length == 0) start = 0;
  if (start < CAHEADERUNITS || start + units > CAMAXUNITS) return -1;
  return start;
}

void Release(CaFile* file, WORD start, long bytes) {
  CAFREELIST& fl = file->header.freeList;
  if (fl.count >= CAMAXFREE) return;
  fl.entries[fl.count].length = WORD(UnitsFor(bytes));
  fl.entries[fl.count].start = start;
  ++fl.count;
}

bool WriteDirectory(CaFile* file) {
  return WriteAt(file->handle, 0, &file->header, offsetof(CAFILEHEADER, freeList));
}

bool WriteFreeList(CaFile* file) {
  return WriteAt(file->handle, offsetof(CAFILEHEADER, freeList), &file->header.freeList,
                 sizeof(CAFREELIST));
}

int FindChain(const CAFILEHEADER& header, LPCSTR name) {
  for (int i = 0; i < header.count; ++i)
    if (lstrcmpi(header.directory[i].name, name) == 0) return i;
  return -1;
}

namespace {

HLOCAL NewFileObject(LPCSTR path, const CAFILEHEADER& header) {
  HLOCAL h = LocalAlloc(LHND, sizeof(CaFile));
  if (!h) return 0;
  CaFile* f = static_cast<CaFile*>(LocalLock(h));
  if (!f) {
    LocalFree(h);
    return 0;
  }
  f->tag = kFileTag;
  f->openCount = 0;
  f->handle = HFILE_ERROR;
  lstrcpyn(f->path, path, sizeof f->path);
  f->header = header;
  LocalUnlock(h);
  return h;
}

bool PathFits(LPCSTR path) { return path && path[0] && std::strlen(path) < PLX_MAXPATH; }

HLOCAL OpenChainFile(LPCSTR path, int mode) {
  if (!PathFits(path)) return 0;
  HFILE f = OpenNoFollow(path, mode);
  if (f == HFILE_ERROR) return 0;
  CAFILEHEADER header;
  long length = FileLength(f);
  bool ok = ReadAt(f, 0, &header, sizeof header) && HeaderValid(header, length);
  // Every chain record must hold up too, or a later open of that chain would read garbage.
  for (int i = 0; ok && i < header.count; ++i) {
    CACHAINRECORD record;
    const CADIRENTRY& e = header.directory[i];
    ok = ReadAt(f, UnitOffset(e.start), &record, sizeof record) && RecordValid(record, e, length);
  }
  _lclose(f);
  return ok ? NewFileObject(path, header) : 0;
}

}  // namespace

}  // namespace chainfile

using namespace chainfile;

PLXAPI HLOCAL _CACREATECHAINFILE(LPCSTR path) {
  if (!PathFits(path)) return 0;
  CAFILEHEADER header;
  std::memset(&header, 0, sizeof header);
  std::memcpy(header.magic, CAMAGIC, 8);
  char native[PLX_MAXPATH];
  PlxResolvePath(path, native, sizeof native);
  if (!native[0]) return 0;
  // A link in the file's place is removed, never followed; a new file is created exclusively,
  // so nothing put there meanwhile is written through.
  struct stat st;
  const bool own = OwnDescriptor(native);
  bool exists = own || ::lstat(native, &st) == 0;
  if (!own && exists && S_ISLNK(st.st_mode)) exists = ::unlink(native) != 0;
  int fd = ::open(native, O_RDWR | O_CLOEXEC | (own ? 0 : O_CREAT | O_NOFOLLOW) | (exists ? 0 : O_EXCL), 0666);
  if (fd < 0) return 0;
  HFILE f = fd;
  if (exists && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
    _lclose(f);
    return 0;
  }
  bool ok = WriteNewSpace(f, 0, &header, sizeof header);
  _lclose(f);
  return ok ? NewFileObject(path, header) : 0;
}

PLXAPI HLOCAL _CAOPENCHAINFILE(LPCSTR path) { return OpenChainFile(path, OF_READWRITE); }

PLXAPI HLOCAL _CAOPENCHAINFILEREADONLY(LPCSTR path) { return OpenChainFile(path, OF_READ); }

PLXAPI int _CACLOSECHAINFILE(HLOCAL file) {
  {
    LockedFile f(file);
    if (!f) return 0;
    if (f->openCount > 0) _lclose(f->handle);
    f->openCount = 0;
    f->tag = 0;
  }
  LocalFree(file);
  return 1;
}

PLXAPI void _CAPURGECHAINCACHE(void) {}
