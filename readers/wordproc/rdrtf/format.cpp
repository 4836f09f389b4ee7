// What each control word does, and how a group's formatting reaches the content routines.
#include <bit>
#include <cstring>

#include "rdrtf.h"

namespace {

// Turns RTF control words into formatting state and calls to the content routines. RtfFindWord
// maps the letters of a word to a Word index through a hash table built at compile time, and
// RtfDoWord acts on that index. Changes go into the current group's RTFSTATE, and many are also
// sent to the chunker at once; tab stops wait behind tabsPending until the paragraph break. When a
// group closes, RtfRestoreFormat takes the two states and sends what brings the chunker back to
// the outer one. Margins, cell edges and the next tab's type and leader live in the spot, outside
// the group states.
struct AttrInfo {
  uint16_t bit;
  uint16_t soattr;
};

// Every routine goes through the attributes in this order.
constexpr AttrInfo kAttrs[] = {
    {RTFA_BOLD, SOATTR_BOLD},
    {RTFA_ITALIC, SOATTR_ITALIC},
    {RTFA_UNDERLINE, SOATTR_UNDERLINE},
    {RTFA_WUNDERLINE, SOATTR_WUNDERLINE},
    {RTFA_DOTUNDERLINE, SOATTR_DOTUNDERLINE},
    {RTFA_DUNDERLINE, SOATTR_DUNDERLINE},
    {RTFA_SMALLCAPS, SOATTR_SMALLCAPS},
    {RTFA_CAPS, SOATTR_CAPS},
    {RTFA_OUTLINE, SOATTR_OUTLINE},
    {RTFA_SHADOW, SOATTR_SHADOW},
    {RTFA_SUBSCRIPT, SOATTR_SUBSCRIPT},
    {RTFA_SUPERSCRIPT, SOATTR_SUPERSCRIPT},
    {RTFA_STRIKEOUT, SOATTR_STRIKEOUT},
};

// These exclude one another: Underline switches the others off before setting one, and NoUnderline
// clears the whole set.
constexpr uint16_t kUnderlines[] = {RTFA_UNDERLINE, RTFA_WUNDERLINE, RTFA_DOTUNDERLINE,
                                    RTFA_DUNDERLINE};

// Joins the two stored bytes into one mask, attr as the low byte and attr2 as the high one, so
// attr 0x01 with attr2 0x02 reads as 0x0201. SetBits is the exact reverse.
uint16_t Bits(const RTFCHARFORMAT& f) { return static_cast<uint16_t>(f.attr | (f.attr2 << 8)); }
void SetBits(RTFCHARFORMAT& f, uint16_t bits) {
  f.attr = static_cast<uint8_t>(bits);
  f.attr2 = static_cast<uint8_t>(bits >> 8);
}

uint16_t SoAttr(uint16_t bit) {
  for (const AttrInfo& a : kAttrs)
    if (a.bit == bit) return a.soattr;
  return 0;
}

// Switches one attribute, telling the chunker only when it changes.
void SetAttr(RTFPROC* p, uint16_t bit, bool on) {
  RTFCHARFORMAT& f = RtfCur(p).chars;
  uint16_t bits = Bits(f);
  // The bit must be a single one from kAttrs. With a combined mask, one bit already set would
  // count as the whole mask being on, and SoAttr would find no routine number and return 0.
  if (((bits & bit) != 0) == on) return;
  SetBits(f, on ? bits | bit : bits & ~bit);
  RtfPut<SORTN_PUTCHARATTR>(p, SoAttr(bit), uint16_t(on ? 1 : 0));
}

bool AttrOn(RTFPROC* p, uint16_t bit) { return (Bits(RtfCur(p).chars) & bit) != 0; }

void Special(RTFPROC* p, uint16_t kind) {
  RtfPut<SORTN_PUTSPECIALCHARX>(p, kind, uint16_t(SOCF_COUNT));
}

void PutAlign(RTFPROC* p, const RTFSTATE& s) { RtfPut<SORTN_PUTPARAALIGN>(p, uint16_t(s.align)); }

void Plain(RTFPROC* p) {
  RTFCHARFORMAT& f = RtfCur(p).chars;
  // Goes through SetAttr so that the chunker hears of each attribute that was on, and of no
  // others.
  for (const AttrInfo& a : kAttrs) SetAttr(p, a.bit, false);
  SetBits(f, Bits(f) & RTFA_KEPT);  // the hidden bit goes too, without a call
  f.colour = 0;
  if (f.font != 0) {
    f.font = 0;
    RtfPut<SORTN_PUTCHARFONTBYID>(p, int32_t(0));
  }
  if (f.height != 0) {
    f.height = 24;
    RtfPut<SORTN_PUTCHARHEIGHT>(p, uint16_t(24));
  }
}

// Compares each group of paragraph settings with its default and sends a call only where something
// differs, so a \pard on a default paragraph is silent. The defaults must stay the same as those
// in RtfInitState.
void Pard(RTFPROC* p) {
  RTFSTATE& s = RtfCur(p);
  if (s.leftIndent || s.rightIndent || s.firstIndent) {
    s.leftIndent = s.rightIndent = s.firstIndent = 0;
    RtfPut<SORTN_PUTPARAINDENTS>(p, int32_t(0), int32_t(0), int32_t(0));
  }
  if (s.spaceBefore || s.spaceAfter || s.lineSpacing != 240) {
    s.spaceBefore = s.spaceAfter = 0;
    s.lineSpacing = 240;
    RtfPut<SORTN_PUTPARASPACING>(p, uint16_t(1), int32_t(240), int32_t(0), int32_t(0));
  }
  if (s.tabCount) {
    // Stops just collected must not be sent at the next break. The empty start and end pair below
    // clears those the chunker may already have.
    p->work.tabsPending = 0;
    s.tabCount = 0;
    RtfPut<SORTN_STARTTABSTOPS>(p);
    RtfPut<SORTN_ENDTABSTOPS>(p);
  }
  if (s.align != SOALIGN_LEFT) {
    s.align = SOALIGN_LEFT;
    RtfPut<SORTN_PUTPARAALIGN>(p, uint16_t(SOALIGN_LEFT));
  }
}

// The old style goes off before the new one goes on, so the chunker never holds two underline
// styles at once. Repeating the active style sends nothing.
void Underline(RTFPROC* p, uint16_t which) {
  if (AttrOn(p, which)) return;
  for (uint16_t u : kUnderlines)
    if (u != which) SetAttr(p, u, false);
  SetAttr(p, which, true);
}

void NoUnderline(RTFPROC* p) {
  for (uint16_t u : kUnderlines) SetAttr(p, u, false);
}

void AddTab(RTFPROC* p, int32_t position) {
  RTFSTATE& s = RtfCur(p);
  if (s.tabCount < RTF_MAXTABS) {
    s.tabPos[s.tabCount] = position;
    // Packs the tab type into the low six bits and the leader, 0 to 3, into the top two: leader 2
    // adds 0x80. RtfPutTabs unpacks it with the same mask and shift.
    s.tabKind[s.tabCount] = static_cast<uint8_t>((p->spot.tabType & 0x3F) | (p->spot.tabLeader << 6));
    ++s.tabCount;
    p->work.tabsPending = 1;
  }
  // Runs even when the table is full and the stop is dropped, so a type or leader meant for that
  // stop does not pass to the next \tx.
  p->spot.tabType = CHTAB_LEFT;
  p->spot.tabLeader = 0;
}

void PutMargins(RTFPROC* p) {
  RtfPut<SORTN_PUTMARGINS>(p, p->spot.leftMargin, p->spot.rightEdge);
  // The zero indents go to the chunker alone; the indents held in the current group's state are
  // not changed here.
  RtfPut<SORTN_PUTPARAINDENTS>(p, int32_t(0), int32_t(0), int32_t(0));
}

// Stores a row's cell edges, skipping one equal to the edge just before it. Once the array is full
// the edges are only counted, up to 255, so cellCount can exceed RTF_MAXCELLS and must not be used
// unchecked as a bound for cells.
void CellEdge(RTFPROC* p, int32_t edge) {
  RTFSPOT& sp = p->spot;
  if (sp.cellCount < RTF_MAXCELLS) {
    if (sp.cellCount == 0 || sp.cells[sp.cellCount - 1] != edge) sp.cells[sp.cellCount++] = edge;
  } else if (sp.cellCount < 255) {
    ++sp.cellCount;
  }
}

// Inside a table row the cell text starts at the cell's own edge.
void CellIndents(RTFPROC* p) {
  // Changes the state without a call; the chunker learns of it when indents are next put. The
  // first-line indent stays.
  if (p->spot.cellCount) RtfCur(p).leftIndent = RtfCur(p).rightIndent = 0;
}

// The control words, each cut to seven letters; a word's place selects its action.
enum Word {
  // The order carries meaning. It must match kWords entry for entry, and the runs W_QL to W_QJ and
  // W_LQUOTE to W_EMDASH are used for arithmetic in RtfDoWord, so a word inserted inside them
  // shifts alignments or characters.
  W_MARGL, W_MARGR, W_PAR, W_PARD, W_PLAIN, W_PAGE, W_PICT, W_FI, W_FOOTER, W_FOOTERL,
  W_FOOTERR, W_FOOTERF, W_FOOTNOT, W_FONTTBL, W_HEADER, W_HEADERL, W_HEADERR, W_HEADERF,
  W_DEFTAB, W_COLS, W_COLUMN, W_COLORTB, W_CELL, W_CELLX, W_SECTD, W_SECT, W_STYLESH, W_RI,
  W_ROW, W_I, W_I0, W_INTBL, W_INFO, W_B, W_B0, W_UL, W_ULDB, W_ULW, W_ULD, W_ULNONE, W_UL0,
  W_LI, W_LINE, W_TAB, W_TX, W_TQR, W_TQC, W_TQDEC, W_TROWD, W_QL, W_QR, W_QC, W_QJ, W_OUTL,
  W_OUTL0, W_SHAD, W_SHAD0, W_SCAPS, W_SCAPS0, W_CAPS, W_CAPS0, W_V, W_V0, W_FS, W_UP, W_DN,
  W_TLDOT, W_TLHYPH, W_TLUL, W_TLTH, W_STRIKE, W_STRIKE0, W_F, W_OPTHYPHEN, W_SB, W_SA, W_SL,
  W_CHPGN, W_CHDATE, W_CHTIME, W_TILDE, W_UNDERSCORE, W_CF, W_LQUOTE, W_RQUOTE, W_LDBLQUOTE,
  W_RDBLQUOTE, W_BULLET, W_ENDASH, W_EMDASH, W_ENSPACE, W_EMSPACE, W_ANSICPG, W_COUNT
};

constexpr const char* kWords[W_COUNT] = {
    "margl", "margr", "par", "pard", "plain", "page", "pict", "fi", "footer", "footerl",
    "footerr", "footerf", "footnot", "fonttbl", "header", "headerl", "headerr", "headerf",
    "deftab", "cols", "column", "colortb", "cell", "cellx", "sectd", "sect", "stylesh", "ri",
    "row", "i", "i0", "intbl", "info", "b", "b0", "ul", "uldb", "ulw", "uld", "ulnone", "ul0",
    "li", "line", "tab", "tx", "tqr", "tqc", "tqdec", "trowd", "ql", "qr", "qc", "qj", "outl",
    "outl0", "shad", "shad0", "scaps", "scaps0", "caps", "caps0", "v", "v0", "fs", "up", "dn",
    "tldot", "tlhyph", "tlul", "tlth", "strike", "strike0", "f", "-", "sb", "sa", "sl",
    "chpgn", "chdate", "chtime", "~", "_", "cf", "lquote", "rquote", "ldblquo",
    "rdblquo", "bullet", "endash", "emdash", "enspace", "emspace", "ansicpg",
};
// Catches a word added to the enum without thought for the table. It cannot see two entries
// swapped, and the indices must also stay within the int8_t of WordSlots, at most 127.
static_assert(W_COUNT == 93);

// The Windows character set of an ANSI code page (0 for 1252 and for those without one).
uint8_t CodePageCharset(int32_t codePage) {
  switch (codePage) {
    case 1250: return 238;
    case 1251: return 204;
    case 1253: return 161;
    case 1254: return 162;
    case 1257: return 186;
    default: return 0;
  }
}

// The attribute a toggle word and its "0" form switch.
uint16_t ToggleBit(int w) {
  switch (w) {
    case W_B: case W_B0: return RTFA_BOLD;
    case W_I: case W_I0: return RTFA_ITALIC;
    case W_OUTL: case W_OUTL0: return RTFA_OUTLINE;
    case W_SHAD: case W_SHAD0: return RTFA_SHADOW;
    case W_SCAPS: case W_SCAPS0: return RTFA_SMALLCAPS;
    case W_CAPS: case W_CAPS0: return RTFA_CAPS;
    case W_STRIKE: case W_STRIKE0: return RTFA_STRIKEOUT;
    default: return 0;
  }
}

}  // namespace

