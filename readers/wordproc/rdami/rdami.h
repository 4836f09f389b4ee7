// rdami: the Ami Pro, Ami and Professional Write Plus reader. Its instance record and the
// routines its parts share.
//
// A document is text: a header of keyword sections (styles, page layouts, frames, tables), then
// after "[edoc]" the text with its codes in angle brackets. The spot keeps where the current page
// layout and ruler lie (both are read again at every chunk start) and where a table stands.
#pragma once

#include <cstddef>
#include <cstdint>

#include <chunker.h>
#include <fileid.h>
#include <reader.h>
#include <streamio.h>
#include <windows.h>

#include "frame.h"

#define AMI_SAVESIZE 53
#define AMI_MAXSTYLES 40
#define AMI_MAXTABS 30
#define AMI_MAXRULERS 15
#define AMI_STYLENAME 40   // 39 characters and the NUL
#define AMI_FACENAME 33    // 32 characters and the NUL
#define AMI_LAYOUTNAME 15  // 14 characters and the NUL
#define AMI_MISSED 32      // style names remembered as found nowhere
#define AMI_MAXTABLECELLS 65536u  // the largest table the arrays may hold

// Keyword indices (AMI_NOKEY: a line that is no keyword).
enum : int {
  AMIK_TAG = 0, AMIK_FNT, AMIK_ALGN, AMIK_LAY, AMIK_RGHT, AMIK_LFT, AMIK_TXT, AMIK_ELAY,
  AMIK_FRMLAY, AMIK_NFMT, AMIK_FRM, AMIK_TBL, AMIK_E, AMIK_W, AMIK_DATA, AMIK_TBLE, AMIK_EDOC,
  AMIK_HRGHT, AMIK_FRGHT, AMIK_HLFT, AMIK_FLFT, AMIK_SPC, AMIK_H, AMIK_ISD, AMI_NOKEY
};

// Attribute bits: the first byte in the low 8 bits, the second byte in the high 8.
enum : uint16_t {
  AMIA_CAPS = 0x01, AMIA_BOLD = 0x02, AMIA_UNDERLINE = 0x04, AMIA_WUNDERLINE = 0x08,
  AMIA_DUNDERLINE = 0x10, AMIA_ITALIC = 0x20, AMIA_STRIKEOUT = 0x40, AMIA_SMALLCAPS = 0x80,
  AMIA_SUBSCRIPT = 0x100, AMIA_SUPERSCRIPT = 0x200,
};

#define AMIF_RULER 0x10   // spot flag: a ruler code has replaced the layout's tab stops
#define AMIF_INCELL 0x20  // spot flag: the stream is inside the current cell's text
#define AMIF_ROWOWED 0x40 // spot flag: a read stopped at a row's last cell break, before its row break
#define AMIF_DEFTABS 0x80 // spot flag: a ruler reset has put the five default stops in force

#pragma pack(push, 1)
struct AMISPOT {
  int32_t position;   // the frame's default tell and seek
  int32_t layoutPos;  // margins and ruler of the current page layout, 0 none
  int32_t rulerPos;   // the ruler of the last ruler code, 0 none
  uint8_t flags;      // AMIF_*
  int32_t firstIndent;
  int32_t rightIndent;
  int32_t leftIndent;
  int32_t tableReturn;  // where the text goes on after the current table, 0 outside
  uint8_t tableState;   // 1 end the table, 2 begin it, at the next read's start
  uint16_t tableFrame;  // frame list index of the current table
  uint16_t row;
  uint16_t cell;
  uint8_t reserved[17];
};

struct AMICHARFORMAT {
  uint8_t attr;
  uint8_t attr2;
  uint8_t unused[4];
  uint16_t height;  // half points
  uint16_t family;
  char face[AMI_FACENAME];
};

struct AMISTYLE {
  int32_t rightIndent;
  int32_t firstIndent;
  int32_t leftIndent;
  AMICHARFORMAT cf;
  uint16_t lineSpacing;
  uint16_t spaceBefore;
  uint16_t spaceAfter;
  uint8_t spacingKind;
  uint8_t align;
  uint16_t numFlags;
  uint8_t numKind;
  uint8_t numChars[3];
  char name[AMI_STYLENAME];
};

