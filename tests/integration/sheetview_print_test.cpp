// The sheet engine's printing as the view hosts it, over the script reader: pages drawn again
// for every band, columns cut into strips, and the whole print through the PDF printer.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <viewwin.h>

#include "script_reader.h"
#include "test_env.h"
#include "view_kit.h"

namespace {

std::vector<LRESULT> g_answers;
size_t g_asked = 0;
HDC g_traced = 0;
std::vector<std::string> g_pages;  // the text drawn up to each notification

std::vector<std::string> Texts(HDC dc) {
  std::vector<std::string> out;
  std::istringstream in(PlxGetTrace(dc));
  std::string line;
  while (std::getline(in, line)) {
    int x, y, r[4];
    unsigned options;
    char text[200] = {};
    // Headings are TextOut, cells ExtTextOut clipped to their box.
    if (std::sscanf(line.c_str(), "TextOut %d %d \"%199[^\"]\"", &x, &y, text) == 3 ||
        std::sscanf(line.c_str(), "ExtTextOut %d %d %u %d %d %d %d \"%199[^\"]\"", &x, &y, &options, &r[0], &r[1], &r[2],
                    &r[3], text) == 8)
      out.push_back(text);
  }
  return out;
}

std::string Joined(HDC dc) {
  std::string s;
  for (const std::string& t : Texts(dc)) s += t + " ";
  return s;
}

LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == PLXVN_PRINTPAGE) {
    g_pages.push_back(Joined(g_traced));
    PlxClearTrace(g_traced);
    LRESULT r = g_answers.empty() ? 1 : g_answers[g_asked % g_answers.size()];
    g_asked++;
    return r;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

struct SheetKit {
  explicit SheetKit(const std::string& script) {
    PlxSetFixedMetricFonts(TRUE);
    ViewKitOptions o;
    o.engines = {{"sheetview.so", std::string(PLX_BIN_DIR) + "/sheetview.so"}};
    kit = std::make_unique<ViewKit>(o);
    EXPECT_EQ(kit->View(kit->Write("sheet.script", script), SCRIPT_FORMAT_ID), PLXVWR_OK);
    ReadAll(kit->view());
  }
  // Prints into a traced memory context of a page width x height twips; the text drawn per page.
  std::vector<std::string> IntoHost(std::vector<LRESULT> answers, int width, int height, LRESULT* result) {
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc = {};
      wc.lpfnWndProc = FrameProc;
      wc.lpszClassName = "SheetPrintFrame";
      RegisterClass(&wc);
      registered = true;
    }
    HWND frame = CreateWindow("SheetPrintFrame", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(0, screen);
    PlxSetTrace(dc, TRUE);
    g_traced = dc;
    g_answers = std::move(answers);
    g_asked = 0;
    g_pages.clear();
    PLXVWPRINTTODCREQ req{};
    req.dc = dc;
    const int16_t page[4] = {0, 0, int16_t(width), int16_t(-height)};
    std::memcpy(req.page, page, sizeof page);
    LOGFONT lf{};
    lf.lfHeight = -200;
    std::strcpy(lf.lfFaceName, "Arial");
    std::memcpy(req.logFont, &lf, sizeof lf);
    req.notify = frame;
    *result = SendMessage(kit->view(), PLXVW_PRINTTODC, 0, reinterpret_cast<LPARAM>(&req));
    std::vector<std::string> pages = g_pages;
    pages.push_back(Joined(dc));  // after the last notification (the view ends the range itself)
    PlxSetTrace(dc, FALSE);
    DeleteDC(dc);
    DestroyWindow(frame);
    return pages;
  }
  std::unique_ptr<ViewKit> kit;
};

std::string Sheet(int columns, int width, int rows) {
  std::string s = "type 1\ncellinfo\n";
  for (int c = 0; c < columns; c++) s += "colinfo " + std::to_string(width) + " C" + std::to_string(c) + "\n";
  for (int r = 0; r < rows; r++) {
    s += "srow";
    for (int c = 0; c < columns; c++) s += " t:r" + std::to_string(r) + "c" + std::to_string(c);
    s += "\n";
  }
  return s + "eof\n";
}

TEST(SheetviewPrint, EveryBandDrawsThePageAgainAndRowsAdvanceOnlyAfterIt) {
  SheetKit k(Sheet(3, 8, 40));
  LRESULT result = -1;
  std::vector<std::string> pages = k.IntoHost({0, 1}, 9000, 3000, &result);
  EXPECT_EQ(result, 0);
  ASSERT_GE(pages.size(), 5u);
  // Pages in pairs: the band again, then the next page; the last one is drawn once.
  for (size_t p = 0; p + 2 < pages.size(); p += 2) EXPECT_EQ(pages[p], pages[p + 1]) << p;
  EXPECT_NE(pages[0].find("C0 C1 C2 1 r0c0 r0c1 r0c2 "), std::string::npos) << pages[0];
  EXPECT_NE(pages[2].find("C0 C1 C2 "), std::string::npos) << pages[2];  // headings on every page
  EXPECT_NE(pages.back().find("40 r39c0 r39c1 r39c2 "), std::string::npos) << pages.back();
}

TEST(SheetviewPrint, ColumnsAreCutIntoStripsOfAtMostFifty) {
  // 60 narrow columns on a wide page: 50, then 10 with the same rows.
  SheetKit k(Sheet(60, 1, 2));
  LRESULT result = -1;
  std::vector<std::string> pages = k.IntoHost({1}, 30000, 3000, &result);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0].find("C49 1 "), std::string::npos);
  EXPECT_EQ(pages[0].find("C50"), std::string::npos);
  EXPECT_EQ(pages[1].find("C0 "), std::string::npos);
  EXPECT_NE(pages[1].find("C50 C51"), std::string::npos) << pages[1];
}

