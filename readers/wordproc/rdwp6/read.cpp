// The code stream: the code buffer, framing of functions and groups, characters, attributes,
// fonts and breaks.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "rdwp6.h"

namespace {

// The one-byte codes 0x01 to 0x20.
constexpr uint8_t kOneByte[32] = {0xE5, 0xC5, 0xE6, 0xC6, 0xE4, 0xC4, 0xE1, 0xE0, 0xE2, 0xE3, 0xC3,
                                  0xE7, 0xC7, 0xEB, 0xE9, 0xC9, 0xE8, 0xEA, 0xED, 0xF1, 0xD1, 0xF8,
                                  0xD8, 0xF5, 0xD5, 0xF6, 0xD6, 0xFC, 0xDC, 0xFA, 0xF9, 0xDF};

struct CharEntry {
  uint8_t c, v;
};
// Set 1 pairs capitals with their small letters: 28 is A circumflex and 34 A ring, as 29 and 35
// are their small forms.
constexpr CharEntry kSet1[] = {
    {1, 0xB7},  {2, 0x7E},  {3, 0x5E},  {5, 0x2F},  {6, 0xB4},  {7, 0xA8},  {8, 0xAF},  {14, 0xB0},
    {17, 0xB8}, {21, 0xAF}, {23, 0xDF}, {26, 0xC1}, {27, 0xE1}, {28, 0xC2}, {29, 0xE2}, {30, 0xC4},
    {31, 0xE4}, {32, 0xC0}, {33, 0xE0}, {34, 0xC5}, {35, 0xE5}, {36, 0xC6}, {37, 0xE6}, {38, 0xC7},
    {39, 0xE7}, {40, 0xC9}, {41, 0xE9}, {42, 0xCA}, {43, 0xEA}, {44, 0xCB}, {45, 0xEB}, {46, 0xC8},
    {47, 0xE8}, {48, 0xCD}, {49, 0xED}, {50, 0xCE}, {51, 0xEE}, {52, 0xCF}, {53, 0xEF}, {54, 0xCC},
    {55, 0xEC}, {56, 0xD1}, {57, 0xF1}, {58, 0xD3}, {59, 0xF3}, {60, 0xD4}, {61, 0xF4}, {62, 0xD6},
    {63, 0xF6}, {64, 0xD2}, {65, 0xF2}, {66, 0xDA}, {67, 0xFA}, {68, 0xDB}, {69, 0xFB}, {70, 0xDC},
    {71, 0xFC}, {72, 0xD9}, {73, 0xF9}, {74, 0x9F}, {75, 0xFF}, {76, 0xC3}, {77, 0xE3}, {78, 0xD0},
    {80, 0xD8}, {81, 0xF8}, {82, 0xD5}, {83, 0xF5}, {84, 0xDD}, {85, 0xFD}, {86, 0xD0}, {87, 0xF0},
    {88, 0xDE}, {89, 0xFE}};
constexpr CharEntry kSet2[] = {{0, 0xB4}, {17, 0xAF}, {18, 0xB4}, {23, 0x5E}, {25, 0x7E}, {31, 0xA8}, {40, 0xB8}};
// Set 4's bullets (0, 3 and 44) are ANSI's bullet, not its middle dot.
constexpr CharEntry kSet4[] = {
    {0, 0x95},  {1, 0xB0},  {3, 0x95},  {5, 0xB6},  {6, 0xA7},  {7, 0xA1},  {8, 0xBF},  {9, 0xAB},
    {10, 0xBB}, {11, 0xA3}, {12, 0xA5}, {15, 0xAA}, {16, 0xBA}, {17, 0xBD}, {18, 0xBC},
    {19, 0xA2}, {20, 0xB2}, {22, 0xAE}, {23, 0xA9}, {24, 0xA4}, {25, 0xBE}, {26, 0xB3},
    {27, 0x91}, {28, 0x92}, {29, 0x91}, {44, 0x95}, {50, 0xAD}, {78, 0xB9}};
constexpr CharEntry kSet6[] = {{0, 0x2D},  {1, 0xB1},  {5, 0x2F},  {6, 0x2F},  {7, 0x5C},  {8, 0xF7},
                               {9, 0x7C},  {20, 0xAC}, {31, 0xB7}, {32, 0xB7}, {34, 0x95}, {35, 0xC5},
                               {36, 0xB0}, {37, 0xB5}, {38, 0xAF}, {39, 0xD7}, {45, 0xB4}, {62, 0xD8}};

// The ANSI value of character c of set s, or 0 when it has none.
int AnsiOf(int s, int c) {
  auto find = [c](const CharEntry* t, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (t[i].c == c) return int(t[i].v);
    return 0;
  };
  switch (s) {
    case 1: return c < 180 ? find(kSet1, std::size(kSet1)) : 0;
    case 2: return c < 50 ? find(kSet2, std::size(kSet2)) : 0;
    case 4: return c < 80 ? find(kSet4, std::size(kSet4)) : 0;
    case 6: return c < 70 ? find(kSet6, std::size(kSet6)) : 0;
    default: return 0;
  }
}


// Total lengths of the fixed-length functions 0xF0 to 0xFE, code and closing byte included.
constexpr uint8_t kFixedLength[15] = {4, 5, 3, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 8, 8};

// Relative sizes: denominator and numerator.
constexpr uint8_t kRatio[5][2] = {{1, 2}, {10, 15}, {10, 12}, {10, 8}, {10, 6}};

void Char(WP6PROC* p, int c) {
  if (p->spot.attr & WP6A_HIDDEN)
    Wp6Put<SORTN_PUTCHARX>(p, uint16_t(c), uint16_t(SOCF_HIDDEN | 2));
  else
    Wp6Put<SORTN_PUTCHAR>(p, uint16_t(c));
}

void ContentChar(WP6PROC* p, int c) {
  Wp6ParaStart(p);
  Char(p, c);
}

void ContentSpecial(WP6PROC* p, int kind) {
  Wp6ParaStart(p);
  Wp6PutSpecial(p, kind, SOCF_COUNT);
}

// The unread tail moves to the buffer's start and the file fills the rest: false when nothing
// at all is held (the end break is sent) or the buffer cannot grow to n.
bool Refill(WP6PROC* p, uint32_t n) {
  WP6WORK& w = p->work;
  uint32_t kept = w.end - w.cur;
  if (kept && w.cur) std::memmove(w.code, w.code + w.cur, kept);
  w.cur = 0;
  w.end = kept;
  if (n > w.codeSize) {
    GlobalUnlock(w.codeHandle);
    HGLOBAL h = GlobalReAlloc(w.codeHandle, n + 4, GMEM_MOVEABLE);
    if (h) w.codeHandle = h;
    w.code = static_cast<uint8_t*>(GlobalLock(w.codeHandle));
    if (!h || !w.code) {
      Wp6Put<SORTN_PUTBREAK>(p, int16_t(SOBREAK_EOF), int32_t(0));
      return false;
    }
    w.codeSize = n;
  }
  // A position before the file's start (a damaged document pointer) holds nothing: the seek
  // would fail and the read go on from wherever the handle stood, other bytes on each handle.
  if (p->spot.position >= 0 && VXBLOCKSEEK(w.file, p->spot.position, 0) == 0) {
    while (w.end < w.codeSize) {
      SHORT want = SHORT(std::min<uint32_t>(w.codeSize - w.end, 0x4000));
      SHORT done = 0;
      if (VXBLOCKREAD(w.file, w.code + w.end, want, &done) != 0 || done <= 0) break;
      w.end += uint32_t(done);
      p->spot.position += done;
      if (done < want) break;
    }
  }
  if (w.end == 0) {
    Wp6Put<SORTN_PUTBREAK>(p, int16_t(SOBREAK_EOF), int32_t(0));
    return false;
  }
  return true;
}

// The code at the buffer's current byte held whole: its length, or 0 when the read ends (the
// end of the input, or a malformed code, which bails out). Groups must hold their own header.
uint32_t Frame(WP6PROC* p) {
  WP6WORK& w = p->work;
  uint8_t c = w.code[w.cur];
  uint32_t len;
  if (c == 0xFF) {
    Wp6Bail(p);  // no length is defined for it
    return 0;
  }
  if (c >= 0xF0) {
    len = kFixedLength[c - 0xF0];
  } else {
    if (w.end - w.cur < 10 && !Refill(p, 10)) return 0;
    if (w.end - w.cur < 6) {
      Wp6Bail(p);  // cut off inside the group's head
      return 0;
    }
    len = uint32_t(w.code[w.cur + 2] | w.code[w.cur + 3] << 8);
    uint32_t head = (w.code[w.cur + 4] & 0x80) ? 8u + 2u * w.code[w.cur + 5] : 7u;
    if (len < head) {
      Wp6Bail(p);
      return 0;
    }
  }
  if (w.end - w.cur < len) {
    if (!Refill(p, len)) return 0;
    if (w.end - w.cur < len) {
      Wp6Bail(p);  // the file ends inside it
      return 0;
    }
  }
  if (w.code[w.cur + len - 1] != c) {
    Wp6Bail(p);
    return 0;
  }
  return len;
}

void SwitchAttr(WP6PROC* p, uint16_t bit, bool on, int attr, uint16_t fontBit) {
  WP6SPOT& s = p->spot;
  if (((s.attr & bit) != 0) == on) return;
  s.attr = on ? uint16_t(s.attr | bit) : uint16_t(s.attr & ~bit);
  if (fontBit && (s.fontStyle & fontBit)) return;
  Wp6PutAttr(p, attr, on);
}

void Attribute(WP6PROC* p, int a, bool on) {
  WP6SPOT& s = p->spot;
  if (a & 0x80) return;
  a &= 0x3F;
  if (a <= 4) {
    if (on && s.ratioNum == 0) {
      s.ratioDen = kRatio[a][0];
      s.ratioNum = kRatio[a][1];
    } else if (!on && s.ratioNum == kRatio[a][1]) {
      s.ratioNum = 0;
      s.ratioDen = 1;
    }
    Wp6PutHeight(p);
    return;
  }
  switch (a) {
    case 5: SwitchAttr(p, WP6A_SUPERSCRIPT, on, SOATTR_SUPERSCRIPT, 0); break;
    case 6: SwitchAttr(p, WP6A_SUBSCRIPT, on, SOATTR_SUBSCRIPT, 0); break;
    case 7: SwitchAttr(p, WP6A_OUTLINE, on, SOATTR_OUTLINE, WP6S_OUTLINE); break;
    case 8: SwitchAttr(p, WP6A_ITALIC, on, SOATTR_ITALIC, WP6S_ITALIC); break;
    case 9: SwitchAttr(p, WP6A_SHADOW, on, SOATTR_SHADOW, WP6S_SHADOW); break;
    case 11: SwitchAttr(p, WP6A_DUNDERLINE, on, SOATTR_DUNDERLINE, 0); break;
    case 12: SwitchAttr(p, WP6A_BOLD, on, SOATTR_BOLD, WP6S_BOLD); break;
    case 13: SwitchAttr(p, WP6A_STRIKEOUT, on, SOATTR_STRIKEOUT, 0); break;
    case 14:
      if (s.underlineMode & 1)
        SwitchAttr(p, WP6A_UNDERLINE, on, SOATTR_UNDERLINE, 0);
      else
        SwitchAttr(p, WP6A_WUNDERLINE, on, SOATTR_WUNDERLINE, 0);
      break;
    case 15: SwitchAttr(p, WP6A_SMALLCAPS, on, SOATTR_SMALLCAPS, WP6S_SMALLCAPS); break;
    default: break;
  }
}

// The byte that stands for Unicode character u in a font of the character set, or 0.
int ByteIn(BYTE charset, DWORD u) {
  for (int b = 0x20; b < 256; ++b)
    if (PlxCharToUnicode(charset, BYTE(b)) == u) return b;
  return 0;
}

void ExtendedChar(WP6PROC* p, int c, int s) {
  Wp6ParaStart(p);
  if (int v = s >= 1 && s <= 6 ? AnsiOf(s, c) : s == 0 && c >= 0x20 && c < 0x7F ? c : 0) {
    Char(p, v);  // set 0 is ASCII
    return;
  }
  // A character the ANSI set has goes as that (the bullets, the typographic dashes and quotes);
  // one the Symbol face has (Greek, mathematics) is drawn through it; any other is the view's
  // mark for a character it cannot show, never a letter of another font's look-alike.
  // Other European letters (Polish, Cyrillic, Turkish, Baltic) go through a face of their
  // Windows character set, named for it as those faces were.
  if (DWORD u = Wp6Unicode(s, c)) {
    if (int v = ByteIn(ANSI_CHARSET, u)) {
      Char(p, v);
      return;
    }
    static const struct {
      BYTE charset;
      uint16_t family;
      const char* face;
    } kFaces[] = {
        {SYMBOL_CHARSET, SOFAMILY_TECH, "Symbol"},
        {EASTEUROPE_CHARSET, SOFAMILY_ROMAN, "Times New Roman CE"},
        {RUSSIAN_CHARSET, SOFAMILY_ROMAN, "Times New Roman CYR"},
        {GREEK_CHARSET, SOFAMILY_ROMAN, "Times New Roman Greek"},
        {TURKISH_CHARSET, SOFAMILY_ROMAN, "Times New Roman TUR"},
        {BALTIC_CHARSET, SOFAMILY_ROMAN, "Times New Roman Baltic"},
    };
    for (const auto& f : kFaces) {
      if (int v = ByteIn(f.charset, u)) {
        Wp6Put<SORTN_PUTCHARFONTBYNAME>(p, SoFamilyWithCharset(f.family, f.charset), LPCSTR(f.face));
        Char(p, v);
        Wp6Put<SORTN_PUTCHARFONTBYID>(p, int32_t(p->spot.fontId));
        return;
      }
    }
  }
  ContentSpecial(p, SOSPECIAL_UNMAPPED);
}

// F1 0: everything up to the matching F1 1 is passed over.
Wp6Flow Undo(WP6PROC* p) {
  WP6WORK& w = p->work;
  int level = 1;
  while (level > 0) {
    if (w.cur == w.end && !Refill(p, 1)) return Wp6Flow::End;
    uint8_t b = w.code[w.cur];
    if (b < 0xD0) {
      ++w.cur;
      continue;
    }
    uint32_t len = Frame(p);
    if (!len) return Wp6Flow::End;
    if (b == 0xF1) {
      if (w.code[w.cur + 1] == 0) ++level;
      else if (w.code[w.cur + 1] == 1) --level;
    }
    w.cur += len;
  }
  return Wp6Flow::Go;
}

Wp6Flow ParaBreak(WP6PROC* p, bool evenInStyle = false) {
  if (p->spot.insideStyle && !evenInStyle) return Wp6Flow::Go;
  Wp6ParaStart(p);
  if (Wp6Break(p, SOBREAK_PARA)) return Wp6Flow::Stop;
  Wp6ParaEnd(p);
  return Wp6Flow::Go;
}

Wp6Flow HardPage(WP6PROC* p) {
  WP6SPOT& s = p->spot;
  Wp6ParaStart(p);
  s.pending |= WP6P_HARDPAGE;
  if (Wp6Break(p, SOBREAK_PARA)) return Wp6Flow::Stop;
  s.pending &= uint8_t(~WP6P_HARDPAGE);
  Wp6PutSpecial(p, SOSPECIAL_HARDPAGE, 2);
  Wp6ParaEnd(p);
  return Wp6Flow::Go;
}

void UnderlineMode(WP6PROC* p, uint8_t m) {
  WP6SPOT& s = p->spot;
  if (m == s.underlineMode) return;
  s.underlineMode = m;
  if ((s.attr & WP6A_UNDERLINE) && m == 0) {
    s.attr = uint16_t((s.attr & ~WP6A_UNDERLINE) | WP6A_WUNDERLINE);
    Wp6PutAttr(p, SOATTR_UNDERLINE, false);
    Wp6PutAttr(p, SOATTR_WUNDERLINE, true);
  } else if ((s.attr & WP6A_WUNDERLINE) && m == 1) {
    s.attr = uint16_t((s.attr & ~WP6A_WUNDERLINE) | WP6A_UNDERLINE);
    Wp6PutAttr(p, SOATTR_WUNDERLINE, false);
    Wp6PutAttr(p, SOATTR_UNDERLINE, true);
  }
}

// D4 1A (face) and D4 1B (size).
void FontGroup(WP6PROC* p, Wp6Group& g) {
  WP6SPOT& s = p->spot;
  Wp6Data& d = g.data;
  uint16_t number = d.W(4);
  uint16_t id = number, style = 0;
  if (g.idCount) {
    if (const WP6INDEXENTRY* e = Wp6Entry(p, g.Id(0))) {
      id = e->link;
      style = e->extra;
    }
  } else if (number < p->work.fonts.count) {
    style = p->work.fonts.data[number].style;
  }
  if (g.sub == 0x1A) {
    if (uint8_t(id) != s.fontId) {
      s.fontId = uint8_t(id);
      Wp6Put<SORTN_PUTCHARFONTBYID>(p, int32_t(s.fontId));
    }
    if (style != s.fontStyle) {
      struct Bit {
        uint16_t style, attrBit;
        int attr;
      };
      static constexpr Bit kBits[] = {{WP6S_BOLD, WP6A_BOLD, SOATTR_BOLD},
                                      {WP6S_SMALLCAPS, WP6A_SMALLCAPS, SOATTR_SMALLCAPS},
                                      {WP6S_SHADOW, WP6A_SHADOW, SOATTR_SHADOW},
                                      {WP6S_OUTLINE, WP6A_OUTLINE, SOATTR_OUTLINE},
                                      {WP6S_ITALIC, WP6A_ITALIC, SOATTR_ITALIC}};
      for (const Bit& b : kBits) {
        bool now = (style & b.style) != 0;
        if (now != ((s.fontStyle & b.style) != 0) && !(s.attr & b.attrBit)) Wp6PutAttr(p, b.attr, now);
      }
      s.fontStyle = style;
    }
    return;
  }
  uint32_t h = (uint32_t(d.W(6)) + 24) / 25;
  if (h < 2) {
    h = (uint32_t(d.W(0)) + 24) / 25;
    if (h <= 2) h = 24;
  }
  if (uint8_t(h) != s.fontSize) {
    s.fontSize = uint8_t(h);
    Wp6PutHeight(p);
  }
}

Wp6Flow Group(WP6PROC* p, Wp6Group& g) {
  WP6SPOT& s = p->spot;
  if (g.flags & 0x40) return Wp6Flow::Go;
  switch (g.code) {
    case 0xD0:
      if (g.sub >= 0x01 && g.sub <= 0x03) {
        ContentChar(p, ' ');
        return Wp6Flow::Go;
      }
      if ((g.sub >= 0x04 && g.sub <= 0x07) || (g.sub >= 0x17 && g.sub <= 0x19)) return ParaBreak(p);
      if (g.sub == 0x08 || g.sub == 0x09 || (g.sub >= 0x1A && g.sub <= 0x1C))
        return s.insideStyle ? Wp6Flow::Go : HardPage(p);
      if (g.sub >= 0x0A && g.sub <= 0x13) {
        bool handled = false;
        return Wp6TableCode(p, g.sub, &g, &handled);
      }
      return Wp6Flow::Go;
    case 0xD4:
      switch (g.sub) {
        case 0x02: UnderlineMode(p, g.data.At(0)); return Wp6Flow::Go;
        case 0x1A:
        case 0x1B: FontGroup(p, g); return Wp6Flow::Go;
        case 0x42: s.attr |= WP6A_HIDDEN; return Wp6Flow::Go;
        case 0x43: s.attr &= uint16_t(~WP6A_HIDDEN); return Wp6Flow::Go;
        case 0x2A:
        case 0x2B:
        case 0x2C: Wp6TableGroup(p, g); return Wp6Flow::Go;
        default: break;
      }
      break;
    case 0xDD:
      if (g.sub == 0x08) {
        s.insideStyle = 1;
        return ParaBreak(p, true);
      }
      if (g.sub == 0x09) s.insideStyle = 0;
      return Wp6Flow::Go;
    case 0xDF:
      if (g.sub <= 0x02) Wp6GraphicBox(p, g);
      else if (g.sub == 0x03) Wp6GraphicLine(p, g);
      return Wp6Flow::Go;
    default: break;
  }
  Wp6FormatGroup(p, g);
  return Wp6Flow::Go;
}

Wp6Flow OneByte(WP6PROC* p, uint8_t c) {
  if (c >= 0x21 && c <= 0x7F) {
    ContentChar(p, c);
    return Wp6Flow::Go;
  }
  if (c >= 0x01 && c <= 0x20) {
    ContentChar(p, kOneByte[c - 1]);
    return Wp6Flow::Go;
  }
  switch (c) {
    case 0x80: case 0xCD: case 0xCE: case 0xCF: ContentChar(p, ' '); return Wp6Flow::Go;
    case 0x81: ContentSpecial(p, SOSPECIAL_HARDSPACE); return Wp6Flow::Go;
    case 0x82: case 0x83: case 0x85: ContentSpecial(p, SOSPECIAL_OPTHYPHEN); return Wp6Flow::Go;
    case 0x84: ContentSpecial(p, SOSPECIAL_HARDHYPHEN); return Wp6Flow::Go;
    case 0xB4: case 0xB5: case 0xC7: case 0xC8: case 0xCA:
      if (p->spot.insideStyle) {
        Wp6PutSpecial(p, SOSPECIAL_HARDPAGE, 2);
        Wp6ParaEnd(p);
        return Wp6Flow::Go;
      }
      return HardPage(p);
    case 0xB6: case 0xB7: case 0xB8: case 0xB9: case 0xC9: case 0xCB: case 0xCC: return ParaBreak(p);
    default: break;
  }
  bool handled = false;
  return Wp6TableCode(p, c, nullptr, &handled);
}

void PutAttributes(WP6PROC* p) {
  const WP6SPOT& s = p->spot;
  struct On {
    uint16_t attrBit, styleBit;
    int attr;
  };
  static constexpr On kOrder[] = {
      {WP6A_BOLD, WP6S_BOLD, SOATTR_BOLD},           {WP6A_ITALIC, WP6S_ITALIC, SOATTR_ITALIC},
      {WP6A_SHADOW, WP6S_SHADOW, SOATTR_SHADOW},     {WP6A_OUTLINE, WP6S_OUTLINE, SOATTR_OUTLINE},
      {WP6A_SMALLCAPS, WP6S_SMALLCAPS, SOATTR_SMALLCAPS}, {WP6A_UNDERLINE, 0, SOATTR_UNDERLINE},
      {WP6A_WUNDERLINE, 0, SOATTR_WUNDERLINE},       {WP6A_DUNDERLINE, 0, SOATTR_DUNDERLINE},
      {WP6A_STRIKEOUT, 0, SOATTR_STRIKEOUT},         {WP6A_SUPERSCRIPT, 0, SOATTR_SUPERSCRIPT},
      {WP6A_SUBSCRIPT, 0, SOATTR_SUBSCRIPT}};
  for (const On& o : kOrder)
    if ((s.attr & o.attrBit) || (s.fontStyle & o.styleBit)) Wp6PutAttr(p, o.attr, true);
}

}  // namespace

