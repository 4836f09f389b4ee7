// The bitmap engine as the view window hosts it: a bitmap section of the script reader, opened
// by the view and shown by bitmapview.so found beside it.
#include <gtest/gtest.h>

#include <chunker.h>
#include <viewwin.h>

#include "script_cells.h"
#include "script_reader.h"
#include "view_kit.h"

namespace {

TEST(BitmapviewInView, TiledBitmapShownByTheView) {
  ViewKitOptions o;
  o.engines = {{"bitmapview.so", std::string(PLX_BIN_DIR) + "/bitmapview.so"}};
  ViewKit kit(o);
  ASSERT_TRUE(kit.loaded() && kit.view());
  // Three tile columns, the last one narrow; lines sent bottom first.
  const int width = 230, height = 90, tile = 100;
  std::string script = "type 4\nbmpheader " + std::to_string(CHBF_BOTTOMUP) + " 230 90 100 1 24\n";
  for (int c = 0; c < 3; c++)
    script += "genlines 90 " + std::to_string(3 * (c < 2 ? tile : width - 2 * tile)) + " " + std::to_string(c) + "\n";
  script += "eof\n";
  ASSERT_EQ(kit.View(kit.Write("image.script", script), SCRIPT_FORMAT_ID), PLXVWR_OK);
  ReadAll(kit.view());
  HWND display = HWND(HIWORD(SendMessage(kit.view(), PLXVW_GETHANDLES, 0, 0)));
  ASSERT_NE(display, 0);
  InvalidateRect(display, nullptr, TRUE);
  UpdateWindow(display);
  HDC dc = GetDC(display);
  int bad = 0;
  for (int y = 0; y < height && bad < 5; y++)
    for (int x = 0; x < width && bad < 5; x++) {
      int c = x / tile, i = 3 * (x % tile), k = height - 1 - y;
      COLORREF want = RGB(GeneratedLineByte(c, k, i + 2), GeneratedLineByte(c, k, i + 1), GeneratedLineByte(c, k, i));
      if (GetPixel(dc, x, y) != want) {
        ADD_FAILURE() << "(" << x << ", " << y << ")";
        bad++;
      }
    }
  ReleaseDC(display, dc);
}

}  // namespace
