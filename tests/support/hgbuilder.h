// Builds Harvard Graphics files: 3.x charts (version 4 with pages), 2.x charts, presentations
// and palette files. Every file is a signature of four bytes, then records of a type word, a
// length word (the body's bytes) and the body; the first record (type 0, 4 bytes) fills
// offsets 4 to 11, byte 11 being "/" in a version-4 chart.
//
//   HgBuilder c = HgBuilder::Chart3();
//   c.Header3(0, 0, 10000, 8000).Group(0, 0, 100, 100).Ellipse(0x1021, 50, 50, 10, 10).EndGroup().End();
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bytebuilder.h"

class HgBuilder {
 public:
  using Points = std::vector<std::pair<int16_t, int16_t>>;

  static HgBuilder Chart3(bool version4 = false) { return HgBuilder("HGB3", version4 ? '/' : 0); }
  static HgBuilder Chart2() { return HgBuilder("Falc", 0); }
  static HgBuilder Presentation() { return HgBuilder("HGB1", 0); }
  // Records alone, to go inside another file (a group's records).
  static HgBuilder Records() { return HgBuilder(); }
  // A palette file: records from offset 4.
  static HgBuilder PaletteFile() {
    HgBuilder h;
    h.b_.Str("HGPL");
    return h;
  }

  // Any record: type, length, body.
  HgBuilder& Record(uint16_t type, const ByteBuilder& body) {
    b_.Le16(type).Le16(static_cast<uint16_t>(body.Size())).Append(body);
    return *this;
  }
  // Type 1: the end of a chart or of a presentation's list.
  HgBuilder& End() { return Record(1, ByteBuilder()); }

  // ---- section set-up --------------------------------------------------------------------------
  // 516 (3.x header): left, bottom, right, top words, then 8 bytes the reader skips.
  HgBuilder& Header3(int16_t left, int16_t bottom, int16_t right, int16_t top) {
    return Record(516, Words({left, bottom, right, top}).Repeat(0, 8));
  }
  // 10 (2.x header): orientation byte o, 14 skipped bytes, size word z, left and bottom words.
  HgBuilder& Header2(int8_t o, uint16_t z, int16_t left, int16_t bottom) {
    ByteBuilder body;
    body.U8(static_cast<uint8_t>(o)).Repeat(0, 14).Le16(z).Le16(uint16_t(left)).Le16(uint16_t(bottom));
    return Record(10, body);
  }
  // 30: two words (a 2.x chart's kind of symbol bullets when 1 and 2).
  HgBuilder& Words30(uint16_t a, uint16_t b) { return Record(30, ByteBuilder().Le16(a).Le16(b)); }
  // 404: a word (20 for a chart entry, 2 for a palette name), a skipped word, the name and a 0.
  HgBuilder& Name404(uint16_t what, std::string_view name) {
    return Record(404, ByteBuilder().Le16(what).Le16(0).CStr(name).Repeat(0, 3));
  }
  // 600: a slide-name table of 16-byte names.
  HgBuilder& SlideTable(const std::vector<std::string>& names) {
    ByteBuilder body;
    for (const auto& n : names) body.Field(n, 16);
    return Record(600, body);
  }
  // 517: the end of a version-4 page.
  HgBuilder& PageEnd() { return Record(517, ByteBuilder()); }

