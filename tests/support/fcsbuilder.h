// First Choice spreadsheet byte builder for the sheet readers' tests and fuzz seeds: the
// 512-byte header, column descriptors and titles, row titles, the column records of 16-row
// groups and the text pool, each opened by its marker.
//
//   FcsFile f(3, 20);                          // columns 0 to 3, rows 0 to 20
//   f.ColumnTitle(1, {"Unit", "cost"}).RowTitle(2, {"May"});
//   f.Number(1, 1, 2.5).Text(2, 17, "pooled");
//   std::string path = f.WriteFile(dir, "TEST.FCS");
//
// Cells take a column (1 or more) and a row (1 or more).
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bytebuilder.h"

class FcsFile {
 public:
  // wide: 14-byte cell entries (version byte 7) with date and time flags.
  FcsFile(uint16_t lastColumn, uint16_t lastRow, bool wide = false)
      : lastColumn_(lastColumn), lastRow_(lastRow), wide_(wide) {}
  FcsFile& ColumnTitle(uint16_t column, std::vector<std::string> parts) {
    columnTitles_[column] = std::move(parts);
    return *this;
  }
  FcsFile& RowTitle(uint16_t row, std::vector<std::string> parts) {
    rowTitles_[row] = std::move(parts);
    return *this;
  }
  FcsFile& Width(uint16_t column, uint8_t width) {
    widths_[column] = width;
    return *this;
  }
  // flags: 0x02 percent, 0x04 thousands, 0x08 currency (0x10 is added); dt: the 14-byte
  // entries' date (0x08) and time (0x80) byte.
  FcsFile& Number(uint16_t column, uint16_t row, double v, uint8_t flags = 0, uint8_t decimals = 2,
                  uint8_t dt = 0) {
    Entry e;
    e.flags = static_cast<uint8_t>(flags | 0x10);
    e.decimals = decimals;
    e.dt = dt;
    std::memcpy(e.value, &v, 8);
    cells_[{column, row}] = e;
    return *this;
  }
  // A text in the pool; marked: the entry says so with extra data and a 0xF8 0x7F value.
  FcsFile& Text(uint16_t column, uint16_t row, const std::string& text, bool marked = false) {
    Entry e;
    if (marked) {
      e.flags = 0x90;
      e.value[6] = 0xF8;
      e.value[7] = 0x7F;
    }
    cells_[{column, row}] = e;
    pool_[{row, column}] = text;
    return *this;
  }
  FcsFile& Raw(uint16_t column, uint16_t row, uint8_t flags, const uint8_t value[8]) {
    Entry e;
    e.flags = flags;
    std::memcpy(e.value, value, 8);
    cells_[{column, row}] = e;
    return *this;
  }

  std::string Bytes() const {
    uint16_t lastDescriptor = lastColumn_, lastRowTitle = lastRow_;
    std::map<uint16_t, std::map<int, std::vector<std::pair<uint16_t, Entry>>>> groups;  // column, group
    for (auto& [at, e] : cells_) groups[at.first][(at.second - 1) / 16].push_back({at.second, e});
    uint16_t g = 0;
    for (auto& [c, gs] : groups) g = static_cast<uint16_t>(g + gs.rbegin()->first + 1);
    ByteBuilder b;
    b.Repeat(0, 8).Bytes({0x0C, 0x4A, 0x45, 0x44}).Repeat(0, 10);
    b.Le16(g).Le16(lastDescriptor).Le16(lastRowTitle).Le16(static_cast<uint16_t>(pool_.size() - 1));
    b.Le16(wide_ ? 7 : 0).PadTo(292).Le16(lastColumn_).Le16(lastRow_).U8(9).PadTo(512);
    b.Bytes({0, 0xFA});
    ByteBuilder texts;
    for (uint16_t c = 0; c <= lastDescriptor; ++c) {
      std::string t = Title(columnTitles_, c);
      auto w = widths_.find(c);
      b.U8(w == widths_.end() ? 9 : w->second).U8(0).Le16(uint16_t(t.size())).Repeat(0, 6);
      texts.Str(t);
    }
    b.Bytes({2, 0xFA}).Append(texts).Bytes({1, 0xFA});
    ByteBuilder rowTexts;
    for (uint16_t r = 0; r <= lastRowTitle; ++r) {
      std::string t = Title(rowTitles_, r);
      b.Le16(0).Le16(uint16_t(t.size())).Le16(0);
      rowTexts.Str(t);
    }
    b.Bytes({2, 0xFA}).Append(rowTexts);
    for (auto& [c, gs] : groups) {
      int count = gs.rbegin()->first + 1;
      b.Bytes({3, 0xFA}).Le16(c).Le16(uint16_t(count));
      for (int k = 0; k < count; ++k) {
        b.Repeat(0, 10);
        Entry slots[16];
        auto it = gs.find(k);
        if (it != gs.end())
          for (auto& [r, e] : it->second) slots[(r - 1) % 16] = e;
        int extras = 0;
        for (const Entry& e : slots) {
          b.U8(e.flags).U8(e.decimals);
          if (wide_) b.U8(e.dt).U8(0);
          b.Le16(0).Bytes(e.value, 8);
          extras += (e.flags & 0x80) ? 1 : 0;
        }
        for (int i = 0; i < extras; ++i) b.U8(1).U8(0).U8(0).Le16(2).Le16(0xAB).Le16(0).U8(0);
      }
    }
    if (!pool_.empty()) {
      b.Bytes({5, 0xFA});
      ByteBuilder poolTexts;
      for (auto& [at, t] : pool_) {
        b.Le16(at.second).Le16(at.first).Le16(uint16_t(t.size() + 1)).Le16(0);
        poolTexts.U8(uint8_t(t.size())).Str(t);
      }
      b.Bytes({6, 0xFA}).Append(poolTexts);
    }
    return b.String();
  }
  std::string WriteFile(const std::string& dir, const std::string& name) const {
    return ByteBuilder().Str(Bytes()).WriteFile(dir, name);
  }

 private:
  struct Entry {
    uint8_t flags = 0, decimals = 0, dt = 0;
    uint8_t value[8] = {};
  };
  // byte total, byte part count, the parts each with its length byte; none: empty.
  static std::string Title(const std::map<uint16_t, std::vector<std::string>>& titles, uint16_t at) {
    auto it = titles.find(at);
    if (it == titles.end()) return "";
    ByteBuilder t;
    size_t total = 2;
    for (auto& part : it->second) total += 1 + part.size();
    t.U8(uint8_t(total)).U8(uint8_t(it->second.size()));
    for (auto& part : it->second) t.U8(uint8_t(part.size())).Str(part);
    return t.String();
  }
  uint16_t lastColumn_, lastRow_;
  bool wide_;
  std::map<uint16_t, std::vector<std::string>> columnTitles_, rowTitles_;
  std::map<uint16_t, uint8_t> widths_;
  std::map<std::pair<uint16_t, uint16_t>, Entry> cells_;         // column, row
  std::map<std::pair<uint16_t, uint16_t>, std::string> pool_;    // row, column
};
