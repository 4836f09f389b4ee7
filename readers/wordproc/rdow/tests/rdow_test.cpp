// rdow through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <string>

#include <chunker.h>

#include "owbuilder.h"
#include "passcheck.h"
#include "rdow.h"
#include "reader_driver.h"
#include "spotcheck.h"
#include "test_env.h"

namespace {

class RdOwTest : public ::testing::Test {
 protected:
  // The calls of one whole reading after the read start (through its font).
  std::string Body(const OwFile& file) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(file.WriteFile(dir_.path(), "TEST.OW"), 1051), VWERR_OK);
    d.Section();
    d.Rec().Clear();
    EXPECT_TRUE(d.Read());
    return LogAfter(d.Rec().Log(), "FONTID");
  }
  // The body's calls, after the empty header and footer.
  std::string Text(const std::string& text) {
    std::string log = Body(OwFile().Body(text));
    const std::string sub =
        "BREAK SUBDOCSTART | SUBDOC 1 3 | BREAK SUBDOCEND | BREAK SUBDOCSTART | SUBDOC 2 3 | BREAK SUBDOCEND | ";
    EXPECT_EQ(log.substr(0, sub.size()), sub);
    return log.substr(std::min(sub.size(), log.size()));
  }
  ScopedTempDir dir_;
};

TEST_F(RdOwTest, OpenAndReadStart) {
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(OwFile().WriteFile(dir_.path(), "O.OW"), 1051), VWERR_OK);
  EXPECT_EQ(d.OpenInfo().charset, VWCHARSET_PC);
  EXPECT_STREQ(d.OpenInfo().name, "OfficeWriter");
  EXPECT_EQ(d.InfoWord(VWINFO_SAVESIZE), 18);
  d.Section();
  d.Rec().Clear();
  d.Read();
  EXPECT_EQ(d.Rec().Joined(" | "),
            "ATTR 2 0 | ATTR 4 0 | ATTR 11 0 | ATTR 10 0 | MARGINS 0 8640 | SPACING 3 240 0 0 | INDENTS 0 0 0 | ALIGN 1 | "
            "STARTTABS | ENDTABS | HEIGHT 24 | FONTID 1 | BREAK SUBDOCSTART | SUBDOC 1 3 | BREAK SUBDOCEND | "
            "BREAK SUBDOCSTART | SUBDOC 2 3 | BREAK SUBDOCEND | BREAK EOF");
}

