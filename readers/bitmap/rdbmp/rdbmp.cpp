// rdbmp: device-independent bitmap files (Windows and OS/2 headers), icon and cursor files (one
// section per image), the bitmaps of Corel Draw 2.x and 3.0 drawings and Word's embedded
// monochrome bitmaps. One scan line per data call: bottom line first for device-independent
// data unless the header says top-down, top line first for the monochrome device bitmaps.
//
// Every header is checked at open, so a file the reader cannot show is refused there. Rows are
// read at explicit file positions kept in the spot, which makes a rebuild independent of what
// the instance read before.
#include <chunker.h>
#include <fileid.h>
#include <frame.h>
#include <streamio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bitmapio.h"
#include "rdbmp.h"

namespace {

const VWFORMATENTRY kFormats[] = {
    {FIID_BMP, VWKIND_BITMAP, "Windows Bitmap"},     {FIID_OS2BMP, VWKIND_BITMAP, "OS/2 Bitmap"},
    {FIID_CURSOR, VWKIND_BITMAP, "Windows Cursor"},  {FIID_ICON, VWKIND_BITMAP, "Windows Icon"},
    {FIID_COREL2, VWKIND_BITMAP, "Corel Draw 2.x"},  {FIID_COREL3, VWKIND_BITMAP, "Corel Draw 3.0"},
    {FIID_WORDBITMAP, VWKIND_BITMAP, "WinWord Bitmap"},
};
constexpr int kFormatCount = sizeof kFormats / sizeof kFormats[0];

enum : uint16_t { kKindBitmap = 0, kKindIcon = 1, kKindCorel2 = 2, kKindWord = 4 };
constexpr uint16_t kMaxImages = 256;

uint16_t W(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t D(const uint8_t* p) { return W(p) | static_cast<uint32_t>(W(p + 2)) << 16; }

uint32_t Row4(uint64_t bits) { return static_cast<uint32_t>((bits + 31) / 32 * 4); }

// Reads a device-independent bitmap header at pos (the palette or bit fields follow it) into
// s: false for sizes, depths and compressions the reader does not take.
bool ReadDibHeader(HFILE file, uint32_t pos, bool icon, RDBMPSECTION* s, uint32_t* palettePos,
                   int* entryBytes) {
  uint8_t h[64];
  if (BitmapReadAt(file, pos, h, 4) < 4) return false;
  uint32_t size = D(h);
  int32_t width, height;
  uint16_t compression = 0;
  uint32_t used = 0;
  if (size == 12) {
    BitmapReadAt(file, pos, h, 12);
    width = W(h + 4);
    height = static_cast<int16_t>(W(h + 6));
    s->bits = W(h + 10);
    *entryBytes = 3;
  } else if (size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124) {
    BitmapReadAt(file, pos, h, 56);
    width = static_cast<int32_t>(D(h + 4));
    height = static_cast<int32_t>(D(h + 8));
    s->bits = W(h + 14);
    uint32_t c = D(h + 16);
    used = D(h + 32);
    if (c > 3 || (c == 3 && size == 64)) return false;
    compression = static_cast<uint16_t>(c);
    *entryBytes = 4;
    if (compression == 3) {
      // Bit fields: in the header from 52 bytes on, else the three words after it.
      uint8_t m[12];
      if (size >= 52) {
        std::memcpy(m, h + 40, 12);
      } else {
        BitmapReadAt(file, pos + size, m, 12);
        size += 12;
      }
      for (int i = 0; i < 3; ++i) s->fieldMask[i] = D(m + 4 * i);
    }
  } else {
    return false;
  }
  uint16_t b = s->bits;
  bool known = b == 1 || b == 4 || b == 8 || b == 24 || (size != 12 && (b == 16 || b == 32));
  if (!known) return false;
  if ((compression == 1 && b != 8) || (compression == 2 && b != 4)) return false;
  if (compression == 3 && b != 16 && b != 32) return false;
  if (icon && compression != 0) return false;
  if (icon) height /= 2;  // the colour rows and the mask rows
  s->topDown = height < 0;
  if (height < 0) height = -height;
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return false;
  if (s->topDown && compression != 0 && compression != 3) return false;
  s->width = static_cast<uint16_t>(width);
  s->height = static_cast<uint16_t>(height);
  s->compression = compression;
  if (compression != 3 && (b == 16 || b == 32)) {
    // Without bit fields: 5-5-5 and 8-8-8.
    s->fieldMask[0] = b == 16 ? 0x7C00 : 0xFF0000;
    s->fieldMask[1] = b == 16 ? 0x03E0 : 0x00FF00;
    s->fieldMask[2] = b == 16 ? 0x001F : 0x0000FF;
  }
  s->colours = 0;
  if (b <= 8) {
    uint32_t most = 1u << b;
    s->colours = static_cast<uint16_t>(used == 0 || used > most ? most : used);
  }
  s->outBits = (b <= 8 && !icon) ? b : 24;
  s->rowBytes = Row4(uint64_t(width) * b);
  *palettePos = pos + size;
  return true;
}

void ReadPalette(HFILE file, uint32_t pos, int entryBytes, RDBMPSECTION* s) {
  uint8_t entries[256 * 4];
  BitmapReadAt(file, pos, entries, uint32_t(s->colours) * entryBytes);
  std::memset(s->palette, 0, sizeof s->palette);
  for (int i = 0; i < s->colours; ++i) std::memcpy(s->palette[i], entries + i * entryBytes, 3);
}

// The image-th icon or cursor image: its header, palette and row positions.
bool ReadIconImage(HFILE file, uint32_t directory, uint16_t image, RDBMPSECTION* s) {
  uint8_t e[16];
  if (BitmapReadAt(file, directory + 16u * image, e, 16) < 16) return false;
  uint32_t offset = D(e + 12);
  uint32_t palettePos = 0;
  int entryBytes = 4;
  std::memset(s, 0, sizeof *s);
  if (!ReadDibHeader(file, offset, true, s, &palettePos, &entryBytes)) return false;
  s->image = image;
  s->masked = s->bits != 32;
  ReadPalette(file, palettePos, entryBytes, s);
  s->bitsPos = palettePos + uint32_t(s->colours) * entryBytes;
  s->maskRowBytes = Row4(s->width);
  s->maskPos = s->bitsPos + s->rowBytes * s->height;
  return true;
}

// The 14-byte monochrome header of Corel Draw 2.x and Word bitmaps.
bool ReadMonoHeader(HFILE file, uint16_t kind, uint32_t headerPos, uint32_t wordBits, RDBMPSECTION* s) {
  uint8_t h[14];
  if (BitmapReadAt(file, headerPos, h, 14) < 14) return false;
  std::memset(s, 0, sizeof *s);
  int width = W(h + 2), height = W(h + 4);
  if (kind == kKindCorel2) {
    --width, --height;
    s->bitsPos = D(h + 10);
    s->rowBytes = (static_cast<uint32_t>(width) + 15) / 16 * 2;
  } else {
    s->bitsPos = wordBits;
    s->rowBytes = W(h + 6);
    if (s->rowBytes < (static_cast<uint32_t>(width) + 7) / 8) return false;
  }
  if (width <= 0 || height <= 0) return false;
  s->width = static_cast<uint16_t>(width);
  s->height = static_cast<uint16_t>(height);
  s->bits = s->outBits = 1;
  s->topDown = 1;
  s->colours = 2;
  return true;
}

// Walks a Corel Draw 3.0 file to the data of its bitmap header chunk: its position, or -1.
int64_t FindCorelBitmap(HFILE file) {
  uint8_t b[12];
  if (BitmapReadAt(file, 0, b, 12) < 12 || std::memcmp(b, "RIFF", 4) != 0) return -1;
  uint32_t pos = 12;
  bool inPage = false;
  for (int guard = 0; guard < 100000; ++guard) {
    if (BitmapReadAt(file, pos, b, 8) < 8) return -1;
    uint32_t size = D(b + 4);
    pos += 8;
    if (inPage) {
      if (std::memcmp(b, "imhd", 4) == 0) return pos;
    } else if (std::memcmp(b, "LIST", 4) == 0) {
      uint8_t type[4];
      if (BitmapReadAt(file, pos, type, 4) < 4) return -1;
      pos += 4;
      if (std::memcmp(type, "page", 4) == 0) {
        inPage = true;
        continue;
      }
      if (size < 4) return -1;
      size -= 4;
    }
    if (uint64_t(pos) + size > 0x7FFFFFFF) return -1;
    pos += size;
  }
  return -1;
}

// A picture far larger than its file could ever have encoded is a damaged header, not a
// truncated file: refusing it spares the chunker gigabytes of empty rows.
// The pictures of one file count together: an icon directory whose entries all name one
// large image is as implausible as one image that large.
uint64_t PictureBytes(const RDBMPSECTION& s) {
  uint64_t lineBytes = s.outBits == 24 ? 3ull * s.width : (uint64_t(s.width) * s.outBits + 7) / 8;
  return lineBytes * s.height;
}

bool PlausibleSize(HFILE file, uint64_t pictureBytes) {
  uint64_t limit = std::max<uint64_t>(1u << 20, 1024ull * BitmapFileSize(file));
  return pictureBytes <= limit;
}

bool PlausibleSize(HFILE file, const RDBMPSECTION& s) { return PlausibleSize(file, PictureBytes(s)); }

// The bitmap-file header at pos: the header position and the first row's position.
bool ReadFileHeader(HFILE file, uint32_t pos, RDBMPPROC* p) {
  uint8_t h[14];
  if (BitmapReadAt(file, pos, h, 14) < 14) return false;
  p->headerPos = pos + 14;
  p->sec.bitsPos = pos + D(h + 10);
  return true;
}

int16_t BmpStreamOpen(HFILE file, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDBMPPROC* p = VwProc<RDBMPPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  const VWFORMATENTRY* format = nullptr;
  for (const auto& f : kFormats) {
    if (f.id == static_cast<uint16_t>(formatId)) format = &f;
  }
  if (!format) return VWERR_NOTMINE;
  std::memset(&p->spot, 0, sizeof p->spot);
  std::memset(&p->sec, 0, sizeof p->sec);
  p->line = nullptr;  // whatever an earlier life of the instance held is not ours to free
  p->lineSize = 0;
  p->imageCount = 1;
  p->nextImage = 0;
  uint32_t start = static_cast<uint32_t>(std::max<LONG>(0, VXBLOCKTELL(file)));
  switch (formatId) {
    case FIID_BMP:
    case FIID_OS2BMP:
    case FIID_COREL3: {
      p->kind = kKindBitmap;
      if (formatId == FIID_COREL3) {
        int64_t at = FindCorelBitmap(file);
        if (at < 0) return VWERR_NOTMINE;
        start = static_cast<uint32_t>(at);
      }
      if (!ReadFileHeader(file, start, p)) return VWERR_BADFILE;
      uint32_t bits = p->sec.bitsPos, palettePos;
      int entryBytes;
      if (!ReadDibHeader(file, p->headerPos, false, &p->sec, &palettePos, &entryBytes))
        return VWERR_BADFILE;
      p->sec.bitsPos = bits;
      break;
    }
    case FIID_ICON:
    case FIID_CURSOR: {
      p->kind = kKindIcon;
      uint8_t h[6];
      if (BitmapReadAt(file, start, h, 6) < 6) return VWERR_BADFILE;
      p->imageCount = W(h + 4);
      p->headerPos = start + 6;
      if (p->imageCount == 0) return VWERR_NODATA;
      if (p->imageCount > kMaxImages) return VWERR_BADFILE;
      RDBMPSECTION s;
      uint64_t total = 0;
      for (uint16_t i = 0; i < p->imageCount; ++i) {
        if (!ReadIconImage(file, p->headerPos, i, &s)) return VWERR_BADFILE;
        total += PictureBytes(s);
        if (!PlausibleSize(file, total)) return VWERR_BADFILE;
      }
      break;
    }
    case FIID_COREL2: {
      p->kind = kKindCorel2;
      uint8_t at[4];
      if (BitmapReadAt(file, start + 28, at, 4) < 4) return VWERR_BADFILE;
      p->headerPos = D(at) + 2;
      if (!ReadMonoHeader(file, p->kind, p->headerPos, 0, &p->sec)) return VWERR_BADFILE;
      break;
    }
    default: {  // FIID_WORDBITMAP
      p->kind = kKindWord;
      uint8_t h[6];
      if (BitmapReadAt(file, start, h, 6) < 6) return VWERR_BADFILE;
      p->headerPos = start + 14;
      if (!ReadMonoHeader(file, p->kind, p->headerPos, start + W(h + 4), &p->sec)) return VWERR_BADFILE;
      break;
    }
  }
  if (p->kind != kKindIcon && !PlausibleSize(file, p->sec)) return VWERR_BADFILE;
  if (info) {
    info->kind = VWKIND_BITMAP;
    info->charset = VWCHARSET_ANSI;
    std::memset(info->name, 0, sizeof info->name);
    std::memcpy(info->name, format->name, std::min(sizeof info->name - 1, std::strlen(format->name)));
  }
  return VWERR_OK;
}

int16_t BmpStreamSection(HFILE file, HPROC proc) {
  RDBMPPROC* p = VwProc<RDBMPPROC>(proc);
  if (!p) return VWERR_BADFILE;
  VWPROCFRAME* f = &p->frame;
  RDBMPSECTION& s = p->sec;
  uint32_t palettePos = 0;
  int entryBytes = 4;
  if (p->kind == kKindIcon) {
    uint16_t image = p->nextImage;
    if (image >= p->imageCount || !ReadIconImage(file, p->headerPos, image, &s)) return VWERR_BADFILE;
  } else if (p->kind == kKindBitmap) {
    uint32_t bits = s.bitsPos;
    if (!ReadDibHeader(file, p->headerPos, false, &s, &palettePos, &entryBytes)) return VWERR_BADFILE;
    s.bitsPos = bits;
    ReadPalette(file, palettePos, entryBytes, &s);
  }
  p->spot = RDBMPSPOT{};
  p->spot.pos = static_cast<int32_t>(s.bitsPos);

  CHBITMAPHEADER h{};
  h.size = sizeof h;
  if (p->kind == kKindCorel2 || p->kind == kKindWord) {
    h.flags = CHBF_BILEVEL;
  } else {
    h.flags = static_cast<WORD>((s.topDown ? 0 : CHBF_BOTTOMUP) | (s.outBits < 24 ? CHBF_PALETTE : 0));
  }
  h.width = h.tileWidth = s.width;
  h.height = s.height;
  h.tileHeight = 1;
  h.bitsPerPixel = s.outBits;
  h.planes = 1;
  VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_BITMAP));
  VwSortn<SORTN_PUTBITMAPHEADER>(f, &h);
  if (h.flags & CHBF_PALETTE) {
    VwSortn<SORTN_STARTPALETTE>(f);
    for (int i = 0; i < s.colours; ++i) {
      VwSortn<SORTN_PUTPALETTEENTRY>(f, uint16_t(s.palette[i][2]), uint16_t(s.palette[i][1]),
                                     uint16_t(s.palette[i][0]));
    }
    VwSortn<SORTN_ENDPALETTE>(f);
  }
  return VWERR_OK;
}

