// The outputs besides the window: printing the drawing or its selection, the clipboard formats
// (metafile picture, bitmap, DIB, palette) and drawing a whole section into a given context.
#include <algorithm>
#include <cstring>
#include <vector>

#include "player.h"

namespace {

// Keeps the sign and turns a zero extent into 1, since the mapping divides by the window extent.
int WinExt(LONG v) { return v ? int(v) : 1; }

// Does nothing for a null palette. The former palette is not returned, so callers undo the
// selection with RestoreDC, by deleting the context or by selecting a stock palette.
void SelectAndRealize(HDC dc, HPALETTE palette) {
  if (!palette) return;
  SelectPalette(dc, palette, FALSE);
  RealizePalette(dc);
}

// Records through the same player as the other outputs. No viewport extent is recorded: the window
// origin and extent describe the drawing, and whoever plays the metafile chooses its size. The
// caller owns the returned handle; null means that no metafile could be created or closed.
HMETAFILE RecordMetafile(LVMDISPLAYINFO* vm) {
  HDC mdc = CreateMetaFile(nullptr);
  if (!mdc) return 0;
  SetMapMode(mdc, MM_ANISOTROPIC);
  SetWindowExtEx(mdc, WinExt(vm->winExtX), WinExt(vm->winExtY), nullptr);
  SetWindowOrgEx(mdc, vm->box[0], vm->box[1], nullptr);
  if (vm->palette) {
    SelectPalette(mdc, vm->palette, FALSE);
    RealizePalette(mdc);
  }
  VectorPlayAll(mdc, 0, vm, LVMO_METAFILE);
  return CloseMetaFile(mdc);
}

// On success the returned block carries the metafile handle, so both go to the caller together. If
// the block cannot be allocated or locked, the metafile is deleted here, because nothing else
// refers to it.
HGLOBAL MetafilePicture(LVMDISPLAYINFO* vm) {
  HMETAFILE mf = RecordMetafile(vm);
  if (!mf) return 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
  auto* pict = h ? static_cast<METAFILEPICT*>(GlobalLock(h)) : nullptr;
  if (!pict) {
    if (h) GlobalFree(h);
    DeleteMetaFile(mf);
    return 0;
  }
  // Hundredths of a millimetre; a header without units per inch counts its units as pixels.
  LONG ux = vm->unitsX ? vm->unitsX : vm->ppiX, uy = vm->unitsY ? vm->unitsY : vm->ppiY;
  pict->mm = MM_ANISOTROPIC;
  // 2540 hundredths of a millimetre make an inch: 960 units at 96 per inch give 960 * 2540 / 96 =
  // 25400, or 254 mm. The product is formed in 64 bits, and the clamp keeps the result within a
  // positive 16-bit value, about 327 mm at most.
  pict->xExt = int16_t(std::clamp<LONG>(VectorDiv(int64_t(vm->imageWidth) * 2540, ux), 0, 32767));
  pict->yExt = int16_t(std::clamp<LONG>(VectorDiv(int64_t(vm->imageHeight) * 2540, uy), 0, 32767));
  pict->hMF = WORD(mf);
  GlobalUnlock(h);
  return h;
}

// Builds a packed DIB in one movable block: header, colour table, then pixels. The bitmap must not
// be selected into a context at this point, because GetDIBits requires that. The caller owns the
// block; on failure it is freed and null returned.
HGLOBAL DibFrom(HDC screen, HBITMAP bitmap, HPALETTE palette) {
  BITMAP bm;
  if (!GetObject(bitmap, sizeof bm, &bm)) return 0;
  // A DIB has one plane, so planes and bits per pixel are multiplied into one depth. Depths above
  // 8 become 24, which needs no colour table; 8 bits reserve 256 entries of 4 bytes.
  int bits = bm.bmPlanes * bm.bmBitsPixel;
  if (bits > 8) bits = 24;
  const int colours = bits <= 8 ? 1 << bits : 0;
  // DIB rows are padded to whole 32-bit units: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32
  // = 8 units, so 32 bytes.
  const DWORD rowBytes = DWORD((bits * bm.bmWidth + 31) / 32 * 4);
  const DWORD imageBytes = rowBytes * DWORD(bm.bmHeight);
  const DWORD head = sizeof(BITMAPINFOHEADER) + DWORD(colours) * 4;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, head + imageBytes);
  auto* p = h ? static_cast<BYTE*>(GlobalLock(h)) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    return 0;
  }
  auto* bi = reinterpret_cast<BITMAPINFOHEADER*>(p);
  bi->biSize = sizeof(BITMAPINFOHEADER);
  bi->biWidth = bm.bmWidth;
  bi->biHeight = bm.bmHeight;
  bi->biPlanes = 1;
  bi->biBitCount = WORD(bits);
  bi->biCompression = BI_RGB;
  bi->biSizeImage = imageBytes;
  bi->biClrUsed = DWORD(colours);
  // GetDIBits works out colours from the palette selected in the context it is given, so the
  // bitmap's palette has to be in place before the call.
  HPALETTE old = palette ? SelectPalette(screen, palette, FALSE) : 0;
  if (palette) RealizePalette(screen);
  int got = GetDIBits(screen, bitmap, 0, UINT(bm.bmHeight), p + head, reinterpret_cast<BITMAPINFO*>(bi), DIB_RGB_COLORS);
  if (old) SelectPalette(screen, old, FALSE);
  GlobalUnlock(h);
  if (!got) {
    GlobalFree(h);
    return 0;
  }
  return h;
}

