// Metafile recording: metafile DCs, the records each drawing call makes, and metafile handles
// (bits in and out, files, copies).
#include "gdi/metafile.h"

#include <algorithm>
#include <cstring>

namespace plx::gdi {

namespace {

// Heap-allocated and never freed, so a recorder destroyed while the program exits can still take
// itself off the list. MetaPaletteChange and MetaForget walk the list to reach every live
// recorder.
std::vector<MetaRecorder*>& Recorders() {
  static auto* v = new std::vector<MetaRecorder*>();
  return *v;
}

// Keeps the low 16 bits and checks no range: -1 becomes 0xFFFF and 70000 becomes 4464.
WORD W(int v) { return WORD(uint16_t(int16_t(v))); }

// Bytes as words, padded with a zero byte to an even length.
void PushBytes(std::vector<uint16_t>& v, const void* data, size_t n) {
  const auto* b = static_cast<const uint8_t*>(data);
  // Low byte first: the bytes 1, 2, 3 become the words 0x0201 and 0x0003.
  for (size_t i = 0; i < n; i += 2) v.push_back(WORD(b[i] | (i + 1 < n ? b[i + 1] << 8 : 0)));
}

// A packed DIB of pixels (0x00RRGGBB, top-down rows): 24 bits, or 1 bit with a two-colour table.
std::vector<uint8_t> MakeDib(int w, int h, const std::vector<uint32_t>& px, bool mono, uint32_t c0, uint32_t c1) {
  BITMAPINFOHEADER bh{};
  bh.biSize = sizeof bh;
  bh.biWidth = w;
  bh.biHeight = h;
  bh.biPlanes = 1;
  bh.biBitCount = WORD(mono ? 1 : 24);
  // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, so (240 + 31) / 32 = 8 units,
  // 32 bytes. At 1 bit the same row takes 4 bytes.
  size_t stride = ((size_t(w) * bh.biBitCount + 31) / 32) * 4;
  bh.biSizeImage = DWORD(stride * h);
  std::vector<uint8_t> out(sizeof bh + (mono ? 8 : 0) + stride * h, 0);
  std::memcpy(out.data(), &bh, sizeof bh);
  size_t at = sizeof bh;
  if (mono) {
    for (uint32_t c : {c0, c1}) {
      // Table entries go out as blue, green, red, zero, so c0 and c1 must be 0x00RRGGBB like the
      // pixels.
      out[at++] = BYTE(c), out[at++] = BYTE(c >> 8), out[at++] = BYTE(c >> 16), out[at++] = 0;
    }
  }
  for (int y = 0; y < h; ++y) {
    uint8_t* row = out.data() + at + size_t(h - 1 - y) * stride;  // bottom-up
    for (int x = 0; x < w; ++x) {
      uint32_t p = px[size_t(y) * w + x];
      if (mono) {
        // Any colour but black sets the bit and so picks c1. Pixel 10 is bit 0x20 of byte 1. The
        // buffer starts zeroed, so black needs no write.
        if (p & 0xFFFFFF) row[x >> 3] |= BYTE(0x80 >> (x & 7));
      } else {
        row[x * 3] = BYTE(p), row[x * 3 + 1] = BYTE(p >> 8), row[x * 3 + 2] = BYTE(p >> 16);
      }
    }
  }
  return out;
}

// A region object as a metafile stores it: a header, then bands of x pairs.
std::vector<uint16_t> RegionParams(const Region& r) {
  std::vector<uint16_t> scans;
  int maxScan = 0;
  for (const Band& b : r.Bands()) {
    int count = int(b.spans.size()) * 2;
    // count is a number of x values, two per span, while maxScan keeps the number of spans in the
    // fullest band.
    maxScan = std::max(maxScan, count / 2);
    scans.push_back(W(count));
    scans.push_back(W(b.y1));
    scans.push_back(W(b.y2));
    for (const Span& s : b.spans) {
      scans.push_back(W(s.x1));
      scans.push_back(W(s.x2));
    }
    // Each band ends with its count repeated and so takes count + 4 words, the same step
    // RegionFrom makes when it reads them.
    scans.push_back(W(count));
  }
  RECT box = r.Empty() ? RECT{0, 0, 0, 0} : r.Box();
  std::vector<uint16_t> p;
  p.push_back(0);  // nextInChain
  p.push_back(6);  // object type
  Push32(p, 0);    // object count
  // The size is in bytes and includes the 11 header words: one band with one span adds 6 words,
  // giving (11 + 6) * 2 = 34.
  p.push_back(W(int((11 + scans.size()) * 2)));
  p.push_back(W(int(r.Bands().size())));
  p.push_back(W(maxScan));
  for (int v : {box.left, box.top, box.right, box.bottom}) p.push_back(W(v));
  p.insert(p.end(), scans.begin(), scans.end());
  return p;
}

// The creation record of an object; false when it has none.
bool CreationRecord(GdiObject* o, WORD* fn, std::vector<uint16_t>* p) {
  switch (o->type) {
    case OBJ_PEN: {
      const LOGPEN& lp = static_cast<Pen*>(o)->lp;
      *fn = META_CREATEPENINDIRECT;
      *p = {lp.lopnStyle, W(lp.lopnWidth.x), W(lp.lopnWidth.y)};
      Push32(*p, lp.lopnColor);
      return true;
    }
    case OBJ_BRUSH: {
      auto* b = static_cast<Brush*>(o);
      // A brush that still has its packed DIB is recorded from those bytes, with the colour usage
      // from the low word of lbColor. Otherwise the next branch builds a DIB from the brush's
      // pixels.
      if (b->lb.lbStyle == BS_DIBPATTERN && !b->packedDib.empty()) {
        *fn = META_DIBCREATEPATTERNBRUSH;
        *p = {BS_DIBPATTERN, WORD(b->lb.lbColor & 0xFFFF)};
        PushBytes(*p, b->packedDib.data(), b->packedDib.size());
        return true;
      }
      if (b->lb.lbStyle == BS_PATTERN || b->lb.lbStyle == BS_DIBPATTERN) {
        // The pattern's pixels; a monochrome one as 1 bit, its colours chosen when drawn.
        *fn = META_DIBCREATEPATTERNBRUSH;
        *p = {WORD(b->patMono ? BS_PATTERN : BS_DIBPATTERN), DIB_RGB_COLORS};
        std::vector<uint8_t> dib = MakeDib(b->patW, b->patH, b->pattern, b->patMono, 0x000000, 0xFFFFFF);
        PushBytes(*p, dib.data(), dib.size());
        return true;
      }
      *fn = META_CREATEBRUSHINDIRECT;
      *p = {b->lb.lbStyle};
      Push32(*p, b->lb.lbColor);
      p->push_back(W(b->lb.lbHatch));
      return true;
    }
    case OBJ_FONT: {
      *fn = META_CREATEFONTINDIRECT;
      p->clear();
      // The LOGFONT goes in exactly as it lies in memory, and playback copies the bytes straight
      // back into one.
      PushBytes(*p, &static_cast<Font*>(o)->lf, sizeof(LOGFONT));
      return true;
    }
    case OBJ_PAL: {
      const auto& e = static_cast<Palette*>(o)->entries;
      *fn = META_CREATEPALETTE;
      *p = {0x0300, W(int(e.size()))};
      // With the version and count words before them, the entries form a LOGPALETTE, which is how
      // playback hands them to CreatePalette.
      PushBytes(*p, e.data(), e.size() * sizeof(PALETTEENTRY));
      return true;
    }
    case OBJ_REGION:
      *fn = META_CREATEREGION;
      *p = RegionParams(static_cast<RegionObj*>(o)->rgn);
      return true;
    default: return false;
  }
}

// Null for a null DC or one without a recorder. The hooks below return quietly on null, so calling
// one for an ordinary DC records nothing.
MetaRecorder* Rec(DC* dc) { return dc ? dc->meta.get() : nullptr; }

}  // namespace

// The list holds the recorder's address, so the object has to stay where it was built until its
// destructor removes it.
MetaRecorder::MetaRecorder() { Recorders().push_back(this); }
MetaRecorder::~MetaRecorder() {
  auto& v = Recorders();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void MetaRecorder::Add(WORD fn, const std::vector<uint16_t>& params) {
  // Sizes count words and include the record's own head: two words of size and one of function. A
  // record with one parameter is 4 words long.
  DWORD size = DWORD(3 + params.size());
  Push32(words, size);
  words.push_back(fn);
  words.insert(words.end(), params.begin(), params.end());
  // The longest record, in words, goes into the header's mtMaxRecord when the metafile is closed.
  maxRecord = std::max(maxRecord, size);
}

// h must not be 0: free slots hold 0, so the search would return one of them.
int MetaRecorder::Find(HGDIOBJ h) const {
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i] == h) return int(i);
  return -1;
}