// Gives the state of a document before any formatting: single line spacing of 240 twips, left
// alignment and a height of 24 half-points, which is 12 points. Plain and Pard return to the same
// values.
void RtfInitState(RTFSTATE* s) {
  std::memset(s, 0, sizeof *s);
  s->lineSpacing = 240;
  s->align = SOALIGN_LEFT;
  s->chars.height = 24;
}

// The sign of lineSpacing selects the kind and is not passed on: -360 goes out as kind 3 with 360,
// while 240 goes out as kind 1 with 240.
void RtfPutSpacing(RTFPROC* p, const RTFSTATE& s) {
  if (s.lineSpacing >= 0) {
    RtfPut<SORTN_PUTPARASPACING>(p, uint16_t(1), s.lineSpacing, int32_t(s.spaceBefore), int32_t(s.spaceAfter));
  } else {
    RtfPut<SORTN_PUTPARASPACING>(p, uint16_t(3), -s.lineSpacing, int32_t(s.spaceBefore), int32_t(s.spaceAfter));
  }
}

// The first-line indent is stored relative to the left indent but sent as a position: left 720
// with first -360 gives a hanging line at 360.
void RtfPutIndents(RTFPROC* p, const RTFSTATE& s) {
  RtfPut<SORTN_PUTPARAINDENTS>(p, s.leftIndent, s.rightIndent, s.leftIndent + s.firstIndent);
}

