// rdrtf: the Rich Text Format reader. Its instance record, the group states kept in its spot,
// and the routines its parts share.
#pragma once

#include <cstddef>
#include <cstdint>

#include <chunker.h>
#include <reader.h>
#include <streamio.h>
#include <windows.h>

#include "frame.h"

#define FIID_RTF 1028

// Groups nested deeper than this are followed by counting only: their formatting changes the
// deepest state kept and is not undone at their end.
#define RTF_STACKDEPTH 32
#define RTF_MAXTABS 10
#define RTF_MAXCELLS 10
#define RTF_WORDMAX 7      // control words are cut to this many letters
#define RTF_NAMEMAX 49     // bytes kept of a font's family word and face name

// Attribute bits of RTFCHARFORMAT.attr (low byte) and .attr2 (high byte) seen as one word.
enum : uint16_t {
  RTFA_BOLD = 0x0001,
  RTFA_CAPS = 0x0002,
  RTFA_UNDERLINE = 0x0004,
  RTFA_WUNDERLINE = 0x0008,
  RTFA_DOTUNDERLINE = 0x0010,
  RTFA_DUNDERLINE = 0x0020,
  RTFA_ITALIC = 0x0040,
  RTFA_HIDDEN = 0x0080,
  RTFA_STRIKEOUT = 0x0100,
  RTFA_SHADOW = 0x0200,
  RTFA_OUTLINE = 0x0400,
  RTFA_SMALLCAPS = 0x0800,
  RTFA_SUBSCRIPT = 0x1000,
  RTFA_SUPERSCRIPT = 0x2000,
  RTFA_KEPT = 0xC000,  // unused bits of the second byte: they survive \plain
};

#pragma pack(push, 1)
struct RTFCHARFORMAT {
  uint16_t font;    // font number of the document's font table
  uint16_t height;  // half points
  uint16_t colour;  // colour-table number (not shown)
  uint8_t attr;     // RTFA_* low byte
  uint8_t attr2;    // RTFA_* high byte
};

// The formatting of one group.
struct RTFSTATE {
  int32_t leftIndent;
  int32_t rightIndent;
  int32_t firstIndent;  // relative to the left indent
  int32_t lineSpacing;  // negative: exact
  int16_t spaceBefore;
  int16_t spaceAfter;
  int32_t tabPos[RTF_MAXTABS];
  uint8_t tabKind[RTF_MAXTABS];  // bits 0-5 CHTAB_* type, bits 6-7 leader (1 dot, 2 hyphen, 3 line)
  uint8_t tabCount;
  uint8_t align;                 // SOALIGN_*
  RTFCHARFORMAT chars;
};

// Everything a resumed read needs: the whole group stack, the page margins and the table row
// definition travel with every saved position.
struct RTFSPOT {
  int32_t position;                  // stream offset (the frame's tell and seek)
  RTFSTATE stack[RTF_STACKDEPTH];
  int16_t depth;                     // current stack entry; -1 once the outer group has closed
  uint32_t surplus;                  // groups opened while the stack was full
  uint8_t cellCount;
  int32_t cells[RTF_MAXCELLS];       // cell boundaries of the current row definition
  int32_t leftMargin;
  int32_t rightEdge;                 // right edge of the text
  uint8_t tabType;                   // type of the next \tx
  uint8_t tabLeader;                 // leader of the next \tx
};
#pragma pack(pop)
static_assert(sizeof(RTFCHARFORMAT) == 8);
static_assert(sizeof(RTFSTATE) == 80);
static_assert(offsetof(RTFSPOT, position) == 0);
static_assert(sizeof(RTFSPOT) == 4 + RTF_STACKDEPTH * 80 + 2 + 4 + 1 + 40 + 8 + 2);

// State of one read that no saved position needs: every read starts with tabs pending.
struct RTFWORK {
  uint8_t tabsPending;
  char name[RTF_NAMEMAX + 1];  // font-table scratch
  // \ansicpg's character set (0: ANSI), for the fonts that name none of their own.
  uint8_t codePageCharset;
  // The "\*" being read is not the first thing in its group: it marks nothing there.
  uint8_t starMidGroup;
};

