// rdpfs: PFS: Write, IBM Writing Assistant, Professional Write and First Choice documents, one
// word-processing section.
//
// The files hold text line by line as laid out on screen, after a header with the margins, the
// tab ruler and up to two header and two footer lines. Paragraphs are rebuilt from the lines: a
// look-ahead (or, in the later programs, a per-line type byte) tells a word wrap from a hard
// return, leading blanks become indents. Header and footer lines are sent first, as
// sub-documents.
#include <algorithm>
#include <cstring>

#include <chunker.h>
#include <frame.h>

#include "rdpfs.h"
#include "wpcommon.h"

namespace {

// The last entry doubles as the name open falls back on when no id matches. The descriptor's
// formatCount has to equal the number of entries here.
const VWFORMATENTRY kFormats[] = {
    {1012, VWKIND_WP, "PFS: WRITE A"},          {1013, VWKIND_WP, "PFS: WRITE B"},
    {1014, VWKIND_WP, "Professional Write 1"},  {1015, VWKIND_WP, "Professional Write 2"},
    {1016, VWKIND_WP, "IBM Writing Assistant"}, {1017, VWKIND_WP, "PFS: First Choice 2.0"},
    {1058, VWKIND_WP, "PFS: First Choice 3.0"}};

constexpr int kColumnTwips = 144;
// These bits have the values of the files' own attribute bytes, so Character can mask such a byte
// (0x07, 0x0F or 0x1F) and use it as it stands.
constexpr uint8_t kUnderline = 0x01, kBold = 0x02, kItalic = 0x04, kSuper = 0x08, kSub = 0x10;
constexpr uint16_t kHidden = 7;  // counted, hidden

int ByteAt(VXBUFFER* vx) { return VxGetByte(vx); }
// Low byte first: 0x0A then 0x00 gives 10. A failed read is masked like any byte, so callers
// cannot tell the end of the input from data.
int WordAt(VXBUFFER* vx) {
  int lo = VxGetByte(vx) & 0xFF;
  int hi = VxGetByte(vx) & 0xFF;
  return lo | hi << 8;
}

// Closes the table at tabCount, where PutTabs stops on the negative column. AddStop lets tabCount
// reach PFS_MAXTABS, so both arrays need one entry beyond the stops.
void EndTabs(RDPFSSPOT& s) {
  s.tabs[s.tabCount] = -1;
  s.kinds[s.tabCount] = 0xFF;
}

// A full table drops the stop silently; callers need not check.
void AddStop(RDPFSSPOT& s, int column, uint8_t kind) {
  if (s.tabCount >= PFS_MAXTABS) return;
  s.tabs[s.tabCount] = int16_t(column);
  s.kinds[s.tabCount] = kind;
  ++s.tabCount;
}

// Moves the codes that differ in the IBM files to their place in the PC set. The low codes wrap
// round in the byte: 0x1A - 0x24 gives 0xF6 and 0x0F - 0x2B gives 0xE4. 0x1F falls outside the run
// before it and has its own line.
uint8_t IbmRemap(uint8_t c) {
  if (c >= 0xB0 && c <= 0xB1) return uint8_t(c + 0x03);
  if (c >= 0xB2 && c <= 0xB8) return uint8_t(c + 0x0D);
  if (c >= 0xB9 && c <= 0xBB) return uint8_t(c + 0x20);
  if (c >= 0xBC && c <= 0xBF) return uint8_t(c + 0x24);
  if (c == 0x1F) return 0xFE;
  if (c >= 0x1A && c <= 0x1E) return uint8_t(c - 0x24);
  if (c >= 0x16 && c <= 0x19) return uint8_t(c - 0x26);
  if (c >= 0x12 && c <= 0x15) return uint8_t(c - 0x27);
  if (c >= 0x0F && c <= 0x11) return uint8_t(c - 0x2B);
  return c;
}

// The header and footer lines: a length byte each, the text after it; a line with text is
// pending.
void HeaderLines(RDPFSPROC* p, const int (&lengthAt)[4]) {
  VXBUFFER* vx = &p->frame.stream;
  for (int i = 0; i < 4; ++i) {
    VXSEEK(vx, lengthAt[i], 0);
    int n = ByteAt(vx);
    p->lineOffset[i] = lengthAt[i] + 1;
    // A length that cannot be read counts as an empty line.
    p->lineLength[i] = uint16_t(std::max(n, 0));
    if (n > 0) p->spot.pending |= uint16_t(0x02 << i);
  }
}

// Fills margins, tab stops and the header and footer settings from fixed offsets. The variant must
// be known before this runs, as it decides which fields are read.
void ReadPfsHeader(RDPFSPROC* p) {
  VXBUFFER* vx = &p->frame.stream;
  RDPFSSPOT& s = p->spot;
  // No ruler is read for this variant: the table stays empty, as open left it, and the margins are
  // fixed.
  if (p->variant == PFS_PRO2) {
    s.left = 9;
    s.right = 69;
  } else {
    VXSEEK(vx, 10, 0);
    // Margins are stored counting from 1 and kept counting from 0: a stored 10 becomes column 9.
    // The right margin is the next word, so the two reads must stay in this order.
    s.left = int16_t(WordAt(vx) - 1);
    s.right = int16_t(WordAt(vx) - 1);
    uint8_t kinds[78];
    int columns[78];
    VXSEEK(vx, 16, 0);
    // 78 two-byte entries of which the first byte is the kind. They end at 16 + 156 = 172, where
    // the 78 column words begin.
    for (uint8_t& k : kinds) {
      k = uint8_t(ByteAt(vx));
      ByteAt(vx);
    }
    VXSEEK(vx, 172, 0);
    for (int& c : columns) c = WordAt(vx);
    // Left and decimal stops are gathered and sorted apart, then merged by column. Entries of
    // another kind are left out.
    int lefts[78], decimals[78], nl = 0, nd = 0;
    for (int i = 0; i < 78; ++i) {
      if (kinds[i] == 0x0F) lefts[nl++] = columns[i];
      if (kinds[i] == 0x10) decimals[nd++] = columns[i];
    }
    std::sort(lefts, lefts + nl);
    std::sort(decimals, decimals + nd);
    s.tabCount = 0;
    int a = 0, b = 0;
    // On equal columns the decimal stop goes first: lefts 5 and 20 with decimals 5 and 12 give
    // decimal 5, left 5, decimal 12, left 20.
    while ((a < nl || b < nd) && s.tabCount < 77) {
      if (b < nd && (a >= nl || decimals[b] <= lefts[a])) AddStop(s, decimals[b++], '.');
      else AddStop(s, lefts[a++], 0);
    }
    EndTabs(s);
  }
  HeaderLines(p, {328, 402, 484, 558});
  if (p->variant == PFS_WRITEA) {
    p->headerAlign = p->footerAlign = 0;
  } else {
    VXSEEK(vx, 822, 0);
    // Only the low byte counts. The results are HeaderLine's codes: 0 centre, 2 right, 1 left.
    auto align = [](int w) { return uint8_t((w & 0xFF) == 0 ? 0 : (w & 0xFF) == 2 ? 2 : 1); };
    p->headerAlign = align(WordAt(vx));
    p->footerAlign = align(WordAt(vx));
  }
  // The other variants keep the zero attributes set by open. The mask leaves underline, bold and
  // italic.
  if (p->variant == PFS_PRO1 || p->variant == PFS_PRO2) {
    VXSEEK(vx, 828, 0);
    p->headerAttrs = uint8_t(ByteAt(vx) & 0x07);
    VXSEEK(vx, 830, 0);
    p->footerAttrs = uint8_t(ByteAt(vx) & 0x07);
  }
}

// The First Choice counterpart of ReadPfsHeader. It yields the same margins, alignment codes and
// attribute bits, so HeaderLine needs no case for it.
void ReadFcHeader(RDPFSPROC* p, int versionChar) {
  VXBUFFER* vx = &p->frame.stream;
  RDPFSSPOT& s = p->spot;
  VXSEEK(vx, 0, 0);
  s.left = int16_t(WordAt(vx) - 1);
  s.right = int16_t(WordAt(vx) - 1);
  HeaderLines(p, {28, 110, 192, 274});
  VXSEEK(vx, 356, 0);
  auto align = [](int c) { return uint8_t(c == 'C' ? 0 : c == 'R' ? 2 : 1); };
  p->headerAlign = align(ByteAt(vx));
  p->footerAlign = align(ByteAt(vx));
  auto attr = [](int c) { return uint8_t(c == 'U' ? kUnderline : c == 'B' ? kBold : 0); };
  // The footer's two attribute bytes come before the header's. Each may name one attribute and
  // they are combined: 'U' and 'B' give underlined bold.
  VXSEEK(vx, 359, 0);
  p->footerAttrs = attr(ByteAt(vx));
  p->footerAttrs |= attr(ByteAt(vx));
  VXSEEK(vx, 363, 0);
  p->headerAttrs = attr(ByteAt(vx));
  p->headerAttrs |= attr(ByteAt(vx));
  VXSEEK(vx, 366, 0);
  s.tabCount = 0;
  // Here each of 99 columns has a byte whose low bit marks a stop. Versions 2 and 3 pack eight
  // columns into a byte, low bit first: bit 3 of byte 1 is column 8 * 1 + 3 = 11.
  if (versionChar != '2' && versionChar != '3') {
    for (int i = 0; i < 99; ++i) {
      if (ByteAt(vx) & 0x01) AddStop(s, i, 0);
    }
  } else {
    // A bit map can name more stops than the table holds: the rest are dropped.
    for (int j = 0; j < 31; ++j) {
      int bits = ByteAt(vx);
      for (int k = 0; k < 8; ++k) {
        // A failed read is negative and would have bits set, so it is ruled out before the bits
        // are tested.
        if (bits >= 0 && (bits & (1 << k))) AddStop(s, 8 * j + k, 0);
      }
    }
  }
  EndTabs(s);
}

// After its 0x07: a length, a type, and for type 1 the margins.
void SkipRecord(VXBUFFER* vx, RDPFSSPOT& s) {
  int length = ByteAt(vx);
  int type = ByteAt(vx);
  // The length covers the 0x07, itself and the type, hence the start at 3. A type 1 record of
  // length 8 has 5 bytes used after its margins, and 3 more are skipped.
  int used = 3;
  if (type == 1) {
    // The new margins go into the spot, so they hold for later reads too.
    s.left = int16_t((ByteAt(vx) & 0xFF) - 1);
    s.right = int16_t((ByteAt(vx) & 0xFF) - 1);
    used += 2;
  }
  for (; used < length; ++used) {
    if (VxGetByte(vx) < 0) return;
  }
}

// Lives for one read. What must outlast the read is in the spot behind s_; the paragraph counters
// below need not be, because a read returns only after a paragraph break or at the end of the
// document, where a new paragraph would start with these same defaults.
class PfsReader {
 public:
  explicit PfsReader(RDPFSPROC* p) : p_(p), s_(p->spot), f_(&p->frame), vx_(&p->frame.stream) {}
  void Read();

