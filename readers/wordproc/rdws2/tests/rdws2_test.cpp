// rdws2 through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <chunker.h>
#include <fileid.h>

#include "rdws2.h"
#include "passcheck.h"
#include "reader_driver.h"
#include "test_env.h"
#include "ws2builder.h"

namespace {

// Compares the calls the reader makes with expected text. Each case builds a document with
// Ws2Text, and the fixture writes it to a temporary directory, opens it through a ReaderDriver on
// VWGETRTNS and returns what one read logged. The seek tests work on passes instead: they read the
// document in pieces, replay the pieces from their spots and expect the same calls again.
// Positions in the logs are twips at 144 to a column, so column 50 appears as 7200.
class RdWs2Test : public ::testing::Test {
 protected:
  std::string Write(const Ws2Text& t) { return t.WriteFile(dir_.path(), "TEST.WS2"); }
  // The calls of one whole reading after the opening state (through the character height).
  std::string Body(const Ws2Text& t) {
    // The section's calls are cleared before the read, and LogAfter drops the formatting that
    // opens the read, up to HEIGHT. What remains is caused by the codes and text of the case
    // itself.
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(Write(t), FIID_WORDSTAR2000), VWERR_OK);
    d.Section();
    d.Rec().Clear();
    EXPECT_TRUE(d.Read());
    return LogAfter(d.Rec().Log(), "HEIGHT");
  }
  ScopedTempDir dir_;
};