int MetaRecorder::Use(HGDIOBJ h) {
  GdiObject* o = G().table.Get(h);
  if (!o) return -1;
  // A region skips the lookup and always gets a fresh creation record. Other objects are created
  // once and then found by handle.
  if (o->type != OBJ_REGION) {
    int at = Find(h);
    if (at >= 0) return at;
  }
  WORD fn;
  std::vector<uint16_t> p;
  if (!CreationRecord(o, &fn, &p)) return -1;
  // The creation is recorded before the slot is chosen. Playback fills its table in record order
  // by the same lowest-free rule, so both sides arrive at the same number.
  Add(fn, p);
  // With slots A, 0, C a new object takes slot 1 and the table stays at 3. With no zero left, the
  // table grows by one.
  size_t slot = std::find(slots.begin(), slots.end(), HGDIOBJ(0)) - slots.begin();
  if (slot == slots.size()) slots.push_back(0);
  // A region's slot is freed right after its use; mark it with a value no handle has.
  slots[slot] = o->type == OBJ_REGION ? HGDIOBJ(0xFFFF) : h;
  // A high-water mark that never drops when slots are freed; playback sizes its table from it
  // through mtNoObjects.
  maxObjects = std::max(maxObjects, slots.size());
  return int(slot);
}

void MetaRecorder::Free(int slot) {
  // An index outside the table is ignored, so a -1 from Find or Use does no harm here.
  if (slot < 0 || size_t(slot) >= slots.size()) return;
  Add(META_DELETEOBJECT, {WORD(slot)});
  slots[size_t(slot)] = 0;
}

