// Samna builder for the reader's tests and fuzz seeds.
//
//   SamnaFile f;
//   f.Rulers({{1, 1}}, {{0, 70, "T10 N20"}}).Start().Line(1, "Hello\x11").End();
//   std::string path = f.WriteFile(dir, "TEST.SAM");
//
// Layout (words little-endian): 512-byte blocks. Directory d lies at d * 130048 (block 254d):
// 0 signature 0x531A (directory 0), 2 continuation (1: directory d + 1 follows), 4 a word (3),
// 6 253 block numbers (0: none). The blocks the directories list, in order, carry a stream of
// records: 0xF5, kind, length (word), data. Kinds: 0xFE the text starts after it; 3 rulers;
// 1 a line; 0xFF the end.
// Rulers: 60 bytes of ruler numbers for format numbers 1 to 60, 96 bytes not read, then per
// ruler a word d, 12 bytes not read and d - 6 pairs {letter, column} ('L' left margin, 'R' right
// margin, 'N' decimal stop, others left stops).
// Line: format number, 12 bytes not read, mode 0, then {character, attribute} pairs and two
// bytes (length / 2 - 8 pairs); or mode 1, a word n, n characters and {attribute, count} runs.
// Attributes: 0x01 hidden, 0x40 bold, 0x20 underline, 0x10 double underline, 0x08 superscript,
// 0x04 subscript. Characters: 0x11 hard return, 0x1A tab, 0xAF and 0xFA indents, 0xC4 a word
// broken at the line's end.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bytebuilder.h"

class SamnaFile {
 public:
  struct Ruler {
    uint8_t left, right;
    std::string stops;  // letter and column pairs, e.g. "T\x0A" "N\x14"
  };

  // map: {format number, ruler number}; rulers numbered from 1.
  SamnaFile& Rulers(const std::vector<std::pair<int, int>>& map, const std::vector<Ruler>& rulers) {
    std::string d(60, '\0');
    for (auto [format, ruler] : map) d[size_t(format - 1)] = char(ruler);
    d += std::string(96, '\0');
    for (const Ruler& r : rulers) {
      std::string pairs = std::string("L") + char(r.left) + "R" + char(r.right) + r.stops;
      uint16_t n = uint16_t(6 + pairs.size() / 2);
      d += std::string(1, char(n & 0xFF)) + char(n >> 8) + std::string(12, '\0') + pairs;
    }
    d += std::string(4, '\0');
    return Record(3, d);
  }
  SamnaFile& Start() { return Record(0xFE, ""); }
  // A line of characters each with its attribute byte (attrs shorter than text: 0 for the rest).
  SamnaFile& Line(int format, std::string_view text, std::string_view attrs = "") {
    std::string d = std::string(1, char(format)) + std::string(12, '\0') + std::string(1, '\0');
    for (size_t i = 0; i < text.size(); ++i) d += std::string(1, text[i]) + (i < attrs.size() ? attrs[i] : '\0');
    d += std::string(2, '\0');
    return Record(1, d);
  }
  // A line with attribute runs: {attribute, count}.
  SamnaFile& RunLine(int format, std::string_view text, const std::vector<std::pair<uint8_t, uint8_t>>& runs) {
    std::string d = std::string(1, char(format)) + std::string(12, '\0') + "\x01";
    d += std::string(1, char(text.size() & 0xFF)) + char(text.size() >> 8) + std::string(text);
    for (auto [a, n] : runs) d += std::string(1, char(a)) + char(n);
    return Record(1, d);
  }
  SamnaFile& Record(uint8_t kind, std::string_view data) {
    stream_ += std::string("\xF5", 1) + char(kind) + char(data.size() & 0xFF) + char(data.size() >> 8) + std::string(data);
    return *this;
  }
  SamnaFile& End() { return Record(0xFF, ""); }
  // At most n blocks in each directory (the others of its entries name none).
  SamnaFile& PerDirectory(size_t n) { perDirectory_ = n; return *this; }
  // The blocks in the file in reverse order of the stream (the directories still list them in
  // stream order).
  SamnaFile& Reversed() { reversed_ = true; return *this; }

  std::string String() { return Build().String(); }
  std::string WriteFile(const std::string& dir, const std::string& name) { return Build().WriteFile(dir, name); }

 private:
  ByteBuilder Build() {
    size_t blocks = std::max<size_t>(1, (stream_.size() + 511) / 512);
    size_t per = std::min<size_t>(perDirectory_, 253);
    size_t dirs = (blocks + per - 1) / per;
    // Block numbers: directory d occupies block 254d; its listed blocks follow it.
    std::vector<size_t> place;  // file block of stream block i
    for (size_t i = 0; i < blocks; ++i) {
      size_t d = i / per, k = i % per;
      size_t m = std::min(per, blocks - d * per);
      size_t j = reversed_ ? m - 1 - k : k;
      place.push_back(254 * d + 1 + j);
    }
    ByteBuilder out;
    out.Resize((*std::max_element(place.begin(), place.end()) + 1) * 512);
    for (size_t d = 0; d < dirs; ++d) {
      size_t at = 254 * d * 512;
      out.PatchLe16(at, d == 0 ? 0x531A : 0).PatchLe16(at + 2, d + 1 < dirs ? 1 : 0).PatchLe16(at + 4, 3);
      for (size_t k = 0; k < per && d * per + k < blocks; ++k) out.PatchLe16(at + 6 + 2 * k, uint16_t(place[d * per + k]));
    }
    for (size_t i = 0; i < blocks; ++i) out.At(place[i] * 512).Str(stream_.substr(std::min(i * 512, stream_.size()), 512));
    out.At(out.Size());
    return out;
  }

  std::string stream_;
  size_t perDirectory_ = 253;
  bool reversed_ = false;
};
