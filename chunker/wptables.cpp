// Word-processing tables, font tables and graphic objects: the per-section records and the
// tokens that refer to them.
#include <algorithm>

#include "wp.h"

namespace chunker {

namespace {

constexpr DWORD kTableDataStep = 1024;
constexpr WORD kTableIndexStep = 20;
constexpr WORD kFontStep = 10;
constexpr LONG kGraphicStep = 10;
// A row format's size is a word; more cells than this do not fit one.
constexpr WORD kMaxCells = (0xFFFF - sizeof(CHROWFORMAT)) / sizeof(CHCELLFORMAT);

// Runs fn on the locked block; false when it cannot be locked.
template <class T, class Fn>
bool WithLocked(HGLOBAL h, Fn fn) {
  if (!h) return false;
  T* p = static_cast<T*>(GlobalLock(h));
  if (!p) return false;
  fn(p);
  GlobalUnlock(h);
  return true;
}

CHROWFORMAT* RowAt(BYTE* data, LONG off) { return reinterpret_cast<CHROWFORMAT*>(data + off); }

// Grows a global block to at least `need` bytes in steps of at least `step`.
bool GrowTo(HGLOBAL& h, DWORD need, DWORD step) {
  DWORD have = h ? GlobalSize(h) : 0;
  if (have >= need) return true;
  DWORD size = std::max(need, have + step);
  HGLOBAL g = h ? GlobalReAlloc(h, size, GMEM_MOVEABLE | GMEM_ZEROINIT)
                : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!g) return false;
  h = g;
  return true;
}

// The font table is made while a section is declared or its chunks first built; a rebuild
// only reads it.
bool MakingFonts(const ChState& st) { return st.Building() || st.declaring; }

// Drops the entries' atoms and empties the table, keeping its handle: a display engine holds
// the handle from the section record and must not be left with a freed block.
void ClearFontTable(CHSECTIONINFO& s) {
  WithLocked<CHFONTENTRY>(s.fontTable, [&](CHFONTENTRY* f) {
    for (WORD i = 0; i < s.fontCount; i++)
      if (f[i].atom) GlobalDeleteAtom(f[i].atom);
    memset(f, 0, GlobalSize(s.fontTable));
  });
  s.fontCount = 0;
}

// A rebuild finds the table its first pass made and leaves it alone; a first pass that reads
// the font table again refills the same block.
bool StartFontTable(ChState& st) {
  CHSECTIONINFO& s = st.Section();
  if (!MakingFonts(st)) return s.fontTable != 0;
  if (s.fontTable) {
    ClearFontTable(s);
    return true;
  }
  s.fontTable = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kFontStep * sizeof(CHFONTENTRY));
  return s.fontTable != 0;
}

// Appends a font entry; the atom is the entry's own reference. False when it cannot be kept.
bool AddFont(CHSECTIONINFO& s, LONG id, WORD family, ATOM atom) {
  if (s.fontCount == 0xFFFF) return false;
  if (!GrowTo(s.fontTable, static_cast<DWORD>(s.fontCount + 1) * sizeof(CHFONTENTRY),
              kFontStep * sizeof(CHFONTENTRY)))
    return false;
  return WithLocked<CHFONTENTRY>(s.fontTable, [&](CHFONTENTRY* f) {
    f[s.fontCount] = CHFONTENTRY{id, family, atom};
    s.fontCount++;
  });
}

void WriteFontId(ChState& st, LONG id) {
  if (WpRoom(st, 6)) WpToken(st, CHT_FONTID, &id, 4);
}

void TableToken(ChState& st, LONG number) { WpToken(st, CHT_TABLEBEGIN, &number, 4); }

}  // namespace

void WpBindTableRoutines(ChState& st) {
  // Begin and end stay bound in and out of tables and ignore what does not apply, so every
  // call of theirs is seen alike by a first build and by a rebuild that skips.
  if (st.Building()) {
    st.Bind<SORTN_BEGINTABLE>(&_SOBEGINTABLE);
    st.Bind<SORTN_ENDTABLE>(&_SOENDTABLE);
  } else {
    st.Bind<SORTN_BEGINTABLE>(&_SOBEGINTABLEAGAIN);
    st.Bind<SORTN_ENDTABLE>(&_SOENDTABLEAGAIN);
  }
  if (st.Building() && st.wp.table.inTable) {
    st.Bind<SORTN_PUTTABLEROWFORMAT>(&_SOPUTTABLEROWFORMAT);
    st.Bind<SORTN_PUTTABLECELLINFO>(&_SOPUTTABLECELLINFO);
  } else {
    st.Unbind(SORTN_PUTTABLEROWFORMAT);
    st.Unbind(SORTN_PUTTABLECELLINFO);
  }
}

