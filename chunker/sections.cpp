// Section records, chunk tables, the header-information list and the exports that hand
// sections out.
#include <algorithm>
#include <cstring>

#include "routines.h"
#include "state.h"

namespace chunker {

namespace {

// Keeps each section's record and its growing table of chunk entries, from creation to freeing. A
// record is first appended blank; InitialiseSection then lets the reader declare it, gives it a
// table and saves the spot where chunk 0 begins. Content handlers take further entries from
// NewChunkEntry and mark finished ones with CompleteChunk. Growing a table can move it, so entry
// pointers must be fetched again afterwards. The exports copy or hand out the records, and the
// header routines append to one packed block per section.
constexpr WORD kTableStep = 5;
// Section and chunk numbers cross the exports as signed words.
constexpr size_t kMaxSections = 0x7FFF;
// This is the highest chunk number, not a count: with chunk 0 included it allows 32,767 chunks,
// the most that _CHTOTALCHUNKS can return in a signed word.
constexpr WORD kMaxChunk = 0x7FFE;

WORD g_chunkCap = kMaxChunk;

void FreeHandle(HGLOBAL& h) {
  if (h) GlobalFree(h);
  h = 0;
}

}  // namespace

void CreateSectionRecord(ChState& st) {
  if (st.sections.size() >= kMaxSections) Bail(UTBAIL_NOMEMORY);
  st.UnlockTables();
  st.sections.push_back(CHSECTIONINFO{});
  st.aux.emplace_back();
}

void InitialiseSection(ChState& st) {
  int n = st.sectionIndex;
  {
    CHSECTIONINFO& s = st.sections[n];
    s.name[0] = 0;
    s.lastChunk = 0;
    s.flags = CHSF_FIRSTPASS | CHSF_EMPTY;
    s.graphicCount = 0;
  }
  // A reader that declares nothing gets a word-processing section.
  st.build = WpBuild{};
  {
    // The destructor clears the flag even when a C++ exception leaves the reader's call.
    // DeclaringType tests it, so column and field lists sent later are ignored.
    struct Declaring {
      ChState& st;
      explicit Declaring(ChState& s) : st(s) { st.declaring = true; }
      ~Declaring() { st.declaring = false; }
    } declaring(st);
    st.fb->rtns.VWSTREAMSECTION(st.File(), st.Proc());
  }
  st.Unbind(SORTN_SETDATEBASE);
  CHSECTIONINFO& s = st.sections[n];
  if (!s.chunkTable && !BitmapTable(st)) {
    s.tableCapacity = kTableStep;
    s.chunkTable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kTableStep * sizeof(CHCHUNKENTRY));
    if (!s.chunkTable) Bail(UTBAIL_NOMEMORY);
  }
  SaveSectionBlock(st, n);
  CHCHUNKENTRY* e = st.Entry(n, 0);
  e->flags = 0;
  // The spot is taken after the declaring call, so chunk 0 resumes where the reader stood once its
  // declarations were done.
  CaptureSpot(st);
  e->spot = SaveSpot(st, st.stores.capture.data());
  st.Aux(n, 0) = ChunkAux{};
}

// An invalid number bails. Selecting the current section again restores nothing, which keeps its
// live state from being overwritten by the saved block.
void SelectSection(ChState& st, int n) {
  if (!ValidSection(st, n)) Bail(UTBAIL_GENERAL);
  if (n != st.sectionIndex) {
    st.sectionIndex = n;
    RestoreSectionBlock(st, n);
  }
}

bool AtChunkCap(ChState& st) { return st.Section().lastChunk >= g_chunkCap; }

