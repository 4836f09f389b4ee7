// rdws through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <chunker.h>
#include <fileid.h>

#include "rdws.h"
#include "passcheck.h"
#include "reader_driver.h"
#include "test_env.h"
#include "wsbuilder.h"

namespace {

class RdWsTest : public ::testing::Test {
 protected:
  std::string Write(const WsText& t) { return t.WriteFile(dir_.path(), "TEST.WS"); }
  // The calls of one whole reading after the opening state every read sends (through the
  // character height).
  std::string Body(const WsText& t, int16_t id = FIID_WORDSTAR4) {
    // Write runs while Open's arguments are evaluated, so TEST.WS is replaced before the new
    // driver opens it. The calls made by Section are cleared, and LogAfter cuts at the first
    // HEIGHT: the font rows expect a later HEIGHT to stay in the result.
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(Write(t), id), VWERR_OK);
    d.Section();
    d.Rec().Clear();
    EXPECT_TRUE(d.Read());
    return LogAfter(d.Rec().Log(), "HEIGHT");
  }
  ScopedTempDir dir_;
};

// The rows fix what is dropped as well as what is sent. 0xE3 loses bit 7 and arrives as 0x63, CHAR
// 99, while the byte after 0x1B keeps it, so 0xE9 arrives as CHAR 233. Even an attribute toggle
// ahead of a dot makes the dot text.
TEST_F(RdWsTest, CodesAndLineEnds) {
  const struct {
    const char* name;
    WsText text;
    const char* log;
  } cases[] = {
      {"0x0D 0x0A ends the paragraph", WsText().Text("a").Hard().Text("b").End(),
       "CHAR 97 | BREAK PARA | CHAR 98 | BREAK EOF"},
      {"0x8D 0x0A joins the next line", WsText().Text("a").Soft().Text("b").Hard().End(),
       "CHAR 97 | CHAR 98 | BREAK PARA | BREAK EOF"},
      {"bit 7 on a word's last letter is cleared", WsText().Text("ab\xe3").End(), "CHAR 97 | CHAR 98 | CHAR 99 | BREAK EOF"},
      {"attribute toggles", WsText().Bold().Text("b").Bold().Underline().Italic().Superscript().Subscript().End(),
       "ATTR 2 1 | CHAR 98 | ATTR 2 0 | ATTR 4 1 | ATTR 3 1 | ATTR 11 1 | ATTR 10 1 | BREAK EOF"},
      {"tab, fixed space, soft hyphen", WsText().Tab().Byte(0x0F).Byte(0x1E).End(),
       "SPECIAL 1 1 | CHAR 32 | SPECIAL 3 1 | BREAK EOF"},
      {"0x1B sends its first byte unchanged, not 0xFF", WsText().Byte(0x1B).Byte(0xE9).Byte(0).Byte(0x1B).Byte(0xFF).Byte(1).End(),
       "CHAR 233 | BREAK EOF"},
      {"control bytes are dropped", WsText().Byte(0x01).Byte(0x81).Byte(0x06).Text("x").End(), "CHAR 120 | BREAK EOF"},
      {"0x0D 0x8A is a page break", WsText().Text("a").Byte(0x0D).Byte(0x8A).Text("b").End(),
       "CHAR 97 | SPECIAL 4 0 | BREAK PARA | CHAR 98 | BREAK EOF"},
      {"nothing after 0x1A is read", WsText().Text("a").End().Text("b"), "CHAR 97 | BREAK EOF"},
      {"input without 0x1A ends with the end break", WsText().Text("a").Hard().Text("b"),
       "CHAR 97 | BREAK PARA | CHAR 98 | BREAK EOF"},
      {"an empty file", WsText(), "BREAK EOF"},
      {"a dot command line is not shown", WsText().Dot("PA").Text("x").End(), "CHAR 120 | BREAK EOF"},
      {"a dot after text is text", WsText().Text("a.PA").End(), "CHAR 97 | CHAR 46 | CHAR 80 | CHAR 65 | BREAK EOF"},
      {"a dot after an attribute toggle is text", WsText().Bold().Text(".").End(), "ATTR 2 1 | CHAR 46 | BREAK EOF"},
      {"a truncated record", WsText().Text("a").Byte(0x1D).Byte(0x40), "CHAR 97 | BREAK EOF"},
      {"a skipped record", WsText().Text("a").Record(7, "zzzz").Text("b").End(), "CHAR 97 | CHAR 98 | BREAK EOF"},
      {"font record, height in tenths", WsText().Font(180, 235, 3, 0x80).End(), "FONTID 3 | HEIGHT 23 | BREAK EOF"},
      {"font record, height in fifteenths", WsText().Font(180, 235, 4, 0).End(), "FONTID 4 | HEIGHT 24 | BREAK EOF"},
      {"centring mark, then left at the next paragraph", WsText().Mark('!', 1).Text("c").Hard().Text("d").End(),
       "ALIGN 3 | CHAR 99 | BREAK PARA | ALIGN 1 | CHAR 100 | BREAK EOF"},
      {"a tab mark", WsText().Text("a").Mark('x', 3).Text("b").End(), "CHAR 97 | SPECIAL 1 1 | CHAR 98 | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.text), c.log) << c.name;
}

// INDENTS lists left, right and first line in twips, 144 to a column, with the first line measured
// from the margin and not from the left indent. Two soft spaces on both lines give 2 * 144 = 288
// for left and first line. Lines wrapped at 60 of 65 columns leave 5 columns, 720 twips, on the
// right.
TEST_F(RdWsTest, IndentsFromSoftSpacesAndWrappedLines) {
  std::string sixty(60, 'w');
  const struct {
    const char* name;
    WsText text;
    const char* indents;  // the indent call before the paragraph's break, or "" for none
  } cases[] = {
      {"two soft spaces on every line: left 288",
       WsText().SoftSpaces(2).Text("one").Soft().SoftSpaces(2).Text("two").Hard().End(), "INDENTS 288 0 288"},
      {"four on the first line only: first line 576, left 0",
       WsText().SoftSpaces(4).Text("one").Soft().Text("two").Hard().End(), "INDENTS 0 0 576"},
      {"indent marks count like soft spaces", WsText().Mark(0xA0, 3).Text("x").Hard().End(), "INDENTS 432 0 432"},
      {"lines wrapped at 60 columns after a ruler to 65: right 720",
       WsText().Dot("RR" + std::string(61, '-') + "R").Hard().Text(sixty).Soft().Text(sixty).Soft().Text("end").Hard().End(),
       "INDENTS 0 720 0"},
      {"plain paragraphs send no indents", WsText().Text("x").Hard().Text("y").Hard().End(), ""},
  };
  // Body has already cut off the opening state with its own INDENTS call, so the first one found
  // here was caused by the text.
  for (const auto& c : cases) {
    std::string log = Body(c.text);
    size_t at = log.find("INDENTS");
    std::string got = at == std::string::npos ? "" : log.substr(at, log.find(" |", at) - at);
    EXPECT_EQ(got, c.indents) << c.name << ": " << log;
  }
}

// Stops are written 1 up and sent in twips: "10" is column 9, 9 * 144 = 1296. In a ruler line the
// place counts from the command's first letter: the "!" of "RR-!" is the fourth character, 4 * 144
// = 576. A decimal stop is sent as kind 4 with 46, the code of '.', a left stop as kind 1 with 0.
TEST_F(RdWsTest, DotCommands) {
  const struct {
    const char* name;
    WsText text;
    const char* log;
  } cases[] = {
      {"line height 8: kind 3, 240 twips", WsText().Dot("LH 8").End(), "SPACING 3 240 0 0 | BREAK EOF"},
      {"line height a: kind 2, 240 times the spacing", WsText().Dot("LS 2").Dot("LH a").End(),
       "SPACING 3 480 0 0 | SPACING 2 480 0 0 | BREAK EOF"},
      {"decimal and left stops", WsText().Dot("TB #10,20").End(),
       "STARTTABS | TAB 4 46 0 1296 | TAB 1 0 0 2736 | ENDTABS | BREAK EOF"},
      {"stops are sorted and not doubled", WsText().Dot("TB 20 10 20").End(),
       "STARTTABS | TAB 1 0 0 1296 | TAB 1 0 0 2736 | ENDTABS | BREAK EOF"},
      {"a ruler line", WsText().Dot("RR-!--#--R").End(),
       "STARTTABS | TAB 1 0 0 576 | TAB 4 46 0 1008 | ENDTABS | BREAK EOF"},
      {"a numbered ruler with a version record",
       WsText().Version('U').Dot("RR 1").End(),
       "STARTTABS | TAB 1 0 0 1440 | TAB 1 0 0 2160 | TAB 1 0 0 2880 | TAB 1 0 0 3600 | TAB 1 0 0 4320 | "
       "TAB 1 0 0 5040 | TAB 1 0 0 5760 | TAB 1 0 0 6480 | TAB 1 0 0 7200 | TAB 1 0 0 7920 | ENDTABS | BREAK EOF"},
      {"a ruler under another code", WsText().Dot("L---!---R").End(),
       "STARTTABS | TAB 1 0 0 720 | ENDTABS | BREAK EOF"},
      {"two R letters make no ruler", WsText().Dot("L--!-R-R").End(), "BREAK EOF"},
      {"attributes stay off on a dot line and come back after it",
       WsText().Bold().Text("a").Hard().Dot("PA").Text("b").End(), "ATTR 2 1 | CHAR 97 | BREAK PARA | CHAR 98 | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.text), c.log) << c.name;
}

// Plain tab numbers count from 1 and come back in hundredths of a column, so "10" gives 900, and
// "0" is held at 0 instead of going below it. "2*3+4" makes 10 and so 900; "10/0" gives 900 too,
// as a division by zero leaves the 10. "1.234" keeps two decimals: 123 - 100 = 23.
TEST_F(RdWsTest, Measurements) {
  const struct {
    const char* text;
    WsMeasureForm form;
    uint8_t version;
    int32_t value;
  } cases[] = {
      {"8", WsMeasureForm::LineHeight, 0, 240},        {"1,5", WsMeasureForm::LineHeight, 0, 4500},
      {"0.5\"", WsMeasureForm::LineHeight, 0, 750},    {"12p", WsMeasureForm::LineHeight, 3, 240},
      {"1c", WsMeasureForm::LineHeight, 3, 570},       {"10", WsMeasureForm::Tab, 0, 900},
      {"1\"", WsMeasureForm::Tab, 0, 1000},            {"1i", WsMeasureForm::Tab, 3, 1000},
      {"1i", WsMeasureForm::Tab, 2, 0},                {"2.5c", WsMeasureForm::Tab, 3, 1000},
      {"3p", WsMeasureForm::Tab, 3, 0},                {"0", WsMeasureForm::Tab, 0, 0},
      {"2*3+4", WsMeasureForm::Tab, 0, 900},           {"10/0", WsMeasureForm::Tab, 0, 900},
      {"  +-7", WsMeasureForm::Tab, 0, 600},           {"1.234", WsMeasureForm::Tab, 0, 23},
      {"99999999999", WsMeasureForm::LineHeight, 0, 1000000000},
  };
  for (const auto& c : cases) {
    // WsMeasure reads 16-bit units up to a 0. The range copied here stops short of the literal's
    // own terminator, so one is added.
    std::vector<uint16_t> args(c.text, c.text + std::char_traits<char>::length(c.text));
    args.push_back(0);
    int at = 0;
    EXPECT_EQ(WsMeasure(args.data(), &at, c.form, c.version), c.value) << c.text;
  }
}

// A note has attributes of its own. Bold is on in the main text when the note opens, yet the
// toggle in the note sends ATTR 2 1, so the note began with bold off. The "b" after SUBDOCEND
// needs no ATTR call, because the main text's bold was kept.
TEST_F(RdWsTest, NotesAreSubDocuments) {
  WsText body;
  body.Bold().Text("n").Hard().Text("m");
  EXPECT_EQ(Body(WsText().Bold().Text("a").Note(3, body).Text("b").Hard().End()),
            "ATTR 2 1 | CHAR 97 | BREAK SUBDOCSTART | SUBDOC 3 1 | BREAK PARA | ATTR 2 1 | CHAR 110 | BREAK PARA | "
            "CHAR 109 | BREAK SUBDOCEND | CHAR 98 | BREAK PARA | BREAK EOF");
  EXPECT_EQ(Body(WsText().Note(6, WsText().Text("x")).End()),
            "BREAK SUBDOCSTART | SUBDOC 4 4 | BREAK PARA | CHAR 120 | BREAK SUBDOCEND | BREAK EOF");
  // A note the input cuts short is still closed before the end.
  WsText cut = WsText().Note(4, WsText().Text("xyz"));
  // Four bytes off the end take the "z" and the three bytes after it, so the input ends while the
  // note is still open.
  std::string bytes = cut.String().substr(0, cut.Size() - 4);
  EXPECT_EQ(Body(WsText().Text(bytes)),
            "BREAK SUBDOCSTART | SUBDOC 3 1 | BREAK PARA | CHAR 120 | CHAR 121 | BREAK SUBDOCEND | BREAK EOF");
}

// The line has 9 + 2 * 90 + 3 * 601 = 1992 digits and 700 commas, over twice the 1024 arguments
// kept. The surplus must still be consumed, or the remaining numbers would turn up in the plain
// text ahead of "after".
TEST_F(RdWsTest, DotLinesLongerThanTheArgumentBufferAreReadToTheirEnd) {
  std::string stops;
  for (int i = 1; i <= 700; ++i) stops += std::to_string(i) + ",";
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(WsText().Dot("TB " + stops).Text("after").End()), FIID_WORDSTAR4), VWERR_OK);
  ASSERT_TRUE(d.Read());
  std::vector<std::string> log = d.Rec().Log();
  size_t tabs = 0;
  // rfind at position 0 is a prefix test, so STARTTABS and ENDTABS are not counted.
  for (const auto& line : log) tabs += line.rfind("TAB ", 0) == 0;
  // 12 opening stops, then the 99 the table holds.
  EXPECT_EQ(tabs, 12u + 99u);
  EXPECT_EQ(d.Rec().PlainText(), "after");
  EXPECT_TRUE(d.Rec().SawEnd());
}

// The first read stops at the break after "one", and the second must send again what was set
// before it without reading the dot lines twice. TB 30 gives 29 * 144 = 4176 and the page is 65 *
// 144 = 9360 wide. The three soft spaces lead to INDENTS 432 only just before the break, since the
// indents depend on all the paragraph's lines.
TEST_F(RdWsTest, AChunkStartsWithTheStateInForceAtItsSpot) {
  WsText t;
  t.Dot("TB 30").Dot("LH 10").Bold().Text("one").Hard().SoftSpaces(3).Text("two").Hard().Text("three").End();
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(t), FIID_WORDSTAR4), VWERR_OK);
  d.Rec().StopAtBreak(1);
  ASSERT_TRUE(d.Read());
  d.Rec().Clear();
  d.Rec().StopAtBreak(1);
  ASSERT_TRUE(d.Read());
  EXPECT_EQ(d.Rec().Joined(" | "),
            "ATTR 2 1 | ATTR 3 0 | ATTR 4 0 | ATTR 11 0 | ATTR 10 0 | STARTTABS | TAB 1 0 0 4176 | ENDTABS | "
            "MARGINS 0 9360 | INDENTS 0 0 0 | ALIGN 1 | SPACING 3 300 0 0 | FONTID 5 | HEIGHT 24 | "
            "CHAR 116 | CHAR 119 | CHAR 111 | INDENTS 432 0 432 | BREAK PARA");
}

