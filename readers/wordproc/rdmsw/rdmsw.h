// rdmsw: the Word for DOS 4, 5 and 6 and Windows Write reader. Its instance record and the
// routines its parts share.
//
// The file is a 128-byte header, the text from offset 128, then 128-byte pages of character
// runs, paragraph runs, sections and fonts. The spot names the text block, the section entry
// and the two property pages in use; every read rebuilds the rest from it. The top bit of the
// spot's block offset says that a table end is owed to the next read.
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
#include "mswcommon.h"

#define MSW_BLOCK 1024
#define MSW_STYLES 126
#define MSW_CELLS 50
#define MSW_PICREF 68
#define MSW_FONTNAME 1024
#define MSW_PENDINGEND 0x8000  // in MSWSPOT.blockOffset

enum : uint8_t { MSWV_WORD4 = 0, MSWV_WRITE = 1, MSWV_WORD5 = 2, MSWV_WORD6 = 3 };

#pragma pack(push, 1)
struct MSWSPOT {
  uint32_t blockPos;
  uint32_t sectionEntry;  // 0: no section table
  uint16_t charPage;
  uint16_t paraPage;
  uint16_t blockOffset;  // 1024: the block is used up; MSW_PENDINGEND: a table end is owed
};
#pragma pack(pop)
static_assert(sizeof(MSWSPOT) == 14);

struct MSWSTYLE {
  uint32_t charPos, paraPos;    // offsets of the count bytes in the style sheet; 0 none
  uint32_t charBytes, paraBytes;  // offsets into the style cache once loaded
  uint8_t charCount, paraCount;   // pending records' count bytes
};

struct MSWPARAPROPS {
  uint8_t style;
  uint8_t align;
  uint8_t cellEnd, inTable;
  int32_t line, before, after;
  int16_t left, firstLine, right;
  int16_t rowHeight;
  uint16_t ordinal;
  int32_t applied;  // the property offset applied last; INT32_MIN: none
  uint8_t tabsSent;
};

struct MSWWORK {
  HFILE file;
  uint8_t version;
  uint32_t fileSize;
  uint32_t textEnd;
  uint16_t firstParaPage;
  uint16_t sectionPage, pageTable;
  uint16_t fontPage;
  uint16_t pageCount;   // Write
  uint16_t fontAfter;   // Word 6
  char styleName[65];

  // Section.
  uint32_t entryRead;
  uint32_t sectionEnd;
  uint32_t sectionProps;
  int32_t left, width;

  MSWRUNS chars, paras;
  uint8_t charMovedBack;  // a skipped picture paragraph left the character run behind
  uint8_t blockMoved;     // ... and moved the position to a new block
  MSWCHARPROPS sentChars;
  MSWPARAPROPS sentParas;
  uint8_t hiddenForced, hiddenSetAside;

  // Table.
  int cellCount;
  uint16_t cellColour[MSW_CELLS];
  uint16_t cellWidth[MSW_CELLS];
  uint8_t cellBorders[MSW_CELLS];
  uint8_t cellBorderWidths[MSW_CELLS];
  uint8_t cellShading[MSW_CELLS];
  int16_t rowLeft;
  int16_t gap;
  uint16_t rowAlign;

  // This paragraph's cell values.
  uint16_t curColour, curWidth;
  uint8_t curBorders, curBorderWidths, curShading;

  char picRef[MSW_PICREF];
  int picCount;

  // Style sheet.
  HFILE styleFile;
  MSWSTYLE styles[MSW_STYLES];
  HGLOBAL cacheHandle;
  uint8_t* cache;
  uint32_t cacheCapacity, cacheUsed;

  uint8_t block[MSW_BLOCK];
  char fontName[MSW_FONTNAME + 1];
};

struct MSWPROC {
  MSWSPOT spot;
  MSWWORK work;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<MSWPROC>());

template <int Id, class... Args>
inline int16_t MswPut(MSWPROC* p, Args... args) {
  return VwSortn<Id>(&p->frame, args...);
}

// 1 when style s has a record of the kind (1 characters, 2 paragraphs), loading its records.
int MswLoadStyleProps(MSWPROC* p, int s, int kind);
// A loaded style record: its count byte, then its bytes.
const uint8_t* MswStyleRecord(MSWPROC* p, int s, int kind);
int32_t MswInchesToTwips(const char* text, int count, char stop);
void MswDefaultParas(MSWPARAPROPS* pp);

int16_t MswStreamRead(HFILE file, HPROC proc);
