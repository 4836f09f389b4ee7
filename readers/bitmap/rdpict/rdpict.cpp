// rdpict: the first bitmap of a Macintosh PICT file (version 1 byte opcodes, version 2 word
// opcodes) as one bitmap section. The opcode stream is only walked to the first bitmap record;
// a bitmap given in several records of one kind (bands) is read record after record. The image
// has the picture frame's height and the bitmap bounds' width.
#include <chunker.h>
#include <fileid.h>
#include <frame.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "bitmapio.h"
#include "rdpict.h"

namespace {

enum Mode : uint16_t {
  kPackedBytes = 0,  // PackBits by bytes
  kUnpacked = 1,
  kTriplets = 2,     // unpacked red, green, blue
  kPacked16 = 3,     // PackBits by 16-bit pixels
  kPlanes = 4,       // PackBits by bytes, one plane per component
  kNoMode = 99,      // blank rows
};

// Big-endian input through an 8 KB buffer at explicit file positions.
struct PictInput {
  HFILE file = HFILE_ERROR;
  uint32_t pos = 0;
  uint32_t start = 0, valid = 0;
  bool end = false;  // a read found nothing
  uint8_t buf[8192];

  int Byte() {
    if (pos < start || pos >= start + valid) {
      start = pos;
      valid = BitmapReadAt(file, pos, buf, sizeof buf);
      if (valid == 0) {
        end = true;
        return -1;
      }
    }
    return buf[pos++ - start];
  }
  uint16_t Word() {
    int a = Byte(), b = Byte();
    return uint16_t((a < 0 ? 0 : a) << 8 | (b < 0 ? 0 : b));
  }
  uint32_t Long() {
    uint32_t hi = Word();
    return hi << 16 | Word();
  }
  void Skip(uint32_t n) { pos = uint32_t(std::min<uint64_t>(uint64_t(pos) + n, 0xFFFFFFFFu)); }
};

}  // namespace

struct PictState {
  PictInput in;
  bool v2 = false;
  CHBITMAPHEADER header{};
  uint16_t mode = kNoMode;
  uint16_t opcode = 0;  // the first record's opcode
  bool pixmap = false;  // the record is a PixMap, not a plain bitmap
  uint16_t pixelSize = 1, cmpCount = 1;
  uint32_t width = 0;
  uint32_t paletteAt = 0;  // file offset of the colour table's count, 0 none
  uint16_t paletteBits = 0;
  std::vector<uint8_t> packed, line;
  // Rows already read, with the spot after each: a rebuild reads its tile column again from
  // the top, and decoding every row again each time would cost far more than keeping them.
  struct KeptRow {
    std::vector<uint8_t> line;
    RDPICTSPOT after{};
  };
  std::vector<KeptRow> kept;
  size_t keptBytes = 0;
};

