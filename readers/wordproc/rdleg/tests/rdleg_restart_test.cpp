// The Legacy and WordStar for Windows reader through the real chunker: every chunk, evicted and
// rebuilt from its own spot last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <string>

#include <fileid.h>

#include "legbuilder.h"
#include "reader_host.h"
#include "restart_equivalence.h"
#include "test_env.h"

namespace {

// Many paragraphs with style changes at paragraph starts (where chunks start), attributes taken
// over by codes across style changes, alignment and heights, over several stories in several text streams, each a chain of records.
LegDoc LongDocument(char kind, char version) {
  LegDoc d(kind, version);
  d.Fonts({"Roman", "Swiss", "Modern"});
  d.Style(LegStyle{.number = 1});
  d.Style(LegStyle{.number = 2, .height = 180, .weight = 700, .byte57 = 0x30, .left = 360, .tabs = {{720, 0x12}}});
  d.Style(LegStyle{.number = 3, .byte31 = 0x10, .byte57 = 0x20, .before = 120, .length = 239});
  LegPage page;
  for (int story = 0; story < 4; ++story) {
    std::vector<LegRecord> records;
    for (int r = 0; r < 12; ++r) {
      LegText t;
      for (int k = 0; k < 30; ++k) {
        int n = story * 1000 + r * 30 + k;
        if (n % 4 == 0) t.Style(uint8_t(1 + n % 3));
        if (n % 9 == 0) t.Bold();
        // Back to the style, so later toggles keep the bit of whichever style was in force.
        if (n % 23 == 0) t.Bold(255, 255);
        if (n % 29 == 0) t.Italic(0);
        if (n % 11 == 0) t.Script(0);
        if (n % 13 == 0) t.Align(uint8_t(n % 5));
        if (n % 17 == 0) t.Height(int16_t(100 + n % 200));
        if (n % 19 == 0) t.Underline(uint8_t(n % 2 ? 2 : 3)).Font(uint8_t(n % 3));
        t.Text("Paragraph " + std::to_string(n) + " of some length to fill the chunks with text.");
        if (n % 7 == 0) t.Italic(2).Tab().Text("more");
        t.Para();
      }
      records.push_back(LegRecord{t});
    }
    std::string name = "000" + std::to_string(story + 1);
    d.Story(name, records);
    page.items.push_back(LegItem{.story = name});
  }
  d.Page(page);
  return d;
}

void Check(const LegDoc& doc, int16_t id) {
  ScopedTempDir dir;
  std::string path = doc.WriteFile(dir.path(), "LONG.LEG");
  ReaderHost host(PLX_BIN_DIR "/RDLEG.DLL", path, id);
  ASSERT_TRUE(host.ok());
  RestartReport r = CheckRestartEquivalence(host);
  EXPECT_EQ(r.sections, 1);
  EXPECT_GT(r.chunks, 10);
  for (auto& m : r.mismatches) ADD_FAILURE() << m;
}

TEST(RdLegRestart, LegacyRebuildsByteForByte) { Check(LongDocument('E', '4'), FIID_LEGACY); }
TEST(RdLegRestart, WordStarForWindowsRebuildsByteForByte) { Check(LongDocument('V', '5'), FIID_WORDSTARWIN); }

}  // namespace
