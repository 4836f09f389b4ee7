// Quattro Pro for Windows notebooks: {type, length, body} records, each sheet between a
// begin-sheet and an end-sheet record with its cells stored column by column. A section builds
// a table of each column's first cell; a read walks the band row by row, finding each
// position's cell from a per-column cursor. Formats come from style records at fixed
// distances from the first one and from the user formats read at open.
#include "rdqpw.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "sheet.h"

namespace {

const VWFORMATENTRY kFormats[] = {
    {FIID_QUATTROPROWIN, VWKIND_SHEET, "Quattro Pro for Windows"},
};

constexpr int32_t kPassword = 0x4B;
constexpr int32_t kDimension = 0x96;
constexpr int32_t kBeginSheet = 0xCA, kEndSheet = 0xCB, kSheetName = 0xCC;
constexpr int32_t kStyle = 0xCE, kFont = 0xCF, kDefaultWidth = 0xD4, kColumnWidth = 0xD8;
constexpr int32_t kUserFormat = 0xE6, kStringResult = 0x33, kFixed75 = 0x341;
// These five must stay consecutive, because IsCell tests them as a range.
constexpr int32_t kBlank = 12, kInteger = 13, kNumber = 14, kLabel = 15, kFormula = 16;
// Serial 0 is 30 December 1899, with no leap day in 1900.
constexpr int32_t kDateBase = 2415019L;
// Column byte, a byte, row word, style word and the label's prefix.
constexpr int32_t kLabelHead = 7;

using Header = SheetRecordHeader;

VXBUFFER* Vx(RDQPWPROC* p) { return &p->frame.stream; }
int Byte(RDQPWPROC* p) { return VxGetByte(Vx(p)); }
uint16_t Word(RDQPWPROC* p) { return READWORDLE(Vx(p)); }
int32_t Tell(RDQPWPROC* p) { return VXTELL(Vx(p)); }
void SeekTo(RDQPWPROC* p, int32_t pos) { VXSEEK(Vx(p), pos, 0); }
// A zero or negative count leaves the stream alone, so callers can pass length minus bytes used
// without moving backwards on a short record.
void Skip(RDQPWPROC* p, int32_t n) {
  if (n > 0) VXSEEK(Vx(p), n, 1);
}

// Reads from the current position and leaves the stream at the body. The result keeps the record's
// own position in start, and type -1 means that no header could be read.
Header ReadHeader(RDQPWPROC* p) { return SheetReadHeaderFrom(Tell(p), [p] { return Byte(p); }); }

bool IsCell(int32_t type) { return type >= kBlank && type <= kFormula; }

// Records that hold notebook data outside the sheets: the end of the sheets.
bool IsNotebookData(int32_t type) {
  return type == 0x191 || (type >= 0x193 && type <= 0x197) || type == 0x199 || type == 0x19C ||
         type == 0x19E;
}

// ---- Open -----------------------------------------------------------------------------------

int16_t QpwStreamOpen(HFILE file, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDQPWPROC* p = VwProc<RDQPWPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  // Clears all the fields ahead of the frame, which gives empty font and format tables and no
  // first style. A loadedStart of -1 matches no stream position, so no column table counts as
  // loaded.
  std::memset(p, 0, offsetof(RDQPWPROC, frame));
  p->loadedStart = -1;
  Vx(p)->handle = static_cast<int16_t>(file);
  SeekTo(p, 0);
  Header h = ReadHeader(p);
  if (h.type == -1 || h.length < 2 || Word(p) != 0x1001) return VWERR_BADFILE;
  Skip(p, h.length - 2);
  // Gathers styles, fonts and user formats until the first sheet begins; definitions after that
  // point are not collected. Reaching notebook data or the end of the file first means there is
  // nothing to show.
  for (;;) {
    h = ReadHeader(p);
    if (h.type == -1 || IsNotebookData(h.type)) return VWERR_NODATA;
    int32_t used = 0;
    switch (h.type) {
      case kPassword: return VWERR_PROTECTED;
      case kBeginSheet:
        // Goes back to the start of the record, since QpwStreamSection reads it again for the
        // sheet number.
        SeekTo(p, h.start);
        if (info) {
          info->kind = VWKIND_SHEET;
          info->charset = VWCHARSET_ANSI;
          std::memset(info->name, 0, sizeof info->name);
          std::strcpy(info->name, kFormats[0].name);
        }
        return VWERR_OK;
      case kStyle:
        // One position is enough, as ReadStyle computes the others from it. Zero can mean none
        // because the file's opening record comes before any style.
        if (!p->firstStyle) p->firstStyle = h.start;
        break;
      case kFont:
        if (h.length >= 3) {
          Word(p);
          int b = Byte(p);
          used = 3;
          // Bits 1, 2 and 4 keep their places and 0x20 moves down to 8, so 0x21 is stored as 9.
          // Fonts past the table's limit are dropped.
          if (b >= 0 && p->fontCount < QPW_MAXFONTS)
            p->fonts[p->fontCount++] =
                static_cast<BYTE>((b & 1) | (b & 2) | (b & 4) | ((b & 0x20) ? 8 : 0));
        }
        break;
      case kUserFormat:
        if (h.length >= 2 && p->userFormatCount < QPW_MAXUSERFORMATS) {
          QPWUSERFORMAT* e = &p->userFormats[p->userFormatCount++];
          e->id = Word(p);
          used = 2;
          char text[256];
          int n = 0;
          while (used < h.length) {
            int c = Byte(p);
            ++used;
            if (c <= 0) break;
            // Characters past 255 are still read and counted, which keeps used in step with the
            // stream, but they are not stored.
            if (n < 255) text[n++] = static_cast<char>(c);
          }
          text[n] = 0;
          SHEETUSERFORMAT u;
          SheetParseUserFormat(text, &u);
          e->display = u.display, e->order = u.order, e->flags = u.flags, e->dateTime = u.dateTime;
        }
        break;
      case kFixed75:
        // This record is passed over by a fixed 75 bytes whatever its length says, so the common
        // skip below must not run as well.
        Skip(p, 75);
        continue;
      default: break;
    }
    // Each case counts the bytes it has read in used, so this reaches the next record however much
    // of the body was taken.
    Skip(p, h.length - used);
  }
}

// ---- Section --------------------------------------------------------------------------------

// The column table: each column's first cell record from the data start to the end-sheet
// record, whose position becomes the data end. The stream goes back to the data start.
void BuildColumnTable(RDQPWPROC* p) {
  // The caller must have cleared firstCell for the sheet's columns: only zero entries are filled,
  // so an old position would survive.
  SeekTo(p, p->spot.dataStart);
  int32_t end;
  for (;;) {
    Header h = ReadHeader(p);
    end = h.start;
    if (h.type == -1 || h.type == kEndSheet) break;
    int32_t used = 0;
    if (IsCell(h.type) && h.length >= 1) {
      int c = Byte(p);
      used = 1;
      // A column beyond the sheet's last one ends the scan before it can index outside the cleared
      // entries. The data end is then this record's start, and FinishSheet walks on from there.
      if (c < 0 || c > p->spot.highColumn) break;
      if (!p->firstCell[c]) p->firstCell[c] = h.start;
    }
    Skip(p, h.length - used);
  }
  p->spot.dataEnd = end;
  // Marks which sheet the table belongs to; QpwStreamSeek compares this before trusting the table.
  p->loadedStart = p->spot.dataStart;
  SeekTo(p, p->spot.dataStart);
}

// Starts at the begin-sheet record, where open or FinishSheet left the stream, and reads the
// sheet's header through its dimension record. Then it sends the name and columns, builds the
// column table and leaves the stream at the first record after the header.
int16_t QpwStreamSection(HFILE file, HPROC proc) {
  RDQPWPROC* p = VwProc<RDQPWPROC>(proc);
  if (!p) return 0;
  VWPROCFRAME* f = &p->frame;
  Vx(p)->handle = static_cast<int16_t>(file);
  VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_SHEET));
  uint16_t defaultWidth = 9;
  char name[40] = {};
  // The first pass notes only the first width record; the column loop below follows the run from
  // there.
  int32_t widthPos = -1, widthColumn = -1;
  int32_t highColumn = 0, rowsEnd = 0;
  for (bool dimension = false; !dimension;) {
    Header h = ReadHeader(p);
    // A sheet without its dimension record ends its header at its cells' end.
    if (h.type == -1 || h.type == kEndSheet) {
      // Leaves the end-sheet record unread, so BuildColumnTable meets it at once and takes its
      // position as the data end.
      if (h.type != -1) SeekTo(p, h.start);
      break;
    }
    int32_t used = 0;
    switch (h.type) {
      case kBeginSheet:
        if (h.length >= 1) {
          int s = Byte(p);
          used = 1;
          p->spot.sheet = static_cast<uint8_t>(s < 0 ? 0 : s);
          // The name made from the sheet number stands unless a later name record holds at least
          // one character.
          std::strcpy(name, "Sheet ");
          SheetColumnLetters(p->spot.sheet, name + 6);
        }
        break;
      case kSheetName: {
        int n = 0;
        char own[20];
        while (used < h.length && n < 19) {
          int c = Byte(p);
          ++used;
          if (c <= 0) break;
          own[n++] = static_cast<char>(c);
        }
        own[n] = 0;
        if (n) std::strcpy(name, own);
        break;
      }
      case kDefaultWidth:
        if (h.length >= 2) {
          // Rounds to the nearest multiple of 144: 1296 gives 9 and 1368 gives 10.
          defaultWidth = static_cast<uint16_t>((Word(p) + 72) / 144);
          used = 2;
        }
        break;
      case kColumnWidth:
        if (widthPos == -1 && h.length >= 2) {
          widthPos = h.start;
          widthColumn = Word(p);
          used = 2;
        }
        break;
      case kDimension:
        // The record may hold several six-byte groups, and the largest column and row of them
        // count. rowsEnd is one past the last row, so a row word of 41 gives 42.
        for (; used + 6 <= h.length; used += 6) {
          int32_t c = Word(p);
          Word(p);
          int32_t r = Word(p);
          highColumn = std::max(highColumn, c);
          rowsEnd = std::max(rowsEnd, r + 1);
        }
        dimension = true;
        break;
      default: break;
    }
    Skip(p, h.length - used);
  }
  // Both values are cut to fit: the column to the sheet limit, and the row end to 16 bits, as a
  // row word of 0xFFFF would give 65536.
  p->spot.highColumn = static_cast<uint16_t>(std::min<int32_t>(highColumn, SHEET_MAXCOL));
  p->spot.rowsEnd = static_cast<uint16_t>(std::min<int32_t>(rowsEnd, 0xFFFF));
  p->spot.row = p->spot.column = 0;
  VwSortn<SORTN_PUTSECTIONNAME>(f, static_cast<LPCSTR>(name));
  VwSortn<SORTN_STARTCELLINFO>(f);
  // Must be taken before the column loop, which moves the stream back to the width records.
  p->spot.dataStart = Tell(p);
  for (int i = 0; i <= p->spot.highColumn; ++i) {
    uint16_t width = defaultWidth;
    // Width records are used as one adjacent run in ascending column order. The first record of
    // another type ends the run, and the columns after it get the default width.
    if (widthPos != -1 && widthColumn == i) {
      SeekTo(p, widthPos);
      Header h = ReadHeader(p);
      Word(p);
      uint16_t w = Word(p);
      // The top two bits are not part of the width; the rest is rounded like the default width.
      width = static_cast<uint16_t>(((w & 0x3FFF) + 72) / 144);
      Skip(p, h.length - 4);
      Header next = ReadHeader(p);
      if (next.type == kColumnWidth && next.length >= 2) {
        widthPos = next.start;
        widthColumn = Word(p);
      } else {
        widthPos = -1;
      }
    }
    SheetPutColumn(f, i, width, nullptr);
    p->firstCell[i] = p->cursorPos[i] = 0;
    p->cursorRow[i] = 0;
  }
  VwSortn<SORTN_ENDCELLINFO>(f);
  BuildColumnTable(p);
  VwSortn<SORTN_SETDATEBASE>(f, kDateBase, uint16_t(0));
  return 0;
}

