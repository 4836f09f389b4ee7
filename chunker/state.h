// The chunker's per-reader state and the module-wide "filter being served".
//
// One chunker operation runs at a time in the whole process: every export makes its filter's
// state current for the length of the call (Serving below), and the content routines a reader
// calls work on that state only.
#pragma once

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include <chunker.h>
#include <filterblock.h>
#include <reader.h>
#include <utils.h>

#include "stores.h"

namespace chunker {

// Flags of ChState::flags
enum : WORD {
  CHF_BUILDING = 0x01,   // a read-ahead step is running (first pass)
  CHF_SKIPPING = 0x04,   // rebuilding the part of a paragraph earlier chunks hold
  CHF_SKIPBREAK = 0x08,  // a paragraph break was passed while skipping
  CHF_MEASURING = 0x20,  // spreadsheet measuring pass
  CHF_INTABLE = 0x40,    // inside a table
};

struct CacheEntry {
  HGLOBAL buffer = 0;
  DWORD size = 0;        // the buffer's size: reused only for chunks of this size
  WORD chunk = 0;
  WORD section = 0;
  bool assigned = false; // {chunk, section} is valid only once the buffer holds that chunk
};

// Per-chunk facts the chunk table has no room for: the exact place, among the calls that do
// not move the character count, where a continued chunk begins and a cut chunk ends.
struct ChunkAux {
  LONG skipEvents = 0;   // uncounted calls after the start count already in earlier chunks
  LONG endEvents = -1;   // at a cut chunk's end: uncounted calls after its end count; -1 none
  DWORD items = 0;       // vector: items of the section before the chunk's first (the entry's
                         // firstItem is this in a word)
};

// Spreadsheet sections (sheet.cpp). A band is a range of columns cut into chunks of rows.
struct SheetBand {
  WORD firstCol = 0, lastCol = 0;
  bool open = false;         // the chunk being filled has its entry
  WORD entry = 0;
  DWORD startRow = 0;        // first row the chunk being filled holds
  WORD fill = 0;             // record bytes in it
  WORD rowFill = 0;          // ... when the current row began
  WORD entryFill = 0;        // ... at the end of the entry's last row
  bool content = false;      // the current row has a cell with content in this band
  bool everContent = false;  // some row of the open entry had content
  std::vector<BYTE> spot;    // where the band's part of the current row begins
};

struct SheetState {
  std::vector<SheetBand> bands;  // while the section's first pass runs
  SheetBand rebuild;             // the chunk being rebuilt
  WORD columns = 0;
  DWORD row = 0;
  WORD col = 0;
  size_t band = 0;
  WORD lastRow = 0;              // rebuilding: the chunk's last row
  bool writing = false;          // the current band's cells go into the buffer
  bool full = false;
  DWORD lastReturn = 0;          // measuring steps resume at this row
  std::vector<BYTE> resume;      // ... from this spot
  // The cell in progress.
  bool cellGiven = false;
  bool textOpen = false;
  bool textCut = false;          // later pieces of the text are dropped
  WORD textAt = 0;               // record offset of the open text cell
};

// Database and archive sections (records.cpp).
struct DbState {
  LONG record = 0;
  WORD field = 0;
  LONG lastRecord = 0;           // rebuilding: the chunk's last record
  bool valueOpen = false;        // a variable value takes more pieces
  bool valueCut = false;
  WORD valueAt = 0;
  bool given = false;            // the current field has its slot
  WORD recordFill = 0;           // where the current record's values begin
  std::vector<BYTE> recordSpot;  // where the current record begins
};

struct ArchiveState {
  WORD record = 0;
  WORD records = 0;              // records begun in the chunk
  WORD recordStart = 0;
  std::vector<BYTE> recordSpot;
};

// Bitmap sections (bitmap.cpp): the geometry of the section's chunks.
struct BitmapState {
  bool valid = false;            // the header gave an image with lines
  WORD width = 0, height = 0, tileWidth = 0, bpp = 0, flags = 0;
  WORD tilesAcross = 0, chunksPerColumn = 0, linesPerChunk = 0;
  DWORD chunkSize = 0;           // the section's chunk buffers
  WORD paletteIndex = 0;
  // The chunk being filled.
  DWORD counter = 0;             // arrival number of the next line in its tile column
  DWORD first = 0, lines = 0;    // arrival numbers of the chunk's lines
  bool linePut = false;          // line `counter` was put and its break has not come yet
  WORD stride = 0, lineBytes = 0;
  // Rebuilding a chunk inside a tile column: the chunks before it that the column's lines pass
  // on the way are kept too, up to the chunk being rebuilt.
  WORD keep = 0, wanted = 0;     // keep < wanted: chunk keep is being filled
  HGLOBAL keepBuffer = 0;
  BYTE* keepBytes = nullptr;
};

// Vector sections (vector.cpp).
struct VectorState {
  DWORD items = 0;               // items of the section so far
  DWORD target = 0;              // a continued chunk's first item
  WORD groupEnd = 0;
  DWORD groupItems = 0;          // items at the last group end
  std::vector<BYTE> groupSpot;   // the spot there
};

// Bookkeeping of a word-processing section's first pass that a cut may have to undo.
struct WpBuild {
  LONG tablesBegun = 0;
  DWORD tableDataUsed = 0;
  LONG curRowFormat = -1;    // offset of the current row format in the table data
  WORD curRowFlags[3] = {};  // rowCount, endFlags, nextFlags of that record
  LONG prevRowFormat = -1;
  bool firstRowPending = false;  // the current table's first row format is still to come
  WORD tableCount = 0;       // CHSECTIONINFO tableCount
  LONG graphicCount = 0;     // CHSECTIONINFO graphicCount
};

// Where the table cursor stands.
struct WpTablePos {
  bool inTable = false;
  LONG table = 0;            // inside: the table; outside: tables begun before
  WORD row = 0;
  WORD cell = 0;
  bool rowFormatGiven = false;
};

// A restart point: where the last paragraph (or table row) began.
struct WpRestart {
  WORD offset = 0;           // 0: none in this chunk
  LONG count = 0;
  LONG events = 0;
  WpTablePos table;
  WpBuild build;
  LONG graphicNumber = 0;
  std::vector<BYTE> spot;
};

struct WpState {
  WORD paraStart = 0;        // where paragraph properties are inserted
  WORD inserted = 0;         // size of the properties already there
  LONG offAlign = -1, offIndents = -1, offSpacing = -1, offMargins = -1;  // operand offsets
  LONG offTabs = -1;         // start of the paragraph's tab token
  WORD tabSlots = 0;
  WORD tabsGiven = 0;
  bool propsOff = false;     // a continued paragraph: its properties are in an earlier chunk
  WORD opening = 0;          // bytes of the chunk's opening token (0 in a continued chunk)
  WpTablePos table;
  WORD cellIndex = 0;
  LONG graphicNumber = 0;
  LONG events = 0;           // uncounted calls since the count last moved
  LONG skipEvents = 0;
  WpRestart restart;
};

class ChState {
 public:
  HGLOBAL self = 0;          // the CHSTATE handle in the filter block
  HGLOBAL hFilter = 0;
  PLXFILTERBLOCK* fb = nullptr;  // locked while an export runs

