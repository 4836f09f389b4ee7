// The open, the start-of-read formatting and the code stream of a WordPerfect 4.2 document.
#include <cstring>

#include "rdwpf.h"

namespace {

// Turns a byte stream of text and function codes into a sequence of calls on the host's routines.
// The open sets default formatting, and each read first sends all the formatting in force, then
// takes one byte at a time through Code, which sends text and simple codes itself and passes 0xC0
// to 0xF3 and 0xFF to a table of handlers. Formatting that must outlive a read is kept in the
// spot, while the work area is cleared at the start of each read. A handler changes the spot
// before it sends a break, because the host may stop the read there.
const VWFORMATENTRY kFormats[] = {{FIID_WP42, VWKIND_WP, "WordPerfect 4"}};

// What a code tells the read loop: Go takes the next byte, Stop means the host asked to pause at a
// break and can resume later, End means the function was malformed and the read is over.
enum class Flow { Go, Stop, End };

template <int Id, class... Args>
int16_t Put(WPFPROC* p, Args... args) {
  return VwSortn<Id>(&p->frame, args...);
}
int Get(WPFPROC* p) { return VxGetByte(&p->frame.stream); }
// Converts a column number to the measure used for margins and indents. A negative value is the
// end of input, which handlers that read their own operands don't test for, and it counts as
// column 0.
int32_t Col(int b) { return int32_t(b < 0 ? 0 : b) * WPF_COLUMN; }

void PutSpecial(WPFPROC* p, int kind, int flags) {
  Put<SORTN_PUTSPECIALCHARX>(p, uint16_t(kind), uint16_t(flags));
}
void PutAttr(WPFPROC* p, int attr, bool on) {
  Put<SORTN_PUTCHARATTR>(p, uint16_t(attr), uint16_t(on ? 1 : 0));
}

// Only the low two bits count, and modes 1 and 3 give the same double underline. Switching off
// must use the mode that was in force when the underline went on, so UnderlineMode swaps the
// attribute whenever the mode changes under an active underline.
uint16_t UnderlineAttr(int mode) {
  switch (mode & 3) {
    case 0: return SOATTR_WUNDERLINE;
    case 2: return SOATTR_UNDERLINE;
    default: return SOATTR_DUNDERLINE;
  }
}

// Clearing everything first leaves no tab stops, no open sub-document and no attributes. The line
// spacing counts half lines, so 2 is single spacing, and the font size is in half points, so 24 is
// 12 points.
void Defaults(WPFFORMAT* f) {
  std::memset(f, 0, sizeof *f);
  f->leftMargin = 1440;
  f->rightMargin = 10800;
  f->lineHeight = 240;
  f->lineSpacing = 2;
  f->fontSize = 24;
  f->decimalChar = '.';
}

void PutIndents(WPFPROC* p) {
  const WPFFORMAT& s = p->spot.fmt;
  Put<SORTN_PUTPARAINDENTS>(p, s.leftIndent, s.rightIndent, s.firstIndent);
}
void PutMargins(WPFPROC* p) {
  Put<SORTN_PUTMARGINS>(p, p->spot.fmt.leftMargin, p->spot.fmt.rightMargin);
}
void PutSpacing(WPFPROC* p) {
  const WPFFORMAT& s = p->spot.fmt;
  // Spacing is in half lines: a height of 240 with spacing 3 gives 240 * 3 / 2 = 360, one and a
  // half lines.
  int16_t line = int16_t(uint32_t(s.lineHeight) * s.lineSpacing / 2);
  Put<SORTN_PUTPARASPACING>(p, uint16_t(3), int32_t(line), int32_t(0), int32_t(0));
}
void PutTabs(WPFPROC* p) {
  Put<SORTN_STARTTABSTOPS>(p);
  // Position 0 marks an unused slot, and a stop left of the margin has a negative position;
  // neither is sent. The start and end calls go out even when no stop remains, which gives the
  // host an empty set.
  for (const CHTABSTOP& t : p->spot.fmt.tabs)
    if (t.position > 0) Put<SORTN_PUTTABSTOP>(p, &t);
  Put<SORTN_ENDTABSTOPS>(p);
}
void ClearIndents(WPFPROC* p) {
  WPFFORMAT& s = p->spot.fmt;
  if (s.leftIndent || s.rightIndent || s.firstIndent) {
    s.leftIndent = s.rightIndent = s.firstIndent = 0;
    Put<SORTN_PUTPARAINDENTS>(p, int32_t(0), int32_t(0), int32_t(0));
  }
}

// Ends what holds for one paragraph only: indents, a centred or right alignment, and the count of
// tabs. The host hears of the first two only if they were in use.
void ParaReset(WPFPROC* p) {
  ClearIndents(p);
  if (p->work.alignOverride) {
    p->work.alignOverride = 0;
    Put<SORTN_PUTPARAALIGN>(p, uint16_t(SOALIGN_LEFT));
  }
  p->work.tabsInPara = 0;
}

// After a character: a pending superscript or subscript covers only that one.
void PendingCheck(WPFPROC* p) {
  WPFFORMAT& s = p->spot.fmt;
  if (!s.scriptPending) return;
  PutAttr(p, s.scriptPending == 1 ? SOATTR_SUBSCRIPT : SOATTR_SUPERSCRIPT, false);
  s.scriptPending = 0;
}

void Char(WPFPROC* p, int c) {
  Put<SORTN_PUTCHAR>(p, uint16_t(c));
  PendingCheck(p);
}

// Sends the attribute only on a real change, so a repeated "on" code or an "off" without its "on"
// has no effect on the host.
void Toggle(WPFPROC* p, uint8_t& flag, bool on, int attr) {
  if ((flag != 0) == on) return;
  flag = on;
  PutAttr(p, attr, on);
}

// A result of 1 from the host means it wants to stop here. The caller must then return at once
// without sending more, since the next read sends the formatting again from the spot.
Flow Break(WPFPROC* p, int code) {
  return Put<SORTN_PUTBREAK>(p, int16_t(code), int32_t(0)) == 1 ? Flow::Stop : Flow::Go;
}

// Skips bytes up to and including the next `target` (or to the end of the input).
void SkipPast(WPFPROC* p, int target) {
  for (;;) {
    int c = Get(p);
    if (c < 0 || c == target) return;
  }
}
void Skip(WPFPROC* p, int n) {
  while (n-- > 0) Get(p);
}

// Checks the copy of the code that ends a fixed-length function. At the end of input the byte is
// negative and matches no code, so a truncated function also bails out.
bool Closing(WPFPROC* p, int code) {
  if (Get(p) == code) return true;
  Put<SORTN_BAILOUT>(p, int16_t(1));
  return false;
}

bool SubdocOpen(const WPFPROC* p, int kind) { return (p->spot.fmt.subdoc >> kind) & 1; }

// Opens a sub-document of a kind: the formatting in force is kept, in that kind's own copy, to
// come back to at its end.
void BeginSubdoc(WPFPROC* p, int kind) {
  // The copy is taken before the kind's bit is set, so restoring it at the end also clears that
  // bit. Callers must change margins, indents or header fields only after this call, or the
  // changes would leak into the outer text.
  WPFSPOT& sp = p->spot;
  sp.backup[kind] = sp.fmt;
  sp.fmt.subdoc = uint8_t(sp.fmt.subdoc | 1 << kind);
}
// Ends the open sub-document of that kind; an end without its start is ignored.
Flow EndSubdoc(WPFPROC* p, int kind) {
  WPFSPOT& sp = p->spot;
  if (!SubdocOpen(p, kind)) return Flow::Go;
  // The outer formatting is restored before the break is sent, so a read that stops at this break
  // resumes with the right state.
  sp.fmt = sp.backup[kind];
  return Break(p, SOBREAK_SUBDOCEND);
}
Flow StartBreak(WPFPROC* p) {
  // If the host stops here, the information call is left to the next read, which sends it because
  // hdrKind is already set in the spot. Sending it here as well would give it twice.
  if (Break(p, SOBREAK_SUBDOCSTART) == Flow::Stop) return Flow::Stop;
  Put<SORTN_SUBDOCINFO>(p, p->spot.fmt.hdrKind, p->spot.fmt.hdrOccurrence);
  return Flow::Go;
}

// F1: the tab stops from a 256-column bitmap and their type nibbles.
void TabSet(WPFPROC* p, const uint8_t* bitmap, const uint8_t* types) {
  WPFFORMAT& s = p->spot.fmt;
  CHTABSTOP* tabs = s.tabs;
  int filled = 0, nibble = 0;
  // Each set bit, highest bit of a byte first, is one stop at column k, and it uses up the next
  // type nibble, high half first. The 20 type bytes hold 40 nibbles, hence that limit beside the
  // number of slots.
  for (int k = 0; k < 256 && filled < WPF_MAXTABS && nibble < 40; ++k) {
    if (!(bitmap[k / 8] & (0x80 >> (k % 8)))) continue;
    CHTABSTOP& t = tabs[filled++];
    t.alignChar = 0;
    // Columns count from the page edge but stops are kept relative to the left margin in force
    // now.
    t.position = int32_t(k) * WPF_COLUMN - s.leftMargin;
    uint8_t b = types[nibble / 2];
    uint8_t n = (nibble % 2 == 0) ? b >> 4 : b & 0xF;
    ++nibble;
    switch (n) {
      case 0: t.type = CHTAB_LEFT, t.leader = 0; break;
      case 1: t.type = CHTAB_CENTER, t.leader = 0; break;
      case 2: t.type = CHTAB_RIGHT, t.leader = 0; break;
      case 3: t.type = CHTAB_DECIMAL, t.leader = 0, t.alignChar = s.decimalChar; break;
      case 4: t.type = CHTAB_LEFT, t.leader = '.'; break;
      case 6: t.type = CHTAB_RIGHT, t.leader = '.'; break;
      case 7: t.type = CHTAB_DECIMAL, t.leader = '.', t.alignChar = s.decimalChar; break;
      default: break;  // type and leader stay as they were
    }
  }
  // Slots left from an earlier, longer set are emptied so that they can't mix with the new one.
  for (int i = filled; i < WPF_MAXTABS; ++i) tabs[i].position = 0;
  // Evenly spaced default stops say nothing: only the first two of a run 720 apart stay.
  int last = WPF_MAXTABS - 1;
  while (last >= 0 && tabs[last].position == 0) --last;
  // Works backwards so that the stop before is still intact when the distance is taken. Left stops
  // at 720, 1440, 2160 and 2880 become 720 and 1440; if the last were at 3000, the first distance
  // would be 840 and nothing would be dropped.
  for (int i = last; i > 1 && tabs[i].position - tabs[i - 1].position == 720; --i)
    if (tabs[i].type == CHTAB_LEFT) tabs[i].position = 0;
  PutTabs(p);
}

// ---- Functions 0xC0 to 0xF3 and 0xFF ----------------------------------------------------------
//
// Most carry a fixed count of operand bytes and then a copy of their code: those are read whole
// and the copy checked before the handler sees the bytes, so a handler acts only on a complete
// function. The others read their own operands and have no closing copy.

constexpr int kOwnLength = -1;
// Sizes the operand buffer in Function and equals the longest fixed count in the table. A longer
// entry needs this raised, and InCodeOrder stops the build if it is forgotten.
constexpr int kMaxOperands = 148;

// op holds the function's operand bytes (null for one that reads its own).
using FunctionHandler = Flow (*)(WPFPROC* p, int code, const int* op);

// An entry with kOwnLength must have a handler, because Function calls it without a null test;
// only fixed-length functions can be skipped by a null handler.
struct WpfFunction {
  uint8_t code;
  int16_t operands;  // bytes before the closing copy, or kOwnLength
  FunctionHandler handler;  // null: the function is skipped
};

Flow Margins(WPFPROC* p, int, const int* op) {
  WPFFORMAT& s = p->spot.fmt;
  s.leftMargin = Col(op[2]);
  s.rightMargin = Col(op[3]);
  PutMargins(p);
  // Indents are kept relative to the margins, so old ones would point to the wrong columns once
  // the margins move.
  ClearIndents(p);
  return Flow::Go;
}

Flow LineSpacing(WPFPROC* p, int, const int* op) {
  p->spot.fmt.lineSpacing = uint16_t(op[1] < 0 ? 0 : op[1]);
  PutSpacing(p);
  return Flow::Go;
}

Flow FirstLineBack(WPFPROC* p, int, const int* op) {
  // Moves only the first line. After LeftIndentAt has set both indents to the same value, this
  // gives a hanging first line.
  p->spot.fmt.firstIndent -= Col(op[0]);
  PutIndents(p);
  return Flow::Go;
}

Flow Center(WPFPROC* p, int, const int* op) {
  if (op[0] != 1) {
    Put<SORTN_PUTPARAALIGN>(p, uint16_t(SOALIGN_CENTER));
    // Makes ParaReset return the alignment to left at the paragraph's end; without it the centring
    // would run on into the next paragraph.
    p->work.alignOverride = 1;
  }
  return Flow::Go;
}

Flow RightOrTab(WPFPROC* p, int, const int* op) {
  WPFWORK& w = p->work;
  if (op[0] == 10) {
    Put<SORTN_PUTPARAALIGN>(p, uint16_t(SOALIGN_RIGHT));
    w.alignOverride = 1;
  } else {
    ++w.tabsInPara;
    PutSpecial(p, SOSPECIAL_TAB, 2);
  }
  return Flow::Go;
}

Flow Pitch(WPFPROC* p, int, const int* op) {
  WPFFORMAT& s = p->spot.fmt;
  int pitch = op[2];
  // A value with the top bit set is a negative byte, and its magnitude is used: 0xF6 is 246,
  // giving 256 - 246 = 10. A pitch of 10 then gives 240 / 10 = 24 half points.
  if (pitch & 0x80) pitch = 256 - pitch;
  // A pitch of 0 gives no size: the one in force stays.
  if (pitch > 0) s.fontSize = uint16_t(240 / pitch);
  Put<SORTN_PUTCHARHEIGHT>(p, s.fontSize);
  return Flow::Go;
}

Flow LeftIndentAt(WPFPROC* p, int, const int* op) {
  WPFFORMAT& s = p->spot.fmt;
  // The operand is an absolute column, so the margin is taken off to get an indent.
  s.leftIndent = s.firstIndent = Col(op[1]) - s.leftMargin;
  PutIndents(p);
  return Flow::Go;
}

// Opens a sub-document of a kind with margins of its own (in columns) and no indents.
Flow BeginMarginSubdoc(WPFPROC* p, int kind, int left, int right, uint16_t hdrKind, uint16_t occurrence) {
  WPFFORMAT& s = p->spot.fmt;
  BeginSubdoc(p, kind);
  s.leftMargin = Col(left);
  s.rightMargin = Col(right);
  s.hdrKind = hdrKind, s.hdrOccurrence = occurrence;
  s.leftIndent = s.rightIndent = s.firstIndent = 0;
  return StartBreak(p);
}

Flow SubdocD1(WPFPROC* p, int, const int*) {
  Skip(p, 4);
  int n = Get(p);
  // A first value of 255 means there is no sub-document to open, and the rest is skipped up to the
  // copy of the code.
  if (n == 255) {
    SkipPast(p, 0xD1);
    return Flow::Go;
  }
  int r = Get(p);
  // Tested only after the operands are read, so that an ignored start still leaves the stream at
  // the byte after them. A second start would also overwrite this kind's saved formatting.
  if (SubdocOpen(p, WPFSUB_D1)) return Flow::Go;  // no nesting within one kind
  return BeginMarginSubdoc(p, WPFSUB_D1, n, r, 1, 3);
}

Flow SubdocD2(WPFPROC* p, int, const int*) {
  // The same code opens and closes this kind, so the open bit decides which one it is. 0xE2 shares
  // this handler and therefore the same bit and saved copy.
  if (SubdocOpen(p, WPFSUB_D2)) return EndSubdoc(p, WPFSUB_D2);
  SkipPast(p, 0xFF);
  int l = Get(p), r = Get(p);
  return BeginMarginSubdoc(p, WPFSUB_D2, l, r, 3, 255);
}

Flow LinesPerInch(WPFPROC* p, int, const int* op) {
  WPFFORMAT& s = p->spot.fmt;
  // Zero lines per inch gives no height: the one in force stays.
  if (op[1] > 0) s.lineHeight = uint16_t(1440 / op[1]);
  PutSpacing(p);
  return Flow::Go;
}

// A function of any length, ended by the next copy of its code.
Flow SkipToCopy(WPFPROC* p, int code, const int*) {
  SkipPast(p, code);
  return Flow::Go;
}

Flow DecimalChar(WPFPROC* p, int, const int* op) {
  WPFFORMAT& s = p->spot.fmt;
  s.decimalChar = uint8_t(op[1]);
  bool changed = false;
  for (int i = 0; i < WPF_MAXTABS; ++i) {
    CHTABSTOP& t = s.tabs[i];
    // Stops in slots up to the count of tabs already used in the paragraph keep their character:
    // after one tab, slots 0 and 1 are left alone. The stops are sent again only if one changed.
    if (t.type == CHTAB_DECIMAL && t.position && i > p->work.tabsInPara && t.alignChar != s.decimalChar) {
      t.alignChar = s.decimalChar;
      changed = true;
    }
  }
  if (changed) PutTabs(p);
  return Flow::Go;
}

Flow UnderlineMode(WPFPROC* p, int, const int* op) {
  WPFFORMAT& s = p->spot.fmt;
  uint8_t m = uint8_t(op[1] & 3);
  if (s.underline && m != s.underlineMode) {
    PutAttr(p, UnderlineAttr(s.underlineMode), false);
    PutAttr(p, UnderlineAttr(m), true);
  }
  s.underlineMode = m;
  return Flow::Go;
}

Flow Indents(WPFPROC* p, int, const int* op) {
  WPFFORMAT& s = p->spot.fmt;
  int r = op[0], n = op[1];
  // With a first operand of 0, the second is an amount added on both sides. Otherwise both are
  // absolute columns, measured against the left and right margins, and the first-line indent stays
  // as it was.
  if (r == 0) {
    s.leftIndent = s.firstIndent = s.firstIndent + Col(n);
    s.rightIndent += Col(n);
  } else {
    s.leftIndent = Col(n) - s.leftMargin;
    s.rightIndent = s.rightMargin - Col(r);
  }
  PutIndents(p);
  return Flow::Go;
}

Flow ExtendedChar(WPFPROC* p, int, const int* op) {
  if (op[0] == 255)
    Put<SORTN_PUTCHARX>(p, uint16_t(0xFF), uint16_t(SOCF_COUNT));
  else
    Put<SORTN_PUTCHAR>(p, uint16_t(op[0]));
  PendingCheck(p);
  return Flow::Go;
}

// 52 bytes skipped, the 32-byte column bitmap and the 20 type bytes.
Flow TabSetFunction(WPFPROC* p, int, const int* op) {
  uint8_t bitmap[32], types[20];
  // The operand count in the table, 104, is 52 + 32 + 20, so the last type byte is op[103].
  for (size_t i = 0; i < sizeof bitmap; ++i) bitmap[i] = uint8_t(op[52 + i]);
  for (size_t i = 0; i < sizeof types; ++i) types[i] = uint8_t(op[84 + i]);
  TabSet(p, bitmap, types);
  return Flow::Go;
}

Flow SubdocF2(WPFPROC* p, int, const int*) {
  WPFFORMAT& s = p->spot.fmt;
  if (SubdocOpen(p, WPFSUB_F2)) return EndSubdoc(p, WPFSUB_F2);
  Skip(p, 4);
  BeginSubdoc(p, WPFSUB_F2);
  s.hdrKind = 4, s.hdrOccurrence = 0;
  return StartBreak(p);
}

Flow SubdocEndFF(WPFPROC* p, int, const int*) {
  // The three operand bytes are passed over even when no sub-document is open; otherwise they
  // would be read as text.
  Skip(p, 3);
  return EndSubdoc(p, WPFSUB_D1);
}

// Every function in code order, 0xC0 to 0xF3, then 0xFF.
constexpr WpfFunction kFunctions[] = {
    {0xC0, 4, Margins},              {0xC1, 2, LineSpacing},          {0xC2, 1, FirstLineBack},
    {0xC3, 3, Center},               {0xC4, 3, RightOrTab},           {0xC5, 4, nullptr},
    {0xC6, 2, nullptr},              {0xC7, 4, nullptr},              {0xC8, 6, nullptr},
    {0xC9, 40, nullptr},             {0xCA, 1, nullptr},              {0xCB, 4, Pitch},
    {0xCC, 2, LeftIndentAt},         {0xCD, 1, nullptr},              {0xCE, 2, nullptr},
    {0xCF, 1, nullptr},              {0xD0, 4, nullptr},              {0xD1, kOwnLength, SubdocD1},
    {0xD2, kOwnLength, SubdocD2},    {0xD3, 2, nullptr},              {0xD4, 2, nullptr},
    {0xD5, 2, LinesPerInch},         {0xD6, 4, nullptr},              {0xD7, kOwnLength, SkipToCopy},
    {0xD8, 2, DecimalChar},          {0xD9, 2, nullptr},              {0xDA, 2, UnderlineMode},
    {0xDB, 2, nullptr},              {0xDC, kOwnLength, SkipToCopy},  {0xDD, 22, nullptr},
    {0xDE, 2, nullptr},              {0xDF, kOwnLength, SkipToCopy},  {0xE0, 2, Indents},
    {0xE1, 1, ExtendedChar},         {0xE2, kOwnLength, SubdocD2},    {0xE3, 148, nullptr},
    {0xE4, 4, nullptr},              {0xE5, 21, nullptr},             {0xE6, 9, nullptr},
    {0xE7, 1, nullptr},              {0xE8, 1, nullptr},              {0xE9, kOwnLength, SkipToCopy},
    {0xEA, kOwnLength, SkipToCopy},  {0xEB, 30, nullptr},             {0xEC, 2, nullptr},
    {0xED, kOwnLength, SkipToCopy},  {0xEE, 42, nullptr},             {0xEF, 16, nullptr},
    {0xF0, 4, nullptr},              {0xF1, 104, TabSetFunction},     {0xF2, kOwnLength, SubdocF2},
    {0xF3, 98, nullptr},             {0xFF, kOwnLength, SubdocEndFF},
};

// Function finds an entry by subtracting 0xC0 from the code, so a missing or misplaced row would
// run the wrong handler. The loop covers all but the last row, which must be 0xFF.
constexpr bool InCodeOrder() {
  constexpr size_t last = sizeof kFunctions / sizeof kFunctions[0] - 1;
  for (size_t i = 0; i < last; ++i)
    if (kFunctions[i].code != 0xC0 + i || kFunctions[i].operands > kMaxOperands) return false;
  return kFunctions[last].code == 0xFF;
}
static_assert(InCodeOrder(), "the function table is indexed by code");

Flow Function(WPFPROC* p, int c) {
  // The codes 0xF4 to 0xFE have no rows, so 0xFF takes the one right after 0xF3, at index 52.
  const WpfFunction& f = kFunctions[c == 0xFF ? 0xF4 - 0xC0 : c - 0xC0];
  if (f.operands == kOwnLength) return f.handler(p, c, nullptr);
  int op[kMaxOperands];
  for (int i = 0; i < f.operands; ++i) op[i] = Get(p);
  if (!Closing(p, c)) return Flow::End;
  return f.handler ? f.handler(p, c, op) : Flow::Go;
}

Flow Code(WPFPROC* p, int c) {
  WPFFORMAT& s = p->spot.fmt;
  WPFWORK& w = p->work;
  if (c >= 0x20 && c <= 0x7F) {
    if (c == 0x2D)
      PutSpecial(p, SOSPECIAL_HARDHYPHEN, 2);
    else
      Char(p, c);
    return Flow::Go;
  }
  switch (c) {
    case 0x09: case 0x89:
      ++w.tabsInPara;
      PutSpecial(p, SOSPECIAL_TAB, SOCF_COUNT);
      return Flow::Go;
    case 0x0A: case 0x88: case 0x8C: case 0xAF:
      // On a stop the paragraph reset is not lost, because the next read does it before sending
      // its formatting.
      if (Break(p, SOBREAK_PARA) == Flow::Stop) return Flow::Stop;
      ParaReset(p);
      return Flow::Go;
    case 0x0B: case 0x0D: Char(p, 0x20); return Flow::Go;
    case 0x0C: case 0xB0:
      PutSpecial(p, SOSPECIAL_HARDPAGE, SOCF_COUNT);
      w.tabsInPara = 0;
      return Flow::Go;
    case 0x92: Toggle(p, s.strikeout, true, SOATTR_STRIKEOUT); return Flow::Go;
    case 0x93: Toggle(p, s.strikeout, false, SOATTR_STRIKEOUT); return Flow::Go;
    case 0x94: Toggle(p, s.underline, true, UnderlineAttr(s.underlineMode)); return Flow::Go;
    case 0x95: Toggle(p, s.underline, false, UnderlineAttr(s.underlineMode)); return Flow::Go;
    case 0x9D: Toggle(p, s.bold, true, SOATTR_BOLD); return Flow::Go;
    case 0x9C: Toggle(p, s.bold, false, SOATTR_BOLD); return Flow::Go;
    case 0xA0:
      PutSpecial(p, SOSPECIAL_HARDSPACE, SOCF_COUNT);
      PendingCheck(p);
      return Flow::Go;
    case 0xA9: Char(p, 0x2D); return Flow::Go;
    // These bypass PendingCheck, so a pending superscript or subscript still waits for the next
    // character.
    case 0xAA: case 0xAB: Put<SORTN_PUTCHAR>(p, uint16_t(0x2D)); return Flow::Go;
    case 0xAC: case 0xAD: case 0xAE: PutSpecial(p, SOSPECIAL_OPTHYPHEN, SOCF_COUNT); return Flow::Go;
    case 0xBC:
      s.scriptPending = 2;
      PutAttr(p, SOATTR_SUPERSCRIPT, true);
      return Flow::Go;
    case 0xBD:
      s.scriptPending = 1;
      PutAttr(p, SOATTR_SUBSCRIPT, true);
      return Flow::Go;
    default:
      if ((c >= 0xC0 && c <= 0xF3) || c == 0xFF) return Function(p, c);
      return Flow::Go;  // other codes below 0xC0, and 0xF4 to 0xFE
  }
}

int16_t WpfStreamOpen(HFILE, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  WPFPROC* p = VwProc<WPFPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  if (info) {
    info->kind = VWKIND_WP;
    info->charset = VWCHARSET_PC;
    std::memset(info->name, 0, sizeof info->name);
    std::strcpy(info->name, kFormats[0].name);
  }
  // Clears the saved sub-document copies along with the current formatting, so nothing remains
  // from an earlier document in the same block.
  std::memset(&p->spot, 0, sizeof p->spot);
  Defaults(&p->spot.fmt);
  p->work = WPFWORK{};
  return VWERR_OK;
}

int16_t WpfStreamSection(HFILE, HPROC proc) {
  if (WPFPROC* p = VwProc<WPFPROC>(proc)) Put<SORTN_PUTSECTIONTYPE>(p, int16_t(CHSEC_WP));
  return 0;
}

int16_t WpfStreamRead(HFILE, HPROC proc) {
  WPFPROC* p = VwProc<WPFPROC>(proc);
  if (!p) return -1;
  WPFFORMAT& s = p->spot.fmt;
  // The host may begin a read at any break it stopped at, so nothing said in an earlier read is
  // relied on. All formatting below is sent from the spot, before the first character.
  p->work.tabsInPara = 0;
  p->work.alignOverride = 0;
  if (s.hdrKind) Put<SORTN_SUBDOCINFO>(p, s.hdrKind, s.hdrOccurrence);
  if (s.bold) PutAttr(p, SOATTR_BOLD, true);
  if (s.strikeout) PutAttr(p, SOATTR_STRIKEOUT, true);
  if (s.underline) PutAttr(p, UnderlineAttr(s.underlineMode), true);
  // A raise owed to the next character is in force too when a read begins between them.
  if (s.scriptPending) PutAttr(p, s.scriptPending == 1 ? SOATTR_SUBSCRIPT : SOATTR_SUPERSCRIPT, true);
  Put<SORTN_PUTCHARHEIGHT>(p, s.fontSize);
  ParaReset(p);
  Put<SORTN_PUTPARAALIGN>(p, uint16_t(SOALIGN_LEFT));
  PutTabs(p);
  PutMargins(p);
  PutIndents(p);
  PutSpacing(p);
  for (;;) {
    int c = Get(p);
    if (c < 0) {
      Break(p, SOBREAK_EOF);
      return -1;
    }
    Flow f = Code(p, c);
    // 0 tells the host that more can be read from here; -1 means the document ended or was
    // malformed.
    if (f == Flow::Stop) return 0;
    if (f == Flow::End) return -1;
  }
}

}  // namespace

// The extern is needed because a const at namespace scope is otherwise private to its source file.
// The dynamic size covers the members of WPFPROC ahead of frame, so moving a member across frame
// changes it.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(WPFSPOT),
    .dynamicSize = offsetof(WPFPROC, frame),
    .procSize = sizeof(WPFPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .date = "Aug  2 1993",
    .time = "14:46:47",
    .streamOpen = WpfStreamOpen,
    .streamSection = WpfStreamSection,
    .streamRead = WpfStreamRead,
};