void MetaRec(DC* dc, WORD fn, std::initializer_list<int> params) {
  std::vector<uint16_t> p;
  for (int v : params) p.push_back(W(v));
  MetaRecWords(dc, fn, p);
}

void MetaRecWords(DC* dc, WORD fn, const std::vector<uint16_t>& params) {
  // Common exit for the hooks that build their parameters without needing the recorder; the words
  // are dropped when the DC has none.
  if (MetaRecorder* r = Rec(dc)) r->Add(fn, params);
}

void MetaSelect(DC* dc, HGDIOBJ obj) {
  MetaRecorder* r = Rec(dc);
  if (!r) return;
  // Use may add a creation record first, so the first selection of an object writes two records
  // and a later one only the selection.
  int slot = r->Use(obj);
  if (slot >= 0) r->Add(META_SELECTOBJECT, {WORD(slot)});
}

void MetaSelectPalette(DC* dc, HPALETTE pal) {
  MetaRecorder* r = Rec(dc);
  if (!r) return;
  int slot = r->Use(pal);
  if (slot >= 0) r->Add(META_SELECTPALETTE, {WORD(slot)});
}

void MetaPaletteChange(HPALETTE pal, WORD fn, UINT start, UINT count, const PALETTEENTRY* entries) {
  for (MetaRecorder* r : Recorders()) {
    DC* dc = GetDC_(r->hdc);
    // Matching is by the palette now selected in the recording DC, not by the slot table: a
    // palette that was recorded but is no longer selected gets no change record.
    if (!dc || dc->s.palette != pal) continue;
    // A resize carries only the new count. It must be handled before PushBytes, because its
    // entries pointer is null.
    if (fn == META_RESIZEPALETTE) {
      r->Add(fn, {W(int(count))});
      continue;
    }
    std::vector<uint16_t> p{W(int(start)), W(int(count))};
    PushBytes(p, entries, size_t(count) * sizeof(PALETTEENTRY));
    r->Add(fn, p);
  }
}

void MetaForget(HGDIOBJ obj) {
  for (MetaRecorder* r : Recorders()) {
    int slot = r->Find(obj);
    // Freeing the slot also drops the handle from the table. If it stayed, a later object given
    // the same handle value would be taken for this one and selected without a creation record.
    if (slot >= 0) r->Free(slot);
  }
}

