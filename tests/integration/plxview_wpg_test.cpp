// WordPerfect graphics and metafiles through plxview: identification finds each format, the
// bitmaps of both generations are shown as wpg2svg decodes them, and bad files get their
// refusal.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <windows.h>

#include "plxview_run.h"
#include "tempfiles.h"
#include "test_env.h"
#include "wpgbuilder.h"
#include "wpgchecks.h"
#include "peers.h"

namespace {

// One absent module is enough for false, and the tests then skip instead of failing, so a partial
// build can still run the rest.
bool Built(std::initializer_list<const char*> modules) {
  for (const char* m : modules)
    if (!std::filesystem::exists(std::string(PLX_BIN_DIR) + "/" + m)) return false;
  return true;
}

// The multiplier is odd, so the low 24 bits differ for all 256 entries and a wrong palette index
// shows up as a wrong colour. The mask drops the overflow: entry 4 is 0xFC749C, while entry 5
// would be 0x13B91C3 and becomes 0x3B91C3.
std::vector<uint32_t> Colours() {
  std::vector<uint32_t> c;
  for (uint32_t i = 0; i < 256; ++i) c.push_back((i * 0x3F1D27u) & 0xFFFFFF);
  return c;
}

// A placeable metafile: the 22-byte placeable header, then a metafile header and one record.
ByteBuilder Metafile() {
  ByteBuilder b;
  b.Le32(0x9AC6CDD7u).Le16(0).Le16(0).Le16(0).Le16(100).Le16(100).Le16(1440).Le32(0).Le16(0);
  b.Le16(2).Le16(9).Le16(0x0300).Le32(9 + 3).Le16(0).Le32(3).Le16(0);  // 9 header words, one record
  b.Le32(3).Le16(0);                                                   // the end record
  return b;
}

TEST(WpgFiles, IdentifiedByTheirBytes) {
  if (!Built({"rdwpg.so"})) GTEST_SKIP() << "the readers are not built";
  ScopedTempDir dir;
  Wpg1File one;
  one.Start(99, 99).Rectangle(0, 0, 9, 9).End();
  Wpg2File two;
  two.Start(1200, 1200, 0, 0, 0, 99, 99).Rectangle(Wpg2Attr(), 0, 0, 9, 9).End();
  const std::string a = one.WriteFile(dir.path(), "ONE.WPG"), b = two.WriteFile(dir.path(), "TWO.WPG"),
                    c = Metafile().WriteFile(dir.path(), "META.WMF");
  // All three paths go into one call, and the exact comparison below also checks that the answers
  // come in the order of the arguments.
  PlxviewRun r = RunPlxview("id '" + a + "' '" + b + "' '" + c + "'");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, a + ": 1507 WordPerfect Graphic\n" + b + ": 1527 WordPerfect Graphic 2\n" + c +
                       ": 1508 Windows Metafile\n");
}

TEST(WpgFiles, BitmapsShownAsWpg2svgDecodesThem) {
  if (!Built({"rdwpg.so", "rdwpg2.so", "bitmapview.so"})) GTEST_SKIP() << "the readers or the bitmap engine are not built";
  PLX_REQUIRE_TOOLS("wpg2svg", "convert");
  ScopedTempDir dir;
  Wpg1File one;
  one.Start(16, 6).ColourMap(0, Colours());
  one.Bitmap(16, 6, 8, {0x88, 3, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 2, 0x90, 9, 0x80, 16, 0x10, 20, 21, 22, 23, 24,
                        25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35});
  one.End();
  Wpg2File two;
  two.Start(300, 300, 0, 0, 0, 16, 6).Palette(0, Colours());
  two.Bitmap(16, 6, 4, 1, {0x87, 3, 0x07, 1, 2, 3, 4, 5, 6, 7, 8, 0xFE, 1, 0x8F, 9, 0x7F, 15, 0xFF, 15, 0x0F, 20, 21,
                           22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35});
  two.End();
  for (const std::string& path : {one.WriteFile(dir.path(), "ONE.WPG"), two.WriteFile(dir.path(), "TWO.WPG")}) {
    SCOPED_TRACE(path);
    const std::string png = path + ".png";
    ASSERT_EQ(RunPlxview("png '" + path + "' -o '" + png + "' 2>/dev/null").status, 0);
    // The picture may be larger than the bitmap, so only its top left 16 by 6 pixels are compared.
    // The repage drops the offset left by the crop, and the depth gives one byte per channel.
    RgbImage shown = ParsePpm(RunTool("convert '" + png + "' -crop 16x6+0+0 +repage -depth 8 ppm:-"));
    RgbImage theirs = Wpg2svgImage(path);
    // If wpg2svg yields no image there is nothing to compare with, so the test stops here.
    ASSERT_GT(theirs.width, 0);
    EXPECT_EQ(DescribeImageDifference(shown, theirs), "");
  }
}

