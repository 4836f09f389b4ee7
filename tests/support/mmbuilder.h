// MultiMate 4.0 block-file builder for the reader's tests and fuzz seeds.
//
//   MmFile f;
//   f.Page(MmFile::Format("1", "[----\xAF----]") + "Hello\xAE");
//   std::string path = f.WriteFile(dir, "TEST.DOC");
//
// Layout: block n lies at n * 512. Block 0 is the header:
//   440 pitch code (1-9), 467 font code, 480 decimal tab character,
//   508 page count (16 bits), 511 the version mark 4.
// Block 1 is the first page-table block: 254 16-bit first blocks from offset 512, then at 1020
// the next page-table block (0xFFFF none; further ones chain by their word at 508) and at 1022
// the first map block.
// Map blocks: 255 16-bit successors each (map block k covers blocks 255k to 255k + 254), the word
// at 510 chaining the next map block (0xFFFF ends). A successor of 0 or 1 ends the page.
// Text blocks: a 2-byte header and 510 bytes of text; a page's text runs through its blocks and
// the rest of its last block is 0 (the page-end code). The first page's text starts with two
// bytes, the mode code 0xFF 0x03 (no underline): its format line's 0xB3 lies at offset 4 of
// the block. A page starts with a format line:
// 0xB3, the spacing code, ruler bytes ('[' left margin, 0xAF tab stop, ']' right margin, a digit
// after it giving newspaper columns, the bytes to the closing 0xAE the gap), 0xAE.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bytebuilder.h"

class MmFile {
 public:
  static constexpr size_t kText = 510;

  static std::string Format(std::string_view spacing, std::string_view ruler) {
    return "\xB3" + std::string(spacing) + std::string(ruler) + "\xAE";
  }

  MmFile& Pitch(uint8_t code) { pitch_ = code; return *this; }
  MmFile& Font(char code) { font_ = uint8_t(code); return *this; }
  MmFile& Decimal(char c) { decimal_ = uint8_t(c); return *this; }
  // A page; its text fills as many blocks as it needs.
  MmFile& Page(std::string_view text) {
    pages_.push_back((pages_.empty() ? std::string("\xFF\x03") : std::string()) + std::string(text));
    return *this;
  }
  // The page count the header gives (default: the pages added).
  MmFile& PageCount(uint16_t n) { pageCount_ = n; return *this; }
  // Replaces a successor in the map after layout (block numbers as FirstBlock gives them).
  MmFile& Successor(uint16_t block, uint16_t next) { successors_[block] = next; return *this; }
  // The first block of page i, known once the layout is made.
  uint16_t FirstBlock(size_t page) { Layout(); return first_[page]; }

  std::string String() { return Build().String(); }
  std::string WriteFile(const std::string& dir, const std::string& name) { return Build().WriteFile(dir, name); }

 private:
  void Layout() {
    if (!first_.empty()) return;
    size_t textBlocks = 0;
    for (const auto& p : pages_) textBlocks += std::max<size_t>(1, (p.size() + kText - 1) / kText);
    maps_ = 1;
    while ((2 + maps_ + textBlocks + 254) / 255 > maps_) ++maps_;
    uint16_t b = uint16_t(2 + maps_);
    for (const auto& p : pages_) {
      size_t n = std::max<size_t>(1, (p.size() + kText - 1) / kText);
      first_.push_back(b);
      for (size_t i = 0; i < n; ++i, ++b) next_[b] = i + 1 < n ? uint16_t(b + 1) : uint16_t(1);
    }
    blocks_ = b;
  }

  ByteBuilder Build() {
    Layout();
    ByteBuilder out;
    out.Resize(size_t(blocks_) * 512);
    out.At(440).U8(pitch_).At(467).U8(font_).At(480).U8(decimal_);
    out.PatchLe16(508, pageCount_ >= 0 ? uint16_t(pageCount_) : uint16_t(pages_.size()));
    for (size_t i = 0; i < first_.size() && i < 254; ++i) out.PatchLe16(512 + 2 * i, first_[i]);
    out.At(511).U8(4);
    out.PatchLe16(1020, 0xFFFF).PatchLe16(1022, 2);
    auto successors = next_;
    for (const auto& [block, next] : successors_) successors[block] = next;
    for (size_t k = 0; k < maps_; ++k) {
      size_t at = (2 + k) * 512;
      for (const auto& [block, next] : successors) {
        if (block / 255 == k) out.PatchLe16(at + 2 * (block % 255), next);
      }
      out.PatchLe16(at + 510, k + 1 < maps_ ? uint16_t(3 + k) : uint16_t(0xFFFF));
    }
    for (size_t i = 0; i < pages_.size(); ++i) {
      const std::string& p = pages_[i];
      for (size_t off = 0, b = first_[i]; off < std::max<size_t>(p.size(), 1); off += kText, ++b) {
        std::string part = p.substr(std::min(off, p.size()), kText);
        out.At(b * 512 + 2).Str(part);
      }
    }
    out.At(out.Size());
    return out;
  }

  uint8_t pitch_ = 5, font_ = 'A', decimal_ = '.';
  int pageCount_ = -1;
  std::vector<std::string> pages_;
  std::vector<uint16_t> first_;
  std::map<uint16_t, uint16_t> next_, successors_;
  size_t maps_ = 0;
  uint16_t blocks_ = 0;
};
