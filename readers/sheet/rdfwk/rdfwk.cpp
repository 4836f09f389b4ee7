// Framework III documents: a heap of blocks {length in 16-byte units, id, byte, kind, body},
// some of them frames. Text frames become word-processing sections, sheet frames sheets and
// database frames database sections; container frames list child frames by id, and each
// child gets a section of its own. Everything is found by id, walking forward through the
// blocks; a restart rebuilds the frame directory from the frame's enclosing ids alone, so the
// spot is all a rebuild needs.
#include "rdfwk.h"

#include <algorithm>
#include <cstring>

#include <chunker.h>

#include "sheet.h"

namespace {

const VWFORMATENTRY kFormats[] = {
    {FIID_FRAMEWORK3, VWKIND_DATABASE, "Framework III "},
};

constexpr int kText = 0, kListedText = 4, kContainer = 10, kContainer2 = 12, kSheet = 14;
constexpr int kColumns = 20, kList = 21, kTextCell = 7, kNumberCell = 8;
constexpr int kTwipsPerColumn = 144;
constexpr int kRightColumn = 65;
constexpr BYTE kCellBold = 1, kCellItalic = 2, kCellUnderline = 4;

VXBUFFER* Vx(RDFWKPROC* p) { return &p->frame.stream; }
VWPROCFRAME* F(RDFWKPROC* p) { return &p->frame; }
int Byte(RDFWKPROC* p) { return VxGetByte(Vx(p)); }
int32_t Tell(RDFWKPROC* p) { return VXTELL(Vx(p)); }
void SeekTo(RDFWKPROC* p, int32_t pos) { VXSEEK(Vx(p), pos, 0); }

// A little-endian word at pos, -1 past the end.
int32_t WordAt(RDFWKPROC* p, int32_t pos) {
  if (pos < 0) return -1;
  SeekTo(p, pos);
  int a = Byte(p), b = Byte(p);
  return a < 0 || b < 0 ? -1 : a | b << 8;
}
int ByteAt(RDFWKPROC* p, int32_t pos) {
  if (pos < 0) return -1;
  SeekTo(p, pos);
  return Byte(p);
}
uint16_t WordOr0(RDFWKPROC* p, int32_t pos) {
  int32_t w = WordAt(p, pos);
  return static_cast<uint16_t>(w < 0 ? 0 : w);
}

struct Head {
  bool ok = false;
  uint16_t id = 0;
  uint8_t kind = 0;
  int32_t next = 0;
};

// A block's head. A length of 0 would never move on: such a block ends the blocks, as the
// end of the file does.
Head ReadHead(RDFWKPROC* p, int32_t pos) {
  Head h;
  if (pos < 0) return h;
  SeekTo(p, pos);
  int b[6];
  for (int& v : b) {
    v = Byte(p);
    if (v < 0) return h;
  }
  int64_t n = b[0] | b[1] << 8;
  int64_t next = pos + n * 16;
  if (n == 0 || next > INT32_MAX) return h;
  h.ok = true;
  h.id = static_cast<uint16_t>(b[2] | b[3] << 8);
  h.kind = static_cast<uint8_t>(b[5]);
  h.next = static_cast<int32_t>(next);
  return h;
}

// The first block at or after from with this id, -1 when the blocks end first.
int32_t Lookup(RDFWKPROC* p, uint16_t id, int32_t from) {
  for (int32_t pos = from;;) {
    Head h = ReadHead(p, pos);
    if (!h.ok) return -1;
    if (h.id == id) return pos;
    pos = h.next;
  }
}

int32_t FirstBlock(RDFWKPROC* p) { return WordOr0(p, 0) * 16; }

// The block of a frame's enclosing frame, found from the first block: the same answer on the
// first reading and on a restart.
int32_t Parent(RDFWKPROC* p, int32_t pos) {
  int32_t id = WordAt(p, pos + 10);
  return id < 0 ? -1 : Lookup(p, static_cast<uint16_t>(id), FirstBlock(p));
}

FWKLEVEL& Leaf(RDFWKPROC* p) { return p->sect.dir[p->spot.depth]; }

// A block's list of words at offset: the count word at 6, as far as the block holds the list.
uint16_t ListCount(RDFWKPROC* p, int32_t pos, int32_t next, int offset) {
  int32_t room = (next - pos - offset) / 2;
  return static_cast<uint16_t>(std::clamp<int32_t>(room, 0, WordOr0(p, pos + 6)));
}

uint16_t FrameCount(RDFWKPROC* p, int kind, int32_t pos, int32_t next) {
  if (kind == kSheet) return ListCount(p, pos, next, 98);
  if (kind == kContainer || kind == kContainer2) return ListCount(p, pos, next, 89);
  return WordOr0(p, pos + 6);
}

// ---- Kind-21 lists ---------------------------------------------------------------------------

void ReadList(RDFWKPROC* p, int32_t pos) {
  p->listCount = 0;
  int32_t c = WordAt(p, pos + 6), o = WordAt(p, pos + 8);
  if (c < 0 || o < 0) return;
  SeekTo(p, pos + o);
  for (int32_t i = 0; i < c && p->listCount < FWK_LISTMAX; ++i) {
    uint16_t id = READWORDLE(Vx(p));
    if (id > 255 && id != 0xFFFF) p->list[p->listCount++] = id;
  }
}

void RestoreList(RDFWKPROC* p) {
  if (p->spot.listPos > 0) ReadList(p, p->spot.listPos);
  else p->listCount = 0;
}

// Takes a listed id out of the list: false when it is not there.
bool TakeListed(RDFWKPROC* p, uint16_t id) {
  for (int j = 0; j < p->listCount; ++j) {
    if (p->list[j] == id && !(p->spot.listTaken & (1 << j))) {
      p->spot.listTaken = static_cast<uint8_t>(p->spot.listTaken | 1 << j);
      return true;
    }
  }
  return false;
}
bool Listed(RDFWKPROC* p, uint16_t id) {
  for (int j = 0; j < p->listCount; ++j)
    if (p->list[j] == id && !(p->spot.listTaken & (1 << j))) return true;
  return false;
}

// ---- Word-processing frames --------------------------------------------------------------------

int8_t Clamp8(int v) { return static_cast<int8_t>(std::clamp(v, -128, 127)); }

void SetAlignFirst(RDFWKPROC* p, int b) {
  static const int8_t kAlign[4] = {SOALIGN_RIGHT, SOALIGN_LEFT, SOALIGN_JUSTIFY, SOALIGN_CENTER};
  p->spot.align = kAlign[b & 3];
  int first = (b >> 2) & 0x3F;
  if (first & 0x20) first -= 64;
  p->spot.first = static_cast<int8_t>(first < -30 || first > 30 ? 0 : first);
}

// The tab setting: 255 none, bit 6 an explicit list of the frame, else an interval.
void SetTabs(RDFWKPROC* p, int t) {
  FWKSECTIONDATA& s = p->sect;
  p->spot.tabByte = static_cast<uint8_t>(t);
  s.explicitTabs = 0;
  s.tabs[0] = 0;
  if (t == 255) {
    s.tabInterval = 255;
    return;
  }
  if (!(t & 0x40)) {
    s.tabInterval = static_cast<uint8_t>(t & 0x7F);
    return;
  }
  s.tabInterval = 0;
  s.explicitTabs = 1;
  int32_t back = Tell(p);
  // Definitions from offset 89 up to the text: two bytes, an id byte, columns up to a 0.
  for (int32_t pos = Leaf(p).pos + 89; pos < s.textStart;) {
    SeekTo(p, pos);
    int a = Byte(p), b = Byte(p), id = Byte(p);
    if (a < 0 || b < 0 || id < 0) break;
    int n = 0;
    for (int c; (c = Byte(p)) > 0;) {
      if (id == t && n < FWK_MAXTABS) s.tabs[n++] = static_cast<uint16_t>(c);
    }
    if (id == t) {
      s.tabs[n] = 0;
      break;
    }
    int32_t after = Tell(p);
    if (after <= pos + 3) break;
    pos = after;
  }
  SeekTo(p, back);
}

void TextBounds(RDFWKPROC* p, int32_t pos) {
  int32_t a = WordOr0(p, pos + 6), b = WordOr0(p, pos + 8);
  p->sect.textStart = pos + b;
  p->sect.textEnd = pos + b + a;
}

void FrameStart(RDFWKPROC* p, int32_t pos, bool formats) {
  TextBounds(p, pos);
  if (formats) {
    SeekTo(p, pos + 83);
    int flag = Byte(p), left = Byte(p), r = Byte(p), af = Byte(p), tab = Byte(p);
    if (tab >= 0) {
      p->spot.left = static_cast<int8_t>((flag & 0x80) || (left & 0x80) ? 0 : left);
      p->spot.right = (flag & 0x40) ? 0 : Clamp8(kRightColumn - r);
      SetAlignFirst(p, af);
      SetTabs(p, tab);
    }
  } else {
    SetTabs(p, p->spot.tabByte);
  }
  SeekTo(p, p->sect.textStart);
}

void PutTabs(RDFWKPROC* p) {
  FWKSECTIONDATA& s = p->sect;
  VwSortn<SORTN_STARTTABSTOPS>(F(p));
  auto put = [p](int32_t column) {
    CHTABSTOP t{1, 0, 0, column * kTwipsPerColumn};
    VwSortn<SORTN_PUTTABSTOP>(F(p), static_cast<const CHTABSTOP*>(&t));
  };
  if (s.explicitTabs) {
    for (int i = 0; i < FWK_MAXTABS && s.tabs[i]; ++i) put(s.tabs[i]);
  } else if (s.tabInterval != 0 && s.tabInterval != 255) {
    // Interval stops end at the paragraph's right edge, both sides in columns.
    int edge = kRightColumn - p->spot.right;
    for (int k = 1; k <= 29 && k * s.tabInterval <= edge; ++k) put(k * s.tabInterval);
  }
  VwSortn<SORTN_ENDTABSTOPS>(F(p));
}

void PutIndents(RDFWKPROC* p) {
  VwSortn<SORTN_PUTPARAINDENTS>(F(p), int32_t(p->spot.left * kTwipsPerColumn),
                                int32_t(p->spot.right * kTwipsPerColumn),
                                int32_t(p->spot.first * kTwipsPerColumn));
}

void SwitchAttr(RDFWKPROC* p, uint8_t bit, uint16_t attr, bool on) {
  if (bool(p->spot.flags & bit) == on) return;
  p->spot.flags = static_cast<uint8_t>(on ? p->spot.flags | bit : p->spot.flags & ~bit);
  VwSortn<SORTN_PUTCHARATTR>(F(p), attr, uint16_t(on));
}

// The frame is read: the walk goes on after its block.
void Finish(RDFWKPROC* p) {
  p->spot.flags |= FWK_FINISHED;
  SeekTo(p, Leaf(p).next);
}

// 0 finished, 1 a break answer made it return.
int16_t TextRead(RDFWKPROC* p) {
  RDFWKSPOT& s = p->spot;
  VWPROCFRAME* f = F(p);
  VwSortn<SORTN_PUTMARGINS>(f, int32_t(0), int32_t(kRightColumn * kTwipsPerColumn));
  PutIndents(p);
  VwSortn<SORTN_PUTPARAALIGN>(f, uint16_t(s.align));
  PutTabs(p);
  bool open = false;
  // The next byte of the text, -1 at its end (or the file's).
  auto next = [p]() { return Tell(p) >= p->sect.textEnd ? -1 : Byte(p); };
  // The text ends: the paragraph in progress and the frame with it.
  auto end = [&]() -> int16_t {
    Finish(p);
    if (!open) return 0;
    return VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_PARA), int32_t(0)) ? 1 : 0;
  };
  // A paragraph break; a frame that ends with it is marked finished before the break is sent.
  auto para = [&](bool* stop) -> int16_t {
    bool atEnd = Tell(p) >= p->sect.textEnd;
    if (atEnd) Finish(p);
    open = false;
    *stop = atEnd;
    return VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_PARA), int32_t(0)) ? 1 : 0;
  };
  for (;;) {
    int c = next();
    if (c < 0) return end();
    if (c >= 32 && c <= 253) {
      VwSortn<SORTN_PUTCHAR>(f, uint16_t(c));
      open = true;
    } else if (c == 9) {
      if (p->sect.tabInterval != 255 && s.align == SOALIGN_LEFT)
        VwSortn<SORTN_PUTSPECIALCHARX>(f, uint16_t(SOSPECIAL_TAB), uint16_t(1));
      open = true;
    } else if (c == 13) {
      VwSortn<SORTN_PUTCHAR>(f, uint16_t(' '));
      open = true;
    } else if (c == 254) {
      VwSortn<SORTN_PUTCHARX>(f, uint16_t(' '), uint16_t(1));
      open = true;
    } else if (c == 0) {
      int code = next();
      if (code < 0) return end();
      switch (code & 0x3F) {
        case 1: {
          int l = next(), r = next(), af = next(), t = next();
          if (l < 0 || r < 0 || af < 0 || t < 0 || next() < 0) return end();
          RDFWKSPOT was = s;
          s.left = static_cast<int8_t>((code & 0x80) || (l & 0x80) ? 0 : l);
          s.right = (code & 0x40) ? 0 : Clamp8(kRightColumn - r);
          SetAlignFirst(p, af);
          SetTabs(p, t);
          bool stop;
          if (para(&stop)) return 1;
          if (stop) return 0;
          if (s.left != was.left || s.right != was.right || s.first != was.first) PutIndents(p);
          if (s.align != was.align) VwSortn<SORTN_PUTPARAALIGN>(f, uint16_t(s.align));
          if (s.tabByte != was.tabByte || p->sect.explicitTabs) PutTabs(p);
          break;
        }
        case 3: {
          int digit = next();
          if (digit < 0) return end();
          next();
          next();
          VwSortn<SORTN_PUTSPECIALCHARX>(f, uint16_t(SOSPECIAL_HARDPAGE), uint16_t(1));
          bool bold = !(s.flags & FWK_BOLD);
          if (bold) VwSortn<SORTN_PUTCHARATTR>(f, uint16_t(SOATTR_BOLD), uint16_t(1));
          char line[24];
          std::memset(line, '-', sizeof line);
          line[10] = ' ';
          line[11] = static_cast<char>('0' + digit);
          line[12] = ' ';
          for (int i = 0; i < 23; ++i) VwSortn<SORTN_PUTCHARX>(f, uint16_t(BYTE(line[i])), uint16_t(2));
          if (bold) VwSortn<SORTN_PUTCHARATTR>(f, uint16_t(SOATTR_BOLD), uint16_t(0));
          bool stop;
          if (para(&stop)) return 1;
          if (stop) return 0;
          break;
        }
        case 5: {
          int a = next();
          if (a < 0 || next() < 0) return end();
          if (code & 0x80) a = 0;
          SwitchAttr(p, FWK_BOLD, SOATTR_BOLD, a & 1);
          SwitchAttr(p, FWK_ITALIC, SOATTR_ITALIC, a & 2);
          SwitchAttr(p, FWK_UNDERLINE, SOATTR_UNDERLINE, a & 4);
          break;
        }
        case 7:
          VwSortn<SORTN_PUTSPECIALCHARX>(f, uint16_t(SOSPECIAL_OPTHYPHEN), uint16_t(2));
          open = true;
          if (next() < 0) return end();
          break;
        case 10: {
          for (int i = 0; i < 3; ++i)
            if (next() < 0) return end();
          for (int b; (b = next()) != 0;) {
            if (b < 0) return end();
            bool bold = !(s.flags & FWK_BOLD);
            if (bold) VwSortn<SORTN_PUTCHARATTR>(f, uint16_t(SOATTR_BOLD), uint16_t(1));
            VwSortn<SORTN_PUTCHAR>(f, uint16_t(b));
            if (bold) VwSortn<SORTN_PUTCHARATTR>(f, uint16_t(SOATTR_BOLD), uint16_t(0));
            open = true;
          }
          break;
        }
        case 0: break;
        default:
          for (int b; (b = next()) != 0;)
            if (b < 0) return end();
          break;
      }
    }
  }
}

