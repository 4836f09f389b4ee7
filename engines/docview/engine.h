// The document engine's own records and routines: one display's state, formatted chunks and
// their lines, and the routines the engine's files share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <windows.h>

#include <chunker.h>
#include "docview.h"
#include <utils.h>

#include "protocol.h"
#include "selection.h"

// ---- Chunks --------------------------------------------------------------------------------
// The chunker services the engine calls. Tests put a section of their own behind them.
struct DvChunkerCalls {
  HGLOBAL (*getChunk)(int16_t section, int16_t chunk, HGLOBAL filter);
  void (*getSecInfo)(HGLOBAL filter, int16_t section, CHSECTIONINFO* dest);
  int16_t (*totalChunks)(int16_t section, HGLOBAL filter);
};
extern DvChunkerCalls g_dvChunker;

// One decoded item of a chunk's stream.
struct DvItem {
  enum Kind { CHAR, TOKEN, END } kind;
  BYTE ch;                   // CHAR: the character
  BYTE code;                 // TOKEN: the token code
  size_t at;                 // offset of the character, or of the token's FF
  size_t next;               // offset just past it
};

// Reads the item at offset `at` (0x00 bytes are skipped first, `at` then names the item).
// Past the data, or at a token the chunker never writes, it gives END.
DvItem DvReadItem(const BYTE* p, size_t n, size_t at);
// The character an item shows: a byte, or a CHT_CHARX its flags do not hide; -1 for any other.
inline int DvShownChar(const BYTE* p, const DvItem& it) {
  if (it.kind == DvItem::CHAR) return it.ch;
  if (it.kind == DvItem::TOKEN && it.code == CHT_CHARX && !(p[it.at + 2] & SOCF_HIDDEN)) return p[it.at + 3];
  return -1;
}
// Token operands (p at the FF).
inline WORD DvWord(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
inline LONG DvLong(const BYTE* p) { return LONG(DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24)); }

// ---- Lines ---------------------------------------------------------------------------------
#define WPLF_FIRST 0x01
#define WPLF_LAST 0x02
#define WPLF_ROW 0x04
#define WPLF_PAGEBREAK 0x08

// Widths and positions are 32-bit: in Preview and printing a unit is a twip.
struct WPLINE {
  UTFONTSPEC font;           // font at the line's start
  WORD start;                // offset of the line's first byte
  LONG width;                // layout units of text, trailing spaces excluded
  LONG xOffset;              // from the layout's left to the first run
  WORD firstRun;
  WORD runCount;
  WORD flags;                // WPLF_*
  DWORD tag;                 // tag in effect at the line's start
  WORD state;                // index of the line's WPPARASTATE
  LONG height;
  LONG ascent;
  WORD row;                  // row lines: the table row
  LONG table;                // row lines: the table number
};

struct WPRUN {
  WORD start, end;           // offsets in the chunk
  LONG x;                    // from the line's x offset
};

struct WPTAGSPAN {
  DWORD tag;
  int16_t beginChunk;
  WORD beginOffset;          // the byte after the begin token
  int16_t endChunk;
  WORD endOffset;            // the FF of the end token
};

// Map codes.
#define WPMAP_TAB 0x1001
#define WPMAP_FIELD 0x1000
#define WPMAP_WRAP 0x2000
#define WPMAP_BREAK 0x2001
#define WPMAP_ICON 0x4000
#define WPMAP_GRAPHIC 0x8000

struct WPMAPENTRY {
  WORD offset;
  LONG x;                    // pixels from the layout's left
  WORD code;
  int16_t slot;              // highlight slot, -1 none
};

struct WPLINEMAP {
  int16_t chunk = -1;
  int16_t cellKey = 0;
  int line = -1;
  int count = 0;
  // Every position of the line, the final entry last. A word is never split, so one line
  // may hold a whole chunk's characters: the map grows to hold them all.
  std::vector<WPMAPENTRY> entries;
};

// The content of one table cell being formatted or painted on its own.
struct WPCELLCONTEXT {
  WORD start;                // offset where the content starts
  LONG height;               // out: layout units
  WPPARASTATE state;         // in and out
  WPLINE line;               // in: the record to start with; out: the one after the cell
  LONG table;
  WORD row, cell;
  BYTE lastBreak;            // out
};

