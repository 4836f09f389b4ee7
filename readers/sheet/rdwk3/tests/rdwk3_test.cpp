// rdwk3 through its routine table with the recording routines: refusals, sheets as sections,
// widths, each cell kind, text translation and the row formats found through the user store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <chunker.h>

#include "rdwk3.h"
#include "reader_driver.h"
#include "sheet_book.h"
#include "test_env.h"
#include "wk3builder.h"

namespace {

using Section = SheetSection;

// Each test composes a worksheet with Wk3File, writes it to a temporary directory, drives the
// reader over it and compares what the recorder took down. Read is the usual path: open, set the
// columns, start the section, read to the end, then collect the sections into a Book. A refused
// file gives a Book that holds just the open code. The tests of refusals and of a cut file drive
// ReaderDriver themselves, because they need raw bytes that Read does not accept.
struct Book : SheetBook {
  int16_t open = 0;
  std::string name;
};

class RdWk3Test : public ::testing::Test {
 protected:
  Book Read(const Wk3File& w, uint16_t lastColumn, int16_t id = FIID_123R3) {
    Book b;
    ReaderDriver d(VWGETRTNS);
    // 256 bytes are one block of the row-position store: 64 positions of four bytes.
    d.Rec().SetUserSize(256);
    b.open = d.Open(ByteBuilder().Str(w.Bytes()).WriteFile(dir_.path(), "T.WK3"), id);
    if (b.open != VWERR_OK) return b;
    b.name = d.OpenInfo().name;
    // The last column is inclusive: 1 asks for columns 0 and 1. The range has to stand before the
    // section starts, since the widths are recorded for it.
    d.Rec().SetColumns(0, lastColumn);
    d.Section();
    d.ReadToEnd();
    // Assigning through the base reference replaces only the recorded part, so the open code and
    // name set above survive.
    static_cast<SheetBook&>(b) = TakeSheetBook(d.Rec());
    return b;
  }
  ScopedTempDir dir_;
};

std::string Kinds(const Section& s) { return s.Kinds(); }

int32_t IntValue(const CHCELL& c) {
  int32_t v;
  std::memcpy(&v, c.value, 4);
  return v;
}

TEST_F(RdWk3Test, OpenRefusalsAndNames) {
  const struct {
    const char* what;
    // A std::string, not a C string, because the bytes contain NULs; the short record therefore
    // gives its length of 6 explicitly.
    std::string bytes;
    int16_t want;
  } cases[] = {
      {"version 0x1001", Wk3File(0, 0, 0, 0x1001).Number(0, 0, 0, 1).Bytes(), VWERR_BADFILE},
      {"short beginning record", std::string("\x00\x00\x02\x00\x00\x10", 6), VWERR_BADFILE},
      {"password", Wk3File().Password().Number(0, 0, 0, 1).Bytes(), VWERR_PROTECTED},
      {"release 4", Wk3File(0, 0, 0, 0x1002).Number(0, 0, 0, 1).Bytes(), VWERR_OK},
  };
  for (auto& c : cases) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(ByteBuilder().Str(c.bytes).WriteFile(dir_.path(), "O.WK3"), FIID_123R3), c.want)
        << c.what;
  }
  // The same bytes are opened twice: the name follows the format id handed to open, not the
  // version stored in the file.
  EXPECT_EQ(Read(Wk3File(), 0, FIID_123R4).name, "Lotus 1-2-3 Windows Release 4");
  EXPECT_EQ(Read(Wk3File(), 0, FIID_123R3).name, "Lotus 1-2-3 Release 3");
}

// Sheets without cells must still come out as sections with their own widths, so three sheets give
// two section breaks and one end break.
TEST_F(RdWk3Test, ThreeSheetsWithCellsOnlyInTheFirst) {
  Wk3File w(2, 1, 1);
  w.DefaultWidth(1, 0).Width(0, {{1, 20}}).Width(2, {{0, 5}});
  w.Number(0, 0, 0, 1).Number(0, 1, 1, 2);
  Book b = Read(w, 1);
  ASSERT_EQ(b.open, VWERR_OK);
  ASSERT_EQ(b.sections.size(), 3u);
  EXPECT_EQ(b.breaks, "BREAK SECTION;BREAK SECTION;BREAK EOF;");
  // Kinds runs row by row over two columns: the cells at (0, 0) and (1, 1) leave the two positions
  // between them empty.
  EXPECT_EQ(Kinds(b.sections[0]), "D..D");
  EXPECT_EQ(Kinds(b.sections[1]), "");
  EXPECT_EQ(Kinds(b.sections[2]), "");
  EXPECT_EQ(b.sections[0].widths, (std::vector<uint16_t>{9, 20}));
  EXPECT_EQ(b.sections[1].widths, (std::vector<uint16_t>{1, 1}));  // default width 0 becomes 1
  EXPECT_EQ(b.sections[2].widths, (std::vector<uint16_t>{5, 9}));
}