int16_t BmpStreamTell(HFILE, HPROC) { return 0; }  // the spot always holds the next row's position

int16_t BmpStreamSeek(HFILE, HPROC proc) { return VwProc<RDBMPPROC>(proc) ? 0 : -1; }

// Run-length codes taken through a small buffer; the position of the first untaken byte is
// what the spot keeps.
struct CodeReader {
  HFILE file;
  uint32_t pos;  // file position of buf[0]
  uint32_t next = 0, valid = 0;
  uint8_t buf[256];
  int Get() {
    if (next == valid) {
      pos += valid;
      next = 0;
      valid = BitmapReadAt(file, pos, buf, sizeof buf);
      if (valid == 0) return -1;
    }
    return buf[next++];
  }
  uint32_t Tell() const { return pos + next; }
};

void PutPixel(uint8_t* row, uint32_t x, int bits, uint8_t v) {
  if (bits == 8) {
    row[x] = v;
  } else if (x & 1) {
    row[x / 2] = static_cast<uint8_t>((row[x / 2] & 0xF0) | (v & 15));
  } else {
    row[x / 2] = static_cast<uint8_t>((row[x / 2] & 0x0F) | (v << 4));
  }
}

// One row of 8- or 4-bit run-length data into out (packed pixels).
void DecodeRleRow(HFILE file, RDBMPPROC* p, uint8_t* out) {
  RDBMPSPOT& sp = p->spot;
  const RDBMPSECTION& s = p->sec;
  const int bits = s.compression == 1 ? 8 : 4;
  const uint32_t width = s.width;
  std::memset(out, 0, (width * bits + 7) / 8);
  uint32_t x = 0;
  if (sp.pending) {
    if (sp.row < sp.deltaRow) return;
    x = std::min<uint32_t>(sp.deltaCol, width);
    sp.pending = 0;
  }
  CodeReader in{file, static_cast<uint32_t>(sp.pos), 0, 0, {}};
  for (;;) {
    int n = in.Get(), v = in.Get();
    if (n < 0 || v < 0) {  // the codes end early: so does the bitmap
      sp.pending = 1;
      sp.deltaRow = s.height;
      break;
    }
    if (n > 0) {
      for (int i = 0; i < n && x < width; ++i, ++x) {
        PutPixel(out, x, bits, static_cast<uint8_t>(bits == 8 ? v : (i & 1 ? v & 15 : v >> 4)));
      }
      continue;
    }
    if (v == 0) break;
    if (v == 1) {
      sp.pending = 1;
      sp.deltaRow = s.height;
      break;
    }
    if (v == 2) {
      int dx = in.Get(), dy = in.Get();
      if (dx < 0 || dy < 0) {
        sp.pending = 1;
        sp.deltaRow = s.height;
        break;
      }
      uint32_t col = std::min<uint32_t>(x + dx, width);
      if (dy == 0) {
        x = col;
        continue;
      }
      sp.pending = 1;
      sp.deltaCol = static_cast<uint16_t>(col);
      sp.deltaRow = static_cast<uint16_t>(std::min<uint32_t>(uint32_t(sp.row) + dy, s.height));
      break;
    }
    // A literal run of v pixels, padded to whole words.
    int bytes = bits == 8 ? v : (v + 1) / 2;
    int pair = 0;
    for (int i = 0; i < v; ++i) {
      int c;
      if (bits == 8) {
        c = in.Get();
      } else {
        if ((i & 1) == 0) pair = in.Get();
        c = pair < 0 ? -1 : (i & 1 ? pair & 15 : pair >> 4);
      }
      if (c < 0) break;
      if (x < width) PutPixel(out, x++, bits, static_cast<uint8_t>(c));
    }
    if (bytes & 1) in.Get();
  }
  sp.fill = 0;
  sp.pos = static_cast<int32_t>(in.Tell());
}

