// Bitmap sections: device-independent scan lines of tile columns, in chunks of whole lines.
//
// A chunk holds its lines bottom line first, each padded to four bytes, as a device-independent
// bitmap of the chunk's width and line count stores them. Its entry counts its first line from
// the bottom of the image whatever order the lines arrive in; the chunker keeps the arrival
// numbers itself. A tile column is read in one pass: the reader is put back only at the start
// of a column, and a chunk inside a column is rebuilt by reading the column from its start.
#include <algorithm>
#include <cstring>

#include "routines.h"
#include "state.h"

namespace chunker {

namespace {

constexpr DWORD kInfoHeaderSize = 40;
constexpr WORD kMaxChunks = 0x7FFF;  // chunk numbers cross the exports as signed words

DWORD PaddedLine(DWORD width, WORD bpp) { return (width * bpp + 31) / 32 * 4; }

bool UsableDepth(WORD bpp) { return bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8 || bpp == 24; }

// Width of tile column c.
DWORD ColumnWidth(const BitmapState& b, DWORD c) {
  if (c + 1 == b.tilesAcross && b.width % b.tileWidth) return b.width % b.tileWidth;
  return b.tileWidth;
}

// The arrival numbers, width and stride of chunk k.
void ChunkGeometry(BitmapState& b, WORD k) {
  DWORD column = k / b.chunksPerColumn;
  DWORD j = k % b.chunksPerColumn;
  b.first = j * b.linesPerChunk;
  b.lines = std::min<DWORD>(b.linesPerChunk, b.height - b.first);
  DWORD width = ColumnWidth(b, column);
  b.stride = static_cast<WORD>(PaddedLine(width, b.bpp));
  b.lineBytes = static_cast<WORD>((width * b.bpp + 7) / 8);
}

void FreeInfo(CHSECTIONINFO& s) {
  if (s.geometry.bmp.info) GlobalFree(s.geometry.bmp.info);
  s.geometry.bmp.info = 0;
}

void BindPalette(ChState& st, bool on) {
  if (on) {
    st.Bind<SORTN_STARTPALETTE>(&_SOSTARTPALETTE);
    st.Bind<SORTN_PUTPALETTEENTRY>(&_SOPUTPALETTEENTRY);
    st.Bind<SORTN_ENDPALETTE>(&_SOENDPALETTE);
  } else {
    st.Unbind(SORTN_STARTPALETTE);
    st.Unbind(SORTN_PUTPALETTEENTRY);
    st.Unbind(SORTN_ENDPALETTE);
  }
}

// The information block: a device-independent bitmap header and the colour table.
void InitDisplayInfo(ChState& st) {
  CHSECTIONINFO& s = st.Section();
  BitmapState& b = st.Bitmap(st.sectionIndex);
  auto* p = static_cast<BYTE*>(GlobalLock(s.geometry.bmp.info));
  if (!p) Bail(UTBAIL_NOMEMORY);
  BITMAPINFOHEADER h{};
  h.biSize = kInfoHeaderSize;
  h.biPlanes = 1;
  h.biBitCount = b.bpp;
  h.biCompression = 0;
  DWORD colours = b.bpp < 24 ? 1u << b.bpp : 0;
  BYTE* table = p + kInfoHeaderSize;
  bool whiteZero = (b.flags & CHBF_WHITEZERO) != 0;
  if (colours && (b.flags & CHBF_BILEVEL)) {
    BYTE first = whiteZero ? 255 : 0;
    memset(table, first, 3);
    memset(table + 4, 255 - first, 3);
    h.biClrUsed = 2;
  } else if (colours && (b.flags & CHBF_GREY)) {
    DWORD step = 256 / colours + (256 / colours % 256) / colours;
    for (DWORD i = 0; i < colours; i++) {
      DWORD v = std::min<DWORD>(255, i * step);
      BYTE g = static_cast<BYTE>(whiteZero ? 255 - v : v);
      memset(table + 4 * i, g, 3);
    }
    h.biClrUsed = colours;
  }
  memcpy(p, &h, sizeof h);
  GlobalUnlock(s.geometry.bmp.info);
}

// Sets the section up from its header: the geometry, the information block, the palette
// routines. An unusable header ends the reading; an image without lines is an empty section.
void InitBitmapSection(ChState& st) {
  CHSECTIONINFO& s = st.Section();
  BitmapState& b = st.Bitmap(st.sectionIndex);
  b = BitmapState{};
  FreeInfo(s);
  memset(s.geometry.raw, 0, sizeof s.geometry.raw);
  s.tableCapacity = 0;
  const CHBITMAPHEADER& h = s.hdr.bitmap;
  BindPalette(st, false);
  if (h.width == 0 || h.height == 0) return;
  if (!UsableDepth(h.bitsPerPixel) || h.tileWidth == 0) Bail(UTBAIL_READERABORT);
  b.width = h.width;
  b.height = h.height;
  b.tileWidth = std::min(h.tileWidth, h.width);
  b.bpp = h.bitsPerPixel;
  b.flags = h.flags;
  DWORD tileHeight = h.tileHeight ? h.tileHeight : 1;
  DWORD padded = PaddedLine(b.tileWidth, b.bpp);
  // A chunk's size is a word in its entry.
  if (padded > 0xFFFF) Bail(UTBAIL_READERABORT);
  DWORD lines;
  if (static_cast<DWORD>(b.height) * padded <= CH_BITMAPCHUNKMAX) {
    lines = b.height;
  } else if (padded * tileHeight <= CH_BITMAPCHUNKMAX) {
    lines = CH_BITMAPCHUNKMAX / (padded * tileHeight) * tileHeight;
  } else {
    lines = std::max<DWORD>(1, CH_BITMAPCHUNKMAX / padded);
  }
  DWORD tiles = (b.width + b.tileWidth - 1u) / b.tileWidth;
  DWORD perColumn = (b.height + lines - 1) / lines;
  if (tiles * perColumn > kMaxChunks) Bail(UTBAIL_READERABORT);
  b.tilesAcross = static_cast<WORD>(tiles);
  b.chunksPerColumn = static_cast<WORD>(perColumn);
  b.linesPerChunk = static_cast<WORD>(lines);
  b.chunkSize = lines * padded;
  s.tableCapacity = static_cast<WORD>(tiles * perColumn);
  s.geometry.bmp.tilesAcross = b.tilesAcross;
  s.geometry.bmp.chunksPerColumn = b.chunksPerColumn;
  s.geometry.bmp.linesPerChunk = b.linesPerChunk;
  DWORD colours = b.bpp < 24 ? 1u << b.bpp : 0;
  s.geometry.bmp.info = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kInfoHeaderSize + 4 * colours);
  if (!s.geometry.bmp.info) Bail(UTBAIL_NOMEMORY);
  b.valid = true;
  InitDisplayInfo(st);
  BindPalette(st, colours != 0);
}

void FillTable(ChState& st) {
  CHSECTIONINFO& s = st.Section();
  BitmapState& b = st.Bitmap(st.sectionIndex);
  bool bottomUp = (b.flags & CHBF_BOTTOMUP) != 0;
  WORD k = 0;
  for (DWORD c = 0; c < b.tilesAcross; c++) {
    DWORD width = ColumnWidth(b, c);
    DWORD stride = PaddedLine(width, b.bpp);
    WORD runFirst = 0;
    for (DWORD j = 0; j < b.chunksPerColumn; j++, k++) {
      DWORD first = j * b.linesPerChunk;
      DWORD lines = std::min<DWORD>(b.linesPerChunk, b.height - first);
      CHCHUNKENTRY* e = st.Entry(st.sectionIndex, k);
      memset(e, 0, sizeof *e);
      e->u.bmp.tileX = static_cast<WORD>(c * b.tileWidth);
      e->u.bmp.firstLine = static_cast<WORD>(bottomUp ? first : b.height - first - lines);
      if (j == 0) runFirst = e->u.bmp.firstLine;
      e->u.bmp.runFirstLine = runFirst;
      e->u.bmp.tileWidth = b.tileWidth;
      e->u.bmp.linesPerChunk = b.linesPerChunk;
      e->u.bmp.chunkWidth = static_cast<WORD>(width);
      e->u.bmp.lines = static_cast<WORD>(lines);
      e->u.bmp.chunkBytes = static_cast<WORD>(stride * b.linesPerChunk);
      if (j > 0) e->flags2 |= CHCF_CONTINUED;
    }
  }
  (void)s;
}

void BindLines(ChState& st, bool skipping) {
  BitmapState& b = st.Bitmap(st.sectionIndex);
  if (skipping) {
    st.Bind<SORTN_PUTBREAK>(&_SOPUTCONTINUATIONBITMAPBREAK);
    st.Unbind(SORTN_PUTSCANLINEDATA);
  } else {
    st.Bind<SORTN_PUTBREAK>(&_SOPUTBREAK);
    if (b.bpp == 24 && (b.flags & CHBF_RGBORDER))
      st.Bind<SORTN_PUTSCANLINEDATA>(&_SOPUTREVERSEDRGBDATA);
    else
      st.Bind<SORTN_PUTSCANLINEDATA>(&_SOPUTSCANLINEDATA);
  }
}

void StartChunk(ChState& st) {
  BitmapState& b = st.Bitmap(st.sectionIndex);
  st.fill = 0;
  b.linePut = false;
  if (st.buffer) memset(st.buffer, 0, GlobalSize(st.bufferHandle));
  ChunkGeometry(b, st.chunk);
}

bool Keeping(const BitmapState& b) { return b.keep < b.wanted; }

void ReleaseKept(BitmapState& b) {
  if (b.keepBytes) GlobalUnlock(b.keepBuffer);
  b.keepBytes = nullptr;
  b.keepBuffer = 0;
}

// Starts filling passed chunk b.keep in a buffer of its own, put behind the chunk being rebuilt
// in the cache (the least recently used buffer makes room).
void StartKept(ChState& st) {
  BitmapState& b = st.Bitmap(st.sectionIndex);
  WORD section = static_cast<WORD>(st.sectionIndex);
  ForgetChunk(st, b.keep, section);
  HGLOBAL h = 0;
  if (st.cache.size() >= CH_CACHESIZE) {
    CacheEntry last = st.cache.back();
    st.cache.pop_back();
    if (last.size == b.chunkSize) h = last.buffer;
    else GlobalFree(last.buffer);
  }
  if (!h) h = st.NewBuffer(b.chunkSize);
  if (!h) Bail(UTBAIL_NOMEMORY);
  st.cache.insert(st.cache.begin() + std::min<size_t>(1, st.cache.size()),
                  CacheEntry{h, b.chunkSize, b.keep, section, false});
  b.keepBuffer = h;
  b.keepBytes = static_cast<BYTE*>(GlobalLock(h));
  if (!b.keepBytes) Bail(UTBAIL_NOMEMORY);
  memset(b.keepBytes, 0, b.chunkSize);
  ChunkGeometry(b, b.keep);
}

// The passed chunk is complete: it answers for itself from now on.
void FinishKept(ChState& st) {
  BitmapState& b = st.Bitmap(st.sectionIndex);
  for (CacheEntry& c : st.cache)
    if (c.buffer == b.keepBuffer) c.assigned = true;
  st.Entry(st.sectionIndex, b.keep)->flags &= ~CHCF_STALE;
  HGLOBAL done = b.keepBuffer;
  ReleaseKept(b);
  if (st.runProc && !st.runStopped && b.keep >= st.runFirst) {
    void* bits = GlobalLock(done);
    st.runStopped = !bits || !st.runProc(static_cast<int16_t>(b.keep), done, st.runUser);
    if (bits) st.runHanded++;
    if (bits) GlobalUnlock(done);
  }
  b.keep++;
  if (Keeping(b)) StartKept(st);
  else ChunkGeometry(b, b.wanted);
}

void PutLine(ChState& st, const BYTE* line, bool reversed) {
  if (st.discard || !line || !st.buffer) return;
  BitmapState& b = st.Bitmap(st.sectionIndex);
  if (!b.valid || b.counter < b.first || b.counter >= b.first + b.lines) return;
  DWORD i = b.counter - b.first;
  DWORD slot = (b.flags & CHBF_BOTTOMUP) ? i : b.lines - 1 - i;
  DWORD at = slot * b.stride;
  BYTE* base = Keeping(b) ? b.keepBytes : st.buffer;
  if (!base || at + b.lineBytes > b.chunkSize) return;
  BYTE* dst = base + at;
  memcpy(dst, line, b.lineBytes);
  b.linePut = true;
  if (reversed)
    for (DWORD x = 0; x + 2 < b.lineBytes; x += 3) std::swap(dst[x], dst[x + 2]);
}

}  // namespace

