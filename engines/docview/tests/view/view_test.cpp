// The engine as the view window hosts it: a plain-text file opened by the view, read by the
// text reader, shown by docview.so found beside the view as an engine.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <background.h>
#include <viewwin.h>

#include "test_env.h"

namespace {

namespace fs = std::filesystem;

// A viewer directory of its own: the view library, the document engine, reader access and the
// text reader, copied (the view takes every engine beside itself), and a host window.
class Viewer {
 public:
  Viewer() {
    dir_ = PlxTestTempDir();
    fs::create_directories(dir_ + "/viewer");
    for (const char* m : {"viewwin.so", "docview.so", "filterhub.so", "rdasc.so"})
      fs::copy_file(std::string(PLX_BIN_DIR) + "/" + m, dir_ + "/viewer/" + m);
    lib_ = LoadLibrary((dir_ + "/viewer/VIEWWIN.DLL").c_str());
    if (lib_ < 32) return;
    host_ = CreateWindow("STATIC", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 660, 500, 0, 0, 0, nullptr);
    view_ = CreateWindow(PLXVW_VIEWCLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 640, 460, host_, 0, 0, nullptr);
  }
  ~Viewer() {
    if (host_) DestroyWindow(host_);
    PlxPumpUntilIdle();
    if (lib_ >= 32) FreeLibrary(lib_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool loaded() const { return lib_ >= 32 && view_; }
  HWND view() const { return view_; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  LRESULT View(const std::string& path) { return SendMessage(view_, PLXVW_VIEWFILE, 0, reinterpret_cast<LPARAM>(path.c_str())); }

 private:
  std::string dir_;
  HINSTANCE lib_ = 0;
  HWND host_ = 0, view_ = 0;
};

void ReadAll(HWND view) {
  for (int i = 0; i < 10000; ++i) {
    WORD f = WORD(SendMessage(view, PLXVW_GETFLAGS, 0, 0));
    if (!(f & PLXVWF_READING) || (f & PLXVWF_READCOMPLETE)) break;
    SendMessage(view, PLXBK_TICK, 0, 0);
  }
}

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
  for (const char* m : {"viewwin.so", "docview.so", "filterhub.so", "rdasc.so"})
    if (!fs::exists(std::string(PLX_BIN_DIR) + "/" + m)) GTEST_SKIP() << m << " not built";
  PlxSetFixedMetricFonts(TRUE);
  Viewer kit;
  ASSERT_TRUE(kit.loaded());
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

}  // namespace

namespace {

// What a user runs: plxview draws the first screen of a text file into a PNG.
TEST(DocviewInView, PlxviewPngOfAPageOfText) {
  const std::string plxview = std::string(PLX_BIN_DIR) + "/plxview";
  if (!fs::exists(plxview)) GTEST_SKIP() << "plxview not built";
  std::string dir = PlxTestTempDir();
  std::string text;
  for (int i = 0; i < 200; i++) text += "Line " + std::to_string(i) + " of text on a page shown by plxview.\r\n";
  std::ofstream(dir + "/page.txt", std::ios::binary) << text;
  std::ofstream(dir + "/blank.txt", std::ios::binary) << "\r\n";
  for (const char* name : {"page", "blank"}) {
    std::string cmd = "'" + plxview + "' png '" + dir + "/" + name + ".txt' -o '" + dir + "/" + name + ".png' --size 400x300 --first-screen";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  // A page of text compresses far worse than an empty window.
  const auto page = fs::file_size(dir + "/page.png"), blank = fs::file_size(dir + "/blank.png");
  EXPECT_GT(page, blank + 2000) << page << " " << blank;
  if (const char* keep = std::getenv("DOCVIEW_KEEP_PNG")) fs::copy_file(dir + "/page.png", std::string(keep) + "/plxview_page.png", fs::copy_options::overwrite_existing);
  fs::remove_all(dir);
}

}  // namespace
