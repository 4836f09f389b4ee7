// rdws: WordStar 4 to 7 documents, one word-processing section.
//
// The text is a byte stream to 0x1A: characters whose bit 7 may mark a word wrap, single-byte
// codes that toggle attributes, hard and soft line ends, dot-command lines and (from version 5)
// 0x1D records. Paragraphs are rebuilt from the line ends; indents come from leading soft spaces
// and the lengths of wrapped lines. Everything a later chunk needs lives in the spot; a chunk
// always starts at a paragraph start.
#include <algorithm>
#include <cstring>

#include <chunker.h>
#include <frame.h>

#include "rdws.h"
#include "wpcommon.h"

namespace {

// The ids and names WsStreamOpen chooses from; an id not listed gets the last name.
const VWFORMATENTRY kFormats[] = {{1003, VWKIND_WP, "WordStar 4 and Below"},
                                  {1002, VWKIND_WP, "WordStar 5"},
                                  {1050, VWKIND_WP, "WordStar 6"},
                                  {1067, VWKIND_WP, "WordStar 7"}};

// Bits of the spot's attrs; each toggle code flips one of them.
constexpr uint8_t kBold = 0x01, kUnderline = 0x02, kItalic = 0x04, kSuper = 0x08, kSub = 0x10;
// Leading counts end up in 16-bit spot fields, so they stop here instead of wrapping.
constexpr int kCountLimit = 0xFFFF;

int32_t Twips(int columns) { return static_cast<int32_t>(columns) * WS_COLUMNTWIPS; }

uint16_t Upper(uint16_t c) { return c >= 'a' && c <= 'z' ? uint16_t(c - 'a' + 'A') : c; }

// Accepts text made up only of ruler characters, with exactly one R, at most one L and at least
// one dash. "L---!---R" passes; a row of dashes alone does not.
bool IsRulerText(const uint16_t* args) {
  int ls = 0, rs = 0, dashes = 0;
  for (const uint16_t* a = args; *a; ++a) {
    switch (*a) {
      case ' ': case '!': case '#': case 'P': case 'p': break;
      case '-': ++dashes; break;
      case 'L': case 'l': ++ls; break;
      case 'R': case 'r': ++rs; break;
      default: return false;
    }
  }
  return ls <= 1 && rs == 1 && dashes > 0;
}

// The codes that are read and do nothing.
bool IsIgnoredDot(uint16_t a, uint16_t b) {
  // Letters are in upper case, as Byte stores the code. A pair that is neither here nor handled in
  // DotCommand is still tried as a ruler.
  static const char* const kCodes[] = {
      "AV", "AW", "BN", "BP", "CB", "CC", "CO", "CP", "CV", "CW", "DF", "DM", "E#", "EI", "EL", "F#", "F1",
      "F2", "F3", "FI", "FM", "GO", "H1", "H2", "H3", "HE", "HM", "IF", "IX", "KR", "L#", "LM", "LQ", "MA",
      "MB", "MT", "OC", "OJ", "OP", "P#", "PA", "PC", "PE", "PF", "PG", "PL", "PM", "PN", "PO", "PR", "PS",
      "RM", "RP", "RV", "SR", "SV", "TC", "UJ", "UL", "XE", "XL", "XQ", "XR", "XW", "XX"};
  for (const char* c : kCodes) {
    if (a == uint8_t(c[0]) && b == uint8_t(c[1])) return true;
  }
  return false;
}

// Lives for one Read call. s_ refers straight to the spot, so changes to it carry over to the next
// chunk. The counters held in the class are lost, which does no harm because a chunk ends only at
// a paragraph break, where they are reset.
class WsReader {
 public:
  explicit WsReader(RDWSPROC* p) : p_(p), s_(p->spot), f_(&p->frame), vx_(&p->frame.stream) {}

  void Read();

 private:
  // What the line being read has seen so far.
  struct Line {
    // Counts the line end too; EndLine takes one off.
    int column = 0;
    // Soft spaces before the first text of the line, whether single codes or in a record.
    int leading = 0;
    bool atStart = true;
    // Turned off by codes that leave atStart alone, such as an attribute toggle, so a dot after
    // one of them is text.
    bool dotPossible = true;
    bool dotLine = false;
    // Both letters of the dot command have been read.
    bool commandDone = false;
    int codeLength = 0;
    uint16_t code[2] = {0, 0};
    uint8_t dotAttrs = 0;  // the attributes a dot line set aside
  };
  enum class Step { Next, HardEnd, SoftEnd, End };

