// The WordStar reader through the real chunker: every chunk, evicted and rebuilt from its own
// spot last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <string>

#include <fileid.h>

#include "reader_host.h"
#include "restart_equivalence.h"
#include "test_env.h"
#include "wsbuilder.h"

namespace {

RestartReport Check(const std::string& path, int16_t id) {
  RestartReport r;
  ReaderHost host(PLX_BIN_DIR "/rdws.so", path, id);
  EXPECT_TRUE(host.ok());
  if (host.ok()) r = CheckRestartEquivalence(host);
  return r;
}

// Paragraphs with attributes open across paragraph ends, rulers, tab and spacing commands,
// notes with several paragraphs and indented paragraphs.
WsText LongDocument(int paragraphs, bool end) {
  WsText t;
  t.Version('`').Font(180, 240, 3, 0x80);
  for (int i = 0; i < paragraphs; ++i) {
    switch (i % 9) {
      case 0: t.Dot("RR----!----!----#-------R"); break;
      case 1: t.Dot("TB #10,20,35"); break;
      case 2: t.Dot("LH 8"); break;
      case 3: t.Dot("LS 2"); break;
      case 4: {
        WsText body;
        body.Text("note ").Bold().Text(std::to_string(i)).Hard().Text("second note paragraph");
        t.Text("before").Note(uint8_t(3 + i % 4), body).Text("after").Hard();
        break;
      }
      case 5: t.SoftSpaces(4); break;
      case 6: t.Mark('!', 1); break;
      default: break;
    }
    if (i % 4 == 0) t.Bold();
    if (i % 5 == 0) t.Italic();
    for (int line = 0; line < 3; ++line) {
      t.SoftSpaces(i % 3 == 0 ? 2 : 0).Text("paragraph ").Text(std::to_string(i)).Text(" line words and more words");
      if (line < 2) t.Soft();
    }
    t.Hard();
  }
  if (end) t.End();
  return t;
}

TEST(RdWsRestart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  for (bool end : {true, false}) {
    RestartReport r = Check(LongDocument(300, end).WriteFile(dir.path(), "LONG.WS"), FIID_WORDSTAR7);
    EXPECT_EQ(r.sections, 1);
    EXPECT_GT(r.chunks, 3);
    EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
  }
}

TEST(RdWsRestart, ManyNotesRebuild) {
  ScopedTempDir dir;
  WsText t;
  for (int i = 0; i < 200; ++i) {
    WsText body;
    for (int k = 0; k < 6; ++k) body.Underline().Text("in the note ").Underline().Text(std::to_string(k)).Hard();
    t.Text("text before the note and some more words").Note(3, body).Text("more words after the note").Hard();
  }
  t.End();
  RestartReport r = Check(t.WriteFile(dir.path(), "NOTES.WS"), FIID_WORDSTAR5);
  EXPECT_GT(r.chunks, 1);
  EXPECT_TRUE(r.mismatches.empty()) << r.mismatches.front();
}

}  // namespace
