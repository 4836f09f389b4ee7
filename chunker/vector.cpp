// Vector sections: drawing items stored unchanged in chunks of up to 4,096 bytes, cut at the
// group ends the reader marks as restart points.
//
// A chunk is a run of {id, length, data} items ended by 0xFFFF. A chunk that fills after a
// group end ends there and the next one starts at that group end; a group longer than a chunk
// goes on in continued chunks, rebuilt from the group's start by skipping the items earlier
// chunks hold.
#include <algorithm>
#include <cstring>

#include "routines.h"
#include "state.h"

namespace chunker {

namespace {

constexpr WORD kItemHeader = sizeof(CHVECTORITEM);
constexpr WORD kMaxItemData = CH_CHUNKLIMIT - kItemHeader;
constexpr WORD kPaletteStep = 16;

// The end mark at `at`; what was written after it goes.
void EndMark(ChState& st, WORD at) {
  if (!st.buffer) return;
  if (st.fill > at) memset(st.buffer + at, 0, st.fill - at);
  WORD end = CH_VECTOREND;
  memcpy(st.buffer + at, &end, 2);
}

void BindItems(ChState& st, bool skipping) {
  if (skipping) {
    st.Bind<SORTN_VECTOROBJECT>(&_SOPUTVECTORCONTINUATIONITEM);
    st.Bind<SORTN_VECTORATTR>(&_SOPUTVECTORCONTINUATIONITEM);
  } else {
    st.Bind<SORTN_VECTOROBJECT>(&_SOVECTOROBJECT);
    st.Bind<SORTN_VECTORATTR>(&_SOVECTORATTR);
  }
}

void VectorChunkFull(ChState& st) {
  VectorState& v = st.vec;
  if (!st.Building()) {
    // A rebuilt chunk ends where its first build ended.
    EndMark(st, st.CurEntry()->u.vec.groupEnd);
    st.discard = true;
    return;
  }
  int sec = st.sectionIndex;
  WORD cur = st.chunk;
  WORD next = EndChunkAndStartNext(st);
  CHCHUNKENTRY* e = st.Entry(sec, cur);
  CHCHUNKENTRY* n = st.Entry(sec, next);
  if (v.groupEnd > 0) {
    // The items after the last group end are read again into the next chunk.
    EndMark(st, v.groupEnd);
    e->u.vec.groupEnd = v.groupEnd;
    n->spot = SaveSpot(st, v.groupSpot.data());
    n->u.vec.firstItem = static_cast<WORD>(v.groupItems);
    st.Aux(sec, next).items = v.groupItems;
    st.discard = true;
  } else {
    // One group fills the chunk: it goes on in a continued chunk in this same pass.
    EndMark(st, st.fill);
    e->u.vec.groupEnd = st.fill;
    n->flags2 |= CHCF_CONTINUED;
    n->spot = e->spot;
    n->u.vec.firstItem = static_cast<WORD>(v.items);
    st.Aux(sec, next).items = v.items;
    ContinueInFreshBuffer(st, cur, next, CH_CHUNKSIZE);
    memset(st.buffer, 0, CH_CHUNKSIZE);
  }
  st.fill = 0;
  v.groupEnd = 0;
}

void PutItem(ChState& st, uint16_t id, uint16_t n, const void* data) {
  if (st.discard) return;
  if (!data) n = 0;
  // An item that no chunk can hold is dropped, and not counted, in every pass alike.
  if (n > kMaxItemData) return;
  if (st.fill + kItemHeader + n > CH_CHUNKLIMIT) {
    VectorChunkFull(st);
    if (st.discard) return;
  }
  if (st.buffer) {
    BYTE* p = st.buffer + st.fill;
    memcpy(p, &id, 2);
    memcpy(p + 2, &n, 2);
    if (n) memcpy(p + kItemHeader, data, n);
  }
  st.fill = static_cast<WORD>(st.fill + kItemHeader + n);
  st.vec.items++;
}

void FreePalette(CHSECTIONINFO& s) {
  if (s.geometry.vec.palette) GlobalFree(s.geometry.vec.palette);
  s.geometry.vec.palette = 0;
  s.geometry.vec.count = 0;
}

}  // namespace

void VectorDeclare(ChState& st) {
  st.vec = VectorState{};
  st.Bind<SORTN_PUTVECTORHEADER>(&_SOPUTVECTORHEADER);
  st.Bind<SORTN_STARTPALETTE>(&_SOSTARTVECTORPALETTE);
  st.Bind<SORTN_PUTPALETTEENTRY>(&_SOPUTVECTORPALETTEENTRY);
}

void VectorSetup(ChState& st) {
  VectorState& v = st.vec;
  int sec = st.sectionIndex;
  CHCHUNKENTRY* e = st.CurEntry();
  v.groupEnd = 0;
  if (!(e->flags2 & CHCF_CONTINUED)) {
    v.items = st.Aux(sec, st.chunk).items;
    BindItems(st, false);
    return;
  }
  // A continued chunk: the reader starts at its run's first chunk.
  int run = st.chunk;
  while (run > 0 && (st.Entry(sec, run)->flags2 & CHCF_CONTINUED)) run--;
  v.items = st.Aux(sec, run).items;
  v.target = st.Aux(sec, st.chunk).items;
  BindItems(st, v.items != v.target);
}

int16_t VectorBreak(ChState& st, int16_t code) {
  VectorState& v = st.vec;
  switch (code) {
    case SOBREAK_VECTORGROUP:
      if (st.discard) return 1;
      if (st.Building()) {
        CaptureSpot(st);
        v.groupSpot = st.stores.capture;
        v.groupItems = v.items;
        v.groupEnd = st.fill;
        st.CurEntry()->u.vec.groupEnd = st.fill;
      }
      return 0;
    case SOBREAK_EOF:
    case SOBREAK_SECTION:
      if (st.discard) return 1;
      EndMark(st, st.fill);
      if (st.Building()) {
        CloseSection(st, code);
        CompleteChunk(st, st.chunk, st.fill > 0);
      }
      st.discard = true;
      return 1;
    default:
      return st.discard ? 1 : 0;
  }
}

}  // namespace chunker

