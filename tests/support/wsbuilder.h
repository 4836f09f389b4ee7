// WordStar 4 to 7 byte builder for the reader's tests, fuzz seeds and benchmarks.
//
//   WsText t;
//   t.Dot("RR----!----R").Text("Hello").Bold().Text("world").Bold().Hard().End();
//   std::string path = t.WriteFile(dir, "TEST.WS");
//
// The text is a byte stream to 0x1A. Codes:
//   0x02 bold, 0x13 underline, 0x14 superscript, 0x16 subscript, 0x19 italic (toggles);
//   0x0D 0x0A hard line end (ends a paragraph), 0x8D 0x0A soft line end (a word wrap);
//   0xA0 soft space (leading ones make indents); 0x09 tab; 0x1A end of text;
//   a line starting with '.' is a dot command: two code letters and their arguments.
// Records (version 5 on): 0x1D, a 16-bit little-endian length L, the type byte, the data, and
// the two length bytes again with a closing 0x1D; L counts the type byte through the closing one.
// A version 5 to 7 file starts with a 128-byte version record (Header).
//   type 0 version: one byte ('U' version mark 2, '`' 3, else 1);
//   type 2 font: word A (height in 1/15 half points when flag bit 7 is clear), word B (height in
//     tenths of a half point when it is set), byte font number, byte flags;
//   types 3 to 6 notes (6 an annotation): five header bytes, then the note's text;
//   type 9 tab, indent or centring mark: four bytes, the mark ('!' centre, 0xA0 indent, else a
//     tab), the column count.
#pragma once

#include <string>
#include <string_view>

#include "bytebuilder.h"

class WsText {
 public:
  WsText& Text(std::string_view s) { b_.Str(s); return *this; }
  WsText& Byte(uint8_t v) { b_.U8(v); return *this; }
  WsText& Hard() { b_.U8(0x0D).U8(0x0A); return *this; }
  WsText& Soft() { b_.U8(0x8D).U8(0x0A); return *this; }
  WsText& Dot(std::string_view line) { b_.U8('.').Str(line); return Hard(); }
  WsText& Bold() { return Byte(0x02); }
  WsText& Underline() { return Byte(0x13); }
  WsText& Superscript() { return Byte(0x14); }
  WsText& Subscript() { return Byte(0x16); }
  WsText& Italic() { return Byte(0x19); }
  WsText& Tab() { return Byte(0x09); }
  WsText& SoftSpaces(int n) { b_.Repeat(0xA0, size_t(n)); return *this; }
  WsText& End() { return Byte(0x1A); }

  WsText& Version(char mark) { return Record(0, std::string(1, mark)); }
  // The version record a version 5 ('P' or 'U'), 6 ('`') or 7 ('p') file starts with.
  WsText& Header(char mark) { return Record(0, std::string(1, mark) + std::string(120, '\0')); }
  WsText& Font(uint16_t a, uint16_t b, uint8_t number, uint8_t flags) {
    ByteBuilder d;
    d.Le16(a).Le16(b).U8(number).U8(flags);
    return Record(2, d.String());
  }
  WsText& Mark(uint8_t mark, uint8_t count) {
    ByteBuilder d;
    d.Le32(0).U8(mark).U8(count);
    return Record(9, d.String());
  }
  // A note whose text is body (itself WordStar text).
  WsText& Note(uint8_t type, const WsText& body) {
    std::string text = body.String();
    uint16_t length = uint16_t(1 + 5 + text.size() + 3);
    b_.U8(0x1D).Le16(length).U8(type).Repeat(0, 5).Str(text).Le16(length).U8(0x1D);
    return *this;
  }
  // Any record: type and data, the length counting both.
  WsText& Record(uint8_t type, std::string_view data) {
    uint16_t length = uint16_t(1 + data.size() + 3);
    b_.U8(0x1D).Le16(length).U8(type).Str(data).Le16(length).U8(0x1D);
    return *this;
  }

  std::string String() const { return b_.String(); }
  size_t Size() const { return b_.Size(); }
  std::string WriteFile(const std::string& dir, const std::string& name) const { return b_.WriteFile(dir, name); }

 private:
  ByteBuilder b_;
};
