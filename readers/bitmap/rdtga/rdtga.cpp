// rdtga: TARGA pictures. One bitmap section: the colour map as the palette where the image uses
// one, then one scan line per data call, in the order the descriptor gives.
//
// Input goes through the 4 KB block buffer; the spot holds its position and the run-length
// packet being taken, so a line may start in the middle of a packet. Depths the format lacks
// are refused at open, and the line is sized from the header.
#include <chunker.h>
#include <fileid.h>
#include <frame.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bitmapcommon.h"
#include "rdtga.h"

namespace {

const VWFORMATENTRY kFormats[] = {{FIID_TARGA, VWKIND_BITMAP, "Truevision TARGA"}};

bool Mapped(uint8_t type) { return type == 1 || type == 9; }
bool TrueColour(uint8_t type) { return type == 2 || type == 10; }
bool Grey(uint8_t type) { return type == 3 || type == 11; }

// Past the end of the file every byte reads as 255.
int Byte(HFILE file, RDTGAPROC* p) {
  int c = BmGetByte(file, &p->rb);
  return c < 0 ? 255 : c;
}

int PixelBytes(const RDTGAPROC* p) { return p->depth / 8; }

// The next n bytes of pixel data. Run-length packets run on across line ends: the packet being
// taken stays in the spot.
void NextBytes(HFILE file, RDTGAPROC* p, uint8_t* out, uint32_t n) {
  if (!p->rle) {
    BmGetBytes(file, &p->rb, out, n, 255);
    return;
  }
  RDTGASPOT& s = p->spot;
  const int pixel = PixelBytes(p);
  while (n > 0) {
    if (s.packetCount == 0) {
      int h = Byte(file, p);
      s.packetCount = static_cast<uint16_t>(h >= 128 ? (h & 127) + 1 : 1);
      s.packetLength = static_cast<uint16_t>(h >= 128 ? pixel : ((h & 127) + 1) * pixel);
      BmGetBytes(file, &p->rb, s.packet, s.packetLength, 255);
      s.packetIndex = 0;
    }
    if (s.packetIndex == 0 && s.packetLength == pixel && s.packetCount > 1 && n >= uint32_t(pixel)) {
      // Whole pixels of a run at once.
      uint32_t copies = std::min<uint32_t>(s.packetCount, n / pixel);
      for (uint32_t i = 0; i < copies; ++i, out += pixel) std::memcpy(out, s.packet, pixel);
      n -= copies * pixel;
      s.packetCount = static_cast<uint16_t>(s.packetCount - copies);
      continue;
    }
    uint32_t k = std::min<uint32_t>(s.packetLength - s.packetIndex, n);
    std::memcpy(out, s.packet + s.packetIndex, k);
    out += k;
    n -= k;
    s.packetIndex = static_cast<uint16_t>(s.packetIndex + k);
    if (s.packetIndex >= s.packetLength) {
      s.packetIndex = 0;
      --s.packetCount;
    }
  }
}

// A 5-5-5 value's channel widened to 8 bits.
uint8_t Five(unsigned v) { return static_cast<uint8_t>(v * 255 / 31); }

void TgaStreamClose(HFILE, HPROC proc);

int16_t TgaStreamOpen(HFILE file, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDTGAPROC* p = VwProc<RDTGAPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  if (formatId != FIID_TARGA) return VWERR_NOTMINE;
  std::memset(p, 0, offsetof(RDTGAPROC, frame));
  BmInitBlocks(&p->rb);
  uint8_t h[18];
  for (uint8_t& b : h) {
    int c = BmGetByte(file, &p->rb);
    if (c < 0) return VWERR_BADFILE;
    b = static_cast<uint8_t>(c);
  }
  p->idLength = h[0];
  p->mapType = h[1];
  p->imageType = h[2];
  p->mapFirst = static_cast<uint16_t>(h[3] | h[4] << 8);
  p->mapLength = static_cast<uint16_t>(h[5] | h[6] << 8);
  p->mapEntrySize = h[7] == 15 ? 16 : h[7];
  uint16_t width = static_cast<uint16_t>(h[12] | h[13] << 8);
  uint16_t height = static_cast<uint16_t>(h[14] | h[15] << 8);
  p->depth = h[16] == 15 ? 16 : h[16];
  p->descriptor = h[17];
  WORD flags = 0, bits = 24;
  if (Mapped(p->imageType) || Grey(p->imageType)) {
    if (p->depth != 8) return VWERR_BADFILE;
    flags = Mapped(p->imageType) ? CHBF_PALETTE : CHBF_GREY;
    bits = 8;
  } else if (TrueColour(p->imageType)) {
    if (p->depth != 16 && p->depth != 24 && p->depth != 32) return VWERR_BADFILE;
  } else {
    return VWERR_NODATA;
  }
  if (width == 0 || height == 0) return VWERR_NODATA;
  p->rle = (p->imageType & 8) != 0;
  if (!(p->descriptor & 0x20)) flags |= CHBF_BOTTOMUP;
  p->lineBytes = uint32_t(width) * bits / 8;
  if (!BmPlausibleSize(file, p->lineBytes, height, p->rle ? 128 : 2)) return VWERR_BADFILE;
  uint32_t mapBytes = p->mapType ? uint32_t(p->mapLength) * ((p->mapEntrySize + 1) / 8) : 0;
  p->dataPos = 18 + p->idLength + mapBytes;
  p->header = BmHeader(flags, width, height, bits);
  p->line = static_cast<uint8_t*>(std::calloc(p->lineBytes, 1));
  p->raw = static_cast<uint8_t*>(std::calloc(uint32_t(width) * 4, 1));
  if (!p->line || !p->raw) {
    TgaStreamClose(file, proc);
    return VWERR_NOMEMORY;
  }
  BmFillOpenInfo(info, VWCHARSET_ANSI, kFormats[0].name);
  return VWERR_OK;
}

int16_t TgaStreamSection(HFILE file, HPROC proc) {
  RDTGAPROC* p = VwProc<RDTGAPROC>(proc);
  if (!p || !p->line) return VWERR_BADFILE;
  VWPROCFRAME* f = &p->frame;
  BmDeclare(f, p->header);
  if (p->mapType && !TrueColour(p->imageType)) {
    if (RBSEEK(file, &p->rb, 18 + p->idLength, 0) != 0) return VWERR_BADFILE;
    uint8_t pal[256 * 3];
    int n = 0;
    for (; n < p->mapFirst && n < 256; ++n) std::memset(pal + 3 * n, 255, 3);
    // Entries past the 256th are not kept.
    for (uint32_t i = 0; i < p->mapLength && n < 256; ++i, ++n) {
      uint8_t* e = pal + 3 * n;
      if (p->mapEntrySize == 16) {
        unsigned v = Byte(file, p);
        v |= unsigned(Byte(file, p)) << 8;
        e[0] = Five((v >> 10) & 31), e[1] = Five((v >> 5) & 31), e[2] = Five(v & 31);
      } else if (p->mapEntrySize == 24 || p->mapEntrySize == 32) {
        e[2] = static_cast<uint8_t>(Byte(file, p));
        e[1] = static_cast<uint8_t>(Byte(file, p));
        e[0] = static_cast<uint8_t>(Byte(file, p));
        if (p->mapEntrySize == 32) Byte(file, p);
      } else {
        std::memset(e, 255, 3);
      }
    }
    BmPutPalette(f, pal, n);
  }
  std::memset(&p->spot, 0, sizeof p->spot);
  p->spot.pos = static_cast<int32_t>(p->dataPos);
  if (RBSEEK(file, &p->rb, p->spot.pos, 0) != 0) return VWERR_BADFILE;
  return VWERR_OK;
}

void FillLine(HFILE file, RDTGAPROC* p) {
  uint8_t* out = p->line;
  const uint32_t width = p->header.width;
  if (!TrueColour(p->imageType) || p->depth == 24) {
    NextBytes(file, p, out, p->lineBytes);  // 24 bits come blue, green, red: as delivered
    return;
  }
  // 16 and 32 bits: the stored pixels go to the end of the line, then are narrowed in place.
  const uint32_t in = uint32_t(PixelBytes(p)) * width;
  uint8_t* raw = p->raw;
  NextBytes(file, p, raw, in);
  for (uint32_t x = 0; x < width; ++x, out += 3) {
    if (p->depth == 16) {
      unsigned v = raw[2 * x] | unsigned(raw[2 * x + 1]) << 8;
      out[0] = Five(v & 31), out[1] = Five((v >> 5) & 31), out[2] = Five((v >> 10) & 31);
    } else {
      std::memcpy(out, raw + 4 * x, 3);
    }
  }
}

int16_t TgaStreamRead(HFILE file, HPROC proc) {
  RDTGAPROC* p = VwProc<RDTGAPROC>(proc);
  if (!p || !p->line) return 0;
  VWPROCFRAME* f = &p->frame;
  for (;;) {
    if (p->spot.row >= p->header.height) {
      BmEnd(f);
      return 0;
    }
    FillLine(file, p);
    if (BmPutLine(f, p->line, &p->spot.row, p->header.height)) return 0;
  }
}

int16_t TgaStreamTell(HFILE, HPROC proc) {
  RDTGAPROC* p = VwProc<RDTGAPROC>(proc);
  if (p) RbStreamTell(&p->rb, &p->spot);
  return 0;
}

int16_t TgaStreamSeek(HFILE file, HPROC proc) {
  RDTGAPROC* p = VwProc<RDTGAPROC>(proc);
  if (!p) return -1;
  RDTGASPOT& s = p->spot;
  if (s.packetLength > RDTGA_PACKETMAX || (s.packetCount && s.packetIndex >= s.packetLength)) return -1;
  return RbStreamSeek(file, &p->rb, &p->frame, &p->spot);
}

void TgaStreamClose(HFILE, HPROC proc) {
  RDTGAPROC* p = VwProc<RDTGAPROC>(proc);
  if (!p) return;
  std::free(p->line);
  std::free(p->raw);
  p->line = p->raw = nullptr;
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDTGA_SAVESIZE,
    .dynamicSize = offsetof(RDTGAPROC, frame),
    .procSize = sizeof(RDTGAPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .streamOpen = TgaStreamOpen,
    .streamSection = TgaStreamSection,
    .streamRead = TgaStreamRead,
    .streamTell = TgaStreamTell,
    .streamSeek = TgaStreamSeek,
    .streamClose = TgaStreamClose,
};
