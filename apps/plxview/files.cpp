#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <viewwin.h>

#include "signals.h"

namespace {

void Report(const std::string& path, const char* why) { std::fprintf(stderr, "plxview: %s: %s\n", path.c_str(), why); }

mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool PlxCheckInput(const std::string& path, PlxInputId* id) {
  if (path.size() >= PLXVW_PATHSIZE) {
    std::fprintf(stderr, "plxview: %s: the path is %zu bytes long; the view takes at most %d (its limit of %d bytes holds the ending zero)\n",
                 path.c_str(), path.size(), PLXVW_PATHSIZE - 1, PLXVW_PATHSIZE);
    return false;
  }
  // Non-blocking, so that opening a pipe nobody writes to does not wait.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    Report(path, std::strerror(errno));
    return false;
  }
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  ::close(fd);
  if (!ok) {
    Report(path, std::strerror(errno));
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    Report(path, std::strerror(EISDIR));
    return false;
  }
  // A device or a pipe may never end: only regular files are viewed.
  if (!S_ISREG(st.st_mode)) {
    Report(path, "not a regular file (a device, pipe or socket is not viewed)");
    return false;
  }
  if (id) *id = PlxInputId{st.st_dev, st.st_ino, true};
  return true;
}

PlxOutput::~PlxOutput() { Abandon(); }

void PlxOutput::Abandon() {
  if (fd_ > 2) ::close(fd_);
  fd_ = -1;
  if (relay_ > 2) ::close(relay_);
  relay_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  PlxUntrackTemp(tempSlot_);
  tempSlot_ = -1;
}

bool PlxOutput::MakeTemp(const std::string& dir) {
  std::string temp = dir + "/.plxXXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back(0);
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    Report(path_, std::strerror(errno));
    return false;
  }
  temp_ = name.data();
  tempSlot_ = PlxTrackTemp(temp_.c_str());
  return true;
}

bool PlxOutput::Open(const std::string& path, const std::vector<PlxInputId>& inputs, bool byPath) {
  Abandon();
  path_ = path == "-" ? "" : path;
  failed_ = false;
  error_ = 0;
  if (path_.empty() && !byPath) {
    fd_ = 1;
    return true;
  }
  struct stat st;
  final_ = path_;
  mode_ = NewFileMode();
  if (path_.empty()) {
    relay_ = 1;
  } else if (::stat(path_.c_str(), &st) == 0) {
    for (const PlxInputId& in : inputs)
      if (in.known && in.dev == st.st_dev && in.ino == st.st_ino) {
        Report(path_, "is the input file; it is not overwritten");
        return false;
      }
    if (S_ISDIR(st.st_mode)) {
      Report(path_, std::strerror(EISDIR));
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      // A device or a pipe is written as it stands: it cannot be replaced, nor should it be.
      int fd = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) {
        Report(path_, std::strerror(errno));
        return false;
      }
      if (!byPath) {
        fd_ = fd;
        return true;
      }
      relay_ = fd;
    } else {
      mode_ = st.st_mode & 07777;
      struct stat lst;
      if (::lstat(path_.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        // The file a link names is replaced, not the link.
        char resolved[PATH_MAX];
        if (::realpath(path_.c_str(), resolved)) final_ = resolved;
      }
    }
  }
  // A writer that takes a path writes a stream (standard output, a device) through a private
  // file, copied there once whole: its failures are then ours to see, with their causes.
  if (relay_ >= 0) {
    const char* dir = std::getenv("TMPDIR");
    if (!MakeTemp(dir && *dir ? dir : "/tmp")) return false;
  } else if (!MakeTemp(DirectoryOf(final_))) {
    return false;
  }
  if (byPath) {
    ::close(fd_);
    fd_ = -1;
  }
  return true;
}

bool PlxOutput::Write(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0 && fd_ >= 0 && !failed_) {
    ssize_t n = ::write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      error_ = errno;
      break;
    }
    p += n;
    size -= size_t(n);
  }
  if (fd_ < 0 && !failed_) failed_ = true, error_ = EBADF;
  return !failed_;
}

void PlxOutput::Failed(const char* what, int err) {
  if (err) std::fprintf(stderr, "plxview: %s: %s could not be written: %s\n", Shown().c_str(), what, std::strerror(err));
  else std::fprintf(stderr, "plxview: %s: %s could not be written\n", Shown().c_str(), what);
  Abandon();
}

