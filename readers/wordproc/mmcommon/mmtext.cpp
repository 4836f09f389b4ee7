// The text of a MultiMate block file, read the same way whichever block layout finds its pages.
#include "mmtext.h"

#include <algorithm>
#include <cstring>

#include <chunker.h>

namespace {

// Turns the coded text of a block file into chunker calls, one paragraph for each turn of the
// outer loop in Read. Get hands out the bytes and crosses block ends through the derived reader's
// NextBlock. Position, margins, mode and per-column attributes are kept in the spot, so Read can
// stop at a break and a later Read can go on from there after Seek. Column edges and tab stops
// live outside the spot, so Seek loads them again when the spot names another format line.
// OpenHeader has to come before OpenFormat, because it clears both records and sets the character
// width.
constexpr uint16_t kBold = 0x01, kDUnder = 0x02, kShadow = 0x04, kSuper = 0x08, kSub = 0x10, kStrike = 0x20;
constexpr struct {
  uint16_t bit, attr;
} kAttrs[] = {{kBold, SOATTR_BOLD},          {kDUnder, SOATTR_DUNDERLINE},  {kShadow, SOATTR_SHADOW},
              {kSuper, SOATTR_SUPERSCRIPT}, {kSub, SOATTR_SUBSCRIPT},       {kStrike, SOATTR_STRIKEOUT}};
constexpr int kEnd = MmText::kEnd;

// Widths are twips per character and heights half points: code 7 gives 96 twips, 15 characters to
// the inch, at 16 half points. Code 4 and anything outside 1 to 9, including the -1 of a failed
// read, give 144 and 24.
void PitchOf(int code, int32_t* width, uint16_t* height) {
  static const int32_t kWidth[] = {144, 288, 240, 169, 144, 120, 109, 96, 87, 82};
  static const uint16_t kHeight[] = {24, 48, 40, 28, 24, 20, 18, 16, 14, 13};
  bool known = code >= 1 && code <= 9 && code != 4;
  *width = known ? kWidth[code] : 144;
  *height = known ? kHeight[code] : 24;
}

}  // namespace

// At the block's end the result comes from NextBlock, so a caller can get kPageEnd or kEnd as well
// as a byte and must test for a negative value before using Unget.
int MmText::Get() {
  if (t_.offset >= MM_BLOCK) return NextBlock();
  ++t_.offset;
  return VxGetByte(vx_);
}

// In the direct case the stream already stands at the start of the next block, so reading two
// bytes passes its header without a seek. If the seek fails, block and offset keep their old
// values.
int MmText::EnterBlock(uint16_t next, bool moved) {
  if (next == t_.block + 1 && !moved) {
    VxGetByte(vx_);
    VxGetByte(vx_);
  } else if (!SeekTo(int32_t(next) * MM_BLOCK + 2)) {
    return kEnd;
  }
  t_.block = next;
  // The byte returned below is the one at offset 2, so the next one is at 3.
  t_.offset = 3;
  return VxGetByte(vx_);
}

void MmText::PutIndents() {
  int32_t l = int32_t(s_.left) * t_.charWidth;
  VwSortn<SORTN_PUTPARAINDENTS>(f_, l, int32_t(0), l);
}

// The new bits are stored first and the old ones passed on, because SetAttrs compares against the
// spot. A bit of 0 changes nothing and sends nothing.
void MmText::Toggle(uint16_t bit) {
  uint16_t old = s_.attrs[s_.column];
  s_.attrs[s_.column] ^= bit;
  SetAttrs(old);
}

void MmText::Special(uint16_t kind) {
  VwSortn<SORTN_PUTSPECIALCHARX>(f_, kind, uint16_t((s_.flags & MM_HIDDEN) ? 7 : 1));
}

void MmText::Char(int c) {
  if (s_.flags & MM_HIDDEN) {
    VwSortn<SORTN_PUTCHARX>(f_, uint16_t(c), uint16_t(7));
  } else {
    VwSortn<SORTN_PUTCHAR>(f_, uint16_t(c));
  }
}