void BitmapDeclare(ChState& st) {
  st.Bitmap(st.sectionIndex) = BitmapState{};
  st.Bind<SORTN_PUTBITMAPHEADER>(&_SOPUTBITMAPHEADER);
  st.Unbind(SORTN_PUTSCANLINEDATA);
}

bool BitmapTable(ChState& st) {
  CHSECTIONINFO& s = st.Section();
  if (s.type != CHSEC_BITMAP || !st.Bitmap(st.sectionIndex).valid) return false;
  s.chunkTable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(s.tableCapacity) * sizeof(CHCHUNKENTRY));
  if (!s.chunkTable) Bail(UTBAIL_NOMEMORY);
  FillTable(st);
  return true;
}

DWORD BitmapChunkSize(ChState& st, int section) {
  BitmapState& b = st.Bitmap(section);
  return b.valid ? b.chunkSize : CH_CHUNKSIZE;
}

void BitmapSetup(ChState& st) {
  BitmapState& b = st.Bitmap(st.sectionIndex);
  ReleaseKept(b);
  b.keep = b.wanted = st.chunk;
  if (!b.valid) return;
  StartChunk(st);
  bool skipping = !st.Building() && (st.CurEntry()->flags2 & CHCF_CONTINUED);
  b.counter = skipping ? 0 : b.first;
  if (skipping) {
    // The column is read from its start: the chunks just before this one come along.
    WORD columnStart = static_cast<WORD>(st.chunk - st.chunk % b.chunksPerColumn);
    // A run handed out keeps every chunk of it that the pass goes by.
    int from = st.runProc ? std::min<int>(st.runFirst, st.chunk) : st.chunk - (CH_CACHESIZE - 1);
    b.keep = static_cast<WORD>(std::max<int>(columnStart, from));
    if (Keeping(b)) StartKept(st);
    skipping = b.counter < b.first;
  }
  BindLines(st, skipping);
}

