// 1-2-3 Release 3 and 4 byte builder for the sheet readers' tests and fuzz seeds: {uint16
// type, uint16 length, body} records after a 26-byte beginning record.
//
//   Wk3File w(2, 3, 10);                 // last sheet 2, last column 3, last row 10
//   w.Width(0, {{1, 14}}).Number(0, 0, 0, 3.5).Label(0, 1, 0, "Hi");
//   std::string path = w.WriteFile(dir, "TEST.WK3");   // the end record is added
//
// Numbers are written as 10-byte reals from a double; cells take (sheet, row, column).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "bytebuilder.h"
#include "record_file.h"

class Wk3File : public Le16RecordFile<Wk3File> {
 public:
  // version 0x1000 (Release 3) or 0x1002 (Release 4); flags bit 2: one default format.
  explicit Wk3File(uint8_t lastSheet = 0, uint8_t lastColumn = 0, uint16_t lastRow = 0,
                   uint16_t version = 0x1000, uint8_t charset = 1, uint8_t flags = 0) {
    Record(0, ByteBuilder()
                  .Le16(version)
                  .Repeat(0, 6)
                  .Le16(lastRow)
                  .U8(lastSheet)
                  .U8(lastColumn)
                  .Repeat(0, 4)
                  .U8(charset)
                  .U8(flags)
                  .Repeat(0, 8));
  }
  Wk3File& Password() { return Record(2, ByteBuilder().Le16(0)); }
  Wk3File& DefaultWidth(uint8_t sheet, uint8_t width) {
    return Record(6, ByteBuilder().U8(sheet).Repeat(0, 3).U8(width));
  }
  // Column widths of one sheet: (column, width) pairs.
  Wk3File& Width(uint8_t sheet, std::initializer_list<std::pair<uint8_t, uint8_t>> pairs) {
    ByteBuilder b;
    b.U8(sheet).Repeat(0, 3);
    for (auto& [c, w] : pairs) b.U8(c).U8(w);
    return Record(7, b);
  }
  // The extent of a sheet: highest column and highest row.
  Wk3File& Extent(uint8_t sheet, uint8_t column, uint16_t row) {
    return Record(31, ByteBuilder().U8(sheet).U8(column).U8(1).U8(0).Le16(0).Le16(row));
  }
  // A kind-0 row format: one {format, flags} entry per column; a repeat count n > 0 copies an
  // entry to the next n columns.
  struct Entry {
    uint8_t format;
    uint8_t repeat = 0;
  };
  Wk3File& RowFormat(uint8_t sheet, uint16_t row, std::initializer_list<Entry> entries) {
    ByteBuilder b;
    b.U8(sheet).U8(0).Le16(row);
    for (const Entry& e : entries) {
      b.U8(e.format & 0x7F).U8(uint8_t(((e.format & 0x80) ? 2 : 0) | 0xC0)).U8(0);
      if (e.repeat) b.U8(0x80).U8(e.repeat);
      else b.U8(0);
    }
    return Record(19, b);
  }
  // A kind-2 row format: this row takes the formats of (otherSheet, otherRow).
  Wk3File& RowShares(uint8_t sheet, uint16_t row, uint16_t otherSheet, uint16_t otherRow) {
    return Record(19, ByteBuilder().U8(sheet).U8(2).Le16(row).Le16(otherSheet).Le16(otherRow));
  }
  // A kind-1 row format: the default format byte of a sheet.
  Wk3File& SheetDefault(uint8_t sheet, uint8_t format) {
    return Record(19, ByteBuilder()
                          .U8(sheet)
                          .U8(1)
                          .Le16(0)
                          .U8(format & 0x7F)
                          .U8((format & 0x80) ? 2 : 0)
                          .Repeat(0, 6));
  }
  Wk3File& Blank(uint8_t sheet, uint16_t row, uint8_t column) { return Record(20, Head(sheet, row, column)); }
  Wk3File& Label(uint8_t sheet, uint16_t row, uint8_t column, const std::string& text, char prefix = '\'') {
    return Record(22, Head(sheet, row, column).U8(uint8_t(prefix)).CStr(text));
  }
  Wk3File& Number(uint8_t sheet, uint16_t row, uint8_t column, double v) {
    return Record(23, Head(sheet, row, column).Append(Real10(v)));
  }
  Wk3File& RawNumber(uint8_t sheet, uint16_t row, uint8_t column, const ByteBuilder& ten) {
    return Record(23, Head(sheet, row, column).Append(ten));
  }
  Wk3File& Small(uint8_t sheet, uint16_t row, uint8_t column, uint16_t word) {
    return Record(24, Head(sheet, row, column).Le16(word));
  }
  Wk3File& Formula(uint8_t sheet, uint16_t row, uint8_t column, double v) {
    return Record(25, Head(sheet, row, column).Append(Real10(v)).Le16(1).U8(3));
  }
  // A formula whose result is the string record that follows it.
  Wk3File& StringFormula(uint8_t sheet, uint16_t row, uint8_t column, const std::string& text) {
    Record(25, Head(sheet, row, column).Repeat(0, 7).U8(0xE0).U8(0xFF).U8(0xFF).Le16(1).U8(3));
    return Record(26, Head(sheet, row, column).CStr(text));
  }

  // A double as the 10-byte real the files hold (64-bit mantissa, 15-bit exponent, sign).
  static ByteBuilder Real10(double v) {
    ByteBuilder b;
    uint64_t mantissa = 0;
    uint16_t se = 0;
    if (v != 0) {
      int e = 0;
      double m = std::frexp(std::fabs(v), &e);  // [0.5, 1)
      mantissa = static_cast<uint64_t>(std::ldexp(m, 64));
      se = static_cast<uint16_t>(e - 1 + 16383);
      if (v < 0) se |= 0x8000;
    }
    return b.Le32(static_cast<uint32_t>(mantissa)).Le32(static_cast<uint32_t>(mantissa >> 32)).Le16(se);
  }

 private:
  static ByteBuilder Head(uint8_t sheet, uint16_t row, uint8_t column) {
    return ByteBuilder().Le16(row).U8(sheet).U8(column);
  }
};
