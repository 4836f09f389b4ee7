// Window DCs on the screen, stock objects, fills, colours and the fixed-metric text back end.
#include "gdi/windowdc.h"
#include "gdi_test_util.h"

namespace {

TEST(GdiScreen, WindowDCDrawsAtItsOriginInsideItsClip) {
  int cx = 0, cy = 0;
  plx::gdi::GetScreenSize(&cx, &cy);
  EXPECT_EQ(cx, 1024);
  EXPECT_EQ(cy, 768);
  HDC full = plx::gdi::CreateWindowDC(0, 0, 0, {RECT{0, 0, cx, cy}});
  RECT all{0, 0, cx, cy};
  FillRect(full, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));

  // The clip is in screen coordinates, while r is relative to the window origin. The 20x20 fill
  // starts at screen (100, 50), but only columns 100 to 109 and rows 50 to 54 change, because
  // right and bottom edges are exclusive.
  HDC dc = plx::gdi::CreateWindowDC(7, 100, 50, {RECT{100, 50, 110, 55}});
  RECT r{0, 0, 20, 20};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &r, red);
  EXPECT_EQ(GetPixel(full, 100, 50), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(full, 109, 54), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(full, 110, 54), RGB(0, 0, 0));  // outside the clip
  EXPECT_EQ(GetPixel(full, 109, 55), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));     // device coordinates of the window
  // (15, 0) lies inside r but is screen x 115, past the clip's right edge at 110, so reading is
  // clipped just as drawing is.
  EXPECT_EQ(GetPixel(dc, 15, 0), CLR_INVALID);

  // Origin and clip are replaced together on the same handle: window (0, 0) is now screen (200,
  // 60), and the same fill shows in only 5x2 pixels.
  plx::gdi::SetWindowDCClip(dc, 200, 60, {RECT{200, 60, 205, 62}});
  FillRect(dc, &r, red);
  EXPECT_EQ(GetPixel(full, 200, 60), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(full, 205, 60), RGB(0, 0, 0));
  EXPECT_FALSE(DeleteDC(dc));  // USER's to release
  plx::gdi::DestroyWindowDC(dc);
  EXPECT_EQ(GetObjectType(dc), 0u);
  EXPECT_TRUE(DeleteObject(red));
  plx::gdi::DestroyWindowDC(full);
}

TEST(GdiScreen, ScrollMovesPixelsInsideTheClip) {
  HDC full = plx::gdi::CreateWindowDC(0, 0, 0, {RECT{0, 0, 1024, 768}});
  RECT all{0, 0, 40, 40};
  FillRect(full, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  SetPixel(full, 10, 10, RGB(1, 2, 3));
  // The marker moves by (5, -3), from (10, 10) to (15, 7).
  plx::gdi::ScrollScreenPixels(RECT{0, 0, 40, 40}, 5, -3, {RECT{0, 0, 40, 40}});
  EXPECT_EQ(GetPixel(full, 15, 7), RGB(1, 2, 3));
  SetPixel(full, 10, 10, RGB(9, 9, 9));
  // This clip ends at x = 12, so the marker's target, x = 15, lies outside it and keeps its white.
  plx::gdi::ScrollScreenPixels(RECT{0, 0, 40, 40}, 5, 0, {RECT{0, 0, 12, 40}});
  EXPECT_EQ(GetPixel(full, 15, 10), RGB(255, 255, 255));  // outside the clip: untouched
  plx::gdi::DestroyWindowDC(full);
}

TEST(GdiObjects, StockObjectsAndSelection) {
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), DWORD(OBJ_BRUSH));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), DWORD(OBJ_PEN));
  EXPECT_EQ(GetObjectType(GetStockObject(SYSTEM_FONT)), DWORD(OBJ_FONT));
  EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_PALETTE)), DWORD(OBJ_PAL));
  // Index 9 is a gap in the stock object numbering, so the answer is a null handle.
  EXPECT_EQ(GetStockObject(9), 0);
  LOGBRUSH lb{};
  EXPECT_EQ(GetObject(GetStockObject(LTGRAY_BRUSH), sizeof lb, &lb), int(sizeof lb));
  // The unary plus hands EXPECT_EQ a temporary instead of a reference to the field itself.
  EXPECT_EQ(+lb.lbColor, RGB(192, 192, 192));
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));  // ignored
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), DWORD(OBJ_BRUSH));

  MemDC m(4, 4);
  HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
  HGDIOBJ old = SelectObject(m.dc, pen);
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(pen));  // still selected
  // Selecting the old pen back releases this one, which is what lets the DeleteObject below
  // succeed.
  EXPECT_EQ(SelectObject(m.dc, old), pen);
  LOGPEN lp{};
  GetObject(pen, sizeof lp, &lp);
  EXPECT_EQ(lp.lopnStyle, PS_DASH);
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_EQ(GetObjectType(m.dc), DWORD(OBJ_MEMDC));
}

