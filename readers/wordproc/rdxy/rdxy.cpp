// rdxy: XyWrite, Nota Bene and Signature documents, one word-processing section.
//
// Plain DOS text with commands between the guillemet bytes 0xAE and 0xAF, a few single-byte
// codes and two three-byte character escapes. Headers, footers and footnotes are the text up to
// their closing guillemet, passed as sub-documents.
#include <algorithm>
#include <cstring>

#include <chunker.h>
#include <frame.h>

#include "rdxy.h"
#include "wpcommon.h"

namespace {

// Turns the byte stream into calls on the frame. XyStreamOpen fills the spot with default formats,
// and each XyStreamRead wraps the record in an XyReader whose Read first puts the complete current
// format and then handles bytes until a break ends the read. Command picks a handler by two
// capital letters; the handlers change the format in the spot and put the result. Since the
// position and format live in the spot, a later read can go on from there, and code that may end a
// read must bring the spot up to date before it puts the break.
const VWFORMATENTRY kFormats[] = {{1033, VWKIND_WP, "XyWrite / Nota Bene"}, {1063, VWKIND_WP, "XyWrite / Nota Bene"}};

constexpr int kOpen = 0xAE, kClose = 0xAF;

// Indexed by code minus 0x10, so the 0x34 entries serve codes 0x10 to 0x43. The range test in
// Extended must change together with the size.
const uint8_t kExtended[0x34] = {
    0x9E, 0xCF, 0xD1, 0xB7, 0xB8, 0xBE, 0xD3, 0xD4, 0xD6, 0xD5, 0x40, 0xB5, 0xD0, 0xD2, 0xD8, 0xD7,
    0xC7, 0xB6, 0xBD, 0xDD, 0xC6, 0xDE, 0xE0, 0x40, 0xF0, 0x40, 0xE2, 0xF2, 0xE3, 0x40, 0xF3, 0xE5,
    0xE4, 0xF4, 0xE6, 0x40, 0x40, 0x40, 0xF5, 0xE7, 0x40, 0xF7, 0xE8, 0xE9, 0xF9, 0xEB, 0xFB, 0xEC,
    0x40, 0xEE, 0x40, 0xEF};

uint8_t SignatureMap(int code) {
  static const uint8_t kAt[] = {0x9B, 0x9D, 0x9E, 0xA9, 0xB5, 0xB6, 0xB7, 0xB8, 0xC6, 0xC7, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3,
                                0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xDD, 0xDE, 0xE0, 0xE2, 0xE3, 0xE4, 0xE5, 0xE7, 0xE8, 0xE9,
                                0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF2, 0xF3, 0xF4, 0xF5, 0xF7, 0xF9, 0xFB, 0xFC};
  // These two are answered before the list is searched and their results are not mapped again:
  // 0xBD gives 0x9B, while a 0x9B in the document is in the list and gives 0x40.
  if (code == 0xBD) return 0x9B;
  if (code == 0xBE) return 0x9D;
  for (uint8_t c : kAt) {
    if (c == code) return 0x40;
  }
  return uint8_t(code);
}

// Puts a stop at every eighth column: 8, 16, 24 and so on. The -1 goes into the slot after the
// last stop, so the arrays must hold at least XY_MAXTABS + 1 entries.
void DefaultTabs(XYFORMAT& f) {
  for (int i = 0; i < XY_MAXTABS; ++i) {
    f.tabs[i] = int16_t(8 * (i + 1));
    f.kinds[i] = CHTAB_LEFT;
  }
  f.tabs[XY_MAXTABS] = -1;
  f.kinds[XY_MAXTABS] = 0;
  f.tabCount = XY_MAXTABS;
}

void DefaultFormat(XYFORMAT& f) {
  std::memset(&f, 0, sizeof f);
  f.align = SOALIGN_LEFT;
  f.height = 24;
  f.right = XY_PAGECOLUMNS;
  f.tabPos = -1;
  DefaultTabs(f);
}

// A line spacing of 120 is one line: LS multiplies a plain number by 120, and PutSpacing doubles
// it to 240 for the frame.
void DefaultPara(XYPARA& p) {
  std::memset(&p, 0, sizeof p);
  p.spacingKind = 3;
  p.lineSpacing = 120;
}

bool IsUpper(int c) { return c >= 'A' && c <= 'Z'; }
bool IsLetter(int c) { return IsUpper(c) || (c >= 'a' && c <= 'z'); }
// Accepts capitals only; a lower-case digit gives -1, and Hex then drops the escape.
int HexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The result of ReadList. One sign anywhere sets relative for the whole list, and digits stays
// false when no number was given. Entries past count keep their initial value, so handlers may
// convert v[0] of an empty list.
struct XYLIST {
  int count = 0;
  bool relative = false;
  bool digits = false;
  XYVALUE v[XY_MAXTABS] = {};
};

// Lives for a single read. Whatever must outlast it goes through s_ into the spot; the object
// holds only pointers and references into the record.
class XyReader {
 public:
  explicit XyReader(RDXYPROC* p) : p_(p), s_(p->spot), f_(&p->frame), vx_(&p->frame.stream) {}
  void Read();

