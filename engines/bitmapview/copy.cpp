// Clipboard copy of the selection: the tiles as shown (CF_BITMAP), the image's own pixels and
// colour table (CF_DIB) and the view's palette (CF_PALETTE).
#include <algorithm>
#include <cstring>
#include <vector>

#include "bitmapview.h"

namespace {

// Turns the view's selection into clipboard handles and hands them over. BitmapCopy clips the
// selection to the image, then draws the tiles, has SelectionDIB gather the pixels and duplicates
// the palette, before it opens the clipboard. SelectionDIB turns the rectangle back to image
// coordinates and fills its rows through BitmapChunkRuns, which passes the chunks that meet the
// selection to CopyChunk. Rows lie bottom line first and are padded to 4 bytes, so 10 pixels of 1
// bit take 4 bytes.
LONG RowBytes(LONG width, int bpp) { return (width * bpp + 31) / 32 * 4; }

// A used count of 0, or one larger than the depth allows, means the full table: at 8 bits 20 gives
// 20, while 0 and 300 both give 256.
int ColourCount(const BITMAPINFOHEADER& h) {
  if (h.biBitCount >= 24) return 0;
  int full = 1 << h.biBitCount;
  int n = int(LOWORD(h.biClrUsed));
  return n > 0 && n <= full ? n : full;
}

// Copies n pixels of bpp bits from src (starting at pixel sx) to dst (at pixel dx).
void CopyPixels(const BYTE* src, LONG sx, BYTE* dst, LONG dx, LONG n, int bpp) {
  if (bpp >= 8) {
    int bytes = bpp / 8;
    std::memcpy(dst + dx * bytes, src + sx * bytes, size_t(n) * bytes);
    return;
  }
  // Pixels are packed from the high bits down: at 4 bits, pixel 3 is the low half of byte 1. The
  // mask keeps the other pixels of the destination byte, which a neighbouring chunk may already
  // have filled.
  int perByte = 8 / bpp, mask = (1 << bpp) - 1;
  for (LONG i = 0; i < n; i++) {
    LONG s = sx + i, d = dx + i;
    int sShift = (perByte - 1 - int(s % perByte)) * bpp, dShift = (perByte - 1 - int(d % perByte)) * bpp;
    int v = (src[s / perByte] >> sShift) & mask;
    dst[d / perByte] = BYTE((dst[d / perByte] & ~(mask << dShift)) | (v << dShift));
  }
}

// What CopyChunk gets through its user pointer; sel is in coordinates of the unturned image.
struct RowCopy {
  const CHCHUNKENTRY* table;
  RECT sel;
  BYTE* rows;
  LONG rowBytes, height;
  int bpp;
  bool failed = false;
};

// One chunk's own rectangle copied where it meets the selection.
int16_t CopyChunk(int16_t chunk, HGLOBAL hc, void* user) {
  auto& c = *static_cast<RowCopy*>(user);
  const CHCHUNKENTRY& e = c.table[chunk];
  RECT tr = BitmapChunkRect(e, c.height), in;
  if (!e.u.bmp.lines || !e.u.bmp.chunkWidth || !IntersectRect(&in, &tr, &c.sel)) return 1;
  auto* bits = static_cast<const BYTE*>(GlobalLock(hc));
  LONG stride = RowBytes(e.u.bmp.chunkWidth, c.bpp);
  // The block must hold as many lines as its table entry claims; the product is taken in 64 bits
  // so that it cannot wrap and pass the test.
  if (!bits || int64_t(stride) * e.u.bmp.lines > int64_t(GlobalSize(hc))) {
    if (bits) GlobalUnlock(hc);
    c.failed = true;
    return 0;
  }
  for (LONG y = in.top; y < in.bottom; y++) {
    const BYTE* src = bits + (tr.bottom - 1 - y) * stride;  // bottom line first
    BYTE* dst = c.rows + (c.sel.bottom - 1 - y) * c.rowBytes;
    CopyPixels(src, in.left - tr.left, dst, in.left - c.sel.left, in.right - in.left, c.bpp);
  }
  GlobalUnlock(hc);
  return 1;
}

// The selection's rows out of the chunks, each chunk's own rectangle copied where it meets the
// selection: the chunks of every tile column, a narrow last one included. The chunks that meet
// it come as runs, so that a tile column is read once and not once for each of its chunks.
bool CopyChunkRows(LVBDISPLAYINFO* bv, const RECT& sel, BYTE* rows, LONG rowBytes) {
  CHSECTIONINFO s = BitmapSectionInfo(bv);
  auto* table = s.chunkTable ? static_cast<CHCHUNKENTRY*>(GlobalLock(s.chunkTable)) : nullptr;
  if (!table) return false;
  LONG h = (bv->rotation & 1) ? bv->displayWidth : bv->displayHeight;  // of the unturned image
  RowCopy copy{table, sel, rows, rowBytes, h, bv->bitsPerPixel};
  // Entries past the completed chunks are not looked at. With n at 0, n - 1 would wrap to 65535 as
  // a WORD, hence the test before the run.
  WORD n = std::min(s.completeChunks, s.tableCapacity);
  if (n && !BitmapChunkRuns(bv, table, 0, WORD(n - 1), h, sel, &CopyChunk, &copy)) copy.failed = true;
  GlobalUnlock(s.chunkTable);
  return !copy.failed;
}

HGLOBAL SelectionDIB(LVBDISPLAYINFO* bv, const RECT& shown) {
  RECT sel = shown;
  BitmapUnrotateRect(bv, &sel);
  auto* info = bv->sectionInfo ? static_cast<const BITMAPINFO*>(GlobalLock(bv->sectionInfo)) : nullptr;
  if (!info) return 0;
  BITMAPINFOHEADER head = info->bmiHeader;
  LONG w = sel.right - sel.left, hgt = sel.bottom - sel.top;
  int colours = ColourCount(head);
  LONG rowBytes = RowBytes(w, bv->bitsPerPixel);
  DWORD headBytes = DWORD(sizeof head + size_t(colours) * sizeof(RGBQUAD));
  // A quarter turn changes the padding, so there is room for either orientation: 10 by 3 pixels of
  // 1 bit need 4 * 3 = 12 bytes, but turned they need 4 * 10 = 40. Pixels that no chunk supplies
  // stay 0.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, headBytes + DWORD(std::max(rowBytes * hgt, RowBytes(hgt, bv->bitsPerPixel) * w)));
  auto* out = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
  if (!out) {
    GlobalUnlock(bv->sectionInfo);
    if (block) GlobalFree(block);
    return 0;
  }
  head.biWidth = w;
  head.biHeight = hgt;
  head.biSizeImage = DWORD(rowBytes * hgt);
  std::memcpy(out, &head, sizeof head);
  std::memcpy(out + sizeof head, info->bmiColors, size_t(colours) * sizeof(RGBQUAD));
  GlobalUnlock(bv->sectionInfo);
  bool ok = CopyChunkRows(bv, sel, out + headBytes, rowBytes);
  if (ok && bv->rotation) {
    // Turned as the view shows it.
    std::vector<BYTE> rows(out + headBytes, out + headBytes + rowBytes * hgt);
    LONG tw = w, th = hgt;
    if (bv->rotation & 1) {
      rows = BitmapTurn90(rows.data(), w, hgt, bv->bitsPerPixel);
      std::swap(tw, th);
    }
    // Bit 0 of the rotation is a quarter turn and bit 1 a half turn, so 3 takes both steps; tw and
    // th already hold the turned size here.
    if (bv->rotation & 2) BitmapTurn180(rows.data(), RowBytes(tw, bv->bitsPerPixel), tw, th, bv->bitsPerPixel);
    auto* hd = reinterpret_cast<BITMAPINFOHEADER*>(out);
    hd->biWidth = tw;
    hd->biHeight = th;
    hd->biSizeImage = DWORD(rows.size());
    std::memcpy(out + headBytes, rows.data(), std::min<size_t>(rows.size(), size_t(GlobalSize(block) - headBytes)));
  }
  GlobalUnlock(block);
  if (!ok) {
    GlobalFree(block);
    return 0;
  }
  return block;
}

}  // namespace

