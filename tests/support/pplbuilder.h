// PFS: Plan byte builder for the sheet readers' tests and fuzz seeds: {uint16 type, uint16
// length, body} records: the first record, header records (defaults, row titles, column
// descriptors, the worksheet title), then cells sheet by sheet and column by column, then the
// settings and the end record.
//
//   PplFile p;
//   p.RowTitle(1, "Sales").Column(1, 0, "Q1").Number(1, 1, 0, 2.5).Text(2, 1, 0, "x");
//   std::string path = p.WriteFile(dir, "TEST.PLN");   // settings (when set) and end added
#pragma once

#include <cstdint>
#include <string>

#include "bytebuilder.h"

class PplFile {
 public:
  PplFile() { Record(6, ByteBuilder().Field("Dolph 1.0", 12)); }
  PplFile& Record(uint16_t type, const ByteBuilder& body) {
    b_.Le16(type).Le16(static_cast<uint16_t>(body.Size())).Append(body);
    return *this;
  }
  PplFile& Defaults(uint16_t format, uint8_t width) {
    return Record(25, ByteBuilder().Le16(format).U8(width).Repeat(0, 3));
  }
  PplFile& RowTitle(uint16_t row, const std::string& title, uint16_t format = 0, uint16_t indent = 0) {
    return Record(10, ByteBuilder().Le16(row).Le16(format).Le16(indent).CStr(title));
  }
  // kind 0: the title from offset 33; 1: shown only in column owner; 2: none.
  PplFile& Column(uint8_t column, uint8_t sheet, const std::string& title, uint16_t format = 0,
                  uint8_t width = 0, uint8_t kind = 0, uint8_t owner = 0) {
    ByteBuilder b;
    b.U8(column).U8(sheet).Le16(format).Repeat(0, 8).U8(width).Repeat(0, 3).U8(width).PadTo(32).U8(kind);
    if (kind == 1) b.U8(owner).U8(0).U8(0).U8(0);
    b.CStr(title);
    b.PadTo(38);
    return Record(14, b);
  }
  PplFile& Check(int16_t a, int16_t b) {
    return Record(23, ByteBuilder().Le16(uint16_t(a)).Le16(uint16_t(b)).Le16(0));
  }
  PplFile& WorksheetTitle(const std::string& title) {
    return Record(24, ByteBuilder().Repeat(0, 32).CStr(title).PadTo(35));
  }
  PplFile& Format(uint8_t column, uint16_t row, uint8_t sheet, uint16_t format) {
    return Record(18, ByteBuilder().Le16(row).U8(column).U8(sheet).Le16(format).U8(0));
  }
  PplFile& Number(uint8_t column, uint16_t row, uint8_t sheet, double v) {
    return Record(17, ByteBuilder().Le16(row).U8(column).U8(sheet).Le16(0).Bytes(&v, 8));
  }
  PplFile& Text(uint8_t column, uint16_t row, uint8_t sheet, const std::string& text) {
    return Record(21, ByteBuilder().Le16(row).U8(column).U8(sheet).Le16(0).CStr(text));
  }
  // The settings record: date form, separator (2 "-"), seconds (2 on), time letters (2 on).
  PplFile& Settings(uint8_t form, uint8_t separator = 0, uint8_t seconds = 0, uint8_t letters = 0) {
    settings_ = ByteBuilder().Repeat(0, 16).U8(form).U8(0).U8(separator).Repeat(0, 5).U8(seconds).U8(0).U8(letters).U8(0);
    return *this;
  }
  std::string Bytes(bool end = true) const {
    ByteBuilder b = b_;
    if (settings_.Size()) b.Le16(2).Le16(28).Append(settings_);
    if (end) b.Le16(1).Le16(0);
    return b.String();
  }
  std::string WriteFile(const std::string& dir, const std::string& name, bool end = true) const {
    return ByteBuilder().Str(Bytes(end)).WriteFile(dir, name);
  }

 private:
  ByteBuilder b_, settings_;
};