// Returns the number of an entry the caller must still fill in, or bails at the cap. It does not
// change st.chunk.
WORD NewChunkEntry(ChState& st) {
  int n = st.sectionIndex;
  CHSECTIONINFO& s = st.sections[n];
  if (s.lastChunk >= g_chunkCap) Bail(UTBAIL_NOMEMORY);
  // With a capacity of 5, entry 4 still fits when lastChunk is 3; when lastChunk is 4 the table
  // first grows to 10.
  if (s.lastChunk + 1 >= s.tableCapacity) {
    if (st.tables.size() > static_cast<size_t>(n) && st.tables[n]) {
      // The cached pointer would be stale once the block moves, so the lock is given up before the
      // table is resized.
      GlobalUnlock(s.chunkTable);
      st.tables[n] = nullptr;
    }
    DWORD bytes = static_cast<DWORD>(s.tableCapacity + kTableStep) * sizeof(CHCHUNKENTRY);
    HGLOBAL grown = GlobalReAlloc(s.chunkTable, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (grown) {
      s.chunkTable = grown;
      s.tableCapacity = static_cast<WORD>(s.tableCapacity + kTableStep);
    } else {
      // The table cannot grow: an entry marked free may be reused.
      for (WORD i = 0; i <= s.lastChunk; i++) {
        CHCHUNKENTRY* e = st.Entry(n, i);
        if (e->flags & CHCF_FREE) {
          e->flags &= ~CHCF_FREE;
          // lastChunk stays as it was, so callers must use the returned number rather than assume
          // that the new entry is the last.
          return i;
        }
      }
      Bail(UTBAIL_NOMEMORY);
    }
  }
  s.lastChunk++;
  CHCHUNKENTRY* e = st.Entry(n, s.lastChunk);
  memset(e, 0, sizeof(*e));
  st.Aux(n, s.lastChunk) = ChunkAux{};
  return s.lastChunk;
}

// Repeated calls count a chunk once, which lets EndSheet run over entries that are already
// complete. hasBytes can clear the section's empty mark but not set it.
void CompleteChunk(ChState& st, WORD chunk, bool hasBytes) {
  CHSECTIONINFO& s = st.Section();
  CHCHUNKENTRY* e = st.Entry(st.sectionIndex, chunk);
  if (!(e->flags & CHCF_COMPLETE)) {
    e->flags |= CHCF_COMPLETE;
    s.completeChunks++;
  }
  if (hasBytes) s.flags &= ~CHSF_EMPTY;
}

// The header's first word is its own size as the sender knows it. With size 20, a given 12 copies
// 12 bytes and leaves 8 zero; a given 40 copies 20.
void CopyDeclaredHeader(void* dest, const void* header, size_t size) {
  WORD given;
  memcpy(&given, header, sizeof given);
  memset(dest, 0, size);
  memcpy(dest, header, std::min<size_t>(given, size));
}

// The new entry comes first: if that bails, the current chunk has not been marked complete.
WORD EndChunkAndStartNext(ChState& st) {
  WORD cur = st.chunk;
  WORD next = NewChunkEntry(st);
  CompleteChunk(st, cur, true);
  return next;
}

void FreeSectionBlocks(CHSECTIONINFO& s) {
  FreeHandle(s.chunkTable);
  FreeHandle(s.hdrBlock);
  if (s.fontTable) {
    // The atoms of the face names belong to this table.
    if (auto* f = static_cast<CHFONTENTRY*>(GlobalLock(s.fontTable))) {
      for (WORD i = 0; i < s.fontCount; i++)
        if (f[i].atom) GlobalDeleteAtom(f[i].atom);
      GlobalUnlock(s.fontTable);
    }
    FreeHandle(s.fontTable);
    s.fontCount = 0;
  }
  FreeTypeBlocks(s);
}

// The type tells which handles the shared header and geometry storage holds, so this must run
// before s.type changes.
void FreeTypeBlocks(CHSECTIONINFO& s) {
  if (s.type == CHSEC_WP) {
    FreeHandle(s.hdr.wp.tableData);
    FreeHandle(s.hdr.wp.tableIndex);
    FreeHandle(s.graphics);
  } else if (s.type == CHSEC_SHEET || s.type == CHSEC_DATABASE) {
    FreeHandle(s.hdr.sheet.array);
  } else if (s.type == CHSEC_BITMAP) {
    FreeHandle(s.geometry.bmp.info);
  } else if (s.type == CHSEC_VECTOR) {
    FreeHandle(s.geometry.vec.palette);
  }
  memset(s.hdr.raw, 0, sizeof s.hdr.raw);
  memset(s.geometry.raw, 0, sizeof s.geometry.raw);
}

}  // namespace chunker

