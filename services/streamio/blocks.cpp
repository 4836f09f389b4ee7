// Block operations on file handles: thin passes to the system's file calls.
#include <streamio.h>

#include <cstdio>
#include <cstring>

// Reports nothing, as its callers expect: one that must know whether the file could be
// positioned asks the system (_llseek) itself.
PLXAPI SHORT VXBLOCKSEEK(HFILE file, LONG offset, SHORT origin) {
  _llseek(file, offset, origin);
  return 0;
}

PLXAPI LONG VXBLOCKTELL(HFILE file) { return _llseek(file, 0, 1); }

PLXAPI SHORT VXBLOCKREAD(HFILE file, void* buffer, SHORT bytes, SHORT* done) {
  UINT got = bytes < 0 ? static_cast<UINT>(HFILE_ERROR) : _lread(file, buffer, static_cast<UINT>(bytes));
  bool failed = got == static_cast<UINT>(HFILE_ERROR);
  if (done) *done = failed ? -1 : static_cast<SHORT>(got);
  return failed ? 1 : 0;
}

PLXAPI SHORT VXBLOCKWRITE(HFILE file, const void* buffer, SHORT bytes, SHORT* done) {
  UINT put = bytes < 0 ? static_cast<UINT>(HFILE_ERROR) : _lwrite(file, buffer, static_cast<UINT>(bytes));
  bool failed = put == static_cast<UINT>(HFILE_ERROR);
  if (done) *done = failed ? -1 : static_cast<SHORT>(put);
  return failed ? 1 : 0;
}

PLXAPI HFILE VXBLOCKOPEN(LPCSTR first, LPCSTR second, SHORT mode) {
  static const int kModes[] = {
      OF_READ | OF_SHARE_DENY_WRITE,        // VXACCESS_READ
      OF_WRITE | OF_SHARE_EXCLUSIVE,        // VXACCESS_WRITE
      OF_READWRITE | OF_SHARE_EXCLUSIVE,    // VXACCESS_READWRITE
  };
  if (mode < 0 || mode > 2 || !first) return HFILE_ERROR;
  size_t a = std::strlen(first);
  size_t b = second ? std::strlen(second) : 0;
  char path[PLX_MAXPATH];
  if (a + b >= sizeof path) return HFILE_ERROR;  // refuse rather than cut the path
  std::memcpy(path, first, a);
  if (b) std::memcpy(path + a, second, b);
  path[a + b] = '\0';
  return _lopen(path, kModes[mode]);
}

PLXAPI SHORT VXBLOCKCLOSE(HFILE file) {
  _lclose(file);
  return 0;
}

PLXAPI HFILE VXBLOCKOPENTEMP(void) {
  char name[PLX_MAXPATH];
  BYTE drive = GetTempDrive(0);
  if (!GetTempFileName(drive, "PLX", 0, name)) return HFILE_ERROR;
  HFILE file = _lopen(name, OF_READWRITE | OF_SHARE_EXCLUSIVE);
  // Nothing keeps the name, so nothing could ever delete the file by it: let it go with its
  // last handle instead of leaving it behind in the temporary directory.
  std::remove(name);
  return file;
}
