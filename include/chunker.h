// The chunker: sections, chunk tables, chunk formats and content codes that cross libraries,
// and the chunker's exports.
//
// Every record here is byte-packed and little-endian: chunks, chunk tables and section records
// are read by the display engines and the view window exactly as laid out.
#pragma once

#include <windows.h>

#pragma pack(push, 1)

// ---- Sizes ----------------------------------------------------------------------------------
#define CH_CHUNKSIZE 4096      // a chunk buffer (bitmap sections: the section's chunk size)
#define CH_CHUNKLIMIT 4094     // content never passes this offset; the end token fits behind it
#define CH_CACHESIZE 8         // chunk buffers kept per reader
#define CH_COLUMNBAND 24       // columns per spreadsheet band
#define CH_BITMAPCHUNKMAX 38400

// ---- Section types --------------------------------------------------------------------------
#define CHSEC_WP 0
#define CHSEC_SHEET 1
#define CHSEC_DATABASE 2
#define CHSEC_BITMAP 4
#define CHSEC_ARCHIVE 5
#define CHSEC_VECTOR 6

// Section flags (CHSECTIONINFO.flags)
#define CHSF_COMPLETE 0x01
#define CHSF_LASTDROPPED 0x02
#define CHSF_FIRSTPASS 0x04
#define CHSF_EMPTY 0x08
// The section reached the chunk cap and ends with the chunk there; the input after it is not
// read. Set together with CHSF_COMPLETE.
#define CHSF_CUT 0x10

#define CHBF_BOTTOMUP 0x01
#define CHBF_GREY 0x02
#define CHBF_BILEVEL 0x04
#define CHBF_PALETTE 0x08
#define CHBF_RGBORDER 0x10
#define CHBF_WHITEZERO 0x40

struct CHBITMAPHEADER {
  WORD size;                 // 20
  WORD flags;                // CHBF_*
  WORD width;
  WORD height;
  WORD tileWidth;
  WORD tileHeight;
  WORD bitsPerPixel;
  WORD planes;
  WORD xResolution;
  WORD yResolution;
};
static_assert(sizeof(CHBITMAPHEADER) == 20);

#define CHVF_RGB 0x01
#define CHVF_FLIPY 0x04
#define CHVF_FLIPX 0x08

struct CHVECTORHEADER {
  WORD size;                 // 20
  int16_t bounds[4];         // left, top, right, bottom
  WORD unitsX;
  WORD unitsY;
  WORD vflags;               // CHVF_*
  DWORD backgroundColour;
};
static_assert(sizeof(CHVECTORHEADER) == 20);

// The section record: one per section, in reading order.
struct CHSECTIONINFO {
  int16_t type;              // CHSEC_*
  char name[40];
  WORD tableCapacity;        // chunk-table slots allocated
  WORD lastChunk;            // number of the last chunk known
  HGLOBAL chunkTable;        // CHCHUNKENTRY array
  HGLOBAL hdrBlock;          // CHHDRENTRY list, or 0
  WORD hdrCount;
  WORD hdrBytes;
  HGLOBAL fontTable;         // CHFONTENTRY array, or 0
  WORD fontCount;
  WORD flags;                // CHSF_*
  WORD completeChunks;
  union {
    BYTE raw[20];
    struct {                 // word processing
      WORD tableCount;       // tables ended
      HGLOBAL tableData;     // CHROWFORMAT records
      HGLOBAL tableIndex;    // CHTABLEINDEX array
    } wp;
    struct {                 // spreadsheet and database
      DWORD locked;          // 16:16 pointer in the original; unused here
      HGLOBAL array;         // CHCOLUMNINFO / CHFIELDINFO array
      WORD count;
      LONG dateBase;
      WORD dateFlags;
    } sheet;
    CHBITMAPHEADER bitmap;   // as the reader gave it
    CHVECTORHEADER vector;   // as the reader gave it
  } hdr;
  union {
    BYTE raw[8];
    struct {                 // bitmap
      HGLOBAL info;          // BITMAPINFOHEADER and colour table
      WORD tilesAcross;
      WORD chunksPerColumn;
      WORD linesPerChunk;
    } bmp;
    struct {                 // vector
      HGLOBAL palette;       // 4-byte entries: blue, green, red, 0
      WORD count;
      WORD reserved[2];
    } vec;
  } geometry;
  HGLOBAL graphics;          // word processing: CHGRAPHICOBJECT array, or 0
  LONG graphicCount;
};
static_assert(sizeof(CHSECTIONINFO) == 96);
static_assert(offsetof(CHSECTIONINFO, tableCapacity) == 42);
static_assert(offsetof(CHSECTIONINFO, chunkTable) == 46);
static_assert(offsetof(CHSECTIONINFO, flags) == 58);
static_assert(offsetof(CHSECTIONINFO, hdr) == 62);
static_assert(offsetof(CHSECTIONINFO, geometry) == 82);
static_assert(offsetof(CHSECTIONINFO, hdr.sheet.array) == 66);
static_assert(offsetof(CHSECTIONINFO, hdr.sheet.count) == 68);
static_assert(offsetof(CHSECTIONINFO, hdr.sheet.dateBase) == 70);
static_assert(offsetof(CHSECTIONINFO, hdr.sheet.dateFlags) == 74);
static_assert(offsetof(CHSECTIONINFO, geometry.bmp.tilesAcross) == 84);
static_assert(offsetof(CHSECTIONINFO, geometry.bmp.chunksPerColumn) == 86);
static_assert(offsetof(CHSECTIONINFO, geometry.bmp.linesPerChunk) == 88);
static_assert(offsetof(CHSECTIONINFO, geometry.vec.count) == 84);
static_assert(offsetof(CHSECTIONINFO, graphics) == 90);
static_assert(offsetof(CHSECTIONINFO, graphicCount) == 92);

