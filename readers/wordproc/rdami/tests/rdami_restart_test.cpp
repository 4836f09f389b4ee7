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

// Pictures, and tables of many rows, with empty, merged and number cells and paragraphs inside cells, cross
// chunks: a chunk that starts inside a table loads its definition again and goes to its cell.
TEST(RdAmiRestart, TablesAcrossChunksRebuildByteForByte) {
  ScopedTempDir dir;
  AmiBuilder b;
  b.Style("Body Text").Style("TableText", {.face = "Arial", .numFlags = 0x100, .numKind = 3});
  b.Layout("Standard", 1440, 10800, {{1, 720}});
  for (int t = 1; t <= 4; t++) {
    std::string cells;
    int rows = 80 * t;
    for (int r = 0; r < rows; r++) {
      cells += AmiBuilder::CellLine(r, 0, 0, 1, 1, 0x1111, ("row " + std::to_string(r) + "\r\n\r\nnext").c_str());
      if (r % 7 == 0) {
        cells += AmiBuilder::CellLine(r, 1, 0x100, 1, 2, 0x2222, "<+!>wide<-!>");
      } else {
        if (r % 3) cells += AmiBuilder::CellLine(r, 1, 0, 1, 1, 0, ("-" + std::to_string(r) + ".50").c_str());
        cells += AmiBuilder::CellLine(r, 2, 0, 1, 1, 0, "c");
      }
    }
    b.Frame({.id = 10 + t}).Table(rows, 3, 300, 2000, 100, t & 1, {{1, 3000, 50}}, {{2, 600}}, cells);
  }
  b.Frame({.id = 30, .flags = 1, .lineFlags = 1, .lineType = 3, .objectNumber = 1}).Picture(0, 2000, 1000, 10, 20);
  b.ObjectList("\t1,pic.bmp,100,200,0,0,\r\n");
  for (int i = 0; i < 800; i++) {
    b.Text("Paragraph " + std::to_string(i) + " with words\r\n\r\n");
    if (i % 200 == 10) b.Text("before<:t" + std::to_string(11 + i / 200) + ">\r\n");
    if (i % 30 == 4) b.Text("picture <:A30,0> here\r\n\r\n");
  }
  RestartReport r = Check(b.WriteFile(dir.path(), "TABLES.SAM"));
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
