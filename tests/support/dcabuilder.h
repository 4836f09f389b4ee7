// DCA Revisable-Form-Text byte builder for the reader's tests and fuzz seeds.
//
//   DcaDoc doc;
//   doc.PageFormat(1440, 10800).TabFormat({{0, 10}, {4, 20}}).Text("\xC1\x40\xC2\x06");
//   std::string path = doc.WriteFile(dir, "TEST.RFT");
//
// Every structured field is a 5-byte introducer (big-endian length counting it, class, type,
// format byte) and its body. A text unit is class 0xE8 type 7; its body is EBCDIC text with
// one-byte controls and 0x2B controls: 0x2B, class, count (itself, the type and the
// parameters), type, count - 2 parameter bytes. A page-format field (0xE6 1) holds 2 unread
// bytes, then the record: font id, character width (height * 6), 5 unread, left and right
// margins, spacing base, multiplier, 5 unread, alignment. A tab-format field (0xE6 2) holds one
// unread byte, the units flag and {type, position} triples. The document ends with 0xE1 6.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "bytebuilder.h"

class DcaDoc {
 public:
  DcaDoc() { Field(0xE1, 3, std::string("\x00\x00", 2)); }
  DcaDoc& Field(uint8_t cls, uint8_t type, std::string_view body, uint8_t format = 0) {
    b_.Be16(uint16_t(body.size() + 5)).U8(cls).U8(type).U8(format).Str(body);
    return *this;
  }
  DcaDoc& Text(std::string_view text) { return Field(0xE8, 7, text); }
  // A primary (0xE2 1) or alternate (0xE2 2) format group begins; its fields follow.
  DcaDoc& Group(uint8_t type) {
    b_.Be16(5).U8(0xE2).U8(type).U8(0);
    return *this;
  }
  static std::string Record(int16_t left, int16_t right, uint16_t font = 11, uint16_t height = 24,
                            uint16_t base = 240, uint8_t mult = 2, uint8_t align = 1) {
    ByteBuilder r;
    r.Be16(0).Be16(font).Be16(uint16_t(height * 6)).Repeat(0, 5).Be16(uint16_t(left)).Be16(uint16_t(right));
    r.Be16(base).U8(mult).Repeat(0, 5).U8(align);
    return r.String();
  }
  DcaDoc& PageFormat(int16_t left, int16_t right, uint16_t font = 11, uint16_t height = 24,
                     uint8_t align = 1) {
    return Field(0xE6, 1, Record(left, right, font, height, 240, 2, align));
  }
  // Tab stops as {file tab type, position}; units 1 takes the positions as twips + 1, any
  // other flag as columns + 1.
  static std::string Triples(std::initializer_list<std::pair<uint8_t, uint16_t>> stops) {
    ByteBuilder t;
    for (const auto& s : stops) t.U8(s.first).Be16(s.second);
    return t.String();
  }
  DcaDoc& TabFormat(std::initializer_list<std::pair<uint8_t, uint16_t>> stops, uint8_t units = 0) {
    return Field(0xE6, 2, std::string(1, '\0') + char(units) + Triples(stops));
  }
  // A 0x2B control of the given class and type with its parameters.
  static std::string Control(uint8_t cls, uint8_t type, std::string_view params = {}) {
    return std::string("\x2B", 1) + char(cls) + char(params.size() + 2) + char(type) + std::string(params);
  }
  DcaDoc& End() { return Field(0xE1, 6, {}); }
  const ByteBuilder& Bytes() const { return b_; }
  std::string WriteFile(const std::string& dir, const std::string& name) const { return b_.WriteFile(dir, name); }

 private:
  ByteBuilder b_;
};
