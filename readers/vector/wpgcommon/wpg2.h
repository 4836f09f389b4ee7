// The second-generation WordPerfect Graphics reader: a file (or an embedded graphic) becomes one
// bitmap section when its first picture record is bitmap data, else one vector section. rdwpg2
// reads files with it; rdwpg reads the embedded graphics of this generation with it.
//
// The caller's instance holds a WPG2SPOT as (or in) its spot and a WPG2STATE beside it.
#pragma once

#include <cstdint>

#include <chunker.h>
#include <frame.h>
#include <input.h>
#include <vector.h>

#include "colours.h"
#include "items.h"

#define WPG2_TEXTMAX 504  // decoded characters of one text record; the rest is cut
#define WPG2_MAXUNIT 32   // bytes of a run-length unit

#pragma pack(push, 1)
// The run-length code's unit: its size and the unit of the most recent run.
struct WPG2UNIT {
  uint8_t size;
  uint8_t run[WPG2_MAXUNIT];
};

struct WPG2SPOT {
  int32_t pos;             // 0: stream position
  int32_t unused4;
  int32_t bodyLength;      // 8: body of the record being read
  uint16_t pending;        // 12: repetitions of the last scan line still to be delivered
  int32_t polyLeft;        // 14: records still belonging to the open compound polygon
  uint16_t polyFlags;      // 18: its SOVO_DRAWPATH flags
  uint16_t lines;          // 20: scan lines delivered
  uint8_t groupOpen;       // 22: a rotated text block's group is open
  uint8_t unused23[9];
  LOGBRUSH polyBrush;      // 32: the brush when the compound polygon began
  LOGPEN polyPen;          // 40: the pen when it began
  // What later records change and a rebuilt chunk needs.
  LOGPEN pen;
  LOGBRUSH brush;
  LOGFONT font;
  uint16_t quietPatterns;  // records left in which a brush pattern is kept without being sent
  POINTS textAt;
  uint16_t textAlign;
  SOVRECT frame;
  uint8_t textBlock;       // the last text record was a block (else a line)
  uint8_t transformSent;   // an object transform is in force until the next drawing ends
  // Run-length state: now, where the line being built began, where the last line began.
  WPG2UNIT unit;
  uint32_t writeAt;
  int32_t lineStart;
  WPG2UNIT lineUnit;
  int32_t prevStart;
  WPG2UNIT prevUnit;
  int32_t repeatAt;        // the repeat code whose repetitions are pending (not read)
};
#pragma pack(pop)
static_assert(offsetof(WPG2SPOT, bodyLength) == 8);
static_assert(offsetof(WPG2SPOT, pending) == 12);
static_assert(offsetof(WPG2SPOT, polyLeft) == 14);
static_assert(offsetof(WPG2SPOT, lines) == 20);
static_assert(offsetof(WPG2SPOT, polyBrush) == 32);
static_assert(offsetof(WPG2SPOT, polyPen) == 40);
static_assert(offsetof(WPG2SPOT, pen) == 50);

enum : uint8_t { WPG2_NONE = 0, WPG2_BITMAP = 4, WPG2_VECTOR = 6 };

struct WPG2STATE {
  RBBUFFER rb;
  int32_t firstRecord;     // where the records begin
  int32_t contentStart;    // where the vector reader starts (an object image's records)
  uint8_t mode;            // WPG2_*
  uint8_t precision;       // 0: 16-bit coordinates, else 32-bit (the integer half used)
  CHVECTORHEADER vheader;
  CHBITMAPHEADER bheader;
  uint8_t format;          // colour format of the bitmap
  uint8_t compression;
  uint16_t fileBits;       // bits per pixel as stored
  uint16_t paletteCount;
  int32_t dataStart;       // the pixel data
  WPGLINE line;
  uint8_t ended;           // the read sent the end of the input
  int32_t bufferAt;        // the position whose decoding the line buffer holds (-1: none)
  WPGCOLOURS colours;
  SOVTRANSFORM transform;  // the object transform of the record being read
  char text[WPG2_TEXTMAX];
};

// Opens the graphic at the file's current start: with the 16-byte file header (a stand-alone
// file) or without (embedded: records from offset 0). Finds the first picture record: none is
// VWERR_NODATA, a bitmap that cannot be sent VWERR_NODATA or VWERR_BADFILE.
int16_t Wpg2Open(HFILE file, bool fileHeader, WPG2SPOT* spot, WPG2STATE* st, VWPROCFRAME* f);
void Wpg2Section(HFILE file, WPG2SPOT* spot, WPG2STATE* st, VWPROCFRAME* f);
// -1 once the end of the input was sent, else 0.
int16_t Wpg2Read(HFILE file, WPG2SPOT* spot, WPG2STATE* st, VWPROCFRAME* f);
void Wpg2Close(WPG2STATE* st);
