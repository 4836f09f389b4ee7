// Database and archive sections: chunks of whole records.
//
// Database chunk: field values from byte 0 upward, one slot per field of each record from byte
// 4,094 downward. Archive chunk: records of {id, length, data} items each ended by 0xFFFF, one
// slot per record (where it begins) from byte 4,094 downward. A chunk ends before the record
// that does not fit; a record that does not fit even an empty chunk is cut instead, so that no
// chunk starts at it for ever.
#include <algorithm>
#include <cstring>

#include "routines.h"
#include "state.h"

namespace chunker {

namespace {

constexpr WORD kTextField = 11;
constexpr WORD kVarField = 12;

WORD Fields(ChState& st) { return st.Section().hdr.sheet.count; }

const CHFIELDINFO* FieldInfo(ChState& st, WORD field, CHFIELDINFO& out) {
  CHSECTIONINFO& s = st.Section();
  if (field >= s.hdr.sheet.count || !s.hdr.sheet.array) return nullptr;
  auto* p = static_cast<const BYTE*>(GlobalLock(s.hdr.sheet.array));
  if (!p) return nullptr;
  memcpy(&out, p + static_cast<DWORD>(field) * sizeof(CHFIELDINFO), sizeof out);
  GlobalUnlock(s.hdr.sheet.array);
  return &out;
}

// Bytes a fixed value of the field takes; 0 stores it as empty.
WORD FixedSize(const CHFIELDINFO& f) {
  switch (f.fieldType) {
    case 0: case 1: case 2: case 3: return 4;
    case 4: case 5: case 8: return 8;
    case 6: case 7: return 10;
    case kTextField: return f.textLength;
    default: return 0;  // no value bytes, or a type without a fixed size
  }
}

LONG FirstRecord(ChState& st) { return st.CurEntry()->u.db.firstRecord; }

int64_t SlotIndex(ChState& st) {
  return static_cast<int64_t>(st.db.record - FirstRecord(st)) * Fields(st) + st.db.field;
}

// Records must end at or below this for the slots of the current record to fit.
int64_t RecordLimit(ChState& st) {
  int64_t end = static_cast<int64_t>(st.db.record - FirstRecord(st) + 1) * Fields(st) - 1;
  return CH_CHUNKLIMIT - 2 * end;
}

void PutSlot(ChState& st, WORD value) {
  if (st.discard || !st.buffer) return;
  int64_t at = CH_CHUNKLIMIT - 2 * SlotIndex(st);
  if (at < st.fill || at > CH_CHUNKLIMIT) return;
  memcpy(st.buffer + at, &value, sizeof value);
}

void DbChunkFull(ChState& st) {
  // The record in progress is not part of the chunk: its values and slots go.
  if (st.buffer) {
    int64_t end = CH_CHUNKLIMIT + 2 - 2 * static_cast<int64_t>(st.db.record - FirstRecord(st)) * Fields(st);
    if (end > st.db.recordFill) memset(st.buffer + st.db.recordFill, 0, static_cast<size_t>(end - st.db.recordFill));
  }
  st.discard = true;
  st.Unbind(SORTN_PUTFIELD);
  st.Unbind(SORTN_PUTVARFIELD);
  st.Unbind(SORTN_PUTMOREVARFIELD);
  if (!st.Building()) return;
  WORD next = EndChunkAndStartNext(st);
  CHCHUNKENTRY* e = st.Entry(st.sectionIndex, next);
  e->u.db.firstRecord = e->u.db.lastRecord = st.db.record;
  e->spot = SaveSpot(st, st.db.recordSpot.data());
}

// Room for `want` bytes of the current field: all (or none after the chunk has ended when the
// record is not its first), else what an empty chunk leaves the record.
DWORD Room(ChState& st, DWORD want) {
  int64_t room = RecordLimit(st) - st.fill;
  if (room >= want) return want;
  if (st.db.record != FirstRecord(st)) {
    DbChunkFull(st);
    return 0;
  }
  return room > 0 ? static_cast<DWORD>(room) : 0;
}

void EndField(ChState& st) {
  st.db.field++;
  st.db.given = false;
  st.db.valueOpen = false;
}

// Fields past the field list are not stored.
bool FieldLive(ChState& st) { return !st.discard && st.db.field < Fields(st); }

void PutVarBytes(ChState& st, const BYTE* bytes, WORD n) {
  TranslateCellText(st, st.buffer + st.fill, bytes, n, false);
  st.fill = static_cast<WORD>(st.fill + n);
}

// A variable value ends at its first zero byte after the first.
WORD VarLength(const BYTE* bytes, WORD n) {
  if (!bytes) return 0;
  for (WORD i = 1; i < n; i++)
    if (bytes[i] == 0) return i;
  return n;
}

}  // namespace

void DbDeclare(ChState& st) {
  st.Bind<SORTN_STARTFIELDINFO>(&_SOSTARTFIELDINFO);
  st.Bind<SORTN_PUTFIELDINFO>(&_SOPUTFIELDINFO);
  st.Unbind(SORTN_ENDFIELDINFO);
}

void DbSetup(ChState& st) {
  CHCHUNKENTRY* e = st.CurEntry();
  if (st.Building() && (st.Section().flags & CHSF_FIRSTPASS)) e->u.db.firstRecord = e->u.db.lastRecord = 0;
  st.db = DbState{};
  st.db.record = e->u.db.firstRecord;
  st.db.lastRecord = e->u.db.lastRecord;
  if (st.Building()) {
    CaptureSpot(st);
    st.db.recordSpot = st.stores.capture;
  }
  st.Bind<SORTN_PUTFIELD>(&_SOPUTFIELD);
  st.Bind<SORTN_PUTVARFIELD>(&_SOPUTVARFIELD);
  st.Bind<SORTN_PUTMOREVARFIELD>(&_SOPUTMOREVARFIELD);
}

int16_t DbBreak(ChState& st, int16_t code) {
  if (code == SOBREAK_EOF || code == SOBREAK_SECTION) {
    if (st.discard) return 1;
    if (st.Building()) {
      CloseSection(st, code);
      CompleteChunk(st, st.chunk, st.fill > 0);
    }
    st.discard = true;
    return 1;
  }
  if (code != SOBREAK_RECORD) return st.discard ? 1 : 0;
  if (st.discard) return 1;
  DbState& d = st.db;
  // Fields the record did not give are empty.
  if (d.valueOpen) EndField(st);
  while (d.field < Fields(st)) {
    if (!d.given) PutSlot(st, CH_EMPTYSLOT);
    EndField(st);
  }
  int16_t answer = 0;
  if (st.Building()) {
    st.Section().flags &= ~CHSF_EMPTY;
    st.CurEntry()->u.db.lastRecord = d.record;
    CaptureSpot(st);
    d.recordSpot = st.stores.capture;
  } else if (d.record >= d.lastRecord) {
    st.discard = true;
    answer = 1;
  }
  d.field = 0;
  d.given = false;
  d.record++;
  d.recordFill = st.fill;
  return answer;
}

void ArchiveSetup(ChState& st) {
  CHCHUNKENTRY* e = st.CurEntry();
  ArchiveState& a = st.archive;
  a.record = e->u.archive.firstRecord;
  if (st.Building()) {
    CaptureSpot(st);
    a.recordSpot = st.stores.capture;
  }
  a.records = 0;
  a.recordStart = 0;
  st.Bind<SORTN_PUTARCHIVEFIELD>(&_SOPUTARCHIVEFIELD);
}

namespace {

// The archive chunk ends before the record in progress.
void ArchiveChunkFull(ChState& st) {
  ArchiveState& a = st.archive;
  st.discard = true;
  // The record's items so far are not part of the chunk.
  if (st.buffer && st.fill > a.recordStart) memset(st.buffer + a.recordStart, 0, st.fill - a.recordStart);
  st.fill = a.recordStart;
  if (!st.Building()) return;
  WORD cur = st.chunk;
  WORD next = NewChunkEntry(st);
  CHCHUNKENTRY* e = st.Entry(st.sectionIndex, next);
  e->spot = SaveSpot(st, a.recordSpot.data());
  e->u.archive.firstRecord = e->u.archive.lastRecord = a.record;
  CompleteChunk(st, cur, a.records > 0);
}

// Records end at or below this: the slot of the current record and its end mark fit.
int64_t ArchiveLimit(ChState& st) { return CH_CHUNKLIMIT - 2 * static_cast<int64_t>(st.archive.records) - 2; }

}  // namespace

int16_t ArchiveBreak(ChState& st, int16_t code) {
  if (code == SOBREAK_EOF || code == SOBREAK_SECTION) {
    if (st.discard) return 1;
    if (st.Building()) {
      CloseSection(st, code);
      CompleteChunk(st, st.chunk, st.archive.records > 0);
    }
    st.discard = true;
    return 1;
  }
  if (code != SOBREAK_ARCHIVEITEM) return st.discard ? 1 : 0;
  if (st.discard) return 1;
  ArchiveState& a = st.archive;
  WORD end = CH_VECTOREND;
  if (st.buffer) memcpy(st.buffer + st.fill, &end, 2);
  st.fill = static_cast<WORD>(st.fill + 2);
  if (st.Building()) {
    CaptureSpot(st);
    a.recordSpot = st.stores.capture;
    st.CurEntry()->u.archive.lastRecord = a.record;
    st.Section().flags &= ~CHSF_EMPTY;
  }
  a.record++;
  a.records++;
  a.recordStart = st.fill;
  if (ArchiveLimit(st) >= st.fill) {
    WORD at = st.fill;
    if (st.buffer) memcpy(st.buffer + CH_CHUNKLIMIT - 2 * a.records, &at, 2);
    return 0;
  }
  ArchiveChunkFull(st);
  return 1;
}

}  // namespace chunker

