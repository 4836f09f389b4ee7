// Metafile playback. A metafile comes from anywhere (a file, the clipboard, an embedded object),
// so every record is read through bounds: a size, count or object index the data cannot back is
// skipped, and playback never reads outside the record it is given.
#include <algorithm>
#include <cstring>

#include "gdi/metafile.h"

namespace plx::gdi {

namespace {

// A record's parameters: n words at p.
struct Params {
  // Borrowed bytes, read one at a time by U so that odd addresses work. The record must outlive
  // this view.
  const uint8_t* p;
  size_t n;
  // A word past the end reads as 0, so a missing index can never reach outside the record.
  uint16_t U(size_t i) const { return i < n ? uint16_t(p[2 * i] | (p[2 * i + 1] << 8)) : 0; }
  int S(size_t i) const { return int16_t(U(i)); }
  // Low word first: 0x5678 then 0x1234 gives 0x12345678.
  DWORD D(size_t i) const { return DWORD(U(i)) | (DWORD(U(i + 1)) << 16); }
  // Clamped to the end of the record. Pair it with BytesFrom, which is 0 there, before reading
  // from the pointer.
  const uint8_t* At(size_t word) const { return p + 2 * std::min(word, n); }
  size_t BytesFrom(size_t word) const { return word < n ? (n - word) * 2 : 0; }
};

// State for playing records into one DC. PlayMetaFile keeps one for the whole run, while
// PlayMetaFileRecord builds a new one for each record, so only the table carries over between
// those calls.
struct Player {
  HDC hdc;
  // Borrowed from the caller; it may be null when objects is 0.
  HGDIOBJ* table;
  size_t objects;
  size_t baseDepth;                   // saved states playback may not restore past
  std::vector<HGDIOBJ>* undeleted;    // deletions refused while selected, retried at the end

  DC* Dc() const { return GetDC_(hdc); }

  size_t hint = 0;  // every slot below it is taken

