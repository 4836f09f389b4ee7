// Device-independent bitmaps: decoding BITMAPINFO images (1, 4, 8, 16, 24, 32 bits, RLE4 and
// RLE8, bottom-up or top-down, RGB or palette-index colour tables) and writing them back;
// SetDIBits, GetDIBits, CreateDIBitmap, SetDIBitsToDevice, StretchDIBits, DIB pattern brushes.
#include <algorithm>
#include <cstring>

#include "gdi/gdiobj.h"
#include "gdi/metafile.h"

namespace plx::gdi {

namespace {

// Turns bitmap data of many formats into plain 0x00RRGGBB pixels and back. ParseFormat() is the
// gate: it reads the header, refuses what the decoders cannot handle and fills the DibFormat on
// which the later steps rely. ColorTable() then resolves the colours, and DecodeDib(), or
// DecodeScan() for a single row, yields pixels that go into a bitmap, a brush pattern or onto a
// DC. Bottom-up scans count from the lowest row while decoded rows run from the top, so the same
// flip returns in several places. GetDIBits() works the other way and writes header, colour table
// and bits into the caller's memory.
constexpr int64_t kMaxDibPixels = int64_t(1) << 26;

// In a packed DIB the bits start headerSize bytes in. stride is the length of one uncompressed row
// in bytes and means nothing for RLE data. colors stays 0 above 8 bits, where pixels hold their
// colour themselves.
struct DibFormat {
  int width = 0, height = 0;  // height > 0
  bool topDown = false;
  int bits = 0;
  DWORD compression = BI_RGB;
  DWORD sizeImage = 0;
  int colors = 0;           // colour table entries
  size_t headerSize = 0;    // header + colour table
  bool core = false;
  size_t stride = 0;
};

// The first four bytes give the header's size and so its kind: the core header's exact size, at
// least that of the info header, or refusal. f must be freshly initialised, since fields such as
// topDown, core and compression are set only where they apply.
bool ParseFormat(const BITMAPINFO* bmi, UINT usage, DibFormat* f) {
  if (!bmi) return false;
  DWORD size;
  std::memcpy(&size, bmi, 4);
  if (size == sizeof(BITMAPCOREHEADER)) {
    const auto* c = reinterpret_cast<const BITMAPCOREHEADER*>(bmi);
    f->core = true;
    f->width = c->bcWidth;
    f->height = c->bcHeight;
    f->bits = c->bcBitCount;
  } else if (size >= sizeof(BITMAPINFOHEADER)) {
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    f->width = h.biWidth;
    f->height = h.biHeight;
    if (h.biHeight < 0) {
      f->topDown = true;
      // INT32_MIN has no positive counterpart, so it becomes 0 and the range check below refuses
      // it.
      f->height = h.biHeight == INT32_MIN ? 0 : -h.biHeight;
    }
    const int64_t depth = int64_t(h.biBitCount) * std::max<int>(1, h.biPlanes);  // both from the data
    // A depth above 32 becomes 0, which is not among the accepted depths and so fails further
    // down.
    f->bits = depth > 32 ? 0 : int(depth);
    f->compression = h.biCompression;
    f->sizeImage = h.biSizeImage;
    const DWORD used = h.biClrUsed;  // a copy: the packed field may sit unaligned
    // A declared count of 0 means a full table, and one larger than the depth can index is cut: at
    // 8 bits, 0 gives 256, 16 gives 16 and 1000 gives 256.
    if (f->bits <= 8) f->colors = used ? int(std::min<DWORD>(used, 1u << f->bits)) : 1 << f->bits;
  } else {
    return false;
  }
  if (f->core && f->bits <= 8) f->colors = 1 << f->bits;
  if (f->width <= 0 || f->height <= 0 || f->width > 32767 || f->height > 32767) return false;
  // Decoding keeps a full 32-bit copy: refuse what would not fit in reasonable memory.
  if (int64_t(f->width) * f->height > kMaxDibPixels) return false;
  if (f->bits != 1 && f->bits != 4 && f->bits != 8 && f->bits != 16 && f->bits != 24 && f->bits != 32) return false;
  if (f->compression == BI_RLE8 && f->bits != 8) return false;
  if (f->compression == BI_RLE4 && f->bits != 4) return false;
  // BI_RLE4 is the highest value accepted, so bit-field formats are refused and 16-bit pixels can
  // be read as 5-5-5.
  if (f->compression > BI_RLE4) return false;
  // A table entry is a 2-byte palette index, a 3-byte colour after a core header, or a 4-byte
  // colour.
  size_t entry = usage == DIB_PAL_COLORS ? 2 : (f->core ? 3 : 4);
  f->headerSize = size + size_t(f->colors) * entry;
  // Rows are padded to whole 32-bit units. Five pixels at 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 units, so 16 bytes.
  f->stride = ((size_t(f->width) * f->bits + 31) / 32) * 4;
  return true;
}

// The colour table as pixels (0x00RRGGBB).
std::vector<uint32_t> ColorTable(const BITMAPINFO* bmi, const DibFormat& f, UINT usage, const DC* dc) {
  // Entries that cannot be resolved stay 0, which is black: a palette index beyond the palette's
  // end, or any index when there is no DC or palette to look in.
  std::vector<uint32_t> t(size_t(f.colors), 0);
  const BYTE* p = reinterpret_cast<const BYTE*>(bmi) + (f.core ? sizeof(BITMAPCOREHEADER) : bmi->bmiHeader.biSize);
  const Palette* pal = dc ? Get<Palette>(dc->s.palette, OBJ_PAL) : nullptr;
  for (int i = 0; i < f.colors; ++i) {
    if (usage == DIB_PAL_COLORS) {
      WORD idx;
      std::memcpy(&idx, p + i * 2, 2);
      if (pal && idx < pal->entries.size()) {
        const PALETTEENTRY& e = pal->entries[idx];
        t[size_t(i)] = (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
      }
    } else if (f.core) {
      // Colours are stored as blue, green, red, so the third byte goes to the top of the pixel.
      t[size_t(i)] = (uint32_t(p[i * 3 + 2]) << 16) | (uint32_t(p[i * 3 + 1]) << 8) | p[i * 3];
    } else {
      t[size_t(i)] = (uint32_t(p[i * 4 + 2]) << 16) | (uint32_t(p[i * 4 + 1]) << 8) | p[i * 4];
    }
  }
  return t;
}

// Expands RLE data into 8-bit indices, bottom-up rows of width bytes. Stops at the end of the
// data, the end-of-bitmap code or the image's edge.
std::vector<BYTE> DecodeRle(const BYTE* src, size_t size, const DibFormat& f) {
  // Pixels the data skips or never reaches keep index 0.
  std::vector<BYTE> out(size_t(f.width) * f.height, 0);
  int x = 0, y = 0;
  size_t i = 0;
  const bool four = f.compression == BI_RLE4;
  // x moves on even beyond the right edge, so a run too long for its row is cut there and does not
  // wrap onto the next one.
  auto put = [&](int v) {
    if (x < f.width && y < f.height) out[size_t(y) * f.width + x] = BYTE(v);
    ++x;
  };
  // Codes come as pairs of bytes, so a single byte left at the end is not read as a code.
  while (i + 1 < size && y < f.height) {
    BYTE n = src[i], v = src[i + 1];
    i += 2;
    if (n) {
      // A run of n pixels. In RLE4 the two halves of v alternate, high one first: n = 5 with v =
      // 0x12 gives 1, 2, 1, 2, 1.
      for (int k = 0; k < n; ++k) put(four ? ((k & 1) ? (v & 15) : (v >> 4)) : v);
      continue;
    }
    if (v == 0) {
      x = 0;
      ++y;
    } else if (v == 1) {
      break;
    } else if (v == 2) {
      if (i + 1 >= size) break;
      // A move to the right and up the image, taking two more bytes and writing nothing.
      x += src[i];
      y += src[i + 1];
      i += 2;
    } else {
      // Here v counts literal pixels. RLE4 packs two to a byte, so 5 pixels take 3 bytes; if they
      // would run past the end of the data, decoding stops.
      size_t bytes = four ? (size_t(v) + 1) / 2 : v;
      if (i + bytes > size) break;
      for (int k = 0; k < v; ++k) put(four ? ((k & 1) ? (src[i + k / 2] & 15) : (src[i + k / 2] >> 4)) : src[i + k]);
      // Literal data is padded to an even length, so those 3 bytes move i on by 4.
      i += (bytes + 1) & ~size_t(1);
    }
  }
  return out;
}

}  // namespace

// A decoded DIB: top-down rows of pixels.
struct DibImage {
  int width = 0, height = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px[size_t(y) * width + x]; }
};

// The first n pixels of one scan of an uncompressed DIB.
static void DecodeScan(const BYTE* s, const DibFormat& f, const std::vector<uint32_t>& table, uint32_t* d, int n) {
  // A table may be shorter than the depth allows, so an index past its end gives black and no read
  // beyond it.
  auto color = [&](size_t i) { return i < table.size() ? table[i] : 0u; };
  switch (f.bits) {
    case 1:
      // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 7 - 2 = 5.
      for (int x = 0; x < n; ++x) d[x] = color((s[x >> 3] >> (7 - (x & 7))) & 1);
      break;
    case 4:
      for (int x = 0; x < n; ++x) d[x] = color((x & 1) ? (s[x >> 1] & 15) : (s[x >> 1] >> 4));
      break;
    case 8:
      for (int x = 0; x < n; ++x) d[x] = color(s[x]);
      break;
    case 16:
      for (int x = 0; x < n; ++x) {
        WORD w = WORD(s[x * 2] | (s[x * 2 + 1] << 8));
        uint32_t r = (w >> 10) & 31, g = (w >> 5) & 31, bl = w & 31;
        // Repeating the top bits at the bottom stretches 5 bits over the full range: 31 becomes
        // 248 | 7 = 255 and 0 stays 0. A shift alone would stop at 248.
        d[x] = (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((bl << 3) | (bl >> 2));
      }
      break;
    case 24:
      for (int x = 0; x < n; ++x) d[x] = (uint32_t(s[x * 3 + 2]) << 16) | (uint32_t(s[x * 3 + 1]) << 8) | s[x * 3];
      break;
    default:
      // The fourth byte of each pixel is ignored.
      for (int x = 0; x < n; ++x) d[x] = (uint32_t(s[x * 4 + 2]) << 16) | (uint32_t(s[x * 4 + 1]) << 8) | s[x * 4];
      break;
  }
}

// Decodes scans [start, start + lines) (numbered from the bottom) of a DIB whose bits hold just
// those scans; rows outside stay unset (valid[] false).
bool DecodeDib(const BITMAPINFO* bmi, const void* bits, UINT usage, const DC* dc, int start, int lines, DibImage* img,
               std::vector<bool>* valid) {
  DibFormat f;
  // A true result does not mean every row is there, so callers that pass part of an image have to
  // look at valid before they use a row.
  if (!ParseFormat(bmi, usage, &f) || !bits) return false;
  std::vector<uint32_t> table = ColorTable(bmi, f, usage, dc);
  img->width = f.width;
  img->height = f.height;
  img->px.assign(size_t(f.width) * f.height, 0);
  valid->assign(size_t(f.height), false);
  const BYTE* b = static_cast<const BYTE*>(bits);
  auto color = [&](size_t i) { return i < table.size() ? table[i] : 0u; };
  if (f.compression != BI_RGB) {
    // Compressed data must declare its size; without it nothing bounds the read.
    if (!f.sizeImage) return false;
    std::vector<BYTE> idx = DecodeRle(b, f.sizeImage, f);
    for (int r = 0; r < f.height; ++r) {
      // DecodeRle() puts the bottom row first, so in an image 4 high its row 0 becomes row 3 here.
      int row = f.height - 1 - r;
      (*valid)[size_t(row)] = true;
      for (int x = 0; x < f.width; ++x) img->px[size_t(row) * f.width + x] = color(idx[size_t(r) * f.width + x]);
    }
    return true;
  }
  // A negative start or count becomes 0, and the end is held to the height, so each row index
  // below stays inside the image.
  start = std::max(0, start);
  int end = std::min(f.height, start + std::max(0, lines));
  for (int scan = start; scan < end; ++scan) {
    int row = f.topDown ? scan : f.height - 1 - scan;
    (*valid)[size_t(row)] = true;
    // The data begins with scan start and not with scan 0, so offsets count from there: with start
    // = 8, scan 10 is read 2 strides in.
    DecodeScan(b + size_t(scan - start) * f.stride, f, table, &img->px[size_t(row) * f.width], f.width);
  }
  return true;
}

// Counts header, colour table and bits lying one after another, and gives 0 for a format
// ParseFormat() refuses. Compressed rows have no fixed length, so the size declared in the header
// is used for them.
size_t PackedDibSize(const BITMAPINFO* bmi, UINT usage) {
  DibFormat f;
  if (!ParseFormat(bmi, usage, &f)) return 0;
  size_t bitsSize = f.compression != BI_RGB ? f.sizeImage : f.stride * f.height;
  return f.headerSize + bitsSize;
}

// Reduces a pixel to black or white for a monochrome bitmap and returns it unchanged otherwise.
// The weights add up to 100, hence the threshold of 12800: pure red gives 255 * 30 = 7650 and
// turns black, pure green 255 * 59 = 15045 and turns white.
static uint32_t ToBitmapDepth(const Bitmap* b, uint32_t p) {
  if (b->bitsPixel != 1) return p;
  int lum = int((p >> 16) & 0xFF) * 30 + int((p >> 8) & 0xFF) * 59 + int(p & 0xFF) * 11;
  return lum >= 128 * 100 ? 0xFFFFFF : 0;
}

// The object table owns the brush and the returned pointer only borrows it. On failure the result
// is null and *out is 0.
Brush* NewDibBrush(const void* packed, UINT usage, HBRUSH* out) {
  *out = 0;
  const auto* bmi = static_cast<const BITMAPINFO*>(packed);
  DibFormat f;
  if (!ParseFormat(bmi, usage, &f)) return nullptr;
  DibImage img;
  std::vector<bool> valid;
  if (!DecodeDib(bmi, static_cast<const BYTE*>(packed) + f.headerSize, usage, nullptr, 0, f.height, &img, &valid)) return nullptr;
  auto b = std::make_unique<Brush>();
  b->lb = LOGBRUSH{BS_DIBPATTERN, usage, 0};
  // The pattern is the image's top left corner, at most 8 by 8; a smaller image gives a smaller
  // pattern.
  b->patW = std::min(8, img.width);
  b->patH = std::min(8, img.height);
  for (int y = 0; y < b->patH; ++y)
    for (int x = 0; x < b->patW; ++x) b->pattern.push_back(img.At(x, y));
  size_t total = PackedDibSize(bmi, usage);
  // The packed bytes are kept beside the decoded pattern, so the brush does not need the caller's
  // memory afterwards.
  b->packedDib.assign(static_cast<const BYTE*>(packed), static_cast<const BYTE*>(packed) + total);
  // Taken before the move, which leaves b empty.
  Brush* raw = b.get();
  *out = AddObject(std::move(b));
  return *out ? raw : nullptr;
}

}  // namespace plx::gdi

using namespace plx::gdi;

// Returns the number of scans taken from the DIB, including those that fall outside the bitmap.
// The DC serves only to look up palette indices.
PLXAPI int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage) {
  Bitmap* b = Get<Bitmap>(hbm, OBJ_BITMAP);
  DC* dc = GetDC_(hdc);
  DibFormat f;
  // A monochrome bitmap needs each pixel put through ToBitmapDepth(), and RLE data cannot be read
  // scan by scan, so both take the longer path below.
  if (b && b->bitsPixel != 1 && bits && ParseFormat(bmi, usage, &f) && f.compression == BI_RGB) {
    // Uncompressed scans land in the bitmap's rows as they are decoded, without a copy of the
    // whole image between.
    const std::vector<uint32_t> table = ColorTable(bmi, f, usage, dc);
    const int first = std::max(0, int(start)), end = std::min(f.height, first + std::max(0, int(lines)));
    // The scan is written straight into the bitmap's row, so the narrower of the two widths has to
    // limit it.
    const int n = std::min(f.width, b->width);
    b->px.Flush();
    for (int scan = first; scan < end; ++scan) {
      // The bottom edges are lined up. A bottom-up DIB 4 high in a bitmap 10 high puts scan 0 in
      // row 10 - 4 + 3 = 9. A DIB taller than the bitmap gives negative rows at its top, which are
      // skipped.
      const int y = b->height - f.height + (f.topDown ? scan : f.height - 1 - scan);
      if (y >= 0 && y < b->height)
        DecodeScan(static_cast<const BYTE*>(bits) + size_t(scan - first) * f.stride, f, table, b->Row(y), n);
    }
    // Writing to the rows directly has to sit between Flush() and Dirty(), so that cairo's view
    // and the memory agree.
    b->px.Dirty();
    return std::max(0, end - first);
  }
  DibImage img;
  std::vector<bool> valid;
  if (!b || !DecodeDib(bmi, bits, usage, dc, int(start), int(lines), &img, &valid)) return 0;
  b->px.Flush();
  int done = 0;
  // The DIB's rows land from the bottom of the bitmap.
  for (int row = 0; row < img.height; ++row) {
    if (!valid[size_t(row)]) continue;
    int y = b->height - img.height + row;
    // Counted before the bounds test, so the result agrees with that of the direct path above.
    ++done;
    if (y < 0 || y >= b->height) continue;
    uint32_t* d = b->Row(y);
    for (int x = 0; x < std::min(img.width, b->width); ++x) d[x] = ToBitmapDepth(b, img.At(x, row));
  }
  b->px.Dirty();
  return done;
}