 private:
  // Return means the frame has ended this read. It has to be handed up to Read at once, without
  // further puts.
  enum class Flow { Go, Return };
  XYFORMAT& F() { return s_.format; }
  XYPARA& P() { return s_.para; }

  int Get() { return VxGetByte(vx_); }
  // Reads on past the matching close, counting nested pairs; depth 1 inside a command.
  void Skip(int depth = 1) {
    // A caller that has itself just read an opening guillemet passes 2, one for the command and
    // one for the nested pair. The end of the file also ends the loop, so an unclosed command
    // cannot hang it.
    while (depth > 0) {
      int c = Get();
      if (c < 0) return;
      if (c == kOpen) ++depth;
      if (c == kClose) --depth;
    }
  }
  // Callers finish their changes to the spot and the stream position before this call, so a read
  // that starts after the break finds the state that belongs there.
  Flow Break(int16_t code) {
    return VwSortn<SORTN_PUTBREAK>(f_, code, int32_t(0)) == 1 ? Flow::Return : Flow::Go;
  }
  void PutSpacing() {
    int64_t line = std::clamp<int64_t>(int64_t(P().lineSpacing) * 2, INT32_MIN, INT32_MAX);
    VwSortn<SORTN_PUTPARASPACING>(f_, uint16_t(P().spacingKind), int32_t(line), int32_t(0), int32_t(P().leading));
  }
  void PutIndents() {
    // With left 10, other 5 and first 0, the paragraph starts at column 15 and its first line at
    // 10, a hanging indent. A right margin of 12 would then count as 15, so that the right never
    // lies before either of them. The frame gets it as a distance from the page's right edge.
    int left = F().left + F().other;
    int first = F().left + F().first;
    int r = std::max({int(F().right), left, first});
    VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(left * XY_COLUMNTWIPS), int32_t((XY_PAGECOLUMNS - r) * XY_COLUMNTWIPS),
                                  int32_t(first * XY_COLUMNTWIPS));
  }
  void PutTabs() {
    VwSortn<SORTN_STARTTABSTOPS>(f_);
    // The first negative entry ends the list, not tabCount, so whoever shortens the list must
    // write the -1.
    for (int i = 0; i < XY_TABSLOTS && F().tabs[i] >= 0; ++i) {
      CHTABSTOP t{};
      t.type = F().kinds[i];
      t.alignChar = '.';
      t.leader = 0;
      t.position = F().tabs[i] * XY_COLUMNTWIPS;
      VwSortn<SORTN_PUTTABSTOP>(f_, static_cast<const CHTABSTOP*>(&t));
    }
    VwSortn<SORTN_ENDTABSTOPS>(f_);
  }
  // Justification overrides the alignment without replacing it, so NJ brings back whatever FC, FL
  // or FR set last.
  void PutAlign() { VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(F().justify ? SOALIGN_JUSTIFY : F().align)); }
  uint16_t AttrOf(uint8_t bit) const {
    switch (bit) {
      case 0x01: return SOATTR_BOLD;
      case 0x02: return s_.para.wordUnderline ? SOATTR_WUNDERLINE : SOATTR_UNDERLINE;
      case 0x04: return SOATTR_ITALIC;
      case 0x08: return SOATTR_SUPERSCRIPT;
      default: return SOATTR_SUBSCRIPT;
    }
  }
  // Puts only the bits that differ, those going off before those coming on. From 0x03 to 0x05,
  // underline goes off, then italic comes on, and bold is left alone.
  void PutAttrChanges(uint8_t before, uint8_t after) {
    for (uint8_t bit = 0x01; bit <= 0x10; bit <<= 1) {
      if ((before & bit) && !(after & bit)) VwSortn<SORTN_PUTCHARATTR>(f_, AttrOf(bit), uint16_t(0));
    }
    for (uint8_t bit = 0x01; bit <= 0x10; bit <<= 1) {
      if (!(before & bit) && (after & bit)) VwSortn<SORTN_PUTCHARATTR>(f_, AttrOf(bit), uint16_t(1));
    }
  }

  XYLIST ReadList(int max, bool tabs);
  void TabList();
  Flow SubdocStart(uint16_t kind, uint16_t pages);
  void Restore();
  void Mode();
  Flow Command();
  void Extended();
  void Hex();

  RDXYPROC* p_;
  RDXYSPOT& s_;
  VWPROCFRAME* f_;
  VXBUFFER* vx_;
};

