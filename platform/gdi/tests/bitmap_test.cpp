// Bitmaps, blits with their colour conversions, DIBs at every depth, palettes.
#include <cstring>
#include <random>

#include "gdi_test_util.h"

namespace {

// A DIB with its header, colour table and bits in one buffer.
struct Dib {
  // Header, colour table and rows lie back to back. The accessors compute their pointers from it
  // at each call, so a Dib can be copied freely, but a pointer taken earlier is lost if the buffer
  // is reallocated.
  std::vector<BYTE> buf;
  int w, h, bits;
  size_t stride;
  BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(buf.data()); }
  BYTE* pixels() { return buf.data() + sizeof(BITMAPINFOHEADER) + Colors() * 4; }
  // A full table of 2, 16 or 256 entries up to 8 bits, and none for deeper pixels.
  size_t Colors() const { return bits <= 8 ? size_t(1) << bits : 0; }
  Dib(int w_, int h_, int bits_) : w(w_), h(h_), bits(bits_) {
    // Rows are padded to 32 bits: 13 pixels take 4 bytes at 1 bit and 40 bytes at 24 bits.
    stride = ((size_t(w) * bits + 31) / 32) * 4;
    // Zeroed fields have a meaning here: compression 0 is BI_RGB, and 0 colours used means the
    // full table.
    buf.assign(sizeof(BITMAPINFOHEADER) + Colors() * 4 + stride * h, 0);
    BITMAPINFOHEADER& hd = info()->bmiHeader;
    hd.biSize = sizeof(BITMAPINFOHEADER);
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = WORD(bits);
  }
  void SetColor(int i, COLORREF c) {
    // An RGBQUAD stores blue first, the reverse of a COLORREF's byte order.
    RGBQUAD q{GetBValue(c), GetGValue(c), GetRValue(c), 0};
    std::memcpy(buf.data() + sizeof(BITMAPINFOHEADER) + size_t(i) * 4, &q, 4);
  }
  COLORREF TableColor(int i) const {
    const BYTE* q = buf.data() + sizeof(BITMAPINFOHEADER) + size_t(i) * 4;
    return RGB(q[2], q[1], q[0]);
  }
  // Row r counted from the bottom, as stored.
  void SetIndex(int x, int r, int v) {
    BYTE* row = pixels() + size_t(r) * stride;
    // The leftmost pixel is the highest bit: x = 10 is byte 1, mask 0x20. At 4 bits the even x
    // takes the high half of the byte, and v must be below 16. Neighbouring pixels in the byte are
    // kept.
    if (bits == 1) row[x >> 3] = BYTE((row[x >> 3] & ~(0x80 >> (x & 7))) | ((v & 1) ? (0x80 >> (x & 7)) : 0));
    else if (bits == 4) row[x >> 1] = BYTE((x & 1) ? ((row[x >> 1] & 0xF0) | v) : ((row[x >> 1] & 0x0F) | (v << 4)));
    else row[x] = BYTE(v);
  }
  int Index(int x, int r) const {
    const BYTE* row = buf.data() + sizeof(BITMAPINFOHEADER) + Colors() * 4 + size_t(r) * stride;
    if (bits == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
    if (bits == 4) return (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4;
    return row[x];
  }
  COLORREF Color(int x, int r) const {
    // Deep pixels hold their colour directly, as blue, green, red, and no table lies between
    // header and rows.
    if (bits == 24 || bits == 32) {
      const BYTE* p = buf.data() + sizeof(BITMAPINFOHEADER) + size_t(r) * stride + x * (bits / 8);
      return RGB(p[2], p[1], p[0]);
    }
    return TableColor(Index(x, r));
  }
};

// The round trip compares colours exactly, so the 4-bit images use these sixteen, which must
// survive whatever table GetDIBits writes.
const COLORREF kVga[16] = {RGB(0, 0, 0),     RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
                           RGB(0, 0, 128),   RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
                           RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0),   RGB(255, 255, 0),
                           RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};

Dib MakeDib(int bits, int w, int h, unsigned seed) {
  Dib d(w, h, bits);
  // The fixed seed makes the same image on every run, so a failure can be repeated.
  std::mt19937 rng(seed);
  if (bits == 1) {
    d.SetColor(0, RGB(0, 0, 0));
    d.SetColor(1, RGB(255, 255, 255));
  } else if (bits == 4) {
    for (int i = 0; i < 16; ++i) d.SetColor(i, kVga[i]);
  } else if (bits == 8) {
    // Colours of the 6x6x6 cube, which an 8-bit GetDIBits answer holds too.
    for (int i = 0; i < 256; ++i) d.SetColor(i, RGB((i % 6) * 51, ((i / 6) % 6) * 51, ((i / 36) % 6) * 51));
  }
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x) {
      if (bits == 24 || bits == 32) {
        BYTE* p = d.pixels() + size_t(r) * d.stride + x * (bits / 8);
        p[0] = BYTE(rng()), p[1] = BYTE(rng()), p[2] = BYTE(rng());
      } else {
        // The 8-bit table repeats after 216 entries, entry 216 being black like entry 0, so
        // indices stay below that.
        d.SetIndex(x, r, int(rng() % (bits == 8 ? 216 : (1u << bits))));
      }
    }
  return d;
}

