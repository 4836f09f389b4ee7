// rdfcs through its routine table with the recording routines: titles in row 0 and column 0,
// numbers found through the position store, pool texts and the pool cursor, 12- and 14-byte
// entries, and headers whose counts go past the tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <chunker.h>

#include "fcsbuilder.h"
#include "rdfcs.h"
#include "reader_driver.h"
#include "sheet_book.h"
#include "test_env.h"

namespace {

struct Book : SheetBook {
  int16_t open = 0;
};

class RdFcsTest : public ::testing::Test {
 protected:
  Book Read(const std::string& bytes, uint16_t first = 0, uint16_t last = 255) {
    Book b;
    static_cast<SheetBook&>(b) = ReadSheetBook(VWGETRTNS, ByteBuilder().Str(bytes).WriteFile(dir_.path(), "T.FCS"),
                                               FIID_FIRSTCHOICESS, first, last, &b.open, 256);
    return b;
  }
  ScopedTempDir dir_;
};

TEST_F(RdFcsTest, Refusals) {
  std::string good = FcsFile(1, 1).Bytes();
  std::string badSignature = good, badMarker = good;
  badSignature[9] = 'X';
  badMarker[513] = 0;
  EXPECT_EQ(Read(good).open, VWERR_OK);
  EXPECT_EQ(Read(badSignature).open, VWERR_BADFILE);
  EXPECT_EQ(Read(badMarker).open, VWERR_BADFILE);
}

TEST_F(RdFcsTest, TitlesAndCells) {
  FcsFile f(3, 20);
  f.Width(1, 30).Width(2, 2).ColumnTitle(1, {"ab", "cd"}).ColumnTitle(3, {"Third"}).RowTitle(5, {"Row", "five"});
  f.Number(1, 1, 2.5, 0x08 | 0x04, 2);   // currency, thousands
  f.Number(2, 17, -1, 0x02, 1);          // second group of column 2: entry N + 1
  f.Text(3, 2, "pooled").Text(1, 20, "marked", true);
  uint8_t err[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x7F};
  f.Raw(2, 20, 0x90, err);
  Book b = Read(f.Bytes(), 0, 3);
  ASSERT_EQ(b.open, VWERR_OK);
  const SheetSection& s = b.sections.at(0);
  EXPECT_EQ(s.headings, (std::vector<std::string>{"C0", "C1", "C2", "C3"}));
  EXPECT_EQ(s.widths, (std::vector<uint16_t>{9, 20, 6, 9}));
  ASSERT_EQ(s.cells.size(), 21u * 4);
  auto at = [&](int r, int c) -> const SheetOut& { return s.cells[r * 4 + c]; };
  EXPECT_EQ(at(0, 0).kind, ".");
  EXPECT_EQ(at(0, 1).text, "ab cd");
  EXPECT_EQ(at(0, 1).alignment, 2);
  EXPECT_EQ(at(0, 3).text, "Third");
  EXPECT_EQ(at(5, 0).text, "Row five");
  EXPECT_EQ(at(5, 0).alignment, 0);
  EXPECT_EQ(at(1, 1).cell.display, CHDT_CURRENCY);
  EXPECT_EQ(at(1, 1).cell.numberFlags, 8);
  EXPECT_EQ(at(1, 1).cell.decimals, 2);
  EXPECT_EQ(at(17, 2).cell.display, CHDT_PERCENT);
  EXPECT_EQ(at(17, 2).cell.decimals, 1);
  EXPECT_EQ(at(2, 3).text, "pooled");
  EXPECT_EQ(at(20, 1).text, "marked");
  EXPECT_EQ(at(20, 2).kind, "E");
  EXPECT_EQ(at(3, 3).kind, ".");
  EXPECT_EQ(b.breaks, "BREAK EOF;");
}

TEST_F(RdFcsTest, WideEntriesDatesAndTimes) {
  FcsFile f(2, 1, true);
  f.Number(1, 1, 33000, 0, 0, 0x08).Number(2, 1, 0.5, 0, 0, 0x80);
  Book b = Read(f.Bytes(), 0, 2);
  const SheetSection& s = b.sections.at(0);
  ASSERT_EQ(s.Kinds(), "....DD");
  EXPECT_EQ(s.cells[4].cell.display, CHDT_DATE);
  EXPECT_EQ(s.cells[4].cell.decimals, 0x688);
  EXPECT_EQ(s.cells[5].cell.display, CHDT_TIME);
}

TEST_F(RdFcsTest, PoolCursorStepsBack) {
  // With a band of column 2 alone the walk reaches (1,2) after passing (1,1)'s entry; a read
  // from an earlier spot sends the cursor back to entry 0.
  FcsFile f(2, 3);
  f.Text(1, 1, "a").Text(2, 1, "b").Text(1, 3, "c").Text(2, 3, "d");
  ReaderDriver d(VWGETRTNS);
  d.Rec().SetUserSize(256);
  ASSERT_EQ(d.Open(f.WriteFile(dir_.path(), "P.FCS"), FIID_FIRSTCHOICESS), VWERR_OK);
  d.Rec().SetColumns(1, 2);
  d.Section();
  std::vector<ReaderPass> passes = d.ReadPasses(2);
  ASSERT_GE(passes.size(), 3u);
  for (size_t i = passes.size(); i-- > 0;) {
    ReaderPass again = d.Replay(passes[i]);
    ASSERT_EQ(again.calls.size(), passes[i].calls.size()) << i;
    for (size_t k = 0; k < again.calls.size(); ++k) EXPECT_EQ(again.calls[k].text, passes[i].calls[k].text);
  }
  std::string texts;
  for (const ReaderPass& pass : passes)
    for (const SortnRecord& c : pass.calls)
      if (c.id == SORTN_PUTTEXTCELL) texts.append(c.data.begin(), c.data.end());
  EXPECT_EQ(texts, "abcd");
}

TEST_F(RdFcsTest, CountsPastTheTablesAreCut) {
  // A descriptor count and a last column far past the width table: 768 columns at most, the
  // descriptors after them skipped, so the records after them are still found.
  FcsFile f(1000, 2);
  f.ColumnTitle(900, {"far"}).Number(1, 1, 7).Text(2, 2, "t");
  Book b = Read(f.Bytes(), 0, 2);
  ASSERT_EQ(b.open, VWERR_OK);
  const SheetSection& s = b.sections.at(0);
  EXPECT_EQ(s.widths.size(), 256u);
  ASSERT_EQ(s.cells.size(), 9u);
  EXPECT_EQ(s.cells[4].kind, "D");
  EXPECT_EQ(s.cells[8].text, "t");
}

}  // namespace
