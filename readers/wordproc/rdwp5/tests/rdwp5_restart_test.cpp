// The WordPerfect 5.x reader through the real chunker: every chunk, evicted and rebuilt from its
// own spot last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <fileid.h>

#include "reader_host.h"
#include "restart_equivalence.h"
#include "test_env.h"
#include "wpbuilder.h"

namespace {

RestartReport Check(const std::string& path) {
  RestartReport r;
  ReaderHost host(PLX_BIN_DIR "/RDWP5.DLL", path, FIID_WP51);
  EXPECT_TRUE(host.ok());
  if (host.ok()) r = CheckRestartEquivalence(host);
  return r;
}

TEST(RdWp5Restart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  std::string path = Wp5Doc()
                         .Font("Times Roman (Bold) 12pt", 120)
                         .Font("Courier 10cpi")
                         .Font("Helvetica")
                         .InitialCodes(Wp5Codes().Margins(1500, 1500).AttrOn(8))
                         .Picture("PICTURE")
                         .Body(Wp5LongBody(400))
                         .WriteFile(dir.path(), "LONG.WP5");
  RestartReport r = Check(path);
  EXPECT_EQ(r.sections, 1);
  EXPECT_GT(r.chunks, 10);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

TEST(RdWp5Restart, SampleRebuildsByteForByte) {
  std::string sample = std::string(PLX_SAMPLES_DIR) + "/testWordPerfect_51_52.doc";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "sample absent: testWordPerfect_51_52.doc";
  RestartReport r = Check(sample);
  EXPECT_GE(r.chunks, 1);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

}  // namespace