// Chunk flags (CHCHUNKENTRY.flags, byte 2)
#define CHCF_REMEASURE 0x80
#define CHCF_FREE 0x40
#define CHCF_STALE 0x20
#define CHCF_COMPLETE 0x08
#define CHCF_SHEETFIRST 0x04
// Second flag byte (CHCHUNKENTRY.flags2, byte 3)
#define CHCF_CONTINUED 0x04
#define CHCF_INTABLE 0x08
#define CHCF_ROWFORMATGIVEN 0x10

// One chunk-table entry.
struct CHCHUNKENTRY {
  WORD spot;                 // index in the spot store
  BYTE flags;
  BYTE flags2;
  union {
    BYTE raw[28];
    struct {                 // word processing
      WORD bytes;            // token stream bytes, excluding the end token
      WORD lines;            // kept by the document engine
      LONG startCount;       // character count at the chunk's start
      LONG endCount;         // ... at its end
      LONG paraStartCount;   // ... at the start of the paragraph the chunk starts in
      LONG graphicsBefore;   // graphic objects before the chunk
      LONG table;            // table the chunk starts in, else tables begun before it
      WORD row;
      WORD cell;
    } wp;
    struct {                 // spreadsheet
      WORD firstRow, firstCol, lastRow, lastCol;
    } sheet;
    struct {                 // database
      LONG firstRecord, lastRecord;
    } db;
    struct {                 // archive
      WORD firstRecord, lastRecord;
    } archive;
    struct {                 // bitmap
      WORD tileX, firstLine, runFirstLine, tileWidth, linesPerChunk, chunkWidth, lines, chunkBytes;
    } bmp;
    struct {                 // vector
      WORD groupEnd, firstItem;
    } vec;
  } u;
};
static_assert(sizeof(CHCHUNKENTRY) == 32);
static_assert(offsetof(CHCHUNKENTRY, u) == 4);
static_assert(offsetof(CHCHUNKENTRY, u.sheet.lastCol) == 10);
static_assert(offsetof(CHCHUNKENTRY, u.db.lastRecord) == 8);
static_assert(offsetof(CHCHUNKENTRY, u.bmp.chunkBytes) == 18);
static_assert(offsetof(CHCHUNKENTRY, u.vec.firstItem) == 6);

// One entry of a section's header-information list; the name and value bytes follow.
struct CHHDRENTRY {
  WORD id;
  WORD nameLength;
  WORD valueLength;
};
static_assert(sizeof(CHHDRENTRY) == 6);