  // Chunk cache: entry 0 is the most recently used.
  std::vector<CacheEntry> cache;
  HGLOBAL buildBuffer = 0;
  DWORD buildSize = 0;
  WORD buildChunk = 0;
  WORD buildSection = 0;
  bool buildValid = false;   // buildBuffer holds the finished {buildChunk, buildSection}
  // A run being handed out (_CHGETCHUNKRUN): chunks a bitmap rebuild passes from runFirst on
  // go to runProc as they are finished, so one pass of a tile column serves the whole run.
  CHCHUNKPROC runProc = nullptr;
  void* runUser = nullptr;
  WORD runFirst = 0;
  bool runStopped = false;
  WORD runHanded = 0;

  std::vector<CHSECTIONINFO> sections;
  std::vector<std::vector<ChunkAux>> aux;
  int sectionIndex = 0;
  WORD documentCount = 0, sheetCount = 0, databaseCount = 0, imageCount = 0;

  WORD charset = 0;
  WORD spotSize = 0;
  WORD userSize = 0;
  WORD sectionSize = 0;
  BYTE xlat[256] = {};       // this reader's own translation table
  bool asciiSame = false;    // xlat leaves 32 to 126 as they are

  WORD chunk = 0;            // being built or rebuilt
  WORD fill = 0;
  BYTE* buffer = nullptr;    // the locked buffer of the current chunk
  HGLOBAL bufferHandle = 0;
  LONG count = 0;            // character count
  LONG skipTarget = 0;
  WORD subdocDepth = 0;
  bool discard = false;
  bool atEnd = false;
  bool declaring = false;    // the reader's VWSTREAMSECTION is running
  WORD flags = 0;

