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

TEST(RdWp5Restart, WideTableAcrossManyChunksRebuildsByteForByte) {
  // Every column of the table is in use on every row, and the rows cross chunk cuts: a rebuild
  // needs the whole column table from the spot.
  std::vector<Wp5Codes::TableColumn> cols;
  for (int k = 0; k < 30; ++k) cols.push_back({uint16_t(300 + 10 * k), uint16_t(k % 3 ? 0 : 0x1000), uint8_t(k % 5)});
  Wp5Codes body;
  body.Text("Before the table.").HardReturn().TableDef(cols);
  for (int r = 0; r < 40; ++r) {
    body.Row(uint16_t(r * 10), {0x0909, 0x1212});
    for (int k = 0; k < 30; ++k) body.Cell(uint8_t(k)).Text("r" + std::to_string(r) + "c" + std::to_string(k) + " text");
  }
  body.TableEnd().Text("After the table.").HardReturn();
  ScopedTempDir dir;
  std::string path = Wp5Doc().Body(body).WriteFile(dir.path(), "WIDE.WP5");
  RestartReport r = Check(path);
  EXPECT_GT(r.chunks, 5);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

TEST(RdWp5Restart, SampleRebuildsByteForByte) {
  std::string sample = SamplePath("testWordPerfect_51_52.doc");
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "sample absent: " << sample;
  RestartReport r = Check(sample);
  EXPECT_GE(r.chunks, 1);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

TEST(RdWp5Restart, RepeatedSampleRebuildsByteForByte) {
  // The sample's document area written 40 times over: its prefix as it is, the text many chunks
  // long.
  std::string bytes = ReadSampleBytes("testWordPerfect_51_52.doc");
  if (bytes.empty()) GTEST_SKIP() << "sample absent: " << SamplePath("testWordPerfect_51_52.doc");
  ASSERT_GT(bytes.size(), 16u);
  uint32_t start = uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8 | uint8_t(bytes[6]) << 16 | uint32_t(uint8_t(bytes[7])) << 24;
  ASSERT_LT(start, bytes.size());
  std::string doc = bytes;
  for (int i = 1; i < 40; ++i) doc += bytes.substr(start);
  ScopedTempDir dir;
  std::string path = ByteBuilder().Str(doc).WriteFile(dir.path(), "REPEAT.WP5");
  RestartReport r = Check(path);
  EXPECT_GT(r.chunks, 5);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

}  // namespace
