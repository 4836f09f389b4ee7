// rdens through its routine table with the recording routines: versions and their layouts,
// every position of a row in file order, decimal cells and their formats, text attributes,
// sheets, bands and files that end early.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <chunker.h>

#include "ensbuilder.h"
#include "rdens.h"
#include "reader_driver.h"
#include "sheet_book.h"
#include "test_env.h"

namespace {

struct Book : SheetBook {
  int16_t open = 0;
  int reads = 0;
  size_t cellBreaks = 0;
};

class RdEnsTest : public ::testing::Test {
 protected:
  Book Read(const std::string& bytes, uint16_t first = 0, uint16_t last = 1019) {
    Book b;
    ReaderDriver d(VWGETRTNS);
    b.open = d.Open(ByteBuilder().Str(bytes).WriteFile(dir_.path(), "T.SSF"), FIID_ENABLESS);
    if (b.open != VWERR_OK) return b;
    d.Rec().SetColumns(first, last);
    d.Section();
    b.reads = d.ReadToEnd(1000);
    static_cast<SheetBook&>(b) = TakeSheetBook(d.Rec());
    for (const SortnRecord& c : d.Rec().Calls()) b.cellBreaks += c.text == "BREAK CELL";
    return b;
  }
  ScopedTempDir dir_;
};

const std::string kOne = EnsFile::Bcd(0x41, "1");

TEST_F(RdEnsTest, VersionsAndLayouts) {
  for (uint8_t version : {0x30, 0x31, 0x32, 0x50, 0xB2}) {
    SCOPED_TRACE(version);
    EnsFile e(version, 3);
    e.Defaults(11, 0x04).Label(1, 1, "lab").Number(2, 1, kOne);
    Book b = Read(e.Bytes());
    ASSERT_EQ(b.open, VWERR_OK);
    EXPECT_EQ(b.sections.at(0).widths, (std::vector<uint16_t>{11, 11, 11}));
    ASSERT_EQ(b.sections[0].Kinds(), "TD.");
    EXPECT_EQ(b.sections[0].cells[0].text, "lab");
    EXPECT_EQ(b.sections[0].cells[1].cell.display, CHDT_FIXED);  // the default type 4
  }
  EXPECT_EQ(Read(EnsFile(0x33).Bytes()).open, VWERR_VERSION);
}

TEST_F(RdEnsTest, RowsWidthsAndHeadings) {
  EnsFile e(0x32, 28);
  e.Widths({12, 0, 80, 4}).Number(2, 1, kOne).Number(5, 1, kOne).Label(1, 2, "x");
  Book b = Read(e.Bytes(), 0, 5);
  const SheetSection& s = b.sections.at(0);
  ASSERT_EQ(s.widths.size(), 28u);
  EXPECT_EQ(std::vector<uint16_t>(s.widths.begin(), s.widths.begin() + 5), (std::vector<uint16_t>{12, 9, 9, 4, 9}));
  EXPECT_EQ(s.headings[26], "AA");
  EXPECT_EQ(s.Kinds(), ".D..D.T.....");
  EXPECT_EQ(b.cellBreaks, 12u);
  EXPECT_EQ(b.breaks, "BREAK EOF;");
}

TEST_F(RdEnsTest, DecimalCells) {
  EnsFile e(0x32, 6);
  e.Number(1, 1, EnsFile::Bcd(0x43, "1234"), 0x26, 2);   // currency with thousands, right
  e.Number(2, 1, EnsFile::Bcd(0x41, "3"), 0x12, 3);      // date form 3, left
  e.Number(3, 1, EnsFile::Bcd(0x40, "5"), 0x0A, 4);      // a time of form 4
  e.Formula(4, 1, "text result", 10);
  e.Formula(5, 1, EnsFile::Bcd(0x40, "25"), 0, 0x30, 1);  // type 0 in a formula: fixed
  e.Number(6, 1, EnsFile::Bcd(0x3F, "7"), 0x08);          // general: +10 from the value
  Book b = Read(e.Bytes());
  const SheetSection& s = b.sections.at(0);
  ASSERT_EQ(s.Kinds(), "DDDTDD");
  const struct {
    int index;
    uint16_t display, decimals, flags, dateTime, alignment;
  } want[] = {
      {0, CHDT_CURRENCY, 2, 8, 0, 1},
      {1, CHDT_DATE, 0x610, 0x2100, 1, 0},
      {2, CHDT_TIME, 0x1000, 0, 12, 2},  // no alignment code: centre
      {4, CHDT_FIXED, 1, 0, 0, 2},
      {5, CHDT_GENERAL, 8, 0, 0, 2},
  };
  for (auto& w : want) {
    SCOPED_TRACE(w.index);
    const CHCELL& c = s.cells[w.index].cell;
    EXPECT_EQ(c.storage, CHST_BCD);
    EXPECT_EQ(c.display, w.display);
    EXPECT_EQ(c.decimals, w.decimals);
    EXPECT_EQ(c.numberFlags | (c.dateFlags << 8), w.flags);
    EXPECT_EQ(c.dateTimeFlags, w.dateTime);
    EXPECT_EQ(c.alignment, w.alignment);
  }
  EXPECT_EQ(s.cells[0].cell.value[0], 0x43);
  EXPECT_EQ(s.cells[0].cell.value[1], 0x12);
  EXPECT_EQ(s.cells[3].text, "text result");
}

TEST_F(RdEnsTest, TextAttributesAndAlignment) {
  EnsFile e(0x32, 3);
  e.Label(1, 1, std::string("\xF8\x44", 2) + "bold under", 0x20);
  e.Label(2, 1, std::string(200, 'z'), 0xC0);
  e.Label(3, 1, "plain");
  Book b = Read(e.Bytes());
  const SheetSection& s = b.sections.at(0);
  ASSERT_EQ(s.Kinds(), "TTT");
  EXPECT_EQ(s.cells[0].text, "bold under");
  EXPECT_EQ(s.cells[0].attributes, 1 | 4);
  EXPECT_EQ(s.cells[0].alignment, 1);
  EXPECT_EQ(s.cells[1].text, std::string(200, 'z'));
  EXPECT_EQ(s.cells[1].alignment, 2);
  EXPECT_EQ(s.cells[2].alignment, 0);
}

TEST_F(RdEnsTest, SheetsBandsAndEnds) {
  // Record 18, then a record of sheet 1 at the start of a row: a new section from row 1.
  EnsFile e(0x32, 4);
  e.Sheets().Number(1, 1, kOne).Number(4, 1, kOne).Number(1, 1, kOne, 0, 2, 1).Label(2, 2, "s1", 0, 1);
  Book two = Read(e.Bytes(), 1, 2);
  ASSERT_EQ(two.sections.size(), 2u);
  EXPECT_EQ(two.breaks, "BREAK SECTION;BREAK EOF;");
  EXPECT_EQ(two.sections[0].Kinds(), "..");  // columns 2 and 3 only
  EXPECT_EQ(two.sections[1].Kinds(), "..T.");
  // The end record mid-row: empty cells to the row's end, then the end break.
  EnsFile mid(0x32, 4);
  mid.Number(1, 1, kOne).Number(1, 2, kOne);
  Book m = Read(mid.Bytes());
  EXPECT_EQ(m.sections.at(0).Kinds(), "D...D...");
  EXPECT_EQ(m.breaks, "BREAK EOF;");
  // No end record at all: the data still ends.
  Book open = Read(mid.Bytes(false));
  ASSERT_EQ(open.open, VWERR_OK);
  EXPECT_GT(open.reads, 0);
  EXPECT_EQ(open.breaks, "BREAK EOF;");
  EXPECT_EQ(open.sections.at(0).Kinds(), "D...D...");
}

TEST_F(RdEnsTest, OpenWithoutInfo) {
  EnsFile e(0x31, 2);
  e.Number(1, 1, kOne);
  ReaderDriver d(VWGETRTNS);
  std::string path = e.WriteFile(dir_.path(), "N.SSF");
  ASSERT_EQ(d.Open(path, FIID_ENABLESS), VWERR_OK);
  EXPECT_EQ(std::string(d.OpenInfo().name), "Enable SpreadSheet");
  EXPECT_EQ(d.Rtns().VWSTREAMOPEN(d.File(), FIID_ENABLESS, "N.SSF", nullptr, d.Proc()), VWERR_OK);
}

}  // namespace
