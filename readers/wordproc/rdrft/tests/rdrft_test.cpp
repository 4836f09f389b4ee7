// rdrft through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <chunker.h>

#include "dcabuilder.h"
#include "passcheck.h"
#include "rdrft.h"
#include "reader_driver.h"
#include "spotcheck.h"
#include "test_env.h"

namespace {

// Feeds built DCA/RFT documents to the reader's routine table and compares the resulting calls as
// text. Text wraps a run of EBCDIC bytes and controls into a document with an end field, and Body
// reads it once and returns the log after the opening character height. Field-level tests pass
// their own document to Body. The replay test drives ReaderDriver directly, since it needs several
// passes and their spots on one instance.
class RdRftTest : public ::testing::Test {
 protected:
  // The calls of one whole reading after the read start (through its character height).
  std::string Body(const DcaDoc& doc) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(doc.WriteFile(dir_.path(), "TEST.RFT"), 1008), VWERR_OK);
    d.Section();
    d.Rec().Clear();
    EXPECT_TRUE(d.Read());
    return LogAfter(d.Rec().Log(), "HEIGHT");
  }
  std::string Text(const std::string& text) { return Body(DcaDoc().Text(text).End()); }
  ScopedTempDir dir_;
};

// Shortens the tables below; params are the raw bytes that follow the control's class and type, so
// numbers in them are written high byte first.
std::string C(uint8_t cls, uint8_t type, const std::string& params = {}) { return DcaDoc::Control(cls, type, params); }

