// Tiles: one device bitmap per chunk, made once; painting copies them to the window.
#include <algorithm>
#include <cstring>
#include <vector>

#include <utils.h>

#include "bitmapview.h"

namespace {

LONG Stride(LONG width, int bpp) { return (width * bpp + 31) / 32 * 4; }

// The chunk's rectangle in the image (y from the top), or false when the entry does not fit the
// image or its buffer.
bool Place(const LVBDISPLAYINFO* bv, const CHCHUNKENTRY& e, DWORD bufferBytes, LVBTILE* t) {
  const auto& b = e.u.bmp;
  bool quarter = bv->rotation & 1;
  LONG w = quarter ? bv->displayHeight : bv->displayWidth, h = quarter ? bv->displayWidth : bv->displayHeight;
  if (b.chunkWidth == 0 || b.lines == 0 || LONG(b.tileX) + b.chunkWidth > w || LONG(b.firstLine) + b.lines > h) return false;
  if (int64_t(Stride(b.chunkWidth, bv->bitsPerPixel)) * b.lines > int64_t(bufferBytes)) return false;
  t->x = b.tileX;
  t->y = WORD(h - b.firstLine - b.lines);
  t->width = b.chunkWidth;
  t->height = b.lines;
  return true;
}

// The chunk's rows diffused to the cube or to the VGA colours, with the error carried from the
// chunk before it in the same tile column. False when the working rows cannot be had.
bool Reduce(LVBDISPLAYINFO* bv, const BYTE* bits, const LVBTILE* t, bool cube, std::vector<BYTE>* out) {
  const LONG w = t->width, h = t->height;
  const LONG widest = std::max<LONG>((bv->rotation & 1) ? bv->displayHeight : bv->displayWidth, w);
  const DWORD need = cube ? DWORD(2 * BitmapRowBytes(widest, 24)) : DWORD(12 * widest);
  if (bv->ditherRows && LocalSize(bv->ditherRows) < need) {
    LocalFree(bv->ditherRows);
    bv->ditherRows = 0;
  }
  if (!bv->ditherRows) {
    bv->ditherRows = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, need);
    bv->carryColumn = 0;
  }
  auto* rows = bv->ditherRows ? static_cast<BYTE*>(LocalLock(bv->ditherRows)) : nullptr;
  if (!rows) return false;
  // Error runs down one column of tiles only: the next column starts fresh.
  const bool carry = bv->tileCount > 0 && bv->carryColumn == t->x + 1;
  const bool bottomUp = bv->headerFlags & CHBF_BOTTOMUP;
  out->assign(size_t(BitmapRowBytes(w, cube ? 8 : 4)) * size_t(h), 0);
  if (cube) {
    BitmapDiffuseToCube(bits, w, h, bottomUp, carry, rows, out->data());
  } else {
    auto* info = bv->sectionInfo ? static_cast<const BITMAPINFO*>(GlobalLock(bv->sectionInfo)) : nullptr;
    int colours = info && bv->bitsPerPixel < 24 ? int(LOWORD(info->bmiHeader.biClrUsed)) : 0;
    if (info && bv->bitsPerPixel < 24 && (colours <= 0 || colours > (1 << bv->bitsPerPixel))) colours = 1 << bv->bitsPerPixel;
    BitmapDiffuseToVGA(bits, w, h, bv->bitsPerPixel, info ? info->bmiColors : nullptr, colours, bottomUp, carry,
                       reinterpret_cast<int16_t*>(rows), out->data());
    if (info) GlobalUnlock(bv->sectionInfo);
  }
  LocalUnlock(bv->ditherRows);
  bv->carryColumn = WORD(t->x + 1);
  return true;
}

// The tile's bitmap from the chunk's rows, reduced to the cube and turned as the view asks;
// the entry moves to the tile's place in the turned picture.
HBITMAP MakeTile(HDC dc, LVBDISPLAYINFO* bv, const BYTE* bits, LVBTILE* t) {
  auto* info = static_cast<BITMAPINFO*>(GlobalLock(bv->tileInfo));
  if (!info) return 0;
  BITMAPINFOHEADER saved = info->bmiHeader;
  LONG w = t->width, h = t->height;
  int bpp = bv->bitsPerPixel;
  std::vector<BYTE> rows;
  const BYTE* use = bits;
  if (bv->flags & (LVBF_CUBE | LVBF_VGA)) {
    bool cube = bv->flags & LVBF_CUBE;
    if (cube && !bv->dither) {
      rows = BitmapCubeRows(bits, w, h);
    } else if (!Reduce(bv, bits, t, cube, &rows)) {
      GlobalUnlock(bv->tileInfo);
      return 0;
    }
    use = rows.data();
    bpp = cube ? 8 : 4;
    info->bmiHeader.biBitCount = WORD(bpp);
    info->bmiHeader.biClrUsed = cube ? 216 : 0;
  }
  if (bv->rotation & 1) {
    rows = BitmapTurn90(use, w, h, bpp);
    use = rows.data();
    std::swap(w, h);
  }
  if (bv->rotation & 2) {
    if (use == bits) rows.assign(bits, bits + size_t(BitmapRowBytes(w, bpp)) * size_t(h));
    BitmapTurn180(rows.data(), BitmapRowBytes(w, bpp), w, h, bpp);
    use = rows.data();
  }
  BitmapTurnTileEntry(bv, t);
  info->bmiHeader.biWidth = w;
  info->bmiHeader.biHeight = h;
  BitmapSelectPalette(dc, bv);
  HBITMAP b = 0;
  if (bpp == 1 && !bv->palette && BitmapIsBlackAndWhite(info)) {
    // Only a black-and-white image becomes a monochrome tile; two other colours keep theirs.
    b = CreateBitmap(int(w), int(h), 1, 1, nullptr);
    if (b) SetDIBits(dc, b, 0, UINT(h), use, info, DIB_RGB_COLORS);
  } else {
    b = CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, use, info, bv->colourUsage);
  }
  info->bmiHeader = saved;
  GlobalUnlock(bv->tileInfo);
  return b;
}

