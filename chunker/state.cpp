// The chunker's state per open reader, its life (_CHINIT, _CHDEINIT), the read-ahead step, the
// eight-buffer chunk cache and the rebuild of a chunk from its spot.
#include "state.h"

#include <algorithm>

namespace chunker {

// Only Serving sets this. Each instance remembers the value it found and puts it back, so an
// export called from inside another, as _CHGETCHUNKRUN calls _CHGETCHUNK, hands the outer one its
// state again.
ChState* g_cur = nullptr;

namespace {

// The CHSTATE block holds the address of the state object.
ChState* StateOf(PLXFILTERBLOCK* fb) {
  // Answers null for a missing block, a missing handle or a failed lock. The handle's memory holds
  // just a pointer, so the state stays reachable after the unlock below.
  if (!fb || !fb->chState) return nullptr;
  auto** p = static_cast<ChState**>(GlobalLock(fb->chState));
  if (!p) return nullptr;
  ChState* st = *p;
  GlobalUnlock(fb->chState);
  return st;
}

// Wake before the reader runs, sleep after, however the export ends.
class Awake {
 public:
  explicit Awake(ChState& st) : st_(st) { st_.Wake(); }
  ~Awake() { st_.Sleep(); }
  Awake(const Awake&) = delete;
  Awake& operator=(const Awake&) = delete;

 private:
  ChState& st_;
};

void FreeBuffer(HGLOBAL& h) {
  if (h) GlobalFree(h);
  h = 0;
}

// The size of the chunks of a section.
DWORD SectionChunkSize(ChState& st, int section) {
  if (st.sections[section].type == CHSEC_BITMAP) return BitmapChunkSize(st, section);
  return CH_CHUNKSIZE;
}

void ReadSection(ChState& st) {
  st.fb->rtns.VWSTREAMREAD(st.File(), st.Proc());
}

}  // namespace

// When the block can't be locked or has no state, st_ stays null and the destructor does nothing.
// That is why the lock is given back here on the second path, and why each export tests state()
// first.
Serving::Serving(HGLOBAL hFilter) : hFilter_(hFilter), prev_(g_cur) {
  auto* fb = static_cast<PLXFILTERBLOCK*>(hFilter ? GlobalLock(hFilter) : nullptr);
  if (!fb) return;
  st_ = StateOf(fb);
  if (!st_) {
    GlobalUnlock(hFilter);
    return;
  }
  // A nested export on the same filter finds fb already set. It is saved so that the outer export
  // still has its block pointer afterwards.
  fbPrev_ = st_->fb;
  st_->fb = fb;
  g_cur = st_;
}

Serving::~Serving() {
  if (!st_) return;
  // These unlocks also take effect for an enclosing export: once a nested call returns, the outer
  // one's buffer pointer and chunk entries are no longer locked and must be fetched again.
  st_->UnlockBuffer();
  st_->UnlockTables();
  st_->fb = fbPrev_;
  g_cur = prev_;
  GlobalUnlock(hFilter_);
}

// Callers put no error path after this call; Entry, for one, would go on to index a null table. It
// must therefore not return.
void Bail(int code) { _UTBAILOUT(code); }

// Locks the section's table on first use and keeps the pointer until UnlockTables. Neither index
// is checked here, so callers pass a section and a chunk that exist. The answer is good only while
// the table stays locked.
CHCHUNKENTRY* ChState::Entry(int s, int c) {
  if (tables.size() < sections.size()) tables.resize(sections.size(), nullptr);
  if (!tables[s]) {
    tables[s] = static_cast<CHCHUNKENTRY*>(GlobalLock(sections[s].chunkTable));
    if (!tables[s]) Bail(UTBAIL_NOMEMORY);
  }
  return &tables[s][c];
}

// Grows on demand: asking for chunk 5 of a section with three records makes it six, the new ones
// with their defaults. Growth can move the records, so a reference must not be held across another
// call.
ChunkAux& ChState::Aux(int s, int c) {
  if (aux.size() < sections.size()) aux.resize(sections.size());
  auto& v = aux[s];
  if (v.size() <= static_cast<size_t>(c)) v.resize(c + 1);
  return v[c];
}

// Slot s of tables belongs to sections[s], so this has to run while the sections and their table
// handles still exist.
void ChState::UnlockTables() {
  for (size_t s = 0; s < tables.size(); s++) {
    if (tables[s]) GlobalUnlock(sections[s].chunkTable);
    tables[s] = nullptr;
  }
}

void ChState::Wake() {
  if (fb && fb->wake) fb->wake(hFilter);
}

void ChState::Sleep() {
  if (fb && fb->sleep) fb->sleep(hFilter);
}

// Ids outside 1 to VWSORTN_MAX are ignored. The mirror is updated together with the reader's
// table; a routine set by another path would make the comparison here skip a call that is needed.
void ChState::BindRaw(int id, VWSORTNPROC routine) {
  if (id < 1 || id > VWSORTN_MAX) return;
  if (bound[id] == routine) return;
  bound[id] = routine;
  fb->rtns.VWSETSORTN(static_cast<int16_t>(id), routine, Proc());
}

DWORD ChState::ChunkSize() const {
  return SectionChunkSize(const_cast<ChState&>(*this), sectionIndex);
}

HGLOBAL ChState::NewBuffer(DWORD size) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size); }

