// The MultiMate 4.0 reader through the real chunker: every chunk, evicted and rebuilt from its
// own spot last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "mm_restart.h"
#include "mmbuilder.h"
#include "test_env.h"

namespace {

RestartReport Check(MmFile& f, const std::string& dir) {
  return MmRestartCheck(f, PLX_BIN_DIR "/rdmm4.so", 1039, dir);
}

TEST(RdMm4Restart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  MmFile f = MmLongDocument<MmFile>(40);
  RestartReport r = Check(f, dir.path());
  EXPECT_EQ(r.sections, 1);
  EXPECT_GT(r.chunks, 3);
  EXPECT_TRUE(r.mismatches.empty()) << (r.mismatches.empty() ? "" : r.mismatches.front());
}

TEST(RdMm4Restart, LoopingChainRebuilds) {
  ScopedTempDir dir;
  MmFile f = MmLongDocument<MmFile>(3);
  uint16_t first = f.FirstBlock(1);
  f.Successor(uint16_t(first + 2), first);
  RestartReport r = Check(f, dir.path());
  EXPECT_TRUE(r.mismatches.empty()) << (r.mismatches.empty() ? "" : r.mismatches.front());
}

}  // namespace
