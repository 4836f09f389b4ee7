// rdpcx's instance record.
#pragma once

#include <cstdint>

#include <chunker.h>
#include <frame.h>

#define RDPCX_SAVESIZE 6

#pragma pack(push, 1)
struct RDPCXSPOT {
  int32_t pos;   // file position of the next line (the frame's tell and seek keep it)
  uint16_t row;  // lines delivered
};
#pragma pack(pop)
static_assert(sizeof(RDPCXSPOT) == RDPCX_SAVESIZE);

struct RDPCXPROC {
  RDPCXSPOT spot;
  uint8_t snapshot;     // an Ami Pro snapshot
  uint8_t raw;          // lines stored uncoded (snapshots, PCX encoding 0)
  uint8_t version;
  uint8_t bitsPerPlane;
  uint8_t planes;
  uint16_t bytesPerLine;  // per plane
  uint16_t width, height;
  uint16_t depth;         // 1, 4, 8 or 24 as delivered
  uint8_t paletteSource;  // one of the kPalette* values
  CHBITMAPHEADER header;
  uint8_t headerPalette[48];  // the 16 colours of a PCX header
  uint8_t* line;              // planes x bytes per line
  uint8_t* packed;            // the joined pixels
  uint32_t lineSize, packedSize;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDPCXPROC>());
