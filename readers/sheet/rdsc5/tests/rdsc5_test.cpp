// rdsc5 through its routine table with the recording routines: refusals, the sheet table and
// record framing, cell columns, the four-level format merge and each cell kind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <chunker.h>

#include "rdsc5.h"
#include "reader_driver.h"
#include "sc5builder.h"
#include "sheet_book.h"
#include "test_env.h"

namespace {

// What one read leaves behind. When open is not VWERR_OK the sections, breaks and dateBase stay
// empty, so a test checks open before it looks at cells.
struct Book : SheetBook {
  int16_t open = 0;
  std::string dateBase;
};

class RdSc5Test : public ::testing::Test {
 protected:
  // Writes the bytes to T.CAL and drives the reader over it: open, band columns 0 to last, one
  // section call, then reads to the end. The default last of 9 gives ten cells a row.
  Book Read(const std::string& bytes, uint16_t last = 9) {
    Book b;
    ReaderDriver d(VWGETRTNS);
    b.open = d.Open(ByteBuilder().Str(bytes).WriteFile(dir_.path(), "T.CAL"), FIID_SUPERCALC5);
    if (b.open != VWERR_OK) return b;
    d.Rec().SetColumns(0, last);
    d.Section();
    d.ReadToEnd();
    // Assigns just the SheetBook base, so the open result stored above survives.
    static_cast<SheetBook&>(b) = TakeSheetBook(d.Rec());
    for (const SortnRecord& c : d.Rec().Calls())
      if (c.id == SORTN_SETDATEBASE && b.dateBase.empty()) b.dateBase = c.text;
    return b;
  }
  ScopedTempDir dir_;
};

TEST_F(RdSc5Test, OpenRefusals) {
  // A signature and a dimension record, then a record of type 33 whose zero-filled body has the
  // given length. Lengths 0 and 6 must be refused; 4, one four-byte entry, must open.
  auto withTable = [](uint8_t length) {
    ByteBuilder b;
    b.Str("SuperCalc90b").U8(2).U8(4).Le16(1).Le16(1).U8(33).U8(length).Repeat(0, length);
    return b.String();
  };
  const struct {
    const char* what;
    std::string bytes;
    int16_t want;
  } cases[] = {
      {"signature", "SuperCalc90a" + Sc5File(1, 1, 1).Bytes().substr(12), VWERR_BADFILE},
      {"first record not the dimension", ByteBuilder().Str("SuperCalc90b").U8(3).U8(0).String(), VWERR_BADFILE},
      {"no sheet table", ByteBuilder().Str("SuperCalc90b").U8(2).U8(4).Le32(0).U8(9).U8(0).String(), VWERR_BADFILE},
      {"table of length 0", withTable(0), VWERR_BADFILE},
      {"table not a multiple of 4", withTable(6), VWERR_BADFILE},
      {"one empty sheet", withTable(4), VWERR_OK},
  };
  for (auto& c : cases) EXPECT_EQ(Read(c.bytes).open, c.want) << c.what;
}

TEST_F(RdSc5Test, TwoSheetsFramingAndColumns) {
  Sc5File s(2, 7, 2);
  s.BeginSheet().SheetFormat(0, 0, 0).Column(1, 12).Column(2, 0).Column(255, 30);
  s.Row(0).Number(3, 1).Number(-1, 2).Number(-1, 3);  // type 50 after 48: columns 4 and 5
  s.Record(99, ByteBuilder().Repeat(7, 258));          // a two-byte length: 0x81 0x02
  s.Row(1).Label(0, std::string(300, 'w'));
  s.EndSheet();
  s.BeginSheet().SheetDimension(1, 2).SheetFormat(0xFF, 0, 0).Row(0).Text(1, "a`b").EndSheet();
  // Checks that the builder really wrote the long form the reader has to parse: type 99 is 0x63,
  // and 258 is 0x0102, high byte first with its top bit set.
  EXPECT_NE(s.Bytes().find(std::string("\x63\x81\x02", 3)), std::string::npos);
  Book b = Read(s.Bytes(), 6);
  ASSERT_EQ(b.open, VWERR_OK);
  EXPECT_NE(b.dateBase.find("2415080"), std::string::npos) << b.dateBase;
  EXPECT_EQ(b.breaks, "BREAK SECTION;BREAK EOF;");
  ASSERT_EQ(b.sections.size(), 2u);
  // Width 0, given for the sheet and for column 2, is expected as 9. The entry for column 255 lies
  // past the seven columns and leaves no trace.
  EXPECT_EQ(b.sections[0].widths, (std::vector<uint16_t>{9, 12, 9, 9, 9, 9, 9}));
  EXPECT_EQ(b.sections[1].widths, (std::vector<uint16_t>{1, 1}));
  // Two rows of seven cells: numbers in columns 3 to 5, then the label at the start of row 1. The
  // type 99 record between them must add nothing.
  ASSERT_EQ(b.sections[0].Kinds(), "...DDD.T......");
  // The 300-character label is expected cut to 254.
  EXPECT_EQ(b.sections[0].cells[7].text, std::string(254, 'w'));
  ASSERT_EQ(b.sections[1].Kinds(), ".T.....");  // the band stays that of the first sheet
  // The backquote is expected as a period.
  EXPECT_EQ(b.sections[1].cells[1].text, "a.b");
}

TEST_F(RdSc5Test, FormatMerge) {
  // Sheet: old-style fixed (kind 2, decimals 2); column 1: currency; row 1: percent 2 (old
  // 0x27); cells may override.
  Sc5File s(2, 4, 1);
  s.BeginSheet().SheetFormat(9, 1, 0x01).Column(1, 9, 0x20, 0);
  s.Row(0).Number(0, 1.5).Number(1, 1.5).Number(2, 1.5, 0x21).Number(3, 1.5, 0x05);
  s.Row(1, 0x27).Number(0, 1.5).Number(1, 1.5).Number(2, 1.5, 0x14, 16).Number(3, 1.5, 0x72, 16);
  s.EndSheet();
  Book b = Read(s.Bytes(), 3);
  ASSERT_EQ(b.sections.at(0).Kinds(), "DDDDDDDD");
  const struct {
    uint16_t display, decimals, flags, alignment;
  } want[] = {
      {CHDT_FIXED, 2, 0, 1},      // the sheet's
      {CHDT_CURRENCY, 2, 9, 1},   // the column's kind, the sheet's decimals
      {CHDT_CURRENCY, 2, 9, 1},   // old style 0x21: currency with 2 decimals
      {CHDT_GENERAL, 0, 0, 0},    // kind 5: general, left
      {CHDT_PERCENT, 2, 0, 1},    // the row's
      {CHDT_PERCENT, 2, 0, 1},    // the row's kind goes before the column's
      {CHDT_EXPONENTIAL, 4, 0, 1},  // new style group 1 with 4 decimals
      {CHDT_DATE, 0x650, 0x2200, 1},  // new style 0x72: a date of style 1
  };
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    const CHCELL& c = b.sections[0].cells[i].cell;
    EXPECT_EQ(c.display, want[i].display);
    EXPECT_EQ(c.decimals, want[i].decimals);
    // Both flag bytes are compared as one word with the date flags on top, so 0x2200 means date
    // flags 0x22 and no number flags.
    EXPECT_EQ(c.numberFlags | (c.dateFlags << 8), want[i].flags);
    EXPECT_EQ(c.alignment, want[i].alignment);
  }
}