// Sends a complete character format without comparing it to an earlier one. Attributes that are
// off are not mentioned, so it suits a receiver that starts with none set. The hidden bit and the
// colour have no call here.
void RtfPutCharFormat(RTFPROC* p, const RTFCHARFORMAT& f) {
  for (const AttrInfo& a : kAttrs)
    if (Bits(f) & a.bit) RtfPut<SORTN_PUTCHARATTR>(p, a.soattr, uint16_t(1));
  RtfPut<SORTN_PUTCHARHEIGHT>(p, f.height);
  RtfPut<SORTN_PUTCHARFONTBYID>(p, int32_t(f.font));
}

// Sends character settings only where the two states differ, but alignment, indents and spacing
// unconditionally. If bold was on in the closed group and off in the restored one, the XOR marks
// it and the call carries 0. Both states come from the caller, and the current one is not touched.
void RtfRestoreFormat(RTFPROC* p, const RTFSTATE& restored, const RTFSTATE& closed) {
  const RTFCHARFORMAT& r = restored.chars;
  const RTFCHARFORMAT& c = closed.chars;
  if (r.height != c.height) RtfPut<SORTN_PUTCHARHEIGHT>(p, r.height);
  if (r.font != c.font) RtfPut<SORTN_PUTCHARFONTBYID>(p, int32_t(r.font));
  if (uint16_t changed = Bits(r) ^ Bits(c)) {
    for (const AttrInfo& a : kAttrs)
      if (changed & a.bit) RtfPut<SORTN_PUTCHARATTR>(p, a.soattr, uint16_t((Bits(r) & a.bit) ? 1 : 0));
  }
  PutAlign(p, restored);
  RtfPutIndents(p, restored);
  RtfPutSpacing(p, restored);
}