void BitmapEndRead(ChState& st) { ReleaseKept(st.Bitmap(st.sectionIndex)); }

int16_t BitmapBreak(ChState& st, int16_t code) {
  BitmapState& b = st.Bitmap(st.sectionIndex);
  if (code == SOBREAK_EOF || code == SOBREAK_SECTION) {
    if (st.discard) return 1;
    if (st.Building()) {
      CloseSection(st, code);
      // Readers end the image's last line with this break instead of a scan-line break.
      if (b.valid && b.linePut && b.counter < b.first + b.lines) {
        b.counter++;
        st.fill = static_cast<WORD>(std::min<DWORD>(0xFFFF, st.fill + b.stride));
      }
      if (b.valid && b.counter > b.first) CompleteChunk(st, st.chunk, true);
    }
    st.discard = true;
    return 1;
  }
  if (code != SOBREAK_SCANLINE) return st.discard ? 1 : 0;
  if (st.discard) return 1;
  // Lines past the image are read past: the reader goes on to the end of its section.
  if (!b.valid || b.counter >= b.first + b.lines) return 0;
  b.counter++;
  b.linePut = false;
  st.fill = static_cast<WORD>(std::min<DWORD>(0xFFFF, st.fill + b.stride));
  if (b.counter < b.first + b.lines) return 0;
  if (!st.Building()) {
    if (Keeping(b)) {
      FinishKept(st);
      return 0;
    }
    st.discard = true;
    return 1;
  }
  CHSECTIONINFO& s = st.Section();
  WORD cur = st.chunk;
  CompleteChunk(st, cur, true);
  if (cur + 1 >= s.tableCapacity) return 0;
  WORD next = static_cast<WORD>(cur + 1);
  s.lastChunk = next;
  CHCHUNKENTRY* n = st.Entry(st.sectionIndex, next);
  if (!(n->flags2 & CHCF_CONTINUED)) {
    // A new tile column: the next step starts here.
    CaptureSpot(st);
    n->spot = SaveSpot(st, st.stores.capture.data());
    st.discard = true;
    return 1;
  }
  // The column goes on into its next chunk in this same pass.
  n->spot = st.Entry(st.sectionIndex, cur)->spot;
  ContinueInFreshBuffer(st, cur, next, b.chunkSize);
  StartChunk(st);
  return 0;
}

}  // namespace chunker

