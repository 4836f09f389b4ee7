// Palette choice for the display and the reduction of 24-bit pixels to the 216-colour cube.
#include <cstring>
#include <vector>

#include "bitmapview.h"

namespace {

// Cube level of each channel value, weighted by 1, 6 and 36, so that a pixel's index is the sum of
// three lookups.
WORD g_t1[256], g_t6[256], g_t36[256];
bool g_tablesBuilt = false;
constexpr BYTE kNoCollapse = 4;  // palette entry flag: never merged with another entry

// The number of thresholds 25, 76, 127, 178, 229 at or below v.
WORD CubeLevel(int v) { return WORD(v >= 229 ? 5 : v >= 178 ? 4 : v >= 127 ? 3 : v >= 76 ? 2 : v >= 25 ? 1 : 0); }

// Gives the number of colour table entries, 0 at 24 bits and above. A biClrUsed of 0, or one
// beyond what the depth can address, counts as the full table: 4 bits with 0 used gives 16.
int ColoursOf(const BITMAPINFOHEADER& h) {
  if (h.biBitCount >= 24) return 0;
  int n = int(LOWORD(h.biClrUsed));
  int full = 1 << h.biBitCount;
  return n > 0 && n <= full ? n : full;
}

}  // namespace

void BitmapBuildCubeTables() {
  for (int v = 0; v < 256; v++) {
    g_t1[v] = CubeLevel(v);
    g_t6[v] = WORD(6 * g_t1[v]);
    g_t36[v] = WORD(36 * g_t1[v]);
  }
  g_tablesBuilt = true;
}

// Red 200, green 100 and blue 30 are levels 4, 2 and 1, so the index is 144 + 12 + 1 = 157.
int BitmapCubeIndex(BYTE red, BYTE green, BYTE blue) {
  if (!g_tablesBuilt) BitmapBuildCubeTables();
  return g_t36[red] + g_t6[green] + g_t1[blue];
}

// Reads the first two entries whatever the header says, so the table must hold at least two;
// either order counts.
bool BitmapIsBlackAndWhite(const BITMAPINFO* info) {
  const RGBQUAD* c = info->bmiColors;
  auto is = [](const RGBQUAD& q, BYTE v) { return q.rgbRed == v && q.rgbGreen == v && q.rgbBlue == v; };
  return (is(c[0], 0) && is(c[1], 255)) || (is(c[0], 255) && is(c[1], 0));
}

// Returns the number of palette entries, or 0 when drawing goes by the RGB table. Handles already
// in palette and tileInfo are overwritten without being freed, so any release has to come before
// the call.
WORD BitmapMakePalette(HDC, LVBDISPLAYINFO* bv, HGLOBAL sectionInfo) {
  bv->flags &= BYTE(~(LVBF_CUBE | LVBF_VGA));
  bv->flags2 &= BYTE(~LVBF_CANDITHER);
  bv->palette = 0;
  bv->colourUsage = DIB_RGB_COLORS;
  bv->tileInfo = 0;
  auto* info = sectionInfo ? static_cast<BITMAPINFO*>(GlobalLock(sectionInfo)) : nullptr;
  if (!info) return 0;
  BITMAPINFOHEADER head = info->bmiHeader;
  int n = 0;
  if (head.biBitCount == 24) {
    if (bv->deviceColours == 256) {
      bv->flags |= LVBF_CUBE;
      bv->flags2 |= LVBF_CANDITHER;
      n = 216;
    } else if (bv->deviceColours == 16) {
      bv->flags2 |= LVBF_CANDITHER;
      if (bv->dither) bv->flags |= LVBF_VGA, n = 16;
    }
  } else {
    n = ColoursOf(head);
    // Colours the 16-colour screen does not have are dithered to it on request.
    if (bv->deviceColours == 16 && !BitmapIsVGAPalette(info, n)) {
      bv->flags2 |= LVBF_CANDITHER;
      if (bv->dither) bv->flags |= LVBF_VGA, n = 16;
    }
  }
  std::vector<BYTE> desc(sizeof(LOGPALETTE) + size_t(n > 0 ? n : 1) * sizeof(PALETTEENTRY), 0);
  auto* lp = reinterpret_cast<LOGPALETTE*>(desc.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = WORD(n);
  for (int i = 0; i < n; i++) {
    PALETTEENTRY& e = lp->palPalEntry[i];
    if (bv->flags & LVBF_CUBE) {
      // Undoes the index arithmetic of BitmapCubeIndex and must keep its order: entry 157 is
      // levels 4, 2 and 1, so red 204, green 102, blue 51.
      e = {BYTE(51 * (i / 36)), BYTE(51 * (i / 6 % 6)), BYTE(51 * (i % 6)), kNoCollapse};
    } else if (bv->flags & LVBF_VGA) {
      e = BitmapVGAColours()[i];
    } else {
      const RGBQUAD& q = info->bmiColors[i];
      e = {q.rgbRed, q.rgbGreen, q.rgbBlue, kNoCollapse};
    }
  }
  if (n > 0) bv->palette = CreatePalette(lp);
  // The tile info is always this view's own copy: its size fields change with every tile, and
  // the section's block belongs to the chunker.
  int colours = ColoursOf(head);
  // DIB_PAL_COLORS takes a table of 16-bit palette indices in place of RGBQUADs. Without a palette
  // the section's own colours are copied instead.
  size_t tableBytes = bv->palette ? size_t(n) * 2 : size_t(colours) * sizeof(RGBQUAD);
  bv->tileInfo = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(sizeof(BITMAPINFOHEADER) + tableBytes + 4));
  if (auto* t = bv->tileInfo ? static_cast<BYTE*>(GlobalLock(bv->tileInfo)) : nullptr) {
    std::memcpy(t, &head, sizeof head);
    if (bv->palette) {
      auto* idx = reinterpret_cast<WORD*>(t + sizeof head);
      for (int i = 0; i < n; i++) idx[i] = WORD(i);
    } else {
      std::memcpy(t + sizeof head, info->bmiColors, tableBytes);
    }
    GlobalUnlock(bv->tileInfo);
  }
  GlobalUnlock(sectionInfo);
  if (bv->palette) {
    bv->colourUsage = DIB_PAL_COLORS;
    return WORD(n);
  }
  return 0;
}

void BitmapSelectPalette(HDC dc, LVBDISPLAYINFO* bv) {
  if (!bv->palette) return;
  SelectPalette(dc, bv->palette, FALSE);
  RealizePalette(dc);
}

// Writes one byte a pixel, with both row sizes rounded up to 4 bytes: width 5 reads 16 bytes a row
// and writes 8. DIB pixels lie blue, green, red, hence s[2] first.
std::vector<BYTE> BitmapCubeRows(const BYTE* bits, int width, int lines) {
  size_t outRow = (size_t(width) + 3) / 4 * 4;
  size_t inRow = (size_t(width) * 3 + 3) / 4 * 4;
  std::vector<BYTE> out(outRow * size_t(lines), 0);
  for (int y = 0; y < lines; y++) {
    const BYTE* s = bits + inRow * size_t(y);
    BYTE* d = out.data() + outRow * size_t(y);
    for (int x = 0; x < width; x++, s += 3) d[x] = BYTE(BitmapCubeIndex(s[2], s[1], s[0]));
  }
  return out;
}