TEST(GdiDib, RoundTripAtEveryDepth) {
  for (int bits : {1, 4, 8, 24, 32}) {
    // Thirteen pixels do not fill whole 32-bit units below 32 bits per pixel, so a mistake in row
    // padding would show.
    const int w = 13, h = 5;
    Dib d = MakeDib(bits, w, h, unsigned(bits));
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP bm = CreateDIBitmap(screen, &d.info()->bmiHeader, CBM_INIT, d.pixels(), d.info(), DIB_RGB_COLORS);
    ASSERT_NE(bm, 0);
    // Bottom-up: the first stored row is the bitmap's bottom row.
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bm);
    EXPECT_EQ(GetPixel(mem, 0, h - 1), d.Color(0, 0)) << bits;
    EXPECT_EQ(GetPixel(mem, w - 1, 0), d.Color(w - 1, h - 1)) << bits;
    // GetDIBits wants the bitmap not selected in a DC, and it must be out of the DC before it is
    // deleted.
    SelectObject(mem, old);
    Dib back(w, h, bits);
    EXPECT_EQ(GetDIBits(screen, bm, 0, UINT(h), back.pixels(), back.info(), DIB_RGB_COLORS), h);
    // The image size is filled in by the call; at 24 bits it is 40 * 5 = 200.
    EXPECT_EQ(back.info()->bmiHeader.biSizeImage, DWORD(back.stride * h));
    // Colours are compared and not indices, since the returned table may order its entries
    // differently.
    for (int r = 0; r < h; ++r)
      for (int x = 0; x < w; ++x) ASSERT_EQ(back.Color(x, r), d.Color(x, r)) << bits << " " << x << "," << r;
    DeleteDC(mem);
    DeleteDC(screen);
    DeleteObject(bm);
  }
}

TEST(GdiDib, GetDIBitsWithoutBitsDescribesTheBitmap) {
  HBITMAP bm = CreateBitmap(10, 7, 1, 1, nullptr);
  // Leaves room after the header for the two colours of a 1-bit table. The bit count stays 0,
  // which asks for the bitmap's own format.
  BYTE buf[sizeof(BITMAPINFOHEADER) + 2 * 4] = {};
  auto* info = reinterpret_cast<BITMAPINFO*>(buf);
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  MemDC m(1, 1);
  // Without a pixel buffer only the description is filled in, yet the requested 7 scans are
  // reported.
  EXPECT_EQ(GetDIBits(m.dc, bm, 0, 7, nullptr, info, DIB_RGB_COLORS), 7);
  EXPECT_EQ(info->bmiHeader.biWidth, 10);
  EXPECT_EQ(info->bmiHeader.biBitCount, 1);
  // Ten 1-bit pixels pad to 4 bytes a row.
  EXPECT_EQ(info->bmiHeader.biSizeImage, 4u * 7);
  DeleteObject(bm);
}