TEST_F(RdSc5Test, CellKinds) {
  uint64_t nan = 0x7FF8000000000000ull;
  Sc5File s(1, 9, 1);
  s.BeginSheet().Row(0);
  s.Label(0, "fill", '\'');
  s.Label(1, "plain", '"');
  // Five characters sit inside the ten-byte value and three more follow it; the reader must join
  // them to "abcdefgh".
  s.Value(2, ByteBuilder().U8(1).Str("abcde").U8(0).U8(3).U8(0).U8(1), ByteBuilder().Str("fgh"));
  s.Value(3, ByteBuilder().Str("short").Repeat(0, 4).U8(4));
  s.Value(4, ByteBuilder().U8(0).Str("strng").U8(0).U8(0).U8(0).U8(1));
  s.Value(5, ByteBuilder().Repeat(0, 9).U8(8));
  s.Value(6, ByteBuilder().Bytes(&nan, 8).U8(0).U8(0));
  s.Number(7, 33000, 0, 0, 2);  // a date value
  // A last byte of 77 must give an empty text, while the 8 in column 5 gives kind E.
  s.Value(8, ByteBuilder().Repeat(0, 9).U8(77));
  // With prefix 0 the cell still counts as text, but the stored "gone" must not show.
  s.Label(9, "gone", 0);
  s.EndSheet();
  Book b = Read(s.Bytes());
  const SheetSection& c = b.sections.at(0);
  ASSERT_EQ(c.Kinds(), "TTTTTEEDTT");
  EXPECT_EQ(c.cells[0].alignment, 3);  // the apostrophe fills
  EXPECT_EQ(c.cells[1].alignment, 0);
  EXPECT_EQ(c.cells[2].text, "abcdefgh");
  EXPECT_EQ(c.cells[3].text, "short");
  EXPECT_EQ(c.cells[4].text, "strng");
  EXPECT_EQ(c.cells[7].cell.display, CHDT_DATE);
  EXPECT_EQ(c.cells[7].cell.decimals, 0x688);
  EXPECT_EQ(c.cells[8].text, "");
  EXPECT_EQ(c.cells[9].text, "");
}

TEST_F(RdSc5Test, CutSheetEndsWithWhatWasRead) {
  Sc5File s(3, 2, 1);
  s.BeginSheet().Row(0).Number(0, 1).Number(1, 2).Row(1).Number(0, 3);
  std::string cut = s.Bytes();
  // The file now ends inside the sheet, which has no EndSheet either. Just the first two kinds are
  // checked below, so the fate of the damaged last cell is left open.
  cut.resize(cut.size() - 4);
  Book b = Read(cut, 1);
  ASSERT_EQ(b.open, VWERR_OK);
  EXPECT_EQ(b.breaks, "BREAK EOF;");
  EXPECT_EQ(b.sections.at(0).Kinds().substr(0, 2), "DD");
}

}  // namespace