void RtfPutTabs(RTFPROC* p, const RTFSTATE& s) {
  // Cleared here, so the list goes out once and not again at each later break until AddTab adds
  // another stop.
  p->work.tabsPending = 0;
  RtfPut<SORTN_STARTTABSTOPS>(p);
  for (int i = 0; i < s.tabCount && i < RTF_MAXTABS; ++i) {
    // Indexed by the two leader bits, so the order must follow the values set by \tldot (1),
    // \tlhyph (2) and \tlul (3), with 0 for none.
    static constexpr WORD kLeaders[4] = {' ', '.', '-', '_'};
    CHTABSTOP t{};
    t.type = s.tabKind[i] & 0x3F;
    t.alignChar = t.type == CHTAB_DECIMAL ? '.' : 0;
    t.leader = kLeaders[s.tabKind[i] >> 6];
    t.position = s.tabPos[i];
    RtfPut<SORTN_PUTTABSTOP>(p, static_cast<const CHTABSTOP*>(&t));
  }
  RtfPut<SORTN_ENDTABSTOPS>(p);
}

// Pending stops go out before the break, so they belong to the paragraph it ends. A result of 1
// from the break call means the chunker wants no more for now, and callers must hand the Stop on.
RtfFlow RtfParaBreak(RTFPROC* p) {
  if (p->work.tabsPending) RtfPutTabs(p, RtfCur(p));
  return RtfPut<SORTN_PUTBREAK>(p, int16_t(SOBREAK_PARA), int32_t(0)) == 1 ? RtfFlow::Stop : RtfFlow::Go;
}

