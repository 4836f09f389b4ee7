// DOS file access over POSIX descriptors: the HFILE is the descriptor itself.
#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "kernel/paths.h"
#include "kernel/readahead.h"

namespace {

int AccessFlags(int mode) {
  switch (mode & 3) {
    case OF_WRITE: return O_WRONLY;
    case OF_READWRITE: return O_RDWR;
    default: return O_RDONLY;
  }
}

// The descriptor of an open that follows the DOS name rules (share flags are accepted and not
// enforced: nothing here shares files between processes the DOS way).
int OpenNative(LPCSTR path, int flags, mode_t perm = 0666) {
  std::string native;
  if (!path) {
    errno = ENOENT;
    return -1;
  }
  plx::ResolvePath(path, native);
  if (native.empty()) {
    errno = ENOENT;
    return -1;
  }
  if (native.size() >= PLX_MAXPATH) {
    errno = ENAMETOOLONG;
    return -1;
  }
  return ::open(native.c_str(), flags | O_CLOEXEC, perm);
}

UINT DosError(int err) {
  switch (err) {
    case ENOENT: return PLX_ERR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG: return PLX_ERR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return PLX_ERR_ACCESS_DENIED;
    case EBADF: return PLX_ERR_INVALID_HANDLE;
    default: return PLX_ERR_ACCESS_DENIED;
  }
}

// A missing file whose directory is missing too is "path not found", as DOS tells them apart.
UINT NotFoundError(const std::string& native) {
  std::string dir = native.substr(0, native.find_last_of('/') == std::string::npos ? 0 : native.find_last_of('/'));
  if (dir.empty()) return PLX_ERR_FILE_NOT_FOUND;
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 ? PLX_ERR_FILE_NOT_FOUND : PLX_ERR_PATH_NOT_FOUND;
}

int64_t MtimeNs(const struct stat& st) { return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

std::atomic<PLXFILECHANGEPROC> g_changeProc{nullptr};
std::atomic<HTASK> g_changeTask{0};

void ReportChange(WORD code, const char* path, size_t length) {
  PLXFILECHANGEPROC proc = g_changeProc.load();
  if (!proc || !path) return;
  std::string copy(path, length);  // the procedure may not write into the caller's name
  copy.push_back(0);
  proc(code, copy.c_str());
}

void ReportChange(WORD code, const char* path) {
  if (path) ReportChange(code, path, std::strlen(path));
}

}  // namespace

PLXAPI void PlxSetFileChangeSlot(PLXFILECHANGEPROC proc, HTASK task) {
  g_changeProc = proc;
  g_changeTask = task;
}

PLXAPI PLXFILECHANGEPROC PlxGetFileChangeSlot(HTASK* task) {
  if (task) *task = g_changeTask.load();
  return g_changeProc.load();
}

PLXAPI int PlxRenameFile(LPCSTR from, LPCSTR to) {
  if (!from || !to) return PLX_ERR_FILE_NOT_FOUND;
  std::string src, dst;
  if (!plx::ResolvePath(from, src)) return NotFoundError(src);
  plx::ResolvePath(to, dst);
  if (dst.empty()) return PLX_ERR_PATH_NOT_FOUND;
  if (::rename(src.c_str(), dst.c_str()) != 0) return errno == ENOENT ? NotFoundError(src) : DosError(errno);
  std::string both = std::string(from) + '\0' + to;
  ReportChange(0x5600, both.data(), both.size());
  return 0;
}

PLXAPI HFILE _lopen(LPCSTR path, int mode) {
  int fd = OpenNative(path, AccessFlags(mode));
  if (fd >= 0 && AccessFlags(mode) == O_RDONLY) plx::ReadAheadOpened(fd);
  return fd < 0 ? HFILE_ERROR : fd;
}

// Attribute 1 (read-only) makes the file read-only for later opens; this handle still writes.
PLXAPI HFILE _lcreat(LPCSTR path, int attributes) {
  int fd = OpenNative(path, O_RDWR | O_CREAT | O_TRUNC, (attributes & 1) ? 0444 : 0666);
  if (fd >= 0) ReportChange(0x3C00, path);
  return fd < 0 ? HFILE_ERROR : fd;
}

PLXAPI LONG _hread(HFILE f, void* buffer, LONG bytes) {
  if (f < 0 || bytes < 0 || (!buffer && bytes)) return HFILE_ERROR;
  LONG got;
  if (plx::ReadAheadRead(f, buffer, bytes, &got)) return got;
  char* p = static_cast<char*>(buffer);
  LONG done = 0;
  while (done < bytes) {
    ssize_t n = ::read(f, p + done, size_t(bytes - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return HFILE_ERROR;
    }
    if (n == 0) break;
    done += LONG(n);
  }
  return done;
}

// Writing 0 bytes cuts the file at the current position, as DOS does.
PLXAPI LONG _hwrite(HFILE f, const void* buffer, LONG bytes) {
  if (f < 0 || bytes < 0 || (!buffer && bytes)) return HFILE_ERROR;
  plx::ReadAheadStop(f);
  if (bytes == 0) {
    off_t pos = ::lseek(f, 0, SEEK_CUR);
    if (pos < 0 || ::ftruncate(f, pos) != 0) return HFILE_ERROR;
    return 0;
  }
  const char* p = static_cast<const char*>(buffer);
  LONG done = 0;
  while (done < bytes) {
    ssize_t n = ::write(f, p + done, size_t(bytes - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return HFILE_ERROR;
    }
    done += LONG(n);
  }
  return done;
}

PLXAPI UINT _lread(HFILE f, void* buffer, UINT bytes) {
  if (bytes > 0x7FFFFFFFu) return UINT(HFILE_ERROR);
  return UINT(_hread(f, buffer, LONG(bytes)));
}

PLXAPI UINT _lwrite(HFILE f, const void* buffer, UINT bytes) {
  if (bytes > 0x7FFFFFFFu) return UINT(HFILE_ERROR);
  return UINT(_hwrite(f, buffer, LONG(bytes)));
}

PLXAPI LONG _llseek(HFILE f, LONG offset, int origin) {
  if (f < 0 || origin < 0 || origin > 2) return HFILE_ERROR;
  LONG at;
  if (plx::ReadAheadSeek(f, offset, origin, &at)) return at;
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t pos = ::lseek(f, offset, whence[origin]);
  if (pos < 0 || pos > 0x7FFFFFFF) return HFILE_ERROR;
  return LONG(pos);
}

// The standard descriptors are never closed through a DOS handle (a zeroed handle is common).
PLXAPI HFILE _lclose(HFILE f) {
  if (f <= 2) return HFILE_ERROR;
  plx::ReadAheadClosed(f);
  return ::close(f) == 0 ? 0 : HFILE_ERROR;
}

PLXAPI HFILE OpenFile(LPCSTR path, OFSTRUCT* of, UINT style) {
  if (!of) return HFILE_ERROR;
  std::string given = (style & OF_REOPEN) ? std::string(of->szPathName) : std::string(path ? path : "");
  of->cBytes = BYTE(sizeof(OFSTRUCT) > 255 ? 255 : sizeof(OFSTRUCT));
  of->fFixedDisk = 1;
  auto fail = [&](UINT err) {
    of->nErrCode = err;
    return HFILE_ERROR;
  };
  std::string native;
  bool exists = plx::ResolvePath(given.c_str(), native);
  if (native.empty()) return fail(PLX_ERR_FILE_NOT_FOUND);
  if (native.size() >= PLX_MAXPATH) return fail(PLX_ERR_PATH_NOT_FOUND);
  // The full path is kept for OF_REOPEN: an absolute name survives a change of directory.
  if (native[0] != '/') {
    char cwd[PLX_MAXPATH];
    if (::getcwd(cwd, sizeof cwd)) {
      std::string full = std::string(cwd) + "/" + native;
      if (full.size() < PLX_MAXPATH) native = full;
    }
  }
  std::memcpy(of->szPathName, native.c_str(), native.size() + 1);
  of->nErrCode = 0;

  if (style & OF_PARSE) return 0;
  if (style & OF_DELETE) {
    if (::unlink(native.c_str()) != 0) return fail(errno == ENOENT ? NotFoundError(native) : DosError(errno));
    ReportChange(0x4100, native.c_str());
    return 1;
  }
  int flags = (style & OF_CREATE) ? (O_RDWR | O_CREAT | O_TRUNC) : AccessFlags(int(style));
  if (!exists && !(style & OF_CREATE)) return fail(NotFoundError(native));
  int fd = ::open(native.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return fail(errno == ENOENT ? NotFoundError(native) : DosError(errno));
  if (style & OF_CREATE) ReportChange(0x3C00, native.c_str());
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return fail(PLX_ERR_ACCESS_DENIED);
  }
  if (style & OF_VERIFY) {
    if (int64_t(st.st_size) != of->plxSize || MtimeNs(st) != of->plxMtime) {
      ::close(fd);
      return fail(PLX_ERR_FILE_CHANGED);
    }
  }
  of->plxSize = st.st_size;
  of->plxMtime = MtimeNs(st);
  WORD date, time;
  plx::DosDateTime(st.st_mtime, &date, &time);
  of->reserved[0] = BYTE(date);
  of->reserved[1] = BYTE(date >> 8);
  of->reserved[2] = BYTE(time);
  of->reserved[3] = BYTE(time >> 8);
  if (style & OF_EXIST) {
    // The answer is the handle the test used, already closed, as Windows answers it.
    ::close(fd);
    return fd;
  }
  if (flags == O_RDONLY) plx::ReadAheadOpened(fd);
  return fd;
}

// ---- Temporary files -----------------------------------------------------------------------

namespace {

std::string TempDir() {
  const char* t = std::getenv("TMPDIR");
  std::string d = (t && *t) ? t : "/tmp";
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

std::string TempName(const std::string& dir, const std::string& prefix, unsigned number) {
  char num[8];
  static const char hex[] = "0123456789ABCDEF";
  for (int i = 0; i < 4; ++i) num[i] = hex[(number >> (12 - 4 * i)) & 0xF];
  num[4] = 0;
  return dir + "/~" + prefix + num + ".TMP";
}

}  // namespace

// "~PPPNNNN.TMP": up to three characters of the prefix and a four-digit hex number. With a
// number given the name is only formed; with 0 a free number is found and the file is created
// exclusively, so two callers never get the same file.
PLXAPI int GetTempFileName(BYTE, LPCSTR prefix, UINT unique, LPSTR tempName) {
  if (!tempName) return 0;
  std::string pre;
  for (const char* p = prefix ? prefix : ""; *p && pre.size() < 3; ++p)
    if (*p != '/' && *p != '\\') pre += *p;
  std::string dir = TempDir();
  auto store = [&](const std::string& name) {
    if (name.size() >= PLX_MAXPATH) return false;
    std::memcpy(tempName, name.c_str(), name.size() + 1);
    return true;
  };
  if (unique & 0xFFFF) {
    unsigned n = unique & 0xFFFF;
    return store(TempName(dir, pre, n)) ? int(n) : 0;
  }
  unsigned start = (unsigned(::getpid()) * 2654435761u ^ unsigned(std::time(nullptr)) ^ unsigned(clock())) & 0xFFFF;
  for (unsigned i = 0; i < 0x10000; ++i) {
    unsigned n = (start + i) & 0xFFFF;
    if (n == 0) continue;
    std::string name = TempName(dir, pre, n);
    if (name.size() >= PLX_MAXPATH) break;
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      store(name);
      return int(n);
    }
    if (errno != EEXIST) break;
  }
  tempName[0] = 0;
  return 0;
}

PLXAPI BYTE GetTempDrive(char) { return 'C'; }