struct RTFPROC {
  RTFSPOT spot;
  RTFWORK work;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RTFPROC>());

// How a read goes on after one step.
enum class RtfFlow { Go, Stop, End };  // Stop: the break answered 1; End: the input has ended

// ---- Input (tokens.cpp) ----------------------------------------------------------------------
inline int RtfGet(RTFPROC* p) { return VxGetByte(&p->frame.stream); }
// Gives back a byte just taken; the end of input needs no giving back (it answers again).
inline void RtfUnget(RTFPROC* p, int c) {
  if (c >= 0) VxUngetByte(&p->frame.stream);
}
inline bool RtfIsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool RtfIsDigit(int c) { return c >= '0' && c <= '9'; }

// Results of RtfReadControl besides 0 and hex values (hex values come with the word "'").
#define RTFSYM_OPENBRACE (-123)
#define RTFSYM_CLOSEBRACE (-125)
#define RTFSYM_BACKSLASH (-92)
#define RTFSYM_HARDSPACE (-32)
#define RTFSYM_HARDHYPHEN (-45)
#define RTFSYM_SKIPPED 125  // "\*": the rest of the group was skipped; its "}" is owed
#define RTFSYM_STAR 126     // "\*" in the middle of a group: nothing

// A hex digit's value; any other byte counts as its code minus 48.
int RtfHexDigit(int c);
// Reads the control word or symbol after a backslash (see tokens.cpp).
int RtfReadControl(char* word, int maxLen, int32_t* number, RTFPROC* p);
// Skips to the end of the group; `first` is the byte already read, or 0.
void RtfSkipGroup(int first, RTFPROC* p);
// Decimal digits as a 16-bit value; the first other byte is given back.
uint16_t RtfGetNum(RTFPROC* p);

// ---- Formatting (format.cpp) -------------------------------------------------------------------
inline RTFSTATE& RtfCur(RTFPROC* p) { return p->spot.stack[p->spot.depth]; }

template <int Id, class... Args>
inline int16_t RtfPut(RTFPROC* p, Args... args) {
  return VwSortn<Id>(&p->frame, args...);
}

void RtfInitState(RTFSTATE* s);
void RtfPutSpacing(RTFPROC* p, const RTFSTATE& s);
void RtfPutIndents(RTFPROC* p, const RTFSTATE& s);
void RtfPutCharFormat(RTFPROC* p, const RTFCHARFORMAT& f);
void RtfRestoreFormat(RTFPROC* p, const RTFSTATE& restored, const RTFSTATE& closed);
void RtfPutTabs(RTFPROC* p, const RTFSTATE& s);
// A paragraph (or cell) end: the pending tabs first.
RtfFlow RtfParaBreak(RTFPROC* p);
RtfFlow RtfEndOfInput(RTFPROC* p);
// The index of a word in the control-word table, or -1. word is a buffer of RTF_WORDMAX + 1
// bytes that is zero past the word (as the tokenizer leaves a zeroed buffer).
int RtfFindWord(const char* word);
// Runs the action of the word at `index` with its number.
RtfFlow RtfDoWord(RTFPROC* p, int index, int32_t number);

// ---- Groups (read.cpp) ---------------------------------------------------------------------------
// Closes a group whose "}" a skip consumed: no formatting is sent.
RtfFlow RtfCloseDestination(RTFPROC* p);
RtfFlow RtfFontTable(RTFPROC* p);

// ---- Entry points (read.cpp) -----------------------------------------------------------------------
int16_t RtfStreamOpen(HFILE file, int16_t formatId, LPCSTR fileName, VWOPENINFO* info, HPROC proc);
int16_t RtfStreamSection(HFILE file, HPROC proc);
int16_t RtfStreamRead(HFILE file, HPROC proc);

extern "C" uint16_t GETNUM(HFILE file, HPROC proc);
