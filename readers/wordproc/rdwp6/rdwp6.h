// rdwp6: the WordPerfect 6.0 reader. Its instance record and the routines its parts share.
//
// The spot (1840 bytes) holds the stream position, the last tab set's place, the spacing, the
// table state with its 64 column records, the character formatting and the page geometry; a
// chunk rebuilt from it sends the same content. The packet index, the font and style tables
// and the code buffer follow it and are rebuilt by the section scan.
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

#define WP6_MAXCELLS 64
#define WP6_MAXTABS 50
#define WP6_CODEBUFFER 512
// A tab set holds at most 255 entries of 3 bytes after its 4-byte head.
#define WP6_TABSETMAX (4 + 3 * 255)

// Attribute bits (WP6SPOT.attr).
enum : uint16_t {
  WP6A_BOLD = 0x0001,
  WP6A_UNDERLINE = 0x0002,
  WP6A_WUNDERLINE = 0x0004,
  WP6A_DUNDERLINE = 0x0008,
  WP6A_ITALIC = 0x0010,
  WP6A_STRIKEOUT = 0x0020,
  WP6A_SHADOW = 0x0040,
  WP6A_HIDDEN = 0x0080,
  WP6A_OUTLINE = 0x0100,
  WP6A_SUBSCRIPT = 0x0200,
  WP6A_SMALLCAPS = 0x0400,
  WP6A_SUPERSCRIPT = 0x0800,
};
// Font style flags, as the font descriptor gives them.
enum : uint16_t {
  WP6S_ITALIC = 0x01,
  WP6S_OUTLINE = 0x02,
  WP6S_SHADOW = 0x04,
  WP6S_SMALLCAPS = 0x08,
  WP6S_BOLD = 0x10,
};
// Work owed by a read that stopped at a break (WP6SPOT.pending).
enum : uint8_t { WP6P_ENDTABLE = 0x01, WP6P_HARDPAGE = 0x02 };

#pragma pack(push, 1)
struct WP6CELL {
  uint16_t width;
  uint16_t fill;
  uint8_t just;
  uint16_t vspan;  // bit 15: the first row of a vertical span; the low bits: rows still covered
  uint8_t span;
  uint16_t attr;   // bit n: attribute number n
  uint8_t colJust;
  uint16_t colAttr;
  uint16_t lines[4];  // line-style packets of the left, top, right and bottom sides
  uint16_t borderFlags;
  uint8_t colourFlag;
  uint8_t colour[3];
};
static_assert(sizeof(WP6CELL) == 27);

struct WP6SPOT {
  int32_t position;  // just past the code bytes held; at a break, just past the break code
  int32_t tabSetPos;
  uint16_t tabSetLength;  // bytes of the last tab set's data
  uint8_t spacingKind;
  uint16_t decimalChar;
  uint16_t leaderChar;
  uint16_t lineHeight;
  uint16_t lineSpacing;  // x 256
  int32_t extraSpacing;
  uint8_t tableUnused[2];
  uint8_t tableFlags;
  uint16_t rows;
  uint16_t currentCell;
  uint16_t columns;  // 0: not inside a table
  uint8_t tableColourFlag;
  uint8_t tableColour[3];
  uint8_t cellColour[3];
  uint16_t rowHeight;
  uint16_t cellGap;
  int16_t tableLeft;
  uint16_t heightRule;
  uint16_t rowAlign;
  uint16_t tableFill;
  uint16_t tableLine;
  uint16_t tableBorder;
  WP6CELL cells[WP6_MAXCELLS];
  uint8_t pending;
  uint8_t insideStyle;
  uint16_t attr;
  uint8_t fontSize;  // half points
  uint8_t fontId;
  uint16_t fontStyle;
  uint8_t ratioNum;  // 0: no relative size
  uint8_t ratioDen;
  uint8_t underlineMode;
  uint8_t zero[4];
  uint8_t align;
  uint8_t alignInForce;  // 1: no override
  int32_t pageWidth;
  int32_t topMargin;
  int32_t leftMargin;
  int32_t rightMargin;
  int32_t extraLeft;
  int32_t extraRight;
  int32_t tabBase;
  int32_t leftIndent;
  int32_t rightIndent;
  int32_t firstIndent;
};
static_assert(sizeof(WP6SPOT) == 1840);