// ---- Sheet and database frames ---------------------------------------------------------------

uint16_t RowCount(RDFWKPROC* p) { return Leaf(p).count; }
uint16_t ListId(RDFWKPROC* p, int index) { return WordOr0(p, Leaf(p).pos + 98 + 2 * index); }
bool IsDatabase(const RDFWKPROC* p) { return p->spot.flags & FWK_DATABASE; }

// The column block: its column count and up to 500 widths.
void LoadColumns(RDFWKPROC* p) {
  FWKSECTIONDATA& s = p->sect;
  s.columns = 0;
  s.widthCount = 0;
  int32_t id = WordAt(p, Leaf(p).pos + 96);
  int32_t at = id < 0 ? -1 : Lookup(p, static_cast<uint16_t>(id), Leaf(p).next);
  if (at < 0 || ReadHead(p, at).kind != kColumns) return;
  s.columns = WordOr0(p, at + 6);
  int32_t end = ReadHead(p, at).next;
  SeekTo(p, at + 12);
  for (int i = 0; i < s.columns && i < FWK_MAXWIDTHS && at + 12 + 2 * i + 2 <= end; ++i) {
    int lo = Byte(p), hi = Byte(p);
    if (lo < 0 || hi < 0) break;
    s.widths[s.widthCount++] = static_cast<uint8_t>(lo);
  }
}

