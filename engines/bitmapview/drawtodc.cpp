// Drawing a whole bitmap section into a context or a new bitmap, for pictures embedded in
// documents: the engine reads the section itself; no tiles, colour reduction or rotation.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bitmapview.h"

namespace {

LONG Field32(const PLXDRAWINFO* d, int offset) {
  LONG v;
  std::memcpy(&v, reinterpret_cast<const BYTE*>(d) + offset, sizeof v);
  return v;
}

WORD Field16(const PLXDRAWINFO* d, int offset) {
  WORD v;
  std::memcpy(&v, reinterpret_cast<const BYTE*>(d) + offset, sizeof v);
  return v;
}

// crop × size / natural in 64 bits; a natural size of 0 means the picture is not cropped.
int64_t Crop(LONG crop, LONG size, LONG natural) { return natural ? int64_t(crop) * size / natural : 0; }

// A source edge: crops past any real frame are cut to a range whose differences fit 32 bits.
LONG Edge(int64_t v) {
  constexpr int64_t kFar = int64_t(1) << 24;
  return LONG(std::clamp(v, -kFar, kFar));
}

struct ChunkDraw {
  HDC dc;
  RECT src;
  LONG height;
  BITMAPINFO* bi;
  const CHCHUNKENTRY* table = nullptr;
  bool failed = false;
};

// One chunk drawn where it meets the source; 0 (stop) when it cannot be.
int16_t DrawChunk(int16_t chunk, HGLOBAL hc, void* user) {
  auto& d = *static_cast<ChunkDraw*>(user);
  const auto& b = d.table[chunk].u.bmp;
  LONG h = d.height;
  RECT cr2 = BitmapChunkRect(d.table[chunk], h), in;
  if (!b.lines || !b.chunkWidth || !IntersectRect(&in, &cr2, &d.src)) return 1;
  auto* bits = static_cast<const BYTE*>(GlobalLock(hc));
  if (!bits) {
    d.failed = true;
    return 0;
  }
  LONG stride = (LONG(b.chunkWidth) * d.bi->bmiHeader.biBitCount + 31) / 32 * 4;
  int drawn = 0;
  if (int64_t(stride) * b.lines <= int64_t(GlobalSize(hc))) {
    d.bi->bmiHeader.biWidth = b.chunkWidth;
    d.bi->bmiHeader.biHeight = b.lines;
    const RECT& src = d.src;
    drawn = StretchDIBits(d.dc, in.left - src.left, in.top - src.top, in.right - in.left, in.bottom - in.top,
                          in.left - b.tileX, cr2.bottom - in.bottom, in.right - in.left, in.bottom - in.top, bits, d.bi,
                          DIB_RGB_COLORS, SRCCOPY);
  }
  GlobalUnlock(hc);
  d.failed = !drawn;
  return drawn ? 1 : 0;
}

}  // namespace

int BitmapDrawChunks(HDC dc, const RECT& src, LVBDISPLAYINFO* bv, bool (*readMore)(LVBDISPLAYINFO*)) {
  CHSECTIONINFO s = BitmapSectionInfo(bv);
  const LONG h = s.hdr.bitmap.height;
  // Each chunk gets its own size in the info: a narrower last tile column is drawn from its own rows.
  auto* shared = s.geometry.bmp.info ? static_cast<const BITMAPINFO*>(GlobalLock(s.geometry.bmp.info)) : nullptr;
  std::vector<BYTE> info(shared ? GlobalSize(s.geometry.bmp.info) : 0);
  if (shared) {
    std::memcpy(info.data(), shared, info.size());
    GlobalUnlock(s.geometry.bmp.info);
  }
  auto* bi = info.size() >= sizeof(BITMAPINFOHEADER) ? reinterpret_cast<BITMAPINFO*>(info.data()) : nullptr;
  if (!bi) return 0;
  ChunkDraw draw{dc, src, h, bi};
  // Every chunk that meets the source is drawn, in every tile column; the chunks read so far
  // come as one run, a tile column in one pass.
  for (WORD i = 0; i < s.tableCapacity;) {
    CHSECTIONINFO now = BitmapSectionInfo(bv);
    bool more = readMore != nullptr;
    // A section nothing was read of yet is flagged empty too: only the reader's end stops this.
    while (now.completeChunks <= i && !(now.flags & CHSF_COMPLETE) && more) {
      more = readMore(bv);
      now = BitmapSectionInfo(bv);
    }
    if (now.completeChunks <= i) break;
    draw.table = static_cast<CHCHUNKENTRY*>(GlobalLock(now.chunkTable));
    if (!draw.table) return 0;
    WORD last = WORD(std::min(now.completeChunks, s.tableCapacity) - 1);
    bool ok = BitmapChunkRuns(bv, draw.table, i, last, h, src, &DrawChunk, &draw);
    GlobalUnlock(now.chunkTable);
    if (!ok || draw.failed) return 0;
    i = WORD(last + 1);
  }
  return 1;
}

