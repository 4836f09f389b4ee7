// rdwpg2 through the chunker: every chunk rebuilt from its spot, in a fresh instance, equals its
// first build: drawings of many chunks (an open compound polygon and a rotated text block across
// chunk starts) and bitmaps whose repeated lines straddle chunk starts.
#include <gtest/gtest.h>

#include <fileid.h>

#include <string>
#include <vector>

#include "test_env.h"
#include "wpgbuilder.h"
#include "wpgchecks.h"
#include "peers.h"

namespace {

std::string Module() { return std::string(PLX_BIN_DIR) + "/rdwpg2.so"; }

void CheckPixels(const std::string& path, int16_t id) { WpgCheckPixels(Module(), path, id); }
void CheckRestart(const std::string& path, int16_t id, int minChunks) { WpgCheckRestart(Module(), path, id, minChunks); }

TEST(RdWpg2Restart, DrawingOfManyChunks) {
  ScopedTempDir dir;
  Wpg2File f;
  f.Start(1200, 1200, 0, 0, 0, 9600, 9600, 1);
  f.BrushPattern(9);  // kept quiet by the start record's extension
  for (int i = 0; i < 300; ++i) {
    f.PenColour(uint8_t(i), 0, uint8_t(255 - i));
    f.PenSize(1 + i % 7, 1 + i % 5);
    if (i % 50 == 7) f.BrushPattern(uint16_t(4 + i % 28));
    Wpg2Attr a(i % 3 ? 0xE000 : 0xC000);
    if (i % 4 == 1) {
      a.rotate = true, a.angle = int16_t(i % 90), a.xx = 0.7, a.yy = 0.7, a.xy = 0.7, a.yx = -0.7;
    }
    if (i % 5 == 2) a.translate = true, a.dx = 10 * i, a.dy = -3 * i;
    switch (i % 6) {
      case 0: f.Rectangle(a, 10 * i, 20, 10 * i + 300, 600); break;
      case 1: f.Ellipse(a, 3000, 3000 + i, 100 + i, 50 + i); break;
      case 2: f.Polyline(a, {{i, 0}, {i + 100, 500}, {i + 200, 0}, {i + 300, 700}}); break;
      case 3: f.PolyCurve(a, {{0, 0}, {100, 100}, {200, 0}, {300, 300}, {400, 400}, {500, 300}}); break;
      case 4:
        f.CompoundPolygon(Wpg2Attr(0xA000), 2);
        f.Polyline(Wpg2Attr(0xC000), {{0, 0}, {1000, 0}, {1000, 1000}});
        f.PenColour(9, 9, 9);
        f.Rectangle(Wpg2Attr(0xA000), 100, 100, 900, 900);
        break;
      case 5: {
        Wpg2Attr t(0x8000);
        t.rotate = true, t.angle = 30, t.xx = 0.87, t.yy = 0.87, t.xy = 0.5, t.yx = -0.5;
        f.TextBlock(t, 100, 100, 4000, 600);
        f.TextData("Block of text number " + std::to_string(i));
        f.TextLine(Wpg2Attr(), 500, 500 + i, uint8_t(i % 3), uint8_t(i % 4), i % 2 ? 45 : 0);
        f.TextData("Line " + std::to_string(i));
        break;
      }
    }
  }
  f.End();
  CheckRestart(f.WriteFile(dir.path(), "MANY.WPG"), 1527, 4);
}

TEST(RdWpg2Restart, RunLengthBitmapWithRepeats) {
  ScopedTempDir dir;
  // 8-bit, 300 pixels wide, 1000 lines: runs, literals, zero and 0xFF fills and line repeats that
  // the chunk starts cut into.
  std::vector<uint8_t> codes;
  int lines = 0;
  while (lines < 1000) {
    const int kind = lines % 4;
    codes.push_back(0x80 | 99), codes.push_back(uint8_t(lines));       // 100 pixels
    codes.push_back(49);                                                // 50 literal pixels
    for (int i = 0; i < 50; ++i) codes.push_back(uint8_t(i * 3 + lines));
    codes.push_back(0x7F), codes.push_back(49);                         // 50 zeros
    codes.push_back(0xFF), codes.push_back(49);                         // 50 of 0xFF
    codes.push_back(0xFD), codes.push_back(49);                         // 50 copies of the run
    ++lines;
    if (kind == 1 && lines < 990) {
      codes.push_back(0xFE), codes.push_back(6);                        // 7 more of the line
      lines += 7;
    }
    if (kind == 3 && lines < 995) {
      // A repeat in the middle of a line: 40 pixels written, then 3 repeats of the buffer.
      codes.push_back(0x80 | 39), codes.push_back(0x11);
      codes.push_back(0xFE), codes.push_back(2);
      lines += 3;
      codes.push_back(0x80 | 127), codes.push_back(0x22);
      codes.push_back(0x80 | 127), codes.push_back(0x33);
      codes.push_back(0x80 | 3), codes.push_back(0x44);
      ++lines;
    }
  }
  Wpg2File f;
  f.Start(300, 300, 0, 0, 0, 300, 1000);
  std::vector<uint32_t> grey;
  for (int i = 0; i < 256; ++i) grey.push_back(uint32_t(i) * 0x010101);
  f.Palette(0, grey);
  f.Bitmap(300, 1000, 4, 1, codes, 2);
  f.End();
  CheckRestart(f.WriteFile(dir.path(), "RLE.WPG"), 1527, 7);
}

TEST(RdWpg2Restart, UncompressedTrueColourBitmap) {
  ScopedTempDir dir;
  std::vector<uint8_t> data;
  for (int i = 0; i < 400 * 300 * 4; ++i) data.push_back(uint8_t(i * 7));
  Wpg2File f;
  f.Start(300, 300, 0, 0, 0, 400, 300);
  f.Bitmap(400, 300, 9, 0, data, 2);
  f.End();
  CheckRestart(f.WriteFile(dir.path(), "TRUE.WPG"), 1527, 8);
}

TEST(RdWpg2Pixels, BitmapsAgreeWithWpg2svg) {
  PLX_REQUIRE_TOOLS("wpg2svg", "convert");
  ScopedTempDir dir;
  std::vector<uint32_t> colours;
  for (uint32_t i = 0; i < 256; ++i) colours.push_back((i * 0x3F1D27u) & 0xFFFFFF);
  std::vector<uint8_t> raw;
  for (int i = 0; i < 16 * 6; ++i) raw.push_back(uint8_t(i * 7));
  const struct {
    const char* name;
    uint8_t compression;
    std::vector<uint8_t> data;
  } cases[] = {
      {"uncompressed", 0, raw},
      {"runs and literals of one-byte units", 1,
       {0x87, 3, 0x07, 1, 2, 3, 4, 5, 6, 7, 8, 0xFE, 1, 0x8F, 9, 0x7F, 15, 0xFF, 15, 0x0F, 20, 21, 22, 23, 24, 25, 26,
        27, 28, 29, 30, 31, 32, 33, 34, 35}},
  };
  for (const auto& c : cases) {
    Wpg2File f;
    f.Start(300, 300, 0, 0, 0, 16, 6);
    f.Palette(0, colours);
    f.Bitmap(16, 6, 4, c.compression, c.data);
    f.End();
    SCOPED_TRACE(c.name);
    CheckPixels(f.WriteFile(dir.path(), std::string("B") + char('0' + c.compression) + ".WPG"), FIID_WPG2);
  }
}

}  // namespace