struct WP6INDEXENTRY {
  uint8_t type;
  uint16_t flags;
  uint32_t size;
  uint32_t offset;
  uint16_t link;
  uint16_t extra;
};
static_assert(sizeof(WP6INDEXENTRY) == 15);

struct WP6FONTREF {
  uint16_t poolOffset;
  uint16_t style;
};

struct WP6LINESTYLE {
  int16_t id;
  uint16_t width;
  uint8_t colour[3];
};
static_assert(sizeof(WP6LINESTYLE) == 7);

struct WP6BORDERSET {
  uint16_t lines[4];  // left, right, top, bottom
  uint8_t colourFlag;
  uint8_t colour[3];
};
static_assert(sizeof(WP6BORDERSET) == 12);
#pragma pack(pop)

// A global block and its pointer, allocated flag and element count.
template <class T>
struct Wp6Block {
  HGLOBAL handle;
  T* data;
  int16_t allocated;
  uint32_t count;
};

// The graphic box being read, in 1/1200 inch.
struct WP6BOX {
  int32_t width, height;
  uint8_t kind, flags;
  int32_t naturalW, naturalH;
  int32_t scaleX, scaleY;  // percent
  int32_t offX, offY;
  uint16_t border;
  uint16_t lines[4];  // left, right, top, bottom
  uint8_t colourFlag;
  uint8_t colour[3];
};

struct WP6WORK {
  HFILE file;
  uint8_t paraStarted;
  uint16_t leadingTabs;
  uint16_t count55;
  // The code buffer: bytes [cur, end) are held and unread.
  HGLOBAL codeHandle;
  uint8_t* code;
  int16_t codeAllocated;
  uint32_t codeSize;  // used size; the block is 4 bytes larger
  uint32_t cur, end;
  Wp6Block<WP6INDEXENTRY> index;
  Wp6Block<WP6FONTREF> fonts;
  Wp6Block<WP6LINESTYLE> lines;
  Wp6Block<WP6BORDERSET> borders;
  WP6BOX box;
  CHTABSTOP tabs[WP6_MAXTABS];
  uint16_t tabCount;
  uint8_t tabRelative;
  int32_t leftSent, rightSent, firstSent;
  uint8_t indentsChanged;
  int32_t curX;
  uint8_t scratch[WP6_TABSETMAX];
};

struct WP6PROC {
  WP6SPOT spot;
  WP6WORK work;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<WP6PROC>());

// Reads a packet's data through the instance's stream, at most `left` bytes: past them, or past
// the end of the file, every value reads as 0 and `ended` is set.
struct Wp6Packet {
  VXBUFFER* vx;
  uint32_t left;
  bool ended = false;
  Wp6Packet(VXBUFFER* stream, int64_t offset, uint32_t size);
  uint8_t B();
  uint16_t W();
  uint32_t D();
  void Skip(uint32_t k);
};

// How a read goes on after one code.
enum class Wp6Flow { Go, Stop, End };

// The data area of one group; values past its end read as 0, and Has says whether a field
// lies inside it.
struct Wp6Data {
  const uint8_t* d;
  size_t n;
  size_t i = 0;
  bool Has(size_t at, size_t bytes) const { return at <= n && bytes <= n - at; }
  uint8_t At(size_t at) const { return at < n ? d[at] : 0; }
  uint16_t W(size_t at) const { return uint16_t(At(at) | At(at + 1) << 8); }
  uint8_t B() { return At(i++); }
  uint16_t W() {
    uint16_t v = W(i);
    i += 2;
    return v;
  }
  void Skip(size_t k) { i += k; }
  bool Left() const { return i < n; }
};

// One group as the stream gives it.
struct Wp6Group {
  uint8_t code, sub, flags;
  uint16_t length;
  uint8_t idCount;
  const uint8_t* ids;  // idCount little-endian words
  Wp6Data data;
  int32_t dataPos;  // file offset of the data area
  uint16_t Id(size_t k) const { return k < idCount ? uint16_t(ids[2 * k] | ids[2 * k + 1] << 8) : 0; }
};

