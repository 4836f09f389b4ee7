// rdwmf's instance record.
#pragma once

#include <cstdint>

#include <chunker.h>
#include <frame.h>

#define RDWMF_SAVESIZE 14

#pragma pack(push, 1)
struct RDWMFSPOT {
  int32_t pos;       // the stream position (never moved: the file is not read)
  uint8_t drawn;     // the fixed drawing has been sent
  uint8_t unused[9];
};
struct RDWMFSTATE {
  CHVECTORHEADER header;
  int16_t file;
};
#pragma pack(pop)
static_assert(sizeof(RDWMFSPOT) == RDWMF_SAVESIZE);

struct RDWMFPROC {
  RDWMFSPOT spot;
  RDWMFSTATE st;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDWMFPROC>());

// The placeable header's key, the first double word of a metafile file.
#define RDWMF_PLACEABLEKEY 0x9AC6CDD7u
#define RDWMF_PLACEABLESIZE 22