TEST_F(RdOwTest, TextAndCodes) {
  const struct {
    const char* name;
    std::string text;
    const char* log;
  } cases[] = {
      {"text and a paragraph end", "Ab \x11", "CHAR 65 | CHAR 98 | CHAR 32 | BREAK PARA | BREAK EOF"},
      {"0x01 quotes any byte", std::string("\x01\x11\x01\xDE", 4), "CHAR 17 | CHAR 222 | BREAK EOF"},
      {"runs of 0x00 and 0xFA are skipped", std::string("a\0\0\0b\xFA\xFA" "c", 8), "CHAR 97 | CHAR 98 | CHAR 99 | BREAK EOF"},
      {"attribute toggles", "\x13" "a\x13\xFE\x18\x19\xFE",
       "ATTR 2 1 | CHAR 97 | ATTR 2 0 | ATTR 4 1 | ATTR 11 1 | ATTR 10 1 | ATTR 4 0 | BREAK EOF"},
      {"fonts: '1' is font 0", "\x9F" "1\x9F" "3", "FONTID 0 | FONTID 2 | BREAK EOF"},
      {"centred paragraph returns to left", "\x04" "a\x11" "b", "ALIGN 3 | CHAR 97 | BREAK PARA | ALIGN 1 | CHAR 98 | BREAK EOF"},
      {"hard space, tab code, page end", "\xF0\x1E\xC1", "SPECIAL 6 1 | SPECIAL 1 1 | BREAK PARA | SPECIAL 4 2 | BREAK EOF"},
      {"a tab with no stop beyond moves one column", "\x10\x10", "SPECIAL 1 1 | SPECIAL 1 1 | BREAK EOF"},
      {"other codes are ignored", "\x02\x80\xFF" "a", "CHAR 97 | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.text), c.log) << c.name;
}

TEST_F(RdOwTest, FormatLines) {
  const struct {
    const char* name;
    std::string text;
    const char* log;
  } cases[] = {
      {"'2' doubles the spacing; 0x10 at byte 5 is a stop at column 4", OwFile::Format('2', {4}, 60),
       "SPACING 3 480 0 0 | STARTTABS | TAB 1 0 0 576 | ENDTABS | BREAK EOF"},
      {"'W' and a new right margin", OwFile::Format('W', {}, 40), "SPACING 3 360 0 0 | MARGINS 0 5760 | STARTTABS | ENDTABS | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.text), c.log) << c.name;
  // A format line cut by the end of the file keeps the stops read so far.
  std::string cut = OwFile().Body("\xB3-\x10--\x10").String().substr(0, 1536 + 6);
  ByteBuilder b;
  b.Str(cut);
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(b.WriteFile(dir_.path(), "CUT.OW"), 1051), VWERR_OK);
  d.Section();
  ASSERT_GT(d.ReadToEnd(), 0) << d.Rec().Joined(" | ");
  EXPECT_NE(d.Rec().Joined(" | ").find("SPACING 3 240 0 0 | MARGINS 0 864 | STARTTABS | TAB 1 0 0 144 | TAB 1 0 0 576 | ENDTABS | BREAK EOF"),
            std::string::npos);
}

TEST_F(RdOwTest, TabsAndIndents) {
  std::string fmt = OwFile::Format('1', {4, 10}, 60);
  const std::string stops = "SPACING 3 240 0 0 | STARTTABS | TAB 1 0 0 576 | TAB 1 0 0 1440 | ENDTABS | ";
  // An indent goes to the column after the stop; the paragraph gets it as its left indent, no tab.
  EXPECT_EQ(Text(fmt + "\x1A" "ab\x11" "c"), stops + "CHAR 97 | CHAR 98 | INDENTS 720 0 0 | BREAK PARA | INDENTS 0 0 0 | CHAR 99 | BREAK EOF");
  // A line end inside it keeps the indent for the next line; an indent across it does not stay.
  EXPECT_EQ(Text(fmt + "\x1A" "a\x7F" "b\x11"),
            stops + "CHAR 97 | INDENTS 720 0 0 | BREAK PARA | INDENTS 0 0 0 | CHAR 98 | BREAK PARA | BREAK EOF");
  // Tabs past the stops move one column each.
  EXPECT_EQ(Text(fmt + "\x10\x10\x10\x1A" "a\x11"),
            stops + "SPECIAL 1 1 | SPECIAL 1 1 | SPECIAL 1 1 | CHAR 97 | INDENTS 1872 0 0 | BREAK PARA | INDENTS 0 0 0 | BREAK EOF");
}

TEST_F(RdOwTest, BlockEnds) {
  std::string log = Body(OwFile().Header("H\x11").Footer("F\x11").Body("B\x11"));
  // The header's text is the header sub-document, as the footer's is the footer's.
  EXPECT_EQ(log, "BREAK SUBDOCSTART | SUBDOC 1 3 | CHAR 72 | BREAK PARA | BREAK SUBDOCEND | BREAK SUBDOCSTART | "
                 "SUBDOC 2 3 | CHAR 70 | BREAK PARA | BREAK SUBDOCEND | CHAR 66 | BREAK PARA | BREAK EOF");
  // A footer's block end at 1534 leaves the stream at 1535 (block 2): the body follows. At 1535
  // it leaves the stream at 1536: the document ends there.
  for (size_t n : {510u, 511u}) {
    std::string log = Body(OwFile().Footer(std::string(n, 'f')).Body("B\x11"));
    bool ends = n == 511;
    EXPECT_EQ(log.find("CHAR 66") == std::string::npos, ends) << n;
    EXPECT_TRUE(log.ends_with(ends ? "CHAR 102 | BREAK EOF" : "CHAR 66 | BREAK PARA | BREAK EOF")) << n;
  }
}

// Reads stopped at every break, rebuilt from their spots last first on a new handle: bold and
// superscript in force at a chunk start come again, and the format line in force is read again.
TEST_F(RdOwTest, ReadsRebuildFromTheirSpots) {
  std::string body = OwFile::Format('2', {4, 10}, 60);
  for (int i = 0; i < 30; ++i) {
    body += "word\x10x\x1A" "ab\x7F" "cd\x11";
    if (i % 3 == 0) body += "\x13";
    if (i % 4 == 0) body += "\x18";
    if (i % 5 == 0) body += "\x19";
    if (i == 15) body += OwFile::Format('W', {2}, 50);
    body += "e\xC1";
  }
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(OwFile().Header("h\x11").Body(body).WriteFile(dir_.path(), "R.OW"), 1051), VWERR_OK);
  d.Section();
  size_t passes = 0;
  EXPECT_EQ(ReplayDifference(d, 1, &passes), "");
  EXPECT_GT(passes, 50u);
}

TEST_F(RdOwTest, ASuperscriptInForceIsSentAgainAtAReadStart) {
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(OwFile().Body("\x18\x13" "a\x11" "b\x11").WriteFile(dir_.path(), "S.OW"), 1051), VWERR_OK);
  d.Section();
  std::vector<std::string> log = StopAndResume(d, 5);  // the header's and footer's breaks, then one
  std::string joined;
  for (const auto& l : log) joined += l + " | ";
  EXPECT_NE(joined.find("BREAK PARA | ATTR 2 1 | ATTR 4 0 | ATTR 11 1 | ATTR 10 0 |"), std::string::npos) << joined;
}

}  // namespace