  WpState wp;
  WpBuild build;             // first-pass bookkeeping of the last section
  SheetState sheet;
  DbState db;
  ArchiveState archive;
  std::vector<BitmapState> bitmaps;  // per section (bitmap sections only)
  BitmapState& Bitmap(int section);
  VectorState vec;

  Stores stores;
  // Mirror of what the chunker bound in the reader's table (id -> routine).
  std::array<VWSORTNPROC, VWSORTN_MAX + 1> bound = {};

  bool Building() const { return (flags & CHF_BUILDING) != 0; }
  CHSECTIONINFO& Section() { return sections[sectionIndex]; }
  CHCHUNKENTRY* Entry(int section, int chunk);  // the chunk table stays locked per export
  CHCHUNKENTRY* CurEntry() { return Entry(sectionIndex, chunk); }
  ChunkAux& Aux(int section, int chunk);

  // Reader access.
  HFILE File() const { return fb->hFile; }
  HPROC Proc() const { return fb->hProc; }
  void Wake();
  void Sleep();
  // A slot that already holds the routine costs no call into the reader (every paragraph
  // break binds the paragraph routines again).
  template <int Id>
  void Bind(SortnType<Id> routine) {
    VWSORTNPROC r = routine ? SortnErase<Id>(routine) : nullptr;
    if (bound[Id] != r) BindRaw(Id, r);
  }
  void BindRaw(int id, VWSORTNPROC routine);
  void Unbind(int id) {
    if (id < 1 || id > VWSORTN_MAX || bound[id]) BindRaw(id, nullptr);
  }

  // Buffers.
  DWORD ChunkSize() const;   // of the current section's chunks
  HGLOBAL NewBuffer(DWORD size);
  void LockBuffer(HGLOBAL h);
  void UnlockBuffer();

  // Chunk tables are locked on first use and released when the export ends.
  void UnlockTables();
  std::vector<CHCHUNKENTRY*> tables;
};

// The state being served (null outside chunker exports).
extern ChState* g_cur;

// Makes a filter's state current for one export: locks the filter block and the state, and
// undoes both however the export ends.
class Serving {
 public:
  explicit Serving(HGLOBAL hFilter);
  ~Serving();
  Serving(const Serving&) = delete;
  Serving& operator=(const Serving&) = delete;
  ChState* state() const { return st_; }