// A chunk that starts inside a table takes its row, cell and the row-format mark from its own
// entry. Two rules of the original table set-up are not followed, on purpose: a chunk starting at
// row 0 does not clear its entry's in-table flag (a rebuild of it would then begin outside the
// table, and a chunk continued in cell k > 0 would put its text in cell 0), and the row-format
// mark is kept on the entry that opens the chunk, not moved to the chunk just closed, so each
// entry alone says how to restart there.
void WpTablesOnSetup(ChState& st, CHCHUNKENTRY* e) {
  WpTablePos& t = st.wp.table;
  t = WpTablePos{};
  t.table = e->u.wp.table;
  if (e->flags2 & CHCF_INTABLE) {
    t.inTable = true;
    t.row = e->u.wp.row;
    t.cell = e->u.wp.cell;
    t.rowFormatGiven = (e->flags2 & CHCF_ROWFORMATGIVEN) != 0;
    st.flags |= CHF_INTABLE;
  }
}

void WpSnapshotRow(ChState& st, WpBuild& b) {
  if (b.curRowFormat < 0) return;
  WithLocked<BYTE>(st.Section().hdr.wp.tableData, [&](BYTE* d) {
    CHROWFORMAT* r = RowAt(d, b.curRowFormat);
    b.curRowFlags[0] = r->rowCount;
    b.curRowFlags[1] = r->endFlags;
    b.curRowFlags[2] = r->nextFlags;
  });
}

void WpTablesRestore(ChState& st, const WpBuild& b) {
  st.build = b;
  CHSECTIONINFO& s = st.Section();
  s.hdr.wp.tableCount = b.tableCount;
  s.graphicCount = b.graphicCount;
  if (b.curRowFormat < 0) return;
  WithLocked<BYTE>(s.hdr.wp.tableData, [&](BYTE* d) {
    CHROWFORMAT* r = RowAt(d, b.curRowFormat);
    r->rowCount = b.curRowFlags[0];
    r->endFlags = b.curRowFlags[1];
    r->nextFlags = b.curRowFlags[2];
  });
}

int16_t WpTableCellBreak(ChState& st) {
  if (st.discard || !WpBreakToken(st, CHBREAK_TABLECELL)) return 0;
  WpCounted(st);
  WpResetParaProps(st);
  st.wp.table.cell++;
  return 0;
}

int16_t WpTableRowBreak(ChState& st) {
  if (st.discard || !WpBreakToken(st, CHBREAK_TABLEROW)) return 1;
  WpUncounted(st);
  WpTablePos& t = st.wp.table;
  t.cell = 0;
  t.row++;
  t.rowFormatGiven = false;
  WpResetParaProps(st);
  if (st.Building()) {
    if (st.build.curRowFormat >= 0)
      WithLocked<BYTE>(st.Section().hdr.wp.tableData,
                       [&](BYTE* d) { RowAt(d, st.build.curRowFormat)->rowCount++; });
    WpRecordRestart(st);
    return 0;
  }
  if (WpAtRecordedEnd(st)) {
    WpClose(st);
    return 1;
  }
  return 0;
}

}  // namespace chunker

using namespace chunker;

// ---- Fonts ------------------------------------------------------------------------------------

int16_t _SOSTARTFONTTABLE(int32_t user1, int32_t user2) {
  WP_STATE(0);
  st->Bind<SORTN_PUTFONTTABLEENTRY>(&_SOPUTFONTTABLEENTRY);
  st->Bind<SORTN_ENDFONTTABLE>(&_SOENDFONTTABLE);
  st->Unbind(SORTN_STARTFONTTABLE);
  StartFontTable(*st);
  return 0;
}

int16_t _SOPUTFONTTABLEENTRY(int32_t id, uint16_t family, LPCSTR face, int32_t user1, int32_t user2) {
  WP_STATE(0);
  CHSECTIONINFO& s = st->Section();
  if (!s.fontTable || !face || !MakingFonts(*st)) return 0;
  ATOM atom = GlobalAddAtom(face);
  if (!atom) return 0;
  if (!AddFont(s, id, family, atom)) GlobalDeleteAtom(atom);
  return 0;
}

int16_t _SOENDFONTTABLE(int32_t user1, int32_t user2) {
  WP_STATE(0);
  st->Bind<SORTN_STARTFONTTABLE>(&_SOSTARTFONTTABLE);
  st->Unbind(SORTN_PUTFONTTABLEENTRY);
  st->Unbind(SORTN_ENDFONTTABLE);
  return 0;
}

int16_t _SOPUTCHARFONTBYID(int32_t id, int32_t user1, int32_t user2) {
  WP_STATE(0);
  WriteFontId(*st, id);
  WpUncounted(*st);
  return 0;
}

