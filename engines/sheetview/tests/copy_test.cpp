// Plain-text copies: every cell after a TAB, every row ended by CR LF, list selections closed up.
#include <cstring>

#include <gtest/gtest.h>

#include "sheet_host.h"

namespace {

// Returns a marker text when the clipboard cannot be opened, so that failure shows as a mismatch
// in the caller's comparison.
std::string Clipboard(HWND owner) {
  std::string t;
  if (!OpenClipboard(owner)) return "(not open)";
  if (HGLOBAL h = GetClipboardData(CF_TEXT)) {
    // The block belongs to the clipboard, so the text is copied out while it is locked and the
    // handle is not freed.
    t = static_cast<const char*>(GlobalLock(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return t;
}

LPARAM At(int x, int y) { return MAKELONG(WORD(x), WORD(y)); }

// Row 1 has no cells, (0, 2) is a record of an unknown kind and (3, 0) one that draws nothing; all
// of them copy as empty fields. The 3000 letters check that long text is not cut.
SheetSection Sheet() {
  SheetSection s;
  s.Column(9, "A").Column(9, "B").Column(9, "C").Column(9, "D");
  s.Chunk(0, 0, 1, 3).Text(0, 0, "name").Data(0, 1, DoubleCell(1.5)).Record(0, 2, 77).Text(0, 3, "x\tz");
  s.Chunk(2, 0, 3, 3).Data(2, 1, DoubleCell(-2, CHDT_CURRENCY, 2)).Record(3, 0, 15).Text(3, 3, std::string(3000, 'L'));
  return s;
}

TEST(SheetCopy, SelectAllCopiesEveryCell) {
  SheetHost host;
  host.Show(Sheet());
  host.Send(PLXVW_SELECTALL);
  host.Send(PLXVW_COPY);
  EXPECT_EQ(Clipboard(host.display()),
            "\tname\t1.5\t\tx\tz\r\n"
            "\t\t\t\t\r\n"
            "\t\t-$2.00\t\t\r\n"
            "\t\t\t\t" + std::string(3000, 'L') + "\r\n");
}

TEST(SheetCopy, OneCellAndListedColumns) {
  SheetHost host(800, 300);
  host.Show(Sheet());
  SSSETSELECTION(host.ss(), 0, 1, 0, 1);
  host.Send(PLXVW_COPY);
  EXPECT_EQ(Clipboard(host.display()), "\t1.5\r\n");
  // Columns A and D by their headings: two columns side by side.
  int colX[] = {48 + 54, 48 + 108 + 54, 48 + 216 + 54, 48 + 324 + 54};
  // The x values are column centres: 48 pixels of row headings, then 108 a column, so D is hit at
  // 48 + 324 + 54 = 426.
  host.Send(WM_LBUTTONDOWN, 0, At(colX[0], 5));
  host.Send(WM_LBUTTONUP, 0, At(colX[0], 5));
  // With Ctrl held, D joins A in the list instead of replacing it.
  host.Send(WM_LBUTTONDOWN, MK_CONTROL, At(colX[3], 5));
  host.Send(WM_LBUTTONUP, MK_CONTROL, At(colX[3], 5));
  host.Send(PLXVW_COPY);
  EXPECT_EQ(Clipboard(host.display()),
            "\tname\tx\tz\r\n\t\t\r\n\t\t\r\n\t\t" + std::string(3000, 'L') + "\r\n");
}

TEST(SheetCopy, ScriptSheetCopiesAsRead) {
  SheetHost host;
  // The x in the second row leaves column A empty, hence two TABs before "three".
  host.ShowScript("type 1\ncellinfo\ncolinfo 9 A\ncolinfo 9 B\nsrow t:one|two d:1:07000000\nsrow x t:three\neof");
  host.Send(PLXVW_SELECTALL);
  host.Send(PLXVW_COPY);
  EXPECT_EQ(Clipboard(host.display()), "\tonetwo\t7\r\n\t\tthree\r\n");
}

TEST(SheetCopy, NothingToCopyFromAnEmptyList) {
  SheetHost host;
  host.Show(Sheet());
  SSINFO* ss = host.ss();
  ss->sel.mode = 2;
  ss->sel.cols.count = 0;
  DWORD r1, r2;
  WORD c1, c2;
  // Only the answer is checked; the four outputs were never given values.
  EXPECT_FALSE(SSSELECTEDRANGE(ss, &r1, &r2, &c1, &c2));
}

}  // namespace