// Reads values separated by commas up to the close, which it consumes. "-1.5IN" becomes n = -1, f
// = -50, unit IN, with relative set. Empty items are not counted, so "1,,2" gives two values.
XYLIST XyReader::ReadList(int max, bool tabs) {
  XYLIST list;
  XYVALUE cur{};
  bool any = false, negative = false, fraction = false;
  int fractionDigits = 0, letters = 0;
  auto finish = [&] {
    if (!any) return;
    // One fraction digit counts as tens of hundredths.
    if (fractionDigits == 1) cur.f *= 10;
    // Both parts take the sign, because XyConvert adds them.
    if (negative) cur.n = -cur.n, cur.f = -cur.f;
    if (tabs && letters == 1) cur.unit[1] = 0;
    if (list.count < max) list.v[list.count++] = cur;
    cur = XYVALUE{};
    any = negative = fraction = false;
    fractionDigits = letters = 0;
  };
  for (;;) {
    int c = Get();
    if (c < 0 || c == kClose) break;
    if (c == ',') {
      finish();
      // Once the list is full, the rest of the command is skipped, so the stream still ends up
      // behind the close.
      if (list.count >= max) {
        Skip();
        return list;
      }
    } else if (c == '+' || c == '-') {
      list.relative = true;
      negative = c == '-';
      any = true;
    } else if (c >= '0' && c <= '9') {
      any = list.digits = true;
      if (!fraction) {
        // The cap keeps the next multiplication by ten within range however many digits follow.
        cur.n = std::min(cur.n * 10 + (c - '0'), 1000000);
      } else if (fractionDigits < 2) {
        cur.f = cur.f * 10 + (c - '0');
        ++fractionDigits;
      }
    } else if (c == '.') {
      fraction = any = true;
    } else if (IsLetter(c)) {
      if (letters < 2) cur.unit[letters] = char(c);
      ++letters;
      any = true;
    } else {
      // A space or any other character: the rest of the command is dropped.
      Skip(c == kOpen ? 2 : 1);
      break;
    }
  }
  finish();
  return list;
}

