// Q&A Write byte builder for the reader's tests, fuzz seeds and benchmarks.
//
//   QaDoc doc;
//   doc.Line("Hello \xFF\x01").Line("Second paragraph\xFF\x01");
//   std::string path = doc.WriteFile(dir, "TEST.QA");
//
// Layout: "TBWP" and a 0 at offset 0 (the reader checks the "WP" at 2); X (32 bits) at 27 and
// Y (32 bits) at 31; the line table at 38, an 11-byte entry per line: 2 bytes unused, left
// indent (signed byte, columns from the left margin), right indent (signed byte, from the right margin), text length (16 bits), text offset
// less 38 (32 bits), flags (0x01 bold, 0x02 underline, 0x08 superscript, 0x10 subscript, 0x20
// italic, 0x40 strike-out: the attributes at the line's start). The texts follow the table. The
// settings lie at X + Y: page width, left margin and right margin distance (16 bits each) at
// +4, the scale (in thousandths) at +26, the first line to read at +341 and the number of lines
// (32 bits) at +343. Here X is the end of the texts and Y is 0. Codes inside a text follow 0xFF:
// 0x01 paragraph end, 0x21 a b indents, 0x23 a b right indent, 0x25 v x spacing, 0x40 page,
// 0x41 centre, 0x42 right, 0x80 to 0x86 attributes on, 0x90 to 0x96 off, 0x88 to 0x8F fonts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bytebuilder.h"

class QaDoc {
 public:
  struct Line {
    std::string text;
    int8_t left = 0;
    int8_t right = 0;
    uint8_t flags = 0;
  };
  QaDoc& Line(std::string_view text, uint8_t flags = 0, int8_t left = 0, int8_t right = 0) {
    lines_.push_back({std::string(text), left, right, flags});
    return *this;
  }
  QaDoc& Margins(uint16_t width, uint16_t left, uint16_t rightDistance, uint16_t scale = 1000) {
    width_ = width, left_ = left, right_ = rightDistance, scale_ = scale;
    return *this;
  }
  QaDoc& FirstLine(uint16_t k) { first_ = k; return *this; }
  // Declares more (or fewer) lines than the table holds.
  QaDoc& Count(uint32_t n) { count_ = int64_t(n); return *this; }

  ByteBuilder Bytes() const {
    ByteBuilder b;
    b.Hex("0:54 42 57 50 00");
    size_t table = 38, texts = table + 11 * lines_.size();
    size_t at = texts;
    b.At(table);
    for (const auto& l : lines_) {
      b.Le16(0).U8(uint8_t(l.left)).U8(uint8_t(l.right)).Le16(uint16_t(l.text.size())).Le32(uint32_t(at - 38)).U8(l.flags);
      at += l.text.size();
    }
    for (const auto& l : lines_) b.Str(l.text);
    size_t x = b.Size();
    b.PatchLe32(27, uint32_t(x)).PatchLe32(31, 0);
    b.At(x + 4).Le16(width_).Le16(left_).Le16(right_);
    b.At(x + 26).Le16(scale_);
    b.At(x + 341).Le16(first_).Le32(uint32_t(count_ >= 0 ? count_ : int64_t(lines_.size())));
    return b;
  }
  std::string WriteFile(const std::string& dir, const std::string& name) const { return Bytes().WriteFile(dir, name); }

 private:
  std::vector<struct Line> lines_;
  uint16_t width_ = 85, left_ = 10, right_ = 10, scale_ = 1000, first_ = 0;
  int64_t count_ = -1;
};