  // Inside a note every byte taken lowers noteLeft, which is how Read knows when the note's
  // closing bytes are due. counted_ remembers this for the last byte only, so just one Unget may
  // follow a Get.
  int Get() {
    counted_ = s_.noteLeft > 0;
    if (counted_) --s_.noteLeft;
    return VxGetByte(vx_);
  }
  // Gives back the byte the last Get took, and its place in the open note.
  void Unget(int c) {
    if (counted_) ++s_.noteLeft;
    if (c >= 0) VxUngetByte(vx_);
  }

  // Flips the bit and sends its new state, so the same code both starts and ends the attribute.
  void Toggle(uint8_t bit, uint16_t attr) {
    s_.attrs ^= bit;
    VwSortn<SORTN_PUTCHARATTR>(f_, attr, uint16_t((s_.attrs & bit) ? 1 : 0));
  }
  void PutTabs();
  void PutIndents() {
    VwSortn<SORTN_PUTPARAINDENTS>(f_, Twips(s_.leftIndent), Twips(WS_PAGECOLUMNS - s_.rightColumn),
                                  Twips(s_.firstIndent));
  }
  void PutSpacing();
  // The leading count of a paragraph's first line is also kept apart: it becomes the first-line
  // indent, while the last line's count becomes the left indent.
  void AddLeading(Line& ln, int n) {
    ln.leading = std::min(ln.leading + n, kCountLimit);
    if (paraFirst_) firstCount_ = std::min(firstCount_ + n, kCountLimit);
  }

  Step Byte(Line& ln, int c);
  Step Record(Line& ln);
  void DotCommand(const Line& ln);
  void ReadDotArgs();
  void ReadRuler();
  void ReadTabs();
  // Marks the end of the list with position -1 when the table is not full.
  void EndTable() {
    if (s_.tabCount < WS_MAXTABS) s_.tabs[s_.tabCount] = {-1, 0};
  }
  // Ends the line; true when the reader is to return.
  bool EndLine(Line& ln, bool soft);
  // Puts back the attributes and alignment that Record set aside when the note began. With
  // noteLeft at 0, Get stops counting.
  void CloseNote() {
    s_.attrs = s_.noteAttrs;
    s_.align = s_.noteAlign;
    s_.inNote = 0;
    s_.noteLeft = 0;
    s_.noteEnd[0] = s_.noteEnd[1] = 0;
    s_.noteAttrs = 0;
    VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_SUBDOCEND), int32_t(0));
  }

  RDWSPROC* p_;
  RDWSSPOT& s_;
  VWPROCFRAME* f_;
  VXBUFFER* vx_;
  bool counted_ = false;
  // Every read starts at a paragraph start.
  bool paraFirst_ = true;
  int firstCount_ = 0;
};

void WsReader::PutTabs() {
  VwSortn<SORTN_STARTTABSTOPS>(f_);
  // The count comes from the spot, so it is held to the size of the table.
  int n = std::min<int>(s_.tabCount, WS_MAXTABS);
  for (int i = 0; i < n; ++i) {
    CHTABSTOP t{};
    bool decimal = s_.tabs[i].kind == '.';
    t.type = decimal ? CHTAB_DECIMAL : CHTAB_LEFT;
    t.alignChar = decimal ? '.' : 0;
    // Positions are hundredths of a column. The product is formed in 64 bits before the division,
    // so large positions do not overflow.
    t.position = static_cast<LONG>(int64_t(s_.tabs[i].position) * WS_COLUMNTWIPS / 100);
    VwSortn<SORTN_PUTTABSTOP>(f_, static_cast<const CHTABSTOP*>(&t));
  }
  VwSortn<SORTN_ENDTABSTOPS>(f_);
}

// A lineHeight of 0 means automatic: kind 2 is sent, with 240 twips for each line of spacing.
// Otherwise kind 3 carries the product, so spacing 2 with height 240 gives 480.
void WsReader::PutSpacing() {
  int64_t line = s_.lineHeight > 0 ? int64_t(s_.lineSpacing) * s_.lineHeight : int64_t(s_.lineSpacing) * 240;
  line = std::min<int64_t>(line, INT32_MAX);
  VwSortn<SORTN_PUTPARASPACING>(f_, uint16_t(s_.lineHeight > 0 ? 3 : 2), int32_t(line), int32_t(0), int32_t(0));
}

