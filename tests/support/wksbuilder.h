// Worksheet-family byte builder for the sheet readers' tests and fuzz seeds: a run of records
// {uint16 type, uint16 length, body} after a beginning record.
//
//   WksFile w;                          // 1-2-3 Release 2 beginning record (version 0x406)
//   w.Width(0, 12).Number(0, 0, 3.5).Label(1, 0, "Hi").Integer(2, 5, -7);
//   std::string path = w.WriteFile(dir, "TEST.WK1");   // the end record is added
//
// Cells take a column word (with sheet bits where a file packs sheets in it), a row and a
// format byte (0xFF: the sheet's default).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "bytebuilder.h"
#include "record_file.h"

class WksFile : public Le16RecordFile<WksFile> {
 public:
  // type 0 with version (0x404 to 0x406: 1-2-3; 0x5120: column-major), or the Works database
  // beginning record 0x5420 with version 0.
  explicit WksFile(uint16_t version = 0x406, uint16_t bofType = 0) {
    Record(bofType, ByteBuilder().Le16(version));
  }
  // Lengths of labels and strings written as a byte before the text (column-major files).
  WksFile& LengthBytes(bool on = true) {
    lengthBytes_ = on;
    return *this;
  }
  WksFile& Width(uint16_t column, uint8_t width) {
    return Record(8, ByteBuilder().Le16(column).U8(width));
  }
  WksFile& Range(uint16_t c0, uint16_t r0, uint16_t c1, uint16_t r1) {
    return Record(6, ByteBuilder().Le16(c0).Le16(r0).Le16(c1).Le16(r1));
  }
  WksFile& Blank(uint16_t column, uint16_t row, uint8_t format = 0xFF) {
    return Record(12, Head(format, column, row));
  }
  WksFile& Integer(uint16_t column, uint16_t row, int16_t v, uint8_t format = 0xFF) {
    return Record(13, Head(format, column, row).Le16(static_cast<uint16_t>(v)));
  }
  WksFile& Number(uint16_t column, uint16_t row, double v, uint8_t format = 0xFF) {
    return Record(14, Head(format, column, row).Bytes(&v, 8));
  }
  // A raw 8-byte value (an infinity or not-a-number pattern).
  WksFile& NumberBits(uint16_t column, uint16_t row, uint64_t bits, uint8_t format = 0xFF) {
    return Record(14, Head(format, column, row).Bytes(&bits, 8));
  }
  WksFile& Label(uint16_t column, uint16_t row, const std::string& text, char prefix = '\'',
                 uint8_t format = 0xFF) {
    ByteBuilder b = Head(format, column, row);
    b.U8(static_cast<uint8_t>(prefix));
    if (lengthBytes_) b.U8(static_cast<uint8_t>(text.size()));
    return Record(15, b.CStr(text));
  }
  // A formula with its value; a not-a-number value says a string record follows.
  WksFile& Formula(uint16_t column, uint16_t row, double v, uint8_t format = 0xFF) {
    return Record(16, Head(format, column, row).Bytes(&v, 8).Le16(3).Bytes({0x01, 0x00, 0x03}));
  }
  WksFile& StringFormula(uint16_t column, uint16_t row) {
    uint64_t nan = 0x7FF8000000000000ull;
    return Record(16, Head(0xFF, column, row).Bytes(&nan, 8).Le16(1).Bytes({0x03}));
  }
  WksFile& String(uint16_t column, uint16_t row, const std::string& text) {
    ByteBuilder b = Head(0xFF, column, row);
    if (lengthBytes_) b.U8(static_cast<uint8_t>(text.size()));
    return Record(51, b.CStr(text));
  }
  // A range name heading a column of a Works database (16-byte name, start column).
  WksFile& Name(const std::string& name, uint16_t column) {
    return Record(11, ByteBuilder().Field(name, 16).Le16(column).Le16(0).Le16(column).Le16(0));
  }
  WksFile& WorksFormat(uint16_t word) { return Record(0x5402, ByteBuilder().Le16(word)); }

 private:
  static ByteBuilder Head(uint8_t format, uint16_t column, uint16_t row) {
    return ByteBuilder().U8(format).Le16(column).Le16(row);
  }
  bool lengthBytes_ = false;
};
