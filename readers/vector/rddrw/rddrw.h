// rddrw's instance record.
#pragma once

#include <cstdint>

#include <chunker.h>
#include <frame.h>
#include <vector.h>

#include "hgbytes.h"

// Groups and paths nest at most this deep; a drawing that goes deeper ends there.
#define DRW_MAXLEVELS 64
#define DRW_MAXTEXT 504
#define DRW_FONTSLOTS 16

#pragma pack(push, 1)
struct DRWPATHENTRY {
  uint8_t kind;
  uint16_t brushStyle;
  uint32_t brushColor;
  uint16_t penStyle;
  uint32_t penColor;
};
static_assert(sizeof(DRWPATHENTRY) == 13);

struct DRWFONTSLOT {
  uint8_t id;
  LOGFONT font;
};
static_assert(sizeof(DRWFONTSLOT) == 51);

// Everything a read depends on: the position and run state, a point list in progress, the open
// groups and paths, and (since records set them for all that follows) the pen, brush, font,
// font table, version and text state. A chunk rebuilt from its spot starts as the first pass did.
struct DRWSPOT {
  int32_t pos;                  // stream position (the frame's tell and seek)
  uint32_t runLeft;             // bytes of the current run still owed
  uint8_t runValue;
  uint8_t listOpen;             // a point list is in progress
  int16_t pointsLeft;           // its points still to read
  uint16_t listType;            // its SOPT_* type (0: read and dropped)
  int32_t skipAfter;            // bytes of its record after the points
  int16_t kind;                 // kind of the last object record
  uint16_t groupCount[DRW_MAXLEVELS];
  int16_t groupLevel;           // -1 when none
  int16_t clipLevel;            // the group level that carries a clip, -1 when none
  int16_t inForce;              // entries of the transform list in force
  int16_t fontCount;
  uint8_t pathCount[DRW_MAXLEVELS];
  DRWPATHENTRY paths[DRW_MAXLEVELS];
  int16_t pathLevel;            // -1 when none
  int16_t version;
  int16_t angle;                // of the last object, tenths of a degree
  int16_t textRuns;             // text runs still expected
  int16_t originX, originY;     // text origin of text blocks
  int16_t textX, textY;         // the text object's position
  uint16_t textAlign;
  uint16_t textCount;
  LOGPEN pen;
  LOGBRUSH brush;
  LOGFONT font;
  uint16_t clipMembers;         // the clip object's group, opened once its path closes
  SOVRECT clipBox;
  uint16_t clipEntries;
  SOVTRANSFORM clipList[2];
  DRWFONTSLOT fonts[DRW_FONTSLOTS];
};
#pragma pack(pop)

struct DRWPROC {
  DRWSPOT spot;
  uint8_t coded;                // record bodies are run-coded
  CHVECTORHEADER header;
  POINTS points[128];
  BYTE text[8 + DRW_MAXTEXT];
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<DRWPROC>());