 private:
  struct Line {
    // The line loops start it at the left margin. Leading blanks and hidden characters count too,
    // since the wrap test compares it with the right margin.
    int column = 0;
    int leading = 0;
    bool text = false;       // a non-space was read
    bool lastSpace = false;
    bool sendSpaces = false; // Professional Write: a record came first
  };

  void PutTabs();
  void SetAttrs(uint8_t now);
  void Spacing(int line) { VwSortn<SORTN_PUTPARASPACING>(f_, uint16_t(SOSPACING_AUTO), int32_t(line), int32_t(0), int32_t(0)); }
  // Takes columns and sends twips: 5 columns are 720.
  void Indents(int left, int first) {
    VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(left * kColumnTwips), int32_t(0), int32_t(first * kColumnTwips));
  }
  void LineAttrs(uint8_t attrs, bool on);
  // 1 to go on, 0 when the chunk is full.
  int HeaderLine();
  // The character of byte c and its attribute bytes; -1 at the end of the input.
  int Character(int c, uint8_t* attrs);
  bool Command(Line& ln);
  int WordLength();
  // For a line without text: its blanks are sent hidden instead of becoming an indent. Clearing
  // both counts makes them equal, which PfsLines takes as a line that cannot wrap, and leaves
  // HardReturn no left indent.
  void HiddenSpaces(Line& ln) {
    for (int i = 0; i < ln.leading; ++i) VwSortn<SORTN_PUTCHARX>(f_, uint16_t(' '), kHidden);
    ln.column = 0;
    ln.leading = 0;
  }
  // A byte of text on the line: spaces, commands, characters. False at the end of the input.
  bool Text(Line& ln, int c, bool show);
  // Ends a paragraph: true when the read returns.
  bool HardReturn(const Line& ln, bool zeroAfter);
  void PfsLines();
  void ProLines();
  void Fc3Lines();
  void End() { VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_EOF), int32_t(0)); }

  RDPFSPROC* p_;
  RDPFSSPOT& s_;
  VWPROCFRAME* f_;
  VXBUFFER* vx_;
  bool paraFirst_ = true;
  int firstCount_ = 0;
  bool firstHadText_ = false;
};