// «TS»: the list is read where it stands; the stops live in the format from here on.
void XyReader::TabList() {
  XYLIST list = ReadList(XY_MAXTABS, true);
  XYFORMAT& f = F();
  // A list without any number removes all stops.
  if (!list.digits) {
    f.tabCount = 0;
    f.tabs[0] = -1;
    return;
  }
  int n = 0;
  for (int i = 0; i < list.count; ++i) {
    const XYVALUE& v = list.v[i];
    // A tab letter is no known unit, so "10R" yields column 10 unscaled, and the letter then
    // selects a right tab.
    int32_t value = XyConvert(v, XY_COLUMNS, 0);
    uint8_t kind = CHTAB_LEFT;
    if (v.unit[0] && !v.unit[1]) {
      kind = v.unit[0] == 'R' ? CHTAB_RIGHT : v.unit[0] == 'C' ? CHTAB_CENTER : v.unit[0] == 'D' ? CHTAB_DECIMAL : CHTAB_LEFT;
    }
    // Relative values shift the existing stops by position and leave their kinds alone: stops 8
    // and 16 with "+2,+3" become 10 and 19. Values beyond the last stop are ignored, and a stop
    // pushed outside 0 to 255 ends the list there.
    if (list.relative) {
      if (i >= f.tabCount) break;
      int64_t moved = int64_t(f.tabs[i]) + value;
      if (moved < 0 || moved > 255) {
        f.tabCount = uint8_t(i);
        f.tabs[i] = -1;
        return;
      }
      f.tabs[i] = int16_t(moved);
      n = f.tabCount;
    } else {
      // An absolute stop out of range drops itself and the rest; those before it are kept.
      if (value < 0 || value >= 256) break;
      f.tabs[n] = int16_t(value);
      f.kinds[n] = kind;
      ++n;
    }
  }
  if (!list.relative) {
    f.tabCount = uint8_t(n);
    f.tabs[n] = -1;
  }
}

XyReader::Flow XyReader::SubdocStart(uint16_t kind, uint16_t pages) {
  // Sub-documents do not nest, as there is only one set of saved formats. A start inside another
  // one is ignored and its text stays in the outer one.
  if (s_.subdoc & 0x01) return Flow::Go;
  s_.subdocFormat = s_.format;
  s_.subdocPara = s_.para;
  // Bit 0x01 says a sub-document is open, bit 0x02 that its SUBDOCINFO has yet to be put. If the
  // read ends at the break, the second bit remains set and the next Read puts the info first.
  s_.subdoc = 0x03;
  s_.subdocKind = kind;
  s_.pages = pages;
  if (Break(SOBREAK_SUBDOCSTART) == Flow::Return) return Flow::Return;
  s_.subdoc &= uint8_t(~0x02);
  VwSortn<SORTN_SUBDOCINFO>(f_, kind, pages);
  return Flow::Go;
}

// Goes back to the format saved by CT and puts only the groups that differ. The saved copy
// remains, so it can be restored again; without a CT it holds the defaults from XyStreamOpen.
void XyReader::Restore() {
  XYFORMAT before = s_.format;
  XYPARA para = s_.para;
  s_.format = s_.saved;
  s_.para = s_.savedPara;
  const XYFORMAT& f = s_.format;
  if (para.spacingKind != P().spacingKind || para.lineSpacing != P().lineSpacing || para.leading != P().leading) PutSpacing();
  if (before.left != f.left || before.right != f.right || before.first != f.first || before.other != f.other) PutIndents();
  if (before.rightTab != f.rightTab || before.tabCount != f.tabCount || before.tabMode != f.tabMode ||
      before.tabPos != f.tabPos || std::memcmp(before.tabs, f.tabs, sizeof f.tabs) != 0 ||
      std::memcmp(before.kinds, f.kinds, sizeof f.kinds) != 0) {
    PutTabs();
  }
  if (before.align != f.align || before.justify != f.justify) PutAlign();
  if (para.font != P().font) VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(P().font));
  if (before.height != f.height) VwSortn<SORTN_PUTCHARHEIGHT>(f_, uint16_t(f.height));
  if (before.attrs != f.attrs) PutAttrChanges(before.attrs, f.attrs);
}

