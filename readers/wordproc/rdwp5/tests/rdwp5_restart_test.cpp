// The WordPerfect 5.x reader through the real chunker: every chunk, evicted and rebuilt from its
// own spot last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <fileid.h>

#include "percharacter.h"
#include "reader_host.h"
#include "restart_equivalence.h"
#include "test_env.h"
#include "wpbuilder.h"

namespace {

// A host that fails to open is reported here, and the report goes back as constructed, without the
// check being run.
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
  // The chunk count guards the test itself: a document that fits in a few chunks would hardly
  // exercise a rebuild. The message's front() is evaluated only when the expectation fails, so an
  // empty list is never read.
  RestartReport r = Check(path);
  EXPECT_EQ(r.sections, 1);
  EXPECT_GT(r.chunks, 10);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

TEST(RdWp5Restart, WideTableAcrossManyChunksRebuildsByteForByte) {
  // Every column of the table is in use on every row, and the rows cross chunk cuts: a rebuild
  // needs the whole column table from the spot.
  std::vector<Wp5Codes::TableColumn> cols;
  // Neighbouring columns differ in every value, so a column restored from the wrong place shows:
  // widths rise from 300 to 590, every third column is bold by default, and the justification runs
  // through 0 to 4, decimal included.
  for (int k = 0; k < 30; ++k) cols.push_back({uint16_t(300 + 10 * k), uint16_t(k % 3 ? 0 : 0x1000), uint8_t(k % 5)});
  Wp5Codes body;
  body.Text("Before the table.").HardReturn().TableDef(cols);
  for (int r = 0; r < 40; ++r) {
    // Each row has its own height, 0 to 390, so a row rebuilt with another row's format differs.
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

// Runs of text across chunk ends, continued chunks, restart spots, sub-documents whose tails
// are plain bytes, tables and hard pages.
Wp5Codes RunsBody() {
  // The different moduli make the special cases meet in changing combinations over the 90
  // paragraphs; at 0 they all come together.
  Wp5Codes c;
  for (int i = 0; i < 90; ++i) {
    std::string n = std::to_string(i);
    c.Text("Paragraph " + n + " plain words ").AttrOn(12).Text("bold run").AttrOff(12);
    c.Text(" with-hyphens and").Tab(0, 2400).Text("a tab,").ExtChar(1, uint8_t(26 + i % 60)).Text("accent");
    if (i % 6 == 0)
      for (int k = 0; k < 240; ++k) c.Text(" long text " + std::to_string(k)).AttrOn(uint8_t(8 + k % 2)).Text("x").AttrOff(uint8_t(8 + k % 2));
    if (i % 7 == 0) c.Byte(0x0C);
    if (i % 11 == 0) c.Text("before the page").Byte(0xB0).Text("after the page");
    if (i % 5 == 0) {
      // The length varies from 40 to 239 letters, so that notes end at different places: paragraph
      // 5 gets 40 + 185 = 225.
      std::string note = "Note " + n + std::string(size_t(40 + 37 * i % 200), 'n');
      // The count covers 3 bytes before the text, the note, the 4 letters of the tail and the
      // closing byte. As the tail is letters, a run that went by the bytes alone would take it for
      // text.
      c.Byte(0xD9).Byte(2).Le16Of(uint16_t(3 + note.size() + 4 + 1)).Byte(0).Le16Of(0).Text(note).Text("QRST").Byte(0xD9);
    }
    if (i % 13 == 0) {
      c.TableDef({{1500, 0x1000, 0}, {1800, 0, 2}, {2000, 0, 4}});
      for (int r = 0; r < 4; ++r) {
        // The second border entry covers columns 1 and 2 together. The last row uses the page form
        // with subcode 1, which brings no hard page.
        c.Row(uint16_t(r * 100), {0x0909, 0x8002, 0x1212}, r == 3 ? 0xDD : 0xDC, 1);
        c.Cell(0).Text("row " + std::to_string(r) + " cell text").Cell(1).Text("second cell").Cell(2).Text("12.5");
      }
      // Tables in even paragraphs end with the page form and its hard page, those in odd ones
      // without.
      c.TableEnd(i % 2 ? 0xDC : 0xDD);
    }
    c.Text(" and so the paragraph ends.").HardReturn();
  }
  return c;
}

TEST(RdWp5Restart, RunsBuildTheChunksOfOneCallPerCharacter) {
  ScopedTempDir dir;
  std::string path = Wp5Doc()
                         .InitialCodes(Wp5Codes().Margins(1500, 1500).Text("initial text"))
                         .Body(RunsBody())
                         .WriteFile(dir.path(), "RUNS.WP5");
  // The same document is built from whole runs and from single characters, and the chunks must
  // agree; problems holds the differences as text.
  RunsReport r = CompareRunsWithCharacters(PLX_BIN_DIR "/RDWP5.DLL", path, FIID_WP51);
  EXPECT_GT(r.chunks, 20);
  EXPECT_EQ(r.problems, "");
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
  // The start of the document area, low byte first. Each byte goes through uint8_t so that values
  // above 127 are not sign-extended, and the last is widened before its shift into the top bit.
  uint32_t start = uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8 | uint8_t(bytes[6]) << 16 | uint32_t(uint8_t(bytes[7])) << 24;
  // Must hold before substr below, which throws for a start past the end.
  ASSERT_LT(start, bytes.size());
  std::string doc = bytes;
  // Starts at 1 because the file itself is the first of the 40 copies.
  for (int i = 1; i < 40; ++i) doc += bytes.substr(start);
  ScopedTempDir dir;
  std::string path = ByteBuilder().Str(doc).WriteFile(dir.path(), "REPEAT.WP5");
  RestartReport r = Check(path);
  EXPECT_GT(r.chunks, 5);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

}  // namespace