void BitmapDrawToDC(PLXDRAWINFO* d, LVBDISPLAYINFO* bv) {
  d->bitmap = 0;
  d->palette = 0;
  d->originX = d->originY = 0;
  CHSECTIONINFO s = BitmapSectionInfo(bv);
  LONG w = s.hdr.bitmap.width, h = s.hdr.bitmap.height;
  LONG nh = Field32(d, PLXDI_NATURALHEIGHT), nw = Field32(d, PLXDI_NATURALWIDTH);
  LONG ct = Field32(d, PLXDI_CROPTOP), cl = Field32(d, PLXDI_CROPLEFT);
  LONG cb = Field32(d, PLXDI_CROPBOTTOM), cr = Field32(d, PLXDI_CROPRIGHT);
  RECT src = {Edge(Crop(cl, w, nw)), Edge(Crop(ct, h, nh)), Edge(w - Crop(cr, w, nw)), Edge(h - Crop(cb, h, nh))};
  LONG sw = src.right - src.left, sh = src.bottom - src.top;
  LONG dw = LONG(d->dest[2]) - d->dest[0], dh = LONG(d->dest[3]) - d->dest[1];
  LONG width = dw, height = dh;
  WORD flags = Field16(d, PLXDI_FLAGS);
  if (sw > 0 && sh > 0 && (flags & PLXDIF_KEEPASPECT)) {
    if (int64_t(width) * sh >= int64_t(sw) * height) width = LONG(int64_t(sw) * height / sh);
    else height = LONG(int64_t(width) * sh / sw);
    if (flags & PLXDIF_CENTRE) {
      d->originX = int16_t((dw - width) / 2);
      d->originY = int16_t((dh - height) / 2);
    }
  }
  d->width = int16_t(width);
  d->height = int16_t(height);
  // An empty source or destination draws nothing.
  if (sw <= 0 || sh <= 0 || width <= 0 || height <= 0 || !d->dc || !s.geometry.bmp.info) return;

  bv->deviceColours = 0;
  bv->dither = 0;
  bv->bitsPerPixel = s.hdr.bitmap.bitsPerPixel;
  HDC dc = d->dc, mem = 0;
  HGDIOBJ oldBitmap = 0;
  POINT oldViewport = {};
  if (!d->direct) {
    mem = CreateCompatibleDC(d->dc);
    d->bitmap = mem ? CreateCompatibleBitmap(d->dc, int(width), int(height)) : 0;
    if (!d->bitmap) {
      if (mem) DeleteDC(mem);
      return;
    }
    oldBitmap = SelectObject(mem, d->bitmap);
    dc = mem;
  }
  bv->paletteSize = BitmapMakePalette(dc, bv, s.geometry.bmp.info);
  HPALETTE oldPalette = bv->palette ? SelectPalette(dc, bv->palette, FALSE) : 0;
  if (bv->palette) RealizePalette(dc);
  if (d->direct) SetViewportOrgEx(dc, d->dest[0] + d->originX, d->dest[1] + d->originY, &oldViewport);
  if (cl < 0 || ct < 0 || cr < 0 || cb < 0) {
    // The picture is smaller than its frame: the frame is filled first.
    COLORREF fill = d->direct ? (bv->palette ? PALETTERGB(255, 255, 255) : RGB(255, 255, 255)) : GetSysColor(COLOR_WINDOW);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  int oldMode = SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, int(sw), int(sh), nullptr);
  SetViewportExtEx(dc, int(width), int(height), nullptr);
  int oldStretch = SetStretchBltMode(dc, COLORONCOLOR);

  BitmapDrawChunks(dc, src, bv, [](LVBDISPLAYINFO* b) {
    int16_t read = 0, newSection = 0;
    return _CHREADAHEAD(b->header.filter, &read, &newSection) != 0;
  });
  SetStretchBltMode(dc, oldStretch);
  SetMapMode(dc, oldMode);
  if (d->direct) SetViewportOrgEx(dc, oldViewport.x, oldViewport.y, nullptr);
  if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
  d->palette = bv->palette;
  bv->palette = 0;
  if (bv->tileInfo) GlobalFree(bv->tileInfo);
  bv->tileInfo = 0;
  if (mem) {
    SelectObject(mem, oldBitmap);
    DeleteDC(mem);
  }
}
