// Scoped locks of global and local memory blocks: the block stays locked for the guard's life
// and is unlocked on every way out, a bail-out included.
#pragma once

#include <cstddef>

#include "plx/kernel.h"

namespace plx {

template <typename T, typename H, void* (*Lock)(H), BOOL (*Unlock)(H), auto Size>
class BasicLocked {
 public:
  BasicLocked() = default;
  // Locks h (0 gives an empty guard). With minBytes, a block smaller than that is not locked,
  // so a guard that tests true always covers at least minBytes.
  explicit BasicLocked(H h, size_t minBytes = 0) { Reset(h, minBytes); }
  ~BasicLocked() { Release(); }
  BasicLocked(const BasicLocked&) = delete;
  BasicLocked& operator=(const BasicLocked&) = delete;
  BasicLocked(BasicLocked&& o) noexcept : h_(o.h_), p_(o.p_) {
    o.h_ = 0;
    o.p_ = nullptr;
  }
  BasicLocked& operator=(BasicLocked&& o) noexcept {
    if (this != &o) {
      Release();
      h_ = o.h_;
      p_ = o.p_;
      o.h_ = 0;
      o.p_ = nullptr;
    }
    return *this;
  }

  // Unlocks what is held and locks h instead.
  void Reset(H h = 0, size_t minBytes = 0) {
    Release();
    if (!h) return;
    void* p = Lock(h);
    if (!p) return;
    if (minBytes && Size(h) < minBytes) {
      Unlock(h);
      return;
    }
    h_ = h;
    p_ = static_cast<T*>(p);
  }
  // Unlocks now; the guard is empty afterwards.
  void Release() {
    if (p_) Unlock(h_);
    h_ = 0;
    p_ = nullptr;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  H handle() const { return h_; }
  // Bytes in the locked block (0 when empty).
  size_t bytes() const { return p_ ? static_cast<size_t>(Size(h_)) : 0; }

 private:
  H h_ = 0;
  T* p_ = nullptr;
};

}  // namespace plx

template <typename T = BYTE>
using GlobalLocked = plx::BasicLocked<T, HGLOBAL, GlobalLock, GlobalUnlock, GlobalSize>;
template <typename T = BYTE>
using LocalLocked = plx::BasicLocked<T, HLOCAL, LocalLock, LocalUnlock, LocalSize>;
