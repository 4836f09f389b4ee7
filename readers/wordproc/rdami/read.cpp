// rdami's text: paragraphs end with an empty line, a paragraph may begin with "@style@", and
// formatting is written as codes in angle brackets. Every read starts plain from its spot and
// sends the page layout again.
#include <cstring>

#include "rdami.h"

namespace {

// Paragraph states.
enum : uint8_t { kStart = 0, kStyled = 1, kCoded = 2, kContent = 4 };

// Pairs a bit of the packed attribute word with the attribute number sent for it. Both tables
// below hold the same ten pairs, so a new attribute needs a line in each: SetCharFormat and SoAttr
// search the first, AmiPlain the second.
struct AttrName {
  uint16_t bit;
  uint16_t attr;
};
// The order attributes are switched in when a format changes, and when it goes plain.
const AttrName kSetOrder[] = {
    {AMIA_BOLD, SOATTR_BOLD},           {AMIA_ITALIC, SOATTR_ITALIC},       {AMIA_UNDERLINE, SOATTR_UNDERLINE},
    {AMIA_WUNDERLINE, SOATTR_WUNDERLINE}, {AMIA_DUNDERLINE, SOATTR_DUNDERLINE}, {AMIA_STRIKEOUT, SOATTR_STRIKEOUT},
    {AMIA_CAPS, SOATTR_CAPS},           {AMIA_SMALLCAPS, SOATTR_SMALLCAPS}, {AMIA_SUBSCRIPT, SOATTR_SUBSCRIPT},
    {AMIA_SUPERSCRIPT, SOATTR_SUPERSCRIPT},
};
const AttrName kPlainOrder[] = {
    {AMIA_CAPS, SOATTR_CAPS},           {AMIA_BOLD, SOATTR_BOLD},           {AMIA_UNDERLINE, SOATTR_UNDERLINE},
    {AMIA_WUNDERLINE, SOATTR_WUNDERLINE}, {AMIA_DUNDERLINE, SOATTR_DUNDERLINE}, {AMIA_STRIKEOUT, SOATTR_STRIKEOUT},
    {AMIA_ITALIC, SOATTR_ITALIC},       {AMIA_SMALLCAPS, SOATTR_SMALLCAPS}, {AMIA_SUBSCRIPT, SOATTR_SUBSCRIPT},
    {AMIA_SUPERSCRIPT, SOATTR_SUPERSCRIPT},
};

// The two attribute bytes as one word, the second byte on top: attr 0x02 with attr2 0x01 gives
// 0x0102, bold and subscript.
uint16_t Attrs(const AMICHARFORMAT& cf) { return uint16_t(cf.attr | cf.attr2 << 8); }
void SetAttrs(AMICHARFORMAT& cf, uint16_t a) {
  cf.attr = uint8_t(a);
  cf.attr2 = uint8_t(a >> 8);
}

// The attribute of a "<+" / "<-" letter, 0 for none.
uint16_t CodeAttr(int c) {
  // A space and "@" to "C" can also stand after "<+" but give 0 here; ReadCode tests for them
  // itself.
  switch (c) {
    case '!': return AMIA_BOLD;
    case '"': return AMIA_ITALIC;
    case '#': return AMIA_UNDERLINE;
    case '$': return AMIA_WUNDERLINE;
    case '%': return AMIA_STRIKEOUT;
    case '&': return AMIA_SUPERSCRIPT;
    case '\'': return AMIA_SUBSCRIPT;
    case '(': return AMIA_SMALLCAPS;
    case ')': return AMIA_DUNDERLINE;
    case '+': return AMIA_CAPS;
    default: return 0;
  }
}
uint16_t SoAttr(uint16_t bit) {
  for (const AttrName& a : kSetOrder)
    if (a.bit == bit) return a.attr;
  return 0;
}

// Sends only what differs between the current format and the new one. From bold (0x02) to bold
// italic (0x22) the difference is 0x20, so one italic switch goes out and bold is left alone. This
// works only while work.cf matches what was last sent.
void SetCharFormat(AMIPROC* p, const AMICHARFORMAT& to) {
  AMICHARFORMAT& cur = p->work.cf;
  uint16_t diff = Attrs(cur) ^ Attrs(to);
  for (const AttrName& a : kSetOrder)
    if (diff & a.bit) AmiPut<SORTN_PUTCHARATTR>(p, a.attr, uint16_t((Attrs(to) & a.bit) ? 1 : 0));
  if (cur.height != to.height) AmiPut<SORTN_PUTCHARHEIGHT>(p, to.height);
  // An empty face is not sent, but it is still copied below, so the next style that has a face
  // name sends it.
  if (std::strcmp(cur.face, to.face) != 0 && to.face[0])
    AmiPut<SORTN_PUTCHARFONTBYNAME>(p, uint16_t(to.family + 0x1000), static_cast<LPCSTR>(to.face));
  cur = to;
}

void PutSpacing(AMIPROC* p) {
  AMIWORK& w = p->work;
  AmiPut<SORTN_PUTPARASPACING>(p, uint16_t(w.spacingKind), int32_t(w.lineSpacing), int32_t(w.spaceBefore),
                               int32_t(w.spaceAfter));
}

// Stops at the first ">" and does not count inner brackets. The end of the input stops it too.
void SkipToClose(AMIPROC* p) {
  int c;
  do c = AmiGet(p);
  while (c >= 0 && c != '>');
}

// What ReadCode tells the main loop. Nothing: the code is dealt with and the paragraph still
// counts as empty if it was. Content: something was written. Skip: the rest of the code is still
// unread and the loop passes over it. PageBreak and Table: the loop finishes the work.
enum class Answer { Nothing, Content, Skip, PageBreak, Table };

bool InTable(AMIPROC* p) { return p->spot.tableReturn != 0; }

// Acts only in kStart, so a paragraph that opened with "@style@" keeps that style. The caller has
// to move the state on afterwards.
void ApplyDefaultIfStart(AMIPROC* p, uint8_t state) {
  if (state == kStart) AmiApplyStyle(p, AmiDefaultStyle(p));
}

Answer FontCode(AMIPROC* p) {
  AMIWORK& w = p->work;
  // The number is ten times the half points that height holds: 240 gives 24, which is 12 point.
  // Zero or a negative number leaves the height alone.
  int size = AmiReadNumber(p) / 10;
  if (size > 0 && size != w.cf.height) {
    w.cf.height = uint16_t(size);
    AmiPut<SORTN_PUTCHARHEIGHT>(p, w.cf.height);
  }
  int c = AmiGet(p);
  // A close with no font after the size returns to the height and face of the paragraph's style.
  if (c == '>') {
    const AMISTYLE& s = w.styles[w.paraStyle];
    AmiPut<SORTN_PUTCHARHEIGHT>(p, s.cf.height);
    AmiPut<SORTN_PUTCHARFONTBYNAME>(p, uint16_t(s.cf.family + 0x1000), static_cast<LPCSTR>(s.cf.face));
    return Answer::Nothing;
  }
  if (c < 0) return Answer::Nothing;
  if (c == ',') {
    w.cf.family = 16;
    SkipToClose(p);
    return Answer::Nothing;
  }
  // The font's first byte carries the family, offset by 32: "!" (33) gives family 1. The face name
  // follows, up to a comma or the close.
  w.cf.family = uint16_t(c - 32);
  int n = 0;
  for (;;) {
    c = AmiGet(p);
    if (c < 0 || c == '>' || c == ',') break;
    // Bytes beyond 32 are read but dropped, which leaves room for the NUL and keeps the stream in
    // step with the code.
    if (n < AMI_FACENAME - 1) w.cf.face[n++] = char(c);
  }
  w.cf.face[n] = 0;
  if (n) AmiPut<SORTN_PUTCHARFONTBYNAME>(p, uint16_t(w.cf.family + 0x1000), static_cast<LPCSTR>(w.cf.face));
  if (c == ',') SkipToClose(p);
  return Answer::Nothing;
}

// The page layout's stops after a ruler reset: the five defaults, the rest cleared; the count
// stays.
void DefaultStops(AMIPROC* p) {
  // Every entry is cleared first because the defaults fill only the first five. AmiPutTabs passes
  // over entries at position 0, so old stops beyond them are not sent even though the count stays.
  for (AMITAB& t : p->work.layout.tabs) t = {0, 0};
  AmiDefaultTabs(p);
}

void RulerCode(AMIPROC* p) {
  AMIWORK& w = p->work;
  int c = AmiGet(p);
  if (c >= '1' && c <= '9') {
    // The digit goes back so that rulerPos points at the ruler's first byte; a later read seeks
    // there and runs AmiReadRuler again.
    AmiUnget(p, c);
    p->spot.rulerPos = AmiTell(p);
    AmiReadRuler(p);
    AmiPutTabs(p);
    SkipToClose(p);
  } else if (c == '>') {
    // The stops stay the defaults for the reads after this one too.
    p->spot.flags = uint8_t((p->spot.flags & ~AMIF_RULER) | AMIF_DEFTABS);
    p->spot.rulerPos = 0;
    DefaultStops(p);
    AmiPut<SORTN_STARTTABSTOPS>(p);
    // The five are sent here rather than by AmiPutTabs, which goes by tabCount, and that still
    // holds the count of the earlier ruler.
    for (int i = 0; i < 5; i++) {
      CHTABSTOP t{CHTAB_LEFT, 0, ' ', w.layout.tabs[i].position};
      AmiPut<SORTN_PUTTABSTOP>(p, static_cast<const CHTABSTOP*>(&t));
    }
    AmiPut<SORTN_ENDTABSTOPS>(p);
  } else {
    AmiUnget(p, c);
  }
}

void SpacingCode(AMIPROC* p) {
  AMIWORK& w = p->work;
  int c = AmiGet(p);
  if (c == '+') {
    int n = AmiReadNumber(p);
    // -1, -2 and -3 stand for 1, 1.5 and 2 times 240. A positive number is taken as the spacing
    // itself, with kind 3; zero and other negatives change nothing.
    if (n == -3) w.lineSpacing = 480, w.spacingKind = 2;
    else if (n == -2) w.lineSpacing = 360, w.spacingKind = 2;
    else if (n == -1) w.lineSpacing = 240, w.spacingKind = 1;
    else if (n > 0) w.lineSpacing = uint16_t(n), w.spacingKind = 3;
  } else {
    w.lineSpacing = 240, w.spacingKind = 1;
  }
  // After "+" the close is still ahead. Without it c may already be the close, and skipping then
  // would swallow text up to some later ">".
  if (c != '>') SkipToClose(p);
  PutSpacing(p);
}

// Depth starts at 1 for the "<" the main loop has read. In "<:p<x>Name>" the first loop goes to
// depth 2 and stops at the inner close, back at 1; the second gathers "Name" and ends when the
// last ">" brings 0. A plain "<:p>" is at 0 after the first loop, has no name and keeps the
// layout.
void PageBreakCode(AMIPROC* p) {
  char name[AMI_LAYOUTNAME];
  int n = 0;
  int depth = 1;
  int c;
  // Up to the first ">": the name, if any, follows the first inner code.
  do {
    c = AmiGet(p);
    if (c == '<') depth++;
    else if (c == '>') depth--;
  } while (c >= 0 && c != '>');
  while (depth > 0 && c >= 0) {
    c = AmiGet(p);
    if (c < 0) break;
    if (depth == 1 && c != '>' && n < AMI_LAYOUTNAME - 1) name[n++] = char(c);
    if (c == '<') depth++;
    else if (c == '>') depth--;
  }
  name[n] = 0;
  if (n) {
    // The layout must be found before it is sent, since AmiPutLayout sends whatever work.layout
    // holds.
    AmiFindLayout(p, name);
    AmiPutLayout(p);
  }
}

// Handles one code whose "<" and first byte b have been read. Codes without a colon are one letter
// and a close, and their second AmiGet takes that close unchecked. Codes with a colon go on to the
// second switch, where each reads its own arguments.
Answer ReadCode(AMIPROC* p, int b) {
  AMIWORK& w = p->work;
  switch (b) {
    case '+':
    case '-': {
      int c = AmiGet(p);
      AmiGet(p);
      bool on = b == '+';
      // A space means plain text after either sign, so "<+ >" and "<- >" do the same.
      if (c == ' ') {
        AmiPlain(p);
      } else if (uint16_t bit = CodeAttr(c)) {
        uint16_t a = Attrs(w.cf);
        if (bool(a & bit) != on) {
          SetAttrs(w.cf, on ? uint16_t(a | bit) : uint16_t(a & ~bit));
          AmiPut<SORTN_PUTCHARATTR>(p, SoAttr(bit), uint16_t(on ? 1 : 0));
        }
      } else if (on && c >= '@' && c <= 'C') {
        // "@", "A", "B" and "C" give alignments 1, 2, 3 and 4.
        uint8_t align = uint8_t(c - '@' + 1);
        if (align != w.align) {
          AmiPut<SORTN_PUTPARAALIGN>(p, uint16_t(align));
          w.align = align;
        }
        // Alignment 1 is the normal one, so only the others leave a note for paraEnd to put it
        // back.
        w.pendingAlign = c != '@';
      }
      return Answer::Nothing;
    }
    case '*': {
      int c = AmiGet(p);
      AmiGet(p);
      if (c == '7') AmiPut<SORTN_PUTSPECIALCHARX>(p, uint16_t(SOSPECIAL_OPTHYPHEN), uint16_t(SOCF_COUNT));
      else if (c == '*') AmiPut<SORTN_PUTSPECIALCHARX>(p, uint16_t(SOSPECIAL_HARDLINE), uint16_t(SOCF_COUNT));
      else if (c >= 0) AmiPut<SORTN_PUTCHAR>(p, uint16_t((c - 32) & 0xFF));
      return Answer::Content;
    }
    case '/': {
      int c = AmiGet(p);
      AmiGet(p);
      // 0x60 plus 64 would be 160, the no-break space of the Windows code page, so it is sent as a
      // hard space instead.
      if (c == 0x60) AmiPut<SORTN_PUTSPECIALCHARX>(p, uint16_t(SOSPECIAL_HARDSPACE), uint16_t(SOCF_COUNT));
      else if (c >= 0) AmiPut<SORTN_PUTCHAR>(p, uint16_t((c + 64) & 0xFF));
      return Answer::Content;
    }
    case '\\': {
      int c = AmiGet(p);
      AmiGet(p);
      // 0x7F is the one value that would shift to 255, and it goes out through the extended call.
      // Others take the plain one: "i" (105) becomes 233.
      if (c == 0x7F) AmiPut<SORTN_PUTCHARX>(p, uint16_t(255), uint16_t(SOCF_COUNT));
      else if (c >= 0) AmiPut<SORTN_PUTCHAR>(p, uint16_t((c + 128) & 0xFF));
      return Answer::Content;
    }
    // A bare ">" ends a cell or the whole text, so the text writes the character as this code.
    case ';':
      AmiGet(p);
      AmiPut<SORTN_PUTCHAR>(p, uint16_t('>'));
      return Answer::Content;
    case '[':
      AmiGet(p);
      AmiPut<SORTN_PUTCHAR>(p, uint16_t('['));
      return Answer::Content;
    case ':':
      break;
    default:
      // The byte goes back because it may itself be the ">" that closes the code, and the skipping
      // has to see it.
      AmiUnget(p, b);
      return Answer::Skip;
  }
  int d = AmiGet(p);
  switch (d) {
    case 'A': {
      int n = AmiReadNumber(p);
      SkipToClose(p);
      int f = AmiFindFrame(p, n);
      if (f >= 0) AmiPutPicture(p, f);
      return Answer::Nothing;
    }
    case 't': {
      int n = AmiReadNumber(p);
      AmiSkipLine(p);
      // A table inside a table's cell would read that cell again for ever: it is no table.
      int f = InTable(p) ? -1 : AmiFindFrame(p, n);
      if (f < 0) {
        p->spot.tableFrame = 0;
        return Answer::Nothing;
      }
      // Set before answering, because AmiTableStart is given no index and a later read loads the
      // table by this field.
      p->spot.tableFrame = uint16_t(f);
      return Answer::Table;
    }
    case 'I': {
      // Separate declarators are evaluated from left to right, so the four numbers are read in
      // file order. First and left indents are relative to the first number: 100, 200, 300, 50
      // gives first 300, left 400, right 50.
      int32_t a = AmiReadNumber(p), b2 = AmiReadNumber(p), c = AmiReadNumber(p), e = AmiReadNumber(p);
      p->spot.firstIndent = a + b2;
      p->spot.leftIndent = a + c;
      p->spot.rightIndent = e;
      AmiPut<SORTN_PUTPARAINDENTS>(p, p->spot.leftIndent, p->spot.rightIndent, p->spot.firstIndent);
      SkipToClose(p);
      return Answer::Nothing;
    }
    case 'p':
      PageBreakCode(p);
      return Answer::PageBreak;
    case 'R':
      RulerCode(p);
      return Answer::Nothing;
    case 'S':
      SpacingCode(p);
      return Answer::Nothing;
    case 'f':
      return FontCode(p);
    case 'D':
      AmiPut<SORTN_PUTSPECIALCHARX>(p, uint16_t(SOSPECIAL_DATE), uint16_t(SOCF_COUNT));
      SkipToClose(p);
      return Answer::Content;
    case 'P':
      AmiPut<SORTN_PUTSPECIALCHARX>(p, uint16_t(SOSPECIAL_PAGENUMBER), uint16_t(SOCF_COUNT));
      SkipToClose(p);
      return Answer::Content;
    case 'F':
      return Answer::Skip;
    case 'N':
      AmiReadNumber(p);
      AmiBracketBoy(p, 1);
      return Answer::Nothing;
    case '>':
      return Answer::Nothing;
    default:
      AmiUnget(p, d);
      return Answer::Skip;
  }
}

// "@name@" at a paragraph's start.
void StyleName(AMIPROC* p) {
  AMIWORK& w = p->work;
  char name[AMI_STYLENAME];
  // The name is read even when there are no styles, so that it does not turn up as text.
  AmiReadStyleName(p, name, '@');
  if (w.styleCount == 0) return;
  int s = AmiFindStyle(p, name);
  // An unknown name leaves the format as it is. The main loop still marks the paragraph styled, so
  // the default style is not applied to it either.
  if (s >= 0) AmiApplyStyle(p, s);
}

}  // namespace

