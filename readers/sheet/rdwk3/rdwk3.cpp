// 1-2-3 Release 3 and Windows Release 4 worksheets: {type, length, body} records, several
// sheets per file, cells addressed by row, sheet and column in sheet order. Cell formats live
// in row-format records apart from the cells; the file position of each row's record is kept
// in blocks of 64 in the chunker's user store, so a rebuilt chunk finds its formats with one
// block fetch and one record parse.
#include "rdwk3.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "sheet.h"

namespace {

// The order matters: open takes the name from entry 1 for FIID_123R4 and from entry 0 for any
// other id.
const VWFORMATENTRY kFormats[] = {
    {FIID_123R3, VWKIND_SHEET, "Lotus 1-2-3 Release 3"},
    {FIID_123R4, VWKIND_SHEET, "Lotus 1-2-3 Windows Release 4"},
};
constexpr int kFormatCount = sizeof kFormats / sizeof kFormats[0];

constexpr int32_t kPasswordRecord = 2;
constexpr int32_t kDefaultWidthRecord = 6;
constexpr int32_t kWidthRecord = 7;
constexpr int32_t kRowFormatRecord = 19;
constexpr int32_t kExtentRecord = 31;
constexpr int32_t kLabel = 22, kNumber = 23, kSmallNumber = 24, kFormula = 25, kString = 26;
// type, length, row word, sheet byte, column byte
constexpr int32_t kCellHeader = 8;
// The user store takes block numbers up to this; rows past it keep the default formats.
constexpr int32_t kMaxBlocks = 0x7FFF;

// Indexed by the character code minus 0x80; 0x5F, an underscore, fills the places without an
// equivalent.
const BYTE kTableA[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xF8, 0xA3, 0xD8, 0xD7, 0x5F,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAE, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0xC1, 0xC2, 0xC0, 0xA9, 0x5F, 0x5F, 0x5F, 0x5F, 0xA2, 0xA5, 0x5F,
    0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0xE3, 0xC3, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0xA4,
    0xF0, 0xD0, 0xCA, 0xCB, 0xC8, 0x5F, 0xCD, 0xCE, 0xCF, 0x5F, 0x5F, 0x5F, 0x5F, 0xA6, 0xCC, 0x5F,
    0xD3, 0xDF, 0xD4, 0xD2, 0xF5, 0xD5, 0xB5, 0xDE, 0xFE, 0xDA, 0xDB, 0xD9, 0xFD, 0xDD, 0xAF, 0xB4,
    0xAD, 0xB1, 0x5F, 0xBE, 0xB6, 0xA7, 0xF7, 0xB8, 0xB0, 0xA8, 0xB7, 0xB9, 0xB3, 0xB2, 0x5F, 0x5F,
};
const BYTE kTableB[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0x5F, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0x5F, 0xC4, 0x5F,
    0x5F, 0x5F, 0x5F, 0xF4, 0xF6, 0x5F, 0xFB, 0xF9, 0x5F, 0xD6, 0xDC, 0x5F, 0xA3, 0x5F, 0x5F, 0x5F,
    0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0xAC, 0xBD, 0x5F, 0x5F, 0xAB, 0xBB,
    0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F,
    0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0xC3, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F,
    0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F,
    0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0xB5, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F,
    0xAD, 0xB1, 0x5F, 0x5F, 0x5F, 0xA7, 0x5F, 0xB8, 0xB0, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F,
};

// Below 0x80 table A has no equivalents but for ':' (a soft hyphen).
BYTE TableA(int c) { return c >= 0x80 ? kTableA[c - 0x80] : c == 0x3A ? 0xAD : 0x5F; }
// Both callers pass codes from 0x80 up; the test keeps a lower one from indexing before the table.
BYTE TableB(int c) { return c >= 0x80 ? kTableB[c - 0x80] : 0x5F; }

using Header = SheetRecordHeader;

// Returns an int so that a negative value can mark the end of the file. Word has no such mark, so
// code that must notice a cut file tests a Byte.
int Byte(RDWK3PROC* p) { return BUFGETBYTE(&p->buf); }
uint16_t Word(RDWK3PROC* p) { return BUFGETWORD(&p->buf); }
int32_t Tell(RDWK3PROC* p) { return BUFTELL(&p->buf); }
void SeekTo(RDWK3PROC* p, int32_t pos) { BUFSEEK(&p->buf, pos, 0); }
// A count of zero or less moves nothing, so a record whose fields took more than its length never
// sends the stream backwards.
void Skip(RDWK3PROC* p, int32_t n) {
  if (n > 0) BUFSEEK(&p->buf, n, 1);
}

Header ReadHeader(RDWK3PROC* p) { return SheetReadHeaderFrom(Tell(p), [p] { return Byte(p); }); }

// Four bytes are the least that hold an address. Types 20 and 21 have no named constant; Put shows
// them as errors.
bool IsCell(const Header& h) { return h.type >= 20 && h.type <= 26 && h.length >= 4; }

struct Address {
  int32_t row, sheet, column;
};
// Takes the four address bytes in file order. At the end of the file sheet and column come back as
// -1, which matches no cell.
Address ReadAddress(RDWK3PROC* p) {
  Address a;
  a.row = Word(p);
  a.sheet = Byte(p);
  a.column = Byte(p);
  return a;
}

// Rows of all sheets numbered one after the other, each sheet taking its row count plus one.
void ComputeBases(RDWK3PROC* p) {
  // With lastRow 9 and no extents, base[1] is 10 and base[2] is 20, as rows 0 to 9 make ten. Once
  // an extent record was seen, a sheet without one counts a single row. The base array needs 257
  // entries.
  p->base[0] = 0;
  for (int s = 0; s < 256; ++s) {
    int32_t rows = p->extentSeen ? p->highRow[s] : p->lastRow;
    p->base[s + 1] = p->base[s] + rows + 1;
  }
}

// Gives the index used by the position store: with ten rows a sheet, row 3 of sheet 2 is 23. The
// clamp keeps a bad sheet number inside base.
int32_t Linear(const RDWK3PROC* p, int32_t sheet, int32_t row) {
  return p->base[std::clamp<int32_t>(sheet, 0, 255)] + row;
}

// ---- Open -----------------------------------------------------------------------------------

int16_t Wk3StreamOpen(HFILE file, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDWK3PROC* p = VwProc<RDWK3PROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  // Clears the fields before the frame and leaves the frame itself untouched.
  std::memset(p, 0, offsetof(RDWK3PROC, frame));
  p->heldBlock = -1;
  p->buf.file = static_cast<int16_t>(file);
  p->buf.windowSize = 512;
  p->buf.split = INT32_MAX;
  std::fill(std::begin(p->defaultWidth), std::end(p->defaultWidth), BYTE(9));
  std::fill(std::begin(p->defaultFormat), std::end(p->defaultFormat), BYTE(0x7F));
  // 0x7F in a row entry means "use the sheet's default" when Put looks it up.
  for (RDWK3ROWFORMAT& r : p->formats) r = {0x7F, 0xC0};
  p->declaredSheet = -1;
  p->widthFirst = p->widthCursor = p->rowFormatFirst = -1;
  p->widthSheet = -1;
  // No record parsed yet. This matches the default entries just filled in, so LoadRowFormats can
  // return at once for a row without a record.
  p->lastParsed = -1;
  // Nothing is stored yet, so each lookup in LoadRowFormats misses until BuildStore has run.
  p->lastStored = -1;

  Header h = ReadHeader(p);
  if (h.type != 0 || h.length != 26) return VWERR_BADFILE;
  uint16_t version = Word(p);
  if (version != 0x1000 && version != 0x1002) return VWERR_BADFILE;
  // The reads and skips from the version to the last skip add up to the 26 bytes checked above;
  // keep that sum when changing one, or the scan below starts off a record boundary.
  Skip(p, 6);
  p->lastRow = Word(p);
  p->lastSheet = Byte(p);
  p->lastColumn = Byte(p);
  Skip(p, 4);
  p->charset = static_cast<BYTE>(Byte(p));
  p->oneDefault = (Byte(p) & 4) ? 1 : 0;
  if (Byte(p) < 0) return VWERR_BADFILE;  // cut inside the beginning record
  Skip(p, 7);

  for (;;) {
    h = ReadHeader(p);
    // Stops at the end of the file, an end record or the first cell. Type 26 is not in the range,
    // since a string result belongs to a formula before it.
    if (h.type == -1 || h.type == 1 || (h.type >= 20 && h.type <= 25)) break;
    // Counts the body bytes a case has read, so the skip after the switch lands on the next record
    // even when the case rejected its contents.
    int32_t used = 0;
    switch (h.type) {
      case kPasswordRecord: return VWERR_PROTECTED;
      case kDefaultWidthRecord:
        if (h.length >= 5) {
          int s = Byte(p);
          Skip(p, 3);
          int w = Byte(p);
          used = 5;
          if (s >= 0 && w >= 0) p->defaultWidth[s] = static_cast<BYTE>(w ? w : 1);
        }
        break;
      case kWidthRecord:
        // 516 is four leading bytes plus 256 pairs of column and width. Just the first record's
        // place is kept; the section routine walks on from there.
        if (h.length >= 6 && h.length <= 516 && p->widthFirst == -1) p->widthFirst = h.start;
        break;
      case kRowFormatRecord:
        if (h.length >= 4 && p->rowFormatFirst == -1) {
          p->rowFormats = 1;
          p->rowFormatFirst = h.start;
        }
        break;
      case kExtentRecord:
        if (h.length >= 8 && h.length <= 132) {
          int s = Byte(p), c = Byte(p), n = Byte(p);
          Byte(p);
          used = 4;
          // The count must agree with the length: three ranges need 16 bytes. Otherwise the record
          // is skipped without touching the extents.
          if (s >= 0 && c >= 0 && n >= 0 && 4 + 4 * n == h.length) {
            p->extentSeen = 1;
            p->highColumn[s] = std::max<uint16_t>(p->highColumn[s], static_cast<uint16_t>(c));
            uint16_t row = 0;
            for (int i = 0; i < n; ++i) {
              // The first word of each range is passed over, and row ends up as the second word of
              // the last range.
              Word(p);
              row = Word(p);
            }
            used += 4 * n;
            p->highRow[s] = std::max(p->highRow[s], row);
          }
        }
        break;
      default: break;
    }
    Skip(p, h.length - used);
  }
  // The record that ended the scan starts the data.
  int32_t dataStart = h.start;
  // No cell was found, so the file becomes one sheet of a single column. This has to come before
  // ComputeBases, which reads lastRow and extentSeen.
  if (h.type == -1 || h.type == 1) {
    p->widthFirst = -1;
    p->lastSheet = 0;
    p->lastColumn = 0;
    p->lastRow = 1;
    p->extentSeen = 0;
  }
  ComputeBases(p);
  p->widthCursor = p->widthFirst;
  p->buf.split = dataStart;
  SeekTo(p, dataStart);
  p->spot.pos = dataStart;
  if (info) {
    info->charset = VWCHARSET_ANSI;
    std::memset(info->name, 0, sizeof info->name);
    std::strcpy(info->name, kFormats[formatId == FIID_123R4 ? 1 : 0].name);
  }
  return VWERR_OK;
}

// ---- The row-position store -----------------------------------------------------------------

void Retrieve(RDWK3PROC* p, int32_t block, int32_t* into) {
  // Filled with -1 first, so slots the store does not fill read as "no record".
  std::fill(into, into + WK3_BLOCKROWS, -1);
  VwSortn<SORTN_USERRETRIEVEDATA>(&p->frame, static_cast<int16_t>(block), static_cast<void*>(into));
}

// Walks the run of row-format records once and writes one file position per linear row, -1 where a
// row has none. Kind 0 is a row's own record, kind 2 borrows another row's, and kind 1 sets a
// sheet's default format.
void BuildStore(RDWK3PROC* p) {
  VWPROCFRAME* f = &p->frame;
  int32_t next = 0, slot = 0, block = 0;
  int32_t prevSheet = 0, prevLinear = 0;
  // Earlier blocks are fetched into this buffer, because p->positions holds the block still being
  // filled.
  int32_t cache[WK3_BLOCKROWS];
  int32_t cached = -1;
  bool full = false;
  std::fill(std::begin(p->positions), std::end(p->positions), -1);
  auto write = [&](int32_t value) {
    // A full block is saved when the next value arrives: the 65th value saves block 0 and goes
    // into slot 0 of block 1. So the last block is still in memory after the loop and is saved
    // there.
    if (slot == WK3_BLOCKROWS) {
      if (block + 1 >= kMaxBlocks) {
        full = true;
        return;
      }
      VwSortn<SORTN_USERSAVEDATA>(f, static_cast<const void*>(p->positions));
      ++block;
      slot = 0;
      std::fill(std::begin(p->positions), std::end(p->positions), -1);
    }
    p->positions[slot++] = value;
    ++next;
  };
  // The stored position of an earlier linear row; a row not stored yet has none.
  auto stored = [&](int32_t m) -> int32_t {
    if (m < 0 || m >= next) return -1;
    int32_t b = m / WK3_BLOCKROWS;
    // The current block has not been saved yet and must be read from memory. Row 130, for example,
    // is slot 2 of block 2.
    if (b == block) return p->positions[m % WK3_BLOCKROWS];
    if (b != cached) {
      Retrieve(p, b, cache);
      cached = b;
    }
    return cache[m % WK3_BLOCKROWS];
  };
  SeekTo(p, p->rowFormatFirst);
  while (!full) {
    Header h = ReadHeader(p);
    if (h.type != kRowFormatRecord) break;
    if (h.length < 4) {
      Skip(p, h.length);
      continue;
    }
    int s = Byte(p), k = Byte(p);
    int32_t r = Word(p);
    int32_t used = 4;
    bool enter = false;
    int32_t value = -1;
    if (k == 0) {
      enter = s >= prevSheet;
      value = h.start;
    } else if (k == 2 && h.length >= 8) {
      // The sheet and row whose formats this row shares. Copying the stored position makes both
      // rows parse the same record; a source row not stored yet gives -1.
      int32_t t = Word(p), u = Word(p);
      used = 8;
      if (t >= 0 && t <= 255) {
        enter = true;
        value = stored(Linear(p, t, u));
      }
    } else if (k == 1 && h.length >= 12) {
      int a = Byte(p), b = Byte(p);
      used = 6;
      // Bit 1 of the second byte moves to bit 7 of the format: 0x21 with 2 gives 0xA1.
      // LoadRowFormats packs its entries the same way and the two must agree.
      if (s >= 0 && a >= 0 && b >= 0)
        p->defaultFormat[s] = static_cast<BYTE>((a & 0x7F) | ((b & 2) << 6));
      // Places a -1 entry at the row before the sheet's highest, and just when it lies past the
      // last entry, so the rows in between are padded as having no record.
      r = (p->extentSeen ? p->highRow[s] : p->lastRow) - 1;
      enter = r >= 0 && Linear(p, s, r) > prevLinear;
    }
    if (enter && s >= 0) {
      // Rows skipped since the last entry are filled with -1 first, which keeps slot numbers equal
      // to linear rows.
      int32_t linear = Linear(p, s, r);
      while (next < linear && !full) write(-1);
      if (!full) {
        write(value);
        p->lastStored = next - 1;
      }
      prevSheet = s;
      prevLinear = linear;
    }
    Skip(p, h.length - used);
  }
  // Saves the last block, often part full; its unused slots hold -1. It also stays in memory as
  // the held block.
  VwSortn<SORTN_USERSAVEDATA>(f, static_cast<const void*>(p->positions));
  p->heldBlock = block;
  p->spot.block = static_cast<uint16_t>(block);
}

// Fills the current row's formats for a linear row index; the stream position is kept.
void LoadRowFormats(RDWK3PROC* p, int32_t linear) {
  if (!p->rowFormats) return;
  int32_t pos = -1;
  // Rows outside the stored range keep position -1 and so get the default entries.
  if (linear >= 0 && linear <= p->lastStored) {
    int32_t block = linear / WK3_BLOCKROWS;
    if (block != p->heldBlock) {
      Retrieve(p, block, p->positions);
      p->heldBlock = block;
      // The spot follows the held block, so a chunk rebuilt from the spot fetches the block its
      // rows were using.
      p->spot.block = static_cast<uint16_t>(block);
    }
    pos = p->positions[linear % WK3_BLOCKROWS];
  }
  // The same position means p->formats is still right. This covers rows that share a record as
  // well as a run of rows without one.
  if (pos == p->lastParsed) return;
  int32_t saved = Tell(p);
  int filled = 0;
  if (pos >= 0) {
    SeekTo(p, pos);
    Header h = ReadHeader(p);
    if (h.type == kRowFormatRecord && h.length >= 4) {
      Byte(p);
      int kind = Byte(p);
      Word(p);
      int32_t rest = h.length - 4;
      if (kind == 0) {
        // Each entry is four bytes, the third unused here. If the fourth has its top bit set, a
        // count byte follows: a count of 3 gives the entry to four columns. Both loops stop at 256
        // columns.
        while (rest >= 4 && filled < 256) {
          int a = Byte(p), b = Byte(p);
          Byte(p);
          int c = Byte(p);
          rest -= 4;
          if (a < 0 || b < 0 || c < 0) break;
          RDWK3ROWFORMAT e{static_cast<BYTE>((a & 0x7F) | ((b & 2) << 6)), static_cast<BYTE>(b & 0xC0)};
          p->formats[filled++] = e;
          if ((c & 0x80) && rest >= 1) {
            int n = Byte(p);
            --rest;
            for (int i = 0; i < n && filled < 256; ++i) p->formats[filled++] = e;
          }
        }
      }
    }
  }
  // The remaining columns are reset, or they would keep the formats of the row parsed before.
  for (int i = filled; i < 256; ++i) p->formats[i] = {0x7F, 0xC0};
  p->lastParsed = pos;
  SeekTo(p, saved);
}

// ---- Section --------------------------------------------------------------------------------

int16_t Wk3StreamSection(HFILE file, HPROC proc) {
  RDWK3PROC* p = VwProc<RDWK3PROC>(proc);
  if (!p) return 0;
  VWPROCFRAME* f = &p->frame;
  p->buf.file = static_cast<int16_t>(file);
  // The width scan and BuildStore both move the stream, so the position is saved here and put back
  // at the end for the read that follows.
  int32_t saved = Tell(p);
  int sheet = p->spot.sheet;
  SheetStartSection(f, SHEET_DATEBASE1900, SODATE_1900LEAP);
  // Remembers the highest sheet whose section has run; NextSheet compares against it.
  p->declaredSheet = std::max<int32_t>(p->declaredSheet, sheet);
  int32_t highest = p->extentSeen ? p->highColumn[sheet & 255] : p->lastColumn;
  highest = std::clamp<int32_t>(highest, 0, SHEET_MAXCOL);

  // Here the scan starts again at the first width record and passes over those of earlier sheets,
  // instead of going on from where the last section stopped.
  if (p->oneDefault) {
    p->widthCursor = p->widthFirst;
    p->widthSheet = -1;
  }
  p->widthPairCount = 0;
  // A record of a later sheet stops the scan untaken, so that sheet's section reads it.
  while (p->widthCursor != -1 && p->widthSheet < sheet) {
    SeekTo(p, p->widthCursor);
    Header h = ReadHeader(p);
    if (h.type != kWidthRecord) {
      p->widthCursor = -1;
      break;
    }
    // The 4 covers the type and length words in front of the body.
    int32_t after = h.start + 4 + h.length;
    if (h.length < 6) {
      p->widthCursor = after;
      continue;
    }
    int s = Byte(p);
    if (s < 0) {
      p->widthCursor = -1;
      break;
    }
    if (s > sheet) break;
    p->widthCursor = after;
    // Reaching this sheet's number ends the loop, so the first usable width record of a sheet is
    // the one taken.
    p->widthSheet = s;
    if (s == sheet) {
      Skip(p, 3);
      int n = std::min((h.length - 4) / 2, 256);
      for (int i = 0; i < n; ++i) {
        int c = Byte(p), w = Byte(p);
        if (c < 0 || w < 0) break;
        p->widthPairs[p->widthPairCount][0] = static_cast<BYTE>(c);
        p->widthPairs[p->widthPairCount][1] = static_cast<BYTE>(w ? w : 1);
        ++p->widthPairCount;
      }
    }
  }

  VwSortn<SORTN_STARTCELLINFO>(f);
  // Merges the pairs with the columns in one pass, which relies on pairs in rising column order.
  // With pairs for columns 2 and 5, column 3 loads the second pair, and it waits until column 5;
  // the others take the default width.
  int next = 0, pairColumn = -1, pairWidth = 0;
  for (int i = 0; i <= highest; ++i) {
    while (next < p->widthPairCount && pairColumn < i) {
      pairColumn = p->widthPairs[next][0];
      pairWidth = p->widthPairs[next][1];
      ++next;
    }
    SheetPutColumn(f, i, pairColumn == i ? pairWidth : p->defaultWidth[sheet & 255], nullptr);
  }
  VwSortn<SORTN_ENDCELLINFO>(f);

  // Built at the first section and then kept, so later sheets do not save the blocks a second
  // time.
  if (p->rowFormats && !p->storeBuilt) {
    BuildStore(p);
    p->storeBuilt = 1;
  }
  SeekTo(p, saved);
  return 0;
}

// ---- Read -----------------------------------------------------------------------------------

int16_t Find(void* ctx, int first, int last, int32_t row, int column, int32_t* foundRow,
             int* foundColumn) {
  // Scans forward for the next cell of the current sheet at or after the given row and column,
  // within first to last. On success it returns 0 with the stream at the start of that record,
  // where Put expects it; -1 means there is none.
  RDWK3PROC* p = static_cast<RDWK3PROC*>(ctx);
  for (;;) {
    Header h = ReadHeader(p);
    if (h.type == -1) return -1;
    if (h.type == 1 && h.length == 0) {
      SeekTo(p, h.start);
      return -1;
    }
    int32_t used = 0;
    if (IsCell(h)) {
      Address a = ReadAddress(p);
      used = 4;
      if (a.sheet > p->spot.sheet) {
        // The cell of a later sheet is put back, so that it is still there once NextSheet has
        // moved on.
        SeekTo(p, h.start);
        return -1;
      }
      if (a.sheet == p->spot.sheet && a.column >= first && a.column <= last &&
          (a.row > row || (a.row == row && a.column >= column))) {
        SeekTo(p, h.start);
        p->spot.cellRow = static_cast<uint16_t>(a.row);
        p->spot.cellColumn = static_cast<uint16_t>(a.column);
        *foundRow = a.row;
        *foundColumn = a.column;
        return 0;
      }
    }
    Skip(p, h.length - used);
  }
}

// Label and string text into p->text; label: a '|' first is skipped and 0x01 0x1E and 0x01
// 0x1F are control pairs.
uint16_t ReadText(RDWK3PROC* p, int32_t available, bool label) {
  uint16_t n = 0;
  auto take = [&]() -> int {
    // Counts the bytes left in the record, so that a control code at its end cannot pull in bytes
    // of the next one.
    if (available <= 0) return -1;
    --available;
    return Byte(p);
  };
  auto put = [&](BYTE c) {
    // Bytes past the buffer's end are read but dropped, and one place stays free for the closing
    // zero.
    if (n < sizeof p->text - 1) p->text[n++] = static_cast<char>(c);
  };
  bool first = true;
  for (;;) {
    int c = take();
    if (c < 0) break;
    if (first && label && c == '|') {
      first = false;
      continue;
    }
    first = false;
    if (c >= 0x20 && c < 0x80) {
      put(static_cast<BYTE>(c));
    } else if (c >= 0x80) {
      // The file's charset picks the table for a plain high byte; with a charset other than 1 or 2
      // the character is dropped.
      if (p->charset == 1) put(TableA(c));
      else if (p->charset == 2) put(TableB(c));
    } else if (c == 0x01) {
      int d = take();
      if (d < 0) break;
      // In a label 0x1E takes one more byte with it and 0x1F stands alone, neither giving text.
      // Any other byte after 0x01 is a character looked up in table A.
      if (label && d == 0x1E) {
        if (take() < 0) break;
      } else if (!(label && d == 0x1F)) {
        put(TableA(d));
      }
    } else if (c == 0x02) {
      int d = take();
      if (d < 0) break;
      if (d >= 0x80) put(TableB(d));
    } else if (c >= 0x10 && c <= 0x17) {
      // These codes carry two further bytes, the remaining control codes one. Taking the wrong
      // number would turn control data into text.
      if (take() < 0 || take() < 0) break;
    } else {
      if (take() < 0) break;
    }
  }
  p->text[n] = 0;
  return n;
}

uint16_t LabelAlignment(int prefix) {
  switch (prefix) {
    case '"': return 1;
    case '^': return 2;
    default: return 0;
  }
}

// A 10-byte real: 0 a number, 1 a string result follows, 2 empty, 3 an error.
int RealKind(const BYTE* v) {
  // Special values have all exponent bits and the sign set, so bytes 8 and 9 are both 0xFF; all
  // else is a plain number. Byte 7 and the rest of the fraction then tell the special kinds apart.
  if ((v[8] | ((v[9] & 0x7F) << 8)) != 0x7FFF || !(v[9] & 0x80)) return 0;
  if (v[7] == 0xE0) return 1;
  bool zero = true;
  for (int i = 0; i < 8; ++i) zero = zero && v[i] == 0;
  return zero ? 2 : 3;
}

// Shows one cell from the record at the stream position. It returns 0 when a cell was put and 1
// when a formula's string result is still to come in a later record.
int16_t Put(void* ctx, int32_t row, int column) {
  RDWK3PROC* p = static_cast<RDWK3PROC*>(ctx);
  VWPROCFRAME* f = &p->frame;
  int32_t linear = Linear(p, p->spot.sheet, row);
  if (linear != p->spot.linear) p->spot.linear = linear;
  Header h = ReadHeader(p);
  if (!IsCell(h)) {
    if (h.type != -1) SeekTo(p, h.start);
    SheetPutEmpty(f);
    return 0;
  }
  Address a = ReadAddress(p);
  // The record belongs to another place, so this one is shown empty and the record is put back to
  // be read at its own turn.
  if (a.row != row || a.sheet != p->spot.sheet || a.column != column) {
    SeekTo(p, h.start);
    SheetPutEmpty(f);
    return 0;
  }
  int32_t rest = h.length - 4;
  CHCELL cell = SheetCell(CHST_EMPTY);
  cell.alignment = 1;
  switch (h.type) {
    case 20:
    case 21: cell.storage = CHST_ERROR; break;
    case kLabel:
    case kString: {
      uint16_t align = 0;
      int32_t available = rest;
      // A label starts with an alignment prefix, which is not part of its text. A string result
      // has none and keeps alignment 0.
      if (h.type == kLabel && available > 0) {
        align = LabelAlignment(Byte(p));
        --available;
      }
      uint16_t n = ReadText(p, available, h.type == kLabel);
      // Goes to the record's end by its length, wherever ReadText stopped.
      SeekTo(p, h.start + 4 + h.length);
      SheetPutText(f, align, 0, p->text, n);
      return 0;
    }
    case kNumber:
    case kFormula:
      if (rest >= 10) {
        BYTE v[10];
        for (BYTE& b : v) b = static_cast<BYTE>(Byte(p));
        switch (RealKind(v)) {
          case 0:
            cell.storage = CHST_REAL10;
            std::memcpy(cell.value, v, 10);
            break;
          case 1:
            if (h.type == kFormula) {
              SeekTo(p, h.start + 4 + h.length);
              return 1;
            }
            cell.storage = CHST_ERROR;
            break;
          case 2: break;
          default: cell.storage = CHST_ERROR; break;
        }
      }
      break;
    case kSmallNumber:
      if (rest >= 2) {
        int16_t w = static_cast<int16_t>(Word(p));
        cell.storage = CHST_INT16;
        // With bit 0 clear the rest is a whole number: 10 means 5. With it set, bits 1 to 3 choose
        // a scale and the upper 12 bits are the value: 0x35 gives 3 with number flags 0x40.
        if (!(w & 1)) {
          SheetSetInt(&cell, w / 2);
        } else {
          SheetSetInt(&cell, w >> 4);
          cell.numberFlags = static_cast<BYTE>((2 + ((w >> 1) & 7)) << 4);
        }
      }
      break;
    default: break;
  }
  SeekTo(p, h.start + 4 + h.length);
  // Reached by empty reals and by number records too short for their value.
  if (cell.storage == CHST_EMPTY) {
    SheetPutEmpty(f);
    return 0;
  }
  if (cell.storage != CHST_ERROR) {
    LoadRowFormats(p, linear);
    BYTE format = p->formats[column & 255].format;
    // 0xFF is the same "use the default" mark with the extra top bit set. When the file has one
    // default for all sheets, it is taken from sheet 0.
    if (format == 0x7F || format == 0xFF) format = p->defaultFormat[p->oneDefault ? 0 : p->spot.sheet & 255];
    SheetMapLotusFormatMerged(&cell, format);
  }
  VwSortn<SORTN_PUTDATACELL>(f, static_cast<const CHCELL*>(&cell));
  return 0;
}

void NextSheet(void* ctx) {
  RDWK3PROC* p = static_cast<RDWK3PROC*>(ctx);
  ++p->spot.sheet;
  p->spot.row = 0;
  p->spot.linear = Linear(p, p->spot.sheet, 0);
  // For a sheet whose section has not run yet, Find moves the stream to its first cell and records
  // that cell in the spot. The two locals just satisfy the call.
  if (p->spot.sheet > p->declaredSheet) {
    int32_t r;
    int c;
    Find(p, 0, SHEET_MAXCOL, 0, 0, &r, &c);
  }
}

int16_t Wk3StreamRead(HFILE file, HPROC proc) {
  RDWK3PROC* p = VwProc<RDWK3PROC>(proc);
  if (!p) return 0;
  p->buf.file = static_cast<int16_t>(file);
  if (p->rowFormats && p->storeBuilt) {
    // Nothing in memory but the spot is trusted: its block is fetched again.
    Retrieve(p, p->spot.block, p->positions);
    p->heldBlock = p->spot.block;
  }
  SheetWalker w{p, Find, Put, NextSheet};
  // The last argument says whether another sheet follows the current one.
  return SheetWalk(&p->frame, w, &p->spot.row, p->spot.sheet < p->lastSheet);
}

int16_t Wk3StreamTell(HFILE file, HPROC proc) {
  RDWK3PROC* p = VwProc<RDWK3PROC>(proc);
  if (!p) return 0;
  p->buf.file = static_cast<int16_t>(file);
  // Stores the position that Wk3StreamSeek goes back to, so the spot matches the stream when a
  // chunk is resumed.
  p->spot.pos = Tell(p);
  return 0;
}

int16_t Wk3StreamSeek(HFILE file, HPROC proc) {
  RDWK3PROC* p = VwProc<RDWK3PROC>(proc);
  if (!p) return -1;
  p->buf.file = static_cast<int16_t>(file);
  return BUFSEEK(&p->buf, p->spot.pos, 0);
}

}  // namespace

// dynamicSize ends where the frame begins, the same stretch that open clears, so fields added
// before the frame are covered by both. userSize 256 is one block of 64 four-byte positions and
// must change with the block size.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDWK3_SAVESIZE,
    .dynamicSize = offsetof(RDWK3PROC, frame),
    .procSize = sizeof(RDWK3PROC),
    .staticSize = 384,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = kFormatCount,
    .userSize = 256,
    .streamOpen = Wk3StreamOpen,
    .streamSection = Wk3StreamSection,
    .streamRead = Wk3StreamRead,
    .streamTell = Wk3StreamTell,
    .streamSeek = Wk3StreamSeek,
};