TEST(SheetviewPrint, ColumnWiderThanThePageGetsAStripOfItsOwn) {
  SheetKit wide(Sheet(3, 200, 1));
  LRESULT result = -1;
  std::vector<std::string> pages;
  pages = wide.IntoHost({1}, 9000, 3000, &result);
  ASSERT_EQ(pages.size(), 3u) << pages[0];
  for (int c = 0; c < 3; c++) EXPECT_NE(pages[size_t(c)].find("C" + std::to_string(c) + " 1 r0c" + std::to_string(c)), std::string::npos) << c;
}

TEST(SheetviewPrint, PagesWithoutCellsAreNotPrinted) {
  // Ten columns by 60 rows with a cell in the first and in the last corner only: the pages
  // between them (other strips, other bands) hold nothing and are left out.
  std::string script = "type 1\ncellinfo\n";
  for (int c = 0; c < 10; c++) script += "colinfo 8 C" + std::to_string(c) + "\n";
  for (int r = 0; r < 60; r++) {
    script += "srow";
    for (int c = 0; c < 10; c++) script += r == 0 && c == 0 ? " t:first" : r == 59 && c == 9 ? " t:last" : " x";
    script += "\n";
  }
  SheetKit k(script + "eof\n");
  LRESULT result = -1;
  std::vector<std::string> pages = k.IntoHost({1}, 9000, 3000, &result);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0].find("C0 "), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("1 first "), std::string::npos) << pages[0];
  EXPECT_EQ(pages[0].find("C9"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("C9 "), std::string::npos) << pages[1];
  EXPECT_NE(pages[1].find("60 last "), std::string::npos) << pages[1];
  EXPECT_EQ(pages[1].find("C0 "), std::string::npos) << pages[1];
}