// A bit field widened to 8 bits by repeating its bits (5 bits abcde give abcdeabc), as
// image tools do.
uint8_t Field(uint32_t px, uint32_t mask) {
  if (!mask) return 0;
  int shift = __builtin_ctz(mask);
  uint32_t v = (px & mask) >> shift;
  int n = 32 - __builtin_clz(mask >> shift);
  if (n >= 8) return static_cast<uint8_t>(v >> (n - 8));
  uint32_t out = 0;
  for (int at = 8 - n; at > -n; at -= n) out |= at >= 0 ? v << at : v >> -at;
  return static_cast<uint8_t>(out);
}

// One stored row in raw (row bytes) decoded into out, as the header declares it.
void DecodeRow(HFILE file, RDBMPPROC* p, const uint8_t* raw, uint8_t* mask, uint8_t* out) {
  const RDBMPSECTION& s = p->sec;
  const uint32_t width = s.width;
  if (s.bits == 16 || s.bits == 32) {
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t px = s.bits == 16 ? W(raw + 2 * x) : D(raw + 4 * x);
      uint8_t* o = out + 3 * x;
      o[0] = Field(px, s.fieldMask[2]);
      o[1] = Field(px, s.fieldMask[1]);
      o[2] = Field(px, s.fieldMask[0]);
      if (p->kind == kKindIcon && s.bits == 32) {
        // Flattened on white by the pixel's alpha.
        unsigned a = raw[4 * x + 3];
        for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>((o[c] * a + 255 * (255 - a) + 127) / 255);
      }
    }
  } else if (s.bits == 24 || p->kind != kKindIcon) {
    std::memcpy(out, raw, s.bits == 24 ? 3 * width : (width * s.bits + 7) / 8);
  } else {
    for (uint32_t x = 0; x < width; ++x) {
      unsigned v = s.bits == 8 ? raw[x] : s.bits == 4 ? (raw[x / 2] >> (x & 1 ? 0 : 4)) & 15
                                                       : (raw[x / 8] >> (7 - x % 8)) & 1;
      std::memcpy(out + 3 * x, s.palette[v], 3);
    }
  }
  if (p->kind == kKindIcon && s.masked) {
    BitmapReadAt(file, s.maskPos + s.maskRowBytes * p->spot.row, mask, s.maskRowBytes);
    for (uint32_t x = 0; x < width; ++x) {
      if (mask[x / 8] & (0x80 >> (x % 8))) std::memset(out + 3 * x, 255, 3);
    }
  }
}

