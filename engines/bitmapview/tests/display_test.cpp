// The bitmap engine over sections the script reader sends through the chunker: tiles, their
// placement and painting, the answers and the options.
#include <cstring>

#include "fixture.h"

namespace {

std::string What(const TestImage& im) {
  return std::to_string(im.width) + "x" + std::to_string(im.height) + "x" + std::to_string(im.bpp) + " tw " +
         std::to_string(im.tileWidth) + " flags " + std::to_string(im.flags);
}

// Image pixel (x, y) of a 24-bit image (blue, green, red bytes).
COLORREF Expected24(const TestImage& im, int x, int y) {
  int c = x / im.tileWidth, i = (x % im.tileWidth) * 3;
  return RGB(im.Byte(c, y, i + 2), im.Byte(c, y, i + 1), im.Byte(c, y, i));
}

// Every window pixel against the image pixel it shows at the scale num/den.
void ExpectShown(BitmapHost& host, const TestImage& im, int num, int den, int cw, int ch,
                 COLORREF (*expected)(const TestImage&, int, int), const std::string& what) {
  host.Repaint();
  int bad = 0;
  for (int y = 0; y < ch && bad < 5; y++) {
    for (int x = 0; x < cw && bad < 5; x++) {
      // The image pixel under the window pixel's centre.
      int ix = (2 * x + 1) * den / (2 * num), iy = (2 * y + 1) * den / (2 * num);
      if (ix >= im.width || iy >= im.height) continue;
      COLORREF got = host.Pixel(x, y), want = expected(im, ix, iy);
      if (got != want) {
        ADD_FAILURE() << what << ": window (" << x << ", " << y << ") shows " << std::hex << got << " for " << want;
        bad++;
      }
    }
  }
}

TEST(BitmapView, TilesShowEveryPixelWhereverTheChunksLie) {
  // Several tile columns with a narrow last one, a short last chunk in each column (51 lines
  // of 750 bytes fill a chunk; 150 lines leave 48), both line orders, one column alone too.
  const TestImage cases[] = {
      {0, 700, 150, 250, 1, 24},
      {CHBF_BOTTOMUP, 700, 150, 250, 1, 24},
      {0, 333, 120, 333, 1, 24},
      {CHBF_BOTTOMUP, 130, 301, 50, 16, 24},
  };
  for (const TestImage& im : cases) {
    BitmapHost host(800, 400);
    host.Show(ImageScript(im));
    LVBDISPLAYINFO* bv = host.block();
    CHSECTIONINFO s = host.reader().Section(0);
    EXPECT_EQ(bv->tileCount, s.tableCapacity) << What(im);
    EXPECT_TRUE(bv->flags & LVBF_READY) << What(im);
    EXPECT_EQ(bv->palette, 0) << What(im);
    ExpectShown(host, im, 1, 1, 800, 400, Expected24, What(im));
  }
}

TEST(BitmapView, ShortLastChunkSitsAtTheTopOrBottomByLineOrder) {
  for (int flags : {0, CHBF_BOTTOMUP}) {
    TestImage im{flags, 250, 150, 250, 1, 24};
    BitmapHost host;
    host.Show(ImageScript(im));
    LVBDISPLAYINFO* bv = host.block();
    ASSERT_EQ(bv->tileCount, 3);
    // The chunker counts lines from the bottom; the last chunk holds the lines read last.
    const LVBTILE& last = bv->tiles[2];
    EXPECT_EQ(last.height, 48);
    EXPECT_EQ(last.y, flags ? 0 : 102) << flags;
  }
}

TEST(BitmapView, TilesAreMadeAsChunksCompleteAndReadinessFollowsTheSection) {
  TestImage im{0, 700, 150, 250, 1, 24};
  BitmapHost host;
  host.Show(ImageScript(im), 0);  // shown before anything was read
  LVBDISPLAYINFO* bv = host.block();
  EXPECT_FALSE(bv->flags & LVBF_READY);
  host.Step();
  host.Step();
  WORD before = bv->tileCount;
  EXPECT_FALSE(bv->flags & LVBF_READY);
  EXPECT_EQ(BitmapHost::viewLog(), std::vector<std::string>{std::to_string(PLXVN_CANCOPYCHANGED) + " 0"});
  for (int i = 0; i < 10000 && !(bv->flags & LVBF_READY); i++) host.Step();
  EXPECT_GT(bv->tileCount, before);
  EXPECT_TRUE(bv->flags & LVBF_READY);
  EXPECT_EQ(BitmapHost::viewLog().back(), std::to_string(PLXVN_CANCOPYCHANGED) + " 1");
  // A notice after the section is complete converts nothing and keeps the view ready.
  WORD count = bv->tileCount;
  host.Send(PLXD_READAHEADDONE);
  EXPECT_EQ(bv->tileCount, count);
  ExpectShown(host, im, 1, 1, 800, 400, Expected24, "read step by step");
}

TEST(BitmapView, SizeModesScaleThePicture) {
  TestImage im{0, 200, 100, 70, 1, 24};
  struct Case {
    WORD mode;
    int cw, ch, num, den;
  } cases[] = {
      {LVBS_ORIGINAL, 300, 300, 1, 1},
      {LVBS_FITWIDTH, 600, 100, 600, 200},  // 3:1
      {LVBS_FITHEIGHT, 100, 200, 200, 100},
      {LVBS_FIT, 400, 400, 400, 200},       // the width rule: 200·400 ≤ 100·400 is false
      {LVBS_FIT, 800, 300, 300, 100},       // the height rule
      {LVBS_FIT, 100, 100, 100, 200},       // shrunk: rows and columns dropped
  };
  for (const Case& c : cases) {
    ScopedSizeMode mode(c.mode);
    BitmapHost host(c.cw, c.ch);
    host.Show(ImageScript(im));
    LVBDISPLAYINFO* bv = host.block();
    std::string what = "mode " + std::to_string(c.mode) + " client " + std::to_string(c.cw) + "x" + std::to_string(c.ch);
    EXPECT_EQ(bv->scaleNum, c.num) << what;
    EXPECT_EQ(bv->scaleDen, c.den) << what;
    EXPECT_EQ(bv->scaledWidth, 200 * c.num / c.den) << what;
    ExpectShown(host, im, c.num, c.den, c.cw, c.ch, Expected24, what);
  }
}

TEST(BitmapView, PaletteImagesKeepTheirColours) {
  // 8 bits with a palette of their own; 1 bit in black and white, and in two other colours,
  // which stay as they are rather than turning black and white.
  std::string grey = "palette\n";
  for (int i = 0; i < 256; i++) grey += "pal " + std::to_string(i) + " " + std::to_string(255 - i) + " " + std::to_string(i / 2) + "\n";
  grey += "endpalette\n";
  struct Case {
    TestImage im;
    std::string palette;
    COLORREF colours[2];
  } cases[] = {
      {{0, 90, 40, 40, 1, 8}, grey, {}},
      {{0, 90, 40, 90, 1, 1}, "palette\npal 0 0 0\npal 255 255 255\nendpalette\n", {RGB(0, 0, 0), RGB(255, 255, 255)}},
      {{0, 90, 40, 90, 1, 1}, "palette\npal 255 255 255\npal 0 0 0\nendpalette\n", {RGB(255, 255, 255), RGB(0, 0, 0)}},
      {{0, 90, 40, 90, 1, 1}, "palette\npal 0 0 128\npal 255 255 160\nendpalette\n", {RGB(0, 0, 128), RGB(255, 255, 160)}},
  };
  for (const Case& c : cases) {
    BitmapHost host(200, 100);
    host.Show(ImageScript(c.im, c.palette));
    const TestImage& im = c.im;
    host.Repaint();
    int bad = 0;
    for (int y = 0; y < im.height && bad < 5; y++) {
      for (int x = 0; x < im.width && bad < 5; x++) {
        int col = x / im.tileWidth, lx = x % im.tileWidth;
        COLORREF want;
        if (im.bpp == 8) {
          int v = im.Byte(col, y, lx);
          want = RGB(v, 255 - v, v / 2);
        } else {
          want = c.colours[(im.Byte(col, y, lx / 8) >> (7 - lx % 8)) & 1];
        }
        if (host.Pixel(x, y) != want) {
          ADD_FAILURE() << "bpp " << im.bpp << " pixel (" << x << ", " << y << ") " << std::hex << host.Pixel(x, y)
                        << " for " << want;
          bad++;
        }
      }
    }
  }
}

TEST(BitmapView, InformationAnswers) {
  EXPECT_EQ(LVBDEWNDPROC(0, PLXD_GETINFO, PLXDGI_DISPLAYCLASS, 0, nullptr), PLXDC_SECTIONS);
  EXPECT_EQ(LVBDEWNDPROC(0, PLXD_GETINFO, PLXDGI_SECTIONTYPE, 0, nullptr), CHSEC_BITMAP);
  EXPECT_EQ(LVBDEWNDPROC(0, PLXD_GETINFO, PLXDGI_FEATURES, 0, nullptr), 11);
  EXPECT_EQ(LVBDEWNDPROC(0, PLXD_GETINFO, 0, 0, nullptr), 0);
  EXPECT_EQ(LVBDEWNDPROC(0, PLXD_GETINFO, 9, 0, nullptr), 0);
  // The name fits the caller's 16 bytes and nothing past them is written.
  char name[20];
  std::memset(name, 'x', sizeof name);
  LVBDEWNDPROC(0, PLXD_GETINFO, PLXDGI_NAME, reinterpret_cast<LPARAM>(name), nullptr);
  EXPECT_STREQ(name, "Bitmap");
  for (int i = 16; i < 20; i++) EXPECT_EQ(name[i], 'x');
}

int LoadWords(int16_t, int16_t size, void* block) {
  static const WORD bad[5] = {9, 2, 7, 8, 3};
  std::memcpy(block, bad, size_t(size));
  return 1;
}

TEST(BitmapView, OptionWordsOutOfRangeTakeTheDefaults) {
  LVBOPTIONS saved = g_lvbOptions;
  LVBDEWNDPROC(0, PLXD_LOADOPTIONS, 0, reinterpret_cast<LPARAM>(&LoadWords), nullptr);
  EXPECT_EQ(g_lvbOptions.sizeMode, LVBS_ORIGINAL);
  EXPECT_EQ(g_lvbOptions.printBorder, 0);
  EXPECT_EQ(g_lvbOptions.printAspect, 1);
  EXPECT_EQ(g_lvbOptions.clipFormats, 7);
  EXPECT_EQ(g_lvbOptions.dither, 0);
  g_lvbOptions = saved;
}

TEST(BitmapView, CubeLookup) {
  struct Case {
    BYTE r, g, b;
    int index;
  } cases[] = {{25, 25, 25, 43}, {24, 24, 24, 0}, {255, 255, 255, 215}, {229, 0, 76, 182}, {228, 178, 127, 4 * 36 + 4 * 6 + 3}};
  for (const Case& c : cases) EXPECT_EQ(BitmapCubeIndex(c.r, c.g, c.b), c.index) << int(c.r) << " " << int(c.g) << " " << int(c.b);
}

TEST(BitmapView, TrueColourOnThe256ColourScreenGoesToTheCube) {
  PlxSetScreen(1024, 768, 96, 8);
  TestImage im{0, 60, 30, 60, 1, 24};
  {
    BitmapHost host(100, 50);
    host.Show(ImageScript(im));
    LVBDISPLAYINFO* bv = host.block();
    EXPECT_TRUE(bv->flags & LVBF_CUBE);
    EXPECT_TRUE(bv->flags2 & LVBF_CANDITHER);
    EXPECT_EQ(bv->paletteSize, 216);
    host.Repaint();
    for (int y = 0; y < im.height; y += 7)
      for (int x = 0; x < im.width; x += 5) {
        int i = BitmapCubeIndex(im.Byte(0, y, 3 * x + 2), im.Byte(0, y, 3 * x + 1), im.Byte(0, y, 3 * x));
        EXPECT_EQ(host.Pixel(x, y), RGB(51 * (i / 36), 51 * (i / 6 % 6), 51 * (i % 6))) << x << " " << y;
      }
  }
  PlxSetScreen(1024, 768, 96, 32);
}

}  // namespace
