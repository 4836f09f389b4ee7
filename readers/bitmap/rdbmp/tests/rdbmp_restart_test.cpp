// rdbmp through the chunker: every chunk rebuilt from its spot equals its first build, and the
// pictures the chunks hold equal what the image tools decode from the same files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bitmap_pixels.h"
#include "bytebuilder.h"
#include "dibbuilder.h"
#include "restart_equivalence.h"
#include "test_env.h"
#include "peers.h"

namespace {

std::string RdbmpModule() { return std::string(PLX_BIN_DIR) + "/rdbmp.so"; }

void CheckRestart(const std::string& path, int16_t id) {
  ReaderHost host(RdbmpModule(), path, id);
  ASSERT_TRUE(host.ok()) << path;
  RestartReport r = CheckRestartEquivalence(host);
  EXPECT_GT(r.chunks, 0) << path;
  for (auto& m : r.mismatches) ADD_FAILURE() << path << ": " << m;
}

// Each section's picture against the tool's decoding of the same image, flattened on white.
void CheckPixels(const std::string& path, int16_t id, int tolerance = 0) {
  ReaderHost host(RdbmpModule(), path, id);
  ASSERT_TRUE(host.ok()) << path;
  host.ReadAll();
  ASSERT_GT(host.SectionCount(), 0);
  for (int s = 0; s < host.SectionCount(); ++s) {
    std::string frame = host.SectionCount() > 1 ? "[" + std::to_string(s) + "]" : "";
    RgbImage theirs = ParsePpm(RunTool("convert '" + path + frame + "' -background white -flatten -depth 8 ppm:-"));
    ASSERT_GT(theirs.width, 0) << path << frame;
    EXPECT_EQ(DescribeImageDifference(SectionImage(host, s), theirs, tolerance), "") << path << frame;
  }
}

class RdBmpTools : public ::testing::Test {
 protected:
  void SetUp() override {
    PLX_REQUIRE_TOOLS("convert");
    // A picture with gradients and curves, so every palette and run length is exercised.
    ASSERT_EQ(Sh("convert -size 301x203 gradient:red-blue -swirl 200 -fill yellow -draw 'circle 150,100 150,60' "
                 "src.ppm"), 0);
  }
  int Sh(const std::string& command) {
    return std::system(("cd '" + dir_.path() + "' && " + command + " 2>/dev/null").c_str());
  }
  std::string File(const std::string& name) { return dir_.File(name); }
  ScopedTempDir dir_;
};

TEST_F(RdBmpTools, BitmapsMadeByImageMagick) {
  const struct {
    const char* file;
    const char* options;
  } cases[] = {
      {"v3.bmp", "BMP3:"},
      {"os2.bmp", "BMP2:"},
      {"v5.bmp", "BMP:"},
      {"rle8.bmp", "-colors 200 -type Palette -compress RLE BMP3:"},
      {"rle8few.bmp", "-colors 9 -type Palette -compress RLE BMP3:"},
      {"pal4.bmp", "-colors 14 -type Palette BMP3:"},
      {"pal1.bmp", "-colors 2 -type Palette BMP3:"},
      {"rgb565.bmp", "-define bmp:subtype=RGB565 BMP:"},
      {"argb32.bmp", "-alpha on BMP:"},
      {"topdown.bmp", "-define bmp:top-down=true BMP3:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(Sh(std::string("convert src.ppm ") + c.options + c.file), 0);
    CheckRestart(File(c.file), 1500);
    CheckPixels(File(c.file), 1500);
  }
}

TEST_F(RdBmpTools, BitmapsMadeByNetpbm) {
  PLX_REQUIRE_TOOLS("ppmtobmp", "pnmquant");
  ASSERT_EQ(Sh("pnmquant 2 src.ppm > q1.ppm && pnmquant 16 src.ppm > q4.ppm && pnmquant 256 src.ppm > q8.ppm"), 0);
  const struct {
    const char* file;
    const char* command;
    int16_t id;
  } cases[] = {
      {"w1.bmp", "ppmtobmp -windows -bpp 1 q1.ppm", 1500}, {"w4.bmp", "ppmtobmp -windows -bpp 4 q4.ppm", 1500},
      {"w8.bmp", "ppmtobmp -windows -bpp 8 q8.ppm", 1500}, {"w24.bmp", "ppmtobmp -windows -bpp 24 src.ppm", 1500},
      {"o1.bmp", "ppmtobmp -os2 -bpp 1 q1.ppm", 1514},     {"o4.bmp", "ppmtobmp -os2 -bpp 4 q4.ppm", 1514},
      {"o8.bmp", "ppmtobmp -os2 -bpp 8 q8.ppm", 1514},     {"o24.bmp", "ppmtobmp -os2 -bpp 24 src.ppm", 1514},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(Sh(std::string(c.command) + " > " + c.file), 0);
    CheckRestart(File(c.file), c.id);
    CheckPixels(File(c.file), c.id);
  }
}

TEST_F(RdBmpTools, IconsAndCursors) {
  ASSERT_EQ(Sh("convert src.ppm -resize 32x32! -alpha on -channel A -fx 'i<8?0:(i<16?0.5:1)' +channel ico32.png && "
               "convert src.ppm -resize 48x48! ico48.png && convert ico32.png ico48.png ICO:multi.ico && "
               "convert ico48.png CUR:one.cur"),
            0);
  CheckRestart(File("multi.ico"), 1515);
  CheckPixels(File("multi.ico"), 1515, 1);
  CheckRestart(File("one.cur"), 1516);
  CheckPixels(File("one.cur"), 1516, 1);
  PLX_REQUIRE_TOOLS("pamtowinicon");
  // Palette icons: 16-pixel rows of 1 bit pad to 4 bytes, as do their masks.
  ASSERT_EQ(Sh("pamcut -width 16 -height 16 src.ppm | pnmquant 2 | pamtowinicon > i1.ico && "
               "pamcut -width 32 -height 32 -left 40 src.ppm | pnmquant 16 | pamtowinicon > i4.ico && "
               "pamcut -width 32 -height 32 -left 90 src.ppm | pnmquant 200 | pamtowinicon > i8.ico"),
            0);
  for (const char* f : {"i1.ico", "i4.ico", "i8.ico"}) {
    SCOPED_TRACE(f);
    CheckRestart(File(f), 1515);
    CheckPixels(File(f), 1515);
  }
}

// Files no tool makes: run-length deltas over many chunks, a row wider than 4096 bytes,
// a Corel Draw 2.x bitmap.
TEST(RdBmpRestart, BuiltFiles) {
  ScopedTempDir dir;
  // 8-bit run length, 640 x 200: runs, literals, deltas down several rows and end of bitmap.
  ByteBuilder codes;
  for (int y = 0; y < 150; ++y) {
    if (y % 37 == 5) {
      codes.Bytes({0, 2, 17, 3});  // jump 17 right, 3 down
      continue;
    }
    for (int x = 0; x < 600; x += 200) codes.U8(200).U8(uint8_t(x / 4 + y));
    codes.Bytes({0, 5, 1, 2, 3, 4, 5, 0, 0, 0});
  }
  codes.Bytes({0, 1});
  DibLayout rle;
  rle.width = 640, rle.height = 200, rle.bits = 8, rle.compression = 1, rle.data = codes.Data();
  for (int i = 0; i < 256; ++i) rle.palette.push_back(uint32_t(i * 0x010101));
  CheckRestart(DibFile(rle).WriteFile(dir.path(), "RLE.BMP"), 1500);

  DibLayout wide;
  wide.width = 1366, wide.height = 40, wide.bits = 24;
  for (int i = 0; i < 4100 * 40; ++i) wide.data.push_back(uint8_t(i * 7));
  CheckRestart(DibFile(wide).WriteFile(dir.path(), "WIDE.BMP"), 1500);

  // Corel Draw 2.x: the header's position at byte 28; 1001 x 401 is read as 1000 x 400.
  ByteBuilder corel;
  corel.At(28).Le32(100).At(102).Le16(0).Le16(1001).Le16(401).Le16(126).U8(1).U8(1).Le32(200);
  corel.At(200);
  for (int i = 0; i < 126 * 400; ++i) corel.U8(uint8_t(i * 13));
  CheckRestart(corel.WriteFile(dir.path(), "PIC.CDR"), 1520);
}

}  // namespace
