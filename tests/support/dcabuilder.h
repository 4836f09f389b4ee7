// DCA Revisable-Form-Text and DisplayWrite byte builders for the readers' tests and fuzz seeds.
//
//   DcaDoc doc;
//   doc.PageFormat(1440, 10800).TabFormat({{0, 10}, {4, 20}}).Text("\xC1\x40\xC2\x06");
//   std::string path = doc.WriteFile(dir, "TEST.RFT");
//
// Every structured field is a 5-byte introducer (big-endian length counting it, class, type,
// format byte) and its body. A text unit is class 0xE8 type 7; its body is EBCDIC text with
// one-byte controls and 0x2B controls: 0x2B, class, count (itself, the type and the
// parameters), type, count - 2 parameter bytes. A page-format field (0xE6 1) holds 2 unread
// bytes, then the record: font id, character width (height * 6), 5 unread, left and right
// margins, spacing base, multiplier, 5 unread, alignment. A tab-format field (0xE6 2) holds one
// unread byte, the units flag and {type, position} triples. The document ends with 0xE1 6.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bytebuilder.h"

class DcaDoc {
 public:
  DcaDoc() { Field(0xE1, 3, std::string("\x00\x00", 2)); }
  DcaDoc& Field(uint8_t cls, uint8_t type, std::string_view body, uint8_t format = 0) {
    b_.Be16(uint16_t(body.size() + 5)).U8(cls).U8(type).U8(format).Str(body);
    return *this;
  }
  DcaDoc& Text(std::string_view text) { return Field(0xE8, 7, text); }
  // A primary (0xE2 1) or alternate (0xE2 2) format group begins; its fields follow.
  DcaDoc& Group(uint8_t type) {
    b_.Be16(5).U8(0xE2).U8(type).U8(0);
    return *this;
  }
  static std::string Record(int16_t left, int16_t right, uint16_t font = 11, uint16_t height = 24,
                            uint16_t base = 240, uint8_t mult = 2, uint8_t align = 1) {
    ByteBuilder r;
    r.Be16(0).Be16(font).Be16(uint16_t(height * 6)).Repeat(0, 5).Be16(uint16_t(left)).Be16(uint16_t(right));
    r.Be16(base).U8(mult).Repeat(0, 5).U8(align);
    return r.String();
  }
  // DisplayWrite's record: no unread bytes before it, 4 before the alignment.
  static std::string DwRecord(int16_t left, int16_t right, uint16_t font = 11, uint16_t height = 24,
                              uint16_t base = 240, uint8_t mult = 2, uint8_t align = 1) {
    ByteBuilder r;
    r.Be16(font).Be16(uint16_t(height * 6)).Repeat(0, 5).Be16(uint16_t(left)).Be16(uint16_t(right));
    r.Be16(base).U8(mult).Repeat(0, 4).U8(align);
    return r.String();
  }
  DcaDoc& PageFormat(int16_t left, int16_t right, uint16_t font = 11, uint16_t height = 24,
                     uint8_t align = 1) {
    return Field(0xE6, 1, Record(left, right, font, height, 240, 2, align));
  }
  // Tab stops as {file tab type, position}; units 1 takes the positions as twips + 1, any
  // other flag as columns + 1.
  static std::string Triples(std::initializer_list<std::pair<uint8_t, uint16_t>> stops) {
    ByteBuilder t;
    for (const auto& s : stops) t.U8(s.first).Be16(s.second);
    return t.String();
  }
  DcaDoc& TabFormat(std::initializer_list<std::pair<uint8_t, uint16_t>> stops, uint8_t units = 0) {
    return Field(0xE6, 2, std::string(1, '\0') + char(units) + Triples(stops));
  }
  // A 0x2B control of the given class and type with its parameters.
  static std::string Control(uint8_t cls, uint8_t type, std::string_view params = {}) {
    return std::string("\x2B", 1) + char(cls) + char(params.size() + 2) + char(type) + std::string(params);
  }
  DcaDoc& End() { return Field(0xE1, 6, {}); }
  const ByteBuilder& Bytes() const { return b_; }
  std::string WriteFile(const std::string& dir, const std::string& name) const { return b_.WriteFile(dir, name); }

 private:
  ByteBuilder b_;
};