uint16_t Width(const RDFWKPROC* p, int column) {
  const FWKSECTIONDATA& s = p->sect;
  if (s.widthCount == 0) return 9;
  return s.widths[std::min<int>(column, s.widthCount - 1)];
}

int SheetColumns(const RDFWKPROC* p) {
  return std::min<int>(FWK_MAXCOLUMNS, p->sect.columns + p->spot.extraColumns);
}

int32_t NameRow(RDFWKPROC* p) { return RowCount(p) ? Lookup(p, ListId(p, 0), Leaf(p).pos) : -1; }
uint16_t CellCount(RDFWKPROC* p, int32_t row) {
  if (row < 0) return 0;
  Head h = ReadHead(p, row);
  return h.ok ? ListCount(p, row, h.next, 12) : 0;
}

int DbColumns(RDFWKPROC* p) {
  return std::min<int>(FWK_MAXCOLUMNS, std::max<int>(CellCount(p, NameRow(p)), p->sect.columns));
}

void SheetStart(RDFWKPROC* p) {
  RDFWKSPOT& s = p->spot;
  int flag = ByteAt(p, Leaf(p).pos + 83);
  s.flags = static_cast<uint8_t>(s.flags & ~FWK_DATABASE);
  if (flag >= 0 && (flag & 8)) s.flags |= FWK_DATABASE;
  s.index = 0;
  s.column = 0;
  s.extraColumns = 0;
  s.rowPos = -1;
  s.rowId = 0;
  s.recordPos = -1;
  s.listPos = 0;
  s.listTaken = 0;
  p->listCount = 0;
  LoadColumns(p);
}