void Wp6Bail(WP6PROC* p) { Wp6Put<SORTN_BAILOUT>(p, int16_t(1)); }

void Wp6PutHeight(WP6PROC* p) {
  const WP6SPOT& s = p->spot;
  uint32_t h = s.fontSize;
  if (s.ratioNum && s.ratioDen) h = h * s.ratioNum / s.ratioDen;
  Wp6Put<SORTN_PUTCHARHEIGHT>(p, uint16_t(h));
}

void Wp6ParaStart(WP6PROC* p) {
  WP6WORK& w = p->work;
  if (w.paraStarted) return;
  w.paraStarted = 1;
  for (; w.leadingTabs; --w.leadingTabs) Wp6PutSpecial(p, SOSPECIAL_TAB, SOCF_COUNT);
}

void Wp6ParaEnd(WP6PROC* p) {
  WP6WORK& w = p->work;
  WP6SPOT& s = p->spot;
  w.paraStarted = 0;
  w.leadingTabs = 0;
  if (w.indentsChanged) {
    Wp6PutBaseIndents(p);
    w.indentsChanged = 0;
  }
  if (s.alignInForce != 1) {
    Wp6PutAlign(p, s.align);
    s.alignInForce = 1;
  }
  w.curX = s.firstIndent;
}

bool Wp6Break(WP6PROC* p, int code) {
  int32_t back = int32_t(p->work.end - p->work.cur);
  p->spot.position -= back;
  if (Wp6Put<SORTN_PUTBREAK>(p, int16_t(code), int32_t(0)) == 1) return true;
  p->spot.position += back;
  return false;
}

