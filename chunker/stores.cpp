// Record stores: append-only arrays of fixed-size records in a memory window that spills to a
// temporary file, and the reader positions (spots), section blocks and user records kept in
// them.
#include "stores.h"

#include <algorithm>
#include <cstring>

#include "routines.h"
#include "state.h"

namespace chunker {

namespace {

// Each store treats its records as one byte range, addressed as index times record size, and moves
// one record per call. A seek comes first and its mode must match the transfer that follows,
// because the window is placed differently for reading and for writing. Small records go through a
// window in global memory, while records too large for it go straight to the temporary file. All
// stores share g_openFile, so using another store's file closes the current one. The spot, section
// and user functions sit on top and add their counts, size checks and bail-outs.
constexpr WORD kSpotLimit = 8192;
constexpr WORD kSectLimit = 2048;
constexpr WORD kUserLimit = 4024;

// The one store file open at a time, across every reader.
HLOCAL g_openFile = 0;

// Makes the store's temporary file the open one: false when it cannot be made or opened.
bool MakeCurrent(CHSTORE* s) {
  // The file is made on first need, so a store whose records stay inside its first window never
  // creates one.
  if (!s->file) {
    s->file = _UTCREATETEMPFILE(s->name);
    if (!s->file) return false;
  }
  if (g_openFile != s->file) {
    if (g_openFile) _UTCLOSEFILE(g_openFile);
    // Cleared before the open, so that a failed open leaves no owner and the next call does not
    // take a closed file for the current one.
    g_openFile = 0;
    if (!_UTOPENFILE(s->file)) return false;
    g_openFile = s->file;
  }
  return true;
}

// Writes the window back and brings the window to offset o (mode 1 reading, 0 writing).
LONG MoveWindow(CHSTORE* s, LONG o, int mode) {
  if (!MakeCurrent(s)) return -1;
  BYTE* w = static_cast<BYTE*>(GlobalLock(s->window));
  if (!w) return -1;
  LONG result = o;
  // The old window goes out in full before its memory is reused. If that fails, the window and the
  // position stay as they were.
  if (_UTSEEKFILE(s->file, s->windowStart) != s->windowStart ||
      _UTWRITEFILE(s->file, w, s->windowSize) != s->windowSize) {
    result = -1;
  } else if (o >= s->end) {
    // At or past the end there is nothing to load, so the window only changes its start.
    s->windowStart = o;
    s->end = o;
  } else if (mode == 1) {
    // A read window is pulled back so that it stops at the end of the data and can be filled
    // completely. With end 20000 and a window of 8100, back is 11900: offset 15000 gives a window
    // at 11900, offset 3000 one at 3000.
    DWORD back = static_cast<DWORD>(s->end) - s->windowSize;
    s->windowStart = static_cast<LONG>(std::min(static_cast<DWORD>(o), back));
    if (_UTSEEKFILE(s->file, s->windowStart) != s->windowStart ||
        _UTREADFILE(s->file, w, s->windowSize) != s->windowSize)
      result = -1;
  } else {
    // A write window starts exactly at o, leaving the most room for the appends that follow. Only
    // bytes already stored are loaded: with end 20000 and o 19900, want is 100.
    s->windowStart = o;
    int want = static_cast<int>(std::min<LONG>(s->end - o, s->windowSize));
    if (_UTSEEKFILE(s->file, o) != o || _UTREADFILE(s->file, w, want) != want) result = -1;
  }
  GlobalUnlock(s->window);
  if (result >= 0) s->position = o;
  return result;
}

LONG SeekLocked(CHSTORE* s, LONG o, int mode) {
  if (o < 0) return -1;
  if (s->windowSize == 0) {
    if (!MakeCurrent(s)) return -1;
    return _UTSEEKFILE(s->file, o) == o ? o : -1;
  }
  // The offset just past the window counts as outside. With a window of 8100 at 0, an append at
  // 8100 moves the window.
  if (o >= s->windowStart && o < s->windowStart + s->windowSize) {
    s->position = o;
    return o;
  }
  return MoveWindow(s, o, mode);
}

int Transfer(HLOCAL h, void* data, WORD n, bool writing) {
  LocalLocked<CHSTORE> s(h);
  if (!s) return -1;
  if (s->windowSize == 0) {
    if (!MakeCurrent(s.get())) return -1;
    return writing ? _UTWRITEFILE(s->file, data, n) : _UTREADFILE(s->file, data, n);
  }
  if (n > s->windowSize) return -1;
  // The seek only ensured that the first byte is inside, so the whole range is checked here. In a
  // windowed store the position does not advance after a transfer, so callers seek before each
  // record.
  if (s->position < s->windowStart || s->position + n > s->windowStart + s->windowSize) {
    if (MoveWindow(s.get(), s->position, writing ? 0 : 1) < 0) return -1;
  }
  BYTE* w = static_cast<BYTE*>(GlobalLock(s->window));
  if (!w) return -1;
  BYTE* at = w + (s->position - s->windowStart);
  if (writing) {
    memcpy(at, data, n);
    // Rewriting an earlier record leaves the end alone; it only grows.
    if (s->position + n > s->end) s->end = s->position + n;
  } else {
    memcpy(data, at, n);
  }
  GlobalUnlock(s->window);
  return n;
}

// The store offset of record index, or a bail-out when it cannot be addressed.
LONG RecordOffset(DWORD index, WORD size) {
  // Multiplied in 64 bits, since index 40000 with size 60000 gives 2400000000, which is more than
  // a LONG holds.
  int64_t o = static_cast<int64_t>(index) * size;
  if (o > INT32_MAX) Bail(UTBAIL_TEMPFILE);
  return static_cast<LONG>(o);
}

void SeekOrBail(HLOCAL s, LONG o, int mode) {
  if (store::Seek(s, o, mode) < 0) Bail(UTBAIL_TEMPFILE);
}

// A missing callback, a refusal and a true size of 0 all give 0, which callers take as having no
// such record.
WORD AskSize(ChState& st, int16_t kind) {
  WORD v = 0;
  if (!st.fb->rtns.VWGETINFO || !st.fb->rtns.VWGETINFO(&v, kind, st.Proc())) return 0;
  return v;
}

}  // namespace

namespace store {

HLOCAL Create(const char* name, WORD recordSize, WORD limit) {
  // LHND zeroes the block, so the store starts empty at offset 0, with no file and no window.
  HLOCAL h = LocalAlloc(LHND, sizeof(CHSTORE));
  if (!h) return 0;
  LocalLocked<CHSTORE> s(h);
  if (!s) {
    LocalFree(h);
    return 0;
  }
  lstrcpyn(s->name, name, sizeof(s->name));
  // A size of 0 counts as 1 to keep the remainder below from dividing by zero.
  WORD r = recordSize ? recordSize : 1;
  if (r < limit) {
    // Rounded down to whole records so that none straddles the window's edge: size 100 and limit
    // 8192 give 8100, or 81 records.
    s->windowSize = static_cast<WORD>(limit - limit % r);
    s->window = GlobalAlloc(GHND, s->windowSize);
    if (!s->window) {
      LocalUnlock(h);
      LocalFree(h);
      return 0;
    }
  } else {
    s->file = _UTCREATETEMPFILE(s->name);
    if (!s->file) {
      LocalUnlock(h);
      LocalFree(h);
      return 0;
    }
  }
  return h;
}

LONG Seek(HLOCAL h, LONG offset, int mode) {
  LocalLocked<CHSTORE> s(h);
  if (!s) return -1;
  return SeekLocked(s.get(), offset, mode);
}

LONG SeekEnd(HLOCAL h) {
  LocalLocked<CHSTORE> s(h);
  if (!s) return -1;
  if (s->windowSize) return SeekLocked(s.get(), s->end, 0);
  if (!MakeCurrent(s.get())) return -1;
  return _UTSEEKEOFFILE(s->file);
}

int Write(HLOCAL h, const void* src, WORD n) { return Transfer(h, const_cast<void*>(src), n, true); }
int Read(HLOCAL h, void* dst, WORD n) { return Transfer(h, dst, n, false); }

void Destroy(HLOCAL h) {
  if (!h) return;
  {
    LocalLocked<CHSTORE> s(h);
    if (s) {
      if (s->file) {
        // Forgotten here so that MakeCurrent does not later close a removed file.
        if (g_openFile == s->file) g_openFile = 0;
        _UTREMOVEFILE(s->file);
      }
      if (s->window) GlobalFree(s->window);
    }
  }
  LocalFree(h);
}

HLOCAL OpenFileOwner() { return g_openFile; }

}  // namespace store

bool CreateStores(ChState& st) {
  Stores& ss = st.stores;
  st.spotSize = AskSize(st, VWINFO_SAVESIZE);
  st.userSize = AskSize(st, VWINFO_USERSIZE);
  st.sectionSize = AskSize(st, VWINFO_SECTIONSIZE);
  ss.capture.assign(st.spotSize, 0);
  ss.restore.assign(st.spotSize, 0);
  ss.spot = store::Create("SPOT", st.spotSize, kSpotLimit);
  if (!ss.spot) return false;
  if (st.sectionSize) {
    ss.sect = store::Create("SECT", st.sectionSize, kSectLimit);
    if (!ss.sect) {
      DestroyStores(st);
      return false;
    }
    ss.sectBuffer.assign(st.sectionSize, 0);
  }
  st.fb->spotStore = ss.spot;
  st.fb->sectStore = ss.sect;
  st.fb->sectSize = st.sectionSize;
  return true;
}

// Also serves a half-built set, because Destroy ignores a handle of 0. Resetting the struct clears
// the counts and the failure flag too.
void DestroyStores(ChState& st) {
  Stores& ss = st.stores;
  store::Destroy(ss.spot);
  store::Destroy(ss.user);
  store::Destroy(ss.sect);
  ss = Stores{};
  if (st.fb) {
    st.fb->spotStore = 0;
    st.fb->userStore = 0;
    st.fb->sectStore = 0;
    st.fb->sectSize = 0;
  }
}

// Neither stream call passes an offset, so the position travels in the reader's own data. That is
// why the tell precedes the copy here and the seek follows it when restoring.
void CaptureSpot(ChState& st) {
  st.fb->rtns.VWSTREAMTELL(st.File(), st.Proc());
  st.fb->rtns.VWGETDATA(st.stores.capture.data(), st.Proc());
}

WORD SaveSpot(ChState& st, const BYTE* spot) {
  Stores& ss = st.stores;
  // Chunk-table entries keep spot indexes in a word.
  if (ss.spotCount == 0xFFFF) Bail(UTBAIL_NOMEMORY);
  WORD index = ss.spotCount;
  SeekOrBail(ss.spot, RecordOffset(index, st.spotSize), 0);
  if (store::Write(ss.spot, spot, st.spotSize) != st.spotSize) Bail(UTBAIL_TEMPFILE);
  // Counted only after the write succeeded, so an index is never valid without its record.
  ss.spotCount++;
  return index;
}

void RestoreSpot(ChState& st, WORD index) {
  Stores& ss = st.stores;
  // An index the store never handed out means the tables are damaged: never resume the reader
  // from wherever it happens to stand.
  if (index >= ss.spotCount) Bail(UTBAIL_TEMPFILE);
  SeekOrBail(ss.spot, RecordOffset(index, st.spotSize), 1);
  if (store::Read(ss.spot, ss.restore.data(), st.spotSize) != st.spotSize) Bail(UTBAIL_TEMPFILE);
  st.fb->rtns.VWSETDATA(ss.restore.data(), st.Proc());
  st.fb->rtns.VWSTREAMSEEK(st.File(), st.Proc());
}

void RestoreSpotFrom(ChState& st, const std::vector<BYTE>& spot) {
  // The callback gets a bare pointer, so the length has to be checked here.
  if (spot.size() != st.spotSize) Bail(UTBAIL_GENERAL);
  st.fb->rtns.VWSETDATA(spot.data(), st.Proc());
  st.fb->rtns.VWSTREAMSEEK(st.File(), st.Proc());
}

// Blocks are placed by section number, so saving a section again replaces its block. A negative
// number becomes a huge index and bails out in RecordOffset.
void SaveSectionBlock(ChState& st, int section) {
  Stores& ss = st.stores;
  if (!ss.sect || !st.fb->rtns.VWGETSECTIONDATA) return;
  st.fb->rtns.VWGETSECTIONDATA(ss.sectBuffer.data(), st.Proc());
  SeekOrBail(ss.sect, RecordOffset(section, st.sectionSize), 0);
  if (store::Write(ss.sect, ss.sectBuffer.data(), st.sectionSize) != st.sectionSize)
    Bail(UTBAIL_TEMPFILE);
}

void RestoreSectionBlock(ChState& st, int section) {
  Stores& ss = st.stores;
  if (!ss.sect || !st.fb->rtns.VWSETSECTIONDATA) return;
  SeekOrBail(ss.sect, RecordOffset(section, st.sectionSize), 1);
  store::Read(ss.sect, ss.sectBuffer.data(), st.sectionSize);
  st.fb->rtns.VWSETSECTIONDATA(ss.sectBuffer.data(), st.Proc());
}

}  // namespace chunker

