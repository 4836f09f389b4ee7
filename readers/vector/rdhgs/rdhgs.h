// rdhgs's instance record and the routines its two files share.
#pragma once

#include <cstdint>

#include <chunker.h>
#include <frame.h>
#include <vector.h>

#include "hgbytes.h"

#pragma pack(push, 1)
// Everything a read depends on. Attributes persist from record to record through a section,
// and a drawing record may be sent in pieces, so the spot holds them all: a chunk rebuilt from
// its spot starts exactly where and as the first pass was.
struct HGSPOT {
  int32_t pos;            // position in the current byte source
  int16_t reserved;
  int16_t inGroup;        // an object group is open
  int16_t objType;        // record type being sent in pieces (0: none)
  int16_t objSub;         // its sub-path (or marker) reached
  int32_t searchPos;      // presentation: the current chart's list entry
  int32_t afterPos;       // presentation: the position after that entry
  int16_t chartIndex;     // presentation: index of the current chart
  int16_t textX, textY;   // text start point (2.x titles)
  int16_t pageCount;      // version 4: pages before the current one
  int16_t version;        // of the current section's chart (2, 3, 4; 0 when there is none)
  int32_t slideTable;     // version 4: the slide-name table (0: none)
  int16_t box[4];         // the header's left, top, right, bottom
  uint16_t rec30[2];      // record 30's two words
  uint16_t symbol;        // 2.x symbol code
  uint16_t paletteSize;
  LOGPEN pen;
  LOGBRUSH brush;
  LOGFONT font;
  COLORREF textColor, fillColor, patternColor, altColor;
  uint8_t outline;        // closed shapes are framed
  uint8_t groupPending;   // a 616 transform waits for the next group
  SOVTRANSFORM itemTransform;
  SOVTRANSFORM groupTransform;
  // the record being sent in pieces
  int32_t objStart;       // its body
  int32_t objEnd;         // the end of its body
  int16_t objPoint;       // points of the current sub-path sent
  int16_t objPhase;       // record-specific step
  uint16_t savedStyle;    // markers: the pen style set aside
  POINTS firstPt, lastPt; // closed shapes: the sub-path's first and latest points
  int16_t x2Align;        // 2.x: alignment of object texts
  int16_t x2Height;       // 2.x: font height of object texts
  int16_t x2Count12;      // 2.x: point count for code 16
  POINTS x2Point;         // 2.x: first point of the last drawn object
  int32_t objCum;         // points of the sub-paths before objSub; 2.x: bytes counted
  uint16_t listType;      // 2.x: a point list in progress (SOPT_*, 0: none)
  int16_t listLeft;       // 2.x: its points still to send
};
#pragma pack(pop)

#define HG_MAXPOINTS 128
#define HG_MAXTEXT 1011
#define HG_NAMESIZE 64

struct HGPROC {
  HGSPOT spot;
  int16_t fileVersion;     // 1 presentation, 2, 3 or 4
  HFILE chartFile;         // presentation: the chart file open, or -1
  int16_t loadedIndex;     // the chart it is (-1 none)
  char chartName[HG_NAMESIZE];
  CHVECTORHEADER header;
  POINTS points[HG_MAXPOINTS + 1];
  BYTE text[16 + 1024];
  VXBUFFER chart;          // presentation: the chart file
  VXBUFFER aux;            // the palette file
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<HGPROC>());

// The byte source of the current section: the document, or a presentation's chart file.
inline HGINPUT HgSource(HGPROC* p) {
  return HGINPUT{p->fileVersion == 1 ? &p->chart : &p->frame.stream, false};
}

// A 3.x colour (four bytes) as a COLORREF.
COLORREF HgColour(HGPROC* p, HGINPUT* in);
// Applies the attribute defaults of a section start.
void HgResetAttributes(HGSPOT& s);

// The 3.x record loop (from a group in progress first) and the 2.x record loop. Each answers
// 1 when a break asked to return, 0 at the end of the chart (the caller ends it).
int HgRead3(HGPROC* p, HGINPUT* in);
int HgRead2(HGPROC* p, HGINPUT* in);
// Resumes a record sent in pieces; 1 when a break asked to return again.
int HgResume(HGPROC* p, HGINPUT* in);
