// Spreadsheet sections: cells in chunks that each hold a rectangle, a range of rows of one band
// of columns.
//
// While a section is read ahead the chunker follows every band at once: it measures where each
// band's chunks begin and end and records their rectangles and spots, but stores the cells of
// one chunk only, the one the step builds (the section's first chunk; with a single band, each
// chunk in a step of its own). Every other chunk is made when it is first fetched, by putting
// the reader back at the chunk's spot.
//
// A chunk: cell records from byte 0 upward, one 16-bit slot per cell of the rectangle from byte
// 4,094 downward in row-major order. Each cell's slot follows from its row and column, and a
// row's slots are kept free before any of its records is placed, so records and slots never
// meet, whatever the reader sends.
#include <algorithm>
#include <cstring>

#include "routines.h"
#include "state.h"

namespace chunker {

namespace {

constexpr DWORD kDataRecord = 2 + sizeof(CHCELL);
constexpr DWORD kTextRecord = 2 + sizeof(CHTEXTCELLHDR) + 2;
constexpr WORD kTextLengthAt = 2 + sizeof(CHTEXTCELLHDR);
// Rows are words in the chunk table: cells below this row are read past, never stored.
constexpr DWORD kMaxRow = 0xFFFF;
// A measuring step goes on for at least this many rows before the view gets control back.
constexpr DWORD kRowsPerStep = 10;
constexpr DWORD kMaxArray = 0xFFFF;

WORD Width(const SheetBand& b) { return static_cast<WORD>(b.lastCol - b.firstCol + 1); }

SheetBand& Active(ChState& st) {
  SheetState& sh = st.sheet;
  return st.Building() ? sh.bands[sh.band] : sh.rebuild;
}

// Cells count: the chunk is not closed and, while building, the section's bands exist.
bool Live(ChState& st) { return !st.discard && (!st.Building() || !st.sheet.bands.empty()); }

int64_t SlotIndex(const SheetState& sh, const SheetBand& b) {
  return static_cast<int64_t>(sh.row - b.startRow) * Width(b) + (sh.col - b.firstCol);
}

// Records must end at or below this for the slots of the current row to fit.
int64_t RowLimit(const SheetState& sh, const SheetBand& b) {
  int64_t rowEnd = static_cast<int64_t>(sh.row - b.startRow) * Width(b) + Width(b) - 1;
  return CH_CHUNKLIMIT - 2 * rowEnd;
}

// Cells are stored while rebuilding, and while building in the chunk of the first band the
// step builds; everything else is only measured.
bool Writes(ChState& st, bool store) {
  SheetState& sh = st.sheet;
  if (!store || !st.buffer || st.discard) return false;
  if (!st.Building()) return true;
  return sh.writing && !sh.full && sh.band == 0;
}

void PutSlot(ChState& st, SheetBand& b, WORD value, bool store) {
  if (!Writes(st, store)) return;
  int64_t at = CH_CHUNKLIMIT - 2 * SlotIndex(st.sheet, b);
  if (at < b.fill || at > CH_CHUNKLIMIT) return;
  memcpy(st.buffer + at, &value, sizeof value);
}

CHCHUNKENTRY* NewBandEntry(ChState& st, SheetBand& b) {
  WORD n = NewChunkEntry(st);
  CHCHUNKENTRY* e = st.Entry(st.sectionIndex, n);
  e->spot = SaveSpot(st, b.spot.data());
  e->u.sheet.firstRow = e->u.sheet.lastRow = static_cast<WORD>(st.sheet.row);
  e->u.sheet.firstCol = b.firstCol;
  e->u.sheet.lastCol = b.lastCol;
  b.open = true;
  b.entry = n;
  b.everContent = false;
  b.entryFill = 0;
  return e;
}

// The chunk being built ends at its entry's last row: what the first pass wrote for rows after
// it goes, so that the chunk equals its rebuilds.
void TrimBuilt(ChState& st, SheetBand& b) {
  if (!st.buffer || !b.open) return;
  const CHCHUNKENTRY* e = st.Entry(st.sectionIndex, b.entry);
  int64_t slots = static_cast<int64_t>(e->u.sheet.lastRow - e->u.sheet.firstRow + 1) * Width(b);
  int64_t end = CH_CHUNKLIMIT + 2 - 2 * slots;
  if (end > b.entryFill) memset(st.buffer + b.entryFill, 0, static_cast<size_t>(end - b.entryFill));
}

// The chunk b fills has no room for the current cell: it ends before the current row, which
// starts b's next chunk. When that was the chunk the step builds, the step ends.
void ChunkFull(ChState& st, SheetBand& b) {
  SheetState& sh = st.sheet;
  if (!st.Building()) {
    // A rebuilt chunk ends where its first build ended; this only guards the buffer.
    st.discard = true;
    return;
  }
  bool built = sh.writing && !sh.full && sh.band == 0;
  if (built) TrimBuilt(st, b);
  if (b.open) CompleteChunk(st, b.entry, b.everContent);
  if (sh.textOpen) sh.textAt = static_cast<WORD>(sh.textAt - b.rowFill);
  b.fill = static_cast<WORD>(b.fill - b.rowFill);
  b.rowFill = 0;
  b.startRow = sh.row;
  b.open = false;
  b.everContent = false;
  if (!built) return;
  sh.full = true;
  if (sh.bands.size() == 1) {
    // One band: the next chunk is built by the next step, from the start of this row.
    NewBandEntry(st, b);
  } else {
    // The other bands' chunks are measured from here on, resuming at this row.
    st.flags |= CHF_MEASURING;
    sh.lastReturn = sh.row;
    sh.resume = b.spot;
  }
  // The row is read again from its start by the next step.
  b.fill = 0;
  b.content = false;
  st.discard = true;
}

// Bytes of a record of `want` the current cell may have: all of them (after ending the chunk
// when they do not fit), fewer when the row is alone in its chunk, 0 for none.
DWORD Room(ChState& st, SheetBand& b, DWORD want) {
  SheetState& sh = st.sheet;
  int64_t room = RowLimit(sh, b) - b.fill;
  if (room >= want) return want;
  if (b.startRow != sh.row) {
    ChunkFull(st, b);
    if (st.discard) return 0;
    room = RowLimit(sh, b) - b.fill;
    if (room >= want) return want;
  }
  return room > 0 ? static_cast<DWORD>(room) : 0;
}

void EnterBandRow(ChState& st, SheetBand& b) {
  SheetState& sh = st.sheet;
  b.rowFill = b.fill;
  b.content = false;
  if (st.Building()) {
    CaptureSpot(st);
    b.spot = st.stores.capture;
  }
  if (b.startRow != sh.row && RowLimit(sh, b) < b.fill) ChunkFull(st, b);
}

void EndBandRow(ChState& st, SheetBand& b) {
  SheetState& sh = st.sheet;
  if (b.content) {
    if (!b.open) NewBandEntry(st, b);
    st.Entry(st.sectionIndex, b.entry)->u.sheet.lastRow = static_cast<WORD>(sh.row);
    b.everContent = true;
    b.entryFill = b.fill;
    st.Section().flags &= ~CHSF_EMPTY;
  } else if (!b.open) {
    // No chunk begins at a row without content.
    b.fill = 0;
    b.startRow = sh.row + 1;
  }
  b.content = false;
}

void ResetCell(SheetState& sh) {
  sh.cellGiven = false;
  sh.textOpen = false;
  sh.textCut = false;
}

// closing: the section ends, the rest of the row is filled with empty cells.
int16_t CellBreak(ChState& st, bool closing) {
  SheetState& sh = st.sheet;
  if (!Live(st)) return 1;
  SheetBand& b = Active(st);
  if (!sh.cellGiven && sh.row <= kMaxRow) PutSlot(st, b, CH_EMPTYSLOT, true);
  ResetCell(sh);
  sh.col++;
  if (sh.col <= b.lastCol) return 0;
  if (!st.Building()) {
    if (sh.row >= sh.lastRow) {
      st.discard = true;
      return 1;
    }
    sh.col = b.firstCol;
    sh.row++;
    EnterBandRow(st, b);
    return st.discard ? 1 : 0;
  }
  EndBandRow(st, b);
  bool wrapped = sh.col >= sh.columns;
  if (wrapped) {
    sh.row++;
    sh.col = 0;
    sh.band = 0;
    if (closing) return 0;
  } else {
    sh.band = std::min(sh.band + 1, sh.bands.size() - 1);
  }
  SheetBand& next = sh.bands[sh.band];
  EnterBandRow(st, next);
  if (st.discard) return 1;
  if (wrapped && !closing && (st.flags & CHF_MEASURING) && sh.row >= sh.lastReturn + kRowsPerStep) {
    sh.lastReturn = sh.row;
    sh.resume = next.spot;
    st.discard = true;
    return 1;
  }
  return 0;
}

int16_t EndSheet(ChState& st, int16_t code) {
  if (st.discard) return 1;
  SheetState& sh = st.sheet;
  if (st.Building()) {
    while (sh.col != 0 && !st.discard) CellBreak(st, true);
    if (sh.writing && !sh.full && !sh.bands.empty()) TrimBuilt(st, sh.bands[0]);
    CHSECTIONINFO& s = st.Section();
    // Only an entry made before its band met a cell can be empty; the last one is dropped.
    int dropped = -1;
    for (SheetBand& b : sh.bands)
      if (b.open && !b.everContent && b.entry == s.lastChunk) dropped = b.entry;
    if (dropped >= 0) {
      if (s.lastChunk > 0) s.lastChunk--;
      s.flags |= CHSF_LASTDROPPED;
    }
    for (int i = 0; i <= s.lastChunk; i++)
      if (i != dropped) CompleteChunk(st, static_cast<WORD>(i), false);
    sh.bands.clear();
    st.flags &= ~CHF_MEASURING;
    CloseSection(st, code);
  }
  st.discard = true;
  return 1;
}

void MakeBands(ChState& st) {
  SheetState& sh = st.sheet;
  CHSECTIONINFO& s = st.Section();
  // A sheet without column records still has one column.
  sh.columns = std::max<WORD>(s.hdr.sheet.count, 1);
  size_t n = (sh.columns + CH_COLUMNBAND - 1) / CH_COLUMNBAND;
  sh.bands.assign(n, SheetBand{});
  for (size_t i = 0; i < n; i++) {
    sh.bands[i].firstCol = static_cast<WORD>(i * CH_COLUMNBAND);
    sh.bands[i].lastCol = static_cast<WORD>(std::min<size_t>(i * CH_COLUMNBAND + CH_COLUMNBAND - 1, sh.columns - 1));
  }
  WORD rest = static_cast<WORD>(sh.columns - CH_COLUMNBAND * (n - 1));
  if (n >= 2 && rest < CH_COLUMNBAND / 2) {
    // A short last band shares its columns with the band before it.
    WORD h = static_cast<WORD>(CH_COLUMNBAND * (n - 1));
    sh.bands[n - 2].lastCol = static_cast<WORD>(h + rest / 2 - CH_COLUMNBAND / 2);
    sh.bands[n - 1].firstCol = static_cast<WORD>(sh.bands[n - 2].lastCol + 1);
  }
  SheetBand& b0 = sh.bands[0];
  b0.open = true;
  b0.entry = 0;
  CHCHUNKENTRY* e = st.Entry(st.sectionIndex, 0);
  e->flags |= CHCF_SHEETFIRST;
  e->u.sheet.firstRow = e->u.sheet.lastRow = 0;
  e->u.sheet.firstCol = b0.firstCol;
  e->u.sheet.lastCol = b0.lastCol;
  sh.lastReturn = 0;
  sh.resume.clear();
}

void BindCells(ChState& st, bool measuring) {
  if (measuring) {
    st.Bind<SORTN_PUTDATACELL>(&_SOPUTDATACELLNOT);
    st.Bind<SORTN_PUTTEXTCELL>(&_SOPUTTEXTCELLNOT);
    st.Bind<SORTN_PUTMORETEXT>(&_SOPUTMORETEXTNOT);
  } else {
    st.Bind<SORTN_PUTDATACELL>(&_SOPUTDATACELL);
    st.Bind<SORTN_PUTTEXTCELL>(&_SOPUTTEXTCELL);
    st.Bind<SORTN_PUTMORETEXT>(&_SOPUTMORETEXT);
  }
}

void DataCell(ChState& st, const CHCELL* cell, bool store) {
  if (!Live(st)) return;
  SheetState& sh = st.sheet;
  SheetBand& b = Active(st);
  ResetCell(sh);
  sh.cellGiven = true;
  if (sh.row > kMaxRow) return;
  if (!cell || cell->storage == CHST_EMPTY) {
    PutSlot(st, b, CH_EMPTYSLOT, store);
    return;
  }
  DWORD got = Room(st, b, kDataRecord);
  if (st.discard) return;
  if (got < kDataRecord) {
    PutSlot(st, b, CH_EMPTYSLOT, store);
    return;
  }
  if (Writes(st, store)) {
    WORD kind = CHCELL_DATA;
    memcpy(st.buffer + b.fill, &kind, 2);
    memcpy(st.buffer + b.fill + 2, cell, sizeof(CHCELL));
  }
  PutSlot(st, b, b.fill, store);
  b.fill = static_cast<WORD>(b.fill + kDataRecord);
  b.content = true;
}

void TextCell(ChState& st, const CHTEXTCELLHDR* header, WORD n, LPCSTR text, WORD more, bool store) {
  if (!Live(st)) return;
  SheetState& sh = st.sheet;
  SheetBand& b = Active(st);
  ResetCell(sh);
  sh.cellGiven = true;
  if (sh.row > kMaxRow) return;
  if (!text) n = 0;
  DWORD got = Room(st, b, kTextRecord + n);
  if (st.discard) return;
  if (got < kTextRecord) {
    // Not even the header fits: the cell stays empty, later pieces too.
    PutSlot(st, b, CH_EMPTYSLOT, store);
    return;
  }
  WORD keep = static_cast<WORD>(got - kTextRecord);
  if (Writes(st, store)) {
    BYTE* p = st.buffer + b.fill;
    WORD kind = CHCELL_TEXT;
    CHTEXTCELLHDR h{};
    if (header) memcpy(&h, header, sizeof h);
    memcpy(p, &kind, 2);
    memcpy(p + 2, &h, sizeof h);
    memcpy(p + kTextLengthAt, &keep, 2);
    TranslateCellText(st, p + kTextRecord, reinterpret_cast<const BYTE*>(text), keep, false);
  }
  PutSlot(st, b, b.fill, store);
  sh.textAt = b.fill;
  b.fill = static_cast<WORD>(b.fill + kTextRecord + keep);
  b.content = true;
  sh.textOpen = more != 0;
  sh.textCut = keep < n;
}

void MoreText(ChState& st, WORD n, LPCSTR text, WORD more, bool store) {
  if (!Live(st)) return;
  SheetState& sh = st.sheet;
  if (!sh.textOpen) return;
  sh.textOpen = more != 0;
  if (sh.textCut || !text || !n) return;
  SheetBand& b = Active(st);
  bool open = sh.textOpen;
  sh.textOpen = true;  // a restart of the chunk moves the open record with it
  DWORD got = Room(st, b, n);
  sh.textOpen = open;
  if (st.discard) return;
  if (Writes(st, store) && got) {
    TranslateCellText(st, st.buffer + b.fill, reinterpret_cast<const BYTE*>(text), got, false);
    WORD len;
    memcpy(&len, st.buffer + sh.textAt + kTextLengthAt, 2);
    len = static_cast<WORD>(len + got);
    memcpy(st.buffer + sh.textAt + kTextLengthAt, &len, 2);
  }
  b.fill = static_cast<WORD>(b.fill + got);
  sh.textCut = got < n;
}

}  // namespace

void TranslateCellText(ChState& st, BYTE* dst, const BYTE* src, size_t n, bool keepZero) {
  if (st.charset == VWCHARSET_ANSI) {
    memcpy(dst, src, n);
    return;
  }
  for (size_t i = 0; i < n; i++) {
    BYTE c = src[i];
    if (keepZero && c == 0) {
      dst[i] = 0;
      continue;
    }
    BYTE t = st.xlat[c];
    dst[i] = t == 0 ? 0xFF : t == 1 ? '?' : t;
  }
}

void StartSectionRecords(ChState& st) {
  CHSECTIONINFO& s = st.Section();
  if (s.hdr.sheet.array) GlobalFree(s.hdr.sheet.array);
  s.hdr.sheet.array = 0;
  s.hdr.sheet.count = 0;
}

void AppendSectionRecord(ChState& st, const void* record, WORD size) {
  CHSECTIONINFO& s = st.Section();
  if (!record) return;
  DWORD bytes = static_cast<DWORD>(s.hdr.sheet.count + 1) * size;
  if (bytes > kMaxArray) Bail(UTBAIL_NOMEMORY);
  HGLOBAL h = s.hdr.sheet.array ? GlobalReAlloc(s.hdr.sheet.array, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT)
                                : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!h) Bail(UTBAIL_NOMEMORY);
  s.hdr.sheet.array = h;
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  if (!p) Bail(UTBAIL_NOMEMORY);
  memcpy(p + static_cast<DWORD>(s.hdr.sheet.count) * size, record, size);
  GlobalUnlock(h);
  s.hdr.sheet.count++;
}