// Returns to the position in the spot. The column table and cursors are rebuilt first when they
// belong to another sheet; otherwise they are kept, even if the cursors stand past the wanted row,
// because FindCell can start over.
int16_t QpwStreamSeek(HFILE file, HPROC proc) {
  RDQPWPROC* p = VwProc<RDQPWPROC>(proc);
  if (!p) return -1;
  Vx(p)->handle = static_cast<int16_t>(file);
  // Keyed by where the sheet starts: two sheets of a damaged file may carry one number.
  if (p->spot.dataStart != p->loadedStart) {
    // BuildColumnTable writes the data end, so the value that came with the spot is put back
    // afterwards.
    int32_t keep = p->spot.dataEnd;
    for (int i = 0; i <= p->spot.highColumn && i < 256; ++i) {
      p->firstCell[i] = p->cursorPos[i] = 0;
      p->cursorRow[i] = 0;
    }
    BuildColumnTable(p);
    p->spot.dataEnd = keep;
  }
  return VXSEEK(Vx(p), p->spot.pos, 0);
}

// ---- Cells ----------------------------------------------------------------------------------

struct Style {
  // While this is false, ApplyStyle leaves the caller's alignment, attributes and format as they
  // were.
  bool found = false;
  int format = 0, alignment = 0, font = 0;
};

