// rdtga's instance record.
#pragma once

#include <cstdint>

#include <chunker.h>
#include <frame.h>
#include <input.h>

#define RDTGA_SAVESIZE 524
#define RDTGA_PACKETMAX 512  // a raw packet of 128 pixels of 4 bytes

#pragma pack(push, 1)
// A line may begin inside a run-length packet: the packet travels with the position.
struct RDTGASPOT {
  int32_t pos;           // file position of the next byte
  uint16_t row;          // lines delivered
  uint16_t packetCount;  // passes still owed over the packet data; 0: the next byte starts a packet
  uint16_t packetLength;
  uint16_t packetIndex;  // next byte of the packet data
  uint8_t packet[RDTGA_PACKETMAX];
};
#pragma pack(pop)
static_assert(sizeof(RDTGASPOT) == RDTGA_SAVESIZE);

struct RDTGAPROC {
  RDTGASPOT spot;
  CHBITMAPHEADER header;
  RBBUFFER rb;
  uint8_t* line;        // one delivered line
  uint8_t* raw;         // one stored line of 16- or 32-bit pixels
  uint32_t lineBytes;   // bytes of a delivered line
  uint8_t imageType, mapType, mapEntrySize, depth, descriptor, idLength, rle;
  uint16_t mapFirst, mapLength;
  uint32_t dataPos;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDTGAPROC>());