// Sends the formatting held in the spot first, since a chunk may be rebuilt without the ones
// before it. It then takes one line per turn: Byte handles the codes and EndLine decides whether
// the line ended a paragraph. It returns at the end of the text or when a paragraph break is
// answered with 1.
void WsReader::Read() {
  WPPUTATTRS(f_, s_.attrs, kWpAttrsWordStar);
  PutTabs();
  VwSortn<SORTN_PUTMARGINS>(f_, int32_t(0), Twips(WS_PAGECOLUMNS));
  PutIndents();
  VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_LEFT));
  PutSpacing();
  VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(s_.font));
  VwSortn<SORTN_PUTCHARHEIGHT>(f_, uint16_t(s_.height));
  for (;;) {
    Line ln;
    // How the previous line ended is kept in the spot, so the first line of a chunk knows it as
    // well.
    s_.prevSoft = s_.curSoft;
    // Centring lasts for one paragraph: it survives a wrapped line and is dropped after a hard
    // end.
    if (s_.align == SOALIGN_CENTER && !s_.prevSoft) {
      s_.align = SOALIGN_LEFT;
      VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_LEFT));
    }
    Step step = Step::Next;
    while (step == Step::Next) {
      int c = Get();
      if (c < 0) {
        // Copied and converted files often lack the end mark: the text read so far stands.
        step = Step::End;
        break;
      }
      // A note ends with its two length bytes repeated, low then high, and one more byte. When the
      // low one has been taken, two bytes are left. With length 32, noteLeft starts at 32 - 1 - 5
      // = 26, so 23 bytes of text come before the closing three.
      if (s_.inNote && s_.noteLeft <= 2 && c == s_.noteEnd[1]) {
        int d = Get();
        if (d == s_.noteEnd[0]) {
          Get();
          CloseNote();
          // Ending softly sends no paragraph break, so the text after the note goes on in the same
          // paragraph.
          step = Step::SoftEnd;
          break;
        }
        // Only the first byte matched, so the second goes back and both are handled as text.
        Unget(d);
      }
      step = Byte(ln, c);
    }
    if (step == Step::End) {
      // A note still open at the end is closed first, so its start has a matching end before the
      // end-of-file break.
      if (s_.inNote) CloseNote();
      VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_EOF), int32_t(0));
      return;
    }
    if (EndLine(ln, step == Step::SoftEnd)) return;
  }
}