TEST_F(RdWk3Test, CellKinds) {
  Wk3File w(0, 9, 0);
  // Bit 0 marks a scaled value: 0x35 has index 2 in bits 1 to 3 and 3 in the bits above. An even
  // word is simply halved, so 0x34 gives 26.
  w.Small(0, 0, 0, 0x35);  // odd: 3 with scale index 2
  w.Small(0, 0, 1, 0x34);  // even: 26
  w.Small(0, 0, 2, 0xFFFC);  // even: -2
  w.Number(0, 0, 3, -2.5);
  w.StringFormula(0, 0, 4, "result");
  w.Blank(0, 0, 5);
  w.Label(0, 0, 6, "right", '"').Label(0, 0, 7, "|centre", '^');
  w.RawNumber(0, 0, 8, ByteBuilder().Repeat(0, 8).Le16(0xFFFF));   // empty special value
  w.RawNumber(0, 0, 9, ByteBuilder().Repeat(0, 7).U8(0xE0).Le16(0xFFFF));  // string value: error
  Book b = Read(w, 9);
  ASSERT_EQ(b.open, VWERR_OK);
  const Section& s = b.sections.at(0);
  // An assertion, not an expectation: the lines below index the cells by position and must not run
  // on a shorter list.
  ASSERT_EQ(Kinds(s), "DDDDTETT.E");
  EXPECT_EQ(IntValue(s.cells[0].cell), 3);
  EXPECT_EQ(s.cells[0].cell.numberFlags, 0x40);
  EXPECT_EQ(IntValue(s.cells[1].cell), 26);
  EXPECT_EQ(s.cells[1].cell.numberFlags, 0);
  EXPECT_EQ(IntValue(s.cells[2].cell), -2);
  EXPECT_EQ(s.cells[3].cell.storage, CHST_REAL10);
  // 2.5 is 1.25 times 2, so the biased exponent is 0x3FFF + 1 = 0x4000; the sign bit makes the top
  // byte 0xC0.
  EXPECT_EQ(s.cells[3].cell.value[9], 0xC0);  // sign and exponent 0x4000
  EXPECT_EQ(s.cells[4].text, "result");
  EXPECT_EQ(s.cells[6].text, "right");
  EXPECT_EQ(s.cells[6].alignment, 1);
  // The leading bar of the label is not part of the text.
  EXPECT_EQ(s.cells[7].text, "centre");
  EXPECT_EQ(s.cells[7].alignment, 2);
}

TEST_F(RdWk3Test, LabelText) {
  const struct {
    const char* what;
    // Some literals are split in two because a hex escape would otherwise take the following b as
    // another digit.
    std::string bytes;
    uint8_t charset;
    std::string want;
  } cases[] = {
      {"table A", "caf\x82", 1, "caf\xE9"},
      {"table B", "\x82\x86", 2, "\xE9_"},
      {"other set drops high bytes", "a\x82z", 0, "az"},
      {"0x01 takes the next byte through table A", "a\x01\x3A" "b", 2, "a\xAD" "b"},
      {"0x01 0x1E drops a further byte", "a\x01\x1Exb", 1, "ab"},
      {"0x01 0x1F is dropped", "a\x01\x1F" "b", 1, "ab"},
      {"0x02 with a low byte drops both", "a\x02x\x02\x82" "b", 1, "a\xE9" "b"},
      {"0x10 to 0x17 drop two more", "a\x12xyb", 1, "ab"},
      {"other controls drop one more", "a\x05xb", 1, "ab"},
  };
  for (auto& c : cases) {
    Wk3File w(0, 0, 0, 0x1000, c.charset);
    // The record is written raw, as row, sheet, column, prefix and text, so the control bytes
    // reach the reader exactly as listed.
    w.Record(22, ByteBuilder().Le16(0).U8(0).U8(0).U8('\'').Str(c.bytes));
    Book b = Read(w, 0);
    ASSERT_EQ(b.sections.size(), 1u) << c.what;
    ASSERT_EQ(Kinds(b.sections[0]), "T") << c.what;
    EXPECT_EQ(b.sections[0].cells[0].text, c.want) << c.what;
  }
  Wk3File w;
  w.Label(0, 0, 0, std::string(600, 'q'));
  Book b = Read(w, 0);
  // The reader's text buffer has 512 bytes, one of them for the terminating NUL, so 511 of the 600
  // characters remain.
  EXPECT_EQ(b.sections.at(0).cells.at(0).text, std::string(511, 'q'));
}

