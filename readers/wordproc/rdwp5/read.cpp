// The code stream: framing of functions and groups, characters, attributes, fonts and the
// sub-documents read inline.
#include <byterun.h>

#include <cstring>

#include "rdwp5.h"

namespace {

// Extended characters: ANSI values of character c of set s; 0x20 where there is none.
constexpr uint8_t kSet1[] = {
    0x20, 0x20, 0x20, 0x20, 0xAF, 0x2F, 0xB4, 0xA8, 0x2D, 0x20, 0x20, 0x20, 0x2C, 0x2C, 0xB0,
    0xB7, 0x22, 0xB8, 0x20, 0x20, 0x20, 0x20, 0x20, 0xDF, 0x20, 0x20, 0xC1, 0xE1, 0xC2, 0xE2,
    0xC4, 0xE4, 0xC0, 0xE0, 0xC5, 0xE5, 0xC6, 0xE6, 0xC7, 0xE7, 0xC9, 0xE9, 0xCA, 0xEA, 0xCB,
    0xEB, 0xC8, 0xE8, 0xCD, 0xED, 0xCE, 0xEE, 0xCF, 0xEF, 0xCC, 0xEC, 0xD1, 0xF1, 0xD3, 0xF3,
    0xD4, 0xF4, 0xD6, 0xF6, 0xD2, 0xF2, 0xDA, 0xFA, 0xDB, 0xFB, 0xDC, 0xFC, 0xD9, 0xF9, 0x20,
    0xFF, 0xC3, 0xE3, 0xD0, 0xF0, 0xD8, 0xF8, 0xD5, 0xF5, 0xDD, 0xFD, 0xD0, 0xF0, 0xDE, 0xFE};
static_assert(sizeof kSet1 == 90);
constexpr uint8_t kSet4Head[] = {0x20, 0xB0, 0x20, 0x20, 0x20, 0xB6, 0xA7, 0xA1, 0xBF,
                                 0xAB, 0xBB, 0xA3, 0xA5, 0x20, 0x20, 0xAA, 0xBA, 0xBD,
                                 0xBC, 0xA2, 0xB2, 0x20, 0xAE, 0xA9, 0xA4, 0xBE, 0xB3,
                                 0x20, 0x92, 0x91, 0x20, 0x20, 0x20, 0x20, 0xAD};
static_assert(sizeof kSet4Head == 35);
constexpr uint8_t kSet6Head[] = {0xAD, 0xB1, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xF7};

// The ANSI value of an extended character, or 0 when it has none.
int ExtendedChar(int set, int c) {
  switch (set) {
    case 1: return c < 90 ? kSet1[c] : 0;
    case 3: return c < 5 ? 0x7F : 0;
    case 4:
      if (c < 35) return kSet4Head[c];
      if (c < 78) return 0x20;
      return c == 78 ? 0xB9 : 0;
    case 6:
      if (c < 9) return kSet6Head[c];
      if (c == 20) return 0xAC;
      if (c == 37) return 0xB5;
      if (c == 39) return 0xD7;
      return c < 40 ? 0x20 : 0;
    case 8:
      if (c < 25) return 0x20;
      return c == 25 ? 0xB5 : 0;
    default: return 0;
  }
}

void PutAttr(WP5PROC* p, uint16_t attr, bool on) {
  Wp5Put<SORTN_PUTCHARATTR>(p, attr, uint16_t(on ? 1 : 0));
}

// Sets or clears mask in bits; when it changes, the attribute is sent unless the font carries
// it already (fontMask of the font bits).
void Switch(WP5PROC* p, uint8_t& bits, uint8_t mask, bool on, uint16_t attr, uint8_t fontMask) {
  if (((bits & mask) != 0) == on) return;
  bits = on ? uint8_t(bits | mask) : uint8_t(bits & ~mask);
  if (fontMask && (p->spot.fmt.fontBits & fontMask)) return;
  PutAttr(p, attr, on);
}

void AttributeCode(WP5PROC* p, int a, bool on) {
  WP5FORMAT& s = p->spot.fmt;
  static constexpr uint8_t kSizes[] = {WP5R_EXTRALARGE, WP5R_VERYLARGE, WP5R_LARGE, WP5R_SMALL,
                                       WP5R_FINE};
  if (a <= 4) {
    uint8_t m = kSizes[a];
    if (((s.relSize & m) != 0) == on) return;
    s.relSize = on ? uint8_t(s.relSize | m) : uint8_t(s.relSize & ~m);
    Wp5Put<SORTN_PUTCHARHEIGHT>(p, Wp5RelHeight(s));
    return;
  }
  switch (a) {
    case 5: Switch(p, s.fontBits, WP5F_SUPERSCRIPT, on, SOATTR_SUPERSCRIPT, 0); break;
    case 6: Switch(p, s.attr, WP5A_SUBSCRIPT, on, SOATTR_SUBSCRIPT, 0); break;
    case 7: Switch(p, s.attr, WP5A_OUTLINE, on, SOATTR_OUTLINE, WP5F_FONTOUTLINE); break;
    case 8: Switch(p, s.attr, WP5A_ITALIC, on, SOATTR_ITALIC, WP5F_FONTITALIC); break;
    case 9: Switch(p, s.attr, WP5A_SHADOW, on, SOATTR_SHADOW, WP5F_FONTSHADOW); break;
    case 11: Switch(p, s.attr, WP5A_DUNDERLINE, on, SOATTR_DUNDERLINE, 0); break;
    case 12: Switch(p, s.attr, WP5A_BOLD, on, SOATTR_BOLD, WP5F_FONTBOLD); break;
    case 13: Switch(p, s.attr, WP5A_STRIKEOUT, on, SOATTR_STRIKEOUT, 0); break;
    case 14: Switch(p, s.attr, WP5A_UNDERLINE, on, Wp5UnderlineAttr(s), 0); break;
    case 15: Switch(p, s.fontBits, WP5F_SMALLCAPS, on, SOATTR_SMALLCAPS, WP5F_FONTSMALLCAPS); break;
    default: break;  // 10 and unknown codes
  }
}

// The attributes in force, at the start of every read.
void PutAttributes(WP5PROC* p) {
  const WP5FORMAT& s = p->spot.fmt;
  if ((s.attr & WP5A_BOLD) || (s.fontBits & WP5F_FONTBOLD)) PutAttr(p, SOATTR_BOLD, true);
  if (s.attr & WP5A_UNDERLINE) PutAttr(p, Wp5UnderlineAttr(s), true);
  if (s.attr & WP5A_DUNDERLINE) PutAttr(p, SOATTR_DUNDERLINE, true);
  if ((s.attr & WP5A_ITALIC) || (s.fontBits & WP5F_FONTITALIC)) PutAttr(p, SOATTR_ITALIC, true);
  if (s.attr & WP5A_STRIKEOUT) PutAttr(p, SOATTR_STRIKEOUT, true);
  if ((s.attr & WP5A_SHADOW) || (s.fontBits & WP5F_FONTSHADOW)) PutAttr(p, SOATTR_SHADOW, true);
  if ((s.attr & WP5A_OUTLINE) || (s.fontBits & WP5F_FONTOUTLINE)) PutAttr(p, SOATTR_OUTLINE, true);
  if (s.attr & WP5A_SUBSCRIPT) PutAttr(p, SOATTR_SUBSCRIPT, true);
  if (s.fontBits & (WP5F_SMALLCAPS | WP5F_FONTSMALLCAPS)) PutAttr(p, SOATTR_SMALLCAPS, true);
  if (s.fontBits & WP5F_SUPERSCRIPT) PutAttr(p, SOATTR_SUPERSCRIPT, true);
}

Wp5Flow ParaBreak(WP5PROC* p) {
  if (Wp5Put<SORTN_PUTBREAK>(p, int16_t(SOBREAK_PARA), int32_t(0)) == 1) return Wp5Flow::Stop;
  Wp5ParaReset(p);
  p->spot.fmt.paraContent = 0;
  return Wp5Flow::Go;
}

void Char(WP5PROC* p, int c) {
  p->spot.fmt.paraContent = 1;
  Wp5Put<SORTN_PUTCHAR>(p, uint16_t(c));
}

// How many of the n bytes at s are character codes sent as themselves, counted from the first
// (0x2D is the hard hyphen).
int32_t PlainChars(const uint8_t* s, int32_t n) {
  return int32_t(ByteRun(s, n > 0 ? size_t(n) : 0, [](auto b) { return (b < 0x20) | (b > 0x7F) | (b == 0x2D); }));
}

// The plain character just taken, with the plain characters buffered after it, in one call:
// the chunker stores a string exactly as the characters one by one. A run never passes the
// buffer's end nor the end of a sub-document, whose count is checked before each code byte.
void PlainRun(WP5PROC* p) {
  VXBUFFER* vx = &p->frame.stream;
  WP5FORMAT& s = p->spot.fmt;
  const uint8_t* run = vx->next - 1;
  int32_t room = vx->count;
  if (s.subdocState != WP5SUB_NONE && s.bytesLeft < room) room = s.bytesLeft > 0 ? s.bytesLeft : 0;
  int32_t n = PlainChars(run + 1, room);
  vx->next += n;
  vx->count = int16_t(vx->count - n);
  if (s.subdocState != WP5SUB_NONE) s.bytesLeft -= n;
  s.paraContent = 1;
  Wp5Put<SORTN_PUTSTRING>(p, reinterpret_cast<LPCSTR>(run), uint16_t(n + 1));
}

// Fixed-length functions: the total length of each, code and closing byte included.
constexpr uint8_t kFixedLength[8] = {4, 9, 11, 3, 3, 5, 6, 7};

Wp5Flow Fixed(WP5PROC* p, int c) {
  if (c >= 0xC8) return Wp5Flow::Go;
  uint8_t buf[16];
  size_t n = kFixedLength[c - 0xC0] - 2u;
  if (!Wp5GetBytes(p, buf, n + 1) || buf[n] != c) {
    Wp5Bail(p);
    return Wp5Flow::End;
  }
  Wp5Data d{buf, n};
  WP5FORMAT& s = p->spot.fmt;
  switch (c) {
    case 0xC0: {
      int ch = d.B(), set = d.B();
      s.paraContent = 1;
      int v = ExtendedChar(set, ch);
      if (v)
        Wp5Put<SORTN_PUTCHAR>(p, uint16_t(v));
      else
        Wp5PutSpecial(p, SOSPECIAL_UNMAPPED, SOCF_COUNT);
      return Wp5Flow::Go;
    }
    case 0xC1: return Wp5TabFunction(p, d);
    case 0xC2: return Wp5IndentFunction(p, d);
    case 0xC3: AttributeCode(p, d.B(), true); return Wp5Flow::Go;
    case 0xC4: AttributeCode(p, d.B(), false); return Wp5Flow::Go;
    default: return Wp5Flow::Go;
  }
}

// Group D1 subgroup 1.
void FontChange(WP5PROC* p, Wp5Data& d, uint16_t length) {
  WP5FORMAT& s = p->spot.fmt;
  d.Skip(3);
  uint16_t size = d.W();
  uint8_t flags;
  if (length == 32) {
    d.Skip(13);
    flags = d.B();
    d.Skip(8);
    s.fontId = d.B();
  } else {
    // The 5.1 form: the word read above is the old font's pitch (120 for 10 cpi), not a size;
    // the new point size (1/50 point) follows the new font id.
    d.Skip(22);
    s.fontId = d.B();
    size = d.W();
    d.Skip(2);
    flags = d.B();
  }
  s.fontSize = uint16_t(size / 25);
  Wp5Put<SORTN_PUTCHARHEIGHT>(p, Wp5RelHeight(s));
  struct Bit {
    uint8_t flag, font, own, ownBits;  // ownBits 0: attr, 1: fontBits
    uint16_t attr;
  };
  static constexpr Bit kBits[] = {
      {0x80, WP5F_FONTBOLD, WP5A_BOLD, 0, SOATTR_BOLD},
      {0x08, WP5F_FONTITALIC, WP5A_ITALIC, 0, SOATTR_ITALIC},
      {0x04, WP5F_FONTOUTLINE, WP5A_OUTLINE, 0, SOATTR_OUTLINE},
      {0x02, WP5F_FONTSHADOW, WP5A_SHADOW, 0, SOATTR_SHADOW},
      {0x01, WP5F_FONTSMALLCAPS, WP5F_SMALLCAPS, 1, SOATTR_SMALLCAPS},
  };
  for (const Bit& b : kBits) {
    bool on = (flags & b.flag) != 0;
    if (((s.fontBits & b.font) != 0) == on) continue;
    s.fontBits = on ? uint8_t(s.fontBits | b.font) : uint8_t(s.fontBits & ~b.font);
    bool own = ((b.ownBits ? s.fontBits : s.attr) & b.own) != 0;
    if (!own) PutAttr(p, b.attr, on);
  }
  Wp5Put<SORTN_PUTCHARFONTBYID>(p, int32_t(s.fontId));
}

// Group D3 subgroup 1.
void UnderlineMode(WP5PROC* p, Wp5Data& d) {
  WP5FORMAT& s = p->spot.fmt;
  uint8_t w = d.B() & 1;
  if (w == (s.underlineMode & 1)) return;
  s.underlineMode = w;
  if (!(s.attr & WP5A_UNDERLINE)) return;
  PutAttr(p, w ? SOATTR_WUNDERLINE : SOATTR_UNDERLINE, false);
  PutAttr(p, w ? SOATTR_UNDERLINE : SOATTR_WUNDERLINE, true);
}

// Group D9 subgroup 2 outside any sub-document: its text is read inline.
Wp5Flow SubdocStart(WP5PROC* p, uint16_t length) {
  WP5SPOT& sp = p->spot;
  sp.backup = sp.fmt;
  Wp5Defaults(&sp.fmt);
  Wp5Get(p), Wp5Get(p), Wp5Get(p);
  sp.fmt.subdocState = WP5SUB_DOC;
  sp.fmt.bytesLeft = int32_t(length) - 7;
  sp.fmt.hdrKind = 4;
  sp.fmt.hdrOccurrence = 0;
  if (Wp5Put<SORTN_PUTBREAK>(p, int16_t(SOBREAK_SUBDOCSTART), int32_t(0)) == 1) return Wp5Flow::Stop;
  Wp5Put<SORTN_SUBDOCINFO>(p, uint16_t(4), uint16_t(0));
  return Wp5Flow::Go;
}

// Bytes left used up (zero or below: a group may overrun the count).
Wp5Flow SubdocEnd(WP5PROC* p) {
  WP5SPOT& sp = p->spot;
  if (sp.fmt.subdocState == WP5SUB_INITIAL) {
    sp.fmt.subdocState = WP5SUB_NONE;
    Wp5Seek(&p->frame.stream, sp.fmt.savedDocPtr);
    return Wp5Flow::Go;
  }
  sp.fmt.subdocState = WP5SUB_NONE;
  for (int i = 0; i < 4; ++i) Wp5Get(p);
  sp.fmt = sp.backup;
  sp.fmt.subdocState = WP5SUB_NONE;
  sp.fmt.hdrKind = sp.fmt.hdrOccurrence = 0;
  if (Wp5Put<SORTN_PUTBREAK>(p, int16_t(SOBREAK_SUBDOCEND), int32_t(0)) == 1) return Wp5Flow::Stop;
  return Wp5Flow::Go;
}

Wp5Flow Group(WP5PROC* p, int c, std::vector<uint8_t>& buf) {
  int32_t codePos = VXTELL(&p->frame.stream) - 1;
  int32_t leftBefore = p->spot.fmt.bytesLeft + 1;  // the code byte was counted too
  int sub = Wp5Get(p);
  uint16_t lo = uint16_t(Wp5Get(p));
  uint16_t length = uint16_t(lo | Wp5Get(p) << 8);
  if (c == 0xD9 && sub == 2 && p->spot.fmt.subdocState == WP5SUB_NONE) return SubdocStart(p, length);
  buf.resize(length);
  // The file may end inside the group: it cannot be closed then.
  if (!Wp5GetBytes(p, buf.data(), length) || length == 0 || buf[length - 1] != c) {
    Wp5Bail(p);
    return Wp5Flow::End;
  }
  Wp5Data d{buf.data(), size_t(length) - 1};
  switch (c) {
    case 0xD1:
      if (sub == 1) FontChange(p, d, length);
      return Wp5Flow::Go;
    case 0xD3:
      if (sub == 0) {
        d.Skip(4);
        p->spot.fmt.decimalChar = uint8_t(d.W() & 0xFF);
      } else if (sub == 1) {
        UnderlineMode(p, d);
      }
      return Wp5Flow::Go;
    default: {
      Wp5Flow f = Wp5Group(p, c, sub, d, codePos);
      if (f == Wp5Flow::Stop && (p->spot.fmt.pending & WP5P_CLOSING)) {
        // Taken again by the next read, which goes on where the cells' closing stopped.
        Wp5Seek(&p->frame.stream, codePos);
        if (p->spot.fmt.subdocState != WP5SUB_NONE) p->spot.fmt.bytesLeft = leftBefore;
      }
      return f;
    }
  }
}

}  // namespace