// firstLine counts from the bottom of the image, the rectangle from its top: in an image of 200
// lines, a chunk with firstLine 0 and 50 lines covers 150 to 200.
RECT BitmapChunkRect(const CHCHUNKENTRY& e, LONG imageHeight) {
  const auto& b = e.u.bmp;
  return RECT{b.tileX, imageHeight - b.firstLine - b.lines, LONG(b.tileX) + b.chunkWidth, imageHeight - b.firstLine};
}

// If chunks 1, 2 and 4 meet r, the runs asked for are 1 to 2 and 4 to 4. A run that hands over a
// different number of chunks than asked ends the walk with false.
bool BitmapChunkRuns(LVBDISPLAYINFO* bv, const CHCHUNKENTRY* table, WORD from, WORD to, LONG imageHeight, const RECT& r,
                     CHCHUNKPROC proc, void* user) {
  auto meets = [&](WORD i) {
    RECT tr = BitmapChunkRect(table[i], imageHeight), in;
    return table[i].u.bmp.lines && table[i].u.bmp.chunkWidth && IntersectRect(&in, &tr, &r);
  };
  for (int i = from; i <= to;) {
    if (!meets(WORD(i))) {
      i++;
      continue;
    }
    int last = i;
    while (last < to && meets(WORD(last + 1))) last++;
    int16_t handed = _CHGETCHUNKRUN(bv->header.section, int16_t(i), int16_t(last), bv->header.filter, proc, user);
    if (handed != last - i + 1) return false;
    i = last + 1;
  }
  return true;
}