void MetaPoly(DC* dc, WORD fn, const POINT* pts, int n) {
  // Layout is the count, then x and y for each point, so n points take 1 + 2n words.
  std::vector<uint16_t> p{W(n)};
  for (int i = 0; i < n; ++i) {
    p.push_back(W(pts[i].x));
    p.push_back(W(pts[i].y));
  }
  MetaRecWords(dc, fn, p);
}

void MetaPolyPolygon(DC* dc, const POINT* pts, const int* counts, int polys) {
  std::vector<uint16_t> p{W(polys)};
  size_t total = 0;
  for (int i = 0; i < polys; ++i) {
    // All the counts come first, then all the points in one run: polygons of 3 and 4 points make 1
    // + 2 + 14 = 17 words.
    p.push_back(W(counts[i]));
    total += size_t(std::max(0, counts[i]));
  }
  for (size_t i = 0; i < total; ++i) {
    p.push_back(W(pts[i].x));
    p.push_back(W(pts[i].y));
  }
  MetaRecWords(dc, META_POLYPOLYGON, p);
}

void MetaText(DC* dc, int x, int y, UINT options, const RECT* rect, const char* text, int count, const int* dx) {
  // Parameters start with y, then x, the byte count and the options. The rectangle, when recorded,
  // sits between these four words and the text.
  std::vector<uint16_t> p{W(y), W(x), W(count), WORD(options)};
  if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED)))
    for (int v : {rect->left, rect->top, rect->right, rect->bottom}) p.push_back(W(v));
  // The text is padded to whole words, so 5 characters take 3 words and the spacing array starts
  // right after them.
  PushBytes(p, text, size_t(count));
  if (dx)
    for (int i = 0; i < count; ++i) p.push_back(W(dx[i]));
  MetaRecWords(dc, META_EXTTEXTOUT, p);
}

// A blit with the brush selected for it and the DC's own brush put back.
static void PatBltWith(DC* dc, HBRUSH brush, const std::vector<RECT>& rects, DWORD rop) {
  MetaRecorder* r = Rec(dc);
  if (!r) return;
  // No selection is recorded for a null brush or for the one the DC already has; the blits then
  // use whatever brush is selected at playback.
  bool other = brush && brush != dc->s.brush;
  if (other) MetaSelect(dc, brush);
  for (const RECT& x : rects) {
    std::vector<uint16_t> p;
    Push32(p, rop);
    // Stored as height, width, top, left: the rectangle 10, 20, 110, 70 gives 50, 100, 20, 10.
    for (int v : {x.bottom - x.top, x.right - x.left, x.top, x.left}) p.push_back(W(v));
    r->Add(META_PATBLT, p);
  }
  // MetaSelect only writes records and leaves the DC's state alone, so s.brush still names the
  // DC's own brush at this point.
  if (other) MetaSelect(dc, dc->s.brush);
}

void MetaFillRect(DC* dc, const RECT& r, HBRUSH brush) { PatBltWith(dc, brush, {r}, PATCOPY); }

void MetaFrameRect(DC* dc, const RECT& r, HBRUSH brush) {
  // Four strips one unit thick. The side strips leave out the first and last rows, so no corner is
  // painted twice: for 0, 0, 10, 5 the top is row 0, the bottom row 4 and the sides rows 1 to 3.
  PatBltWith(dc, brush,
             {RECT{r.left, r.top, r.right, r.top + 1}, RECT{r.left, r.bottom - 1, r.right, r.bottom},
              RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}},
             PATCOPY);
}

void MetaRegion(DC* dc, WORD fn, HRGN rgn, HBRUSH brush, int w, int h) {
  MetaRecorder* r = Rec(dc);
  if (!r) return;
  // The region's creation comes before the record that uses it, and its deletion follows at the
  // end, so a region holds a slot only for the length of one call.
  int rs = r->Use(rgn);
  if (rs < 0) return;
  std::vector<uint16_t> p{WORD(rs)};
  int bs = -1;
  if (fn == META_FILLREGION || fn == META_FRAMEREGION) {
    bs = r->Use(brush);
    if (bs < 0) {
      // The region's creation is already in the stream, so its deletion has to be recorded too, or
      // the slot would stay taken here and in playback.
      r->Free(rs);
      return;
    }
    p.push_back(WORD(bs));
    if (fn == META_FRAMEREGION) {
      // Height goes before width, the reverse of the argument order.
      p.push_back(W(h));
      p.push_back(W(w));
    }
  }
  r->Add(fn, p);
  r->Free(rs);
}