bool DeclaringType(ChState& st, int type) {
  return st.declaring && (st.Section().flags & CHSF_FIRSTPASS) && st.Section().type == type;
}

void SheetDeclare(ChState& st) {
  st.sheet.bands.clear();
  st.Bind<SORTN_STARTCELLINFO>(&_SOSTARTCELLINFO);
  st.Bind<SORTN_PUTCOLUMNINFO>(&_SOPUTCOLUMNINFO);
  st.Unbind(SORTN_ENDCELLINFO);
}

void SheetSetup(ChState& st) {
  SheetState& sh = st.sheet;
  BindCells(st, false);
  ResetCell(sh);
  sh.full = false;
  sh.writing = true;
  CHCHUNKENTRY* e = st.CurEntry();
  if (!st.Building()) {
    SheetBand& b = sh.rebuild;
    b = SheetBand{};
    b.firstCol = e->u.sheet.firstCol;
    b.lastCol = std::max(e->u.sheet.lastCol, e->u.sheet.firstCol);
    b.startRow = e->u.sheet.firstRow;
    sh.row = e->u.sheet.firstRow;
    sh.col = b.firstCol;
    sh.lastRow = e->u.sheet.lastRow;
    EnterBandRow(st, b);
    return;
  }
  if (st.Section().flags & CHSF_FIRSTPASS) MakeBands(st);
  SheetBand& b = sh.bands[0];
  b.fill = 0;
  sh.band = 0;
  sh.col = 0;
  sh.row = b.startRow;
  EnterBandRow(st, b);
}