// A cell's text into the buffer, its codes dropped, cut at the buffer's size.
uint16_t CellText(RDFWKPROC* p, int32_t cell, int kind, uint16_t* alignment, uint16_t* attributes) {
  uint16_t length = WordOr0(p, cell + 6), offset = WordOr0(p, cell + 8);
  int bits = ByteAt(p, cell + 17);
  bits = bits < 0 ? 0 : bits >> 6;
  *alignment = bits == 2 ? 2 : bits == 3 ? 1 : 0;
  if (kind == kNumberCell && bits == 0) *alignment = 1;
  *attributes = 0;
  SeekTo(p, cell + offset);
  uint16_t n = 0;
  int32_t left = length;
  auto take = [&]() { return left-- > 0 ? Byte(p) : -1; };
  for (int c; (c = take()) >= 0;) {
    if (c != 0) {
      if (n < FWK_TEXTMAX) p->text[n++] = static_cast<char>(c);
      continue;
    }
    int t = take();
    if (t < 0) break;
    if ((t & 0x7F) != 5) continue;
    int a = take();
    take();
    if (a < 0 || (t & 0x80)) a = 0;
    *attributes = static_cast<uint16_t>(((a & 1) ? kCellBold : 0) | ((a & 2) ? kCellItalic : 0) |
                                        ((a & 4) ? kCellUnderline : 0));
    if (kind == kNumberCell && *alignment == 1) *alignment = 0;
  }
  p->text[n] = 0;
  return n;
}

