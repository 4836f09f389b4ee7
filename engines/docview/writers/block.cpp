// The output block a writer fills: a movable global block that grows by steps, with the
// allocation ceiling the tests use to reach its out-of-memory paths.
#include <cstdio>
#include <cstring>

#include "frame.h"

namespace wr {

namespace {
DWORD g_ceiling = 0;
bool Allowed(DWORD bytes) { return g_ceiling == 0 || bytes <= g_ceiling; }
}  // namespace

void SetAllocCeiling(DWORD bytes) { g_ceiling = bytes; }

bool Out::Open(DWORD first, DWORD step, DWORD margin, bool zero) {
  step_ = step;
  margin_ = margin;
  zero_ = zero;
  if (!Allowed(first)) return false;
  h_ = GlobalAlloc(GMEM_MOVEABLE | (zero ? GMEM_ZEROINIT : 0), first);
  if (!h_) return false;
  p_ = static_cast<BYTE*>(GlobalLock(h_));
  if (!p_) {
    GlobalFree(h_);
    h_ = 0;
    return false;
  }
  size_ = first;
  return true;
}

// Hands the bytes before the hold to the sink and moves the rest down: true when any went.
bool Out::Flush() {
  DWORD n = pos_;
  if (hold_ != kNoHold) n = hold_ > flushed_ ? (hold_ - flushed_ < pos_ ? hold_ - flushed_ : pos_) : 0;
  if (n == 0) return false;
  if (!sink_->Write(p_, n)) {
    failed_ = sinkFailed_ = true;
    return false;
  }
  memmove(p_, p_ + n, pos_ - n);
  pos_ -= n;
  flushed_ += n;
  if (zero_) memset(p_ + pos_, 0, n);
  return true;
}

bool Out::Grow() {
  if (failed_) return false;
  if (sink_ && size_ >= flushAt_ && Flush()) {
    if (pos_ + margin_ <= size_) return true;
  }
  if (failed_) return false;
  DWORD want = size_ + step_;
  GlobalUnlock(h_);
  p_ = nullptr;
  HGLOBAL n = Allowed(want) ? GlobalReAlloc(h_, want, GMEM_MOVEABLE | (zero_ ? GMEM_ZEROINIT : 0)) : 0;
  if (!n) {
    failed_ = true;
    return false;
  }
  h_ = n;
  p_ = static_cast<BYTE*>(GlobalLock(h_));
  if (!p_) {
    failed_ = true;
    return false;
  }
  size_ = want;
  return true;
}

void Out::BeforeStep() {
  if (!failed_ && pos_ + margin_ > size_) Grow();
}

bool Out::Ensure(DWORD n) {
  while (!failed_ && pos_ + n > size_) Grow();
  return !failed_;
}

void Out::Put(const void* s, size_t n) {
  if (!Ensure(DWORD(n))) return;
  memcpy(p_ + pos_, s, n);
  pos_ += DWORD(n);
}

void Out::PutNonZero(const BYTE* s, DWORD n) {
  while (n && !failed_) {
    // Bytes that pass the grow-before-a-step rule as the block stands go in one loop.
    DWORD k = pos_ + margin_ <= size_ ? size_ - margin_ - pos_ + 1 : 0;
    if (k > size_ - pos_) k = size_ - pos_;
    if (k > n) k = n;
    if (k == 0) {
      BeforeStep();
      if (failed_) return;
      if (*s) Ch(*s);
      ++s, --n;
      continue;
    }
    // Zero bytes are rare: copy the runs between them.
    BYTE* d = p_ + pos_;
    const BYTE* const end = s + k;
    while (s < end) {
      const BYTE* z = static_cast<const BYTE*>(memchr(s, 0, size_t(end - s)));
      const size_t run = size_t((z ? z : end) - s);
      memcpy(d, s, run);
      d += run;
      s += run + (z ? 1 : 0);
    }
    pos_ = DWORD(d - p_);
    n -= k;
  }
}

void Out::PutMapped(const BYTE* s, DWORD n, const ByteMap& map) {
  while (n && !failed_) {
    // A step that must grow first goes the common way.
    if (pos_ + margin_ > size_ || margin_ < 4) {
      BeforeStep();
      if (failed_) return;
      Put(map.text[*s], map.length[*s]);
      ++s, --n;
      continue;
    }
    // Steps that pass the grow-before-a-step rule as the block stands: each writes at most
    // four bytes, which the margin leaves room for.
    BYTE* d = p_ + pos_;
    BYTE* const last = p_ + size_ - margin_;
    do {
      const BYTE c = *s++;
      memcpy(d, map.text[c], 4);
      d += map.length[c];
      --n;
    } while (n && d <= last);
    pos_ = DWORD(d - p_);
  }
}

void Out::Str(const char* s) { Put(s, strlen(s)); }

void Out::Num(long v) {
  char buf[24];
  int n = snprintf(buf, sizeof buf, "%ld", v);
  Put(buf, size_t(n));
}

void Out::Cut(DWORD from, DWORD to) {
  if (from < flushed_) return;  // held back from the sink, so never the case
  from -= flushed_, to -= flushed_;
  if (failed_ || !p_ || from >= to || to > pos_) return;
  memmove(p_ + from, p_ + to, pos_ - to);
  pos_ -= to - from;
  memset(p_ + pos_, 0, to - from);
}

HGLOBAL Out::Release() {
  HGLOBAL h = h_;
  if (h) GlobalUnlock(h);
  h_ = 0;
  p_ = nullptr;
  return h;
}

void Out::Free() {
  if (!h_) return;
  if (p_) GlobalUnlock(h_);
  GlobalFree(h_);
  h_ = 0;
  p_ = nullptr;
}

}  // namespace wr