using namespace chunker;

int16_t _SOSTARTFIELDINFO(int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (st && DeclaringType(*st, CHSEC_DATABASE)) StartSectionRecords(*st);
  return 0;
}

int16_t _SOPUTFIELDINFO(const CHFIELDINFO* field, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (st && DeclaringType(*st, CHSEC_DATABASE)) AppendSectionRecord(*st, field, sizeof(CHFIELDINFO));
  return 0;
}

int16_t _SOPUTFIELD(const void* value, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (!st || !FieldLive(*st)) return 0;
  if (st->db.valueOpen) EndField(*st);
  if (!FieldLive(*st)) return 0;
  CHFIELDINFO info{};
  WORD size = value && FieldInfo(*st, st->db.field, info) ? FixedSize(info) : 0;
  DWORD got = size ? Room(*st, size) : 0;
  if (st->discard) return 0;
  if (got < size || size == 0) {
    PutSlot(*st, CH_EMPTYSLOT);
  } else {
    if (st->buffer) {
      if (info.fieldType == kTextField)
        TranslateCellText(*st, st->buffer + st->fill, static_cast<const BYTE*>(value), size, true);
      else
        memcpy(st->buffer + st->fill, value, size);
    }
    PutSlot(*st, st->fill);
    st->fill = static_cast<WORD>(st->fill + size);
  }
  EndField(*st);
  return 0;
}

