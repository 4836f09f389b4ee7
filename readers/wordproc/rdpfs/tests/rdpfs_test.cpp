// rdpfs through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <chunker.h>

#include "pfsbuilder.h"
#include "rdpfs.h"
#include "passcheck.h"
#include "reader_driver.h"
#include "test_env.h"

namespace {

// Each test writes its document over the same TEST.PFS, so it must be done with one document
// before it writes the next.
class RdPfsTest : public ::testing::Test {
 protected:
  std::string Write(const PfsDoc& doc) { return doc.WriteFile(dir_.path(), "TEST.PFS"); }
  // The calls of one whole reading after the opening state (through the spacing).
  std::string Body(const PfsDoc& doc, int16_t id = 1013) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(Write(doc), id), VWERR_OK);
    d.Section();
    d.Rec().Clear();
    EXPECT_TRUE(d.Read());
    return LogAfter(d.Rec().Log(), "SPACING");
  }
  std::string Plain(const PfsDoc& doc, int16_t id = 1013) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(Write(doc), id), VWERR_OK);
    EXPECT_GT(d.ReadToEnd(), 0);
    EXPECT_TRUE(d.Rec().SawEnd());
    return d.Rec().PlainText();
  }
  ScopedTempDir dir_;
};

// 55 x's, a space and 6 y's make 62 columns, which joins the two lines; with 5 y's the sum is 61
// and the first line ends its paragraph. The pair fixes the boundary, so neither count can change
// alone.
TEST_F(RdPfsTest, WordWrapLooksAtTheNextWord) {
  std::string line(55, 'x');
  const struct {
    const char* name;
    std::string text;
    std::string plain;
  } cases[] = {
      {"the next word would not fit: one paragraph", "\r" + line + "\ryyyyyy rest\r\x0E", line + " yyyyyy rest\n"},
      {"it would fit: the paragraph ended", "\r" + line + "\ryyyyy rest\r\x0E", line + "\nyyyyy rest\n"},
      {"a line ending in a space adds none", "\r" + line + " \ryyyyyy\r\x0E", line + " yyyyyy\n"},
      {"an empty line is a paragraph", "\ra\r\rb\r\x0E", "a\n\nb\n"},
      {"0xFF is a space", "\ra\xFF" "b\r\x0E", "a b\n"},
      {"input without its end code ends there", "\rabc\rdef", "abc\ndef"},
      {"or inside a command word", "\rab *NEW PA", "ab *NEW PA"},
  };
  // The leading \r in these texts gives no paragraph of its own: \ra\r\rb\r reads as a, an empty
  // line and b.
  for (const auto& c : cases) EXPECT_EQ(Plain(PfsDoc(PfsDoc::kWriteB).Text(c.text)), c.plain) << c.name;
}

// The 20 b's do not fit behind the first line, so both lines form one paragraph. Its first line
// has 4 leading spaces, 4 * 144 = 576 twips, and the second has 2, which gives the left indent of
// 288. INDENTS comes just before the break, because the second line has to be read first, and goes
// back to 0 after it.
TEST_F(RdPfsTest, LeadingSpacesAreIndents) {
  std::string text = "\r    " + std::string(50, 'a') + "\r  " + std::string(20, 'b') + "\r\x0E";
  std::string log = Body(PfsDoc(PfsDoc::kWriteB).Text(text));
  EXPECT_NE(log.find("CHAR 98 | INDENTS 288 0 576 | BREAK PARA | INDENTS 0 0 0 | BREAK EOF"), std::string::npos) << log;
}

