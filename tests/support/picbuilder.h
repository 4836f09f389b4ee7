// Builds Lotus PIC chart pictures: the 17-byte header, then drawing opcodes whose operands are
// big-endian 16-bit values.
//
//   PicBuilder().Move(100, 200).Line(300, 200).Colour(4).Text(0x21, "Sales").End().Bytes()
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "bytebuilder.h"

class PicBuilder {
 public:
  PicBuilder() {
    // The header the picture starts with (what identification looks for); not read by the reader.
    b_.Bytes({0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x44, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x7F, 0x09, 0x06});
  }
  // 0xA0 x y: the current point.
  PicBuilder& Move(int16_t x, int16_t y) { return Op(0xA0).Point(x, y); }
  // 0xA2 x y: a line from the current point, which moves there.
  PicBuilder& Line(int16_t x, int16_t y) { return Op(0xA2).Point(x, y); }
  // 0x30 (filled) or 0xD0 (filled and outlined in black): a byte of count - 1, then the points.
  PicBuilder& Polygon(const std::vector<std::pair<int16_t, int16_t>>& points, bool outlined = false) {
    Op(outlined ? 0xD0 : 0x30).b_.U8(static_cast<uint8_t>(points.size() - 1));
    for (auto [x, y] : points) Point(x, y);
    return *this;
  }
  // 0xA8: an attribute byte (high nibble direction, low nibble placement), the text, a zero byte.
  PicBuilder& Text(uint8_t attribute, std::string_view text) {
    Op(0xA8).b_.U8(attribute).CStr(text);
    return *this;
  }
  // 0xAC width height: the character size.
  PicBuilder& CharSize(int16_t width, int16_t height) { return Op(0xAC).Point(width, height); }
  // 0xB0 + n: pen and brush colour n of the 16.
  PicBuilder& Colour(int n) { return Op(static_cast<uint8_t>(0xB0 + n)); }
  // 0xA7 and the byte it skips.
  PicBuilder& Skip(uint8_t b) { return Op(0xA7).Raw(b); }
  // 0x60: the end of the picture (any opcode the reader does not know ends it).
  PicBuilder& End() { return Op(0x60); }
  PicBuilder& Raw(uint8_t b) { b_.U8(b); return *this; }
  PicBuilder& Word(int16_t v) { b_.Be16(static_cast<uint16_t>(v)); return *this; }

  const ByteBuilder& Bytes() const { return b_; }

 private:
  PicBuilder& Op(uint8_t op) { b_.U8(op); return *this; }
  PicBuilder& Point(int16_t x, int16_t y) { return Word(x).Word(y); }
  ByteBuilder b_;
};