// Sends at most 30 stops, ending early at the terminator. Read calls it at each start, and
// Fc3Lines again after a ruler line.
void PfsReader::PutTabs() {
  VwSortn<SORTN_STARTTABSTOPS>(f_);
  for (int i = 0; i < 30 && i < s_.tabCount && s_.tabs[i] >= 0; ++i) {
    CHTABSTOP t{};
    bool decimal = s_.kinds[i] == '.';
    t.type = decimal ? CHTAB_DECIMAL : CHTAB_LEFT;
    t.alignChar = decimal ? '.' : 0;
    t.position = s_.tabs[i] * kColumnTwips;
    VwSortn<SORTN_PUTTABSTOP>(f_, static_cast<const CHTABSTOP*>(&t));
  }
  VwSortn<SORTN_ENDTABSTOPS>(f_);
}

// Sends only what changes: going from 0x03 to 0x02 sends underline off and nothing for bold. The
// new set is kept in the spot, from which the next read sends it again.
void PfsReader::SetAttrs(uint8_t now) {
  static const struct {
    uint8_t bit;
    uint16_t attr;
  } kOrder[] = {{kUnderline, SOATTR_UNDERLINE}, {kItalic, SOATTR_ITALIC}, {kBold, SOATTR_BOLD},
                {kSub, SOATTR_SUBSCRIPT},       {kSuper, SOATTR_SUPERSCRIPT}};
  for (const auto& a : kOrder) {
    if ((s_.attrs ^ now) & a.bit) VwSortn<SORTN_PUTCHARATTR>(f_, a.attr, uint16_t((now & a.bit) ? 1 : 0));
  }
  s_.attrs = now;
}