// The cell of a row (or record) block at column; sent only when send is set.
void Cell(RDFWKPROC* p, int32_t row, int column, bool send) {
  if (!send) return;
  VWPROCFRAME* f = F(p);
  bool db = IsDatabase(p);
  bool empty = row < 0 || column >= CellCount(p, row);
  int32_t at = -1;
  if (!empty) {
    uint16_t id = WordOr0(p, row + 12 + 2 * column);
    empty = id & 1;
    if (!empty) at = Lookup(p, id, row);
  }
  if (empty) {
    if (db) VwSortn<SORTN_PUTVARFIELD>(f, static_cast<const void*>(nullptr), uint16_t(0), uint16_t(0));
    else SheetPutEmpty(f);
    return;
  }
  int kind = at >= 0 ? ReadHead(p, at).kind : -1;
  if (kind == kTextCell || kind == kNumberCell) {
    uint16_t alignment, attributes;
    uint16_t n = CellText(p, at, kind, &alignment, &attributes);
    if (db) VwSortn<SORTN_PUTVARFIELD>(f, static_cast<const void*>(p->text), n, uint16_t(0));
    else SheetPutText(f, alignment, attributes, p->text, n);
  } else if (db) {
    VwSortn<SORTN_PUTFIELD>(f, static_cast<const void*>(nullptr));
  } else {
    SheetPutText(f, 0, 0, "", 0);
  }
}

// The row at the spot's index, looked up from the given block.
void PrepareRow(RDFWKPROC* p, int32_t from) {
  RDFWKSPOT& s = p->spot;
  if (s.index >= RowCount(p)) {
    s.rowPos = -1;
    return;
  }
  s.rowId = ListId(p, s.index);
  s.rowPos = Lookup(p, s.rowId, from);
}

void ColumnName(int column, char* out) {
  char letters[8];
  int k = 0;
  for (int n = column + 1; n > 0 && k < 6; n = (n - 1) / 26) letters[k++] = static_cast<char>('A' + (n - 1) % 26);
  for (int i = 0; i < k; ++i) out[i] = letters[k - 1 - i];
  out[k] = 0;
}

