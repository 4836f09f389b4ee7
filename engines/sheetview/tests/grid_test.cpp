// The grid over made-up sections: lookup, geometry, the engine's answers and its paint.
#include <cstdio>
#include <cstring>
#include <utility>

#include <gtest/gtest.h>

#include "sheet_host.h"

namespace {

// The test font: 16 pixels high, glyphs 8 wide. Rows are 16 + 3 made even = 20 pixels, the row
// headings 6 x 8 = 48 wide, a column of 9 characters 9 x 8 x 3 / 2 = 108 wide.
constexpr int kRow = 20, kHead = 48, kCol9 = 108;

SheetSection ThreeColumns() {
  SheetSection s;
  s.Column(9, "A").Column(9, "B").Column(10, "C");
  s.Chunk(0, 0, 2, 2).Text(0, 0, "top").Text(1, 2, "right").Slot(2, 1, 0x8004);
  s.Chunk(3, 0, 5, 2).Text(4, 1, "lower");
  return s;
}

TEST(SheetGrid, LooksCellsUpInCompleteChunksOnly) {
  SheetSection s = ThreeColumns();
  s.Chunk(6, 0, 9, 2).Text(7, 0, "unread").complete = false;
  SheetHost host;
  host.Show(s);
  SSINFO* ss = host.ss();
  EXPECT_EQ(ss->lastRow, 5u);
  EXPECT_EQ(ss->lastCol, 2);
  EXPECT_EQ(CellShown(ss, 0, 0), "top");
  EXPECT_EQ(CellShown(ss, 1, 2), "right");
  EXPECT_EQ(CellShown(ss, 4, 1), "lower");
  EXPECT_EQ(CellShown(ss, 0, 1), "none");   // empty slot
  EXPECT_EQ(CellShown(ss, 2, 1), "none");   // bit 15 set
  EXPECT_EQ(CellShown(ss, 7, 0), "none");   // beyond the last complete chunk
  EXPECT_EQ(CellShown(ss, 0, 3), "none");   // beyond the last column
}

TEST(SheetGrid, GeometryInPixels) {
  SheetHost host;
  host.Show(ThreeColumns());
  SSINFO* ss = host.ss();
  EXPECT_EQ(ss->rowHeight, kRow);
  EXPECT_EQ(ss->headHeight, kRow);
  EXPECT_EQ(ss->rowHeadWidth, kHead);
  EXPECT_EQ(SSCOLWIDTH(ss, 0), kCol9);
  EXPECT_EQ(SSCOLWIDTH(ss, 2), 120);
  RECT r = SSCELLRECT(ss, 2, 3);
  EXPECT_EQ(r.left, kHead + 2 * kCol9);
  EXPECT_EQ(r.right, kHead + 2 * kCol9 + 120);
  EXPECT_EQ(r.top, kRow + 3 * kRow);
  EXPECT_EQ(r.bottom, kRow + 4 * kRow);
  // Scrolled: rectangles of cells out of view lie before the headings.
  ss->topRow = 2;
  ss->leftCol = 1;
  r = SSCELLRECT(ss, 0, 0);
  EXPECT_EQ(r.left, kHead - kCol9);
  EXPECT_EQ(r.top, kRow - 2 * kRow);
}

TEST(SheetGrid, HitTests) {
  SheetHost host;
  host.Show(ThreeColumns());
  SSINFO* ss = host.ss();
  struct HitCase {
    int x, y;
    WORD col;
    DWORD row;
    WORD flags;
  } cases[] = {
      {kHead, kRow, 0, 0, 0},
      {kHead + kCol9 - 1, kRow + kRow - 1, 0, 0, 0},
      {kHead + kCol9, kRow + kRow, 1, 1, 0},
      {5, 5, 0, 0, 3},
      {5, kRow + 2 * kRow + 1, 0, 2, 2},
      {kHead + 2 * kCol9 + 10, 3, 2, 0, 1},
      {3000, 3000, 2, 5, 0},  // beyond the sheet: the last column and row
  };
  for (const HitCase& c : cases) {
    WORD col = 99;
    DWORD row = 99;
    EXPECT_EQ(SSHITTEST(ss, c.x, c.y, &col, &row), c.flags) << c.x << "," << c.y;
    EXPECT_EQ(col, c.col) << c.x << "," << c.y;
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
  }
}

TEST(SheetGrid, AnswersTheView) {
  struct InfoCase {
    WPARAM kind;
    LRESULT answer;
  } cases[] = {{0, 0}, {1, 64}, {2, 80}, {4, 1}, {5, 1}, {6, 15}, {7, 7}, {9, 0}};
  for (const InfoCase& c : cases) EXPECT_EQ(LVSHEETWNDPROC(0, PLXD_GETINFO, c.kind, 0, nullptr), c.answer) << c.kind;
  EXPECT_EQ(LVSHEETWNDPROC(0, PLXD_GETINFO, PLXDGI_INSTANCESIZE, 0, nullptr), LRESULT(sizeof(SSINFO)));
  // The name fits the view's 16-byte buffer; nothing is written past it.
  char name[24];
  std::memset(name, 0x5A, sizeof name);
  EXPECT_EQ(LVSHEETWNDPROC(0, PLXD_GETINFO, PLXDGI_NAME, reinterpret_cast<LPARAM>(name), nullptr), 0);
  EXPECT_STREQ(name, "Spreadsheet");
  for (size_t i = 16; i < sizeof name; i++) EXPECT_EQ(name[i], 0x5A);
}

TEST(SheetGrid, InitTellsTheViewItCanCopy) {
  SheetHost host;
  host.Show(ThreeColumns());
  EXPECT_NE(std::find(host.viewLog().begin(), host.viewLog().end(), std::to_string(PLXVN_CANCOPYCHANGED) + " 1"),
            host.viewLog().end());
  EXPECT_EQ(host.ss()->sel.mode, 1);
}

TEST(SheetGrid, SheetWithoutColumnsShowsAnEmptyGrid) {
  SheetSection s;
  s.Chunk(0, 0, 0, 0).complete = false;
  SheetHost host;
  host.Show(s);
  SSINFO* ss = host.ss();
  EXPECT_EQ(ss->lastCol, -1);
  EXPECT_EQ(ss->positionCount, 1u);
  EXPECT_EQ(CellShown(ss, 0, 0), "none");
  std::string t = host.PaintTrace();
  // Row 1's heading and grey beside it; no text, no column heading.
  EXPECT_NE(t.find("\"1\""), std::string::npos) << t;
  EXPECT_TRUE(TraceLines(t, "ExtTextOut").empty()) << t;
}

TEST(SheetGrid, ColumnCountGrowingLaterIsClamped) {
  SheetSection s = ThreeColumns();
  s.complete = false;
  SheetHost host;
  host.Show(s);
  s.Column(9, "D").Column(9, "E");
  s.Chunk(6, 0, 8, 4).Text(6, 4, "far");
  host.Grow(s);
  SSINFO* ss = host.ss();
  EXPECT_EQ(ss->lastRow, 8u);
  EXPECT_EQ(ss->lastCol, 2);  // the position table holds three columns
  EXPECT_EQ(CellShown(ss, 6, 4), "none");
  host.PaintTrace();
}

TEST(SheetGrid, WideSheetsKeep32BitPositions) {
  SheetSection s;
  for (int c = 0; c < 300; c++) s.Column(200, "H");  // 2400 pixels each
  s.Chunk(0, 290, 0, 299).Text(0, 299, "last");
  SheetHost host;
  host.Show(s);
  SSINFO* ss = host.ss();
  EXPECT_EQ(SSCOLWIDTH(ss, 0), 2400);
  ss->leftCol = 295;
  RECT r = SSCELLRECT(ss, 299, 0);
  EXPECT_EQ(r.left, kHead + 4 * 2400);
  ss->leftCol = 0;
  r = SSCELLRECT(ss, 299, 0);
  EXPECT_EQ(r.left, kHead + 299 * 2400);
  WORD col;
  DWORD row;
  ss->leftCol = 290;
  SSHITTEST(ss, kHead + 9 * 2400 + 5, kRow, &col, &row);
  EXPECT_EQ(col, 299);
}

// The text drawing calls of one paint, in order.
std::vector<std::string> Texts(SheetHost& host) { return TraceLines(host.PaintTrace(), "ExtTextOut"); }

TEST(SheetGrid, PaintsCellsByAlignment) {
  SheetSection s;
  s.Column(9, "A").Column(9, "B").Column(9, "C").Column(9, "D");
  s.Chunk(0, 0, 3, 3)
      .Text(0, 0, "left")
      .Text(0, 1, "right", CHALIGN_RIGHT)
      .Text(0, 2, "mid", CHALIGN_CENTER)
      .Text(1, 0, "ab", CHALIGN_FILL)
      .Data(1, 1, DoubleCell(2.5))
      .Record(1, 2, 15)
      .Record(1, 3, 77)
      .Text(2, 0, "odd", 9);
  SheetHost host;
  host.Show(s);
  std::vector<std::string> t = Texts(host);
  ASSERT_GE(t.size(), 1u);
  std::string all;
  for (const std::string& l : t) all += l + "\n";
  int y0 = kRow + 1, y1 = 2 * kRow + 1;
  int c1 = kHead + kCol9, c2 = kHead + 2 * kCol9, c3 = kHead + 3 * kCol9;
  auto has = [&](const std::string& s) { return all.find(s) != std::string::npos; };
  // Left: 3 pixels in; right: 3 pixels before the column's end; centre: about the middle.
  EXPECT_TRUE(has("ExtTextOut " + std::to_string(kHead + 3) + " " + std::to_string(y0) + " ")) << all;
  EXPECT_TRUE(has("ExtTextOut " + std::to_string(c2 - 5 * 8 - 3) + " " + std::to_string(y0) + " ")) << all;
  EXPECT_TRUE(has("ExtTextOut " + std::to_string(c2 + kCol9 / 2 - 12) + " " + std::to_string(y0) + " ")) << all;
  // Fill: "ab" (16 pixels) repeated across the column from its left edge.
  for (int x = kHead; x < c1 - 1; x += 16)
    EXPECT_TRUE(has("ExtTextOut " + std::to_string(x) + " " + std::to_string(y1) + " ")) << x << "\n" << all;
  EXPECT_TRUE(has("\"2.5\"")) << all;
  EXPECT_TRUE(has("ExtTextOut " + std::to_string(c3 + 3) + " " + std::to_string(y1) + " ") && has("\"Bad Type\"")) << all;
  EXPECT_FALSE(has("\"odd\"")) << all;  // unknown alignment draws nothing
}

TEST(SheetGrid, TextRunsOverEmptyNeighboursAndInFromOutside) {
  SheetSection s;
  for (int c = 0; c < 8; c++) s.Column(9, std::string(1, char('A' + c)));
  s.Chunk(0, 0, 1, 7).Text(0, 0, std::string(40, 'w')).Data(1, 0, DoubleCell(12345678));
  SheetHost host;
  host.Show(s);
  // Left-aligned text wider than its column is drawn opaque up to its end.
  std::vector<std::string> t = Texts(host);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NE(t[0].find("ExtTextOut 51 21 6 " + std::to_string(kHead) + " 20 " + std::to_string(kHead + 3 + 320) + " 39"), std::string::npos) << t[0];
  // Scrolled two columns right: the text cell still shows from outside, the number does not.
  host.ss()->leftCol = 2;
  t = Texts(host);
  ASSERT_EQ(t.size(), 1u) << t.size();
  EXPECT_NE(t[0].find(std::string(40, 'w')), std::string::npos);
  EXPECT_NE(t[0].find("ExtTextOut " + std::to_string(kHead - 2 * kCol9 + 3) + " 21 "), std::string::npos) << t[0];
}

// A number never leaves its cell: it shows the digits that fit. A text runs over empty cells
// only: right-aligned text beside a filled cell stops at that cell's edge.
TEST(SheetGrid, NumbersStayInTheirCellsAndTextOnlyCrossesEmptyOnes) {
  SheetSection s;
  s.Column(9, "A").Column(5, "B").Column(9, "C");
  CHCELL wide = DoubleCell(0.14963475091262);
  wide.alignment = CHALIGN_RIGHT;
  const std::string longText(12, 'r');
  s.Chunk(0, 0, 2, 2)
      .Data(0, 0, DoubleCell(46.7))
      .Data(0, 1, wide)
      .Text(1, 0, "a")
      .Text(1, 1, longText, CHALIGN_RIGHT)
      .Text(2, 1, longText, CHALIGN_RIGHT);
  SheetHost host;
  host.Show(s);
  const int bLeft = kHead + kCol9, bRight = bLeft + 5 * 8 * 3 / 2;
  // The clip rectangle (left, right) of the text drawn for `what` on row `row`.
  auto clip = [&](const std::string& what, int row) {
    for (const std::string& l : Texts(host)) {
      int x, y, o, cl, ct, cr, cb;
      if (l.find("\"" + what + "\"") == std::string::npos) continue;
      if (std::sscanf(l.c_str(), "ExtTextOut %d %d %d %d %d %d %d", &x, &y, &o, &cl, &ct, &cr, &cb) == 7 &&
          ct == kRow + row * kRow)
        return std::make_pair(cl, cr);
    }
    return std::make_pair(-1, -1);
  };
  // 56 pixels of room, 8 a glyph: seven characters.
  EXPECT_EQ(clip("0.14963", 0), std::make_pair(bLeft, bRight - 1));
  EXPECT_EQ(clip(longText, 1), std::make_pair(bLeft, bRight - 1));
  EXPECT_EQ(clip(longText, 2), std::make_pair(bRight - 3 - 96, bRight - 1));
}

TEST(SheetGrid, PaintsHeadingsGridAndGrey) {
  SheetHost host(400, 300);
  host.Show(ThreeColumns());
  std::string t = host.PaintTrace();
  // Column headings centred in boxes above the grid, row numbers at the left.
  for (const char* h : {"\"A\"", "\"B\"", "\"C\"", "\"1\"", "\"6\""}) EXPECT_NE(t.find(h), std::string::npos) << h << "\n" << t;
  EXPECT_EQ(t.find("\"7\""), std::string::npos);
  // Grey below row 6 and right of column C (the sheet is 48 + 336 = 384 wide, 140 high).
  EXPECT_NE(t.find("PatBlt 0 140 400 160 F00021"), std::string::npos) << t;
  EXPECT_NE(t.find("PatBlt 384 0 16 300 F00021"), std::string::npos) << t;
  // One dotted line at the foot of every row and the right of every column.
  EXPECT_NE(t.find("PatBlt 48 39 336 1 F00021"), std::string::npos) << t;
  EXPECT_NE(t.find("PatBlt 155 20 1 120 F00021"), std::string::npos) << t;
  // The selected cell A1 is inverted last: a frame on its gridlines, one pixel wide at the
  // headings, three elsewhere.
  EXPECT_NE(t.find("PatBlt 48 20 109 21 550009\nPatBlt 49 21 105 17 550009"), std::string::npos) << t;
}

}  // namespace

namespace {

TEST(SheetGrid, DamagedChunksStayInBounds) {
  SheetSection s;
  s.Column(9, "A").Column(9, "B").Column(9, "C");
  // A slot pointing at the slot table, one at the chunk's last bytes, a text length past the end.
  s.Chunk(0, 0, 2, 2)
      .Slot(0, 0, 4080)
      .Slot(0, 1, 4093)
      .Record(1, 0, CHCELL_TEXT, {6, 0, 0, 0, 0, 0, 0xFF, 0xFF, 'a', 'b'})
      .Record(1, 1, CHCELL_DATA, {26, 0, 77, 0});
  SheetHost host;
  host.Show(s);
  std::string t = host.PaintTrace();
  EXPECT_NE(t.find("\"A\""), std::string::npos);
  EXPECT_EQ(CellShown(host.ss(), 0, 1), "none");
  EXPECT_LE(CellShown(host.ss(), 1, 0).size(), size_t(CH_CHUNKLIMIT));
  host.Send(PLXVW_SELECTALL);
  host.Send(PLXVW_COPY);
}

}  // namespace
