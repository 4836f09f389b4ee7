// rdpict through the chunker: every chunk rebuilt from its spot equals its first build, and the
// pictures equal what the image tools decode from the same files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bitmap_pixels.h"
#include "restart_equivalence.h"
#include "test_env.h"
#include "peers.h"

namespace {

// Converts one generated picture into several kinds of PICT file with the image tools and runs
// rdpict on each through ReaderHost. One host checks that chunks rebuild the same; a second reads
// the file through, and its pixels are compared with convert's decoding.
std::string RdpictModule() { return std::string(PLX_BIN_DIR) + "/rdpict.so"; }

class RdPictTools : public ::testing::Test {
 protected:
  void SetUp() override {
    PLX_REQUIRE_TOOLS("convert", "ppmtopict", "pnmquant");
    ASSERT_EQ(Sh("convert -size 301x403 gradient:red-blue -swirl 200 -fill yellow -draw 'circle 150,100 150,60' "
                 "-depth 8 src.ppm"),
              0);
  }
  // Runs inside the temporary directory, so commands can use bare file names. A pipeline returns
  // the status of its last command only.
  int Sh(const std::string& command) {
    return std::system(("cd '" + dir_.path() + "' && " + command + " 2>/dev/null").c_str());
  }
  ScopedTempDir dir_;
};

TEST_F(RdPictTools, PicturesMadeByTheTools) {
  const struct {
    const char* file;
    const char* command;
  } cases[] = {
      {"rgb.pict", "convert src.ppm rgb.pict"},
      {"pal16.pict", "convert src.ppm -colors 16 pal16.pict"},
      {"pal200.pict", "convert src.ppm -colors 200 pal200.pict"},
      {"pal2.pict", "convert src.ppm -colors 2 pal2.pict"},
      {"bw.pict", "convert src.ppm -colorspace gray -threshold 50% -depth 1 bw.pict"},
      {"netpbm.pict", "pnmquant 256 src.ppm | ppmtopict > netpbm.pict"},
      {"wide.pict", "convert src.ppm -resize 1200x300! wide.pict"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(Sh(c.command), 0);
    std::string path = dir_.File(c.file);
    ReaderHost host(RdpictModule(), path, 1506);
    ASSERT_TRUE(host.ok());
    RestartReport r = CheckRestartEquivalence(host);
    // With a single chunk there would be no later spot to restart from.
    EXPECT_GT(r.chunks, 1);
    for (auto& m : r.mismatches) ADD_FAILURE() << m;
    // A fresh host keeps the comparison independent of the rebuilds done above.
    ReaderHost again(RdpictModule(), path, 1506);
    ASSERT_TRUE(again.ok());
    again.ReadAll();
    RgbImage theirs = ParsePpm(RunTool("convert '" + path + "' -depth 8 ppm:-"));
    // Stops here if convert gave no usable picture to compare with.
    ASSERT_GT(theirs.width, 0);
    EXPECT_EQ(DescribeImageDifference(SectionImage(again, 0), theirs), "");
  }
}

}  // namespace