// Style numbers count from 1, and the records lie 12 bytes apart, four of header and eight of
// body: style 3 starts 24 bytes after the first. Anything but a style record there counts as not
// found. The stream is put back, so this can be called in the middle of a cell.
Style ReadStyle(RDQPWPROC* p, int k) {
  Style s;
  if (k <= 0 || !p->firstStyle) return s;
  int32_t back = Tell(p);
  SeekTo(p, p->firstStyle + (k - 1) * 12);
  Header h = ReadHeader(p);
  if (h.type == kStyle && h.length >= 5) {
    s.found = true;
    s.format = Byte(p);
    s.alignment = Byte(p);
    Byte(p);
    Byte(p);
    s.font = Byte(p);
  }
  SeekTo(p, back);
  return s;
}

void ApplyFormat(RDQPWPROC* p, int format, CHCELL* cell) {
  // Bits 4 to 6 choose the class and the low four bits give the decimals, so 0x32 is currency with
  // two decimals. In class 7 they are a user format's id, and an unknown id changes nothing.
  int cls = (format >> 4) & 7, n = format & 15;
  switch (cls) {
    case 1: SheetSetFlags(cell, CHDT_FIXED, 0, 0, uint16_t(n)); break;
    case 2: SheetSetFlags(cell, CHDT_EXPONENTIAL, 0, 0, uint16_t(n)); break;
    case 3: SheetSetFlags(cell, CHDT_CURRENCY, 8, 0, uint16_t(n)); break;
    case 4: SheetSetFlags(cell, CHDT_PERCENT, 0, 0, uint16_t(n)); break;
    case 5: SheetSetFlags(cell, CHDT_FIXED, 8, 0, uint16_t(n)); break;
    case 7:
      for (int i = 0; i < p->userFormatCount; ++i) {
        const QPWUSERFORMAT& e = p->userFormats[i];
        if (e.id == n) {
          SheetSetFlags(cell, e.display, e.flags, e.dateTime, e.order);
          break;
        }
      }
      break;
    default: {
      // Dates 5 to 9 and times 10 to 13 stand for the 1-2-3 special codes.
      static const int kCodes[9] = {2, 3, 4, 9, 10, 7, 8, 11, 12};
      if (n >= 5 && n <= 13) {
        // For example n = 5 becomes 0x72, n = 8 becomes 0x79 and n = 13 becomes 0x7C. Other values
        // of n leave the cell's format as it was.
        BYTE lotus = static_cast<BYTE>(0x70 | kCodes[n - 5]);
        // Alignment and storage are restored after the map, so that only its format settings
        // remain in the cell.
        uint16_t keep = cell->alignment;
        uint16_t storage = cell->storage;
        cell->storage = CHST_DOUBLE;  // the map clears no value here
        SheetMapLotusFormat(cell, lotus, 0);
        cell->storage = storage;
        cell->alignment = keep;
      }
      break;
    }
  }
}

