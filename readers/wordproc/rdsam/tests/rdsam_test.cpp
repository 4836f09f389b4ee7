// rdsam through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <string>

#include <frame.h>

#include "passcheck.h"
#include "reader_driver.h"
#include "sambuilder.h"
#include "test_env.h"

namespace {

// Formats 1 and 2 each name one ruler, and format 0 names none. A column is 144 twips, so the
// first ruler's right edge of 70 gives the 10080 in the expected margins, and the 5 and 60 of the
// second give 720 and 8640.
SamnaFile WithRulers() {
  SamnaFile f;
  f.Rulers({{1, 1}, {2, 2}}, {{0, 70, "T\x0A" "N\x14"}, {5, 60, ""}});
  return f;
}

class RdSamTest : public ::testing::Test {
 protected:
  // The calls of a whole reading after the read's opening indents.
  std::string Body(SamnaFile f) {
    // Each call opens a driver of its own, so no ruler or attribute left by one case can reach the
    // next.
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(f.WriteFile(dir_.path(), "TEST.SAM"), 1011), VWERR_OK);
    d.Section();
    // What the section sent is dropped here, so the log holds the calls of the read alone.
    d.Rec().Clear();
    EXPECT_GT(d.ReadToEnd(1000), 0);
    return LogAfter(d.Rec().Log(), "INDENTS");
  }
  // A new fixture, and with it a new directory, is made for each test. Within a test the file name
  // stays the same, so a later Body call writes to the path of the one before.
  ScopedTempDir dir_;
};

TEST_F(RdSamTest, Lines) {
  // The stops are the ruler bytes 0x0A and 0x14 in twips: 10 x 144 is 1440 and 20 x 144 is 2880.
  // The 46 is the character code of the full stop.
  const std::string tabs = "STARTTABS | TAB 1 0 0 1440 | TAB 4 46 0 2880 | ENDTABS";
  const struct {
    const char* name;
    SamnaFile file;
    std::string log;
  } cases[] = {
      {"records before the text's start are skipped, lines included",
       WithRulers().Line(0, "x").Start().Line(0, "a\x11").End(), "CHAR 97 | BREAK PARA | BREAK EOF"},
      {"lines without a hard return are joined by one space",
       WithRulers().Start().Line(0, "ab").Line(0, "cd ").Line(0, "e\x11").End(),
       "CHAR 97 | CHAR 98 | CHAR 32 | CHAR 99 | CHAR 100 | CHAR 32 | CHAR 101 | BREAK PARA | BREAK EOF"},
      {"a line's format sends its ruler", WithRulers().Start().Line(1, "a\x11").Line(1, "b\x11").End(),
       tabs + " | MARGINS 0 10080 | INDENTS 0 0 0 | CHAR 97 | BREAK PARA | " + tabs + " | CHAR 98 | BREAK PARA | BREAK EOF"},
      {"format numbers outside 1 to 60 name no ruler", WithRulers().Start().Line(61, "a").Line(255, "b").End(),
       "CHAR 97 | CHAR 32 | CHAR 98 | CHAR 32 | BREAK EOF"},
      {"first-line and hanging indents", WithRulers().Start().Line(2, "\xAF\xAF" "a").Line(2, "\xAF" "b\x11").End(),
       "STARTTABS | ENDTABS | MARGINS 720 8640 | INDENTS 720 0 720 | CHAR 97 | CHAR 32 | STARTTABS | ENDTABS | CHAR 98 | "
       "INDENTS 864 0 1008 | BREAK PARA | BREAK EOF"},
      {"0x60 switches bold and underline on, 0x40 changes nothing, 0x00 both off",
       WithRulers().Start().Line(0, "abc\x11", std::string("\x60\x40\x00\x00", 4)).End(),
       "ATTR 2 1 | ATTR 4 1 | CHAR 97 | CHAR 98 | ATTR 2 0 | ATTR 4 0 | CHAR 99 | BREAK PARA | BREAK EOF"},
      {"a hidden character changes nothing and is not sent",
       WithRulers().Start().Line(0, "ab\x11", std::string("\x41\x00\x00", 3)).End(), "CHAR 98 | BREAK PARA | BREAK EOF"},
      {"attribute runs", WithRulers().Start().RunLine(0, "abc\x11", {{0x08, 2}, {0x00, 2}}).End(),
       "ATTR 11 1 | CHAR 97 | CHAR 98 | ATTR 11 0 | CHAR 99 | BREAK PARA | BREAK EOF"},
      {"specials", WithRulers().Start().Line(0, "\x1A#\xF9^\x11").End(),
       "SPECIAL 1 1 | SPECIAL 8 1 | SPECIAL 6 1 | CHAR 32 | BREAK PARA | BREAK EOF"},
      {"0xC4 breaks a word at the line end: no joining space", WithRulers().Start().Line(0, "ab\xC4").Line(0, "cd\x11").End(),
       "CHAR 97 | CHAR 98 | SPECIAL 3 1 | CHAR 99 | CHAR 100 | BREAK PARA | BREAK EOF"},
      {"the first 0xD0 takes eight characters off the line, a following one none",
       WithRulers().Start().Line(0, std::string("a\xD0\xD0" "bcdefghijk", 13)).Line(0, "z\x11").End(),
       "CHAR 97 | CHAR 32 | CHAR 32 | CHAR 98 | CHAR 99 | CHAR 32 | CHAR 122 | BREAK PARA | BREAK EOF"},
      {"input without its end record ends there", WithRulers().Start().Line(0, "a"), "CHAR 97 | CHAR 32 | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.file), c.log) << c.name;
}

TEST_F(RdSamTest, BlocksFollowTheirDirectories) {
  std::string words;
  SamnaFile f = WithRulers();
  f.Start();
  for (int i = 0; i < 60; ++i) f.Line(0, "line " + std::to_string(i) + " of the document\x11");
  f.End();
  std::string plain = Body(f);
  for (SamnaFile* g : {&f.Reversed(), &f.PerDirectory(2)}) EXPECT_EQ(Body(*g), plain);
  // 53 and 57 are the digits of 59, the number of the last line. Without this check, readings that
  // all stopped early would still be equal.
  EXPECT_NE(plain.find("CHAR 53 | CHAR 57"), std::string::npos) << "line 59";
}

TEST_F(RdSamTest, ChunksOnBlocksOfLaterDirectoriesRebuild) {
  SamnaFile f = WithRulers();
  f.Start();
  for (int i = 0; i < 120; ++i) {
    f.Line(i % 3, std::string(i % 4 ? "" : "\xAF") + "line " + std::to_string(i) + (i % 5 ? " joined" : "\x11"),
           i % 7 ? "" : "\x40\x40\x40");
  }
  f.End().PerDirectory(3);
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(f.WriteFile(dir_.path(), "TEST.SAM"), 1011), VWERR_OK);
  d.Section();
  for (size_t n : {1, 3, 7}) ExpectPassesRebuild(d, n);
}

}  // namespace
