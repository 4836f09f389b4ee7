// The Q&A Write reader through the real chunker: every chunk, evicted and rebuilt from its own
// spot last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "doc_restart.h"
#include "qabuilder.h"
#include "test_env.h"

namespace {

TEST(RdQaRestart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  QaDoc doc;
  for (int i = 0; i < 600; ++i) {
    std::string t = "line " + std::to_string(i) + " with words to fill it ";
    if (i % 3 == 0) t += "\xFF\x80" "bold\xFF\x90 ";
    if (i % 5 == 0) t += std::string("\xFF\x21\x04\x02") + "  ";
    if (i % 9 == 0) t += "\xFF\x41";
    if (i % 11 == 0) t += "\xFF\x25" "2x";
    if (i % 2 == 0) t += "\xFF\x01";
    doc.Line(t, uint8_t(i % 7 == 0 ? 0x20 : 0), int8_t(i % 4), int8_t(i % 3));
  }
  ExpectDocumentRebuilds(PLX_BIN_DIR "/rdqa.so", doc.WriteFile(dir.path(), "LONG.QA"), 1040);
}

}  // namespace
