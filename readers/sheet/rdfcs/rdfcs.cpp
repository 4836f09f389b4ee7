// First Choice spreadsheets: cells stored column by column in groups of 16 rows, column and
// row titles in tables of their own, cell texts in a pool at the end. The first section scans
// the file once and keeps where each group lies in the chunker's user store; every position
// is then found by lookup, so the spot needs only the row and the cursors of the titles and
// the pool.
#include "rdfcs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "sheet.h"

namespace {

const VWFORMATENTRY kFormats[] = {
    {FIID_FIRSTCHOICESS, VWKIND_SHEET, "First Choice (Spreadsheet)"},
};

constexpr int32_t kRecords = 512;      // the first record marker
// The two marker bytes at 512 come first, so the descriptors start at 512 + 2 = 514.
constexpr int32_t kDescriptors = 514;  // the column descriptors
constexpr int kDescriptorSize = 10, kRowEntrySize = 6, kPoolEntrySize = 8, kGroupHeader = 10;
constexpr int kMaxPoolText = 240;
// The user store takes record numbers up to this; groups past it read as not stored.
constexpr int32_t kMaxRecords = 0x7FFF;

int Byte(RDFCSPROC* p) { return RecGetByte(&p->rec); }
uint16_t Word(RDFCSPROC* p) { return RECGETWORD(&p->rec); }
int32_t Tell(RDFCSPROC* p) { return RECTELL(&p->rec); }
void SeekTo(RDFCSPROC* p, int32_t pos) { RECSEEK(&p->rec, pos, 0); }
void Skip(RDFCSPROC* p, int32_t n) {
  if (n > 0) RECSEEK(&p->rec, n, 1);
}
// Bounds a stored width to 6 to 20: 0 becomes 6 and 40 becomes 20.
BYTE WidthInRange(int w) { return static_cast<BYTE>(std::clamp(w, 6, 20)); }

// The type byte must come first, then 0xFA. A wrong type byte ends the test with one byte
// consumed; callers give up on a mismatch, so the position left behind does not matter.
bool Marker(RDFCSPROC* p, int type) { return Byte(p) == type && Byte(p) == 0xFA; }

// ---- Open -----------------------------------------------------------------------------------

int16_t FcsStreamOpen(HFILE file, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDFCSPROC* p = VwProc<RDFCSPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  std::memset(p, 0, offsetof(RDFCSPROC, frame));
  // Zero is a valid record number, so the cleared value would pass the zeroed positions off as
  // record 0.
  p->heldRecord = -1;
  p->rec.handle = static_cast<int16_t>(file);
  p->rec.blockSize = RECBUFSIZE;
  SeekTo(p, 8);
  if (!(Byte(p) == 0x0C && Byte(p) == 0x4A && Byte(p) == 0x45 && Byte(p) == 0x44)) return VWERR_BADFILE;
  SeekTo(p, 22);
  p->groups = Word(p);
  p->lastDescriptor = Word(p);
  p->lastRowTitle = Word(p);
  // The word is the index of the last entry, read as signed: 4 gives 5 entries, 0xFFFF gives -1 +
  // 1 = 0, and other negative values are raised to 0.
  p->poolCount = std::max(0, static_cast<int16_t>(Word(p)) + 1);
  p->entrySize = (Word(p) & 0xFF) > 6 ? 14 : 12;
  SeekTo(p, 292);
  int32_t lastColumn = Word(p), lastRow = Word(p);
  p->defaultWidth = WidthInRange(Byte(p));
  // Columns past the width table are not shown.
  p->lastColumn = std::min<int32_t>(std::max(lastColumn, p->lastDescriptor), FCS_MAXCOLUMN);
  // A title can lie below the last data row, so the larger of the two bounds the walk.
  p->lastRow = std::max(lastRow, p->lastRowTitle);
  SeekTo(p, kRecords);
  if (!Marker(p, 0)) return VWERR_BADFILE;
  // Nonzero asks the next section call to scan; Scan clears it first, so the file is scanned once.
  p->pendingScan = kDescriptors;
  if (info) {
    info->charset = VWCHARSET_PC;
    std::memset(info->name, 0, sizeof info->name);
    std::strcpy(info->name, kFormats[0].name);
  }
  return VWERR_OK;
}

// ---- The scan -------------------------------------------------------------------------------

struct Appender {
  RDFCSPROC* p;
  int32_t slot = 0, record = 0;
  bool full = false;
  // Appends one group position, -1 for a group that is not stored. A full record goes to the store
  // only when the next entry arrives: after exactly 64 entries, record 0 is still in memory, so
  // Scan has to save the last record itself.
  void Add(int32_t position) {
    if (full) return;
    if (slot == FCS_RECORDENTRIES) {
      if (record + 1 >= kMaxRecords) {
        full = true;
        return;
      }
      VwSortn<SORTN_USERSAVEDATA>(&p->frame, static_cast<const void*>(p->positions));
      ++record;
      slot = 0;
      // Slots never filled must read as not stored, not as positions left over from the record
      // just saved.
      std::fill(std::begin(p->positions), std::end(p->positions), -1);
    }
    p->positions[slot++] = position;
  }
};

// Skips the extra data of an entry: two byte-counted and two word-counted runs, one byte.
void SkipExtra(RDFCSPROC* p) {
  // Each argument reads its count before the run is skipped, so these calls must stay in file
  // order.
  Skip(p, Byte(p) & 0xFF);
  Skip(p, Byte(p) & 0xFF);
  Skip(p, Word(p));
  Skip(p, Word(p));
  Byte(p);
}

// Walks the file in its stored order: column descriptors, column titles, row entries, row titles,
// groups, pool table, pool texts. Title texts have no size of their own, so their length is summed
// from the entries before them. Group positions go out as a dense table, groupsPerColumn slots for
// each column from 1, which is the layout GroupPosition computes its index from.
void Scan(RDFCSPROC* p) {
  p->pendingScan = 0;
  std::memset(p->widths, p->defaultWidth, sizeof p->widths);
  // LocateTitle and LocatePool take a negative start as a missing table, so what the scan does not
  // reach shows as empty.
  p->columnTitleText = p->rowTitleEntries = p->rowTitleText = p->poolTable = p->poolText = -1;
  // Rows 1 to 16 need one group, 17 needs two; a sheet without data rows still gets one.
  p->groupsPerColumn = std::max<int32_t>((p->lastRow - 1) / 16 + 1, 1);
  const int32_t n = p->groupsPerColumn;
  Appender out{p};
  std::fill(std::begin(p->positions), std::end(p->positions), -1);
  p->spot.poolCursor = 0;
  p->spot.poolRow = p->spot.poolColumn = 0;
  p->spot.poolTextPos = -1;
  // Any marker out of place stops the scan; the tables hold what was found before it.
  [&] {
    SeekTo(p, kDescriptors);
    int32_t titles = 0;
    for (int32_t i = 0; i <= p->lastDescriptor; ++i) {
      int w = Byte(p);
      Byte(p);
      titles += Word(p);
      Skip(p, 6);
      // A descriptor past the width table is still read in full, because its title length counts
      // towards the sum.
      if (i <= FCS_MAXCOLUMN && w >= 0) p->widths[i] = WidthInRange(w);
    }
    if (!Marker(p, 2)) return;
    p->columnTitleText = Tell(p);
    Skip(p, titles);
    if (!Marker(p, 1)) return;
    p->rowTitleEntries = Tell(p);
    titles = 0;
    for (int32_t i = 0; i <= p->lastRowTitle; ++i) {
      Skip(p, 2);
      titles += Word(p);
      Skip(p, 2);
    }
    if (!Marker(p, 2)) return;
    p->rowTitleText = Tell(p);
    Skip(p, titles);
    // Here c is the column being filled and s the slots it has used. Column 0 starts out as
    // complete, since it holds titles and takes no slots.
    int32_t c = 0, s = n, stored = 0;
    // Pads each column before upTo to n slots. With n = 3 and a first record for column 2, column
    // 1 gets three -1 entries and column 2 starts at index 3, which is (2 - 1) * 3.
    auto finishColumns = [&](int32_t upTo) {
      while (c < upTo && !out.full) {
        for (; s < n; ++s) out.Add(-1);
        s = 0;
        ++c;
      }
    };
    while (stored < p->groups) {
      if (!Marker(p, 3)) return;
      int32_t column = Word(p), g = Word(p);
      // Slots are only ever appended, so columns must rise strictly; a repeated, earlier or zero
      // column stops the scan.
      if (column >= FCS_MAXCOLUMN || column <= c) return;
      finishColumns(column);
      for (int32_t k = 0; k < g; ++k) {
        Skip(p, kGroupHeader);
        // The position kept is that of the first of the 16 entries, past the group header, so
        // Locate can add the row offset directly.
        out.Add(Tell(p));
        int extras = 0;
        for (int e = 0; e < 16; ++e) {
          int flags = Byte(p);
          if (flags < 0) return;
          // Extra data lies after all 16 entries, so the flagged ones are counted first and their
          // runs skipped afterwards.
          extras += (flags & 0x80) ? 1 : 0;
          Skip(p, p->entrySize - 1);
        }
        for (int e = 0; e < extras; ++e) SkipExtra(p);
      }
      s += g;
      stored += g;
    }
    finishColumns(p->lastColumn + 1);
    if (p->poolCount > 0) {
      if (!Marker(p, 5)) return;
      p->poolTable = Tell(p);
      // The first entry's column and row are kept because LocatePool returns to them when it
      // rewinds.
      p->firstPoolColumn = Word(p);
      p->firstPoolRow = Word(p);
      int32_t lengths = Word(p);
      Skip(p, 2);
      for (int32_t i = 1; i < p->poolCount; ++i) {
        Skip(p, 4);
        lengths += Word(p);
        Skip(p, 2);
      }
      if (!Marker(p, 6)) return;
      p->poolText = Tell(p);
      Skip(p, lengths);
    }
  }();
  // Groups the scan did not reach read as not stored.
  p->spot.poolTextPos = p->poolText;
  p->spot.poolRow = p->firstPoolRow;
  p->spot.poolColumn = p->firstPoolColumn;
  p->spot.rowTitleRow = 0;
  p->spot.rowTitlePos = p->rowTitleText;
  p->columnTitleColumn = 0;
  p->columnTitlePos = p->columnTitleText;
  VwSortn<SORTN_USERSAVEDATA>(&p->frame, static_cast<const void*>(p->positions));
  // The last record is still in memory, so lookups in it need no fetch.
  p->heldRecord = out.record;
  p->rec.blockSize = 64;
}

// ---- Section --------------------------------------------------------------------------------

int16_t FcsStreamSection(HFILE file, HPROC proc) {
  RDFCSPROC* p = VwProc<RDFCSPROC>(proc);
  if (!p) return 0;
  VWPROCFRAME* f = &p->frame;
  p->rec.handle = static_cast<int16_t>(file);
  VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_SHEET));
  if (p->pendingScan) Scan(p);
  VwSortn<SORTN_SETDATEBASE>(f, SHEET_DATEBASE1900, uint16_t(SODATE_1900LEAP));
  VwSortn<SORTN_STARTCELLINFO>(f);
  int32_t last = std::min<int32_t>(p->lastColumn, SHEET_MAXCOL);
  for (int c = 0; c <= last; ++c) {
    char heading[8];
    std::snprintf(heading, sizeof heading, "C%d", c);
    SheetPutColumn(f, c, p->widths[c], heading);
  }
  VwSortn<SORTN_ENDCELLINFO>(f);
  return 0;
}

