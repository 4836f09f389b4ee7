// rdtxt through its routine table, as the chunker drives it: the block file and its piece
// index, DisplayWrite's own record layout and flags, and the bounds of its tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <chunker.h>

#include "dcabuilder.h"
#include "passcheck.h"
#include "rdtxt.h"
#include "reader_driver.h"
#include "spotcheck.h"
#include "test_env.h"

namespace {

std::string C(uint8_t cls, uint8_t type, const std::string& params = {}) { return DcaDoc::Control(cls, type, params); }

class RdTxtTest : public ::testing::Test {
 protected:
  // The calls of one whole reading after the read start (through its character height).
  std::string Body(const DwFile& file) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(file.WriteFile(dir_.path(), "TEST.DW"), 1009), VWERR_OK);
    d.Section();
    d.Rec().Clear();
    EXPECT_TRUE(d.Read());
    return LogAfter(d.Rec().Log(), "HEIGHT");
  }
  std::string Body(const DcaDoc& doc) { return Body(DwFile(doc.Bytes().String())); }
  // The whole first read: at the document's start the fields before the first text unit come
  // before the state every read sends.
  std::string Full(const DcaDoc& doc) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(DwFile(doc.Bytes().String()).WriteFile(dir_.path(), "FULL.DW"), 1009), VWERR_OK);
    d.Section();
    d.Rec().Clear();
    EXPECT_TRUE(d.Read());
    return d.Rec().Joined(" | ");
  }
  std::string Text(const std::string& text) { return Body(DcaDoc().Text(text).End()); }
  ScopedTempDir dir_;
};

TEST_F(RdTxtTest, EveryVersionIsNamedAsTheFirst) {
  for (int version : {3, 4, 5}) {
    ReaderDriver d(VWGETRTNS);
    ASSERT_EQ(d.Open(DwFile(DcaDoc().End().Bytes().String(), version).WriteFile(dir_.path(), "V.DW"),
                     version == 3 ? 1009 : version == 4 ? 1036 : 1053), VWERR_OK);
    EXPECT_EQ(d.OpenInfo().charset, VWCHARSET_EBCDIC);
    EXPECT_STREQ(d.OpenInfo().name, "IBM DisplayWrite 3");
    EXPECT_EQ(d.InfoWord(VWINFO_STATICSIZE), 1480);
    EXPECT_EQ(d.InfoWord(VWINFO_IDCOUNT), 3);
  }
}

// However the fields are cut into pieces and listed, the text is the same, and the two bytes
// that begin every block never reach it.
TEST_F(RdTxtTest, PiecesAndIndexChains) {
  std::string text;
  for (int i = 0; i < 1300; ++i) text += char(0x81 + i % 9);
  text += "\x06";
  std::string fields = DcaDoc().Field(0xE6, 1, DcaDoc::DwRecord(1440, 10800, 0, 24)).Text(text).End().Bytes().String();
  std::string whole = Body(DwFile(fields));
  EXPECT_EQ(std::count(whole.begin(), whole.end(), '|'), 1301) << whole.substr(0, 200);
  EXPECT_EQ(whole.find("CHAR 193"), std::string::npos);
  const struct {
    const char* name;
    DwFile file;
  } cases[] = {
      {"a piece over three blocks", DwFile(fields, 4).Pieces({fields.size()})},
      {"pieces cut inside an introducer and a control", DwFile(fields).Pieces({3, 40, 511, 509, 1})},
      {"one entry per index block", DwFile(fields, 5).Pieces({100, 200, 300, 400}).PerIndex(1)},
      {"empty pieces are passed over", DwFile(fields).Pieces({10, 0, 0, 700})},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.file), whole) << c.name;
}

TEST_F(RdTxtTest, AnIndexBlockListsAtMost149Entries) {
  std::string text;
  for (int i = 0; i < 170; ++i) text += char(0x81 + i % 9);
  std::string fields = DcaDoc().Text(text).End().Bytes().String();
  std::vector<size_t> lengths(170, 1);
  // The first block claims 200 entries but lists 149; the next block holds the rest.
  std::string log = Body(DwFile(fields).Pieces(lengths).PerIndex(149).DeclareCount(0, 200));
  EXPECT_EQ(log, Body(DwFile(fields)));
}