namespace {

const VWFORMATENTRY kFormats[] = {
    {FIID_PICT, VWKIND_BITMAP, "Macintosh PICT"},
    {FIID_PICT2, VWKIND_BITMAP, "Macintosh (PICT2)"},
};

constexpr int kEnd = -1;
constexpr size_t kKeptBytes = size_t(128) << 20;

bool IsBitmapOpcode(uint32_t op) { return (op >= 0x90 && op <= 0x91) || (op >= 0x98 && op <= 0x9B); }

// Skips opcodes up to the next bitmap record: its opcode, or kEnd at the end of the picture.
int NextBitmap(PictInput& in, bool v2) {
  for (int guard = 0; guard < 1000000 && !in.end; ++guard) {
    uint32_t op;
    if (v2) {
      if (in.pos & 1) in.Byte();
      op = in.Word();
    } else {
      int b = in.Byte();
      if (b < 0) return kEnd;
      op = uint32_t(b);
    }
    if (in.end) return kEnd;
    if (IsBitmapOpcode(op)) return int(op);
    if (op >= 0x100) {
      if (op <= 0x1FF) in.Skip(2);
      else if (op <= 0xBFF) in.Skip(4);
      else if (op <= 0x7EFF) in.Skip(24);
      else if (op <= 0x7FFF) in.Skip(254);
      else if (op <= 0x80FF) {}
      else in.Skip(in.Long());
      continue;
    }
    switch (op) {
      case 0x00: case 0x17: case 0x18: case 0x19: case 0x1C: case 0x1E: break;
      case 0x01:  // a region: its size word counts itself
      case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x76: case 0x77:
      case 0x80: case 0x81: case 0x82: case 0x83: case 0x84: case 0x85: case 0x86: case 0x87: {
        uint16_t size = in.Word();
        in.Skip(size > 2 ? size - 2u : 0u);
        break;
      }
      case 0x02: case 0x09: case 0x0A: case 0x10: case 0x20: in.Skip(8); break;
      case 0x03: case 0x05: case 0x08: case 0x0D: case 0x15: case 0x16: case 0x23: case 0xA0: in.Skip(2); break;
      case 0x04: in.Skip(1); break;
      case 0x06: case 0x07: case 0x0B: case 0x0C: case 0x0E: case 0x0F: case 0x21: in.Skip(4); break;
      case 0x11: in.Skip(v2 ? 2 : 1); break;
      case 0x12: case 0x13: case 0x14:
        if (in.Word() != 2) return kEnd;  // a pixel pattern: not walked
        in.Skip(14);
        break;
      case 0x1A: case 0x1B: case 0x1D: case 0x1F: case 0x22: in.Skip(6); break;
      case 0x28: in.Skip(4), in.Skip(uint32_t(std::max(0, in.Byte()))); break;
      case 0x29: case 0x2A: in.Skip(1), in.Skip(uint32_t(std::max(0, in.Byte()))); break;
      case 0x2B: in.Skip(2), in.Skip(uint32_t(std::max(0, in.Byte()))); break;
      case 0x2C: case 0x2D: case 0x2E: case 0x2F: in.Skip(in.Word()); break;
      case 0xA1: in.Skip(2), in.Skip(in.Word()); break;
      case 0xFF: in.Word(); return kEnd;
      default:
        if ((op >= 0x30 && op <= 0x37) || (op >= 0x40 && op <= 0x47) || (op >= 0x50 && op <= 0x57)) in.Skip(8);
        else if (op >= 0x60 && op <= 0x67) in.Skip(12);
        else if (op >= 0x68 && op <= 0x6F) in.Skip(4);
        else if ((op >= 0x92 && op <= 0x97) || (op >= 0x9C && op <= 0x9F) || (op >= 0xA2 && op <= 0xAF)) in.Skip(in.Word());
        else if (op >= 0xD0 && op <= 0xFE) in.Skip(in.Long());
        break;  // the rest carry no data
    }
  }
  return kEnd;
}

struct Record {
  uint16_t rowBytes = 0;
  bool pixmap = false;
  int16_t top = 0, left = 0, bottom = 0, right = 0;
  uint16_t packType = 0, pixelSize = 1, cmpCount = 1;
  uint32_t hRes = 0, vRes = 0;
  uint32_t paletteAt = 0;
};

// Reads the header of a bitmap record (after its opcode), leaving the input at its rows.
void ReadRecord(PictInput& in, int op, Record& r) {
  bool direct = op == 0x9A || op == 0x9B;
  if (direct) in.Skip(4);  // baseAddr
  uint16_t rb = in.Word();
  r.pixmap = direct || (rb & 0x8000);
  r.rowBytes = rb & 0x7FFF;
  r.top = int16_t(in.Word()), r.left = int16_t(in.Word()), r.bottom = int16_t(in.Word()), r.right = int16_t(in.Word());
  if (r.pixmap) {
    in.Word();  // pmVersion
    r.packType = in.Word();
    in.Long();  // packSize
    r.hRes = in.Long(), r.vRes = in.Long();
    in.Word();  // pixelType
    r.pixelSize = in.Word();
    r.cmpCount = in.Word();
    in.Word();   // cmpSize
    in.Skip(12); // planeBytes, pmTable, pmReserved
    if (!direct) {
      in.Skip(6);  // ctSeed, ctFlags
      r.paletteAt = in.pos;
      uint16_t n = in.Word();
      in.Skip((uint32_t(n) + 1) * 8);
    }
  }
  in.Skip(16);  // srcRect, dstRect
  if (op == 0x91 || op == 0x99 || op == 0x9B) {
    uint16_t size = in.Word();
    in.Skip(size > 2 ? size - 2u : 0u);
  }
  in.Word();  // mode
}

// The decoding mode of a record.
uint16_t ModeOf(const Record& r, int op) {
  bool direct = op == 0x9A || op == 0x9B;
  if (r.rowBytes < 8) return kUnpacked;
  if (!r.pixmap) return op >= 0x98 ? kPackedBytes : kUnpacked;
  if (!direct) return r.packType == 1 ? kUnpacked : r.packType == 0 ? (op >= 0x98 ? kPackedBytes : kUnpacked) : kNoMode;
  switch (r.packType) {
    case 0: return r.pixelSize == 16 ? kPacked16 : kPlanes;
    case 1: return kUnpacked;
    case 2: return kTriplets;
    case 3: return kPacked16;
    case 4: return kPlanes;
    default: return kNoMode;
  }
}

int16_t PictStreamOpen(HFILE file, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDPICTPROC* p = VwProc<RDPICTPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  p->state = nullptr;  // whatever an earlier life of the instance held is not ours
  std::memset(&p->spot, 0, sizeof p->spot);
  if (formatId != FIID_PICT && formatId != FIID_PICT2) return VWERR_NOTMINE;
  PictState* s = new (std::nothrow) PictState;
  if (!s) return VWERR_NOMEMORY;
  auto refuse = [&](int16_t code) {
    delete s;
    return code;
  };
  s->v2 = formatId == FIID_PICT2;
  PictInput& in = s->in;
  in.file = file;
  // A MacBinary header names the file type at 65: the picture then starts 128 bytes later.
  in.pos = 65;
  in.pos = in.Byte() == 'P' ? 640 : 512;
  in.Word();  // picSize
  int16_t top = int16_t(in.Word()), left = int16_t(in.Word()), bottom = int16_t(in.Word()), right = int16_t(in.Word());
  (void)left, (void)right;
  int op = NextBitmap(in, s->v2);
  if (op == kEnd) return refuse(VWERR_VERSION);
  Record r;
  ReadRecord(in, op, r);
  if (in.end) return refuse(VWERR_BADFILE);
  int32_t height = int32_t(bottom) - top, width = int32_t(r.right) - r.left, rows = int32_t(r.bottom) - r.top;
  if (height <= 0 || width <= 0 || rows <= 0 || height > 0xFFFF) return refuse(VWERR_BADFILE);
  bool direct = op == 0x9A || op == 0x9B;
  CHBITMAPHEADER& h = s->header;
  h.size = sizeof h;
  h.tileHeight = 1;
  h.planes = 1;
  if (!r.pixmap) {
    r.pixelSize = 1;
    h.bitsPerPixel = 1;
    h.flags = CHBF_BILEVEL | CHBF_WHITEZERO;
    h.xResolution = h.yResolution = 72;
  } else if (!direct) {
    if (r.pixelSize != 1 && r.pixelSize != 2 && r.pixelSize != 4 && r.pixelSize != 8) return refuse(VWERR_VERSION);
    h.bitsPerPixel = r.pixelSize == 2 ? 4 : r.pixelSize;
    h.flags = CHBF_PALETTE;
    h.xResolution = uint16_t(r.hRes >> 16), h.yResolution = uint16_t(r.vRes >> 16);
    s->paletteAt = r.paletteAt;
  } else {
    if (r.pixelSize != 16 && r.pixelSize != 32) return refuse(VWERR_VERSION);
    h.bitsPerPixel = 24;
    h.flags = CHBF_RGBORDER;
  }
  // The bounds must fit the stored rows.
  if (uint64_t(width) * r.pixelSize > uint64_t(r.rowBytes) * 8 || width > 0xFFFF) return refuse(VWERR_BADFILE);
  s->width = uint32_t(width);
  h.width = h.tileWidth = uint16_t(width);
  h.height = uint16_t(height);
  s->opcode = uint16_t(op);
  s->pixmap = r.pixmap;
  s->pixelSize = r.pixelSize;
  s->cmpCount = r.cmpCount == 4 ? 4 : 3;
  s->mode = ModeOf(r, op);
  s->line.assign(size_t(s->width) * 3 + 10, 0);
  p->spot.offset = in.pos;
  p->spot.rowsLeft = uint16_t(height);
  p->spot.recordRowsLeft = uint16_t(std::min<int32_t>(rows, 0xFFFF));
  p->spot.rowBytes = r.rowBytes;
  p->spot.blank = s->mode == kNoMode;
  p->state = s;
  if (info) {
    info->kind = VWKIND_BITMAP;
    info->charset = VWCHARSET_ANSI;
    std::memset(info->name, 0, sizeof info->name);
    std::memcpy(info->name, "Macintosh PICT", 14);
  }
  return VWERR_OK;
}

int16_t PictStreamSection(HFILE file, HPROC proc) {
  RDPICTPROC* p = VwProc<RDPICTPROC>(proc);
  PictState* s = p ? p->state : nullptr;
  if (!s) return VWERR_BADFILE;
  VWPROCFRAME* f = &p->frame;
  s->in.file = file;
  VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_BITMAP));
  VwSortn<SORTN_PUTBITMAPHEADER>(f, &s->header);
  if (s->paletteAt) {
    uint32_t back = s->in.pos;
    s->in.pos = s->paletteAt;
    uint32_t n = uint32_t(s->in.Word()) + 1;
    n = std::min(n, 1u << s->header.bitsPerPixel);
    VwSortn<SORTN_STARTPALETTE>(f);
    for (uint32_t i = 0; i < n; ++i) {
      s->in.Word();  // value
      uint16_t r = s->in.Word(), g = s->in.Word(), b = s->in.Word();
      // Scaled down as image tools scale 16-bit colours (65535 / 257 is 255).
      VwSortn<SORTN_PUTPALETTEENTRY>(f, uint16_t(r / 257), uint16_t(g / 257), uint16_t(b / 257));
    }
    VwSortn<SORTN_ENDPALETTE>(f);
    s->in.pos = back;
  }
  return VWERR_OK;
}

