// The Samna reader through the real chunker: every chunk, evicted and rebuilt from its own spot
// last to first, equals its first build byte for byte, also on blocks of later directories.
#include <gtest/gtest.h>

#include <string>

#include "doc_restart.h"
#include "reader_host.h"
#include "restart_equivalence.h"
#include "sambuilder.h"
#include "test_env.h"

namespace {

TEST(RdSamRestart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  SamnaFile f;
  f.Rulers({{1, 1}, {2, 2}}, {{0, 70, "T\x0A" "N\x14"}, {5, 60, "T\x10"}}).Start();
  for (int i = 0; i < 1500; ++i) {
    f.Line(i % 3, std::string(i % 4 ? "" : "\xAF") + "Words of line " + std::to_string(i) + (i % 5 ? " joined" : "\x11"),
           i % 7 ? "" : "\x40\x40\x40\x40\x40");
  }
  f.End().PerDirectory(20);
  ExpectDocumentRebuilds(PLX_BIN_DIR "/rdsam.so", f.WriteFile(dir.path(), "LONG.SAM"), 1011);
}

// Rulers read after the text started hold from there on: a chunk before them, rebuilt once
// they are read, and a chunk after them, rebuilt in a fresh instance, keep the rulers they had.
TEST(RdSamRestart, RulersReadMidwayHoldFromWhereTheyAre) {
  ScopedTempDir dir;
  SamnaFile f;
  f.Rulers({{1, 1}}, {{0, 70, "T\x0A"}}).Start();
  for (int i = 0; i < 600; ++i) f.Line(1, "Before the new rulers, line " + std::to_string(i) + "\x11", "");
  f.Rulers({{1, 1}}, {{8, 50, "T\x10" "N\x1C" "T\x22"}});
  for (int i = 0; i < 600; ++i) f.Line(1, "After the new rulers, line " + std::to_string(i) + "\x11", "");
  f.End();
  ReaderHost host(PLX_BIN_DIR "/rdsam.so", f.WriteFile(dir.path(), "RULERS.SAM"), 1011);
  ASSERT_TRUE(host.ok());
  RestartReport r = CheckRestartEquivalence(host);
  EXPECT_GT(r.chunks, 6);
  EXPECT_TRUE(r.mismatches.empty()) << (r.mismatches.empty() ? "" : r.mismatches.front());
}

}  // namespace
