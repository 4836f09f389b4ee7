// The Word for DOS and Write reader through the real chunker: every chunk, evicted and rebuilt
// from its own spot last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fileid.h>

#include "mswbuilder.h"
#include "reader_host.h"
#include "restart_equivalence.h"
#include "test_env.h"

namespace {

// Builds documents that mix character, paragraph, table and picture records, or takes a sample,
// and passes the path and file id to a host that loads the module. Check hands the opened host to
// the equivalence check and returns its report. A host that fails to open is recorded as a failure
// and leaves a default report.
RestartReport Check(const std::string& path, int16_t id) {
  RestartReport r;
  ReaderHost host(PLX_BIN_DIR "/RDMSW.DLL", path, id);
  EXPECT_TRUE(host.ok());
  if (host.ok()) r = CheckRestartEquivalence(host);
  return r;
}

MswPara Cell(uint16_t ordinal) {
  return MswPara().InTable().CellEnd().RowHeight(300).CellWidth(2000).Ordinal(ordinal).Gap(100);
}

TEST(RdMswRestart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  MswDoc m(MswDoc::Word5);
  // The moduli differ so that chunks begin in varied states: character records alternate, each
  // fifth paragraph has none, and the left indent grows with i.
  for (int i = 0; i < 300; ++i) {
    m.Chars(i % 2 ? MswBytes(MswChars().Italic().Size(20)) : MswBytes{});
    m.Para(i % 5 ? MswBytes(MswPara().Left(int16_t(i)).Tab(720, 2)) : MswBytes{});
    m.Text("A paragraph of text that fills the chunks, number " + std::to_string(i) + ".\n");
    // Ordinals 0, 1, 0 make a row of two cells and then a row of one.
    if (i % 40 == 20) m.Para(Cell(0)).Text("one\n").Para(Cell(1)).Text("two\n").Para(Cell(0)).Text("three\n");
  }
  RestartReport r = Check(m.WriteFile(dir.path(), "LONG.DOC"), FIID_WORD5);
  EXPECT_EQ(r.sections, 1);
  EXPECT_GT(r.chunks, 3);
  // The streamed message is evaluated only on failure, so front() is not reached while the list is
  // empty.
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

TEST(RdMswRestart, WritePicturesRebuildByteForByte) {
  ScopedTempDir dir;
  MswDoc m(MswDoc::Write);
  for (int i = 0; i < 120; ++i) {
    m.Text("Write text before a picture, line " + std::to_string(i) + ".\n");
    if (i % 9 == 4) m.WritePicture(136, 1440, 720, 1000, 1000, std::string(200, 'p'));
  }
  RestartReport r = Check(m.WriteFile(dir.path(), "PICS.WRI"), FIID_WINWRITE);
  EXPECT_GT(r.chunks, 1);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

TEST(RdMswRestart, SampleRebuildsByteForByte) {
  std::string sample = std::string(PLX_SAMPLES_DIR) + "/testWindowsWrite.wri";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "sample absent: testWindowsWrite.wri";
  for (int16_t id : {FIID_WORD4, FIID_WINWRITE}) {
    RestartReport r = Check(sample, id);
    EXPECT_GE(r.chunks, 1);
    EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
  }
}

}  // namespace
