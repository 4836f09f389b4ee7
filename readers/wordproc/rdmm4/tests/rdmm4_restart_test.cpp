// The MultiMate 4.0 reader through the real chunker: every chunk, evicted and rebuilt from its
// own spot last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "mmbuilder.h"
#include "reader_host.h"
#include "restart_equivalence.h"
#include "test_env.h"

namespace {

RestartReport Check(MmFile& f, const std::string& dir) {
  RestartReport r;
  ReaderHost host(PLX_BIN_DIR "/rdmm4.so", f.WriteFile(dir, "LONG.DOC"), 1039);
  EXPECT_TRUE(host.ok());
  if (host.ok()) r = CheckRestartEquivalence(host);
  return r;
}

// Pages of several blocks with format lines inside them, attributes open across paragraphs,
// newspaper columns, headers and decimal tabs.
MmFile LongDocument(int pages) {
  MmFile f;
  for (int i = 0; i < pages; ++i) {
    std::string t = MmFile::Format(i % 2 ? "2" : "1", "[---\xAF-----\xAF------]");
    if (i % 5 == 0) t += "\xD7\xAEHeader " + std::to_string(i) + "\xAE\xD7\xAE";
    for (int k = 0; k < 40; ++k) {
      if (k % 7 == 0) t += "\xB2";
      if (k == 20) t += MmFile::Format("1", "[--\xAF--]2   \xAE");
      t += "Words of paragraph " + std::to_string(k) + " on page " + std::to_string(i);
      if (k % 6 == 0) t += "\xFE" "12.5";
      if (k == 30) t += "\x11";
      t += "\xAE";
    }
    f.Page(t);
  }
  return f;
}

TEST(RdMm4Restart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  MmFile f = LongDocument(40);
  RestartReport r = Check(f, dir.path());
  EXPECT_EQ(r.sections, 1);
  EXPECT_GT(r.chunks, 3);
  EXPECT_TRUE(r.mismatches.empty()) << (r.mismatches.empty() ? "" : r.mismatches.front());
}

TEST(RdMm4Restart, LoopingChainRebuilds) {
  ScopedTempDir dir;
  MmFile f = LongDocument(3);
  uint16_t first = f.FirstBlock(1);
  f.Successor(uint16_t(first + 2), first);
  RestartReport r = Check(f, dir.path());
  EXPECT_TRUE(r.mismatches.empty()) << (r.mismatches.empty() ? "" : r.mismatches.front());
}

}  // namespace
