// rdimg through the chunker: every chunk rebuilt from its spot equals its first build, and the
// pictures equal what netpbm decodes from the same files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bitmap_check.h"
#include "bytebuilder.h"
#include "test_env.h"
#include "peers.h"

namespace {

std::string Module() { return std::string(PLX_BIN_DIR) + "/rdimg.so"; }

TEST(RdImgTools, MonochromeImagesMadeByNetpbm) {
  PLX_REQUIRE_TOOLS("pbmtogem", "gemtopnm", "convert");
  ScopedTempDir dir;
  auto sh = [&](const std::string& c) { return std::system(("cd '" + dir.path() + "' && " + c + " 2>/dev/null").c_str()); };
  // Stripes repeat whole lines (vertical replication); the swirl gives literal and solid runs.
  ASSERT_EQ(sh("convert -size 301x203 gradient:white-black -swirl 200 -monochrome pbm:swirl.pbm && "
               "convert -size 97x300 pattern:horizontal3 -monochrome pbm:stripes.pbm && "
               "convert -size 64x64 pattern:checkerboard -monochrome pbm:check.pbm"),
            0);
  for (const char* name : {"swirl", "stripes", "check"}) {
    SCOPED_TRACE(name);
    std::string img = std::string(name) + ".img";
    ASSERT_EQ(sh(std::string("pbmtogem ") + name + ".pbm > " + img), 0);
    CheckBitmapRestart(Module(), dir.File(img), 1513);
    CheckBitmapPixels(Module(), dir.File(img), 1513, "gemtopnm 'FILE' 2>/dev/null | convert - -depth 8 ppm:-");
  }
}

// Four planes, patterns and a line replicated over more lines than one chunk holds.
TEST(RdImgRestart, BuiltFiles) {
  ScopedTempDir dir;
  const int width = 1000, height = 300;
  ByteBuilder b;
  b.Be16(1).Be16(8).Be16(4).Be16(2).Be16(85).Be16(85).Be16(width).Be16(height);
  const int planeBytes = (width + 7) / 8;
  for (int y = 0; y < height;) {
    int copies = y % 50 == 0 ? 40 : 1;
    if (copies > 1) b.Bytes({0, 0, 0xFF, uint8_t(copies)});
    for (int k = 0; k < 4; ++k) {
      int left = planeBytes;
      b.U8(0x80).U8(10);
      for (int i = 0; i < 10; ++i) b.U8(uint8_t(y * 7 + k * 31 + i));
      left -= 10;
      b.Bytes({0, 20, 0xAA, uint8_t(0x55 + k)});
      left -= 40;
      while (left > 0) {
        int n = left > 100 ? 100 : left;
        b.U8(uint8_t((k + y) & 1 ? 0x80 | n : n));
        left -= n;
      }
    }
    y += copies;
  }
  CheckBitmapRestart(Module(), b.WriteFile(dir.path(), "PLANES.IMG"), 1513);
}

}  // namespace
