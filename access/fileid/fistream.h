// The byte source of identification: fileid's one stream record, read by the get-byte rule.
//
// Positions computed from file data can be anything (negative, beyond 2 GB, past the end). A
// seek to such a place, or one the system refuses, leaves nothing to read until the next good
// seek, so whatever reads there fails instead of reading from wherever the handle stood.
#pragma once

#include <cstdint>

#include <streamio.h>

class FiStream {
 public:
  explicit FiStream(VXBUFFER& vx) : vx_(vx) {}

  void Init(HFILE file) {
    VXINIT(&vx_, file);
    dead_ = false;
  }
  HFILE Handle() const { return vx_.handle; }

  // The next byte (0 to 255), or -1 at the end of the file.
  int Get() { return dead_ ? -1 : VxGetByte(&vx_); }

  void Seek(int64_t target) {
    // Patterns seek to offsets already in the buffer all the time: move inside it without the
    // system seek that only restores the handle's position, which nothing but the stream moved.
    if (target >= vx_.offset && target < int64_t{vx_.offset} + vx_.valid) {
      vx_.count = static_cast<int16_t>(vx_.offset + vx_.valid - target);
      vx_.next = vx_.buffer + (target - vx_.offset);
      dead_ = false;
      return;
    }
    dead_ = target < 0 || target > INT32_MAX || VXSEEK(&vx_, static_cast<LONG>(target), 0) != 0;
    if (dead_) deadAt_ = target;
  }
  // After block reads on the handle: puts the handle back where the stream expects it.
  void SyncHandle() { VXSEEK(&vx_, VXTELL(&vx_), 0); }
  // From the end of the file; before the start leaves nothing to read.
  void SeekEnd(int32_t delta) {
    dead_ = VXSEEK(&vx_, delta, 2) != 0;
    if (dead_) deadAt_ = -1;
  }
  int64_t Tell() { return dead_ ? deadAt_ : VXTELL(&vx_); }
  // The file length: the position after a seek to the end.
  int64_t Length() {
    SeekEnd(0);
    return Tell();
  }

  // Multi-byte values; -1 when the end of the file cuts them short.
  int32_t LeWord() {
    int lo = Get(), hi = Get();
    return (lo < 0 || hi < 0) ? -1 : lo | hi << 8;
  }
  int32_t BeWord() {
    int hi = Get(), lo = Get();
    return (lo < 0 || hi < 0) ? -1 : lo | hi << 8;
  }
  // Unsigned 32 bits in an int64; -1 when short.
  int64_t LeDword() {
    int64_t v = 0;
    for (int i = 0; i < 4; ++i) {
      int b = Get();
      if (b < 0) return -1;
      v |= static_cast<int64_t>(b) << (8 * i);
    }
    return v;
  }
  int64_t BeDword() {
    int64_t v = 0;
    for (int i = 0; i < 4; ++i) {
      int b = Get();
      if (b < 0) return -1;
      v = v << 8 | b;
    }
    return v;
  }
  int ByteAt(int64_t offset) {
    Seek(offset);
    return Get();
  }
  // Skips n bytes by reading them: false when the file ends among them.
  bool Skip(int64_t n) {
    for (int64_t i = 0; i < n; ++i)
      if (Get() < 0) return false;
    return true;
  }

 private:
  VXBUFFER& vx_;
  bool dead_ = false;
  int64_t deadAt_ = 0;
};
