#include "signals.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"

namespace {

// Only what a handler may touch: fixed buffers, and a flag per slot written last when a path is
// filled in and first when it is given up.
constexpr int kSlots = 16;
constexpr size_t kPathBytes = 4096;
char g_paths[kSlots][kPathBytes];
volatile std::sig_atomic_t g_used[kSlots];

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// The run's own temporary directory ($TMPDIR for everything the run and the view's libraries
// make: position stores, copies of embedded graphics, the printer's file), emptied and removed
// however the run ends.
char g_tempDir[kPathBytes];
int g_tempFd = -1;

// Async-signal-safe: the entries are read with the raw system call, not readdir.
void EmptyTempDir() {
  if (g_tempFd < 0) return;
  alignas(8) static char buf[8192];
  for (;;) {
    ::lseek(g_tempFd, 0, SEEK_SET);
    long n = ::syscall(SYS_getdents64, g_tempFd, buf, sizeof buf);
    if (n <= 0) break;
    bool removed = false;
    for (long at = 0; at < n;) {
      struct Entry {
        unsigned long long ino;
        long long off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
      };
      const Entry* e = reinterpret_cast<const Entry*>(buf + at);
      if (std::strcmp(e->name, ".") != 0 && std::strcmp(e->name, "..") != 0 && ::unlinkat(g_tempFd, e->name, 0) == 0)
        removed = true;
      at += e->reclen;
    }
    if (!removed) break;
  }
  ::rmdir(g_tempDir);
}

void RemoveTempDir() {
  EmptyTempDir();
  if (g_tempFd >= 0) ::close(g_tempFd);
  g_tempFd = -1;
}

void MakeTempDir() {
  const char* t = std::getenv("TMPDIR");
  std::string base = t && *t ? t : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string templ = base + "/plxview.XXXXXX";
  if (templ.size() >= kPathBytes) return;
  std::memcpy(g_tempDir, templ.c_str(), templ.size() + 1);
  if (!::mkdtemp(g_tempDir)) return;
  g_tempFd = ::open(g_tempDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (g_tempFd < 0 || ::setenv("TMPDIR", g_tempDir, 1) != 0) {
    ::rmdir(g_tempDir);
    if (g_tempFd >= 0) ::close(g_tempFd);
    g_tempFd = -1;
    return;
  }
  std::atexit(RemoveTempDir);
}

void Say(const char* s) {
  ssize_t ignored = ::write(2, s, std::strlen(s));
  (void)ignored;
}

void OnSignal(int sig) {
  for (int i = 0; i < kSlots; ++i)
    if (g_used[i] && ::unlink(g_paths[i]) != 0) ::rmdir(g_paths[i]);  // a folder the run made, if still empty
  EmptyTempDir();
  // A reader that stops reading (plxview text F | head) is no news: the run ends quietly.
  if (sig != SIGPIPE) {
    const char* name = sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : sig == SIGHUP ? "SIGHUP" : "SIGQUIT";
    Say("\nplxview: stopped by ");
    Say(name);
    Say("; no partial output is left\n");
  }
  ::_exit(kExitSignalBase + sig);
}

}  // namespace

void PlxHandleSignals() {
  MakeTempDir();
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // One handler at a time: a second signal waits until the first has cleaned up and exited.
  for (int s : kSignals) sigaddset(&sa.sa_mask, s);
  for (int s : kSignals) {
    // A run under nohup keeps hang-ups ignored, and one whose closed pipes were ignored gets
    // EPIPE from its writes. (A shell without job control ignores SIGINT and SIGQUIT for its
    // background jobs; a run there still stops cleanly on them when sent.)
    struct sigaction old {};
    if ((s == SIGHUP || s == SIGPIPE) && sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(s, &sa, nullptr);
  }
  std::signal(SIGXFSZ, SIG_IGN);
}

int PlxTrackTemp(const char* path) {
  if (!path || std::strlen(path) >= kPathBytes) return -1;
  for (int i = 0; i < kSlots; ++i)
    if (!g_used[i]) {
      std::memcpy(g_paths[i], path, std::strlen(path) + 1);
      g_used[i] = 1;
      return i;
    }
  return -1;
}

void PlxUntrackTemp(int slot) {
  if (slot >= 0 && slot < kSlots) g_used[slot] = 0;
}

PlxHoldSignals::PlxHoldSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kSignals) sigaddset(&set, s);
  sigprocmask(SIG_BLOCK, &set, &old_);
}

PlxHoldSignals::~PlxHoldSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
