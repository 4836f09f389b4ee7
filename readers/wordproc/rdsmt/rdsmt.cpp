// rdsmt: SmartWare II word-processing documents, one word-processing section.
//
// A byte stream of DOS text and codes from 0xE0 on, some with a record after them: a font table
// near the start, tab rulers, formatted-line and page-layout records, and on every page its
// header and footer as counted text. Numbers are little-endian words; positions on the line are
// columns of 1/10 inch (144 twips).
#include <algorithm>
#include <cstring>

#include <chunker.h>
#include <frame.h>
#include <wpcommon.h>

#include "rdsmt.h"

namespace {

const VWFORMATENTRY kFormats[] = {{1010, VWKIND_WP, "SmartWare II"}};

constexpr int kColumnTwips = 144;

// kBreak means that more paragraphs may follow. kScanned comes from silent reads alone, since
// Done() is false for any other.
enum class Para { kBreak, kEof, kScanned };

// The paragraph state where the text begins, after the font table.
void TextStart(RDSMTSPOT& s, int32_t start) {
  // Both the section and CatchUpRulers start from here, so a replay parses the text from the same
  // state as the first reading. Fields not set here, such as attrs and height, keep their values,
  // which is why CatchUpRulers clears the spot first.
  s.pos = start;
  s.bodyStart = start;
  s.noText = 1;
  s.left = 720;
  s.right = 10800;
  s.first = 0;
  s.spacing = 240;
  s.align = SOALIGN_LEFT;
  s.page = 0;
}

// An instance lives for one call from the chunker. What must last from one read to the next is in
// the spot, which s_ refers to directly; members such as column_ and level_ start afresh each
// time.
class SmtReader {
 public:
  explicit SmtReader(RDSMTPROC* p) : p_(p), s_(p->spot), f_(&p->frame), vx_(&p->frame.stream) {}
  int16_t Read();
  void FontTable();
  // Reads the document silently from its text start until the ruler definitions before the spot
  // are known again (a fresh instance) or the spot's position is reached.
  void CatchUpRulers();
  // Reads the ruler data at pos into the spare ruler, silently.
  void ReadSpare(int32_t pos);

 private:
  // Content calls; a silent read makes none.
  template <int Id, class... Args>
  int16_t Out(Args... args) {
    // The 0 of a silent read is also the answer that lets Read go on with the next paragraph.
    return silent_ ? 0 : VwSortn<Id>(f_, args...);
  }
  int Get() {
    int c = VxGetByte(vx_);
    // In counted text each byte taken lowers the count, whoever takes it. A record can carry it
    // below zero, so the tests for the end are <= 0.
    if (c >= 0 && (s_.state & SMT_COUNTED)) --s_.counted;
    return c;
  }
  int Word() {
    // Two statements fix the order of the reads; in one expression the compiler could take the
    // high byte first.
    int lo = Get() & 0xFF;
    int hi = Get() & 0xFF;
    return hi << 8 | lo;
  }
  void Skip(int n) {
    for (; n > 0; --n)
      if (Get() < 0) return;
  }
  // Gives back the last n bytes taken.
  void GiveBack(int n) {
    VXSEEK(vx_, VXTELL(vx_) - n, 0);
    // The returned bytes will be read and counted again, so their share of the count has to come
    // back as well.
    if (s_.state & SMT_COUNTED) s_.counted = int16_t(s_.counted + n);
  }
  void Char(int c) { Out<SORTN_PUTCHAR>(uint16_t(c)); }
  void Special(uint16_t kind, uint16_t flags) { Out<SORTN_PUTSPECIALCHARX>(kind, flags); }
  void SendChange(uint8_t from, uint8_t to);
  void AttrsOff() {
    uint8_t old = s_.attrs;
    s_.attrs = 0;
    SendChange(old, 0);
  }
  void FontChange(uint8_t from, uint8_t bits, int slot);
  // The stops in force: the stored ruler while it is known at this point, else the spare.
  const SMTRULER& Stops() const {
    // The stored rulers outlive the spot, so a chunk read again can find later definitions already
    // in the array. The test against the spot's own rulerCount hides those.
    if (s_.ruler >= 0 && s_.ruler < SMT_RULERS && s_.ruler < s_.rulerCount) return p_->rulers[s_.ruler];
    return p_->spare;
  }
  bool LevelOk() const { return level_ >= 0 && level_ < SMT_LEVELS; }
  uint16_t LevelCol() const { return LevelOk() ? s_.levelCols[level_] : 0; }
  void Tab(bool levels);
  void ReadRuler(SMTRULER& r);
  void SendStops(const SMTRULER& r);
  void RulerDefinition();
  void RulerSelection(int r);
  // 0xE6; true when the paragraph ends.
  bool FormattedLine();
  // 0xF2; true when the paragraph ends.
  bool PageRecord(bool taken);
  // 0xF4; true when the paragraph ends.
  bool PageLayout();
  void HeaderField();
  void Text(int c) {
    if (markNext_) {
      Out<SORTN_PUTCHARX>(uint16_t(c), uint16_t(2));
      markNext_ = false;
    } else {
      Char(c);
    }
    s_.noText = 0;
    ++column_;
  }
  bool Done() const {
    // A silent read ends at whichever comes first: enough ruler positions known, or the stream at
    // the spot it is catching up to.
    return silent_ && (p_->rulerPosCount >= wantRulers_ || VXTELL(vx_) >= stopAt_);
  }
  Para Paragraph();
  Para NextParagraph();

