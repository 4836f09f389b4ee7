// JustWrite builder for the reader's tests and fuzz seeds.
//
//   JwFile f;
//   f.Style(1, JwFile::StyleData{}).Text("Hello\r", {});
//   std::string path = f.WriteFile(dir, "TEST.JW");
//
// Header (little-endian): 0 "FFFFIIII"; 8 version (0 to 8); 9-11 zero; 18 the root block's id;
// 294 (version 1 on) the font-table block's id, 298 the number of fonts, 302 the default font,
// 303 a word, 0: the blocks start at 305 (version 0: at 173).
// Blocks, chained: 5A FE F0 0D; next block's position (32 bits, 0 ends); id (32 bits); flags
// (0x8000 has data); sequence number; length after decompression (32 bits); the data, where
// 0xEE 0x00 is one 0xEE and 0xEE, a count in 7-bit groups (lowest first, 0x80 more follow), a
// byte is a run.
// Root (id 1): page width, 0, default tab interval, 0, left margin, 0, right margin distance
// (words); at 54 the style id (3) and at 58 the directory id (4).
// Style blocks (id 3, sequence = style number): flags (alignment in bits 0-1), left indent,
// first-line offset, right indent (words), space before and after (60 twips), line spacing (120
// twips), the number of stops (bytes), a word per stop (kind bits 0-1, leader 2-3, position / 8
// in bits 4-15). Font table (id 2): 40 bytes a font, the pitch and family at 4, the name at 9.
// Directory (id 4, sequence 1): 0, text table offset, text blocks, format table offset, format
// blocks; 10-byte entries: the sequence number (format entries: then 0 and the record count).
// Text and format blocks have the directory's id; format records are code, count (characters
// that follow), parameter (16 bits). The format stream starts with (0, 0xAA, 0), (21, 0, 0) and
// a style record (code 0x40) whose count is the first characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bytebuilder.h"

class JwFile {
 public:
  struct StyleData {
    uint16_t align = 0;
    int16_t left = 0, first = 0, right = 0;
    uint8_t before = 0, after = 0, spacing = 2;
    std::vector<uint16_t> tabs;
  };
  struct Rec {
    uint8_t code, count;
    int16_t param;
  };

  static uint16_t Tab(int kind, int leader, int twips) { return uint16_t(kind | leader << 2 | (twips / 8) << 4); }
  // Compressed data: runs of five or more bytes, 0xEE escaped.
  static std::string Compress(std::string_view data) {
    std::string out;
    for (size_t i = 0; i < data.size();) {
      size_t n = 1;
      while (i + n < data.size() && data[i + n] == data[i]) ++n;
      if (n >= 5) {
        out += '\xEE';
        for (size_t c = n; ; c >>= 7) {
          out += char((c & 0x7F) | (c >= 0x80 ? 0x80 : 0));
          if (c < 0x80) break;
        }
        out += data[i];
        i += n;
      } else {
        out += data[i] == '\xEE' ? std::string("\xEE\x00", 2) : std::string(1, data[i]);
        ++i;
      }
    }
    return out;
  }

  JwFile& Version(uint8_t v) { version_ = v; return *this; }
  JwFile& TabInterval(int16_t t) { tabInterval_ = t; return *this; }
  JwFile& Font(std::string_view name, uint8_t family) { fonts_.push_back({std::string(name), family}); return *this; }
  JwFile& Style(uint16_t number, const StyleData& s) { styles_.push_back({number, s}); return *this; }
  // The text and its format records after the three leading ones; firstCount characters come
  // before the first of them, under style firstStyle.
  JwFile& Text(std::string_view text, const std::vector<Rec>& records, uint8_t firstCount = 0, int16_t firstStyle = 1) {
    text_ = std::string(text);
    records_ = {{0, 0xAA, 0}, {21, 0, 0}, {0x40, firstCount, firstStyle}};
    records_.insert(records_.end(), records.begin(), records.end());
    return *this;
  }
  // The text split over n blocks and the records over m.
  JwFile& Split(size_t n, size_t m) { textBlocks_ = n, formatBlocks_ = m; return *this; }
  // The block at chain index from points back to the block at index to.
  JwFile& Loop(size_t from, size_t to) { loop_ = {from, to}; return *this; }

  std::string String() { return Build().String(); }
  std::string WriteFile(const std::string& dir, const std::string& name) { return Build().WriteFile(dir, name); }

