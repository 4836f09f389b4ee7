// The vector engine as the view window hosts it: a drawing of the script reader, opened by the
// view and shown by vectorview.so found beside it; its copy, and the metafile picture played
// back and rendered by another program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <background.h>
#include <chunker.h>
#include <viewwin.h>

#include "script_reader.h"
#include "tempfiles.h"
#include "vector_builder.h"
#include "view_kit.h"
#include "peers.h"

namespace {

// Each pen and brush applies to the shapes after it, so the order of the records matters: a red
// rectangle without outline, then a green ellipse and a green rectangle, both outlined in blue.
// The header gives 1000 x 800 units at 100 to the inch on white.
std::string Drawing() {
  VectorItems items;
  items.Record(SOVA_PEN, LOGPEN{PS_NULL, {0, 0}, 0})
      .Record(SOVA_BRUSH, LOGBRUSH{BS_SOLID, RGB(200, 0, 0), 0})
      .Record(SOVO_RECTANGLE, SOVRECT{0, 0, 500, 500})
      .Record(SOVA_PEN, LOGPEN{PS_SOLID, {20, 0}, RGB(0, 0, 160)})
      .Record(SOVA_BRUSH, LOGBRUSH{BS_SOLID, RGB(0, 160, 0), 0})
      .Record(SOVO_ELLIPSE, SOVRECT{300, 300, 900, 700})
      .Record(SOVO_RECTANGLE, SOVRECT{700, 50, 950, 250});
  return "type 6\nvheader 0 0 1000 800 100 100 1 16777215\n" + items.Script() + "vgroup\neof\n";
}

HWND DisplayOf(HWND view) { return HWND(HIWORD(SendMessage(view, PLXVW_GETHANDLES, 0, 0))); }

// Paints the display and lets the progressive paint run to its end.
void PaintAll(HWND display) {
  InvalidateRect(display, nullptr, TRUE);
  UpdateWindow(display);
  // The limit ends the loop if background work never finishes. In that case the pixel checks that
  // follow report the failure, not a hang.
  for (int i = 0; i < 10000 && PLXBKNEEDBACKGROUND(); ++i) {
    PLXBKDOBACKGROUND(0);
    PlxPumpUntilIdle();
  }
}

// A view with the drawing loaded. gtest's ASSERT macros cannot be used in a constructor, so each
// failed step returns early and leaves display at 0, which every test checks first.
struct Viewed {
  ViewKit kit;
  HWND display = 0;
  static ViewKitOptions Options() {
    ViewKitOptions o;
    o.engines = {{"vectorview.so", std::string(PLX_BIN_DIR) + "/vectorview.so"}};
    return o;
  }
  Viewed() : kit(Options()) {
    if (!kit.loaded() || !kit.view()) return;
    if (kit.View(kit.Write("drawing.script", Drawing()), SCRIPT_FORMAT_ID) != PLXVWR_OK) return;
    ReadAll(kit.view());
    display = DisplayOf(kit.view());
  }
};

TEST(VectorviewInView, DrawingShownByTheView) {
  Viewed v;
  ASSERT_NE(v.display, 0);
  PLXVWENGINEINFO ei = {};
  SendMessage(v.kit.view(), PLXVW_GETENGINEINFO, 0, reinterpret_cast<LPARAM>(&ei));
  EXPECT_STREQ(ei.name, "Drawing");
  EXPECT_EQ(ei.shown, DWORD(PLXVWSHOWN_VECTOR));
  PaintAll(v.display);
  RECT rc;
  GetClientRect(v.display, &rc);
  // Fit to window: 1000 x 800 units in the client's height.
  const int h = rc.bottom, w = 1000 * h / 800;
  HDC dc = GetDC(v.display);
  // The samples are fractions of the page. This one is at unit (100, 80), inside the red
  // rectangle; the next is the ellipse's centre, (600, 500). Then come (600, 80), in the gap
  // between the rectangles, and (820, 144), inside the green one.
  EXPECT_EQ(GetPixel(dc, w / 10, h / 10), RGB(200, 0, 0));
  EXPECT_EQ(GetPixel(dc, w * 6 / 10, h * 5 / 8), RGB(0, 160, 0));
  EXPECT_EQ(GetPixel(dc, w * 6 / 10, h / 10), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, w * 82 / 100, h * 18 / 100), RGB(0, 160, 0));
  ReleaseDC(v.display, dc);
}

