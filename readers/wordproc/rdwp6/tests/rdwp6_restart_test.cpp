// The WordPerfect 6.0 reader through the real chunker: every chunk, evicted and rebuilt from its
// own spot last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fileid.h>

#include "reader_driver.h"
#include "reader_host.h"
#include "restart_equivalence.h"
#include "test_env.h"
#include "wpbuilder.h"

namespace {

RestartReport Check(const std::string& path) {
  RestartReport r;
  ReaderHost host(PLX_BIN_DIR "/RDWP6.DLL", path, FIID_WP60);
  EXPECT_TRUE(host.ok());
  if (host.ok()) r = CheckRestartEquivalence(host);
  return r;
}

// Tables cross chunks, rows carry page breaks, hard pages end chunks.
TEST(RdWp6Restart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  Wp6Doc doc;
  doc.Font("Times New Roman").Font("Arial Bold", 200, 0x01);
  uint16_t line = doc.LineStyle(-8, 12);
  std::string path = doc.Body(Wp6LongBody(400, line)).WriteFile(dir.path(), "LONG.WPD");
  RestartReport r = Check(path);
  EXPECT_EQ(r.sections, 1);
  EXPECT_GT(r.chunks, 10);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

TEST(RdWp6Restart, SampleRebuildsByteForByte) {
  std::string sample = std::string(PLX_SAMPLES_DIR) + "/testWordPerfect_6_61.wpd";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "sample absent: testWordPerfect_6_61.wpd";
  RestartReport r = Check(sample);
  EXPECT_GE(r.chunks, 1);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

// Inputs the fuzz target found: every read, replayed from its spot, shows what it first showed.
TEST(RdWp6Restart, FoundInputsReplayAsFirstRead) {
  EXPECT_EQ(FoundInputsReplayDifference(PLX_BIN_DIR "/RDWP6.DLL", PLX_SOURCE_DIR "/readers/wordproc/rdwp6/tests/found",
                                        FIID_WP60),
            "");
}

}  // namespace
