// MultiMate 3.6 and Advantage II block-file builder for the reader's tests and fuzz seeds.
//
//   Mm36File f;
//   f.Page(MmFile::Format("1", "[----\xAF----]") + "Hello\xAE");
//   std::string path = f.WriteFile(dir, "TEST.DOC");
//
// Layout: block n lies at n * 512. Block 0 is the header:
//   420 0 for 3.6, nonzero for Advantage II; 440 pitch code (1-9), 441 0;
//   467 font code (0 for 3.6, a capital for Advantage II); 468-471, 499, 500 and 511 are 0;
//   480 decimal tab character; 508 page count (16 bits; its low byte neither 0 nor 255).
// Block 1: the page table, 256 bytes at 512 (entry i the first block of page i + 1, 0 ends the
// list), and the block map, 256 bytes at 768 (entry b the successor of block b; 0 or 1 ends the
// page; entry 255 must not be 255).
// Text blocks from block 2: a 2-byte header and 510 bytes of text; the rest of a page's last
// block is 0 (the page-end code). The first page starts with the mode code 0xFF 0x03 and a
// format line (its 0xB3 at offset 4 of the block).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bytebuilder.h"

class Mm36File {
 public:
  static constexpr size_t kText = 510;

  // Advantage II marks its header at 420 and names its font by a capital.
  Mm36File& Advantage() { advantage_ = true; return *this; }
  Mm36File& Pitch(uint8_t code) { pitch_ = code; return *this; }
  Mm36File& Page(std::string_view text) {
    pages_.push_back((pages_.empty() ? std::string("\xFF\x03") : std::string()) + std::string(text));
    return *this;
  }
  Mm36File& PageCount(uint16_t n) { pageCount_ = n; return *this; }
  // Replaces a successor in the map after layout (block numbers as FirstBlock gives them).
  Mm36File& Successor(uint8_t block, uint8_t next) { successors_[block] = next; return *this; }
  uint8_t FirstBlock(size_t page) { Layout(); return first_[page]; }

  std::string String() { return Build().String(); }
  std::string WriteFile(const std::string& dir, const std::string& name) { return Build().WriteFile(dir, name); }

 private:
  void Layout() {
    if (!first_.empty()) return;
    unsigned b = 2;
    for (const auto& p : pages_) {
      size_t n = std::max<size_t>(1, (p.size() + kText - 1) / kText);
      first_.push_back(uint8_t(b));
      for (size_t i = 0; i < n && b < 255; ++i, ++b) next_[uint8_t(b)] = i + 1 < n ? uint8_t(b + 1) : uint8_t(1);
    }
    blocks_ = b;
  }

  ByteBuilder Build() {
    Layout();
    ByteBuilder out;
    out.Resize(size_t(blocks_) * 512);
    out.At(420).U8(advantage_ ? 1 : 0).At(440).U8(pitch_).At(467).U8(advantage_ ? 'A' : 0).At(480).U8('.');
    out.PatchLe16(508, pageCount_ >= 0 ? uint16_t(pageCount_) : uint16_t(pages_.size()));
    for (size_t i = 0; i < first_.size(); ++i) out.At(512 + i).U8(first_[i]);
    auto successors = next_;
    for (const auto& [block, next] : successors_) successors[block] = next;
    for (const auto& [block, next] : successors) out.At(768 + block).U8(next);
    for (size_t i = 0; i < pages_.size(); ++i) {
      const std::string& p = pages_[i];
      for (size_t off = 0, b = first_[i]; off < std::max<size_t>(p.size(), 1); off += kText, ++b) {
        out.At(b * 512 + 2).Str(p.substr(std::min(off, p.size()), kText));
      }
    }
    out.At(out.Size());
    return out;
  }

  bool advantage_ = false;
  uint8_t pitch_ = 5;
  int pageCount_ = -1;
  std::vector<std::string> pages_;
  std::vector<uint8_t> first_;
  std::map<uint8_t, uint8_t> next_, successors_;
  unsigned blocks_ = 0;
};
