// Page and paragraph formatting: margins, spacing, alignment, indents, the tab set and the tab
// and indent codes.
#include <cstring>

#include "rdwp6.h"

namespace {

void SetStop(CHTABSTOP& t, int type, int align, int leader, int32_t position) {
  t.type = WORD(type);
  t.alignChar = WORD(align);
  t.leader = WORD(leader);
  t.position = position;
}

// Stops run from 0 to 12240 in steps of 720 and count as relative. The nonzero tabBase matters,
// because margin and indent changes resend the tabs only when it is set.
void DefaultTabs(WP6PROC* p) {
  WP6WORK& w = p->work;
  p->spot.tabBase = 1440;
  w.tabRelative = 1;
  w.tabCount = 18;
  for (int i = 0; i < 18; ++i) SetStop(w.tabs[i], CHTAB_LEFT, ' ', ' ', 720 * i);
}

// The tab table from a tab set's data; entries past the bytes held are not there.
void BuildTabs(WP6PROC* p, const uint8_t* data, size_t n) {
  WP6WORK& w = p->work;
  WP6SPOT& s = p->spot;
  Wp6Data d{data, n};
  uint8_t r = d.At(0);
  w.tabRelative = r;
  // A first byte of 0 gives base 0, so positions stay absolute; 1 makes the stored word the base
  // that is subtracted from each stop below.
  s.tabBase = r * Wp6Twips(d.W(1));
  w.tabCount = 0;
  size_t count = d.At(3);
  for (size_t i = 0; i < count && d.Has(4 + 3 * i, 3); ++i) {
    uint8_t flags = d.At(4 + 3 * i);
    int32_t e = Wp6Twips(d.W(5 + 3 * i));
    // The high bit marks a repeat: the low seven bits count copies of the previous stop, each e
    // further on. After a stop at 720, count 3 and e = 720 add 1440, 2160 and 2880 with the same
    // type and leader. With no stop before it, the entry adds nothing.
    if (flags & 0x80) {
      for (int k = flags & 0x7F; k > 0 && w.tabCount && w.tabCount < WP6_MAXTABS; --k) {
        w.tabs[w.tabCount] = w.tabs[w.tabCount - 1];
        w.tabs[w.tabCount].position += e;
        ++w.tabCount;
      }
      continue;
    }
    if (w.tabCount >= WP6_MAXTABS) continue;
    static constexpr int kTypes[4] = {CHTAB_LEFT, CHTAB_CENTER, CHTAB_RIGHT, CHTAB_DECIMAL};
    int type = kTypes[flags & 3];
    SetStop(w.tabs[w.tabCount++], type, type == CHTAB_DECIMAL ? s.decimalChar : ' ',
            (flags & 0x10) ? s.leaderChar : ' ', e - s.tabBase);
  }
  // Trailing left stops 720 after their neighbour are dropped, as NextStop already steps by 720
  // beyond the table. 720, 1440, 2160 shrinks to 720 alone; the first stop is always kept.
  while (w.tabCount >= 2) {
    const CHTABSTOP& last = w.tabs[w.tabCount - 1];
    if (last.type != CHTAB_LEFT || last.position != w.tabs[w.tabCount - 2].position + 720) break;
    --w.tabCount;
  }
}

// The stop before and after x.
int32_t PreviousStop(const WP6WORK& w, int32_t x) {
  // Strictly before x: stops at 720 and 1440 with x = 1440 give 720. With no earlier stop the
  // result is 0, except that an empty table steps back 720.
  size_t i = 0;
  while (i < w.tabCount && w.tabs[i].position < x) ++i;
  if (i > 0) return w.tabs[i - 1].position;
  return w.tabCount == 0 && x > 720 ? x - 720 : 0;
}

int32_t NextStop(const WP6WORK& w, int32_t x) {
  // Takes the first match in table order, so it is the nearest stop only while positions ascend.
  for (size_t i = 0; i < w.tabCount; ++i)
    if (w.tabs[i].position > x) return w.tabs[i].position;
  return x + 720;
}

// Sends the indents currently in force, which the indent codes may have moved away from the values
// held in the spot.
void PutIndentsSent(WP6PROC* p) {
  const WP6WORK& w = p->work;
  Wp6Put<SORTN_PUTPARAINDENTS>(p, w.leftSent, w.rightSent, w.firstSent);
}

void TabCode(WP6PROC* p) {
  WP6WORK& w = p->work;
  // Once the paragraph has started, a tab is output as a character. Before that it only advances
  // curX and is counted, so that a following indent code can absorb it or a back tab can undo it.
  if (w.paraStarted) {
    Wp6PutSpecial(p, SOSPECIAL_TAB, SOCF_COUNT);
    return;
  }
  ++w.leadingTabs;
  w.curX = NextStop(w, w.curX);
}

void BackTab(WP6PROC* p) {
  WP6WORK& w = p->work;
  if (w.paraStarted) return;
  w.curX = PreviousStop(w, w.curX);
  // A pending leading tab is simply taken back. With none left, the first line itself moves to the
  // earlier stop while the left indent stays, which gives a hanging first line.
  if (w.leadingTabs) {
    --w.leadingTabs;
    return;
  }
  w.firstSent = w.curX;
  w.indentsChanged = 1;
  PutIndentsSent(p);
}

void Indent(WP6PROC* p) {
  WP6WORK& w = p->work;
  bool inside = w.paraStarted;
  if (inside) Wp6PutSpecial(p, SOSPECIAL_TAB, SOCF_COUNT);
  // The tabs counted so far are already part of curX, which now becomes the left indent, so the
  // count must be cleared.
  w.leadingTabs = 0;
  w.rightSent = 0;
  w.indentsChanged = 1;
  w.curX = NextStop(w, w.curX);
  w.leftSent = w.curX;
  // Inside a paragraph the first line is already placed, so only the lines after it take the new
  // indent.
  if (!inside) w.firstSent = w.curX;
  PutIndentsSent(p);
}

void DoubleIndent(WP6PROC* p) {
  WP6WORK& w = p->work;
  const WP6SPOT& s = p->spot;
  if (w.paraStarted) return;
  w.leadingTabs = 0;
  w.indentsChanged = 1;
  w.curX = NextStop(w, w.curX);
  w.leftSent = w.firstSent = w.curX;
  w.rightSent = w.curX - s.leftMargin - s.extraLeft;
  PutIndentsSent(p);
}

// Indents sent again where they move the horizontal position, and the tab stops when they hang
// from the left indent.
void IndentsMoved(WP6PROC* p, bool tabsFollow) {
  // Must come first: it recomputes firstSent, from which curX is then taken.
  Wp6PutBaseIndents(p);
  p->work.curX = p->work.firstSent;
  if (tabsFollow && p->spot.tabBase != 0 && p->work.tabRelative) Wp6PutTabs(p);
}

void LeftMargin(WP6PROC* p, int32_t m) {
  WP6SPOT& s = p->spot;
  // While the margin is still 1440, a smaller value moves the margin itself and a larger one goes
  // into extraLeft: 2160 keeps 1440 and adds 720. Once the margin is something else it stays
  // fixed: at 1000, a value of 1800 gives 800 extra and 800 gives none.
  if (s.leftMargin == 1440) {
    if (m <= 1440) {
      s.leftMargin = m;
      s.extraLeft = 0;
    } else {
      s.extraLeft = m - 1440;
    }
  } else {
    s.extraLeft = m > s.leftMargin ? m - s.leftMargin : 0;
  }
  Wp6PutMargins(p);
  // Inside a table the base indents leave out extraLeft, so there is nothing to resend.
  if (s.columns == 0) Wp6PutBaseIndents(p);
  p->work.curX = p->work.firstSent;
  if (s.tabBase != 0 && p->work.tabRelative) Wp6PutTabs(p);
}

#pragma pack(push, 1)
// Handed on as raw bytes through a void pointer, so packing and field order are part of the
// format.
struct PositionRecord {
  int16_t kind;
  int16_t zero;
  int32_t x;
  int32_t y;
};
#pragma pack(pop)
static_assert(sizeof(PositionRecord) == 12);

void PositionAdvance(WP6PROC* p, Wp6Group& g) {
  bool vertical = g.sub == 0x05;
  PositionRecord r{};
  // Kind is 0 when bit 0 of the first byte is clear, otherwise 1 for horizontal and 2 for
  // vertical.
  r.kind = int16_t((g.data.At(0) & 1) ? (vertical ? 2 : 1) : 0);
  int32_t v = Wp6Twips(g.data.W(1));
  if (vertical)
    r.y = v > p->spot.topMargin ? v - p->spot.topMargin : 0;
  else
    r.x = v;
  Wp6Put<SORTN_POSITIONRECORD>(p, static_cast<const void*>(&r));
}

}  // namespace

