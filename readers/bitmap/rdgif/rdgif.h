// rdgif's instance record.
#pragma once

#include <cstdint>

#include <chunker.h>
#include <frame.h>
#include <input.h>

#define RDGIF_SAVESIZE 6
#define RDGIF_CODES 4096

#pragma pack(push, 1)
struct RDGIFSPOT {
  int32_t image;  // file position of the image's descriptor (the byte after its ',')
  uint16_t row;   // rows delivered in the image
};
#pragma pack(pop)
static_assert(sizeof(RDGIFSPOT) == RDGIF_SAVESIZE);

// The LZW tables and the string stack.
struct RDGIFLZW {
  uint16_t prefix[RDGIF_CODES];
  uint8_t suffix[RDGIF_CODES];
  uint8_t stack[RDGIF_CODES + 2];
};

// The decoder as it stood before a row: a reader put back inside the image it has loaded
// resumes from the nearest one at or before the row instead of from the image's start.
struct RDGIFSNAPSHOT {
  uint16_t row;
  int32_t pos;  // file position of the next byte
  uint32_t acc;
  uint8_t bits, blockLeft, ended, codeSize;
  uint16_t nextFree, limit, depth;
  int32_t prev;
  uint8_t first;
  RDGIFLZW lzw;
};

struct RDGIFPROC {
  RDGIFSPOT spot;
  RBBUFFER rb;
  // The image whose decoding state is loaded, and the rows produced from that state.
  int32_t loaded;
  uint16_t rowsDone;
  uint8_t globalTable, globalBits;
  uint16_t width, height;
  uint8_t interlaced, colourBits, hasTable;
  uint32_t rowBytes;  // packed bytes of a delivered row
  CHBITMAPHEADER header;
  uint8_t palette[256 * 3];
  // Buffers: pixels of one row (a byte each), the packed row, the first three interlace passes.
  uint8_t* pixels;
  uint8_t* packed;
  uint8_t* passes;
  uint32_t pixelsSize, packedSize, passesSize;
  RDGIFLZW* lzw;
  RDGIFSNAPSHOT* snapshots;  // of the loaded image, every kSnapshotRows rows
  uint16_t snapshotCount, snapshotRoom;
  // The decoder.
  uint32_t acc;
  uint8_t bits;       // bits in acc
  uint8_t blockLeft;  // bytes left in the current data sub-block
  uint8_t ended;      // the end code, the data's terminator or the file's end was reached
  uint8_t minSize, codeSize;
  uint16_t nextFree, limit;
  uint16_t depth;     // bytes on the string stack
  int32_t prev;
  uint8_t first;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDGIFPROC>());