// Switches a header or footer line's attributes without touching s_.attrs, which belongs to the
// body. The caller must switch off the same bits it switched on, so they are kept in lineAttrs.
void PfsReader::LineAttrs(uint8_t attrs, bool on) {
  const struct {
    uint8_t bit;
    uint16_t attr;
  } kOrder[] = {{kBold, SOATTR_BOLD}, {kUnderline, SOATTR_UNDERLINE}, {kItalic, SOATTR_ITALIC}};
  for (const auto& a : kOrder) {
    if (attrs & a.bit) VwSortn<SORTN_PUTCHARATTR>(f_, a.attr, uint16_t(on ? 1 : 0));
  }
}

// Sends the lowest pending line, the header's before the footer's, and clears its bit. Read calls
// it until no bit is left. The stream stands in the body text on entry and is put back there.
int PfsReader::HeaderLine() {
  LONG back = VXTELL(vx_);
  // The previous read filled its chunk at the last line's paragraph break, before the sub-document
  // was ended. The end is sent now.
  if (s_.pending & 0x01) {
    s_.pending &= uint16_t(~0x01);
    LineAttrs(s_.lineAttrs, false);
    VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_SUBDOCEND), int32_t(0));
    return 1;
  }
  int line = 0;
  while (line < 4 && !(s_.pending & (0x02 << line))) ++line;
  if (line == 4) return 1;
  bool header = line < 2;
  bool second = line % 2 == 1;
  // A second line joins the sub-document its first line opened. If the first was empty, as with
  // 0x04 pending alone, the second opens one itself. The flag is in the spot because a chunk can
  // end between the two.
  if (!second || !s_.subdocOpen) {
    VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_SUBDOCSTART), int32_t(0));
    VwSortn<SORTN_SUBDOCINFO>(f_, uint16_t(header ? 1 : 2), uint16_t(3));
    s_.subdocOpen = 1;
  }
  s_.lineAttrs = header ? p_->headerAttrs : p_->footerAttrs;
  uint8_t align = header ? p_->headerAlign : p_->footerAlign;
  VXSEEK(vx_, p_->lineOffset[line], 0);
  LineAttrs(s_.lineAttrs, true);
  // Code 1 sends nothing: Read has just set the alignment to left.
  if (align == 2) VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_RIGHT));
  if (align == 0) VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_CENTER));
  for (int i = 0; i < p_->lineLength[line]; ++i) {
    int c = VxGetByte(vx_);
    if (c < 0) break;
    VwSortn<SORTN_PUTCHAR>(f_, uint16_t(c));
  }
  // The position and the pending bit are settled before the break, since the chunk may end there:
  // the next read must start in the body and not send this line twice.
  VXSEEK(vx_, back, 0);
  s_.pending &= uint16_t(~(0x02 << line));
  int16_t answer = VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_PARA), int32_t(0));
  // The second line is still to come, so the sub-document stays open and the attributes stay on;
  // both lines share them.
  if (!second && (s_.pending & (0x02 << (line + 1)))) return answer == 1 ? 0 : 1;
  s_.subdocOpen = 0;
  // The chunk is full, so the sub-document end is left to the next read through bit 0x01, which
  // also keeps Read's loop running until it is sent.
  if (answer == 1) {
    s_.pending |= 0x01;
    return 0;
  }
  LineAttrs(s_.lineAttrs, false);
  VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_SUBDOCEND), int32_t(0));
  return 1;
}