void XyReader::Mode() {
  int c = Get();
  int op = 0;
  if (c == '+' || c == '-') {
    op = c;
    c = Get();
  }
  // If the command closed after one letter, nothing more is read, since the next byte is already
  // text.
  int d = c == kClose || c < 0 ? c : Get();
  auto up = [](int x) { return x >= 'a' && x <= 'z' ? x - 'a' + 'A' : x; };
  int a = up(c), b = up(d);
  uint8_t old = F().attrs;
  int bits = -1;
  if (a == 'N') {
    bits = 0;
  } else {
    static const struct {
      char a, b;
      uint8_t bits;
    } kModes[] = {{'B', 'O', 0x01}, {'B', 'U', 0x03}, {'B', 'I', 0x05}, {'B', 'R', 0x05}, {'F', 'R', 0x04},
                  {'F', 'U', 0x02}, {'I', 'T', 0x04}, {'R', 'V', 0x04}, {'S', 'U', 0x08}, {'S', 'D', 0x10},
                  {'S', 'O', 0x01}, {'U', 'L', 0x02}};
    for (const auto& m : kModes) {
      if (a == m.a && b == m.b) bits = m.bits;
    }
  }
  uint8_t set = bits < 0 ? old : uint8_t(bits);
  // A plus adds, a minus removes and no sign replaces: from bold, 0x01, "+UL" gives 0x03 and "UL"
  // alone gives 0x02.
  uint8_t now = op == '+' ? uint8_t(old | set) : op == '-' ? uint8_t(old & ~set) : set;
  bool closed = c == kClose || d == kClose;
  // Skipping after a close already read would swallow text up to the next close.
  if (!closed && c >= 0 && d >= 0) Skip();
  F().attrs = now;
  PutAttrChanges(old, now);
}

void XyReader::Extended() {
  // The position just after the 0xFE, needed to read the two bytes again as text.
  LONG back = VXTELL(vx_);
  int lo = Get(), hi = Get();
  bool whole = lo >= 0 && hi >= 0;
  // The code is stored low byte first and taken as signed, so 0x8000 and above turn negative and
  // fail the range test along with a truncated escape.
  int code = whole ? int(int16_t(uint16_t(lo | hi << 8))) : -1;
  if (code < 0 || code > 0x20D) {
    if (p_->signature && whole) return;
    // Not an escape: 0xFE is a character and the two bytes are text.
    VwSortn<SORTN_PUTCHAR>(f_, uint16_t(0xFE));
    VXSEEK(vx_, back, 0);
    return;
  }
  // Codes in range without a mapping of their own come out as 0x40.
  uint8_t ch = 0x40;
  if (code >= 0x10 && code <= 0x43) {
    ch = kExtended[code - 0x10];
  } else {
    switch (code) {
      case 0x7B: ch = 0xED; break;
      case 0x7E: ch = 0xEA; break;
      case 0x81: ch = 0xE1; break;
      case 0x8E: ch = 0xAC; break;
      case 0x8F: ch = 0xAB; break;
      case 0x91: ch = 0xFC; break;
      case 0x9E: ch = 0xA9; break;
      default: break;
    }
  }
  VwSortn<SORTN_PUTCHAR>(f_, uint16_t(ch));
}

// The two bytes after 0xFF are a character code in hex text: "41" puts 0x41. "20" and "2D" become
// a hard space and a hard hyphen instead of plain characters. Invalid digits and the value FF put
// nothing.
void XyReader::Hex() {
  int a = Get();
  if (a < 0) return;
  int b = Get();
  if (b < 0) return;
  if (a == '2' && b == '0') {
    VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_HARDSPACE), uint16_t(1));
    return;
  }
  if (a == '2' && b == 'D') {
    VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_HARDHYPHEN), uint16_t(1));
    return;
  }
  int h = HexDigit(a), l = HexDigit(b);
  if (h < 0 || l < 0) return;
  int code = h * 16 + l;
  if (code == 0xFF) return;
  if (p_->signature && code >= 0x90) code = SignatureMap(code);
  VwSortn<SORTN_PUTCHAR>(f_, uint16_t(code));
}