 private:
  HGLOBAL hFilter_;
  ChState* prev_;
  ChState* st_ = nullptr;
  PLXFILTERBLOCK* fbPrev_ = nullptr;
};

// The state for the user2 value a reader passes to a content routine: the current state when
// user2 names its filter, else null (a reader calling outside a chunker operation).
inline ChState* StateFor(int32_t user2) {
  ChState* st = g_cur;
  return st && st->hFilter == LOWORD(user2) ? st : nullptr;
}

[[noreturn]] void Bail(int code);

// Translation tables (charsets.cpp).
void BuildTranslation(BYTE table[256], int charset);

// Sections and chunk tables (sections.cpp).
void CreateSectionRecord(ChState& st);
void InitialiseSection(ChState& st);
void SelectSection(ChState& st, int n);
WORD NewChunkEntry(ChState& st);
// The section has as many chunks as a section may hold.
bool AtChunkCap(ChState& st);
void CompleteChunk(ChState& st, WORD chunk, bool hasBytes);
void FreeSectionBlocks(CHSECTIONINFO& s);
void FreeTypeBlocks(CHSECTIONINFO& s);
// A header a reader declares: as many bytes as its size word says, at most the record's size.
void CopyDeclaredHeader(void* dest, const void* header, size_t size);
// The first-pass chunk-full start: completes the current chunk, answers the next entry.
WORD EndChunkAndStartNext(ChState& st);  // the blocks of the section's type; its header cleared
bool ValidSection(ChState& st, int section);

// Binding and breaks (binding.cpp).
void InstallInitRoutines(ChState& st);
bool SetupChunk(ChState& st);   // type set-up before each read; false on failure
void UnbindTextSet(ChState& st);
void EndRead(ChState& st);      // after VWSTREAMREAD returns

// Word processing (wpstream.cpp, wptables.cpp).
void WpDeclare(ChState& st);
void WpSetup(ChState& st);
void WpInstallTextSet(ChState& st);
int16_t WpBreak(ChState& st, int16_t code);
void WpEndRead(ChState& st);
void WpTablesOnSetup(ChState& st, CHCHUNKENTRY* e);
void WpTablesRestore(ChState& st, const WpBuild& b);
void WpSnapshotRow(ChState& st, WpBuild& b);
void WpBindTableRoutines(ChState& st);
int16_t WpTableRowBreak(ChState& st);
int16_t WpTableCellBreak(ChState& st);

// Spreadsheet, database, archive, bitmap and vector sections.
void SheetDeclare(ChState& st);
void SheetSetup(ChState& st);
void SheetMeasureSetup(ChState& st);   // a measuring step of the first pass
int16_t SheetBreak(ChState& st, int16_t code);
int16_t SheetGetInfo(ChState& st, WORD range[2]);
void DbDeclare(ChState& st);
void DbSetup(ChState& st);
int16_t DbBreak(ChState& st, int16_t code);
void ArchiveSetup(ChState& st);
int16_t ArchiveBreak(ChState& st, int16_t code);
void BitmapDeclare(ChState& st);
bool BitmapTable(ChState& st);         // allocates and fills a bitmap section's chunk table
void BitmapSetup(ChState& st);
void BitmapEndRead(ChState& st);
int16_t BitmapBreak(ChState& st, int16_t code);
DWORD BitmapChunkSize(ChState& st, int section);
void VectorDeclare(ChState& st);
void VectorSetup(ChState& st);
int16_t VectorBreak(ChState& st, int16_t code);
// Ends the section or the input in the first pass: the section is complete, the next section's
// record made (SOBREAK_SECTION) or the input over (SOBREAK_EOF).
void CloseSection(ChState& st, int16_t code);
// Text of cells and fields in ANSI: through the translation table unless the reader's text is
// ANSI already; the table's reserved values become ANSI 0xFF and '?'.
void TranslateCellText(ChState& st, BYTE* dst, const BYTE* src, size_t n, bool keepZero);
// The column or field array of a spreadsheet or database section (sheet.cpp).
void StartSectionRecords(ChState& st);
void AppendSectionRecord(ChState& st, const void* record, WORD size);
// The section's declaration routines of a type act only while it is declared.
bool DeclaringType(ChState& st, int type);
// Unbinds the word-processing text set and every other type's content routines (binding.cpp).
void UnbindAllContent(ChState& st);
// Continues a first pass in a fresh buffer: the finished one goes to the front of the cache
// (the least recently used buffer drops out and is reused when it has the size).
void ContinueInFreshBuffer(ChState& st, WORD finished, WORD next, DWORD size);

// Cache (state.cpp).
// Drops the claim of every cached buffer on {chunk, section}.
void ForgetChunk(ChState& st, WORD chunk, WORD section);
// Puts a finished buffer at the front; answers the entry that dropped out (buffer 0: none).
CacheEntry CacheInsertFront(ChState& st, HGLOBAL buffer, DWORD size, WORD chunk, WORD section);

}  // namespace chunker
