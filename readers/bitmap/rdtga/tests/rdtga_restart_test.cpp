// rdtga through the chunker: every chunk rebuilt from its spot equals its first build, and the
// pictures equal what the image tools decode from the same files.
#include <gtest/gtest.h>

#include <string>

#include "bitmap_check.h"
#include "bytebuilder.h"
#include "test_env.h"
#include "peers.h"

namespace {

class RdTgaTools : public BitmapToolsTest {};

TEST_F(RdTgaTools, PicturesMadeByNetpbmAndImageMagick) {
  PLX_REQUIRE_TOOLS("pamtotga");
  // ImageMagick keeps a file's rows in stored order with the origin aside: -auto-orient applies it.
  CheckMade(std::string(PLX_BIN_DIR) + "/rdtga.so", 1512,
            {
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
            },
            "convert 'FILE' -auto-orient -alpha off -depth 8 ppm:-");
}

}  // namespace
