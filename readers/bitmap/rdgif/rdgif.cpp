// rdgif: GIF pictures. Every image of the file is a bitmap section, delivered top line first;
// an interlaced image's first three passes (its even rows) are decoded into memory when the
// section starts and its fourth pass is decoded as the odd rows are delivered.
//
// The LZW state is too large for a spot: the spot names the image and the rows delivered, and a
// reader put back anywhere but where it stands decodes the image again from its start up to
// that row. An image without a colour table is shown in 8-bit grey; a file that is not a GIF, or
// holds no image, is refused at open.
#include <chunker.h>
#include <fileid.h>
#include <frame.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bitmapcommon.h"
#include "rdgif.h"

namespace {

const VWFORMATENTRY kFormats[] = {{FIID_GIF, VWKIND_BITMAP, "GIF"}};

constexpr int kMaxSteps = 1 << 20;  // blocks and extensions walked looking for an image
constexpr uint16_t kSnapshotRows = 64;
constexpr uint16_t kMaxSnapshots = 64;  // 64 x 12 KB at most

int Get(HFILE file, RDGIFPROC* p) { return BmGetByte(file, &p->rb); }

// Skips data sub-blocks up to and including the zero-length terminator: false at the file's end.
bool SkipBlocks(HFILE file, RDGIFPROC* p) {
  for (int i = 0; i < kMaxSteps; ++i) {
    int n = Get(file, p);
    if (n <= 0) return n == 0;
    if (RBSEEK(file, &p->rb, RBTELL(&p->rb) + n, 0) != 0) return false;
  }
  return false;
}

struct Descriptor {
  uint16_t left, top, width, height;
  uint8_t flags;
};

bool ReadDescriptor(HFILE file, RDGIFPROC* p, int32_t at, Descriptor* d) {
  if (RBSEEK(file, &p->rb, at, 0) != 0) return false;
  uint8_t b[9];
  for (uint8_t& c : b) {
    int v = Get(file, p);
    if (v < 0) return false;
    c = static_cast<uint8_t>(v);
  }
  d->left = uint16_t(b[0] | b[1] << 8), d->top = uint16_t(b[2] | b[3] << 8);
  d->width = uint16_t(b[4] | b[5] << 8), d->height = uint16_t(b[6] | b[7] << 8);
  d->flags = b[8];
  return true;
}

int BitsFor(int colourBits) { return colourBits == 1 ? 1 : colourBits == 2 || colourBits == 4 ? 4 : 8; }

// The image that starts at descriptor position at, when the reader can show it: a size, and
// not far more picture than the file holds.
bool Showable(HFILE file, RDGIFPROC* p, int32_t at) {
  Descriptor d;
  if (!ReadDescriptor(file, p, at, &d) || d.width == 0 || d.height == 0) return false;
  int bits = d.flags & 0x80 ? BitsFor((d.flags & 7) + 1) : p->globalTable ? BitsFor(p->globalBits) : 8;
  return BmPlausibleSize(file, (uint64_t(d.width) * bits + 7) / 8, d.height, 4096);
}

// From the descriptor at 'at', the position just past the image's data.
bool SkipImage(HFILE file, RDGIFPROC* p, int32_t at, int32_t* after) {
  Descriptor d;
  if (!ReadDescriptor(file, p, at, &d)) return false;
  int32_t data = at + 9 + (d.flags & 0x80 ? 3 * (1 << ((d.flags & 7) + 1)) : 0);
  if (RBSEEK(file, &p->rb, data + 1, 0) != 0 || !SkipBlocks(file, p)) return false;
  *after = RBTELL(&p->rb);
  return true;
}

// The descriptor position of the first image at or after pos that can be shown, or -1.
// Extensions, and images without pixels, are passed over.
int32_t FindImage(HFILE file, RDGIFPROC* p, int32_t pos) {
  for (int i = 0; i < kMaxSteps; ++i) {
    if (RBSEEK(file, &p->rb, pos, 0) != 0) return -1;
    int c = Get(file, p);
    if (c == '!') {
      if (Get(file, p) < 0 || !SkipBlocks(file, p)) return -1;
      pos = RBTELL(&p->rb);
    } else if (c == ',') {
      int32_t at = pos + 1;
      if (Showable(file, p, at)) return at;
      if (!SkipImage(file, p, at, &pos)) return -1;
    } else {
      return -1;  // the trailer, the file's end, or anything else
    }
  }
  return -1;
}

// ---- LZW --------------------------------------------------------------------------------------

int CodeByte(HFILE file, RDGIFPROC* p) {
  if (p->ended) return -1;
  if (p->blockLeft == 0) {
    int n = Get(file, p);
    if (n <= 0) {
      p->ended = 1;
      return -1;
    }
    p->blockLeft = static_cast<uint8_t>(n);
  }
  --p->blockLeft;
  int c = Get(file, p);
  if (c < 0) p->ended = 1;
  return c;
}

int ReadCode(HFILE file, RDGIFPROC* p) {
  while (p->bits < p->codeSize) {
    int c = CodeByte(file, p);
    if (c < 0) return -1;
    p->acc |= uint32_t(c) << p->bits;
    p->bits = static_cast<uint8_t>(p->bits + 8);
  }
  int code = static_cast<int>(p->acc & ((1u << p->codeSize) - 1));
  p->acc >>= p->codeSize;
  p->bits = static_cast<uint8_t>(p->bits - p->codeSize);
  return code;
}

void ResetTable(RDGIFPROC* p) {
  p->codeSize = static_cast<uint8_t>(p->minSize + 1);
  p->limit = static_cast<uint16_t>(1u << p->codeSize);
  p->nextFree = static_cast<uint16_t>((1u << p->minSize) + 2);
  p->prev = -1;
}

// Positions the decoder at the image data that starts at pos (its code size byte).
void StartLzw(HFILE file, RDGIFPROC* p, int32_t pos) {
  p->acc = 0, p->bits = 0, p->blockLeft = 0, p->depth = 0, p->first = 0;
  p->ended = 1;
  p->minSize = 2;
  ResetTable(p);
  if (RBSEEK(file, &p->rb, pos, 0) != 0) return;
  int m = Get(file, p);
  if (m < 2 || m > 9) return;  // no pixels: the image shows as colour 0
  p->minSize = static_cast<uint8_t>(m);
  p->ended = 0;
  ResetTable(p);
}

// The next n pixels in file order; what the data does not hold is 0.
void Decode(HFILE file, RDGIFPROC* p, uint8_t* out, uint32_t n) {
  RDGIFLZW& t = *p->lzw;
  const int clear = 1 << p->minSize, end = clear + 1;
  uint32_t count = 0;
  while (count < n) {
    if (p->depth > 0) {
      out[count++] = t.stack[--p->depth];
      continue;
    }
    int code = p->ended ? -1 : ReadCode(file, p);
    if (code < 0 || code == end) {
      p->ended = 1;
      std::memset(out + count, 0, n - count);
      return;
    }
    if (code == clear) {
      ResetTable(p);
      continue;
    }
    if (p->prev < 0) {
      // The first code of a table is a root (anything else shows as 0).
      if (code >= clear) code = 0;
      out[count++] = static_cast<uint8_t>(code);
      p->prev = code;
      p->first = static_cast<uint8_t>(code);
      continue;
    }
    const int nextFree = p->nextFree;
    int c = code;
    // A code not yet in the table (or past it) is the previous string and its first byte.
    if (c >= nextFree) {
      t.stack[p->depth++] = p->first;
      c = p->prev;
    }
    while (c > end) {
      t.stack[p->depth++] = t.suffix[c];
      c = t.prefix[c];
    }
    p->first = static_cast<uint8_t>(c);
    t.stack[p->depth++] = p->first;
    if (nextFree < RDGIF_CODES) {
      t.prefix[nextFree] = static_cast<uint16_t>(p->prev);
      t.suffix[nextFree] = p->first;
      p->nextFree = static_cast<uint16_t>(nextFree + 1);
      if (p->nextFree == p->limit && p->codeSize < 12) {
        ++p->codeSize;
        p->limit = static_cast<uint16_t>(p->limit << 1);
      }
    }
    p->prev = code < nextFree ? code : nextFree;
  }
}

// The next file row, packed at the section's depth into out.
void DecodeRow(HFILE file, RDGIFPROC* p, uint8_t* out) {
  Decode(file, p, p->pixels, p->width);
  const uint8_t* px = p->pixels;
  const int bits = p->header.bitsPerPixel;
  if (bits == 8) {
    std::memcpy(out, px, p->width);
    return;
  }
  std::memset(out, 0, p->rowBytes);
  for (uint32_t x = 0; x < p->width; ++x) {
    if (bits == 4) out[x / 2] |= static_cast<uint8_t>(x & 1 ? px[x] & 15 : (px[x] & 15) << 4);
    else out[x / 8] |= static_cast<uint8_t>((px[x] & 1) << (7 - x % 8));
  }
}

bool Grow(uint8_t** buffer, uint32_t* size, uint32_t want) {
  if (*buffer && *size >= want) return true;
  auto* b = static_cast<uint8_t*>(std::realloc(*buffer, want));
  if (!b) return false;
  *buffer = b;
  *size = want;
  return true;
}

uint32_t PassOneRows(uint32_t h) { return (h + 7) / 8; }
uint32_t PassTwoRows(uint32_t h) { return (h + 3) / 8; }

// Loads the image at descriptor position at: its header, palette and decoder, and for an
// interlaced image its first three passes. False when it cannot be read or held.
bool LoadImage(HFILE file, RDGIFPROC* p, int32_t at) {
  p->loaded = -1;
  p->rowsDone = 0;
  p->snapshotCount = 0;
  Descriptor d;
  if (!ReadDescriptor(file, p, at, &d) || d.width == 0 || d.height == 0) return false;
  p->width = d.width, p->height = d.height;
  p->interlaced = (d.flags & 0x40) != 0;
  int32_t data = at + 9;
  int32_t table = -1;
  p->hasTable = 1;
  if (d.flags & 0x80) {
    p->colourBits = static_cast<uint8_t>((d.flags & 7) + 1);
    table = data;
    data += 3 * (1 << p->colourBits);
  } else if (p->globalTable) {
    p->colourBits = p->globalBits;
    table = 13;
  } else {
    p->hasTable = 0;
    p->colourBits = 8;
  }
  const WORD bits = static_cast<WORD>(p->hasTable ? BitsFor(p->colourBits) : 8);
  WORD flags = p->hasTable ? CHBF_PALETTE : bits == 1 ? CHBF_BILEVEL : CHBF_GREY;
  p->header = BmHeader(flags, d.width, d.height, bits);
  p->rowBytes = (uint32_t(bits) * d.width + 7) / 8;
  std::memset(p->palette, 0, sizeof p->palette);
  if (table >= 0 && RBSEEK(file, &p->rb, table, 0) == 0) {
    for (int i = 0; i < 3 * (1 << p->colourBits); ++i) {
      int c = Get(file, p);
      if (c < 0) break;
      p->palette[i] = static_cast<uint8_t>(c);
    }
  }
  const uint32_t passRows = p->interlaced ? (uint32_t(d.height) + 1) / 2 : 0;
  if (!Grow(&p->pixels, &p->pixelsSize, d.width + 1u) || !Grow(&p->packed, &p->packedSize, p->rowBytes + 1) ||
      (passRows && !Grow(&p->passes, &p->passesSize, passRows * p->rowBytes)))
    return false;
  StartLzw(file, p, data);
  // The even rows, in file order: pass 1 (every 8th row from 0), 2 (from 4), 3 (every 4th from 2).
  for (uint32_t r = 0; r < passRows; ++r) DecodeRow(file, p, p->passes + size_t(r) * p->rowBytes);
  p->loaded = at;
  return true;
}

void TakeSnapshot(RDGIFPROC* p) {
  if (p->snapshotCount && p->snapshots[p->snapshotCount - 1].row >= p->rowsDone) return;
  if (p->snapshotCount == p->snapshotRoom) {
    if (p->snapshotRoom >= kMaxSnapshots) return;
    uint16_t room = static_cast<uint16_t>(p->snapshotRoom ? 2 * p->snapshotRoom : 4);
    auto* s = static_cast<RDGIFSNAPSHOT*>(std::realloc(p->snapshots, room * sizeof(RDGIFSNAPSHOT)));
    if (!s) return;
    p->snapshots = s;
    p->snapshotRoom = room;
  }
  RDGIFSNAPSHOT& s = p->snapshots[p->snapshotCount++];
  s.row = p->rowsDone, s.pos = RBTELL(&p->rb), s.acc = p->acc, s.bits = p->bits, s.blockLeft = p->blockLeft;
  s.ended = p->ended, s.codeSize = p->codeSize, s.nextFree = p->nextFree, s.limit = p->limit;
  s.depth = p->depth, s.prev = p->prev, s.first = p->first;
  std::memcpy(&s.lzw, p->lzw, sizeof s.lzw);
}

// Puts the loaded image's decoder back at the last snapshot at or before row: false when there
// is none.
bool RestoreSnapshot(HFILE file, RDGIFPROC* p, uint16_t row) {
  for (int i = p->snapshotCount; i-- > 0;) {
    const RDGIFSNAPSHOT& s = p->snapshots[i];
    if (s.row > row) continue;
    if (RBSEEK(file, &p->rb, s.pos, 0) != 0) return false;
    p->rowsDone = s.row, p->acc = s.acc, p->bits = s.bits, p->blockLeft = s.blockLeft, p->ended = s.ended;
    p->codeSize = s.codeSize, p->nextFree = s.nextFree, p->limit = s.limit, p->depth = s.depth;
    p->prev = s.prev, p->first = s.first;
    std::memcpy(p->lzw, &s.lzw, sizeof s.lzw);
    return true;
  }
  return false;
}

// Produces display row rowsDone of the loaded image into the packed row.
void NextRow(HFILE file, RDGIFPROC* p) {
  const uint32_t every = std::max<uint32_t>(kSnapshotRows, (p->height + kMaxSnapshots - 1u) / kMaxSnapshots);
  if (p->rowsDone % every == 0) TakeSnapshot(p);
  const uint32_t r = p->rowsDone++;
  if (!p->interlaced || (r & 1)) {
    DecodeRow(file, p, p->packed);
    return;
  }
  const uint32_t h = p->height;
  uint32_t k = r % 8 == 0 ? r / 8 : r % 8 == 4 ? PassOneRows(h) + (r - 4) / 8 : PassOneRows(h) + PassTwoRows(h) + (r - 2) / 4;
  std::memcpy(p->packed, p->passes + size_t(k) * p->rowBytes, p->rowBytes);
}

void FreeBuffers(RDGIFPROC* p) {
  std::free(p->pixels);
  std::free(p->packed);
  std::free(p->passes);
  std::free(p->lzw);
  std::free(p->snapshots);
  p->snapshots = nullptr;
  p->snapshotCount = p->snapshotRoom = 0;
  p->pixels = p->packed = p->passes = nullptr;
  p->lzw = nullptr;
  p->pixelsSize = p->packedSize = p->passesSize = 0;
}

int16_t GifStreamOpen(HFILE file, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDGIFPROC* p = VwProc<RDGIFPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  if (formatId != FIID_GIF) return VWERR_NOTMINE;
  std::memset(p, 0, offsetof(RDGIFPROC, frame));
  p->loaded = -1;
  BmInitBlocks(&p->rb);
  uint8_t h[13];
  for (uint8_t& c : h) {
    int v = Get(file, p);
    if (v < 0) return VWERR_BADFILE;
    c = static_cast<uint8_t>(v);
  }
  if (std::memcmp(h, "GIF", 3) != 0) return VWERR_BADFILE;
  p->globalTable = (h[10] & 0x80) != 0;
  p->globalBits = static_cast<uint8_t>((h[10] & 7) + 1);
  int32_t first = FindImage(file, p, 13 + (p->globalTable ? 3 * (1 << p->globalBits) : 0));
  if (first < 0) return VWERR_NODATA;
  p->lzw = static_cast<RDGIFLZW*>(std::calloc(1, sizeof(RDGIFLZW)));
  if (!p->lzw) return VWERR_NOMEMORY;
  p->spot.image = first;
  BmFillOpenInfo(info, VWCHARSET_PC, kFormats[0].name);
  return VWERR_OK;
}

int16_t GifStreamSection(HFILE file, HPROC proc) {
  RDGIFPROC* p = VwProc<RDGIFPROC>(proc);
  if (!p || !p->lzw) return VWERR_BADFILE;
  p->spot.row = 0;
  if (!LoadImage(file, p, p->spot.image)) return VWERR_BADFILE;
  BmDeclare(&p->frame, p->header);
  if (p->hasTable) BmPutPalette(&p->frame, p->palette, 1 << p->colourBits);
  return VWERR_OK;
}

int16_t GifStreamRead(HFILE file, HPROC proc) {
  RDGIFPROC* p = VwProc<RDGIFPROC>(proc);
  if (!p || !p->lzw) return 0;
  VWPROCFRAME* f = &p->frame;
  if (p->loaded == p->spot.image && p->rowsDone > p->spot.row && !RestoreSnapshot(file, p, p->spot.row)) {
    p->loaded = -1;
  }
  if (p->loaded != p->spot.image && !LoadImage(file, p, p->spot.image)) {
    BmEnd(f);
    return 0;
  }
  // After a restart, the rows before the spot's are decoded again and dropped.
  while (p->rowsDone < p->spot.row && p->rowsDone < p->height) NextRow(file, p);
  for (;;) {
    if (p->spot.row >= p->height) {
      BmEnd(f);
      return 0;
    }
    NextRow(file, p);
    VwSortn<SORTN_PUTSCANLINEDATA>(f, static_cast<const BYTE*>(p->packed));
    if (++p->spot.row >= p->height) {
      int32_t after = 0;
      int32_t next = SkipImage(file, p, p->spot.image, &after) ? FindImage(file, p, after) : -1;
      p->loaded = -1;
      if (next < 0) {
        BmEnd(f);
        return 0;
      }
      p->spot.image = next;
      p->spot.row = 0;
      VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_SECTION), int32_t(0));
      return 0;
    }
    if (VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_SCANLINE), int32_t(0)) == 1) return 0;
  }
}

int16_t GifStreamTell(HFILE, HPROC) { return 0; }  // the spot always says where the reader is

// The decoder goes on where it stands when it stands at the spot or before it in the same image;
// behind it, it resumes from a snapshot, and in another image from that image's start (the
// next read sees to both).
int16_t GifStreamSeek(HFILE, HPROC proc) { return VwProc<RDGIFPROC>(proc) ? 0 : -1; }

void GifStreamClose(HFILE, HPROC proc) {
  if (RDGIFPROC* p = VwProc<RDGIFPROC>(proc)) FreeBuffers(p);
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDGIF_SAVESIZE,
    .dynamicSize = offsetof(RDGIFPROC, frame),
    .procSize = sizeof(RDGIFPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .streamOpen = GifStreamOpen,
    .streamSection = GifStreamSection,
    .streamRead = GifStreamRead,
    .streamTell = GifStreamTell,
    .streamSeek = GifStreamSeek,
    .streamClose = GifStreamClose,
};