TEST_F(RdWs2Test, TextLineEndsAndCodes) {
  // A document starts in header mode, where CR and LF break nothing, so the cases about paragraph
  // ends call Body() first. Each log closes with BREAK EOF because a single read runs to the end
  // of the file.
  const struct {
    const char* name;
    Ws2Text text;
    const char* log;
  } cases[] = {
      {"line ends before code 118 break nothing", Ws2Text().Text("a\r\nb\n").Body().Text("c"),
       "CHAR 97 | CHAR 98 | CHAR 99 | BREAK EOF"},
      {"after it CR LF is one paragraph end", Ws2Text().Body().Text("a\r\nb"), "CHAR 97 | BREAK PARA | CHAR 98 | BREAK EOF"},
      {"LF and CR alone each end one", Ws2Text().Body().Text("a\nb\rc"),
       "CHAR 97 | BREAK PARA | CHAR 98 | BREAK PARA | CHAR 99 | BREAK EOF"},
      {"two CR LF are two", Ws2Text().Body().Text("\r\n\r\n"), "BREAK PARA | BREAK PARA | BREAK EOF"},
      {"code 17 ends a paragraph in header mode too", Ws2Text().Text("a").Code(17).Text("b"),
       "CHAR 97 | BREAK PARA | CHAR 98 | BREAK EOF"},
      {"a soft line end is no break", Ws2Text().Body().Text("a").Soft().Text("b"), "CHAR 97 | CHAR 98 | BREAK EOF"},
      {"toggles", Ws2Text().Bold().Italic().Underline().Code(8).Code(9).Bold(),
       "ATTR 2 1 | ATTR 3 1 | ATTR 4 1 | ATTR 10 1 | ATTR 11 1 | ATTR 2 0 | BREAK EOF"},
      {"word underline mode", Ws2Text().Code(102, "0").Underline().Text("u").Underline(),
       "ATTR 13 1 | CHAR 117 | ATTR 13 0 | BREAK EOF"},
      {"tab, hard space, soft hyphen, page number, page break",
       Ws2Text().Text("\t").Code(16).Code(30).Code(74).Code(71).Code(73, "255"),
       "SPECIAL 1 1 | SPECIAL 6 1 | SPECIAL 3 2 | SPECIAL 8 2 | SPECIAL 4 1 | SPECIAL 4 1 | BREAK EOF"},
      {"code 2 is a space; code bytes are never text", Ws2Text().Code(2, "x").Code(200, "zz"), "CHAR 32 | BREAK EOF"},
      {"code 1 ends the document", Ws2Text().Text("a").Code(1).Text("b"), "CHAR 97 | BREAK EOF"},
      {"a code without its close runs to the end", Ws2Text().Text("a").Byte(0x7F).Byte(5).Text("bc"),
       "CHAR 97 | ATTR 2 1 | BREAK EOF"},
      {"font and spacing", Ws2Text().Code(28, "xx12").Code(105, "xx2"), "FONTID 12 | SPACING 3 720 0 0 | BREAK EOF"},
      {"centred, then left at the next paragraph", Ws2Text().Body().Code(19).Text("c\r\nd"),
       "ALIGN 3 | CHAR 99 | BREAK PARA | ALIGN 1 | CHAR 100 | BREAK EOF"},
      {"justified stays", Ws2Text().Body().Code(98, "x1").Text("j\r\nk"),
       "ALIGN 4 | CHAR 106 | BREAK PARA | CHAR 107 | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.text), c.log) << c.name;
}

TEST_F(RdWs2Test, IndentsCountStops) {
  // Twenty indents run past the last default stop. The result must hold at 8640 twips, column 60,
  // however many more codes follow.
  Ws2Text many;
  many.Body();
  for (int i = 0; i < 20; ++i) many.Code(20);
  // INDENTS carries left, right and first line. Code 40 moves the left to 720 and keeps the first
  // line at 0, code 41 does the reverse, and code 21 also takes 576 twips, four columns, off the
  // right.
  const struct {
    const char* name;
    Ws2Text text;
    const char* last;  // the last indent call
  } cases[] = {
      {"one stop in at a paragraph start", Ws2Text().Body().Code(20).Text("x"), "INDENTS 720 0 720"},
      {"more indents than stops stay at the last", many, "INDENTS 8640 0 8640"},
      {"hanging: the first line stays", Ws2Text().Body().Code(40).Text("x"), "INDENTS 720 0 0"},
      {"first line only", Ws2Text().Body().Code(41).Text("x"), "INDENTS 0 0 720"},
      {"both sides", Ws2Text().Body().Code(21).Text("x"), "INDENTS 720 576 720"},
      {"back at level 0 stays at 0", Ws2Text().Body().Code(22).Code(20).Text("x"), "INDENTS 720 0 720"},
      {"indents off", Ws2Text().Body().Code(20).Code(20).Code(23).Text("x"), "INDENTS 0 0 0"},
      {"stops of a ruler", Ws2Text().Body().Ruler(2, 50, {{1, 8}, {2, 16}, {1, 70}}).Code(20).Code(20),
       "INDENTS 2304 0 2304"},
  };
  for (const auto& c : cases) {
    // A case may log several indent calls, and the last one holds the combined result. The end is
    // searched from that call onwards, so the text is cut just before the next separator.
    std::string log = Body(c.text);
    size_t at = log.rfind("INDENTS");
    std::string got = at == std::string::npos ? "" : log.substr(at, log.find(" |", at) - at);
    EXPECT_EQ(got, c.last) << c.name << ": " << log;
  }
}

TEST_F(RdWs2Test, RulersAndColumns) {
  // The stop at column 70 lies beyond the right margin of 50 and the one at column 1 lies before
  // the left margin of 2, so neither is put. Columns 8 and 16 come out as 1152 and 2304, the
  // second as a decimal stop with 46, the full stop, as its alignment character.
  EXPECT_EQ(Body(Ws2Text().Body().Ruler(2, 50, {{1, 8}, {2, 16}, {1, 70}, {1, 1}})),
            "MARGINS 288 7200 | STARTTABS | TAB 1 0 0 1152 | TAB 4 46 0 2304 | ENDTABS | INDENTS 0 0 0 | BREAK EOF");
  // Two columns with a gutter of 4: each (64 - 4) / 2 = 30 columns wide.
  EXPECT_EQ(Body(Ws2Text().Body().Code(96, "2004004").Code(90, "x2").Text("a")),
            "BREAK PARA | MARGINS 0 4320 | CHAR 97 | BREAK EOF");
}

// The same code opens and closes a sub-document. A header starts without the text's bold and turns
// its own italic off before SUBDOCEND. For notes the second number of SUBDOC counts up, here 1 and
// then 2.
TEST_F(RdWs2Test, SubDocuments) {
  EXPECT_EQ(Body(Ws2Text().Body().Bold().Code(64).Italic().Text("h").Code(64).Text("b")),
            "ATTR 2 1 | BREAK SUBDOCSTART | SUBDOC 1 1 | ATTR 3 1 | CHAR 104 | ATTR 3 0 | BREAK SUBDOCEND | CHAR 98 | "
            "BREAK EOF");
  EXPECT_EQ(Body(Ws2Text().Body().Code(68).Code(68)), "BREAK SUBDOCSTART | SUBDOC 2 2 | BREAK SUBDOCEND | BREAK EOF");
  // A note's attributes are carried to the next note; the text's come back between them.
  EXPECT_EQ(Body(Ws2Text().Body().Code(26).Bold().Code(26).Text("t").Code(26).Text("n").Code(26)),
            "BREAK SUBDOCSTART | SUBDOC 3 1 | ATTR 2 1 | BREAK SUBDOCEND | CHAR 116 | BREAK SUBDOCSTART | SUBDOC 3 2 | "
            "CHAR 110 | BREAK SUBDOCEND | BREAK EOF");
  EXPECT_EQ(Body(Ws2Text().Body().Code(70).Text("x").Code(70)),
            "BREAK SUBDOCSTART | SUBDOC 4 4 | CHAR 120 | BREAK SUBDOCEND | BREAK EOF");
}

// A chunk before the first ruler, rebuilt after a later ruler was read, gets the page's own
// margins and stops back.
TEST_F(RdWs2Test, ASeekBeforeAnyRulerRestoresTheDefaultMargins) {
  Ws2Text t;
  t.Body().Text("first").Hard().Text("second").Hard().Ruler(10, 40, {{1, 20}}).Text("third").Hard();
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(t), FIID_WORDSTAR2000), VWERR_OK);
  std::vector<ReaderPass> passes = d.ReadPasses(1);
  // The test needs a pass that starts after the first text and before the ruler, and it indexes
  // passes[1] below.
  ASSERT_GE(passes.size(), 3u);
  ASSERT_TRUE(d.Reopen());
  // Going last to first means the ruler of the later text has already been read when the earlier
  // passes are replayed, which is the state that could leak into them.
  for (size_t i = passes.size(); i-- > 0;) {
    ReaderPass again = d.Replay(passes[i]);
    ASSERT_EQ(again.calls.size(), passes[i].calls.size()) << "pass " << i;
    for (size_t k = 0; k < again.calls.size(); ++k) EXPECT_EQ(again.calls[k].text, passes[i].calls[k].text) << i;
  }
  // Equal logs would not show a mistake made both times, so the default values are checked
  // outright: a right margin of 64 columns, 9216 twips, and a first stop at column 5, 720 twips.
  ReaderPass second = d.Replay(passes[1]);
  std::string log;
  for (const auto& c : second.calls) log += c.text + " | ";
  EXPECT_NE(log.find("MARGINS 0 9216"), std::string::npos) << log;
  EXPECT_NE(log.find("TAB 1 0 0 720"), std::string::npos) << log;
}