void Wp6PutSpacing(WP6PROC* p) {
  const WP6SPOT& s = p->spot;
  // Line spacing counts in 256ths: height 240 with spacing 384 gives 240 * 384 / 256 = 360.
  Wp6Put<SORTN_PUTPARASPACING>(p, uint16_t(s.spacingKind), int32_t(uint32_t(s.lineHeight) * s.lineSpacing / 256),
                               int32_t(0), s.extraSpacing);
}

void Wp6PutMargins(WP6PROC* p) {
  // The second value is a position, not a width: a page width of 12240 gives 10800.
  Wp6Put<SORTN_PUTMARGINS>(p, p->spot.leftMargin, int32_t(p->spot.pageWidth - 1440));
}

void Wp6PutBaseIndents(WP6PROC* p) {
  WP6WORK& w = p->work;
  const WP6SPOT& s = p->spot;
  // Starts afresh from the spot, so any shift made by Indent, DoubleIndent or BackTab is
  // discarded. The extra margins count only outside tables.
  w.leftSent = s.leftIndent;
  w.firstSent = s.leftIndent + s.firstIndent;
  w.rightSent = s.rightIndent;
  if (s.columns == 0) {
    w.leftSent += s.extraLeft;
    w.firstSent += s.extraLeft;
    w.rightSent += s.extraRight;
  }
  PutIndentsSent(p);
}