// ---- Cells ----------------------------------------------------------------------------------

enum class Kind { Empty, Number, Pool, Title };
// What pos points at depends on the kind: the cell entry for a number, the start of the text for a
// pool text or title.
struct Located {
  Kind kind = Kind::Empty;
  int32_t pos = 0;
};

// A title of column c (rows: r) through a cursor (next index, its text position) over a table
// of fixed-size entries whose length word lies at lengthAt.
Located LocateTitle(RDFCSPROC* p, int32_t index, int32_t table, int32_t entrySize, int32_t lengthAt,
                    int32_t text, int32_t* cursorIndex, int32_t* cursorPos) {
  if (table < 0 || text < 0) return {};
  // In sequence the cursor already knows the text position. Any other index adds up the lengths of
  // all entries before it: index 3 sums entries 0, 1 and 2.
  if (*cursorIndex != index) {
    int32_t pos = text;
    SeekTo(p, table + lengthAt);
    for (int32_t i = 0; i < index; ++i) {
      pos += Word(p);
      Skip(p, entrySize - 2);
    }
    *cursorPos = pos;
  }
  SeekTo(p, table + entrySize * index + lengthAt);
  uint16_t length = Word(p);
  Located at{length ? Kind::Title : Kind::Empty, *cursorPos};
  *cursorIndex = index + 1;
  *cursorPos += length;
  return at;
}