TEST_F(RdWk3Test, RowFormatsThroughTheStore) {
  // Sheet 0: row 0 fixed 2 and currency 1; row 1 shares row 0; row 2 has none and takes the
  // sheet default (percent 0); row 3 refers to a row not stored yet. Sheet 1: its own row 0.
  Wk3File w(1, 1, 3);
  w.Extent(0, 1, 3).Extent(1, 1, 3);
  // The high digit of a format byte picks the kind and the low digit the decimals: 0x21 is
  // currency with 1.
  w.RowFormat(0, 0, {{0x02}, {0x21}}).RowShares(0, 1, 0, 0).RowShares(0, 3, 1, 2);
  w.SheetDefault(0, 0x30);
  // The second number repeats the format over that many further columns, so 0x12 with 1 covers
  // both columns.
  w.RowFormat(1, 0, {{0x12, 1}});
  // Every position gets a cell, so a cell's index is row * 2 + column; index 3 is row 1, column 1.
  for (int s = 0; s < 2; ++s)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 2; ++c) w.Number(uint8_t(s), uint16_t(r), uint8_t(c), 1.5);
  Book b = Read(w, 1);
  ASSERT_EQ(b.open, VWERR_OK);
  ASSERT_EQ(b.sections.size(), 2u);
  // At least one save must have happened, or the row positions never went through the user store.
  EXPECT_GE(b.saves, 1);
  const struct {
    int sheet, index;
    uint16_t display, decimals, flags;
  } want[] = {
      {0, 0, CHDT_FIXED, 2, 0},     {0, 1, CHDT_CURRENCY, 1, 9},  {0, 2, CHDT_FIXED, 2, 0},
      {0, 3, CHDT_CURRENCY, 1, 9},  {0, 4, CHDT_PERCENT, 0, 0},   {0, 5, CHDT_PERCENT, 0, 0},
      {0, 6, CHDT_PERCENT, 0, 0},   {0, 7, CHDT_PERCENT, 0, 0},   {1, 0, CHDT_EXPONENTIAL, 2, 0},
      {1, 1, CHDT_EXPONENTIAL, 2, 0}, {1, 2, CHDT_GENERAL, 0, 0},
  };
  for (auto& c : want) {
    const CHCELL& cell = b.sections[c.sheet].cells.at(c.index).cell;
    SCOPED_TRACE(std::to_string(c.sheet) + "/" + std::to_string(c.index));
    EXPECT_EQ(cell.display, c.display);
    EXPECT_EQ(cell.decimals, c.decimals);
    EXPECT_EQ(cell.numberFlags, c.flags);
  }
}

TEST_F(RdWk3Test, ScaledSmallNumberKeepsItsCodeUnderCurrency) {
  Wk3File w;
  w.RowFormat(0, 0, {{0x22}}).Small(0, 0, 0, 0x35);
  Book b = Read(w, 0);
  const CHCELL& c = b.sections.at(0).cells.at(0).cell;
  EXPECT_EQ(c.display, CHDT_CURRENCY);
  // 0x40 comes from the scaled small number and 9 from the currency format; neither may overwrite
  // the other.
  EXPECT_EQ(c.numberFlags, 0x49);
  EXPECT_EQ(IntValue(c), 3);
}

TEST_F(RdWk3Test, CutFileEndsWithTheEndBreak) {
  Wk3File w(1, 2, 5);
  for (int r = 0; r < 6; ++r) w.Number(0, uint16_t(r), 0, r);
  std::string bytes = w.Bytes(false);
  // Thirty bytes are cut off the end, yet open must still succeed and reading must finish with an
  // end break.
  bytes.resize(bytes.size() - 30);
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(ByteBuilder().Str(bytes).WriteFile(dir_.path(), "C.WK3"), FIID_123R3), VWERR_OK);
  d.Rec().SetColumns(0, 2);
  d.Section();
  EXPECT_GT(d.ReadToEnd(), 0);
  EXPECT_TRUE(d.Rec().SawEnd());
}

}  // namespace
