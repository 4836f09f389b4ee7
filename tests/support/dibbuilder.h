// Device-independent bitmap files and icon files for reader tests, from rows given as bytes.
//
//   DibLayout d;
//   d.width = 5, d.height = 2, d.bits = 8, d.palette = grey, d.data = rows;
//   std::string path = DibFile(d).WriteFile(dir, "A.BMP");
#pragma once

#include <cstdint>
#include <vector>

#include "bytebuilder.h"

struct DibLayout {
  uint32_t headerSize = 40;  // 12 for OS/2 1.x
  int32_t width = 1, height = 1;  // negative height: top-down
  uint16_t bits = 8;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;   // the header's field (40-byte headers and longer)
  std::vector<uint32_t> palette;  // 0xRRGGBB, written as the header's entries (3 or 4 bytes)
  std::vector<uint32_t> fields;   // bit fields written after a 40-byte header
  std::vector<uint8_t> data;      // the rows (or codes) exactly as stored
};

// The header and palette of a device-independent bitmap, as a file or an icon image holds it.
inline ByteBuilder DibHeaderAndPalette(const DibLayout& d, int32_t heightField) {
  ByteBuilder b;
  if (d.headerSize == 12) {
    b.Le32(12).Le16(uint16_t(d.width)).Le16(uint16_t(heightField)).Le16(1).Le16(d.bits);
  } else {
    b.Le32(d.headerSize).Le32(uint32_t(d.width)).Le32(uint32_t(heightField)).Le16(1).Le16(d.bits);
    b.Le32(d.compression).Le32(uint32_t(d.data.size())).Le32(2835).Le32(2835).Le32(d.coloursUsed).Le32(0);
    b.Resize(d.headerSize);
  }
  for (uint32_t f : d.fields) b.Le32(f);
  for (uint32_t c : d.palette) {
    b.U8(c & 0xFF).U8((c >> 8) & 0xFF).U8(c >> 16);
    if (d.headerSize != 12) b.U8(0);
  }
  return b;
}

inline ByteBuilder DibFile(const DibLayout& d) {
  ByteBuilder info = DibHeaderAndPalette(d, d.height);
  uint32_t bitsOffset = 14 + uint32_t(info.Size());
  ByteBuilder b;
  b.Str("BM").Le32(bitsOffset + uint32_t(d.data.size())).Le32(0).Le32(bitsOffset);
  b.Append(info).Bytes(d.data.data(), d.data.size());
  return b;
}

// One image of an icon file: the colour rows and then the AND mask rows, both bottom row first.
struct IconImage {
  DibLayout dib;
  std::vector<uint8_t> mask;
};

inline ByteBuilder IconFile(const std::vector<IconImage>& images, uint16_t type = 1) {
  ByteBuilder b;
  b.Le16(0).Le16(type).Le16(uint16_t(images.size()));
  uint32_t offset = 6 + 16 * uint32_t(images.size());
  std::vector<ByteBuilder> bodies;
  for (const IconImage& im : images) {
    ByteBuilder body = DibHeaderAndPalette(im.dib, im.dib.height * 2);
    body.Bytes(im.dib.data.data(), im.dib.data.size()).Bytes(im.mask.data(), im.mask.size());
    b.U8(uint8_t(im.dib.width)).U8(uint8_t(im.dib.height)).U8(0).U8(0).Le16(1).Le16(im.dib.bits);
    b.Le32(uint32_t(body.Size())).Le32(offset);
    offset += uint32_t(body.Size());
    bodies.push_back(body);
  }
  for (const ByteBuilder& body : bodies) b.Append(body);
  return b;
}