// Each setter returns the value it replaces, so the first calls also pin down the defaults of a
// new DC: black text on white, opaque background, R2_COPYPEN and a brush origin of (0, 0).
TEST(GdiObjects, AttributesAnswerPreviousValues) {
  MemDC m(2, 2);
  EXPECT_EQ(SetTextColor(m.dc, RGB(1, 2, 3)), RGB(0, 0, 0));
  EXPECT_EQ(GetTextColor(m.dc), RGB(1, 2, 3));
  EXPECT_EQ(SetBkColor(m.dc, RGB(4, 5, 6)), RGB(255, 255, 255));
  EXPECT_EQ(SetBkMode(m.dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(GetBkMode(m.dc), TRANSPARENT);
  EXPECT_EQ(SetROP2(m.dc, R2_XORPEN), R2_COPYPEN);
  EXPECT_EQ(SetBrushOrg(m.dc, 3, 4), 0u);
  EXPECT_EQ(GetBrushOrg(m.dc), DWORD(MAKELONG(3, 4)));
}

TEST(GdiText, FixedMetricFontsAreExact) {
  // The switch takes no DC, so it outlives this test's objects and has to be turned off again at
  // the end.
  PlxSetFixedMetricFonts(TRUE);
  MemDC m(80, 30);
  HFONT f = CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Helv");
  HGDIOBJ old = SelectObject(m.dc, f);
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(m.dc, &tm));
  EXPECT_EQ(tm.tmHeight, 20);
  EXPECT_EQ(tm.tmAscent, 16);
  EXPECT_EQ(tm.tmDescent, 4);
  EXPECT_EQ(tm.tmAveCharWidth, 10);
  // Each character advances 10, half the height of 20, so three make 30; the extent packs width in
  // the low word and height in the high word.
  EXPECT_EQ(GetTextExtent(m.dc, "abc", 3), DWORD(MAKELONG(30, 20)));
  SetBkMode(m.dc, TRANSPARENT);
  TextOut(m.dc, 2, 3, "a b", 3);
  // "a" is a box of 9x16 from (2, 3); the space draws nothing; "b" starts at 22.
  EXPECT_EQ(m.At(2, 3), RGB(0, 0, 0));
  // Last pixel of the first box: 2 + 9 - 1 = 10 across and 3 + 16 - 1 = 18 down. The tenth column
  // of the cell stays blank.
  EXPECT_EQ(m.At(10, 18), RGB(0, 0, 0));
  EXPECT_EQ(m.At(11, 3), RGB(255, 255, 255));
  EXPECT_EQ(m.At(2, 19), RGB(255, 255, 255));
  EXPECT_EQ(m.At(15, 5), RGB(255, 255, 255));
  EXPECT_EQ(m.At(22, 3), RGB(0, 0, 0));
  EXPECT_EQ(m.Count(RGB(0, 0, 0), 80, 30), 2 * 9 * 16);
  SelectObject(m.dc, old);
  DeleteObject(f);
  PlxSetFixedMetricFonts(FALSE);
}

TEST(GdiText, TraceRecordsCalls) {
  MemDC m(10, 10);
  PlxSetTrace(m.dc, TRUE);
  RECT r{1, 2, 3, 4};
  FillRect(m.dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  TextOut(m.dc, 5, 6, "hi", 2);
  BitBlt(m.dc, 0, 0, 2, 2, m.dc, 1, 1, SRCCOPY);
  SetTextColor(m.dc, RGB(1, 2, 3));
  // Each call adds one line ended by a newline. BitBlt logs the destination, size, source and then
  // the operation in hex; a colour prints as a COLORREF with blue highest, so RGB(1, 2, 3) becomes
  // 030201.
  EXPECT_STREQ(PlxGetTrace(m.dc), "FillRect 1 2 3 4\nTextOut 5 6 \"hi\"\nBitBlt 0 0 2 2 1 1 CC0020\nSetTextColor 030201\n");
  PlxClearTrace(m.dc);
  EXPECT_STREQ(PlxGetTrace(m.dc), "");
}

}  // namespace
