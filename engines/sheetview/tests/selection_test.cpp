// Selection, scrolling, keys and mouse: the screen after any sequence of operations equals a
// fresh paint, and the ranges the operations leave.
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "sheet_host.h"

namespace {

constexpr int kRow = 20, kHead = 48, kCol = 108;

SheetSection Big(int columns = 12, int rows = 200) {
  SheetSection s;
  for (int c = 0; c < columns; c++) s.Column(9, std::string(1, char('A' + c)));
  for (int band = 0; band < rows; band += 50) {
    SheetChunk& ch = s.Chunk(WORD(band), 0, WORD(band + 49), WORD(columns - 1));
    for (int r = band; r < band + 50; r += 3) ch.Text(WORD(r), WORD(r % columns), "cell" + std::to_string(r));
  }
  return s;
}

std::vector<COLORREF> Screen(SheetHost& host) {
  UpdateWindow(host.display());
  SSINFO* ss = host.ss();
  const int w = ss->clientWidth, h = ss->clientHeight;
  // The window's pixels copied out in one piece, top row first.
  HDC dc = GetDC(host.display());
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bm = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ old = SelectObject(mem, bm);
  BitBlt(mem, 0, 0, w, h, dc, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  std::vector<COLORREF> bottomUp(size_t(w) * h), px;
  EXPECT_EQ(GetDIBits(mem, bm, 0, UINT(h), bottomUp.data(), &bi, DIB_RGB_COLORS), h);
  for (int y = h - 1; y >= 0; y--) px.insert(px.end(), bottomUp.begin() + ptrdiff_t(y) * w, bottomUp.begin() + ptrdiff_t(y + 1) * w);
  DeleteObject(bm);
  DeleteDC(mem);
  ReleaseDC(host.display(), dc);
  return px;
}

std::vector<COLORREF> Fresh(SheetHost& host) {
  InvalidateRect(host.display(), nullptr, TRUE);
  return Screen(host);
}

// The Shift key pressed or released, as the keyboard state shows it.
void Shift(bool down) {
  PlxInjectKey(VK_SHIFT, down);
  PlxPumpUntilIdle();
}

// Where two screens differ: the count and the bounding box of the differing pixels.
std::string Differences(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, int width) {
  int n = 0, x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
  for (size_t i = 0; i < a.size() && i < b.size(); i++) {
    if (a[i] == b[i]) continue;
    int x = int(i) % width, y = int(i) / width;
    n++;
    x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
  }
  if (!n && a.size() == b.size()) return "";
  return std::to_string(n) + " pixels in " + std::to_string(x1) + "," + std::to_string(y1) + " to " +
         std::to_string(x2) + "," + std::to_string(y2);
}

LPARAM At(int x, int y) { return MAKELONG(WORD(x), WORD(y)); }

// The screen as it is, then compared with a fresh paint (in that order).
std::string ScreenVsFresh(SheetHost& host) {
  std::vector<COLORREF> now = Screen(host);
  return Differences(now, Fresh(host), host.ss()->clientWidth);
}

void Click(SheetHost& host, int x, int y, WPARAM keys = 0) {
  host.Send(WM_LBUTTONDOWN, keys, At(x, y));
  host.Send(WM_LBUTTONUP, keys, At(x, y));
}

int CellX(int col) { return kHead + col * kCol + kCol / 2; }
int CellY(int row) { return kRow + row * kRow + kRow / 2; }

std::string List(const SSRANGELIST& l) {
  std::string s;
  for (WORD i = 0; i < l.count; i++) s += "[" + std::to_string(l.r[i].first) + "," + std::to_string(l.r[i].last) + "]";
  return s;
}

// Random drags (some beyond the window), Ctrl+clicks on headings and cells, arrows with and
// without Shift and scrolls; the screen is compared with a fresh paint after every one.
void RandomOperations(uint32_t seed, int maxKind) {
  SheetHost host(400, 300);
  host.Show(Big());
  std::mt19937 rng(seed);
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int step = 0; step < 150; step++) {
    int k = in(0, maxKind);
    if (k <= 2) {
      WPARAM keys = in(0, 3) == 0 ? MK_SHIFT : 0;
      int x = in(0, 399), y = in(0, 299);
      host.Send(WM_LBUTTONDOWN, keys, At(x, y));
      for (int i = 0; i < 4; i++) {
        int mx = in(-30, 430), my = in(-30, 330);
        host.Send(WM_MOUSEMOVE, MK_LBUTTON, At(mx, my));
      }
      x = in(0, 399), y = in(0, 299);
      host.Send(WM_LBUTTONUP, 0, At(x, y));
    } else if (k == 3) {
      Click(host, in(0, 399), in(0, kRow - 1), MK_CONTROL);  // a column heading
    } else if (k == 4) {
      Click(host, in(0, kHead - 1), in(0, 299), MK_CONTROL);  // a row heading
    } else if (k == 5) {
      int x = in(0, 399), y = in(0, 299);
      Click(host, x, y, in(0, 1) ? MK_CONTROL : 0);
    } else if (k == 6) {
      host.Send(in(0, 1) ? WM_VSCROLL : WM_HSCROLL, WPARAM(in(0, 3)));
    } else if (k == 7) {
      host.Send(WM_VSCROLL, SB_THUMBPOSITION, At(in(0, 4096), 0));
    } else {
      bool shift = in(0, 1);
      int key = VK_LEFT + in(0, 3);
      Shift(shift);
      host.Send(WM_KEYDOWN, WPARAM(key));
      Shift(false);
    }
    std::vector<COLORREF> now = Screen(host);
    ASSERT_EQ(Differences(now, Fresh(host), host.ss()->clientWidth), "")
        << "step " << step << " kind " << k << " mode " << host.ss()->sel.mode;
  }
}

// Among them drags that scroll a range's last column off to the left: its frame's one pixel
// past that column stays at the grid's edge and must be hidden with the range.
TEST(SheetSelection, ScreenEqualsAFreshPaintAfterRandomOperations) {
  for (uint32_t seed : {7u, 8u, 9u}) RandomOperations(seed, 9);
}

TEST(SheetSelection, FrameOfACellScrolledOffLeavesItsEdgePixel) {
  // The frame of A1 reaches one pixel into B and into row 2; scrolling either off by one keeps
  // that pixel at the grid's edge, in a fresh paint too.
  for (UINT bar : {UINT(WM_HSCROLL), UINT(WM_VSCROLL)}) {
    SheetHost host(400, 300);
    host.Show(Big());
    UpdateWindow(host.display());
    Click(host, CellX(0), CellY(0));
    host.Send(bar, SB_LINEDOWN);
    EXPECT_EQ(ScreenVsFresh(host), "") << bar;
    host.Send(bar, SB_LINEUP);
    EXPECT_EQ(ScreenVsFresh(host), "") << bar;
  }
}

TEST(SheetSelection, ScreenEqualsAFreshPaintAfterShortRuns) {
  // The first steps of the random runs, which hold today.
  SheetHost host(400, 300);
  host.Show(Big());
  Click(host, CellX(1), CellY(2));
  host.Send(WM_LBUTTONDOWN, 0, At(CellX(1), CellY(2)));
  host.Send(WM_MOUSEMOVE, MK_LBUTTON, At(CellX(2), CellY(8)));
  host.Send(WM_MOUSEMOVE, MK_LBUTTON, At(CellX(0), CellY(0)));
  host.Send(WM_MOUSEMOVE, MK_LBUTTON, At(200, 330));
  host.Send(WM_LBUTTONUP, 0, At(200, 200));
  EXPECT_EQ(ScreenVsFresh(host), "");
  Click(host, CellX(1), 5, MK_CONTROL);
  Click(host, CellX(2), 5, MK_CONTROL);
  Click(host, 5, CellY(4), MK_CONTROL);
  EXPECT_EQ(host.ss()->sel.mode, 12);
  EXPECT_EQ(ScreenVsFresh(host), "");
  host.Send(WM_VSCROLL, SB_LINEDOWN);
  host.Send(WM_HSCROLL, SB_LINERIGHT);
  EXPECT_EQ(ScreenVsFresh(host), "");
}

TEST(SheetSelection, ClickCollapsesToAFramedCell) {
  SheetHost host(800, 400);
  host.Show(Big());
  host.Send(WM_LBUTTONDOWN, 0, At(CellX(1), CellY(1)));
  host.Send(WM_MOUSEMOVE, MK_LBUTTON, At(CellX(3), CellY(3)));
  host.Send(WM_LBUTTONUP, 0, At(CellX(3), CellY(3)));
  SSINFO* ss = host.ss();
  EXPECT_EQ(ss->sel.endCol, 3);
  EXPECT_EQ(ss->sel.endRow, 3u);
  Click(host, CellX(2), CellY(0));
  EXPECT_EQ(ss->sel.mode, 1);
  EXPECT_EQ(ss->sel.anchorCol, 2);
  EXPECT_EQ(ss->sel.endCol, 2);
  EXPECT_EQ(ss->sel.anchorRow, 0u);
  std::vector<std::string> inv = TraceLines(host.PaintTrace(), "PatBlt");
  // The last two blits are the frame: the cell with its gridlines, then its inside again.
  ASSERT_GE(inv.size(), 2u);
  int L = kHead + 2 * kCol, T = kRow;
  EXPECT_EQ(inv[inv.size() - 2], "PatBlt " + std::to_string(L - 2) + " " + std::to_string(T) + " " + std::to_string(kCol + 3) + " " + std::to_string(kRow + 1) + " 550009");
  EXPECT_EQ(inv.back(), "PatBlt " + std::to_string(L + 1) + " " + std::to_string(T + 1) + " " + std::to_string(kCol - 3) + " " + std::to_string(kRow - 3) + " 550009");
}

TEST(SheetSelection, ColumnListsToggleAndJoin) {
  SheetHost host(800, 300);
  host.Show(Big());
  SSINFO* ss = host.ss();
  Click(host, CellX(2), 5);
  Click(host, CellX(4), 5, MK_CONTROL);
  Click(host, CellX(5), 5, MK_CONTROL);
  EXPECT_EQ(ss->sel.mode, 2);
  EXPECT_EQ(List(ss->sel.cols), "[2,2][4,5]");
  Click(host, CellX(3), 5, MK_CONTROL);
  EXPECT_EQ(List(ss->sel.cols), "[2,5]");
  Click(host, CellX(4), 5, MK_CONTROL);
  EXPECT_EQ(List(ss->sel.cols), "[2,3][5,5]");
  // A row heading Ctrl+clicked crosses them: only the intersections are copied, closed up.
  Click(host, 5, CellY(3), MK_CONTROL);
  Click(host, 5, CellY(5), MK_CONTROL);
  EXPECT_EQ(ss->sel.mode, 12);
  EXPECT_EQ(List(ss->sel.rows), "[3,3][5,5]");
  DWORD r1, r2;
  WORD c1, c2;
  ASSERT_TRUE(SSSELECTEDRANGE(ss, &r1, &r2, &c1, &c2));
  EXPECT_EQ(r2, 1u);
  EXPECT_EQ(c2, 2);
  EXPECT_EQ(SSLISTCOLUMN(ss, 2), 5);
  EXPECT_EQ(SSLISTROW(ss, 1), 5u);
  EXPECT_EQ(ScreenVsFresh(host), "");
}

TEST(SheetSelection, TwentyFirstRangeChangesNothing) {
  SheetHost host(800, 300);
  SheetSection s;
  for (int c = 0; c < 60; c++) s.Column(1, "c");  // 12 pixels each
  s.Chunk(0, 0, 9, 59);
  host.Show(s);
  SSINFO* ss = host.ss();
  auto colX = [&](int c) { return kHead + c * 12 + 6; };
  Click(host, colX(0), 5);
  for (int c = 2; c < 40; c += 2) Click(host, colX(c), 5, MK_CONTROL);
  EXPECT_EQ(ss->sel.cols.count, 20);
  std::vector<COLORREF> before = Screen(host);
  Click(host, colX(40), 5, MK_CONTROL);
  EXPECT_EQ(ss->sel.cols.count, 20);
  EXPECT_EQ(ss->sel.cols.r[19].first, 38u);
  EXPECT_EQ(Differences(Screen(host), before, host.ss()->clientWidth), "");
  // Joining two ranges needs no new one.
  Click(host, colX(1), 5, MK_CONTROL);
  EXPECT_EQ(ss->sel.cols.count, 19);
}

TEST(SheetSelection, ShiftArrowTurnsColumnsIntoACellRange) {
  SheetHost host;
  host.Show(Big());
  SSINFO* ss = host.ss();
  Click(host, CellX(1), 5);
  EXPECT_EQ(ss->sel.mode, 2);
  Shift(true);
  host.Send(WM_KEYDOWN, VK_DOWN);
  host.Send(WM_KEYDOWN, VK_RIGHT);
  Shift(false);
  EXPECT_EQ(ss->sel.mode, 1);
  EXPECT_EQ(ss->sel.anchorCol, 1);
  EXPECT_EQ(ss->sel.endCol, 2);
  EXPECT_EQ(ss->sel.endRow, ss->sel.anchorRow + 1);
  EXPECT_EQ(ScreenVsFresh(host), "");
}

TEST(SheetSelection, ArrowsMoveTheCellAndScrollItIntoView) {
  SheetHost host(400, 300);
  host.Show(Big());
  SSINFO* ss = host.ss();
  for (int i = 0; i < 30; i++) host.Send(WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(ss->sel.anchorRow, 30u);
  EXPECT_EQ(ss->topRow + SsVisibleRows(ss), 31u);
  for (int i = 0; i < 5; i++) host.Send(WM_KEYDOWN, VK_RIGHT);
  EXPECT_EQ(ss->sel.anchorCol, 5);
  RECT r = SSCELLRECT(ss, 5, 30);
  EXPECT_LE(r.right, ss->clientWidth);
  EXPECT_GE(r.left, kHead);
  for (int i = 0; i < 40; i++) host.Send(WM_KEYDOWN, VK_UP);
  EXPECT_EQ(ss->sel.anchorRow, 0u);
  EXPECT_EQ(ss->topRow, 0u);
  EXPECT_EQ(ScreenVsFresh(host), "");
}

TEST(SheetSelection, ScrollingIsClamped) {
  SheetHost host(400, 300);
  host.Show(Big(12, 100));
  SSINFO* ss = host.ss();
  host.Send(WM_VSCROLL, SB_LINEUP);
  EXPECT_EQ(ss->topRow, 0u);
  for (int i = 0; i < 20; i++) host.Send(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(ss->topRow, 99u);
  host.Send(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(ss->topRow, 99u);
  host.Send(WM_VSCROLL, SB_THUMBPOSITION, At(2048, 0));
  EXPECT_EQ(ss->topRow, 49u);
  for (int i = 0; i < 20; i++) host.Send(WM_HSCROLL, SB_PAGERIGHT);
  EXPECT_EQ(ss->leftCol, 11);
  host.Send(WM_HSCROLL, SB_LINERIGHT);
  EXPECT_EQ(ss->leftCol, 11);
  for (int i = 0; i < 20; i++) host.Send(WM_HSCROLL, SB_PAGELEFT);
  EXPECT_EQ(ss->leftCol, 0);
  // Visible counts: (300 - 20) / 20 = 14 rows, the last ending on the window's edge, which
  // does not count; (400 - 48) / 108 = 3 whole columns.
  ss->topRow = 0;
  EXPECT_EQ(SsVisibleRows(ss), 13);
  EXPECT_EQ(SsVisibleCols(ss), 3);
}

TEST(SheetSelection, SelectAllReadsTheRestFirst) {
  SheetHost host;
  std::string script = "type 1\ncellinfo\ncolinfo 9 A\ncolinfo 9 B\ngensheet 3000 2\neof";
  host.ShowScript(script, 2);
  SSINFO* ss = host.ss();
  ASSERT_FALSE(ss->state & SSF_COMPLETE);
  EXPECT_EQ(host.Send(PLXVW_SELECTALL), 0);
  EXPECT_TRUE(ss->state & SSF_COMPLETE);
  EXPECT_EQ(ss->sel.anchorRow, 0u);
  EXPECT_EQ(ss->sel.endRow, 2999u);
  EXPECT_EQ(ss->sel.endCol, 1);
  EXPECT_EQ(ScreenVsFresh(host), "");
}

TEST(SheetSelection, DeinitReleasesTheCapture) {
  SheetHost host;
  host.Show(Big());
  host.Send(WM_LBUTTONDOWN, 0, At(CellX(0), CellY(0)));
  EXPECT_EQ(GetCapture(), host.display());
  host.Send(PLXD_DEINITDISPLAY);
  EXPECT_EQ(GetCapture(), HWND(0));
}

}  // namespace
