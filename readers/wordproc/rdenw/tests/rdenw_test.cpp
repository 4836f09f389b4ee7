// rdenw through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <string>

#include <frame.h>

#include "enbuilder.h"
#include "passcheck.h"
#include "reader_driver.h"
#include "test_env.h"

namespace {

// Builds small documents with EnableFile, reads them through the routine table and compares the
// logged calls as text.
class RdEnwTest : public ::testing::Test {
 protected:
  // The calls of a whole reading after the read's opening state (its height).
  std::string Body(EnableFile f) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(f.WriteFile(dir_.path(), "TEST.WPF"), 1046), VWERR_OK);
    // Declared before the log is cleared, so the section type stays out of the expected text.
    d.Section();
    d.Rec().Clear();
    EXPECT_GT(d.ReadToEnd(1000), 0);
    // The height is the last call of the state Read opens with, so what follows comes from the
    // records. A waiting sub-document description would come after it too.
    return LogAfter(d.Rec().Log(), "HEIGHT");
  }
  ScopedTempDir dir_;
};

// Covers how flags join or end paragraphs, the escapes in text, and the line kinds. In the
// full-width case both pairs of margins are equal because the default right margin, column 80, is
// also 11520 twips.
TEST_F(RdEnwTest, Lines) {
  const struct {
    const char* name;
    EnableFile file;
    const char* log;
  } cases[] = {
      {"0x02 lines join, 0x04 ends the paragraph", EnableFile().Line(0x02, "ab ").Line(0x04, "c").Line(0x04, "d").End(),
       "CHAR 97 | CHAR 98 | CHAR 32 | CHAR 99 | BREAK PARA | CHAR 100 | BREAK PARA | BREAK EOF"},
      {"a tab, a run, an indent", EnableFile().Line(0x04, "\x09\xF4\x03x\xF5\x05y").End(),
       "SPECIAL 1 1 | CHAR 120 | CHAR 120 | CHAR 120 | INDENTS 720 0 720 | CHAR 121 | BREAK PARA | BREAK EOF"},
      {"0x44 switches bold and underline on, 0x00 off", EnableFile().Line(0x04, std::string("\xF8\x44" "b\xF8\x00" "c", 6)).End(),
       "ATTR 2 1 | ATTR 4 1 | CHAR 98 | ATTR 2 0 | ATTR 4 0 | CHAR 99 | BREAK PARA | BREAK EOF"},
      {"0xD0 toggles subscript", EnableFile().Line(0x04, "\xF8\xD0" "s\xF8\xD0").End(),
       "ATTR 10 1 | CHAR 115 | ATTR 10 0 | BREAK PARA | BREAK EOF"},
      {"a header line opens a sub-document; the next closes it",
       EnableFile().Line(0x10, "", 1).Line(0x04, "h").Line(0x10, "", 1).Line(0x04, "t").End(),
       "BREAK SUBDOCSTART | SUBDOC 1 3 | CHAR 104 | BREAK PARA | BREAK SUBDOCEND | CHAR 116 | BREAK PARA | BREAK EOF"},
      {"a page line", EnableFile().Line(0x10, "", 10).Line(0x04, "p").End(), "SPECIAL 4 2 | CHAR 112 | BREAK PARA | BREAK EOF"},
      {"a data record is skipped and ends the paragraph", EnableFile().Line(0x02, "a").Data("xyz").Line(0x04, "b").End(),
       "CHAR 97 | BREAK PARA | CHAR 98 | BREAK PARA | BREAK EOF"},
      {"input without its end marker ends there", EnableFile().Line(0x04, "a").Raw("\x02\xFF\x05" "ab"),
       "CHAR 97 | BREAK PARA | CHAR 97 | CHAR 98 | BREAK EOF"},
      {"a full-width line has the page's width, then the ruler's margins",
       EnableFile().Line(0x20, "w").End(),
       "CHAR 119 | MARGINS 0 11520 | INDENTS 0 0 0 | BREAK PARA | MARGINS 0 11520 | INDENTS 0 0 0 | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.file), c.log) << c.name;
}

// Positions are columns times 144: in the first case L at column 2 gives 288, T at 5 gives 720, N
// at 8 gives 1152 and J at 11 gives 1584. ALIGN appears only there, as R keeps the alignment a
// document starts with.
TEST_F(RdEnwTest, Rulers) {
  const struct {
    const char* name;
    EnableFile file;
    const char* log;
  } cases[] = {
      {"margins, stops and justification", EnableFile().Ruler("--L--T--N--J").End(),
       "MARGINS 288 1584 | INDENTS 288 0 288 | STARTTABS | TAB 1 0 0 720 | TAB 4 46 0 1152 | ENDTABS | ALIGN 4 | BREAK EOF"},
      {"'^' over five columns centres a stop on the third", EnableFile().Ruler("L-\xF4\x05^-R").End(),
       "MARGINS 0 1152 | INDENTS 0 0 0 | STARTTABS | TAB 3 0 0 576 | ENDTABS | BREAK EOF"},
      {"a run of 'T' stops on every column", EnableFile().Ruler("L\xF4\x02TR").End(),
       "MARGINS 0 432 | INDENTS 0 0 0 | STARTTABS | TAB 1 0 0 144 | TAB 1 0 0 288 | ENDTABS | BREAK EOF"},
      {"a ruler whose line kind is not 0 changes nothing", EnableFile().Ruler("--L--T--R", 3).End(), "BREAK EOF"},
      {"a full-width line past column 80", EnableFile().Ruler(std::string(85, '-') + "R").Line(0x20, "w").End(),
       "MARGINS 0 12240 | INDENTS 0 0 0 | STARTTABS | ENDTABS | CHAR 119 | MARGINS 0 23040 | INDENTS 0 0 0 | "
       "BREAK PARA | MARGINS 0 12240 | INDENTS 0 0 0 | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.file), c.log) << c.name;
}

// The ruler names 200 stops, at columns 1 to 200. Those past the 160th are ignored, and the line
// after the ruler must still be read.
TEST_F(RdEnwTest, ARulerOfMoreStopsThanTheTableKeeps) {
  std::string log = Body(EnableFile().Ruler("L" + std::string(200, 'T') + "R").Line(0x04, "a").End());
  size_t tabs = 0;
  // The space and digit keep STARTTABS and ENDTABS from being counted.
  for (size_t at = log.find("TAB 1"); at != std::string::npos; at = log.find("TAB 1", at + 1)) ++tabs;
  EXPECT_EQ(tabs, 160u);
  EXPECT_NE(log.find("CHAR 97 | BREAK PARA | BREAK EOF"), std::string::npos);
}

// 64 is the lowest version refused and 63 the highest accepted.
TEST_F(RdEnwTest, VersionAndOpen) {
  ReaderDriver d(VWGETRTNS);
  EXPECT_EQ(d.Open(EnableFile().Version(64).End().WriteFile(dir_.path(), "V.WPF"), 1046), VWERR_VERSION);
  ReaderDriver d2(VWGETRTNS);
  EXPECT_EQ(d2.Open(EnableFile().Version(63).End().WriteFile(dir_.path(), "W.WPF"), 1046), VWERR_OK);
}

// Mixes rulers, headers, bold text and full-width lines, so that passes can end with different
// margins, stops and sub-document states in the spot.
TEST_F(RdEnwTest, ChunksRebuild) {
  EnableFile f;
  for (int i = 0; i < 40; ++i) {
    // The two rulers differ in margins, stops and alignment, so a spot that kept the wrong one
    // would show. In the second, the run of '^' starts at column 4 and centres its stop on column
    // 6.
    if (i % 10 == 0) f.Ruler(i % 20 ? "L--T--N--R" : "--L-\xF4\x05^--J");
    // The first 0x10 line opens the header and the second closes it, so a pass may end inside a
    // sub-document or just before its description.
    if (i % 13 == 5) f.Line(0x10, "", 1).Line(0x04, "header").Line(0x10, "", 1);
    // Bold runs across two records and is switched off before the paragraph break. The literal is
    // split so that the b is not read as a hex digit of the escape, and the explicit length keeps
    // the zero byte.
    f.Line(0x02, "\xF8\x04" "bold words ").Line(0x04, "line " + std::to_string(i) + std::string("\xF8\x00", 2));
    if (i % 7 == 3) f.Line(0x20, "full");
  }
  f.End();
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(f.WriteFile(dir_.path(), "TEST.WPF"), 1046), VWERR_OK);
  d.Section();
  for (size_t n : {1, 3, 7}) ExpectPassesRebuild(d, n);
}

}  // namespace