// The mask keeps the index inside the eight-entry edge tables.
void MmText::TakeColumn(int column) {
  s_.column = uint8_t(column);
  s_.left = t_.colLeft[column & 7];
  s_.right = t_.colRight[column & 7];
}

// Leaves slot 8 for column 0, so whatever still has to be done to the header's or footer's own
// attributes must come before this call.
void MmText::RestoreMain() {
  s_.flags = 0;
  s_.underline = 0;
  TakeColumn(0);
}

uint16_t MmText::OpenHeader() {
  std::memset(&s_, 0, sizeof s_);
  std::memset(&t_, 0, sizeof t_);
  s_.flags = MM_PAGESTART;
  // Mode 3 includes MM_NOUNDERLINE and neither MM_SKIP nor MM_LINES, so reading starts with plain
  // text, in step with the cleared underline.
  s_.mode = 3;
  s_.spacing = 240;
  int32_t size = VXSEEK(vx_, 0, 2) == 0 ? VXTELL(vx_) : 0;
  // Rounds up, so a partly filled last block counts: 1025 bytes make 3 blocks. Looped uses this
  // number as its limit.
  t_.fileBlocks = uint32_t((std::max<int32_t>(size, 0) + MM_BLOCK - 1) / MM_BLOCK);
  uint16_t height = 24;
  PitchOf(ByteAt(440), &t_.charWidth, &height);
  for (auto& h : s_.heights) h = height;
  s_.font = MmFontOf(ByteAt(467));
  t_.decimalChar = ByteAt(480) == ',' ? ',' : '.';
  return WordAt(508);
}

void MmText::OpenFormat(int32_t pos) {
  s_.pos = pos;
  t_.block = uint16_t(pos / MM_BLOCK);
  SeekTo(pos + 3);
  t_.offset = uint16_t(pos % MM_BLOCK + 3);
  // Both positions are set alike, so that Seek does not load this format line a second time while
  // it is in force.
  s_.formatPos = t_.loadedFormat = pos + 3;
  ReadFormat(true);
  SeekTo(pos);
  // Reading the format line may have moved on to another block, so block and offset are set again
  // to match the seek back to pos.
  t_.block = uint16_t(pos / MM_BLOCK);
  t_.offset = uint16_t(pos % MM_BLOCK);
  TakeColumn(0);
}

