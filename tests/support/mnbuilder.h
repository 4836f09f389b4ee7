// MultiMate Note builder for the reader's tests and fuzz seeds.
//
//   NoteFile f;
//   f.Page(NoteFile::FormatLine('1', "----\xAF----") + NoteFile::Cells("Hello\xAE"));
//   std::string path = f.WriteFile(dir, "TEST.NTE");
//
// Layout (16-bit words little-endian):
//   0 version: 256 (data base 3588) or 130 (data base 1824); 2 the number of directory entries;
//   4 the directory, 14 bytes an entry: 0 type (99 the format record, 1 a page), 2 number (456
//   for the format record, the page number for a page), 4 four bytes not read, 8 offset, 10 block
//   (the data lies at offset + 256 * block + base), 11 a byte not read, 12 the page's length.
// Data: cells of two bytes, a character or code and its mode byte (0x02 clear: underline;
// 0x20 line drawing). A format line is 0xB3 and its mode byte, a spacing code cell, ruler cells
// (0xAF a tab stop) and a closing 0xAE cell; the format record is one such line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bytebuilder.h"

class NoteFile {
 public:
  static std::string Cells(std::string_view chars, uint8_t mode = 0x03) {
    std::string out;
    for (char c : chars) out += std::string(1, c) + char(mode);
    return out;
  }
  static std::string FormatLine(char spacing, std::string_view ruler) {
    return std::string("\xB3\x03", 2) + Cells(std::string(1, spacing) + std::string(ruler) + "\xAE");
  }

  NoteFile() : format_(FormatLine('1', "-----\xAF-----\xAF----------")) {}
  // The older layout: version 130, data from 1824.
  NoteFile& Old() { old_ = true; return *this; }
  NoteFile& Format(std::string_view line) { format_ = std::string(line); return *this; }
  // A page; number 0 gives the next page number.
  NoteFile& Page(std::string_view cells, uint16_t number = 0) {
    pages_.push_back({std::string(cells), number ? number : uint16_t(pages_.size() + 1)});
    return *this;
  }
  // Ignored directory entries (type 0) ahead of the pages' ones.
  NoteFile& Filler(size_t n) { filler_ = n; return *this; }
  // Places the data so that its offset word is 0x8000 or more.
  NoteFile& HighOffsets() { high_ = true; return *this; }

  std::string String() { return Build().String(); }
  std::string WriteFile(const std::string& dir, const std::string& name) { return Build().WriteFile(dir, name); }

 private:
  struct PageText {
    std::string cells;
    uint16_t number;
  };

  ByteBuilder Build() {
    ByteBuilder out;
    uint32_t base = old_ ? 1824 : 3588;
    size_t n = pages_.size() + 1 + filler_;
    out.Le16(old_ ? 130 : 256).Le16(uint16_t(n));
    uint32_t at = high_ ? 0x8000 : 0;
    // The 16-bit offset and the block byte: offset + 256 * block.
    auto place = [&](size_t i, uint16_t type, uint16_t number, uint32_t rel, const std::string& data) {
      uint32_t block = rel > 0xFFFF ? (rel - 0xFFFF + 255) / 256 : 0;
      uint16_t offset = uint16_t(rel - 256 * block);
      out.At(4 + 14 * i).Le16(type).Le16(number).Le32(0).Le16(offset).U8(uint8_t(block)).U8(0).Le16(uint16_t(data.size()));
      out.At(base + rel).Str(data);
    };
    place(0, 99, 456, at, format_);
    at += uint32_t(format_.size());
    for (size_t i = 0; i < pages_.size(); ++i) {
      place(i + 1 + filler_, 1, pages_[i].number, at, pages_[i].cells);
      at += uint32_t(pages_[i].cells.size());
    }
    out.At(out.Size());
    return out;
  }

  bool old_ = false, high_ = false;
  size_t filler_ = 0;
  std::string format_;
  std::vector<PageText> pages_;
};