// The share of dark pixels in a PNG.
double DarkShare(const std::string& png) {
  RgbImage img = ParsePpm(RunTool("convert '" + png + "' -depth 8 ppm:-"));
  // A failed conversion counts as no ink, which fails the caller's check and avoids a division by
  // zero.
  if (img.width == 0) return 0;
  long dark = 0;
  // A pixel is dark only when all three channels are below 64, so pure red or blue does not count.
  // The bound i + 2 leaves out an incomplete last pixel.
  for (size_t i = 0; i + 2 < img.rgb.size(); i += 3)
    if (img.rgb[i] < 64 && img.rgb[i + 1] < 64 && img.rgb[i + 2] < 64) ++dark;
  return double(dark) / (double(img.width) * img.height);
}

// Drawings need the vector engine: a box filled black shows as ink over much of the picture.
TEST(WpgFiles, DrawingsShownByTheVectorEngine) {
  if (!Built({"rdwpg.so", "rdwpg2.so", "vectorview.so"})) GTEST_SKIP() << "the readers or the vector engine are not built";
  PLX_REQUIRE_TOOLS("convert");
  ScopedTempDir dir;
  Wpg1File one;
  one.Start(2400, 1200).Line(1, 0, 1).Fill(1, 0).Rectangle(0, 0, 2400, 1200).End();
  Wpg2File two;
  two.Start(1200, 1200, 0, 0, 0, 2400, 1200).Rectangle(Wpg2Attr(0xA000), 0, 0, 2400, 1200).End();
  for (const std::string& path : {one.WriteFile(dir.path(), "ONE.WPG"), two.WriteFile(dir.path(), "TWO.WPG")}) {
    const std::string png = path + ".png";
    ASSERT_EQ(RunPlxview("png '" + path + "' -o '" + png + "' 2>/dev/null").status, 0) << path;
    // The limit is low because the share is taken over the whole picture, including any blank page
    // around the box.
    EXPECT_GT(DarkShare(png), 0.05) << path;
  }
}

// The drawing records of a placeable metafile, and the colours of its solid brushes.
struct MetafileDrawing {
  // Counts records, not distinct shapes, so one shape drawn by two records adds two.
  int drawn = 0;
  std::set<std::string> brushes;
};
MetafileDrawing ReadMetafile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reads a little-endian word, or 0 past the end, so a file cut short ends the walk below instead
  // of reading outside the buffer.
  auto word = [&](size_t at) { return at + 2 <= b.size() ? unsigned(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8) : 0u; };
  static const std::set<unsigned> kDrawing = {0x0213, 0x0324, 0x0325, 0x041B, 0x0418, 0x061C, 0x0538,
                                              0x0817, 0x081A, 0x0830, 0x0521, 0x0A32};
  MetafileDrawing out;
  size_t at = 22 + 18;  // the placeable header, the metafile header
  while (at + 6 <= b.size()) {
    const size_t words = word(at) | size_t(word(at + 2)) << 16;
    const unsigned function = word(at + 4);
    // A record has at least 3 words, two for its size and one for its function. A smaller size
    // could leave the position standing still and loop forever; function 0 is the end record.
    if (words < 3 || function == 0) break;
    if (kDrawing.count(function)) ++out.drawn;
    // The brush style follows the 6 bytes of size and function, and the colour follows the style
    // with red first, so its bytes print directly as #rrggbb.
    if (function == 0x02FC && word(at + 6) == BS_SOLID) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%02x%02x%02x", unsigned(uint8_t(b[at + 8])), unsigned(uint8_t(b[at + 9])),
                    unsigned(uint8_t(b[at + 10])));
      out.brushes.insert(hex);
    }
    // The size counts 16-bit words and includes the record's own header, so an end record of 3
    // words would be 6 bytes.
    at += 2 * words;
  }
  return out;
}

