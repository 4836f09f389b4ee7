// Read-ahead for handles opened for reading only (see readahead.h).
//
// Between calls a descriptor that reads ahead stands at base + len, the end of what it has
// buffered; the caller's position is base + at.
#include "kernel/readahead.h"

#include <windows.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace plx {

namespace {

// The first refill after a read that followed on from the one before; each further one doubles.
constexpr size_t kFirstWindow = 4096;
constexpr size_t kMaxWindow = 64 * 1024;

struct ReadAhead {
  int64_t base = 0;  // file offset of data[0]
  size_t len = 0;    // bytes buffered
  size_t at = 0;     // the caller's next byte, 0 to len
  size_t window = 0; // the next refill; 0 after an open or a seek: read only what is asked
  std::unique_ptr<char[]> data;
};

// By descriptor. Never destroyed: a handle may be closed from another library's static
// destructor at exit.
std::vector<std::unique_ptr<ReadAhead>>& Handles() {
  static auto* handles = new std::vector<std::unique_ptr<ReadAhead>>;
  return *handles;
}

ReadAhead* Find(int fd) {
  auto& h = Handles();
  return fd >= 0 && size_t(fd) < h.size() ? h[size_t(fd)].get() : nullptr;
}

// Up to n bytes, fewer only at the end of the file; -1 on an error.
ssize_t ReadFully(int fd, char* p, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t got = ::read(fd, p + done, n - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += size_t(got);
  }
  return ssize_t(done);
}

// After a failed read the descriptor may stand anywhere: the caller's position is where it is.
void Resync(int fd, ReadAhead& ra) {
  off_t now = ::lseek(fd, 0, SEEK_CUR);
  if (now >= 0) ra.base = now;
  ra.len = ra.at = 0;
  ra.window = 0;
}

}  // namespace

void ReadAheadOpened(int fd) {
  if (fd < 0 || fd > 0xFFFF) return;
  struct stat st;
  off_t pos = ::lseek(fd, 0, SEEK_CUR);
  // Only files: a pipe or a device gives its bytes once, and a caller must see them as they come.
  if (pos < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  auto& h = Handles();
  if (h.size() <= size_t(fd)) h.resize(size_t(fd) + 1);
  auto ra = std::make_unique<ReadAhead>();
  ra->base = pos;
  h[size_t(fd)] = std::move(ra);
}

void ReadAheadClosed(int fd) {
  auto& h = Handles();
  if (fd >= 0 && size_t(fd) < h.size()) h[size_t(fd)].reset();
}

void ReadAheadStop(int fd) {
  ReadAhead* ra = Find(fd);
  if (!ra) return;
  if (ra->at != ra->len) ::lseek(fd, off_t(ra->base + int64_t(ra->at)), SEEK_SET);
  ReadAheadClosed(fd);
}

bool ReadAheadRead(int fd, void* buffer, LONG bytes, LONG* result) {
  ReadAhead* ra = Find(fd);
  if (!ra) return false;
  char* out = static_cast<char*>(buffer);
  size_t want = size_t(bytes), done = 0;
  if (size_t have = ra->len - ra->at) {
    done = have < want ? have : want;
    std::memcpy(out, ra->data.get() + ra->at, done);
    ra->at += done;
  }
  if (done < want) {
    // The buffer is used up: the rest follows from base + len, where the descriptor stands.
    int64_t pos = ra->base + int64_t(ra->len);
    size_t need = want - done;
    if (ra->window == 0 || need >= ra->window) {
      // Not (yet) reading on from one call to the next, or a large read: straight into place.
      ssize_t got = ReadFully(fd, out + done, need);
      if (got < 0) {
        Resync(fd, *ra);
        *result = HFILE_ERROR;
        return true;
      }
      done += size_t(got);
      ra->base = pos + got;
      ra->len = ra->at = 0;
    } else {
      if (!ra->data) ra->data = std::make_unique<char[]>(kMaxWindow);
      ssize_t got = ReadFully(fd, ra->data.get(), ra->window);
      if (got < 0) {
        Resync(fd, *ra);
        *result = HFILE_ERROR;
        return true;
      }
      ra->base = pos;
      ra->len = size_t(got);
      size_t k = ra->len < need ? ra->len : need;
      std::memcpy(out + done, ra->data.get(), k);
      ra->at = k;
      done += k;
    }
    ra->window = ra->window == 0 ? kFirstWindow : ra->window * 2 > kMaxWindow ? kMaxWindow : ra->window * 2;
  }
  *result = LONG(done);
  return true;
}

bool ReadAheadSeek(int fd, LONG offset, int origin, LONG* result) {
  ReadAhead* ra = Find(fd);
  if (!ra) return false;
  int64_t end = ra->base + int64_t(ra->len);
  int64_t target;
  if (origin == 2) {
    // Only the system knows where the file ends; the descriptor goes back to the buffer's end
    // when the target lies inside it.
    off_t at = ::lseek(fd, offset, SEEK_END);
    if (at < 0) {
      *result = HFILE_ERROR;
      return true;
    }
    target = at;
    if (ra->len && target >= ra->base && target <= end && ::lseek(fd, off_t(end), SEEK_SET) >= 0) {
      ra->at = size_t(target - ra->base);
    } else {
      ra->base = target;
      ra->len = ra->at = 0;
      ra->window = 0;
    }
  } else {
    target = (origin == 1 ? ra->base + int64_t(ra->at) : 0) + int64_t(offset);
    if (target < 0) {
      *result = HFILE_ERROR;
      return true;
    }
    if (target >= ra->base && target <= end) {
      // Inside what is buffered (a tell, or a short hop): no system call.
      ra->at = size_t(target - ra->base);
    } else {
      off_t at = ::lseek(fd, off_t(target), SEEK_SET);
      if (at < 0) {
        *result = HFILE_ERROR;
        return true;
      }
      ra->base = at;
      ra->len = ra->at = 0;
      ra->window = 0;
    }
  }
  *result = target > 0x7FFFFFFF ? HFILE_ERROR : LONG(target);
  return true;
}

}  // namespace plx