int PfsReader::Character(int c, uint8_t* attrs) {
  *attrs = 0;
  switch (p_->variant) {
    case PFS_IBM:
      // With both top bits set an attribute byte follows, and its 0x30 bits tell which top bits
      // belong to the character. 0xDA becomes 0x5A with 0x10, 0x9A with 0x20 and 0x1A with
      // neither; the last is then remapped to 0xF6.
      if ((c & 0xC0) == 0xC0) {
        int a = VxGetByte(vx_);
        if (a < 0) return -1;
        *attrs = uint8_t(a & 0x0F);
        switch (a & 0x30) {
          case 0x10: c &= 0x7F; break;
          case 0x20: c &= 0xBF; break;
          default:
            if (c != 0xE0) c &= 0x3F;
            break;
        }
      }
      return IbmRemap(uint8_t(c));
    case PFS_FIRSTCHOICE: {
      // The high bit announces an attribute byte, whose 0x08 says that the bit is also part of the
      // character: 0xE1 with 0x02 is a bold 'a', with 0x0A a bold 0xE1. Bit 0x40 brings one more
      // byte, for subscript and superscript.
      if (!(c & 0x80)) return c;
      int a = VxGetByte(vx_);
      if (a < 0) return -1;
      *attrs = uint8_t(a & 0x07);
      if (a & 0x40) {
        int b = VxGetByte(vx_);
        if (b < 0) return -1;
        if (b & 0x02) *attrs |= kSub;
        if (b & 0x04) *attrs |= kSuper;
      }
      return (a & 0x08) ? c : c & 0x7F;
    }
    case PFS_PRO1:
    case PFS_PRO2: {
      // As in First Choice, but 0x40 keeps the high bit and all five attributes fit in one byte.
      if (!(c & 0x80)) return c;
      int a = VxGetByte(vx_);
      if (a < 0) return -1;
      *attrs = uint8_t(a & 0x1F);
      return (a & 0x40) ? c : c & 0x7F;
    }
    default: {
      // Here the high bit serves only to announce the attribute byte, so the character has seven
      // bits.
      if (!(c & 0x80)) return c;
      int a = VxGetByte(vx_);
      if (a < 0) return -1;
      *attrs = uint8_t(a & 0x1F);
      return c & 0x7F;
    }
  }
}

// After a '*': an embedded command shown hidden, a page break for some. False when the '*' is
// text.
bool PfsReader::Command(Line& ln) {
  // The tests below use the position in this list plus 1 (1 is "N*", 3 is "PAGE*"), so a new word
  // belongs at the end. The closing '*' or blank is part of the word: "N*" stands alone, "NEW "
  // needs another word.
  static const char* const kWords[] = {"N*",  "NEW ", "PAGE*",    "JUSTIFY ", "JY ", "YES*",  "Y*",    "NO*",   "PRINTER ",
                                       "P ",  "CENTER*", "C*",    "GRAPH ",   "G ",  "JOIN ", "J ",    "RIGHT*", "R*"};
  LONG back = VXTELL(vx_);
  auto word = [&]() -> int {
    char w[10] = {};
    int n = 0;
    // Nine bytes at most, so the tenth stays zero for strcmp. Low control codes and the end of the
    // input mean that this is no command. Letters are compared in upper case.
    while (n < 9) {
      int c = VxGetByte(vx_);
      if (c < 0 || c <= 3 || c == 7 || c == 0x0E) return -1;
      if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
      w[n++] = char(c);
      if (c == '*' || c == ' ') break;
    }
    for (int i = 0; i < int(sizeof kWords / sizeof kWords[0]); ++i) {
      if (std::strcmp(w, kWords[i]) == 0) return i + 1;
    }
    return 0;
  };
  int first = word();
  bool command = false, page = false;
  // "*N*" and "*NEW PAGE*" break the page. The two justify words need a yes or no after them, and
  // "N*" serves as that no. Other listed words are accepted without a look at what follows.
  if (first == 1) {
    command = page = true;
  } else if (first == 2) {
    page = command = word() == 3;
  } else if (first == 4 || first == 5) {
    int second = word();
    command = second == 1 || second == 6 || second == 7 || second == 8;
  } else if (first > 0) {
    command = true;
  }
  // The look-ahead is undone in both cases: a command is sent from the same bytes below, and
  // otherwise the caller goes on with the '*' as text.
  VXSEEK(vx_, back, 0);
  if (!command) return false;
  if (page) VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_HARDPAGE), uint16_t(0));
  VwSortn<SORTN_PUTCHARX>(f_, uint16_t('*'), kHidden);
  ++ln.column;
  for (;;) {
    int c = VxGetByte(vx_);
    if (c < 0) break;
    VwSortn<SORTN_PUTCHARX>(f_, uint16_t(c), kHidden);
    ++ln.column;
    if (c == '*') break;
  }
  return true;
}

// The length of the next word, the stream left where it was.
int PfsReader::WordLength() {
  // Blanks before the word are skipped and not counted, nor are attribute bytes. The result is 0
  // when a line end, the end code or the end of the input comes first.
  LONG back = VXTELL(vx_);
  bool fc = p_->variant == PFS_FIRSTCHOICE;
  int c = VxGetByte(vx_);
  while (c == ' ') c = VxGetByte(vx_);
  int n = 0;
  while (c >= 0 && c != ' ' && c != 0x0D && c != 0x0E && !(fc && c == 0x0C)) {
    if (c & 0x80) {
      int a = VxGetByte(vx_);
      while (fc && a >= 0 && (a & 0x40)) a = VxGetByte(vx_);
    }
    ++n;
    c = VxGetByte(vx_);
  }
  VXSEEK(vx_, back, 0);
  return n;
}

