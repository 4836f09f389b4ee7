// Search: text cells only, in reading order from the anchor (find) or the cell after it (find
// next), no wrapping.
#include <cstring>

#include <gtest/gtest.h>

#include "sheet_host.h"

namespace {

PLXSEARCHINFO Request(const std::string& text, WORD matchCase = 1, WORD direction = 1) {
  PLXSEARCHINFO s;
  std::memset(&s, 0, sizeof s);
  std::memcpy(s.text, text.data(), std::min<size_t>(text.size(), sizeof s.text));
  s.length = WORD(text.size());
  s.matchCase = matchCase;
  s.origin = 1;
  s.direction = direction;
  return s;
}

SheetSection Sheet() {
  SheetSection s;
  for (int c = 0; c < 3; c++) s.Column(9, "H");
  s.Chunk(0, 0, 39, 2)
      .Text(0, 0, "A12")
      .Data(0, 1, IntCell(12))
      .Text(1, 2, "TOTAL")
      .Text(5, 1, "a12b")
      .Text(30, 0, "x12");
  return s;
}

std::string Anchor(SSINFO* ss) { return std::to_string(ss->sel.anchorRow) + ":" + std::to_string(ss->sel.anchorCol); }

TEST(SheetSearch, ForwardVisitsTextCellsOnceThenStops) {
  SheetHost host(400, 200);
  host.Show(Sheet());
  SSINFO* ss = host.ss();
  EXPECT_EQ(host.Send(PLXVW_FINDNEXT, 0), -1);  // nothing searched yet
  PLXSEARCHINFO s = Request("12");
  // A new search finds the anchor cell A1 itself; the number 12 never matches.
  EXPECT_EQ(host.Send(PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&s)), 0);
  EXPECT_EQ(Anchor(ss), "0:0");
  EXPECT_EQ(host.Send(PLXVW_FINDNEXT, 0), 0);
  EXPECT_EQ(Anchor(ss), "5:1");
  EXPECT_EQ(host.Send(PLXVW_FINDNEXT, 0), 0);
  EXPECT_EQ(Anchor(ss), "30:0");
  // Scrolled into view.
  EXPECT_LE(ss->topRow, 30u);
  EXPECT_GT(ss->topRow + SsVisibleRows(ss), 30u);
  EXPECT_EQ(host.Send(PLXVW_FINDNEXT, 0), 1);
  EXPECT_EQ(Anchor(ss), "30:0");
  // Backward to the start, then nothing before A1.
  EXPECT_EQ(host.Send(PLXVW_FINDNEXT, 2), 0);
  EXPECT_EQ(Anchor(ss), "5:1");
  EXPECT_EQ(host.Send(PLXVW_FINDNEXT, 2), 0);
  EXPECT_EQ(Anchor(ss), "0:0");
  EXPECT_EQ(host.Send(PLXVW_FINDNEXT, 2), 1);
  EXPECT_EQ(host.Send(PLXVW_FINDNEXT, 7), -1);
}

TEST(SheetSearch, CaseAndLengths) {
  SheetHost host;
  host.Show(Sheet());
  SSINFO* ss = host.ss();
  PLXSEARCHINFO s = Request("total", 1);
  EXPECT_EQ(host.Send(PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&s)), 1);
  s = Request("total", 2);
  EXPECT_EQ(host.Send(PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&s)), 0);
  EXPECT_EQ(Anchor(ss), "1:2");
  s = Request("");
  EXPECT_EQ(host.Send(PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&s)), -1);
  EXPECT_EQ(host.Send(PLXVW_FINDTEXT, 0, 0), -1);
  s = Request("TOTALS");
  EXPECT_EQ(host.Send(PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&s)), 1);
  // A length past the 80 bytes of text is held to them.
  s = Request(std::string(80, 'Q'));
  s.length = 5000;
  EXPECT_EQ(host.Send(PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&s)), 1);
  EXPECT_EQ(ss->search.length, 80);
  // A direction of neither kind searches nothing.
  s = Request("x12", 1, 0);
  EXPECT_EQ(host.Send(PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&s)), 0);
  EXPECT_EQ(Anchor(ss), "1:2");
}

}  // namespace