// One buffer at most is locked through the state, so the former one is released first. If the lock
// fails, bufferHandle is still 0 and the later clean-up has nothing to unlock.
void ChState::LockBuffer(HGLOBAL h) {
  UnlockBuffer();
  buffer = static_cast<BYTE*>(GlobalLock(h));
  if (!buffer) Bail(UTBAIL_NOMEMORY);
  bufferHandle = h;
}

void ChState::UnlockBuffer() {
  if (bufferHandle) GlobalUnlock(bufferHandle);
  bufferHandle = 0;
  buffer = nullptr;
}

// The entry keeps its buffer and its place in the cache; it merely stops answering for the chunk,
// and _CHGETCHUNK takes such entries first when it needs a slot.
void ForgetChunk(ChState& st, WORD chunk, WORD section) {
  for (auto& c : st.cache)
    if (c.assigned && c.chunk == chunk && c.section == section) c.assigned = false;
}

// The cache takes over the buffer, and the caller takes over the dropped entry's buffer, which it
// must reuse or free. Older claims on the same chunk go first, so no two entries answer for it.
CacheEntry CacheInsertFront(ChState& st, HGLOBAL buffer, DWORD size, WORD chunk, WORD section) {
  ForgetChunk(st, chunk, section);
  CacheEntry dropped;
  if (st.cache.size() == CH_CACHESIZE) {
    dropped = st.cache.back();
    st.cache.pop_back();
  }
  st.cache.insert(st.cache.begin(), CacheEntry{buffer, size, chunk, section, true});
  return dropped;
}

void ContinueInFreshBuffer(ChState& st, WORD finished, WORD next, DWORD size) {
  st.UnlockBuffer();
  CacheEntry dropped =
      CacheInsertFront(st, st.buildBuffer, st.buildSize, finished, static_cast<WORD>(st.sectionIndex));
  HGLOBAL fresh = 0;
  // Reuse saves an allocation but keeps the old bytes, while NewBuffer gives zeroed memory. Code
  // that fills the buffer can't count on zeros.
  if (dropped.buffer && dropped.size == size) {
    fresh = dropped.buffer;
  } else {
    if (dropped.buffer) GlobalFree(dropped.buffer);
    fresh = st.NewBuffer(size);
  }
  if (!fresh) Bail(UTBAIL_NOMEMORY);
  st.buildBuffer = fresh;
  st.buildSize = size;
  // Both numbers move on together, so when the step ends _CHREADAHEAD files the buffer under the
  // last chunk begun, not the one the step started with.
  st.buildChunk = next;
  st.chunk = next;
  st.LockBuffer(fresh);
}

BitmapState& ChState::Bitmap(int section) {
  if (bitmaps.size() <= static_cast<size_t>(section)) bitmaps.resize(section + 1);
  return bitmaps[section];
}

bool ValidSection(ChState& st, int section) {
  return section >= 0 && static_cast<size_t>(section) < st.sections.size();
}