int16_t _SOPUTCHARFONTBYNAME(uint16_t family, LPCSTR face, int32_t user1, int32_t user2) {
  WP_STATE(0);
  CHSECTIONINFO& s = st->Section();
  bool found = false;
  LONG id = 0;
  if (face && (s.fontTable || StartFontTable(*st))) {
    // Looking a name up adds no atom: only a new entry takes one.
    if (ATOM a = GlobalFindAtom(face)) {
      WithLocked<CHFONTENTRY>(s.fontTable, [&](CHFONTENTRY* f) {
        for (WORD i = 0; i < s.fontCount && !found; i++)
          if (f[i].atom == a) {
            found = true;
            id = f[i].fontId;
          }
      });
    }
    // A rebuild adds nothing: the first pass made every entry the stream names.
    if (!found && MakingFonts(*st)) {
      ATOM atom = GlobalAddAtom(face);
      if (atom) {
        id = CH_FONTBYNAMEBASE + s.fontCount;
        WithLocked<CHFONTENTRY>(s.fontTable, [&](CHFONTENTRY* f) {
          for (WORD i = 0; i < s.fontCount; i++)
            if (f[i].fontId == id) {
              id++;
              i = static_cast<WORD>(-1);  // search again from the first entry
            }
        });
        found = AddFont(s, id, family, atom);
        if (!found) GlobalDeleteAtom(atom);
      }
    }
  }
  if (found) WriteFontId(*st, id);
  WpUncounted(*st);
  return 0;
}

// ---- Tables ------------------------------------------------------------------------------------

int16_t _SOBEGINTABLE(int32_t user1, int32_t user2) {
  WP_STATE(0);
  if (!st->wp.table.inTable && WpRoom(*st, 6)) {
    CHSECTIONINFO& s = st->Section();
    LONG number = st->build.tablesBegun;
    if (!GrowTo(s.hdr.wp.tableData, kTableDataStep, kTableDataStep) ||
        !GrowTo(s.hdr.wp.tableIndex, static_cast<DWORD>(number + 1) * sizeof(CHTABLEINDEX),
                kTableIndexStep * sizeof(CHTABLEINDEX)))
      Bail(UTBAIL_NOMEMORY);
    TableToken(*st, number);
    WithLocked<CHTABLEINDEX>(s.hdr.wp.tableIndex, [&](CHTABLEINDEX* x) {
      x[number] = CHTABLEINDEX{static_cast<LONG>(st->build.tableDataUsed), {0, 0}};
    });
    st->build.tablesBegun++;
    st->build.firstRowPending = true;
    st->wp.table = WpTablePos{true, number, 0, 0, false};
    st->flags |= CHF_INTABLE;
    WpResetParaProps(*st);
    WpBindTableRoutines(*st);
  }
  WpUncounted(*st);
  return 0;
}

int16_t _SOENDTABLE(int32_t user1, int32_t user2) {
  WP_STATE(0);
  if (st->wp.table.inTable && WpRoom(*st, 2)) {
    WpToken(*st, CHT_TABLEEND);
    CHSECTIONINFO& s = st->Section();
    s.hdr.wp.tableCount++;
    if (st->build.curRowFormat >= 0)
      WithLocked<BYTE>(s.hdr.wp.tableData, [&](BYTE* d) { RowAt(d, st->build.curRowFormat)->endFlags |= 1; });
    st->wp.table = WpTablePos{false, st->build.tablesBegun, 0, 0, false};
    st->flags &= ~CHF_INTABLE;
    WpBindTableRoutines(*st);
  }
  WpUncounted(*st);
  return 0;
}

int16_t _SOBEGINTABLEAGAIN(int32_t user1, int32_t user2) {
  WP_STATE(0);
  if (!st->wp.table.inTable && WpRoom(*st, 6)) {
    TableToken(*st, st->wp.table.table);
    st->wp.table = WpTablePos{true, st->wp.table.table, 0, 0, false};
    st->flags |= CHF_INTABLE;
    WpResetParaProps(*st);
  }
  WpUncounted(*st);
  return 0;
}

int16_t _SOENDTABLEAGAIN(int32_t user1, int32_t user2) {
  WP_STATE(0);
  if (st->wp.table.inTable && WpRoom(*st, 2)) {
    WpToken(*st, CHT_TABLEEND);
    st->wp.table = WpTablePos{false, st->wp.table.table + 1, 0, 0, false};
    st->flags &= ~CHF_INTABLE;
  }
  WpUncounted(*st);
  return 0;
}