int Wp5Get(WP5PROC* p) {
  int c = VxGetByte(&p->frame.stream);
  if (p->spot.fmt.subdocState != WP5SUB_NONE) --p->spot.fmt.bytesLeft;
  return c;
}

bool Wp5GetBytes(WP5PROC* p, uint8_t* out, size_t n) {
  VXBUFFER* vx = &p->frame.stream;
  size_t done = 0;
  bool ended = false;
  while (done < n) {
    if (vx->count > 0) {
      size_t k = n - done < size_t(vx->count) ? n - done : size_t(vx->count);
      std::memcpy(out + done, vx->next, k);
      vx->next += k;
      vx->count = int16_t(vx->count - int16_t(k));
      done += k;
      continue;
    }
    int b = VxGetByte(vx);  // refills the buffer
    if (b < 0) {
      ended = true;
      break;
    }
    out[done++] = uint8_t(b);
  }
  if (p->spot.fmt.subdocState != WP5SUB_NONE) p->spot.fmt.bytesLeft -= int32_t(done + (ended ? 1 : 0));
  return !ended;
}

uint16_t Wp5RelHeight(const WP5FORMAT& s) {
  uint32_t h = s.fontSize;
  if (s.relSize & WP5R_EXTRALARGE) h = h * 2;
  else if (s.relSize & WP5R_VERYLARGE) h = h * 15 / 10;
  else if (s.relSize & WP5R_LARGE) h = h * 12 / 10;
  else if (s.relSize & WP5R_SMALL) h = h * 8 / 10;
  else if (s.relSize & WP5R_FINE) h = h * 6 / 10;
  return uint16_t(h);
}

