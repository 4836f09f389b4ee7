// rdwind: the Word for Windows 1.x and 2.0 reader. Its instance record, the working property
// records and the routines its parts share.
//
// The tables the file keeps (style sheet, complex part, piece table, bin tables, section table)
// are bounded by their 16-bit lengths, so open holds each one whole in memory; only the text
// and the 512-byte property pages are read as they are needed.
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

#define WW_MAXTABS 50
#define WW_TABLIST 51  // a working paragraph record's own tab list
#define WW_MAXCELLS 32
#define WW_PAGE 512
#define WW_BLOCK 128
#define WW_MAXPAGERUNS 101  // r + 1 positions and r offsets fit in 511 bytes
#define WW_INSTRUCTION 50
#define WW_NOBASE 222

// Flags A and B of the character properties.
enum : uint8_t {
  WWA_TOGGLED = 0x01,
  WWA_BOLD = 0x02,
  WWA_CAPS = 0x04,
  WWA_UNDERLINE = 0x08,
  WWA_WUNDERLINE = 0x10,
  WWA_DOTUNDERLINE = 0x20,
  WWA_DUNDERLINE = 0x40,
  WWA_ITALIC = 0x80,
  WWA_ANYUNDERLINE = WWA_UNDERLINE | WWA_WUNDERLINE | WWA_DOTUNDERLINE | WWA_DUNDERLINE,
};
enum : uint8_t {
  WWB_HIDDEN = 0x01,
  WWB_STRIKEOUT = 0x02,
  WWB_SHADOW = 0x04,
  WWB_SPECIAL = 0x08,
  WWB_OUTLINE = 0x10,
  WWB_SMALLCAPS = 0x20,
  WWB_SUBSCRIPT = 0x40,
  WWB_SUPERSCRIPT = 0x80,
};

#pragma pack(push, 1)
struct WWCHARPROPS {
  uint16_t font;
  uint16_t size;  // half points
  uint8_t colour;
  uint8_t flagsA;
  uint8_t flagsB;
};
static_assert(sizeof(WWCHARPROPS) == 7);

struct WWTABSTOP {
  int32_t position;
  uint8_t type;  // bits 0-2 alignment (4 bar), bits 3-5 leader
};
static_assert(sizeof(WWTABSTOP) == 5);

struct CHSPOT {
  uint32_t blockPos;    // file offset of the current text block
  uint32_t pieceStart;  // character position where the current piece begins
  uint16_t paraPage;
  uint16_t charPage;
  uint16_t pieceIndex;
  uint16_t nextSection;
  uint8_t blockOffset;  // the next character's offset in the block
  uint8_t unused;
};
static_assert(sizeof(CHSPOT) == 18);
static_assert(offsetof(CHSPOT, blockOffset) == 16);
#pragma pack(pop)

struct WWPARAPROPS {
  int16_t line = 240, before = 0, after = 0, left = 0, first = 0, right = 0;
  int16_t border[4] = {0, 0, 0, 0};  // top, left, right, bottom
  uint8_t align = 0, style = 0, inTable = 0, rowEnd = 0, tabCount = 0;
  WWTABSTOP tabs[WW_TABLIST] = {};
};

struct WWSTYLE {
  WWCHARPROPS chp;
  WWPARAPROPS pap;  // tabs live in the tab pool from tabIndex
  uint32_t tabIndex;
  uint32_t chpx;  // sheet offset of the character exception's length byte, or 255
  uint32_t papx;
  uint8_t resolved;
  uint8_t base;  // style index, WW_NOBASE for none
};

struct WWCELLDEF {
  uint8_t firstMerged, merged;
  uint16_t shading;
  uint16_t border[4];  // top, left, right, bottom
};

struct WWROWDEF {
  uint16_t align;  // SOALIGN_*
  uint16_t cells;
  int16_t left, gap, height;
  WWCELLDEF cell[WW_MAXCELLS + 1];
  int16_t width[WW_MAXCELLS + 1];
};