struct AMITAB {
  uint16_t word;  // low 3 bits the type, top 2 the leader
  int32_t position;
};

struct AMIPAGELAYOUT {
  uint16_t leftMargin;
  uint16_t rightMargin;
  uint8_t tabCount;
  AMITAB tabs[AMI_MAXTABS];
};

struct AMIOBJECTREF {
  uint16_t number;
  int32_t position;
};

struct AMIFRAME {
  uint16_t objectNumber;
  uint16_t frameId;
  int32_t objectPos;
  int32_t framePos;
  int32_t picturePos;
  // The picture's geometry, settled at the open in header order, so that drawing a picture
  // gives the same wherever a chunk starts.
  uint16_t pictureFlags;
  int32_t pictureWidth, pictureHeight;
  int32_t offsetX, offsetY;
};

struct AMIROW {
  uint16_t height;
  uint16_t gap;
  uint16_t flags;
};

struct AMICELL {
  int32_t textPos;
  uint16_t flags;
  uint8_t merge;
  uint8_t unused;
  uint16_t border;
};
#pragma pack(pop)
static_assert(sizeof(AMISPOT) == AMI_SAVESIZE);
static_assert(sizeof(AMICHARFORMAT) == 43);
static_assert(sizeof(AMIOBJECTREF) == 6);
static_assert(sizeof(AMICELL) == 10);

// A frame record, read where it is used.
struct AMIFRAMEREC {
  int32_t flags;
  int16_t left, top, right, bottom;
  uint16_t lineFlags;
  int16_t lineType;
  uint16_t objectNumber;
  uint16_t frameId;
  int16_t p, q;
};

struct AMIPICTURE {
  uint16_t flags;  // 0x10 keep the aspect ratio
  int32_t width, height;
  int32_t offsetX, offsetY;
};

struct AMIWORK {
  AMICHARFORMAT cf;  // the current character format
  AMIPAGELAYOUT layout;
  AMIPAGELAYOUT openLayout;  // the layout the open left, where every read starts from
  uint8_t align;
  uint8_t spacingKind;
  uint16_t lineSpacing;
  uint16_t spaceBefore;
  uint16_t spaceAfter;
  uint8_t pendingAlign;
  uint16_t paraStyle;
  uint16_t styleCount;
  uint16_t bodyText;
  uint16_t tableText;
  int32_t firstLayoutPos;
  int32_t textStart;
  int32_t fileSize;
  AMISTYLE styles[AMI_MAXSTYLES];
  // Style names the header was searched for in vain: a paragraph naming one again reads on.
  char missed[AMI_MISSED][AMI_STYLENAME];
  uint16_t missedCount;
  HGLOBAL objectsHandle;
  AMIOBJECTREF* objects;
  uint16_t objectCount, objectAlloc;
  HGLOBAL framesHandle;
  AMIFRAME* frames;
  uint16_t frameCount, frameAlloc;
  int16_t lastFrame;           // the frame list index of the last collected frame, -1 none
  int32_t lastFrameFlags;
  uint8_t frameSinceFrmlay;
  // Table arrays, sized for the largest table the header declares and grown for a larger one.
  HGLOBAL rowsHandle, widthsHandle, cellsHandle;
  AMIROW* rows;
  uint16_t* widths;
  AMICELL* cells;
  size_t maxRows, maxColumns, maxCells;      // what the header declares
  size_t rowsCap, columnsCap, cellsCap;      // what the arrays hold
  int32_t loadedTable;                       // frame index of the loaded definition, -1 none
  uint16_t tableRows, tableColumns;
  int32_t rememberedWidth, rememberedHeight;  // the last picture size taken from a frame
  char work[100];
};

struct AMIPROC {
  AMISPOT spot;
  AMIWORK work;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<AMIPROC>());

template <int Id, class... Args>
inline int16_t AmiPut(AMIPROC* p, Args... args) {
  return VwSortn<Id>(&p->frame, args...);
}
inline VXBUFFER* AmiVx(AMIPROC* p) { return &p->frame.stream; }
inline int AmiGet(AMIPROC* p) { return VxGetByte(AmiVx(p)); }
// Gives a byte back; the end of the input is not a byte and stays where it is.
inline void AmiUnget(AMIPROC* p, int c) {
  if (c >= 0) VxUngetByte(AmiVx(p));
}
inline int32_t AmiTell(AMIPROC* p) { return VXTELL(AmiVx(p)); }
// Moves to a file offset; one outside the file puts the stream at its end.
void AmiSeek(AMIPROC* p, int32_t offset);