void Wp6PutTabs(WP6PROC* p) {
  const WP6WORK& w = p->work;
  const WP6SPOT& s = p->spot;
  Wp6Put<SORTN_STARTTABSTOPS>(p);
  int32_t start = 0, end = 0, width = 0;
  bool inTable = s.columns != 0;
  if (inTable) {
    uint16_t cell = s.currentCell < WP6_MAXCELLS ? s.currentCell : WP6_MAXCELLS - 1;
    start = s.leftMargin + s.extraLeft;
    for (uint16_t i = 0; i < cell; ++i) start += s.cells[i].width;
    width = s.cells[cell].width;
    end = start + width;
  }
  for (size_t i = 0; i < w.tabCount; ++i) {
    // Works on a copy, because the stored stops are converted again at each sending.
    CHTABSTOP t = w.tabs[i];
    if (!inTable) {
      t.position = w.tabRelative ? t.position + s.extraLeft + s.leftIndent : t.position - s.leftMargin;
    } else if (w.tabRelative) {
      if (t.position <= 0 || t.position > width) continue;
    } else {
      // Absolute stops are kept only within the current cell and made relative to it. With a left
      // edge of 1440 and cells 2000 and 3000 wide, the second cell spans 3440 to 6440, so a stop
      // at 4000 becomes 560.
      if (t.position <= start || t.position > end) continue;
      t.position -= start;
    }
    if (t.position != 0) Wp6Put<SORTN_PUTTABSTOP>(p, static_cast<const CHTABSTOP*>(&t));
  }
  Wp6Put<SORTN_ENDTABSTOPS>(p);
}

void Wp6FormatStart(WP6PROC* p) {
  WP6SPOT& s = p->spot;
  WP6WORK& w = p->work;
  // The spot holds just the file position and length of the tab set, so the table is rebuilt from
  // the stream here; position 0 means none was met.
  if (s.tabSetPos != 0) {
    size_t n = s.tabSetLength < sizeof w.scratch ? s.tabSetLength : sizeof w.scratch;
    Wp6Packet r(&p->frame.stream, s.tabSetPos, uint32_t(n));
    size_t got = 0;
    for (; got < n; ++got) {
      uint8_t b = r.B();
      if (r.ended) break;
      w.scratch[got] = b;
    }
    BuildTabs(p, w.scratch, got);
  } else {
    DefaultTabs(p);
  }
  Wp6PutTabs(p);
  s.alignInForce = 1;
  Wp6PutAlign(p, s.align);
  Wp6PutSpacing(p);
  Wp6PutMargins(p);
  // Has to precede the curX assignment, which relies on the firstSent computed here.
  Wp6PutBaseIndents(p);
  w.indentsChanged = 0;
  w.curX = w.firstSent;
}

