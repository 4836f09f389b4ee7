// rdmm4: MultiMate 4.0 documents, one word-processing section.
//
// The file is a set of 512-byte blocks. A page table names each page's first block; a chained
// block map names every block's successor. Text holds format lines (0xB3 ... 0xAE) that set
// spacing, margins, tabs and newspaper columns, and one-byte codes for attributes and layout.
#include <algorithm>
#include <cstring>

#include <chunker.h>
#include <frame.h>

#include "mmcommon.h"
#include "rdmm4.h"
#include "wpcommon.h"

namespace {

const VWFORMATENTRY kFormats[] = {{1039, VWKIND_WP, "MultiMate 4.0"}};

constexpr uint16_t kBold = 0x01, kDUnder = 0x02, kShadow = 0x04, kSuper = 0x08, kSub = 0x10, kStrike = 0x20;
constexpr struct {
  uint16_t bit, attr;
} kAttrs[] = {{kBold, SOATTR_BOLD},          {kDUnder, SOATTR_DUNDERLINE},  {kShadow, SOATTR_SHADOW},
              {kSuper, SOATTR_SUPERSCRIPT}, {kSub, SOATTR_SUBSCRIPT},       {kStrike, SOATTR_STRIKEOUT}};
constexpr int kPageEnd = 0;
constexpr int kEnd = -1;

void PitchOf(int code, int32_t* width, uint16_t* height) {
  static const int32_t kWidth[] = {144, 288, 240, 169, 144, 120, 109, 96, 87, 82};
  static const uint16_t kHeight[] = {24, 48, 40, 28, 24, 20, 18, 16, 14, 13};
  bool known = code >= 1 && code <= 9 && code != 4;
  *width = known ? kWidth[code] : 144;
  *height = known ? kHeight[code] : 24;
}

uint16_t FontOf(int c) {
  if (c >= 'A' && c <= 'Z') return uint16_t(c - 'A');
  if (c >= 'a' && c <= 'z') return uint16_t(c - 'a');
  if (c >= '1' && c <= '9') return uint16_t(c - '0');
  if (c < '1') return 1;
  return 9;
}

class Mm4 {
 public:
  explicit Mm4(RDMM4PROC* p) : p_(p), s_(p->spot), w_(p->work), f_(&p->frame), vx_(&p->frame.stream) {}

  int16_t Open();
  void Read();
  void Seek();
  void ReadFormat(bool quiet);

 private:
  int Get();
  void Unget() {
    VxUngetByte(vx_);
    --w_.offset;
  }
  int NextBlock();
  bool NextPage();
  bool SeekTo(int32_t pos);
  // The block after block on its page; loading a map block sets *moved (the stream left its
  // place).
  int Successor(uint16_t block, bool* moved);
  bool PageExists(uint32_t page) const {
    return page < w_.pageCount && page < w_.listed && w_.firstBlocks[page] >= 2;
  }

  void SetAttrs(uint16_t old);
  void PutFormat();
  // Sends the stops, as decimal ones where marked (or all as left ones), clearing the marks.
  void PutTabs(bool marked);
  void PutIndents() {
    int32_t l = int32_t(s_.left) * w_.charWidth;
    VwSortn<SORTN_PUTPARAINDENTS>(f_, l, int32_t(0), l);
  }
  void Toggle(uint16_t bit) {
    uint16_t old = s_.attrs[s_.column];
    s_.attrs[s_.column] ^= bit;
    SetAttrs(old);
  }
  void Special(uint16_t kind) {
    VwSortn<SORTN_PUTSPECIALCHARX>(f_, kind, uint16_t((s_.flags & MM4_HIDDEN) ? 7 : 1));
  }
  void Char(int c) {
    if (s_.flags & MM4_HIDDEN) {
      VwSortn<SORTN_PUTCHARX>(f_, uint16_t(c), uint16_t(7));
    } else {
      VwSortn<SORTN_PUTCHAR>(f_, uint16_t(c));
    }
  }
  void TakeColumn(int column) {
    s_.column = uint8_t(column);
    s_.left = w_.colLeft[column & 7];
    s_.right = w_.colRight[column & 7];
  }
  // Moves to another newspaper column; true when its height differs.
  bool ChangeColumn(int column);
  void RestoreMain() {
    s_.flags = 0;
    s_.underline = 0;
    TakeColumn(0);
  }

