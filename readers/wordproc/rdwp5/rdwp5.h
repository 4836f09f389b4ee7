// rdwp5: the WordPerfect 5.0 and 5.1 reader. Its instance record and the routines its parts
// share.
//
// The spot holds the formatting state and, beside it, the copy of that state a sub-document
// saves, so a chunk that starts inside a sub-document ends it with the same formatting on a
// rebuild as on the first reading. The 32 table column records follow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <chunker.h>
#include <fileid.h>
#include <reader.h>
#include <streamio.h>
#include <windows.h>

#include "frame.h"
#include "input.h"

#define WP5_MAXCOLUMNS 32  // table column records in the spot
#define WP5_MAXTABS 40
#define WP5_BOXNAME 21
#define WP5_KEPTTABSET 512  // the longest tab set group kept in memory

// Attribute bits (WP5FORMAT.attr).
enum : uint8_t {
  WP5A_BOLD = 0x01,
  WP5A_UNDERLINE = 0x02,
  WP5A_DUNDERLINE = 0x04,
  WP5A_ITALIC = 0x08,
  WP5A_STRIKEOUT = 0x10,
  WP5A_SHADOW = 0x20,
  WP5A_OUTLINE = 0x40,
  WP5A_SUBSCRIPT = 0x80,
};
// Font and size bits (WP5FORMAT.fontBits): what the attribute codes set, and what the font
// itself carries.
enum : uint8_t {
  WP5F_SMALLCAPS = 0x01,
  WP5F_SUPERSCRIPT = 0x02,
  WP5F_FONTBOLD = 0x04,
  WP5F_FONTITALIC = 0x08,
  WP5F_FONTSHADOW = 0x10,
  WP5F_FONTOUTLINE = 0x20,
  WP5F_FONTSMALLCAPS = 0x40,
};
// Relative size bits (WP5FORMAT.relSize).
enum : uint8_t {
  WP5R_FINE = 0x01,
  WP5R_SMALL = 0x02,
  WP5R_LARGE = 0x04,
  WP5R_VERYLARGE = 0x08,
  WP5R_EXTRALARGE = 0x10,
};
// Work owed by a read that stopped (WP5FORMAT.pending).
enum : uint8_t {
  WP5P_ENDTABLE = 0x01,
  WP5P_HARDPAGE = 0x02,
  // A read stopped at a cell break while closing the cells of a row: the stream is back at the
  // table code, which the next read takes again, going on after that break.
  WP5P_CLOSING = 0x08,
};
// Sub-document states.
enum : uint8_t { WP5SUB_NONE = 0, WP5SUB_DOC = 1, WP5SUB_INITIAL = 2 };

#pragma pack(push, 1)
// The formatting state; a sub-document saves and restores it whole.
struct WP5FORMAT {
  int32_t savedDocPtr;  // the document's start while the initial codes are read
  int32_t pageWidth;
  int32_t leftMargin;
  uint8_t spacingKind;
  uint16_t figureBorders;  // four nibbles: left, right, top, bottom
  uint16_t boxBorders;
  uint16_t lineHeight;
  uint16_t lineSpacing;  // x 256
  int32_t extraLeft;
  int32_t firstLine;
  int32_t rightMargin;
  int32_t extraRight;
  uint16_t hdrKind;
  uint16_t hdrOccurrence;
  uint8_t align;
  uint8_t curColumn;
  uint8_t numColumns;
  uint8_t paraContent;
  uint8_t columnFlag;
  uint8_t inTable;
  uint8_t subdocState;  // WP5SUB_*
  uint8_t decimalChar;
  int32_t bytesLeft;  // signed and wide: a group that overruns the count still ends it
  uint8_t attr;
  uint8_t fontBits;
  uint16_t fontSize;  // half points
  uint8_t fontId;
  uint8_t relSize;
  uint8_t underlineMode;
  int32_t tabSetPos;
  int32_t columnDefPos;
  uint8_t pending;  // WP5P_*
  uint16_t tableColumns;
  uint16_t rowsBegun;
  uint16_t spanCounter;
  uint16_t rowHeight;
  uint16_t rowHeightRule;
  uint16_t cellGap;
  uint16_t rowAlign;
  uint16_t cellAttr;
  uint16_t cellJust;
  uint16_t currentCell;
};

struct WP5COLUMN {
  uint16_t width;
  uint8_t span2;
  uint8_t span;
  uint8_t prevSpan;
  uint16_t defAttr;
  uint16_t defJust;
  CHBORDER borders[4];  // top, left, bottom, right
};

struct WP5SPOT {
  int32_t position;
  WP5FORMAT fmt;
  WP5FORMAT backup;  // the formatting in force where the open sub-document began
  WP5COLUMN columns[WP5_MAXCOLUMNS];
};
#pragma pack(pop)
static_assert(sizeof(WP5COLUMN) == 41);
static_assert(offsetof(WP5SPOT, position) == 0);

// One named data block of packet 21.
struct WP5NAMEDBLOCK {
  uint32_t offset;
  uint32_t length;
  int16_t number;
};