bool EnsureLine(RDBMPPROC* p, uint32_t bytes) {
  if (p->line && p->lineSize >= bytes) return true;
  auto* line = static_cast<uint8_t*>(std::realloc(p->line, bytes));
  if (!line) return false;
  p->line = line;
  p->lineSize = bytes;
  return true;
}

int16_t BmpStreamRead(HFILE file, HPROC proc) {
  RDBMPPROC* p = VwProc<RDBMPPROC>(proc);
  if (!p) return 0;
  VWPROCFRAME* f = &p->frame;
  RDBMPSECTION& s = p->sec;
  const uint32_t outBytes = s.outBits == 24 ? 3u * s.width : (uint32_t(s.width) * s.outBits + 7) / 8;
  if (!EnsureLine(p, s.rowBytes + s.maskRowBytes + outBytes + 4)) {
    VwSortn<SORTN_BAILOUT>(f, int16_t(VWERR_NOMEMORY));
    return 0;
  }
  uint8_t* raw = p->line;
  uint8_t* mask = raw + s.rowBytes;
  uint8_t* out = mask + s.maskRowBytes;
  for (;;) {
    if (p->spot.row >= s.height) {
      // Nothing left of this section (a spot taken after its last row).
      VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_EOF), int32_t(0));
      return 0;
    }
    if (s.compression == 1 || s.compression == 2) {
      DecodeRleRow(file, p, out);
    } else {
      BitmapReadAt(file, static_cast<uint32_t>(p->spot.pos), raw, s.rowBytes);
      p->spot.pos = static_cast<int32_t>(static_cast<uint32_t>(p->spot.pos) + s.rowBytes);
      if (p->kind == kKindCorel2 || p->kind == kKindWord || (s.outBits == s.bits && p->kind != kKindIcon)) {
        out = raw;
      } else {
        out = mask + s.maskRowBytes;
        DecodeRow(file, p, raw, mask, out);
      }
    }
    VwSortn<SORTN_PUTSCANLINEDATA>(f, static_cast<const BYTE*>(out));
    if (++p->spot.row >= s.height) {
      if (p->kind == kKindIcon && s.image + 1 < p->imageCount) {
        // The section block stays as the chunker saved it; the next section takes its image
        // from here.
        p->nextImage = static_cast<uint16_t>(s.image + 1);
        VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_SECTION), int32_t(0));
      } else {
        VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_EOF), int32_t(0));
      }
      return 0;
    }
    if (VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_SCANLINE), int32_t(0)) == 1) return 0;
  }
}

void BmpStreamClose(HFILE, HPROC proc) {
  RDBMPPROC* p = VwProc<RDBMPPROC>(proc);
  if (!p) return;
  std::free(p->line);
  p->line = nullptr;
  p->lineSize = 0;
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDBMP_SAVESIZE,
    .dynamicSize = offsetof(RDBMPPROC, frame),
    .procSize = sizeof(RDBMPPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = kFormatCount,
    .sectionSize = sizeof(RDBMPSECTION),
    .sectionOffset = offsetof(RDBMPPROC, sec),
    .streamOpen = BmpStreamOpen,
    .streamSection = BmpStreamSection,
    .streamRead = BmpStreamRead,
    .streamTell = BmpStreamTell,
    .streamSeek = BmpStreamSeek,
    .streamClose = BmpStreamClose,
};