// ---- open.cpp: reading primitives, the open, styles and page layouts -----------------------
// A line up to CR and the byte after it, tabs dropped, at most length - 1 characters kept and
// always terminated. false at the end of the input.
bool AmiReadLine(AMIPROC* p, char* buffer, int length);
int AmiLookupKeyword(const char* text);
int16_t AmiReadNumber(AMIPROC* p);
int16_t AmiReadNumberLine(AMIPROC* p);
int32_t AmiReadLong(AMIPROC* p);
int AmiReadChar(AMIPROC* p);
void AmiSkipToKeyword(AMIPROC* p);
// Bytes up to and including the next LF (or the end).
void AmiSkipLine(AMIPROC* p);
// A style name from the bytes up to end (LF in the header, "@" in the text): bytes 0x21 to
// 0x7E, at most 39.
void AmiReadStyleName(AMIPROC* p, char* name, int end = '\n');
// A style definition after its name line, appended as the next style.
void AmiReadStyle(AMIPROC* p, const char* name);
void AmiReadLayout(AMIPROC* p);
// Reads the ruler at the stream into the page layout (tab stops not sent).
void AmiReadRuler(AMIPROC* p);
void AmiFindLayout(AMIPROC* p, const char* name);
// Looks a style name up in the header; the index of the style, or -1.
int AmiFindStyle(AMIPROC* p, const char* name);
// The five left stops from 2160 twips, a stop every inch, as the layout's first entries.
void AmiDefaultTabs(AMIPROC* p);
extern "C" int16_t BRACKETBOY(HFILE file, int16_t depth, HPROC proc);
int16_t AmiBracketBoy(AMIPROC* p, int depth);

// ---- read.cpp: the text and its codes --------------------------------------------------------
void AmiPutLayout(AMIPROC* p);
void AmiPutTabs(AMIPROC* p);
void AmiPlain(AMIPROC* p);
void AmiApplyStyle(AMIPROC* p, int style);
int AmiDefaultStyle(AMIPROC* p);
int16_t AmiStreamRead(HFILE file, HPROC proc);

// ---- tables.cpp: frames, pictures and tables -------------------------------------------------
void AmiReadFrame(AMIPROC* p, AMIFRAMEREC* f);
void AmiCollectFrame(AMIPROC* p);
void AmiRecordTable(AMIPROC* p);
void AmiRecordPicture(AMIPROC* p);
void AmiPutPicture(AMIPROC* p, int frameIndex);
// A picture block at the stream, and its size settled by its frame.
void AmiReadPicture(AMIPROC* p, AMIPICTURE* pic);
void AmiSettlePicture(AMIPROC* p, const AMIFRAMEREC& f, AMIPICTURE* pic);
// The object line at the stream, drawn in the frame.
void AmiPutObject(AMIPROC* p, const AMIFRAMEREC& f, const AMIFRAME& fr);
CHBORDER AmiBorder(int lineType);
bool AmiAllocTables(AMIPROC* p);
void AmiFreeBlocks(AMIPROC* p);
// One more block of ten embedded-object entries; false when it cannot be had.
bool AmiGrowObjects(AMIPROC* p);
// How a read goes on.
enum class AmiFlow { Go, Stop };
// Frame flags of a picture frame and of a table frame.
#define AMI_PICTUREFRAME 0x80003
#define AMI_TABLEFRAME 0x100000
AmiFlow AmiTableStart(AMIPROC* p, uint8_t& paraState);
AmiFlow AmiNextCell(AMIPROC* p);
AmiFlow AmiCellEnd(AMIPROC* p);
void AmiEndTable(AMIPROC* p);
bool AmiLoadTable(AMIPROC* p, int frameIndex);
// The number at the start of a table cell: true when it was written.
bool AmiPutNumber(AMIPROC* p);
int AmiFindFrame(AMIPROC* p, int frameId);
