// rdppl through its routine table with the recording routines: the worksheet, column and row
// titles, cells found in their column chains, format words and their classes, lines, zero
// numbers, settings and sheets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <chunker.h>

#include "pplbuilder.h"
#include "rdppl.h"
#include "reader_driver.h"
#include "sheet_book.h"
#include "test_env.h"

namespace {

// Adds the result of opening to the recorded sheets, so one call can show either a refusal or the
// contents.
struct Book : SheetBook {
  int16_t open = 0;
};

class RdPplTest : public ::testing::Test {
 protected:
  // Writes the bytes to T.PLN in the fixture's directory and reads columns first to last. Only the
  // base part is assigned from the result, so the open status stored through the pointer is kept.
  Book Read(const std::string& bytes, uint16_t first, uint16_t last) {
    Book b;
    static_cast<SheetBook&>(b) = ReadSheetBook(VWGETRTNS, ByteBuilder().Str(bytes).WriteFile(dir_.path(), "T.PLN"),
                                               FIID_PFSPLAN, first, last, &b.open);
    return b;
  }
  ScopedTempDir dir_;
};

TEST_F(RdPplTest, Refusals) {
  // A file with no records added still opens; the three inputs below must each be refused as a bad
  // file.
  EXPECT_EQ(Read(PplFile().Bytes(), 0, 1).open, VWERR_OK);
  EXPECT_EQ(Read(ByteBuilder().Le16(6).Le16(10).Repeat(0, 10).String(), 0, 1).open, VWERR_BADFILE);
  EXPECT_EQ(Read(PplFile().Check(-1, 0).Bytes(), 0, 1).open, VWERR_BADFILE);
  EXPECT_EQ(Read(PplFile().Record(23, ByteBuilder().Le16(0)).Bytes(), 0, 1).open, VWERR_BADFILE);
}

TEST_F(RdPplTest, TitlesAndCells) {
  PplFile p;
  p.WorksheetTitle("Budget").RowTitle(1, "Rent", 0, 2).RowTitle(3, "", 0x2000);  // row 3: a line of "="
  p.Column(1, 0, "Q1", 0x0800, 12).Column(2, 0, "", 0, 0, 2).Column(3, 0, "Own", 0, 0, 1, 3);
  p.Number(1, 1, 0, 1234.5).Number(1, 3, 0, 9);
  // Column 2 gets a number 0 and then a text at row 2; the text must win there, while the 0 alone
  // in column 3 must give an empty cell.
  p.Format(2, 1, 0, 0x4042).Number(2, 1, 0, -2).Number(2, 2, 0, 0).Text(2, 2, 0, "zero then text");
  p.Number(3, 2, 0, 0);  // a lone 0: empty
  Book b = Read(p.Bytes(), 0, 3);
  ASSERT_EQ(b.open, VWERR_OK);
  const SheetSection& s = b.sections.at(0);
  EXPECT_EQ(s.headings, (std::vector<std::string>{"C0", "C1", "C2", "C3"}));
  EXPECT_EQ(s.widths[1], 12);
  EXPECT_EQ(s.widths[0], 7);  // indent 2 + "Rent" + 1
  // Four rows of four columns, so a cell's index is row * 4 + column: cells[6] is row 1, column 2.
  // In row 3 the number 9 takes its place in the line, which fills indexes 12, 14 and 15.
  ASSERT_EQ(s.Kinds(), "TT.T" "TDD." "..T." "TDTT");
  EXPECT_EQ(s.cells[0].text, "Budget");
  EXPECT_EQ(s.cells[1].text, "Q1");
  EXPECT_EQ(s.cells[1].alignment, 2);  // the column format's alignment bits: centre
  EXPECT_EQ(s.cells[3].text, "Own");
  EXPECT_EQ(s.cells[4].text, "  Rent");
  EXPECT_EQ(s.cells[6].cell.display, CHDT_FIXED);
  EXPECT_EQ(s.cells[6].cell.numberFlags, 9);  // separators and parentheses
  EXPECT_EQ(s.cells[6].cell.decimals, 2);
  EXPECT_EQ(s.cells[10].text, "zero then text");
  for (int i : {12, 14, 15}) {
    EXPECT_EQ(s.cells[i].text, "=") << i;
    EXPECT_EQ(s.cells[i].alignment, 3) << i;
  }
  EXPECT_EQ(b.breaks, "BREAK EOF;");
}

TEST_F(RdPplTest, FormatClasses) {
  // In the number classes the low four bits are the decimals, as 0x0083 gives 3. For dates and
  // times that column holds the order instead. The flags pack dateFlags above numberFlags: 0x4100
  // is dateFlags 0x41 and numberFlags 0.
  const struct {
    uint16_t word;
    uint16_t display, decimals, flags;
  } cases[] = {
      {0x0100, CHDT_CURRENCY, 0, 8},  {0x4042, CHDT_FIXED, 2, 9},      {0x0083, CHDT_PERCENT, 3, 0},
      {0x0024, CHDT_EXPONENTIAL, 4, 0}, {0x0010, CHDT_GENERAL, 0, 0},  {0x0005, CHDT_FIXED, 5, 0},
      {0x0200, CHDT_DATE, 0x688, 0x4100}, {0x8200, CHDT_DATETIME, 0x4688, 0x4100},
      {0x8000, CHDT_TIME, 0x1000, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.word);
    PplFile p;
    p.Format(1, 1, 0, c.word).Number(1, 1, 0, 3.25);
    Book b = Read(p.Bytes(), 1, 1);
    const SheetSection& s = b.sections.at(0);
    // The band is one column wide, so the two cells are row 0, without a title, and the number in
    // row 1.
    ASSERT_EQ(s.Kinds(), ".D");
    EXPECT_EQ(s.cells[1].cell.display, c.display);
    EXPECT_EQ(s.cells[1].cell.decimals, c.decimals);
    EXPECT_EQ(s.cells[1].cell.numberFlags | (s.cells[1].cell.dateFlags << 8), c.flags);
  }
  PplFile set;
  set.Settings(7, 2, 2).Format(1, 1, 0, 0x8200).Number(1, 1, 0, 3.25);
  const CHCELL& c = Read(set.Bytes(), 1, 1).sections.at(0).cells.at(1).cell;
  EXPECT_EQ(c.dateFlags, 0xC2);  // four-digit years, "-"
  EXPECT_EQ(c.dateTimeFlags, 0x20 | 4);
  EXPECT_EQ(c.decimals, 0x688 | 0x4000);
}

TEST_F(RdPplTest, SheetsAndBands) {
  PplFile p;
  p.WorksheetTitle("Top").Column(1, 0, "A0").Column(5, 0, "five").Column(1, 1, "B1");
  p.Number(1, 1, 0, 1).Number(5, 2, 0, 5).Text(0, 0, 1, "corner").Number(1, 1, 1, 7);
  Book b = Read(p.Bytes(), 4, 5);  // a band past the first descriptors still finds its titles
  ASSERT_EQ(b.sections.size(), 2u);
  EXPECT_EQ(b.breaks, "BREAK SECTION;BREAK EOF;");
  // Columns 4 and 5 over rows 0 to 2: the title of column 5 in row 0 and its number in row 2.
  EXPECT_EQ(b.sections[0].Kinds(), ".T" ".." ".D");
  EXPECT_EQ(b.sections[0].cells[1].text, "five");
  Book all = Read(p.Bytes(), 0, 1);
  ASSERT_EQ(all.sections.size(), 2u);
  // On the second sheet the text stored at row 0, column 0 appears in the corner, not the
  // worksheet title.
  EXPECT_EQ(all.sections[1].Kinds(), "TT" ".D");
  EXPECT_EQ(all.sections[1].cells[0].text, "corner");
  EXPECT_EQ(all.sections[1].cells[1].text, "B1");
}

}  // namespace
