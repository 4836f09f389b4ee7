// rdgif through the chunker: every chunk rebuilt from its spot equals its first build, and the
// pictures equal what the image tools decode from the same files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bitmap_check.h"
#include "bytebuilder.h"
#include "test_env.h"

namespace {

std::string Module() { return std::string(PLX_BIN_DIR) + "/rdgif.so"; }

class RdGifTools : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ToolPresent("convert") || !ToolPresent("pamtogif")) GTEST_SKIP() << "ImageMagick or netpbm absent";
    ASSERT_EQ(Sh("convert -size 301x203 gradient:red-blue -swirl 200 -fill yellow -draw 'circle 150,100 150,60' "
                 "src.ppm && convert src.ppm -resize 97x61! small.ppm"),
              0);
  }
  int Sh(const std::string& command) { return std::system(("cd '" + dir_.path() + "' && " + command + " 2>/dev/null").c_str()); }
  std::string File(const std::string& name) { return dir_.File(name); }
  ScopedTempDir dir_;
};

TEST_F(RdGifTools, PicturesMadeByNetpbmAndImageMagick) {
  const struct {
    const char* file;
    const char* command;
  } cases[] = {
      {"p256.gif", "pnmquant 256 src.ppm | pamtogif"},
      {"inter.gif", "pnmquant 200 src.ppm | pamtogif -interlace"},
      {"inter10.gif", "pnmquant 50 src.ppm | pamscale -xysize 40 10 | pamtogif -interlace"},
      {"c16.gif", "pnmquant 16 src.ppm | pamtogif"},
      {"c4.gif", "pnmquant 4 small.ppm | pamtogif -interlace"},
      {"c2.gif", "pnmquant 2 small.ppm | pamtogif"},
      {"c8.gif", "pnmquant 8 small.ppm | pamtogif"},
      {"im.gif", "convert src.ppm -colors 100 GIF:-"},
      {"multi.gif",
       "convert small.ppm -colors 30 \\( small.ppm -flip -colors 7 \\) \\( small.ppm -negate -colors 200 -interlace GIF \\) "
       "-set comment 'three frames' GIF:-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(Sh(std::string(c.command) + " > " + c.file), 0);
    CheckBitmapRestart(Module(), File(c.file), 1503);
    CheckBitmapPixels(Module(), File(c.file), 1503, "convert 'FILEFRAME' -depth 8 ppm:-");
  }
}

}  // namespace
