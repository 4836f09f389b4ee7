// What the fuzz targets that build structured input share: the input read as bytes and words
// (0 past its end), and the path of the file each run writes its input to.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tempfiles.h"

class FuzzBytes {
 public:
  FuzzBytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool more() const { return at_ < n_; }
  unsigned Byte() { return at_ < n_ ? d_[at_++] : 0; }
  unsigned Word() { return Byte() | Byte() << 8; }
  int16_t Signed() { return int16_t(Word()); }
  int32_t Long() { return int32_t(Word() | uint32_t(Word()) << 16); }
  // n bytes as hexadecimal digits.
  std::string Hex(unsigned n) {
    static const char digits[] = "0123456789abcdef";
    std::string h;
    for (unsigned i = 0; i < n; i++) {
      unsigned b = Byte();
      h += digits[b >> 4];
      h += digits[b & 15];
    }
    return h;
  }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t at_ = 0;
};

// A file named `name` in a directory of the process's own, made on first use.
inline const std::string& FuzzInputPath(const char* name) {
  static const std::string path = [name] {
    std::string dir = MakeTempDirForRun();
    if (dir.empty()) std::abort();
    return dir + "/" + name;
  }();
  return path;
}