void SheetMeasureSetup(ChState& st) {
  SheetState& sh = st.sheet;
  st.UnlockBuffer();
  st.discard = false;
  st.fill = 0;
  UnbindAllContent(st);
  st.Bind<SORTN_PUTBREAK>(&_SOPUTBREAK);
  BindCells(st, true);
  ResetCell(sh);
  sh.writing = false;
  sh.full = false;
  sh.row = sh.lastReturn;
  sh.col = 0;
  sh.band = 0;
  RestoreSpotFrom(st, sh.resume);
  if (sh.bands.empty()) {
    // Nothing left to measure: the section is over.
    st.flags &= ~CHF_MEASURING;
    st.discard = true;
    return;
  }
  EnterBandRow(st, sh.bands[0]);
}

int16_t SheetBreak(ChState& st, int16_t code) {
  switch (code) {
    case SOBREAK_CELL:
      return CellBreak(st, false);
    case SOBREAK_SECTION:
    case SOBREAK_EOF:
      return EndSheet(st, code);
    default:
      return st.discard ? 1 : 0;
  }
}

int16_t SheetGetInfo(ChState& st, WORD range[2]) {
  CHSECTIONINFO& s = st.Section();
  range[0] = 0;
  range[1] = static_cast<WORD>(std::max<WORD>(s.hdr.sheet.count, 1) - 1);
  if (!st.Building() && s.type == CHSEC_SHEET) {
    CHCHUNKENTRY* e = st.CurEntry();
    range[0] = e->u.sheet.firstCol;
    range[1] = e->u.sheet.lastCol;
  }
  return 0;
}

}  // namespace chunker

