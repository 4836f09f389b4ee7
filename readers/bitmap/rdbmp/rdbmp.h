// rdbmp's instance record.
#pragma once

#include <cstdint>

#include <frame.h>

#define RDBMP_SAVESIZE 13

#pragma pack(push, 1)
struct RDBMPSPOT {
  int32_t pos;        // file position of the next row's bytes
  uint16_t row;       // rows delivered in the current section
  uint16_t pending;   // a run-length delta or end of bitmap is still being filled in
  uint8_t fill;       // value of skipped pixels
  uint16_t deltaCol;  // column where decoding resumes
  uint16_t deltaRow;  // row where decoding resumes (the height after the end of the bitmap)
};

// What one section (one image) needs; the chunker keeps a copy per section.
struct RDBMPSECTION {
  uint16_t image;       // index of the image (icons and cursors)
  uint16_t width, height;
  uint16_t bits;        // bits per pixel as stored
  uint16_t outBits;     // bits per pixel as delivered (1, 4, 8 or 24)
  uint16_t compression; // 0 none, 1 8-bit run length, 2 4-bit run length, 3 bit fields
  uint8_t topDown;      // rows are stored top line first
  uint8_t masked;       // an AND mask follows the colour rows (icons and cursors)
  uint32_t rowBytes;    // stored bytes of one row
  uint32_t bitsPos;     // file position of the first row
  uint32_t maskPos;     // file position of the first mask row
  uint32_t maskRowBytes;
  uint32_t fieldMask[3];  // red, green, blue bit fields of 16- and 32-bit pixels
  uint16_t colours;       // palette entries
  uint8_t palette[256][3];  // blue, green, red: icons expand their pixels through it
};
#pragma pack(pop)
static_assert(sizeof(RDBMPSPOT) == RDBMP_SAVESIZE);

struct RDBMPPROC {
  RDBMPSPOT spot;
  RDBMPSECTION sec;
  uint16_t kind;        // 0 bitmap file, 1 icon or cursor, 2 Corel Draw 2.x, 4 Word bitmap
  uint32_t headerPos;   // the bitmap header, or the icon directory
  uint16_t imageCount;
  uint16_t nextImage;   // the image the next section declared shows
  uint8_t* line;        // one decoded row (and its stored bytes), sized to the widest row
  uint32_t lineSize;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDBMPPROC>());
