// The engine as the view window hosts it: a plain-text file opened by the view, read by the
// text reader, shown by docview.so found beside the view as an engine.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <background.h>
#include <viewwin.h>

#include "chunk_cap.h"
#include "test_env.h"
#include "view_kit.h"

namespace {

namespace fs = std::filesystem;

bool Dark(HDC dc, int x, int y) {
  COLORREF c = GetPixel(dc, x, y);
  return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
}

bool AnyDark(HDC dc, int x1, int x2, int y1, int y2) {
  for (int y = y1; y < y2; y++)
    for (int x = x1; x < x2; x++)
      if (Dark(dc, x, y)) return true;
  return false;
}

TEST(DocviewInView, PlainTextShownByTheView) {
  PlxSetFixedMetricFonts(TRUE);
  ViewKit kit(DocviewOverText());
  ASSERT_TRUE(kit.loaded() && kit.view());
  std::string text;
  for (int i = 0; i < 2000; i++) text += "Line " + std::to_string(i) + " of a plain text document\r\n";
  text += std::string(70, 'W') + "\r\n";
  std::string path = kit.Write("doc.txt", text);
  ASSERT_EQ(kit.View(path), PLXVWR_OK);
  HWND display = HWND(HIWORD(SendMessage(kit.view(), PLXVW_GETHANDLES, 0, 0)));
  ASSERT_NE(display, 0);
  UpdateWindow(display);
  RECT rc;
  GetClientRect(display, &rc);
  ASSERT_GT(rc.bottom, 100);
  HDC dc = GetDC(display);
  // The first line starts 10 pixels in: glyph boxes there, nothing in the margin.
  EXPECT_FALSE(AnyDark(dc, 0, 9, 0, rc.bottom));
  EXPECT_TRUE(AnyDark(dc, 10, 20, 0, 16));
  // Lines fill the window down to its bottom.
  EXPECT_TRUE(AnyDark(dc, 10, 20, rc.bottom - 40, rc.bottom));
  ReleaseDC(display, dc);
  if (const char* keep = std::getenv("DOCVIEW_KEEP_PNG")) PlxSnapshot(display, (std::string(keep) + "/docview_in_view.png").c_str());

  // Reading the rest, then the thumb to the end, shows the long last line.
  ReadAll(kit.view());
  HWND vbar = 0;
  for (HWND c = GetWindow(kit.view(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassName(c, cls, sizeof cls);
    if (lstrcmpi(cls, "SCROLLBAR") == 0 && (GetWindowLong(c, GWL_STYLE) & SBS_VERT)) vbar = c;
  }
  ASSERT_NE(vbar, 0);
  int lo, hi;
  GetScrollRange(vbar, SB_CTL, &lo, &hi);
  EXPECT_GT(hi, 20);
  SendMessage(display, WM_VSCROLL, SB_THUMBPOSITION, MAKELONG(hi, vbar));
  for (int i = 0; i < 50; i++) SendMessage(display, WM_VSCROLL, SB_PAGEDOWN, MAKELONG(0, vbar));
  SendMessage(display, WM_VSCROLL, SB_LINEUP, MAKELONG(0, vbar));
  SendMessage(display, WM_VSCROLL, SB_LINEUP, MAKELONG(0, vbar));
  UpdateWindow(display);
  dc = GetDC(display);
  bool longLine = false;
  // Every other line ends before x 300; the last one runs on past it.
  for (int y = 0; y < rc.bottom && !longLine; y++) longLine = AnyDark(dc, 300, 320, y, y + 1) && Dark(dc, 11, y);
  ReleaseDC(display, dc);
  EXPECT_TRUE(longLine);
  if (const char* keep = std::getenv("DOCVIEW_KEEP_PNG")) PlxSnapshot(display, (std::string(keep) + "/docview_in_view_end.png").c_str());
}

std::string Clipboard(HWND owner) {
  std::string text;
  if (!OpenClipboard(owner)) return text;
  if (HGLOBAL h = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(h))) text = p;
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

// A text file past the chunk cap (lowered here, so the file stays small) is shown and copied
// as far as the cap, and the view says the rest is cut.
TEST(DocviewInView, TextPastTheChunkCapShowsAndCopiesWhatItHolds) {
  ScopedChunkCap cap(3);
  ViewKit kit(DocviewOverText());
  ASSERT_TRUE(kit.loaded() && kit.view());
  std::string text;
  for (int i = 0; i < 2000; i++) text += "Line " + std::to_string(i) + " of a file larger than a section holds\r\n";
  ASSERT_EQ(kit.View(kit.Write("big.txt", text)), PLXVWR_OK);
  ReadAll(kit.view());
  EXPECT_EQ(kit.Status(), DWORD(PLXVWS_NOERROR) | (DWORD(PLXVWE_CUT) << 16));
  ASSERT_TRUE(kit.Flags() & PLXVWF_DISPLAY);
  SendMessage(kit.view(), PLXVW_SELECTALL, 0, 0);
  SendMessage(kit.view(), PLXVW_COPY, 0, 0);
  const std::string copied = Clipboard(kit.view());
  // Four chunks of text, each line whole up to the cut.
  EXPECT_GT(copied.size(), size_t(3 * 3000));
  EXPECT_LT(copied.size(), text.size());
  EXPECT_EQ(text.compare(0, copied.size(), copied), 0);
}

// A search text that fills the host's 80-byte field is searched for whole: its last byte
// tells a match from a near miss.
TEST(DocviewInView, FullLengthSearchTextKeepsItsLastByte) {
  ViewKit kit(DocviewOverText());
  ASSERT_TRUE(kit.loaded() && kit.view());
  const std::string stem(79, 'q');
  ASSERT_EQ(kit.View(kit.Write("near.txt", "before " + stem + "X after\r\n")), PLXVWR_OK);
  PLXSEARCHINFO s = {};
  std::memcpy(s.text, (stem + "Y").data(), sizeof s.text);
  s.length = sizeof s.text;
  s.matchCase = 1;
  s.origin = 1;
  s.direction = 1;
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&s)), 1);  // none
  s.text[79] = 'X';
  EXPECT_EQ(SendMessage(kit.view(), PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&s)), 0);  // found
}

}  // namespace

namespace {

// What a user runs: plxview draws the first screen of a text file into a PNG.
TEST(DocviewInView, PlxviewPngOfAPageOfText) {
  const std::string plxview = std::string(PLX_BIN_DIR) + "/plxview";
  ScopedTempDir dir;
  std::string text;
  for (int i = 0; i < 200; i++) text += "Line " + std::to_string(i) + " of text on a page shown by plxview.\r\n";
  std::ofstream(dir.File("page.txt"), std::ios::binary) << text;
  std::ofstream(dir.File("blank.txt"), std::ios::binary) << "\r\n";
  for (const char* name : {"page", "blank"}) {
    std::string cmd = "'" + plxview + "' png '" + dir.path() + "/" + name + ".txt' -o '" + dir.path() + "/" + name + ".png' --size 400x300 --first-screen";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  // A page of text compresses far worse than an empty window.
  const auto page = fs::file_size(dir.File("page.png")), blank = fs::file_size(dir.File("blank.png"));
  EXPECT_GT(page, blank + 2000) << page << " " << blank;
  if (const char* keep = std::getenv("DOCVIEW_KEEP_PNG")) fs::copy_file(dir.File("page.png"), std::string(keep) + "/plxview_page.png", fs::copy_options::overwrite_existing);
}

}  // namespace