// Bold is toggled once a round, so it stays on across paragraph ends and every second round starts
// with it on. The rounds with a note use each kind from 3 to 6: i = 0, 5, 10 and 15 give 3, 4, 5
// and 6.
TEST_F(RdWsTest, EveryPassRebuildsTheSameFromItsSpot) {
  WsText t;
  t.Version('`');
  for (int i = 0; i < 60; ++i) {
    WsText body;
    body.Italic().Text("note").Hard().Text("tail").Italic();
    t.Bold().Text("p").SoftSpaces(i % 3).Text(std::to_string(i)).Soft().Text("x").Hard();
    if (i % 7 == 0) t.Dot("RR--!---#--R");
    if (i % 5 == 0) t.Text("ref").Note(uint8_t(3 + i % 4), body).Hard();
    if (i % 6 == 0) t.Mark('!', 1).Text("centred").Hard();
  }
  for (size_t every : {1u, 2u, 3u}) {
    ReaderDriver fresh(VWGETRTNS);
    ASSERT_EQ(fresh.Open(Write(t), FIID_WORDSTAR7), VWERR_OK);
    ExpectPassesRebuild(fresh, every);
  }
}

// The name follows from the id: the file's bytes are the same for each row and do not look like
// WordStar text, yet Open must succeed.
TEST_F(RdWsTest, OpenNamesTheVersion) {
  const struct {
    int16_t id;
    const char* name;
  } cases[] = {{1003, "WordStar 4 and Below"}, {1002, "WordStar 5"}, {1050, "WordStar 6"}, {1067, "WordStar 7"},
               {1026, "WordStar 7"}};
  for (const auto& c : cases) {
    ReaderDriver d(VWGETRTNS);
    ASSERT_EQ(d.Open(Write(WsText().Text("\x89PNG")), c.id), VWERR_OK);
    EXPECT_STREQ(d.OpenInfo().name, c.name);
    EXPECT_EQ(d.OpenInfo().kind, VWKIND_WP);
    EXPECT_EQ(d.OpenInfo().charset, VWCHARSET_PC);
    EXPECT_EQ(d.InfoWord(VWINFO_SAVESIZE), RDWS_SAVESIZE);
    EXPECT_EQ(d.InfoWord(VWINFO_STATICSIZE), RDWS_STATICSIZE);
    d.Section();
    EXPECT_EQ(d.Rec().Joined(), "SECTIONTYPE 0");
  }
}

}  // namespace