int16_t _SOPUTVARFIELD(const void* bytes, uint16_t count, uint16_t more, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (!st || !FieldLive(*st)) return 0;
  if (st->db.valueOpen) EndField(*st);
  if (!FieldLive(*st)) return 0;
  DbState& d = st->db;
  const auto* b = static_cast<const BYTE*>(bytes);
  WORD n = VarLength(b, count);
  DWORD got = Room(*st, 2u + n);
  if (st->discard) return 0;
  d.given = true;
  if (got < 2) {
    PutSlot(*st, CH_EMPTYSLOT);
    d.valueCut = true;
  } else {
    WORD keep = static_cast<WORD>(got - 2);
    PutSlot(*st, st->fill);
    d.valueAt = st->fill;
    if (st->buffer) memcpy(st->buffer + st->fill, &keep, 2);
    st->fill = static_cast<WORD>(st->fill + 2);
    if (st->buffer) PutVarBytes(*st, b, keep);
    else st->fill = static_cast<WORD>(st->fill + keep);
    d.valueCut = keep < n;
  }
  d.valueOpen = more != 0;
  if (!d.valueOpen) EndField(*st);
  return 0;
}

int16_t _SOPUTMOREVARFIELD(const void* bytes, uint16_t count, uint16_t more, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (!st || st->discard || !st->db.valueOpen) return 0;
  DbState& d = st->db;
  const auto* b = static_cast<const BYTE*>(bytes);
  WORD n = VarLength(b, count);
  if (!d.valueCut && n) {
    DWORD got = Room(*st, n);
    if (st->discard) return 0;
    if (got && st->buffer) {
      PutVarBytes(*st, b, static_cast<WORD>(got));
      WORD len;
      memcpy(&len, st->buffer + d.valueAt, 2);
      len = static_cast<WORD>(len + got);
      memcpy(st->buffer + d.valueAt, &len, 2);
    } else {
      st->fill = static_cast<WORD>(st->fill + got);
    }
    d.valueCut = got < n;
  }
  if (!more) EndField(*st);
  return 0;
}

int16_t _SOPUTARCHIVEFIELD(uint16_t id, uint16_t count, const void* data, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (!st || st->discard) return 0;
  if (!data) count = 0;
  int64_t room = ArchiveLimit(*st) - st->fill;
  if (room < 4 + static_cast<int64_t>(count)) {
    if (st->archive.records > 0) {
      ArchiveChunkFull(*st);
      return 0;
    }
    // The chunk's first record: its item is cut to what is left, or dropped.
    if (room < 4) return 0;
    count = static_cast<uint16_t>(room - 4);
  }
  if (st->buffer) {
    BYTE* p = st->buffer + st->fill;
    memcpy(p, &id, 2);
    memcpy(p + 2, &count, 2);
    if (count) memcpy(p + 4, data, count);
  }
  st->fill = static_cast<WORD>(st->fill + 4 + count);
  return 0;
}
