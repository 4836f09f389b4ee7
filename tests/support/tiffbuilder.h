// TIFF files from a list of images, for the TIFF reader's tests:
//
//   TiffPage p;
//   p.Tag(256, 3, {8}).Tag(257, 3, {2}).Tag(259, 3, {1}).Tag(262, 3, {1});
//   p.strips = {{0x00, 0xFF}};
//   ByteBuilder file = TiffFile({p});
//
// StripOffsets and StripByteCounts come from the strips (counts can be left out); SubIFDs and
// the next directory name other pages of the list, which are laid out behind the first.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bytebuilder.h"

struct TiffTag {
  uint16_t tag, type;
  std::vector<uint32_t> values;
};

struct TiffPage {
  std::vector<TiffTag> tags;
  std::vector<std::vector<uint8_t>> strips;
  bool counts = true;        // write StripByteCounts
  std::vector<int> subIfds;  // pages named as SubIFDs
  int next = -1;             // the page chained next
  TiffPage& Tag(uint16_t tag, uint16_t type, std::vector<uint32_t> values) {
    tags.push_back({tag, type, std::move(values)});
    return *this;
  }
  // Width, length, bits per sample, photometric and compression in one go.
  static TiffPage Image(uint32_t width, uint32_t length, uint32_t bits, uint32_t photometric, uint32_t compression = 1) {
    TiffPage p;
    p.Tag(256, 4, {width}).Tag(257, 4, {length}).Tag(258, 3, {bits}).Tag(259, 3, {compression}).Tag(262, 3, {photometric});
    return p;
  }
};

inline uint32_t TiffTypeSize(uint16_t type) {
  return type == 3 || type == 8 ? 2 : type == 4 || type == 9 || type == 13 ? 4 : type == 5 ? 8 : 1;
}

// The file, little-endian unless big.
inline ByteBuilder TiffFile(const std::vector<TiffPage>& pages, bool big = false) {
  auto put16 = [big](ByteBuilder& b, uint32_t v) { big ? b.Be16(uint16_t(v)) : b.Le16(uint16_t(v)); };
  auto put32 = [big](ByteBuilder& b, uint32_t v) { big ? b.Be32(v) : b.Le32(v); };
  auto putValue = [&](ByteBuilder& b, uint16_t type, uint32_t v) {
    uint32_t size = TiffTypeSize(type);
    if (size == 1) b.U8(uint8_t(v));
    else if (size == 2) put16(b, v);
    else if (size == 4) put32(b, v);
    else put32(b, v), put32(b, 1);
  };
  // Every page's tags with the strip and directory tags in place (offsets filled in later).
  std::vector<std::vector<TiffTag>> all(pages.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    const TiffPage& p = pages[i];
    all[i] = p.tags;
    if (!p.strips.empty()) {
      std::vector<uint32_t> zeros(p.strips.size(), 0), counts;
      for (const auto& s : p.strips) counts.push_back(uint32_t(s.size()));
      all[i].push_back({273, 4, zeros});
      if (p.counts) all[i].push_back({279, 4, counts});
    }
    if (!p.subIfds.empty()) all[i].push_back({330, 4, std::vector<uint32_t>(p.subIfds.size(), 0)});
    std::stable_sort(all[i].begin(), all[i].end(), [](const TiffTag& a, const TiffTag& b) { return a.tag < b.tag; });
  }
  // Layout: per page its strips, its long value arrays, then its directory.
  std::vector<uint32_t> ifdAt(pages.size()), stripAt;
  std::vector<std::vector<uint32_t>> strips(pages.size());
  uint32_t at = 8;
  for (size_t i = 0; i < pages.size(); ++i) {
    for (const auto& s : pages[i].strips) strips[i].push_back(at), at += uint32_t(s.size());
    for (const TiffTag& t : all[i]) {
      uint32_t bytes = TiffTypeSize(t.type) * uint32_t(t.values.size());
      if (bytes > 4) at += bytes + (bytes & 1);
    }
    at += at & 1;
    ifdAt[i] = at;
    at += 2 + 12 * uint32_t(all[i].size()) + 4;
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    for (TiffTag& t : all[i]) {
      if (t.tag == 273) t.values = strips[i];
      if (t.tag == 330) {
        t.values.clear();
        for (int k : pages[i].subIfds) t.values.push_back(ifdAt[size_t(k)]);
      }
    }
  }
  ByteBuilder b;
  b.Str(big ? "MM" : "II");
  put16(b, 42);
  put32(b, pages.empty() ? 0 : ifdAt[0]);
  for (size_t i = 0; i < pages.size(); ++i) {
    for (const auto& s : pages[i].strips) b.Bytes(s.data(), s.size());
    std::vector<uint32_t> arrays;
    for (const TiffTag& t : all[i]) {
      uint32_t bytes = TiffTypeSize(t.type) * uint32_t(t.values.size());
      if (bytes <= 4) continue;
      arrays.push_back(uint32_t(b.Size()));
      for (uint32_t v : t.values) putValue(b, t.type, v);
      b.Align(2);
    }
    b.Align(2);
    put16(b, uint32_t(all[i].size()));
    size_t a = 0;
    for (const TiffTag& t : all[i]) {
      put16(b, t.tag);
      put16(b, t.type);
      put32(b, uint32_t(t.values.size()));
      uint32_t bytes = TiffTypeSize(t.type) * uint32_t(t.values.size());
      if (bytes > 4) {
        put32(b, arrays[a++]);
      } else {
        ByteBuilder field;
        for (uint32_t v : t.values) putValue(field, t.type, v);
        field.Resize(4);
        b.Append(field);
      }
    }
    put32(b, pages[i].next >= 0 ? ifdAt[size_t(pages[i].next)] : 0);
  }
  return b;
}
