// rdxy through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <chunker.h>

#include "rdxy.h"
#include "passcheck.h"
#include "reader_driver.h"
#include "test_env.h"
#include "xybuilder.h"

namespace {

// Each test gets its own temporary directory and writes its documents there under one name, so it
// works on one document at a time. Body serves the tests that only compare a log; those that look
// at opening or at spots drive a ReaderDriver themselves.
class RdXyTest : public ::testing::Test {
 protected:
  std::string Write(const XyText& t) { return t.WriteFile(dir_.path(), "TEST.XY"); }
  // The calls of one whole reading after the opening state (through the character height).
  std::string Body(const XyText& t, int16_t id = 1033) {
    ReaderDriver d(VWGETRTNS);
    // EXPECT, not ASSERT: gtest's ASSERT macros return without a value, which does not compile in
    // a function returning a string.
    EXPECT_EQ(d.Open(Write(t), id), VWERR_OK);
    d.Section();
    // Drops the record of the section call, so that the log starts with the read.
    d.Rec().Clear();
    EXPECT_TRUE(d.Read());
    // The cut is at the opening's height, so a HEIGHT sent by an SZ command stays in the result.
    return LogAfter(d.Rec().Log(), "HEIGHT");
  }
  ScopedTempDir dir_;
};

// Some rows differ only by id: 0xFF BD gives 189 under 1033 and 155 under 1063, and the extended
// code 0x4241 comes out as 254 and its two bytes, low one first (65, 66), or as nothing. In the
// alignment row JU sends 4 over the centred 3, and NJ brings the 3 back. The guillemet literal is
// split because a hex escape takes all the hex digits after it, so 0xAE followed directly by AB
// would be read as one escape.
TEST_F(RdXyTest, TextAndCodes) {
  const struct {
    const char* name;
    XyText text;
    int16_t id;
    const char* log;
  } cases[] = {
      {"LF ends a paragraph, CR is ignored", XyText().Text("a\r\nb"), 1033, "CHAR 97 | BREAK PARA | CHAR 98 | BREAK EOF"},
      {"tab, soft hyphen, hard hyphen", XyText().Text("\t~\xFA"), 1033, "SPECIAL 1 1 | SPECIAL 3 1 | SPECIAL 7 1 | BREAK EOF"},
      {"nothing after 0x1A", XyText().Text("a").End().Text("b"), 1033, "CHAR 97 | BREAK EOF"},
      {"a close outside a sub-document is dropped", XyText().Text("a").Close(), 1033, "CHAR 97 | BREAK EOF"},
      {"0xFF 41 is A", XyText().Hex("41"), 1033, "CHAR 65 | BREAK EOF"},
      {"0xFF G1 is nothing", XyText().Hex("G1").Hex("FF"), 1033, "BREAK EOF"},
      {"0xFF 20 and 2D", XyText().Hex("20").Hex("2D"), 1033, "SPECIAL 6 1 | SPECIAL 7 1 | BREAK EOF"},
      {"Signature remaps high codes", XyText().Hex("BD").Hex("C6").Hex("C5"), 1063, "CHAR 155 | CHAR 64 | CHAR 197 | BREAK EOF"},
      {"XyWrite does not", XyText().Hex("BD"), 1033, "CHAR 189 | BREAK EOF"},
      {"extended characters", XyText().Extended(0x10).Extended(0x81).Extended(0x200), 1033,
       "CHAR 158 | CHAR 225 | CHAR 64 | BREAK EOF"},
      {"an extended code out of range is text", XyText().Extended(0x4241), 1033, "CHAR 254 | CHAR 65 | CHAR 66 | BREAK EOF"},
      {"which Signature drops", XyText().Extended(0x4241), 1063, "BREAK EOF"},
      {"unknown and lower-case commands are dropped", XyText().Cmd("ZZ12").Cmd("lm5").Cmd("").Text("x"), 1033,
       "CHAR 120 | BREAK EOF"},
      {"nested guillemets are skipped whole", XyText().Cmd("QQ\xAE" "AB\xAF" "C").Text("x"), 1033, "CHAR 120 | BREAK EOF"},
      {"a command left open runs to the end", XyText().Text("a").Open("ZZ more"), 1033, "CHAR 97 | BREAK EOF"},
      {"page, date, time, page number", XyText().Cmd("PG").Cmd("DA").Cmd("TM").Cmd("PN"), 1033,
       "SPECIAL 4 1 | SPECIAL 9 1 | SPECIAL 10 1 | SPECIAL 8 1 | BREAK EOF"},
      {"alignment", XyText().Cmd("FC").Cmd("JU").Cmd("NJ").Cmd("FR"), 1033, "ALIGN 3 | ALIGN 4 | ALIGN 3 | ALIGN 2 | BREAK EOF"},
      {"font", XyText().Cmd("PT7"), 1033, "FONTID 7 | BREAK EOF"},
      {"SN ends a paragraph", XyText().Text("a").Cmd("SN").Text("b"), 1033, "CHAR 97 | BREAK PARA | CHAR 98 | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.text, c.id), c.log) << c.name;
}

// Indents are columns of 144 twips, sent as left, right, first line. After LM10, IP5,0 moves only
// the first line: (10 + 5) * 144 = 2160. IP+1,-2 changes the values in force: first 5 + 1 = 6
// gives 864, other 3 - 2 = 1 gives 144. RM0 counts as column 1 of 78, which leaves 77 * 144 =
// 11088 on the right.
TEST_F(RdXyTest, FormatCommands) {
  const struct {
    const char* name;
    // Line spacing of 5 cm is 283 half points, sent doubled as 566. TS+2,+2 moves the first two
    // stops in force from column 10 to 12 and from 20 to 22 (1728 and 3168); the third has no
    // entry and stays at 30 (4320). The stops keep their kinds.
    XyText text;
    // MD replaces the attribute set, MD+ and MD- change it in place, and the logs hold just the
    // differences.
    const char* log;
  } cases[] = {
      {"LM10 IP5,0", XyText().Cmd("LM10").Cmd("IP5,0"), "INDENTS 1440 0 1440 | INDENTS 1440 0 2160 | BREAK EOF"},
      {"relative indents", XyText().Cmd("IP5,3").Cmd("IP+1,-2"), "INDENTS 432 0 720 | INDENTS 144 0 864 | BREAK EOF"},
      {"RM0 is column 1; the right indent follows the widest", XyText().Cmd("RM0"), "INDENTS 0 11088 0 | BREAK EOF"},
      {"LS2", XyText().Cmd("LS2"), "SPACING 3 480 0 0 | BREAK EOF"},
      {"LS1.5", XyText().Cmd("LS1.5"), "SPACING 3 360 0 0 | BREAK EOF"},
      {"5 cm of line spacing does not wrap", XyText().Cmd("LS5CM"), "SPACING 3 566 0 0 | BREAK EOF"},
      {"AL0 and leading", XyText().Cmd("AL0").Cmd("LL1"), "SPACING 2 240 0 0 | SPACING 2 240 0 240 | BREAK EOF"},
      {"SZ with no number", XyText().Cmd("SZ"), "HEIGHT 24 | BREAK EOF"},
      {"SZ300", XyText().Cmd("SZ300"), "HEIGHT 240 | BREAK EOF"},
      {"SZ in points", XyText().Cmd("SZ12PT"), "HEIGHT 24 | BREAK EOF"},
      {"TS10,20R,30C", XyText().Cmd("TS10,20R,30C"),
       "STARTTABS | TAB 1 46 0 1440 | TAB 2 46 0 2880 | TAB 3 46 0 4320 | ENDTABS | BREAK EOF"},
      {"then TS+2,+2", XyText().Cmd("TS10,20R,30C").Cmd("TS+2,+2"),
       "STARTTABS | TAB 1 46 0 1440 | TAB 2 46 0 2880 | TAB 3 46 0 4320 | ENDTABS | "
       "STARTTABS | TAB 1 46 0 1728 | TAB 2 46 0 3168 | TAB 3 46 0 4320 | ENDTABS | BREAK EOF"},
      {"TS with nothing", XyText().Cmd("TS"), "STARTTABS | ENDTABS | BREAK EOF"},
      {"a space in a list ends it", XyText().Cmd("TS10, 20"), "STARTTABS | TAB 1 46 0 1440 | ENDTABS | BREAK EOF"},
      {"MDBO text MDNM", XyText().Cmd("MDBO").Text("t").Cmd("MDNM"), "ATTR 2 1 | CHAR 116 | ATTR 2 0 | BREAK EOF"},
      {"MD+IT inside bold", XyText().Cmd("MDBO").Cmd("MD+IT").Cmd("MD-BO"), "ATTR 2 1 | ATTR 3 1 | ATTR 2 0 | BREAK EOF"},
      {"MDBU: off before on", XyText().Cmd("MDIT").Cmd("MDBU"), "ATTR 3 1 | ATTR 3 0 | ATTR 2 1 | ATTR 4 1 | BREAK EOF"},
      {"word underline switches over", XyText().Cmd("MDUL").Cmd("UL2").Cmd("MDNM"),
       "ATTR 4 1 | ATTR 4 0 | ATTR 13 1 | ATTR 13 0 | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.text), c.log) << c.name;
  // Checks just the end of the list: the last stop is at 24192 / 144 = column 168.
  std::string tr = Body(XyText().Cmd("TC").Cmd("TR"));
  EXPECT_NE(tr.find("TAB 1 46 0 24192 | ENDTABS"), std::string::npos) << tr;
}

// SUBDOC carries the kind, then the pages: RHA gives 1 3, RFO 2 2, RHE 1 1. In the last case
// nothing comes between SUBDOCEND and ATTR 3 1: going back to the text's format makes no calls of
// its own.
TEST_F(RdXyTest, SubDocuments) {
  // Date, page number and time take their own close: the header goes on to its own.
  EXPECT_EQ(Body(XyText().Open("RHA h").Cmd("DA").Text("t").Cmd("TM").Close().Text("b")),
            "BREAK SUBDOCSTART | SUBDOC 1 3 | CHAR 32 | CHAR 104 | SPECIAL 9 1 | CHAR 116 | SPECIAL 10 1 | "
            "BREAK SUBDOCEND | CHAR 98 | BREAK EOF");
  // The space after FN is swallowed, while the one after RHA above is sent as CHAR 32.
  EXPECT_EQ(Body(XyText().Open("RFO").Text("f").Close().Open("FN ").Text("n").Close()),
            "BREAK SUBDOCSTART | SUBDOC 2 2 | CHAR 102 | BREAK SUBDOCEND | BREAK SUBDOCSTART | SUBDOC 3 1 | CHAR 110 | "
            "BREAK SUBDOCEND | BREAK EOF");
  // The format a sub-document changes is the text's again after it.
  EXPECT_EQ(Body(XyText().Open("RHE").Cmd("MDBO").Cmd("LM5").Close().Cmd("MD+IT")),
            "BREAK SUBDOCSTART | SUBDOC 1 1 | ATTR 2 1 | INDENTS 720 0 720 | BREAK SUBDOCEND | ATTR 3 1 | BREAK EOF");
}

// CO does not switch formats at once. The paragraph break comes first, with bold and the 4-column
// margin (4 * 144 = 576) still in force, and the saved format follows before the c. Stopping at
// that break leaves the restore pending in the spot.
TEST_F(RdXyTest, ASavedFormatAppliesAfterTheParagraphEvenAcrossAChunk) {
  XyText t;
  t.Cmd("CT").Text("a").Cmd("MDBO").Cmd("LM4").Text("b").Cmd("CO").Text("c");
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(t), 1033), VWERR_OK);
  d.Rec().StopAtBreak(2);
  ASSERT_TRUE(d.Read());
  EXPECT_EQ(d.Rec().Log().back(), "BREAK PARA");
  // Taken before the second read moves the position on; that read's log is what the rebuilt chunk
  // has to match.
  std::vector<uint8_t> spot = d.SaveSpot();
  d.Rec().Clear();
  ASSERT_TRUE(d.Read());
  std::string next = d.Rec().Joined(" | ");
  ASSERT_TRUE(d.Reopen());
  d.RestoreSpot(spot);
  d.Rec().Clear();
  ASSERT_TRUE(d.Read());
  EXPECT_EQ(d.Rec().Joined(" | "), next);
  // The chunk opens bold and indented, then the saved format comes back.
  EXPECT_NE(next.find("INDENTS 576 0 576 | STARTTABS"), std::string::npos) << next;
  EXPECT_NE(next.find("ATTR 2 1 | INDENTS 0 0 0 | ATTR 2 0 | CHAR 99 | BREAK EOF"), std::string::npos) << next;
}

// The cycles of 10, 7, 5 and 8 paragraphs drift against each other, so tab lists, saved formats
// and sub-documents meet in changing combinations; at 0 they all start together. TS+1,+1,+1 turns
// 8, 16, 24 into 9, 17, 25, which a spot can only give back by carrying the table. The newlines
// inside the header and footnote put breaks within sub-documents.
TEST_F(RdXyTest, EveryPassRebuildsTheSameFromItsSpot) {
  XyText t;
  for (int i = 0; i < 80; ++i) {
    if (i % 10 == 0) t.Cmd("TS8,16D,24R");
    if (i % 10 == 3) t.Cmd("TS+1,+1,+1");
    if (i % 7 == 0) t.Cmd("CT").Cmd("MDBO").Cmd("LM3");
    if (i % 7 == 3) t.Cmd("CO");
    if (i % 5 == 0) t.Open("RHA head").Cmd("MDIT").Text("x\ny\n").Close();
    if (i % 8 == 0) t.Open("FN").Text("note\nline").Close();
    t.Text("words ").Text(std::to_string(i)).Para();
  }
  // A new driver for each value, so no state passes from one run to the next.
  for (size_t every : {1u, 2u, 3u}) {
    ReaderDriver d(VWGETRTNS);
    ASSERT_EQ(d.Open(Write(t), 1033), VWERR_OK);
    ExpectPassesRebuild(d, every);
  }
}

// One inch is 1440 twips, or 10 columns; 5 cm is 5 / 2.54 * 144 = 283.46 half points, giving 283.
// The f member is hundredths, so 12 and 50 is 12.5 points, or 25. QQ names no unit, so its 7 stays
// as it is.
TEST_F(RdXyTest, UnitConversions) {
  const struct {
    const char* unit;
    int32_t n, f;
    XyTarget target;
    int32_t value;
  } cases[] = {{"IN", 1, 0, XY_COLUMNS, 10}, {"CM", 5, 0, XY_HALFPOINTS, 283}, {"CM", 100, 0, XY_HALFPOINTS, 5669},
               {"PT", 12, 50, XY_HALFPOINTS, 25}, {"QQ", 7, 0, XY_COLUMNS, 7}, {"", 2, 50, XY_HALFPOINTS, 2}};
  for (const auto& c : cases) {
    XYVALUE v{c.n, c.f, {}};
    std::snprintf(v.unit, sizeof v.unit, "%s", c.unit);
    // With multiplier 0 a value without a unit is n alone: 2.50 gives 2.
    EXPECT_EQ(XyConvert(v, c.target, 0), c.value) << c.unit << " " << c.n;
  }
}

TEST_F(RdXyTest, OpenNamesBothIds) {
  for (int16_t id : {int16_t(1033), int16_t(1063)}) {
    ReaderDriver d(VWGETRTNS);
    // Opening succeeds with either id although the text starts like a PNG image.
    ASSERT_EQ(d.Open(Write(XyText().Text("\x89PNG")), id), VWERR_OK);
    EXPECT_STREQ(d.OpenInfo().name, "XyWrite / Nota Bene");
    EXPECT_EQ(d.OpenInfo().kind, VWKIND_WP);
    EXPECT_EQ(d.InfoWord(VWINFO_IDCOUNT), 2);
    d.Section();
    EXPECT_EQ(d.Rec().Joined(), "SECTIONTYPE 0");
  }
}

}  // namespace
