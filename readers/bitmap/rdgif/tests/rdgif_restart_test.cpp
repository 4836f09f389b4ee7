// rdgif through the chunker: every chunk rebuilt from its spot equals its first build, and the
// pictures equal what the image tools decode from the same files.
#include <gtest/gtest.h>

#include <string>

#include "bitmap_check.h"
#include "bytebuilder.h"
#include "test_env.h"
#include "peers.h"

namespace {

class RdGifTools : public BitmapToolsTest {};

TEST_F(RdGifTools, PicturesMadeByNetpbmAndImageMagick) {
  PLX_REQUIRE_TOOLS("pamtogif");
  CheckMade(std::string(PLX_BIN_DIR) + "/rdgif.so", 1503,
            {
                {"p256.gif", "pnmquant 256 src.ppm | pamtogif"},
                {"inter.gif", "pnmquant 200 src.ppm | pamtogif -interlace"},
                {"inter10.gif", "pnmquant 50 src.ppm | pamscale -xysize 40 10 | pamtogif -interlace"},
                {"c16.gif", "pnmquant 16 src.ppm | pamtogif"},
                {"c4.gif", "pnmquant 4 small.ppm | pamtogif -interlace"},
                {"c2.gif", "pnmquant 2 small.ppm | pamtogif"},
                {"c8.gif", "pnmquant 8 small.ppm | pamtogif"},
                {"im.gif", "convert src.ppm -colors 100 GIF:-"},
                // Three images of their own palettes and sizes, one interlaced, with a comment.
                {"multi.gif",
                 "convert small.ppm -colors 30 \\( small.ppm -flip -resize 50x40! -colors 7 \\) "
                 "\\( small.ppm -negate -colors 200 -interlace GIF \\) -set comment 'three frames' GIF:-"},
            },
            "convert 'FILEFRAME' -depth 8 ppm:-");
}

}  // namespace
