// The MultiMate 3.6 reader through the real chunker: every chunk, evicted and rebuilt from its
// own spot last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "mm36builder.h"
#include "mmbuilder.h"
#include "reader_host.h"
#include "restart_equivalence.h"
#include "test_env.h"

namespace {

RestartReport Check(Mm36File& f, const std::string& dir) {
  RestartReport r;
  ReaderHost host(PLX_BIN_DIR "/rdmm.so", f.WriteFile(dir, "LONG.DOC"), 1006);
  EXPECT_TRUE(host.ok());
  if (host.ok()) r = CheckRestartEquivalence(host);
  return r;
}

// Pages of several blocks with format lines inside them, attributes open across paragraphs,
// newspaper columns, headers and decimal tabs.
Mm36File LongDocument(int pages) {
  Mm36File f;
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

TEST(RdMmRestart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  Mm36File f = LongDocument(40);
  RestartReport r = Check(f, dir.path());
  EXPECT_EQ(r.sections, 1);
  EXPECT_GT(r.chunks, 3);
  EXPECT_TRUE(r.mismatches.empty()) << (r.mismatches.empty() ? "" : r.mismatches.front());
}

TEST(RdMmRestart, LoopingChainRebuilds) {
  ScopedTempDir dir;
  Mm36File f = LongDocument(3);
  uint8_t first = f.FirstBlock(1);
  f.Successor(uint8_t(first + 2), first);
  RestartReport r = Check(f, dir.path());
  EXPECT_TRUE(r.mismatches.empty()) << (r.mismatches.empty() ? "" : r.mismatches.front());
}

}  // namespace
