// rdtga through the chunker: every chunk rebuilt from its spot equals its first build, and the
// pictures equal what the image tools decode from the same files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bitmap_check.h"
#include "bytebuilder.h"
#include "test_env.h"

namespace {

std::string Module() { return std::string(PLX_BIN_DIR) + "/rdtga.so"; }

class RdTgaTools : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ToolPresent("convert") || !ToolPresent("pamtotga")) GTEST_SKIP() << "ImageMagick or netpbm absent";
    ASSERT_EQ(Sh("convert -size 301x203 gradient:red-blue -swirl 200 -fill yellow -draw 'circle 150,100 150,60' "
                 "src.ppm && convert src.ppm -resize 97x61! small.ppm"),
              0);
  }
  int Sh(const std::string& command) { return std::system(("cd '" + dir_.path() + "' && " + command + " 2>/dev/null").c_str()); }
  std::string File(const std::string& name) { return dir_.File(name); }
  ScopedTempDir dir_;
};

TEST_F(RdTgaTools, PicturesMadeByNetpbmAndImageMagick) {
  const struct {
    const char* file;
    const char* command;
  } cases[] = {
      {"rgb.tga", "pamtotga -rgb src.ppm"},
      {"rgbraw.tga", "pamtotga -rgb -norle small.ppm"},
      {"cmap.tga", "pnmquant 200 src.ppm | pamtotga -cmap"},
      {"cmapraw.tga", "pnmquant 100 small.ppm | pamtotga -cmap -norle"},
      {"mono.tga", "ppmtopgm src.ppm | pamtotga -mono"},
      {"monoraw.tga", "ppmtopgm small.ppm | pamtotga -mono -norle"},
      {"imrle.tga", "convert src.ppm -compress RLE TGA:-"},
      {"imraw.tga", "convert small.ppm -compress None TGA:-"},
      {"imtop.tga", "convert src.ppm -compress RLE -orient TopLeft TGA:-"},
      {"impal.tga", "convert src.ppm -colors 60 -type Palette -compress RLE TGA:-"},
      {"imgrey.tga", "convert src.ppm -type Grayscale -compress RLE TGA:-"},
      {"im32.tga", "convert small.ppm -alpha on -compress RLE TGA:-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(Sh(std::string(c.command) + " > " + c.file), 0);
    CheckBitmapRestart(Module(), File(c.file), 1512);
    CheckBitmapPixels(Module(), File(c.file), 1512, "convert 'FILE' -auto-orient -alpha off -depth 8 ppm:-");
  }
}

}  // namespace