int16_t _SOPUTTABLEROWFORMAT(int32_t left, uint16_t height, uint16_t rule, uint16_t gap, uint16_t align,
                             uint16_t cells, int32_t user1, int32_t user2) {
  WP_STATE(0);
  if (!st->Building() || !st->wp.table.inTable || st->discard) return 0;
  st->wp.cellIndex = 0;
  if (st->wp.table.rowFormatGiven) return 0;  // only a row's first format counts
  cells = std::min<uint16_t>(cells, kMaxCells);
  WpBuild& b = st->build;
  CHSECTIONINFO& s = st->Section();
  DWORD size = static_cast<DWORD>(CH_ROWFORMATSIZE(cells));
  DWORD off = b.tableDataUsed;
  // No record crosses a 64 KB boundary: the record before it grows up to the boundary.
  if (b.curRowFormat >= 0 && off / 0x10000 != (off + size - 1) / 0x10000) {
    DWORD boundary = (off / 0x10000 + 1) * 0x10000;
    DWORD prevSize = boundary - static_cast<DWORD>(b.curRowFormat);
    if (prevSize <= 0xFFFF) {
      if (!GrowTo(s.hdr.wp.tableData, boundary, kTableDataStep)) Bail(UTBAIL_NOMEMORY);
      WithLocked<BYTE>(s.hdr.wp.tableData,
                       [&](BYTE* d) { RowAt(d, b.curRowFormat)->size = static_cast<WORD>(prevSize); });
      off = boundary;
    }
  }
  if (!GrowTo(s.hdr.wp.tableData, off + size, std::max<DWORD>(kTableDataStep, size))) Bail(UTBAIL_NOMEMORY);
  WithLocked<BYTE>(s.hdr.wp.tableData, [&](BYTE* d) {
    if (b.curRowFormat >= 0) RowAt(d, b.curRowFormat)->nextFlags |= 1;
    memset(d + off, 0, size);
    CHROWFORMAT* r = RowAt(d, off);
    r->left = left;
    r->height = height;
    r->heightRule = rule;
    r->gap = gap;
    r->align = align;
    r->size = static_cast<WORD>(size);
    r->cellCount = cells;
  });
  if (b.firstRowPending) {
    // The table's first row may have moved to a boundary.
    LONG table = st->wp.table.table;
    WithLocked<CHTABLEINDEX>(s.hdr.wp.tableIndex, [&](CHTABLEINDEX* x) { x[table].firstRow = static_cast<LONG>(off); });
    b.firstRowPending = false;
  }
  b.prevRowFormat = b.curRowFormat;
  b.curRowFormat = static_cast<LONG>(off);
  b.tableDataUsed = off + size;
  st->wp.table.rowFormatGiven = true;
  return 0;
}

int16_t _SOPUTTABLECELLINFO(const CHCELLFORMAT* cell, int32_t user1, int32_t user2) {
  WP_STATE(0);
  if (!cell || !st->Building() || st->discard || st->build.curRowFormat < 0) return 0;
  WithLocked<BYTE>(st->Section().hdr.wp.tableData, [&](BYTE* d) {
    CHROWFORMAT* r = RowAt(d, st->build.curRowFormat);
    if (st->wp.cellIndex < r->cellCount) {
      memcpy(d + st->build.curRowFormat + sizeof(CHROWFORMAT) + sizeof(CHCELLFORMAT) * st->wp.cellIndex, cell,
             sizeof(CHCELLFORMAT));
      st->wp.cellIndex++;
    }
  });
  return 0;
}

// ---- Graphic objects ---------------------------------------------------------------------------

int16_t _SOPUTGRAPHICOBJECT(const CHGRAPHICOBJECT* object, int32_t user1, int32_t user2) {
  WP_STATE(0);
  if (object && WpRoom(*st, 6)) {
    CHSECTIONINFO& s = st->Section();
    if (st->Building()) {
      LONG n = s.graphicCount;
      if (!GrowTo(s.graphics, static_cast<DWORD>(n + 1) * sizeof(CHGRAPHICOBJECT),
                  kGraphicStep * sizeof(CHGRAPHICOBJECT)))
        Bail(UTBAIL_NOMEMORY);
      // The record is copied by its own size, never beyond the record.
      size_t size = std::min<size_t>(object->size, sizeof(CHGRAPHICOBJECT));
      WithLocked<CHGRAPHICOBJECT>(s.graphics, [&](CHGRAPHICOBJECT* g) {
        memset(&g[n], 0, sizeof(CHGRAPHICOBJECT));
        memcpy(&g[n], object, size);
      });
      s.graphicCount++;
    }
    WpToken(*st, CHT_GRAPHICOBJECT, &st->wp.graphicNumber, 4);
    st->wp.graphicNumber++;
  }
  WpUncounted(*st);
  return 0;
}
