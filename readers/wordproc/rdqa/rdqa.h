// rdqa's instance record.
#pragma once

#include <cstdint>

#include <frame.h>

#define QA_WINDOW 50
#define QA_ENTRY 11
#define QA_TABLE 38

#pragma pack(push, 1)
struct RDQASPOT {
  int32_t pos;          // offset of the next byte (the frame's default tell)
  int16_t lineLeft;     // the current line's left and right indent columns
  int16_t lineRight;
  int32_t line;         // the current line; as wide as the line count
  int16_t sentFirst;    // the indents last sent, the right one from the right margin
  int16_t sentLeft;
  int16_t sentRight;
  uint16_t font;
  uint16_t spacing;     // twips
  uint8_t attrs;        // 0x01 bold, 0x02 underline, 0x04 italic, 0x08 super, 0x10 sub, 0x20 strike-out
};
#pragma pack(pop)

struct QAENTRY {
  int8_t left;     // columns from the left margin
  int8_t right;    // columns from the right margin
  uint16_t length;
  int32_t text;    // file offset of the line's text
  uint8_t flags;   // 0x01 bold, 0x02 underline, 0x08 super, 0x10 sub, 0x20 italic, 0x40 strike-out
};

struct RDQAPROC {
  RDQASPOT spot;
  // A window of the line table, read from the file as the lines need it.
  int32_t windowFirst;
  int32_t windowCount;
  QAENTRY window[QA_WINDOW];
  int32_t leftMargin;
  int32_t rightMargin;  // position: page width less the right margin distance
  int32_t firstLine;
  int32_t lineCount;
  int32_t lineText;     // the current line's text offset and length
  int32_t lineLength;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDQAPROC>());