// The position table's entry for (r, c): a record may need fetching.
int32_t GroupPosition(RDFCSPROC* p, int32_t r, int32_t c) {
  // With 10 groups per column, row 150 of column 40 gives 39 * 10 + 9 = 399, which is slot 15 of
  // record 6.
  int64_t index = int64_t(c - 1) * p->groupsPerColumn + (r - 1) / 16;
  int64_t record = index / FCS_RECORDENTRIES;
  if (record >= kMaxRecords) return -1;
  if (record != p->heldRecord) {
    std::fill(std::begin(p->positions), std::end(p->positions), -1);
    // A failed fetch reads as a group not stored, and no record counts as held, so the next lookup
    // fetches again.
    if (VwSortn<SORTN_USERRETRIEVEDATA>(&p->frame, static_cast<int16_t>(record),
                                        static_cast<void*>(p->positions)) != 0) {
      p->heldRecord = -1;
      return -1;
    }
    p->heldRecord = static_cast<int32_t>(record);
  }
  return p->positions[index % FCS_RECORDENTRIES];
}

// Relies on the pool being sorted by row, then column. The cursor lives in the spot and only moves
// forward, so a walk in row order passes over the pool once; a target before the cursor's entry
// rewinds to the first entry.
Located LocatePool(RDFCSPROC* p, int32_t r, int32_t c) {
  RDFCSSPOT& s = p->spot;
  if (p->poolTable < 0 || p->poolText < 0) return {};
  auto after = [](int32_t er, int32_t ec, int32_t r, int32_t c) { return er > r || (er == r && ec > c); };
  if (after(s.poolRow, s.poolColumn, r, c)) {
    s.poolCursor = 0;
    s.poolTextPos = p->poolText;
    s.poolRow = p->firstPoolRow;
    s.poolColumn = p->firstPoolColumn;
  }
  for (int32_t i = s.poolCursor; i < p->poolCount; ++i) {
    SeekTo(p, p->poolTable + kPoolEntrySize * i);
    int32_t ec = Word(p), er = Word(p);
    uint16_t length = Word(p);
    // Stored before the comparisons, so that when the search stops at a later cell, the next call
    // resumes on that entry with its text position still right.
    s.poolCursor = static_cast<uint16_t>(i);
    s.poolRow = static_cast<uint16_t>(er);
    s.poolColumn = static_cast<uint16_t>(ec);
    if (after(er, ec, r, c)) return {};
    if (er == r && ec == c) return {length ? Kind::Pool : Kind::Empty, s.poolTextPos};
    s.poolTextPos += length;
  }
  return {};
}