// Handles one byte of the line and tells Read whether the line goes on. On a dot line the text is
// counted but not sent.
WsReader::Step WsReader::Byte(Line& ln, int c) {
  switch (c) {
    // Toggles leave atStart set, so soft spaces after them still count as leading.
    case 0x02: case 0x82: Toggle(kBold, SOATTR_BOLD); ln.dotPossible = false; return Step::Next;
    case 0x13: case 0x93: Toggle(kUnderline, SOATTR_UNDERLINE); ln.dotPossible = false; return Step::Next;
    case 0x14: case 0x94: Toggle(kSuper, SOATTR_SUPERSCRIPT); ln.dotPossible = false; return Step::Next;
    case 0x16: case 0x96: Toggle(kSub, SOATTR_SUBSCRIPT); ln.dotPossible = false; return Step::Next;
    case 0x19: case 0x99: Toggle(kItalic, SOATTR_ITALIC); ln.dotPossible = false; return Step::Next;
    case 0x06: case 0x07: case 0x86: case 0x87: ln.atStart = false; return Step::Next;
    case 0x09: case 0x89:
      ln.column += 8;
      ln.atStart = false;
      if (!ln.dotLine) VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_TAB), uint16_t(SOCF_COUNT));
      return Step::Next;
    case 0x0D: {
      int d = Get();
      if (d == 0x8A) VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_HARDPAGE), uint16_t(0));
      // Any other byte belongs to the next line and goes back.
      if (d != 0x8A && d != 0x8C && d != 0x0A) Unget(d);
      ++ln.column;
      // 0x0D 0x0A on an empty line is an empty paragraph. With another second byte an empty line
      // ends softly, so a lone page break makes no paragraph of its own, and neither does a dot
      // line.
      return ln.dotLine || (d != 0x0A && ln.atStart) ? Step::SoftEnd : Step::HardEnd;
    }
    case 0x8D: {
      int d = Get();
      ++ln.column;
      // 0x8D is a wrap only when a line feed code follows; without one it ends the paragraph,
      // except on a dot line.
      if (d == 0x0A || d == 0x8A || d == 0x8C) return Step::SoftEnd;
      Unget(d);
      return ln.dotLine ? Step::SoftEnd : Step::HardEnd;
    }
    case 0x0F:
      if (!ln.dotLine) VwSortn<SORTN_PUTCHAR>(f_, uint16_t(' '));
      ++ln.column;
      ln.dotPossible = ln.atStart = false;
      return Step::Next;
    case 0x1A: return Step::End;
    // Three bytes make one character: the middle one is sent as it is, with bit 7 kept, and the
    // last is dropped.
    case 0x1B: case 0x9B: {
      int a = Get();
      Get();
      if (!ln.dotLine && a >= 0 && a != 0xFF) VwSortn<SORTN_PUTCHAR>(f_, uint16_t(a));
      ++ln.column;
      ln.dotPossible = ln.atStart = false;
      return Step::Next;
    }
    case 0x1D: case 0x9D: return Record(ln);
    case 0x1E: case 0x1F: case 0x9E: case 0x9F:
      if (!ln.dotLine) VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_OPTHYPHEN), uint16_t(SOCF_COUNT));
      ++ln.column;
      ln.dotPossible = ln.atStart = false;
      return Step::Next;
    case 0xA0:
      // Soft spaces are not sent as characters. At the start of a line they build the indent;
      // later they only add to its width.
      if (ln.atStart) AddLeading(ln, 1);
      ++ln.column;
      ln.dotPossible = false;
      return Step::Next;
    default: break;
  }
  // Bit 7 is only a mark on the character: 0xE5 and 0x65 are both e.
  uint16_t ch = uint16_t(c & 0x7F);
  if (ch < 0x20) return Step::Next;
  if (ch == '.' && ln.atStart && ln.dotPossible && !ln.dotLine) {
    ln.dotLine = true;
  } else if (ln.dotLine && !ln.commandDone) {
    // commandDone is set with the second letter, so code[] does not take a third.
    ln.code[ln.codeLength++] = Upper(ch);
    if (ln.codeLength == 2) {
      ln.commandDone = true;
      // DotCommand reads the arguments ahead and goes back, so the rest of the line still comes
      // through here. The attributes are set aside for that stretch, and EndLine restores them.
      DotCommand(ln);
      ln.dotAttrs = s_.attrs;
      s_.attrs = 0;
    }
  }
  if (!ln.dotLine) VwSortn<SORTN_PUTCHAR>(f_, ch);
  ln.column = std::min(ln.column + 1, INT32_MAX / 2);
  ln.atStart = false;
  return Step::Next;
}