// Fills in the header and colour table first, then the bits. With null bits it stops after the
// table and returns the bitmap's height. The caller's bmi must have room for the whole table,
// which at 8 bits is 256 entries of 4 bytes, or 1024 bytes.
PLXAPI int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, void* bits, BITMAPINFO* bmi, UINT usage) {
  Bitmap* b = Get<Bitmap>(hbm, OBJ_BITMAP);
  DC* dc = GetDC_(hdc);
  if (!b || !bmi || bmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER& h = bmi->bmiHeader;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    // No format asked: describe the bitmap.
    bpp = b->bitsPixel == 1 ? 1 : (b->bitsPixel <= 8 ? b->bitsPixel : 24);
  }
  h.biWidth = b->width;
  // The height is written as positive, so the scans come out bottom-up whatever sign the caller
  // had there.
  h.biHeight = b->height;
  h.biPlanes = 1;
  h.biBitCount = WORD(bpp);
  h.biCompression = BI_RGB;
  size_t stride = ((size_t(b->width) * bpp + 31) / 32) * 4;
  h.biSizeImage = DWORD(stride * b->height);
  int colors = bpp <= 8 ? 1 << bpp : 0;
  h.biClrUsed = 0;
  h.biClrImportant = 0;
  // The colour table: black and white, the 16 standard colours, or the DC's palette.
  std::vector<PALETTEENTRY> table;
  if (bpp == 1) table = {PALETTEENTRY{0, 0, 0, 0}, PALETTEENTRY{255, 255, 255, 0}};
  else if (bpp == 4) {
    table = Vga16();
  } else if (bpp == 8) {
    const Palette* pal = dc ? Get<Palette>(dc->s.palette, OBJ_PAL) : nullptr;
    // A palette of the application's own is used as it is; the stock one, or none, leads to the
    // general table below.
    if (pal && !pal->stock) table = pal->entries;
    else {
      table = SystemPaletteColors();
      // A 6x6x6 cube fills the rest, so true-colour bitmaps keep their colours closely.
      for (int r = 0; r < 6 && table.size() < 256; ++r)
        for (int g = 0; g < 6 && table.size() < 256; ++g)
          for (int bl = 0; bl < 6 && table.size() < 256; ++bl)
            table.push_back(PALETTEENTRY{BYTE(r * 51), BYTE(g * 51), BYTE(bl * 51), 0});
    }
    // Brings the table to exactly 256 entries, because the loop below reads one for each possible
    // index.
    table.resize(256, PALETTEENTRY{0, 0, 0, 0});
  }
  BYTE* ct = reinterpret_cast<BYTE*>(bmi) + h.biSize;
  for (int i = 0; i < colors; ++i) {
    if (usage == DIB_PAL_COLORS) {
      // With palette indices asked for, entry i simply names palette entry i, so no colours are
      // written.
      WORD w = WORD(i);
      std::memcpy(ct + i * 2, &w, 2);
    } else {
      RGBQUAD q{table[size_t(i)].peBlue, table[size_t(i)].peGreen, table[size_t(i)].peRed, 0};
      std::memcpy(ct + i * 4, &q, 4);
    }
  }
  if (!bits) return b->height;
  b->px.Flush();
  int first = int(std::min<UINT>(start, UINT(b->height)));
  int end = int(std::min<UINT>(UINT(b->height), start + lines));
  BYTE* out = static_cast<BYTE*>(bits);
  for (int scan = first; scan < end; ++scan) {
    const uint32_t* row = b->Row(b->height - 1 - scan);
    BYTE* d = out + size_t(scan - first) * stride;
    // Clears the row's padding, the fourth byte of 32-bit pixels, and the bytes into which 1-bit
    // and 4-bit pixels are ORed below.
    std::memset(d, 0, stride);
    if (bpp == 24 || bpp == 32) {  // a row in one pass
      const size_t step = size_t(bpp / 8);
      for (int x = 0; x < b->width; ++x) {
        const uint32_t p = row[x];
        BYTE* q = d + size_t(x) * step;
        q[0] = BYTE(p);
        q[1] = BYTE(p >> 8);
        q[2] = BYTE(p >> 16);
      }
      continue;
    }
    for (int x = 0; x < b->width; ++x) {
      uint32_t p = row[x] & 0xFFFFFF;
      if (bpp == 16) {  // 5-5-5
        // Keeps the top five bits of each colour: 0xFF8000 gives red 31, green 16 and blue 0, so
        // 0x7E00.
        WORD w = WORD(((p >> 19) & 31) << 10 | ((p >> 11) & 31) << 5 | ((p >> 3) & 31));
        d[x * 2] = BYTE(w);
        d[x * 2 + 1] = BYTE(w >> 8);
        continue;
      }
      int i = 0;
      // Black and white of a monochrome bitmap map directly to table entries 0 and 1. Other pixels
      // take the index of a near colour in the table.
      if (bpp == 1 && b->bitsPixel == 1) i = p ? 1 : 0;
      else NearestIn(table, p, &i);
      // Packs the pixels in the order DecodeScan() reads them, with the leftmost in the highest
      // bits of the byte.
      if (bpp == 1) d[x >> 3] |= BYTE((i & 1) << (7 - (x & 7)));
      else if (bpp == 4) d[x >> 1] |= BYTE((i & 15) << ((x & 1) ? 0 : 4));
      else d[x] = BYTE(i);
    }
  }
  return end - first;
}