  RDMM4PROC* p_;
  RDMM4SPOT& s_;
  MM4WORK& w_;
  VWPROCFRAME* f_;
  VXBUFFER* vx_;
  bool formatPending_ = false;
  bool indentsPending_ = false;
  bool heightPending_ = false;
};

bool Mm4::SeekTo(int32_t pos) { return VXSEEK(vx_, pos, 0) == 0; }

int Mm4::Successor(uint16_t block, bool* moved) {
  // Blocks past the map blocks kept have no successor: their page ends.
  int k = block / 255;
  if (k >= w_.mapCount || k >= MM4_MAPBLOCKS) return 0;
  if (w_.loadedMap != k) {
    *moved = true;
    if (!SeekTo(int32_t(w_.maps[k]) * MM4_BLOCK)) return 0;
    for (auto& word : w_.map) word = MMGETWORD(vx_);
    w_.loadedMap = int16_t(k);
  }
  return w_.map[block % 255];
}

int Mm4::NextBlock() {
  if (s_.page >= w_.pageCount) return kEnd;
  bool moved = false;
  int next = Successor(w_.block, &moved);
  // A chain that loops ends its page after as many blocks as the file has; a block past the
  // file or the map ends it too.
  if (next < 2 || uint32_t(next) >= w_.fileBlocks || next >= MM4_MAPBLOCKS * 255 || ++s_.steps >= w_.fileBlocks) return PageExists(s_.page + 1u) ? kPageEnd : kEnd;
  if (next == w_.block + 1 && !moved) {
    VxGetByte(vx_);
    VxGetByte(vx_);
  } else if (!SeekTo(next * MM4_BLOCK + 2)) {
    return kEnd;
  }
  w_.block = uint16_t(next);
  w_.offset = 3;
  return VxGetByte(vx_);
}

int Mm4::Get() {
  if (w_.offset >= MM4_BLOCK) return NextBlock();
  ++w_.offset;
  return VxGetByte(vx_);
}

bool Mm4::NextPage() {
  uint32_t page = s_.page + 1u;
  if (!PageExists(page)) return false;
  s_.page = uint16_t(page);
  s_.steps = 0;
  w_.block = w_.firstBlocks[page];
  w_.offset = 2;
  s_.flags |= MM4_PAGESTART;
  return SeekTo(int32_t(w_.block) * MM4_BLOCK + 2);
}

void Mm4::ReadFormat(bool quiet) {
  for (int i = 1; i < 8; ++i) w_.colLeft[i] = 0, w_.colRight[i] = 0xFF;
  w_.colLeft[0] = 0;
  w_.colRight[0] = 1;
  switch (Get()) {
    case 'Q': s_.spacing = 60; break;
    case 'H': s_.spacing = 120; break;
    case '1': s_.spacing = 240; break;
    case '+': s_.spacing = 360; break;
    case '2': s_.spacing = 480; break;
    case '=': s_.spacing = 600; break;
    case '3': s_.spacing = 720; break;
    default: break;
  }
  if (!quiet) VwSortn<SORTN_PUTPARASPACING>(f_, uint16_t(2), int32_t(s_.spacing), int32_t(0), int32_t(0));
  int column = 2, group = 0, leading = -1, count = 0, tabs = 0, groupTabs = -1, columns = 0;
  // A format line spans at most one screen line; a damaged one without its end byte ends there,
  // so a looping block chain cannot keep the loop going.
  constexpr int kMaxFormatLine = 1024;
  for (int c = Get(); c >= 0 && c != 0xAE && count < kMaxFormatLine; c = Get(), ++column) {
    ++count;
    if (leading < 0 && c == '[') leading = 1 + count;
    if (leading < 0 && c == ']') leading = 0;
    if (group < 8) w_.colRight[group] = uint8_t(std::min(w_.colRight[group] + 1, 0xFF));
    int at = std::min(column - 1, 0xFF);
    if (c == '[' && group < 8) {
      w_.colLeft[group] = w_.colRight[group] = uint8_t(at);
    } else if (c == 0xAF) {
      if (tabs < MM_MAXTABS) w_.tabs.stops[tabs++] = uint8_t(at);
    } else if (c == ']') {
      if (groupTabs < 0) groupTabs = tabs;
      int d = Get();
      if (d >= '2' && d <= '8') {
        int n = d - '0', gap = 3;
        for (int e = Get(); e >= 0 && e != 0xAE; e = Get()) ++gap;
        int width = w_.colRight[0] - w_.colLeft[0];
        int lead = std::max(leading, 0);
        for (int k = 1; k < n; ++k) {
          int l = std::min(w_.colRight[k - 1] + lead + gap, 0xFF);
          w_.colLeft[k] = uint8_t(l);
          w_.colRight[k] = uint8_t(std::min(l + width, 0xFF));
          for (int t = 0; t < groupTabs && tabs < MM_MAXTABS; ++t) {
            int moved = w_.tabs.stops[t] + w_.colLeft[k] - w_.colLeft[0];
            if (moved > 0 && moved <= 0xFF) w_.tabs.stops[tabs++] = uint8_t(moved);
          }
        }
        columns = n;
        break;
      }
      if (d >= 0) Unget();
      ++group;
    }
  }
  s_.columns = uint8_t(columns ? columns : std::clamp(group, 1, 8));
  w_.tabs.stops[tabs] = 0;
  std::memset(w_.tabs.decimal, 0, sizeof w_.tabs.decimal);
  if (!quiet) s_.flags &= uint8_t(~MM4_PAGESTART);
}

void Mm4::SetAttrs(uint16_t old) {
  uint16_t now = s_.attrs[s_.column];
  for (const auto& a : kAttrs) {
    if ((old & a.bit) != (now & a.bit)) VwSortn<SORTN_PUTCHARATTR>(f_, a.attr, uint16_t((now & a.bit) ? 1 : 0));
  }
}

void Mm4::PutTabs(bool marked) {
  VwSortn<SORTN_STARTTABSTOPS>(f_);
  for (int i = 0; i < MM_MAXTABS && w_.tabs.stops[i]; ++i) {
    CHTABSTOP t{};
    bool decimal = marked && w_.tabs.decimal[i] != 0;
    t.type = decimal ? CHTAB_DECIMAL : CHTAB_LEFT;
    t.alignChar = w_.decimalChar;
    t.position = int32_t(w_.tabs.stops[i]) * w_.charWidth;
    VwSortn<SORTN_PUTTABSTOP>(f_, static_cast<const CHTABSTOP*>(&t));
    w_.tabs.decimal[i] = 0;
  }
  VwSortn<SORTN_ENDTABSTOPS>(f_);
}

void Mm4::PutFormat() {
  VwSortn<SORTN_PUTMARGINS>(f_, int32_t(0), int32_t(s_.right) * w_.charWidth);
  VwSortn<SORTN_PUTPARASPACING>(f_, uint16_t(2), int32_t(s_.spacing), int32_t(0), int32_t(0));
  PutIndents();
  PutTabs(false);
}

bool Mm4::ChangeColumn(int column) {
  uint16_t old = s_.attrs[s_.column];
  uint16_t oldHeight = s_.heights[s_.column];
  TakeColumn(column);
  SetAttrs(old);
  return s_.heights[s_.column] != oldHeight;
}

void Mm4::Read() {
  if (s_.flags & MM4_SUBDOCINFO) {
    s_.flags &= uint8_t(~MM4_SUBDOCINFO);
    VwSortn<SORTN_SUBDOCINFO>(f_, s_.subKind, s_.subPages);
  }
  formatPending_ = true;
  SetAttrs(0);
  if (s_.underline) VwSortn<SORTN_PUTCHARATTR>(f_, uint16_t(SOATTR_UNDERLINE), uint16_t(1));
  VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(s_.font));
  VwSortn<SORTN_PUTPARASPACING>(f_, uint16_t(2), int32_t(s_.spacing), int32_t(0), int32_t(0));
  for (;;) {
    // Everything a paragraph start depends on is in the spot: a chunk may begin here.
    if (s_.flags & MM4_SUBDOCINFO) {
      s_.flags &= uint8_t(~MM4_SUBDOCINFO);
      VwSortn<SORTN_SUBDOCINFO>(f_, s_.subKind, s_.subPages);
    }
    if (formatPending_) {
      PutFormat();
    } else {
      if (indentsPending_) PutIndents();
      bool marks = false;
      for (int i = 0; i < MM_MAXTABS && w_.tabs.stops[i]; ++i) marks |= w_.tabs.decimal[i] != 0;
      if (marks) PutTabs(true);
    }
    formatPending_ = indentsPending_ = heightPending_ = false;
    VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_LEFT));
    VwSortn<SORTN_PUTCHARHEIGHT>(f_, s_.heights[s_.column]);
    int column = s_.left;
    int16_t brk = SOBREAK_PARA;
    bool text = false, atStart = true, done = false;
    int decimalStop = -1;
    while (!done) {
      int c = Get();
      if (c > 0 && (s_.mode & MM4_SKIP) && c != 0xFF) {
        ++column;
        continue;
      }
      if (c >= 0 && (s_.mode & MM4_LINES) && c != 0xFF) {
        Char(MMMAPCHAR(uint8_t(c)));
        ++column, text = true, atStart = false;
        continue;
      }
      if (decimalStop >= 0 && (c == 0xAF || c == 0x1A || c == 0xFE || c == w_.decimalChar)) {
        column = decimalStop + (c == w_.decimalChar ? 0 : 1);
        decimalStop = -1;
      }
      bool wasStart = atStart;
      atStart = false;
      switch (c) {
        case kEnd: brk = SOBREAK_EOF; done = true; break;
        case 0x00:
        case 0xC1:
          done = true;
          if (s_.flags & MM4_INSUBDOC) {
            brk = SOBREAK_SUBDOCEND;
          } else {
            s_.flags = 0;
          }
          if (!NextPage()) {
            brk = SOBREAK_EOF;
          } else if (c == 0xC1) {
            Special(SOSPECIAL_HARDPAGE);
          }
          if (brk != SOBREAK_SUBDOCEND) TakeColumn(0);
          break;
        case 0x04:
        case 0x11:
        case 0x1B: {
          int to = c == 0x04 || s_.column + 1 >= s_.columns || s_.column >= 7 ? 0 : s_.column + 1;
          if (s_.flags & MM4_INSUBDOC) break;
          bool taller = ChangeColumn(to);
          done = text || indentsPending_;
          if (!done) {
            if (taller) VwSortn<SORTN_PUTCHARHEIGHT>(f_, s_.heights[s_.column]);
            PutFormat();
          } else {
            formatPending_ = true;
          }
          column = s_.left;
          break;
        }
        case 0x0D: case 0x0F: case 0x7F: case 0xC3: ++column; break;
        case 0x13: {
          s_.flags ^= MM4_HIDDEN;
          int d = Get();
          if (d != 0xAE && d >= 0) Unget();
          column = s_.left;
          break;
        }
        case 0x17: Toggle(kDUnder); break;
        case 0x18: Toggle(s_.attrs[s_.column] & kSub ? kSub : (s_.attrs[s_.column] & kSuper ? 0 : kSuper)); break;
        case 0x19: Toggle(s_.attrs[s_.column] & kSuper ? kSuper : (s_.attrs[s_.column] & kSub ? 0 : kSub)); break;
        case 0x1A: {
          int stop = MMFINDTAB(&w_.tabs, column + 1, s_.right, false);
          if (wasStart && !text) {
            s_.left = uint8_t(stop >= 0 ? stop : std::min(s_.left + 1, 0xFF));
            PutIndents();
            column = s_.left;
          } else {
            Special(SOSPECIAL_TAB);
            if (stop >= 0) {
              VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(stop) * w_.charWidth, int32_t(0),
                                            int32_t(s_.left) * w_.charWidth);
              column = stop;
            }
          }
          atStart = wasStart && !text;
          break;
        }
        case 0x1D:
          VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_CENTER));
          column = 2000;
          break;
        case 0x9E: {
          int d = Get();
          bool letter = (d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z');
          bool digit = d >= '1' && d <= '9';
          if (letter || digit) s_.font = FontOf(d);
          if (digit) {
            static const uint16_t kHeights[] = {48, 40, 28, 24, 20, 18, 16, 14, 13};
            s_.heights[s_.column] = kHeights[d - '1'];
            VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(s_.font));
            VwSortn<SORTN_PUTCHARHEIGHT>(f_, s_.heights[s_.column]);
          }
          if (!letter && !digit && d >= 0) Unget();
          break;
        }
        case 0x9F:
        case 0xD7: {
          int kind = c == 0xD7 ? 1 : 2;
          int follow = Get();
          if (c == 0x9F && follow >= '0' && follow <= '9') {
            for (int i = 0; i < 2; ++i) {
              int d = Get();
              if (d < '0' || d > '9') {
                follow = d;
                break;
              }
              follow = -2;
            }
          }
          if (follow == -2) follow = Get();
          if (follow >= 0 && follow != 0xAE) Unget();
          done = true;
          if (s_.flags & MM4_INSUBDOC) {
            brk = SOBREAK_SUBDOCEND;
            break;
          }
          brk = SOBREAK_SUBDOCSTART;
          s_.attrs[8] = s_.attrs[0];
          s_.heights[8] = s_.heights[0];
          uint16_t old = s_.attrs[s_.column];
          s_.column = 8;
          s_.flags = MM4_INSUBDOC | MM4_SUBDOCINFO;
          s_.underline = 0;
          SetAttrs(old);
          VwSortn<SORTN_PUTCHARHEIGHT>(f_, s_.heights[8]);
          uint8_t parity = uint8_t((s_.page + 1) % 2 + 1);
          s_.subKind = uint16_t(kind);
          if (!s_.seen[kind - 1]) {
            s_.seen[kind - 1] = parity;
            s_.subPages = 3;
          } else {
            s_.subPages = (s_.page + 1) % 2 ? 2 : 1;
          }
          break;
        }
        case 0xAE: done = true; break;
        case 0xAF: {
          Special(SOSPECIAL_TAB);
          int stop = MMFINDTAB(&w_.tabs, column + 1, s_.right, false);
          column = stop >= 0 ? stop + 1 : column + 1;
          text = true;
          break;
        }
        case 0xB2: Toggle(kBold); break;
        case 0xB3: {
          bool pageStart = s_.flags & MM4_PAGESTART;
          s_.formatPos = MmStreamTell(vx_, vx_->handle);
          w_.loadedFormat = s_.formatPos;
          ReadFormat(false);
          if (!(s_.flags & MM4_INSUBDOC)) TakeColumn(0);
          if (pageStart) {
            PutFormat();
          } else {
            formatPending_ = true;
            done = true;
          }
          break;
        }
        case 0xC5: Toggle(kStrike); break;
        case 0xC7: Toggle(kShadow); break;
        case 0xE6: {
          int v = 0, n = 0;
          for (; n < 3; ++n) {
            int d = Get();
            if (d < '0' || d > '9') {
              if (d >= 0) Unget();
              break;
            }
            v = v * 10 + d - '0';
          }
          if (n > 0 && v >= 32 && v <= 254) Char(v), text = true;
          break;
        }
        case 0xED: Special(SOSPECIAL_HARDSPACE); text = true; break;
        case 0xF7: Special(SOSPECIAL_OPTHYPHEN); break;
        case 0xFE: {
          Special(SOSPECIAL_TAB);
          int stop = MMFINDTAB(&w_.tabs, column + 1, s_.right, true);
          if (stop >= 0) decimalStop = stop;
          text = true;
          break;
        }
        case 0xFF: {
          int m = Get();
          if (m < 0) break;
          s_.mode = uint8_t(m);
          bool on = !(m & MM4_NOUNDERLINE);
          if (on != (s_.underline != 0)) {
            s_.underline = on ? 0x40 : 0;
            VwSortn<SORTN_PUTCHARATTR>(f_, uint16_t(SOATTR_UNDERLINE), uint16_t(on ? 1 : 0));
          }
          if (m & MM4_SKIP) Get();
          if (m & MM4_COUNT) ++column;
          break;
        }
        case 0xEB: case 0xEF: break;
        default:
          Char(c);
          ++column, text = true;
          break;
      }
    }
    uint16_t old = s_.attrs[s_.column];
    s_.attrs[s_.column] &= uint16_t(~(kSuper | kSub));
    SetAttrs(old);
    if (brk == SOBREAK_SUBDOCEND) RestoreMain();
    if (VwSortn<SORTN_PUTBREAK>(f_, brk, int32_t(0)) == 1 || brk == SOBREAK_EOF) return;
  }
}

