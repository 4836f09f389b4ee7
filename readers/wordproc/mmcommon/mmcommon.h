// Routines shared by the readers of block-file documents whose text carries one-byte codes and
// line-drawing characters.
#pragma once

#include <cstdint>

#include <frame.h>

#define MM_MAXTABS 50

// The tab stops of the format line in force: columns ended by 0, and a decimal mark per stop.
struct MMTABS {
  uint8_t stops[MM_MAXTABS + 1];
  uint8_t decimal[MM_MAXTABS + 1];
};

// A 16-bit little-endian value from the stream (a missing byte counts as 0).
uint16_t MMGETWORD(VXBUFFER* vx);

// Block graphics and line-drawing codes (below 0x40) as code-page characters; any other byte
// unchanged.
uint8_t MMMAPCHAR(uint8_t c);

// The first stop at or after column, or -1 when there is none or it lies at or beyond the right
// margin. With decimal set, a stop left of the margin is marked decimal.
int MMFINDTAB(MMTABS* tabs, int column, int rightMargin, bool decimal);

// The font number of a font code: 'A'-'Z' and 'a'-'z' give 0-25, '1'-'9' 1-9, a byte below '1'
// 1, any other 9.
uint16_t MmFontOf(int code);

// The line spacing in twips of a format line's spacing code; any other code keeps spacing.
uint16_t MmSpacingOf(int code, uint16_t spacing);

// The stream position as the spot keeps it: the block times 512 plus the offset in the block.
int32_t MmStreamTell(VXBUFFER* vx, HFILE file);
