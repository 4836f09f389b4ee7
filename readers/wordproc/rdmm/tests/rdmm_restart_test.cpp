// The MultiMate 3.6 reader through the real chunker: every chunk, evicted and rebuilt from its
// own spot last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "mm36builder.h"
#include "mm_restart.h"
#include "test_env.h"

namespace {

RestartReport Check(Mm36File& f, const std::string& dir) {
  return MmRestartCheck(f, PLX_BIN_DIR "/rdmm.so", 1006, dir);
}

TEST(RdMmRestart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  Mm36File f = MmLongDocument<Mm36File>(40);
  RestartReport r = Check(f, dir.path());
  EXPECT_EQ(r.sections, 1);
  EXPECT_GT(r.chunks, 3);
  EXPECT_TRUE(r.mismatches.empty()) << (r.mismatches.empty() ? "" : r.mismatches.front());
}

TEST(RdMmRestart, LoopingChainRebuilds) {
  ScopedTempDir dir;
  Mm36File f = MmLongDocument<Mm36File>(3);
  uint8_t first = f.FirstBlock(1);
  f.Successor(uint8_t(first + 2), first);
  RestartReport r = Check(f, dir.path());
  EXPECT_TRUE(r.mismatches.empty()) << (r.mismatches.empty() ? "" : r.mismatches.front());
}

}  // namespace