// The result of the break call is not looked at, since reading ends here either way.
RtfFlow RtfEndOfInput(RTFPROC* p) {
  RtfPut<SORTN_PUTBREAK>(p, int16_t(SOBREAK_EOF), int32_t(0));
  return RtfFlow::End;
}

namespace {

// A word of at most eight bytes as one number, its bytes from the low end, zeros after it.
constexpr uint64_t WordKey(const char* s) {
  uint64_t k = 0;
  // The first letter lands in the lowest byte: "b0" becomes 0x3062. Shifting makes the value the
  // same on either byte order.
  for (int i = 0; i < 8 && s[i]; ++i) k |= uint64_t(uint8_t(s[i])) << (8 * i);
  return k;
}
// Keeps the top eight bits of the product, giving 0 to 255. The shift and kSlots belong together:
// another table size needs another shift.
constexpr uint32_t KeySlot(uint64_t k) { return uint32_t((k * 0x9E3779B97F4A7C15ull) >> 56); }

// The words by key, open addressing: a lookup costs one multiplication and about one
// comparison of two numbers.
constexpr int kSlots = 256;
struct WordSlots {
  uint64_t key[kSlots];
  int8_t word[kSlots];
};
// A clash moves on to the next slot and wraps at the end. The 93 words leave most of the 256 slots
// free, marked -1, which is also what ends a search for an unknown word.
constexpr WordSlots MakeSlots() {
  WordSlots t{};
  for (int j = 0; j < kSlots; ++j) t.word[j] = -1;
  for (int i = 0; i < W_COUNT; ++i) {
    uint64_t k = WordKey(kWords[i]);
    uint32_t j = KeySlot(k);
    while (t.word[j] >= 0) j = (j + 1) % kSlots;
    t.key[j] = k;
    t.word[j] = int8_t(i);
  }
  return t;
}
constexpr WordSlots kSlotsByKey = MakeSlots();
static_assert(RTF_WORDMAX + 1 == sizeof(uint64_t), "a word buffer is one key");

}  // namespace