using namespace chunker;

int16_t _SOSTARTCELLINFO(int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (st && DeclaringType(*st, CHSEC_SHEET)) StartSectionRecords(*st);
  return 0;
}

int16_t _SOPUTCOLUMNINFO(const CHCOLUMNINFO* column, int32_t, int32_t user2) {
  ChState* st = StateFor(user2);
  if (st && DeclaringType(*st, CHSEC_SHEET)) AppendSectionRecord(*st, column, sizeof(CHCOLUMNINFO));
  return 0;
}

int16_t _SOPUTDATACELL(const CHCELL* cell, int32_t, int32_t user2) {
  if (ChState* st = StateFor(user2)) DataCell(*st, cell, true);
  return 0;
}

int16_t _SOPUTTEXTCELL(const CHTEXTCELLHDR* header, uint16_t count, LPCSTR text, uint16_t more, int32_t,
                       int32_t user2) {
  if (ChState* st = StateFor(user2)) TextCell(*st, header, count, text, more, true);
  return 0;
}

int16_t _SOPUTMORETEXT(uint16_t count, LPCSTR text, uint16_t more, int32_t, int32_t user2) {
  if (ChState* st = StateFor(user2)) MoreText(*st, count, text, more, true);
  return 0;
}

int16_t _SOPUTDATACELLNOT(const CHCELL* cell, int32_t, int32_t user2) {
  if (ChState* st = StateFor(user2)) DataCell(*st, cell, false);
  return 0;
}

int16_t _SOPUTTEXTCELLNOT(const CHTEXTCELLHDR* header, uint16_t count, LPCSTR text, uint16_t more, int32_t,
                          int32_t user2) {
  if (ChState* st = StateFor(user2)) TextCell(*st, header, count, text, more, false);
  return 0;
}

int16_t _SOPUTMORETEXTNOT(uint16_t count, LPCSTR text, uint16_t more, int32_t, int32_t user2) {
  if (ChState* st = StateFor(user2)) MoreText(*st, count, text, more, false);
  return 0;
}