 private:
  struct Block {
    uint32_t id;
    uint16_t seq;
    std::string data;
  };

  static std::string Le16(int v) { return std::string(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); }
  static std::string Le32(uint32_t v) { return Le16(int(v & 0xFFFF)) + Le16(int(v >> 16)); }

  ByteBuilder Build() {
    std::vector<Block> blocks;
    std::string root = Le16(12240) + Le16(0) + Le16(tabInterval_) + Le16(0) + Le16(1440) + Le16(0) + Le16(1440);
    root.resize(50, '\0');
    root += Le32(0) + Le32(3) + Le32(4);
    blocks.push_back({1, 1, root});
    if (!fonts_.empty()) {
      std::string t;
      for (const auto& f : fonts_) {
        std::string e = Le16(0) + Le16(0) + Le16(f.family) + std::string(3, '\0') + f.name;
        e.resize(40, '\0');
        t += e;
      }
      blocks.push_back({2, 1, t});
    }
    for (const auto& [number, s] : styles_) {
      std::string d = (version_ >= 7 ? Le16(0) : "") + Le16(s.align) + Le16(s.left) + Le16(s.first) + Le16(s.right);
      d += std::string(1, char(s.before)) + char(s.after) + char(s.spacing) + char(s.tabs.size());
      for (uint16_t t : s.tabs) d += Le16(t);
      blocks.push_back({3, number, d});
    }
    size_t nt = std::max<size_t>(1, textBlocks_), nf = std::max<size_t>(1, formatBlocks_);
    std::string dir = Le16(0) + Le16(10) + Le16(int(nt)) + Le16(int(10 + 10 * nt)) + Le16(int(nf));
    for (size_t i = 0; i < nt; ++i) dir += Le16(int(2 + i)) + std::string(8, '\0');
    size_t per = (records_.size() + nf - 1) / nf;
    for (size_t i = 0; i < nf; ++i) {
      size_t n = std::min(per, records_.size() - std::min(records_.size(), i * per));
      dir += Le16(int(2 + nt + i)) + Le16(0) + Le16(int(n)) + std::string(4, '\0');
    }
    blocks.push_back({4, 1, dir});
    size_t chunk = (text_.size() + nt - 1) / nt;
    for (size_t i = 0; i < nt; ++i) blocks.push_back({4, uint16_t(2 + i), text_.substr(std::min(text_.size(), i * chunk), chunk)});
    for (size_t i = 0; i < nf; ++i) {
      std::string d;
      for (size_t k = i * per; k < std::min(records_.size(), (i + 1) * per); ++k) {
        d += std::string(1, char(records_[k].code)) + char(records_[k].count) + Le16(records_[k].param);
      }
      blocks.push_back({4, uint16_t(2 + nt + i), d});
    }
    ByteBuilder out;
    out.Str("FFFFIIII").U8(version_).U8(0).U8(0).U8(0).At(18).Le32(1);
    size_t area = version_ == 0 ? 173 : 305;
    if (version_ > 0) out.At(294).Le32(fonts_.empty() ? 0 : 2).Le16(uint16_t(fonts_.size())).Le16(0).U8(0).Le16(0);
    out.Resize(area);
    std::vector<size_t> at;
    std::vector<std::string> packed;
    size_t pos = area;
    for (const auto& b : blocks) {
      packed.push_back(Compress(b.data));
      at.push_back(pos);
      pos += 20 + packed.back().size();
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
      uint32_t next = i + 1 < blocks.size() ? uint32_t(at[i + 1]) : 0;
      if (loop_.first == i + 1 && loop_.second < at.size()) next = uint32_t(at[loop_.second]);
      out.At(at[i]).U8(0x5A).U8(0xFE).U8(0xF0).U8(0x0D).Le32(next).Le32(blocks[i].id).Le16(0x8000).Le16(blocks[i].seq);
      out.Le32(uint32_t(blocks[i].data.size())).Str(packed[i]);
    }
    return out;
  }

  struct FontName {
    std::string name;
    uint8_t family;
  };
  uint8_t version_ = 2;
  int16_t tabInterval_ = 720;
  std::vector<FontName> fonts_;
  std::vector<std::pair<uint16_t, StyleData>> styles_;
  std::string text_;
  std::vector<Rec> records_;
  size_t textBlocks_ = 1, formatBlocks_ = 1;
  std::pair<size_t, size_t> loop_{0, 0};
};
