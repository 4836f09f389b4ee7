// Colour reduction on palette and 16-colour screens: the nearest VGA colour, error diffusion
// with its carried row, and what the views on the 8-bit and 4-bit virtual screens show.
#include <cstring>

#include "fixture.h"

namespace {

TEST(BitmapDither, NearestVGA) {
  struct Case {
    int r, g, b, index;
  } cases[] = {
      {100, 100, 100, 8},  // grey at 2352 ends the search in the dark half
      {180, 180, 180, 7},  // silver wins, the bright half cannot beat it
      {0, 0, 0, 0},       {255, 255, 255, 15}, {250, 10, 10, 9}, {130, 0, 0, 1},
      {0, 0, 200, 12},     // dark blue is too far: the bright half is searched
      {160, 160, 160, 8},  // a tie with silver keeps grey
      {161, 161, 161, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(BitmapNearestVGA(c.r, c.g, c.b), c.index) << c.r << " " << c.g << " " << c.b;
}

TEST(BitmapDither, VGAPaletteTest) {
  std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 17 * sizeof(RGBQUAD), 0);
  auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
  for (int i = 0; i < 16; i++) {
    const PALETTEENTRY& v = BitmapVGAColours()[15 - i];
    info->bmiColors[i] = RGBQUAD{v.peBlue, v.peGreen, v.peRed, 0};
  }
  EXPECT_TRUE(BitmapIsVGAPalette(info, 16));
  EXPECT_TRUE(BitmapIsVGAPalette(info, 2));
  EXPECT_FALSE(BitmapIsVGAPalette(info, 17));
  info->bmiColors[3].rgbRed = 1;
  EXPECT_FALSE(BitmapIsVGAPalette(info, 16));
}

// One pixel wide: the error goes only to the pixel below, and past the chunk's last row into
// the carried row (128 + error).
TEST(BitmapDither, VGADiffusionOfAColumnAndItsCarriedRow) {
  // Bottom-up 24-bit rows: the bottom one is walked first.
  const BYTE bits[2][4] = {{100, 100, 100, 0}, {170, 170, 170, 0}};
  int16_t rows[6] = {};
  BYTE out[2][4] = {};
  BitmapDiffuseToVGA(&bits[0][0], 1, 2, 24, nullptr, 0, true, false, rows, &out[0][0]);
  // 100 is grey 8 with error -28: -11 below, so 170 becomes 159, grey again (alone it is silver).
  EXPECT_EQ(out[0][0], 0x80);
  EXPECT_EQ(out[1][0], 0x80);
  // 159 - 128 = 31 leaves 11 for the next chunk.
  for (int i = 3; i < 6; i++) EXPECT_EQ(rows[i], 128 + 11) << i;
  // The next chunk's first row continues it: 150 + 11 is silver; fresh it is grey.
  const BYTE next[4] = {150, 150, 150, 0};
  BYTE o = 0;
  BitmapDiffuseToVGA(next, 1, 1, 24, nullptr, 0, true, true, rows, &o);
  EXPECT_EQ(o, 0x70);
  BitmapDiffuseToVGA(next, 1, 1, 24, nullptr, 0, true, false, rows, &o);
  EXPECT_EQ(o, 0x80);
}

TEST(BitmapDither, CubeDiffusionSpreadsAlongTheRowAndBelow) {
  // Two pixels, two rows, top line first: the top row is the last stored row.
  // (30, 30, 30) is cube level 1 (51): error -21, q = -7 right and below, d = -2 below right.
  BYTE bits[2][8] = {{90, 90, 90, 90, 90, 90, 0, 0}, {30, 30, 30, 80, 80, 80, 0, 0}};
  std::vector<BYTE> rows(2 * 8, 0);
  BYTE out[2][4] = {};
  BitmapDiffuseToCube(&bits[0][0], 2, 2, false, false, rows.data(), &out[0][0]);
  EXPECT_EQ(out[1][0], 43);  // (51, 51, 51)
  // 80 - 7 = 73 is level 1 (below 76); alone 80 would be level 2.
  EXPECT_EQ(out[1][1], 43);
  // Below: 90 - 7 - (error of 73: 73 - 51 = 22, d = 8/3 = 2) ... level 1 either way, and
  // below right 90 - 2 + 8 = 96: level 2.
  EXPECT_EQ(out[0][1], 2 * 36 + 2 * 6 + 2);
}

// Diffusing a column chunk by chunk with the carried row gives what one pass over all its lines
// gives, as long as no value meets the limits (these grey ramps do not).
TEST(BitmapDither, ChunkByChunkEqualsOnePass) {
  const LONG w = 7, lines = 60;
  const LONG row24 = BitmapRowBytes(w, 24);
  std::vector<BYTE> bits(size_t(row24 * lines), 0);
  for (LONG y = 0; y < lines; y++)
    for (LONG i = 0; i < 3 * w; i++) bits[size_t(y * row24 + i)] = BYTE(40 + (y * 5 + i * 11) % 170);
  for (bool bottomUp : {true, false}) {
    for (bool vga : {false, true}) {
      const LONG outRow = BitmapRowBytes(w, vga ? 4 : 8);
      std::vector<BYTE> whole(size_t(outRow * lines)), pieces(whole.size());
      std::vector<BYTE> rows(2 * 6 * size_t(w) + 2 * size_t(row24), 0);
      auto run = [&](LONG first, LONG n, bool carry, BYTE* out) {
        if (vga)
          BitmapDiffuseToVGA(bits.data() + first * row24, w, n, 24, nullptr, 0, bottomUp, carry,
                             reinterpret_cast<int16_t*>(rows.data()), out + first * outRow);
        else
          BitmapDiffuseToCube(bits.data() + first * row24, w, n, bottomUp, carry, rows.data(), out + first * outRow);
      };
      run(0, lines, false, whole.data());
      // Chunks in the reader's order: bottom ones first when the lines came bottom first.
      const LONG cuts[] = {0, 13, 26, 39, 52, 60};
      for (int k = 0; k < 5; k++) {
        int c = bottomUp ? k : 4 - k;
        run(cuts[c], cuts[c + 1] - cuts[c], k > 0, pieces.data());
      }
      EXPECT_EQ(whole, pieces) << (bottomUp ? "bottom up" : "top first") << (vga ? " vga" : " cube");
    }
  }
}

COLORREF CubeColour(int i) { return RGB(51 * (i / 36), 51 * (i / 6 % 6), 51 * (i % 6)); }
COLORREF VGAColour(int i) {
  const PALETTEENTRY& e = BitmapVGAColours()[i];
  return RGB(e.peRed, e.peGreen, e.peBlue);
}

// Flat grey lines (line k all k) read chunk by chunk show what one diffusion of the whole column
// gives: the error crosses every chunk boundary, in the order the lines came.
void ExpectDiffusedView(int screenBits, int bpp, const std::string& palette) {
  ScopedScreen screen(screenBits);
  LVBOPTIONS saved = g_lvbOptions;
  g_lvbOptions.dither = 0;
  const bool vga = screenBits == 4;
  for (int flags : {0, CHBF_BOTTOMUP}) {
    const LONG w = 400, h = 250;
    std::string script = "type 4\nbmpheader " + std::to_string(flags) + " 400 250 400 1 " + std::to_string(bpp) + "\n" +
                         palette + "flatlines 250 " + std::to_string(bpp == 24 ? 3 * w : w) + " 0\neof\n";
    BitmapHost host(420, 260);
    HMENU menu = CreatePopupMenu();
    host.block()->header.engineMenu = menu;
    host.block()->header.firstCommand = 1000;
    LVBDEWNDPROC(0, PLXD_FILLMENU, WPARAM(menu), 1000, nullptr);
    host.Show(script);
    LVBDISPLAYINFO* bv = host.block();
    ASSERT_TRUE(bv->flags2 & LVBF_CANDITHER);
    EXPECT_FALSE(GetMenuState(menu, 1013, MF_BYCOMMAND) & MF_GRAYED);
    ASSERT_GT(host.reader().Section(0).tableCapacity, 2);
    host.Send(PLXD_DOMENUITEM, WPARAM(menu), 13);
    EXPECT_TRUE(GetMenuState(menu, 1013, MF_BYCOMMAND) & MF_CHECKED);
    ASSERT_TRUE(bv->flags & LVBF_READY);
    EXPECT_EQ(bool(bv->flags & LVBF_VGA), vga);
    EXPECT_EQ(bv->paletteSize, vga ? 16 : 216);
    // The expected picture: the section's rows in one piece, stored bottom row first.
    const LONG in = BitmapRowBytes(w, bpp), outRow = BitmapRowBytes(w, vga ? 4 : 8);
    std::vector<BYTE> bits(size_t(in * h)), out(size_t(outRow * h));
    for (LONG j = 0; j < h; j++) std::memset(&bits[size_t(j * in)], int(flags ? j : h - 1 - j), size_t(bpp == 24 ? 3 * w : w));
    std::vector<int16_t> rows(size_t(6 * w + 2 * in), 0);
    if (vga) {
      std::vector<RGBQUAD> grey(256);
      for (int i = 0; i < 256; i++) grey[size_t(i)] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
      BitmapDiffuseToVGA(bits.data(), w, h, bpp, grey.data(), 256, flags != 0, false, rows.data(), out.data());
    } else {
      BitmapDiffuseToCube(bits.data(), w, h, flags != 0, false, reinterpret_cast<BYTE*>(rows.data()), out.data());
    }
    host.Repaint();
    int bad = 0;
    for (LONG y = 0; y < h && bad < 5; y++)
      for (LONG x = 0; x < w && bad < 5; x++) {
        const BYTE* r = &out[size_t((h - 1 - y) * outRow)];
        COLORREF want = vga ? VGAColour((r[x / 2] >> (x % 2 ? 0 : 4)) & 15) : CubeColour(r[x]);
        if (host.Pixel(int(x), int(y)) != want) {
          ADD_FAILURE() << "flags " << flags << " bpp " << bpp << " (" << x << ", " << y << ") " << std::hex
                        << host.Pixel(int(x), int(y)) << " for " << want;
          bad++;
        }
      }
    // Off again: the nearest colours without diffusion (or the platform's own mapping).
    host.Send(PLXD_DOMENUITEM, WPARAM(menu), 13);
    EXPECT_FALSE(bv->flags & LVBF_VGA);
    EXPECT_TRUE(bv->flags & LVBF_READY);
    DestroyMenu(menu);
  }
  g_lvbOptions = saved;
}

std::string GreyPalette() {
  std::string s = "palette\n";
  for (int i = 0; i < 256; i++) s += "pal " + std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i) + "\n";
  return s + "endpalette\n";
}

TEST(BitmapDither, TrueColourDiffusedToTheCubeOnThe256ColourScreen) { ExpectDiffusedView(8, 24, ""); }
TEST(BitmapDither, TrueColourDiffusedToVGAOnThe16ColourScreen) { ExpectDiffusedView(4, 24, ""); }
TEST(BitmapDither, PaletteImageDiffusedToVGAOnThe16ColourScreen) { ExpectDiffusedView(4, 8, GreyPalette()); }

TEST(BitmapDither, WhenDitheringChangesNothingTheItemIsGrayed) {
  struct Case {
    int screen, bpp;
    std::string palette;
    bool canDither;
  } cases[] = {
      {32, 24, "", false},
      {4, 1, "palette\npal 0 0 0\npal 255 255 255\nendpalette\n", false},
      {4, 1, "palette\npal 0 0 128\npal 255 255 160\nendpalette\n", true},
      {8, 8, GreyPalette(), false},  // its own palette on a palette screen
      {4, 24, "", true},
  };
  LVBOPTIONS saved = g_lvbOptions;
  for (const Case& c : cases) {
    ScopedScreen screen(c.screen);
    TestImage im{0, 30, 10, 30, 1, c.bpp};
    BitmapHost host(100, 100);
    HMENU menu = CreatePopupMenu();
    host.block()->header.engineMenu = menu;
    host.block()->header.firstCommand = 1000;
    LVBDEWNDPROC(0, PLXD_FILLMENU, WPARAM(menu), 1000, nullptr);
    host.Show(ImageScript(im, c.palette));
    LVBDISPLAYINFO* bv = host.block();
    std::string what = "screen " + std::to_string(c.screen) + " bpp " + std::to_string(c.bpp);
    EXPECT_EQ(bool(bv->flags2 & LVBF_CANDITHER), c.canDither) << what;
    EXPECT_EQ(bool(GetMenuState(menu, 1013, MF_BYCOMMAND) & MF_GRAYED), !c.canDither) << what;
    if (c.screen == 32) {
      EXPECT_EQ(bv->palette, 0) << what;
      EXPECT_EQ(bv->colourUsage, DIB_RGB_COLORS) << what;
    }
    if (c.canDither && c.bpp == 1) {
      // Dithered, the two colours become VGA ones: dark blue stays, light yellow goes white or yellow.
      host.Send(PLXD_DOMENUITEM, WPARAM(menu), 13);
      EXPECT_TRUE(bv->flags & LVBF_VGA) << what;
      host.Repaint();
      for (int x = 0; x < 30; x++) {
        COLORREF p = host.Pixel(x, 5);
        bool isVGA = false;
        for (int i = 0; i < 16; i++) isVGA |= p == VGAColour(i);
        EXPECT_TRUE(isVGA) << what << " x " << x << " " << std::hex << p;
      }
    }
    DestroyMenu(menu);
  }
  g_lvbOptions = saved;
}

TEST(BitmapDither, TheChoiceIsWrittenBackWhenTheViewCloses) {
  LVBOPTIONS saved = g_lvbOptions;
  g_lvbOptions.dither = 0;
  ScopedScreen screen(4);
  TestImage im{0, 30, 10, 30, 1, 24};
  {
    BitmapHost host(100, 100);
    host.Show(ImageScript(im));
    host.Send(PLXD_DOMENUITEM, 0, 13);
    EXPECT_EQ(g_lvbOptions.dither, 0);  // only when the view closes
  }
  EXPECT_EQ(g_lvbOptions.dither, 1);
  {
    BitmapHost host(100, 100);
    host.Show(ImageScript(im));
    EXPECT_TRUE(host.block()->flags & LVBF_VGA);  // a new view starts dithered
  }
  g_lvbOptions = saved;
}

}  // namespace
