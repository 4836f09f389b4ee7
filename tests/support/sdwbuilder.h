// Builds Ami Professional Draw drawings: the "SM" header and a chain of sized objects, 16-bit
// values little-endian.
//
//   SdwBuilder d(4000, 3000);
//   d.Object(2, SdwBody().Point(0, 0).Point(100, 100).Pen(1, 0, 255, 0, 0));
//   std::string path = d.Bytes().WriteFile(dir, "A.SDW");
#pragma once

#include <cstdint>
#include <string_view>

#include "bytebuilder.h"

// The body of one object: its coordinates and attribute blocks.
class SdwBody {
 public:
  SdwBody& Word(int16_t v) { b_.Le16(static_cast<uint16_t>(v)); return *this; }
  SdwBody& Point(int16_t x, int16_t y) { return Word(x).Word(y); }
  SdwBody& Rect(int16_t l, int16_t t, int16_t r, int16_t b) { return Point(l, t).Point(r, b); }
  SdwBody& Raw(uint8_t v) { b_.U8(v); return *this; }
  SdwBody& Skip(size_t n) { b_.Repeat(0xEE, n); return *this; }
  // Pen block: width, a byte, style, red, green, blue, a byte.
  SdwBody& Pen(uint8_t width, uint8_t style, uint8_t r, uint8_t g, uint8_t b) {
    b_.U8(width).U8(0xEE).U8(style).U8(r).U8(g).U8(b).U8(0xEE);
    return *this;
  }
  // Fill block: width, a byte, pen red, green, blue, a byte, brush red, green, blue, a byte,
  // four bytes, the 16-bit pattern.
  SdwBody& Fill(uint8_t width, uint32_t penRgb, uint32_t brushRgb, uint16_t pattern) {
    b_.U8(width).U8(0xEE);
    Colour(penRgb);
    Colour(brushRgb);
    b_.Repeat(0xEE, 4).Le16(pattern);
    return *this;
  }
  // Red, green, blue of 0xRRGGBB and a byte.
  SdwBody& Colour(uint32_t rgb) {
    b_.U8(uint8_t(rgb >> 16)).U8(uint8_t(rgb >> 8)).U8(uint8_t(rgb)).U8(0xEE);
    return *this;
  }
  SdwBody& Text(std::string_view face, uint8_t pitchFamily, int16_t height) {
    b_.Field(face, 32).U8(pitchFamily).Le16(static_cast<uint16_t>(height));
    return *this;
  }
  SdwBody& CStr(std::string_view text) { b_.CStr(text); return *this; }
  const ByteBuilder& Bytes() const { return b_; }

 private:
  ByteBuilder b_;
};

class SdwBuilder {
 public:
  SdwBuilder(int16_t width, int16_t height) {
    // "SM", 14 bytes not read, width, height, end offset (set by Bytes()).
    b_.Str("SM").Repeat(0, 14).Le16(static_cast<uint16_t>(width)).Le16(static_cast<uint16_t>(height)).Le16(0);
  }
  // One object: type byte, a byte, 16-bit size (default: header and body), 12 bytes, the body;
  // a group start (type 14) is followed by its 22 bytes.
  SdwBuilder& Object(uint8_t type, const SdwBody& body = SdwBody(), int size = -1) {
    const size_t n = 16 + body.Bytes().Size();
    b_.U8(type).U8(0).Le16(static_cast<uint16_t>(size < 0 ? n : size)).Repeat(0, 12).Append(body.Bytes());
    if (size > int(n)) b_.Repeat(0, size - n);
    if (type == 14) b_.Repeat(0, 22);
    return *this;
  }
  SdwBuilder& Raw(uint8_t v) { b_.U8(v); return *this; }
  // The end offset: by default where the objects end.
  SdwBuilder& EndAt(uint16_t offset) { end_ = offset; return *this; }

  ByteBuilder Bytes() const {
    ByteBuilder b = b_;
    b.PatchLe16(20, end_ ? end_ : static_cast<uint16_t>(b.Size()));
    return b;
  }

 private:
  ByteBuilder b_;
  uint16_t end_ = 0;
};