namespace {

// The order matters: the tables are unlocked while the sections still hold their handles, and only
// then are the section blocks freed and the list cleared.
void DestroyState(ChState* st) {
  DestroyStores(*st);
  for (auto& e : st->cache) FreeBuffer(e.buffer);
  st->cache.clear();
  FreeBuffer(st->buildBuffer);
  st->UnlockTables();
  for (auto& s : st->sections) FreeSectionBlocks(s);
  st->sections.clear();
  delete st;
}

// Gets a write buffer of the current section's chunk size into buildBuffer, taking the least
// recently used cache buffer when memory is short.
void EnsureBuildBuffer(ChState& st) {
  DWORD size = st.ChunkSize();
  if (st.buildBuffer && st.buildSize != size) FreeBuffer(st.buildBuffer);
  if (!st.buildBuffer) {
    st.buildBuffer = st.NewBuffer(size);
    // Gives up cached chunks from the least recently used end until a buffer is found. One of the
    // right size is taken as it is; any other is freed and the allocation tried again. Chunks lost
    // this way can be rebuilt from their spots.
    while (!st.buildBuffer && !st.cache.empty()) {
      CacheEntry last = st.cache.back();
      st.cache.pop_back();
      if (last.size == size) {
        st.buildBuffer = last.buffer;
      } else {
        FreeBuffer(last.buffer);
        st.buildBuffer = st.NewBuffer(size);
      }
    }
    if (!st.buildBuffer) Bail(UTBAIL_NOMEMORY);
    st.buildSize = size;
  }
}

}  // namespace

}  // namespace chunker

using namespace chunker;

int16_t _CHINIT(HGLOBAL hFilter) {
  if (!hFilter) return 0;
  // A filter that has a state already starts afresh.
  _CHDEINIT(hFilter);
  auto* fb = static_cast<PLXFILTERBLOCK*>(GlobalLock(hFilter));
  if (!fb) return 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 178);
  if (!h) {
    GlobalUnlock(hFilter);
    return 0;
  }
  auto* st = new ChState;
  st->self = h;
  st->hFilter = hFilter;
  *static_cast<ChState**>(GlobalLock(h)) = st;
  GlobalUnlock(h);
  fb->chState = h;
  GlobalUnlock(hFilter);

  bool ok = false;
  {
    // Serving finds the state through fb->chState, so the handle must be in the block by now.
    Serving serve(hFilter);
    Awake awake(*st);
    if (CreateStores(*st)) {
      BuildTranslation(st->xlat, fb->openInfo.charset);
      st->asciiSame = true;
      for (int c = 32; c < 127; c++) st->asciiSame = st->asciiSame && st->xlat[c] == c;
      st->charset = static_cast<WORD>(fb->openInfo.charset);
      CreateSectionRecord(*st);
      // The reader hands this value back to the content routines, where StateFor compares its low
      // word with hFilter to find the state.
      fb->rtns.VWSETUSER(0, static_cast<int32_t>(static_cast<DWORD>(hFilter)), st->Proc());
      InstallInitRoutines(*st);
      st->sectionIndex = 0;
      InitialiseSection(*st);
      // ChunkSize looks at the current section's type, so the section record must exist and be
      // selected before the buffer is made.
      st->buildBuffer = st->NewBuffer(st->ChunkSize());
      st->buildSize = st->ChunkSize();
      ok = st->buildBuffer != 0;
    }
  }
  // The inner block has ended, so Serving and Awake are done with the state before _CHDEINIT
  // deletes it. It also frees whatever part of the set-up succeeded.
  if (!ok) {
    _CHDEINIT(hFilter);
    return 0;
  }
  return 1;
}

void _CHDEINIT(HGLOBAL hFilter) {
  if (!hFilter) return;
  auto* fb = static_cast<PLXFILTERBLOCK*>(GlobalLock(hFilter));
  if (!fb) return;
  ChState* st = StateOf(fb);
  if (st) {
    st->fb = fb;  // the stores write their handles back into the block
    st->UnlockBuffer();
    if (g_cur == st) g_cur = nullptr;
    DestroyState(st);
  }
  if (fb->chState) GlobalFree(fb->chState);
  fb->chState = 0;
  GlobalUnlock(hFilter);
}

