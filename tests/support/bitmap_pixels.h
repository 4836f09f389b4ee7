// Bitmap sections as pictures: the pixels a bitmap section's chunks hold, put together top row
// first, and pictures that command-line image tools make or decode, for comparing the two.
//
//   ReaderHost host(module, path, id);
//   host.ReadAll();
//   RgbImage mine = SectionImage(host, 0);
//   RgbImage theirs = ParsePpm(RunTool("convert 'FILE' ppm:-"));
#pragma once

#include "peers.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <chunker.h>
#include <windows.h>

#include "reader_host.h"

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // red, green, blue; top row first
  bool operator==(const RgbImage&) const = default;
  const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// Where two pictures differ by more than tolerance in a channel, in words; empty when they agree.
inline std::string DescribeImageDifference(const RgbImage& a, const RgbImage& b, int tolerance = 0) {
  if (a.width != b.width || a.height != b.height) {
    return "size " + std::to_string(a.width) + "x" + std::to_string(a.height) + " against " +
           std::to_string(b.width) + "x" + std::to_string(b.height);
  }
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        if (std::abs(a.At(x, y)[c] - b.At(x, y)[c]) > tolerance) {
          auto px = [](const uint8_t* p) {
            return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
          };
          return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + px(a.At(x, y)) +
                 " against " + px(b.At(x, y));
        }
      }
    }
  }
  return "";
}

// The section's picture from its chunks (built or rebuilt as the host fetches them), through the
// palette of its device-independent bitmap block.
inline RgbImage SectionImage(const ReaderHost& host, int section) {
  RgbImage img;
  CHSECTIONINFO s = host.Section(section);
  const CHBITMAPHEADER& h = s.hdr.bitmap;
  img.width = h.width;
  img.height = h.height;
  img.rgb.assign(size_t(img.width) * img.height * 3, 0);
  std::vector<uint8_t> palette(256 * 4, 0);
  if (h.bitsPerPixel <= 8 && s.geometry.bmp.info) {
    const auto* info = static_cast<const uint8_t*>(GlobalLock(s.geometry.bmp.info));
    if (info) std::memcpy(palette.data(), info + 40, size_t(4) << h.bitsPerPixel);
    GlobalUnlock(s.geometry.bmp.info);
  }
  int chunks = s.geometry.bmp.tilesAcross * s.geometry.bmp.chunksPerColumn;
  for (int c = 0; c < chunks; ++c) {
    CHCHUNKENTRY e = host.Entry(section, c);
    std::vector<BYTE> bytes = host.Chunk(section, c);
    uint32_t lineBytes = h.bitsPerPixel == 24 ? 3u * e.u.bmp.tileWidth
                                              : (uint32_t(e.u.bmp.tileWidth) * h.bitsPerPixel + 7) / 8;
    uint32_t stride = (lineBytes + 3) / 4 * 4;
    for (int k = 0; k < e.u.bmp.lines; ++k) {
      // Entries count their first line from the bottom whatever order the lines arrived in.
      int y = img.height - 1 - (e.u.bmp.firstLine + k);
      if (y < 0 || y >= img.height || size_t(k + 1) * stride > bytes.size()) continue;
      const uint8_t* line = bytes.data() + size_t(k) * stride;
      for (int x = 0; x < e.u.bmp.chunkWidth; ++x) {
        uint8_t* out = &img.rgb[(size_t(y) * img.width + e.u.bmp.tileX + x) * 3];
        if (h.bitsPerPixel == 24) {
          out[0] = line[3 * x + 2], out[1] = line[3 * x + 1], out[2] = line[3 * x];
          continue;
        }
        unsigned bit = unsigned(x) * h.bitsPerPixel;
        unsigned v = (line[bit / 8] >> (8 - h.bitsPerPixel - bit % 8)) & ((1u << h.bitsPerPixel) - 1);
        out[0] = palette[4 * v + 2], out[1] = palette[4 * v + 1], out[2] = palette[4 * v];
      }
    }
  }
  return img;
}

// A binary portable pixmap (P6, maxval 255) or graymap (P5); an empty picture otherwise.
inline RgbImage ParsePpm(const std::string& bytes) {
  RgbImage img;
  size_t pos = 0;
  auto token = [&]() {
    while (pos < bytes.size() && (isspace(static_cast<unsigned char>(bytes[pos])) || bytes[pos] == '#')) {
      if (bytes[pos] == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
      } else {
        ++pos;
      }
    }
    size_t start = pos;
    while (pos < bytes.size() && !isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
    return bytes.substr(start, pos - start);
  };
  std::string magic = token();
  if (magic != "P6" && magic != "P5") return {};
  int w = std::atoi(token().c_str()), h = std::atoi(token().c_str()), max = std::atoi(token().c_str());
  ++pos;
  size_t channels = magic == "P6" ? 3 : 1;
  if (max != 255 || w <= 0 || h <= 0 || bytes.size() < pos + size_t(w) * h * channels) return {};
  img.width = w, img.height = h;
  img.rgb.resize(size_t(w) * h * 3);
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    for (size_t c = 0; c < 3; ++c) img.rgb[i * 3 + c] = uint8_t(bytes[pos + i * channels + (channels == 3 ? c : 0)]);
  }
  return img;
}


// A shell command's standard output (empty when it fails).
inline std::string RunTool(const std::string& command) {
  std::string out;
  FILE* f = popen(command.c_str(), "r");
  if (!f) return out;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  if (pclose(f) != 0) out.clear();
  return out;
}

// The share of dark pixels (each channel below 64) in an image file ImageMagick reads; 0 when
// it cannot be read.
inline double DarkPixelShare(const std::string& path) {
  RgbImage img = ParsePpm(RunTool("convert '" + path + "' -depth 8 ppm:-"));
  if (img.width == 0) return 0;
  long dark = 0;
  for (size_t i = 0; i + 2 < img.rgb.size(); i += 3)
    if (img.rgb[i] < 64 && img.rgb[i + 1] < 64 && img.rgb[i + 2] < 64) ++dark;
  return double(dark) / (double(img.width) * img.height);
}