// Makes a separate palette because the clipboard takes over the handle it is given, while the
// source palette stays in use by the drawing. Returns null without a source or with a count of
// zero.
HPALETTE CopyPalette(HPALETTE palette, WORD count) {
  if (!palette || !count) return 0;
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + size_t(count) * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = count;
  GetPaletteEntries(palette, 0, count, lp->palPalEntry);
  return CreatePalette(lp);
}

// The window-pixel selection as logical offsets from the image's top-left corner.
RECT SelectionLogical(const LVMDISPLAYINFO* vm) {
  // Window extents can be negative for a flipped axis, so the size alone is used. With a window
  // extent of 2000 over a viewport extent of 500, pixel 100 becomes 100 * 2000 / 500 = 400.
  auto lx = [&](LONG v) { return VectorDiv(int64_t(v) * std::abs(vm->winExtX), vm->vpExtX); };
  auto ly = [&](LONG v) { return VectorDiv(int64_t(v) * std::abs(vm->winExtY), vm->vpExtY); };
  return RECT{lx(vm->selection[0]), ly(vm->selection[1]), lx(vm->selection[2]), ly(vm->selection[3])};
}

}  // namespace

// Returns 0 on success and 1 on failure. The option bits choose the formats: 1 bitmap, 2 DIB, 4
// palette, 8 metafile picture. Everything is built first and then handed over, after which the
// system owns the handles it accepted.
int VectorCopy(LVMDISPLAYINFO* vm) {
  HWND hwnd = vm->header.display;
  const WORD formats = g_lvmOptions.clipFormats;
  if (!OpenClipboard(hwnd)) return 1;
  EmptyClipboard();
  HGLOBAL picture = 0, dib = 0;
  HBITMAP bitmap = 0;
  HPALETTE palette = 0;
  // The picture records the whole drawing rather than a part of it, so it is offered when
  // everything is selected.
  if ((formats & 8) && (vm->flags & LVMF_SELALL)) picture = MetafilePicture(vm);
  if (formats & 3) {
    HDC screen = GetDC(hwnd);
    HDC mem = screen ? CreateCompatibleDC(screen) : 0;
    // Both selection edges are inclusive: pixels 10 to 19 are 19 - 10 + 1 = 10 wide.
    LONG w = vm->selection[2] - vm->selection[0] + 1, h = vm->selection[3] - vm->selection[1] + 1;
    if (mem) {
      SelectAndRealize(mem, vm->palette);
      // The bitmap is made compatible with the screen, not with the memory context, which starts
      // out holding a monochrome bitmap and would give a monochrome result.
      bitmap = CreateCompatibleBitmap(screen, int(std::max<LONG>(w, 1)), int(std::max<LONG>(h, 1)));
    }
    if (bitmap) {
      HGDIOBJ old = SelectObject(mem, bitmap);
      RECT all{0, 0, w, h};
      HBRUSH white = CreateSolidBrush(vm->palette ? PALETTERGB(255, 255, 255) : RGB(255, 255, 255));
      FillRect(mem, &all, white);
      DeleteObject(white);
      int saved = SaveDC(mem);
      SetMapMode(mem, MM_ANISOTROPIC);
      SetWindowExtEx(mem, WinExt(vm->winExtX), WinExt(vm->winExtY), nullptr);
      SetViewportExtEx(mem, int(vm->vpExtX), int(vm->vpExtY), nullptr);
      SetWindowOrgEx(mem, vm->box[0], vm->box[1], nullptr);
      // Uses the window's own scale, shifted so that the selection's top-left pixel lands on 0,0:
      // with a left edge of 40, window pixel 40 becomes bitmap pixel 0.
      SetViewportOrgEx(mem, int(-vm->selection[0]), int(-vm->selection[1]), nullptr);
      VectorPlayAll(mem, 0, vm, LVMO_BITMAP);
      RestoreDC(mem, saved);
      // The bitmap must leave the memory context before DibFrom reads it and before it is deleted
      // or given to the clipboard.
      SelectObject(mem, old);
      if (formats & 2) dib = DibFrom(screen, bitmap, vm->palette);
      if (!(formats & 1)) {
        DeleteObject(bitmap);
        bitmap = 0;
      }
    }
    if (mem) DeleteDC(mem);
    if (screen) ReleaseDC(hwnd, screen);
  }
  if (formats & 4) palette = CopyPalette(vm->palette, vm->paletteSize);
  // What was made goes on the clipboard even when another format could not be made.
  if (picture) SetClipboardData(CF_METAFILEPICT, picture);
  if (bitmap) SetClipboardData(CF_BITMAP, bitmap);
  if (dib) SetClipboardData(CF_DIB, dib);
  if (palette) SetClipboardData(CF_PALETTE, palette);
  CloseClipboard();
  // A missing palette does not count as failure, nor does a metafile picture that was skipped
  // because the selection is partial.
  const bool wanted = (formats & 3) || ((formats & 8) && (vm->flags & LVMF_SELALL));
  return wanted && !picture && !bitmap && !dib ? 1 : 0;
}

