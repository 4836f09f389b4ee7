// rdws's instance record and the dot-command measurements.
#pragma once

#include <cstdint>

#include <frame.h>

#define RDWS_SAVESIZE 538
#define RDWS_STATICSIZE 800

#define WS_MAXTABS 100
// Stops a dot command may store: one entry stays free for the end mark.
#define WS_MAXSTOPS 99
#define WS_ARGCHARS 1024
// Columns of the page: margins and the right margin column are counted against it.
#define WS_PAGECOLUMNS 65
#define WS_COLUMNTWIPS 144

#pragma pack(push, 1)
struct WSTAB {
  int32_t position;  // hundredths of a column from the left edge; -1 ends the table
  uint8_t kind;      // 1 left, '.' decimal
};

struct RDWSSPOT {
  int32_t pos;            // offset of the next byte (the frame's default tell and seek)
  int32_t lineHeight;     // twips; 0 or less: none
  uint16_t lineSpacing;
  uint8_t attrs;          // 0x01 bold, 0x02 underline, 0x04 italic, 0x08 super, 0x10 sub
  uint8_t noteAttrs;      // the text's attributes while a note is read
  uint8_t inNote;
  uint8_t spare;
  uint8_t version;        // 0 no version record seen, else 1, 2 or 3
  uint8_t prevSoft;
  uint8_t curSoft;        // 1: the last line end continued its paragraph
  uint8_t noteEnd[2];     // the note record's second and first length byte
  uint8_t align;          // 1 left, 3 centred
  uint8_t noteAlign;
  uint8_t firstLine;      // the document's first line is still to come
  int16_t noteLeft;       // bytes of the open note not yet read
  uint16_t leftIndent;    // columns
  uint16_t rightColumn;   // right margin column in effect
  uint16_t rightGuess;    // right margin estimated from wrapped lines
  uint16_t firstIndent;   // columns
  uint16_t tabCount;
  uint16_t font;
  uint16_t height;        // half points
  WSTAB tabs[WS_MAXTABS];
};
#pragma pack(pop)
static_assert(sizeof(RDWSSPOT) == RDWS_SAVESIZE);

// The frame part starts at the next 8-byte boundary after the 2588 bytes of spot and arguments.
struct RDWSPROC {
  RDWSSPOT spot;
  // A dot line's arguments, 0-terminated.
  uint16_t argCount;
  uint16_t args[WS_ARGCHARS];
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDWSPROC>());

// Dot-command measurements: line heights in twips, tab positions in hundredths of a column.
enum class WsMeasureForm { LineHeight, Tab };
// Reads one measurement from args at *at (0-terminated) and leaves *at after it; version is the
// file's version mark (units other than inches need one above 2).
int32_t WsMeasure(const uint16_t* args, int* at, WsMeasureForm form, uint8_t version);
