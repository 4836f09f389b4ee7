// rdfax through the chunker: every chunk rebuilt from its spot equals its first build, and the
// page equals what netpbm decodes from the same file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bitmap_pixels.h"
#include "restart_equivalence.h"
#include "test_env.h"
#include "peers.h"

namespace {

std::string RdfaxModule() { return std::string(PLX_BIN_DIR) + "/rdfax.so"; }

class RdFaxTools : public ::testing::Test {
 protected:
  void SetUp() override {
    PLX_REQUIRE_TOOLS("convert", "pbmtog3", "g3topbm");
  }
  int Sh(const std::string& command) {
    return std::system(("cd '" + dir_.path() + "' && " + command + " 2>/dev/null").c_str());
  }
  ScopedTempDir dir_;
};

TEST_F(RdFaxTools, PagesMadeByNetpbm) {
  // An A4 page at fax resolution: blank lines at the top, then drawing and text, long enough
  // for the input window to slide many times.
  ASSERT_EQ(Sh("convert -size 1728x2200 xc:white -fill black -draw 'circle 864,1100 864,300' "
               "-draw 'rectangle 100,900 1600,960' -pointsize 90 -draw \"text 150,400 'Fax page'\" "
               "-alpha off -threshold 50% page.pbm && pbmtog3 -reversebits page.pbm > plain.g3 && "
               "pbmtog3 -reversebits -align8 page.pbm > align8.g3 && "
               "pnmcut -height 300 page.pbm | pbmtog3 -reversebits -align16 > short.g3"),
            0);
  for (const char* f : {"plain.g3", "align8.g3", "short.g3"}) {
    SCOPED_TRACE(f);
    std::string path = dir_.File(f);
    ReaderHost host(RdfaxModule(), path, 1505);
    ASSERT_TRUE(host.ok());
    RestartReport r = CheckRestartEquivalence(host);
    EXPECT_GT(r.chunks, 1);
    for (auto& m : r.mismatches) ADD_FAILURE() << m;
    ReaderHost again(RdfaxModule(), path, 1505);
    ASSERT_TRUE(again.ok());
    again.ReadAll();
    RgbImage theirs = ParsePpm(RunTool("g3topbm -reversebits '" + path + "' | convert - -depth 8 ppm:-"));
    ASSERT_GT(theirs.width, 0);
    EXPECT_EQ(DescribeImageDifference(SectionImage(again, 0), theirs), "");
  }
}

}  // namespace
