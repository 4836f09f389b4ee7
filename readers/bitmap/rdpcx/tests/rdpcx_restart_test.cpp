// rdpcx through the chunker: every chunk rebuilt from its spot equals its first build, and the
// pictures equal what the image tools decode from the same files.
#include <gtest/gtest.h>

#include <string>

#include "bitmap_check.h"
#include "bytebuilder.h"
#include "test_env.h"
#include "peers.h"

namespace {

class RdPcxTools : public BitmapToolsTest {};

TEST_F(RdPcxTools, PicturesMadeByNetpbmAndImageMagick) {
  PLX_REQUIRE_TOOLS("ppmtopcx");
  // The standard palette's 16 colours, as ppmtopcx writes them into a header.
  ASSERT_EQ(Sh("ppmmake black 1 1 | ppmtopcx -stdpalette > black.pcx && "
               "(printf 'P6\\n16 1\\n255\\n'; dd if=black.pcx bs=1 skip=16 count=48) > std.ppm"),
            0);
  // ImageMagick shows 1-bit pictures black and white whatever their palette: netpbm decodes those.
  const char* netpbm = "pcxtoppm 'FILE' 2>/dev/null";
  // Odd widths: every plane line is padded, and a 24-bit line of 3 x bytes per line is longer
  // than 3 x width + 1.
  CheckMade(std::string(PLX_BIN_DIR) + "/rdpcx.so", 1502,
            {
                {"p24.pcx", "ppmtopcx -24bit src.ppm"},
                {"s24.pcx", "ppmtopcx -24bit small.ppm"},
                {"p8.pcx", "pnmquant 200 src.ppm | ppmtopcx -8bit"},
                {"planes4.pcx", "pnmquant 16 src.ppm | ppmtopcx -planes 4"},
                {"planes1.pcx", "pnmquant 16 small.ppm | ppmtopcx -packed"},
                {"planes3.pcx", "pnmquant 8 small.ppm | ppmtopcx -planes 3"},
                {"std.pcx", "pnmremap -mapfile=std.ppm small.ppm | ppmtopcx -stdpalette"},
                {"mono.pcx", "pnmquant 2 small.ppm | ppmtopcx", netpbm},
                {"bw.pcx", "pnmquant 2 small.ppm | ppmtopgm | pamthreshold | ppmtopcx", netpbm},
                {"grey.pcx", "ppmtopgm src.ppm | ppmtopcx -8bit"},
                {"im8.pcx", "convert src.ppm -colors 100 -type Palette PCX:-"},
                {"im24.pcx", "convert small.ppm -type TrueColor PCX:-"},
            },
            "convert 'FILE' -depth 8 ppm:-");
}

}  // namespace
