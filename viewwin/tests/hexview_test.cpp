// The hex engine bound by the view: scrolling a large file and what it paints.
#include <unistd.h>

#include <fcntl.h>

#include <gtest/gtest.h>

#include <fileid.h>

#include "view_kit.h"

namespace {

HWND Display(HWND view) { return HWND(HIWORD(SendMessage(view, PLXVW_GETHANDLES, 0, 0))); }

HWND VScroll(HWND view) {
  // The view's children in creation order: horizontal bar, vertical bar, display.
  HWND child = GetWindow(view, GW_CHILD);
  // The horizontal bar has the same class, so the SBS_VERT style bit tells them apart; 0 is
  // returned when no vertical bar exists.
  HWND found = 0;
  for (; child; child = GetWindow(child, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassName(child, cls, sizeof cls);
    if (lstrcmpi(cls, "SCROLLBAR") == 0 && (GetWindowLong(child, GWL_STYLE) & SBS_VERT)) found = child;
  }
  return found;
}

// At sixteen bytes a row, 64 MB is 4,194,304 rows. Times the scroll range of 1000 that is about
// 4.19 billion, beyond a signed 32-bit integer, so position arithmetic done in 32 bits would go
// wrong here.
TEST(HexThroughView, ScrollPositionOfAFileBeyond34MB) {
  ViewKit kit;
  std::string path = kit.Write("big.bin", "");
  // Sparse: 64 MB of zeros with a marker at the end.
  int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_EQ(::ftruncate(fd, 64L << 20), 0);
  ::pwrite(fd, "END!", 4, (64L << 20) - 4);
  ::close(fd);
  ASSERT_EQ(kit.View(path, FIID_HEX), PLXVWR_OK);
  HWND display = Display(kit.view());
  HWND bar = VScroll(kit.view());
  ASSERT_TRUE(bar);
  SendMessage(display, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1000);
  SendMessage(display, WM_VSCROLL, SB_THUMBTRACK, MAKELPARAM(500, 0));
  int pos = GetScrollPos(bar, SB_CTL);
  // The thumb position is turned into a row and back, so one unit may be lost to rounding.
  EXPECT_GE(pos, 499);
  EXPECT_LE(pos, 500);
  SendMessage(display, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
}

TEST(HexThroughView, PaintsOneRowPerSixteenBytes) {
  // A process-wide setting, made before the view exists and put back at the end.
  PlxSetFixedMetricFonts(TRUE);
  ViewKit kit;
  ASSERT_EQ(kit.View(kit.Write("small.bin", std::string(40, 'Q')), FIID_HEX), PLXVWR_OK);
  HWND display = Display(kit.view());
  PlxPumpUntilIdle();
  UpdateWindow(display);
  HDC dc = GetDC(display);
  HGDIOBJ old = SelectObject(dc, GetStockObject(OEM_FIXED_FONT));
  TEXTMETRIC tm = {};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  // Looks for one non-white pixel in the first 60 average character widths of the row; the mask
  // drops the high byte of the colour.
  auto inkInRow = [&](int row) {
    for (int x = 0; x < 60 * tm.tmAveCharWidth; ++x)
      for (int y = row * tm.tmHeight; y < (row + 1) * tm.tmHeight; ++y)
        if ((GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF) return true;
    return false;
  };
  // 40 bytes: three lines, nothing below.
  EXPECT_TRUE(inkInRow(0));
  EXPECT_TRUE(inkInRow(2));
  // The rows hold 16, 16 and 8 bytes, as rows 0 to 2.
  EXPECT_FALSE(inkInRow(4));
  ReleaseDC(display, dc);
  PlxSetFixedMetricFonts(FALSE);
}

}  // namespace