using namespace chunker;

namespace {

// The state of a filter for the exports that only read section records.
CHSECTIONINFO* SectionOf(ChState* st, int16_t section) {
  if (!st) return nullptr;
  if (!ValidSection(*st, section)) Bail(UTBAIL_GENERAL);
  return &st->sections[section];
}

}  // namespace

// The copy includes the handles but not their blocks, which still belong to the section. Without a
// state, dest is left untouched.
void _CHGETSECINFO(HGLOBAL hFilter, int16_t section, CHSECTIONINFO* dest) {
  Serving serve(hFilter);
  CHSECTIONINFO* s = SectionOf(serve.state(), section);
  if (s && dest) memcpy(dest, s, sizeof(*s));
}

HGLOBAL _CHGETSECDATA(HGLOBAL hFilter, int16_t section) {
  Serving serve(hFilter);
  CHSECTIONINFO* s = SectionOf(serve.state(), section);
  return s ? s->hdr.sheet.array : 0;
}

int16_t _CHTOTALCHUNKS(int16_t section, HGLOBAL hFilter) {
  Serving serve(hFilter);
  CHSECTIONINFO* s = SectionOf(serve.state(), section);
  return s ? static_cast<int16_t>(s->lastChunk + 1) : 0;
}

CHSECTIONINFO* _CHLOCKSECTIONINFO(HGLOBAL hFilter, int16_t section) {
  Serving serve(hFilter);
  return SectionOf(serve.state(), section);
}

// _CHLOCKSECTIONINFO returns a pointer to the record itself and takes no lock, so there is nothing
// to release.
void _CHUNLOCKSECTIONINFO(HGLOBAL, int16_t) {}

// ---- Header information (declaration routines of a new section) ----------------------------

int16_t _SOSTARTHDRINFO(int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (!st) return 0;
  CHSECTIONINFO& s = st->Section();
  if (s.hdrBlock) GlobalFree(s.hdrBlock);
  s.hdrBlock = 0;
  s.hdrCount = 0;
  s.hdrBytes = 0;
  return 0;
}

int16_t _SOENDHDRINFO(int32_t, int32_t) { return 0; }

int16_t _SOPUTHDRENTRY(LPCSTR name, LPCSTR value, uint16_t id, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (!st) return 0;
  CHSECTIONINFO& s = st->Section();
  size_t nl = name ? strlen(name) : 0;
  size_t vl = value ? strlen(value) : 0;
  size_t total = s.hdrBytes + sizeof(CHHDRENTRY) + nl + vl;
  if (total > 0xFFFF) return 0;  // the list's size is a word: the entry is dropped
  HGLOBAL h = s.hdrBlock ? GlobalReAlloc(s.hdrBlock, static_cast<DWORD>(total), GMEM_MOVEABLE | GMEM_ZEROINIT)
                         : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(total));
  if (!h) return 0;
  s.hdrBlock = h;
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  if (!p) return 0;
  // The check on total has already kept both lengths within a word. Name and value follow without
  // terminators, so a walker needs these lengths to find the next entry.
  CHHDRENTRY e{id, static_cast<WORD>(nl), static_cast<WORD>(vl)};
  BYTE* at = p + s.hdrBytes;
  memcpy(at, &e, sizeof(e));
  if (nl) memcpy(at + sizeof(e), name, nl);
  if (vl) memcpy(at + sizeof(e) + nl, value, vl);
  GlobalUnlock(h);
  // Size and count change only after the entry is written, so a failed allocation or lock leaves
  // the earlier list readable.
  s.hdrBytes = static_cast<WORD>(total);
  s.hdrCount++;
  return 0;
}

// Tests reach the chunk cap without a file of 32,767 chunks; 0 puts the cap back.
PLXAPI void PlxChSetChunkCap(WORD cap) {
  // The cap is shared by all filters and is a highest number: a cap of 10 allows chunks 0 to 10,
  // eleven in all.
  chunker::g_chunkCap = cap && cap < chunker::kMaxChunk ? cap : chunker::kMaxChunk;
}
