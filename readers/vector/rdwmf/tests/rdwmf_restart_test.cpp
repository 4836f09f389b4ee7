// rdwmf through the chunker: the fixed drawing's chunk rebuilt from its spot equals its first
// build, for a metafile the platform recorded.
#include <gtest/gtest.h>

#include <string>

#include <fileid.h>

#include "restart_equivalence.h"
#include "test_env.h"

namespace {

TEST(RdWmfRestart, RecordedMetafile) {
  ScopedTempDir dir;
  const std::string path = dir.path() + "/REC.WMF";
  HDC dc = CreateMetaFile(path.c_str());
  ASSERT_NE(dc, 0);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 100, 100);
  DeleteMetaFile(CloseMetaFile(dc));
  ReaderHost host(std::string(PLX_BIN_DIR) + "/rdwmf.so", path, FIID_METAFILEB);
  ASSERT_TRUE(host.ok());
  RestartReport r = CheckRestartEquivalence(host);
  EXPECT_GE(r.chunks, 1);
  for (auto& m : r.mismatches) ADD_FAILURE() << m;
}

}  // namespace