TEST_F(RdTxtTest, DisplayWriteDifferences) {
  const struct {
    const char* name;
    DcaDoc doc;
    const char* log;
  } cases[] = {
      {"a page format sends what changed, height before font",
       DcaDoc().Field(0xE6, 1, DcaDoc::DwRecord(1440, 9000, 85, 20, 240, 2, 3)).Text("\xC1").End(),
       "MARGINS 1440 9000 | SPACING 3 240 0 0 | ALIGN 3 | HEIGHT 20 | FONTID 85 | "
       "STARTTABS | ENDTABS | MARGINS 1440 9000 | INDENTS 0 0 0 | ALIGN 3 | FONTID 85 | HEIGHT 20 | CHAR 193 | BREAK EOF"},
      {"the same page format again sends only the spacing",
       DcaDoc().Field(0xE6, 1, DcaDoc::DwRecord(1440, 10800, 0, 24)).Text("\xC1").End(),
       "SPACING 3 240 0 0 | STARTTABS | ENDTABS | MARGINS 1440 10800 | INDENTS 0 0 0 | ALIGN 1 | FONTID 0 | HEIGHT 24 | CHAR 193 | BREAK EOF"},
      {"a page-format control holds the record after its type byte",
       DcaDoc().Text(C(0xD4, 0x05, DcaDoc::DwRecord(720, 10800, 0, 24, 240, 2, 4)) + "\xC1").End(),
       "STARTTABS | ENDTABS | MARGINS 1440 10800 | INDENTS 0 0 0 | ALIGN 1 | FONTID 0 | HEIGHT 24 | MARGINS 720 10800 | SPACING 3 240 0 0 | ALIGN 4 | CHAR 193 | BREAK EOF"},
      {"0xE1 1 with format byte 2 ends the document", DcaDoc().Text("\xC1").Field(0xE1, 1, "", 2).Text("\xC2").End(),
       "STARTTABS | ENDTABS | MARGINS 1440 10800 | INDENTS 0 0 0 | ALIGN 1 | FONTID 0 | HEIGHT 24 | CHAR 193 | BREAK EOF"},
      {"0xE1 1 with another format byte does not", DcaDoc().Text("\xC1").Field(0xE1, 1, "", 1).Text("\xC2").End(),
       "STARTTABS | ENDTABS | MARGINS 1440 10800 | INDENTS 0 0 0 | ALIGN 1 | FONTID 0 | HEIGHT 24 | CHAR 193 | CHAR 194 | BREAK EOF"},
      {"0x0C gives a space, none at the document's end", DcaDoc().Text("\xC1\x0C").Text("\xC2\x0C").End(),
       "STARTTABS | ENDTABS | MARGINS 1440 10800 | INDENTS 0 0 0 | ALIGN 1 | FONTID 0 | HEIGHT 24 | CHAR 193 | CHAR 64 | CHAR 194 | BREAK EOF"},
      {"field marking flags specials only",
       DcaDoc().Text(C(0xD8, 0x62) + "\xC1\x40\xC2\x41\xCA\x3A" + C(0xD4, 0x0F, "\x01") + "\x40\xC3").End(),
       "STARTTABS | ENDTABS | MARGINS 1440 10800 | INDENTS 0 0 0 | ALIGN 1 | FONTID 0 | HEIGHT 24 | CHAR 193 | CHAR 64 | CHAR 194 | SPECIAL 6 2 | SPECIAL 3 1 | SPECIAL 4 1 | ALIGN 3 | CHARX 64 7 | CHAR 195 | BREAK EOF"},
      {"a tab control without stops empties the tab list",
       DcaDoc().TabFormat({{0, 11}, {0, 21}}).Text(C(0xD2, 0x01) + "\xC1").End(),
       "STARTTABS | TAB 1 0 32 1440 | TAB 1 0 32 2880 | ENDTABS | STARTTABS | TAB 1 0 32 1440 | TAB 1 0 32 2880 | ENDTABS | "
       "MARGINS 1440 10800 | INDENTS 0 0 0 | ALIGN 1 | FONTID 0 | HEIGHT 24 | STARTTABS | ENDTABS | CHAR 193 | BREAK EOF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Full(c.doc), c.log) << c.name;
}

TEST_F(RdTxtTest, BlanksAndIndentsPastTheStops) {
  // 514 queued blanks are emitted as the queue fills: every one of 1200 comes out.
  std::string log = Text("\xC1" + std::string(1200, '\x40') + "\xC2");
  EXPECT_EQ(std::count(log.begin(), log.end(), '|'), 1202);
  // Two backspaces after three spaces hide the last.
  EXPECT_EQ(Text("\xC1\x40\x40\x40\x16\x16\xC2"), "CHAR 193 | CHAR 64 | CHAR 64 | CHARX 64 7 | CHAR 194 | BREAK EOF");
  // Three indent tabs over two stops: the last stop stands for the levels past it.
  EXPECT_EQ(Body(DcaDoc().TabFormat({{0, 6}, {0, 11}}).Text("\x39\x39\x39\xC1\x0D\xC2").End()),
            "INDENTS 720 0 720 | INDENTS 1440 0 1440 | "
            "INDENTS 1440 0 1440 | CHAR 193 | BREAK PARA | CHAR 194 | BREAK EOF");
}

// Reads that stop at every break, rebuilt from their spots on a new handle, last first: the
// spot carries the tab stops, the state and the place in the piece index.
TEST_F(RdTxtTest, ReadsRebuildFromTheirSpots) {
  DcaDoc doc;
  doc.TabFormat({{0, 6}, {4, 21}});
  for (int i = 0; i < 40; ++i) {
    std::string t = "\x39\xA6\x96\x99\x84\x40\x05\xA2\x0D" + C(0xD1, 0x8A) + "\xC1\x40\x40\x16\xC2\x06";
    if (i == 20) t += C(0xD2, 0x01, std::string(1, '\0') + DcaDoc::Triples({{0, 11}, {0, 31}}));
    if (i == 30) t += C(0xD4, 0x05, DcaDoc::DwRecord(720, 9000, 85, 20));
    doc.Text(t);
  }
  std::string fields = doc.End().Bytes().String();
  for (const DwFile& f : {DwFile(fields), DwFile(fields).Pieces({30, 500, 7, 700}).PerIndex(2)}) {
    ReaderDriver d(VWGETRTNS);
    ASSERT_EQ(d.Open(f.WriteFile(dir_.path(), "R.DW"), 1036), VWERR_OK);
    d.Section();
    size_t passes = 0;
    EXPECT_EQ(ReplayDifference(d, 3, &passes), "");
    EXPECT_GT(passes, 10u) << d.Rec().Joined(" | ");
  }
}

// A spot whose place in the index cannot be found again (the chain is shorter than it says)
// gives up with a bail-out, not a read from somewhere else.
TEST_F(RdTxtTest, ASpotPastTheIndexChainBailsOut) {
  std::string fields = DcaDoc().Text("\xC1\x06\xC2\x06\xC3\x06").End().Bytes().String();
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(DwFile(fields).Pieces({10, 10}).PerIndex(1).WriteFile(dir_.path(), "B.DW"), 1009), VWERR_OK);
  d.Section();
  std::vector<ReaderPass> passes = d.ReadPasses(1);
  ASSERT_GT(passes.size(), 2u);
  for (int16_t ordinal : {int16_t(5), int16_t(150), int16_t(-1)}) {
    std::vector<uint8_t> spot = passes[2].spot;
    RDTXTSPOT s;
    ASSERT_EQ(spot.size(), sizeof s);
    std::memcpy(&s, spot.data(), sizeof s);
    s.cursor.ordinal = ordinal;
    std::memcpy(spot.data(), &s, sizeof s);
    d.RestoreSpot(spot);
    EXPECT_FALSE(d.Read()) << ordinal;
    EXPECT_EQ(d.BailOutCode(), 1) << ordinal;
  }
}

}  // namespace