bool EnsureTable(LVBDISPLAYINFO* bv, WORD chunks) {
  if (bv->tiles) return true;
  BitmapSetScale(bv, 1);
  bv->tileTable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(chunks ? chunks : 1) * sizeof(LVBTILE));
  if (!bv->tileTable) return false;
  bv->tiles = static_cast<LVBTILE*>(GlobalLock(bv->tileTable));
  return bv->tiles != nullptr;
}

RECT Scaled(const LVBDISPLAYINFO* bv, RECT r) {
  if (bv->scaleNum == bv->scaleDen) return r;
  auto s = [bv](LONG v, bool up) {
    int64_t p = int64_t(v) * bv->scaleNum;
    return LONG(up ? (p + bv->scaleDen - 1) / bv->scaleDen : p / bv->scaleDen);
  };
  return RECT{s(r.left, false), s(r.top, false), s(r.right, true), s(r.bottom, true)};
}

struct TileRun {
  LVBDISPLAYINFO* bv;
  HDC dc;
  const CHCHUNKENTRY* table;
  WORD chunks;
  RECT bound = {0, 0, 0, 0};
  bool any = false;
};

// The next chunk's tile; 0 (stop) when the table or the tile cannot be had.
int16_t AddTile(int16_t chunk, HGLOBAL h, void* user) {
  auto& run = *static_cast<TileRun*>(user);
  LVBDISPLAYINFO* bv = run.bv;
  if (WORD(chunk) != bv->tileCount || !EnsureTable(bv, run.chunks)) return 0;
  auto* bits = static_cast<const BYTE*>(GlobalLock(h));
  LVBTILE t = {};
  if (bits && !Place(bv, run.table[chunk], GlobalSize(h), &t)) {
    // A chunk that does not fit the image keeps an empty entry: nothing to show, nothing to retry.
    GlobalUnlock(h);
    bv->tiles[chunk] = LVBTILE{};
    ++bv->tileCount;
    return 1;
  }
  HBITMAP b = bits ? MakeTile(run.dc, bv, bits, &t) : 0;
  if (bits) GlobalUnlock(h);
  if (!b) return 0;
  t.bitmap = b;
  bv->tiles[chunk] = t;
  ++bv->tileCount;
  RECT r = {t.x, t.y, LONG(t.x) + t.width, LONG(t.y) + t.height};
  if (!run.any) run.bound = r;
  else UnionRect(&run.bound, &run.bound, &r);
  run.any = true;
  return 1;
}

}  // namespace

CHSECTIONINFO BitmapSectionInfo(LVBDISPLAYINFO* bv) {
  CHSECTIONINFO s = {};
  if (CHSECTIONINFO* p = _CHLOCKSECTIONINFO(bv->header.filter, bv->header.section)) {
    s = *p;
    _CHUNLOCKSECTIONINFO(bv->header.filter, bv->header.section);
  }
  return s;
}

bool BitmapBuildNewTiles(LVBDISPLAYINFO* bv) {
  CHSECTIONINFO s = BitmapSectionInfo(bv);
  // A section is flagged empty from its start until content comes: with chunks laid out
  // already it is still to be read.
  bool complete = (s.flags & CHSF_COMPLETE) || ((s.flags & CHSF_EMPTY) && s.tableCapacity == 0);
  // The chunker lays out every chunk of a bitmap when the section starts: the capacity is the count.
  WORD chunks = s.tableCapacity;
  WORD done = std::min(s.completeChunks, chunks);
  if (bv->tileCount >= done || !s.chunkTable || !bv->tileInfo) return complete;
  const bool full = (bv->flags & LVBF_FULLSCREEN) && bv->fullScreen;
  HWND target = full ? bv->fullScreen : bv->header.display;
  HDC dc = GetDC(target);
  auto* table = static_cast<CHCHUNKENTRY*>(GlobalLock(s.chunkTable));
  TileRun run{bv, dc, table, chunks};
  while (table && bv->tileCount < done) {
    // The chunks come in one pass of each tile column; the run stops where a tile or the
    // table could not be had.
    _CHGETCHUNKRUN(bv->header.section, int16_t(bv->tileCount), int16_t(done - 1), bv->header.filter, &AddTile, &run);
    if (bv->tileCount >= done) break;
    if (_CHFLUSHCHUNKS(bv->header.section, int16_t(bv->tileCount), bv->header.filter) > 0) continue;
    GlobalUnlock(s.chunkTable);
    ReleaseDC(target, dc);
    _UTBAILOUT(UTBAIL_NOMEMORY);
  }
  RECT bound = run.bound;
  bool any = run.any;
  if (any) {
    if (full) {
      OffsetRect(&bound, int(bv->fullOffsetX - bv->fullScrollX), int(bv->fullOffsetY - bv->fullScrollY));
    } else {
      bound = Scaled(bv, bound);
      OffsetRect(&bound, -bv->scrollX, -bv->scrollY);
    }
    InvalidateRect(target, &bound, FALSE);
  }
  if (table) GlobalUnlock(s.chunkTable);
  ReleaseDC(target, dc);
  return complete;
}