Located Locate(RDFCSPROC* p, int32_t r, int32_t c) {
  if (r == 0 && c == 0) return {};
  if (r == 0) {
    if (c > p->lastDescriptor) return {};
    return LocateTitle(p, c, kDescriptors, kDescriptorSize, 2, p->columnTitleText, &p->columnTitleColumn,
                       &p->columnTitlePos);
  }
  if (c == 0) {
    if (r > p->lastRowTitle) return {};
    // The spot keeps this cursor in 16 bits while LocateTitle updates an int32_t, hence the copy
    // out and back.
    int32_t row = p->spot.rowTitleRow;
    Located at = LocateTitle(p, r, p->rowTitleEntries, kRowEntrySize, 2, p->rowTitleText, &row,
                             &p->spot.rowTitlePos);
    p->spot.rowTitleRow = static_cast<uint16_t>(row);
    return at;
  }
  int32_t group = GroupPosition(p, r, c);
  if (group >= 0) {
    // Row 20 is entry 19 % 16 = 3 of its group, 36 bytes in when entries take 12.
    int32_t entry = group + ((r - 1) % 16) * p->entrySize;
    SeekTo(p, entry);
    int flags = Byte(p);
    if ((flags & 0x10) && !(flags & 0x80)) return {Kind::Number, entry};
    if ((flags & 0x10) && (flags & 0x80)) {
      // These are the top two bytes of the little-endian double. 0x7F above a byte over 240 is a
      // NaN, which holds no number, so the pool is searched instead.
      SeekTo(p, entry + p->entrySize - 2);
      int a = Byte(p), b = Byte(p);
      if (!(a > 240 && b == 0x7F)) return {Kind::Number, entry};
    }
  }
  return LocatePool(p, r, c);
}

