// rdwpg through the chunker: every chunk rebuilt from its spot, in a fresh instance, equals its
// first build: a drawing whose colour maps change the colours of later chunks, a bitmap whose
// repeated lines straddle chunk starts, and embedded graphics of both generations.
#include <gtest/gtest.h>

#include <fileid.h>

#include <string>
#include <vector>

#include "test_env.h"
#include "wpgbuilder.h"
#include "wpgchecks.h"
#include "peers.h"

namespace {

std::string Module() { return std::string(PLX_BIN_DIR) + "/rdwpg.so"; }

void CheckPixels(const std::string& path, int16_t id) { WpgCheckPixels(Module(), path, id); }
void CheckRestart(const std::string& path, int16_t id, int minChunks) { WpgCheckRestart(Module(), path, id, minChunks); }

Wpg1File Drawing(bool header = true) {
  Wpg1File f(header);
  f.Start(9600, 9600);
  for (int i = 0; i < 400; ++i) {
    if (i % 40 == 0) f.ColourMap(uint16_t(i % 200), {0x102030u * uint32_t(i + 1), 0x332211});
    f.Line(uint8_t(i % 17), uint8_t(i), uint16_t(1 + i % 9));
    f.Fill(uint8_t(i % 45), uint8_t(i + 3));
    switch (i % 7) {
      case 0: f.LineShape(i, 0, 5000, i); break;
      case 1: f.Points(6, {{i, 0}, {i + 100, 500}, {i + 200, 0}}); break;
      case 2: f.Rectangle(i, i, 300, 200); break;
      case 3: f.Points(8, {{0, 0}, {1000, i}, {i, 1000}}); break;
      case 4: f.Ellipse(3000, 3000, 200 + i, 100, i % 3 ? 0 : 30, 0, i % 2 ? 360 : 90, i % 4); break;
      case 5:
        f.TextAttributes(60, 120, i % 2 ? 3408 : 6480, uint8_t(i % 3), uint8_t(i % 5), uint8_t(i), uint16_t(i % 90));
        f.Text(i, 2 * i, "Text " + std::to_string(i));
        break;
      case 6: {
        ByteBuilder colour;
        colour.Le16(0x0808).U8(uint8_t(i)).U8(2).U8(3).U8(0).Le16(0).U8(4).U8(5).U8(uint8_t(i)).U8(0);
        f.Record(36, colour);
        break;
      }
    }
  }
  f.End();
  return f;
}

TEST(RdWpgRestart, DrawingWithColourMapsOfManyChunks) {
  ScopedTempDir dir;
  CheckRestart(Drawing().WriteFile(dir.path(), "MANY.WPG"), FIID_WPG, 4);
  // The same records embedded in a document, without the file header.
  CheckRestart(Drawing(false).WriteFile(dir.path(), "EMBED.WPG"), FIID_WPGB, 4);
}

TEST(RdWpgRestart, BitmapWithRepeatsOfManyChunks) {
  ScopedTempDir dir;
  // 4-bit, 600 pixels (300 bytes) wide, 1000 lines: runs, literals, 0xFF fills and repeats.
  std::vector<uint8_t> codes;
  int lines = 0;
  while (lines < 1000) {
    codes.push_back(0x80 | 100), codes.push_back(uint8_t(lines));
    codes.push_back(100);
    for (int i = 0; i < 100; ++i) codes.push_back(uint8_t(i * 5 + lines));
    codes.push_back(0x80), codes.push_back(100);
    ++lines;
    if (lines % 3 == 1) codes.push_back(0x00), codes.push_back(5), lines += 5;
    if (lines % 7 == 2) {
      codes.push_back(0x80 | 50), codes.push_back(0x12);  // half a line, then repeats of the buffer
      codes.push_back(0x00), codes.push_back(2), lines += 2;
      codes.push_back(0x80 | 127), codes.push_back(0x34), codes.push_back(0x80 | 123), codes.push_back(0x56);
      ++lines;
    }
  }
  Wpg1File f;
  f.Start(600, 1000);
  f.Bitmap(600, 1000, 4, codes, 2);
  f.End();
  CheckRestart(f.WriteFile(dir.path(), "RLE.WPG"), FIID_WPG, 7);
}

TEST(RdWpgPixels, BitmapsAgreeWithWpg2svg) {
  PLX_REQUIRE_TOOLS("wpg2svg", "convert");
  ScopedTempDir dir;
  std::vector<uint32_t> colours;
  for (uint32_t i = 0; i < 256; ++i) colours.push_back((i * 0x3F1D27u) & 0xFFFFFF);
  // 8-bit, 4-bit and 1-bit: runs, literals, 0xFF fills and repeated lines.
  const struct {
    uint16_t width, height, depth;
    std::vector<uint8_t> codes;
  } cases[] = {
      {16, 6, 8, {0x88, 3, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 2, 0x90, 9, 0x80, 16, 0x10, 20, 21, 22, 23, 24, 25, 26,
                  27, 28, 29, 30, 31, 32, 33, 34, 35}},
      {16, 4, 4, {0x84, 0x12, 0x04, 0x34, 0x56, 0x78, 0x9A, 0x00, 1, 0x88, 0xF0, 0x80, 8}},
      {20, 3, 1, {0x83, 0xA5, 0x00, 1, 0x03, 0x0F, 0xF0, 0x3C}},
  };
  for (const auto& c : cases) {
    Wpg1File f;
    f.Start(c.width, c.height);
    f.ColourMap(0, colours);
    f.Bitmap(c.width, c.height, c.depth, c.codes);
    f.End();
    SCOPED_TRACE(c.depth);
    CheckPixels(f.WriteFile(dir.path(), "B" + std::to_string(c.depth) + ".WPG"), FIID_WPG);
  }
}

TEST(RdWpgRestart, EmbeddedSecondGeneration) {
  ScopedTempDir dir;
  Wpg2File f(false);
  f.Start(1200, 1200, 0, 0, 0, 4800, 4800);
  for (int i = 0; i < 300; ++i) {
    f.PenColour(uint8_t(i), 0, 0);
    f.Rectangle(Wpg2Attr(i % 2 ? 0xA000 : 0x8000), i, i, i + 100, i + 50);
    f.Polyline(Wpg2Attr(0xC000), {{i, 0}, {0, i}, {i, i}});
  }
  f.End();
  CheckRestart(f.WriteFile(dir.path(), "TWO.WPG"), FIID_WPGB, 4);
}

}  // namespace