  // ---- 3.x groups and their records ----------------------------------------------------------
  // 616: the next group's transform, six little-endian floats (x-from-x, y-from-x, x-from-y,
  // y-from-y, x offset, y offset).
  HgBuilder& GroupTransform(const std::vector<float>& v) { return Record(616, Floats(v)); }
  // 612: words w1 to w4 (left, bottom, right, top), 8 skipped bytes; the group's records follow
  // up to EndGroup, which patches the length to cover them.
  HgBuilder& Group(int16_t w1, int16_t w2, int16_t w3, int16_t w4) {
    groupAt_ = b_.Size();
    return Record(612, Words({w1, w2, w3, w4}).Repeat(0, 8));
  }
  // 0x1FFF: the group's end.
  HgBuilder& EndGroup() {
    Record(0x1FFF, ByteBuilder());
    b_.PatchLe16(groupAt_ + 2, static_cast<uint16_t>(b_.Size() - groupAt_ - 4));
    return *this;
  }
  // 0x1020..: ellipse x, y, rx, ry (the low four bits of the type choose the fill).
  HgBuilder& Ellipse(uint16_t type, int16_t x, int16_t y, int16_t rx, int16_t ry) {
    return Record(type, Words({x, y, rx, ry}));
  }
  // 0x1030..: arc or pie: x, y, rx, ry, kind (0 arc), start, end.
  HgBuilder& Arc(uint16_t type, int16_t x, int16_t y, int16_t rx, int16_t ry, int16_t kind, int16_t start, int16_t end) {
    return Record(type, Words({x, y, rx, ry, kind, start, end}));
  }
  // 0x1040..: arc band: x, y, rx, ry, start, end, thickness.
  HgBuilder& Band(uint16_t type, int16_t x, int16_t y, int16_t rx, int16_t ry, int16_t start, int16_t end, int16_t t) {
    return Record(type, Words({x, y, rx, ry, start, end, t}));
  }
  // 0x1070..: rectangle: kind (3 rounded, 5 to 8 3D boxes), v, left, top, right, bottom.
  HgBuilder& Rect(uint16_t type, int16_t kind, int16_t v, int16_t l, int16_t t, int16_t r, int16_t b) {
    return Record(type, Words({kind, v, l, t, r, b}));
  }
  // 0x1050, 0x1080, 0x106x, 0x109x: a skipped word, the sub-path count, the counts, the points.
  HgBuilder& Poly(uint16_t type, const std::vector<Points>& subs) {
    ByteBuilder body;
    body.Le16(0).Le16(static_cast<uint16_t>(subs.size()));
    for (const auto& s : subs) body.Le16(static_cast<uint16_t>(s.size()));
    for (const auto& s : subs)
      for (auto [x, y] : s) body.Le16(uint16_t(x)).Le16(uint16_t(y));
    return Record(type, body);
  }
  // 0x10A0: point count, points, marker size, marker code, line flag.
  HgBuilder& Markers(const Points& pts, uint16_t size, uint16_t code, bool line) {
    ByteBuilder body;
    body.Le16(static_cast<uint16_t>(pts.size()));
    for (auto [x, y] : pts) body.Le16(uint16_t(x)).Le16(uint16_t(y));
    body.Le16(size).Le16(code).Le16(line ? 1 : 0);
    return Record(0x10A0, body);
  }
  // 0x10B0: header size a (70: the text follows the fixed fields), total size b, 58 skipped
  // bytes, the rectangle, a - 70 bytes, the text and its 0 (b ends them), a skipped word, the
  // colour (4 bytes), 4 skipped bytes, the size as a float, the flags word.
  HgBuilder& Text(int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view text, float size, uint16_t flags,
                  const std::vector<uint8_t>& colour = {0, 0, 0, 0}, uint16_t a = 70) {
    ByteBuilder body;
    const uint16_t b = static_cast<uint16_t>((a < 70 ? 70 : a) + text.size() + 1);
    body.Le16(a).Le16(b).Repeat(0, 58).Le16(uint16_t(x1)).Le16(uint16_t(y1)).Le16(uint16_t(x2)).Le16(uint16_t(y2));
    if (a > 70) body.Repeat(0, a - 70);
    body.CStr(text).Le16(0);
    for (uint8_t c : colour) body.U8(c);
    body.Repeat(0, 4).Append(Floats({size})).Le16(flags);
    return Record(0x10B0, body);
  }
  // An attribute record with a colour (i, a, b, c): 0x1100 pen, 0x110B fill, 0x110C pattern.
  HgBuilder& Colour(uint16_t type, uint8_t i, uint8_t a = 0, uint8_t b = 0, uint8_t c = 0) {
    return Record(type, ByteBuilder().U8(i).U8(a).U8(b).U8(c));
  }
  // 0x1110: 4 skipped bytes, the colour, 2 skipped bytes.
  HgBuilder& AltColour(uint8_t i, uint8_t a = 0, uint8_t b = 0, uint8_t c = 0) {
    return Record(0x1110, ByteBuilder().Repeat(0, 4).U8(i).U8(a).U8(b).U8(c).Repeat(0, 2));
  }
  // A one-word attribute: 0x1120 pen width, 0x112B pen style, 0x112D outline, 0x112E pattern.
  HgBuilder& Attr(uint16_t type, uint16_t v) { return Record(type, ByteBuilder().Le16(v)); }
  // 0x1160: the item transform (six floats as for 616).
  HgBuilder& ItemTransform(const std::vector<float>& v) { return Record(0x1160, Floats(v)); }

