// rdsmt through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <string>

#include <chunker.h>

#include "passcheck.h"
#include "rdsmt.h"
#include "reader_driver.h"
#include "smtbuilder.h"
#include "spotcheck.h"
#include "test_env.h"

namespace {

using S = SmtDoc;
const std::string Z = SmtDoc::Z();

// Four slots, numbered from 0 as FontChange() selects them. Slot 2 holds no font, so slot 3 is
// still Roman although it is the third font listed. The heights come out divided by five: 100 is
// logged as HEIGHT 20 and 200 as HEIGHT 40.
SmtDoc Fonts() {
  SmtDoc d;
  d.Font(11, 120, 0, "Courier").Font(12, 100, 0x0400, "\x02").NoFont().Font(14, 200, 0x2040, "Roman", 1);
  return d;
}

// Every Body() or Text() call writes its document to TEST.SMT in the fixture's own directory,
// opens it with a new driver and reads it once, so no state passes from one table row to the next.
// Tests that look at the section, the read start or several reads drive ReaderDriver themselves.
class RdSmtTest : public ::testing::Test {
 protected:
  // The calls of one whole reading after the read start (through its character height).
  std::string Body(const SmtDoc& doc) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(doc.WriteFile(dir_.path(), "TEST.SMT"), 1010), VWERR_OK);
    d.Section();
    // Section() has already recorded the section type and the font table; without the clear they
    // would stand in front of the read's own calls.
    d.Rec().Clear();
    EXPECT_TRUE(d.Read());
    // The cut is at the first HEIGHT, the last call of the read start. A HEIGHT sent later by a
    // font change stays in the log, as the font change row of TextAndCodes needs.
    return LogAfter(d.Rec().Log(), "HEIGHT");
  }
  std::string Text(const std::string& text) { return Body(Fonts().Body(text)); }
  ScopedTempDir dir_;
};

TEST_F(RdSmtTest, FontTableAndReadStart) {
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Fonts().Body("a" + Z).WriteFile(dir_.path(), "F.SMT"), 1010), VWERR_OK);
  EXPECT_EQ(d.OpenInfo().charset, VWCHARSET_PC);
  EXPECT_STREQ(d.OpenInfo().name, "SmartWare II");
  d.Section();
  // The empty slot gives no FONT call, and the font named by the single byte 2 is announced as
  // "draft".
  EXPECT_EQ(d.Rec().Joined(" | "), "SECTIONTYPE 0 | STARTFONTTABLE | FONT 11 1 \"Courier\" | FONT 12 1 \"draft\" | FONT 14 1 \"Roman\" | ENDFONTTABLE");
  d.Rec().Clear();
  d.Read();
  // The read start sends each attribute even when it is off, so a read depends on nothing sent
  // before it. FONTID is 0, not slot 0's 11: no font change has selected a slot yet.
  EXPECT_EQ(d.Rec().Joined(" | "),
            "ALIGN 1 | SPACING 3 240 0 0 | MARGINS 720 10800 | INDENTS 0 0 0 | ATTR 3 0 | ATTR 2 0 | ATTR 4 0 | "
            "ATTR 11 0 | ATTR 10 0 | FONTID 0 | HEIGHT 20 | CHAR 97 | BREAK PARA | BREAK EOF");
}