// Reads eight bytes whatever the word's length, so the caller must pass a full word buffer with
// zeros after the word; leftover letters would form another key. Keys are compared whole, so a
// shared slot cannot give a false match. Returns -1 for an unknown word.
int RtfFindWord(const char* word) {
  uint64_t k;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&k, word, sizeof k);  // the buffer is zero past the word
  } else {
    k = WordKey(word);
  }
  for (uint32_t j = KeySlot(k); kSlotsByKey.word[j] >= 0; j = (j + 1) % kSlots)
    if (kSlotsByKey.key[j] == k) return kSlotsByKey.word[j];
  return -1;
}

// Applies one word to the current group and returns how reading should go on. In RTF a bare \b
// means on, so the caller has to supply a nonzero number when the word has none. An index without
// a case, -1 included, changes nothing and returns Go.
RtfFlow RtfDoWord(RTFPROC* p, int w, int32_t number) {
  RTFSTATE& s = RtfCur(p);
  RTFCHARFORMAT& f = s.chars;
  switch (w) {
    case W_PAR: return RtfParaBreak(p);
    case W_PARD: Pard(p); break;
    case W_PLAIN: Plain(p); break;
    case W_B: case W_I: case W_OUTL: case W_SHAD: case W_SCAPS: case W_CAPS: case W_STRIKE:
      SetAttr(p, ToggleBit(w), number != 0);
      break;
    case W_B0: case W_I0: case W_OUTL0: case W_SHAD0: case W_SCAPS0: case W_CAPS0: case W_STRIKE0:
      SetAttr(p, ToggleBit(w), false);
      break;
    case W_UL:
      if (number == 0) NoUnderline(p);
      else Underline(p, RTFA_UNDERLINE);
      break;
    case W_ULDB: Underline(p, RTFA_DUNDERLINE); break;
    case W_ULW: Underline(p, RTFA_WUNDERLINE); break;
    case W_ULD: Underline(p, RTFA_DOTUNDERLINE); break;
    case W_ULNONE: case W_UL0: NoUnderline(p); break;
    case W_V: case W_V0:
      // Only the state records hidden text; there is no attribute call, which is why this bypasses
      // SetAttr.
      SetBits(f, (w == W_V && number != 0) ? Bits(f) | RTFA_HIDDEN : Bits(f) & ~RTFA_HIDDEN);
      break;
    case W_UP: SetAttr(p, RTFA_SUPERSCRIPT, number != 0); break;
    case W_DN: SetAttr(p, RTFA_SUBSCRIPT, number != 0); break;
    case W_FS:
      // Compares after cutting to 16 bits, as the field stores it: 65560 counts as 24 and sends
      // nothing if 24 is already set.
      if (uint16_t(number) != f.height) {
        f.height = uint16_t(number);
        RtfPut<SORTN_PUTCHARHEIGHT>(p, f.height);
      }
      break;
    case W_F:
      if (uint16_t(number) != f.font) {
        f.font = uint16_t(number);
        RtfPut<SORTN_PUTCHARFONTBYID>(p, int32_t(f.font));
      }
      break;
    case W_CF: f.colour = uint16_t(number); break;
    // The words that name one character of the ANSI set.
    case W_LQUOTE: case W_RQUOTE: case W_LDBLQUOTE: case W_RDBLQUOTE: case W_BULLET: case W_ENDASH:
    case W_EMDASH:
      // The seven words follow the Windows code order from 0x91: \lquote is 0x91, \bullet, four
      // places on, 0x95 and \emdash 0x97.
      RtfPut<SORTN_PUTCHAR>(p, uint16_t(0x91 + (w - W_LQUOTE)));
      break;
    case W_ENSPACE: case W_EMSPACE: RtfPut<SORTN_PUTCHAR>(p, uint16_t(' ')); break;
    case W_ANSICPG: p->work.codePageCharset = CodePageCharset(int32_t(uint16_t(number))); break;
    case W_LI: s.leftIndent = number; RtfPutIndents(p, s); break;
    case W_RI: s.rightIndent = number; RtfPutIndents(p, s); break;
    case W_FI: s.firstIndent = number; RtfPutIndents(p, s); break;
    case W_QL: case W_QR: case W_QC: case W_QJ:
      // Relies on the alignment constants running left, right, centre, justified, like the words:
      // \qc lies two after \ql and gives SOALIGN_LEFT + 2.
      s.align = static_cast<uint8_t>(SOALIGN_LEFT + (w - W_QL));
      PutAlign(p, s);
      break;
    case W_SB: s.spaceBefore = int16_t(number); RtfPutSpacing(p, s); break;
    case W_SA: s.spaceAfter = int16_t(number); RtfPutSpacing(p, s); break;
    case W_SL: s.lineSpacing = number; RtfPutSpacing(p, s); break;
    case W_TX: AddTab(p, number); break;
    // Type and leader words come before the \tx they describe, so they wait in the spot until
    // AddTab uses and resets them.
    case W_TQR: p->spot.tabType = CHTAB_RIGHT; break;
    case W_TQC: p->spot.tabType = CHTAB_CENTER; break;
    case W_TQDEC: p->spot.tabType = CHTAB_DECIMAL; break;
    case W_TLDOT: p->spot.tabLeader = 1; break;
    case W_TLHYPH: p->spot.tabLeader = 2; break;
    case W_TLUL: p->spot.tabLeader = 3; break;
    case W_TAB: Special(p, SOSPECIAL_TAB); break;
    case W_LINE: Special(p, SOSPECIAL_HARDLINE); break;
    case W_PAGE: case W_SECT: case W_COLUMN: Special(p, SOSPECIAL_HARDPAGE); break;
    case W_OPTHYPHEN: Special(p, SOSPECIAL_OPTHYPHEN); break;
    case W_CHPGN: Special(p, SOSPECIAL_PAGENUMBER); break;
    case W_CHDATE: Special(p, SOSPECIAL_DATE); break;
    case W_CHTIME: Special(p, SOSPECIAL_TIME); break;
    case W_MARGL: p->spot.leftMargin = number; PutMargins(p); break;
    // Turns a distance into a position on a page 12240 twips (8.5 inches) wide: \margr1800 puts
    // the right edge at 10440.
    case W_MARGR: p->spot.rightEdge = 12240 - number; PutMargins(p); break;
    // With no edges counted, CellIndents leaves the indents alone until a \cellx follows.
    case W_TROWD: p->spot.cellCount = 0; break;
    case W_CELLX: CellEdge(p, number); break;
    case W_CELL: CellIndents(p); return RtfParaBreak(p);
    case W_ROW: case W_INTBL: CellIndents(p); break;
    case W_FONTTBL: return RtfFontTable(p);
    case W_PICT: case W_FOOTER: case W_FOOTERL: case W_FOOTERR: case W_FOOTERF: case W_FOOTNOT:
    case W_HEADER: case W_HEADERL: case W_HEADERR: case W_HEADERF: case W_COLORTB:
    case W_STYLESH: case W_INFO:
      // These groups hold no body text, so their content is passed over before the destination is
      // closed, and the result of that close decides how reading goes on.
      RtfSkipGroup(0, p);
      return RtfCloseDestination(p);
    default: break;  // \deftab, \cols, \sectd, \tlth: nothing to show
  }
  return RtfFlow::Go;
}