// ---- Word-processing token stream -----------------------------------------------------------
#define CHT_ESCAPE 0xFF
#define CHT_ATTR 0x00
#define CHT_SPECIALCHAR 0x01
#define CHT_HEIGHT 0x02
#define CHT_BREAK 0x03
#define CHT_PARAALIGN 0x04
#define CHT_PARAINDENTS 0x05
#define CHT_TABSTOPS 0x06
#define CHT_MARGINS 0x07
#define CHT_CHARX 0x0C
#define CHT_TAGBEGIN 0x0D
#define CHT_TAGEND 0x0E
#define CHT_PARASPACING 0x0F
#define CHT_FONTID 0x10
#define CHT_TABLEBEGIN 0x12
#define CHT_TABLEEND 0x15
#define CHT_GRAPHICOBJECT 0x16
#define CHT_END 0xFE

// Operand of CHT_BREAK
#define CHBREAK_PARA 1
#define CHBREAK_EOF 2
#define CHBREAK_TABLEROW 0x13
#define CHBREAK_TABLECELL 0x14

// The opening tab token of a chunk that starts at a paragraph start: 20 unused slots.
#define CH_OPENINGTABS 20
#define CH_OPENINGTOKENSIZE (4 + 10 * CH_OPENINGTABS)

struct CHTABSTOP {
  WORD type;                 // 1 left, 2 right, 3 centre, 4 decimal, 5 unused slot
  WORD alignChar;
  WORD leader;
  LONG position;             // twips
};
static_assert(sizeof(CHTABSTOP) == 10);
#define CHTAB_LEFT 1
#define CHTAB_RIGHT 2
#define CHTAB_CENTER 3
#define CHTAB_DECIMAL 4
#define CHTAB_UNUSED 5

// Token lengths, the 0xFF and the code counted: one table for everything that reads the stream.
// A tab token adds one CHTABSTOP for each of the stops its first operand word counts.
struct CHTOKENLENGTH {
  BYTE code;
  BYTE length;
};
inline constexpr CHTOKENLENGTH CH_TOKENLENGTHS[] = {
    {CHT_ATTR, 4},      {CHT_SPECIALCHAR, 4},   {CHT_HEIGHT, 4},     {CHT_BREAK, 3},
    {CHT_PARAALIGN, 4}, {CHT_PARAINDENTS, 14},  {CHT_TABSTOPS, 4},   {CHT_MARGINS, 10},
    {CHT_CHARX, 4},     {CHT_TAGBEGIN, 6},      {CHT_TAGEND, 2},     {CHT_PARASPACING, 16},
    {CHT_FONTID, 6},    {CHT_TABLEBEGIN, 6},    {CHT_TABLEEND, 2},   {CHT_GRAPHICOBJECT, 6},
    {CHT_END, 2},
};

// The same by code, for the decoders' inner loops.
struct CHTOKENLENGTHINDEX {
  BYTE length[256];
};
inline constexpr CHTOKENLENGTHINDEX CH_TOKENLENGTHINDEX = [] {
  CHTOKENLENGTHINDEX index{};
  for (const CHTOKENLENGTH& t : CH_TOKENLENGTHS) index.length[t.code] = t.length;
  return index;
}();

// The length of a token with this code, a tab token's stops not counted; 0 for a code no chunk holds.
constexpr size_t CHTOKENBASELENGTH(BYTE code) { return CH_TOKENLENGTHINDEX.length[code]; }

// The length of the token at t (its 0xFF, with avail >= 2 bytes readable from there); a tab
// token's stops are counted when its count word lies within avail. 0 for a code no chunk holds.
// The length may pass avail: the caller decides what a cut token means.
constexpr size_t CHTOKENLENGTHAT(const BYTE* t, size_t avail) {
  const size_t base = CHTOKENBASELENGTH(t[1]);
  if (t[1] != CHT_TABSTOPS || avail < 4) return base;
  return base + sizeof(CHTABSTOP) * size_t(t[2] | (t[3] << 8));
}
static_assert(CH_OPENINGTOKENSIZE == CHTOKENBASELENGTH(CHT_TABSTOPS) + sizeof(CHTABSTOP) * CH_OPENINGTABS);