struct WWPICTURE {
  uint32_t position;  // 0: no picture
  uint32_t total;
  uint16_t headerLength, mode;
  uint16_t goalWidth, goalHeight, scaleX, scaleY;
  int16_t crop[4];  // left, top, right, bottom
  uint16_t borderStyle;
  uint16_t border[4];  // top, left, bottom, right
  char linkName[256];
};

struct WWPIECE {
  uint32_t cp, length, fc;
  uint16_t prm;
};

struct WWBIN {
  uint32_t end;  // file position where the bin's text ends
  uint16_t page;
};

// One run cursor: the page it holds and the run found in it.
struct WWCURSOR {
  int32_t loaded = -1;
  uint16_t page = 0;
  uint8_t data[WW_PAGE] = {};
  uint32_t runEnd = 0;
  uint8_t exception = 0;
};

// Everything open builds and reads use, on the heap.
struct WWDOC {
  int version = 2;
  uint32_t fileSize = 0;
  uint32_t textStart = 0, textLength = 0;
  bool complex = false;
  std::vector<uint8_t> complexPart;
  std::vector<uint32_t> lists;  // offset in complexPart of each property list's byte count
  std::vector<WWPIECE> pieces;
  size_t mainPieces = 0;
  std::vector<WWBIN> charBins, paraBins;
  std::vector<uint32_t> sectionEnds, sectionRecords;
  std::vector<uint8_t> sheet;
  uint16_t standardCount = 0;
  std::vector<WWSTYLE> styles;
  std::vector<WWTABSTOP> tabPool;
  uint32_t fontTable = 0, fontLength = 0;
  int32_t v1PageWidth = 12240, v1Left = 1440, v1Right = 1440;

  // Working records.
  WWCHARPROPS chp{}, sentChp{}, baseChp{};
  WWPARAPROPS pap, sentPap;
  uint8_t toggleStyle = 0;  // style index whose values toggles read
  WWPICTURE pic{}, prevPic{};
  bool picRead = false;  // the current run's exception read a picture header
  WWROWDEF row{};
  int32_t leftMargin = 1440, rightMargin = 1440, textWidth = 9360;
  uint32_t sectionEnd = 0;
  bool force = false;
  bool reading = false;  // modifiers may send (code 2)
  WWCURSOR charCursor, paraCursor;
};

struct WWPROC {
  CHSPOT spot;
  WWDOC* doc;
  HFILE file;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<WWPROC>());

template <int Id, class... Args>
inline int16_t WwPut(WWPROC* p, Args... args) {
  return VwSortn<Id>(&p->frame, args...);
}

// ---- open.cpp ----------------------------------------------------------------------------------
// Bytes of the file at offset, clamped to the file: how many were read.
size_t WwReadAt(WWPROC* p, uint32_t offset, void* out, size_t n);
WWCHARPROPS WwDefaultChp();
// The style at index (code 0 for an unusable one), resolved; null when the sheet has none.
WWSTYLE* WwStyle(WWPROC* p, unsigned index);
// Style index of a paragraph style code.
inline unsigned WwStyleIndex(const WWDOC& d, unsigned code) { return (code + d.standardCount) & 0xFF; }
// Copies a style's paragraph properties (tabs included) into a working record.
void WwStylePap(const WWDOC& d, const WWSTYLE& s, WWPARAPROPS* out);

// ---- sprm.cpp ----------------------------------------------------------------------------------
void WwApplySprms(WWPROC* p, const uint8_t* data, size_t n);
void WwApplyChpx(WWPROC* p, WWCHARPROPS* chp, const uint8_t* data, size_t n);
void WwApplyPrm(WWPROC* p, uint16_t prm);
// A paragraph's style code as a style permutation among its modifiers (the exception's sprms,
// then the piece's modifier prm) renames it.
unsigned WwPermutedStyle(WWPROC* p, const uint8_t* sprms, size_t n, uint16_t prm, unsigned code);
int WwToggle(uint8_t operand, int styleValue);

// ---- read.cpp ----------------------------------------------------------------------------------
void WwSendParaProps(WWPROC* p);
void WwReadPicture(WWPROC* p);
int16_t WwStreamRead(HFILE file, HPROC proc);
int16_t WwStreamTell(HFILE file, HPROC proc);
int16_t WwStreamSeek(HFILE file, HPROC proc);
