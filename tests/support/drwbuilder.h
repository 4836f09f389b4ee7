// Builds Micrografx drawings: the 9-byte header (1, 255, the coding flag, then 4 and 3, which
// identification looks for, and 4 bytes; the reader reads none of the last 6),
// then records of a length byte (255: a length word follows), a type byte and a body whose
// length counts the body's bytes as the reader receives them. With the coding flag above 1 the
// builder run-codes every body: a byte 255 starts a run of a count (0: 65,536) and a value.
//
//   DrwBuilder d;
//   d.Version(5).Object(DrwObject(10).Fill(0x20, 255, 0, 0).Words({0, 0, 100, 50, 30})).End();
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "bytebuilder.h"

// An object record (type 7): a 34-byte common part, a 21-byte kind part and, when extended,
// the part that gives the pen width and rotation offsets (13 + 2 more bytes for version 5).
struct DrwObject {
  explicit DrwObject(uint8_t k) : kind(k) {}
  uint8_t kind;
  uint8_t flags = 0;           // pen style in bits 0 to 2 (a style byte for text kinds)
  int16_t xoff = 0, yoff = 0;  // offsets
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int16_t angle = 0;           // tenths of a degree
  int16_t xd = 0, yd = 0;      // deltas: scale width / (width + xd)
  uint8_t r = 0, g = 0, b = 0; // pen colour
  ByteBuilder part;            // the kind part (padded to 21 bytes)
  bool extended = false;
  int16_t penWidth = 0, rx = 0, ry = 0;
  size_t extra = 0;            // bytes after the extended part (13 from length 81, 2 more past it)

  DrwObject& Flags(uint8_t f) { flags = f; return *this; }
  DrwObject& Offset(int16_t x, int16_t y) { xoff = x; yoff = y; return *this; }
  DrwObject& Box(int16_t a, int16_t b_, int16_t c, int16_t d) { x1 = a; y1 = b_; x2 = c; y2 = d; return *this; }
  DrwObject& Angle(int16_t a) { angle = a; return *this; }
  DrwObject& Delta(int16_t x, int16_t y) { xd = x; yd = y; return *this; }
  DrwObject& Pen(uint8_t red, uint8_t green, uint8_t blue) { r = red; g = green; b = blue; return *this; }
  DrwObject& Extended(int16_t width, int16_t rotX = 0, int16_t rotY = 0, size_t more = 0) {
    extended = true; penWidth = width; rx = rotX; ry = rotY; extra = more; return *this;
  }
  // A fill of the kind part: pattern, red, green, blue, an unused byte.
  DrwObject& Fill(uint8_t pattern, uint8_t fr, uint8_t fg, uint8_t fb) {
    part.U8(pattern).U8(fr).U8(fg).U8(fb).U8(0);
    return *this;
  }
  DrwObject& Words(std::initializer_list<int16_t> words) {
    for (int16_t w : words) part.Le16(static_cast<uint16_t>(w));
    return *this;
  }
  DrwObject& Long(uint32_t v) {
    part.Le32(v);
    return *this;
  }
  DrwObject& Byte(uint8_t v) {
    part.U8(v);
    return *this;
  }
  ByteBuilder Bytes() const {
    ByteBuilder o;
    o.U8(kind).U8(flags).Le16(uint16_t(xoff)).Le16(uint16_t(yoff));
    o.Le16(uint16_t(x1)).Le16(uint16_t(y1)).Le16(uint16_t(x2)).Le16(uint16_t(y2));
    o.Le16(uint16_t(angle)).Le16(uint16_t(xd)).Le16(uint16_t(yd)).U8(r).U8(g).U8(b).U8(0);
    o.Repeat(0, 10);  // a word and two 32-bit values
    ByteBuilder k = part;
    k.Resize(21);
    o.Append(k);
    if (extended) {
      o.U8(0).Le32(0).Le16(uint16_t(penWidth)).Repeat(0, 2).Le16(uint16_t(rx)).Le16(uint16_t(ry));
      o.Repeat(0, extra);
    }
    return o;
  }
};

class DrwBuilder {
 public:
  explicit DrwBuilder(uint8_t coding = 0) : coded_(coding > 1) { b_.U8(1).U8(255).U8(coding).U8(4).U8(3).Repeat(0, 4); }