// Break codes
#define SOBREAK_PARA 1
#define SOBREAK_EOF 2
#define SOBREAK_SECTION 3
#define SOBREAK_CELL 4
#define SOBREAK_RECORD 5
#define SOBREAK_SUBDOCSTART 6
#define SOBREAK_SUBDOCEND 7
#define SOBREAK_SCANLINE 8
#define SOBREAK_ARCHIVEITEM 9
#define SOBREAK_VECTORGROUP 10
#define SOBREAK_TABLEROW 0x13
#define SOBREAK_TABLECELL 0x14

// Attributes
#define SOATTR_BOLD 2
#define SOATTR_ITALIC 3
#define SOATTR_UNDERLINE 4
#define SOATTR_DUNDERLINE 5
#define SOATTR_SMALLCAPS 6
#define SOATTR_OUTLINE 7
#define SOATTR_SHADOW 8
#define SOATTR_CAPS 9
#define SOATTR_SUBSCRIPT 10
#define SOATTR_SUPERSCRIPT 11
#define SOATTR_STRIKEOUT 12
#define SOATTR_WUNDERLINE 13
#define SOATTR_DOTUNDERLINE 14

// Special characters
#define SOSPECIAL_TAB 1
#define SOSPECIAL_UNMAPPED 2
#define SOSPECIAL_OPTHYPHEN 3
#define SOSPECIAL_HARDPAGE 4
#define SOSPECIAL_HARDLINE 5
#define SOSPECIAL_HARDSPACE 6
#define SOSPECIAL_HARDHYPHEN 7
#define SOSPECIAL_PAGENUMBER 8
#define SOSPECIAL_DATE 9
#define SOSPECIAL_TIME 10
#define SOSPECIAL_TAB2 11

// Character flags
#define SOCF_COUNT 0x01
#define SOCF_HIDDEN 0x04

// Alignment and spacing
#define SOALIGN_LEFT 1
#define SOALIGN_RIGHT 2
#define SOALIGN_CENTER 3
#define SOALIGN_JUSTIFY 4
#define SOSPACING_AUTO 1

// Font families
#define SOFAMILY_DONTCARE 1
#define SOFAMILY_ROMAN 2
#define SOFAMILY_SWISS 3
#define SOFAMILY_MODERN 4
#define SOFAMILY_SCRIPT 5
#define SOFAMILY_DECOR 6
#define SOFAMILY_TECH 7
#define SOFAMILY_WINDOWS 0x1000
// A font's character set rides in bits 8-11 of its family word, as an index of the table below
// (0: the text is in the section's character set, as with every font before). The family
// itself is the word without those bits.
#define SOFAMILY_CHARSETMASK 0x0F00
inline constexpr BYTE kSoCharsets[] = {0, 0 /* ANSI */, 238 /* EASTEUROPE */, 204 /* RUSSIAN */,
                                       161 /* GREEK */, 162 /* TURKISH */, 186 /* BALTIC */,
                                       2 /* SYMBOL */, 255 /* OEM */};
// The family word of a font whose text is in the Windows character set given (a set without an
// index leaves the section's).
inline WORD SoFamilyWithCharset(WORD family, BYTE charset) {
  for (WORD i = 1; i < sizeof kSoCharsets; ++i)
    if (kSoCharsets[i] == charset) return WORD((family & ~SOFAMILY_CHARSETMASK) | (i << 8));
  return WORD(family & ~SOFAMILY_CHARSETMASK);
}
// The family without its character set; the character set (true when the font has one).
inline WORD SoFamilyBase(WORD family) { return WORD(family & ~SOFAMILY_CHARSETMASK); }
inline bool SoFamilyCharset(WORD family, BYTE* charset) {
  const WORD i = WORD((family & SOFAMILY_CHARSETMASK) >> 8);
  if (i == 0 || i >= sizeof kSoCharsets) return false;
  *charset = kSoCharsets[i];
  return true;
}

// ---- Fonts, tables and graphic objects of word-processing sections -------------------------
struct CHFONTENTRY {
  LONG fontId;
  WORD family;               // SOFAMILY_*
  ATOM atom;                 // global atom of the face name
};
static_assert(sizeof(CHFONTENTRY) == 8);
#define CH_FONTBYNAMEBASE 0x40000000L

struct CHBORDER {
  WORD width;                // twips; 0 no border
  BYTE colour[4];            // red, green, blue, 0
  WORD style;
};
static_assert(sizeof(CHBORDER) == 8);