// Reads on from the spot of the last section's last chunk. Answers 1 while there may be more and 0
// at the end of the input; newSection tells that this was the section's first step.
int16_t _CHREADAHEAD(HGLOBAL hFilter, int16_t* section, int16_t* newSection) {
  Serving serve(hFilter);
  ChState* st = serve.state();
  if (!st) return 0;
  int16_t sec = 0, fresh = 0;
  SelectSection(*st, static_cast<int>(st->sections.size()) - 1);
  if (st->atEnd) {
    st->flags &= ~CHF_MEASURING;
    if (section) *section = static_cast<int16_t>(st->sectionIndex);
    if (newSection) *newSection = 0;
    return 0;
  }
  int16_t result = 1;
  {
    // Not building any more once the step ends, however it ends.
    struct Building {
      ChState& st;
      explicit Building(ChState& s) : st(s) { st.flags |= CHF_BUILDING; }
      ~Building() { st.flags &= ~CHF_BUILDING; }
    } building(*st);
    Awake awake(*st);
    // A measuring step of a wide sheet keeps no buffer: it only finds where chunks begin.
    bool measuring = (st->flags & CHF_MEASURING) != 0;
    if (measuring) {
      st->chunk = st->Section().lastChunk;
      SheetMeasureSetup(*st);
    } else {
      // The build buffer is written again: it no longer holds a finished chunk.
      st->buildValid = false;
      EnsureBuildBuffer(*st);
      st->LockBuffer(st->buildBuffer);
      st->fill = 0;
      // The chunk number is set before RestoreSpot because CurEntry looks the entry up by it.
      st->chunk = st->buildChunk = st->Section().lastChunk;
      st->buildSection = static_cast<WORD>(st->sectionIndex);
      RestoreSpot(*st, st->CurEntry()->spot);
      // Taken before the read, since the flag is cleared at the end of the step.
      fresh = (st->Section().flags & CHSF_FIRSTPASS) ? 1 : 0;
      if (!SetupChunk(*st)) Bail(UTBAIL_NOMEMORY);
    }
    sec = static_cast<int16_t>(st->sectionIndex);
    ReadSection(*st);
    EndRead(*st);
    CHSECTIONINFO& s = st->Section();
    if (s.flags & CHSF_LASTDROPPED) {
      // An empty last chunk was dropped: the step made no chunk. A section's first step still
      // reports the section, or a last section without content would never be seen.
      s.flags &= ~CHSF_LASTDROPPED;
      st->UnlockBuffer();
      if (st->atEnd) {
        FreeBuffer(st->buildBuffer);
        st->flags &= ~CHF_MEASURING;
        if (!fresh) result = 0;
      }
    } else if (!measuring) {
      st->UnlockBuffer();
      // The chunk may have been rebuilt into the cache by an earlier request; that copy must not
      // answer beside the new one.
      ForgetChunk(*st, st->buildChunk, st->buildSection);
      // With room in the cache the buffer goes to the least recently used end and the next step
      // gets another. With eight entries it stays the build buffer, marked valid, and serves
      // _CHGETCHUNK until the next step writes over it.
      if (st->cache.size() < CH_CACHESIZE) {
        st->cache.push_back(
            CacheEntry{st->buildBuffer, st->buildSize, st->buildChunk, st->buildSection, true});
        st->buildBuffer = 0;
      } else {
        st->buildValid = true;
      }
    }
    st->Section().flags &= ~CHSF_FIRSTPASS;
    // The step began in the last section, so a difference other than 1 means the read added a
    // section. With index 2 and four sections it is 2, and section 3 is selected and initialised
    // for the next step.
    if (st->sections.size() - st->sectionIndex != 1) {
      SelectSection(*st, static_cast<int>(st->sections.size()) - 1);
      InitialiseSection(*st);
    }
  }
  if (section) *section = sec;
  if (newSection) *newSection = fresh;
  return result;
}