TEST_F(RdSmtTest, TextAndCodes) {
  // Literals are split after a hex escape where a hex digit follows: "\xEE" "d" is two bytes,
  // while "\xEEd" would be read as one overlong escape. In the font change row the second change
  // sends no ATTR 4, because its 0x40 bit keeps the underline that slot 3 switched on. In the note
  // row 0xEE lies in the counted text and comes out as CHAR 238 instead of ending the document.
  const struct {
    const char* name;
    std::string text;
    const char* log;
  } cases[] = {
      {"text, a line end, the end code", "Ab" + Z + "c\xEE" "d", "CHAR 65 | CHAR 98 | BREAK PARA | CHAR 99 | BREAK EOF"},
      {"spaces: hard, plain, counted", " \xE4\xF0\xE5", "SPECIAL 6 1 | CHAR 32 | CHAR 32 | CHARX 32 2 | BREAK EOF"},
      {"skipped and ignored codes", "\xE0\x02xy\xE1\xFC" + std::string(92, 'z') + "\xFD" "q\xFF\x82" "a",
       "CHAR 130 | CHAR 97 | BREAK EOF"},
      {"other low and high bytes pass", "\x01\x7E\xDF", "CHAR 1 | CHAR 126 | CHAR 223 | BREAK EOF"},
      {"hard page outside a formatted line", "a\xEA" "b", "CHAR 97 | SPECIAL 4 1 | BREAK PARA | CHAR 98 | BREAK EOF"},
      {"hard return", "a\xEF" "b", "CHAR 97 | BREAK PARA | CHAR 98 | BREAK EOF"},
      {"optional hyphens", "\xE8\xE9", "SPECIAL 3 2 | SPECIAL 3 2 | BREAK EOF"},
      {"centring code", "\xFB" + S::W(0) + S::W(0) + "\xFB" "a\xFB" + S::W(0) + S::W(0) + "x",
       "ALIGN 3 | CHAR 97 | SPECIAL 1 1 | BREAK EOF"},
      {"font change: slot style and effects, then the attribute bits", S::FontChange(3) + "a" + S::FontChange(1, 0x40),
       "ATTR 3 1 | ATTR 4 1 | ATTR 11 1 | FONTID 14 | HEIGHT 40 | CHAR 97 | ATTR 3 0 | ATTR 2 1 | ATTR 11 0 | FONTID 12 | HEIGHT 20 | BREAK EOF"},
      {"a note ends the paragraph and its text is counted", "a\xF7" + S::W(0) + std::string(1, '\0') + S::W(3) + "\xEE" "b" + Z + "c",
       "CHAR 97 | BREAK PARA | CHAR 238 | CHAR 98 | BREAK PARA | CHAR 99 | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.text), c.log) << c.name;
}

TEST_F(RdSmtTest, PagesHeadersAndFooters) {
  std::string header = "Head %P" + Z;
  // %D and %T become SPECIAL 9 and 10; the unknown %x comes through as its own two characters,
  // sent as CHARX.
  std::string footer = "Foot %D %T %x" + Z;
  const struct {
    const char* name;
    std::string text;
    const char* log;
  } cases[] = {
      {"a page before any text gives no break; its header and footer lines are paragraphs",
       S::Page(header, footer) + "a",
       "CHAR 72 | CHAR 101 | CHAR 97 | CHAR 100 | CHAR 32 | SPECIAL 8 1 | BREAK PARA | CHAR 70 | CHAR 111 | CHAR 111 | "
       "CHAR 116 | CHAR 32 | SPECIAL 9 1 | CHAR 32 | SPECIAL 10 1 | CHAR 32 | CHARX 37 2 | CHARX 120 2 | BREAK PARA | "
       "CHAR 97 | BREAK EOF"},
      // From an empty footer's length on, line ends end no paragraph: the header's last line runs on.
      {"a later page breaks first", "a" + S::Page(header, S::EmptyText()) + "b",
       "CHAR 97 | SPECIAL 4 1 | BREAK PARA | CHAR 72 | CHAR 101 | CHAR 97 | CHAR 100 | CHAR 32 | SPECIAL 8 1 | "
       "CHAR 32 | CHAR 32 | CHAR 32 | CHAR 32 | CHAR 32 | CHAR 32 | CHAR 32 | CHAR 32 | CHAR 32 | CHAR 98 | BREAK EOF"},
      {"an empty header gives no break", "a" + S::Page(S::EmptyText(), S::EmptyText()) + "b",
       "CHAR 97 | CHAR 32 | CHAR 32 | CHAR 32 | CHAR 32 | CHAR 32 | CHAR 32 | CHAR 32 | CHAR 32 | CHAR 32 | "
       "CHAR 32 | CHAR 32 | CHAR 32 | CHAR 32 | CHAR 32 | CHAR 32 | CHAR 32 | CHAR 32 | CHAR 32 | CHAR 98 | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.text), c.log) << c.name;
}

TEST_F(RdSmtTest, HeaderFontFields) {
  // The field is tried in a page header, where % codes are interpreted. Slot numbers in the
  // brackets count from 0 as in a font change, so 3 is Roman.
  const struct {
    const char* name;
    std::string field;
    const char* log;
  } cases[] = {
      {"a slot", "%[3]a", "ATTR 3 1 | ATTR 4 1 | ATTR 11 1 | FONTID 14 | HEIGHT 40 | CHAR 97"},
      {"bold named before the bracket, then the slot", "%[1B]a", "FONTID 12 | CHAR 97"},
      {"bold alone is taken silently", "%[B]a", "CHAR 97"},
      {"a slot past the 32 is ignored", "%[40]a", "CHAR 97"},
      {"no bracket within five bytes: text", "%[abcdefg", "CHAR 37 | CHAR 91 | CHAR 97 | CHAR 98 | CHAR 99 | CHAR 100 | CHAR 101 | CHAR 102 | CHAR 103"},
  };
  for (const auto& c : cases) {
    std::string header = c.field + Z;
    std::string log = Text(S::Page(header, S::EmptyText()));
    // Only the front of the log is compared, since the header's line end and the empty footer's
    // spaces follow. The closing separator makes the last call match whole: CHAR 10 could not pass
    // for CHAR 103.
    std::string want = std::string(c.log) + " | ";
    EXPECT_EQ(log.substr(0, want.size()), want) << c.name << ": " << log;
  }
}

TEST_F(RdSmtTest, RulersAndTabs) {
  std::string ruler = S::Ruler({{1, 1440}, {2, 2880}});
  // Each stop is sent 720 lower than the ruler defines it, the left margin the read start reports:
  // 1440 becomes 720 and 2880 becomes 2160. A stop of type 2 is sent as TAB 4 46.
  EXPECT_EQ(Text(ruler + "a" + S::Tab() + "b" + S::Tab() + Z),
            "STARTTABS | TAB 1 0 0 720 | TAB 4 46 0 2160 | ENDTABS | CHAR 97 | SPECIAL 1 1 | CHAR 98 | SPECIAL 1 1 | BREAK PARA | BREAK EOF");
  // A second ruler, then the first selected again: not sent again, its stops govern the tabs.
  std::string two = ruler + "a" + Z + S::Ruler({{1, 4320}}) + "b" + Z + S::SelectRuler(1) + "c" + S::Tab() + S::Tab() + Z;
  std::string log = Text(two);
  EXPECT_EQ(log.find("SELECT"), std::string::npos);
  EXPECT_TRUE(log.ends_with("STARTTABS | TAB 1 0 0 3600 | ENDTABS | CHAR 98 | BREAK PARA | CHAR 99 | SPECIAL 1 1 | SPECIAL 1 1 | BREAK PARA | BREAK EOF")) << log;
  // Outline levels outside 0 to 7 (a level byte of 0 or 9) keep no tab column and read none.
  for (uint8_t level : {0, 9, 200}) {
    std::string t = ruler + S::Line(0, level) + S::Tab() + "a" + S::Tab() + "\xEF" + S::Tab() + Z;
    EXPECT_NE(Text(t).find("SPECIAL 1 1 | CHAR 97 | SPECIAL 1 1 | SPECIAL 1 1"), std::string::npos) << int(level);
  }
}

TEST_F(RdSmtTest, PageLayout) {
  EXPECT_EQ(Text(S::Layout(288, 1440, 9360, 3, 4) + "a"),
            "MARGINS 1440 9360 | INDENTS 0 0 288 | ALIGN 3 | SPACING 3 480 0 0 | CHAR 97 | BREAK EOF");
  // Inside a formatted line a wider layout pads to its left column with counted spaces.
  EXPECT_EQ(Text(S::Line(1, 1) + S::Layout(0, 432, 9360) + "a"), "CHARX 32 2 | CHARX 32 2 | CHARX 32 2 | CHAR 97 | BREAK EOF");
}

// A chunk that begins inside bold text begins with bold on; one in plain text with every
// attribute off.
TEST_F(RdSmtTest, AReadStartSendsTheAttributesInForce) {
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Fonts().Body(S::FontChange(1) + "a" + Z + "b" + Z).WriteFile(dir_.path(), "B.SMT"), 1010), VWERR_OK);
  d.Section();
  // The break after "a" ends the first read and "b" begins the second. Joining the calls of both
  // lets one search string run across the stop.
  std::vector<std::string> log = StopAndResume(d, 1);
  std::string joined;
  for (const auto& l : log) joined += l + " | ";
  EXPECT_NE(joined.find("BREAK PARA | ALIGN 1 | SPACING 3 240 0 0 | MARGINS 720 10800 | INDENTS 0 0 0 | ATTR 3 0 | ATTR 2 1 | "
                        "ATTR 4 0 | ATTR 11 0 | ATTR 10 0 | FONTID 12 | HEIGHT 20 | CHAR 98"),
            std::string::npos)
      << joined;
}

// Reads stopped at every break, rebuilt from their spots last first on a new handle: rulers
// defined later, rulers past the 40 stored ones and headers across reads.
TEST_F(RdSmtTest, ReadsRebuildFromTheirSpots) {
  std::string body;
  for (int i = 0; i < 60; ++i) {
    // Sixty rulers overrun the 40 stored ones. Selections 1 to 5 stay within the store; number 45,
    // chosen at i = 50 when 51 rulers are defined, does not.
    body += S::Ruler({{1, uint16_t(720 + 144 * (i % 9))}, {2, 4320}}) + "w" + S::Tab() + "x" + Z;
    if (i % 7 == 0) body += S::SelectRuler(uint16_t(1 + i % 5)) + S::Tab() + "y" + Z;
    if (i == 50) body += S::SelectRuler(45) + S::Tab() + "z" + Z;
    if (i % 10 == 0) body += S::Page("H %P" + Z, "F" + Z) + S::FontChange(1) + "t" + Z;
  }
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Fonts().Body(body).WriteFile(dir_.path(), "R.SMT"), 1010), VWERR_OK);
  d.Section();
  size_t passes = 0;
  EXPECT_EQ(ReplayDifference(d, 1, &passes), "");
  // Guards against an empty comparison: a document read in one pass would also show no difference.
  EXPECT_GT(passes, 50u);
}

