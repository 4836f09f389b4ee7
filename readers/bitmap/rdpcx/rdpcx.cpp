// rdpcx: PCX pictures and the screen snapshots Ami Pro documents embed. Both store planar scan
// lines top line first (PCX run-length coded, snapshots raw); the planes of each line are joined
// into packed pixels or red, green, blue triples, one line per data call.
//
// Every header is checked at open: depths the reader cannot deliver, and widths the stored
// lines do not hold, are refused there. A run never reaches into the next line, so the stream
// position and the row are all a line needs to be decoded again.
#include <chunker.h>
#include <fileid.h>
#include <frame.h>
#include <streamio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bitmapcommon.h"
#include "rdpcx.h"

namespace {

const VWFORMATENTRY kFormats[] = {
    {FIID_PCX, VWKIND_BITMAP, "PCX"},
    {FIID_AMIBITMAP, VWKIND_BITMAP, "Ami Pro Snapshot"},
};

enum : uint8_t {
  kPaletteNone,
  kPaletteRgb8,       // the 8 primary colours of 3 one-bit planes
  kPaletteFixed16,
  kPaletteHeader16,
  kPaletteTrailer256,
  kPaletteFixed256,
};

constexpr int32_t kPcxData = 128;
constexpr int32_t kSnapshotData = 18;

uint16_t W(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// n bytes from the stream at pos: the bytes really there.
int ReadAt(VXBUFFER* vx, int32_t pos, uint8_t* out, int n) {
  if (VXSEEK(vx, pos, 0) != 0) return 0;
  int got = 0;
  for (; got < n; ++got) {
    int c = VxGetByte(vx);
    if (c < 0) break;
    out[got] = static_cast<uint8_t>(c);
  }
  return got;
}

int32_t DataStart(const RDPCXPROC* p) { return p->snapshot ? kSnapshotData : kPcxData; }

void Fixed16(uint8_t* out) {
  for (int i = 0; i < 16; ++i, out += 3) {
    int level = i < 8 ? 128 : 255;
    if (i == 0 || i == 8) {
      std::memset(out, i ? 192 : 0, 3);
      continue;
    }
    out[0] = i & 1 ? level : 0;
    out[1] = i & 2 ? level : 0;
    out[2] = i & 4 ? level : 0;
  }
}

// red from bit 2 of the index, green from bit 1, blue from bit 0.
void Primaries(uint8_t* out, int index, int level) {
  out[0] = index & 4 ? level : 0;
  out[1] = index & 2 ? level : 0;
  out[2] = index & 1 ? level : 0;
}

void Fixed256(uint8_t* out) {
  std::memset(out, 0, 768);
  int n = 0;
  auto put = [&](int r, int g, int b) {
    out[3 * n] = uint8_t(r), out[3 * n + 1] = uint8_t(g), out[3 * n + 2] = uint8_t(b);
    ++n;
  };
  put(0, 0, 0);
  for (int i = 1; i <= 6; ++i) {
    Primaries(out + 3 * n, i, 128);
    ++n;
  }
  put(192, 192, 192);
  put(0, 0, 0);
  put(0, 0, 0);
  for (int k = 1; k <= 18; ++k) put(255 * k / 19, 255 * k / 19, 255 * k / 19);
  for (int b = 0; b < 6; ++b) {
    for (int g = 0; g < 6; ++g) {
      for (int r = 0; r < 6; ++r) {
        bool corner = (r == 0 || r == 5) && (g == 0 || g == 5) && (b == 0 || b == 5);
        if (!corner) put(51 * r, 51 * g, 51 * b);
      }
    }
  }
  while (n < 248) put(0, 0, 0);
  put(128, 128, 128);
  for (int i = 249; i < 256; ++i) {
    Primaries(out + 3 * n, i, 255);
    ++n;
  }
}

int16_t PcxStreamOpen(HFILE file, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDPCXPROC* p = VwProc<RDPCXPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  if (formatId != FIID_PCX && formatId != FIID_AMIBITMAP) return VWERR_NOTMINE;
  std::memset(p, 0, offsetof(RDPCXPROC, frame));
  VXBUFFER* vx = &p->frame.stream;
  vx->handle = static_cast<int16_t>(file);
  uint8_t h[128] = {};
  p->snapshot = formatId == FIID_AMIBITMAP;
  uint16_t paletteInfo = 0;
  uint8_t encoding = 1;
  if (!p->snapshot) {
    if (ReadAt(vx, 0, h, 128) < 70 || h[0] != 10) return VWERR_NOTMINE;
    p->version = h[1];
    encoding = h[2];
    p->bitsPerPlane = h[3];
    int xmin = W(h + 4), ymin = W(h + 6), xmax = W(h + 8), ymax = W(h + 10);
    if (xmax < xmin || ymax < ymin) return VWERR_BADFILE;
    p->width = static_cast<uint16_t>(xmax - xmin + 1);
    p->height = static_cast<uint16_t>(ymax - ymin + 1);
    if (xmax - xmin + 1 > 0xFFFF || ymax - ymin + 1 > 0xFFFF) return VWERR_BADFILE;
    std::memcpy(p->headerPalette, h + 16, 48);
    p->planes = h[65];
    p->bytesPerLine = W(h + 66);
    paletteInfo = W(h + 68);
  } else {
    if (ReadAt(vx, 0, h, kSnapshotData) < 10 || h[0] != 83 || h[1] != 83) return VWERR_NOTMINE;
    p->width = W(h + 2);
    p->height = W(h + 4);
    p->bytesPerLine = W(h + 6);
    p->bitsPerPlane = h[8];
    p->planes = h[9];
  }
  int bits = p->bitsPerPlane, planes = p->planes;
  int depth = bits * planes;
  if (depth == 2 || depth == 3) depth = 4;
  if (depth >= 5 && depth <= 7) depth = 8;
  // 24 bits only as three planes of bytes: anything else has no packed form here.
  if ((depth != 1 && depth != 4 && depth != 8 && depth != 24) || (depth == 24 && bits != 8) ||
      (bits != 1 && bits != 2 && bits != 4 && bits != 8))
    return VWERR_BADFILE;
  if (p->width == 0 || p->height == 0 || p->bytesPerLine == 0) return VWERR_BADFILE;
  if (uint32_t(p->width) * bits > uint32_t(p->bytesPerLine) * 8) return VWERR_BADFILE;
  p->depth = static_cast<uint16_t>(depth);
  uint64_t lineBytes = uint64_t(planes) * p->bytesPerLine;
  if (!BmPlausibleSize(file, lineBytes, p->height, p->snapshot || encoding == 0 ? 2 : 64)) return VWERR_BADFILE;

  WORD flags = CHBF_PALETTE;
  const uint8_t* hp = p->headerPalette;
  const bool blackWhite = std::all_of(hp, hp + 6, [](uint8_t v) { return v == 0; }) ||
                          (std::all_of(hp, hp + 3, [](uint8_t v) { return v == 0; }) &&
                           std::all_of(hp + 3, hp + 6, [](uint8_t v) { return v == 255; }));
  if (bits == 1 && planes == 1 && !p->snapshot && !blackWhite) {
    // Two colours of the writer's choosing: kept, as for every 1-bit picture.
    p->paletteSource = kPaletteHeader16;
  } else if (bits == 1 && planes == 1) {
    flags = CHBF_BILEVEL;
  } else if (depth == 24) {
    flags = CHBF_RGBORDER;
  } else if (!p->snapshot && paletteInfo == 2) {
    flags = CHBF_GREY;
  } else if (bits == 1 && planes == 3) {
    // Writers put the 8 colours they used in the header; only an empty header means primaries.
    bool empty = std::all_of(p->headerPalette, p->headerPalette + 24, [](uint8_t v) { return v == 0; });
    p->paletteSource = empty || p->snapshot ? kPaletteRgb8 : kPaletteHeader16;
  } else if ((!p->snapshot && p->version == 3) || (p->snapshot && bits == 1 && planes == 4)) {
    p->paletteSource = kPaletteFixed16;
  } else if (bits == 8) {
    p->paletteSource = p->snapshot ? kPaletteFixed256 : kPaletteTrailer256;
  } else if (!p->snapshot) {
    p->paletteSource = kPaletteHeader16;
  }
  // Uncompressed PCX lines are taken as they stand, like a snapshot's.
  p->raw = p->snapshot || encoding == 0;
  p->header = BmHeader(flags, p->width, p->height, WORD(depth));

  p->lineSize = static_cast<uint32_t>(lineBytes);
  p->packedSize = depth == 24 ? 3u * p->width : (uint32_t(depth) * p->width + 7) / 8 + 1;
  p->line = static_cast<uint8_t*>(std::calloc(p->lineSize, 1));
  p->packed = static_cast<uint8_t*>(std::calloc(p->packedSize, 1));
  if (!p->line || !p->packed) {
    std::free(p->line);
    std::free(p->packed);
    p->line = p->packed = nullptr;
    return VWERR_NOMEMORY;
  }
  BmFillOpenInfo(info, p->snapshot ? VWCHARSET_ANSI : VWCHARSET_PC,
                 formatId == FIID_PCX ? "PCX" : "Ami Pro Snapshot");
  return VWERR_OK;
}

int16_t PcxStreamSection(HFILE file, HPROC proc) {
  RDPCXPROC* p = VwProc<RDPCXPROC>(proc);
  if (!p || !p->line) return VWERR_BADFILE;
  VWPROCFRAME* f = &p->frame;
  VXBUFFER* vx = &f->stream;
  vx->handle = static_cast<int16_t>(file);
  BmDeclare(f, p->header);
  if (p->header.flags & CHBF_PALETTE) {
    uint8_t pal[768] = {};
    int n = 16;
    switch (p->paletteSource) {
      case kPaletteRgb8:
        n = 8;
        for (int i = 0; i < 8; ++i) Primaries(pal + 3 * i, i, 255);
        break;
      case kPaletteFixed16: Fixed16(pal); break;
      case kPaletteHeader16:
        std::memcpy(pal, p->headerPalette, 48);
        n = 1 << std::min(4, int(p->depth));
        break;
      case kPaletteFixed256:
        n = 256;
        Fixed256(pal);
        break;
      case kPaletteTrailer256: {
        n = 0;
        uint32_t size = BmFileSize(file);
        uint8_t mark = 0;
        if (size >= 769 + kPcxData && ReadAt(vx, int32_t(size - 769), &mark, 1) == 1 && mark == 12) {
          n = ReadAt(vx, int32_t(size - 768), pal, 768) / 3;
        }
        break;
      }
      default: n = 0; break;
    }
    if (n || p->paletteSource != kPaletteNone) BmPutPalette(f, pal, n);
  }
  p->spot.pos = DataStart(p);
  p->spot.row = 0;
  VXSEEK(vx, p->spot.pos, 0);
  return VWERR_OK;
}

// One stored line (every plane) into the line buffer.
void ReadLine(RDPCXPROC* p) {
  VXBUFFER* vx = &p->frame.stream;
  uint8_t* out = p->line;
  const uint32_t size = p->lineSize;
  uint32_t at = 0;
  if (p->raw) {
    for (; at < size; ++at) {
      int c = VxGetByte(vx);
      if (c < 0) break;
      out[at] = static_cast<uint8_t>(c);
    }
  } else {
    while (at < size) {
      int c = VxGetByte(vx);
      if (c < 0) break;
      uint32_t n = 1;
      if (c >= 192) {
        n = c & 63;
        c = VxGetByte(vx);
        if (c < 0) break;
      }
      // A run past the line is cut there.
      n = std::min(n, size - at);
      std::memset(out + at, c, n);
      at += n;
    }
  }
  // What the file does not hold shows as 0.
  if (at < size) std::memset(out + at, 0, size - at);
}

// Pixel values from the planes, the last plane giving the highest bits, packed at the depth.
void JoinPlanes(const RDPCXPROC* p, uint8_t* out) {
  const int bits = p->bitsPerPlane, planes = p->planes;
  const unsigned mask = (1u << bits) - 1;
  std::memset(out, 0, p->packedSize);
  for (uint32_t x = 0; x < p->width; ++x) {
    unsigned v = 0;
    uint32_t bit = x * bits;
    for (int k = planes - 1; k >= 0; --k) {
      const uint8_t* plane = p->line + size_t(k) * p->bytesPerLine;
      v = (v << bits) | ((plane[bit / 8] >> (8 - bits - bit % 8)) & mask);
    }
    if (p->depth == 8) {
      out[x] = static_cast<uint8_t>(v);
    } else if (p->depth == 4) {
      out[x / 2] |= static_cast<uint8_t>(x & 1 ? v & 15 : v << 4);
    } else {
      out[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8));
    }
  }
}

int16_t PcxStreamRead(HFILE file, HPROC proc) {
  RDPCXPROC* p = VwProc<RDPCXPROC>(proc);
  if (!p || !p->line) return 0;
  VWPROCFRAME* f = &p->frame;
  f->stream.handle = static_cast<int16_t>(file);
  const bool direct = p->planes == 1 && p->bitsPerPlane == p->depth;
  for (;;) {
    if (p->spot.row >= p->height) {
      BmEnd(f);
      return 0;
    }
    ReadLine(p);
    const uint8_t* out = p->line;
    if (p->depth == 24) {
      const uint8_t* r = p->line;
      const uint8_t* g = r + p->bytesPerLine;
      const uint8_t* b = g + p->bytesPerLine;
      for (uint32_t x = 0; x < p->width; ++x) {
        p->packed[3 * x] = r[x], p->packed[3 * x + 1] = g[x], p->packed[3 * x + 2] = b[x];
      }
      out = p->packed;
    } else if (!direct) {
      JoinPlanes(p, p->packed);
      out = p->packed;
    }
    if (BmPutLine(f, out, &p->spot.row, p->height)) return 0;
  }
}

void PcxStreamClose(HFILE, HPROC proc) {
  RDPCXPROC* p = VwProc<RDPCXPROC>(proc);
  if (!p) return;
  std::free(p->line);
  std::free(p->packed);
  p->line = p->packed = nullptr;
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDPCX_SAVESIZE,
    .dynamicSize = offsetof(RDPCXPROC, frame),
    .procSize = sizeof(RDPCXPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 2,
    .streamOpen = PcxStreamOpen,
    .streamSection = PcxStreamSection,
    .streamRead = PcxStreamRead,
    .streamClose = PcxStreamClose,
};