PLXAPI HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* bmi,
                              UINT usage) {
  if (!header) return 0;
  DC* dc = GetDC_(hdc);
  int w = header->biWidth, h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  // A core header keeps its size in 16-bit fields at other offsets, so the values read above are
  // replaced.
  if (header->biSize == sizeof(BITMAPCOREHEADER)) {
    const auto* c = reinterpret_cast<const BITMAPCOREHEADER*>(header);
    w = c->bcWidth;
    h = c->bcHeight;
  }
  if (w <= 0 || h <= 0) return 0;
  // Compatible with the DC: a memory DC holding a monochrome bitmap makes monochrome ones.
  int depth = dc && dc->kind == DcKind::Memory ? dc->TargetBits() : G().bits;
  HBITMAP hbm = NewBitmap(w, h, depth);
  if (hbm && (init & CBM_INIT) && bits && bmi) {
    DibFormat f;
    // header sets the bitmap's size while bmi describes the bits, so the two may differ and
    // SetDIBits() lines up their bottom edges. A bmi that cannot be parsed leaves the bitmap
    // without the image, but it is still returned.
    if (ParseFormat(bmi, usage, &f)) SetDIBits(hdc, hbm, 0, UINT(f.height), bits, bmi, usage);
  }
  return hbm;
}

PLXAPI int SetDIBitsToDevice(HDC hdc, int xd, int yd, int cx, int cy, int xs, int ys, UINT start, UINT lines,
                             const void* bits, const BITMAPINFO* bmi, UINT usage) {
  DC* dc = GetDC_(hdc);
  if (!dc) return 0;
  GDI_TRACE(dc, "SetDIBitsToDevice %d %d %d %d %d %d %u %u", xd, yd, cx, cy, xs, ys, start, lines);
  if (dc->meta) return MetaSetDibToDev(dc, xd, yd, cx, cy, xs, ys, start, lines, bits, bmi, usage), int(lines);
  DibImage img;
  std::vector<bool> valid;
  if (!DecodeDib(bmi, bits, usage, dc, int(start), int(lines), &img, &valid)) return 0;
  if (cx <= 0 || cy <= 0) return int(lines);
  // Only the corner goes through the mapping. cx and cy are taken as device pixels, so the image
  // is not scaled.
  POINT d = LpToDp(dc, xd, yd);
  d.x += dc->originX;
  d.y += dc->originY;
  // Destination row j shows the DIB's row ys + cy - 1 - j counted from the bottom; only the
  // scans the bits hold (start .. start + lines) and the image's columns are drawn.
  int firstScan = std::max({ys, int(start), 0});
  int endScan = std::min({ys + cy, int(start + lines), img.height});
  int firstCol = std::max(xs, 0), endCol = std::min(xs + cx, img.width);
  // Nothing to draw still counts as success, which suits a caller sending an image in bands of
  // which some miss the wanted part.
  if (firstScan >= endScan || firstCol >= endCol) return int(lines);
  // The vertical axis flips. For a bottom-up DIB with cy = 10 and ys = 0, holding scans 4 and 5,
  // endScan is 6 and the band covers rows d.y + 4 up to d.y + 6.
  RECT r{d.x + (firstCol - xs), d.y + (ys + cy - endScan), d.x + (endCol - xs), d.y + (ys + cy - firstScan)};
  ApplyRop3(dc, r, nullptr, [&](int x, int y) {
    // Leads from a target row back to the scan counted from the bottom, the reverse of the flip
    // used for r.
    int fromBottom = ys + cy - 1 - (y - d.y);
    return DevicePixel(dc, ColorOf(img.At(xs + (x - d.x), img.height - 1 - fromBottom)));
  }, SRCCOPY);
  return int(lines);
}