// Starts behind the opening guillemet. A command needs two capital letters; anything else is
// dropped up to its matching close.
XyReader::Flow XyReader::Command() {
  int a = Get();
  if (a < 0 || a == kClose) return Flow::Go;
  if (!IsUpper(a)) {
    if (a == kOpen) Skip(2);
    else Skip();
    return Flow::Go;
  }
  int b = Get();
  if (b < 0 || b == kClose) return Flow::Go;
  if (!IsUpper(b)) {
    if (b == kOpen) Skip(2);
    else Skip();
    return Flow::Go;
  }
  // Commands that read one byte take the close with it; anything else up to it is dropped.
  auto oneByte = [&] {
    int c = Get();
    if (c >= 0 && c != kClose) Skip(c == kOpen ? 2 : 1);
  };
  XYFORMAT& f = F();
  XYPARA& p = P();
  // The two letters form one 16-bit key, the first in the high byte.
  switch (a << 8 | b) {
    case 'A' << 8 | 'L': {
      int c = Get();
      p.spacingKind = c == '0' ? 2 : 3;
      if (c >= 0 && c != kClose) Skip(c == kOpen ? 2 : 1);
      PutSpacing();
      return Flow::Go;
    }
    case 'C' << 8 | 'O':
    case 'E' << 8 | 'C':
      // This command is read twice. The first time, the stream steps back over the guillemet and
      // both letters, three bytes, and the paragraph ends. The second time, restorePending is set,
      // so the format is restored and the command skipped.
      if (!s_.restorePending) {
        // Back to the command's open: the paragraph ends first, the saved format applies
        // after it, also when a chunk ends between the two.
        VXSEEK(vx_, VXTELL(vx_) - 3, 0);
        s_.restorePending = 1;
        return Break(SOBREAK_PARA);
      }
      s_.restorePending = 0;
      Restore();
      Skip();
      return Flow::Go;
    case 'C' << 8 | 'T':
      Skip();
      s_.saved = s_.format;
      s_.savedPara = s_.para;
      return Break(SOBREAK_PARA);
    case 'D' << 8 | 'A':
      VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_DATE), uint16_t(1));
      Skip();
      return Flow::Go;
    case 'P' << 8 | 'N':
      VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_PAGENUMBER), uint16_t(1));
      Skip();
      return Flow::Go;
    case 'T' << 8 | 'M':
      VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_TIME), uint16_t(1));
      Skip();
      return Flow::Go;
    case 'F' << 8 | 'C': oneByte(); f.align = SOALIGN_CENTER; PutAlign(); return Flow::Go;
    case 'F' << 8 | 'L': oneByte(); f.align = SOALIGN_LEFT; PutAlign(); return Flow::Go;
    case 'F' << 8 | 'R': oneByte(); f.align = SOALIGN_RIGHT; PutAlign(); return Flow::Go;
    case 'J' << 8 | 'U': oneByte(); f.justify = 1; PutAlign(); return Flow::Go;
    case 'N' << 8 | 'J': oneByte(); f.justify = 0; PutAlign(); return Flow::Go;
    // One byte after the letters is consumed. The note's text follows inside the same guillemets,
    // and their close ends it in Read.
    case 'F' << 8 | 'N': Get(); return SubdocStart(3, 1);
    case 'R' << 8 | 'F':
    case 'R' << 8 | 'H': {
      int c = Get();
      return SubdocStart(a == 'R' && b == 'F' ? 2 : 1, c == 'E' ? 1 : c == 'O' ? 2 : 3);
    }
    case 'I' << 8 | 'P': {
      XYLIST l = ReadList(2, false);
      int32_t v0 = XyConvert(l.v[0], XY_COLUMNS, 0), v1 = XyConvert(l.v[1], XY_COLUMNS, 0);
      auto put = [](int16_t field, int32_t v, bool rel) {
        return int16_t(std::clamp<int32_t>(rel ? field + v : v, -32768, 32767));
      };
      f.first = put(f.first, v0, l.relative);
      // A single absolute value also resets other to 0, while a single relative one leaves it as
      // it was.
      if (l.count > 1) {
        f.other = put(f.other, v1, l.relative);
      } else if (!l.relative) {
        f.other = 0;
      }
      PutIndents();
      return Flow::Go;
    }
    case 'L' << 8 | 'L': {
      XYLIST l = ReadList(2, false);
      if (l.count) {
        // A plain number counts lines of 240, the same size as an LS line once PutSpacing has
        // doubled its 120.
        int32_t v = XyConvert(l.v[0], XY_HALFPOINTS, 240);
        p.leading = l.relative ? int32_t(std::clamp<int64_t>(int64_t(p.leading) + v, INT32_MIN, INT32_MAX)) : v;
      }
      PutSpacing();
      return Flow::Go;
    }
    case 'L' << 8 | 'M': {
      XYLIST l = ReadList(1, false);
      int64_t v = XyConvert(l.v[0], XY_COLUMNS, 0);
      if (l.relative) v += f.left;
      // A margin outside 0 to 255 falls back to 0, as does an empty list.
      f.left = int16_t(v >= 0 && v < 256 ? v : 0);
      PutIndents();
      return Flow::Go;
    }
    case 'L' << 8 | 'S': {
      XYLIST l = ReadList(1, false);
      if (l.count) {
        int32_t v = XyConvert(l.v[0], XY_HALFPOINTS, 120);
        p.lineSpacing = l.relative ? int32_t(std::clamp<int64_t>(int64_t(p.lineSpacing) + v, INT32_MIN, INT32_MAX)) : v;
      }
      PutSpacing();
      return Flow::Go;
    }
    case 'M' << 8 | 'D': Mode(); return Flow::Go;
    case 'P' << 8 | 'G':
      Skip();
      VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_HARDPAGE), uint16_t(1));
      return Flow::Go;
    case 'P' << 8 | 'T': {
      XYLIST l = ReadList(1, false);
      if (l.count) {
        p.font = uint16_t(XyConvert(l.v[0], XY_COLUMNS, 0));
        VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(p.font));
      }
      return Flow::Go;
    }
    case 'R' << 8 | 'M': {
      XYLIST l = ReadList(1, false);
      int64_t v = XyConvert(l.v[0], XY_COLUMNS, 0);
      if (l.relative) v += f.right;
      // Out of range on either side gives 256, and zero becomes column 1.
      f.right = int16_t(v >= 256 || v < 0 ? 256 : v == 0 ? 1 : v);
      PutIndents();
      return Flow::Go;
    }
    case 'R' << 8 | 'T': {
      XYLIST l = ReadList(1, false);
      f.rightTab = XyConvert(l.v[0], XY_COLUMNS, 0) == 1;
      PutTabs();
      return Flow::Go;
    }
    case 'S' << 8 | 'N': Skip(); return Break(SOBREAK_PARA);
    case 'S' << 8 | 'Z': {
      XYLIST l = ReadList(1, false);
      int64_t v = XyConvert(l.v[0], XY_HALFPOINTS, 0);
      if (l.relative) v += f.height;
      // The height is stored in one byte, so values from 256 up become 240, and zero or less
      // returns to the default of 24.
      f.height = uint8_t(v >= 256 ? 240 : v <= 0 ? 24 : v);
      VwSortn<SORTN_PUTCHARHEIGHT>(f_, uint16_t(f.height));
      return Flow::Go;
    }
    case 'T' << 8 | 'C':
      oneByte();
      f.tabMode = 1;
      f.tabCount = 0;
      f.tabs[0] = -1;
      PutTabs();
      return Flow::Go;
    case 'T' << 8 | 'R':
      oneByte();
      f.tabMode = 0;
      DefaultTabs(f);
      PutTabs();
      return Flow::Go;
    case 'T' << 8 | 'S':
      f.tabPos = VXTELL(vx_);
      f.tabMode = 2;
      TabList();
      PutTabs();
      return Flow::Go;
    case 'U' << 8 | 'L': {
      int c = Get();
      // Tests a bit of the character itself: '0' and '1' have it clear, '2' and '3' have it set.
      uint16_t mode = c >= 0 && (c & 0x02) ? 1 : 0;
      if (c >= 0 && c != kClose) Skip(c == kOpen ? 2 : 1);
      // Text already underlined must have the old kind turned off before the mode changes, since
      // AttrOf picks the kind from the current mode.
      if (mode != p.wordUnderline) {
        bool on = f.attrs & 0x02;
        if (on) VwSortn<SORTN_PUTCHARATTR>(f_, uint16_t(p.wordUnderline ? SOATTR_WUNDERLINE : SOATTR_UNDERLINE), uint16_t(0));
        p.wordUnderline = mode;
        if (on) VwSortn<SORTN_PUTCHARATTR>(f_, uint16_t(mode ? SOATTR_WUNDERLINE : SOATTR_UNDERLINE), uint16_t(1));
      }
      return Flow::Go;
    }
    default:
      Skip();
      return Flow::Go;
  }
}

