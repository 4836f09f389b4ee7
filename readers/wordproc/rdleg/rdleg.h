// rdleg: the Legacy and WordStar for Windows reader. Its instance record and the routines its
// parts share.
//
// A document is a container of named streams: pages and the items placed on them, styles and
// page layouts, the font list, and text streams whose record chains hold the stories. The
// reader visits the stories page by page and reads each as paragraphs of one section. It reads
// through the two-window block buffer: the current text stream's records above the split
// offset, everything else (indexes, the directory, other streams) below it.
#pragma once

#include <cstddef>
#include <cstdint>

#include <chunker.h>
#include <fileid.h>
#include <reader.h>
#include <streamio.h>
#include <windows.h>

#include "frame.h"
#include "input.h"

#define LEG_SAVESIZE 64
#define LEG_STYLES 256
#define LEG_MAXTABS 30
#define LEG_FONTNAME 38
#define LEG_READSIZE 256
#define LEG_INDEXREADSIZE 16
#define LEG_INDEXENTRY 16  // the size used where the header's is not
#define LEG_NOSPLIT 0x7FFFFFFF

// Local toggle and attribute bits; LEGA_SUPER and LEGA_SUB only in the attributes sent.
enum : uint8_t {
  LEGA_BOLD = 0x01,
  LEGA_ITALIC = 0x02,
  LEGA_STRIKEOUT = 0x04,
  LEGA_UNDERLINE = 0x08,
  LEGA_DUNDERLINE = 0x10,
  LEGA_SUPER = 0x20,
  LEGA_SUB = 0x40,
  LEGA_LOCALALIGN = 0x80,  // toggles only: a local alignment is in force
};

// What the story search answers.
enum : int16_t { LEG_STORY = 0, LEG_NOSTORY = -1, LEG_DAMAGED = 1 };

#pragma pack(push, 1)
struct LEGSPOT {
  int32_t position;       // the next text byte
  int32_t split;          // data-area start of the current text stream
  int32_t streamOffset;   // the current text stream
  int32_t streamLength;
  int16_t streamEntries;
  int32_t itemBase;       // item 0 of the current page record
  int16_t itemCount;
  int16_t pageIndex;      // the page record to visit next
  int16_t lastPage;       // -1 once the last page has been taken
  int16_t nextItem;       // the item of the current page to test next (-1: none)
  int16_t storyCounter;
  int16_t nextRecord;     // 0: none
  int16_t bytesRead;      // of the current record
  int16_t textLength;     // of the current record
  uint8_t style;          // current style
  uint8_t superDepth;
  uint8_t subDepth;
  uint8_t toggles;        // LEGA_* and LEGA_LOCALALIGN
  uint8_t mask;           // attributes text codes have taken over
  // The effective attribute bits. Kept here, not beside the applied style: a style change
  // keeps the bits of the override mask from before it, so they are reading history that a
  // rebuild from this spot must find again.
  uint8_t effective;
  int16_t localAlign;     // SOALIGN_*
  int16_t localHeight;    // half points; 0: the style's
  int16_t localFont;
  uint8_t unused[14];
};
#pragma pack(pop)
static_assert(sizeof(LEGSPOT) == LEG_SAVESIZE);
static_assert(offsetof(LEGSPOT, itemBase) == 18 && offsetof(LEGSPOT, style) == 38);
static_assert(offsetof(LEGSPOT, localAlign) == 44);

// One stream of the directory.
struct LEGSTREAM {
  int32_t offset = 0;
  int32_t length = 0;
  int16_t entries = 0;
};

// The values of the applied style.
struct LEGSTYLEVALUES {
  uint8_t attrs;  // LEGA_BOLD .. LEGA_DUNDERLINE
  int16_t align;
  int16_t height;
  int16_t lineSpacing;
  int32_t spaceBefore, spaceAfter;
  int16_t leftIndent, rightIndent, firstIndent;
  uint8_t font;
  int32_t tabPos[LEG_MAXTABS + 1];  // 1/720 inch; -1 ends the list
  uint8_t tabKind[LEG_MAXTABS + 1];
};

struct LEGWORK {
  BUFWINDOWS in;
  HFILE file;
  int32_t dirStart;
  uint16_t entrySize;
  uint16_t indexSize;
  int32_t dirCount;
  int16_t itemSize;
  LEGSTREAM pages, fonts, styles;
  int32_t stylesData;  // data-area start of "STYLES.!LG"
  uint16_t fontOffsetsIndex, fontNamesIndex;
  int32_t pageWidth, leftMargin, rightMargin, rightEdge;
  int32_t styleOffset[LEG_STYLES];  // in the styles data area; -1: no style
  uint16_t styleLength[LEG_STYLES];
  int16_t applied;  // the style whose values are loaded; -1: none
  LEGSTYLEVALUES sv;
  uint8_t sent;       // attributes sent
  int16_t lastAlign;  // the last alignment sent
};

struct LEGPROC {
  LEGSPOT spot;
  LEGWORK work;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<LEGPROC>());

template <int Id, class... Args>
inline int16_t LegPut(LEGPROC* p, Args... args) {
  return VwSortn<Id>(&p->frame, args...);
}

// ---- container.cpp: the file's structure ---------------------------------------------------------
// The input routines on the instance's file, positioned at a file offset (false when it cannot be).
bool LegSeek(LEGPROC* p, int64_t offset);
// The next text byte of the story, or -1 at its end; one byte back (never the end).
int LegGetTextByte(LEGPROC* p);
void LegPutBack(LEGPROC* p, int c);
int16_t LegNextStory(LEGPROC* p);
bool LegHasStyle(const LEGPROC* p, int n);
void LegApplyStyle(LEGPROC* p);
// Reads and checks the container; VWERR_OK or VWERR_NOTMINE.
int16_t LegOpen(LEGPROC* p);

// ---- read.cpp: sections and text ---------------------------------------------------------------
int16_t LegStreamSection(HFILE file, HPROC proc);
int16_t LegStreamRead(HFILE file, HPROC proc);