// A drawing of 16-bit precision whose pen size and pen colour records are shorter than the
// reads they were once given: the metafile copy holds every shape wpg2svg draws, in its fills.
TEST(WpgFiles, CopiedMetafileHoldsWhatWpg2svgDraws) {
  if (!Built({"rdwpg2.so", "vectorview.so"})) GTEST_SKIP() << "the reader or the vector engine are not built";
  if (!ToolPresent("wpg2svg")) GTEST_SKIP() << "wpg2svg absent";
  ScopedTempDir dir;
  Wpg2File f;
  f.Start(1200, 1200, 0, 0, 0, 4800, 4800);
  f.PenSizeShort(24, 24).Record(37, ByteBuilder().U8(0).U8(0).U8(160));
  const uint32_t fills[] = {0x2080C0, 0xC03010, 0x10A040, 0xE0E020};
  // Colour and column follow i % 4, the row i / 4 and the shape i % 3, so twelve steps give each
  // shape in each colour. At i = 5 a polyline in 0xC03010 starts at x 1200, y 1600. The cells are
  // 1100 by 1500, so no shape covers another.
  for (int i = 0; i < 12; ++i) {
    f.BrushColour(uint8_t(fills[i % 4] >> 16), uint8_t(fills[i % 4] >> 8), uint8_t(fills[i % 4]));
    const int x = 100 + (i % 4) * 1100, y = 100 + (i / 4) * 1500;
    if (i % 3 == 0) f.Rectangle(Wpg2Attr(0xA000), x, y, x + 900, y + 700);
    else if (i % 3 == 1) f.Ellipse(Wpg2Attr(0xA000), x + 450, y + 400, 400, 300);
    else f.Polyline(Wpg2Attr(0xE000), {{x, y}, {x + 900, y + 300}, {x + 400, y + 1200}});
  }
  f.End();
  const std::string path = f.WriteFile(dir.path(), "SHAPES.WPG");
  const std::string svg = RunTool("wpg2svg '" + path + "'");
  const size_t theirs = SvgShapes(svg).size();
  // Fixes the peer's count first; otherwise an empty SVG would let the comparisons below pass with
  // nothing checked.
  ASSERT_EQ(theirs, 12u);
  // The output name is a directory here, and the copy is read from picture.wmf inside it.
  PlxviewRun copy = RunPlxview("copy '" + path + "' -o '" + dir.File("copy") + "' 2>&1");
  ASSERT_EQ(copy.status, 0) << copy.out;
  const MetafileDrawing ours = ReadMetafile(dir.File("copy") + "/picture.wmf");
  // More records than shapes are allowed, since a shape may take several records or a background
  // may be drawn too.
  EXPECT_GE(size_t(ours.drawn), theirs);
  // The pattern takes lowercase hex digits, the same form ReadMetafile stores, so the colours
  // compare as plain strings. Extra brushes in the copy are accepted.
  std::regex fill("fill: (#[0-9a-f]{6})");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), fill); it != std::sregex_iterator(); ++it)
    EXPECT_TRUE(ours.brushes.count((*it)[1])) << (*it)[1];
}

TEST(WpgFiles, BadFilesGetTheirRefusal) {
  if (!Built({"rdwpg.so", "rdwmf.so"})) GTEST_SKIP() << "the readers are not built";
  ScopedTempDir dir;
  ByteBuilder shortMeta = Metafile();
  // Keeps the 22-byte placeable header and only 8 of the 18 bytes of the metafile header.
  shortMeta.Resize(30);
  const struct {
    const char* name;
    ByteBuilder file;
    const char* message;
  } cases[] = {
      {"ENC.WPG", Wpg1File(true, 5).Start(9, 9).Rectangle(0, 0, 1, 1).Bytes(), "password protected/encrypted"},
      {"EMPTY.WPG", Wpg1File().Start(9, 9).End().Bytes(), "This file contains no data"},
      {"NOROWS.WPG", Wpg1File().Start(9, 9).Bitmap(9, 0, 8, {}).Bytes(), "This file contains no data"},
      {"SHORT.WMF", shortMeta, "bad file"},
  };
  for (const auto& c : cases) {
    const std::string path = c.file.WriteFile(dir.path(), c.name);
    PlxviewRun r = RunPlxview("png '" + path + "' -o '" + path + ".png' 2>&1");
    // Both a failing status and the right message are required; the command joins stderr to stdout
    // so that the message is found on either.
    EXPECT_NE(r.status, 0) << c.name;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << ": " << r.out;
  }
}

}  // namespace