// The answered handle still belongs to the chunker, and the caller must not free it. It can be
// reused or freed once the chunk drops out of the cache, is flushed or the filter is closed.
HGLOBAL _CHGETCHUNK(int16_t section, int16_t chunk, HGLOBAL hFilter) {
  Serving serve(hFilter);
  ChState* st = serve.state();
  if (!st) return 0;
  if (!ValidSection(*st, section) || chunk < 0 || chunk > st->sections[section].lastChunk)
    Bail(UTBAIL_GENERAL);
  SelectSection(*st, section);
  CHCHUNKENTRY* e = st->Entry(section, chunk);
  bool stale = (e->flags & CHCF_STALE) != 0;
  DWORD size = SectionChunkSize(*st, section);

  // A hit: an entry that holds this very chunk.
  for (size_t i = 0; i < st->cache.size(); i++) {
    CacheEntry& c = st->cache[i];
    if (c.assigned && c.chunk == chunk && c.section == section && !stale) {
      // Copied first, because the erase shifts the entries and c would then refer to another one.
      CacheEntry hit = c;
      st->cache.erase(st->cache.begin() + i);
      st->cache.insert(st->cache.begin(), hit);
      return hit.buffer;
    }
  }
  if (st->buildValid && st->buildBuffer && st->buildChunk == chunk && st->buildSection == section &&
      !stale)
    return st->buildBuffer;

  // The chunk is built anew: no older buffer may answer for it any more.
  ForgetChunk(*st, static_cast<WORD>(chunk), static_cast<WORD>(section));
  if (st->buildChunk == chunk && st->buildSection == section) st->buildValid = false;
  // A miss: an entry left empty by a failed rebuild, a new buffer while fewer than eight are
  // cached, else the least recently used.
  CacheEntry slot;
  bool haveSlot = false;
  for (size_t i = 0; i < st->cache.size() && !haveSlot; i++) {
    if (!st->cache[i].assigned) {
      slot = st->cache[i];
      st->cache.erase(st->cache.begin() + i);
      haveSlot = true;
      if (slot.size != size) {
        FreeBuffer(slot.buffer);
        slot.buffer = st->NewBuffer(size);
        slot.size = size;
        haveSlot = slot.buffer != 0;
      }
    }
  }
  if (!haveSlot && st->cache.size() < CH_CACHESIZE) {
    slot.buffer = st->NewBuffer(size);
    slot.size = size;
    haveSlot = slot.buffer != 0;
  }
  if (!haveSlot && !st->cache.empty()) {
    slot = st->cache.back();
    st->cache.pop_back();
    if (slot.size != size) {
      FreeBuffer(slot.buffer);
      slot.buffer = st->NewBuffer(size);
      slot.size = size;
    }
    haveSlot = slot.buffer != 0;
  }
  if (!haveSlot) return 0;
  // Not assigned until the rebuild has filled it: a failed rebuild leaves no false hit.
  slot.assigned = false;
  slot.chunk = static_cast<WORD>(chunk);
  slot.section = static_cast<WORD>(section);
  // The cache owns the buffer before the rebuild starts, so a rebuild that fails leaks nothing and
  // leaves an unassigned entry for the next miss.
  st->cache.insert(st->cache.begin(), slot);

  {
    // A rebuild is no first pass; the flags come back however it ends.
    struct Flags {
      ChState& st;
      WORD saved;
      explicit Flags(ChState& s) : st(s), saved(s.flags) { st.flags = 0; }
      ~Flags() { st.flags = saved; }
    } flags(*st);
    Awake awake(*st);
    st->chunk = static_cast<WORD>(chunk);
    st->LockBuffer(slot.buffer);
    RestoreSpot(*st, st->Entry(section, chunk)->spot);
    if (!SetupChunk(*st)) return 0;
    ReadSection(*st);
    EndRead(*st);
    st->Entry(section, chunk)->flags &= ~CHCF_STALE;
  }
  st->UnlockBuffer();
  // The mark goes to whichever entry is first, so the rebuild has to leave its own slot at the
  // front.
  st->cache.front().assigned = true;
  return slot.buffer;
}

namespace {

// Asks the same questions as the hit tests of _CHGETCHUNK but leaves the cache order alone.
// Staleness is not looked at; the caller tests it.
bool Cached(const ChState& st, int16_t section, int16_t chunk) {
  for (const CacheEntry& c : st.cache)
    if (c.assigned && c.chunk == chunk && c.section == section) return true;
  return st.buildValid && st.buildBuffer && st.buildChunk == chunk && st.buildSection == section;
}

}  // namespace