using namespace chunker;

int16_t _SOPUTBITMAPHEADER(const CHBITMAPHEADER* header, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (!st || !header || !DeclaringType(*st, CHSEC_BITMAP)) return 0;
  CopyDeclaredHeader(&st->Section().hdr.bitmap, header, sizeof(CHBITMAPHEADER));
  _CHINITBITMAPSECTION(st->hFilter);
  return 0;
}

int16_t _SOSTARTPALETTE(int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (!st || !DeclaringType(*st, CHSEC_BITMAP)) return 0;
  BitmapState& b = st->Bitmap(st->sectionIndex);
  b.paletteIndex = 0;
  if (auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(st->Section().geometry.bmp.info))) {
    h->biClrUsed = 0;
    GlobalUnlock(st->Section().geometry.bmp.info);
  }
  return 0;
}

int16_t _SOPUTPALETTEENTRY(uint16_t red, uint16_t green, uint16_t blue, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (!st || !DeclaringType(*st, CHSEC_BITMAP)) return 0;
  BitmapState& b = st->Bitmap(st->sectionIndex);
  if (!b.valid || b.bpp >= 24 || b.paletteIndex >= (1u << b.bpp)) return 0;
  HGLOBAL hInfo = st->Section().geometry.bmp.info;
  auto* p = static_cast<BYTE*>(GlobalLock(hInfo));
  if (!p) return 0;
  BYTE* e = p + kInfoHeaderSize + 4 * b.paletteIndex;
  e[0] = static_cast<BYTE>(blue);
  e[1] = static_cast<BYTE>(green);
  e[2] = static_cast<BYTE>(red);
  e[3] = 0;
  b.paletteIndex++;
  reinterpret_cast<BITMAPINFOHEADER*>(p)->biClrUsed = b.paletteIndex;
  GlobalUnlock(hInfo);
  return 0;
}