// A record is its mark, two length bytes, a type and data. The length counts the type byte, so
// length - 1 bytes follow it. Other than notes, each record is skipped to its end whatever its
// case read, which keeps the stream in step.
WsReader::Step WsReader::Record(Line& ln) {
  int lo = Get();
  int hi = Get();
  int type = Get();
  if (type < 0) return Step::Next;  // the end of the input is seen by the next byte
  int length = (lo & 0xFF) | (hi & 0xFF) << 8;
  int data = std::max(length - 1, 0);
  int used = 0;
  // Counts what a case reads, so that the loop at the end skips only the rest.
  auto take = [&] {
    ++used;
    return Get();
  };
  Step step = Step::Next;
  switch (type) {
    case 0: {
      int v = take();
      // The version decides whether WsMeasure accepts letters as units and whether .RR takes a
      // preset number. It stays 0 in a document without this record.
      s_.version = v == 'U' ? 2 : v == '`' ? 3 : 1;
      break;
    }
    case 2: {
      int a = take() & 0xFF;
      a |= (take() & 0xFF) << 8;
      int b = take() & 0xFF;
      b |= (take() & 0xFF) << 8;
      int fontNumber = take() & 0xFF;
      int d = take() & 0xFF;
      s_.font = uint16_t(fontNumber);
      // Two scales for the height, chosen by bit 7 of d: b = 240 gives 24, and so does a = 180, as
      // 180 * 2 / 15.
      s_.height = uint16_t((d & 0x80) ? b / 10 : a * 2 / 15);
      VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(s_.font));
      VwSortn<SORTN_PUTCHARHEIGHT>(f_, uint16_t(s_.height));
      break;
    }
    case 3: case 4: case 5: case 6:
      // Notes do not nest, since there is one set of saved fields; the inner record is skipped
      // whole.
      if (s_.inNote) {
        ln.dotPossible = false;
        break;
      }
      // The length bytes are kept because their repetition marks the end of the note.
      s_.noteEnd[0] = uint8_t(hi);
      s_.noteEnd[1] = uint8_t(lo);
      s_.inNote = 1;
      s_.noteAttrs = s_.attrs;
      s_.attrs = 0;
      s_.noteAlign = s_.align;
      s_.align = SOALIGN_LEFT;
      for (int i = 0; i < 5; ++i) Get();
      // Set after the five bytes are taken, so they are not counted. The clamp fits the 16-bit
      // field; for a record too short to hold them it gives -1, which Get does not count down.
      s_.noteLeft = int16_t(std::clamp(data - 5, -1, 0x7FFF));
      VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_SUBDOCSTART), int32_t(0));
      if (type == 6) {
        VwSortn<SORTN_SUBDOCINFO>(f_, uint16_t(4), uint16_t(4));
      } else {
        VwSortn<SORTN_SUBDOCINFO>(f_, uint16_t(3), uint16_t(1));
      }
      // The note's own bytes follow as text.
      return Step::HardEnd;
    case 9: {
      for (int i = 0; i < 4; ++i) take();
      int mark = take();
      int n = take();
      // Covers both a zero count and the end of the input.
      if (n <= 0) n = 1;
      ln.dotPossible = false;
      // The mark chooses the meaning: ! centres the paragraph, 0xA0 at the start of a line is a
      // run of n leading soft spaces, and anything else is a tab.
      if (mark == '!') {
        VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_CENTER));
        s_.align = SOALIGN_CENTER;
      } else if (mark == 0xA0 && ln.atStart) {
        AddLeading(ln, n);
      } else {
        ln.atStart = false;
        if (!ln.dotLine) VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_TAB), uint16_t(SOCF_COUNT));
      }
      ln.column = std::min(ln.column + n, INT32_MAX / 2);
      break;
    }
    default:
      ln.dotPossible = false;
      break;
  }
  // Passes over the unread data, closing bytes included, and gives up at the end of the input.
  for (int left = data - used; left > 0; --left) {
    if (Get() < 0) break;
  }
  return step;
}

// Copies the rest of the line to args and then seeks back, so the line loop meets the same bytes
// again. It reads with VxGetByte rather than Get because bytes that will be read twice must not
// lower noteLeft.
void WsReader::ReadDotArgs() {
  LONG back = VXTELL(vx_);
  int n = 0;
  auto store = [&](uint16_t c) {
    // A line longer than the buffer is still read to its end by the line loop.
    if (n < WS_ARGCHARS - 1) p_->args[n++] = c;
  };
  for (;;) {
    int c = VxGetByte(vx_);
    if (c < 0 || c == 0 || c == 0x0D || c == 0x1A || c == 0x8A || c == 0x8C || c == 0x8D) break;
    // A record is copied by its length, so a 0x0D inside it does not end the line.
    if (c == 0x1D || c == 0x9D) {
      int lo = VxGetByte(vx_);
      int hi = VxGetByte(vx_);
      if (hi < 0) break;
      store(uint16_t(c));
      store(uint16_t(lo));
      store(uint16_t(hi));
      int length = lo | hi << 8;
      bool ended = false;
      for (int i = 0; i < length && !ended; ++i) {
        int d = VxGetByte(vx_);
        if (d < 0) ended = true;
        else store(uint16_t(d));
      }
      if (ended) break;
      continue;
    }
    // These three codes keep their value, so they are not mistaken for a plain space or another
    // character once bit 7 is gone.
    store(c == 0xA0 || c == 0x0B || c == 0x8B ? uint16_t(c) : uint16_t(c & 0x7F));
  }
  // There is room for the closing zero because store stops one short of the buffer.
  p_->args[n] = 0;
  p_->argCount = uint16_t(n);
  VXSEEK(vx_, back, 0);
}