void BitmapPaint(HDC dc, LVBDISPLAYINFO* bv, RECT r) {
  LONG ox = bv->scrollX, oy = bv->scrollY;
  BitmapSelectPalette(dc, bv);
  bool scaled = bv->scaleNum != bv->scaleDen;
  int oldMode = 0;
  LONG w = bv->displayWidth, h = bv->displayHeight;
  if (!scaled) {
    bv->visibleX = w - ox < bv->clientWidth ? w - ox : bv->clientWidth;
    bv->visibleY = h - oy < bv->clientHeight ? h - oy : bv->clientHeight;
  } else {
    oldMode = SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, int(bv->scaleDen), int(bv->scaleDen));
    SetViewportExt(dc, int(bv->scaleNum), int(bv->scaleNum));
    bv->visibleX = std::min<LONG>(bv->scaledWidth, bv->clientWidth);
    bv->visibleY = std::min<LONG>(bv->scaledHeight, bv->clientHeight);
    auto toDisplay = [bv](LONG v) { return LONG(int64_t(v) * bv->scaleDen / bv->scaleNum); };
    auto toDisplayUp = [bv](LONG v) { return LONG((int64_t(v) * bv->scaleDen + bv->scaleNum - 1) / bv->scaleNum); };
    ox = toDisplay(ox);
    oy = toDisplay(oy);
    r = RECT{toDisplay(r.left), toDisplay(r.top), toDisplayUp(r.right), toDisplayUp(r.bottom)};
    if (bv->scaleDen < bv->scaleNum) {
      // Partly covered display pixels at the rectangle's edges are drawn too.
      if (r.left > 0) --r.left;
      if (r.top > 0) --r.top;
      if (r.right < w) ++r.right;
      if (r.bottom < h) ++r.bottom;
    }
  }
  OffsetRect(&r, ox, oy);
  r.right = std::min<LONG>(r.right, w);
  r.bottom = std::min<LONG>(r.bottom, h);
  POINT oldOrg;
  SetWindowOrgEx(dc, int(ox), int(oy), &oldOrg);
  BitmapBlitTiles(dc, bv, r);
  if (scaled) SetMapMode(dc, oldMode);
  SetWindowOrgEx(dc, oldOrg.x, oldOrg.y, nullptr);
}

void BitmapBlitTiles(HDC dc, LVBDISPLAYINFO* bv, RECT r) {
  if (!bv->tiles || r.left >= r.right || r.top >= r.bottom) return;
  int oldStretch = SetStretchBltMode(dc, COLORONCOLOR);
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) return;
  HPALETTE oldPal = bv->palette ? SelectPalette(mem, bv->palette, FALSE) : 0;
  if (bv->palette) RealizePalette(mem);
  HGDIOBJ old = 0;
  for (WORD i = 0; i < bv->tileCount; i++) {
    const LVBTILE& t = bv->tiles[i];
    if (!t.bitmap) continue;
    RECT tr = {t.x, t.y, LONG(t.x) + t.width, LONG(t.y) + t.height}, in;
    if (!IntersectRect(&in, &tr, &r)) continue;
    HGDIOBJ prev = SelectObject(mem, t.bitmap);
    if (!old) old = prev;
    StretchBlt(dc, in.left, in.top, in.right - in.left, in.bottom - in.top, mem, in.left - t.x, in.top - t.y,
               in.right - in.left, in.bottom - in.top, SRCCOPY);
  }
  if (old) SelectObject(mem, old);
  if (oldPal) SelectPalette(mem, oldPal, FALSE);
  DeleteDC(mem);
  SetStretchBltMode(dc, oldStretch);
}

void BitmapFreeTiles(LVBDISPLAYINFO* bv) {
  if (bv->tiles)
    for (WORD i = 0; i < bv->tileCount; i++)
      if (bv->tiles[i].bitmap) DeleteObject(bv->tiles[i].bitmap);
  if (bv->tileTable) {
    GlobalUnlock(bv->tileTable);
    GlobalFree(bv->tileTable);
  }
  bv->tileTable = 0;
  bv->tiles = nullptr;
  bv->tileCount = 0;
}
