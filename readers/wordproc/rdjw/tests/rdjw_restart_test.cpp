// The JustWrite reader through the real chunker: every chunk, evicted and rebuilt from its own
// spot last to first, equals its first build byte for byte, also inside long runs.
#include <gtest/gtest.h>

#include <string>

#include "doc_restart.h"
#include "jwbuilder.h"
#include "test_env.h"

namespace {

TEST(RdJwRestart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  std::string text;
  std::vector<JwFile::Rec> records;
  for (int i = 0; i < 400; ++i) {
    std::string para = (i % 5 ? "Words of paragraph " + std::to_string(i) : std::string(250, '-')) + "\r";
    text += para;
    records.push_back({uint8_t(34 + i % 3), 0, int16_t(i % 2)});
    records.push_back({0, 0xAA, int16_t(para.size())});
    if (i % 11 == 4) records.push_back({0x40, 0, int16_t(1 + i % 2)});
  }
  JwFile f;
  f.Font("Helv", 0x22).Style(1, {}).Style(2, {}).Text(text, records, 0).Split(8, 5);
  ExpectDocumentRebuilds(PLX_BIN_DIR "/rdjw.so", f.WriteFile(dir.path(), "LONG.JW"), 1066);
}

}  // namespace