// One slot of the formatted-chunk cache.
struct WPCHUNKLAYOUT {
  int16_t chunk = -1;
  WORD cellKey = 0;
  bool cell = false;
  std::vector<WPPARASTATE> states;
  std::vector<WPLINE> lines;
  std::vector<WPRUN> runs;
  std::vector<WPTAGSPAN> tags;
  void Clear() {
    chunk = -1;
    cellKey = 0;
    cell = false;
    states.clear();
    lines.clear();
    runs.clear();
    tags.clear();
  }
};

// The cursor of one formatting or counting pass.
struct WPLAYOUTCURSOR {
  int16_t chunk = 0;
  const BYTE* data = nullptr;
  size_t size = 0;
  WPPARASTATE state{};
  WPLINE line{};
  WPLINE next{};
  std::vector<WPRUN>* runs = nullptr;   // the line's runs go at its end
  std::vector<WPTAGSPAN>* tags = nullptr;
  int tagCount = 0;
  bool tagOpen = false;                 // a begin was met in this chunk and its end not yet
  bool measureOnly = false;
  bool cellContent = false;             // formatting one cell's content: breaks end it
  bool inTable = false;
  LONG table = 0;
  WORD row = 0, cell = 0;
  BYTE lastBreak = 0;
};

// ---- The display ---------------------------------------------------------------------------
#define WPSF_SELECTION 0x01
#define WPSF_COMPLETE 0x02
#define WPSF_CARET 0x04
#define WPSF_SETUP 0x08
#define WPSF_AUTOSCROLL 0x20

#define WPVF_PRINTING 0x08
#define WPVF_PRINTTODC 0x10

#define WPMS_LDOWN 0x01
#define WPMS_RDOWN 0x02
#define WPMS_LDBL 0x04
#define WPMS_RDBL 0x08
#define WPMS_LTRACK 0x10
#define WPMS_RTRACK 0x20

#define WPPF_DC 0x01
#define WPPF_PAINT 0x02
#define WPPF_CAPTURE 0x04

struct RowFormatCache {
  WORD firstRow = 0, rows = 0;
  LONG table = -1;           // none
  LONG offset = 0;
};

struct DocView {
  DVHEADER* hdr = nullptr;   // the locked block of the message being handled
  BYTE state = 0;            // WPSF_*
  BYTE viewFlags = 0;        // WPVF_*
  WORD mouse = 0;            // WPMS_*
  WPPOS top{};
  LONG hOffset = 0;          // pixels
  int lastChunk = -1;        // last complete chunk read so far, -1 none
  int totalChunks = 0;
  LONG layoutWidth = 0;      // pixels
  bool fits = false;         // the whole document fits the window: nothing scrolls
  bool mono = false;
  int clientW = 0, clientH = 0;
  UTFONTSPEC screenKey{};
  UTFONTSPEC printerKey{};
  COLORREF textColour = 0;
  COLORREF backColour = RGB(255, 255, 255);
  HBRUSH backBrush = 0;
  HBRUSH greyBrush = 0;
  int caretHeight = 0;
  HDC curDC = 0;
  HDC measureDC = 0;
  int tpu = 15;              // twips per layout unit
  int upp = 1;               // layout units per pixel
  LONG leftEdge = 10, rightEdge = 10;  // layout units
  int dcCount = 0;
  WPCHUNKLAYOUT slots[2];
  int cur = 0;               // index of the current slot
  std::vector<WPCHUNKLAYOUT> cells;  // formatted cell contents, most recent last
  HGLOBAL chunkHandle = 0;
  RowFormatCache rowCache;
  WPPOS anchor{}, active{};
  WPPOS wordAnchor[2]{};
  int16_t tagChunk = -1, tagIndex = 0;
  WPLINEMAP map;
  WORD paintFlags = 0;
  PAINTSTRUCT ps{};
  CHSECTIONINFO sec{};       // the section record as last read
  int mode = WPMODE_NORMAL;
  WPSELSTATE sel;            // selection.h: word mode, tag selected, search

  WPCHUNKLAYOUT& current() { return slots[cur]; }
};

// The block the view allocates: the header, then a pointer to the display's state.
struct DVBLOCK {
  DVHEADER hdr;
  DocView* view;
};

// Module data: the instance handle and the option block shared by every view.
extern HINSTANCE g_dvInstance;
extern PLXDOPTIONS g_dvOptions;