void PutNumber(RDFCSPROC* p, int32_t entry) {
  SeekTo(p, entry);
  int flags = Byte(p), decimals = Byte(p);
  // Bits 1 to 3 come from the flags and the high nibble is the decimals: flags 0x18 with 2
  // decimals give 0x28, currency with two places.
  int f = ((flags & 0x0E) | (decimals << 4)) & 0xFF;
  if (p->entrySize == 14) {
    int dt = Byte(p);
    Byte(p);
    // Bit 0 marks a date or time, and the mask above keeps it clear otherwise: 0x08 becomes 0x09,
    // a date, and 0x80 becomes 0x81, a time.
    if (dt & 0x88) f = dt | 1;
  }
  Skip(p, 2);
  BYTE v[8];
  for (BYTE& b : v) b = static_cast<BYTE>(Byte(p));
  CHCELL cell = SheetCell(CHST_DOUBLE);
  cell.alignment = 1;
  if (SheetDoubleKind(v)) {
    cell.storage = CHST_ERROR;
  } else {
    SheetSetDouble(&cell, v);
    uint16_t thousands = (f & 4) ? 8 : 0;
    uint16_t d = static_cast<uint16_t>(f >> 4);
    // Dates and times must be tested first, because bit 3 means currency when bit 0 is clear.
    if ((f & 1) && (f & 8)) SheetSetFlags(&cell, CHDT_DATE, 0xC100, 0x20, 0x688);
    else if ((f & 1) && (f & 0x80)) SheetSetFlags(&cell, CHDT_TIME, 0, 4, 0x1000);
    else if (f & 2) SheetSetFlags(&cell, CHDT_PERCENT, thousands, 0, d);
    else if (f & 8) SheetSetFlags(&cell, CHDT_CURRENCY, thousands, 0, d);
    else SheetSetFlags(&cell, CHDT_FIXED, thousands, 0, d);
  }
  VwSortn<SORTN_PUTDATACELL>(&p->frame, static_cast<const CHCELL*>(&cell));
}

// n bytes into the text without the bytes 0 and 0xFF.
int TakeText(RDFCSPROC* p, int n, int len) {
  // Appends at len and returns the new length. Bytes that are dropped or do not fit are still
  // read, so the stream ends up after the run unless the data ends.
  for (int i = 0; i < n; ++i) {
    int c = Byte(p);
    if (c < 0) break;
    if (c != 0 && c != 0xFF && len < static_cast<int>(sizeof p->text) - 1) p->text[len++] = static_cast<char>(c);
  }
  return len;
}