// A DisplayWrite block file holding a run of structured fields (DcaDoc's bytes) in text pieces.
//
//   DwFile f(doc.Bytes().String(), 4);
//   f.Pieces({100, 700}).PerIndex(1);     // two pieces, one index block each (a chain of two)
//
// Block n starts at n * 512. Block 0 is the first index block: an 83-byte document header (the
// identification bytes, version 3, 4 or 5), then the next index block (big-endian, 0xFFFF
// none), the entry count, 3 unread bytes and 7-byte entries {block, text length, 3 unread}.
// Further index blocks start with 6 unread bytes. A piece starts 2 bytes into its block and runs
// on through the following blocks, each of which gives its first 2 bytes to something else (here
// 0xC1 0xC1, letters, so that a reader taking them as text shows it).
class DwFile {
 public:
  explicit DwFile(std::string fields, int version = 3) : fields_(std::move(fields)), version_(version) {}
  // The fields cut into pieces of these lengths; the rest of them is one more piece.
  DwFile& Pieces(std::vector<size_t> lengths) {
    lengths_ = std::move(lengths);
    return *this;
  }
  // Entries listed per index block; more pieces make a chain of index blocks.
  DwFile& PerIndex(size_t n) {
    perIndex_ = n;
    return *this;
  }
  // The count byte of index block k says n whatever it lists.
  DwFile& DeclareCount(size_t k, uint8_t n) {
    declared_.push_back({k, n});
    return *this;
  }
  std::string String() const {
    std::vector<std::string> pieces;
    size_t at = 0;
    for (size_t n : lengths_) {
      pieces.push_back(fields_.substr(std::min(at, fields_.size()), n));
      at += n;
    }
    if (at < fields_.size() || pieces.empty()) pieces.push_back(fields_.substr(std::min(at, fields_.size())));
    size_t indexes = (pieces.size() + perIndex_ - 1) / perIndex_;
    // Index blocks first (one may run over several blocks), then the pieces.
    std::vector<size_t> indexAt;
    size_t block = 0;
    for (size_t k = 0; k < indexes; ++k) {
      indexAt.push_back(block);
      size_t entries = std::min(perIndex_, pieces.size() - k * perIndex_);
      block += ((k == 0 ? 83 : 6) + 6 + 7 * entries + 511) / 512;
    }
    std::vector<std::pair<size_t, size_t>> placed;  // block, length
    for (const std::string& p : pieces) {
      placed.push_back({block, p.size()});
      block += std::max<size_t>(1, (p.size() + 509) / 510);
    }
    ByteBuilder b;
    b.Resize(block * 512);
    for (size_t k = 0; k < indexes; ++k) {
      b.At(indexAt[k] * 512);
      if (k == 0) {
        b.Bytes({0x80, 0x00, 0x00, 0x09, 0x20, 0x00, 0x4F, 0x7B, 0x4A, 0x5D, uint8_t(version_ == 3 ? 0x02 : 0x18)});
        b.Repeat(0, 16).U8(version_ == 5 ? 1 : 0).Repeat(0, 83 - 28);
      } else {
        b.Repeat(0, 6);
      }
      size_t first = k * perIndex_, entries = std::min(perIndex_, pieces.size() - first);
      uint8_t count = uint8_t(entries);
      for (const auto& d : declared_)
        if (d.first == k) count = d.second;
      b.Be16(k + 1 < indexes ? uint16_t(indexAt[k + 1]) : uint16_t(0xFFFF)).U8(count).Repeat(0, 3);
      for (size_t e = first; e < first + entries; ++e) b.Be16(uint16_t(placed[e].first)).Be16(uint16_t(placed[e].second)).Repeat(0, 3);
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
      for (size_t o = 0, blk = placed[i].first; o < pieces[i].size() || o == 0; o += 510, ++blk) {
        b.At(blk * 512).U8(0xC1).U8(0xC1).Str(std::string_view(pieces[i]).substr(std::min(o, pieces[i].size()), 510));
        if (pieces[i].empty()) break;
      }
    }
    return b.String();
  }
  std::string WriteFile(const std::string& dir, const std::string& name) const {
    ByteBuilder b;
    b.Str(String());
    return b.WriteFile(dir, name);
  }

 private:
  std::string fields_;
  int version_;
  std::vector<size_t> lengths_;
  size_t perIndex_ = 60;
  std::vector<std::pair<size_t, uint8_t>> declared_;
};
