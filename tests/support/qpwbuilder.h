// Quattro Pro for Windows byte builder for the sheet readers' tests and fuzz seeds: {uint16
// type, uint16 length, body} records after a beginning record of version 0x1001; sheets lie
// between begin-sheet and end-sheet records and hold their cells column by column.
//
//   QpwFile q;
//   q.Font(1).Style(0x22, 3, 1);                       // style 1: exponential 2, right, font 1
//   q.BeginSheet(0, "Data").Dimension(0, 0, 2, 4).Number(0, 0, 1.5, 1).Label(0, 1, "Hi");
//   q.EndSheet();
//   std::string path = q.WriteFile(dir, "TEST.WB1");  // the end record is added
//
// Cells take column, row and a style index (0: none).
#pragma once

#include <cstdint>
#include <string>

#include "bytebuilder.h"
#include "record_file.h"

class QpwFile : public Le16RecordFile<QpwFile> {
 public:
  explicit QpwFile(uint16_t version = 0x1001) { Record(0, ByteBuilder().Le16(version)); }
  QpwFile& Password() { return Record(0x4B, ByteBuilder().Le16(0)); }
  // Font bits: 1 bold, 2 italic, 4 underline, 0x20 strike-out.
  QpwFile& Font(uint8_t bits) { return Record(0xCF, ByteBuilder().Le16(200).U8(bits).Repeat(0, 3)); }
  // A style record (12 bytes with its header, so style k is found by position).
  QpwFile& Style(uint8_t format, uint8_t alignment, uint8_t font) {
    return Record(0xCE, ByteBuilder().U8(format).U8(alignment).Le16(0).U8(font).Repeat(0, 3));
  }
  QpwFile& UserFormat(uint16_t id, const std::string& text) {
    return Record(0xE6, ByteBuilder().Le16(id).CStr(text));
  }
  // A begin-sheet record, an optional name record and the default width in twips.
  QpwFile& BeginSheet(uint8_t sheet, const std::string& name = "", uint16_t defaultTwips = 0) {
    Record(0xCA, ByteBuilder().U8(sheet));
    if (!name.empty()) Record(0xCC, ByteBuilder().CStr(name));
    if (defaultTwips) Record(0xD4, ByteBuilder().Le16(defaultTwips));
    return *this;
  }
  QpwFile& ColumnWidth(uint16_t column, uint16_t twips) {
    return Record(0xD8, ByteBuilder().Le16(column).Le16(twips));
  }
  QpwFile& Dimension(uint16_t c0, uint16_t r0, uint16_t c1, uint16_t r1) {
    return Record(0x96, ByteBuilder().Le16(c0).Le16(0).Le16(r0).Le16(c1).Le16(0).Le16(r1));
  }
  QpwFile& Blank(uint8_t c, uint16_t r, uint16_t style = 0) { return Record(12, Head(c, r, style)); }
  QpwFile& Integer(uint8_t c, uint16_t r, int16_t v, uint16_t style = 0) {
    return Record(13, Head(c, r, style).Le16(static_cast<uint16_t>(v)));
  }
  QpwFile& Number(uint8_t c, uint16_t r, double v, uint16_t style = 0) {
    return Record(14, Head(c, r, style).Bytes(&v, 8));
  }
  QpwFile& Label(uint8_t c, uint16_t r, const std::string& text, char prefix = '\'', uint16_t style = 0) {
    return Record(15, Head(c, r, style).U8(uint8_t(prefix)).CStr(text));
  }
  QpwFile& Formula(uint8_t c, uint16_t r, double v, uint16_t style = 0) {
    return Record(16, Head(c, r, style).Bytes(&v, 8).Le16(0).Le16(2).U8(3).U8(0));
  }
  // A formula with a string result and the string record after it.
  QpwFile& StringFormula(uint8_t c, uint16_t r, const std::string& text, uint16_t style = 0) {
    Record(16, Head(c, r, style).Repeat(0, 6).U8(0xF0).U8(0x7F).Le16(0).Le16(2).U8(3).U8(0));
    return Record(0x33, Head(c, r, 0).U8('\'').CStr(text));
  }
  // A formula with a special value that is no string (its first two bytes the value).
  QpwFile& SpecialFormula(uint8_t c, uint16_t r, int16_t v, uint16_t style = 0) {
    return Record(16, Head(c, r, style).Le16(static_cast<uint16_t>(v)).Repeat(0, 4).U8(0xF0).U8(0xFF).Le16(0).Le16(2).U8(3).U8(0));
  }
  QpwFile& EndSheet() { return Record(0xCB, ByteBuilder()); }

 private:
  static ByteBuilder Head(uint8_t c, uint16_t r, uint16_t style) {
    return ByteBuilder().U8(c).U8(0).Le16(r).Le16(static_cast<uint16_t>(style << 3));
  }
};