void MetaSelectClip(DC* dc, HRGN rgn) {
  MetaRecorder* r = Rec(dc);
  if (!r) return;
  if (!rgn) {
    r->Add(META_SELECTCLIPREGION, {0xFFFF});  // no clip region
    return;
  }
  int rs = r->Use(rgn);
  if (rs < 0) return;
  r->Add(META_SELECTCLIPREGION, {WORD(rs)});
  // Deleting right after selecting works because SelectClipRgn uses a copy of the region.
  r->Free(rs);
}

void MetaBlt(DC* dst, int x, int y, int w, int h, DC* src, int xs, int ys, int ws, int hs, DWORD rop) {
  MetaRecorder* r = Rec(dst);
  if (!r) return;
  // Without a source this becomes a plain pattern blit and no pixels are read.
  if (!RopUsesSource(rop) || !src) {
    std::vector<uint16_t> p;
    Push32(p, rop);
    for (int v : {h, w, y, x}) p.push_back(W(v));
    r->Add(META_PATBLT, p);
    return;
  }
  // The source rectangle in its device pixels, read as it is now.
  RECT sr = LpRectToDp(src, RECT{xs, ys, xs + ws, ys + hs});
  OffsetRect(&sr, src->originX, src->originY);
  int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
  // An empty source rectangle, or one above 2^24 pixels (4096 by 4096 just fits), records nothing.
  // The product is taken in 64 bits so it cannot overflow before the test.
  if (sw <= 0 || sh <= 0 || int64_t(sw) * sh > (int64_t(1) << 24)) return;
  // Pixels start white, and any that ReadPixel does not write stay so.
  std::vector<uint32_t> px(size_t(sw) * sh, 0xFFFFFF);
  for (int j = 0; j < sh; ++j)
    for (int i = 0; i < sw; ++i) ReadPixel(src, sr.left + i, sr.top + j, &px[size_t(j) * sw + i]);
  // A monochrome source takes the destination's text (0) and background (1) colours.
  bool mono = src->TargetBits() == 1;
  std::vector<uint8_t> dib =
      MakeDib(sw, sh, px, mono, PixelOf(dst->s.textColor), PixelOf(dst->s.bkColor));
  std::vector<uint16_t> p;
  Push32(p, rop);
  // The source origin is 0, 0 because the DIB holds just the source rectangle. With the two rop
  // words this makes 10 words, and playback looks for the DIB at word 10.
  for (int v : {sh, sw, 0, 0, h, w, y, x}) p.push_back(W(v));
  PushBytes(p, dib.data(), dib.size());
  r->Add(META_DIBSTRETCHBLT, p);
}

// Validates the header first, then works out header size and data size, and compares their sum
// with avail last. Recording uses it to measure the caller's DIB, playback to check one found in a
// record.
size_t DibBytes(const uint8_t* p, size_t avail, UINT usage, long scans, size_t* headerSize, int* height) {
  if (avail < 4) return 0;
  DWORD size;
  // Copied out rather than read through a pointer, since p may have no particular alignment.
  std::memcpy(&size, p, 4);
  int w, h, bits, colors = 0;
  DWORD compression = BI_RGB, sizeImage = 0;
  bool core = size == sizeof(BITMAPCOREHEADER);
  if (core) {
    if (avail < size) return 0;
    BITMAPCOREHEADER c;
    std::memcpy(&c, p, sizeof c);
    w = c.bcWidth, h = c.bcHeight, bits = c.bcBitCount;
    if (bits <= 8) colors = 1 << bits;
  } else if (size >= sizeof(BITMAPINFOHEADER) && size <= 4096) {
    if (avail < size) return 0;
    BITMAPINFOHEADER bh;
    std::memcpy(&bh, p, sizeof bh);
    w = bh.biWidth;
    // INT32_MIN has no positive counterpart, so it becomes 0 and is refused below. Other negative
    // heights mean top-down rows and count by their size.
    h = bh.biHeight == INT32_MIN ? 0 : (bh.biHeight < 0 ? -bh.biHeight : bh.biHeight);
    const int64_t depth = int64_t(bh.biBitCount) * std::max<int>(1, bh.biPlanes);  // both from the data
    // Planes times bits is treated as one depth: 4 planes of 1 bit count as 4. Anything above 32
    // becomes 0, which the depth test refuses.
    bits = depth > 32 ? 0 : int(depth);
    compression = bh.biCompression;
    sizeImage = bh.biSizeImage;
    const DWORD used = bh.biClrUsed;
    // A colour count from the header is capped at what the depth can index, so 1000 colours at 8
    // bits are read as 256; zero means the full table.
    if (bits <= 8) colors = used ? int(std::min<DWORD>(used, 1u << bits)) : 1 << bits;
  } else {
    return 0;
  }
  if (w <= 0 || h <= 0 || w > 32767 || h > 32767 || int64_t(w) * h > (int64_t(1) << 24)) return 0;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  // Only uncompressed and run-length data pass, each run-length form with its own depth.
  if (compression > BI_RLE4 || (compression == BI_RLE8 && bits != 8) || (compression == BI_RLE4 && bits != 4))
    return 0;
  // Palette indexes take 2 bytes an entry, the core header's colours 3 and the others 4: a 40-byte
  // header with 256 colours comes to 40 + 1024 = 1064.
  size_t entry = usage == DIB_PAL_COLORS ? 2 : (core ? 3 : 4);
  size_t header = size + size_t(colors) * entry;
  size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
  size_t rows = scans < 0 ? size_t(h) : std::min<size_t>(size_t(scans), size_t(h));
  // Run-length data has no fixed row size, so the header's image size decides and the scans
  // argument has no effect on it.
  size_t data = compression == BI_RGB ? stride * rows : sizeImage;
  if (compression != BI_RGB && !sizeImage) return 0;
  // Subtracting instead of adding keeps the test free of overflow.
  if (header > avail || data > avail - header) return 0;
  if (headerSize) *headerSize = header;
  if (height) *height = h;
  return header + data;
}