void AmiPutTabs(AMIPROC* p) {
  AMIWORK& w = p->work;
  AmiPut<SORTN_STARTTABSTOPS>(p);
  // The second test guards the array: tabCount is a byte and can hold more than the 30 entries
  // there are.
  for (int i = 0; i < w.layout.tabCount && i < AMI_MAXTABS; i++) {
    const AMITAB& t = w.layout.tabs[i];
    if (t.position == 0) continue;
    CHTABSTOP s{CHTAB_LEFT, 0, ' ', t.position};
    // Types other than 2, 3 and 4 become left stops. A word of 0x8003 is type 3 with leader 2: a
    // right stop led by dots.
    switch (t.word & 7) {
      case 2: s.type = CHTAB_CENTER; break;
      case 3: s.type = CHTAB_RIGHT; break;
      case 4: s.type = CHTAB_DECIMAL, s.alignChar = '.'; break;
      default: break;
    }
    static const char kLeaders[4] = {' ', '-', '.', '_'};
    s.leader = uint8_t(kLeaders[(t.word >> 14) & 3]);
    AmiPut<SORTN_PUTTABSTOP>(p, static_cast<const CHTABSTOP*>(&s));
  }
  AmiPut<SORTN_ENDTABSTOPS>(p);
}

// Sends the layout with the alignment and spacing now in work, so those must be set first. At a
// read's start the spot's indents are zero like the ones sent here, which lets AmiApplyStyle
// compare against them.
void AmiPutLayout(AMIPROC* p) {
  AMIWORK& w = p->work;
  AmiPut<SORTN_PUTMARGINS>(p, int32_t(w.layout.leftMargin), int32_t(w.layout.rightMargin));
  AmiPut<SORTN_PUTPARAINDENTS>(p, int32_t(0), int32_t(0), int32_t(0));
  AmiPut<SORTN_PUTPARAALIGN>(p, uint16_t(w.align));
  PutSpacing(p);
  AmiPutTabs(p);
}