// Two 2-bit pixels a b c d of a byte as the 4-bit pixels ab and cd.
void Widen2(const uint8_t* in, uint32_t n, uint8_t* out) {
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t v = in[i];
    out[2 * i] = uint8_t((v >> 6) << 4 | ((v >> 4) & 3));
    out[2 * i + 1] = uint8_t(((v >> 2) & 3) << 4 | (v & 3));
  }
}

// One row of the current record into s.line; false when the file is corrupt.
bool ReadRow(PictState& s, RDPICTSPOT& spot) {
  PictInput& in = s.in;
  const uint32_t w = s.width, rowBytes = spot.rowBytes;
  uint8_t* out = s.line.data();
  std::memset(out, 0, s.line.size());
  const uint32_t outBytes = s.header.bitsPerPixel == 24 ? 3 * w : (w * s.header.bitsPerPixel + 7) / 8;
  std::vector<uint8_t>& packed = s.packed;
  uint32_t size = std::max<uint32_t>(rowBytes, s.mode == kPlanes ? s.cmpCount * w : 0);
  packed.assign(size_t(size) + 4, 0);
  if (s.mode == kPackedBytes || s.mode == kPacked16 || s.mode == kPlanes) {
    uint32_t count = rowBytes > 250 ? in.Word() : uint32_t(std::max(0, in.Byte()));
    if (count > 4 * w + 16) return false;
    const uint32_t item = s.mode == kPacked16 ? 2 : 1;
    uint32_t used = 0, at = 0;
    uint8_t unit[2];
    while (used < count && !in.end) {
      int n = in.Byte();
      ++used;
      if (n < 0) break;
      if (n < 128) {
        for (int k = 0; k <= n && used < count; ++k) {
          for (uint32_t b = 0; b < item; ++b) {
            int v = in.Byte();
            ++used;
            if (at < size) packed[at] = uint8_t(v < 0 ? 0 : v);
            ++at;
          }
        }
      } else if (n > 128) {
        for (uint32_t b = 0; b < item; ++b) {
          int v = in.Byte();
          ++used;
          unit[b] = uint8_t(v < 0 ? 0 : v);
        }
        for (int k = 0; k < 257 - n; ++k) {
          for (uint32_t b = 0; b < item; ++b, ++at) {
            if (at < size) packed[at] = unit[b];
          }
        }
      }
    }
  } else if (s.mode == kTriplets) {
    size = 3 * w;
    packed.assign(size_t(size) + 4, 0);
    for (uint32_t i = 0; i < size; ++i) packed[i] = uint8_t(std::max(0, in.Byte()));
  } else {
    for (uint32_t i = 0; i < rowBytes; ++i) packed[i] = uint8_t(std::max(0, in.Byte()));
  }
  const uint8_t* src = packed.data();
  if (s.header.bitsPerPixel == 24) {
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* o = out + 3 * x;
      if (s.mode == kPlanes) {
        uint32_t skip = s.cmpCount == 4 ? w : 0;  // alpha plane first
        for (uint32_t c = 0; c < 3; ++c) o[c] = src[skip + c * w + x];
      } else if (s.mode == kTriplets) {
        std::memcpy(o, src + 3 * x, 3);
      } else if (s.pixelSize == 32) {
        std::memcpy(o, src + 4 * x + 1, 3);
      } else {
        uint16_t px = uint16_t(src[2 * x] << 8 | src[2 * x + 1]);
        o[0] = uint8_t((px >> 7) & 0xF8), o[1] = uint8_t((px >> 2) & 0xF8), o[2] = uint8_t((px << 3) & 0xF8);
      }
    }
  } else if (s.pixelSize == 2) {
    std::vector<uint8_t> wide(size_t(rowBytes) * 2 + 2);
    Widen2(src, rowBytes, wide.data());
    std::memcpy(out, wide.data(), outBytes);
  } else {
    std::memcpy(out, src, outBytes);
  }
  return true;
}

