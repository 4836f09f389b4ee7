// The MultiMate Note reader through the real chunker: every chunk, evicted and rebuilt from its
// own spot last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "doc_restart.h"
#include "mnbuilder.h"
#include "test_env.h"

namespace {

TEST(RdMmfnRestart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  NoteFile f;
  for (int i = 0; i < 30; ++i) {
    std::string t;
    for (int k = 0; k < 40; ++k) {
      if (k == 20) t += NoteFile::FormatLine(i % 2 ? '2' : 'H', "--\xAF----\xAF---");
      std::string words = (k % 7 == 0 ? "\xB2" : "") + std::string("Words of paragraph ") + std::to_string(k) +
                          " on page " + std::to_string(i) + (k % 6 == 0 ? "\xFE" "12.5" : "") + "\xAE";
      t += NoteFile::Cells(words, k % 4 ? 3 : 1);
    }
    f.Page(t, uint16_t(30 - i));
  }
  ExpectDocumentRebuilds(PLX_BIN_DIR "/rdmmfn.so", f.WriteFile(dir.path(), "LONG.NTE"), 1041);
}

}  // namespace