int16_t _SOENDPALETTE(int32_t, int32_t) { return 0; }

int16_t _SOPUTSCANLINEDATA(const BYTE* line, int32_t, int32_t user2) {
  if (ChState* st = StateFor(user2)) PutLine(*st, line, false);
  return 0;
}

int16_t _SOPUTREVERSEDRGBDATA(const BYTE* line, int32_t, int32_t user2) {
  if (ChState* st = StateFor(user2)) PutLine(*st, line, true);
  return 0;
}

int16_t _SOPUTCONTINUATIONBITMAPBREAK(int16_t code, int32_t, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (!st) return 1;
  if (code == SOBREAK_EOF || code == SOBREAK_SECTION) return 1;
  if (code != SOBREAK_SCANLINE) return 0;
  BitmapState& b = st->Bitmap(st->sectionIndex);
  b.counter++;
  if (b.counter >= b.first) BindLines(*st, false);
  return 0;
}

int16_t _CHINITBITMAPSECTION(HGLOBAL hFilter) {
  ChState* st = g_cur;
  if (!st || st->hFilter != hFilter || st->Section().type != CHSEC_BITMAP) return 0;
  InitBitmapSection(*st);
  return 1;
}

int16_t _CHINITBITMAPDISPLAYINFO() {
  ChState* st = g_cur;
  if (!st || st->Section().type != CHSEC_BITMAP || !st->Bitmap(st->sectionIndex).valid) return 0;
  InitDisplayInfo(*st);
  return 1;
}

int16_t _CHSETUPBITMAPCHUNKTABLE() {
  ChState* st = g_cur;
  if (!st || st->Section().type != CHSEC_BITMAP || !st->Bitmap(st->sectionIndex).valid ||
      !st->Section().chunkTable)
    return 0;
  FillTable(*st);
  return 1;
}