// Alignment and attributes of a style; format too for data cells.
void ApplyStyle(RDQPWPROC* p, int k, CHCELL* cell, uint16_t* alignment, uint16_t* attributes) {
  // Labels pass a null cell, as they have no number format.
  Style s = ReadStyle(p, k);
  if (!s.found) return;
  if (cell) ApplyFormat(p, s.format, cell);
  // The file's codes are 1 left, 2 centre and 3 right, while the output uses 0, 2 and 1. Code 0
  // keeps what the caller set, such as a label's prefix alignment.
  switch (s.alignment & 3) {
    case 1: *alignment = 0; break;
    case 2: *alignment = 2; break;
    case 3: *alignment = 1; break;
    default: break;
  }
  // Font numbers count from 1; one outside the table keeps the caller's attributes.
  if (s.font >= 1 && s.font <= p->fontCount) *attributes = p->fonts[s.font - 1];
}

// A double quote means right and a caret centre; any other prefix, or none, gives left.
uint16_t PrefixAlignment(int prefix) {
  if (prefix == '"') return 1;
  if (prefix == '^') return 2;
  return 0;
}

// Text after a prefix, up to a NUL, a 0xFF byte or n bytes.
std::string ReadText(RDQPWPROC* p, int32_t n) {
  std::string t;
  for (int32_t i = 0; i < n; ++i) {
    int c = Byte(p);
    if (c <= 0 || c == 0xFF) break;
    t.push_back(static_cast<char>(c));
  }
  return t;
}

