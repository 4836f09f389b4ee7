// The bitmap engine's printing as the view hosts it, over the script reader: the chunks' own
// scan lines in every tile column (a narrow last one included), each aspect, and the border.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <chunker.h>
#include <viewwin.h>

#include "script_cells.h"
#include "script_reader.h"
#include "view_kit.h"

namespace {

constexpr int kWidth = 230, kHeight = 90, kTile = 100;

COLORREF Source(int x, int y) {
  const int c = x / kTile, i = 3 * (x % kTile), k = kHeight - 1 - y;
  return RGB(GeneratedLineByte(c, k, i + 2), GeneratedLineByte(c, k, i + 1), GeneratedLineByte(c, k, i));
}

// The engine's option block: size mode, print border, print aspect, clipboard formats, dither.
struct Options {
  WORD sizeMode, printBorder, printAspect, clipFormats, dither;
};
Options g_wanted;
int WantedOptions(int16_t, int16_t size, void* block) {
  if (size == sizeof g_wanted) std::memcpy(block, &g_wanted, sizeof g_wanted);
  return 1;
}

struct BitmapKit {
  BitmapKit() {
    ViewKitOptions o;
    o.engines = {{"bitmapview.so", std::string(PLX_BIN_DIR) + "/bitmapview.so"}};
    kit = std::make_unique<ViewKit>(o);
    std::string script = "type 4\nbmpheader " + std::to_string(CHBF_BOTTOMUP) + " 230 90 100 1 24\n";
    for (int c = 0; c < 3; c++)
      script += "genlines 90 " + std::to_string(3 * (c < 2 ? kTile : kWidth - 2 * kTile)) + " " + std::to_string(c) + "\n";
    script += "eof\n";
    EXPECT_EQ(kit->View(kit->Write("image.script", script), SCRIPT_FORMAT_ID), PLXVWR_OK);
  }
  // The engine's print options, as its option chain would give them.
  bool SetOptions(WORD aspect, WORD border) {
    auto get = reinterpret_cast<BOOL (*)(int, PLXENGINEREC*)>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandle("VIEWWIN"), "PlxVwGetEngine")));
    PLXENGINEREC e{};
    if (!get || !get(0, &e) || !e.proc) return false;
    g_wanted = Options{2, border, aspect, 7, 0};
    e.proc(0, PLXD_LOADOPTIONS, 0, reinterpret_cast<LPARAM>(&WantedOptions), nullptr);
    return true;
  }
  // Prints into a white memory bitmap of w x h pixels; the page is the whole of it less `in`
  // pixels all round.
  HDC Print(int w, int h, int in = 0) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(0, screen);
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    HWND frame = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    PLXVWPRINTTODCREQ req{};
    req.dc = dc;
    const int16_t page[4] = {int16_t(in * 15), int16_t(-in * 15), int16_t((w - in) * 15), int16_t(-(h - in) * 15)};  // 96 an inch
    std::memcpy(req.page, page, sizeof page);
    req.notify = frame;
    EXPECT_EQ(SendMessage(kit->view(), PLXVW_PRINTTODC, 0, reinterpret_cast<LPARAM>(&req)), 0);
    DestroyWindow(frame);
    SetMapMode(dc, MM_TEXT);
    return dc;
  }
  void Done(HDC dc) {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  std::unique_ptr<ViewKit> kit;
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;
};

// Every printed pixel is the image's pixel under it, scaled by (sx, sy) from the corner.
int Mismatches(HDC dc, int w, int h, double sx, double sy) {
  int bad = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const int ix = int(x / sx), iy = int(y / sy);
      const COLORREF want = ix < kWidth && iy < kHeight ? Source(ix, iy) : RGB(255, 255, 255);
      if (GetPixel(dc, x, y) != want && bad++ < 3) ADD_FAILURE() << "(" << x << ", " << y << ")";
    }
  return bad;
}

TEST(BitmapviewPrint, EveryTileColumnPrintsFromItsOwnScanLines) {
  BitmapKit k;
  HDC dc = k.Print(2 * kWidth, 2 * kHeight);
  EXPECT_EQ(Mismatches(dc, 2 * kWidth, 2 * kHeight, 2, 2), 0);
  k.Done(dc);
}

TEST(BitmapviewPrint, OriginalKeepsTheProportionsAndStretchFillsTheMargins) {
  BitmapKit k;
  struct Case {
    WORD aspect;
    int w, h;
    double sx, sy;
  };
  const Case cases[] = {
      {1, 2 * kWidth, 400, 2, 2},          // a wide image on a tall page fills the width
      {1, 800, 3 * kHeight, 3, 3},         // on a wide page the height
      {0, 2 * kWidth, 3 * kHeight, 2, 3},  // stretched both ways
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    if (!k.SetOptions(c.aspect, 0)) GTEST_SKIP() << "the engine's procedure cannot be reached";
    HDC dc = k.Print(c.w, c.h);
    EXPECT_EQ(Mismatches(dc, c.w, c.h, c.sx, c.sy), 0);
    k.Done(dc);
  }
}

TEST(BitmapviewPrint, BorderFramesTheImageOutsideIt) {
  BitmapKit k;
  if (!k.SetOptions(0, 1)) GTEST_SKIP() << "the engine's procedure cannot be reached";
  // The image stretched into the page 30 pixels in; the frame (one pixel at 96 pixels an inch)
  // just outside it, nothing beyond.
  const int in = 30;
  HDC dc = k.Print(kWidth + 2 * in, kHeight + 2 * in, in);
  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
  for (int x = in - 1; x <= in + kWidth; x++) {
    EXPECT_EQ(GetPixel(dc, x, in - 1), black) << x;
    EXPECT_EQ(GetPixel(dc, x, in + kHeight), black) << x;
    EXPECT_EQ(GetPixel(dc, x, in - 2), white) << x;
  }
  for (int y = in - 1; y <= in + kHeight; y++) {
    EXPECT_EQ(GetPixel(dc, in - 1, y), black) << y;
    EXPECT_EQ(GetPixel(dc, in + kWidth, y), black) << y;
    EXPECT_EQ(GetPixel(dc, in + kWidth + 1, y), white) << y;
  }
  EXPECT_EQ(GetPixel(dc, in, in), Source(0, 0));
  EXPECT_EQ(GetPixel(dc, in + kWidth - 1, in + kHeight - 1), Source(kWidth - 1, kHeight - 1));
  k.Done(dc);
}


TEST(BitmapviewPrint, TurnedViewPrintsTheImageUnturned) {
  BitmapKit k;
  ReadAll(k.kit->view());
  SendMessage(k.kit->view(), PLXVW_DOCOMMAND, 5000 + 1000 + 9, 0);  // Rotation: 90 degrees
  PLXVWENGINEINFO info{};
  SendMessage(k.kit->view(), PLXVW_GETENGINEINFO, 0, reinterpret_cast<LPARAM>(&info));
  ASSERT_NE(info.menu, 0);
  ASSERT_TRUE(GetMenuState(info.menu, 5000 + 1000 + 9, MF_BYCOMMAND) & MF_CHECKED);
  HDC dc = k.Print(2 * kWidth, 2 * kHeight);
  EXPECT_EQ(Mismatches(dc, 2 * kWidth, 2 * kHeight, 2, 2), 0);
  k.Done(dc);
}

}  // namespace