// ---- Decoding (tokens.cpp) -----------------------------------------------------------------
void WPDEFAULTSTATE(WPPARASTATE* s);
// CHT_TABSTOPS at p (the FF) into the state's 20 stops; answers the offset past the token.
size_t WPREADTABS(const BYTE* p, size_t n, size_t at, WPPARASTATE* s);
// Attribute token: the display bits changed in key.
void WPAPPLYATTR(BYTE code, BYTE on, UTFONTSPEC* key);
BOOL WPFONTLOOKUP(DocView* v, LONG id, ATOM* face, WORD* family);
// A token of the font key (attributes; outside Draft mode height and font id) at t (its FF),
// applied to key; false for any other token. italicEnds: italic went off, so the italic
// font's overhang is owed once.
bool WPKEYTOKEN(DocView* v, const BYTE* t, UTFONTSPEC* key, bool* italicEnds = nullptr);
BOOL WPGETGRAPHICOBJECT(DocView* v, LONG n, CHGRAPHICOBJECT* out);
// Tag tokens during a pass.
void WPTAGBEGIN(WPLAYOUTCURSOR* c, DWORD tag, size_t past);
void WPTAGEND(WPLAYOUTCURSOR* c, size_t at);
int WPSTARTPARAGRAPH(WPLAYOUTCURSOR* c, DocView* v);
// (consumed, written); text and map are global blocks of 4096 and 8192 bytes.
DWORD WPCHUNKTEXT(HGLOBAL chunk, HGLOBAL text, HGLOBAL map, BYTE separator);
void WPANNOUNCECHUNKS(DocView* v, int first, int last);

// ---- Layout (layout.cpp, rows.cpp) ---------------------------------------------------------
// The width of a field's text ("<PageNum>" ...) in a font; kind SOSPECIAL_*.
LPCSTR WPFIELDTEXT(BYTE kind);
LONG WPTEXTWIDTH(const UTFONTINFO* f, LPCSTR text);
UTFONTINFO* WPFONT(HDC dc, const UTFONTSPEC& key);
int WPLAYOUTLINE(WPLAYOUTCURSOR* c, DocView* v);
void WPLAYOUTROW(WPLAYOUTCURSOR* c, DocView* v);
void WPFINISHLINE(WPLAYOUTCURSOR* c, DocView* v, LONG effIndent, const WPPARASTATE& s);
void WPBUILDLINEMAP(const WPPOS& pos, DocView* v);
// Graphic sizes: room in layout units, and in pixels.
void WPGRAPHICROOM(DocView* v, const CHGRAPHICOBJECT& g, LONG* w, LONG* h);
CHROWFORMAT* WPGETROWFORMAT(DocView* v, BYTE* data, size_t size, LONG table, WORD row, bool* lastRow);
void WPCELLSPAN(const CHROWFORMAT* rf, int cell, LONG* left, LONG* right);
inline CHCELLFORMAT* WPCELLS(CHROWFORMAT* rf) { return reinterpret_cast<CHCELLFORMAT*>(rf + 1); }

// The section's table data locked for one row's work, and the row formats found in it.
class TableLock {
 public:
  explicit TableLock(DocView* v) : v_(v), data_(v->sec.hdr.wp.tableData) {}
  CHROWFORMAT* Row(LONG table, WORD row, bool* lastRow) const {
    return data_ ? WPGETROWFORMAT(v_, data_.get(), data_.bytes(), table, row, lastRow) : nullptr;
  }

 private:
  DocView* v_;
  GlobalLocked<BYTE> data_;
};