// Sets the margins and stops from where the characters stand; without an L or R the full page
// width applies. For "L----!----R" the left indent is 3, the stop is at 800 and the right column
// is 13.
void WsReader::ReadRuler() {
  s_.leftIndent = 0;
  s_.rightColumn = WS_PAGECOLUMNS;
  s_.tabCount = 0;
  for (int i = 0; p_->args[i]; ++i) {
    uint16_t c = p_->args[i];
    // The dot and the two code letters come before args[0], so it stands at column 3.
    int column = i + 3;
    if ((c == '!' || c == '#') && s_.tabCount < WS_MAXSTOPS) {
      s_.tabs[s_.tabCount++] = {column * 100, uint8_t(c == '#' ? '.' : 1)};
    } else if (c == 'L' || c == 'l') {
      s_.leftIndent = uint16_t(column);
    } else if (c == 'R' || c == 'r') {
      s_.rightColumn = uint16_t(std::min(column, WS_PAGECOLUMNS));
    }
  }
  EndTable();
  // The width estimated from earlier wrapped lines no longer holds under a new ruler.
  s_.rightGuess = s_.rightColumn;
}

// Replaces all stops with a list separated by spaces or commas, kept in ascending order. "30 10
// 30" gives 900 and 2900.
void WsReader::ReadTabs() {
  const uint16_t* a = p_->args;
  s_.tabCount = 0;
  int i = 0;
  for (;;) {
    while (a[i] == ' ' || a[i] == ',') ++i;
    if (!a[i]) break;
    uint8_t kind = 1;
    if (a[i] == '#') {
      kind = '.';
      ++i;
    }
    int start = i;
    int32_t position = WsMeasure(a, &i, WsMeasureForm::Tab, s_.version);
    // Text that gives no measurement adds no stop; the loop below passes it, so the scan moves on.
    if (i > start) {
      int n = s_.tabCount;
      int at = 0;
      while (at < n && s_.tabs[at].position < position) ++at;
      bool same = at < n && s_.tabs[at].position == position;
      // For a repeated position the first stop and its kind stay, and stops beyond the limit are
      // dropped.
      if (!same && n < WS_MAXSTOPS) {
        std::memmove(&s_.tabs[at + 1], &s_.tabs[at], sizeof(WSTAB) * size_t(n - at));
        s_.tabs[at] = {position, kind};
        s_.tabCount = uint16_t(n + 1);
      }
    }
    while (a[i] && a[i] != ' ' && a[i] != ',') ++i;
  }
  EndTable();
}

// Acts as soon as the second letter is read. Each branch that needs arguments calls ReadDotArgs
// first, since args still holds those of an earlier command. Changes go into the spot and are sent
// at once.
void WsReader::DotCommand(const Line& ln) {
  uint16_t a = ln.code[0], b = ln.code[1];
  auto firstNonSpace = [&] {
    int i = 0;
    while (p_->args[i] == ' ') ++i;
    return i;
  };
  if (a == 'L' && b == 'H') {
    ReadDotArgs();
    int i = firstNonSpace();
    // An argument starting with a selects automatic height, stored as 0.
    s_.lineHeight = p_->args[i] == 'a' ? 0 : WsMeasure(p_->args, &i, WsMeasureForm::LineHeight, s_.version);
    PutSpacing();
  } else if (a == 'L' && b == 'S') {
    ReadDotArgs();
    int i = firstNonSpace();
    int n = 0;
    for (; p_->args[i] >= '0' && p_->args[i] <= '9'; ++i) n = std::min(n * 10 + (p_->args[i] - '0'), 0xFFFF);
    s_.lineSpacing = uint16_t(n);
    PutSpacing();
  } else if (a == 'R' && b == 'R') {
    ReadDotArgs();
    uint16_t c = p_->args[firstNonSpace()];
    // A digit picks a preset ruler; without a version record, or with anything else, the ruler is
    // written out in the arguments.
    if (s_.version == 0 || c < '0' || c > '9') {
      ReadRuler();
    } else {
      s_.leftIndent = c == '1' || c == '2' ? 5 : 0;
      s_.rightColumn = WS_PAGECOLUMNS;
      s_.tabCount = 0;
      // With indent 5 the stops run from 1000 to 5500, ten of them; with indent 0 they start at
      // 500, which makes eleven.
      for (int at = (s_.leftIndent + 5) * 100; at < 6000; at += 500) s_.tabs[s_.tabCount++] = {at, 1};
      EndTable();
    }
    PutTabs();
  } else if (a == 'T' && b == 'B') {
    ReadDotArgs();
    ReadTabs();
    PutTabs();
  } else if (!IsIgnoredDot(a, b)) {
    ReadDotArgs();
    // The text after an unknown code may itself be a ruler line.
    if (IsRulerText(p_->args)) {
      ReadRuler();
      PutTabs();
    }
  }
}