TEST(GdiDib, SetDIBitsToDeviceCountsSourceRowsFromTheBottom) {
  Dib d = MakeDib(24, 4, 6, 3);
  MemDC m(10, 10);
  // Scans 2..3 only (a band), shown as rows 0..1 of the source rectangle from y=2 up.
  Dib band(4, 2, 24);
  // Both images are 4 pixels wide, so they share one stride and two whole rows can be copied at
  // once.
  std::memcpy(band.pixels(), d.pixels() + 2 * d.stride, 2 * d.stride);
  BITMAPINFO* bi = d.info();  // the header describes the whole image
  EXPECT_EQ(SetDIBitsToDevice(m.dc, 1, 1, 4, 2, 0, 2, 2, 2, band.pixels(), bi, DIB_RGB_COLORS), 2);
  // Destination row 0 shows source row ys + cy - 1 = 3 (from the bottom), row 1 shows row 2.
  EXPECT_EQ(m.At(1, 1), d.Color(0, 3));
  EXPECT_EQ(m.At(4, 2), d.Color(3, 2));
  // These two points lie just below and just right of the 4 by 2 target and must stay white.
  EXPECT_EQ(m.At(1, 3), RGB(255, 255, 255));
  EXPECT_EQ(m.At(5, 1), RGB(255, 255, 255));
}

