// rdflw through the chunker: every chunk rebuilt from its spot equals its first build.
#include <gtest/gtest.h>

#include <string>

#include <fileid.h>

#include "flw_sample.h"
#include "restart_equivalence.h"
#include "test_env.h"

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
