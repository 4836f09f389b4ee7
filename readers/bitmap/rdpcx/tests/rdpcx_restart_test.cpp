// rdpcx through the chunker: every chunk rebuilt from its spot equals its first build, and the
// pictures equal what the image tools decode from the same files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bitmap_check.h"
#include "bytebuilder.h"
#include "test_env.h"

namespace {

std::string Module() { return std::string(PLX_BIN_DIR) + "/rdpcx.so"; }

class RdPcxTools : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ToolPresent("convert") || !ToolPresent("ppmtopcx")) GTEST_SKIP() << "ImageMagick or netpbm absent";
    // Odd widths: every plane line is padded, and a 24-bit line of 3 x bytes per line is longer
    // than 3 x width + 1.
    ASSERT_EQ(Sh("convert -size 301x203 gradient:red-blue -swirl 200 -fill yellow -draw 'circle 150,100 150,60' "
                 "src.ppm && convert src.ppm -resize 97x61! small.ppm"),
              0);
    // The standard palette's 16 colours, as ppmtopcx writes them into a header.
    ASSERT_EQ(Sh("ppmmake black 1 1 | ppmtopcx -stdpalette > black.pcx && "
                 "(printf 'P6\\n16 1\\n255\\n'; dd if=black.pcx bs=1 skip=16 count=48) > std.ppm"),
              0);
  }
  int Sh(const std::string& command) { return std::system(("cd '" + dir_.path() + "' && " + command + " 2>/dev/null").c_str()); }
  std::string File(const std::string& name) { return dir_.File(name); }
  ScopedTempDir dir_;
};

TEST_F(RdPcxTools, PicturesMadeByNetpbmAndImageMagick) {
  const struct {
    const char* file;
    const char* command;
    bool netpbm = false;  // ImageMagick shows 1-bit pictures black and white whatever their palette
  } cases[] = {
      {"p24.pcx", "ppmtopcx -24bit src.ppm"},
      {"s24.pcx", "ppmtopcx -24bit small.ppm"},
      {"p8.pcx", "pnmquant 200 src.ppm | ppmtopcx -8bit"},
      {"planes4.pcx", "pnmquant 16 src.ppm | ppmtopcx -planes 4"},
      {"planes1.pcx", "pnmquant 16 small.ppm | ppmtopcx -packed"},
      {"planes3.pcx", "pnmquant 8 small.ppm | ppmtopcx -planes 3"},
      {"std.pcx", "pnmremap -mapfile=std.ppm small.ppm | ppmtopcx -stdpalette"},
      {"mono.pcx", "pnmquant 2 small.ppm | ppmtopcx", true},
      {"bw.pcx", "pnmquant 2 small.ppm | ppmtopgm | pamthreshold | ppmtopcx", true},
      {"im8.pcx", "convert src.ppm -colors 100 -type Palette PCX:-"},
      {"im24.pcx", "convert small.ppm -type TrueColor PCX:-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(Sh(std::string(c.command) + " > " + c.file), 0);
    CheckBitmapRestart(Module(), File(c.file), 1502);
    CheckBitmapPixels(Module(), File(c.file), 1502, c.netpbm ? "pcxtoppm 'FILE' 2>/dev/null" : "convert 'FILE' -depth 8 ppm:-");
  }
}

}  // namespace
