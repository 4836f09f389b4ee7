// Enable spreadsheet byte builder for the sheet readers' tests and fuzz seeds: a 40-byte header
// (version, last column), then {uint16 type, uint16 length, body} records in row order.
//
//   EnsFile e(0x32, 6);                       // version 0x32, columns 1 to 6
//   e.Widths({12, 4}).Label(1, 1, "Hi").Number(2, 1, EnsFile::Bcd(0x41, "15"));
//   std::string path = e.WriteFile(dir, "TEST.SSF");   // the end record is added
//
// Cells take a column (from 1), a row (from 1) and a sheet (0 to 31).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "bytebuilder.h"

class EnsFile {
 public:
  explicit EnsFile(uint8_t version = 0x32, uint16_t lastColumn = 6) : v_(version) {
    b_.Bytes({0x02, 0xCD, 0xAB}).Le16(40).U8(version).Repeat(0, 23).Le16(0).Le16(lastColumn).Le16(0);
    b_.PadTo(40);
  }
  EnsFile& Record(uint16_t type, const ByteBuilder& body) {
    b_.Le16(type).Le16(static_cast<uint16_t>(body.Size())).Append(body);
    return *this;
  }
  EnsFile& Widths(std::initializer_list<uint8_t> widths) {
    ByteBuilder b;
    for (uint8_t w : widths) b.U8(w);
    return Record(9, b);
  }
  // Record 10: every column's width and the default format byte.
  EnsFile& Defaults(uint8_t width, uint8_t format) {
    size_t k = (v_ == 0x30 || v_ == 0x31) ? v_ - 39 : 18;
    return Record(10, ByteBuilder().Repeat(0, k).U8(width).U8(format).Le16(0));
  }
  EnsFile& Sheets() { return Record(18, ByteBuilder().Le16(1)); }
  EnsFile& Blank(uint16_t c, uint16_t r, uint8_t sheet = 0) { return Record(1, Head(c, r, sheet).Le16(0)); }
  EnsFile& Label(uint16_t c, uint16_t r, const std::string& text, uint8_t align = 0, uint8_t sheet = 0) {
    ByteBuilder b = Head(c, r, sheet);
    b.U8(align).Repeat(0, v_ >= 0x32 ? 5 : 3).U8(uint8_t(text.size())).Str(text);
    return Record(2, b);
  }
  // value: the decimal bytes (see Bcd).
  EnsFile& Number(uint16_t c, uint16_t r, const std::string& value, uint8_t format = 0, uint8_t kind = 2,
                  uint8_t sheet = 0) {
    ByteBuilder b = Head(c, r, sheet);
    b.U8(format).U8(kind).Repeat(0, v_ >= 0x32 ? 4 : 2).U8(uint8_t(value.size())).Str(value);
    return Record(3, b);
  }
  // A formula (type 4) with its result: result low bits 10 mean the value bytes are a text.
  EnsFile& Formula(uint16_t c, uint16_t r, const std::string& value, uint8_t result = 0, uint8_t format = 0,
                   uint8_t kind = 2, uint8_t sheet = 0) {
    ByteBuilder b = Head(c, r, sheet);
    b.U8(format).U8(kind).U8(result).Repeat(0, v_ >= 0x32 ? 3 : 1).U8(uint8_t(value.size())).Str(value);
    return Record(4, b.Bytes({0x01, 0x02}));
  }
  // An 8-byte decimal: byte 0 sign and power, then up to 14 BCD digits, high nibble first.
  static std::string Bcd(uint8_t head, const std::string& digits) {
    ByteBuilder b;
    b.U8(head);
    for (size_t i = 0; i < 14; i += 2) {
      uint8_t hi = i < digits.size() ? uint8_t(digits[i] - '0') : 0;
      uint8_t lo = i + 1 < digits.size() ? uint8_t(digits[i + 1] - '0') : 0;
      b.U8(uint8_t(hi << 4 | lo));
    }
    return b.String();
  }
  // m x 10^-scale as a decimal (negative m sets the sign bit).
  static std::string Decimal(long long m, int scale) {
    bool negative = m < 0;
    std::string digits = std::to_string(negative ? -m : m);
    digits = std::string(digits.size() < 14 ? 14 - digits.size() : 0, '0') + digits;
    return Bcd(static_cast<uint8_t>((negative ? 0x80 : 0) | (70 - scale)), digits);
  }
  EnsFile& End() { return Record(14, ByteBuilder()); }

  std::string Bytes(bool end = true) const {
    ByteBuilder b = b_;
    if (end) b.Le16(14).Le16(0);
    return b.String();
  }
  std::string WriteFile(const std::string& dir, const std::string& name, bool end = true) const {
    return ByteBuilder().Str(Bytes(end)).WriteFile(dir, name);
  }

 private:
  static ByteBuilder Head(uint16_t c, uint16_t r, uint8_t sheet) {
    return ByteBuilder().Le16(static_cast<uint16_t>(c | (sheet << 11))).Le16(r);
  }
  uint8_t v_;
  ByteBuilder b_;
};
