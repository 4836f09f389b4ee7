// The no-file display's host bitmap and the section bar's arrows, by their pixels.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <background.h>

#include "script_reader.h"
#include "view_kit.h"

namespace {

// A packed DIB of w x h 24-bit pixels of one colour; claimed rows may exceed the data.
std::vector<BYTE> SolidDib(int w, int h, BYTE r, BYTE g, BYTE b, int claimedHeight = 0) {
  BITMAPINFOHEADER bih = {};
  bih.biSize = sizeof bih;
  bih.biWidth = w;
  bih.biHeight = claimedHeight ? claimedHeight : h;
  bih.biPlanes = 1;
  bih.biBitCount = 24;
  std::vector<BYTE> out(sizeof bih);
  std::memcpy(out.data(), &bih, sizeof bih);
  int row = ((w * 24 + 31) / 32) * 4;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < row; ++x) out.push_back(x < w * 3 ? (x % 3 == 0 ? b : x % 3 == 1 ? g : r) : 0);
  return out;
}

const std::vector<BYTE> kBlue = SolidDib(20, 10, 0, 0, 255);
const std::vector<BYTE> kLying = SolidDib(20, 10, 0, 0, 255, 400);  // says 400 rows, holds 10
const PLXRESOURCE kHostResources[] = {
    {RT_BITMAP, 7, nullptr, kBlue.data(), DWORD(kBlue.size())},
    {RT_BITMAP, 8, nullptr, kLying.data(), DWORD(kLying.size())},
    PLX_RESOURCE_END,
};
const PLXEXPORT kNoExports[] = {PLX_EXPORT_END};

COLORREF CentrePixel(HWND display) {
  PlxPumpUntilIdle();
  InvalidateRect(display, nullptr, TRUE);
  UpdateWindow(display);
  RECT rc;
  GetClientRect(display, &rc);
  HDC dc = GetDC(display);
  COLORREF c = GetPixel(dc, rc.right / 2, rc.bottom / 2) & 0xFFFFFF;
  ReleaseDC(display, dc);
  return c;
}

TEST(ViewNoFile, HostBitmapCentredWhileNoErrorOnly) {
  ViewKit kit;
  HINSTANCE host = PlxRegisterModule("HOSTBMPS", kNoExports, kHostResources);
  HWND display = HWND(HIWORD(SendMessage(kit.view(), PLXVW_GETHANDLES, 0, 0)));
  EXPECT_EQ(CentrePixel(display), RGB(255, 255, 255));
  SendMessage(kit.view(), PLXVW_SETNOFILEBITMAP, 0, MAKELONG(7, host));
  EXPECT_EQ(DWORD(SendMessage(kit.view(), PLXVW_GETNOFILEBITMAP, 0, 0)), DWORD(MAKELONG(7, host)));
  EXPECT_EQ(CentrePixel(display), RGB(0, 0, 255));
  // A status other than "No Error" is shown instead.
  kit.View(kit.dir() + "/missing");
  EXPECT_EQ(CentrePixel(display), RGB(255, 255, 255));
  // A resource whose rows run past its end is not drawn at all.
  SendMessage(kit.view(), PLXVW_CLOSEFILE, 0, 0);
  SendMessage(kit.view(), PLXVW_SETNOFILEBITMAP, 0, MAKELONG(8, host));
  EXPECT_EQ(CentrePixel(display), RGB(255, 255, 255));
}

TEST(ViewSections, BarButtonsCarryTheirArrows) {
  ViewKit kit;
  ASSERT_EQ(kit.View(kit.Write("two.script", "text a\npara\nsection\ntext b\npara\neof\n"), SCRIPT_FORMAT_ID), PLXVWR_OK);
  for (int i = 0; i < 100 && !(kit.Flags() & PLXVWF_READCOMPLETE); ++i) SendMessage(kit.view(), PLXBK_TICK, 0, 0);
  ASSERT_TRUE(kit.Flags() & PLXVWF_SECTIONTABS);
  PlxPumpUntilIdle();
  InvalidateRect(kit.view(), nullptr, TRUE);
  UpdateWindow(kit.view());
  RECT rc;
  GetClientRect(kit.view(), &rc);
  int c = GetSystemMetrics(SM_CYHSCROLL);
  HDC dc = GetDC(kit.view());
  auto blackIn = [&](int left) {
    int n = 0;
    for (int x = left; x < left + c; ++x)
      for (int y = rc.bottom - c + 2; y < rc.bottom - 1; ++y)
        if ((GetPixel(dc, x, y) & 0xFFFFFF) == 0) ++n;
    return n;
  };
  EXPECT_GE(blackIn(1), 10);      // previous: 16 pixels of arrow
  EXPECT_GE(blackIn(c + 2), 10);  // next
  ReleaseDC(kit.view(), dc);
}

}  // namespace
