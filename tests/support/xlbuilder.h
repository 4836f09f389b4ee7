// Excel 2 to 4 byte builder for the sheet readers' tests and fuzz seeds: {uint16 type, uint16
// length, body} records after a beginning record of version 2, 3 or 4.
//
//   XlFile x(3);                         // beginning record 0x209, worksheet
//   x.Dimensions(0, 10, 0, 4).Number(0, 0, 1.5).Label(0, 1, "Hi");
//   std::string path = x.WriteFile(dir, "TEST.XLS");   // the end record is added
//
// Cells take row, column and an XF index (version 2: the three attribute bytes' middle byte).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "bytebuilder.h"

class XlFile {
 public:
  explicit XlFile(int version = 4, uint16_t kind = 0x10) : v_(version) {
    uint16_t type = version == 2 ? 9 : version == 3 ? 0x209 : 0x409;
    Record(type, ByteBuilder().Le16(version == 2 ? 2 : 0).Le16(kind));
  }
  XlFile& Record(uint16_t type, const ByteBuilder& body) {
    b_.Le16(type).Le16(static_cast<uint16_t>(body.Size())).Append(body);
    return *this;
  }
  XlFile& Dimensions(uint16_t firstRow, uint16_t rowsEnd, uint16_t firstCol, uint16_t colsEnd) {
    return Record(v_ == 2 ? 0 : 0x200,
                  ByteBuilder().Le16(firstRow).Le16(rowsEnd).Le16(firstCol).Le16(colsEnd));
  }
  // Font attributes: 1 bold, 2 italic, 4 underline, 8 strike-out.
  XlFile& Font(uint16_t attributes) {
    return Record(v_ == 2 ? 0x31 : 0x231, ByteBuilder().Le16(200).Le16(attributes).U8(0));
  }
  XlFile& Xf(uint8_t font, uint8_t format, uint16_t align) {
    return Record(v_ == 3 ? 0x243 : 0x443,
                  ByteBuilder().U8(font).U8(format).Le16(0).Le16(align).Le16(0));
  }
  // A FORMAT record; version 4 names the index, the earlier ones count the records.
  XlFile& Format(const std::string& text, uint16_t index = 0) {
    ByteBuilder b;
    if (v_ == 4) b.Le16(index);
    return Record(v_ == 4 ? 0x41E : 0x1E, b.U8(uint8_t(text.size())).Str(text));
  }
  XlFile& ColumnWidth(uint16_t first, uint16_t last, uint16_t width) {
    if (v_ == 2) return Record(0x24, ByteBuilder().U8(uint8_t(first)).U8(uint8_t(last)).Le16(width));
    return Record(0x7D, ByteBuilder().Le16(first).Le16(last).Le16(width).Le16(0).Le16(0));
  }
  XlFile& Blank(uint16_t r, uint16_t c, uint16_t xf = 0) {
    return Record(v_ == 2 ? 1 : 0x201, Head(r, c, xf));
  }
  XlFile& Integer(uint16_t r, uint16_t c, uint16_t value, uint16_t xf = 0) {
    return Record(2, Head(r, c, xf).Le16(value));
  }
  XlFile& Number(uint16_t r, uint16_t c, double value, uint16_t xf = 0) {
    return Record(v_ == 2 ? 3 : 0x203, Head(r, c, xf).Bytes(&value, 8));
  }
  XlFile& Rk(uint16_t r, uint16_t c, uint32_t value, uint16_t xf = 0) {
    return Record(0x27E, Head(r, c, xf).Le32(value));
  }
  XlFile& Label(uint16_t r, uint16_t c, const std::string& text, uint16_t xf = 0) {
    ByteBuilder h = Head(r, c, xf);
    if (v_ == 2) return Record(4, h.U8(uint8_t(text.size())).Str(text));
    return Record(0x204, h.Le16(uint16_t(text.size())).Str(text));
  }
  XlFile& BoolErr(uint16_t r, uint16_t c, uint8_t value, uint8_t isError, uint16_t xf = 0) {
    return Record(v_ == 2 ? 5 : 0x205, Head(r, c, xf).U8(value).U8(isError));
  }
  // A formula with an 8-byte result (a double, or 0xFFFF-tagged special bytes).
  XlFile& Formula(uint16_t r, uint16_t c, const uint8_t result[8], uint16_t xf = 0) {
    uint16_t type = v_ == 2 ? 6 : v_ == 3 ? 0x206 : 0x406;
    return Record(type, Head(r, c, xf).Bytes(result, 8).Le16(0).U8(0));
  }
  XlFile& StringResult(const std::string& text) {
    if (v_ == 2) return Record(7, ByteBuilder().U8(uint8_t(text.size())).Str(text));
    return Record(0x207, ByteBuilder().Le16(uint16_t(text.size())).Str(text));
  }
  std::string Bytes(bool end = true) const {
    ByteBuilder b = b_;
    if (end) b.Le16(10).Le16(0);
    return b.String();
  }
  std::string WriteFile(const std::string& dir, const std::string& name, bool end = true) const {
    return ByteBuilder().Str(Bytes(end)).WriteFile(dir, name);
  }

 private:
  ByteBuilder Head(uint16_t r, uint16_t c, uint16_t xf) const {
    ByteBuilder h;
    h.Le16(r).Le16(c);
    if (v_ == 2) return h.U8(0).U8(uint8_t(xf)).U8(uint8_t(xf >> 8));
    return h.Le16(xf);
  }
  int v_;
  ByteBuilder b_;
};
