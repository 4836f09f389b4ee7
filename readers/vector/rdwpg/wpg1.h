// The first-generation WordPerfect Graphics reader: one bitmap section when the first picture
// record is a bitmap, else one vector section.
#pragma once

#include <cstdint>

#include <chunker.h>
#include <frame.h>
#include <input.h>

#include <colours.h>
#include <items.h>

#define WPG1_TEXTMAX 512  // characters of one text record; the rest is cut

#pragma pack(push, 1)
struct WPG1SPOT {
  int32_t pos;          // 0: stream position
  int32_t unused4;
  int32_t remaining;    // 8: bytes of the bitmap record still unread
  uint16_t pending;     // 12: repetitions of the last scan line still to be delivered
  uint16_t lines;       // 14: scan lines delivered
  int32_t prevStart;    // 16: where the codes of the last delivered line begin
  // What later records change and a rebuilt chunk needs.
  int32_t lineStart;    // where the codes of the line being built begin
  uint32_t writeAt;     // position in the line being built
  LOGPEN pen;
  LOGBRUSH brush;
  LOGFONT font;
  uint16_t textAlign;
  uint8_t skipTo49;     // a wrapped curve was drawn: records are skipped up to a type 49
  WPGCOLOURS colours;
};
#pragma pack(pop)
static_assert(offsetof(WPG1SPOT, remaining) == 8);
static_assert(offsetof(WPG1SPOT, pending) == 12);
static_assert(offsetof(WPG1SPOT, lines) == 14);
static_assert(offsetof(WPG1SPOT, prevStart) == 16);

enum : uint8_t { WPG1_NONE = 0, WPG1_BITMAP = 4, WPG1_VECTOR = 6 };

struct WPG1STATE {
  RBBUFFER rb;
  int32_t firstRecord;
  uint8_t mode;         // WPG1_*
  uint8_t palette;      // a colour map came before the first picture record
  uint16_t depth;       // bits per pixel as stored
  CHVECTORHEADER vheader;
  CHBITMAPHEADER bheader;
  int32_t dataStart;    // the codes of the bitmap
  int32_t dataEnd;      // the end of the bitmap record
  WPGLINE line;
  uint8_t ended;           // the read sent the end of the input
  int32_t bufferAt;     // the position whose decoding the line buffer holds (-1: none)
  char text[WPG1_TEXTMAX];
};

// Opens a graphic whose records begin at `first`: finds the first picture record (none:
// VWERR_NODATA; a bitmap that cannot be sent: VWERR_NODATA or VWERR_BADFILE).
int16_t Wpg1Open(HFILE file, int32_t first, WPG1SPOT* spot, WPG1STATE* st, VWPROCFRAME* f);
void Wpg1Section(HFILE file, WPG1SPOT* spot, WPG1STATE* st, VWPROCFRAME* f);
// -1 once the end of the input was sent, else 0.
int16_t Wpg1Read(HFILE file, WPG1SPOT* spot, WPG1STATE* st, VWPROCFRAME* f);
void Wpg1Close(WPG1STATE* st);
