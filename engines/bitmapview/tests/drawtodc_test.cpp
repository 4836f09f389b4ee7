// Drawing a section into a context as the view calls it for an embedded picture: a fresh
// block, a reader and chunker of its own that have read nothing yet.
#include <cstring>

#include "fixture.h"

namespace {

COLORREF Expected24(const TestImage& im, int x, int y) {
  int c = x / im.tileWidth, i = (x % im.tileWidth) * 3;
  return RGB(im.Byte(c, y, i + 2), im.Byte(c, y, i + 1), im.Byte(c, y, i));
}

void Put32(PLXDRAWINFO* d, int offset, LONG v) { std::memcpy(reinterpret_cast<BYTE*>(d) + offset, &v, sizeof v); }

struct Picture {
  TestImage im;
  ScopedTempDir dir;
  std::unique_ptr<ReaderHost> reader;
  std::vector<BYTE> block;
  explicit Picture(const TestImage& image) : im(image) {
    std::string path = dir.File("p.script");
    std::string script = ImageScript(im);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(script.data(), 1, script.size(), f);
    std::fclose(f);
    reader = std::make_unique<ReaderHost>(ScriptReaderModule(), path, int16_t(SCRIPT_FORMAT_ID));
    block.assign(sizeof(LVBDISPLAYINFO), 0);
    Block()->header.filter = reader->filter();
  }
  LVBDISPLAYINFO* Block() { return reinterpret_cast<LVBDISPLAYINFO*>(block.data()); }
  void Draw(PLXDRAWINFO* d) { LVBDEWNDPROC(0, PLXD_DRAWTODC, 0, reinterpret_cast<LPARAM>(d), Block()); }
};

// A 24-bit memory context of w x h filled with grey.
struct Canvas {
  HDC screen = GetDC(0), dc = CreateCompatibleDC(screen);
  HBITMAP bitmap, old;
  Canvas(int w, int h) {
    bitmap = CreateCompatibleBitmap(screen, w, h);
    old = HBITMAP(SelectObject(dc, bitmap));
    RECT r = {0, 0, w, h};
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(0, screen);
  }
};

PLXDRAWINFO Record(HDC dc, int l, int t, int r, int b, WORD flags = 0) {
  PLXDRAWINFO d = {};
  d.direct = 1;
  d.dc = dc;
  d.dest[0] = int16_t(l), d.dest[1] = int16_t(t), d.dest[2] = int16_t(r), d.dest[3] = int16_t(b);
  std::memcpy(reinterpret_cast<BYTE*>(&d) + PLXDI_FLAGS, &flags, sizeof flags);
  return d;
}

int Mismatches(HDC dc, const TestImage& im, int ox, int oy, int w, int h, RECT src, const std::string& what) {
  int bad = 0;
  for (int y = 0; y < h && bad < 5; y++)
    for (int x = 0; x < w && bad < 5; x++) {
      int ix = src.left + int((2 * x + 1) * (src.right - src.left) / (2 * w));
      int iy = src.top + int((2 * y + 1) * (src.bottom - src.top) / (2 * h));
      if (GetPixel(dc, ox + x, oy + y) != Expected24(im, ix, iy)) {
        ADD_FAILURE() << what << ": (" << x << ", " << y << ") for image (" << ix << ", " << iy << ") got " << std::hex << GetPixel(dc, ox + x, oy + y) << " want " << Expected24(im, ix, iy) << std::dec;
        bad++;
      }
    }
  return bad;
}

TEST(BitmapDrawToDC, EveryTileColumnIsDrawn) {
  // Three tile columns, the last narrow: every chunk meeting the source is drawn, not 1/3 of them.
  TestImage im{0, 70, 90, 30, 1, 24};
  for (int natural : {0, 500}) {
    Picture p(im);
    Canvas c(120, 120);
    PLXDRAWINFO d = Record(c.dc, 5, 7, 75, 97);
    Put32(&d, PLXDI_NATURALWIDTH, natural);
    Put32(&d, PLXDI_NATURALHEIGHT, natural);
    p.Draw(&d);
    EXPECT_EQ(d.width, 70);
    EXPECT_EQ(d.height, 90);
    Mismatches(c.dc, im, 5, 7, 70, 90, {0, 0, 70, 90}, "natural " + std::to_string(natural));
    EXPECT_EQ(GetPixel(c.dc, 4, 7), RGB(1, 2, 3));
  }
}

TEST(BitmapDrawToDC, AspectCentringAndCrops) {
  TestImage im{CHBF_BOTTOMUP, 200, 100, 200, 1, 24};
  {
    Picture p(im);
    Canvas c(100, 100);
    PLXDRAWINFO d = Record(c.dc, 0, 0, 100, 100, PLXDIF_KEEPASPECT | PLXDIF_CENTRE);
    p.Draw(&d);
    EXPECT_EQ(d.width, 100);
    EXPECT_EQ(d.height, 50);
    EXPECT_EQ(d.originX, 0);
    EXPECT_EQ(d.originY, 25);
    EXPECT_EQ(GetPixel(c.dc, 50, 24), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(c.dc, 50, 75), RGB(1, 2, 3));
    Mismatches(c.dc, im, 0, 25, 100, 50, {0, 0, 200, 100}, "centred");
  }
  {
    // Keep aspect without centring: at the top left.
    Picture p(im);
    Canvas c(100, 100);
    PLXDRAWINFO d = Record(c.dc, 0, 0, 100, 100, PLXDIF_KEEPASPECT);
    p.Draw(&d);
    EXPECT_EQ(d.originY, 0);
    Mismatches(c.dc, im, 0, 0, 100, 50, {0, 0, 200, 100}, "top left");
  }
  {
    // A bottom crop of half the natural height: the top half over the whole destination.
    Picture p(im);
    Canvas c(100, 100);
    PLXDRAWINFO d = Record(c.dc, 0, 0, 100, 100);
    Put32(&d, PLXDI_NATURALWIDTH, 1000);
    Put32(&d, PLXDI_NATURALHEIGHT, 600);
    Put32(&d, PLXDI_CROPBOTTOM, 300);
    p.Draw(&d);
    Mismatches(c.dc, im, 0, 0, 100, 100, {0, 0, 200, 50}, "bottom crop");
  }
  {
    // A negative left crop: the frame is white first, the picture to the right of it.
    Picture p(im);
    Canvas c(100, 100);
    PLXDRAWINFO d = Record(c.dc, 0, 0, 100, 100);
    Put32(&d, PLXDI_NATURALWIDTH, 200);
    Put32(&d, PLXDI_NATURALHEIGHT, 100);
    Put32(&d, PLXDI_CROPLEFT, -50);
    p.Draw(&d);
    EXPECT_EQ(GetPixel(c.dc, 10, 50), RGB(255, 255, 255));
    // The source runs from x = -50 to 200: window pixel 60 shows image pixel 121 * 250 / 200 - 50.
    EXPECT_EQ(GetPixel(c.dc, 60, 0), Expected24(im, 121 * 250 / 200 - 50, 0));
  }
  {
    // An empty destination draws nothing.
    Picture p(im);
    Canvas c(10, 10);
    PLXDRAWINFO d = Record(c.dc, 5, 5, 5, 9);
    p.Draw(&d);
    EXPECT_EQ(GetPixel(c.dc, 5, 5), RGB(1, 2, 3));
  }
}

TEST(BitmapDrawToDC, IntoANewBitmap) {
  TestImage im{0, 70, 40, 30, 1, 24};
  Picture p(im);
  Canvas c(10, 10);
  PLXDRAWINFO d = Record(c.dc, 0, 0, 140, 80);
  d.direct = 0;
  p.Draw(&d);
  ASSERT_NE(d.bitmap, 0);
  HDC mem = CreateCompatibleDC(c.dc);
  HGDIOBJ old = SelectObject(mem, d.bitmap);
  Mismatches(mem, im, 0, 0, 140, 80, {0, 0, 70, 40}, "bitmap");
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(d.bitmap);
}

}  // namespace