// Answers 0 once the clipboard has been filled and 1 for an empty selection or a failure. A failed
// bitmap ends the copy, whereas a failed DIB or palette is just left out if another format
// succeeded.
int BitmapCopy(LVBDISPLAYINFO* bv) {
  RECT sel = {bv->selection[0], bv->selection[1], bv->selection[2], bv->selection[3]};
  RECT image = {0, 0, bv->displayWidth, bv->displayHeight};
  IntersectRect(&sel, &sel, &image);
  if (IsRectEmpty(&sel)) return 1;
  WORD formats = g_lvbOptions.clipFormats;
  HBITMAP bitmap = 0;
  HGLOBAL dib = 0;
  HPALETTE palette = 0;
  if (formats & 1) {
    HWND hwnd = bv->header.display;
    HDC dc = GetDC(hwnd);
    HDC mem = CreateCompatibleDC(dc);
    if (bv->palette) {
      BitmapSelectPalette(dc, bv);
      if (mem) BitmapSelectPalette(mem, bv);
    }
    // Made from the window's context, since a new memory context holds a monochrome bitmap and
    // would give a monochrome one.
    bitmap = mem ? CreateCompatibleBitmap(dc, sel.right - sel.left, sel.bottom - sel.top) : 0;
    if (bitmap) {
      HGDIOBJ old = SelectObject(mem, bitmap);
      POINT org;
      // The tiles draw in view coordinates; with the selection at (100, 50), view point (120, 80)
      // lands at (20, 30) in the bitmap.
      SetWindowOrgEx(mem, sel.left, sel.top, &org);
      BitmapBlitTiles(mem, bv, sel);
      SetWindowOrgEx(mem, org.x, org.y, nullptr);
      SelectObject(mem, old);
    }
    if (mem) DeleteDC(mem);
    ReleaseDC(hwnd, dc);
    if (!bitmap) return 1;
  }
  if (formats & 2) dib = SelectionDIB(bv, sel);
  if ((formats & 4) && bv->palette && bv->paletteSize) {
    std::vector<BYTE> lp(sizeof(LOGPALETTE) + size_t(bv->paletteSize) * sizeof(PALETTEENTRY));
    auto* p = reinterpret_cast<LOGPALETTE*>(lp.data());
    p->palVersion = 0x300;
    p->palNumEntries = bv->paletteSize;
    GetPaletteEntries(bv->palette, 0, bv->paletteSize, p->palPalEntry);
    // The clipboard gets a palette of its own, because it takes ownership and the view goes on
    // using bv->palette.
    palette = CreatePalette(p);
  }
  if (!bitmap && !dib && !palette) return 1;
  if (!OpenClipboard(bv->header.display)) {
    if (bitmap) DeleteObject(bitmap);
    if (dib) GlobalFree(dib);
    if (palette) DeleteObject(palette);
    return 1;
  }
  EmptyClipboard();
  // From here the system owns each handle it accepts, so they are not freed as they are above when
  // the clipboard cannot be opened.
  if (bitmap) SetClipboardData(CF_BITMAP, bitmap);
  if (dib) SetClipboardData(CF_DIB, dib);
  if (palette) SetClipboardData(CF_PALETTE, palette);
  CloseClipboard();
  return 0;
}

// Sets the state without drawing; the band on screen is the caller's business.
void BitmapSelectAll(LVBDISPLAYINFO* bv) {
  bv->selectionExists = 1;
  bv->flags |= LVBF_SELALL;
  bv->selection[0] = bv->selection[1] = 0;
  bv->selection[2] = int16_t(bv->displayWidth);
  bv->selection[3] = int16_t(bv->displayHeight);
}
