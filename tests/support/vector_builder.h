// Builds a run of vector items as the chunker stores them: id, length, data; End() adds the end
// mark. VectorItems().Record(SOVO_LINE, SOVLINE{{0, 0}, {10, 10}}).End().bytes().
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <vector.h>

class VectorItems {
 public:
  // An item with raw data; length defaults to the data's size (a wrong one makes a bad item).
  VectorItems& Item(WORD id, const void* data, size_t size, int length = -1) {
    Word(id);
    Word(static_cast<WORD>(length < 0 ? size : static_cast<size_t>(length)));
    const BYTE* p = static_cast<const BYTE*>(data);
    b_.insert(b_.end(), p, p + size);
    return *this;
  }
  VectorItems& Empty(WORD id) { return Item(id, nullptr, 0); }
  // A fixed record, then optional tail bytes (text, transform entries, points).
  template <class T>
  VectorItems& Record(WORD id, const T& rec, std::string_view tail = {}) {
    std::vector<BYTE> d(sizeof(T) + tail.size());
    memcpy(d.data(), &rec, sizeof(T));
    if (!tail.empty()) memcpy(d.data() + sizeof(T), tail.data(), tail.size());
    return Item(id, d.data(), d.size());
  }
  VectorItems& Value(WORD id, WORD v) { return Record(id, v); }
  VectorItems& Color(WORD id, COLORREF c) { return Record(id, c); }
  // A record with a counted tail of entries.
  template <class T, class E>
  VectorItems& Counted(WORD id, const T& head, const std::vector<E>& entries) {
    return Record(id, head, std::string_view(reinterpret_cast<const char*>(entries.data()),
                                             entries.size() * sizeof(E)));
  }
  VectorItems& End() { Word(CH_VECTOREND); return *this; }
  const std::vector<BYTE>& bytes() const { return b_; }
  // The items as script-reader lines ("vattr ID HEX" or "vobject ID HEX", one per item), up to
  // the end mark.
  std::string Script() const {
    std::string out;
    char buf[8];
    for (size_t i = 0; i + 4 <= b_.size();) {
      const WORD id = static_cast<WORD>(b_[i] | b_[i + 1] << 8);
      const size_t length = static_cast<size_t>(b_[i + 2] | b_[i + 3] << 8);
      if (id == CH_VECTOREND || i + 4 + length > b_.size()) break;
      out += (id >= SOVA_FIRST && id <= SOVA_LAST ? "vattr " : "vobject ") + std::to_string(id);
      if (length) out += ' ';
      for (size_t k = 0; k < length; ++k) {
        snprintf(buf, sizeof buf, "%02x", b_[i + 4 + k]);
        out += buf;
      }
      out += '\n';
      i += 4 + length;
    }
    return out;
  }

 private:
  void Word(WORD v) {
    b_.push_back(static_cast<BYTE>(v));
    b_.push_back(static_cast<BYTE>(v >> 8));
  }
  std::vector<BYTE> b_;
};