TEST_F(RdWs2Test, EveryPassRebuildsTheSameFromItsSpot) {
  Ws2Text t;
  t.Text("header\r\n").Body();
  // The different divisors make rulers, indents, notes, columns and attributes overlap in changing
  // combinations, so passes begin in many different states. At i = 20, for example, the ruler runs
  // from column 2 to 60 with its first stop at 8.
  for (int i = 0; i < 80; ++i) {
    if (i % 10 == 0) t.Ruler(i % 3, 60 - i % 5, {{1, 8 + i % 4}, {2, 20}, {1, 30}, {1, 45}});
    if (i % 7 == 0) t.Code(20);
    if (i % 11 == 0) t.Code(41).Code(40);
    if (i % 13 == 0) t.Code(23);
    if (i % 9 == 0) t.Code(26).Italic().Text("note").Hard().Text("more").Code(26);
    if (i % 17 == 0) t.Code(96, "3002002").Code(90, "x3");
    if (i % 19 == 0) t.Code(90, "x1");
    if (i % 6 == 0) t.Code(19);
    if (i % 4 == 0) t.Bold();
    t.Text("words ").Text(std::to_string(i)).Soft().Text("wrapped").Text(i % 2 ? "\r\n" : "\n");
  }
  // Each value gets a newly opened driver, so no state is carried over from the previous round.
  for (size_t every : {1u, 2u, 5u}) {
    ReaderDriver d(VWGETRTNS);
    ASSERT_EQ(d.Open(Write(t), FIID_WORDSTAR2000), VWERR_OK);
    ExpectPassesRebuild(d, every);
  }
}

TEST_F(RdWs2Test, OpenAcceptsEveryFile) {
  ReaderDriver d(VWGETRTNS);
  // These bytes are no WordStar text, yet opening succeeds: the reader does not judge the content,
  // so the format must have been identified beforehand.
  ASSERT_EQ(d.Open(Write(Ws2Text().Text("\x89PNG")), FIID_WORDSTAR2000), VWERR_OK);
  EXPECT_STREQ(d.OpenInfo().name, "WordStar 2000");
  EXPECT_EQ(d.OpenInfo().kind, VWKIND_WP);
  EXPECT_EQ(d.InfoWord(VWINFO_SAVESIZE), RDWS2_SAVESIZE);
  d.Section();
  EXPECT_EQ(d.Rec().Joined(), "SECTIONTYPE 0");
}

}  // namespace
