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

  std::vector<CHSECTIONINFO> sections;
  std::vector<std::vector<ChunkAux>> aux;
  int sectionIndex = 0;
  WORD documentCount = 0, sheetCount = 0, databaseCount = 0, imageCount = 0;

  WORD charset = 0;
  WORD spotSize = 0;
  WORD userSize = 0;
  WORD sectionSize = 0;
  BYTE xlat[256] = {};       // this reader's own translation table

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
  template <int Id>
  void Bind(SortnType<Id> routine) {
    BindRaw(Id, routine ? SortnErase<Id>(routine) : nullptr);
  }
  void BindRaw(int id, VWSORTNPROC routine);
  void Unbind(int id) { BindRaw(id, nullptr); }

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

// Cache (state.cpp).
// Drops the claim of every cached buffer on {chunk, section}.
void ForgetChunk(ChState& st, WORD chunk, WORD section);
// Puts a finished buffer at the front; answers the entry that dropped out (buffer 0: none).
CacheEntry CacheInsertFront(ChState& st, HGLOBAL buffer, DWORD size, WORD chunk, WORD section);

}  // namespace chunker