// A read from a spot in an instance that has not read the document before: the rulers defined
// before the spot are read again, so a selection past the 40 stored ones finds its ruler.
TEST_F(RdSmtTest, AFreshInstanceFindsTheRulersBeforeItsSpot) {
  std::string body;
  for (int i = 0; i < 45; ++i) body += S::Ruler({{1, uint16_t(1440 + 144 * i)}}) + "r" + Z;
  // Rulers are numbered from 1, so 44 is the one built at i = 43, with its stop at 1440 + 144 * 43
  // = 7632, and 3 has its stop at 1728.
  body += S::SelectRuler(44) + "a" + S::Tab() + Z + S::SelectRuler(3) + "b" + S::Tab() + Z;
  std::string path = Fonts().Body(body).WriteFile(dir_.path(), "F.SMT");
  ReaderDriver first(VWGETRTNS);
  ASSERT_EQ(first.Open(path, 1010), VWERR_OK);
  first.Section();
  std::vector<ReaderPass> passes = first.ReadPasses(1);
  ASSERT_GT(passes.size(), 46u);
  // With a stop at each break, passes 0 to 44 are the "r" lines and pass 45 is the line that
  // selects ruler 44.
  for (size_t k : {size_t(45), passes.size() - 2}) {
    // A new driver for each spot, because one that had already replayed a pass would no longer be
    // a fresh instance.
    ReaderDriver fresh(VWGETRTNS);
    ASSERT_EQ(fresh.Open(path, 1010), VWERR_OK);
    fresh.Section();
    ReaderPass again = fresh.Replay(passes[k]);
    // Must stop the test on a mismatch: the loop below indexes both call lists by the length of
    // one.
    ASSERT_EQ(again.calls.size(), passes[k].calls.size()) << k;
    for (size_t i = 0; i < again.calls.size(); ++i) EXPECT_EQ(again.calls[i].text, passes[k].calls[i].text) << k;
  }
}

}  // namespace
