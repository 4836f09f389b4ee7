// SmartWare II byte builder for the reader's tests and fuzz seeds.
//
//   SmtDoc doc;
//   doc.Font(12, 120, 0, "Courier").Font(2, 100, 0x0400, "\x02");   // slots 0 and 1
//   doc.Body(SmtDoc::Ruler({{1, 1440}}) + "Text" + SmtDoc::Tab() + "more" + std::string(1, '\0'));
//
// The file starts with the identification bytes 53 04 02 01 and an empty checked range; 200
// bytes on, a 0xDA, a count byte 1 and one more byte lead to the font table: records after
// 0xE2 {length, unread byte, font id, 4 unread, height (tenths of a point), style, effects, 10
// unread, name ending in 0}. Then the text: printable bytes and codes from 0xE0; 0x00 ends a
// line, 0xEE the document. Words are little-endian.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bytebuilder.h"

class SmtDoc {
 public:
  SmtDoc& Font(uint8_t id, uint16_t height, uint16_t style, std::string_view name, uint16_t effects = 0) {
    fonts_.push_back({id, height, style, effects, std::string(name)});
    return *this;
  }
  // A slot left empty (a record of length 2).
  SmtDoc& NoFont() {
    fonts_.push_back({0, 0, 0, 0, std::string(1, '\xFF')});
    return *this;
  }
  SmtDoc& Body(std::string_view text) {
    body_ += text;
    return *this;
  }
  static std::string W(uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
  static std::string Z() { return std::string(1, '\0'); }
  // 0xF1: font slot and attribute bits (0x20 bold, 0x40 underline, 0x80 both).
  static std::string FontChange(uint8_t slot, uint8_t bits = 0) { return std::string{'\xF1', char(slot | bits)}; }
  // 0xE7: a ruler of {type byte, position in twips}; type 2 is a decimal stop.
  static std::string Ruler(std::initializer_list<std::pair<uint8_t, uint16_t>> stops) {
    std::string r = "\xE7" + W(uint16_t(stops.size() * 3));
    for (const auto& s : stops) r += char(s.first) + W(s.second);
    return r;
  }
  static std::string SelectRuler(uint16_t r) { return "\xE3" + W(r); }
  static std::string Tab() { return "\xE2" + W(1) + "\x02"; }
  // 0xF4: first-line indent, left and right margins (twips), alignment (0 justified, 2 right,
  // 3 centred, other left), spacing in half lines of 120 twips.
  static std::string Layout(int16_t first, uint16_t left, uint16_t right, uint8_t align = 1, uint8_t spacing = 2) {
    return "\xF4" + W(uint16_t(first)) + W(0) + W(left) + W(right) + char(align) + char(spacing);
  }
  // 0xE6: a formatted line of kind, outline level (its byte less one), flag and justification.
  static std::string Line(uint8_t kind, uint8_t level, uint8_t flag = 0, uint8_t just = 0) {
    return "\xE6" + std::string(1, char(kind)) + W(0) + W(0) + W(level) + std::string(1, '\0') + char(flag) + char(just);
  }
  // 0xF2: a page with its header and footer lines (each line ends in 0x00; a text of length 10
  // is the empty one), then a word and that many bytes that are skipped.
  static std::string Page(std::string_view header, std::string_view footer) {
    return "\xF2" + std::string(1, '\0') + W(uint16_t(header.size())) + std::string(header) + W(uint16_t(footer.size())) +
           std::string(footer) + W(2) + "\xEE\xEE";
  }
  static std::string EmptyText() { return std::string(9, ' ') + Z(); }
  std::string String() const {
    ByteBuilder b;
    b.Bytes({0x53, 0x04, 0x02, 0x01}).Le16(0).Le16(0).Le16(0).PadTo(200).U8(0xDA).U8(1).U8(0);
    for (size_t i = 0; i < fonts_.size(); ++i) {
      const FontRec& f = fonts_[i];
      b.U8(0xE2);
      if (f.name == "\xFF") {
        b.Le16(2).Le16(0);
        continue;
      }
      b.Le16(uint16_t(30 + f.name.size())).U8(0).U8(f.id).Repeat(0, 4).Le16(f.height).Le16(f.style).Le16(f.effects);
      b.Repeat(0, 10).CStr(f.name);
    }
    b.Str(body_);
    return b.String();
  }
  std::string WriteFile(const std::string& dir, const std::string& name) const {
    ByteBuilder b;
    b.Str(String());
    return b.WriteFile(dir, name);
  }

 private:
  struct FontRec {
    uint8_t id;
    uint16_t height, style, effects;
    std::string name;
  };
  std::vector<FontRec> fonts_;
  std::string body_;
};