  // A new object takes the lowest free slot; without one it is not kept.
  void Put(HGDIOBJ h) {
    if (!h) return;
    HGDIOBJ* end = table + objects;
    HGDIOBJ* free = std::find(table + std::min(hint, objects), end, HGDIOBJ(0));
    // The slot found is about to be filled, so the next search can start on it. A full table
    // leaves hint at objects until Clear lowers it.
    hint = size_t(free - table);
    if (free == end) {
      DeleteObject(h);
      return;
    }
    *free = h;
  }
  // i must be below objects, as nothing checks it here. With slots 0 to 2 taken, clearing 1 sets
  // hint to 1 and the next Put lands there.
  void Clear(size_t i) {
    table[i] = 0;
    hint = std::min(hint, i);
  }
  // An index the table does not have gives 0, the same answer as a free slot.
  HGDIOBJ Slot(size_t i) const { return i < objects ? table[i] : 0; }
};

// An object standing in for one that could not be made, so later slots keep their numbers.
HGDIOBJ Substitute(WORD fn) {
  switch (fn) {
    case META_CREATEPENINDIRECT: return GetStockObject(NULL_PEN);
    case META_CREATEFONTINDIRECT: return GetStockObject(SYSTEM_FONT);
    case META_CREATEPALETTE: return GetStockObject(DEFAULT_PALETTE);
    // A region has no stock object, so an empty one is made.
    case META_CREATEREGION: return CreateRectRgn(0, 0, 0, 0);
    default: return GetStockObject(NULL_BRUSH);
  }
}

// A Bitmap16 (type, width, height, width bytes, planes and bits per pixel, then the bits) as a
// bitmap; 0 when the data does not hold it.
HBITMAP Bitmap16(const uint8_t* p, size_t avail) {
  if (avail < 10) return 0;
  Params b{p, 5};
  int w = b.S(1), h = b.S(2);
  size_t widthBytes = b.U(3);
  // Planes times bits per pixel, both single bytes, handled as one depth.
  int bpp = p[8] * p[9];
  if (w <= 0 || h <= 0 || int64_t(w) * h > (int64_t(1) << 24)) return 0;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return 0;
  // Rows must be padded to exactly 2 bytes: 10 pixels at 1 bit take 2, and at 24 bits 30. The
  // total is then compared with what remains after the 10-byte head.
  if (widthBytes != ((size_t(w) * bpp + 15) / 16) * 2 || widthBytes * size_t(h) > avail - 10) return 0;
  return CreateBitmap(w, h, 1, UINT(bpp), p + 10);
}

// Takes over bm and deletes it. The old bitmap goes back into the memory DC first, so bm is no
// longer selected when it is deleted.
void BlitBitmap(HDC hdc, HBITMAP bm, int x, int y, int w, int h, int xs, int ys, int ws, int hs, DWORD rop) {
  if (!bm) return;
  HDC mem = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(mem, bm);
  StretchBlt(hdc, x, y, w, h, mem, xs, ys, ws, hs, rop);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bm);
}

// A DIB in the record from word `at`: StretchDIBits with a top-based source rectangle.
void BlitDib(HDC hdc, const Params& a, size_t at, int x, int y, int w, int h, int xs, int ys, int ws, int hs,
             DWORD rop) {
  size_t header = 0;
  int dibH = 0;
  if (!DibBytes(a.At(at), a.BytesFrom(at), DIB_RGB_COLORS, -1, &header, &dibH)) return;
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(a.At(at));
  // The record counts the source from the top and StretchDIBits from the bottom: for a DIB 100
  // high, top 10 and height 30 become 100 - 10 - 30 = 60.
  StretchDIBits(hdc, x, y, w, h, xs, dibH - ys - hs, ws, hs, a.At(at) + header, bmi, DIB_RGB_COLORS, rop);
}

HRGN RegionFrom(const Params& a) {
  if (a.n < 11) return 0;
  std::vector<RECT> rects;
  size_t scans = a.U(5);
  // Bands begin after the 11 header words that RegionParams writes. Only the band count is used
  // from those; the box and sizes are ignored.
  size_t i = 11;
  for (size_t s = 0; s < scans && i + 3 <= a.n; ++s) {
    size_t count = a.U(i);
    // A band needs its three leading words, count x values and the repeated count. An odd count or
    // one that runs past the record ends the reading, and the bands already read are kept.
    if (count % 2 || i + 3 + count + 1 > a.n) break;
    int top = a.S(i + 1), bottom = a.S(i + 2);
    for (size_t k = 0; k < count; k += 2) {
      int l = a.S(i + 3 + k), r = a.S(i + 4 + k);
      // Empty or reversed spans are left out.
      if (l < r && top < bottom) rects.push_back(RECT{l, top, r, bottom});
    }
    i += 3 + count + 1;
  }
  HRGN h = CreateRectRgn(0, 0, 0, 0);
  if (RegionObj* r = Get<RegionObj>(h, OBJ_REGION)) r->rgn = Region::FromRects(rects);
  return h;
}

HBRUSH DibPatternBrush(const Params& a) {
  if (a.n < 2) return 0;
  WORD style = a.U(0), usage = a.U(1);
  if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return 0;
  size_t header = 0;
  const uint8_t* dib = a.At(2);
  if (!DibBytes(dib, a.BytesFrom(2), usage, -1, &header)) return 0;
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(dib);
  if (style != BS_PATTERN) return PlxCreateDIBPatternBrushPt(dib, usage);
  // BS_PATTERN: a bitmap brush; a 1-bit one is monochrome and takes the DC's colours.
  WORD bits;
  // Bytes 14 and 15 are the depth in a BITMAPINFOHEADER. The shorter core header keeps its fields
  // elsewhere, so the branch below reads the depth again for it.
  std::memcpy(&bits, dib + 14, 2);
  int w, h;
  DWORD size;
  std::memcpy(&size, dib, 4);
  if (size == sizeof(BITMAPCOREHEADER)) {
    WORD cw, ch;
    std::memcpy(&cw, dib + 4, 2);
    std::memcpy(&ch, dib + 6, 2);
    std::memcpy(&bits, dib + 10, 2);
    w = cw, h = ch;
  } else {
    LONG lw, lh;
    std::memcpy(&lw, dib + 4, 4);
    std::memcpy(&lh, dib + 8, 4);
    // Negated in 64 bits, so the smallest LONG cannot overflow. DibBytes has already limited both
    // sizes.
    w = int(lw), h = int(lh < 0 ? -int64_t(lh) : lh);
  }
  HBITMAP bm = CreateBitmap(w, h, 1, bits == 1 ? 1 : 32, nullptr);
  if (!bm) return 0;
  SetDIBits(0, bm, 0, UINT(h), dib + header, bmi, usage);
  HBRUSH b = CreatePatternBrush(bm);
  DeleteObject(bm);
  return b;
}

HBRUSH PatternBrush16(const Params& a) {
  // Bitmap16 (14 bytes, its bits pointer unused), 18 reserved bytes, then the pattern's bits.
  if (a.n < 16) return 0;
  std::vector<uint8_t> b16(a.At(0), a.At(0) + 10);
  std::vector<uint8_t> joined = b16;
  // Dropping the unused pointer and the reserved bytes leaves the 10-byte head directly followed
  // by the bits, the form Bitmap16 takes.
  joined.insert(joined.end(), a.At(16), a.At(16) + a.BytesFrom(16));
  HBITMAP bm = Bitmap16(joined.data(), joined.size());
  if (!bm) return 0;
  HBRUSH br = CreatePatternBrush(bm);
  DeleteObject(bm);
  return br;
}

void Create(Player& pl, WORD fn, const Params& a) {
  HGDIOBJ h = 0;
  switch (fn) {
    case META_CREATEPENINDIRECT:
      // Five words: the style, two for the width point and two for the colour.
      if (a.n >= 5) {
        LOGPEN lp{a.U(0), POINTS{int16_t(a.S(1)), int16_t(a.S(2))}, a.D(3)};
        h = CreatePenIndirect(&lp);
      }
      break;
    case META_CREATEBRUSHINDIRECT:
      if (a.n >= 4) {
        WORD style = a.U(0);
        // Pattern styles name handles of the recording process: nothing to make them from.
        if (style == BS_SOLID || style == BS_HATCHED || style == BS_NULL) {
          LOGBRUSH lb{style, a.D(1), int16_t(a.S(3))};
          h = CreateBrushIndirect(&lb);
        }
      }
      break;
    case META_CREATEFONTINDIRECT: {
      LOGFONT lf{};
      // A short record fills only the front of the zeroed structure. The face name is then ended
      // by force, since the data may not contain a terminator.
      std::memcpy(&lf, a.p, std::min(sizeof lf, a.n * 2));
      lf.lfFaceName[LF_FACESIZE - 1] = 0;
      h = CreateFontIndirect(&lf);
      break;
    }
    case META_CREATEPALETTE:
      // Each entry takes two words and all of them must be present. The buffer of 4 + count * 4
      // bytes is then exactly the version, the count and the entries.
      if (a.n >= 2 && a.U(1) > 0 && 2 + size_t(a.U(1)) * 2 <= a.n) {
        size_t count = a.U(1);
        std::vector<uint8_t> buf(4 + count * 4);
        std::memcpy(buf.data(), a.p, buf.size());
        h = CreatePalette(reinterpret_cast<const LOGPALETTE*>(buf.data()));
      }
      break;
    case META_CREATEREGION: h = RegionFrom(a); break;
    case META_DIBCREATEPATTERNBRUSH: h = DibPatternBrush(a); break;
    case META_CREATEPATTERNBRUSH: h = PatternBrush16(a); break;
    default: break;  // bitmaps and the old brush record: a placeholder keeps the numbering
  }
  // Something is put in the table even when creation fails. Skipping the slot would shift the
  // number of each object created afterwards.
  pl.Put(h ? h : Substitute(fn));
}

void PlayText(HDC hdc, const Params& a) {
  if (a.n < 4) return;
  int y = a.S(0), x = a.S(1);
  size_t count = a.U(2);
  UINT opts = a.U(3);
  size_t at = 4;
  RECT r{};
  bool hasRect = (opts & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
  if (hasRect) {
    if (a.n < 8) return;
    r = RECT{a.S(4), a.S(5), a.S(6), a.S(7)};
    at = 8;
  }
  // Text is padded to a full word, so 5 characters take 3 words.
  size_t words = (count + 1) / 2;
  if (at + words > a.n) return;
  const char* text = reinterpret_cast<const char*>(a.At(at));
  std::vector<int> dx;
  // The spacing array is used only when there is a value for each character; otherwise the text is
  // drawn with default spacing.
  if (at + words + count <= a.n)
    for (size_t i = 0; i < count; ++i) dx.push_back(a.S(at + words + i));
  ExtTextOut(hdc, x, y, opts, hasRect ? &r : nullptr, text, UINT(count), dx.empty() ? nullptr : dx.data());
}

// Callers check that count pairs fit the record first; pairs beyond its end would come out as 0,
// 0.
std::vector<POINT> Points(const Params& a, size_t at, size_t count) {
  std::vector<POINT> pts(count);
  for (size_t i = 0; i < count; ++i) pts[i] = POINT{a.S(at + 2 * i), a.S(at + 2 * i + 1)};
  return pts;
}

HPALETTE CurrentPalette(HDC hdc) {
  DC* dc = GetDC_(hdc);
  if (!dc) return 0;
  Palette* p = Get<Palette>(dc->s.palette, OBJ_PAL);
  // A stock palette gives 0, so records that change entries or size leave it as it is.
  return p && !p->stock ? dc->s.palette : 0;
}

// Parameters lie in the reverse of the call's argument order, hence the falling indexes. A record
// too short for its function is skipped and playback goes on with the next.
void Play(Player& pl, WORD fn, const Params& a) {
  HDC hdc = pl.hdc;
  auto need = [&](size_t k) { return a.n >= k; };
  switch (fn) {
    // ---- State
    case META_SETBKCOLOR: if (need(2)) SetBkColor(hdc, a.D(0)); break;
    case META_SETTEXTCOLOR: if (need(2)) SetTextColor(hdc, a.D(0)); break;
    case META_SETBKMODE: if (need(1)) SetBkMode(hdc, a.U(0)); break;
    case META_SETMAPMODE: if (need(1)) SetMapMode(hdc, a.U(0)); break;
    case META_SETROP2: if (need(1)) SetROP2(hdc, a.U(0)); break;
    case META_SETPOLYFILLMODE: if (need(1)) SetPolyFillMode(hdc, a.U(0)); break;
    case META_SETSTRETCHBLTMODE: if (need(1)) SetStretchBltMode(hdc, a.U(0)); break;
    case META_SETTEXTCHAREXTRA: if (need(1)) SetTextCharacterExtra(hdc, a.S(0)); break;
    case META_SETTEXTALIGN: if (need(1)) SetTextAlign(hdc, a.U(0)); break;
    case META_SETTEXTJUSTIFICATION: if (need(2)) SetTextJustification(hdc, a.S(1), a.S(0)); break;
    case META_SETMAPPERFLAGS: if (need(2)) SetMapperFlags(hdc, a.D(0)); break;
    case META_SETWINDOWORG: if (need(2)) SetWindowOrg(hdc, a.S(1), a.S(0)); break;
    case META_SETWINDOWEXT: if (need(2)) SetWindowExt(hdc, a.S(1), a.S(0)); break;
    case META_SETVIEWPORTORG: if (need(2)) SetViewportOrg(hdc, a.S(1), a.S(0)); break;
    case META_SETVIEWPORTEXT: if (need(2)) SetViewportExt(hdc, a.S(1), a.S(0)); break;
    case META_OFFSETWINDOWORG: if (need(2)) OffsetWindowOrg(hdc, a.S(1), a.S(0)); break;
    case META_OFFSETVIEWPORTORG: if (need(2)) OffsetViewportOrg(hdc, a.S(1), a.S(0)); break;
    case META_SCALEWINDOWEXT:
    case META_SCALEVIEWPORTEXT:
      // Words 0 and 2 are the divisors, and a zero in either skips the record.
      if (need(4) && a.S(0) && a.S(2)) {
        auto scale = fn == META_SCALEWINDOWEXT ? ScaleWindowExt : ScaleViewportExt;
        scale(hdc, a.S(3), a.S(2), a.S(1), a.S(0));
      }
      break;
    case META_SAVEDC: SaveDC(hdc); break;
    case META_RESTOREDC:
      if (need(1)) {
        DC* dc = pl.Dc();
        if (!dc) break;
        int level = a.S(0);
        // A negative level counts back from the newest state and a positive one from 1. With one
        // state saved by the player and two in all, level -1 gives index 1 and is allowed; with
        // only the player's own, it gives index 0 and is refused.
        long depth = long(dc->saved.size());
        long index = level < 0 ? depth + level : long(level) - 1;
        // Never past the state the player saved for itself.
        if (index >= long(pl.baseDepth) && index < depth) RestoreDC(hdc, level);
      }
      break;

    // ---- Clipping
    case META_INTERSECTCLIPRECT: if (need(4)) IntersectClipRect(hdc, a.S(3), a.S(2), a.S(1), a.S(0)); break;
    case META_EXCLUDECLIPRECT: if (need(4)) ExcludeClipRect(hdc, a.S(3), a.S(2), a.S(1), a.S(0)); break;
    case META_OFFSETCLIPRGN: if (need(2)) OffsetClipRgn(hdc, a.S(1), a.S(0)); break;
    case META_SELECTCLIPREGION:
      if (need(1)) {
        // The mark MetaSelectClip writes for no region, tested before the value is used as a slot
        // number.
        if (a.U(0) == 0xFFFF) {
          SelectClipRgn(hdc, 0);
        } else if (HGDIOBJ h = pl.Slot(a.U(0)); h && GetObjectType(h) == OBJ_REGION) {
          SelectClipRgn(hdc, HRGN(h));
        }
      }
      break;

    // ---- Objects
    case META_SELECTOBJECT:
      if (need(1)) {
        HGDIOBJ h = pl.Slot(a.U(0));
        // The object's real type picks the call, since a record names only a slot and that slot
        // may hold any kind.
        DWORD type = h ? GetObjectType(h) : 0;
        if (type == OBJ_REGION) SelectClipRgn(hdc, HRGN(h));
        else if (type == OBJ_PAL) SelectPalette(hdc, HPALETTE(h), FALSE);
        else if (type == OBJ_PEN || type == OBJ_BRUSH || type == OBJ_FONT) SelectObject(hdc, h);
      }
      break;
    case META_SELECTPALETTE:
      if (need(1)) {
        HGDIOBJ h = pl.Slot(a.U(0));
        if (h && GetObjectType(h) == OBJ_PAL) SelectPalette(hdc, HPALETTE(h), FALSE);
      }
      break;
    case META_DELETEOBJECT:
      if (need(1) && pl.Slot(a.U(0))) {
        HGDIOBJ h = pl.table[a.U(0)];
        // The slot is emptied even if the deletion is refused, so the numbering matches the
        // recorder's. The handle moves to undeleted and is then in one list only.
        pl.Clear(a.U(0));
        if (!DeleteObject(h) && pl.undeleted && IsGDIObject(h)) pl.undeleted->push_back(h);
      }
      break;
    case META_CREATEPENINDIRECT:
    case META_CREATEBRUSHINDIRECT:
    case META_CREATEFONTINDIRECT:
    case META_CREATEPALETTE:
    case META_CREATEREGION:
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEPATTERNBRUSH:
    case META_CREATEBRUSH:
    case META_CREATEBITMAP:
    case META_CREATEBITMAPINDIRECT:
      Create(pl, fn, a);
      break;

    // ---- Palettes
    case META_REALIZEPALETTE: RealizePalette(hdc); break;
    case META_SETPALENTRIES:
    case META_ANIMATEPALETTE:
      // Start and count come first, then two words per entry, all of which must be in the record.
      if (need(2) && 2 + size_t(a.U(1)) * 2 <= a.n) {
        HPALETTE pal = CurrentPalette(hdc);
        if (!pal) break;
        std::vector<PALETTEENTRY> e(a.U(1));
        if (!e.empty()) std::memcpy(e.data(), a.At(2), e.size() * sizeof(PALETTEENTRY));
        if (fn == META_SETPALENTRIES) SetPaletteEntries(pal, a.U(0), UINT(e.size()), e.data());
        else AnimatePalette(pal, a.U(0), UINT(e.size()), e.data());
      }
      break;
    case META_RESIZEPALETTE:
      if (need(1) && a.U(0) > 0)
        if (HPALETTE pal = CurrentPalette(hdc)) ResizePalette(pal, a.U(0));
      break;

    // ---- Drawing
    case META_MOVETO: if (need(2)) MoveTo(hdc, a.S(1), a.S(0)); break;
    case META_LINETO: if (need(2)) LineTo(hdc, a.S(1), a.S(0)); break;
    case META_RECTANGLE: if (need(4)) Rectangle(hdc, a.S(3), a.S(2), a.S(1), a.S(0)); break;
    case META_ELLIPSE: if (need(4)) Ellipse(hdc, a.S(3), a.S(2), a.S(1), a.S(0)); break;
    case META_ROUNDRECT: if (need(6)) RoundRect(hdc, a.S(5), a.S(4), a.S(3), a.S(2), a.S(1), a.S(0)); break;
    case META_ARC:
    case META_PIE:
    case META_CHORD:
      if (need(8)) {
        auto shape = fn == META_ARC ? Arc : fn == META_PIE ? Pie : Chord;
        shape(hdc, a.S(7), a.S(6), a.S(5), a.S(4), a.S(3), a.S(2), a.S(1), a.S(0));
      }
      break;
    case META_SETPIXEL: if (need(4)) SetPixel(hdc, a.S(3), a.S(2), a.D(0)); break;
    case META_FLOODFILL: if (need(4)) FloodFill(hdc, a.S(3), a.S(2), a.D(0)); break;
    // The fill type comes first here, so the colour starts at word 1 instead of word 0.
    case META_EXTFLOODFILL: if (need(5)) ExtFloodFill(hdc, a.S(4), a.S(3), a.D(1), a.U(0)); break;
    case META_POLYLINE:
    case META_POLYGON:
      if (need(1) && 1 + size_t(a.U(0)) * 2 <= a.n) {
        std::vector<POINT> pts = Points(a, 1, a.U(0));
        if (fn == META_POLYLINE) Polyline(hdc, pts.data(), int(pts.size()));
        else Polygon(hdc, pts.data(), int(pts.size()));
      }
      break;
    case META_POLYPOLYGON:
      // Checked in two steps: the counts must fit before they are added up, and the points must
      // fit before they are read.
      if (need(1) && 1 + size_t(a.U(0)) <= a.n) {
        size_t polys = a.U(0), total = 0;
        std::vector<int> counts;
        for (size_t i = 0; i < polys; ++i) {
          counts.push_back(a.U(1 + i));
          total += a.U(1 + i);
        }
        if (1 + polys + total * 2 > a.n) break;
        std::vector<POINT> pts = Points(a, 1 + polys, total);
        PolyPolygon(hdc, pts.data(), counts.data(), int(polys));
      }
      break;
    case META_TEXTOUT:
      if (need(1)) {
        size_t count = a.U(0), words = (count + 1) / 2;
        // The text comes before the position: 3 characters fill words 1 and 2, leaving y in word 3
        // and x in word 4.
        if (1 + words + 2 > a.n) break;
        TextOut(hdc, a.S(2 + words), a.S(1 + words), reinterpret_cast<const char*>(a.At(1)), int(count));
      }
      break;
    case META_EXTTEXTOUT: PlayText(hdc, a); break;
    case META_FILLREGION:
    case META_FRAMEREGION:
    case META_PAINTREGION:
    case META_INVERTREGION: {
      if (!need(1)) break;
      HGDIOBJ rgn = pl.Slot(a.U(0));
      if (!rgn || GetObjectType(rgn) != OBJ_REGION) break;
      if (fn == META_PAINTREGION) {
        PaintRgn(hdc, HRGN(rgn));
      } else if (fn == META_INVERTREGION) {
        InvertRgn(hdc, HRGN(rgn));
      } else {
        HGDIOBJ br = need(2) ? pl.Slot(a.U(1)) : 0;
        // Filling and framing need a brush in the second slot; the other two functions use the
        // region alone.
        if (!br || GetObjectType(br) != OBJ_BRUSH) break;
        if (fn == META_FILLREGION) FillRgn(hdc, HRGN(rgn), HBRUSH(br));
        else if (need(4)) FrameRgn(hdc, HRGN(rgn), HBRUSH(br), a.S(3), a.S(2));
      }
      break;
    }

    // ---- Blits
    case META_PATBLT: if (need(6)) PatBlt(hdc, a.S(5), a.S(4), a.S(3), a.S(2), a.D(0)); break;
    case META_BITBLT:
    case META_DIBBITBLT:
      // Nine words is one too few for a bitmap after the eight fixed ones, so the length alone
      // tells the two forms apart. The reserved word moves height, width, y and x up by one.
      if (a.n == 9) {  // no source: a pattern blit (with a reserved word)
        if (!RopUsesSource(a.D(0))) PatBlt(hdc, a.S(8), a.S(7), a.S(6), a.S(5), a.D(0));
      } else if (need(8)) {
        int ys = a.S(2), xs = a.S(3), h = a.S(4), w = a.S(5), y = a.S(6), x = a.S(7);
        if (fn == META_DIBBITBLT) BlitDib(hdc, a, 8, x, y, w, h, xs, ys, w, h, a.D(0));
        else BlitBitmap(hdc, Bitmap16(a.At(8), a.BytesFrom(8)), x, y, w, h, xs, ys, w, h, a.D(0));
      }
      break;
    case META_STRETCHBLT:
    case META_DIBSTRETCHBLT:
      // The same test for the stretching form, which has ten fixed words and becomes eleven with
      // the reserved one.
      if (a.n == 11) {
        if (!RopUsesSource(a.D(0))) PatBlt(hdc, a.S(10), a.S(9), a.S(8), a.S(7), a.D(0));
      } else if (need(10)) {
        int hs = a.S(2), ws = a.S(3), ys = a.S(4), xs = a.S(5), h = a.S(6), w = a.S(7), y = a.S(8), x = a.S(9);
        if (fn == META_DIBSTRETCHBLT) BlitDib(hdc, a, 10, x, y, w, h, xs, ys, ws, hs, a.D(0));
        else BlitBitmap(hdc, Bitmap16(a.At(10), a.BytesFrom(10)), x, y, w, h, xs, ys, ws, hs, a.D(0));
      }
      break;
    case META_STRETCHDIB:
      if (need(11)) {
        UINT usage = a.U(2);
        size_t header = 0;
        if (usage > DIB_PAL_COLORS || !DibBytes(a.At(11), a.BytesFrom(11), usage, -1, &header)) break;
        // Here the source y is passed on as recorded, without the flip BlitDib makes.
        StretchDIBits(hdc, a.S(10), a.S(9), a.S(8), a.S(7), a.S(6), a.S(5), a.S(4), a.S(3), a.At(11) + header,
                      reinterpret_cast<const BITMAPINFO*>(a.At(11)), usage, a.D(0));
      }
      break;
    case META_SETDIBTODEV:
      if (need(9)) {
        UINT usage = a.U(0), scans = a.U(1);
        size_t header = 0;
        // Only the recorded number of scans has to be present, not the DIB's full height.
        if (usage > DIB_PAL_COLORS || !DibBytes(a.At(9), a.BytesFrom(9), usage, long(scans), &header)) break;
        SetDIBitsToDevice(hdc, a.S(8), a.S(7), a.S(6), a.S(5), a.S(4), a.S(3), a.U(2), scans, a.At(9) + header,
                          reinterpret_cast<const BITMAPINFO*>(a.At(9)), usage);
      }
      break;

    // Escapes, documents and the rest draw nothing here.
    default: break;
  }
}

bool Header(const uint8_t* bits, size_t size, METAHEADER* mh, size_t* first) {
  if (size < sizeof(METAHEADER)) return false;
  std::memcpy(mh, bits, sizeof *mh);
  // mtHeaderSize is in words. A header longer than METAHEADER is accepted, and the records start
  // after it.
  size_t header = size_t(mh->mtHeaderSize) * 2;
  if (header < sizeof(METAHEADER) || header > size) return false;
  *first = header;
  return true;
}

// Walks the records the data holds, calling f(record, bytes) for each until the end record, a
// record that does not fit, or f answering false.
template <typename F>
void Walk(const uint8_t* bits, size_t size, size_t at, F&& f) {
  while (at + 6 <= size) {
    DWORD words;
    std::memcpy(&words, bits + at, 4);
    WORD fn = WORD(bits[at + 4] | (bits[at + 5] << 8));
    // Dividing the remaining bytes avoids overflow from a huge size, and the minimum of 3 makes
    // each step move forward. The limit is the real data length, not mtSize.
    if (words < 3 || words > (size - at) / 2) break;
    if (fn == 0) break;
    if (!f(bits + at, size_t(words) * 2)) break;
    at += size_t(words) * 2;
  }
}

void PlayOne(Player& pl, const uint8_t* rec, size_t bytes) {
  WORD fn = WORD(rec[4] | (rec[5] << 8));
  // bytes must be at least 6, which both callers ensure by refusing sizes under 3 words.
  Params a{rec + 6, (bytes - 6) / 2};
  Play(pl, fn, a);
}

// Deletes an object playback made; one still selected in the DC is first replaced there by the
// stock object of its kind.
void Release(HDC hdc, HGDIOBJ h) {
  // Nothing more to do if the deletion works or the handle is no longer an object. Otherwise it is
  // taken to be selected: it is replaced below and the deletion tried again.
  if (!h || DeleteObject(h) || !IsGDIObject(h)) return;
  DC* dc = GetDC_(hdc);
  if (!dc) return;
  if (dc->s.pen == h) SelectObject(hdc, GetStockObject(BLACK_PEN));
  if (dc->s.brush == h) SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  if (dc->s.font == h) SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  if (dc->s.palette == h) SelectPalette(hdc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(h);
}

void Finish(HDC hdc, std::vector<HGDIOBJ>& table, std::vector<HGDIOBJ>& undeleted) {
  for (HGDIOBJ h : table) Release(hdc, h);
  for (HGDIOBJ h : undeleted) Release(hdc, h);
}

}  // namespace

}  // namespace plx::gdi

using namespace plx::gdi;

PLXAPI BOOL PlayMetaFile(HDC hdc, HMETAFILE hmf) {
  MetaFileObj* m = Get<MetaFileObj>(hmf, OBJ_METAFILE);
  DC* dc = GetDC_(hdc);
  if (!m || !dc) return FALSE;
  METAHEADER mh;
  size_t first;
  // The bits stay with the metafile object; a copy keeps them valid should playback delete it.
  std::vector<uint8_t> bits = m->bits;
  if (!Header(bits.data(), bits.size(), &mh, &first)) return FALSE;
  // Sized from the header; an object created when all slots are taken is deleted by Put.
  std::vector<HGDIOBJ> table(mh.mtNoObjects, 0), undeleted;
  int level = SaveDC(hdc);
  dc = GetDC_(hdc);
  // The depth is read after SaveDC, so it includes the state just saved and no record can restore
  // to it.
  Player pl{hdc, table.data(), table.size(), dc ? dc->saved.size() : 0, &undeleted};
  Walk(bits.data(), bits.size(), first, [&](const uint8_t* rec, size_t n) {
    PlayOne(pl, rec, n);
    // Ends the walk if the DC disappears during a record.
    return GetDC_(hdc) != nullptr;
  });
  // Restoring comes before Finish: it brings back the caller's objects and drops states the
  // records left saved, so the metafile's own objects can be deleted.
  if (level) RestoreDC(hdc, level);
  Finish(hdc, table, undeleted);
  // Reached even if the walk ended early at a record that did not fit; FALSE means only a bad
  // handle or header.
  return TRUE;
}

PLXAPI void PlayMetaFileRecord(HDC hdc, HANDLETABLE* table, const METARECORD* record, UINT count) {
  if (!record || !GetDC_(hdc) || record->rdSize < 3) return;
  if (record->rdSize > (DWORD(1) << 30)) return;
  // With no table there are 0 slots, so new objects are dropped and lookups give 0. A base depth
  // of 0 lets the record restore any saved state.
  Player pl{hdc, table ? table->objectHandle : nullptr, table ? count : 0, 0, nullptr};
  // The length comes from the record itself, so the caller must supply rdSize words of readable
  // memory.
  PlayOne(pl, reinterpret_cast<const uint8_t*>(record), size_t(record->rdSize) * 2);
}

PLXAPI BOOL EnumMetaFile(HDC hdc, HMETAFILE hmf, MFENUMPROC proc, LPARAM data) {
  MetaFileObj* m = Get<MetaFileObj>(hmf, OBJ_METAFILE);
  if (!m || !proc) return FALSE;
  METAHEADER mh;
  size_t first;
  std::vector<uint8_t> bits = m->bits;
  if (!Header(bits.data(), bits.size(), &mh, &first)) return FALSE;
  // The extra entry gives the callback a real table pointer even when the header counts no
  // objects.
  std::vector<HGDIOBJ> table(size_t(mh.mtNoObjects) + 1, 0), undeleted;
  bool all = true;
  Walk(bits.data(), bits.size(), first, [&](const uint8_t* rec, size_t n) {
    // The callback may write into the record: it gets a copy.
    std::vector<uint8_t> copy(rec, rec + n);
    // The smallest record is 6 bytes, less than the structure the callback is given, so the copy
    // is filled up with zeros.
    copy.resize(std::max<size_t>(n, sizeof(METARECORD)), 0);
    if (!proc(hdc, reinterpret_cast<HANDLETABLE*>(table.data()), reinterpret_cast<METARECORD*>(copy.data()),
              int(mh.mtNoObjects), data)) {
      all = false;
      return false;
    }
    return true;
  });
  // Deletes whatever the callback left in the table, also when it stopped the walk early.
  Finish(hdc, table, undeleted);
  return all;
}