// Estimates the right margin from the lengths of wrapped lines, and settles the indents when the
// paragraph ends. Dot lines take no part in the estimate once the first line is past.
bool WsReader::EndLine(Line& ln, bool soft) {
  // Only a complete command set the attributes aside; with fewer than two letters there is nothing
  // to restore.
  if (ln.dotLine && ln.commandDone) s_.attrs = ln.dotAttrs;
  int n = std::max(ln.column - 1, 0);
  uint16_t guess = uint16_t(std::min(n, kCountLimit));
  if (s_.firstLine) {
    s_.firstLine = 0;
    if (!soft && n > WS_PAGECOLUMNS) s_.rightGuess = guess;
    s_.rightGuess = std::min(s_.rightGuess, s_.rightColumn);
  } else if (!ln.dotLine) {
    if (soft) {
      // The first wrapped line of a paragraph sets the estimate and later ones can only raise it:
      // lines of 60 and 63 columns give 63, as long as the ruler allows it.
      if (s_.prevSoft) {
        s_.rightGuess = std::max(s_.rightGuess, guess);
      } else if (n != 0) {
        s_.rightGuess = guess;
      }
      s_.rightGuess = std::min(s_.rightGuess, s_.rightColumn);
    } else if (!s_.prevSoft && n <= WS_PAGECOLUMNS) {
      s_.rightGuess = WS_PAGECOLUMNS;
    }
  }
  s_.curSoft = soft ? 1 : 0;
  if (soft) {
    // A dot line before the text leaves the next line as the paragraph's first.
    if (!ln.dotLine) paraFirst_ = false;
    return false;
  }
  bool hadText = !ln.atStart;
  // The indents are known only now, so they go out after the text but before the break that closes
  // the paragraph. A paragraph without text keeps the earlier first-line indent.
  if (s_.rightGuess != s_.rightColumn || ln.leading != s_.leftIndent || (hadText && firstCount_ != s_.firstIndent)) {
    s_.leftIndent = uint16_t(ln.leading);
    s_.rightColumn = s_.rightGuess;
    if (hadText) s_.firstIndent = uint16_t(firstCount_);
    PutIndents();
  }
  int16_t answer = VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_PARA), int32_t(0));
  paraFirst_ = true;
  firstCount_ = 0;
  // An answer of 1 ends this read; the spot is complete here, with the next line starting a new
  // paragraph.
  return answer == 1;
}

// Sets up the starting spot without reading any of the file. Fields not set below start at zero,
// among them the version, the attributes and the open note.
int16_t WsStreamOpen(HFILE, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDWSPROC* p = VwProc<RDWSPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  const char* name = kFormats[3].name;
  for (const auto& e : kFormats) {
    if (e.id == uint16_t(formatId)) name = e.name;
  }
  WpOpenInfo(info, name);
  RDWSSPOT& s = p->spot;
  std::memset(&s, 0, sizeof s);
  s.lineHeight = 240;
  s.lineSpacing = 1;
  s.align = SOALIGN_LEFT;
  s.noteAlign = SOALIGN_LEFT;
  s.firstLine = 1;
  s.rightColumn = WS_PAGECOLUMNS;
  s.rightGuess = WS_PAGECOLUMNS;
  s.tabCount = 12;
  s.font = 5;
  s.height = 24;
  // Stops at every fifth column, from 500 to 6000, with the end mark behind them.
  for (int i = 0; i < 12; ++i) s.tabs[i] = {(i + 1) * 500, 1};
  s.tabs[12] = {-1, 0};
  p->argCount = 0;
  p->args[0] = 0;
  return VWERR_OK;
}

// Builds a new reader on the saved state for each call, and does nothing when the state cannot be
// reached.
int16_t WsStreamRead(HFILE, HPROC proc) {
  RDWSPROC* p = VwProc<RDWSPROC>(proc);
  if (p) WsReader(p).Read();
  return 0;
}

}  // namespace

// The dynamic size runs up to the frame, so the frame itself is not counted in it.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDWS_SAVESIZE,
    .dynamicSize = offsetof(RDWSPROC, frame),
    .procSize = sizeof(RDWSPROC),
    .staticSize = RDWS_STATICSIZE,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 4,
    .streamOpen = WsStreamOpen,
    .streamSection = WpStreamSection,
    .streamRead = WsStreamRead,
};