// Loads column edges, tab stops, column count and spacing from a stream placed just after the
// 0xB3. With quiet set nothing is sent out and MM_PAGESTART stays, which is what opening and
// seeking need. The loop ends at 0xAE, at a negative result from Get or at the length limit.
void MmText::ReadFormat(bool quiet) {
  inFormat_ = true;
  for (int i = 1; i < 8; ++i) t_.colLeft[i] = 0, t_.colRight[i] = 0xFF;
  t_.colLeft[0] = 0;
  t_.colRight[0] = 1;
  s_.spacing = MmSpacingOf(Get(), s_.spacing);
  if (!quiet) VwSortn<SORTN_PUTPARASPACING>(f_, uint16_t(2), int32_t(s_.spacing), int32_t(0), int32_t(0));
  int column = 2, group = 0, leading = -1, count = 0, tabs = 0, groupTabs = -1, columns = 0;
  // A format line spans at most one screen line; a damaged one without its end byte ends there,
  // so a looping block chain cannot keep the loop going.
  constexpr int kMaxFormatLine = 1024;
  for (int c = Get(); c >= 0 && c != 0xAE && count < kMaxFormatLine; c = Get(), ++column) {
    ++count;
    // Fixed by the first bracket met: a '[' as the first byte after the spacing code gives 2,
    // while a ']' that comes first gives 0.
    if (leading < 0 && c == '[') leading = 1 + count;
    if (leading < 0 && c == ']') leading = 0;
    if (group < 8) t_.colRight[group] = uint8_t(std::min(t_.colRight[group] + 1, 0xFF));
    int at = std::min(column - 1, 0xFF);
    if (c == '[' && group < 8) {
      // Restarts the right edge at the bracket; the count above then moves it one column per byte
      // until the closing bracket.
      t_.colLeft[group] = t_.colRight[group] = uint8_t(at);
    } else if (c == 0xAF) {
      if (tabs < MM_MAXTABS) t_.tabs.stops[tabs++] = uint8_t(at);
    } else if (c == ']') {
      if (groupTabs < 0) groupTabs = tabs;
      int d = Get();
      // A digit after ']' asks for that many equal columns, made from the first one. With '[' as
      // byte 1 and ']' as byte 21 the edges are 1 and 21; "2" and then 0xAE give a gap of 3, so
      // column 1 runs from 21 + 2 + 3 = 26 to 46.
      if (d >= '2' && d <= '8') {
        int n = d - '0', gap = 3;
        for (int e = Get(); e >= 0 && e != 0xAE && count < kMaxFormatLine; e = Get()) ++gap, ++count;
        int width = t_.colRight[0] - t_.colLeft[0];
        int lead = std::max(leading, 0);
        for (int k = 1; k < n; ++k) {
          int l = std::min(t_.colRight[k - 1] + lead + gap, 0xFF);
          t_.colLeft[k] = uint8_t(l);
          t_.colRight[k] = uint8_t(std::min(l + width, 0xFF));
          // Repeats the first column's stops, shifted by the distance between left edges: in the
          // example above a stop at 6 comes again at 6 + 26 - 1 = 31.
          for (int t = 0; t < groupTabs && tabs < MM_MAXTABS; ++t) {
            int moved = t_.tabs.stops[t] + t_.colLeft[k] - t_.colLeft[0];
            if (moved > 0 && moved <= 0xFF) t_.tabs.stops[tabs++] = uint8_t(moved);
          }
        }
        columns = n;
        break;
      }
      // Puts back the byte looked at, so that a 0xAE right after the bracket still ends the loop.
      if (d >= 0) Unget();
      ++group;
    }
  }
  s_.columns = uint8_t(columns ? columns : std::clamp(group, 1, 8));
  // At most MM_MAXTABS stops were stored and the array has one entry more, so the end mark fits.
  t_.tabs.stops[tabs] = 0;
  std::memset(t_.tabs.decimal, 0, sizeof t_.tabs.decimal);
  if (!quiet) s_.flags &= uint8_t(~MM_PAGESTART);
  inFormat_ = false;
}

// Sends only the attributes that differ between old and the current slot. The caller changes the
// bits or the column first and passes the earlier bits.
void MmText::SetAttrs(uint16_t old) {
  uint16_t now = s_.attrs[s_.column];
  for (const auto& a : kAttrs) {
    if ((old & a.bit) != (now & a.bit)) VwSortn<SORTN_PUTCHARATTR>(f_, a.attr, uint16_t((now & a.bit) ? 1 : 0));
  }
}

void MmText::PutTabs(bool marked) {
  VwSortn<SORTN_STARTTABSTOPS>(f_);
  for (int i = 0; i < MM_MAXTABS && t_.tabs.stops[i]; ++i) {
    CHTABSTOP t{};
    bool decimal = marked && t_.tabs.decimal[i] != 0;
    t.type = decimal ? CHTAB_DECIMAL : CHTAB_LEFT;
    t.alignChar = t_.decimalChar;
    t.position = int32_t(t_.tabs.stops[i]) * t_.charWidth;
    VwSortn<SORTN_PUTTABSTOP>(f_, static_cast<const CHTABSTOP*>(&t));
    // The mark is cleared whether or not it was sent, so it goes out at most once.
    t_.tabs.decimal[i] = 0;
  }
  VwSortn<SORTN_ENDTABSTOPS>(f_);
}