struct CHCELLFORMAT {
  WORD width;
  WORD mergeFlags;
  WORD shading;
  CHBORDER borderLeft;
  CHBORDER borderRight;
  CHBORDER borderTop;
  CHBORDER borderBottom;
};
static_assert(sizeof(CHCELLFORMAT) == 38);

// A row format in the table-data block; cellCount CHCELLFORMAT records follow it.
struct CHROWFORMAT {
  LONG left;
  WORD height;
  WORD heightRule;
  WORD gap;
  WORD align;
  WORD rowCount;
  WORD endFlags;             // bit 0: last row format of its table
  WORD nextFlags;            // bit 0: another row format follows
  LONG rowOffset;
  WORD size;                 // bytes to the next record
  WORD cellCount;
};
static_assert(sizeof(CHROWFORMAT) == 26);
#define CH_ROWFORMATSIZE(cells) (sizeof(CHROWFORMAT) + sizeof(CHCELLFORMAT) * (cells))

struct CHTABLEINDEX {
  LONG firstRow;             // offset of the table's first row format in the table data
  WORD reserved[2];
};
static_assert(sizeof(CHTABLEINDEX) == 8);

#define SOGO_PICTURE 0x0001
#define SOGO_OLE 0x0002

struct CHGRAPHICSOURCE {
  WORD linked;
  char path[144];
  LONG offset;
  LONG length;
};
static_assert(sizeof(CHGRAPHICSOURCE) == 154);

struct CHGRAPHICOBJECT {
  WORD size;                 // 388
  BYTE reserved1[4];
  DWORD sources;             // SOGO_*
  WORD formatId;
  LONG naturalHeight;
  LONG naturalWidth;
  LONG crop[4];              // top, left, bottom, right
  LONG shownHeight;
  LONG shownWidth;
  CHBORDER borders[4];       // left, top, bottom, right
  WORD drawFlags;
  BYTE reserved2[2];
  CHGRAPHICSOURCE picture;
  CHGRAPHICSOURCE object;
};
static_assert(sizeof(CHGRAPHICOBJECT) == 388);
static_assert(offsetof(CHGRAPHICOBJECT, borders) == 44);
static_assert(offsetof(CHGRAPHICOBJECT, picture) == 80);
static_assert(offsetof(CHGRAPHICOBJECT, object) == 234);

// ---- Spreadsheet, database, bitmap and vector records -------------------------------------
#define CHCELL_TEXT 10
#define CHCELL_DATA 11
#define CH_EMPTYSLOT 0x8000

#define CHST_INT16 0
#define CHST_INT32 1
#define CHST_FLOAT 2
#define CHST_DOUBLE 4
#define CHST_REAL10 6
#define CHST_BCD 8
#define CHST_EMPTY 9
#define CHST_ERROR 10

#define CHDT_GENERAL 0
#define CHDT_CURRENCY 1
#define CHDT_PERCENT 2
#define CHDT_EXPONENTIAL 3
#define CHDT_FIXED 4
#define CHDT_DATETIME 5
#define CHDT_DATE 6
#define CHDT_TIME 7
#define CHDT_BOOLEAN 8

#define SODATE_1900LEAP 1

struct CHTEXTCELLHDR {
  WORD size;                 // 6
  WORD alignment;
  WORD attributes;
};
static_assert(sizeof(CHTEXTCELLHDR) == 6);

struct CHCELL {
  WORD size;                 // 26
  WORD storage;              // CHST_*
  WORD display;              // CHDT_*
  BYTE numberFlags;
  BYTE dateFlags;
  WORD dateTimeFlags;
  WORD decimals;
  WORD alignment;
  WORD attributes;
  BYTE value[10];
};
static_assert(sizeof(CHCELL) == 26);

struct CHCOLUMNINFO {
  WORD size;                 // 46
  WORD width;
  WORD reserved;
  char heading[40];
};
static_assert(sizeof(CHCOLUMNINFO) == 46);

struct CHFIELDINFO {
  WORD size;                 // 58
  WORD width;
  WORD reserved1;
  char name[40];
  WORD fieldType;
  BYTE reserved2[6];
  WORD textLength;
  WORD reserved3;
};
static_assert(sizeof(CHFIELDINFO) == 58);