void FieldInfo(RDFWKPROC* p) {
  RDFWKSPOT& s = p->spot;
  int32_t names = NameRow(p);
  int fields = CellCount(p, names);
  int count = DbColumns(p);
  for (int c = 0; c < count; ++c) {
    CHFIELDINFO info{};
    info.size = sizeof info;
    info.width = Width(p, c);
    info.fieldType = 12;
    if (c < fields) {
      uint16_t id = WordOr0(p, names + 12 + 2 * c);
      int32_t at = (id & 1) ? -1 : Lookup(p, id, names);
      int kind = at >= 0 ? ReadHead(p, at).kind : -1;
      if (kind == kTextCell || kind == kNumberCell) {
        uint16_t alignment, attributes;
        CellText(p, at, kind, &alignment, &attributes);
        std::memcpy(info.name, p->text, std::min<size_t>(std::strlen(p->text), sizeof info.name - 1));
        info.reserved3 = alignment;
      }
    }
    VwSortn<SORTN_PUTFIELDINFO>(F(p), static_cast<const CHFIELDINFO*>(&info));
  }
  s.index = 1;
  uint16_t first = RowCount(p) >= 2 ? ListId(p, 1) : 0;
  s.recordPos = first ? Lookup(p, first, Leaf(p).pos) : -1;
}

// 0 finished, 1 a break answer made it return, 4 the sheet was widened.
int16_t SheetRead(RDFWKPROC* p) {
  RDFWKSPOT& s = p->spot;
  VWPROCFRAME* f = F(p);
  WORD band[2] = {0, FWK_MAXCOLUMNS};
  VwSortn<SORTN_GETINFO>(f, int16_t(1), static_cast<void*>(band));
  for (;;) {
    if (s.index >= RowCount(p)) {
      Finish(p);
      return 0;
    }
    int columns = SheetColumns(p);
    if (s.column == 0) {
      int cells = std::min<int>(CellCount(p, s.rowPos), FWK_MAXCOLUMNS);
      if (cells > columns) {
        s.extraColumns = static_cast<uint16_t>(cells - p->sect.columns);
        s.flags |= FWK_WIDENED;
        VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_SECTION), int32_t(0));
        return 4;
      }
    }
    bool in = s.column >= band[0] && s.column <= band[1];
    Cell(p, s.rowPos, s.column, in);
    ++s.column;
    if (s.column < columns && s.column <= band[1]) {
      if (in && VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_CELL), int32_t(0))) return 1;
      continue;
    }
    s.column = 0;
    ++s.index;
    PrepareRow(p, s.rowPos >= 0 ? s.rowPos : Leaf(p).pos);
    if (in && VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_CELL), int32_t(0))) return 1;
  }
}

// One record: every field, then its record break. The answer of the break.
int16_t Record(RDFWKPROC* p, int32_t at, bool advance) {
  RDFWKSPOT& s = p->spot;
  int columns = DbColumns(p);
  for (int c = 0; c < columns; ++c) Cell(p, at, c, true);
  if (advance) {
    ++s.index;
    if (s.index < RowCount(p)) {
      uint16_t id = ListId(p, s.index);
      s.recordPos = id ? Lookup(p, id, at >= 0 ? at : Leaf(p).pos) : -1;
    }
  }
  s.column = 0;
  return VwSortn<SORTN_PUTBREAK>(F(p), int16_t(SOBREAK_RECORD), at);
}

int16_t DbRead(RDFWKPROC* p) {
  RDFWKSPOT& s = p->spot;
  while (s.index < RowCount(p)) {
    if (Record(p, s.recordPos, true)) {
      if (s.index >= RowCount(p)) Finish(p);
      return 1;
    }
  }
  Finish(p);
  return 0;
}

// ---- Frames and containers -----------------------------------------------------------------------