  // ---- 2.x records ----------------------------------------------------------------------------
  // 33: skipped word, kind k, 4 skipped, size float, skipped byte, placement byte, 8 skipped,
  // a signed length byte, the text, a skipped byte, the flags byte.
  HgBuilder& Title(int16_t k, float size, uint8_t place, std::string_view text, uint8_t flags = 0) {
    ByteBuilder body;
    body.Le16(0).Le16(uint16_t(k)).Repeat(0, 4).Append(Floats({size})).U8(0).U8(place).Repeat(0, 8);
    body.U8(static_cast<uint8_t>(text.size())).Str(text).U8(0).U8(flags);
    return Record(33, body);
  }
  // 34: skipped word, length byte, text, skipped byte, flags byte.
  HgBuilder& TextHere(std::string_view text, uint8_t flags = 0) {
    ByteBuilder body;
    body.Le16(0).U8(static_cast<uint8_t>(text.size())).Str(text).U8(0).U8(flags);
    return Record(34, body);
  }
  // 50: the symbol choice byte and 6 skipped bytes.
  HgBuilder& SymbolChoice(uint8_t b) { return Record(50, ByteBuilder().U8(b).Repeat(0, 6)); }
  // 300: drawn objects, each the word 20, a skipped word, a fill (length L = 0, kind 0), a
  // count 0, the object codes (Codes2 below) ending with 19, and a size word.
  HgBuilder& Objects(const std::vector<ByteBuilder>& objects) {
    ByteBuilder body;
    for (const auto& o : objects) {
      const size_t words = (10 + o.Size() + 4 + 1) / 2;  // the object's size word counts its words
      body.Le16(20).Le16(0).Le16(0).Le16(0).Le16(0).Append(o).Le16(19).Le16(static_cast<uint16_t>(words));
    }
    return Record(300, body);
  }
  // Object codes: 2 polyline (n, skipped word, points), 3 (n, closed flag, points), 8 text
  // (x, y, length byte, text, flags byte, n - 1 skipped bytes, a skipped byte), 9 height,
  // 10 alignment, 23 ellipse (x, y, rx, ry, skipped word, fill), 25 rounded rectangle (corner,
  // l, t, r, b, skipped word, fill).
  static ByteBuilder Code2(uint16_t code, const Points& pts, uint16_t second = 0) {
    ByteBuilder o;
    o.Le16(code).Le16(static_cast<uint16_t>(pts.size())).Le16(second);
    for (auto [x, y] : pts) o.Le16(uint16_t(x)).Le16(uint16_t(y));
    return o;
  }
  static ByteBuilder CodeText(int16_t x, int16_t y, std::string_view text, uint8_t flags = 0) {
    ByteBuilder o;
    o.Le16(8).Le16(uint16_t(x)).Le16(uint16_t(y)).U8(static_cast<uint8_t>(text.size())).Str(text).U8(flags);
    o.Repeat(0, text.empty() ? 0 : text.size() - 1).U8(0);
    return o;
  }
  static ByteBuilder CodeWords(std::initializer_list<int16_t> words) { return Words(words); }

  HgBuilder& Raw(const ByteBuilder& b) {
    b_.Append(b);
    return *this;
  }
  const ByteBuilder& Bytes() const { return b_; }
  size_t Size() const { return b_.Size(); }

  static ByteBuilder Words(std::initializer_list<int16_t> words) {
    ByteBuilder b;
    for (int16_t w : words) b.Le16(static_cast<uint16_t>(w));
    return b;
  }
  static ByteBuilder Floats(const std::vector<float>& v) {
    ByteBuilder b;
    for (float f : v) {
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      b.Le32(bits);
    }
    return b;
  }

 private:
  HgBuilder() = default;
  HgBuilder(const char* sig, uint8_t byte11) {
    b_.Str(sig).Le16(0).Le16(4).Repeat(0, 3).U8(byte11);
  }
  ByteBuilder b_;
  size_t groupAt_ = 0;
};