int16_t Wp6StreamRead(HFILE file, HPROC proc) {
  WP6PROC* p = VwProc<WP6PROC>(proc);
  if (!p || !p->work.code) return -1;
  WP6WORK& w = p->work;
  WP6SPOT& s = p->spot;
  w.file = file;
  if (s.pending & WP6P_ENDTABLE) {
    Wp6Put<SORTN_ENDTABLE>(p);
    s.columns = 0;
  }
  if (s.pending & WP6P_HARDPAGE) Wp6PutSpecial(p, SOSPECIAL_HARDPAGE, 2);
  s.pending = 0;
  PutAttributes(p);
  Wp6PutHeight(p);
  Wp6Put<SORTN_PUTCHARFONTBYID>(p, int32_t(s.fontId));
  Wp6FormatStart(p);
  w.paraStarted = 0;
  w.leadingTabs = 0;
  if (s.columns) Wp6CellStart(p);
  w.cur = w.end = 0;

  for (;;) {
    if (w.cur == w.end && !Refill(p, 1)) return -1;
    uint8_t c = w.code[w.cur];
    Wp6Flow flow = Wp6Flow::Go;
    if (c < 0xD0) {
      ++w.cur;
      flow = OneByte(p, c);
    } else {
      uint32_t len = Frame(p);
      if (!len) return -1;
      const uint8_t* at = w.code + w.cur;
      if (c >= 0xF0) {
        uint8_t b1 = at[1], b2 = at[2];
        w.cur += len;
        switch (c) {
          case 0xF0: ExtendedChar(p, b1, b2); break;
          case 0xF1:
            if (b1 == 0) flow = Undo(p);
            break;
          case 0xF2: Attribute(p, b1, true); break;
          case 0xF3: Attribute(p, b1, false); break;
          default: break;
        }
      } else {
        Wp6Group g{};
        g.code = c;
        g.sub = at[1];
        g.length = uint16_t(len);
        g.flags = at[4];
        size_t head = 7;
        if (g.flags & 0x80) {
          g.idCount = at[5];
          g.ids = at + 6;
          head = 8 + 2u * g.idCount;
        }
        g.data = Wp6Data{at + head, len - head - 1};
        g.dataPos = s.position - int32_t(w.end - w.cur) + int32_t(head);
        w.cur += len;
        flow = Group(p, g);
      }
    }
    if (flow == Wp6Flow::Stop) return 0;
    if (flow == Wp6Flow::End) return -1;
  }
}