using namespace chunker;

int16_t _SOPUTVECTORHEADER(const CHVECTORHEADER* header, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (!st || !header || !DeclaringType(*st, CHSEC_VECTOR)) return 0;
  CopyDeclaredHeader(&st->Section().hdr.vector, header, sizeof(CHVECTORHEADER));
  return 0;
}

int16_t _SOSTARTVECTORPALETTE(int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (st && DeclaringType(*st, CHSEC_VECTOR)) FreePalette(st->Section());
  return 0;
}

int16_t _SOPUTVECTORPALETTEENTRY(uint16_t red, uint16_t green, uint16_t blue, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (!st || !DeclaringType(*st, CHSEC_VECTOR)) return 0;
  CHSECTIONINFO& s = st->Section();
  WORD count = s.geometry.vec.count;
  if (count == 0xFFFF) return 0;
  if (count % kPaletteStep == 0) {
    DWORD bytes = (static_cast<DWORD>(count) + kPaletteStep) * 4;
    HGLOBAL h = s.geometry.vec.palette ? GlobalReAlloc(s.geometry.vec.palette, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT)
                                       : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!h) return 0;  // the entry is dropped
    s.geometry.vec.palette = h;
  }
  auto* p = static_cast<BYTE*>(GlobalLock(s.geometry.vec.palette));
  if (!p) return 0;
  BYTE* e = p + 4 * count;
  e[0] = static_cast<BYTE>(blue);
  e[1] = static_cast<BYTE>(green);
  e[2] = static_cast<BYTE>(red);
  e[3] = 0;
  GlobalUnlock(s.geometry.vec.palette);
  s.geometry.vec.count = static_cast<WORD>(count + 1);
  return 0;
}

int16_t _SOVECTOROBJECT(uint16_t id, uint16_t count, const void* data, int32_t, int32_t user2) {
  if (ChState* st = StateFor(user2)) PutItem(*st, id, count, data);
  return 0;
}

int16_t _SOVECTORATTR(uint16_t id, uint16_t count, const void* data, int32_t, int32_t user2) {
  if (ChState* st = StateFor(user2)) PutItem(*st, id, count, data);
  return 0;
}

int16_t _SOPUTVECTORCONTINUATIONITEM(uint16_t, uint16_t count, const void* data, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (!st || st->discard) return 0;
  if (!data) count = 0;
  if (count > kMaxItemData) return 0;
  VectorState& v = st->vec;
  v.items++;
  if (v.items == v.target) BindItems(*st, false);
  return 0;
}
