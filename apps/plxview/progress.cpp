/*
 * Draws a one-line bar on standard error by comparing the offset of the reader's descriptor with
 * the size of its file. The constructor fixes the name and the time of the first drawing; each
 * Step that falls due asks Share for the position and redraws in place. The destructor blanks the
 * line if one was drawn.
 */
#include "progress.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <filterblock.h>
#include <viewwin.h>

namespace {

constexpr auto kShowAfter = std::chrono::milliseconds(200);  // short reads show nothing
constexpr auto kRedraw = std::chrono::milliseconds(100);
constexpr int kWidth = 30;    // cells of the bar
constexpr size_t kName = 32;  // bytes of the name shown

}  // namespace

PlxProgress::PlxProgress(HWND view, const std::string& name)
    : view_(view), name_(name), tty_(isatty(2) == 1), start_(std::chrono::steady_clock::now()), next_(start_ + kShowAfter) {
  const size_t slash = name_.find_last_of('/');
  if (slash != std::string::npos) name_ = name_.substr(slash + 1);
  if (name_.size() > kName) name_ = name_.substr(0, kName - 3) + "...";
}

PlxProgress::~PlxProgress() {
  if (shown_) std::fprintf(stderr, "\r%*s\r", int(kName + kWidth + 24), "");
}

int PlxProgress::Share() const {
  HGLOBAL filter = HGLOBAL(LOWORD(SendMessage(view_, PLXVW_GETHANDLES, 0, 0)));
  auto* fb = filter ? static_cast<const PLXFILTERBLOCK*>(GlobalLock(filter)) : nullptr;
  if (!fb) return -1;
  int share = -1;
  // The handle is the descriptor the reader reads through: its offset is how far it is.
  struct stat st;
  if (fb->fileOpen && fb->hFile >= 0 && ::fstat(fb->hFile, &st) == 0 && st.st_size > 0) {
    const off_t at = ::lseek(fb->hFile, 0, SEEK_CUR);
    // Offset 300 in a file of 1200 bytes gives 250; an offset past the end is held at 1000.
    if (at >= 0) share = int(std::min<long long>(1000, (long long)at * 1000 / st.st_size));
  }
  GlobalUnlock(filter);
  return share;
}

void PlxProgress::Step() {
  if (!tty_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < next_) return;
  next_ = now + kRedraw;
  // Share's -1 loses to the starting 0, so filled cannot go negative before its cast to size_t. A
  // share of 250 fills 7 of 30 cells and shows 25%.
  share_ = std::max(share_, Share());
  const int filled = share_ * kWidth / 1000;
  std::fprintf(stderr, "\rplxview: reading %s [%s%s] %3d%%", name_.c_str(), std::string(size_t(filled), '#').c_str(),
               std::string(size_t(kWidth - filled), '-').c_str(), share_ / 10);
  std::fflush(stderr);
  shown_ = true;
}