int16_t Mm4::Open() {
  std::memset(&s_, 0, sizeof s_);
  std::memset(&w_, 0, sizeof w_);
  s_.flags = MM4_PAGESTART;
  s_.mode = 3;
  w_.loadedMap = -1;
  int32_t size = VXSEEK(vx_, 0, 2) == 0 ? VXTELL(vx_) : 0;
  w_.fileBlocks = uint32_t((std::max<int32_t>(size, 0) + MM4_BLOCK - 1) / MM4_BLOCK);
  auto byteAt = [&](int32_t at) { return SeekTo(at) ? VxGetByte(vx_) : -1; };
  auto wordAt = [&](int32_t at) { return SeekTo(at) ? MMGETWORD(vx_) : uint16_t(0xFFFF); };
  uint16_t height = 24;
  PitchOf(byteAt(440), &w_.charWidth, &height);
  for (auto& h : s_.heights) h = height;
  s_.font = FontOf(byteAt(467));
  w_.decimalChar = byteAt(480) == ',' ? ',' : '.';
  w_.pageCount = wordAt(508);
  SeekTo(512);
  for (int i = 0; i < MM4_TABLEENTRIES; ++i) w_.firstBlocks[i] = MMGETWORD(vx_);
  w_.listed = MM4_TABLEENTRIES;
  if (w_.firstBlocks[0] < 2) return VWERR_NOTMINE;
  uint16_t next = wordAt(1020), mapHead = wordAt(1022);
  for (int b = 1; b < MM4_TABLEBLOCKS && next != 0xFFFF && next >= 2 && next < w_.fileBlocks; ++b) {
    SeekTo(int32_t(next) * MM4_BLOCK);
    for (int i = 0; i < MM4_TABLEENTRIES; ++i) w_.firstBlocks[w_.listed++] = MMGETWORD(vx_);
    next = MMGETWORD(vx_);
  }
  for (uint16_t m = mapHead; w_.mapCount < MM4_MAPBLOCKS && m != 0xFFFF && m >= 2 && m < w_.fileBlocks;) {
    w_.maps[w_.mapCount++] = m;
    m = wordAt(int32_t(m) * MM4_BLOCK + 510);
  }
  s_.spacing = 240;
  w_.block = w_.firstBlocks[0];
  s_.pos = int32_t(w_.block) * MM4_BLOCK + 2;
  if (byteAt(s_.pos + 2) != 0xB3) return VWERR_NOTMINE;
  w_.offset = 5;
  s_.formatPos = w_.loadedFormat = s_.pos + 3;
  ReadFormat(true);
  SeekTo(s_.pos);
  w_.block = w_.firstBlocks[0];
  w_.offset = 2;
  TakeColumn(0);
  return VWERR_OK;
}

