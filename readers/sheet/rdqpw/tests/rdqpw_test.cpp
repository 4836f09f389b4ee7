// rdqpw through its routine table with the recording routines: refusals, sheets and their
// names and widths, cells found column by column, styles, user formats and damaged records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <chunker.h>

#include "qpwbuilder.h"
#include "rdqpw.h"
#include "reader_driver.h"
#include "sheet_book.h"
#include "test_env.h"
#include "userformat.h"

namespace {

// Builds small notebooks with QpwFile, runs them through rdqpw's routine table and compares the
// recorded sections, cells and breaks with literal values. A Book joins the recorded sheets with
// the code that opening returned, so one call to Read serves both refusals and content. The
// grammar test calls its parser directly on format strings, without a file. The replay test drives
// the reader by hand through ReaderDriver, because it has to repeat single passes out of order.
struct Book : SheetBook {
  int16_t open = 0;
};

class RdQpwTest : public ::testing::Test {
 protected:
  // The arguments first and last bound the column band; the defaults 0 and 255 take in the 256
  // columns a sheet can have.
  Book Read(const std::string& bytes, uint16_t first = 0, uint16_t last = 255) {
    Book b;
    // Just the base part is assigned: the call stores the open code through &b.open, and assigning
    // a whole Book here would overwrite it.
    static_cast<SheetBook&>(b) = ReadSheetBook(VWGETRTNS, ByteBuilder().Str(bytes).WriteFile(dir_.path(), "T.WB1"),
                                               FIID_QUATTROPROWIN, first, last, &b.open);
    return b;
  }
  ScopedTempDir dir_;
};

// Copies the first four value bytes instead of casting the pointer, which could break alignment or
// aliasing rules. The result has a meaning just for a cell that holds an integer.
int32_t IntValue(const CHCELL& c) {
  int32_t v;
  std::memcpy(&v, c.value, 4);
  return v;
}

TEST_F(RdQpwTest, OpenRefusals) {
  // The last case declares a length of 2 but carries 75 bytes. It opens if record 0x341 is stepped
  // over by 75 bytes whatever its length says; a step of 2 would leave the reader among the zeros.
  const struct {
    const char* what;
    std::string bytes;
    int16_t want;
  } cases[] = {
      {"version", QpwFile(0x1000).BeginSheet(0).Dimension(0, 0, 0, 0).EndSheet().Bytes(), VWERR_BADFILE},
      {"password", QpwFile().Password().BeginSheet(0).Dimension(0, 0, 0, 0).EndSheet().Bytes(),
       VWERR_PROTECTED},
      {"notebook data before any sheet", QpwFile().Record(0x193, ByteBuilder().Le16(0)).Bytes(),
       VWERR_NODATA},
      {"no sheet at all", QpwFile().Bytes(false), VWERR_NODATA},
      {"a record that always skips 75 bytes",
       QpwFile().Raw(ByteBuilder().Le16(0x341).Le16(2).Repeat(0, 75)).BeginSheet(0).Dimension(0, 0, 0, 0).EndSheet().Bytes(),
       VWERR_OK},
  };
  for (auto& c : cases) EXPECT_EQ(Read(c.bytes).open, c.want) << c.what;
}

TEST_F(RdQpwTest, SheetsNamesAndWidths) {
  QpwFile q;
  // Widths come out divided by 144: 1440 gives 10, 2880 gives 20, and 720 gives 5 once the 0x4000
  // bit is left out. Column 0 has no width record and takes the sheet's 1440.
  q.BeginSheet(0, "Data", 1440).ColumnWidth(1, 2880).ColumnWidth(2, 0x4000 | 720).Dimension(0, 0, 2, 1);
  q.Number(0, 0, 1).Label(2, 1, "z").EndSheet();
  q.BeginSheet(27).Dimension(0, 0, 0, 0).Integer(0, 0, 4).EndSheet();
  Book b = Read(q.Bytes());
  ASSERT_EQ(b.open, VWERR_OK);
  ASSERT_EQ(b.sections.size(), 2u);
  EXPECT_EQ(b.breaks, "BREAK SECTION;BREAK EOF;");
  EXPECT_EQ(b.sections[0].name, "Data");
  // A sheet without a name is lettered from its number as columns are: 25 would be Z and 26 AA, so
  // 27 is AB.
  EXPECT_EQ(b.sections[1].name, "Sheet AB");
  EXPECT_EQ(b.sections[0].widths, (std::vector<uint16_t>{10, 20, 5}));
  EXPECT_EQ(b.sections[0].headings, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(b.sections[1].widths, (std::vector<uint16_t>{9}));
  // Kinds runs row by row with '.' for an empty cell. With three columns the label in column 2 of
  // row 1 stands at 1 * 3 + 2 = 5.
  EXPECT_EQ(b.sections[0].Kinds(), "D....T");
  EXPECT_EQ(b.sections[1].Kinds(), "D");
  EXPECT_EQ(IntValue(b.sections[1].cells[0].cell), 4);
}

TEST_F(RdQpwTest, CellsStoredColumnByColumn) {
  QpwFile q;
  q.BeginSheet(0).Dimension(0, 0, 2, 2);
  q.Integer(0, 0, -1).Integer(0, 2, 3);           // column A
  q.Label(1, 1, "mid", '^').StringFormula(1, 2, "str");  // column B
  q.SpecialFormula(2, 0, 7).Formula(2, 1, 2.5).Blank(2, 2);  // column C
  q.EndSheet();
  Book b = Read(q.Bytes());
  ASSERT_EQ(b.open, VWERR_OK);
  const SheetSection& s = b.sections.at(0);
  // The file holds whole columns, yet the cells must arrive by rows, so index = row * 3 + column:
  // "mid" is 1 * 3 + 1 = 4 and "str" is 2 * 3 + 1 = 7. The blank at index 8 counts as empty.
  ASSERT_EQ(s.Kinds(), "D.D.TDDT.");
  EXPECT_EQ(IntValue(s.cells[0].cell), -1);
  EXPECT_EQ(IntValue(s.cells[2].cell), 7);
  EXPECT_EQ(s.cells[4].text, "mid");
  EXPECT_EQ(s.cells[4].alignment, 2);
  EXPECT_EQ(s.cells[5].cell.storage, CHST_DOUBLE);
  EXPECT_EQ(IntValue(s.cells[6].cell), 3);
  EXPECT_EQ(s.cells[7].text, "str");
}

TEST_F(RdQpwTest, Styles) {
  QpwFile q;
  q.Font(0).Font(0x21);  // font 2: bold and strike-out
  q.Style(0x22, 3, 2)    // 1: exponential 2, right, font 2
      .Style(0x05, 0, 0)  // 2: special 5, a date like 1-2-3's code 2
      .Style(0x70 | 3, 1, 0)  // 3: user format 3, left
      .Style(0x32, 2, 0);     // 4: currency 2, centre
  q.UserFormat(3, "#,##0.000");
  q.BeginSheet(0).Dimension(0, 0, 5, 0);
  // The last argument is the style number, counted from 1 in the order of the Style calls above.
  // The same font and style numbers are not shifted by the user format record written between them
  // and the sheet.
  q.Number(0, 0, 1, 1).Number(1, 0, 1, 2).Number(2, 0, 1, 3).Number(3, 0, 1, 4);
  q.Label(4, 0, "r", '"', 2);  // a style without alignment keeps the prefix's
  q.Number(5, 0, 1, 40);       // no style record there: general
  q.EndSheet();
  Book b = Read(q.Bytes());
  ASSERT_EQ(b.open, VWERR_OK);
  const SheetSection& s = b.sections.at(0);
  ASSERT_EQ(s.Kinds(), "DDDDTD");
  // For the date the decimals field carries the order word: 0x650 is 64 * 1 + 8 * 2 + 512 * 3, so
  // day, month and year take slots 1, 2 and 3.
  const struct {
    int index;
    uint16_t display, decimals, flags, alignment, attributes;
  } want[] = {
      {0, CHDT_EXPONENTIAL, 2, 0, 1, 9},
      {1, CHDT_DATE, 0x650, 0x2200, 1, 0},
      {2, CHDT_FIXED, 3, 8, 0, 0},
      {3, CHDT_CURRENCY, 2, 8, 2, 0},
      {5, CHDT_GENERAL, 0, 0, 1, 0},
  };
  for (auto& w : want) {
    SCOPED_TRACE(w.index);
    const CHCELL& c = s.cells[w.index].cell;
    EXPECT_EQ(c.display, w.display);
    EXPECT_EQ(c.decimals, w.decimals);
    // Number flags and date flags are joined into one word, dates in the high byte, so that one
    // column of the table can check both.
    EXPECT_EQ(c.numberFlags | (c.dateFlags << 8), w.flags);
    EXPECT_EQ(c.alignment, w.alignment);
    EXPECT_EQ(c.attributes, w.attributes);
  }
  EXPECT_EQ(s.cells[4].alignment, 1);
}

TEST_F(RdQpwTest, UserFormatGrammar) {
  // Order words add unit times slot. "m/d/yy h:mm" puts the month in slot 1, the day in 2, the
  // year in 3 and the time in 4, hence 8 + 64 * 2 + 512 * 3 + 4096 * 4.
  const struct {
    const char* text;
    uint16_t display, order, flags, dateTime;
  } cases[] = {
      {"0.00", CHDT_FIXED, 2, 0, 0},
      {"#,##0", CHDT_FIXED, 0, 8, 0},
      {"0.0%", CHDT_PERCENT, 1, 0, 0},
      {"0.00E+00", CHDT_EXPONENTIAL, 2, 0, 0},
      {"$#,##0.00;($#,##0.00)", CHDT_CURRENCY, 2, 8 | 1, 0},
      {"#,##0_);[Red](#,##0)", CHDT_FIXED, 0, 8 | 4, 0},
      {"[Red]0.0", CHDT_FIXED, 1, 0, 0},
      {"\"units\" 0", CHDT_FIXED, 0, 0, 0},
      {"dd-mmm-yy", CHDT_DATE, 64 * 1 + 8 * 2 + 512 * 3, 0x2200, 0x21},
      {"mm/dd/yyyy", CHDT_DATE, 8 * 1 + 64 * 2 + 512 * 3, 0xC100, 0x20},
      {"mmmm d", CHDT_DATE, 8 * 1 + 64 * 2, 0x1800, 0x20},
      {"dddd", CHDT_DATE, 1, 0, 0x40},
      {"hh:mm:ss AM/PM", CHDT_TIME, 4096, 0, 0x0C},
      {"h:mm", CHDT_TIME, 4096, 0, 0x02},
      {"m/d/yy h:mm", CHDT_DATETIME, 8 + 64 * 2 + 512 * 3 + 4096 * 4, 0x4100, 0x23},
      {"General", CHDT_GENERAL, 0, 0, 0},
  };
  for (auto& c : cases) {
    SHEETUSERFORMAT e;
    SheetParseUserFormat(c.text, &e);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(e.display, c.display);
    EXPECT_EQ(e.order, c.order);
    EXPECT_EQ(e.flags, c.flags);
    EXPECT_EQ(e.dateTime, c.dateTime);
  }
}

TEST_F(RdQpwTest, DamagedRecordsAndBands) {
  QpwFile q;
  q.BeginSheet(0).Dimension(0, 0, 300, 0);  // a column past 255 is clamped
  q.Record(15, ByteBuilder().U8(0).U8(0).Le16(0).Le16(0));  // a label too short for its text
  q.Label(1, 0, "ok").EndSheet();
  Book b = Read(q.Bytes(), 0, 1);
  ASSERT_EQ(b.open, VWERR_OK);
  // The widths cover the whole clamped sheet, columns 0 to 255, although the band read is just
  // columns 0 and 1.
  EXPECT_EQ(b.sections.at(0).widths.size(), 256u);
  ASSERT_EQ(b.sections[0].Kinds(), "TT");
  EXPECT_EQ(b.sections[0].cells[0].text, "");
  EXPECT_EQ(b.sections[0].cells[1].text, "ok");
  // A band that starts past the sheet's last column ends the input.
  QpwFile narrow;
  // Both sheets end at column 1 and the band starts at 5, so not even a section break may appear
  // between them.
  narrow.BeginSheet(0).Dimension(0, 0, 1, 3).Integer(0, 0, 1).EndSheet();
  narrow.BeginSheet(1).Dimension(0, 0, 1, 3).EndSheet();
  Book n = Read(narrow.Bytes(), 5, 9);
  EXPECT_EQ(n.breaks, "BREAK EOF;");
  // Cut inside the sheet: what was read, then the end.
  std::string cut = QpwFile().BeginSheet(0).Dimension(0, 0, 0, 3).Integer(0, 0, 1).Integer(0, 1, 2).Bytes(false);
  cut.resize(cut.size() - 3);
  Book c = Read(cut);
  EXPECT_EQ(c.breaks, "BREAK EOF;");
  // The four declared rows are still delivered, as four cells, though the data stops early.
  ASSERT_EQ(c.sections.at(0).cells.size(), 4u);
  EXPECT_EQ(c.sections[0].cells[0].kind, "D");
}

TEST_F(RdQpwTest, SheetsSharingANumberReplayAlike) {
  // A damaged notebook whose two sheets both say sheet 0: a read put back into the first sheet
  // after the second was declared still finds the first sheet's cells.
  QpwFile q;
  q.BeginSheet(0).Dimension(0, 0, 1, 3).Integer(0, 0, 1).Integer(0, 3, 2).Label(1, 2, "first").EndSheet();
  q.BeginSheet(0).Dimension(0, 0, 1, 3).Integer(1, 1, 3).Label(0, 3, "second").EndSheet();
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(ByteBuilder().Str(q.Bytes()).WriteFile(dir_.path(), "S.WB1"), FIID_QUATTROPROWIN), VWERR_OK);
  d.Rec().SetColumns(0, 1);
  d.Section();
  std::vector<ReaderPass> passes = d.ReadPasses(2);
  ASSERT_GE(passes.size(), 6u);
  // Going from the last pass to the first makes the reader return to the first sheet while its
  // column table still belongs to the second. The sheet number cannot tell them apart, as both are
  // 0; their data starts can.
  for (size_t i = passes.size(); i-- > 0;) {
    ReaderPass again = d.Replay(passes[i]);
    // The counts must agree before the loop below, which indexes both lists with one counter.
    ASSERT_EQ(again.calls.size(), passes[i].calls.size()) << i;
    for (size_t k = 0; k < again.calls.size(); ++k) EXPECT_EQ(again.calls[k].text, passes[i].calls[k].text) << i;
  }
}

}  // namespace