// ---- Formatted chunks and navigation (cache.cpp) ------------------------------------------
int WPFORMATCHUNK(int16_t chunk, WPCHUNKLAYOUT* slot, DocView* v, WPCELLCONTEXT* cell);
int WPCOUNTLINES(HGLOBAL h, int16_t chunk, DocView* v, WPCELLCONTEXT* cell);
// The same over bytes already locked (a row's cells, counted while the row is laid out).
int WPCOUNTDATA(const BYTE* p, size_t n, int16_t chunk, DocView* v, WPCELLCONTEXT* cell);
// The layout of a whole chunk comes from the two-slot cache; a cell's content from the cell cache.
// The reference stays valid until the next call.
WPCHUNKLAYOUT& WPMAKECURRENT(int16_t chunk, DocView* v, WPCELLCONTEXT* cell);
void WPFREELAYOUTS(DocView* v);
void WPREMEASUREALL(DocView* v);
// Marks one chunk's line count in the chunk table as owed again.
void WPREMEASURECHUNK(DocView* v, int chunk);
int WPLINECOUNT(int16_t chunk, DocView* v);
LONG WPLINEHEIGHT(const WPPOS& p, DocView* v);
void WPNORMALIZEPOS(WPPOS* p, DocView* v);
void WPLINESTARTPOS(WPPOS* p, DocView* v);
int WPNEXTCHUNK(int chunk, bool mayRead, DocView* v);
int WPPREVCHUNK(int chunk, DocView* v);
int WPCOMPARECHUNKS(int a, int b, DocView* v);
int WPCOMPARELINES(const WPPOS& a, const WPPOS& b, DocView* v);
int WPNEXTLINE(WPPOS* p, DocView* v);
int WPPREVLINE(WPPOS* p, DocView* v);
int WPADVANCELINES(WPPOS* out, const WPPOS& start, int n, DocView* v);
void WPBACKLINES(WPPOS* out, const WPPOS& start, int n, DocView* v);
void WPPAGEFORWARD(WPPOS* out, const WPPOS& start, int height, DocView* v);
void WPPAGEBACK(WPPOS* out, const WPPOS& start, int height, DocView* v);
int WPCOUNTCHUNKS(int a, int b, DocView* v);
int WPNTHCHUNK(int n, DocView* v);
CHCHUNKENTRY WPCHUNKENTRY(DocView* v, int chunk);
void WPPOSTOPOINT(const WPPOS& p, int* x, int* y, DocView* v);
int WPISLINEVISIBLE(const WPPOS& p, DocView* v);
// A pass may meet the chunker's failure; any std::bad_alloc becomes the bail-out.
[[noreturn]] void WPNOMEMORY();

// ---- Painting (paint.cpp, borders.cpp) -----------------------------------------------------
// The window DC borrowed for the scope of one operation.
class DcLoan {
 public:
  explicit DcLoan(DocView* v);
  ~DcLoan();
  DcLoan(const DcLoan&) = delete;
  DcLoan& operator=(const DcLoan&) = delete;
  HDC dc;

 private:
  DocView* v_;
};
#define WPPAINT_PRINT 0x01
#define WPPAINT_NEWPAGE 0x02
struct WPPAINTFLAGS {
  WORD in;
  WORD out;                  // bit 0: the line held a hard page break
};
HDC WPGETDC(DocView* v);
void WPRELEASEDC(DocView* v);
void WPPAINT(DocView* v);
// The lines meeting the rectangle, into the current DC; the rest below them filled.
void WPPAINTAREA(DocView* v, HDC dc, const RECT& r);
LONG WPPAINTLINE(int16_t chunk, int line, int x0, int y, WPPAINTFLAGS* pf, DocView* v, WPCELLCONTEXT* cell);
void WPPAINTROW(const WPLINE& ln, int16_t chunk, int x0, int y, WPPAINTFLAGS* pf, DocView* v);
// A frame of four borders (left, top, bottom, right) around a rectangle, as cell edges are drawn.
void WPDRAWFRAME(DocView* v, HDC dc, const CHBORDER b[4], int left, int top, int right, int bottom, bool printing);
const CHBORDER* WPBESTBORDER(const CHBORDER* a, const CHBORDER* b);

// ---- Scrolling and input (scroll.cpp) ------------------------------------------------------
void WPSETVRANGE(DocView* v);
void WPSETVPOS(DocView* v);
void WPSETHRANGE(DocView* v);
void WPSETHPOS(DocView* v);
int WPLINEDISTANCE(const WPPOS& from, const WPPOS& to, int* dist, DocView* v);
void WPSCROLLUP(DocView* v, int n);
void WPSCROLLDOWN(DocView* v, int n);
void WPPAGEUP(DocView* v);
void WPPAGEDOWN(DocView* v);
void WPVTHUMB(DocView* v, int pos);
void WPHSCROLL(DocView* v, int code, int pos);
void WPPLACECARET(DocView* v);
void WPSHOWPOS(DocView* v, const WPPOS& p);
void WPKEYDOWN(DocView* v, WPARAM key);
// The scroll bar's positions for the virtual range 0 to 20 x chunks - 1, exact at any size.
int WPVBARMAX(DocView* v);

// ---- The display (engine.cpp) --------------------------------------------------------------
void WPSETDISPLAYMODE(DocView* v, int mode);
void WPRELAYOUT(DocView* v, bool refresh);
HWND WPVIEWWINDOW(DocView* v);