bool PlxOutput::Relay(int* err) {
  int in = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    *err = errno;
    return false;
  }
  fd_ = relay_;
  relay_ = -1;
  std::vector<char> buf(1 << 16);
  ssize_t n;
  while ((n = ::read(in, buf.data(), buf.size())) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = errno;
      break;
    }
    if (!Write(buf.data(), size_t(n))) break;
  }
  ::close(in);
  if (failed_) *err = error_;
  if (*err) return false;
  if (fd_ > 2 && ::close(fd_) != 0) *err = errno;
  fd_ = -1;
  return *err == 0;
}

bool PlxOutput::Commit(bool whole) {
  if (!whole && !failed_) {
    Abandon();
    return false;
  }
  bool ok = !failed_;
  int err = failed_ ? error_ : 0;
  if (fd_ > 2) {
    if (!temp_.empty() && ::fchmod(fd_, mode_) != 0 && ok) ok = false, err = errno;
    if (::close(fd_) != 0 && ok) ok = false, err = errno;
  }
  fd_ = -1;
  const bool relayed = relay_ >= 0;
  if (ok && relayed) ok = Relay(&err);
  if (ok && !temp_.empty()) {
    const bool placed = relayed ? ::unlink(temp_.c_str()) == 0
                                       : ::chmod(temp_.c_str(), mode_) == 0 && ::rename(temp_.c_str(), final_.c_str()) == 0;
    if (!placed) {
      ok = false, err = errno;
    } else {
      temp_.clear();
      PlxUntrackTemp(tempSlot_);
      tempSlot_ = -1;
    }
  }
  if (!ok) {
    std::fprintf(stderr, "plxview: %s: write failed: %s\n", Shown().c_str(), std::strerror(err));
    Abandon();
  }
  return ok;
}

std::string PlxOutputIn(const std::string& dir, const std::string& input, const char* ext) {
  size_t slash = input.find_last_of('/');
  std::string base = slash == std::string::npos ? input : input.substr(slash + 1);
  std::string d = dir;
  if (!d.empty() && d.back() != '/') d += '/';
  return d + base + ext;
}

bool PlxIsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<PlxInputId> PlxInputIds(const std::vector<std::string>& files) {
  std::vector<PlxInputId> ids;
  for (const std::string& f : files) {
    struct stat st;
    if (::stat(f.c_str(), &st) == 0) ids.push_back(PlxInputId{st.st_dev, st.st_ino, true});
  }
  return ids;
}

bool PlxMakeDirectory(const std::string& path, bool* made) {
  if (made) *made = false;
  if (PlxIsDirectory(path)) return true;
  // Missing parents first, as mkdir -p makes them.
  const size_t slash = path.find_last_of('/', path.find_last_not_of('/'));
  if (slash != std::string::npos && slash > 0 && !PlxIsDirectory(path.substr(0, slash)) &&
      !PlxMakeDirectory(path.substr(0, slash), nullptr))
    return false;
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    Report(path, std::strerror(errno));
    return false;
  }
  if (!PlxIsDirectory(path)) {
    Report(path, "is not a directory");
    return false;
  }
  if (made) *made = true;
  return true;
}

int PlxOutputsFor(const std::vector<std::string>& files, const std::string& out, const char* ext,
                  std::vector<std::string>* outs) {
  outs->clear();
  if (files.size() <= 1) {
    const bool intoDir = files.size() == 1 && !out.empty() && PlxIsDirectory(out);
    outs->push_back(intoDir ? PlxOutputIn(out, files[0], ext) : out);
    return 0;
  }
  if (!out.empty()) {
    struct stat st;
    if (::stat(out.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
      std::fprintf(stderr, "plxview: %s: with several files, -o names a directory\n", out.c_str());
      return 1;
    }
    if (!PlxMakeDirectory(out, nullptr)) return 2;
  }
  for (const std::string& f : files) {
    std::string o = out.empty() ? "" : PlxOutputIn(out, f, ext);
    // Two inputs of one name would write one output twice: the second would replace the first.
    if (!o.empty() && std::find(outs->begin(), outs->end(), o) != outs->end()) {
      std::fprintf(stderr, "plxview: %s: two inputs have this output; give them in separate runs\n", o.c_str());
      return 1;
    }
    outs->push_back(o);
  }
  return 0;
}