// Back to 24 half points with no attributes, sending only what is not so already. The face stays.
void AmiPlain(AMIPROC* p) {
  AMICHARFORMAT& cf = p->work.cf;
  if (cf.height != 24) {
    cf.height = 24;
    AmiPut<SORTN_PUTCHARHEIGHT>(p, uint16_t(24));
  }
  uint16_t a = Attrs(cf);
  for (const AttrName& n : kPlainOrder)
    if (a & n.bit) AmiPut<SORTN_PUTCHARATTR>(p, n.attr, uint16_t(0));
  SetAttrs(cf, 0);
}

// Sends a style as differences from work and the spot, which therefore must mirror what was last
// sent. Indents go out as a group when one of them differs, and so does spacing.
void AmiApplyStyle(AMIPROC* p, int index) {
  AMIWORK& w = p->work;
  AMISPOT& s = p->spot;
  if (index < 0 || index >= AMI_MAXSTYLES) return;
  // Kept even when nothing is sent: "<:f>" takes its font from this style, and the number test in
  // the main loop its numKind.
  w.paraStyle = uint16_t(index);
  const AMISTYLE& st = w.styles[index];
  SetCharFormat(p, st.cf);
  if (st.leftIndent != s.leftIndent || st.rightIndent != s.rightIndent || st.firstIndent != s.firstIndent) {
    s.leftIndent = st.leftIndent;
    s.rightIndent = st.rightIndent;
    s.firstIndent = st.firstIndent;
    AmiPut<SORTN_PUTPARAINDENTS>(p, s.leftIndent, s.rightIndent, s.firstIndent);
  }
  if (st.align != w.align) {
    w.align = st.align;
    AmiPut<SORTN_PUTPARAALIGN>(p, uint16_t(w.align));
  }
  if (st.lineSpacing != w.lineSpacing || st.spaceBefore != w.spaceBefore || st.spaceAfter != w.spaceAfter ||
      st.spacingKind != w.spacingKind) {
    w.lineSpacing = st.lineSpacing;
    w.spaceBefore = st.spaceBefore;
    w.spaceAfter = st.spaceAfter;
    w.spacingKind = st.spacingKind;
    PutSpacing(p);
  }
}