void PutText(VWPROCFRAME* f, uint16_t alignment, uint16_t attributes, const std::string& t) {
  // The length is capped before the cast, since a longer text would wrap to a small 16-bit count.
  SheetPutText(f, alignment, attributes, t.data(), static_cast<uint16_t>(std::min<size_t>(t.size(), 0xFFFF)));
}

// Positions the stream at the body (after the row word) of column c's cell at row r; false
// when the column has none there.
bool FindCell(RDQPWPROC* p, int c, uint16_t r, Header* found) {
  // After a find at row 4 the cursor stands behind that cell with cursorRow 5. A request for row 7
  // goes on from there, while one for row 2 starts again at the column's first cell.
  int32_t from = (p->cursorPos[c] && p->cursorRow[c] <= r) ? p->cursorPos[c] : p->firstCell[c];
  if (!from) return false;
  SeekTo(p, from);
  for (;;) {
    Header h = ReadHeader(p);
    if (h.type == -1 || h.type == kEndSheet) return false;
    // Other records, such as a formula's string result, may lie between two cells of a column.
    if (!IsCell(h.type)) {
      Skip(p, h.length);
      continue;
    }
    if (h.length < 4) return false;
    int col = Byte(p);
    Byte(p);
    int32_t row = Word(p);
    // A column's cells lie together in ascending row order, so another column or a later row
    // proves the cell absent. The cursor stays where it was, and the next row's search can still
    // meet the record just read.
    if (col != c || row > r) return false;
    if (row == r) {
      p->cursorPos[c] = h.start + 4 + h.length;
      p->cursorRow[c] = static_cast<uint16_t>(r + 1);
      *found = h;
      return true;
    }
    Skip(p, h.length - 4);
  }
}

void PutCell(RDQPWPROC* p, int c, uint16_t r) {
  VWPROCFRAME* f = &p->frame;
  Header h;
  if (!FindCell(p, c, r, &h) || h.length < 6) {
    SheetPutEmpty(f);
    return;
  }
  // The style number is held in bits 3 to 14: a word of 0x0018 names style 3. Zero means no style.
  int style = (Word(p) >> 3) & 0xFFF;
  // Six bytes are used by now: the column, a byte, the row word and the style word.
  int32_t rest = h.length - 6;
  // Storage stays empty for a blank cell or a record too short for its value, and the test after
  // the switch then puts an empty cell.
  CHCELL cell = SheetCell(CHST_EMPTY);
  cell.alignment = 1;
  uint16_t alignment = 1, attributes = 0;
  switch (h.type) {
    case kInteger:
      if (rest >= 2) {
        cell.storage = CHST_INT16;
        SheetSetInt(&cell, static_cast<int16_t>(Word(p)));
      }
      break;
    case kNumber:
      if (rest >= 8) {
        BYTE v[8];
        for (BYTE& b : v) b = static_cast<BYTE>(Byte(p));
        cell.storage = CHST_DOUBLE;
        SheetSetDouble(&cell, v);
      }
      break;
    case kLabel: {
      int prefix = rest >= 1 ? Byte(p) : 0;
      alignment = PrefixAlignment(prefix);
      // A record too short for its prefix holds no text.
      std::string t = h.length > kLabelHead ? ReadText(p, h.length - kLabelHead) : std::string();
      // Runs after the prefix is read, so an alignment set in the style replaces the prefix's.
      if (style) ApplyStyle(p, style, nullptr, &alignment, &attributes);
      PutText(f, alignment, attributes, t);
      return;
    }
    case kFormula:
      if (rest >= 8) {
        BYTE v[8];
        for (BYTE& b : v) b = static_cast<BYTE>(Byte(p));
        // All exponent bits set marks an infinity or NaN, so the result is not an ordinary number.
        // It is then either text in the record that follows or an integer in the first two bytes.
        if (v[6] >= 0xF0 && (v[7] & 0x7F) == 0x7F) {
          // Jumps by the record's length, because the formula's body can go on after its result.
          SeekTo(p, h.start + 4 + h.length);
          Header s = ReadHeader(p);
          if (s.type == kStringResult) {
            // Passes the same six leading bytes as in a cell, to reach the prefix.
            Skip(p, 6);
            int prefix = s.length >= kLabelHead ? Byte(p) : 0;
            std::string t = s.length > kLabelHead ? ReadText(p, s.length - kLabelHead) : std::string();
            PutText(f, PrefixAlignment(prefix), 0, t);
            return;
          }
          cell.storage = CHST_INT16;
          SheetSetInt(&cell, static_cast<int16_t>(v[0] | (v[1] << 8)));
        } else {
          cell.storage = CHST_DOUBLE;
          SheetSetDouble(&cell, v);
        }
      }
      break;
    default: break;
  }
  if (cell.storage == CHST_EMPTY) {
    SheetPutEmpty(f);
    return;
  }
  if (style) ApplyStyle(p, style, &cell, &alignment, &attributes);
  // Set after ApplyStyle, which changes these two locals and not the cell's own fields.
  cell.alignment = alignment;
  cell.attributes = attributes;
  VwSortn<SORTN_PUTDATACELL>(f, static_cast<const CHCELL*>(&cell));
}