void MetaStretchDib(DC* dc, int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* bits,
                    const BITMAPINFO* info, UINT usage, DWORD rop) {
  MetaRecorder* r = Rec(dc);
  if (!r || !info || !bits) return;
  size_t header = 0;
  // The length of the caller's memory is not known here, so the limit is set too high to matter
  // and the header alone decides the size.
  size_t total = DibBytes(reinterpret_cast<const uint8_t*>(info), SIZE_MAX / 2, usage, -1, &header);
  if (!total) return;
  std::vector<uint16_t> p;
  Push32(p, rop);
  for (int v : {int(usage), hs, ws, ys, xs, h, w, y, x}) p.push_back(W(v));
  std::vector<uint8_t> dib(total);
  // Header and bits may lie apart in the caller's memory; the record wants them joined as a packed
  // DIB, which starts at word 11.
  std::memcpy(dib.data(), info, header);
  std::memcpy(dib.data() + header, bits, total - header);
  PushBytes(p, dib.data(), dib.size());
  r->Add(META_STRETCHDIB, p);
}

void MetaSetDibToDev(DC* dc, int x, int y, int w, int h, int xs, int ys, UINT start, UINT scans, const void* bits,
                     const BITMAPINFO* info, UINT usage) {
  MetaRecorder* r = Rec(dc);
  if (!r || !info || !bits) return;
  size_t header = 0;
  // Only the rows being passed are measured and copied, although the header still gives the full
  // height.
  size_t total = DibBytes(reinterpret_cast<const uint8_t*>(info), SIZE_MAX / 2, usage, long(scans), &header);
  if (!total) return;
  std::vector<uint16_t> p;
  for (int v : {int(usage), int(scans), int(start), ys, xs, h, w, y, x}) p.push_back(W(v));
  std::vector<uint8_t> dib(total);
  std::memcpy(dib.data(), info, header);
  std::memcpy(dib.data() + header, bits, total - header);
  PushBytes(p, dib.data(), dib.size());
  r->Add(META_SETDIBTODEV, p);
}

static HMETAFILE NewMetaFile(std::vector<uint8_t> bits) {
  auto m = std::make_unique<MetaFileObj>();
  m->bits = std::move(bits);
  return AddObject(std::move(m));
}

static MetaFileObj* GetMeta(HMETAFILE h) { return Get<MetaFileObj>(h, OBJ_METAFILE); }

