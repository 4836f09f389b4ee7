// Clipboard copy: CF_DIB from the chunks for every depth and tile layout, CF_BITMAP as shown,
// CF_PALETTE, and the messages when nothing can be copied.
#include <cstring>

#include "fixture.h"
#include "wake_count.h"

namespace {

// Pixel value (index, or 0xBBGGRR bytes for 24 bits) of the image at (x, y), y from the top.
DWORD ImagePixel(const TestImage& im, int x, int y) {
  int c = x / im.tileWidth, lx = x % im.tileWidth;
  if (im.bpp == 24) return im.Byte(c, y, 3 * lx) | im.Byte(c, y, 3 * lx + 1) << 8 | DWORD(im.Byte(c, y, 3 * lx + 2)) << 16;
  int perByte = 8 / im.bpp;
  return (im.Byte(c, y, lx / perByte) >> ((perByte - 1 - lx % perByte) * im.bpp)) & ((1 << im.bpp) - 1);
}

DWORD RowPixel(const BYTE* row, int x, int bpp) {
  if (bpp == 24) return row[3 * x] | row[3 * x + 1] << 8 | DWORD(row[3 * x + 2]) << 16;
  int perByte = 8 / bpp;
  return (row[x / perByte] >> ((perByte - 1 - x % perByte) * bpp)) & ((1 << bpp) - 1);
}

std::string Palette(int n) {
  std::string s = "palette\n";
  for (int i = 0; i < n; i++) s += "pal " + std::to_string(i * 7 % 256) + " " + std::to_string(255 - i) + " " + std::to_string(i * 3 % 256) + "\n";
  return s + "endpalette\n";
}

std::vector<std::string> g_boxes;
int Box(HWND, LPCSTR text, LPCSTR, UINT) {
  g_boxes.push_back(text);
  return IDOK;
}

struct Boxes {
  Boxes() { g_boxes.clear(), old = PlxSetMessageBoxHook(Box); }
  ~Boxes() { PlxSetMessageBoxHook(old); }
  PLXMESSAGEBOXHOOK old;
};

class ScopedFormats {
 public:
  explicit ScopedFormats(WORD formats) : saved_(g_lvbOptions) { g_lvbOptions.clipFormats = formats; }
  ~ScopedFormats() { g_lvbOptions = saved_; }