TEST(GdiDib, StretchDIBitsScalesAndMirrors) {
  Dib d(2, 2, 24);
  auto set = [&](int x, int r, COLORREF c) {
    BYTE* p = d.pixels() + size_t(r) * d.stride + x * 3;
    p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
  };
  set(0, 1, RGB(255, 0, 0));  // top left
  set(1, 1, RGB(0, 255, 0));  // top right
  set(0, 0, RGB(0, 0, 255));  // bottom left
  set(1, 0, RGB(9, 9, 9));
  MemDC m(8, 8);
  SetStretchBltMode(m.dc, COLORONCOLOR);
  // At twice the size each source pixel fills a 2 by 2 block, so (1, 1) is still the red one while
  // (2, 0) is green.
  StretchDIBits(m.dc, 0, 0, 4, 4, 0, 0, 2, 2, d.pixels(), d.info(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(m.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(m.At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(m.At(2, 0), RGB(0, 255, 0));
  EXPECT_EQ(m.At(0, 3), RGB(0, 0, 255));
  // A negative destination width mirrors left to right.
  StretchDIBits(m.dc, 7, 4, -2, 2, 0, 0, 2, 2, d.pixels(), d.info(), DIB_RGB_COLORS, SRCCOPY);
  // Starting at 7 with width -2 covers columns 7 and 6, and the source's left column lands on 7.
  EXPECT_EQ(m.At(6, 4), RGB(0, 255, 0));
  EXPECT_EQ(m.At(7, 4), RGB(255, 0, 0));
  // The source rectangle's y counts from the bottom: (0, 0, 1, 1) is the bottom-left pixel.
  StretchDIBits(m.dc, 0, 6, 2, 2, 0, 0, 1, 1, d.pixels(), d.info(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(m.At(1, 7), RGB(0, 0, 255));
}

TEST(GdiDib, PaletteColorsIndexTheSelectedPalette) {
  // LOGPALETTE already contains one entry, so three more make four.
  BYTE lpbuf[sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY)];
  auto* lp = reinterpret_cast<LOGPALETTE*>(lpbuf);
  lp->palVersion = 0x300;
  lp->palNumEntries = 4;
  PALETTEENTRY e[4] = {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}, {1, 2, 3, 0}};
  std::memcpy(lp->palPalEntry, e, sizeof e);
  HPALETTE pal = CreatePalette(lp);
  MemDC m(4, 1);
  HPALETTE old = SelectPalette(m.dc, pal, FALSE);
  EXPECT_EQ(RealizePalette(m.dc), 0u);  // a true-colour screen has nothing to realize
  std::vector<BYTE> buf(sizeof(BITMAPINFOHEADER) + 256 * 2 + 4, 0);
  auto* bi = reinterpret_cast<BITMAPINFO*>(buf.data());
  // Four colours used makes the table four WORDs long, so the pixels begin 8 bytes after the
  // header.
  bi->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 1, 1, 8, BI_RGB, 0, 0, 0, 4, 0};
  WORD* idx = reinterpret_cast<WORD*>(buf.data() + sizeof(BITMAPINFOHEADER));
  // With DIB_PAL_COLORS the table holds palette indices, here reversed: pixel value 0 goes through
  // index 3 to (1, 2, 3), and value 3 through index 0 to (10, 20, 30).
  for (WORD i = 0; i < 4; ++i) idx[i] = WORD(3 - i);
  BYTE* px = buf.data() + sizeof(BITMAPINFOHEADER) + 4 * 2;
  for (int i = 0; i < 4; ++i) px[i] = BYTE(i);
  SetDIBitsToDevice(m.dc, 0, 0, 4, 1, 0, 0, 0, 1, px, bi, DIB_PAL_COLORS);
  EXPECT_EQ(m.At(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(m.At(3, 0), RGB(10, 20, 30));
  // PALETTEINDEX draws the entry itself.
  HBRUSH b = CreateSolidBrush(PALETTEINDEX(2));
  RECT r{0, 0, 1, 1};
  FillRect(m.dc, &r, b);
  EXPECT_EQ(m.At(0, 0), RGB(70, 80, 90));
  // Entry 1 is (40, 50, 60), off by only 2, 1 and 1.
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(42, 49, 61)), 1u);
  PALETTEENTRY got[4];
  // Ten entries are asked for from index 1, but only 1 to 3 exist, so three are written and the
  // four-entry array suffices.
  EXPECT_EQ(GetPaletteEntries(pal, 1, 10, got), 3u);
  EXPECT_EQ(got[0].peRed, 40);
  // The palette must leave the DC before it can be deleted.
  SelectPalette(m.dc, old, FALSE);
  DeleteObject(b);
  EXPECT_TRUE(DeleteObject(pal));
}

TEST(GdiBlt, MonochromeAndColourConversions) {
  MemDC mono(8, 1, 1);
  // Left half black (0), right half white (1).
  RECT left{0, 0, 4, 1};
  FillRect(mono.dc, &left, HBRUSH(GetStockObject(BLACK_BRUSH)));
  MemDC colour(8, 2);
  SetTextColor(colour.dc, RGB(255, 0, 0));
  SetBkColor(colour.dc, RGB(0, 0, 255));
  BitBlt(colour.dc, 0, 0, 8, 1, mono.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(colour.At(0, 0), RGB(255, 0, 0));  // 0 -> text colour
  EXPECT_EQ(colour.At(7, 0), RGB(0, 0, 255));  // 1 -> background colour
  // Colour to monochrome: the source's background colour becomes white, the rest black.
  SetBkColor(colour.dc, RGB(255, 0, 0));
  MemDC mono2(8, 1, 1);
  // The colour row is now red then blue. Red is the background and turns white, so the result is
  // the opposite of the first monochrome bitmap.
  BitBlt(mono2.dc, 0, 0, 8, 1, colour.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(mono2.At(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(mono2.At(7, 0), RGB(0, 0, 0));
  // Monochrome bits: bit 7 is the leftmost pixel, 1 is white, rows padded to 16 bits.
  BYTE bits[2] = {};
  EXPECT_EQ(GetBitmapBits(mono.bm, 2, bits), 2);
  // Four black pixels then four white ones read as 00001111.
  EXPECT_EQ(bits[0], 0x0F);
  BITMAP bm{};
  GetObject(mono.bm, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmWidthBytes, 2);
  BYTE set[2] = {0xA5, 0};
  EXPECT_EQ(SetBitmapBits(mono.bm, 2, set), 2);
  // 0xA5 is 10100101; ones show as dots and zeros as hashes.
  EXPECT_EQ(mono.Art(0, 0, 8, 1), ".#.##.#.\n");
}

TEST(GdiBlt, StretchModesAndMirroring) {
  MemDC src(4, 1);
  SetPixel(src.dc, 0, 0, RGB(0, 0, 0));
  SetPixel(src.dc, 2, 0, RGB(0, 0, 0));
  MemDC dst(4, 2);
  // The source is black, white, black, white. Drawn leftwards from column 3, source pixel 0 lands
  // on column 3 and pixel 3 on column 0.
  StretchBlt(dst.dc, 3, 0, -4, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
  EXPECT_EQ(dst.Art(0, 0, 4, 1), ".#.#\n");
  // Halving in BLACKONWHITE keeps every black pixel; COLORONCOLOR drops some.
  StretchBlt(dst.dc, 0, 1, 2, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
  // The mode has not been set yet, so this relies on BLACKONWHITE being the default. Each pair of
  // source pixels holds a black one, so both results are black.
  EXPECT_EQ(dst.Art(0, 1, 2, 2), "##\n");
  SetStretchBltMode(dst.dc, COLORONCOLOR);
  SetPixel(src.dc, 2, 0, RGB(255, 255, 255));
  StretchBlt(dst.dc, 0, 1, 2, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
  EXPECT_EQ(dst.Art(0, 1, 2, 2), "..\n");  // nearest neighbour takes pixels 1 and 3
  SIZE dim;
  SetBitmapDimensionEx(dst.bm, 100, 50, nullptr);
  GetBitmapDimensionEx(dst.bm, &dim);
  // The older call packs width into the low word and height into the high word.
  EXPECT_EQ(GetBitmapDimension(dst.bm), DWORD(MAKELONG(100, 50)));
}

TEST(GdiBlt, DibPatternBrush) {
  Dib d(2, 2, 24);
  BYTE* p = d.pixels();
  p[0] = 0, p[1] = 0, p[2] = 255;  // bottom-left red
  std::vector<BYTE> packed = d.buf;
  // The buffer already has the packed form the brush needs: header, then bits, with no table at 24
  // bits.
  HBRUSH b = PlxCreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS);
  ASSERT_NE(b, 0);
  MemDC m(4, 4);
  RECT r{0, 0, 4, 4};
  FillRect(m.dc, &r, b);
  // The 2 by 2 pattern repeats from the top, so its bottom row falls on y = 1 and y = 3. Only the
  // bottom-left pixel was coloured, which leaves (0, 0) black.
  EXPECT_EQ(m.At(0, 1), RGB(255, 0, 0));
  EXPECT_EQ(m.At(0, 3), RGB(255, 0, 0));
  EXPECT_EQ(m.At(0, 0), RGB(0, 0, 0));
  LOGBRUSH lb;
  GetObject(b, sizeof lb, &lb);
  EXPECT_EQ(lb.lbStyle, BS_DIBPATTERN);
  DeleteObject(b);
}

}  // namespace

namespace {

// In the encoded data a pair is a count and a value: 2, 1 writes index 1 twice. A leading 0 is an
// escape: 0, 0 ends the row, 0, 3 announces three literal indices followed by a padding byte to an
// even length, and 0, 1 ends the bitmap.
TEST(GdiDib, Rle8AndMalformedImages) {
  // 4x2 RLE8: bottom row "1 1 2 2", top row absolute "3 4 5" then end of bitmap.
  const BYTE rle[] = {2, 1, 2, 2, 0, 0, 0, 3, 3, 4, 5, 0, 0, 1};
  std::vector<BYTE> buf(sizeof(BITMAPINFOHEADER) + 256 * 4, 0);
  auto* bi = reinterpret_cast<BITMAPINFO*>(buf.data());
  bi->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 2, 1, 8, BI_RLE8, sizeof rle, 0, 0, 6, 0};
  RGBQUAD* q = reinterpret_cast<RGBQUAD*>(buf.data() + sizeof(BITMAPINFOHEADER));
  // Only blue is set, so index i shows as RGB(0, 0, i * 10) and each pixel reveals its index.
  for (int i = 0; i < 6; ++i) q[i] = RGBQUAD{BYTE(i * 10), 0, 0, 0};
  MemDC m(4, 2);
  EXPECT_EQ(SetDIBitsToDevice(m.dc, 0, 0, 4, 2, 0, 0, 0, 2, rle, bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(m.At(0, 1), RGB(0, 0, 10));
  EXPECT_EQ(m.At(3, 1), RGB(0, 0, 20));
  EXPECT_EQ(m.At(2, 0), RGB(0, 0, 50));
  EXPECT_EQ(m.At(3, 0), RGB(0, 0, 0));  // never written: index 0
  // Truncated runs stop at the data's end; an unknown size, depth or compression is refused.
  bi->bmiHeader.biSizeImage = 5;
  EXPECT_EQ(SetDIBitsToDevice(m.dc, 0, 0, 4, 2, 0, 0, 0, 2, rle, bi, DIB_RGB_COLORS), 2);
  // Run-length data has no length that follows from width and height, so a size of 0 is refused.
  bi->bmiHeader.biSizeImage = 0;
  EXPECT_EQ(SetDIBitsToDevice(m.dc, 0, 0, 4, 2, 0, 0, 0, 2, rle, bi, DIB_RGB_COLORS), 0);
  bi->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 2, 1, 7, BI_RGB, 0, 0, 0, 0, 0};
  EXPECT_EQ(StretchDIBits(m.dc, 0, 0, 4, 2, 0, 0, 4, 2, rle, bi, DIB_RGB_COLORS, SRCCOPY), 0);
  // Rows of 90000 bytes times 30000 make 2.7 billion, more than an int holds. The call must fail
  // without reading the 14 bytes behind the pointer.
  bi->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 30000, 30000, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  EXPECT_EQ(StretchDIBits(m.dc, 0, 0, 4, 2, 0, 0, 4, 2, rle, bi, DIB_RGB_COLORS, SRCCOPY), 0);
  // Twenty bytes is shorter than a BITMAPINFOHEADER, so the header is refused.
  bi->bmiHeader.biSize = 20;
  EXPECT_EQ(SetDIBits(m.dc, m.bm, 0, 1, rle, bi, DIB_RGB_COLORS), 0);
}

}  // namespace

namespace {

TEST(GdiBlt, DibPatternBrushFromGlobalBlockAndSavedBitmaps) {
  Dib d(1, 1, 24);
  d.pixels()[1] = 255;  // green
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(d.buf.size()));
  // A moveable block has an address only while locked, so the copy happens between lock and
  // unlock.
  std::memcpy(GlobalLock(h), d.buf.data(), d.buf.size());
  GlobalUnlock(h);
  // For BS_DIBPATTERN the last field carries the global handle in place of a hatch.
  LOGBRUSH lb{BS_DIBPATTERN, DIB_RGB_COLORS, int16_t(h)};
  HBRUSH b = CreateBrushIndirect(&lb);
  ASSERT_NE(b, 0);
  GlobalFree(h);  // the brush keeps its own copy
  MemDC m(3, 3);
  RECT r{0, 0, 3, 3};
  FillRect(m.dc, &r, b);
  EXPECT_EQ(m.At(2, 2), RGB(0, 255, 0));
  DeleteObject(b);

  // RestoreDC puts back the bitmap that was selected when the state was saved.
  HBITMAP other = CreateCompatibleBitmap(m.dc, 2, 2);
  int saved = SaveDC(m.dc);
  SelectObject(m.dc, other);
  // The selected bitmap is 2 by 2, so (2, 2) lies outside it; the green returns once the 3 by 3
  // bitmap is back.
  EXPECT_EQ(m.At(2, 2), CLR_INVALID);
  RestoreDC(m.dc, saved);
  EXPECT_EQ(m.At(2, 2), RGB(0, 255, 0));
  // Deleting succeeds because RestoreDC has taken the bitmap out of the DC.
  EXPECT_TRUE(DeleteObject(other));
}

TEST(GdiClip, RegionsPaintInLogicalUnits) {
  MemDC m(20, 20);
  // The mode comes first, because extents can only be set in a scalable mapping mode.
  SetMapMode(m.dc, MM_ANISOTROPIC);
  SetWindowExt(m.dc, 1, 1);
  SetViewportExt(m.dc, 2, 2);
  HRGN r = CreateRectRgn(1, 1, 3, 3);  // device 2..6
  FillRgn(m.dc, r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  SetMapMode(m.dc, MM_TEXT);
  EXPECT_EQ(m.At(2, 2), RGB(0, 0, 0));
  EXPECT_EQ(m.At(5, 5), RGB(0, 0, 0));
  // Logical 3 maps to 6, which is exclusive, so 5 is the last painted pixel.
  EXPECT_EQ(m.At(6, 6), RGB(255, 255, 255));
  EXPECT_EQ(m.At(1, 1), RGB(255, 255, 255));
  DeleteObject(r);
}

// A source rectangle reaching far beyond its bitmap: what lies outside reads as white.
TEST(GdiBlt, ShrinkingFromBeyondTheSource) {
  MemDC src(4, 4), dst(2, 2);
  SetPixel(src.dc, 1, 1, RGB(0, 0, 0));
  SetStretchBltMode(dst.dc, BLACKONWHITE);
  StretchBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, 20000, 20000, SRCCOPY);
  // Each target pixel stands for 10000 by 10000 source pixels. The first covers the whole bitmap
  // and its one black pixel, which BLACKONWHITE keeps; the last covers only the outside.
  EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(dst.At(1, 1), RGB(255, 255, 255));
  SetStretchBltMode(dst.dc, WHITEONBLACK);
  PatBlt(src.dc, 0, 0, 4, 4, BLACKNESS);
  StretchBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, 20000, 20000, SRCCOPY);
  // WHITEONBLACK keeps white instead, so the outside outweighs the black bitmap; the 4 by 4 source
  // after it contains no outside and stays black.
  EXPECT_EQ(dst.At(0, 0), RGB(255, 255, 255));
  StretchBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, 4, 4, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 0));
}

}  // namespace

namespace {

// SetDIBits lands a DIB's scans in a bitmap as SetDIBitsToDevice draws them on the bitmap's DC:
// every depth, both row orders, some scans only (bottom-up), a bitmap narrower and one shorter
// than the DIB.
TEST(GdiDib, SetDIBitsLandsScansAsTheyAreDrawn) {
  struct Case {
    int bits;
    bool topDown;
    // start and lines choose the scans handed over, counted in stored order.
    int bitmapW, bitmapH, start, lines;
  };
  const Case cases[] = {{1, false, 11, 12, 0, 9},  {4, true, 13, 9, 0, 9},   {8, false, 9, 14, 3, 4},
                        {16, true, 13, 7, 0, 9},  {24, false, 10, 11, 1, 7}, {32, true, 15, 9, 0, 9},
                        {24, true, 13, 9, 0, 0},  {8, true, 6, 5, 0, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, top-down " << c.topDown << ", scans " << c.start << "+" << c.lines);
    Dib d = MakeDib(c.bits, 13, 9, unsigned(c.bits * 7 + c.start));
    if (c.bits == 16) d.buf.back() ^= 0x5A;  // noise in the last scan's words
    // A negative height marks the rows as top-down. The stored bytes stay as they are, so the same
    // data shows upside down.
    if (c.topDown) d.info()->bmiHeader.biHeight = -9;
    // The buffer must begin at the first scan handed over, not at scan 0.
    const BYTE* scans = d.pixels() + size_t(c.start) * d.stride;
    MemDC set(c.bitmapW, c.bitmapH), drawn(c.bitmapW, c.bitmapH);
    int n = SetDIBits(set.dc, set.bm, UINT(c.start), UINT(c.lines), scans, d.info(), DIB_RGB_COLORS);
    // Scans past the image's 9 do not count: start 3 with 4 lines gives 4, and no lines give 0.
    EXPECT_EQ(n, std::max(0, std::min(9, c.start + c.lines) - c.start));
    // SetDIBits aligns the image with the bitmap's bottom edge, so the drawn copy starts at
    // bitmapH - 9: row 3 for height 12, and -2 for height 7, which cuts off the top two rows.
    SetDIBitsToDevice(drawn.dc, 0, c.bitmapH - 9, 13, 9, 0, 0, UINT(c.start), UINT(c.lines), scans, d.info(), DIB_RGB_COLORS);
    int differing = 0;
    for (int y = 0; y < c.bitmapH; ++y)
      for (int x = 0; x < c.bitmapW; ++x) differing += set.At(x, y) != drawn.At(x, y);
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
