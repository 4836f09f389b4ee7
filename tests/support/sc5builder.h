// SuperCalc 5 byte builder for the sheet readers' tests and fuzz seeds: the signature, the file
// dimension record, the sheet table (filled in as sheets begin), then each sheet's header and
// body records. Records are {type byte, length (one byte below 0x80, else two), body}.
//
//   Sc5File s(10, 4, 2);                      // 10 rows, 4 columns, two sheets
//   s.BeginSheet().Column(1, 12).Row(0).Number(0, 2.5).Label(1, "Hi").EndSheet();
//   s.BeginSheet().Row(0).Text(0, "b").EndSheet();
//   std::string path = s.WriteFile(dir, "TEST.CAL");
//
// Cells take a column (a type-48 record) or none (type 50, the next column); flags, format and
// style bytes default to an old-style format of 0 (none).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bytebuilder.h"

class Sc5File {
 public:
  Sc5File(uint16_t rows, uint16_t columns, int sheets) : sheets_(sheets) {
    b_.Str("SuperCalc90b");
    Record(2, ByteBuilder().Le16(rows).Le16(columns));
    Record(33, ByteBuilder().Repeat(0, 4 * size_t(sheets)));
    table_ = b_.Size() - 4 * size_t(sheets);
  }
  Sc5File& Record(uint8_t type, const ByteBuilder& body) {
    size_t n = body.Size();
    b_.U8(type);
    if (n < 0x80) b_.U8(uint8_t(n));
    else b_.U8(uint8_t(0x80 | (n >> 8))).U8(uint8_t(n));
    b_.Append(body);
    return *this;
  }
  // The next sheet starts here: its offset goes into the table.
  Sc5File& BeginSheet() {
    if (begun_ < sheets_) b_.PatchLe32(table_ + 4 * size_t(begun_), static_cast<uint32_t>(b_.Size()));
    ++begun_;
    return *this;
  }
  Sc5File& SheetDimension(uint16_t rows, uint16_t columns) {
    return Record(2, ByteBuilder().Le16(rows).Le16(columns));
  }
  Sc5File& DateStyle(uint8_t code) { return Record(3, ByteBuilder().Le16(0).U8(code).Repeat(0, 3)); }
  // style 1 old, 0x80 new, others none.
  Sc5File& SheetFormat(uint8_t width, uint8_t style, uint8_t format) {
    return Record(4, ByteBuilder().Repeat(0, 36).U8(width).U8(style).U8(format).Repeat(0, 3));
  }
  Sc5File& Column(uint8_t column, uint8_t width) { return Record(16, ByteBuilder().U8(column).U8(0).U8(width)); }
  Sc5File& Column(uint8_t column, uint8_t width, uint8_t format, uint8_t code) {
    return Record(16, ByteBuilder().U8(column).U8(0).U8(width).U8(format).U8(code));
  }
  Sc5File& Row(uint16_t row) { return Record(17, ByteBuilder().Le16(row)); }
  Sc5File& Row(uint16_t row, uint8_t format, uint8_t code = 0) {
    return Record(17, ByteBuilder().Le16(row).U8(format).U8(code));
  }
  // column -1: a type-50 record (the column after the last cell record).
  Sc5File& Cell(int column, const ByteBuilder& body) {
    if (column < 0) return Record(50, body);
    return Record(48, ByteBuilder().U8(uint8_t(column)).Append(body));
  }
  static ByteBuilder Lead(uint8_t flags, uint8_t format, uint8_t style) {
    return ByteBuilder().U8(flags).U8(format).U8(style).U8(0);
  }
  Sc5File& Label(int column, const std::string& text, char prefix = '"', uint8_t format = 0, uint8_t style = 0) {
    return Cell(column, Lead(0, format, style).U8(uint8_t(prefix)).CStr(text));
  }
  Sc5File& Text(int column, const std::string& text) { return Cell(column, Lead(0x10, 0, 0).CStr(text)); }
  // A 10-byte value: a double and its kind byte (0 number, 2 date).
  Sc5File& Number(int column, double v, uint8_t format = 0, uint8_t style = 0, uint8_t kind = 0,
                  uint8_t flags = 0x40) {
    return Cell(column, Lead(flags, format, style).Bytes(&v, 8).U8(0).U8(kind));
  }
  Sc5File& Value(int column, const ByteBuilder& ten, const ByteBuilder& after = ByteBuilder()) {
    return Cell(column, Lead(0x40, 0, 0).Append(ten).Append(after));
  }
  Sc5File& EndSheet() { return Record(37, ByteBuilder()); }

  std::string Bytes() const { return b_.String(); }
  std::string WriteFile(const std::string& dir, const std::string& name) const { return b_.WriteFile(dir, name); }

 private:
  ByteBuilder b_;
  size_t table_ = 0;
  int sheets_ = 0, begun_ = 0;
};