void MmText::PutFormat() {
  VwSortn<SORTN_PUTMARGINS>(f_, int32_t(0), int32_t(s_.right) * t_.charWidth);
  if (FormatSpacing()) VwSortn<SORTN_PUTPARASPACING>(f_, uint16_t(2), int32_t(s_.spacing), int32_t(0), int32_t(0));
  PutIndents();
  PutTabs(false);
}

// Each column keeps its own attributes and height, so a change of column may switch some of them.
// True means that the height differs in either direction.
bool MmText::ChangeColumn(int column) {
  uint16_t old = s_.attrs[s_.column];
  uint16_t oldHeight = s_.heights[s_.column];
  TakeColumn(column);
  SetAttrs(old);
  return s_.heights[s_.column] != oldHeight;
}

// Begins by sending the state held in the spot, since the chunk may start in the middle of a page,
// a column or a header. It returns at the end of the document or when the chunker answers a break
// with 1.
void MmText::Read() {
  if (s_.flags & MM_SUBDOCINFO) {
    s_.flags &= uint8_t(~MM_SUBDOCINFO);
    VwSortn<SORTN_SUBDOCINFO>(f_, s_.subKind, s_.subPages);
  }
  formatPending_ = true;
  SetAttrs(0);
  if (s_.underline) VwSortn<SORTN_PUTCHARATTR>(f_, uint16_t(SOATTR_UNDERLINE), uint16_t(1));
  VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(s_.font));
  VwSortn<SORTN_PUTPARASPACING>(f_, uint16_t(2), int32_t(s_.spacing), int32_t(0), int32_t(0));
  for (;;) {
    // Everything a paragraph start depends on is in the spot: a chunk may begin here.
    if (s_.flags & MM_SUBDOCINFO) {
      s_.flags &= uint8_t(~MM_SUBDOCINFO);
      VwSortn<SORTN_SUBDOCINFO>(f_, s_.subKind, s_.subPages);
    }
    if (formatPending_) {
      PutFormat();
    } else {
      if (indentsPending_) PutIndents();
      bool marks = false;
      for (int i = 0; i < MM_MAXTABS && t_.tabs.stops[i]; ++i) marks |= t_.tabs.decimal[i] != 0;
      if (marks) PutTabs(true);
    }
    formatPending_ = indentsPending_ = false;
    VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_LEFT));
    VwSortn<SORTN_PUTCHARHEIGHT>(f_, s_.heights[s_.column]);
    int column = s_.left;
    int16_t brk = SOBREAK_PARA;
    bool text = false, atStart = true, done = false;
    int decimalStop = -1;
    while (!done) {
      int c = Get();
      // A 0xFF must get through, or the mode could not be changed again. A 0 byte gets through as
      // well and still ends the page, unlike in line-drawing mode below, where it is a character.
      if (c > 0 && (s_.mode & MM_SKIP) && c != 0xFF) {
        ++column;
        continue;
      }
      if (c >= 0 && (s_.mode & MM_LINES) && c != 0xFF) {
        Char(MMMAPCHAR(uint8_t(c)));
        ++column, text = true, atStart = false;
        continue;
      }
      // Text after a decimal tab lines up on its decimal character. For a stop at 20, that
      // character sets the column to 20 and is then counted, giving 21; a further tab code sets 21
      // directly.
      if (decimalStop >= 0 && (c == 0xAF || c == 0x1A || c == 0xFE || c == t_.decimalChar)) {
        column = decimalStop + (c == t_.decimalChar ? 0 : 1);
        decimalStop = -1;
      }
      bool wasStart = atStart;
      atStart = false;
      switch (c) {
        case kEnd: brk = SOBREAK_EOF; done = true; break;
        case MmText::kPageEnd:
        case 0x00:
        case 0xC1:
          done = true;
          if (s_.flags & MM_INSUBDOC) {
            brk = SOBREAK_SUBDOCEND;
          } else {
            s_.flags = 0;
          }
          if (!NextPage()) {
            brk = SOBREAK_EOF;
          } else if (c == 0xC1) {
            Special(SOSPECIAL_HARDPAGE);
          }
          // A header or footer keeps slot 8 until RestoreMain, so the attribute clean-up after the
          // loop works on its own slot.
          if (brk != SOBREAK_SUBDOCEND) TakeColumn(0);
          break;
        case 0x04:
        case 0x11:
        case 0x1B: {
          // Code 0x04 goes to the first column, the others to the next one; after the last column
          // they go round to the first.
          int to = c == 0x04 || s_.column + 1 >= s_.columns || s_.column >= 7 ? 0 : s_.column + 1;
          if (s_.flags & MM_INSUBDOC) break;
          bool taller = ChangeColumn(to);
          // With text before it the code ends the paragraph and the new column's format waits for
          // the next one. Without text the format is sent at once and no empty paragraph arises.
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
          s_.flags ^= MM_HIDDEN;
          int d = Get();
          // A line end straight after the code is swallowed, so hiding or showing text does not
          // end a paragraph by itself.
          if (d != 0xAE && d >= 0) Unget();
          column = s_.left;
          break;
        }
        case 0x17: Toggle(kDUnder); break;
        // Up and down codes cancel each other: 0x18 ends a subscript, starts a superscript from
        // the base line, and does nothing when one is already on.
        case 0x18: Toggle(s_.attrs[s_.column] & kSub ? kSub : (s_.attrs[s_.column] & kSuper ? 0 : kSuper)); break;
        case 0x19: Toggle(s_.attrs[s_.column] & kSuper ? kSuper : (s_.attrs[s_.column] & kSub ? 0 : kSub)); break;
        case 0x1A: {
          int stop = MMFINDTAB(&t_.tabs, column + 1, s_.right, false);
          // At the start of a paragraph the code moves the left margin itself. Later in the line
          // it acts as a tab and passes the stop and the unchanged margin as separate indents.
          if (wasStart && !text) {
            s_.left = uint8_t(stop >= 0 ? stop : std::min(s_.left + 1, 0xFF));
            PutIndents();
            column = s_.left;
          } else {
            Special(SOSPECIAL_TAB);
            if (stop >= 0) {
              VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(stop) * t_.charWidth, int32_t(0),
                                            int32_t(s_.left) * t_.charWidth);
              column = stop;
            }
          }
          // Stays set after an indent, so several of these codes in a row go from stop to stop.
          atStart = wasStart && !text;
          break;
        }
        case 0x1D:
          VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_CENTER));
          // Far beyond the largest stop, 255, so a later tab on this line finds none.
          column = 2000;
          break;
        case 0x9E: {
          int d = Get();
          bool letter = (d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z');
          bool digit = d >= '1' && d <= '9';
          // A letter only records the font in the spot. A digit also sets the height and sends
          // both: '7' gives font 7 and 16 half points.
          if (letter || digit) s_.font = MmFontOf(d);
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
          // Up to three digits after 0x9F are passed over. The value -2 means that the byte after
          // them is still to be read; it differs from both kEnd and kPageEnd.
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
          // The same codes open and close a header or footer: inside one, either of them ends it,
          // whatever its kind.
          if (s_.flags & MM_INSUBDOC) {
            brk = SOBREAK_SUBDOCEND;
            break;
          }
          brk = SOBREAK_SUBDOCSTART;
          // Slot 8 starts as a copy of column 0, so changes made inside the header or footer do
          // not reach the columns.
          s_.attrs[8] = s_.attrs[0];
          s_.heights[8] = s_.heights[0];
          uint16_t old = s_.attrs[s_.column];
          s_.column = 8;
          s_.flags = MM_INSUBDOC | MM_SUBDOCINFO;
          s_.underline = 0;
          SetAttrs(old);
          VwSortn<SORTN_PUTCHARHEIGHT>(f_, s_.heights[8]);
          uint8_t parity = uint8_t((s_.page + 1) % 2 + 1);
          s_.subKind = uint16_t(kind);
          // The first of its kind gets 3. Later ones get 2 when page is even (0, 2) and 1 when it
          // is odd, page being counted from 0.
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
          int stop = MMFINDTAB(&t_.tabs, column + 1, s_.right, false);
          column = stop >= 0 ? stop + 1 : column + 1;
          text = true;
          break;
        }
        case 0xB2: Toggle(kBold); break;
        case 0xB3: {
          // Taken before ReadFormat, which clears the flag. At a page start the format is sent in
          // place; further on it ends the paragraph and applies from the next.
          bool pageStart = s_.flags & MM_PAGESTART;
          s_.formatPos = MmStreamTell(vx_, vx_->handle);
          t_.loadedFormat = s_.formatPos;
          ReadFormat(false);
          if (!(s_.flags & MM_INSUBDOC)) TakeColumn(0);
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
          // Takes up to three decimal digits, so "65" gives 'A'; values outside 32 to 254 are
          // dropped.
          if (n > 0 && v >= 32 && v <= 254) Char(v), text = true;
          break;
        }
        case 0xED: Special(SOSPECIAL_HARDSPACE); text = true; break;
        case 0xF7: Special(SOSPECIAL_OPTHYPHEN); break;
        case 0xFE: {
          Special(SOSPECIAL_TAB);
          int stop = MMFINDTAB(&t_.tabs, column + 1, s_.right, true);
          if (stop >= 0) decimalStop = stop;
          text = true;
          break;
        }
        case 0xFF: {
          int m = Get();
          if (m < 0) break;
          s_.mode = uint8_t(m);
          bool on = !(m & MM_NOUNDERLINE);
          // Underline is sent only when it changes, as several mode bytes may carry the same
          // setting.
          if (on != (s_.underline != 0)) {
            s_.underline = on ? 0x40 : 0;
            VwSortn<SORTN_PUTCHARATTR>(f_, uint16_t(SOATTR_UNDERLINE), uint16_t(on ? 1 : 0));
          }
          if (m & MM_SKIP) Get();
          if (m & MM_COUNT) ++column;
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
    // Superscript and subscript do not outlast the paragraph. This comes before RestoreMain, which
    // changes the slot.
    s_.attrs[s_.column] &= uint16_t(~(kSuper | kSub));
    SetAttrs(old);
    if (brk == SOBREAK_SUBDOCEND) RestoreMain();
    if (VwSortn<SORTN_PUTBREAK>(f_, brk, int32_t(0)) == 1 || brk == SOBREAK_EOF) return;
  }
}

void MmText::Seek() {
  auto place = [&](int32_t pos) {
    int32_t block = pos / MM_BLOCK, offset = pos % MM_BLOCK;
    // A position on a block boundary is taken as the end of the block before: 1536 becomes block
    // 2, offset 512. The next Get then calls NextBlock instead of reading the block header as
    // text.
    if (offset == 0 && block > 0) --block, offset = MM_BLOCK;
    t_.block = uint16_t(block);
    t_.offset = uint16_t(offset);
    SeekTo(pos);
  };
  if (s_.formatPos != t_.loadedFormat) {
    place(s_.formatPos);
    uint8_t flags = s_.flags;
    uint16_t spacing = s_.spacing, columns = s_.columns, steps = s_.steps, page = s_.page;
    ReadFormat(true);
    // ReadFormat overwrites spacing and columns, and stepping through blocks may touch the rest,
    // so the spot's own values are put back.
    s_.flags = flags, s_.spacing = spacing, s_.columns = uint8_t(columns), s_.steps = steps, s_.page = page;
    t_.loadedFormat = s_.formatPos;
  }
  place(s_.pos);
}

