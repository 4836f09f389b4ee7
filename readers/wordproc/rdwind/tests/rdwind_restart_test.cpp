// The Word for Windows reader through the real chunker: every chunk, evicted and rebuilt from
// its own spot last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <string>

#include <fileid.h>

#include "reader_driver.h"
#include "reader_host.h"
#include "restart_equivalence.h"
#include "test_env.h"
#include "wwbuilder.h"

namespace {

// A long document: styled paragraphs with bold and italic runs, a tab and a table row now and
// then.
WwDoc LongDoc(int version, int paragraphs) {
  WwDoc d(version);
  d.Font("Times New Roman", 0x12).Font("Arial", 0x22);
  d.Style(1, WwChpxV2::Bold(), {17, 0xD0, 0x02});
  for (int i = 0; i < paragraphs; ++i) {
    d.Text("Paragraph " + std::to_string(i) + " has ");
    d.Text("bold", WwChpxV2::Bold()).Text(" and ").Text("italic", WwChpxV2::Italic());
    d.Text("\ttext that runs on for a while so that lines wrap in the view.");
    d.Para(i % 3 == 0 ? 1 : 0, i % 5 == 0 ? WwBytes{5, 1} : WwBytes{});
  }
  return d;
}

RestartReport Check(const std::string& path, int16_t id) {
  RestartReport r;
  ReaderHost host(PLX_BIN_DIR "/RDWIND.DLL", path, id);
  EXPECT_TRUE(host.ok());
  if (host.ok()) r = CheckRestartEquivalence(host);
  return r;
}

TEST(RdWindRestart, PlainDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  std::string path = LongDoc(2, 400).Build().WriteFile(dir.path(), "PLAIN.DOC");
  RestartReport r = Check(path, FIID_WINWORD2);
  EXPECT_GT(r.chunks, 10);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

TEST(RdWindRestart, FastSavedDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  WwDoc d = LongDoc(2, 400);
  std::vector<uint32_t> cuts;
  for (uint32_t c = 37; c < d.TextLength(); c += 53) cuts.push_back(c);  // hundreds of pieces
  d.Pieces(cuts).PropertyList({60, 0x81}).PiecePrm(3, WwDoc::ListPrm(0)).PiecePrm(5, WwDoc::SinglePrm(74, 28));
  std::string path = d.Build().WriteFile(dir.path(), "FAST.DOC");
  RestartReport r = Check(path, FIID_WINWORD2);
  EXPECT_GT(r.chunks, 10);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

TEST(RdWindRestart, ManyBinsAndPiecesRebuildByteForByte) {
  // Two runs a page: hundreds of bins in each table.
  ScopedTempDir dir;
  WwDoc d = LongDoc(2, 200);
  d.RunsPerPage(2);
  std::vector<uint32_t> cuts;
  for (uint32_t c = 11; c < d.TextLength(); c += 97) cuts.push_back(c);
  std::string plain = d.Build().WriteFile(dir.path(), "BINS.DOC");
  d.Pieces(cuts);
  std::string fast = d.Build().WriteFile(dir.path(), "BINSFAST.DOC");
  for (const std::string& path : {plain, fast}) {
    RestartReport r = Check(path, FIID_WINWORD2);
    EXPECT_GT(r.chunks, 5) << path;
    EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
  }
}

TEST(RdWindRestart, VersionOneDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  WwDoc d(1);
  d.Font("Courier", 0x31);
  for (int i = 0; i < 300; ++i) d.Text("Version one line " + std::to_string(i)).Text(" bold", WwChpxV1::Bold()).Para();
  std::string path = d.Build().WriteFile(dir.path(), "V1.DOC");
  RestartReport r = Check(path, FIID_WINWORD1);
  EXPECT_GT(r.chunks, 2);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

// Inputs the fuzz target found: every read, replayed from its spot, shows what it first showed.
TEST(RdWindRestart, FoundInputsReplayAsFirstRead) {
  EXPECT_EQ(FoundInputsReplayDifference(PLX_BIN_DIR "/RDWIND.DLL", PLX_SOURCE_DIR "/readers/wordproc/rdwind/tests/found",
                                        FIID_WINWORD2),
            "");
}

}  // namespace
