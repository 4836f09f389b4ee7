// rdflw through the chunker: every chunk rebuilt from its spot equals its first build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <fileid.h>

#include "flw_sample.h"
#include "restart_equivalence.h"
#include "test_env.h"
#include "vector_dump.h"

namespace {

TEST(RdFlwRestart, PagesWithPathsTextsAndChartsAcrossChunks) {
  ScopedTempDir dir;
  ReaderHost host(std::string(PLX_BIN_DIR) + "/rdflw.so", FlwPresentation(3, 3).WriteFile(dir.path(), "A.PRS"),
                  FIID_FREELANCE);
  ASSERT_TRUE(host.ok());
  RestartReport r = CheckRestartEquivalence(host);
  EXPECT_EQ(r.sections, 3);
  EXPECT_GT(r.chunks, 12);
  for (auto& m : r.mismatches) ADD_FAILURE() << m;
}

}  // namespace

namespace {

// The items of the five-page presentation the plxview test shows, as the chunker holds them,
// pinned (FLW_PIN_UPDATE=1 writes the file again).
TEST(RdFlwRestart, ShowcaseItemsPinned) {
  ScopedTempDir dir;
  ReaderHost host(std::string(PLX_BIN_DIR) + "/rdflw.so", FlwShowcase(5).WriteFile(dir.path(), "FIVE.PRS"), FIID_FREELANCE);
  ASSERT_TRUE(host.ok());
  RestartReport r = CheckRestartEquivalence(host);
  for (auto& m : r.mismatches) ADD_FAILURE() << m;
  std::string dump;
  for (size_t s = 0; s < r.first.size(); ++s)
    for (size_t c = 0; c < r.first[s].size(); ++c)
      dump += "== section " + std::to_string(s) + " chunk " + std::to_string(c) + "\n" + DumpVectorItems(r.first[s][c]);
  const std::string pinned = std::string(PLX_SOURCE_DIR) + "/readers/vector/rdflw/tests/showcase.items";
  if (std::getenv("FLW_PIN_UPDATE")) std::ofstream(pinned) << dump;
  std::ifstream in(pinned);
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(dump, want.str());
}

}  // namespace