bool PfsReader::Text(Line& ln, int c, bool show) {
  // Blanks before the text are held back and counted, to become an indent or hidden spaces when
  // the line ends. Those on a paragraph's first line are also counted for its first-line indent.
  if (c == ' ' && !ln.text && !ln.sendSpaces) {
    ++ln.leading;
    if (paraFirst_) ++firstCount_;
    ++ln.column;
    return true;
  }
  if (c == '*' && show) {
    if (Command(ln)) {
      ln.text = true;
      ln.lastSpace = false;
      return true;
    }
  }
  // A blank without attributes. It is sent at once, not counted as leading, and does not make the
  // line one with text.
  if (c == 0xFF) {
    SetAttrs(0);
    if (show) VwSortn<SORTN_PUTCHAR>(f_, uint16_t(' '));
    ++ln.column;
    ln.lastSpace = true;
    return true;
  }
  uint8_t attrs = 0;
  int ch = Character(c, &attrs);
  if (ch < 0) return false;
  SetAttrs(attrs);
  // With show false the character is dropped, but its attributes and its place on the line still
  // count.
  if (show) VwSortn<SORTN_PUTCHAR>(f_, uint16_t(ch));
  ++ln.column;
  ln.lastSpace = ch == ' ';
  if (ch != ' ') ln.text = true;
  return true;
}

// The left indent comes from the last line's blanks, the first-line value from the first line's. A
// paragraph whose lines begin with 5 and 0 blanks gets left 0 and first 720. Indents must be sent
// before the break that ends their paragraph.
bool PfsReader::HardReturn(const Line& ln, bool zeroAfter) {
  int left = ln.leading;
  int first = firstCount_;
  bool sent = left > 0 || first > 0;
  if (sent) Indents(left, first);
  int16_t answer = VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_PARA), int32_t(0));
  paraFirst_ = true;
  firstCount_ = 0;
  firstHadText_ = false;
  // The indents need no reset here, because the next read starts by sending zeros.
  if (answer == 1) return true;
  if (sent && zeroAfter) Indents(0, 0);
  return false;
}

// Lines carry no type here, so each line end is judged by whether the next word would still have
// fitted. A wrap joins the lines into one paragraph; otherwise HardReturn ends it.
void PfsReader::PfsLines() {
  bool fc = p_->variant == PFS_FIRSTCHOICE;
  for (;;) {
    Line ln;
    ln.column = s_.left;
    for (;;) {
      int c = VxGetByte(vx_);
      // Input that ends without its end code ends the document.
      if (c < 0 || c == 0x0E) return End();
      // The first 0x0D of these files ends no line. The flag is in the spot so that this happens
      // once per document, not once per chunk.
      if (c == 0x0D && !fc && s_.skipFirst) {
        s_.skipFirst = 0;
        continue;
      }
      // In First Choice the code that ends the line also gives the spacing: 0x0D double, 0x0C
      // single. The others end lines with 0x0D and ignore 0x0C.
      if (c == 0x0D || (fc && c == 0x0C)) {
        if (fc) Spacing(c == 0x0D ? 480 : 240);
        break;
      }
      if (c == 0x0C) continue;
      if (!Text(ln, c, true)) return End();
    }
    if (!fc && !ln.text) HiddenSpaces(ln);
    bool wrap = false;
    if (ln.column != ln.leading) {
      int n = WordLength();
      // With right margin 69 and the line at column 65, a next word of 6 letters gives 71, so the
      // line was wrapped. A word of 4 gives 69 and would have fitted, so the return is a hard one.
      wrap = n > 0 && ln.column + n > s_.right;
    }
    if (wrap) {
      // The line end stood for the blank between two words; without this they would run together.
      if (!ln.lastSpace) VwSortn<SORTN_PUTCHAR>(f_, uint16_t(' '));
      paraFirst_ = false;
      continue;
    }
    // A line with nothing on it has no indents.
    if (!ln.text && !fc) firstCount_ = 0;
    if (HardReturn(ln, true)) return;
  }
}