// 0xE1 is 'a' plus 0x80, and the byte after it carries the attributes: 0x03 switches on underline
// (4) and bold (2). The pair 0xE2 0x04 then sends the differences: 4 off, 3 (italic) on, 2 off.
// Literals are split before a letter such as c because the hex escape would swallow it.
TEST_F(RdPfsTest, CommandsAttributesAndCharacters) {
  const struct {
    const char* name;
    PfsDoc::Variant v;
    std::string text;
    const char* log;
  } cases[] = {
      {"*NEW PAGE* breaks the page, shown hidden", PfsDoc::kWriteB, "\ra*NEW PAGE*b\r\x0E",
       "CHAR 97 | SPECIAL 4 0 | CHARX 42 7 | CHARX 78 7 | CHARX 69 7 | CHARX 87 7 | CHARX 32 7 | CHARX 80 7 | "
       "CHARX 65 7 | CHARX 71 7 | CHARX 69 7 | CHARX 42 7 | CHAR 98 | BREAK PARA | BREAK EOF"},
      {"*NEW and another word is text", PfsDoc::kWriteB, "\r*NEW X\r\x0E",
       "CHAR 42 | CHAR 78 | CHAR 69 | CHAR 87 | CHAR 32 | CHAR 88 | BREAK PARA | BREAK EOF"},
      {"*JY NO* is hidden, no page", PfsDoc::kWriteB, "\r*jy no*\r\x0E",
       "CHARX 42 7 | CHARX 106 7 | CHARX 121 7 | CHARX 32 7 | CHARX 110 7 | CHARX 111 7 | CHARX 42 7 | BREAK PARA | "
       "BREAK EOF"},
      {"attribute bytes; a plain byte switches them off", PfsDoc::kWriteB, "\r\xE1\x03\xE2\x04" "c\r\x0E",
       "ATTR 4 1 | ATTR 2 1 | CHAR 97 | ATTR 4 0 | ATTR 3 1 | ATTR 2 0 | CHAR 98 | ATTR 3 0 | CHAR 99 | BREAK PARA | "
       "BREAK EOF"},
      {"IBM 0xB5 is 0xC2", PfsDoc::kIbm, "\r\xB5\r\x0E", "CHAR 194 | BREAK PARA | BREAK EOF"},
      {"IBM attribute byte", PfsDoc::kIbm, "\r\xC1\x12\r\x0E", "ATTR 2 1 | CHAR 65 | BREAK PARA | BREAK EOF"},
      {"First Choice second attribute byte", PfsDoc::kFirstChoice2, "\xE1\x41\x04\r\x0E",
       "ATTR 4 1 | ATTR 11 1 | CHAR 97 | SPACING 1 480 0 0 | BREAK PARA | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(PfsDoc(c.v).Text(c.text)), c.log) << c.name;
}

TEST_F(RdPfsTest, HeadersAndFootersAreSubDocuments) {
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(PfsDoc(PfsDoc::kWriteB).Line(0, "A").Line(1, "B").Align(1, 1).Text("\rx\r\x0E")), 1013), VWERR_OK);
  ASSERT_TRUE(d.Read());
  std::string log = d.Rec().Joined(" | ");
  EXPECT_NE(log.find("BREAK SUBDOCSTART | SUBDOC 1 3 | CHAR 65 | BREAK PARA | INDENTS 0 0 0 | ALIGN 1 | CHAR 66 | "
                     "BREAK PARA | BREAK SUBDOCEND"),
            std::string::npos)
      << log;
  // A second footer line alone opens a footer of its own; header lines are not made pending.
  ReaderDriver f(VWGETRTNS);
  ASSERT_EQ(f.Open(Write(PfsDoc(PfsDoc::kPro1).Line(3, "F").Attrs(0, 0x02).Align(2, 2).Text("\x01x\x01\x0E")), 1014),
            VWERR_OK);
  ASSERT_TRUE(f.Read());
  log = f.Rec().Joined(" | ");
  EXPECT_NE(log.find("BREAK SUBDOCSTART | SUBDOC 2 3 | ATTR 2 1 | ALIGN 2 | CHAR 70 | BREAK PARA | ATTR 2 0 | "
                     "BREAK SUBDOCEND"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("SUBDOC 1"), std::string::npos);
}

TEST_F(RdPfsTest, AChunkFullInsideTheHeaderResumesWithoutASecondStart) {
  PfsDoc doc(PfsDoc::kWriteB);
  doc.Line(0, "A").Line(1, "B").Line(2, "C").Text("\rtext\r\x0E");
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(doc), 1013), VWERR_OK);
  std::vector<ReaderPass> passes = d.ReadPasses(1);
  ASSERT_GE(passes.size(), 4u);
  std::string all;
  for (const auto& p : passes) {
    for (const auto& c : p.calls) all += c.text + " | ";
  }
  // Two starts are right for three lines: A and B share the header, C has the footer. The passes
  // are joined first, so a start repeated by a resumed pass would count as a third.
  size_t starts = 0;
  for (size_t at = all.find("SUBDOCSTART"); at != std::string::npos; at = all.find("SUBDOCSTART", at + 1)) ++starts;
  EXPECT_EQ(starts, 2u) << all;
  ASSERT_TRUE(d.Reopen());
  // Going from the last pass to the first, a replay cannot lean on what the pass before it left
  // behind. The test i-- > 0 lets the unsigned index reach 0 and stop.
  for (size_t i = passes.size(); i-- > 0;) {
    ReaderPass again = d.Replay(passes[i]);
    ASSERT_EQ(again.calls.size(), passes[i].calls.size()) << i;
    for (size_t k = 0; k < again.calls.size(); ++k) EXPECT_EQ(again.calls[k].text, passes[i].calls[k].text) << i;
  }
}