struct WP5WORK {
  HGLOBAL namedHandle;
  WP5NAMEDBLOCK* named;
  int16_t namedAllocated;
  uint16_t namedCount;
  HGLOBAL graphicsHandle;
  uint32_t* graphics;  // count + 1 cumulative offsets: picture i is graphics[i] .. graphics[i + 1]
  int16_t graphicsAllocated;
  uint16_t graphicsCount;
  CHTABSTOP tabs[WP5_MAXTABS];
  uint8_t alignOverride;
  uint8_t tabSetSent;
  uint8_t rightMarginTab;
  char boxName[WP5_BOXNAME + 1];
  HFILE file;
  // The data of the tab set group at keptTabSetAt (0: none kept). Every read sends the tab set
  // in force; taking it from here spares two seeks and a refill of the stream at each chunk.
  int32_t keptTabSetAt;
  uint16_t keptTabSetLength;
  uint8_t keptTabSet[WP5_KEPTTABSET];
};

struct WP5PROC {
  WP5SPOT spot;
  WP5WORK work;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<WP5PROC>());

// How a read goes on after one code.
enum class Wp5Flow { Go, Stop, End };

// The data of one group or function, read whole; values past its end read as 0.
struct Wp5Data {
  const uint8_t* d;
  size_t n;
  size_t i = 0;
  uint8_t B() { return i < n ? d[i++] : (i++, 0); }
  uint16_t W() {
    uint16_t lo = B();
    return uint16_t(lo | B() << 8);
  }
  void Skip(size_t k) { i += k; }
};

template <int Id, class... Args>
inline int16_t Wp5Put(WP5PROC* p, Args... args) {
  return VwSortn<Id>(&p->frame, args...);
}
inline int32_t Wp5Twips(int32_t v) { return v * 6 / 5; }
inline void Wp5PutSpecial(WP5PROC* p, int kind, int flags) {
  Wp5Put<SORTN_PUTSPECIALCHARX>(p, uint16_t(kind), uint16_t(flags));
}
inline void Wp5PutAlign(WP5PROC* p, int align) { Wp5Put<SORTN_PUTPARAALIGN>(p, uint16_t(align)); }
// The underline of the underline mode: continuous, or under the words only.
inline uint16_t Wp5UnderlineAttr(const WP5FORMAT& s) {
  return (s.underlineMode & 1) ? SOATTR_UNDERLINE : SOATTR_WUNDERLINE;
}

// ---- scan.cpp ----------------------------------------------------------------------------------
void Wp5Defaults(WP5FORMAT* f);
// The first run of digits within the first 20 characters of a name, or 0.
int16_t Wp5NameNumber(const char* name, size_t length);
// Reads a face name from the stream up to its 0 byte and cuts it to the family name.
void Wp5ReadFaceName(VXBUFFER* vx, char* out, size_t outSize);

// Moves the stream to a file offset; an offset the file cannot take (negative) puts it at the
// end instead, so what follows reads the end of the input, not bytes from where it was.
bool Wp5Seek(VXBUFFER* vx, int64_t offset);

// ---- read.cpp ------------------------------------------------------------------------------------
// The byte at the stream, counted against a sub-document's bytes left.
int Wp5Get(WP5PROC* p);
// n bytes taken into out, counted as Wp5Get counts them; false when the input ends first.
bool Wp5GetBytes(WP5PROC* p, uint8_t* out, size_t n);
uint16_t Wp5RelHeight(const WP5FORMAT& f);
void Wp5Bail(WP5PROC* p);

// ---- format.cpp ----------------------------------------------------------------------------------
void Wp5PutMargins(WP5PROC* p);
void Wp5PutIndents(WP5PROC* p);
void Wp5PutSpacing(WP5PROC* p);
void Wp5ParaReset(WP5PROC* p);
void Wp5ReadFormatStart(WP5PROC* p);  // the formatting every read sends first
void Wp5ReadTabSetAgain(WP5PROC* p);  // from the last tab set group, sent
void Wp5ReadColumn(WP5PROC* p, int n);
Wp5Flow Wp5TabFunction(WP5PROC* p, Wp5Data& d);
Wp5Flow Wp5IndentFunction(WP5PROC* p, Wp5Data& d);
// A group other than a sub-document start: its code, subgroup, data and where its code lies.
Wp5Flow Wp5Group(WP5PROC* p, int code, int sub, Wp5Data& d, int32_t codePos);
// A border style code of a cell side (3 bits) or a box side (4 bits).
CHBORDER Wp5BorderStyle(int code);

// ---- tables.cpp ----------------------------------------------------------------------------------
void Wp5TableDefinition(WP5PROC* p, Wp5Data& d);
// The table groups (0xDC, 0xDD): a cell, a row, the end of the table.
Wp5Flow Wp5TableGroup(WP5PROC* p, int code, int sub, Wp5Data& d);
void Wp5CellStart(WP5PROC* p);
// Sends the format of the table row just ended.
void Wp5GiveRow(WP5PROC* p);

extern "C" int16_t GIVEROWINFORMATION(HPROC proc);
int16_t Wp5StreamOpen(HFILE file, int16_t formatId, LPCSTR fileName, VWOPENINFO* info, HPROC proc);
int16_t Wp5StreamSection(HFILE file, HPROC proc);
int16_t Wp5StreamRead(HFILE file, HPROC proc);
void Wp5StreamClose(HFILE file, HPROC proc);