// The byte at the start of a line tells whether the line ends its paragraph, so no look-ahead at
// words is needed. The same codes end the line before, which puts them back to be read again as
// the next line's type.
void PfsReader::ProLines() {
  for (;;) {
    Line ln;
    ln.column = s_.left;
    bool hard = false;
    int type = VxGetByte(vx_);
    if (type < 0 || type == 0x0E) return End();
    // Types 1 and 3 end a paragraph, single and double spaced; 0 and 2 continue it. Type 2 also
    // sets the state to 1, or to 2 if it was 1. Another byte is already text and goes back.
    switch (type) {
      case 0: s_.spacing = 0; break;
      case 1: Spacing(240); s_.spacing = 0; hard = true; break;
      case 2: s_.spacing = s_.spacing == 1 ? 2 : 1; break;
      case 3: Spacing(480); s_.spacing = 0; hard = true; break;
      default: VxUngetByte(vx_); break;
    }
    bool ended = false;
    while (!ended) {
      int c = VxGetByte(vx_);
      if (c < 0 || c == 0x0E) return End();
      switch (c) {
        case 0:
          VxUngetByte(vx_);
          ended = true;
          break;
        case 1:
          Spacing(240);
          VxUngetByte(vx_);
          ended = true;
          break;
        case 2:
        case 3:
          if (c == 3) Spacing(480);
          // Double-spaced text has an extra screen line after each line. Type 2 sets state 1 and
          // the text is shown; the next 2 sets state 2, which drops what follows; the 2 after that
          // ends the line and, as the next type, returns the state to 1.
          if (s_.spacing == 1) {
            s_.spacing = 2;
          } else {
            VxUngetByte(vx_);
            ended = true;
          }
          break;
        case 7:
          // After a record, blanks are sent as spaces instead of being counted towards an indent.
          if (!ln.text) ln.sendSpaces = true;
          SkipRecord(vx_, s_);
          break;
        case 0x0C: break;
        default:
          if (!Text(ln, c, s_.spacing < 2)) return End();
          break;
      }
    }
    // A line without text ends the paragraph whatever its type.
    if (!ln.text) {
      HiddenSpaces(ln);
      hard = true;
    }
    if (paraFirst_ && ln.text) firstHadText_ = true;
    if (!hard) {
      if (ln.text) VwSortn<SORTN_PUTCHAR>(f_, uint16_t(' '));
      paraFirst_ = false;
      continue;
    }
    int left = ln.text ? ln.leading : 0;
    int first = ln.text && firstHadText_ ? firstCount_ : 0;
    // Indents are not reset after each paragraph as in HardReturn. Comparing with lastLeft catches
    // the return to the margin: after a left indent of 5, a paragraph at 0 differs and sends
    // zeros.
    if (first > 0 || left > 0 || left != s_.lastLeft) {
      Indents(left, first);
      s_.lastLeft = uint16_t(left);
    }
    paraFirst_ = true;
    firstCount_ = 0;
    firstHadText_ = false;
    if (VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_PARA), int32_t(0)) == 1) return;
  }
}

// Every line starts with flag bytes that tell ruler lines, page breaks and text apart, and for
// text whether the line ends its paragraph.
void PfsReader::Fc3Lines() {
  for (;;) {
    Line ln;
    ln.column = s_.left;
    int flag = VxGetByte(vx_);
    if (flag < 0 || flag == 0x0E) return End();
    int flags = 1, last = flag;
    // Bit 0x40 says that another flag byte follows. The line's kind is in the first, the hard
    // return in the last.
    while (last & 0x40) {
      last = VxGetByte(vx_);
      if (last < 0) return End();
      ++flags;
    }
    if (!(flag & 0x10) && (flag & 0x0C) == 0x0C) {
      // A ruler line: stops and margins from here on.
      for (int i = 0; i < 3; ++i) VxGetByte(vx_);
      // A ruler replaces the whole table. Each entry is one column, counted from 0, so a '[' in
      // sixth place sets left to 5; 0xC2 and 0xC5 take a second byte but still one column.
      s_.tabCount = 0;
      for (int column = 0;; ++column) {
        int c = VxGetByte(vx_);
        if (c < 0) return End();
        if (c == 0x0D) break;
        if (c == 0xC2 || c == 0xC5) VxGetByte(vx_);
        else if (c == 'T') AddStop(s_, column, 0);
        else if (c == '[') s_.left = int16_t(column);
        else if (c == ']') s_.right = int16_t(column);
      }
      EndTabs(s_);
      PutTabs();
      VwSortn<SORTN_PUTMARGINS>(f_, int32_t(s_.left * kColumnTwips), int32_t(s_.right * kColumnTwips));
      continue;
    }
    // With 0x10 clear, 0x08 alone of the 0x0C bits is a page break. The rest of its line is not
    // text and is read past.
    if (!(flag & 0x10) && (flag & 0x0C) == 0x08) {
      VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_HARDPAGE), uint16_t(0));
      for (int c = VxGetByte(vx_); c != 0x0D; c = VxGetByte(vx_)) {
        if (c < 0) return End();
      }
      continue;
    }
    // Exactly two flag bytes, the second with 0x01, mark the end of a paragraph. Any other text
    // line runs on into the next.
    bool hard = flags == 2 && (last & 0x01);
    for (;;) {
      int c = VxGetByte(vx_);
      if (c < 0 || c == 0x0E) return End();
      if (c == 0x0D) break;
      if (!Text(ln, c, true)) return End();
    }
    if (!hard) {
      if (!(ln.lastSpace && ln.text)) VwSortn<SORTN_PUTCHAR>(f_, uint16_t(' '));
      paraFirst_ = false;
      continue;
    }
    if (HardReturn(ln, true)) return;
  }
}

