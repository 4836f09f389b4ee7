// rdws2's instance record.
#pragma once

#include <cstdint>

#include <frame.h>

#define RDWS2_SAVESIZE 50
#define WS2_MAXSTOPS 30
#define WS2_RULERSKIP 64

#pragma pack(push, 1)
struct RDWS2SPOT {
  int32_t pos;             // offset of the next byte (the frame's default tell)
  uint8_t attrs;           // 0x01 bold, 0x02 underline, 0x04 italic, 0x08 super, 0x10 sub
  uint8_t mainAttrs;       // the text's attributes while a sub-document is read
  uint8_t noteAttrs;       // carried from one note to the next
  uint8_t lineEnd;         // 0x01 the last line end was hard, 0x02 soft
  uint8_t level;           // indent level L
  uint8_t firstStep;       // F
  uint8_t hangStep;        // H
  uint8_t rightLevel;      // R
  uint8_t gutter2;         // columns between two newspaper columns
  uint8_t gutterN;         // between three or more
  uint8_t subdoc;          // 0 none, 1 note, 2 header or footer, 3 the other sub-document
  uint8_t columns;
  uint8_t alignFlags;      // 0x01 back to left at the next paragraph, 0x02 justified
  uint16_t headerMode;     // line ends are ignored while set
  uint16_t noteNumber;
  int16_t firstIndex;      // FI: stop index of the first line
  int16_t leftIndex;       // LI
  uint16_t height;         // half points
  int32_t rulerPos;        // the ruler in force, -1 none
  uint16_t underlineMode;  // '0': words only
  uint16_t spacing;        // twips
  uint16_t font;
  uint8_t unused[13];
};
#pragma pack(pop)
static_assert(sizeof(RDWS2SPOT) == RDWS2_SAVESIZE);

struct WS2STOP {
  uint8_t decimal;
  int16_t column;
};

// Outside the spot: rebuilt at every read (the working copies, the column margins) or by the
// seek (the ruler's margins and stops).
struct RDWS2PROC {
  RDWS2SPOT spot;
  uint8_t copy[4];  // L, F, H, R for the paragraph that follows
  int16_t rulerLeft, rulerRight;
  int16_t columnLeft, columnRight;
  int16_t usable;   // U
  int16_t before;   // B
  int16_t stopCount;
  WS2STOP stops[WS2_MAXSTOPS];
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDWS2PROC>());