using namespace chunker;

int16_t _SUUSERSAVEDATA(const void* record, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (!st || !st->userSize || !record) return -1;
  Stores& ss = st->stores;
  if (!ss.user) {
    // One failed creation is remembered, and later saves are refused until DestroyStores resets
    // the flag.
    if (ss.userCreateFailed) return -1;
    ss.user = store::Create("USER", st->userSize, kUserLimit);
    if (!ss.user) {
      ss.userCreateFailed = true;
      return -1;
    }
    st->fb->userStore = ss.user;
  }
  // The index is answered in a signed word.
  if (ss.userCount >= 0x7FFF) return -1;
  SeekOrBail(ss.user, RecordOffset(ss.userCount, st->userSize), 0);
  if (store::Write(ss.user, record, st->userSize) != st->userSize) Bail(UTBAIL_TEMPFILE);
  return static_cast<int16_t>(ss.userCount++);
}

int16_t _SUUSERRETRIEVEDATA(int16_t index, void* dest, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  // A count above 0 also proves that the user store exists, so the handle needs no check of its
  // own.
  if (!st || !dest || index < 0 || static_cast<WORD>(index) >= st->stores.userCount) return 1;
  Stores& ss = st->stores;
  SeekOrBail(ss.user, RecordOffset(index, st->userSize), 1);
  if (store::Read(ss.user, dest, st->userSize) != st->userSize) Bail(UTBAIL_TEMPFILE);
  return 0;
}