 private:
  LVBOPTIONS saved_;
};

void EmptyTheClipboard(HWND owner) {
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  CloseClipboard();
}

TEST(BitmapCopy, DibOfTheSelectionHoldsTheSectionsRows) {
  struct Case {
    TestImage im;
    RECT sel;  // empty: no selection, the whole image
  } cases[] = {
      {{0, 700, 150, 250, 1, 24}, {}},                               // three tile columns, narrow last
      {{CHBF_BOTTOMUP, 700, 150, 250, 1, 24}, {240, 40, 510, 149}},  // across every column
      {{0, 300, 90, 300, 1, 8}, {5, 7, 200, 61}},
      {{0, 301, 90, 100, 16, 4}, {3, 0, 250, 90}},                   // from x = 3: pixel 3 in the high nibble
      {{0, 301, 90, 100, 16, 4}, {}},
      {{0, 333, 50, 333, 1, 1}, {11, 3, 300, 47}},
  };
  for (const Case& c : cases) {
    const TestImage& im = c.im;
    std::string what = std::to_string(im.width) + "x" + std::to_string(im.bpp) + " sel " + std::to_string(c.sel.left);
    BitmapHost host(200, 100);
    host.Show(ImageScript(im, im.bpp < 24 ? Palette(1 << im.bpp) : ""));
    LVBDISPLAYINFO* bv = host.block();
    ASSERT_TRUE(bv->flags & LVBF_READY) << what;
    RECT sel = c.sel;
    if (IsRectEmpty(&sel)) {
      sel = {0, 0, im.width, im.height};
    } else {
      bv->selectionExists = 1;
      for (int i = 0; i < 4; i++) bv->selection[i] = int16_t((&sel.left)[i]);
    }
    EmptyTheClipboard(host.display());
    host.Send(PLXVW_COPY);
    if (IsRectEmpty(&c.sel)) {
      EXPECT_EQ(bv->selectionExists, 0) << what << ": the whole-image selection is left behind";
    }
    ASSERT_TRUE(OpenClipboard(host.display()));
    HGLOBAL h = GetClipboardData(CF_DIB);
    ASSERT_NE(h, 0) << what;
    auto* dib = static_cast<const BYTE*>(GlobalLock(h));
    const auto* head = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
    LONG w = sel.right - sel.left, hgt = sel.bottom - sel.top;
    EXPECT_EQ(head->biWidth, w) << what;
    EXPECT_EQ(head->biHeight, hgt) << what;
    EXPECT_EQ(head->biBitCount, im.bpp) << what;
    int colours = im.bpp == 24 ? 0 : 1 << im.bpp;
    const auto* table = reinterpret_cast<const RGBQUAD*>(dib + sizeof *head);
    if (colours) {
      EXPECT_EQ(table[1].rgbRed, 7) << what;
    }
    const BYTE* rows = dib + sizeof *head + colours * 4;
    LONG stride = (w * im.bpp + 31) / 32 * 4;
    EXPECT_GE(GlobalSize(h), sizeof *head + colours * 4 + DWORD(stride * hgt)) << what;
    int bad = 0;
    for (LONG y = 0; y < hgt && bad < 5; y++)
      for (LONG x = 0; x < w && bad < 5; x++) {
        DWORD got = RowPixel(rows + (hgt - 1 - y) * stride, int(x), im.bpp);
        DWORD want = ImagePixel(im, int(sel.left + x), int(sel.top + y));
        if (got != want) {
          ADD_FAILURE() << what << ": (" << x << ", " << y << ") " << got << " for " << want;
          bad++;
        }
      }
    GlobalUnlock(h);
    // The palette goes with a palette image and not with a true-colour one.
    EXPECT_EQ(GetClipboardData(CF_PALETTE) != 0, im.bpp < 24) << what;
    CloseClipboard();
  }
}

TEST(BitmapCopy, BitmapHoldsTheTilesAsShownAndPaletteTheViewsEntries) {
  TestImage im{0, 260, 40, 100, 1, 8};
  BitmapHost host(300, 100);
  host.Show(ImageScript(im, Palette(256)));
  LVBDISPLAYINFO* bv = host.block();
  bv->selectionExists = 1;
  const int16_t sel[4] = {90, 5, 220, 33};
  std::memcpy(bv->selection, sel, sizeof sel);
  EmptyTheClipboard(host.display());
  host.Send(PLXVW_COPY);
  ASSERT_TRUE(OpenClipboard(host.display()));
  HBITMAP b = HBITMAP(GetClipboardData(CF_BITMAP));
  ASSERT_NE(b, 0);
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[256];
  } info = {};
  info.h.biSize = sizeof info.h;
  info.h.biWidth = 130;
  info.h.biHeight = 28;
  info.h.biPlanes = 1;
  info.h.biBitCount = 24;
  std::vector<BYTE> bits(size_t((130 * 3 + 3) / 4 * 4) * 28);
  HDC dc = GetDC(host.display());
  ASSERT_EQ(GetDIBits(dc, b, 0, 28, bits.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 28);
  ReleaseDC(host.display(), dc);
  int bad = 0;
  for (int y = 0; y < 28 && bad < 5; y++)
    for (int x = 0; x < 130 && bad < 5; x++) {
      const BYTE* p = bits.data() + size_t(27 - y) * ((130 * 3 + 3) / 4 * 4) + 3 * x;
      int v = int(ImagePixel(im, 90 + x, 5 + y));
      if (p[2] != v * 7 % 256 || p[1] != 255 - v || p[0] != v * 3 % 256) {
        ADD_FAILURE() << "(" << x << ", " << y << ")";
        bad++;
      }
    }
  HPALETTE pal = HPALETTE(GetClipboardData(CF_PALETTE));
  ASSERT_NE(pal, 0);
  PALETTEENTRY e[256];
  ASSERT_EQ(GetPaletteEntries(pal, 0, 256, e), 256u);
  EXPECT_EQ(e[10].peRed, 70);
  EXPECT_EQ(e[10].peGreen, 245);
  EXPECT_EQ(e[10].peBlue, 30);
  CloseClipboard();
}

TEST(BitmapCopy, NothingToCopyIsSaidAndAnIncompleteSectionCopiesNothing) {
  TestImage im{0, 100, 300, 100, 1, 24};
  {
    Boxes boxes;
    ScopedFormats none(0);
    BitmapHost host;
    host.Show(ImageScript(im));
    host.Send(PLXVW_COPY);
    EXPECT_EQ(g_boxes, std::vector<std::string>{"No clipboard formats have been chosen."});
  }
  {
    // A palette alone, with no palette on a true-colour screen: nothing can be made.
    Boxes boxes;
    ScopedFormats paletteOnly(4);
    BitmapHost host;
    host.Show(ImageScript(im));
    host.Send(PLXVW_COPY);
    EXPECT_EQ(g_boxes, std::vector<std::string>{"Not enough memory to copy selection."});
  }
  {
    Boxes boxes;
    BitmapHost host;
    host.Show(ImageScript(TestImage{0, 700, 150, 250, 1, 24}), 1);
    ASSERT_FALSE(host.block()->flags & LVBF_READY);
    EmptyTheClipboard(host.display());
    host.Send(PLXVW_COPY);
    ASSERT_TRUE(OpenClipboard(host.display()));
    EXPECT_EQ(EnumClipboardFormats(0), 0u);
    CloseClipboard();
    EXPECT_TRUE(g_boxes.empty());
  }
}


TEST(BitmapCopy, ATallImageIsReadAFewTimesAndNotOnceForEachChunk) {
  // Tile columns of 60 chunks: fetching the chunks one by one reads a column from its start
  // for every chunk that has dropped out of the cache.
  TestImage im{0, 640, 2400, 320, 1, 24};
  BitmapHost host(200, 100);
  host.Show(ImageScript(im), 0);
  host.reader().SetSleepAndWake(&NoReaderSleep, &CountReaderWake);
  g_readerWakes = 0;
  for (int i = 0; i < 200 && !(host.block()->flags & LVBF_READY); i++) host.Step();
  ASSERT_TRUE(host.block()->flags & LVBF_READY);
  ASSERT_EQ(host.block()->tileCount, 2 * 60);
  EXPECT_LE(g_readerWakes, 8) << "reading and making the tiles";
  g_readerWakes = 0;
  EmptyTheClipboard(host.display());
  host.Send(PLXVW_COPY);
  EXPECT_LE(g_readerWakes, 4) << "the copy: each column's first chunk, then one pass for the rest";
  ASSERT_TRUE(OpenClipboard(host.display()));
  HGLOBAL h = GetClipboardData(CF_DIB);
  ASSERT_NE(h, 0);
  auto* dib = static_cast<const BYTE*>(GlobalLock(h));
  const BYTE* rows = dib + sizeof(BITMAPINFOHEADER);
  LONG stride = 640 * 3;
  int bad = 0;
  for (int y : {0, 61, 1234, 2399})
    for (int x : {0, 319, 320, 639}) {
      DWORD got = RowPixel(rows + (im.height - 1 - y) * stride, x, 24);
      if (got != ImagePixel(im, x, y) && bad++ < 3) ADD_FAILURE() << "(" << x << ", " << y << ")";
    }
  GlobalUnlock(h);
  CloseClipboard();
}

}  // namespace
