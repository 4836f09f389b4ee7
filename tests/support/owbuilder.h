// OfficeWriter byte builder for the reader's tests and fuzz seeds.
//
//   OwFile f;
//   f.Header("Page %").Footer("End").Body(OwFile::Format('2', {4, 10}, 60) + "Text\x11");
//
// The file is 512-byte blocks. Block 0 begins with the version ("5.0") and is not read; reading
// starts at block 1. The text of block 1 (the header) and block 2 (the footer) each end with a
// block end 0xDE, after which reading goes on at the next block; the body starts at block 3 and
// its block end ends the document. Codes: 0x11 paragraph end, 0x7F line end, 0xC1 page end,
// 0x10 tab, 0x1A indent, 0x13 / 0xFE / 0x18 / 0x19 bold / underline / superscript / subscript
// toggles, 0x9F and a digit a font, 0xB3 a format line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bytebuilder.h"

class OwFile {
 public:
  OwFile& Header(std::string_view text) { return Put(1, text); }
  OwFile& Footer(std::string_view text) { return Put(2, text); }
  // The body from block 3 on; it may run over several blocks.
  OwFile& Body(std::string_view text) { return Put(3, text); }
  // Raw bytes at an offset (a block end where a test wants one).
  OwFile& At(size_t offset, std::string_view bytes) {
    raw_.push_back({offset, std::string(bytes)});
    return *this;
  }
  // A format line after its 0xB3 code: the spacing byte, a 0x10 at each stop column (column c
  // is the line's byte c + 1) and the ending 0x11 at byte right - 1, so that the right margin is
  // column `right`.
  static std::string Format(char spacing, const std::vector<int>& stops, int right) {
    std::string line(size_t(right > 1 ? right - 1 : 1), '-');
    line[0] = spacing;
    for (int c : stops)
      if (c + 1 < int(line.size())) line[size_t(c)] = '\x10';
    line.back() = '\x11';
    return "\xB3" + line;
  }
  std::string String() const {
    ByteBuilder b;
    b.Str("5.0").Resize(512);
    for (int k = 1; k <= 3; ++k) {
      b.At(size_t(k) * 512).Str(blocks_[k]).U8(0xDE).Align(512);
    }
    for (const auto& r : raw_) b.At(r.first).Str(r.second);
    return b.String();
  }
  std::string WriteFile(const std::string& dir, const std::string& name) const {
    ByteBuilder b;
    b.Str(String());
    return b.WriteFile(dir, name);
  }

 private:
  OwFile& Put(int k, std::string_view text) {
    blocks_[k] = std::string(text);
    return *this;
  }
  std::string blocks_[4];
  std::vector<std::pair<size_t, std::string>> raw_;
};