void Wp5Bail(WP5PROC* p) { Wp5Put<SORTN_BAILOUT>(p, int16_t(1)); }

// What an owed hard page is sent with: no SOCF_COUNT.
constexpr int kOwedPageFlags = 2;

int16_t Wp5StreamRead(HFILE file, HPROC proc) {
  WP5PROC* p = VwProc<WP5PROC>(proc);
  if (!p) return -1;
  p->work.file = file;
  WP5FORMAT& s = p->spot.fmt;
  if (s.pending & WP5P_ENDTABLE) Wp5Put<SORTN_ENDTABLE>(p);
  // The page a row or table end owes comes first, not counted: the count at the cut already
  // stands after that end.
  if (s.pending & WP5P_HARDPAGE) Wp5PutSpecial(p, SOSPECIAL_HARDPAGE, kOwedPageFlags);
  // The table's column count stays: the rows read after a stop inside a table still give their
  // row formats with every cell (a count cleared here would give them none).
  s.pending &= WP5P_CLOSING;
  s.paraContent = 0;
  p->work.alignOverride = p->work.tabSetSent = p->work.rightMarginTab = 0;
  if (s.hdrKind) Wp5Put<SORTN_SUBDOCINFO>(p, s.hdrKind, s.hdrOccurrence);
  PutAttributes(p);
  Wp5Put<SORTN_PUTCHARHEIGHT>(p, Wp5RelHeight(s));
  Wp5Put<SORTN_PUTCHARFONTBYID>(p, int32_t(s.fontId));
  Wp5ReadFormatStart(p);

  std::vector<uint8_t> buf;
  for (;;) {
    if (s.subdocState != WP5SUB_NONE && s.bytesLeft <= 0) {
      Wp5Flow f = SubdocEnd(p);
      if (f == Wp5Flow::Stop) return 0;
    }
    int c = Wp5Get(p);
    Wp5Flow flow = Wp5Flow::Go;
    if (c < 0) {
      Wp5Put<SORTN_PUTBREAK>(p, int16_t(SOBREAK_EOF), int32_t(0));
      return -1;
    }
    if (c >= 0x20 && c <= 0x7F) {
      if (c == 0x2D) {
        s.paraContent = 1;
        Wp5PutSpecial(p, SOSPECIAL_HARDHYPHEN, SOCF_COUNT);
      } else {
        PlainRun(p);
      }
      continue;
    }
    switch (c) {
      case 0x0A: case 0x91: case 0x99: flow = ParaBreak(p); break;
      case 0x0B: case 0x0D: case 0x94: case 0x95: Char(p, 0x20); break;
      case 0x0C:
        Wp5PutSpecial(p, SOSPECIAL_HARDPAGE, 2);
        flow = ParaBreak(p);
        break;
      case 0xA0: Wp5PutSpecial(p, SOSPECIAL_HARDSPACE, SOCF_COUNT); break;
      case 0xA9: case 0xAA: case 0xAB: Char(p, 0x2D); break;
      case 0xAC: case 0xAD: case 0xAE: Wp5PutSpecial(p, SOSPECIAL_OPTHYPHEN, SOCF_COUNT); break;
      case 0xB0:
        Wp5PutSpecial(p, SOSPECIAL_HARDPAGE, SOCF_COUNT);
        s.numColumns = 0;
        break;
      case 0x87:
        s.curColumn = 0;
        Wp5ReadColumn(p, 0);
        break;
      case 0x8C:
        if (s.numColumns && !s.columnFlag) {
          ++s.curColumn;
          Wp5ReadColumn(p, s.curColumn);
        }
        flow = ParaBreak(p);
        break;
      case 0x88: case 0xAF: s.numColumns = 0; break;
      default:
        if (c >= 0xC0 && c <= 0xCF) flow = Fixed(p, c);
        else if (c >= 0xD0) flow = Group(p, c, buf);
        break;
    }
    if (flow == Wp5Flow::Stop) return 0;
    if (flow == Wp5Flow::End) return -1;
  }
}
