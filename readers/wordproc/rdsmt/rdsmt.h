// rdsmt's instance record.
#pragma once

#include <cstdint>

#include <frame.h>

#define SMT_SLOTS 32
#define SMT_STOPS 30
#define SMT_RULERS 40
#define SMT_RULERPOS 150
#define SMT_LEVELS 8

#pragma pack(push, 1)
struct RDSMTSPOT {
  int32_t pos;          // where reading resumes (the frame's default tell)
  uint8_t leftCol;      // left margin of the page layout, columns
  uint8_t firstCol;     // first-line indent, columns, the left column added
  uint8_t attrs;        // 0x10 italic, 0x20 bold, 0x40 underline, 0x80 bold with underline,
                        // 0x08 superscript, 0x04 subscript
  uint16_t height;      // tenths of a point
  uint16_t font;
  int16_t ruler;        // current tab ruler, from 0
  uint16_t levelCols[SMT_LEVELS];  // tab column reached at each outline level
  uint8_t lineTabs;     // tabs sent in the current line
  uint8_t state;        // SMT_* flags
  uint8_t page;         // 0x01 a page break is due
  int16_t counted;      // bytes of counted text still to read
  uint16_t lineStartCol;
  int32_t left, right, first;  // twips
  uint16_t sentFont;
  uint16_t spacing;     // twips
  uint8_t noText;       // no printable character yet
  uint8_t align;
  uint16_t sentHeight;
  int32_t sentRight, sentLeft, sentFirst;
  // The rulers lie outside the spot: where the text starts (a fresh instance reads the ruler
  // definitions before the spot again from there), how many definitions lie before the spot and
  // where the spare ruler's data was read from (0 none).
  int32_t bodyStart;
  int16_t rulerCount;
  int32_t sparePos;
};
#pragma pack(pop)

#define SMT_LINE 0x01     // inside a formatted line
#define SMT_HEADER 0x08   // reading a page header
#define SMT_FOOTER 0x10   // reading a page footer
#define SMT_COUNTED 0x20  // counted text (header, footer or note)
#define SMT_END 0x40      // end code seen

struct SMTSLOT {
  uint16_t id, height, style;
  uint8_t effects;  // 0x08 superscript, 0x04 subscript
};
struct SMTRULER {
  uint8_t count;
  uint8_t type[SMT_STOPS];
  uint16_t col[SMT_STOPS];
};

struct RDSMTPROC {
  RDSMTSPOT spot;
  SMTSLOT slots[SMT_SLOTS];
  SMTRULER rulers[SMT_RULERS];
  SMTRULER spare;
  int32_t rulerPos[SMT_RULERPOS];
  int16_t rulerPosCount;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDSMTPROC>());