TEST(VectorviewInView, CopyGivesEveryFormatAndTheMetafileReplaysAsTheBitmap) {
  Viewed v;
  ASSERT_NE(v.display, 0);
  PaintAll(v.display);
  // Emptied beforehand, so that every format found later comes from this copy.
  ASSERT_TRUE(OpenClipboard(v.kit.view()));
  EmptyClipboard();
  CloseClipboard();
  SendMessage(v.kit.view(), PLXVW_COPY, 0, 0);
  ASSERT_TRUE(OpenClipboard(v.kit.view()));
  HGLOBAL pictHandle = GetClipboardData(CF_METAFILEPICT);
  HBITMAP bitmap = HBITMAP(GetClipboardData(CF_BITMAP));
  HGLOBAL dib = GetClipboardData(CF_DIB);
  EXPECT_EQ(GetClipboardData(CF_PALETTE), 0);  // an RGB drawing has no palette on this screen
  ASSERT_NE(pictHandle, 0);
  ASSERT_NE(bitmap, 0);
  ASSERT_NE(dib, 0);
  auto* pict = static_cast<METAFILEPICT*>(GlobalLock(pictHandle));
  EXPECT_EQ(pict->mm, MM_ANISOTROPIC);
  // The extents are in hundredths of a millimetre: 1000 units at 100 to the inch are 10 inches, or
  // 25400, and 800 units are 20320.
  EXPECT_EQ(pict->xExt, 1000 * 2540 / 100);
  EXPECT_EQ(pict->yExt, 800 * 2540 / 100);
  BITMAP bm;
  GetObject(bitmap, sizeof bm, &bm);
  // The metafile played into a bitmap of the same size with the view's extents draws the same.
  HDC screen = GetDC(0);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP replay = CreateCompatibleBitmap(screen, bm.bmWidth, bm.bmHeight);
  HGDIOBJ old = SelectObject(mem, replay);
  RECT all{0, 0, bm.bmWidth, bm.bmHeight};
  // A new bitmap has no defined contents, and the shapes do not cover the whole page, so the
  // background must be white before the replay.
  FillRect(mem, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  SetMapMode(mem, MM_ANISOTROPIC);
  // The extents are one less than the bitmap's size, and the comparison below leaves out the last
  // column and row to match.
  SetViewportExtEx(mem, bm.bmWidth - 1, bm.bmHeight - 1, nullptr);
  PlayMetaFile(mem, HMETAFILE(pict->hMF));
  // GetPixel takes logical coordinates, so the mapping must be back to pixels before the two
  // bitmaps are compared.
  SetMapMode(mem, MM_TEXT);
  HDC src = CreateCompatibleDC(screen);
  HGDIOBJ oldSrc = SelectObject(src, bitmap);
  int differ = 0;
  for (int y = 0; y < bm.bmHeight - 1; ++y)
    for (int x = 0; x < bm.bmWidth - 1; ++x) differ += GetPixel(mem, x, y) != GetPixel(src, x, y);
  EXPECT_EQ(differ, 0);
  // wmf2gd renders the placeable file over the same ink.
  ScopedTempDir dir;
  // The placeable form adds a header with the picture's size, which a bare metafile lacks. The new
  // block belongs to this test and is freed once written.
  HGLOBAL file = PlxPlaceableMetaFile(HMETAFILE(pict->hMF), pict->xExt, pict->yExt);
  ASSERT_NE(file, 0);
  {
    // The inner scope closes the stream, so the file is complete on disk before wmf2gd reads it.
    std::ofstream out(dir.File("picture.wmf"), std::ios::binary);
    out.write(static_cast<const char*>(GlobalLock(file)), std::streamsize(GlobalSize(file)));
    GlobalUnlock(file);
  }
  GlobalFree(file);
  GlobalUnlock(pictHandle);
  CloseClipboard();
  SelectObject(src, oldSrc);
  DeleteDC(src);
  // The bitmap has to be out of the context before it can be deleted.
  SelectObject(mem, old);
  DeleteObject(replay);
  DeleteDC(mem);
  ReleaseDC(0, screen);
  PLX_REQUIRE_TOOLS("wmf2gd");
  std::string png = dir.File("picture.png");
  std::string cmd = "wmf2gd -t png --maxwidth=200 --maxheight=160 -o '" + png + "' '" + dir.File("picture.wmf") + "' 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  if (getenv("KEEPWMF")) std::system(("cp '" + png + "' '" + dir.File("picture.wmf") + "' /tmp/").c_str());
  std::string ppm = dir.File("picture.ppm");
  // The "!" forces exactly 100 x 80 whatever the aspect ratio, so one pixel stands for 10 drawing
  // units.
  ASSERT_EQ(std::system(("convert '" + png + "' -resize 100x80! -depth 8 '" + ppm + "'").c_str()), 0);
  std::ifstream in(ppm, std::ios::binary);
  std::string magic;
  int pw, ph, maxv;
  in >> magic >> pw >> ph >> maxv;
  // Skips the single whitespace byte between the PPM header and the binary pixels; otherwise every
  // colour would be shifted by a byte.
  in.get();
  ASSERT_EQ(pw, 100);
  std::string px((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GE(px.size(), size_t(pw * ph * 3));
  // Pixels are stored row by row, three bytes each: (10, 10) starts at byte 3 * (10 * 100 + 10) =
  // 3030.
  auto at = [&](int x, int y) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(px.data()) + 3 * (y * pw + x);
    return RGB(p[0], p[1], p[2]);
  };
  // Another renderer and the rescaling may change colours slightly, so each channel may differ by
  // up to 39.
  auto near = [](COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) < 40 && std::abs(GetGValue(a) - GetGValue(b)) < 40 &&
           std::abs(GetBValue(a) - GetBValue(b)) < 40;
  };
  // At 10 units a pixel these are (100, 100) in the red rectangle, (820, 180) in the green one and
  // (600, 100) in the gap between them.
  EXPECT_TRUE(near(at(10, 10), RGB(200, 0, 0)));
  EXPECT_TRUE(near(at(82, 18), RGB(0, 160, 0)));
  EXPECT_TRUE(near(at(60, 10), RGB(255, 255, 255)));
}

}  // namespace
