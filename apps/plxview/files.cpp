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

const std::string& PlxStartDir() {
  static const std::string dir = [] {
    std::vector<char> buf(PATH_MAX);
    while (!::getcwd(buf.data(), buf.size())) {
      if (errno != ERANGE) return std::string();
      buf.resize(buf.size() * 2);
    }
    return std::string(buf.data());
  }();
  return dir;
}

std::string PlxAbsolute(const std::string& path) {
  if (path.empty() || path[0] == '/' || PlxStartDir().empty()) return path;
  return PlxStartDir() + "/" + path;
}

bool PlxViewNameFor(const std::string& path, PlxViewName* out) {
  out->folder.clear();
  if (path == "-") {
    out->name = "/dev/stdin";  // a regular file (PlxCheckInput): the view opens it again from its start
    return true;
  }
  if (path.size() < PLXVW_PATHSIZE) {
    out->name = path;
    return true;
  }
  // The view names a file in 144 bytes: a longer path is reached from the file's own folder,
  // where the view also finds what the document links to beside it.
  const std::string full = PlxAbsolute(path);
  const size_t slash = full.find_last_of('/');
  out->folder = slash == 0 ? "/" : full.substr(0, slash);
  out->name = full.substr(slash + 1);
  if (out->name.size() >= PLXVW_PATHSIZE) {
    std::fprintf(stderr, "plxview: %s: the file name is %zu bytes long; the view names a file in %d bytes (%d and the ending zero)\n",
                 path.c_str(), out->name.size(), PLXVW_PATHSIZE, PLXVW_PATHSIZE - 1);
    return false;
  }
  return true;
}

bool PlxEnterFolder(const PlxViewName& name) {
  static bool away = false;  // the run works in a document's folder
  const std::string& start = PlxStartDir();  // known before the first move
  if (name.folder.empty() && !away) return true;
  const std::string& dir = name.folder.empty() ? start : name.folder;
  if (dir.empty() || ::chdir(dir.c_str()) == 0) {
    away = !name.folder.empty();
    return true;
  }
  Report(dir, std::strerror(errno));
  return false;
}

bool PlxCheckInput(const std::string& path, PlxInputId* id) {
  PlxViewName name;
  if (!PlxViewNameFor(path, &name)) return false;
  struct stat st;
  if (path == "-") {
    // Standard input is viewed only when it is a file the view can open again and seek in.
    if (::fstat(0, &st) != 0 || !S_ISREG(st.st_mode)) {
      Report(path, "standard input is not a regular file: a pipe or a terminal cannot be viewed (give the file, or '< FILE')");
      return false;
    }
    if (id) *id = PlxInputId{st.st_dev, st.st_ino, true};
    return true;
  }
  // Non-blocking, so that opening a pipe nobody writes to does not wait.
  int fd = ::open(PlxAbsolute(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    Report(path, std::strerror(errno));
    return false;
  }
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
  PlxHoldSignals hold;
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
  // Named from the start directory, also while the run works in a document's folder.
  final_ = PlxAbsolute(path_);
  mode_ = NewFileMode();
  if (path_.empty()) {
    relay_ = 1;
  } else if (::stat(final_.c_str(), &st) == 0) {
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
      int fd = ::open(final_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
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
      if (::lstat(final_.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        // The file a link names is replaced, not the link.
        char resolved[PATH_MAX];
        if (::realpath(final_.c_str(), resolved)) final_ = resolved;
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
  std::string base = input == "-" ? "stdin" : slash == std::string::npos ? input : input.substr(slash + 1);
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
    if (f == "-" ? ::fstat(0, &st) == 0 : ::stat(PlxAbsolute(f).c_str(), &st) == 0)
      ids.push_back(PlxInputId{st.st_dev, st.st_ino, true});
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
  if (out == "-") {
    // Standard output takes one document, or the texts of several one after another.
    if (files.size() > 1 && std::strcmp(ext, ".txt") != 0) {
      std::fprintf(stderr, "plxview: -o -: standard output takes one file's %s; give a directory for several\n", ext + 1);
      return 1;
    }
    outs->assign(files.empty() ? 1 : files.size(), "");
    return 0;
  }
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