static bool WriteFile(const std::string& path, std::vector<uint8_t> bits) {
  // bits is a by-value copy, so the type word changes for the file only and the caller's bytes
  // keep theirs.
  if (bits.size() >= 2) bits[0] = 2, bits[1] = 0;  // mtType: on disk
  HFILE f = _lcreat(path.c_str(), 0);
  if (f == HFILE_ERROR) return false;
  bool ok = _lwrite(f, reinterpret_cast<LPCSTR>(bits.data()), UINT(bits.size())) == UINT(bits.size());
  _lclose(f);
  if (!ok) {
    OFSTRUCT of;
    // A short write leaves no partial file behind.
    OpenFile(path.c_str(), &of, OF_DELETE);
  }
  return ok;
}

}  // namespace plx::gdi

using namespace plx::gdi;

PLXAPI HDC CreateMetaFile(LPCSTR filename) {
  HDC h = NewDC(DcKind::Info);
  if (DC* dc = GetDC_(h)) {
    dc->meta = std::make_shared<MetaRecorder>();
    // MetaPaletteChange finds the DC, and with it the selected palette, through this handle.
    dc->meta->hdc = h;
    if (filename) dc->meta->path = filename;
  }
  return h;
}

PLXAPI HMETAFILE CloseMetaFile(HDC hdc) {
  DC* dc = GetDC_(hdc);
  if (!dc || !dc->meta) return 0;
  MetaRecorder& r = *dc->meta;
  // Added before the sizes are taken, so mtSize counts its 3 words; playback stops at function 0.
  r.Add(0, {});  // the end record
  METAHEADER mh{};
  mh.mtType = r.path.empty() ? 1 : 2;
  mh.mtHeaderSize = sizeof(METAHEADER) / 2;
  mh.mtVersion = 0x0300;
  mh.mtSize = DWORD(sizeof(METAHEADER) / 2 + r.words.size());
  mh.mtNoObjects = WORD(std::min<size_t>(r.maxObjects, 0xFFFF));
  mh.mtMaxRecord = r.maxRecord;
  std::vector<uint8_t> bits(sizeof mh + r.words.size() * 2);
  std::memcpy(bits.data(), &mh, sizeof mh);
  for (size_t i = 0; i < r.words.size(); ++i) {
    bits[sizeof mh + i * 2] = BYTE(r.words[i]);
    bits[sizeof mh + i * 2 + 1] = BYTE(r.words[i] >> 8);
  }
  std::string path = r.path;
  // r belongs to the DC, so the path is copied and the bits are built before this. The DC is gone
  // from here on, even when writing the file fails.
  DeleteDC(hdc);
  if (!path.empty()) {
    if (!WriteFile(path, bits)) return 0;
    // The file has type 2, while the handle returned holds the same records in memory as type 1.
    bits[0] = 1;
  }
  return NewMetaFile(std::move(bits));
}

PLXAPI BOOL DeleteMetaFile(HMETAFILE mf) {
  if (!GetMeta(mf)) return FALSE;
  G().table.Remove(mf);
  return TRUE;
}

PLXAPI HGLOBAL GetMetaFileBits(HMETAFILE mf) {
  MetaFileObj* m = GetMeta(mf);
  if (!m) return 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(m->bits.size()));
  void* p = h ? GlobalLock(h) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    return 0;
  }
  std::memcpy(p, m->bits.data(), m->bits.size());
  GlobalUnlock(h);
  // The metafile is given up only once the copy exists; on the failure paths above, mf stays
  // valid.
  G().table.Remove(mf);
  return h;
}