// Makes the block at pos the frame of directory level `level`: a text or sheet frame, or a
// container whose first child (and so on down) is one. False when it is none of these; then
// nothing of the reading state has changed.
bool Enter(RDFWKPROC* p, int32_t pos, int level) {
  if (level >= FWK_LEVELS) return false;
  Head h = ReadHead(p, pos);
  if (!h.ok) return false;
  if (level > 0 && Parent(p, pos) != p->sect.dir[level - 1].pos) return false;
  int k = h.kind;
  if (k != kText && k != kListedText && k != kContainer && k != kContainer2 && k != kSheet) return false;
  if (k == kListedText && !Listed(p, h.id)) return false;
  FWKLEVEL saved = p->sect.dir[level];
  p->sect.dir[level] = FWKLEVEL{h.kind, pos, h.next, FrameCount(p, h.kind, pos, h.next), 0};
  if (k == kContainer || k == kContainer2) {
    int32_t child = -1;
    if (p->sect.dir[level].count > 0) {
      int32_t id = WordAt(p, pos + 89);
      if (id >= 0) child = Lookup(p, static_cast<uint16_t>(id), h.next);
    }
    if (child < 0 || !Enter(p, child, level + 1)) {
      p->sect.dir[level] = saved;
      return false;
    }
    return true;
  }
  RDFWKSPOT& s = p->spot;
  s.depth = static_cast<uint8_t>(level);
  p->sect.level = static_cast<uint8_t>(level);
  s.blockPos = pos;
  s.blockId = h.id;
  s.kind = h.kind;
  s.flags = static_cast<uint8_t>(s.flags & ~(FWK_FINISHED | FWK_WIDENED));
  s.column = 0;
  if (k == kSheet) {
    SheetStart(p);
  } else {
    if (k == kListedText) TakeListed(p, h.id);
    FrameStart(p, pos, k == kText);
  }
  return true;
}

// The next frame from the stream position on, passing kind-21 lists on the way.
bool NextFrame(RDFWKPROC* p) {
  for (int32_t pos = Tell(p);;) {
    Head h = ReadHead(p, pos);
    if (!h.ok) return false;
    if (h.kind == kList) {
      p->spot.listPos = pos;
      p->spot.listTaken = 0;
      ReadList(p, pos);
    } else if (Enter(p, pos, 0)) {
      return true;
    }
    pos = h.next;
  }
}

// After a finished frame: the next child of the enclosing containers, innermost first, else
// the next frame after them.
bool Advance(RDFWKPROC* p) {
  RDFWKSPOT& s = p->spot;
  int32_t cur = Tell(p);
  uint16_t childId = s.blockId;
  while (s.depth > 0) {
    int level = s.depth - 1;
    FWKLEVEL c = p->sect.dir[level];
    int i = 0;
    while (i < c.count && WordOr0(p, c.pos + 89 + 2 * i) != childId) ++i;
    for (++i; i < c.count; ++i) {
      int32_t at = Lookup(p, WordOr0(p, c.pos + 89 + 2 * i), cur);
      if (at < 0) continue;
      if (Enter(p, at, level + 1)) return true;
      cur = at;
    }
    childId = WordOr0(p, c.pos + 2);
    s.depth = static_cast<uint8_t>(level);
    p->sect.level = s.depth;
  }
  SeekTo(p, cur);
  return NextFrame(p);
}

// ---- Entry points ----------------------------------------------------------------------------

void PutName(RDFWKPROC* p) {
  int32_t back = Tell(p);
  uint16_t id = WordOr0(p, p->spot.blockPos + 30);
  int32_t at = id ? Lookup(p, id, Leaf(p).next) : -1;
  if (at >= 0) {
    uint16_t length = WordOr0(p, at + 6), offset = WordOr0(p, at + 8);
    SeekTo(p, at + offset);
    int n = 0;
    for (int c; n < std::min<int>(length, FWK_TEXTMAX) && (c = Byte(p)) > 0;) p->text[n++] = static_cast<char>(c);
    p->text[n] = 0;
    VwSortn<SORTN_PUTSECTIONNAME>(F(p), static_cast<LPCSTR>(p->text));
  }
  SeekTo(p, back);
}

int16_t FwkStreamOpen(HFILE file, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDFWKPROC* p = VwProc<RDFWKPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  std::memset(p, 0, offsetof(RDFWKPROC, frame));
  Vx(p)->handle = static_cast<int16_t>(file);
  if (info) {
    info->kind = VWKIND_DATABASE;
    info->charset = VWCHARSET_PC;
    std::memset(info->name, 0, sizeof info->name);
    std::strcpy(info->name, kFormats[0].name);
  }
  RDFWKSPOT& s = p->spot;
  s.kind = FWK_NOFRAME;
  s.recordPos = -1;
  s.rowPos = -1;
  s.align = SOALIGN_LEFT;
  SeekTo(p, FirstBlock(p));
  if (!NextFrame(p)) return VWERR_NODATA;
  return VWERR_OK;
}

void Rebuild(RDFWKPROC* p);

