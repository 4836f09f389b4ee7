// File records owned by one task: the chunker's store files and other temporary files.
#include <utils.h>

#include <cstring>

namespace {

// A file record, locked; empty when the handle holds no whole record.
class LockedRecord : public LocalLocked<UTFILE> {
 public:
  explicit LockedRecord(HLOCAL h) : LocalLocked<UTFILE>(h, sizeof(UTFILE)) {}
  bool Open() const { return *this && (get()->flags & UTFILE_OPEN); }
  bool Mine() const { return *this && get()->owner == GetCurrentTask(); }
};

// A closed record for path, owned by the calling task; 0 when there is no memory.
HLOCAL NewRecord(LPCSTR path) {
  HLOCAL h = LocalAlloc(LHND, sizeof(UTFILE));
  if (!h) return 0;
  UTFILE* f = static_cast<UTFILE*>(LocalLock(h));
  if (!f) {
    LocalFree(h);
    return 0;
  }
  f->flags = 0;
  f->handle = int16_t(HFILE_ERROR);
  lstrcpyn(f->path, path, sizeof f->path);
  f->owner = GetCurrentTask();
  LocalUnlock(h);
  return h;
}

bool PathFits(LPCSTR path) { return path && path[0] && std::strlen(path) < PLX_MAXPATH; }

void DeleteByPath(LPCSTR path) {
  OFSTRUCT of;
  OpenFile(path, &of, OF_DELETE);
}

}  // namespace

PLXAPI HLOCAL _UTCREATETEMPFILE(LPCSTR prefix) {
  char name[PLX_MAXPATH];
  if (!GetTempFileName(GetTempDrive(0), prefix ? prefix : "PLX", 0, name)) return 0;
  HLOCAL h = NewRecord(name);
  if (!h) DeleteByPath(name);  // nothing is left behind
  return h;
}

PLXAPI HLOCAL _UTCREATEFILE(LPCSTR path) {
  if (!PathFits(path)) return 0;
  HFILE f = _lcreat(path, 0);
  if (f == HFILE_ERROR) return 0;
  _lclose(f);
  HLOCAL h = NewRecord(path);
  if (!h) DeleteByPath(path);
  return h;
}

PLXAPI HLOCAL _UTACCESSFILE(LPCSTR path) {
  if (!PathFits(path)) return 0;
  HFILE f = _lopen(path, OF_READWRITE | OF_SHARE_EXCLUSIVE);
  if (f == HFILE_ERROR) return 0;
  _lclose(f);
  return NewRecord(path);
}

PLXAPI int _UTOPENFILE(HLOCAL file) {
  LockedRecord r(file);
  if (!r) return 0;
  // A DOS handle belongs to the task that opened it: another task leaves the record closed and
  // is told there was nothing to do; its reads and writes then fail as on any closed record.
  if (r.Open() || !r.Mine()) return 1;
  HFILE f = _lopen(r->path, OF_READWRITE | OF_SHARE_EXCLUSIVE);
  if (f == HFILE_ERROR) return 0;
  r->handle = int16_t(f);
  r->flags |= UTFILE_OPEN;
  return 1;
}

PLXAPI int _UTCLOSEFILE(HLOCAL file) {
  LockedRecord r(file);
  if (!r) return 0;
  if (r.Open() && r.Mine()) {
    _lclose(r->handle);
    r->handle = int16_t(HFILE_ERROR);
    r->flags &= ~UTFILE_OPEN;
  }
  return 1;
}

PLXAPI int _UTREMOVEFILE(HLOCAL file) {
  {
    LockedRecord r(file);
    if (!r) return 0;
    if (r.Open() && r.Mine()) {
      _lclose(r->handle);
      r->flags &= ~UTFILE_OPEN;
    }
    DeleteByPath(r->path);
  }
  LocalFree(file);
  return 1;
}

PLXAPI LONG _UTSEEKEOFFILE(HLOCAL file) {
  LockedRecord r(file);
  return r.Open() ? _llseek(r->handle, 0, 2) : -1;
}

PLXAPI LONG _UTSEEKFILE(HLOCAL file, LONG offset) {
  LockedRecord r(file);
  return r.Open() ? _llseek(r->handle, offset, 0) : -1;
}

PLXAPI int _UTREADFILE(HLOCAL file, void* buffer, int count) {
  LockedRecord r(file);
  if (!r.Open() || count < 0) return -1;
  LONG got = _hread(r->handle, buffer, count);
  return got < 0 ? -1 : int(got);
}

PLXAPI int _UTWRITEFILE(HLOCAL file, const void* buffer, int count) {
  LockedRecord r(file);
  if (!r.Open() || count < 0) return -1;
  LONG put = _hwrite(r->handle, buffer, count);
  return put < 0 ? -1 : int(put);
}