struct CHVECTORITEM {
  WORD id;
  WORD length;               // data bytes that follow
};
static_assert(sizeof(CHVECTORITEM) == 4);
#define CH_VECTOREND 0xFFFF

// ---- Record stores -------------------------------------------------------------------------
// A store of fixed-size records addressed by index, held in a memory window that spills to a
// temporary file ("SPOT", "SECT", "USER"). Private to the chunker.
struct CHSTORE {
  char name[10];
  HLOCAL file;               // the store's temporary file (a utils file record), 0 until needed
  LONG windowStart;          // store offset of the window's first byte
  LONG position;             // offset of the next read or write
  LONG end;                  // highest offset written
  WORD windowSize;           // 0: no window, records go straight to the file
  HGLOBAL window;
};
static_assert(sizeof(CHSTORE) == 28);

#pragma pack(pop)

// ---- Exports (the caller removes the arguments) --------------------------------------------
// Content routines for readers are installed into the reader's routine table by the chunker
// itself; only the services the view window and the engines call are declared here. hFilter is
// the reader's filter block (filterblock.h). A section or chunk number the chunker never
// reported bails out (UTBAIL_GENERAL) rather than answering for another one.

// Creates the chunker's state for an opened reader and declares its first section: 1, or 0
// after freeing everything.
PLXAPI int16_t _CHINIT(HGLOBAL hFilter);
// Frees the state, the stores and their temporary files, every chunk buffer and section block,
// and the atoms of the font tables. Nothing for 0 or a block without state.
PLXAPI void _CHDEINIT(HGLOBAL hFilter);
// One step of reading (usually one chunk of the last section): 1, or 0 once the input is over.
// *section: the section read; *newSection: 1 when that section was new in this step.
PLXAPI int16_t _CHREADAHEAD(HGLOBAL hFilter, int16_t* section, int16_t* newSection);
// For tests: the chunk count at which a section is cut (CHSF_CUT) is lowered to cap + 1;
// 0 puts back the normal cap of 32,767 chunks.
PLXAPI void PlxChSetChunkCap(WORD cap);
// The chunk's buffer (unlocked; lock it for one use, never free it), rebuilt from its spot when
// it is not cached; 0 when no buffer can be had. The handle is good until the next chunker call
// for this filter that may reuse a buffer.
PLXAPI HGLOBAL _CHGETCHUNK(int16_t section, int16_t chunk, HGLOBAL hFilter);
// Hands chunks first to last of a section to proc in order, each buffer locked for the call
// only; proc answers 0 to stop. A bitmap tile column is read once for all its chunks in the
// run, where fetching them one by one reads it from its start for each. proc may not call the
// chunker. The number of chunks handed out, or -1 when a buffer could not be had.
typedef int16_t (*CHCHUNKPROC)(int16_t chunk, HGLOBAL buffer, void* user);
PLXAPI int16_t _CHGETCHUNKRUN(int16_t section, int16_t first, int16_t last, HGLOBAL hFilter, CHCHUNKPROC proc,
                              void* user);
// Copies the section's record.
PLXAPI void _CHGETSECINFO(HGLOBAL hFilter, int16_t section, CHSECTIONINFO* dest);
// The handle of a spreadsheet or database section's column or field array.
PLXAPI HGLOBAL _CHGETSECDATA(HGLOBAL hFilter, int16_t section);
// lastChunk + 1.
PLXAPI int16_t _CHTOTALCHUNKS(int16_t section, HGLOBAL hFilter);
// The section's record in place: valid until the reader opens another section.
PLXAPI CHSECTIONINFO* _CHLOCKSECTIONINFO(HGLOBAL hFilter, int16_t section);
PLXAPI void _CHUNLOCKSECTIONINFO(HGLOBAL hFilter, int16_t section);
// Frees the cached buffers of other sections and those of the section below chunk (all of the
// section's for -1): the number freed.
PLXAPI int16_t _CHFLUSHCHUNKS(int16_t section, int16_t chunk, HGLOBAL hFilter);
// Passes five values to the reader's VWDOSPECIAL.
PLXAPI void _CHDOFILTERSPECIAL(LONG a, LONG b, LONG c, LONG d, LONG e, HGLOBAL hFilter);