void PutPoolText(RDFCSPROC* p, int32_t pos) {
  SeekTo(p, pos);
  int n = std::min(Byte(p) & 0xFF, kMaxPoolText);
  int len = TakeText(p, n, 0);
  SheetPutText(&p->frame, 0, 0, p->text, static_cast<uint16_t>(len));
}

void PutTitle(RDFCSPROC* p, int32_t pos, uint16_t alignment) {
  SeekTo(p, pos);
  int total = Byte(p), parts = Byte(p);
  int len = 0;
  // A title with an odd part count or too small a total is put as empty text.
  if (parts >= 1 && parts <= 5 && total > parts + 1) {
    for (int i = 0; i < parts; ++i) {
      int l = Byte(p) & 0xFF;
      len = TakeText(p, std::min(l, 20), len);
      // Parts are cut to 20 bytes and the rest skipped, so a part of 25 skips 5; Skip ignores a
      // negative count.
      Skip(p, l - 20);
      if (l > 0 && len < static_cast<int>(sizeof p->text) - 1) p->text[len++] = ' ';
    }
    // Each nonempty part added a space after it, so the last one is dropped: "col" and "7" give
    // "col 7".
    if (len > 0) --len;
  }
  SheetPutText(&p->frame, alignment, 0, p->text, static_cast<uint16_t>(len));
}

int16_t FcsStreamRead(HFILE file, HPROC proc) {
  RDFCSPROC* p = VwProc<RDFCSPROC>(proc);
  if (!p) return 0;
  VWPROCFRAME* f = &p->frame;
  p->rec.handle = static_cast<int16_t>(file);
  int first, last;
  SheetBand(f, &first, &last);
  if (last < first) {
    VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_EOF), int32_t(0));
    return 0;
  }
  // The spot holds no column, so each call starts at the band's first column.
  int column = first;
  for (;;) {
    int32_t row = p->spot.row;
    if (row > p->lastRow) {
      VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_EOF), int32_t(0));
      return 0;
    }
    Located at = Locate(p, row, column);
    switch (at.kind) {
      case Kind::Empty: SheetPutEmpty(f); break;
      case Kind::Number: PutNumber(p, at.pos); break;
      case Kind::Pool: PutPoolText(p, at.pos); break;
      case Kind::Title: PutTitle(p, at.pos, row == 0 ? 2 : 0); break;
    }
    if (column < last) {
      ++column;
    } else {
      column = first;
      // Past the last row the walk ends: a 16-bit row never wraps to a visited one.
      if (p->spot.row == 0xFFFF) {
        VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_EOF), int32_t(0));
        return 0;
      }
      // The row advances before the cell break, so a stop at the row's end resumes on the next
      // row.
      ++p->spot.row;
    }
    if (VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_CELL), int32_t(0)) == 1) return 0;
  }
}

int16_t FcsStreamTell(HFILE, HPROC) { return 0; }

// Only the handle needs renewing: lookups seek to absolute positions worked out from the spot and
// the tables.
int16_t FcsStreamSeek(HFILE file, HPROC proc) {
  RDFCSPROC* p = VwProc<RDFCSPROC>(proc);
  if (!p) return -1;
  p->rec.handle = static_cast<int16_t>(file);
  return 0;
}

}  // namespace

// A namespace-scope const has internal linkage in C++; extern makes the description visible
// outside this unit.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDFCS_SAVESIZE,
    .dynamicSize = offsetof(RDFCSPROC, frame),
    .procSize = sizeof(RDFCSPROC),
    .staticSize = 24,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .userSize = 256,
    .streamOpen = FcsStreamOpen,
    .streamSection = FcsStreamSection,
    .streamRead = FcsStreamRead,
    .streamTell = FcsStreamTell,
    .streamSeek = FcsStreamSeek,
};