// Returns false for a code or subcode it does not handle, without changing any state.
bool Wp6FormatGroup(WP6PROC* p, Wp6Group& g) {
  WP6SPOT& s = p->spot;
  WP6WORK& w = p->work;
  Wp6Data& d = g.data;
  int32_t v = Wp6Twips(d.W(0));
  switch (g.code) {
    case 0xD1:
      if (g.sub == 0x00) {
        s.topMargin = v;
      } else if (g.sub == 0x11) {
        s.pageWidth = Wp6Twips(d.W(5));
        Wp6PutMargins(p);
      } else {
        return false;
      }
      return true;
    case 0xD2:
      if (g.sub == 0x00) {
        LeftMargin(p, v);
      } else if (g.sub == 0x01) {
        s.rightMargin = v;
        if (s.columns == 0) Wp6PutBaseIndents(p);
      } else {
        return false;
      }
      return true;
    case 0xD3:
      switch (g.sub) {
        case 0x00:
          if (v == 0) {
            s.lineHeight = 240;
            s.spacingKind = 2;
          } else {
            s.lineHeight = uint16_t(v);
            s.spacingKind = 3;
          }
          Wp6PutSpacing(p);
          return true;
        case 0x01:
          // The middle two bytes of a 16.16 value make an 8.8 one: 1.5 is stored as 00 80 01 00
          // and gives 0x0180, or 384.
          s.lineSpacing = uint16_t(d.At(1) | d.At(2) << 8);
          s.spacingKind = s.lineHeight == 240 ? 2 : 3;
          Wp6PutSpacing(p);
          return true;
        case 0x04: {
          // The whole list is kept: each read rebuilds it from the file.
          size_t n = d.n < sizeof w.scratch ? d.n : sizeof w.scratch;
          s.tabSetPos = g.dataPos;
          s.tabSetLength = uint16_t(n);
          BuildTabs(p, d.d, n);
          Wp6PutTabs(p);
          return true;
        }
        case 0x05: {
          static constexpr uint8_t kAlign[5] = {SOALIGN_LEFT, SOALIGN_JUSTIFY, SOALIGN_CENTER, SOALIGN_RIGHT,
                                                SOALIGN_JUSTIFY};
          uint8_t a = d.At(0);
          s.align = a < 5 ? kAlign[a] : SOALIGN_LEFT;
          Wp6PutAlign(p, s.align);
          return true;
        }
        case 0x0A: {
          uint64_t raw = d.W(0) | uint32_t(d.W(2)) << 16;
          // Converts 16.16 lines to twips at 240 a line and keeps the part above one line: 1.5 is
          // 98304, giving 360 and so 120 extra. Values up to 1.0 give 0.
          int64_t sp = int64_t(raw * 15 / 4096);
          s.extraSpacing = sp > 240 ? int32_t(sp - 240) : 0;
          Wp6PutSpacing(p);
          return true;
        }
        case 0x0B:
          s.firstIndent = v;
          IndentsMoved(p, false);
          return true;
        case 0x0C:
          s.leftIndent = v;
          IndentsMoved(p, true);
          return true;
        case 0x0D:
          s.rightIndent = v;
          Wp6PutBaseIndents(p);
          return true;
        default: return false;
      }
    case 0xD4:
      switch (g.sub) {
        case 0x00:
          s.decimalChar = d.W(0);
          // Stops carry their own copy of the character from when they were built, so existing
          // decimal stops are updated before being resent.
          for (size_t i = 0; i < w.tabCount; ++i)
            if (w.tabs[i].type == CHTAB_DECIMAL) w.tabs[i].alignChar = s.decimalChar;
          Wp6PutTabs(p);
          return true;
        case 0x04:
        case 0x05: PositionAdvance(p, g); return true;
        case 0x1E:
          s.leaderChar = d.W(0);
          for (size_t i = 0; i < w.tabCount; ++i)
            if (w.tabs[i].leader != ' ') w.tabs[i].leader = s.leaderChar;
          Wp6PutTabs(p);
          return true;
        default: return false;
      }
    case 0xE0: {
      uint8_t sub = g.sub;
      if (sub <= 0x03) BackTab(p);
      else if (sub >= 0x08 && sub <= 0x0B) Wp6PutSpecial(p, SOSPECIAL_TAB2, SOCF_COUNT);
      else if ((sub & 0x3C) == 0x10) TabCode(p);  // 10-13, 50-53, 90-93, D0-D3
      else if (sub >= 0x30 && sub <= 0x33) Indent(p);
      else if (sub >= 0x38 && sub <= 0x3B) DoubleIndent(p);
      else if (sub == 0x40 || sub == 0x48) {
        // Leaves s.align alone, so the paragraph's own alignment is still known; alignInForce
        // records the temporary one.
        Wp6PutAlign(p, SOALIGN_CENTER);
        s.alignInForce = 3;
      } else if (sub == 0x80) {
        Wp6PutAlign(p, SOALIGN_RIGHT);
        s.alignInForce = 2;
      } else {
        return false;
      }
      return true;
    }
    default: return false;
  }
}