void XyReader::Read() {
  if (s_.subdoc & 0x02) {
    s_.subdoc &= uint8_t(~0x02);
    VwSortn<SORTN_SUBDOCINFO>(f_, uint16_t(s_.subdocKind), uint16_t(s_.pages));
  }
  // The whole format is put at the start of each read, so a chunk does not depend on what an
  // earlier one put. Attributes count from 0, so only those that are on are sent.
  PutSpacing();
  VwSortn<SORTN_PUTMARGINS>(f_, int32_t(0), int32_t(XY_PAGECOLUMNS * XY_COLUMNTWIPS));
  PutIndents();
  PutTabs();
  PutAlign();
  VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(P().font));
  VwSortn<SORTN_PUTCHARHEIGHT>(f_, uint16_t(F().height));
  PutAttrChanges(0, F().attrs);
  for (;;) {
    int c = Get();
    Flow flow = Flow::Go;
    switch (c) {
      case -1:
        Break(SOBREAK_EOF);
        return;
      case 0x09: VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_TAB), uint16_t(1)); break;
      // LF alone ends a paragraph and CR is ignored, so CR LF gives one break and a lone CR none.
      case 0x0A: flow = Break(SOBREAK_PARA); break;
      case 0x0D: break;
      case 0x1A:
        // Nothing after the end mark is read again.
        VXSEEK(vx_, 0, 2);
        Break(SOBREAK_EOF);
        return;
      case 0x7E: VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_OPTHYPHEN), uint16_t(1)); break;
      case kOpen: flow = Command(); break;
      case kClose:
        // The text's format returns to the spot before the break is put. A close outside a
        // sub-document puts nothing.
        if (s_.subdoc & 0x01) {
          s_.subdoc = 0;
          s_.format = s_.subdocFormat;
          s_.para = s_.subdocPara;
          flow = Break(SOBREAK_SUBDOCEND);
        }
        break;
      case 0xFA: VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_HARDHYPHEN), uint16_t(1)); break;
      case 0xFE: Extended(); break;
      case 0xFF: Hex(); break;
      default: VwSortn<SORTN_PUTCHAR>(f_, uint16_t(c)); break;
    }
    if (flow == Flow::Return) return;
  }
}

