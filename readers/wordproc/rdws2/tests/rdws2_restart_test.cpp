// The WordStar 2000 reader through the real chunker: every chunk, evicted and rebuilt from its
// own spot last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <string>

#include <fileid.h>

#include "doc_restart.h"
#include "test_env.h"
#include "ws2builder.h"

namespace {

TEST(RdWs2Restart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  Ws2Text t;
  t.Text("header line\r\n").Body();
  for (int i = 0; i < 400; ++i) {
    if (i % 25 == 0) t.Ruler(i % 4, 62, {{1, 6}, {2, 15}, {1, 25}, {1, 40}});
    if (i % 8 == 0) t.Code(20);
    if (i % 12 == 0) t.Code(23);
    if (i % 10 == 0) t.Code(64).Bold().Text("header text").Code(64);
    if (i % 15 == 0) t.Code(26).Text("note").Code(26);
    if (i % 30 == 0) t.Code(96, "2003003").Code(90, "x2");
    if (i % 5 == 0) t.Italic();
    t.Text("paragraph ").Text(std::to_string(i)).Text(" with words enough to fill a line").Soft().Text("and more").Hard();
  }
  ExpectDocumentRebuilds(PLX_BIN_DIR "/rdws2.so", t.WriteFile(dir.path(), "LONG.WS2"), FIID_WORDSTAR2000);
}

}  // namespace