int AmiDefaultStyle(AMIPROC* p) { return InTable(p) ? p->work.tableText : p->work.bodyText; }

// Reads one chunk. It first settles what the last read left over, then rebuilds the format from
// the spot, then runs the text loop. It returns 0 when a break asks it to stop and -1 at the end
// of the text or when the instance cannot be had.
int16_t AmiStreamRead(HFILE, HPROC proc) {
  AMIPROC* p = VwProc<AMIPROC>(proc);
  if (!p) return -1;
  AMIWORK& w = p->work;
  AMISPOT& s = p->spot;

  if (s.flags & AMIF_ROWOWED) {
    // Cleared before the break is sent, so that a stop right here does not send the row break
    // twice. tableState is untouched by then and waits for the next read.
    s.flags &= uint8_t(~AMIF_ROWOWED);
    if (AmiPut<SORTN_PUTBREAK>(p, int16_t(SOBREAK_TABLEROW), int32_t(0)) == 1) return 0;
  }
  if (s.tableState == 2) {
    // The table begins now: the paragraph before it ended the last read.
    if (AmiLoadTable(p, s.tableFrame)) {
      AmiPut<SORTN_BEGINTABLE>(p);
    } else {
      // Without a usable definition the table is passed over: the text goes on behind it, and a
      // zero tableReturn makes InTable false.
      AmiSeek(p, s.tableReturn);
      s.tableReturn = 0;
    }
  } else if (s.tableState == 1) {
    AmiEndTable(p);
  }
  s.tableState = 0;

  // Taken after the table steps, which can move the stream, and before the layout and ruler are
  // read from elsewhere in the file.
  int32_t back = AmiTell(p);
  s.firstIndent = s.leftIndent = s.rightIndent = 0;
  // work outlives a read, so each value is set anew; otherwise a chunk would depend on which one
  // was read before it.
  w.align = 1;
  w.spacingKind = 1;
  w.lineSpacing = 240;
  w.spaceBefore = w.spaceAfter = 0;
  std::memset(&w.cf, 0, sizeof w.cf);
  w.cf.height = 24;
  w.cf.family = 16;
  w.pendingAlign = 0;
  w.paraStyle = uint16_t(AmiDefaultStyle(p));
  w.layout = w.openLayout;
  if (s.layoutPos) {
    AmiSeek(p, s.layoutPos);
    AmiReadLayout(p);
  }
  // The order matters: the ruler is read into the layout just loaded and replaces its stops, and a
  // ruler reset then replaces those.
  if (s.rulerPos) {
    AmiSeek(p, s.rulerPos);
    AmiReadRuler(p);
  }
  if (s.flags & AMIF_DEFTABS) DefaultStops(p);
  if (InTable(p)) {
    // The loaded definition may belong to another table than the one this spot lies in. If the
    // right one cannot be loaded, the table ends and the text goes on where AmiEndTable leaves the
    // stream.
    if (w.loadedTable != s.tableFrame && !AmiLoadTable(p, s.tableFrame)) {
      AmiEndTable(p);
      back = AmiTell(p);
    } else if (s.flags & AMIF_INCELL) {
      // The last read stopped inside a cell's text: go on there.
    } else {
      // The layout and ruler reads have moved the stream, and AmiNextCell works from the saved
      // place. The cell's text then starts where it leaves off.
      AmiSeek(p, back);
      if (AmiNextCell(p) == AmiFlow::Stop) return 0;
      back = AmiTell(p);
    }
  }
  AmiSeek(p, back);
  AmiPutLayout(p);
  // work.cf was set to 24 above without sending it; this brings the output level with it.
  AmiPut<SORTN_PUTCHARHEIGHT>(p, uint16_t(24));

  uint8_t state = kStart;
  // Ends a paragraph; true means the read must stop. The resets may be left out then, because the
  // next read sets the same values at its start.
  auto paraEnd = [&]() -> bool {
    if (AmiPut<SORTN_PUTBREAK>(p, int16_t(SOBREAK_PARA), int32_t(0)) == 1) return true;
    if (w.pendingAlign) {
      AmiPut<SORTN_PUTPARAALIGN>(p, uint16_t(1));
      w.align = 1;
      w.pendingAlign = 0;
    }
    w.paraStyle = uint16_t(AmiDefaultStyle(p));
    state = kStart;
    return false;
  };
  auto character = [&](int c) {
    ApplyDefaultIfStart(p, state);
    AmiPut<SORTN_PUTCHAR>(p, uint16_t(c));
    state = kContent;
  };

  for (;;) {
    int c = AmiGet(p);
    // A zero byte ends the text just as the end of the input does.
    if (c <= 0) {
      AmiPut<SORTN_PUTBREAK>(p, int16_t(SOBREAK_EOF), int32_t(0));
      return -1;
    }
    switch (c) {
      case '\t':
        ApplyDefaultIfStart(p, state);
        AmiPut<SORTN_PUTSPECIALCHARX>(p, uint16_t(SOSPECIAL_TAB), uint16_t(SOCF_COUNT));
        state = kContent;
        break;
      case '\r': {
        int n = AmiGet(p);
        if (n != '\n') {
          AmiUnget(p, n);
          break;
        }
        // With nothing written yet, one line end is enough to end the paragraph, even after a
        // style name or codes.
        if (state < kContent) {
          AmiPlain(p);
          if (InTable(p)) {
            int m = AmiGet(p);
            AmiUnget(p, m);
            // The ">" closes the cell, so no paragraph break goes out before it; the byte was
            // given back and the loop meets it next.
            if (m == '>') break;
          }
          if (paraEnd()) return 0;
          break;
        }
        // Inside a paragraph a single line end is dropped; an empty line ends it.
        int m = AmiGet(p);
        // In "ab", line end, "cd", line end, empty line, the first line end is followed by "c" and
        // dropped, giving "abcd"; the second is followed by another CR and ends the paragraph.
        if (m != '\r') {
          AmiUnget(p, m);
          break;
        }
        AmiGet(p);
        if (InTable(p)) {
          int k = AmiGet(p);
          AmiUnget(p, k);
          AmiPlain(p);
          if (k == '>') {
            w.paraStyle = uint16_t(AmiDefaultStyle(p));
            state = kStart;
            break;
          }
        }
        if (paraEnd()) return 0;
        break;
      }
      case '$': case '%': case ',': case '-': case '.':
      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9':
        ApplyDefaultIfStart(p, state);
        // Only the start of a cell's text can be a number, and not where the style's numKind is 2.
        // The default style is applied first so that the right style is tested.
        if (InTable(p) && state < kContent && w.styles[w.paraStyle].numKind != 2) {
          AmiUnget(p, c);
          if (AmiPutNumber(p)) {
            state = kContent;
            break;
          }
        }
        character(c);
        break;
      case '<': {
        ApplyDefaultIfStart(p, state);
        // The default style went out before the code and must not come again, or it would undo
        // what the code sets; leaving kStart prevents that.
        if (state < kContent) state = kCoded;
        int b = AmiGet(p);
        if (b == '<') {
          AmiPut<SORTN_PUTCHAR>(p, uint16_t('<'));
          break;
        }
        if (b < 0) break;
        switch (ReadCode(p, b)) {
          case Answer::Nothing:
            break;
          case Answer::Content:
            state = kContent;
            break;
          case Answer::Skip:
            AmiBracketBoy(p, 1);
            break;
          case Answer::PageBreak:
            AmiPut<SORTN_PUTSPECIALCHARX>(p, uint16_t(SOSPECIAL_HARDPAGE), uint16_t(2));
            // PageBreakCode may just have sent the new layout with the old alignment and spacing,
            // so the normal values follow here where they differ.
            if (w.align != 1) {
              w.align = 1;
              AmiPut<SORTN_PUTPARAALIGN>(p, uint16_t(1));
            }
            if (w.spacingKind != 1 || w.lineSpacing != 240 || w.spaceBefore || w.spaceAfter) {
              w.spacingKind = 1;
              w.lineSpacing = 240;
              w.spaceBefore = w.spaceAfter = 0;
              PutSpacing(p);
            }
            break;
          case Answer::Table:
            if (AmiTableStart(p, state) == AmiFlow::Stop) return 0;
            break;
        }
        break;
      }
      case '>': {
        int n = AmiGet(p);
        if (n == '>') {
          character('>');
          break;
        }
        AmiUnget(p, n);
        // Outside a table a single ">" ends the document's text; inside one it ends the cell.
        if (!InTable(p)) {
          AmiPut<SORTN_PUTBREAK>(p, int16_t(SOBREAK_EOF), int32_t(0));
          return -1;
        }
        if (AmiCellEnd(p) == AmiFlow::Stop) return 0;
        state = kStart;
        break;
      }
      case '@':
        // "@" opens a style name only as the first thing in a paragraph. After a code, a style
        // name or text it is an ordinary character.
        if (state != kStart) {
          character(c);
          break;
        }
        {
          int n = AmiGet(p);
          if (n == '@') {
            character('@');
            break;
          }
          AmiUnget(p, n);
          StyleName(p);
          state = kStyled;
        }
        break;
      default:
        // Other control bytes are dropped, a line feed without its CR among them.
        if (c >= 0x20) character(c);
        break;
    }
  }
}