int16_t XyStreamOpen(HFILE, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDXYPROC* p = VwProc<RDXYPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  WpOpenInfo(info, kFormats[0].name);
  // Set here once and only read afterwards, which is why it can stay outside the spot.
  p->signature = formatId == 1063;
  RDXYSPOT& s = p->spot;
  std::memset(&s, 0, sizeof s);
  // All three copies get defaults, so a CO or EC without an earlier CT still restores a usable
  // format.
  DefaultFormat(s.format);
  DefaultFormat(s.saved);
  DefaultFormat(s.subdocFormat);
  DefaultPara(s.para);
  DefaultPara(s.savedPara);
  DefaultPara(s.subdocPara);
  return VWERR_OK;
}

int16_t XyStreamRead(HFILE, HPROC proc) {
  RDXYPROC* p = VwProc<RDXYPROC>(proc);
  if (p) XyReader(p).Read();
  return 0;
}

}  // namespace

// Only RDXYSPOT counts towards spotSize, so anything a read changes and a later read needs belongs
// in that struct. The count of formats must match kFormats.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(RDXYSPOT),
    .dynamicSize = offsetof(RDXYPROC, frame),
    .procSize = sizeof(RDXYPROC),
    .staticSize = 164,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 2,
    .date = "Aug  2 1993",
    .time = "14:50:53",
    .streamOpen = XyStreamOpen,
    .streamSection = WpStreamSection,
    .streamRead = XyStreamRead,
};