void Mm4::Seek() {
  auto place = [&](int32_t pos) {
    int32_t block = pos / MM4_BLOCK, offset = pos % MM4_BLOCK;
    if (offset == 0 && block > 0) --block, offset = MM4_BLOCK;
    w_.block = uint16_t(block);
    w_.offset = uint16_t(offset);
    SeekTo(pos);
  };
  if (s_.formatPos != w_.loadedFormat) {
    place(s_.formatPos);
    uint8_t flags = s_.flags;
    uint16_t spacing = s_.spacing, columns = s_.columns, steps = s_.steps;
    ReadFormat(true);
    s_.flags = flags, s_.spacing = spacing, s_.columns = uint8_t(columns), s_.steps = steps;
    w_.loadedFormat = s_.formatPos;
  }
  place(s_.pos);
}

int16_t Mm4StreamOpen(HFILE file, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDMM4PROC* p = VwProc<RDMM4PROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  WpOpenInfo(info, kFormats[0].name);
  p->frame.stream.handle = static_cast<int16_t>(file);
  return Mm4(p).Open();
}

int16_t Mm4StreamRead(HFILE file, HPROC proc) {
  RDMM4PROC* p = VwProc<RDMM4PROC>(proc);
  if (!p) return 0;
  p->frame.stream.handle = static_cast<int16_t>(file);
  Mm4(p).Read();
  return 0;
}

int16_t Mm4StreamTell(HFILE file, HPROC proc) {
  RDMM4PROC* p = VwProc<RDMM4PROC>(proc);
  if (p) p->spot.pos = MmStreamTell(&p->frame.stream, file);
  return 0;
}

int16_t Mm4StreamSeek(HFILE file, HPROC proc) {
  RDMM4PROC* p = VwProc<RDMM4PROC>(proc);
  if (!p) return -1;
  p->frame.stream.handle = static_cast<int16_t>(file);
  Mm4(p).Seek();
  return 0;
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDMM4_SAVESIZE,
    .dynamicSize = offsetof(RDMM4PROC, frame),
    .procSize = sizeof(RDMM4PROC),
    .staticSize = RDMM4_STATICSIZE,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .streamOpen = Mm4StreamOpen,
    .streamSection = WpStreamSection,
    .streamRead = Mm4StreamRead,
    .streamTell = Mm4StreamTell,
    .streamSeek = Mm4StreamSeek,
};
