// rdimg: GEM bitmap images. One bitmap section, one scan line per data call, top line first.
// Every data byte is complemented on the way in: in a monochrome image a set bit shows black,
// and in the four-plane form a pixel whose planes are all clear shows white.
//
// A line may be owed several times (vertical replication). When a chunk ends between its
// copies, the spot keeps where the line's items start and how many copies are still owed, so
// the line is decoded again and its copies finished, rows in order and their count unchanged.
// Runs and patterns are clipped to the line.
#include <chunker.h>
#include <fileid.h>
#include <frame.h>

#include <cstdlib>
#include <cstring>

#include "bitmapcommon.h"
#include "rdimg.h"

namespace {

const VWFORMATENTRY kFormats[] = {{FIID_GEMIMG, VWKIND_BITMAP, "GEM Bitmap (IMG)"}};

// Past the end of the file every byte reads as 255.
uint8_t Byte(HFILE file, RDIMGPROC* p) {
  int c = BmGetByte(file, &p->rb);
  return static_cast<uint8_t>(c < 0 ? 255 : c);
}

// The 16 colours of the four-plane form, indexed by the complement of the plane bits.
void FourPlanePalette(uint8_t* pal) {
  for (int i = 0; i < 16; ++i, pal += 3) {
    if (i == 0 || i == 8 || i == 15) {
      std::memset(pal, i == 0 ? 0 : i == 8 ? 192 : 255, 3);
      continue;
    }
    int level = i < 8 ? 128 : 255;
    pal[0] = i & 1 ? 0 : level;
    pal[1] = i & 2 ? 0 : level;
    pal[2] = i & 4 ? 0 : level;
  }
}

int16_t ImgStreamOpen(HFILE file, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDIMGPROC* p = VwProc<RDIMGPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  if (formatId != FIID_GEMIMG) return VWERR_NOTMINE;
  std::memset(p, 0, offsetof(RDIMGPROC, frame));
  BmInitBlocks(&p->rb);
  uint16_t w[9] = {};
  for (int i = 0; i < 8; ++i) {
    int hi = BmGetByte(file, &p->rb), lo = BmGetByte(file, &p->rb);
    if (hi < 0 || lo < 0) return VWERR_BADFILE;
    w[i] = static_cast<uint16_t>(hi << 8 | lo);
  }
  const uint16_t headerLength = w[1], planes = w[2], width = w[6], height = w[7];
  if (headerLength < 8) return VWERR_BADFILE;
  if (headerLength >= 9) {
    int hi = BmGetByte(file, &p->rb), lo = BmGetByte(file, &p->rb);
    w[8] = static_cast<uint16_t>((hi < 0 ? 0 : hi) << 8 | (lo < 0 ? 0 : lo));
  }
  if (w[3] > RDIMG_PATTERNMAX) return VWERR_BADFILE;
  p->patternLength = w[3];
  // A longer header is skipped: the data starts after all its words.
  p->dataPos = 2 * int32_t(headerLength);

  WORD flags = 0, bits = 24;
  p->planes = 1;
  if (planes == 1) {
    flags = CHBF_BILEVEL;
    bits = 1;
  } else if (headerLength != 9) {
    flags = CHBF_PALETTE;
    bits = 4;
    p->planes = 4;
  } else if (w[8] & 1) {
    flags = CHBF_GREY;
    bits = 8;
  }
  if (p->planes == 4) {
    p->planeBytes = (uint32_t(width) + 7) / 8;
    p->lineSize = 4 * p->planeBytes;
  } else {
    // The stored line: a byte more when the width is not whole bytes of 8 pixels.
    p->planeBytes = uint32_t(width) * bits / 8 + (width % 8 ? 1 : 0);
    p->lineSize = p->planeBytes;
  }
  p->header = BmHeader(flags, width, height, bits);
  // Replicated lines and runs expand a few bytes to many lines: a generous bound.
  if (!BmPlausibleSize(file, p->lineSize, height, 4096) || uint64_t(p->lineSize) * height > (256u << 20))
    return VWERR_BADFILE;
  p->line = static_cast<uint8_t*>(std::calloc(p->lineSize + 1, 1));
  if (!p->line) return VWERR_NOMEMORY;
  BmFillOpenInfo(info, VWCHARSET_ANSI, kFormats[0].name);
  return VWERR_OK;
}

int16_t ImgStreamSection(HFILE file, HPROC proc) {
  RDIMGPROC* p = VwProc<RDIMGPROC>(proc);
  if (!p || !p->line) return VWERR_BADFILE;
  VWPROCFRAME* f = &p->frame;
  BmDeclare(f, p->header);
  if (p->header.flags & CHBF_PALETTE) {
    uint8_t pal[48];
    FourPlanePalette(pal);
    BmPutPalette(f, pal, 16);
  }
  std::memset(&p->spot, 0, sizeof p->spot);
  p->spot.pos = p->dataPos;
  if (RBSEEK(file, &p->rb, p->spot.pos, 0) != 0) return VWERR_BADFILE;
  return VWERR_OK;
}

// Writes file byte v (complemented) at byte index i of plane line k.
void Put(RDIMGPROC* p, int k, uint32_t i, uint8_t v) {
  if (i >= p->planeBytes) return;  // clipped to the line
  uint8_t c = static_cast<uint8_t>(~v);
  if (p->planes == 1) {
    p->line[i] = c;
    return;
  }
  // Eight pixels become four bytes of two pixels, the even pixel in the high nibble.
  uint8_t* out = p->line + 4 * i;
  const uint8_t high = static_cast<uint8_t>(16 << k), low = static_cast<uint8_t>(1 << k);
  for (int j = 0; j < 4; ++j) {
    uint8_t b = out[j] & static_cast<uint8_t>(~(high | low));
    if (c & (0x80 >> (2 * j))) b |= high;
    if (c & (0x40 >> (2 * j))) b |= low;
    out[j] = b;
  }
}

// Decodes the items of one whole line; answers the copies a replication item asked for (0: none).
int DecodeLine(HFILE file, RDIMGPROC* p) {
  int copies = 0;
  for (int k = 0; k < p->planes; ++k) {
    uint32_t i = 0;
    while (i < p->planeBytes) {
      uint8_t b = Byte(file, p);
      if (b == 0) {
        uint8_t n = Byte(file, p);
        if (n == 0 && i == 0) {
          if (Byte(file, p) == 0xFF) copies = Byte(file, p);
          continue;
        }
        for (uint32_t j = 0; j < p->patternLength; ++j) p->pattern[j] = Byte(file, p);
        for (int r = 0; r < n && i < p->planeBytes; ++r) {
          for (uint32_t j = 0; j < p->patternLength; ++j) Put(p, k, i++, p->pattern[j]);
        }
      } else if (b == 0x80) {
        uint8_t n = Byte(file, p);
        for (int j = 0; j < n; ++j) Put(p, k, i++, Byte(file, p));
      } else {
        uint8_t v = b & 0x80 ? 0xFF : 0x00;
        for (int j = 0; j < (b & 127); ++j) Put(p, k, i++, v);
      }
    }
  }
  return copies;
}

int16_t ImgStreamRead(HFILE file, HPROC proc) {
  RDIMGPROC* p = VwProc<RDIMGPROC>(proc);
  if (!p || !p->line) return 0;
  VWPROCFRAME* f = &p->frame;
  RDIMGSPOT& s = p->spot;
  if (s.owed > 0) {
    // A chunk ended between the copies of a line: decode it again and finish them.
    if (RBSEEK(file, &p->rb, s.linePos, 0) != 0) s.owed = 0;
    else DecodeLine(file, p);
  }
  for (;;) {
    if (s.row >= p->header.height) {
      BmEnd(f);
      return 0;
    }
    if (s.owed == 0) {
      s.linePos = RBTELL(&p->rb);
      int copies = DecodeLine(file, p);
      s.owed = static_cast<uint16_t>(copies > 1 ? copies : 1);
    }
    while (s.owed > 0) {
      --s.owed;
      if (BmPutLine(f, p->line, &s.row, p->header.height)) {
        if (s.row >= p->header.height) s.owed = 0;
        return 0;
      }
    }
  }
}

int16_t ImgStreamTell(HFILE, HPROC proc) {
  RDIMGPROC* p = VwProc<RDIMGPROC>(proc);
  if (p) RbStreamTell(&p->rb, &p->spot);
  return 0;
}

int16_t ImgStreamSeek(HFILE file, HPROC proc) {
  RDIMGPROC* p = VwProc<RDIMGPROC>(proc);
  return p ? RbStreamSeek(file, &p->rb, &p->frame, &p->spot) : -1;
}

void ImgStreamClose(HFILE, HPROC proc) {
  RDIMGPROC* p = VwProc<RDIMGPROC>(proc);
  if (!p) return;
  std::free(p->line);
  p->line = nullptr;
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDIMG_SAVESIZE,
    .dynamicSize = offsetof(RDIMGPROC, frame),
    .procSize = sizeof(RDIMGPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .streamOpen = ImgStreamOpen,
    .streamSection = ImgStreamSection,
    .streamRead = ImgStreamRead,
    .streamTell = ImgStreamTell,
    .streamSeek = ImgStreamSeek,
    .streamClose = ImgStreamClose,
};