TEST_F(RdPfsTest, TabTables) {
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(PfsDoc(PfsDoc::kWriteB).Tabs({{30, false}, {10, true}, {20, false}, {10, false}}).Text("\x0E")), 1013),
            VWERR_OK);
  ASSERT_TRUE(d.Read());
  // The stops come out sorted by column, and the two at column 10 (10 * 144 = 1440 twips) both
  // stay, decimal (46 is '.') before left as they were given. 88 is the length of the expected
  // text and must change with it.
  EXPECT_EQ(d.Rec().Joined(" | ").substr(0, 88),
            "STARTTABS | TAB 4 46 0 1440 | TAB 1 0 0 1440 | TAB 1 0 0 2880 | TAB 1 0 0 4320 | ENDTABS");
  // A full First Choice bit map names 248 stops: the table keeps 99 and its end.
  ReaderDriver fc(VWGETRTNS);
  ASSERT_EQ(fc.Open(Write(PfsDoc(PfsDoc::kFirstChoice2).FullBitMap().Text("\x0E")), 1017), VWERR_OK);
  const RDPFSPROC* p = VwProc<RDPFSPROC>(fc.Proc());
  EXPECT_EQ(p->spot.tabCount, 99);
  EXPECT_EQ(p->spot.tabs[98], 98);
  // Stops 0 to 98 plus this mark fill the 100 slots; one more store would land in kinds, which
  // follows tabs in the packed spot.
  EXPECT_EQ(p->spot.tabs[99], -1);
}

// The length 4 is passed because the text starts with a zero byte, at which a plain C string would
// end. A type byte stands before its line: "one" has 0 and is joined to "two", which has 1.
TEST_F(RdPfsTest, ProfessionalWriteAndFirstChoice3Lines) {
  // Type bytes: 0 wraps, 1 ends the paragraph.
  EXPECT_EQ(Plain(PfsDoc(PfsDoc::kPro1).Text(std::string("\0one", 4) + "\x01two\x01\x0E"), 1014), "one two\n");
  EXPECT_EQ(Plain(PfsDoc(PfsDoc::kPro2).Text(std::string("\x01  ab\x01", 6) + "\x0E"), 1015), "ab\n");
  // First Choice 3: flag bytes, a ruler line, a page line, a hard return.
  std::string text = std::string("\x0C\x00\x00\x00", 4) + "..T....[...]\r" + "\x50\x01" "hard\r" "\x08skip\r"
                     "\x10" "wrap\r" "\x50\x01" "end\r" "\x0E";
  PfsDoc fc3(PfsDoc::kFirstChoice3);
  fc3.Text(text);
  std::string log = Body(fc3, 1058);
  // In the ruler, T stands at column 2, [ at 7 and ] at 11, counted from 0; times 144 that gives
  // the tab at 288 and the margins 1008 and 1584.
  EXPECT_NE(log.find("STARTTABS | TAB 1 0 0 288 | ENDTABS | MARGINS 1008 1584"), std::string::npos) << log;
  EXPECT_NE(log.find("CHAR 100 | BREAK PARA | SPECIAL 4 0"), std::string::npos) << log;
  // The page line leaves a form feed and none of its own text.
  EXPECT_EQ(Plain(fc3, 1058), "hard\n\fwrap end\n");
}

