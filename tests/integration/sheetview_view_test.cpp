// The sheet engine as the view window hosts it: a sheet read by the script reader through the
// stand-in for reader access and shown by sheetview.so found beside the view.
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <viewwin.h>

#include "script_reader.h"
#include "test_env.h"
#include "view_kit.h"

namespace {

bool Dark(HDC dc, int x, int y) {
  COLORREF c = GetPixel(dc, x, y);
  return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
}

int DarkIn(HDC dc, int x1, int x2, int y1, int y2) {
  int n = 0;
  for (int y = y1; y < y2; y++)
    for (int x = x1; x < x2; x++) n += Dark(dc, x, y);
  return n;
}

TEST(SheetviewInView, SheetShownAndSnapshotted) {
  PlxSetFixedMetricFonts(TRUE);
  ViewKitOptions o;
  o.engines = {{"sheetview.so", std::string(PLX_BIN_DIR) + "/sheetview.so"}};
  ViewKit kit(o);
  ASSERT_TRUE(kit.loaded() && kit.view());
  std::string script = "type 1\ncellinfo\ncolinfo 9 A\ncolinfo 9 B\ncolinfo 9 C\n";
  for (int r = 0; r < 200; r++) script += "srow t:Row" + std::to_string(r) + " d:1:" + (r % 2 ? "05000000" : "2a000000") + " -\n";
  script += "eof\n";
  std::string path = kit.Write("sheet.script", script);
  ASSERT_EQ(kit.View(path, SCRIPT_FORMAT_ID), PLXVWR_OK);
  HWND display = HWND(HIWORD(SendMessage(kit.view(), PLXVW_GETHANDLES, 0, 0)));
  ASSERT_NE(display, 0);
  ReadAll(kit.view());
  InvalidateRect(display, nullptr, TRUE);
  UpdateWindow(display);
  RECT rc;
  GetClientRect(display, &rc);
  ASSERT_GT(rc.bottom, 100);
  HDC dc = GetDC(display);
  // The view's own screen font: the three columns take the left of the window, grey beyond.
  EXPECT_EQ(GetPixel(dc, rc.right - 5, rc.bottom - 5), RGB(128, 128, 128));
  // Light grey heading boxes along the top; glyph boxes of the cells below them.
  bool heading = false;
  for (int x = 0; x < 200 && !heading; x++) heading = GetPixel(dc, x, 3) == RGB(192, 192, 192);
  EXPECT_TRUE(heading);
  EXPECT_GT(DarkIn(dc, 30, 230, 16, 60), 50);
  EXPECT_EQ(DarkIn(dc, rc.right / 2, rc.right, 0, rc.bottom), 0);
  ReleaseDC(display, dc);
  std::string png = kit.dir() + "/sheet.png";
  ASSERT_TRUE(PlxSnapshot(display, png.c_str()));
  std::ifstream in(png, std::ios::binary);
  char sig[4] = {};
  in.read(sig, 4);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  // Select all and copy through the view: the plain text of every row, each line TAB-led.
  SendMessage(kit.view(), PLXVW_SELECTALL, 0, 0);
  SendMessage(kit.view(), PLXVW_COPY, 0, 0);
  std::string text;
  ASSERT_TRUE(OpenClipboard(kit.host()));
  if (HGLOBAL h = GetClipboardData(CF_TEXT)) {
    text = static_cast<const char*>(GlobalLock(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  std::string want;
  for (int r = 0; r < 200; r++) want += "\tRow" + std::to_string(r) + "\t" + (r % 2 ? "5" : "42") + "\t\r\n";
  EXPECT_EQ(text, want);
  if (const char* keep = std::getenv("SHEETVIEW_KEEP_PNG")) PlxSnapshot(display, (std::string(keep) + "/sheetview_in_view.png").c_str());
}

}  // namespace