PLXAPI int StretchDIBits(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void* bits,
                         const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  DC* dc = GetDC_(hdc);
  if (!dc) return 0;
  GDI_TRACE(dc, "StretchDIBits %d %d %d %d %d %d %d %d %06X", xd, yd, wd, hd, xs, ys, ws, hs, unsigned(rop));
  if (dc->meta) return MetaStretchDib(dc, xd, yd, wd, hd, xs, ys, ws, hs, bits, bmi, usage, rop), hs < 0 ? -hs : hs;
  DibImage img;
  std::vector<bool> valid;
  DibFormat f;
  // The format is parsed here as well because DecodeDib() needs the number of scans, and this call
  // takes the whole image.
  if (!ParseFormat(bmi, usage, &f) || !DecodeDib(bmi, bits, usage, dc, 0, f.height, &img, &valid)) return 0;
  // Through a true-colour memory DC holding the image top-down: the source rectangle's y is
  // counted from the DIB's bottom row.
  HBITMAP tmp = NewBitmap(img.width, img.height, 32);
  Bitmap* tb = Get<Bitmap>(tmp, OBJ_BITMAP);
  if (!tb) return 0;
  for (int y = 0; y < img.height; ++y) std::memcpy(tb->Row(y), &img.px[size_t(y) * img.width], size_t(img.width) * 4);
  tb->px.Dirty();
  HDC mem = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(mem, tmp);
  // Tracing is off during the inner blit, so that one call to StretchDIBits() leaves one entry in
  // the trace, and is put back as it was.
  bool tracing = dc->tracing;
  dc->tracing = false;
  // With an image 100 high, ys = 10 and hs = 20, the source starts at row 100 - 10 - 20 = 70, and
  // rows 70 to 89 are scans 29 down to 10.
  StretchBlt(hdc, xd, yd, wd, hd, mem, xs, img.height - ys - hs, ws, hs, rop);
  dc->tracing = tracing;
  // The bitmap is taken out and the DC deleted before DeleteObject(), so by then no DC refers to
  // it.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(tmp);
  return hs < 0 ? -hs : hs;
}

// Null memory and a DIB that cannot be decoded both give 0.
PLXAPI HBRUSH PlxCreateDIBPatternBrushPt(const void* packed, UINT usage) {
  HBRUSH h = 0;
  if (packed) NewDibBrush(packed, usage, &h);
  return h;
}

// The memory has to stay locked only while the brush is built, since NewDibBrush() copies the
// packed bytes.
PLXAPI HBRUSH CreateDIBPatternBrush(HGLOBAL packed, UINT usage) {
  const void* p = GlobalLock(packed);
  if (!p) return 0;
  HBRUSH h = PlxCreateDIBPatternBrushPt(p, usage);
  // The brush remembers the handle its DIB came from, cut to 16 bits. If creation failed, the
  // lookup finds no brush and nothing is written.
  if (Brush* b = Get<Brush>(h, OBJ_BRUSH)) b->lb.lbHatch = int16_t(packed);
  GlobalUnlock(packed);
  return h;
}