TEST(SheetviewPrint, ASheetNeedingMoreThanTenThousandPagesIsNotPrinted) {
  // A page one row high: 10,001 rows with a cell each need as many pages.
  std::string script = "type 1\ncellinfo\ncolinfo 8 A\n";
  for (int r = 0; r < 10000; r++) script += "srow t:v\n";
  {
    // Ten thousand pages print.
    SheetKit fits(script + "eof\n");
    LRESULT result = -1;
    std::vector<std::string> pages = fits.IntoHost({1}, 9000, 700, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(pages.size(), 10000u);
  }
  SheetKit k(script + "srow t:v\neof\n");
  LRESULT result = 0;
  k.IntoHost({1}, 9000, 700, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(g_asked, 0u);
}

TEST(SheetviewPrint, HostStopsThePrint) {
  SheetKit k(Sheet(3, 8, 40));
  LRESULT result = 0;
  std::vector<std::string> pages = k.IntoHost({-1}, 9000, 3000, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(g_asked, 1u);
}


// The vertical gridline segments of a trace at x, as (top, bottom) twips downward.
std::vector<std::pair<int, int>> VerticalsAt(const std::string& trace, int x) {
  std::vector<std::pair<int, int>> out;
  std::istringstream in(trace);
  std::string line;
  int mx = 0, my = 0;
  while (std::getline(in, line)) {
    int a, b;
    if (std::sscanf(line.c_str(), "MoveTo %d %d", &a, &b) == 2) mx = a, my = b;
    else if (std::sscanf(line.c_str(), "LineTo %d %d", &a, &b) == 2 && a == mx && a == x && b != my)
      out.push_back({std::min(-my, -b), std::max(-my, -b)});
  }
  return out;
}

TEST(SheetviewPrint, TextOverAnEmptyNeighbourBreaksTheGridlineOnItsRowOnly) {
  // Row 1: text of column A runs on over B, which has no cell; row 2 fills both.
  SheetKit k("type 1\ncellinfo\ncolinfo 4 A\ncolinfo 4 B\nsrow t:a-long-text-running-on x\nsrow t:a t:b\neof\n");
  HWND frame = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(0, screen);
  PlxSetTrace(dc, TRUE);
  PLXVWPRINTTODCREQ req{};
  req.dc = dc;
  const int16_t page[4] = {0, 0, 9000, -9000};
  std::memcpy(req.page, page, sizeof page);
  LOGFONT lf{};
  lf.lfHeight = -240;  // 12 points: t = 240, g = 80, r = 320
  std::strcpy(lf.lfFaceName, "Arial");
  std::memcpy(req.logFont, &lf, sizeof lf);
  req.notify = frame;
  ASSERT_EQ(SendMessage(k.kit->view(), PLXVW_PRINTTODC, 0, reinterpret_cast<LPARAM>(&req)), 0);
  const std::string trace = PlxGetTrace(dc);
  // The boundary between A and B: the row headings (a x 15 / 2), then A's width and 180.
  const int a = 120;  // the fixed-metric font's characters are half its height wide
  const int boundary = a * 15 / 2 + 4 * a * 3 / 2 + 180;
  const std::vector<std::pair<int, int>> v = VerticalsAt(trace, boundary);
  // Headings 0 to 320, row 1 320 to 640, row 2 640 to 960: the line skips row 1 only.
  EXPECT_EQ(v, (std::vector<std::pair<int, int>>{{0, 320}, {640, 960}})) << trace;
  PlxSetTrace(dc, FALSE);
  DeleteDC(dc);
  DestroyWindow(frame);
}


TEST(SheetviewPrint, SelectionPrintsItsCellsOnly) {
  SheetKit k(Sheet(4, 8, 30));
  PLXSEARCHINFO find{};
  std::strcpy(find.text, "r17c2");
  find.length = 5;
  find.matchCase = 1;
  find.origin = 1;
  find.direction = 1;
  ASSERT_EQ(SendMessage(k.kit->view(), PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&find)), 0);
  // The host's own printer context and document: the view draws the page into it.
  const std::string pdf = k.kit->dir() + "/selection.pdf";
  PlxSetPrintFile(pdf.c_str());
  HDC dc = CreateDC("PLXPDF", "PDF Printer", "FILE:", nullptr);
  ASSERT_NE(dc, 0);
  ASSERT_GT(Escape(dc, STARTDOC, 4, "test", nullptr), 0);
  PlxSetTrace(dc, TRUE);
  PLXVWPRINTREQ req{};
  req.flags = PLXVWPR_DC | PLXVWPR_SELECTION | PLXVWPR_HEADER;
  req.dc = dc;
  req.selection = 1;
  req.hostDocument = 1;
  EXPECT_EQ(SendMessage(k.kit->view(), PLXVW_PRINTEX, 0, reinterpret_cast<LPARAM>(&req)), 1);
  EXPECT_EQ(Joined(dc), "C2 18 r17c2 ");
  PlxSetTrace(dc, FALSE);
  Escape(dc, ENDDOC, 0, nullptr, nullptr);
  DeleteDC(dc);
  PlxSetPrintFile(nullptr);
}

}  // namespace