  // Any record; the body is run-coded when the file is.
  DrwBuilder& Record(uint8_t type, const ByteBuilder& body) {
    const size_t n = body.Size();
    if (n >= 255) {
      b_.U8(255).Le16(static_cast<uint16_t>(n));
    } else {
      b_.U8(static_cast<uint8_t>(n));
    }
    b_.U8(type);
    if (!coded_) {
      b_.Append(body);
      return *this;
    }
    const auto& d = body.Data();
    for (size_t i = 0; i < d.size();) {
      size_t run = 1;
      while (i + run < d.size() && d[i + run] == d[i] && run < 255) ++run;
      if (run >= 4 || d[i] == 255) {
        b_.U8(255).U8(static_cast<uint8_t>(run)).U8(d[i]);
        i += run;
      } else {
        b_.U8(d[i++]);
      }
    }
    return *this;
  }
  // Raw bytes, as they stand (a hand-made run).
  DrwBuilder& Raw(std::initializer_list<uint8_t> bytes) {
    b_.Bytes(bytes);
    return *this;
  }
  // 1: background colour (red, green, blue, unused).
  DrwBuilder& Background(uint8_t r, uint8_t g, uint8_t b) { return Record(1, ByteBuilder().U8(r).U8(g).U8(b).U8(0)); }
  // 14: left and top in one 32-bit value, width and height in another.
  DrwBuilder& Extent(int16_t left, int16_t top, int16_t width, int16_t height) {
    return Record(14, ByteBuilder().Le16(uint16_t(left)).Le16(uint16_t(top)).Le16(uint16_t(width)).Le16(uint16_t(height)));
  }
  // 27: width and height from the left and top (the prescan stops here).
  DrwBuilder& Size27(int16_t w, int16_t h) { return Record(27, ByteBuilder().Le16(uint16_t(w)).Le16(uint16_t(h))); }
  // 33: the drawing's version.
  DrwBuilder& Version(int16_t v) { return Record(33, ByteBuilder().Le16(uint16_t(v))); }
  // 2: a face name (the whole body).
  DrwBuilder& FaceName(std::string_view name) { return Record(2, ByteBuilder().Str(name)); }
  // 21: font id; height, width, escapement, orientation, weight; italic, underline, strike-out,
  // character set, output and clip precision, quality, pitch and family; a 32-byte face name.
  DrwBuilder& FontDef(uint8_t id, int16_t height, int16_t weight, std::string_view face, uint8_t italic = 0) {
    ByteBuilder body;
    body.U8(id).Le16(uint16_t(height)).Le16(0).Le16(0).Le16(0).Le16(uint16_t(weight));
    body.U8(italic).U8(0).U8(0).U8(0).U8(0).U8(0).U8(1).U8(0).Field(face, 32);
    return Record(21, body);
  }
  DrwBuilder& Object(const DrwObject& o) { return Record(7, o.Bytes()); }
  // 6: the last object's points.
  DrwBuilder& Points(const std::vector<std::pair<int16_t, int16_t>>& pts) {
    ByteBuilder body;
    for (auto [x, y] : pts) body.Le16(uint16_t(x)).Le16(uint16_t(y));
    return Record(6, body);
  }
  // 8: the last text object's text.
  DrwBuilder& Text(std::string_view text) { return Record(8, ByteBuilder().Str(text)); }
  // 31: a skipped byte, alignment byte, two skipped words, font id, style byte, a skipped word,
  // height, the number of runs to expect.
  DrwBuilder& BlockFont(uint8_t align, uint8_t font, uint8_t style, int16_t height, int16_t runs) {
    ByteBuilder body;
    body.U8(0).U8(align).Le16(0).Le16(0).U8(font).U8(style).Le16(0).Le16(uint16_t(height)).Le16(uint16_t(runs));
    return Record(31, body);
  }
  // 34: text runs, each a kind byte, a length word and its body; Run4 makes a text run.
  DrwBuilder& Runs(const std::vector<ByteBuilder>& runs) {
    ByteBuilder body;
    for (const auto& r : runs) body.Append(r);
    return Record(34, body);
  }
  static ByteBuilder Run4(int16_t x, int16_t y, std::string_view text) {
    ByteBuilder r;
    r.U8(4).Le16(static_cast<uint16_t>(14 + text.size())).Le16(uint16_t(x)).Le16(uint16_t(y)).Repeat(0, 8);
    r.Le16(static_cast<uint16_t>(text.size())).Str(text);
    return r;
  }
  // 254: the end of the drawing.
  DrwBuilder& End() { return Record(254, ByteBuilder()); }

  const ByteBuilder& Bytes() const { return b_; }

 private:
  bool coded_;
  ByteBuilder b_;
};
