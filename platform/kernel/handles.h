// A table of 16-bit handles for one kind of object (internal to the layer).
//
// 0 is never a handle. Values are handed out from a cursor that walks the whole range, so a freed
// value comes back only after the table has cycled: a stale handle is caught, not aliased.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "plx/wintypes.h"

namespace plx {

template <typename T>
class HandleTable {
 public:
  // Values first..last inclusive (first >= 1).
  explicit HandleTable(WORD first = 1, WORD last = 0xFFFF) : first_(first), last_(last), next_(first) {}

  // Stores obj and answers its handle, or 0 when every value is in use.
  WORD Add(std::unique_ptr<T> obj) {
    const unsigned span = unsigned(last_) - first_ + 1;
    if (count_ >= span) return 0;
    for (unsigned tries = 0; tries < span; ++tries) {
      WORD h = next_;
      next_ = (next_ == last_) ? first_ : WORD(next_ + 1);
      size_t i = size_t(h) - first_;
      if (i >= slots_.size()) slots_.resize(i + 1);
      if (!slots_[i]) {
        slots_[i] = std::move(obj);
        ++count_;
        return h;
      }
    }
    return 0;
  }

  T* Get(WORD h) const {
    if (h < first_ || h > last_) return nullptr;
    size_t i = size_t(h) - first_;
    return i < slots_.size() ? slots_[i].get() : nullptr;
  }

  // Removes and answers the object (null when h is not a live handle).
  std::unique_ptr<T> Remove(WORD h) {
    if (!Get(h)) return nullptr;
    --count_;
    return std::move(slots_[size_t(h) - first_]);
  }

  unsigned Count() const { return count_; }

  template <typename F>
  void ForEach(F&& f) const {
    for (size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i]) f(WORD(first_ + i), *slots_[i]);
  }

 private:
  WORD first_, last_, next_;
  unsigned count_ = 0;
  std::vector<std::unique_ptr<T>> slots_;
};

}  // namespace plx