TEST_F(RdRftTest, TextAndControls) {
  // Worked values: code page 0x0103 is 259, so 0xC1 becomes 193 + 256 = 449, and 0x0125 brings
  // back 193. The spacing base 0x00F0 is 240, and a multiplier of 3 counts half lines: 240 * 3 / 2
  // = 360. The font bytes 0x0055 and 0x0078 give font 85 and, from 120, height 20. Of the
  // backspace cases, one after a single space hides nothing, while two after three spaces hide the
  // last.
  const struct {
    const char* name;
    std::string text;
    const char* log;
  } cases[] = {
      {"letters pass as EBCDIC codes", "\xC1\x81\x06", "CHAR 193 | CHAR 129 | BREAK PARA | BREAK EOF"},
      {"two backspaces hide the last of three spaces", "\xC1\x40\x40\x40\x16\x16\xC2",
       "CHAR 193 | CHAR 64 | CHAR 64 | CHARX 64 7 | CHAR 194 | BREAK EOF"},
      {"one space and a backspace: the space stays", "\x40\x16\xC1", "CHAR 64 | CHAR 193 | BREAK EOF"},
      {"0x15 after a space adds none", "\xC1\x40\x15\xC2", "CHAR 193 | CHAR 64 | CHAR 194 | BREAK EOF"},
      {"0x15 after a letter adds a counted space", "\xC1\x15\xC2", "CHAR 193 | CHARX 64 2 | CHAR 194 | BREAK EOF"},
      {"0x09 twice: superscript once", "\x09\x09\xC1\x06", "ATTR 11 1 | CHAR 193 | BREAK PARA | ATTR 11 0 | BREAK EOF"},
      {"0x09 then 0x38 returns to the baseline", "\x09\x38\xC1", "ATTR 11 1 | ATTR 11 0 | CHAR 193 | BREAK EOF"},
      {"code page 259 adds 256, another code page returns",
       C(0xD1, 0x01, std::string("\x00\x00\x01\x03", 4)) + "\xC1" + C(0xD1, 0x01, std::string("\x00\x00\x01\x25", 4)) + "\xC1",
       "CHAR 449 | CHAR 193 | BREAK EOF"},
      {"bold, underline, strike-out", C(0xD1, 0x8A) + "\xC1" + C(0xD1, 0x8E) + C(0xD4, 0x0A, std::string(2, '\0')) + C(0xD4, 0x0E) + C(0xD4, 0x72) + C(0xD4, 0x76),
       "ATTR 2 1 | CHAR 193 | ATTR 2 0 | ATTR 4 1 | ATTR 4 0 | ATTR 12 1 | ATTR 12 0 | BREAK EOF"},
      {"font and height", C(0xD1, 0x05, std::string("\x00\x55\x00\x78\x00", 5)), "FONTID 85 | HEIGHT 20 | BREAK EOF"},
      {"spacing multiplier and base", C(0xD2, 0x15, std::string("\x00\xF0", 2)) + C(0xD2, 0x09, "\x03"),
       "SPACING 3 0 0 0 | SPACING 3 360 0 0 | BREAK EOF"},
      {"a tab with no stop to its right goes to column 5", "\xC1\x05\xC2", "CHAR 193 | SPECIAL 1 1 | CHAR 194 | BREAK EOF"},
      {"centred line: the following spaces are hidden", C(0xD4, 0x0F, "\x01") + "\x40\x40\xC1",
       "ALIGN 3 | CHARX 64 7 | CHARX 64 7 | CHAR 193 | BREAK EOF"},
      {"field marking flags characters and blanks", C(0xD8, 0x62) + "\xC1\x40\xC2\x41" + C(0xD8, 0x66) + "\xC3",
       "CHARX 193 2 | CHARX 64 2 | CHARX 194 2 | SPECIAL 6 2 | CHAR 195 | BREAK EOF"},
      {"specials", "\x60\xCA\x3A" + C(0xD4, 0x47) + C(0xD9, 0x88) + C(0xD9, 0x89),
       "SPECIAL 7 1 | SPECIAL 3 1 | SPECIAL 4 1 | SPECIAL 8 1 | SPECIAL 9 1 | SPECIAL 10 1 | BREAK EOF"},
      {"other low codes are ignored, unknown controls skipped", "\x23\x01\xC1" + C(0xD7, 0x01, "\xC1\xC1") + "\xC2",
       "CHAR 193 | CHAR 194 | BREAK EOF"},
      {"a truncated text unit ends the document", "\xC1", "CHAR 193 | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.text), c.log) << c.name;
}

TEST_F(RdRftTest, FieldsAndFormats) {
  // Tab positions count from 1. In column units 11 becomes (11 - 1) * 144 = 1440 twips, and in
  // twips units 721 becomes 720. Stops at 0 and 1 lie at or before the left edge and produce no
  // TAB call. Types 1, 2 and 5 share tab type 4 and differ in the alignment character: 46, 44 and
  // 58 are the codes of '.', ',' and ':'.
  const struct {
    const char* name;
    DcaDoc doc;
    const char* log;
  } cases[] = {
      {"page format in a primary group", DcaDoc().Group(1).PageFormat(1440, 10800, 85, 20, 3).Text("\xC1").End(),
       "MARGINS 1440 10800 | SPACING 3 240 0 0 | ALIGN 3 | FONTID 85 | HEIGHT 20 | CHAR 193 | BREAK EOF"},
      {"an alternate page format is only stored", DcaDoc().Group(2).PageFormat(1, 2).Text("\xC1").End(),
       "CHAR 193 | BREAK EOF"},
      {"tab types and units", DcaDoc().TabFormat({{1, 11}, {2, 21}, {3, 31}, {4, 41}, {5, 51}, {9, 61}, {0, 0}, {0, 1}}).Text("").End(),
       "STARTTABS | TAB 4 46 32 1440 | TAB 4 44 32 2880 | TAB 3 0 32 4320 | TAB 2 0 32 5760 | TAB 4 58 32 7200 | "
       "TAB 1 0 32 8640 | ENDTABS | BREAK EOF"},
      {"twips units", DcaDoc().TabFormat({{0, 721}, {0, 1}}, 1).End(), "STARTTABS | TAB 1 0 32 720 | ENDTABS | BREAK EOF"},
      {"a field of one stop is not read", DcaDoc().TabFormat({{0, 721}}, 1).End(), "BREAK EOF"},
      {"the end field ends the document before later text", DcaDoc().Text("\xC1").End().Text("\xC2"), "CHAR 193 | BREAK EOF"},
      {"other fields are skipped", DcaDoc().Field(0xE8, 3, "\xC1\xC1").Field(0xE4, 2, "\xC1").Text("\xC2").End(),
       "CHAR 194 | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.doc), c.log) << c.name;
}

TEST_F(RdRftTest, TabDataBounds) {
  std::string many;
  // Stop i is stored as i * 10 + 1, so it lands at i * 1440 twips. Five stops more than the limit
  // are given; the last one kept is the fortieth, at 40 * 1440 = 57600.
  for (int i = 1; i <= 45; ++i) many += DcaDoc::Triples({{0, uint16_t(i * 10 + 1)}});
  std::string log = Body(DcaDoc().Field(0xE6, 2, std::string(2, '\0') + many).End());
  // Counts separators, not calls: 43 calls are joined by 42 bars.
  EXPECT_EQ(std::count(log.begin(), log.end(), '|'), 42) << log;  // start, 40 stops, end, EOF
  EXPECT_NE(log.find("TAB 1 0 32 57600 | ENDTABS"), std::string::npos) << log;
  // A lone stop of zero bytes still opens and closes the tab list, but puts no stop into it.
  EXPECT_EQ(Body(DcaDoc().Field(0xE6, 2, std::string(6, '\0')).End()), "STARTTABS | ENDTABS | BREAK EOF");
}

TEST_F(RdRftTest, IndentsAndLineEnds) {
  DcaDoc doc;
  // Columns 6 and 11 become 5 * 144 = 720 and 10 * 144 = 1440 twips; the indent tab takes the
  // first of them.
  doc.TabFormat({{0, 6}, {0, 11}});
  // Indent tab, text, 0x0D keeps the indents; 0x06 resets them.
  doc.Text(std::string("\x39\xC1\x0D\xC2\x06\xC3", 6)).End();
  // No INDENTS call stands between the first break and CHAR 194, because 0x0D leaves the indent as
  // it was. The zero INDENTS after the second break is the reset made by 0x06.
  EXPECT_EQ(Body(doc), "STARTTABS | TAB 1 0 32 720 | TAB 1 0 32 1440 | ENDTABS | INDENTS 720 0 720 | CHAR 193 | "
                       "BREAK PARA | CHAR 194 | BREAK PARA | INDENTS 0 0 0 | CHAR 195 | BREAK EOF");
}

TEST_F(RdRftTest, LongLineOfBlanksIsEmittedWhenTheQueueFills) {
  std::string log = Text("\xC1" + std::string(1200, '\x40') + "\xC2");
  // Two letters, 1200 blanks and the final break make 1203 calls, hence 1202 bars; a blank lost or
  // sent twice when the queue is flushed would change the count.
  EXPECT_EQ(std::count(log.begin(), log.end(), '|'), 1202);
}

// Every read rebuilt from its spot, last first, in the same instance: a read before any tab
// format must not take the stops a later control left behind, nor a re-read of a stored
// position that names no record.
TEST_F(RdRftTest, ReadsBeforeALaterTabFormatRebuild) {
  // The first document has text before a tab control, the second puts an empty 0xE3 field ahead of
  // that, and the third starts with a tab format and meets another tab field later.
  const DcaDoc docs[] = {
      DcaDoc().Text("\xC1\x05\xC2\x06\x39\xC3\x05\xC4\x06" + C(0xD2, 0x01, std::string(1, '\0') + DcaDoc::Triples({{0, 21}})) +
                    "\xC5\x05\xC6\x06").End(),
      DcaDoc().Field(0xE3, 1, "").Text("\xC1\x39\xC2\x06" + C(0xD2, 0x01, std::string(1, '\0') + DcaDoc::Triples({{0, 31}})) +
                                       "\xC3\x06\x05\xC4\x06").End(),
      DcaDoc().TabFormat({{0, 11}, {0, 21}}).Text("\x05\xC1\x06").Field(0xE6, 2, "\0").Text("\x39\xC2\x06\x39\xC3\x06").End(),
  };
  for (size_t i = 0; i < std::size(docs); ++i) {
    ReaderDriver d(VWGETRTNS);
    ASSERT_EQ(d.Open(docs[i].WriteFile(dir_.path(), "TABS.RFT"), 1008), VWERR_OK);
    d.Section();
    size_t passes = 0;
    // The returned text describes the first difference found, so an empty string means the replay
    // matched.
    EXPECT_EQ(ReplayDifference(d, 1, &passes), "") << "document " << i;
    // Guards the test itself: with too few passes there would be no early read to rebuild after
    // the later tab control had changed the instance.
    EXPECT_GT(passes, 2u);
  }
}

TEST_F(RdRftTest, OpenDescribesEbcdicDocument) {
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(DcaDoc().End().WriteFile(dir_.path(), "X.RFT"), 1008), VWERR_OK);
  EXPECT_EQ(d.OpenInfo().charset, VWCHARSET_EBCDIC);
  EXPECT_STREQ(d.OpenInfo().name, "IBM DCA/RFT");
}

}  // namespace
