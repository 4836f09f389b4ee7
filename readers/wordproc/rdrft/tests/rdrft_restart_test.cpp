// The DCA/RFT reader through the real chunker: every chunk, evicted and rebuilt from its own
// spot last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dcabuilder.h"
#include "doc_restart.h"
#include "reader_host.h"
#include "restart_equivalence.h"
#include "test_env.h"

namespace {

TEST(RdRftRestart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  DcaDoc doc;
  doc.Group(1).PageFormat(1440, 10800).TabFormat({{0, 6}, {4, 21}, {3, 41}});
  for (int i = 0; i < 500; ++i) {
    std::string t = "\xA6\x96\x99\x84\x40\xA2\x40\x40";
    if (i % 3 == 0) t += DcaDoc::Control(0xD1, 0x8A) + "\xC2\xC2" + DcaDoc::Control(0xD1, 0x8E);
    if (i % 5 == 0) t += DcaDoc::Control(0xD1, 0x05, std::string("\x00\x55\x00\x78\x00", 5));
    if (i % 7 == 0) t += "\x39\xC9\x05\xC1";
    if (i % 11 == 0) t += DcaDoc::Control(0xD2, 0x01, std::string(1, '\0') + DcaDoc::Triples({{0, 11}, {0, 31}}));
    if (i % 13 == 0) t += DcaDoc::Control(0xD4, 0x0A, std::string("\x00\x01", 2)) + "\xE4" + DcaDoc::Control(0xD4, 0x0E);
    if (i % 17 == 0) doc.Group(1).PageFormat(int16_t(1440 + i), 10000, 85, 20, 3).Group(1);
    t += i % 2 ? "\x06" : "\x0D";
    doc.Text(t);
  }
  doc.End();
  ExpectDocumentRebuilds(PLX_BIN_DIR "/rdrft.so", doc.WriteFile(dir.path(), "LONG.RFT"), 1008);
}

// Indent tabs before any tab format, then a tab control: rebuilt chunks of the first part keep
// no stops of the later one.
TEST(RdRftRestart, ChunksBeforeALaterTabControlRebuild) {
  ScopedTempDir dir;
  DcaDoc doc;
  doc.Field(0xE3, 1, "");
  for (int i = 0; i < 600; ++i) {
    std::string t = "\x39\xA6\x96\x99\x84\x40\x05\xA2\x0D\xC1\x40\x05\x16\x16\x16\x16\x16\x16\x16\xC2\x06";
    if (i == 400) t += DcaDoc::Control(0xD2, 0x01, std::string(1, '\0') + DcaDoc::Triples({{0, 11}, {0, 31}}));
    doc.Text(t);
  }
  doc.End();
  ReaderHost host(PLX_BIN_DIR "/rdrft.so", doc.WriteFile(dir.path(), "TABS.RFT"), 1008);
  ASSERT_TRUE(host.ok());
  RestartReport r = CheckRestartEquivalence(host);
  EXPECT_GT(r.chunks, 3);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

TEST(RdRftRestart, SampleRebuildsByteForByte) {
  const std::string sample = PLX_SAMPLES_DIR "/testIBM_DCA.rft";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "sample absent";
  ReaderHost host(PLX_BIN_DIR "/rdrft.so", sample, 1008);
  ASSERT_TRUE(host.ok());
  RestartReport r = CheckRestartEquivalence(host);
  EXPECT_EQ(r.sections, 1);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

}  // namespace
