// The OfficeWriter reader through the real chunker: every chunk, evicted and rebuilt from its
// own spot last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "doc_restart.h"
#include "owbuilder.h"
#include "test_env.h"

namespace {

TEST(RdOwRestart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  std::string body = OwFile::Format('2', {4, 10, 20}, 60);
  for (int i = 0; i < 600; ++i) {
    body += "Some words\x10of text\x1A" "indented\x7F" "more\x11";
    if (i % 3 == 0) body += "\x13" "bold";
    if (i % 4 == 0) body += "\x18" "sup";
    if (i % 7 == 0) body += "\x9F" "2";
    if (i % 50 == 0) body += OwFile::Format(i % 100 ? 'W' : '1', {2, 8}, 50 + i % 20);
    body += i % 9 ? "\x11" : "\xC1";
  }
  OwFile file;
  file.Header("Header\x11").Footer("Footer\x11").Body(body);
  ExpectDocumentRebuilds(PLX_BIN_DIR "/rdow.so", file.WriteFile(dir.path(), "LONG.OW"), 1051);
}

}  // namespace