template <int Id, class... Args>
inline int16_t Wp6Put(WP6PROC* p, Args... args) {
  return VwSortn<Id>(&p->frame, args...);
}
// Units to twips; a damaged value past the range of twips takes its end.
inline int32_t Wp6Twips(int32_t v) {
  const int64_t t = int64_t(v) * 6 / 5;
  return t > INT32_MAX ? INT32_MAX : t < INT32_MIN ? INT32_MIN : int32_t(t);
}
inline void Wp6PutSpecial(WP6PROC* p, int kind, int flags) {
  Wp6Put<SORTN_PUTSPECIALCHARX>(p, uint16_t(kind), uint16_t(flags));
}
inline void Wp6PutAlign(WP6PROC* p, int align) { Wp6Put<SORTN_PUTPARAALIGN>(p, uint16_t(align)); }
inline void Wp6PutAttr(WP6PROC* p, int attr, bool on) {
  Wp6Put<SORTN_PUTCHARATTR>(p, uint16_t(attr), uint16_t(on ? 1 : 0));
}
// The index entry a prefix id names, or null when it names none.
inline const WP6INDEXENTRY* Wp6Entry(const WP6PROC* p, uint32_t id) {
  const auto& x = p->work.index;
  return id != 0 && id < x.count ? &x.data[id] : nullptr;
}

// ---- open.cpp ------------------------------------------------------------------------------------
// Prepares a face name: cut at a digit after a space, empty to Courier, trailing style words cut.
void Wp6FaceName(const char* in, size_t length, char* out, size_t outSize);
void Wp6Defaults(WP6SPOT* s);
// Moves the instance's stream to a file offset; false when it cannot go there (it then stands at
// the end of the file, so what follows reads nothing).
bool Wp6Seek(VXBUFFER* vx, int64_t offset);

// ---- read.cpp ------------------------------------------------------------------------------------
void Wp6ParaStart(WP6PROC* p);
void Wp6ParaEnd(WP6PROC* p);
void Wp6PutHeight(WP6PROC* p);
// A break that can end the chunk, with the spot rule: true when the read must return now.
bool Wp6Break(WP6PROC* p, int code);
void Wp6Bail(WP6PROC* p);

// ---- format.cpp ----------------------------------------------------------------------------------
void Wp6FormatStart(WP6PROC* p);  // what every read re-sends first
void Wp6PutTabs(WP6PROC* p);
void Wp6PutBaseIndents(WP6PROC* p);
void Wp6PutSpacing(WP6PROC* p);
void Wp6PutMargins(WP6PROC* p);
// A group of page or paragraph formatting or a tab code; false when it is none of them.
bool Wp6FormatGroup(WP6PROC* p, Wp6Group& g);

// ---- tables.cpp ----------------------------------------------------------------------------------
// The table groups and one-byte codes; Handled false when the code is no table code.
Wp6Flow Wp6TableCode(WP6PROC* p, int code, Wp6Group* g, bool* handled);
void Wp6TableGroup(WP6PROC* p, Wp6Group& g);  // D4 2A, 2B, 2C
void Wp6CellStart(WP6PROC* p);
int16_t Wp6GiveRow(WP6PROC* p, uint8_t last);
// A border record from a line-style packet index (the table and box sides).
CHBORDER Wp6BorderRecord(WP6PROC* p, uint16_t line, uint16_t styleFlag, const uint8_t* colour);

// ---- boxes.cpp -----------------------------------------------------------------------------------
void Wp6GraphicBox(WP6PROC* p, Wp6Group& g);
void Wp6GraphicLine(WP6PROC* p, Wp6Group& g);

extern "C" int16_t GIVEROWINFORMATION(HPROC proc, BYTE last);

// ---- charsets.cpp --------------------------------------------------------------------------------
// The Unicode character of character c of WordPerfect character set `set`, where a Windows
// character set holds it; 0 otherwise.
DWORD Wp6Unicode(int set, int c);