  RDSMTPROC* p_;
  RDSMTSPOT& s_;
  VWPROCFRAME* f_;
  VXBUFFER* vx_;
  bool silent_ = false;
  int16_t wantRulers_ = 0;
  int32_t stopAt_ = 0;
  uint16_t column_ = 0;
  int level_ = 0;              // outline level, 0 at every read
  int lineBytes_ = 0;          // bytes of the current counted line
  bool empty_ = false;         // a header or footer of length 10: its lines end no paragraph
  bool layoutSeen_ = false;    // a page layout in this paragraph
  uint16_t layoutRightCol_ = 0;
  bool markNext_ = false;      // the byte after an unknown header field goes out flagged
};

void SmtReader::SendChange(uint8_t from, uint8_t to) {
  // Only bits that differ lead to a call: from 0x30 to 0x10 the difference is 0x20, which sends
  // bold off and leaves italic alone.
  uint8_t diff = from ^ to;
  auto attr = [&](uint16_t a, uint8_t bit) { Out<SORTN_PUTCHARATTR>(a, uint16_t(to & bit ? 1 : 0)); };
  if (diff & 0x10) attr(SOATTR_ITALIC, 0x10);
  if (diff & 0x20) attr(SOATTR_BOLD, 0x20);
  if (diff & 0x40) attr(SOATTR_UNDERLINE, 0x40);
  if (diff & 0x80) attr(SOATTR_UNDERLINE, 0x80), attr(SOATTR_BOLD, 0x80);
  if (diff & 0x08) attr(SOATTR_SUPERSCRIPT, 0x08);
  if (diff & 0x04) attr(SOATTR_SUBSCRIPT, 0x04);
  // Font and height are compared with what was last sent, not with the previous state, so a
  // repeated font code sends nothing.
  if (s_.font != s_.sentFont) {
    Out<SORTN_PUTCHARFONTBYID>(int32_t(s_.font));
    s_.sentFont = s_.font;
  }
  if (s_.height != s_.sentHeight) {
    Out<SORTN_PUTCHARHEIGHT>(uint16_t(s_.height / 5));
    s_.sentHeight = s_.height;
  }
}

void SmtReader::FontChange(uint8_t from, uint8_t bits, int slot) {
  // The slot is not checked here; callers must keep it below SMT_SLOTS. 0xF1 masks it with 0x1F
  // and HeaderField compares it first. The slot's own style is added to the given bits: 0x20 with
  // an italic slot gives 0x30.
  const SMTSLOT& g = p_->slots[slot];
  uint8_t a = bits;
  bool bold = g.style & 0x0C00, underline = g.style & 0x6000;
  if (bold) a |= 0x20;
  if (underline) a |= 0x40;
  if (bold && underline) a |= 0x80;
  if (g.style & 0x0040) a |= 0x10;
  a |= g.effects & 0x0C;
  s_.attrs = a;
  s_.font = g.id;
  s_.height = g.height;
  SendChange(from, a);
}

// The section takes the stream position after this call as the start of the text, so a byte read
// to look ahead is given back on each way out.
void SmtReader::FontTable() {
  Skip(200);
  for (;;) {
    int c = Get();
    if (c < 0) return;
    if (c == 0xDA) break;
  }
  int c = Get();
  Skip(1);
  // With the byte already skipped this passes c bytes in all: a count of 5 skips 1 and then 4.
  if (c > 1) Skip(c - 1);
  int b = Get();
  if (b != 0xE2) {
    if (b >= 0) GiveBack(1);
    return;
  }
  Out<SORTN_STARTFONTTABLE>();
  for (int g = 0; g < SMT_SLOTS; ++g) {
    int length = Word();
    if (length <= 2) {
      // An empty entry still uses up its number g. Its slot keeps the zeros from the opening, and
      // later slots keep the numbers that font codes refer to.
      Skip(2);
    } else {
      SMTSLOT& slot = p_->slots[g];
      Skip(1);
      slot.id = uint16_t(Get() & 0xFF);
      Skip(4);
      slot.height = uint16_t(Word());
      slot.style = uint16_t(Word());
      int effects = Word();
      // The file's bits 1 and 2 become 0x08 and 0x04, the superscript and subscript bits of attrs,
      // so FontChange can merge them without translation.
      slot.effects = uint8_t((effects & 1 ? 0x08 : 0) | (effects & 2 ? 0x04 : 0));
      Skip(10);
      char name[25] = {};
      int n = 0;
      // A longer name is read up to its zero byte but stored only to 24 characters, which leaves
      // the array terminated and the stream at the end of the name.
      for (int k; (k = Get()) > 0;) {
        if (n < 24) name[n++] = char(k);
      }
      // A name of one byte from 1 to 3 is a number for a fixed name: 2 becomes "draft".
      if (n == 1 && name[0] >= 1 && name[0] <= 3) {
        static const char* const kNamed[] = {"standard", "draft", "quality"};
        std::strcpy(name, kNamed[name[0] - 1]);
      }
      Out<SORTN_PUTFONTTABLEENTRY>(int32_t(slot.id), uint16_t(SOFAMILY_DONTCARE), static_cast<const char*>(name));
    }
    int next = Get();
    // 0xE2 leads to another entry only while slots remain. After the last slot even 0xE2 is given
    // back and is read as text.
    if (next != 0xE2 || g + 1 == SMT_SLOTS) {
      if (next >= 0) GiveBack(1);
      break;
    }
  }
  Out<SORTN_ENDFONTTABLE>();
}

void SmtReader::ReadRuler(SMTRULER& r) {
  int n = Word();
  r.count = 0;
  // A stop takes three bytes, a type and a word, so a length of 7 gives two stops. Stops beyond
  // SMT_STOPS are still read, to move the stream past them, but are dropped.
  for (int i = 0; i < n / 3; ++i) {
    int type = Get();
    int pos = Word();
    if (type < 0) break;
    if (r.count < SMT_STOPS) {
      r.type[r.count] = uint8_t(type);
      r.col[r.count] = uint16_t(pos / kColumnTwips);
      ++r.count;
    }
  }
}

void SmtReader::SendStops(const SMTRULER& r) {
  Out<SORTN_STARTTABSTOPS>();
  for (int i = 0; i < r.count; ++i) {
    CHTABSTOP t{};
    t.type = r.type[i] == 2 ? CHTAB_DECIMAL : CHTAB_LEFT;
    if (r.type[i] == 2) t.alignChar = '.';
    // Stops are stored as columns from the page edge and sent relative to the left margin: column
    // 10 with a margin of 720 gives 1440 - 720 = 720. A stop left of the margin comes out
    // negative.
    t.position = kColumnTwips * r.col[i] - s_.left;
    Out<SORTN_PUTTABSTOP>(static_cast<const CHTABSTOP*>(&t));
  }
  Out<SORTN_ENDTABSTOPS>();
}

void SmtReader::RulerDefinition() {
  // A definition is known by the stream position of its data. Met again in a chunk read a second
  // time, it finds its old index instead of taking a new one.
  int32_t at = VXTELL(vx_);
  int16_t index = -1;
  for (int i = 0; i < p_->rulerPosCount; ++i) {
    if (p_->rulerPos[i] == at) index = int16_t(i);
  }
  if (index < 0 && p_->rulerPosCount < SMT_RULERPOS) {
    index = p_->rulerPosCount;
    p_->rulerPos[p_->rulerPosCount++] = at;
  }
  if (index < 0) {
    // The table is full: the ruler in force takes the new stops, held in the spare ruler so that
    // no stored ruler changes under a chunk read again.
    s_.ruler = SMT_RULERPOS;
    ReadRuler(p_->spare);
    s_.sparePos = at;
    SendStops(Stops());
    return;
  }
  s_.ruler = index;
  // The third definition has index 2 and raises the count to 3. The maximum keeps the count from
  // falling when an earlier definition is met again.
  s_.rulerCount = std::max<int16_t>(s_.rulerCount, int16_t(index + 1));
  if (index < SMT_RULERS) {
    ReadRuler(p_->rulers[index]);
  } else {
    // From SMT_RULERS on, only the position of a ruler is kept. Its stops go to the spare ruler,
    // and sparePos lets a later seek load them again.
    ReadRuler(p_->spare);
    s_.sparePos = at;
  }
  SendStops(Stops());
}

void SmtReader::RulerSelection(int r) {
  // Selections count from 1, so 0 gives index -1, for which Stops() returns the spare ruler.
  s_.ruler = int16_t(r - 1);
  if (r >= SMT_RULERS && r <= s_.rulerCount && r <= p_->rulerPosCount) {
    int32_t back = VXTELL(vx_);
    int32_t at = p_->rulerPos[r - 1];
    if (VXSEEK(vx_, at, 0) == 0) {
      // The bytes read at the old position do not belong to the counted text here, so the count is
      // put back after the detour.
      int16_t counted = s_.counted;
      ReadRuler(p_->spare);
      s_.counted = counted;
      s_.sparePos = at;
      SendStops(p_->spare);
    }
    VXSEEK(vx_, back, 0);
  }
}

void SmtReader::ReadSpare(int32_t pos) {
  int32_t back = VXTELL(vx_);
  uint8_t state = s_.state;
  // With no state set, Get() leaves the count of the spot alone. The stop count is cleared before
  // the seek, so a failed seek leaves an empty ruler and not an old one.
  s_.state = 0;
  p_->spare.count = 0;
  if (VXSEEK(vx_, pos, 0) == 0) ReadRuler(p_->spare);
  s_.state = state;
  VXSEEK(vx_, back, 0);
}

void SmtReader::Tab(bool levels) {
  int start = column_;
  if (levels) {
    if (column_ == 0 && s_.lineTabs > 0) column_ = LevelCol();
    start = s_.lineTabs > 0 && !(s_.state & SMT_LINE) ? LevelCol() : column_;
  }
  const SMTRULER& r = Stops();
  int next = -1;
  // The stop must lie strictly beyond the start. With stops at 10 and 20, a tab at column 10 goes
  // to 20, and one at column 25 goes back to 20. With no stops the column stays where it starts.
  for (int i = 0; i < r.count && next < 0; ++i) {
    if (r.col[i] > start) next = r.col[i];
  }
  // No stop beyond: the last one stands.
  if (next < 0) next = r.count ? r.col[r.count - 1] : start;
  if (levels && LevelOk()) s_.levelCols[level_] = uint16_t(next);
  column_ = uint16_t(next);
  Special(SOSPECIAL_TAB, 1);
  if (s_.lineTabs < 255) ++s_.lineTabs;
}

bool SmtReader::FormattedLine() {
  s_.state |= SMT_LINE;
  int kind = Get();
  Skip(4);
  int levelWord = Word();
  Skip(1);
  int flag = Get();
  int just = Get();
  level_ = (levelWord & 0xFF) - 1;  // a level byte of 0 names no level
  if (kind == 0 && flag == 0 && layoutSeen_) {
    for (int n = s_.leftCol - layoutRightCol_; n > 0; --n) Char(0x20), ++column_;
  }
  // With leftCol 5 and firstCol 8 this sends three flagged spaces. A firstCol of 0 means that the
  // layout has no first-line indent.
  if (kind == 1 && s_.firstCol != 0 && (just & 1)) {
    for (int n = s_.firstCol - s_.leftCol; n > 0; --n) Out<SORTN_PUTCHARX>(uint16_t(0x20), uint16_t(2)), ++column_;
  }
  // The code after the record is read ahead. A page code only sets the pending bit, so the break
  // goes out from NextParagraph once this line is finished; any other byte is given back.
  int next = Get();
  if (next == 0xEA || next == 0xEB) {
    s_.page |= 1;
  } else if (next == 0xF2) {
    s_.page |= 1;
    PageRecord(true);
  } else if (next >= 0) {
    GiveBack(1);
  }
  return false;
}

bool SmtReader::PageRecord(bool taken) {
  Skip(1);
  int h = Word();
  AttrsOff();
  // The flag is set after the length has been read, and the count right after it, so the record's
  // own bytes are not charged to the header text.
  s_.state |= SMT_HEADER | SMT_COUNTED;
  s_.counted = int16_t(h);
  if (h == 10) empty_ = true;
  // No page break is sent before the first text of the document, nor for a record taken by
  // FormattedLine, which has already set the pending bit.
  if (!taken && !s_.noText && h != 10) {
    Special(SOSPECIAL_HARDPAGE, 1);
    return true;
  }
  return false;
}

bool SmtReader::PageLayout() {
  // The cast restores the sign: 0xFF70 becomes -144, a first line that hangs one column to the
  // left.
  int32_t first = int16_t(Word());
  Skip(2);
  int32_t left = Word(), right = Word();
  int a = Get();
  int sp = Get() & 0xFF;
  uint8_t align = a == 0 ? SOALIGN_JUSTIFY : a == 2 ? SOALIGN_RIGHT : a == 3 ? SOALIGN_CENTER : SOALIGN_LEFT;
  int32_t prevLeft = s_.left, prevRight = s_.right;
  s_.first = first;
  s_.align = align;
  s_.spacing = uint16_t(sp * 120);
  // Margins and indents go out only when they differ from the last ones sent; Read sets those
  // values when a chunk opens.
  auto sendMargins = [&] {
    if (s_.left != s_.sentLeft || s_.right != s_.sentRight) {
      Out<SORTN_PUTMARGINS>(s_.left, s_.right);
      s_.sentLeft = s_.left, s_.sentRight = s_.right;
    }
    if (s_.first != s_.sentFirst) {
      Out<SORTN_PUTPARAINDENTS>(int32_t(0), int32_t(0), s_.first);
      s_.sentFirst = s_.first;
    }
  };
  s_.left = left, s_.right = right;
  if (!s_.state && !s_.page) {
    sendMargins();
    Out<SORTN_PUTPARAALIGN>(uint16_t(align));
    Out<SORTN_PUTPARASPACING>(uint16_t(3), int32_t(s_.spacing), int32_t(0), int32_t(0));
  }
  int leftCol = std::clamp<int32_t>(left / kColumnTwips, 0, 255);
  int rightCol = right / kColumnTwips;
  // A positive indent is rounded up and a negative one towards zero: 200 twips give 2 columns,
  // -200 give -1. With a left margin of 720 the first becomes column 7. Zero stays 0, which
  // FormattedLine reads as no indent.
  int firstCol = first > 0 ? (first + kColumnTwips - 1) / kColumnTwips : first / kColumnTwips;
  if (firstCol != 0) firstCol += leftCol;
  s_.leftCol = uint8_t(leftCol);
  s_.firstCol = uint8_t(std::clamp(firstCol, 0, 255));
  layoutSeen_ = true;
  layoutRightCol_ = uint16_t(std::max(rightCol, 0));
  bool ends = false;
  if (s_.state & SMT_LINE) {
    // A block that starts no further left than the current one, and reaches at least to the
    // current column, goes on the same line. From column 30, a block from 40 to 70 is reached with
    // ten flagged spaces. Otherwise the paragraph ends with margins wide enough for both layouts.
    if (leftCol >= s_.lineStartCol && rightCol >= column_) {
      for (; column_ < leftCol; ++column_) Out<SORTN_PUTCHARX>(uint16_t(0x20), uint16_t(2));
    } else {
      s_.left = std::min(left, prevLeft);
      s_.right = std::max(right, prevRight);
      sendMargins();
      s_.state &= uint8_t(~SMT_LINE);
      column_ = 0;
      ends = true;
    }
  }
  s_.lineStartCol = uint16_t(leftCol);
  return ends;
}

void SmtReader::HeaderField() {
  int d = Get();
  switch (d) {
    case 'D': case 'd': Special(SOSPECIAL_DATE, 1); return;
    case 'P': case 'p': Special(SOSPECIAL_PAGENUMBER, 1); return;
    case 'T': case 't': Special(SOSPECIAL_TIME, 1); return;
    case '[': {
      char field[6] = {};
      int n = 0;
      bool closed = false;
      while (n < 5) {
        int c = Get();
        if (c < 0) break;
        if (c == ']') {
          closed = true;
          break;
        }
        field[n++] = char(c);
      }
      if (!closed) {
        // No ']' came within five bytes or before the end of the data. The bytes go back and are
        // read again as plain text after the "%[" sent here.
        GiveBack(n);
        Text('%');
        Text('[');
        return;
      }
      char digits[6] = {};
      int k = 0;
      for (int i = 0; i < n; ++i)
        if (field[i] >= '0' && field[i] <= '9') digits[k++] = field[i];
      uint8_t set = s_.attrs;
      // Only the last two characters can be style letters: "12BU" selects slot 12 with the bold
      // and underline bits set.
      for (int i = std::max(0, n - 2); i < n; ++i) {
        if (field[i] == 'B') set |= 0x20;
        if (field[i] == 'U') set |= 0x40;
      }
      s_.attrs = set;
      if (k) {
        int slot = VWATOI(digits);
        // Only the 32 slots of the font table name fonts.
        if (slot >= 0 && slot < SMT_SLOTS) FontChange(set, 0, slot);
      }
      return;
    }
    default:
      if (d >= 0) GiveBack(1);
      Out<SORTN_PUTCHARX>(uint16_t('%'), uint16_t(2));
      s_.noText = 0;
      ++column_;
      if (d >= 0) markNext_ = true;
      return;
  }
}

Para SmtReader::Paragraph() {
  for (;;) {
    if (Done()) return Para::kScanned;
    int c = Get();
    if (c < 0) {
      // The end of the data stands for the end code.
      s_.state |= SMT_END;
      return Para::kEof;
    }
    // In counted text the codes from 0xE0 on have no meaning and go out as characters. Only a zero
    // byte, the end of a line, reaches the switch.
    if (s_.state & SMT_COUNTED) {
      if (c != 0) {
        ++lineBytes_;
        if (c == '%') HeaderField();
        else Text(c);
        continue;
      }
    } else if (c >= 0x21 && c <= 0x7D) {
      Text(c);
      continue;
    }
    switch (c) {
      case 0x00: {
        bool ends = false;
        // The zero that ends the header is followed by the length of the footer. Header turns to
        // footer while the counted flag stays; with a length of 0 the footer is closed below on
        // the same zero byte.
        if ((s_.state & SMT_HEADER) && s_.counted <= 0) {
          int n = Word();
          s_.state = uint8_t((s_.state & ~SMT_HEADER) | SMT_FOOTER);
          s_.counted = int16_t(n);
          AttrsOff();
          if (n == 10) empty_ = true;
        }
        if (!(s_.state & (SMT_HEADER | SMT_FOOTER))) {
          ends = true;
          if ((s_.state & SMT_COUNTED) && s_.counted <= 0) {
            AttrsOff();
            s_.state &= uint8_t(~SMT_COUNTED);
          }
        } else if ((s_.state & SMT_COUNTED) && lineBytes_ > 1) {
          // In a header or footer a line needs more than one byte to end a paragraph, so blank
          // lines there send no break.
          ends = true;
        }
        if ((s_.state & SMT_FOOTER) && s_.counted <= 0) {
          AttrsOff();
          // The flags are cleared before the skip, so the record behind the footer is read outside
          // counted text.
          s_.state &= uint8_t(~(SMT_FOOTER | SMT_COUNTED));
          Skip(Word());
        }
        lineBytes_ = 0;
        if (ends && !empty_) return Para::kBreak;
        break;
      }
      case 0x20: Special(SOSPECIAL_HARDSPACE, 1); ++column_; break;
      case 0xE0: case 0xF8: Skip(Get() & 0xFF); break;
      case 0xE1: case 0xEC: case 0xED: case 0xF3: case 0xF5: case 0xF9: break;
      case 0xE2: {
        int n = Word();
        if (n <= 0) break;
        if (Get() == 2) Tab(true);
        Skip(n - 1);
        break;
      }
      case 0xE3: RulerSelection(Word()); break;
      case 0xE4: Char(0x20); ++column_; break;
      case 0xF0: Char(0x20); break;
      case 0xE5: Out<SORTN_PUTCHARX>(uint16_t(0x20), uint16_t(2)); ++column_; break;
      case 0xE6: FormattedLine(); break;
      case 0xE7: RulerDefinition(); break;
      case 0xE8: case 0xE9: Special(SOSPECIAL_OPTHYPHEN, 2); break;
      case 0xEA:
        // Inside a formatted line the page break waits for the end of the line; elsewhere it ends
        // the paragraph at once.
        if (s_.state & SMT_LINE) {
          s_.page |= 1;
          break;
        }
        Special(SOSPECIAL_HARDPAGE, 1);
        return Para::kBreak;
      case 0xEB:
        if (s_.state & SMT_LINE) s_.page |= 1;
        break;
      case 0xEE:
        s_.state |= SMT_END;
        return Para::kEof;
      case 0xEF:
        // The end of a line restarts the tab count and the column kept for the level. Inside a
        // formatted line the paragraph then continues.
        s_.lineTabs = 0;
        if (LevelOk()) s_.levelCols[level_] = 0;
        if (s_.state & SMT_LINE) {
          ++column_;
          break;
        }
        return Para::kBreak;
      case 0xF1: {
        int b = Get() & 0xFF;
        // One byte holds both parts: 0x25 is bold (0x20) with slot 5.
        FontChange(s_.attrs, uint8_t(b & 0xE0), b & 0x1F);
        break;
      }
      case 0xF2:
        if (PageRecord(false)) return Para::kBreak;
        break;
      case 0xF4:
        if (PageLayout()) return Para::kBreak;
        break;
      case 0xF7:
        AttrsOff();
        Skip(3);
        s_.counted = int16_t(Word());
        s_.state |= SMT_COUNTED;
        return Para::kBreak;
      case 0xFA: Tab(false); break;
      case 0xFB: {
        Skip(4);
        int b = Get();
        if (b == 0xFB) {
          if (s_.align == SOALIGN_LEFT) Out<SORTN_PUTPARAALIGN>(uint16_t(SOALIGN_CENTER));
        } else {
          Special(SOSPECIAL_TAB, 1);
        }
        break;
      }
      case 0xFC: Skip(92); break;
      case 0xFD: case 0xFE: Skip(1); break;
      // The next byte goes out as a character even if its value is that of a code.
      case 0xFF: Char(Get() & 0xFF); break;
      default: Char(c); break;
    }
  }
}

Para SmtReader::NextParagraph() {
  column_ = 0;
  // While a formatted line is open its start column is kept, as the next page layout is compared
  // with it.
  if (!(s_.state & SMT_LINE)) s_.lineStartCol = 0;
  layoutSeen_ = false;
  empty_ = false;
  lineBytes_ = 0;
  if (Done()) return Para::kScanned;
  // The pending break becomes a paragraph of its own and takes no input. The bit is cleared first,
  // or the same break would come again.
  if (s_.page & 1) {
    s_.page = 0;
    Special(SOSPECIAL_HARDPAGE, 1);
    return Para::kBreak;
  }
  return Paragraph();
}

int16_t SmtReader::Read() {
  column_ = 0;
  if (!silent_) {
    Out<SORTN_PUTPARAALIGN>(uint16_t(s_.align));
    Out<SORTN_PUTPARASPACING>(uint16_t(3), int32_t(s_.spacing), int32_t(0), int32_t(0));
    Out<SORTN_PUTMARGINS>(s_.left, s_.right);
    Out<SORTN_PUTPARAINDENTS>(int32_t(0), int32_t(0), s_.first);
    // Every attribute, on or off: a chunk that begins inside bold text begins bold.
    uint8_t a = s_.attrs;
    Out<SORTN_PUTCHARATTR>(uint16_t(SOATTR_ITALIC), uint16_t(a & 0x10 ? 1 : 0));
    // 0x80 stands for bold and underline together, so bold is on for 0x20 or 0x80 and underline
    // for 0x40 or 0x80.
    Out<SORTN_PUTCHARATTR>(uint16_t(SOATTR_BOLD), uint16_t(a & 0xA0 ? 1 : 0));
    Out<SORTN_PUTCHARATTR>(uint16_t(SOATTR_UNDERLINE), uint16_t(a & 0xC0 ? 1 : 0));
    Out<SORTN_PUTCHARATTR>(uint16_t(SOATTR_SUPERSCRIPT), uint16_t(a & 0x08 ? 1 : 0));
    Out<SORTN_PUTCHARATTR>(uint16_t(SOATTR_SUBSCRIPT), uint16_t(a & 0x04 ? 1 : 0));
    Out<SORTN_PUTCHARFONTBYID>(int32_t(s_.font));
    Out<SORTN_PUTCHARHEIGHT>(uint16_t(s_.height / 5));
    s_.sentFont = s_.font;
    s_.sentHeight = s_.height;
    s_.sentLeft = s_.left, s_.sentRight = s_.right, s_.sentFirst = s_.first;
  }
  level_ = 0;
  // The read that met the end sent the end-of-file break and returned 0. The next call finds the
  // flag, clears it and returns -1.
  if (s_.state & SMT_END) {
    s_.state &= uint8_t(~SMT_END);
    return -1;
  }
  for (;;) {
    Para end = NextParagraph();
    if (end == Para::kEof) {
      Out<SORTN_PUTBREAK>(int16_t(SOBREAK_EOF), int32_t(0));
      return 0;
    }
    // A nonzero answer ends this chunk after a whole paragraph; the next read goes on from the
    // spot.
    if (Out<SORTN_PUTBREAK>(int16_t(SOBREAK_PARA), int32_t(0)) != 0) return 0;
  }
}

void SmtReader::CatchUpRulers() {
  RDSMTSPOT saved = s_;
  silent_ = true;
  wantRulers_ = saved.rulerCount;
  stopAt_ = saved.pos;
  // The state at the text start, as the section leaves it.
  int32_t start = saved.bodyStart;
  std::memset(&s_, 0, sizeof s_);
  s_.height = 100;
  TextStart(s_, start);
  if (VXSEEK(vx_, start, 0) == 0) {
    while (NextParagraph() == Para::kBreak) {
    }
  }
  silent_ = false;
  // The whole spot comes back, while the rulers and positions found stay in the instance. The
  // stream is left where the scan stopped, so the caller has to seek.
  s_ = saved;
}

int16_t SmtStreamOpen(HFILE, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDSMTPROC* p = VwProc<RDSMTPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  WpOpenInfo(info, kFormats[0].name);
  std::memset(&p->spot, 0, sizeof p->spot);
  // CatchUpRulers starts its replay with the same height of 100; the two values must change
  // together.
  p->spot.height = 100;
  std::memset(p->slots, 0, sizeof p->slots);
  std::memset(p->rulers, 0, sizeof p->rulers);
  std::memset(&p->spare, 0, sizeof p->spare);
  p->rulerPosCount = 0;
  VXSEEK(&p->frame.stream, 0, 0);
  return VWERR_OK;
}

int16_t SmtStreamSection(HFILE, HPROC proc) {
  RDSMTPROC* p = VwProc<RDSMTPROC>(proc);
  if (!p) return 0;
  VwSortn<SORTN_PUTSECTIONTYPE>(&p->frame, int16_t(CHSEC_WP));
  VXSEEK(&p->frame.stream, 0, 0);
  SmtReader(p).FontTable();
  TextStart(p->spot, VXTELL(&p->frame.stream));
  return 0;
}

int16_t SmtStreamRead(HFILE, HPROC proc) {
  RDSMTPROC* p = VwProc<RDSMTPROC>(proc);
  return p ? SmtReader(p).Read() : 0;
}

// The rulers lie outside the spot: a fresh instance reads the definitions before the spot again,
// and the spare ruler comes again from where its data was read.
int16_t SmtStreamSeek(HFILE file, HPROC proc) {
  RDSMTPROC* p = VwProc<RDSMTPROC>(proc);
  if (!p) return -1;
  VwDefaultStreamSeek(file, proc);
  SmtReader r(p);
  // An instance that already knows enough positions keeps its rulers. Only one with fewer than the
  // spot needs is read from the start of the text.
  if (p->rulerPosCount < p->spot.rulerCount) r.CatchUpRulers();
  if (p->spot.sparePos > 0) r.ReadSpare(p->spot.sparePos);
  else p->spare.count = 0;
  // This seek must be last, because both steps above move the stream.
  return VXSEEK(&p->frame.stream, p->spot.pos, 0);
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(RDSMTSPOT),
    .dynamicSize = offsetof(RDSMTPROC, frame),
    .procSize = sizeof(RDSMTPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .date = "Aug  2 1993",
    .time = "14:36:10",
    .streamOpen = SmtStreamOpen,
    .streamSection = SmtStreamSection,
    .streamRead = SmtStreamRead,
    .streamSeek = SmtStreamSeek,
};
