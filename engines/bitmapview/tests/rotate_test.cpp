// Rotation: the turning routines at every depth, rectangles mapped back, the turned picture
// and its copy checked pixel by pixel, and half turns that keep the tiles and the selection.
#include <cstring>
#include <random>

#include "fixture.h"
#include "wake_count.h"

namespace {

COLORREF Expected24(const TestImage& im, int x, int y) {
  int c = x / im.tileWidth, i = (x % im.tileWidth) * 3;
  return RGB(im.Byte(c, y, i + 2), im.Byte(c, y, i + 1), im.Byte(c, y, i));
}

// The image pixel shown at display (x, y) when turned clockwise by rotation quarters.
POINT Source(int rotation, const TestImage& im, int x, int y) {
  switch (rotation) {
    case 1: return POINT{y, im.height - 1 - x};
    case 2: return POINT{im.width - 1 - x, im.height - 1 - y};
    case 3: return POINT{im.width - 1 - y, x};
    default: return POINT{x, y};
  }
}

std::vector<BYTE> RandomRows(LONG w, LONG h, int bpp, uint32_t seed) {
  std::mt19937 g(seed);
  std::vector<BYTE> rows(size_t(BitmapRowBytes(w, bpp)) * size_t(h));
  for (auto& b : rows) b = BYTE(g());
  // Padding past the last pixel is not part of the picture.
  LONG used = (w * bpp + 7) / 8, row = BitmapRowBytes(w, bpp);
  for (LONG y = 0; y < h; y++) {
    for (LONG i = used; i < row; i++) rows[size_t(y * row + i)] = 0;
    if ((w * bpp) % 8) rows[size_t(y * row + used - 1)] &= BYTE(0xFF << (8 - (w * bpp) % 8));
  }
  return rows;
}

TEST(BitmapRotate, TurnsComposeAtEveryDepth) {
  for (int bpp : {1, 4, 8, 24})
    for (LONG w : {1L, 3L, 9L, 17L})
      for (LONG h : {1L, 2L, 5L}) {
        std::string what = std::to_string(bpp) + " bits " + std::to_string(w) + "x" + std::to_string(h);
        std::vector<BYTE> rows = RandomRows(w, h, bpp, uint32_t(bpp * 1000 + w * 10 + h));
        std::vector<BYTE> t1 = BitmapTurn90(rows.data(), w, h, bpp);
        ASSERT_EQ(t1.size(), size_t(BitmapRowBytes(h, bpp)) * size_t(w)) << what;
        std::vector<BYTE> t2 = BitmapTurn90(t1.data(), h, w, bpp);
        // Two quarter turns are a half turn.
        std::vector<BYTE> half = rows;
        BitmapTurn180(half.data(), BitmapRowBytes(w, bpp), w, h, bpp);
        EXPECT_EQ(t2, half) << what;
        std::vector<BYTE> t4 = BitmapTurn90(BitmapTurn90(t2.data(), w, h, bpp).data(), h, w, bpp);
        EXPECT_EQ(t4, rows) << what;
        BitmapTurn180(half.data(), BitmapRowBytes(w, bpp), w, h, bpp);
        EXPECT_EQ(half, rows) << what;
      }
}

TEST(BitmapRotate, QuarterTurnMovesAPixelClockwise) {
  // 4-bit, 3 x 2, bottom row first: bottom row 1 2 3, top row 4 5 6. Turned clockwise the
  // picture is 2 x 3: top row 1 4, then 2 5, bottom 3 6.
  const BYTE rows[] = {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0};
  std::vector<BYTE> t = BitmapTurn90(rows, 3, 2, 4);
  ASSERT_EQ(t.size(), 12u);
  EXPECT_EQ(t[0], 0x36);  // bottom row
  EXPECT_EQ(t[4], 0x25);
  EXPECT_EQ(t[8], 0x14);  // top row
}

TEST(BitmapRotate, RectanglesMapBackToTheImage) {
  LVBDISPLAYINFO bv = {};
  struct Case {
    WORD rotation, w, h;  // display size in that rotation
    RECT shown, image;
  } cases[] = {
      {0, 100, 50, {1, 2, 11, 22}, {1, 2, 11, 22}},
      {1, 50, 100, {1, 2, 11, 22}, {2, 39, 22, 49}},
      {2, 100, 50, {1, 2, 11, 22}, {89, 28, 99, 48}},
      {3, 50, 100, {1, 2, 11, 22}, {78, 1, 98, 11}},
  };
  for (const Case& c : cases) {
    bv.rotation = c.rotation;
    bv.displayWidth = c.w;
    bv.displayHeight = c.h;
    RECT r = c.shown;
    BitmapUnrotateRect(&bv, &r);
    EXPECT_TRUE(EqualRect(&r, &c.image)) << c.rotation << ": " << r.left << " " << r.top << " " << r.right << " " << r.bottom;
  }
}

TEST(BitmapRotate, TurnedPictureAndItsCopy) {
  const TestImage im{0, 130, 70, 50, 1, 24};  // three tile columns, the last one 30 wide
  for (int rotation : {1, 2, 3, 0}) {
    BitmapHost host(200, 200);
    host.Show(ImageScript(im));
    LVBDISPLAYINFO* bv = host.block();
    HMENU menu = CreatePopupMenu();
    bv->header.firstCommand = 1000;
    LVBDEWNDPROC(0, PLXD_FILLMENU, WPARAM(menu), 1000, nullptr);
    HMENU turns = GetSubMenu(menu, 3);
    host.Send(PLXD_DOMENUITEM, WPARAM(turns), 8 + (rotation + 1) % 4);  // through another turn first
    host.Send(PLXD_DOMENUITEM, WPARAM(turns), 8 + rotation);
    EXPECT_TRUE(GetMenuState(turns, UINT(1008 + rotation), MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(turns, UINT(1008 + (rotation + 1) % 4), MF_BYCOMMAND) & MF_CHECKED);
    ASSERT_TRUE(bv->flags & LVBF_READY);
    int dw = rotation & 1 ? im.height : im.width, dh = rotation & 1 ? im.width : im.height;
    EXPECT_EQ(bv->displayWidth, dw);
    host.Repaint();
    int bad = 0;
    for (int y = 0; y < dh && bad < 5; y++)
      for (int x = 0; x < dw && bad < 5; x++) {
        POINT s = Source(rotation, im, x, y);
        if (host.Pixel(x, y) != Expected24(im, int(s.x), int(s.y))) {
          ADD_FAILURE() << "rotation " << rotation << " display (" << x << ", " << y << ")";
          bad++;
        }
      }
    // A selection of the turned picture is copied as shown.
    bv->selectionExists = 1;
    const int16_t sel[4] = {3, 4, int16_t(dw - 5), int16_t(dh - 2)};
    std::memcpy(bv->selection, sel, sizeof sel);
    ASSERT_TRUE(OpenClipboard(host.display()));
    EmptyClipboard();
    CloseClipboard();
    host.Send(PLXVW_COPY);
    ASSERT_TRUE(OpenClipboard(host.display()));
    HGLOBAL h = GetClipboardData(CF_DIB);
    ASSERT_NE(h, 0);
    auto* dib = static_cast<const BYTE*>(GlobalLock(h));
    auto* head = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
    LONG w = sel[2] - sel[0], hgt = sel[3] - sel[1], stride = (w * 3 + 3) / 4 * 4;
    EXPECT_EQ(head->biWidth, w);
    EXPECT_EQ(head->biHeight, hgt);
    for (LONG y = 0; y < hgt && bad < 5; y++)
      for (LONG x = 0; x < w && bad < 5; x++) {
        const BYTE* p = dib + sizeof *head + (hgt - 1 - y) * stride + 3 * x;
        POINT s = Source(rotation, im, int(sel[0] + x), int(sel[1] + y));
        if (RGB(p[2], p[1], p[0]) != Expected24(im, int(s.x), int(s.y))) {
          ADD_FAILURE() << "rotation " << rotation << " copy (" << x << ", " << y << ")";
          bad++;
        }
      }
    GlobalUnlock(h);
    CloseClipboard();
    DestroyMenu(menu);
  }
}

struct ScopedDither {
  explicit ScopedDither(WORD on) : saved_(g_lvbOptions) { g_lvbOptions.dither = on; }
  ~ScopedDither() { g_lvbOptions = saved_; }
  LVBOPTIONS saved_;
};

void Turn(BitmapHost& host, int rotation) { host.Send(PLXD_DOMENUITEM, 0, 8 + rotation); }

// Brought to a rotation by quarter turns only, so that every tile is made from the chunks.
void TurnFresh(BitmapHost& host, int rotation) {
  if (rotation == 2) Turn(host, 1);
  if (rotation) Turn(host, rotation);
}

std::vector<COLORREF> Screen(BitmapHost& host, int w, int h) {
  host.Repaint();
  std::vector<COLORREF> px;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) px.push_back(host.Pixel(x, y));
  return px;
}

void ExpectSameScreen(const std::vector<COLORREF>& got, const std::vector<COLORREF>& want, int w,
                      const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  int bad = 0;
  for (size_t i = 0; i < got.size() && bad < 5; i++)
    if (got[i] != want[i]) {
      ADD_FAILURE() << what << " at (" << i % size_t(w) << ", " << i / size_t(w) << "): " << std::hex << got[i]
                    << " for " << want[i];
      bad++;
    }
}

const char kBlackAndWhite[] = "palette\npal 0 0 0\npal 255 255 255\nendpalette\n";
const char kTwoColours[] = "palette\npal 0 0 128\npal 255 255 160\nendpalette\n";

std::string Palette16() {
  std::string s = "palette\n";
  for (int i = 0; i < 16; i++)
    s += "pal " + std::to_string(i * 17) + " " + std::to_string(255 - i * 13) + " " + std::to_string(i * 7) + "\n";
  return s + "endpalette\n";
}

struct HalfTurnCase {
  const char* what;
  TestImage im;
  std::string palette;
  int screenBits;
  WORD dither;
};

std::vector<HalfTurnCase> HalfTurnCases() {
  return {
      {"24-bit", {0, 130, 70, 50, 1, 24}, "", 32, 0},
      // Monochrome tiles 13 pixels wide (and 20 and 5): mirrored on whole bytes.
      {"1-bit black and white", {CHBF_BOTTOMUP, 45, 33, 20, 1, 1}, kBlackAndWhite, 32, 0},
      {"1-bit black and white, 13 wide", {0, 13, 40, 13, 1, 1}, kBlackAndWhite, 32, 0},
      {"1-bit in two colours", {0, 29, 21, 16, 1, 1}, kTwoColours, 32, 0},
      {"4-bit", {0, 37, 50, 37, 1, 4}, Palette16(), 32, 0},
      {"24-bit on the 256-colour screen", {0, 90, 60, 40, 1, 24}, "", 8, 0},
      {"24-bit dithered on the 16-colour screen", {0, 90, 60, 40, 1, 24}, "", 4, 1},
  };
}

// A half turn shows what a view brought to that turn by quarter turns shows, without reading a
// chunk: every chunk is evicted first, so a read would wake the reader.
TEST(BitmapRotate, HalfTurnMirrorsTheTilesAndReadsNothing) {
  const int kClient = 160;
  for (const HalfTurnCase& c : HalfTurnCases()) {
    ScopedScreen screen(c.screenBits);
    ScopedDither dither(c.dither);
    for (int from : {0, 1, 2, 3}) {
      const int to = from ^ 2;
      std::string what = std::string(c.what) + ", " + std::to_string(from) + " to " + std::to_string(to);
      std::vector<COLORREF> turned, fresh;
      {
        BitmapHost host(kClient, kClient);
        host.Show(ImageScript(c.im, c.palette));
        TurnFresh(host, from);
        LVBDISPLAYINFO* bv = host.block();
        ASSERT_TRUE(bv->flags & LVBF_READY) << what;
        const WORD tiles = bv->tileCount;
        host.reader().EvictAll();
        host.reader().SetSleepAndWake(&NoReaderSleep, &CountReaderWake);
        g_readerWakes = 0;
        Turn(host, to);
        EXPECT_EQ(bv->rotation, to) << what;
        EXPECT_TRUE(bv->flags & LVBF_READY) << what;
        EXPECT_EQ(bv->tileCount, tiles) << what;
        turned = Screen(host, kClient, kClient);
        EXPECT_EQ(g_readerWakes, 0) << what << ": chunks read again";
        // A quarter turn does make the tiles again from the chunks.
        Turn(host, to ^ 1);
        EXPECT_GT(g_readerWakes, 0) << what;
      }
      {
        BitmapHost host(kClient, kClient);
        host.Show(ImageScript(c.im, c.palette));
        TurnFresh(host, to);
        fresh = Screen(host, kClient, kClient);
      }
      ExpectSameScreen(turned, fresh, kClient, what);
    }
  }
}

// Turned by half while the image is still coming: the tiles made so far are mirrored, the rest
// are made in the new turn, and the diffusion's error runs on across the turn.
TEST(BitmapRotate, HalfTurnWhileReadingTurnsTheTilesStillToCome) {
  const int kClient = 420;
  const TestImage im{0, 150, 400, 100, 1, 24};  // a few chunks in each of two tile columns
  const struct {
    const char* what;
    int screenBits;
    WORD dither;
  } cases[] = {{"true colour", 32, 0}, {"diffused to the cube", 8, 1}, {"diffused to VGA", 4, 1}};
  for (const auto& c : cases) {
    ScopedScreen screen(c.screenBits);
    ScopedDither dither(c.dither);
    for (int from : {0, 3}) {
      const int to = from ^ 2;
      std::string what = std::string(c.what) + ", " + std::to_string(from) + " to " + std::to_string(to);
      std::vector<COLORREF> turned, fresh;
      {
        BitmapHost host(kClient, kClient);
        host.Show(ImageScript(im), 0);
        TurnFresh(host, from);
        LVBDISPLAYINFO* bv = host.block();
        host.Step();
        ASSERT_FALSE(bv->flags & LVBF_READY) << what;
        ASSERT_GT(bv->tileCount, 0) << what;
        ASSERT_LT(bv->tileCount, host.reader().Section(0).tableCapacity) << what;
        Turn(host, to);
        EXPECT_FALSE(bv->flags & LVBF_READY) << what;
        for (int i = 0; i < 1000 && !(bv->flags & LVBF_READY); i++) host.Step();
        ASSERT_TRUE(bv->flags & LVBF_READY) << what;
        turned = Screen(host, kClient, kClient);
      }
      {
        BitmapHost host(kClient, kClient);
        host.Show(ImageScript(im));
        TurnFresh(host, to);
        fresh = Screen(host, kClient, kClient);
      }
      ExpectSameScreen(turned, fresh, kClient, what);
    }
  }
}

// The window points whose drag selects display rectangle s at a whole-number scale.
void DragOver(BitmapHost& host, const int16_t s[4], int scale) {
  Drag(host, POINT{s[0] * scale, s[1] * scale}, POINT{(s[2] - 1) * scale, (s[3] - 1) * scale});
}

RECT ImageRect(const LVBDISPLAYINFO* bv) {
  RECT r = {bv->selection[0], bv->selection[1], bv->selection[2], bv->selection[3]};
  BitmapUnrotateRect(bv, &r);
  return r;
}

std::vector<BYTE> CopiedDIB(BitmapHost& host) {
  std::vector<BYTE> out;
  if (!OpenClipboard(host.display())) return out;
  EmptyClipboard();
  CloseClipboard();
  host.Send(PLXVW_COPY);
  if (!OpenClipboard(host.display())) return out;
  if (HGLOBAL h = GetClipboardData(CF_DIB)) {
    auto* p = static_cast<const BYTE*>(GlobalLock(h));
    out.assign(p, p + GlobalSize(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}

// The selection stays on the same pixels of the image: its band is drawn where a drag over
// those pixels in the turned picture draws it, and the copy is the same.
TEST(BitmapRotate, HalfTurnKeepsTheSelectionOnTheSameImagePixels) {
  const TestImage im{0, 100, 60, 40, 1, 24};
  const int kClient = 200;
  struct Case {
    WORD mode;
    int scale, from;
    int16_t sel[4];  // display pixels before the turn; all zero: select all
  } cases[] = {
      {LVBS_ORIGINAL, 1, 0, {10, 5, 41, 26}},
      {LVBS_ORIGINAL, 1, 1, {3, 70, 50, 99}},
      {LVBS_ORIGINAL, 1, 2, {0, 0, 2, 2}},
      {LVBS_FITWIDTH, 2, 0, {5, 3, 16, 11}},
      {LVBS_ORIGINAL, 1, 3, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ScopedSizeMode mode(c.mode);
    const int to = c.from ^ 2;
    const bool all = c.sel[2] == 0;
    std::string what = "mode " + std::to_string(c.mode) + ", " + std::to_string(c.from) + " to " + std::to_string(to);
    std::vector<COLORREF> turned, fresh;
    std::vector<BYTE> turnedCopy, freshCopy;
    int16_t mapped[4];
    {
      BitmapHost host(kClient, kClient);
      host.Show(ImageScript(im));
      TurnFresh(host, c.from);
      LVBDISPLAYINFO* bv = host.block();
      host.Repaint();
      if (all) host.Send(PLXVW_SELECTALL);
      else DragOver(host, c.sel, c.scale);
      ASSERT_EQ(bv->selectionExists, 1) << what;
      const RECT before = ImageRect(bv);
      Turn(host, to);
      ASSERT_EQ(bv->selectionExists, 1) << what;
      EXPECT_TRUE(bv->flags & LVBF_READY) << what;
      EXPECT_EQ(bool(bv->flags & LVBF_SELALL), all) << what;
      const RECT after = ImageRect(bv);
      EXPECT_TRUE(EqualRect(&before, &after)) << what << ": " << after.left << " " << after.top << " " << after.right
                                              << " " << after.bottom;
      std::memcpy(mapped, bv->selection, sizeof mapped);
      turned = Screen(host, kClient, kClient);
      turnedCopy = CopiedDIB(host);
    }
    {
      BitmapHost host(kClient, kClient);
      host.Show(ImageScript(im));
      TurnFresh(host, to);
      host.Repaint();
      if (all) host.Send(PLXVW_SELECTALL);
      else DragOver(host, mapped, c.scale);
      for (int i = 0; i < 4; i++) EXPECT_EQ(host.block()->selection[i], mapped[i]) << what << " side " << i;
      fresh = Screen(host, kClient, kClient);
      freshCopy = CopiedDIB(host);
    }
    ExpectSameScreen(turned, fresh, kClient, what);
    EXPECT_FALSE(turnedCopy.empty()) << what;
    EXPECT_EQ(turnedCopy, freshCopy) << what;
  }
}

}  // namespace
