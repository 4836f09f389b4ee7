// Sheets read by the script reader through the real chunker: many bands, read all at once or
// step by step while shown.
#include <cstring>

#include <gtest/gtest.h>

#include "script_cells.h"
#include "sheet_host.h"

namespace {

std::string Columns(int n) {
  std::string s = "type 1\ncellinfo\n";
  for (int i = 0; i < n; i++) s += "colinfo 9 C" + std::to_string(i) + "\n";
  return s;
}

// The text GeneratedCell's form stands for.
// A missing cell shows nothing.
std::string Shown(SSINFO* ss, DWORD row, WORD col) {
  std::string s = CellShown(ss, row, col);
  return s == "none" ? "" : s;
}

std::string Expected(uint32_t row, uint32_t col, uint32_t columns) {
  std::string f = GeneratedCell(row, col, columns);
  if (f[0] == 't') {
    std::string t = f.substr(2);
    t.erase(std::remove(t.begin(), t.end(), '|'), t.end());
    return t;
  }
  if (f[0] == 'd') return std::to_string(row * 256 + col);
  return "";
}

void ExpectAllCells(SSINFO* ss, uint32_t rows, uint32_t columns) {
  int bad = 0;
  for (uint32_t r = 0; r < rows && bad < 5; r++)
    for (uint32_t c = 0; c < columns && bad < 5; c++)
      if (Shown(ss, r, WORD(c)) != Expected(r, c, columns)) {
        ADD_FAILURE() << "row " << r << " column " << c << ": " << Shown(ss, r, WORD(c)) << " for "
                      << Expected(r, c, columns);
        bad++;
      }
}

TEST(SheetScript, ManyBandsReadWhole) {
  SheetHost host;
  host.ShowScript(Columns(24) + "gensheet 600 24\neof");
  SSINFO* ss = host.ss();
  EXPECT_TRUE(ss->state & SSF_COMPLETE);
  EXPECT_EQ(ss->lastRow, 599u);
  EXPECT_EQ(ss->lastCol, 23);
  ExpectAllCells(ss, 600, 24);
  char h[48];
  SSGETHEADING(ss, 17, h, sizeof h);
  EXPECT_STREQ(h, "C17");
}

TEST(SheetScript, PartlyReadSheetGrowsAsTheViewReads) {
  SheetHost host;
  host.ShowScript(Columns(6) + "gensheet 3000 6\neof", 2);
  SSINFO* ss = host.ss();
  EXPECT_FALSE(ss->state & SSF_COMPLETE);
  DWORD first = ss->lastRow;
  EXPECT_LT(first, 2999u);
  // Paints of the part read so far stay inside it.
  std::string t = host.PaintTrace();
  EXPECT_NE(t.find("\"1\""), std::string::npos);
  HWND view = GetParent(host.display());
  int steps = 0;
  while (SendMessage(view, PLXVW_READAHEAD, 0, 0) && steps < 100000) {
    ASSERT_GE(ss->lastRow, first);
    first = ss->lastRow;
    steps++;
  }
  EXPECT_TRUE(ss->state & SSF_COMPLETE);
  EXPECT_EQ(ss->lastRow, 2999u);
  ExpectAllCells(ss, 3000, 6);
}

TEST(SheetScript, FirstScreenIsInvalidatedWhenRowsArrive) {
  SheetHost host;
  host.ShowScript(Columns(2) + "gensheet 500 2\neof", 1);
  SSINFO* ss = host.ss();
  DWORD before = ss->lastRow;
  // Scrolled so that the last row read is at the top: the rows below it are on screen.
  ss->topRow = before;
  ValidateRect(host.display(), nullptr);
  HWND view = GetParent(host.display());
  while (ss->lastRow == before && SendMessage(view, PLXVW_READAHEAD, 0, 0)) {
  }
  ASSERT_GT(ss->lastRow, before);
  RECT upd;
  ASSERT_TRUE(GetUpdateRect(host.display(), &upd, FALSE));
  EXPECT_EQ(upd.top, int(ss->headHeight));
  EXPECT_EQ(upd.left, 0);
}

}  // namespace