// Moves on to the next record of the same kind: false when there is none.
bool NextRecord(PictState& s, RDPICTSPOT& spot) {
  int op = NextBitmap(s.in, s.v2);
  if (op == kEnd) return false;
  bool same;
  switch (s.mode) {
    case kPackedBytes: case kUnpacked: same = op == s.opcode; break;
    case kTriplets: same = op == 0x9A; break;
    default: same = op == 0x9A || op == 0x9B; break;
  }
  if (!same) return false;
  Record r;
  ReadRecord(s.in, op, r);
  if (s.in.end || r.bottom <= r.top || r.pixmap != s.pixmap || r.pixelSize != s.pixelSize ||
      uint64_t(s.width) * s.pixelSize > uint64_t(r.rowBytes) * 8)
    return false;
  spot.rowBytes = r.rowBytes;
  spot.recordRowsLeft = uint16_t(std::min<int32_t>(int32_t(r.bottom) - r.top, 0xFFFF));
  return true;
}

int16_t PictStreamRead(HFILE file, HPROC proc) {
  RDPICTPROC* p = VwProc<RDPICTPROC>(proc);
  PictState* s = p ? p->state : nullptr;
  if (!s) return 0;
  VWPROCFRAME* f = &p->frame;
  RDPICTSPOT& spot = p->spot;
  s->in.file = file;
  s->in.pos = spot.offset;
  s->in.end = false;
  for (;;) {
    if (spot.rowsLeft == 0) {
      VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_EOF), int32_t(0));
      return 0;
    }
    const uint32_t row = uint32_t(s->header.height) - spot.rowsLeft;
    if (row < s->kept.size() && !s->kept[row].line.empty()) {
      std::memcpy(s->line.data(), s->kept[row].line.data(), s->line.size());
      spot = s->kept[row].after;
      s->in.pos = spot.offset;
    } else {
      if (!spot.blank && spot.recordRowsLeft == 0 && !NextRecord(*s, spot)) spot.blank = 1;
      bool blank = spot.blank;
      if (blank) {
        std::memset(s->line.data(), 0, s->line.size());
      } else {
        if (!ReadRow(*s, spot)) {
          VwSortn<SORTN_BAILOUT>(f, int16_t(1));
          return -1;
        }
        --spot.recordRowsLeft;
      }
      spot.offset = s->in.pos;
      --spot.rowsLeft;
      if (!blank && s->keptBytes + s->line.size() <= kKeptBytes) {
        if (s->kept.size() <= row) s->kept.resize(size_t(row) + 1);
        s->kept[row] = {s->line, spot};
        s->keptBytes += s->line.size();
      }
    }
    VwSortn<SORTN_PUTSCANLINEDATA>(f, static_cast<const BYTE*>(s->line.data()));
    if (spot.rowsLeft == 0) {
      VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_EOF), int32_t(0));
      return 0;
    }
    if (VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_SCANLINE), int32_t(0)) == 1) return 0;
  }
}

int16_t PictStreamTell(HFILE, HPROC) { return 0; }  // the spot holds the next byte's offset

int16_t PictStreamSeek(HFILE file, HPROC proc) {
  RDPICTPROC* p = VwProc<RDPICTPROC>(proc);
  if (!p || !p->state) return -1;
  p->state->in.file = file;
  p->state->in.valid = 0;  // the file may have been reopened
  return 0;
}

void PictStreamClose(HFILE, HPROC proc) {
  RDPICTPROC* p = VwProc<RDPICTPROC>(proc);
  if (!p) return;
  delete p->state;
  p->state = nullptr;
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(RDPICTSPOT),
    .dynamicSize = offsetof(RDPICTPROC, frame),
    .procSize = sizeof(RDPICTPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 2,
    .streamOpen = PictStreamOpen,
    .streamSection = PictStreamSection,
    .streamRead = PictStreamRead,
    .streamTell = PictStreamTell,
    .streamSeek = PictStreamSeek,
    .streamClose = PictStreamClose,
};
