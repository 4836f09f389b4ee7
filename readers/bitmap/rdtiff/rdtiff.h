// rdtiff's instance record.
#pragma once

#include <cstdint>

#include <frame.h>

#define RDTIFF_STACKMAX 19
#define RDTIFF_REFERENCEMAX 4096  // the widest row of two-dimensional coding, in bytes

#pragma pack(push, 1)
struct RDTIFFSPOT {
  uint32_t stack[RDTIFF_STACKMAX];  // unused, 0 (the directories to show are listed at open)
  uint32_t images;                  // images begun so far
  uint16_t depth;                   // unused, 0
  uint32_t ifd;                     // the directory of the current image
  uint32_t row;                     // the next row to deliver, 0 the top one
  uint32_t ccittByte;               // CCITT position in the current strip's data
  uint16_t ccittBit;                // and its bit, 0 the top one
  uint16_t blankRest;               // the end-of-data mark was met: further rows are 0
  uint8_t reference[RDTIFF_REFERENCEMAX];  // the last decoded row, the reference of 2-D coding
};
#pragma pack(pop)
static_assert(sizeof(RDTIFFSPOT) == 4194);

struct TiffState;

struct RDTIFFPROC {
  RDTIFFSPOT spot;
  TiffState* state;  // made at open, freed at close
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDTIFFPROC>());

// Internal results of reading a directory (0 good).
enum : int16_t {
  TIFF_BADTYPE = 1,
  TIFF_NOWIDTH = 4,
  TIFF_NOLENGTH = 5,
  TIFF_NOSTRIPS = 6,
  TIFF_BADPHOTOMETRIC = 9,
  TIFF_BADPREDICTOR = 10,
  TIFF_BADBITS = 12,
  TIFF_ZEROWIDTH = 16,
  TIFF_ZEROLENGTH = 17,
  TIFF_PREDICTORBITS = 18,
  TIFF_BADCOMPRESSION = 19,
  TIFF_BADSAMPLES = 20,
  TIFF_NOCOLORMAP = 21,
  TIFF_TOOLARGE = 22,
  TIFF_UNREADABLE = -1,
};
