// Rotation: rows turned by quarter and half turns at any depth, rectangles of the turned
// picture mapped back to the image, and the Rotation command.
#include <algorithm>
#include <cstring>

#include <utils.h>

#include "bitmapview.h"

namespace {

DWORD GetPx(const BYTE* row, LONG x, int bpp) {
  if (bpp == 24) return row[3 * x] | row[3 * x + 1] << 8 | DWORD(row[3 * x + 2]) << 16;
  if (bpp == 8) return row[x];
  int perByte = 8 / bpp;
  return (row[x / perByte] >> ((perByte - 1 - x % perByte) * bpp)) & ((1u << bpp) - 1);
}

void SetPx(BYTE* row, LONG x, int bpp, DWORD v) {
  if (bpp == 24) {
    row[3 * x] = BYTE(v), row[3 * x + 1] = BYTE(v >> 8), row[3 * x + 2] = BYTE(v >> 16);
  } else if (bpp == 8) {
    row[x] = BYTE(v);
  } else {
    int perByte = 8 / bpp, shift = (perByte - 1 - int(x % perByte)) * bpp, mask = (1 << bpp) - 1;
    row[x / perByte] = BYTE((row[x / perByte] & ~(mask << shift)) | ((int(v) & mask) << shift));
  }
}

}  // namespace

LONG BitmapRowBytes(LONG width, int bpp) { return (width * bpp + 31) / 32 * 4; }

std::vector<BYTE> BitmapTurn90(const BYTE* src, LONG w, LONG h, int bpp) {
  LONG sRow = BitmapRowBytes(w, bpp), dRow = BitmapRowBytes(h, bpp);
  std::vector<BYTE> out(size_t(dRow) * size_t(w), 0);
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) return out;
  for (LONG y = 0; y < h; y++)
    for (LONG x = 0; x < w; x++) SetPx(out.data() + (w - 1 - x) * dRow, y, bpp, GetPx(src + y * sRow, x, bpp));
  return out;
}

void BitmapTurn180(BYTE* rows, LONG rowBytes, LONG width, LONG n, int bpp) {
  std::vector<BYTE> a(static_cast<size_t>(rowBytes)), b(static_cast<size_t>(rowBytes));
  for (LONG i = 0; i < (n + 1) / 2; i++) {
    BYTE* p = rows + i * rowBytes;
    BYTE* q = rows + (n - 1 - i) * rowBytes;
    std::memcpy(a.data(), p, size_t(rowBytes));
    std::memcpy(b.data(), q, size_t(rowBytes));
    for (LONG x = 0; x < width; x++) {
      SetPx(p, x, bpp, GetPx(b.data(), width - 1 - x, bpp));
      SetPx(q, x, bpp, GetPx(a.data(), width - 1 - x, bpp));
    }
  }
}

void BitmapUnrotateRect(const LVBDISPLAYINFO* bv, RECT* r) {
  LONG w = bv->displayWidth, h = bv->displayHeight;
  RECT s = *r;
  switch (bv->rotation) {
    case 1: *r = RECT{s.top, w - s.right, s.bottom, w - s.left}; break;
    case 2: *r = RECT{w - s.right, h - s.bottom, w - s.left, h - s.top}; break;
    case 3: *r = RECT{h - s.bottom, s.left, h - s.top, s.right}; break;
    default: break;
  }
}

void BitmapTurnTileEntry(const LVBDISPLAYINFO* bv, LVBTILE* t) {
  LONG w = bv->displayWidth, h = bv->displayHeight;
  if (bv->rotation & 1) {
    // Image (x, y, width, height) moves to (W - y - height, x, height, width).
    *t = LVBTILE{t->bitmap, WORD(w - t->y - t->height), t->x, t->height, t->width};
  }
  if (bv->rotation & 2) {
    t->x = WORD(w - t->x - t->width);
    t->y = WORD(h - t->y - t->height);
  }
}

bool BitmapMirrorTile(const LVBDISPLAYINFO* bv, LVBTILE* t, HDC dc) {
  if (!t->bitmap) return true;  // a chunk that did not fit the image: nothing shown
  const int w = t->width, h = t->height;
  BITMAP bm = {};
  GetObject(t->bitmap, sizeof bm, &bm);
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) return false;
  HPALETTE oldPal = bv->palette ? SelectPalette(mem, bv->palette, FALSE) : 0;
  if (bv->palette) RealizePalette(mem);
  HGDIOBJ old = SelectObject(mem, t->bitmap);
  // A monochrome tile is copied on whole bytes: the source starts p pixels before the tile,
  // and those pixels land past its right edge.
  const int p = bm.bmBitsPixel * bm.bmPlanes == 1 ? (8 - w % 8) % 8 : 0;
  BOOL ok = old && StretchBlt(mem, w + p - 1, h - 1, -(w + p), -h, mem, -p, 0, w + p, h, SRCCOPY);
  if (old) SelectObject(mem, old);
  if (oldPal) SelectPalette(mem, oldPal, FALSE);
  DeleteDC(mem);
  if (!ok) return false;
  t->x = WORD(bv->displayWidth - t->x - w);
  t->y = WORD(bv->displayHeight - t->y - h);
  return true;
}

namespace {

// Every tile made so far turned by half a turn where it stands; false when one could not be.
bool MirrorTiles(HWND hwnd, LVBDISPLAYINFO* bv) {
  if (!bv->tiles) return true;
  HDC dc = GetDC(hwnd);
  if (!dc) return false;
  bool ok = true;
  for (WORD i = 0; i < bv->tileCount && ok; i++) ok = BitmapMirrorTile(bv, &bv->tiles[i], dc);
  ReleaseDC(hwnd, dc);
  return ok;
}

}  // namespace

// A half turn keeps the tiles, mirrored, with the selection and the ready state; a quarter turn
// makes every tile again from the chunks. Either way the chunks are not changed.
void BitmapSetRotation(HWND hwnd, LVBDISPLAYINFO* bv, int rotation, HMENU menu) {
  if (rotation == bv->rotation) return;
  WORD first = bv->header.firstCommand;
  if (menu) {
    CheckMenuItem(menu, first + 8 + bv->rotation, MF_BYCOMMAND | MF_UNCHECKED);
    CheckMenuItem(menu, first + 8 + rotation, MF_BYCOMMAND | MF_CHECKED);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  const bool quarter = (rotation ^ bv->rotation) & 1;
  bv->rotation = WORD(rotation);
  _UTSETCURSOR(UTCURSOR_WAIT);
  if (!quarter && MirrorTiles(hwnd, bv)) {
    // Tiles still to come are turned as they are made; the diffusion's carried error goes on.
    BitmapMirrorSelection(hwnd, bv);
    UpdateWindow(hwnd);
    if (bv->flags & LVBF_READY) _UTSETCURSOR(UTCURSOR_ARROW);
    return;
  }
  // A tile that could not be mirrored leaves some turned and some not: all are made again.
  BitmapClearSelection(hwnd, bv);
  bv->flags &= BYTE(~LVBF_READY);
  if (quarter) std::swap(bv->displayWidth, bv->displayHeight);
  bv->scrollX = bv->scrollY = 0;
  BitmapFreeTiles(bv);
  // The error of the diffusion starts again with the first chunk.
  bv->carryColumn = 0;
  BitmapDisableScrollBars(bv);
  BitmapConvertAfterReset(bv);
}
