// The Ami Pro reader through the real chunker: every chunk, evicted and rebuilt from its own spot
// last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fileid.h>

#include "amibuilder.h"
#include "reader_host.h"
#include "restart_equivalence.h"
#include "test_env.h"

namespace {

RestartReport Check(const std::string& path) {
  RestartReport r;
  ReaderHost host(PLX_BIN_DIR "/RDAMI.DLL", path, FIID_AMIPRO);
  EXPECT_TRUE(host.ok());
  if (host.ok()) r = CheckRestartEquivalence(host);
  return r;
}

// Styles named and found nowhere, rulers, fonts, attributes and page breaks over many chunks.
TEST(RdAmiRestart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  AmiBuilder b;
  b.Style("Body Text").Style("Heading", {.face = "Arial", .size = 360, .fontFlags = 1, .alignFlags = 4});
  b.Layout("Standard", 1416, 10488, {{1, 720}, {2, 2880}, {0x8003, 5000}});
  for (int i = 0; i < 1500; i++) {
    if (i % 50 == 0) b.Text("@Heading@Part " + std::to_string(i) + "\r\n\r\n");
    if (i % 70 == 3) b.Text("@Nowhere@");
    if (i % 90 == 5) b.Text("<:R1,3,1,500,3,4000,4,6000>");
    b.Text("Line " + std::to_string(i) + " <+!>bold<-!> and <+\">it<-\"> <:f200,1Courier,0,0,0>mono<:f>\r\n");
    b.Text(i % 3 ? "more words\tafter a tab\r\n\r\n" : "\r\n");
    if (i % 200 == 7) b.Text("<:p>");
  }
  RestartReport r = Check(b.WriteFile(dir.path(), "LONG.SAM"));
  EXPECT_EQ(r.sections, 1);
  EXPECT_GT(r.chunks, 10);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

TEST(RdAmiRestart, SampleRebuildsByteForByte) {
  std::string sample = std::string(PLX_SAMPLES_DIR) + "/testAmiPro30.sam";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "sample absent: testAmiPro30.sam";
  RestartReport r = Check(sample);
  EXPECT_GE(r.chunks, 1);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

}  // namespace