// Each chunk may be built on its own, so a read first sends the tabs, attributes and margins in
// force from the spot. Pending header and footer lines go next, then the body in the loop for its
// variant.
void PfsReader::Read() {
  PutTabs();
  WPPUTATTRS(f_, s_.attrs, kWpAttrsPfs);
  VwSortn<SORTN_PUTMARGINS>(f_, int32_t(s_.left * kColumnTwips), int32_t(s_.right * kColumnTwips));
  while (s_.pending) {
    // Repeated for each line, so that a centred or right-aligned one does not pass its alignment
    // on.
    Indents(0, 0);
    VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_LEFT));
    if (HeaderLine() == 0) return;
  }
  Indents(0, 0);
  VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_LEFT));
  VwSortn<SORTN_PUTCHARHEIGHT>(f_, uint16_t(s_.height));
  Spacing(240);
  if (p_->variant == PFS_PRO1 || p_->variant == PFS_PRO2) return ProLines();
  if (p_->variant == PFS_FIRSTCHOICE && p_->version == 3) return Fc3Lines();
  PfsLines();
}

// Recognizes the variant from marks in the file, not from the format id, then reads the header and
// leaves the spot at the first byte of body text.
int16_t PfsStreamOpen(HFILE, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDPFSPROC* p = VwProc<RDPFSPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  VXBUFFER* vx = &p->frame.stream;
  RDPFSSPOT& s = p->spot;
  std::memset(&s, 0, sizeof s);
  s.skipFirst = 1;
  s.height = 24;
  // An empty table, for the variant whose header supplies no stops.
  s.tabs[0] = -1;
  p->headerAttrs = p->footerAttrs = 0;
  VXSEEK(vx, 9, 0);
  char tag[10] = {};
  for (int i = 0; i < 9; ++i) tag[i] = char(ByteAt(vx));
  int versionChar = ByteAt(vx);
  p->version = versionChar == '3' ? 3 : 2;
  if (std::memcmp(tag, "GERBILDOC", 9) == 0) {
    p->variant = PFS_FIRSTCHOICE;
  } else {
    VXSEEK(vx, 641, 0);
    char t[7] = {};
    for (int i = 0; i < 6; ++i) t[i] = char(ByteAt(vx));
    ByteAt(vx);
    ByteAt(vx);
    int kind = ByteAt(vx);
    if (std::memcmp(t, "WRD PC", 6) == 0 || std::memcmp(t, "TYPE 2", 6) == 0) {
      // This byte separates the two PFS: WRITE variants and is not looked at for the others.
      if (kind != '1' && kind != '2') return VWERR_NOTMINE;
      p->variant = kind == '1' ? PFS_WRITEA : PFS_WRITEB;
    } else if (std::memcmp(t, "IBM   ", 6) == 0) {
      p->variant = PFS_IBM;
    } else if (std::memcmp(t, "TYPE 3", 6) == 0) {
      p->variant = PFS_PRO1;
    } else if (std::memcmp(t, "TYPE 4", 6) == 0) {
      p->variant = PFS_PRO2;
    } else {
      return VWERR_NOTMINE;
    }
  }
  // The id only selects the name shown.
  const char* name = kFormats[6].name;
  for (const auto& e : kFormats) {
    if (e.id == uint16_t(formatId)) name = e.name;
  }
  WpOpenInfo(info, name);
  if (p->variant == PFS_FIRSTCHOICE) {
    ReadFcHeader(p, versionChar);
    s.skipFirst = 0;
    VXSEEK(vx, 512, 0);
  } else {
    ReadPfsHeader(p);
    // The body starts after the first 0x0C from 1024 on and any records behind it. These may set
    // margins, so they must come after ReadPfsHeader or it would overwrite theirs.
    VXSEEK(vx, 1024, 0);
    for (int c = VxGetByte(vx); c >= 0 && c != 0x0C; c = VxGetByte(vx)) {
    }
    for (;;) {
      int c = VxGetByte(vx);
      if (c < 0) break;
      if (c != 0x07) {
        VxUngetByte(vx);
        break;
      }
      SkipRecord(vx, s);
    }
  }
  // The first read starts here, so this comes after all the seeking above.
  s.pos = VXTELL(vx);
  return VWERR_OK;
}

int16_t PfsStreamRead(HFILE, HPROC proc) {
  RDPFSPROC* p = VwProc<RDPFSPROC>(proc);
  if (p) PfsReader(p).Read();
  return 0;
}

}  // namespace

// No seek routine is given, so whatever changes during reading (tabs, margins, attributes, pending
// lines, spacing state) has to be kept in RDPFSSPOT.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDPFS_SAVESIZE,
    .dynamicSize = offsetof(RDPFSPROC, frame),
    .procSize = sizeof(RDPFSPROC),
    .staticSize = 208,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 7,
    .streamOpen = PfsStreamOpen,
    .streamSection = WpStreamSection,
    .streamRead = PfsStreamRead,
};
