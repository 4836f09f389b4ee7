// Small pieces every bitmap reader needs: the open information, the section's declaration and
// palette, a sanity bound on the picture's size, and end-aware bytes from the block buffer.
#pragma once

#include <chunker.h>
#include <frame.h>
#include <input.h>
#include <streamio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

inline void BmFillOpenInfo(VWOPENINFO* info, int16_t charset, const char* name) {
  if (!info) return;
  info->kind = VWKIND_BITMAP;
  info->charset = charset;
  std::memset(info->name, 0, sizeof info->name);
  std::memcpy(info->name, name, std::min(sizeof info->name - 1, std::strlen(name)));
}

inline CHBITMAPHEADER BmHeader(WORD flags, WORD width, WORD height, WORD bits) {
  CHBITMAPHEADER h{};
  h.size = sizeof h;
  h.flags = flags;
  h.width = h.tileWidth = width;
  h.height = height;
  h.tileHeight = 1;
  h.bitsPerPixel = bits;
  h.planes = 1;
  return h;
}

// Declares the bitmap section.
inline void BmDeclare(const VWPROCFRAME* f, const CHBITMAPHEADER& h) {
  VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_BITMAP));
  VwSortn<SORTN_PUTBITMAPHEADER>(f, &h);
}

// Sends n palette entries given as red, green, blue triples.
inline void BmPutPalette(const VWPROCFRAME* f, const uint8_t* rgb, int n) {
  VwSortn<SORTN_STARTPALETTE>(f);
  for (int i = 0; i < n; ++i, rgb += 3) {
    VwSortn<SORTN_PUTPALETTEENTRY>(f, uint16_t(rgb[0]), uint16_t(rgb[1]), uint16_t(rgb[2]));
  }
  VwSortn<SORTN_ENDPALETTE>(f);
}

// Ends the section's reading: the input has nothing more for it.
inline void BmEnd(const VWPROCFRAME* f) { VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_EOF), int32_t(0)); }

// Sends a line and the break after it, counting it in row: true when the read is to return (the
// picture's last line went, or the chunker answered that the chunk is full).
inline bool BmPutLine(const VWPROCFRAME* f, const uint8_t* line, uint16_t* row, uint16_t height) {
  VwSortn<SORTN_PUTSCANLINEDATA>(f, static_cast<const BYTE*>(line));
  if (++*row >= height) {
    BmEnd(f);
    return true;
  }
  return VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_SCANLINE), int32_t(0)) == 1;
}

// The file's size, leaving its position as it was.
inline uint32_t BmFileSize(HFILE file) {
  LONG here = VXBLOCKTELL(file);
  if (VXBLOCKSEEK(file, 0, 2) < 0) return 0;
  LONG end = VXBLOCKTELL(file);
  VXBLOCKSEEK(file, here, 0);
  return end > 0 ? static_cast<uint32_t>(end) : 0;
}

// A picture far larger than its file could ever have encoded is a damaged header, not a
// truncated file: refusing it spares the chunker gigabytes of empty rows. ratio is the most the
// format's coding can expand its bytes.
inline bool BmPlausibleSize(HFILE file, uint64_t lineBytes, uint32_t height, uint32_t ratio) {
  uint64_t limit = std::max<uint64_t>(1u << 20, uint64_t(ratio) * BmFileSize(file));
  return lineBytes * height <= limit;
}

// The next byte of a block buffer, or -1 at the end of the input.
inline int BmGetByte(HFILE file, RBBUFFER* rb) {
  if (rb->remaining > 0) {
    --rb->remaining;
    return *rb->next++;
  }
  if (rb->atEnd) return -1;
  int32_t want = rb->start + rb->valid;
  int c = RBFILLBUF(file, rb);
  return rb->start == want && rb->valid > 0 ? c : -1;
}

// n bytes of a block buffer into out; what the file does not hold reads as fill. The bytes
// really read.
inline uint32_t BmGetBytes(HFILE file, RBBUFFER* rb, uint8_t* out, uint32_t n, uint8_t fill) {
  uint32_t got = 0;
  while (got < n) {
    if (rb->remaining > 0) {
      uint32_t k = std::min<uint32_t>(uint32_t(rb->remaining), n - got);
      std::memcpy(out + got, rb->next, k);
      rb->next += k;
      rb->remaining = static_cast<int16_t>(rb->remaining - k);
      got += k;
      continue;
    }
    int c = BmGetByte(file, rb);
    if (c < 0) break;
    out[got++] = static_cast<uint8_t>(c);
  }
  std::memset(out + got, fill, n - got);
  return got;
}

// An empty block buffer whose first take reads the block at 0.
inline void BmInitBlocks(RBBUFFER* rb) {
  std::memset(rb, 0, sizeof *rb);
  rb->next = rb->data;
}