PLXAPI HMETAFILE SetMetaFileBits(HGLOBAL h) {
  DWORD size = GlobalSize(h);
  const void* p = size ? GlobalLock(h) : nullptr;
  if (!p) return 0;
  if (size < sizeof(METAHEADER)) {
    GlobalUnlock(h);
    return 0;
  }
  std::vector<uint8_t> bits(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
  GlobalUnlock(h);
  // On success the memory block is taken over and freed after copying. On failure it is left to
  // the caller.
  GlobalFree(h);
  return NewMetaFile(std::move(bits));
}

PLXAPI HMETAFILE SetMetaFileBitsBetter(HGLOBAL h) { return SetMetaFileBits(h); }

PLXAPI HMETAFILE CopyMetaFile(HMETAFILE mf, LPCSTR filename) {
  MetaFileObj* m = GetMeta(mf);
  if (!m) return 0;
  std::vector<uint8_t> bits = m->bits;
  // A null filename makes a copy in memory only. The source metafile stays valid either way.
  if (filename && !WriteFile(filename, bits)) return 0;
  return NewMetaFile(std::move(bits));
}

PLXAPI HMETAFILE GetMetaFile(LPCSTR filename) {
  if (!filename) return 0;
  HFILE f = _lopen(filename, OF_READ);
  if (f == HFILE_ERROR) return 0;
  std::vector<uint8_t> bits;
  char buf[16384];
  for (;;) {
    UINT n = _lread(f, buf, sizeof buf);
    if (n == 0 || n == UINT(HFILE_ERROR)) break;
    bits.insert(bits.end(), buf, buf + n);
    // Reading stops once more than 2^30 bytes are held.
    if (bits.size() > (size_t(1) << 30)) break;
  }
  _lclose(f);
  // A placeable metafile starts with a 22-byte header of its own.
  if (bits.size() >= 22 && bits[0] == 0xD7 && bits[1] == 0xCD && bits[2] == 0xC6 && bits[3] == 0x9A)
    bits.erase(bits.begin(), bits.begin() + 22);
  // Measured after the placeable header is gone, so what remains must still hold a full
  // METAHEADER.
  if (bits.size() < sizeof(METAHEADER)) return 0;
  return NewMetaFile(std::move(bits));
}

// A placeable metafile file image: the box is the window origin and extent the metafile sets,
// the units per inch those that give the box the size xExt by yExt hundredths of a millimetre.
PLXAPI HGLOBAL PlxPlaceableMetaFile(HMETAFILE mf, int xExt, int yExt) {
  MetaFileObj* m = GetMeta(mf);
  if (!m) return 0;
  const std::vector<uint8_t>& data = m->bits;
  const size_t size = data.size();
  int16_t org[2] = {0, 0}, ext[2] = {0, 0};
  bool haveOrg = false, haveExt = false;
  // A record needs 10 bytes to hold its head and two parameters. The walk ends as soon as both
  // origin and extent are known.
  for (size_t at = sizeof(METAHEADER); at + 10 <= size && !(haveOrg && haveExt);) {
    DWORD words;
    WORD fn;
    std::memcpy(&words, data.data() + at, 4);
    std::memcpy(&fn, data.data() + at + 4, 2);
    if (words < 3 || words > (size - at) / 2) break;
    // Only the first origin and the first extent count; later ones are passed over.
    int16_t* into = fn == META_SETWINDOWORG && !haveOrg ? org : fn == META_SETWINDOWEXT && !haveExt ? ext : nullptr;
    if (into && words >= 5) {
      std::memcpy(&into[1], data.data() + at + 6, 2);  // y, then x
      std::memcpy(&into[0], data.data() + at + 8, 2);
      (into == org ? haveOrg : haveExt) = true;
    }
    at += size_t(words) * 2;
  }
  const int ax = std::abs(int(ext[0])), ay = std::abs(int(ext[1]));
  const int x2 = org[0] + ext[0], y2 = org[1] + ext[1];
  WORD inch = 1440;
  // There are 2540 hundredths of a millimetre to the inch: an extent of 2000 shown at 5080 gives
  // 2000 * 2540 / 5080 = 1000 units. Width decides, and height is used only when the width cannot.
  if (xExt > 0 && ax) inch = WORD(std::clamp<int64_t>(int64_t(ax) * 2540 / xExt, 1, 65535));
  else if (yExt > 0 && ay) inch = WORD(std::clamp<int64_t>(int64_t(ay) * 2540 / yExt, 1, 65535));
  // Taking the smaller and larger corner keeps the box upright for negative extents: origin 0, 0
  // with extent 100, -50 gives left 0, top -50, right 100, bottom 0.
  WORD head[11] = {0xCDD7, 0x9AC6, 0, W(std::min<int>(org[0], x2)), W(std::min<int>(org[1], y2)),
                   W(std::max<int>(org[0], x2)), W(std::max<int>(org[1], y2)), inch, 0, 0, 0};
  // The last word is the exclusive-or of the ten before it, so it has to be computed after they
  // are all set.
  for (int i = 0; i < 10; ++i) head[10] ^= head[i];
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(sizeof head + size));
  auto* p = h ? static_cast<uint8_t*>(GlobalLock(h)) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    return 0;
  }
  std::memcpy(p, head, sizeof head);
  std::memcpy(p + sizeof head, data.data(), size);
  GlobalUnlock(h);
  return h;
}