// Draws into the given context, or into the print record's own when none is given. Scale and
// position come from the print area, and the drawing is repeated for as long as the parent window
// asks for more bands.
void VectorPrint(LVMDISPLAYINFO* vm, HDC into, PLXPRINTINFO* info) {
  if (!info) return;
  HDC target = into ? into : info->dc;
  if (!target) return;
  // When drawing into a supplied context, the page is measured on the screen information context
  // if there is one. That context is switched to twips; otherwise the target's current mapping
  // mode does the conversion.
  HDC ref = into && vm->header.screenIC ? vm->header.screenIC : target;
  int refSaved = ref != target ? SaveDC(ref) : 0;
  if (refSaved) SetMapMode(ref, MM_TWIPS);
  int targetSaved = SaveDC(target);
  // The print area in device units.
  const LONG headerHeight = std::abs(LONG(info->header[3]) - info->header[1]);
  POINT area[2] = {{info->page[0], info->page[1] + headerHeight}, {info->page[2], info->page[3]}};
  // Twips with y down in the record: the reference maps y up, so negate.
  POINT dev[2] = {{area[0].x, -area[0].y}, {area[1].x, -area[1].y}};
  LPtoDP(ref, dev, 2);
  // The two converted corners may come out in either order, depending on the axis direction, so
  // size and top-left corner are taken without assuming one.
  LONG aw = std::abs(dev[1].x - dev[0].x), ah = std::abs(dev[1].y - dev[0].y);
  LONG ax = std::min(dev[0].x, dev[1].x), ay = std::min(dev[0].y, dev[1].y);
  RECT src{0, 0, vm->imageWidth, vm->imageHeight};
  if (!info->wholeSection && vm->selectionShown) src = SelectionLogical(vm);
  LONG sw = std::max<LONG>(src.right - src.left, 1), sh = std::max<LONG>(src.bottom - src.top, 1);
  LONG vx, vy;
  // vx and vy are extents for the whole image, even when a selection is printed. With an area of
  // 600 by 800 and a source of 300 by 200, 600 * 200 is below 800 * 300, so the factor is 600 /
  // 300 = 2; an image 1200 wide gets vx = 2400.
  if (g_lvmOptions.printAspect) {
    // One factor for both axes: the smaller of aw/sw and ah/sh.
    if (int64_t(aw) * sh <= int64_t(ah) * sw) vx = VectorDiv(int64_t(vm->imageWidth) * aw, sw), vy = VectorDiv(int64_t(vm->imageHeight) * aw, sw);
    else vx = VectorDiv(int64_t(vm->imageWidth) * ah, sh), vy = VectorDiv(int64_t(vm->imageHeight) * ah, sh);
  } else {
    vx = VectorDiv(int64_t(vm->imageWidth) * aw, sw);
    vy = VectorDiv(int64_t(vm->imageHeight) * ah, sh);
  }
  VectorLimitExtents(&vx, &vy);
  const LONG imageW = std::max<LONG>(vm->imageWidth, 1), imageH = std::max<LONG>(vm->imageHeight, 1);
  // Offsets and size are taken from the extents after limiting, so that they match the scale
  // really used. At factor 2 a selection starting at 150 lies 300 device units into the image.
  LONG dsx = VectorDiv(int64_t(src.left) * vx, imageW), dsy = VectorDiv(int64_t(src.top) * vy, imageH);
  LONG dw = VectorDiv(int64_t(sw) * vx, imageW), dh = VectorDiv(int64_t(sh) * vy, imageH);
  HRGN clip = CreateRectRgn(int(ax), int(ay), int(ax + dw), int(ay + dh));
  // The current palette is set aside while printing uses its own. The one made here is deleted at
  // the end and the old handle put back.
  HPALETTE oldPalette = vm->palette;
  vm->palette = 0;
  vm->animationAllowed = 0;
  VectorMakePalette(vm, false);
  HWND view = vm->header.display ? GetParent(vm->header.display) : 0;
  // Each pass draws the same content. A non-zero answer from the parent window ends the loop, as
  // does having no parent window; the count bounds it if the answer stays zero.
  for (int band = 0; band < 1000; ++band) {
    int saved = SaveDC(target);
    // The border lies just outside the image, so it is drawn before the clip region is selected,
    // which would cut it off. Its thickness is 1/64 inch, 9 pixels at 600 per inch, and at least 1
    // pixel.
    if (g_lvmOptions.printBorder && (GetDeviceCaps(ref, RASTERCAPS) & RC_BITBLT)) {
      SetMapMode(target, MM_TEXT);
      SetViewportOrgEx(target, int(ax), int(ay), nullptr);
      SetWindowOrgEx(target, 0, 0, nullptr);
      int bx = std::max(1, GetDeviceCaps(ref, LOGPIXELSX) / 64), by = std::max(1, GetDeviceCaps(ref, LOGPIXELSY) / 64);
      int w = int(dw) + 1, h = int(dh) + 1;
      PatBlt(target, -bx, -by, w + 2 * bx, by, BLACKNESS);
      PatBlt(target, -bx, h, w + 2 * bx, by, BLACKNESS);
      PatBlt(target, -bx, 0, bx, h, BLACKNESS);
      PatBlt(target, w, 0, bx, h, BLACKNESS);
    }
    SetMapMode(target, MM_ANISOTROPIC);
    SetWindowExtEx(target, WinExt(vm->winExtX), WinExt(vm->winExtY), nullptr);
    SetViewportExtEx(target, int(vx), int(vy), nullptr);
    SetWindowOrgEx(target, vm->box[0], vm->box[1], nullptr);
    // Moves the image left and up by the selection's offset, so the selection starts at the corner
    // of the print area; the clip region hides the rest.
    SetViewportOrgEx(target, int(ax - dsx), int(ay - dsy), nullptr);
    if (clip) SelectClipRgn(target, clip);
    SelectAndRealize(target, vm->palette);
    VectorPlayAll(target, clip, vm, LVMO_PRINTER);
    SelectClipRgn(target, 0);
    RestoreDC(target, saved);
    if (!view || SendMessage(view, PLXVW_PRINTPAGE, 1, reinterpret_cast<LPARAM>(info)) != 0) break;
  }
  if (clip) DeleteObject(clip);
  RestoreDC(target, targetSaved);
  if (refSaved) RestoreDC(ref, refSaved);
  if (vm->palette) DeleteObject(vm->palette);
  vm->palette = oldPalette;
  vm->animationAllowed = 1;
}