// Reads on from the sheet's data end: another sheet gives the section break, the notebook's
// other data or the end of the file the end break.
void FinishSheet(RDQPWPROC* p) {
  VWPROCFRAME* f = &p->frame;
  SeekTo(p, p->spot.dataEnd);
  for (;;) {
    Header h = ReadHeader(p);
    if (h.type == kBeginSheet) {
      // The next section call has to read this record itself.
      SeekTo(p, h.start);
      VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_SECTION), int32_t(0));
      return;
    }
    if (h.type == -1 || IsNotebookData(h.type)) {
      VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_EOF), int32_t(0));
      return;
    }
    Skip(p, h.length);
  }
}

// Sends cells from the spot's row and column until the caller ends the chunk or the rows run out.
// The spot always names the next cell to send, which lets a later call go on from it.
int16_t QpwStreamRead(HFILE file, HPROC proc) {
  RDQPWPROC* p = VwProc<RDQPWPROC>(proc);
  if (!p) return 0;
  VWPROCFRAME* f = &p->frame;
  Vx(p)->handle = static_cast<int16_t>(file);
  RDQPWSPOT& s = p->spot;
  // The previous chunk may have ended right after the last cell, which leaves only the closing
  // break to send.
  if (s.row >= s.rowsEnd) {
    FinishSheet(p);
    return 0;
  }
  int first, last;
  SheetBand(f, &first, &last);
  last = std::min<int>(last, s.highColumn);
  if (last < first) {
    VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_EOF), int32_t(0));
    return 0;
  }
  // Brings the column into the band: a new section starts at 0 and moves up to first, and a column
  // past the band moves to the start of the next row.
  if (s.column < first) s.column = static_cast<uint16_t>(first);
  if (s.column > last) {
    s.column = static_cast<uint16_t>(first);
    ++s.row;
  }
  while (s.row < s.rowsEnd) {
    // PutCell jumps about in the sheet's data, so the position is restored after each cell and
    // stays the same for the whole walk.
    int32_t back = Tell(p);
    PutCell(p, s.column, s.row);
    SeekTo(p, back);
    // The spot moves on before the break is sent; otherwise a chunk ending there would repeat this
    // cell.
    if (s.column < last) {
      ++s.column;
    } else {
      s.column = static_cast<uint16_t>(first);
      ++s.row;
    }
    if (VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_CELL), int32_t(0)) == 1) return 0;
  }
  FinishSheet(p);
  return 0;
}

}  // namespace

// A const object at namespace scope is private to its source file by default; extern makes it
// visible to other code. The dynamic size covers the same fields that open clears, all those ahead
// of the frame.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDQPW_SAVESIZE,
    .dynamicSize = offsetof(RDQPWPROC, frame),
    .procSize = sizeof(RDQPWPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .streamOpen = QpwStreamOpen,
    .streamSection = QpwStreamSection,
    .streamRead = QpwStreamRead,
    .streamSeek = QpwStreamSeek,
};