// Hands chunks first to last to proc in order and answers how many it got, the one at which proc
// stopped included. A chunk that can't be had or locked gives -1, even after others were handed
// out.
int16_t _CHGETCHUNKRUN(int16_t section, int16_t first, int16_t last, HGLOBAL hFilter, CHCHUNKPROC proc,
                       void* user) {
  Serving serve(hFilter);
  ChState* st = serve.state();
  if (!st || !proc) return 0;
  if (!ValidSection(*st, section) || first < 0 || last < first || last > st->sections[section].lastChunk)
    Bail(UTBAIL_GENERAL);
  struct Run {
    ChState& st;
    ~Run() {
      st.runProc = nullptr;
      st.runUser = nullptr;
    }
  } run{*st};
  const BitmapState& b = st->Bitmap(section);
  int perColumn = st->sections[section].type == CHSEC_BITMAP && b.valid ? b.chunksPerColumn : 1;
  int16_t handed = 0;
  for (int c = first; c <= last;) {
    int end = c;
    // Looked up anew on each turn, because the nested _CHGETCHUNK unlocks the chunk tables when it
    // returns.
    CHCHUNKENTRY* e = st->Entry(section, c);
    bool cached = !(e->flags & CHCF_STALE) && Cached(*st, section, int16_t(c));
    // With four chunks per column, chunk 4 starts a column and is fetched alone; chunk 5 continues
    // it, so the end is 5 - 1 + 4 - 1 = 7 and one pass gives 5 to 7. If last is 6, the run ends at
    // 6.
    if (perColumn > 1 && (e->flags2 & CHCF_CONTINUED) && !cached)
      end = std::min<int>(last, c - c % perColumn + perColumn - 1);
    HGLOBAL h = 0;
    if (end > c) {
      // One pass of the column from its start: the rebuild of the run's last chunk keeps and
      // hands out every chunk of the run before it.
      ForgetChunk(*st, static_cast<WORD>(end), static_cast<WORD>(section));
      // Together with the call above this forces a miss. A hit on the last chunk would return at
      // once and the chunks before it would never be handed out.
      if (st->buildChunk == end && st->buildSection == section) st->buildValid = false;
      st->runProc = proc;
      st->runUser = user;
      st->runFirst = static_cast<WORD>(c);
      st->runStopped = false;
      st->runHanded = 0;
      h = _CHGETCHUNK(section, int16_t(end), hFilter);
      // Cleared right away, so that a later single fetch in this loop doesn't hand out chunks by
      // itself.
      st->runProc = nullptr;
      handed = int16_t(handed + st->runHanded);
      if (st->runStopped) return handed;
    } else {
      h = _CHGETCHUNK(section, int16_t(c), hFilter);
    }
    void* bits = h ? GlobalLock(h) : nullptr;
    if (!bits) return -1;
    int16_t more = proc(int16_t(end), h, user);
    GlobalUnlock(h);
    handed++;
    if (!more) break;
    c = end + 1;
  }
  return handed;
}

int16_t _CHFLUSHCHUNKS(int16_t section, int16_t chunk, HGLOBAL hFilter) {
  Serving serve(hFilter);
  ChState* st = serve.state();
  if (!st) return 0;
  if (!ValidSection(*st, section) || chunk < -1) Bail(UTBAIL_GENERAL);
  int16_t freed = 0;
  std::vector<CacheEntry> kept;
  for (auto& c : st->cache) {
    // Only this section's chunks from the given one on survive. For section 1, chunk 5, the entry
    // {1, 5} stays while {1, 4} and {0, 9} go; -1 empties the cache. The build buffer is not
    // touched.
    bool drop = !c.assigned || c.section != section || chunk == -1 || c.chunk < chunk;
    if (drop) {
      FreeBuffer(c.buffer);
      freed++;
    } else {
      kept.push_back(c);
    }
  }
  st->cache = std::move(kept);
  return freed;
}

void _CHDOFILTERSPECIAL(LONG a, LONG b, LONG c, LONG d, LONG e, HGLOBAL hFilter) {
  Serving serve(hFilter);
  ChState* st = serve.state();
  if (!st) return;
  Awake awake(*st);
  // The routine is optional for a reader; without one the call does nothing.
  if (st->fb->rtns.VWDOSPECIAL) st->fb->rtns.VWDOSPECIAL(st->File(), a, b, c, d, e, st->Proc());
}