int16_t FwkStreamSection(HFILE file, HPROC proc) {
  RDFWKPROC* p = VwProc<RDFWKPROC>(proc);
  if (!p) return 0;
  Vx(p)->handle = static_cast<int16_t>(file);
  RDFWKSPOT& s = p->spot;
  VWPROCFRAME* f = F(p);
  Rebuild(p);
  if (s.kind == kText || s.kind == kListedText) {
    VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_WP));
    if (s.kind == kText) PutName(p);
    return 0;
  }
  if (s.kind != kSheet) return 0;
  int32_t back = Tell(p);
  if (IsDatabase(p)) {
    VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_DATABASE));
    VwSortn<SORTN_STARTFIELDINFO>(f);
    FieldInfo(p);
    VwSortn<SORTN_ENDFIELDINFO>(f);
    SeekTo(p, back);
    PutName(p);
    return 0;
  }
  VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_SHEET));
  VwSortn<SORTN_STARTCELLINFO>(f);
  for (int c = 0, n = SheetColumns(p); c < n; ++c) {
    char heading[8];
    ColumnName(c, heading);
    SheetPutColumn(f, c, Width(p, c), heading);
  }
  VwSortn<SORTN_ENDCELLINFO>(f);
  PrepareRow(p, Leaf(p).pos);
  SeekTo(p, back);
  if (!(s.flags & FWK_WIDENED)) PutName(p);
  s.flags = static_cast<uint8_t>(s.flags & ~FWK_WIDENED);
  return 0;
}

int16_t FwkStreamRead(HFILE file, HPROC proc) {
  RDFWKPROC* p = VwProc<RDFWKPROC>(proc);
  if (!p) return 0;
  Vx(p)->handle = static_cast<int16_t>(file);
  RDFWKSPOT& s = p->spot;
  VWPROCFRAME* f = F(p);
  p->reading = 1;
  struct Done {
    RDFWKPROC* p;
    ~Done() { p->reading = 0; }
  } done{p};
  if (s.kind == FWK_NOFRAME) {
    VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_EOF), int32_t(0));
    return 0;
  }
  if (!(s.flags & FWK_FINISHED)) {
    int16_t r = s.kind == kSheet ? (IsDatabase(p) ? DbRead(p) : SheetRead(p)) : TextRead(p);
    if (r != 0) return 0;
  }
  if (Advance(p)) {
    VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_SECTION), int32_t(0));
  } else {
    s.kind = FWK_NOFRAME;
    VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_EOF), int32_t(0));
  }
  return 0;
}

// The section data and the reader state from the spot and the file: a chunk rebuilt in
// another instance, or a section block the chunker hands back, holds no more than the spot.
void Rebuild(RDFWKPROC* p) {
  RDFWKSPOT& s = p->spot;
  if (s.kind == FWK_NOFRAME || s.depth >= FWK_LEVELS) return;
  int32_t back = Tell(p);
  FWKSECTIONDATA& d = p->sect;
  // The directory: the frame's block, then each enclosing frame's.
  if (d.level != s.depth || d.dir[s.depth].pos != s.blockPos) {
    int32_t pos = s.blockPos;
    for (int level = s.depth; level >= 0 && pos >= 0; --level) {
      Head h = ReadHead(p, pos);
      d.dir[level] = FWKLEVEL{h.kind, pos, h.next, FrameCount(p, h.kind, pos, h.next), 0};
      if (level > 0) pos = Parent(p, pos);
    }
    d.level = s.depth;
  }
  RestoreList(p);
  if (s.kind == kSheet) {
    LoadColumns(p);
  } else {
    TextBounds(p, s.blockPos);
    SetTabs(p, s.tabByte);
  }
  SeekTo(p, back);
}

int16_t FwkStreamSeek(HFILE file, HPROC proc) {
  RDFWKPROC* p = VwProc<RDFWKPROC>(proc);
  if (!p) return -1;
  Vx(p)->handle = static_cast<int16_t>(file);
  Rebuild(p);
  return VXSEEK(Vx(p), p->spot.pos, 0);
}

int16_t FwkStreamReadRecord(HFILE file, int32_t record, HPROC proc) {
  RDFWKPROC* p = VwProc<RDFWKPROC>(proc);
  if (!p || p->reading || p->spot.kind != kSheet || !IsDatabase(p)) return 0;
  Vx(p)->handle = static_cast<int16_t>(file);
  int32_t back = Tell(p);
  int16_t answer = Record(p, record, false);
  SeekTo(p, back);
  return answer;
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDFWK_SAVESIZE,
    .dynamicSize = offsetof(RDFWKPROC, frame),
    .procSize = sizeof(RDFWKPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .sectionSize = RDFWK_SECTIONSIZE,
    .sectionOffset = offsetof(RDFWKPROC, sect),
    .streamOpen = FwkStreamOpen,
    .streamSection = FwkStreamSection,
    .streamRead = FwkStreamRead,
    .streamSeek = FwkStreamSeek,
    .streamReadRecord = FwkStreamReadRecord,
};