TEST_F(RdPfsTest, EveryPassRebuildsTheSameFromItsSpot) {
  for (PfsDoc::Variant v : {PfsDoc::kWriteB, PfsDoc::kPro1, PfsDoc::kFirstChoice2}) {
    PfsDoc doc(v);
    doc.Line(0, "Header").Line(2, "Foot1").Line(3, "Foot2").Attrs(0x03, 0x04);
    std::string text = v == PfsDoc::kWriteB || v == PfsDoc::kFirstChoice2 ? "\r" : "";
    for (int i = 0; i < 60; ++i) {
      // Zero to three leading spaces in turn make the indents differ from line to line, so a spot
      // that loses them shows up as a changed replay.
      std::string lead(size_t(i % 4), ' ');
      std::string words = lead + "para " + std::to_string(i) + " \xE1\x02" "b words *N* more";
      if (v == PfsDoc::kPro1) text += std::string(1, char(i % 3 == 0 ? 1 : 0)) + words;
      else text += words + std::string(40, 'w') + "\r";
    }
    text += "\x0E";
    doc.Text(text);
    for (size_t every : {1u, 2u}) {
      ReaderDriver d(VWGETRTNS);
      ASSERT_EQ(d.Open(Write(doc), 1013), VWERR_OK);
      ExpectPassesRebuild(d, every);
    }
  }
}

TEST_F(RdPfsTest, OpenChecksTheSignature) {
  const struct {
    int16_t id;
    PfsDoc::Variant v;
    const char* name;
  } ok[] = {{1012, PfsDoc::kWriteA, "PFS: WRITE A"}, {1016, PfsDoc::kIbm, "IBM Writing Assistant"},
            {1017, PfsDoc::kFirstChoice3, "PFS: First Choice 2.0"}, {1999, PfsDoc::kPro2, "PFS: First Choice 3.0"}};
  // The name follows the id passed in, not the document: First Choice 3 bytes opened as 1017 are
  // named 2.0, and a Professional Write document opened as 1999 is named First Choice 3.0.
  for (const auto& c : ok) {
    ReaderDriver d(VWGETRTNS);
    ASSERT_EQ(d.Open(Write(PfsDoc(c.v).Text("\x0E")), c.id), VWERR_OK) << c.name;
    EXPECT_STREQ(d.OpenInfo().name, c.name);
    EXPECT_EQ(d.InfoWord(VWINFO_SAVESIZE), RDPFS_SAVESIZE);
  }
  ByteBuilder bad = PfsDoc(PfsDoc::kWriteB).Bytes();
  // One changed byte in an otherwise valid document is enough for refusal. The ten-byte text below
  // is refused too, though it ends long before this offset.
  bad.At(649).U8('7');
  ReaderDriver d(VWGETRTNS);
  EXPECT_EQ(d.Open(bad.WriteFile(dir_.path(), "BAD.PFS"), 1013), VWERR_NOTMINE);
  ReaderDriver e(VWGETRTNS);
  EXPECT_EQ(e.Open(ByteBuilder().Str("plain text").WriteFile(dir_.path(), "TXT.PFS"), 1013), VWERR_NOTMINE);
}

}  // namespace