// Loads the section and plays it to its end in one call. In direct mode it draws into the caller's
// context; otherwise it draws into a new bitmap, which is handed back with its palette for the
// caller to own.
void VectorDrawToDC(LVMDISPLAYINFO* vm, PLXDRAWINFO* d) {
  VectorReset(vm);
  int16_t section = 0, fresh = 0;
  if (vm->header.filter) _CHREADAHEAD(vm->header.filter, &section, &fresh);
  CHSECTIONINFO s = VectorSectionInfo(vm);
  VectorReadHeader(vm, s);
  if (s.flags & (CHSF_COMPLETE | CHSF_EMPTY)) vm->flags |= LVMF_COMPLETE;
  if (VectorIsMetafileId(vm)) VectorLoadMetafile(vm);
  HDC screen = GetDC(0);
  vm->ppiX = WORD(GetDeviceCaps(screen, LOGPIXELSX));
  vm->ppiY = WORD(GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(0, screen);
  VectorSetScale(vm);
  // Cleared before the first early return, so a caller sees null handles when nothing was drawn.
  d->bitmap = 0;
  d->palette = 0;
  d->originX = d->originY = 0;
  LONG dw = d->dest[2] - d->dest[0], dh = d->dest[3] - d->dest[1];
  LONG nw = VectorField<LONG>(reinterpret_cast<BYTE*>(d) + PLXDI_NATURALWIDTH);
  LONG nh = VectorField<LONG>(reinterpret_cast<BYTE*>(d) + PLXDI_NATURALHEIGHT);
  LONG cl = VectorField<LONG>(reinterpret_cast<BYTE*>(d) + PLXDI_CROPLEFT);
  LONG ct = VectorField<LONG>(reinterpret_cast<BYTE*>(d) + PLXDI_CROPTOP);
  LONG cr = VectorField<LONG>(reinterpret_cast<BYTE*>(d) + PLXDI_CROPRIGHT);
  LONG cb = VectorField<LONG>(reinterpret_cast<BYTE*>(d) + PLXDI_CROPBOTTOM);
  WORD flags = VectorField<WORD>(reinterpret_cast<BYTE*>(d) + PLXDI_FLAGS);
  // A record without a natural size is the drawing as it stands, not cropped.
  if (nw <= 0 || nh <= 0) nw = vm->imageWidth, nh = vm->imageHeight, cl = ct = cr = cb = 0;
  // Cropping is in natural units: a width of 1000 with 100 cut from each side leaves 800 visible.
  LONG visW = nw - cl - cr, visH = nh - ct - cb;
  const bool drawable = d->dc && dw > 0 && dh > 0 && visW > 0 && visH > 0 && vm->imageWidth > 0 && vm->imageHeight > 0;
  if (!drawable) {
    VectorFreeMetafile(vm);
    return;
  }
  const int tech = GetDeviceCaps(d->dc, TECHNOLOGY);
  vm->devicePaletteSize = tech == DT_RASDISPLAY && (GetDeviceCaps(d->dc, RASTERCAPS) & RC_PALETTE)
                              ? WORD(GetDeviceCaps(d->dc, SIZEPALETTE))
                              : 0;
  HDC dc = d->dc, mem = 0;
  HGDIOBJ oldBitmap = 0;
  WORD kind;
  if (d->direct) {
    kind = tech == DT_RASDISPLAY ? LVMO_SCREEN : tech == DT_METAFILE ? LVMO_METAFILE : LVMO_PRINTER;
    VectorMakePalette(vm, true);
    SelectAndRealize(dc, vm->palette);
  } else {
    kind = LVMO_BITMAP;
    mem = CreateCompatibleDC(d->dc);
    if (!mem) return;
    VectorMakePalette(vm, true);
    SelectAndRealize(mem, vm->palette);
    d->bitmap = CreateCompatibleBitmap(d->dc, int(dw), int(dh));
    if (!d->bitmap) {
      DeleteDC(mem);
      if (vm->palette) DeleteObject(vm->palette);
      vm->palette = 0;
      VectorFreeMetafile(vm);
      return;
    }
    oldBitmap = SelectObject(mem, d->bitmap);
    d->palette = vm->palette;
    d->width = int16_t(dw);
    d->height = int16_t(dh);
    RECT all{0, 0, dw, dh};
    HBRUSH white = CreateSolidBrush(vm->palette ? PALETTERGB(255, 255, 255) : RGB(255, 255, 255));
    FillRect(mem, &all, white);
    DeleteObject(white);
    dc = mem;
  }
  // The visible part has to fill the destination, so the full extent is larger: 1000 natural units
  // with 800 visible in 400 pixels give 1000 * 400 / 800 = 500.
  LONG ex = VectorDiv(int64_t(nw) * dw, visW), ey = VectorDiv(int64_t(nh) * dh, visH);
  // Shrinks the axis that is too long for the image's proportions. An image of 200 by 100 in
  // extents of 500 by 500 keeps ex = 500 and gets ey = 100 * 500 / 200 = 250.
  if (flags & PLXDIF_KEEPASPECT) {
    if (int64_t(vm->imageHeight) * ex > int64_t(vm->imageWidth) * ey) ex = VectorDiv(int64_t(vm->imageWidth) * ey, vm->imageHeight);
    else ey = VectorDiv(int64_t(vm->imageHeight) * ex, vm->imageWidth);
  }
  VectorLimitExtents(&ex, &ey);
  // The cropped left and top edges are moved outside the destination: 100 units cropped at 400 /
  // 800 shift the image by 50 pixels.
  LONG offX = VectorDiv(int64_t(cl) * dw, visW), offY = VectorDiv(int64_t(ct) * dh, visH);
  LONG ox = d->direct ? d->dest[0] - offX : -offX, oy = d->direct ? d->dest[1] - offY : -offY;
  // Splits the space left by the aspect correction or the limiting of extents: a full height of
  // 500 with ey = 250 moves the image down by 125.
  if (flags & PLXDIF_CENTRE) {
    LONG fullX = VectorDiv(int64_t(nw) * dw, visW), fullY = VectorDiv(int64_t(nh) * dh, visH);
    ox += (fullX - ex) / 2;
    oy += (fullY - ey) / 2;
  }
  HRGN clip = d->direct ? CreateRectRgn(d->dest[0], d->dest[1], d->dest[2], d->dest[3]) : CreateRectRgn(0, 0, dw, dh);
  int saved = SaveDC(dc);
  if (kind == LVMO_SCREEN || kind == LVMO_BITMAP || kind == LVMO_PRINTER) {
    // The clip region is in device units: the context's own origin stays where it is.
    if (clip) SelectClipRgn(dc, clip);
  }
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, WinExt(vm->winExtX), WinExt(vm->winExtY), nullptr);
  SetViewportExtEx(dc, int(ex), int(ey), nullptr);
  SetWindowOrgEx(dc, vm->box[0], vm->box[1], nullptr);
  SetViewportOrgEx(dc, int(ox), int(oy), nullptr);
  // A metafile target gets no clip region, neither selected above nor passed to the player,
  // because the region is in device units.
  VectorPlayBegin(dc, kind == LVMO_METAFILE ? 0 : clip, vm, kind);
  // A false result from VectorPlayChunk repeats the call without reading. A true result ends the
  // loop if the section is complete; otherwise more input is read first. The count bounds the loop
  // if neither happens.
  for (long guard = 0; guard < 1000000; ++guard) {
    bool played = VectorPlayChunk(dc, vm);
    if (played && (vm->flags & LVMF_COMPLETE)) break;
    if (played) {
      int16_t sec = 0, isNew = 0;
      // Reading stops when the reader's input ends.
      if (!vm->header.filter || !_CHREADAHEAD(vm->header.filter, &sec, &isNew)) {
        CHSECTIONINFO now = VectorSectionInfo(vm);
        // With no more input the section is treated as complete, but chunks that have already
        // arrived and are not yet played still get their turn.
        vm->flags |= LVMF_COMPLETE;
        if (vm->nextChunk >= now.completeChunks) break;
        continue;
      }
      CHSECTIONINFO now = VectorSectionInfo(vm);
      if (now.flags & (CHSF_COMPLETE | CHSF_EMPTY)) vm->flags |= LVMF_COMPLETE;
    }
  }
  VectorPlayEnd(dc, vm);
  RestoreDC(dc, saved);
  if (clip) DeleteObject(clip);
  if (mem) {
    // Frees the bitmap from the context, so the caller can select it elsewhere.
    SelectObject(mem, oldBitmap);
    DeleteDC(mem);
  } else if (vm->palette) {
    // Into the caller's context: the palette is the caller's only when a bitmap is handed back.
    SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), TRUE);
    DeleteObject(vm->palette);
  }
  // By now the palette has been deleted or belongs to the caller through the draw record, so the
  // handle must not stay here.
  vm->palette = 0;
  VectorFreeMetafile(vm);
  VectorFreeColours(vm);
}
