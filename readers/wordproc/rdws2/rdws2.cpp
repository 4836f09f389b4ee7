// rdws2: WordStar 2000 documents, one word-processing section.
//
// The text is characters and line ends; every format code is bracketed: 0x7F, the code, its
// parameters, 0x7F. Indents are counted in tab stops and turned into positions through the ruler
// in force; the spot keeps the ruler's offset, and the seek reads it again.
#include <algorithm>
#include <cstring>

#include <chunker.h>
#include <frame.h>

#include "rdws2.h"
#include "wpcommon.h"

namespace {

const VWFORMATENTRY kFormats[] = {{1004, VWKIND_WP, "WordStar 2000"}};

constexpr uint8_t kBold = 0x01, kUnderline = 0x02, kItalic = 0x04, kSuper = 0x08, kSub = 0x10;
// Flags of lineEnd. Code 71 adds kHard without clearing kSoft, so both can be set: test them with
// &, not ==.
constexpr uint8_t kHard = 0x01, kSoft = 0x02;
// kAlignReturns marks an alignment that lasts to the paragraph's end; kJustified stays until code
// 98 with '0' clears it.
constexpr uint8_t kAlignReturns = 0x01, kJustified = 0x02;
constexpr int kL = 0, kF = 1, kH = 2, kR = 3;
constexpr int kColumnTwips = 144;

void DefaultStops(RDWS2PROC* p) {
  p->stopCount = 12;
  for (int i = 0; i < 12; ++i) p->stops[i] = {0, int16_t(5 * (i + 1))};
  // The page's own margins too: a later ruler's must not stand for a chunk before it.
  p->rulerLeft = 0;
  p->rulerRight = 64;
}

// The ruler at the stream: margins, then 30 kind and column pairs.
void ReadRuler(RDWS2PROC* p) {
  if (p->spot.rulerPos < 0) {
    DefaultStops(p);
    return;
  }
  VXBUFFER* vx = &p->frame.stream;
  p->rulerLeft = int16_t((VxGetByte(vx) & 0xFF) - 1);
  p->rulerRight = int16_t((VxGetByte(vx) & 0xFF) - 1);
  WS2STOP stops[WS2_MAXSTOPS];
  int n = 0;
  for (int i = 0; i < WS2_MAXSTOPS; ++i) {
    int kind = VxGetByte(vx);
    // Columns are stored 1 up, so a byte of 11 is column 10. The cast turns a byte of 0 into -1
    // and bytes above 128 into negative columns; rulerLeft is never below -1, so the test below
    // drops them.
    int column = static_cast<int8_t>(uint8_t((VxGetByte(vx) & 0xFF) - 1));
    // Kinds other than 1 and 2 are left stops: what a stop had before depends on where the
    // reading came from, and a rebuilt chunk must not.
    uint8_t decimal = kind == 2 ? 1 : 0;
    // A stop on a margin is dropped as well. The pair has been read by then whether it is kept or
    // not, so the stream ends up after the last pair.
    if (column > p->rulerLeft && column < p->rulerRight) stops[n++] = {decimal, int16_t(column)};
  }
  std::memcpy(p->stops, stops, sizeof(WS2STOP) * size_t(n));
  p->stopCount = int16_t(n);
}

// One reader lives for one read. Its own flags are lost when the read returns, so whatever the
// next chunk needs has to be in the spot, which s_ refers to directly.
class Ws2Reader {
 public:
  explicit Ws2Reader(RDWS2PROC* p) : p_(p), s_(p->spot), f_(&p->frame), vx_(&p->frame.stream) {}
  void Read();

 private:
  enum class Flow { Go, Return };

  uint8_t* Counter(int which) {
    uint8_t* c[] = {&s_.level, &s_.firstStep, &s_.hangStep, &s_.rightLevel};
    return c[which];
  }
  // Raises the count in force and the one ParaEnd loads for the next paragraph. Both stop at 255,
  // where a byte would wrap to 0 and lose the indent.
  void Bump(int which) {
    uint8_t* c = Counter(which);
    if (*c < 255) ++*c;
    if (p_->copy[which] < 255) ++p_->copy[which];
  }
  // Limits an index to the stops in reach: with the 12 default stops and one column the range is
  // -1 to 12. ColumnMargins has to run first, as it sets usable and before.
  int16_t Cap(int v) const { return int16_t(std::clamp(v, -1, std::max(p_->usable - p_->before, 0))); }
  // Index 1 is the first stop; 0 or less, and an index past the last stop, give column 0. With the
  // default stops index 2 is column 10.
  int StopColumn(int index) const {
    if (index <= 0) return 0;
    int at = p_->before + index - 1;
    return at < p_->stopCount ? p_->stops[at].column : 0;
  }
  void ColumnMargins();
  void PutColumnMargins() {
    ColumnMargins();
    VwSortn<SORTN_PUTMARGINS>(f_, int32_t(p_->columnLeft * kColumnTwips), int32_t(p_->columnRight * kColumnTwips));
  }
  void PutTabs();
  void PutIndents();
  void PutAlign() {
    if (s_.alignFlags & kJustified) {
      VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_JUSTIFY));
    } else {
      s_.alignFlags = 0;
      VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_LEFT));
    }
  }
  // For this paragraph only: the flag makes the next ParaStart call PutAlign, which sends
  // justified or left.
  void AlignReturns(uint16_t align) {
    VwSortn<SORTN_PUTPARAALIGN>(f_, align);
    s_.alignFlags |= kAlignReturns;
  }
  uint16_t UnderlineAttr() const { return s_.underlineMode == '0' ? SOATTR_WUNDERLINE : SOATTR_UNDERLINE; }
  void Toggle(uint8_t bit, uint16_t attr) {
    VwSortn<SORTN_PUTCHARATTR>(f_, attr, uint16_t((s_.attrs & bit) ? 0 : 1));
    s_.attrs ^= bit;
  }
  // The right indent is sent again ahead of the break, while rightLevel still belongs to the
  // ending paragraph; only then do the copies become the counts in force.
  void ParaEnd() {
    if (s_.rightLevel) PutIndents();
    for (int i = 0; i < 4; ++i) *Counter(i) = p_->copy[i];
  }
  void ParaStart() {
    if (s_.alignFlags & kAlignReturns) PutAlign();
    if (indentReset_) s_.firstIndex = s_.leftIndex = 0;
    indentReset_ = false;
    atStart_ = true;
  }
  // A paragraph break; Return when the chunker asks for it.
  Flow Paragraph() {
    // The line end and the counts are settled before the break, because a stop returns at once and
    // the next Read starts from them.
    s_.lineEnd = kHard;
    ParaEnd();
    if (VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_PARA), int32_t(0)) == 1) {
      // The next read starts from the spot: a reset due at this paragraph start goes with it.
      if (indentReset_) s_.firstIndex = s_.leftIndex = 0;
      return Flow::Return;
    }
    ParaStart();
    return Flow::Go;
  }
  int Number(int limit);
  // Skips to the code's closing 0x7F; false at the end of the input.
  bool Close() {
    // Parameters left unread are dropped here, so an unknown code vanishes whole.
    for (;;) {
      int c = VxGetByte(vx_);
      if (c < 0) return false;
      if (c == 0x7F) return true;
    }
  }
  void Skip(int n) {
    for (int i = 0; i < n; ++i) {
      int c = VxGetByte(vx_);
      if (c < 0) return;
      if (c == 0x7F) {
        // The code ends here: the close finds it.
        VxUngetByte(vx_);
        return;
      }
    }
  }
  // State 1 belongs to code 26 and 2 to codes 64 to 69; code 70 sets 3 itself. A code closes only
  // its own state, so code 26 does nothing in state 2 or 3.
  void OpenSubdoc(uint8_t state, uint16_t kind, uint16_t which) {
    VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_SUBDOCSTART), int32_t(0));
    VwSortn<SORTN_SUBDOCINFO>(f_, kind, which);
    s_.subdoc = state;
  }
  // One code; Return when the reading ends here.
  Flow Code(bool* ended);

  RDWS2PROC* p_;
  RDWS2SPOT& s_;
  VWPROCFRAME* f_;
  VXBUFFER* vx_;
  // True until something follows on the line; code 3 sets it again, so it can be true in the
  // middle of a paragraph.
  bool atStart_ = true;
  // Code 23 came after text: the indexes go to 0 at the next paragraph, not in this one.
  bool indentReset_ = false;
};

void Ws2Reader::ColumnMargins() {
  p_->columnLeft = p_->rulerLeft;
  p_->columnRight = p_->rulerRight;
  p_->usable = p_->stopCount;
  p_->before = 0;
  // Subdocuments use the full ruler width. With a ruler from 0 to 64, two columns and a gutter of
  // 4, w is (-4 - 0 + 64) / 2 = 30, so the first column ends at 30 and the default stops 5 to 25
  // make usable 5.
  int n = s_.columns;
  if (n >= 2 && s_.subdoc == 0) {
    int g = n == 2 ? s_.gutter2 : s_.gutterN;
    int w = ((1 - n) * g - p_->rulerLeft + p_->rulerRight) / n;
    int left = p_->rulerLeft;
    p_->columnRight = int16_t(std::clamp(left + w, -32768, 32767));
    int u = 0, b = 0;
    for (int i = 0; i < p_->stopCount; ++i) {
      int c = p_->stops[i].column;
      if (c > left && c < left + w) ++u;
      if (c <= left) ++b;
    }
    p_->usable = int16_t(u);
    p_->before = int16_t(b);
  }
}

// The list is sent whole, and an empty one still sends its start and end.
void Ws2Reader::PutTabs() {
  VwSortn<SORTN_STARTTABSTOPS>(f_);
  for (int i = 0; i < std::min<int>(p_->stopCount, WS2_MAXSTOPS); ++i) {
    CHTABSTOP t{};
    t.type = p_->stops[i].decimal ? CHTAB_DECIMAL : CHTAB_LEFT;
    t.alignChar = p_->stops[i].decimal ? '.' : 0;
    t.position = p_->stops[i].column * kColumnTwips;
    VwSortn<SORTN_PUTTABSTOP>(f_, static_cast<const CHTABSTOP*>(&t));
  }
  VwSortn<SORTN_ENDTABSTOPS>(f_);
}

void Ws2Reader::PutIndents() {
  int li = s_.leftIndex;
  int left = StopColumn(li);
  int first = StopColumn(s_.firstIndex);
  int right = 0;
  int r = s_.rightLevel;
  int u = p_->usable;
  // The right indent counts stops back from the last usable one and needs a left indent with room
  // between the two. With the default stops, left index 1 and rightLevel 1, at is 12 - 1 = 11,
  // stop column 60, and the indent is 64 - 60 = 4 columns, 576 twips.
  if (r != 0 && li > 0 && u > li && u - r - p_->before - li >= 0) {
    int at = u - r;
    if (at >= 0 && at < p_->stopCount) right = p_->rulerRight - p_->stops[at].column;
  }
  VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(left * kColumnTwips), int32_t(right * kColumnTwips),
                                int32_t(first * kColumnTwips));
}

// Reads at most limit bytes. Spaces count against the limit but not in the value, so the three
// bytes "1 2" give 12. The value stops at 65535, no digits give 0, and another byte ends the
// number and, unless it is 0x7F, is consumed.
int Ws2Reader::Number(int limit) {
  if (limit == 0) limit = 10;
  int value = 0;
  for (int i = 0; i < limit; ++i) {
    int c = VxGetByte(vx_);
    if (c < 0) break;
    if (c == ' ') continue;
    if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 0xFFFF);
      continue;
    }
    // The closing byte of the code stays for the close.
    if (c == 0x7F) VxUngetByte(vx_);
    break;
  }
  return value;
}

void Ws2Reader::Read() {
  WPPUTATTRS(f_, s_.attrs, s_.underlineMode == '0' ? kWpAttrsWordStar2000Word : kWpAttrsWordStar2000);
  PutTabs();
  atStart_ = true;
  // Cap needs usable and before, which are not in the spot, so they are worked out ahead of the
  // indexes.
  ColumnMargins();
  s_.leftIndex = Cap(s_.level);
  for (int i = 0; i < 4; ++i) p_->copy[i] = *Counter(i);
  // After a hard end a first step moves both indexes and hangStep plays no part; otherwise a
  // hanging step moves the left index alone.
  if ((s_.lineEnd & kHard) && s_.firstStep) {
    s_.leftIndex = s_.firstIndex = Cap(s_.leftIndex + s_.firstStep);
  } else if (s_.hangStep) {
    s_.leftIndex = Cap(s_.leftIndex + s_.hangStep);
  }
  VwSortn<SORTN_PUTMARGINS>(f_, int32_t(p_->columnLeft * kColumnTwips), int32_t(p_->columnRight * kColumnTwips));
  PutIndents();
  PutAlign();
  VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(s_.font));
  VwSortn<SORTN_PUTPARASPACING>(f_, uint16_t(3), int32_t(s_.spacing), int32_t(0), int32_t(0));
  VwSortn<SORTN_PUTCHARHEIGHT>(f_, uint16_t(s_.height));
  for (;;) {
    int c = VxGetByte(vx_);
    bool ended = c < 0;
    if (c == 0x0D || c == 0x0A) {
      // Line ends count only after code 118 has cleared headerMode.
      if (s_.headerMode) continue;
      if (c == 0x0D) {
        // CR LF ends one paragraph.
        int d = VxGetByte(vx_);
        // A CR on its own ends the paragraph too; the byte after it is put back for the next
        // round.
        if (d >= 0 && d != 0x0A) VxUngetByte(vx_);
      }
      if (Paragraph() == Flow::Return) return;
      continue;
    }
    if (c == 0x7F) {
      if (Code(&ended) == Flow::Return) return;
    } else if (c == 0x09) {
      atStart_ = false;
      VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_TAB), uint16_t(1));
    } else if (c >= 0x20) {
      atStart_ = false;
      VwSortn<SORTN_PUTCHAR>(f_, uint16_t(c));
    } else if (c >= 0) {
      atStart_ = false;
    }
    if (ended) {
      VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_EOF), int32_t(0));
      return;
    }
  }
}

Ws2Reader::Flow Ws2Reader::Code(bool* ended) {
  int code = VxGetByte(vx_);
  if (code < 0) {
    *ended = true;
    return Flow::Go;
  }
  // Parameters first, then the close, then the action: a chunk never starts inside a code.
  int value = 0;
  switch (code) {
    case 2: case 98: Skip(1); break;
    case 28: Skip(2); value = Number(5); break;
    case 29: Skip(2); Number(2); break;
    case 73: value = Number(10); break;
    case 90: Skip(1); value = Number(2); break;
    case 91:
      if (s_.subdoc == 0) {
        Skip(WS2_RULERSKIP);
        // The offset is taken after the skip, so the seek can call ReadRuler right there.
        // ReadRuler takes its bytes raw: a 0x7F among them does not end the code.
        s_.rulerPos = VXTELL(vx_);
        ReadRuler(p_);
      }
      break;
    case 96: {
      // Column count, then the gutter for two columns and the one for more: "2004006" gives 2, 4
      // and 6. Nothing is sent for this code; the values count from the next ColumnMargins.
      int n = Number(1);
      int g2 = Number(3);
      int gn = Number(3);
      s_.columns = uint8_t(std::min(n, 255));
      s_.gutter2 = uint8_t(std::min(g2, 255));
      s_.gutterN = uint8_t(std::min(gn, 255));
      break;
    }
    default: break;
  }
  int next = -1;
  if (code == 98) {
    next = VxGetByte(vx_);
    if (next == 0x7F) VxUngetByte(vx_);
  } else if (code == 102) {
    next = VxGetByte(vx_);
    if (next == 0x7F) VxUngetByte(vx_);
  } else if (code == 105) {
    Skip(2);
    value = Number(5);
  }
  if (!Close()) *ended = true;

  // Taken before the action, since codes 26 and 64 to 70 change subdoc.
  bool outside = s_.subdoc == 0;
  if (code == 2 || code == 16 || code == 26 || code == 30 || code == 31 || code == 74) atStart_ = false;
  switch (code) {
    case 1:
      s_.lineEnd = kHard;
      *ended = true;
      break;
    case 2: VwSortn<SORTN_PUTCHAR>(f_, uint16_t(0x20)); break;
    case 3:
      if (!s_.headerMode) {
        s_.lineEnd = kSoft;
        atStart_ = true;
      }
      break;
    case 4: Toggle(kItalic, SOATTR_ITALIC); break;
    case 5: Toggle(kBold, SOATTR_BOLD); break;
    case 6: Toggle(kUnderline, UnderlineAttr()); break;
    case 8: Toggle(kSub, SOATTR_SUBSCRIPT); break;
    case 9: Toggle(kSuper, SOATTR_SUPERSCRIPT); break;
    case 16: VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_HARDSPACE), uint16_t(1)); break;
    case 17:
      // If the input ended inside the code no paragraph break is sent; Read sends the end break
      // instead.
      if (!*ended && Paragraph() == Flow::Return) return Flow::Return;
      break;
    case 19: AlignReturns(SOALIGN_CENTER); break;
    case 20:
      if (outside) {
        // At the start of a paragraph the first line moves too: from level 0 with the default
        // stops, left and first line both become 720 twips. After text only the left indent moves.
        Bump(kL);
        s_.leftIndex = Cap(s_.leftIndex + 1);
        if (atStart_ && (s_.lineEnd & kHard)) s_.firstIndex = Cap(s_.level);
        PutIndents();
      }
      break;
    case 21:
      if (outside) {
        Bump(kL);
        Bump(kR);
        s_.leftIndex = Cap(s_.leftIndex + 1);
        s_.firstIndex = s_.leftIndex;
        PutIndents();
      }
      break;
    case 22:
      if (outside) {
        // At level 0 the level stays 0.
        if (s_.level) --s_.level;
        if (p_->copy[kL]) --p_->copy[kL];
        s_.leftIndex = Cap(std::max(s_.leftIndex - 1, 0));
        if (s_.lineEnd & kHard) s_.firstIndex = s_.leftIndex;
        PutIndents();
      }
      break;
    case 23:
      if (outside) {
        // Zeroed copies end the indents with this paragraph. Only at its start are the live counts
        // cleared as well; later on the paragraph keeps its indents and indentReset_ waits for the
        // next one.
        std::memset(p_->copy, 0, sizeof p_->copy);
        if (atStart_) {
          s_.level = s_.firstStep = s_.hangStep = s_.rightLevel = 0;
          s_.firstIndex = s_.leftIndex = 0;
        } else {
          indentReset_ = true;
        }
        PutIndents();
      }
      break;
    case 26:
      if (outside) {
        // The same code opens and closes. Each side keeps its own attributes: noteAttrs carries
        // what one note left on into the next, and mainAttrs brings back the main text's.
        OpenSubdoc(1, 3, s_.noteNumber);
        if (s_.noteNumber < 0xFFFF) ++s_.noteNumber;
        s_.mainAttrs = s_.attrs;
        s_.attrs = s_.noteAttrs;
      } else if (s_.subdoc == 1) {
        s_.noteAttrs = s_.attrs;
        s_.attrs = s_.mainAttrs;
        VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_SUBDOCEND), int32_t(0));
        s_.subdoc = 0;
      }
      if (outside || s_.subdoc == 0) s_.lineEnd = kHard;
      break;
    case 28: s_.font = uint16_t(value); VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(s_.font)); break;
    case 30: case 31: VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_OPTHYPHEN), uint16_t(2)); break;
    case 40:
      if (outside) {
        Bump(kH);
        s_.leftIndex = Cap(s_.leftIndex + 1);
        PutIndents();
      }
      break;
    case 41:
      if (outside) {
        Bump(kF);
        s_.firstIndex = Cap(s_.leftIndex + 1);
        PutIndents();
      }
      break;
    case 63: AlignReturns(SOALIGN_RIGHT); break;
    case 64: case 65: case 66: case 67: case 68: case 69:
      if (outside) {
        // Codes 64 to 66 give kind 1 and 67 to 69 kind 2; the last argument runs from 1 to 3 in
        // each, so code 68 sends 2 and 2.
        OpenSubdoc(2, code < 67 ? 1 : 2, uint16_t((code - 64) % 3 + 1));
        s_.mainAttrs = s_.attrs;
        s_.attrs = 0;
      } else if (s_.subdoc == 2) {
        const struct {
          uint8_t bit;
          uint16_t attr;
        } on[] = {{kBold, SOATTR_BOLD}, {kItalic, SOATTR_ITALIC}, {kUnderline, UnderlineAttr()},
                  {kSuper, SOATTR_SUPERSCRIPT}, {kSub, SOATTR_SUBSCRIPT}};
        // Attributes still on are switched off inside the subdocument, before the main text's set
        // is taken back.
        for (const auto& a : on) {
          if (s_.attrs & a.bit) VwSortn<SORTN_PUTCHARATTR>(f_, a.attr, uint16_t(0));
        }
        s_.attrs = s_.mainAttrs;
        VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_SUBDOCEND), int32_t(0));
        s_.subdoc = 0;
      }
      break;
    case 70:
      if (outside) {
        s_.subdoc = 3;
        s_.mainAttrs = s_.attrs;
        s_.attrs = 0;
        VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_SUBDOCSTART), int32_t(0));
        VwSortn<SORTN_SUBDOCINFO>(f_, uint16_t(4), uint16_t(4));
      } else if (s_.subdoc == 3) {
        s_.attrs = s_.mainAttrs;
        VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_SUBDOCEND), int32_t(0));
        s_.subdoc = 0;
      }
      break;
    case 71:
      s_.lineEnd |= kHard;
      VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_HARDPAGE), uint16_t(1));
      break;
    case 72: s_.lineEnd &= uint8_t(~kSoft); break;
    case 73:
      if (value == 255 || value == 254) VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_HARDPAGE), uint16_t(1));
      break;
    case 74: VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_PAGENUMBER), uint16_t(2)); break;
    case 88: case 89: PutColumnMargins(); break;
    case 90:
      if (value > 1) {
        // Stored before the break, so that a read stopped there resumes with the new columns.
        s_.columns = uint8_t(std::min(value, 255));
        if (*ended) break;
        s_.lineEnd = kHard;
        ParaEnd();
        if (VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_PARA), int32_t(0)) == 1) return Flow::Return;
        // The new margins come first: they set the limits that Cap applies to the indexes below.
        PutColumnMargins();
        if ((s_.lineEnd & kHard) && s_.firstStep) {
          s_.leftIndex = s_.firstIndex = Cap(s_.leftIndex + s_.firstStep);
        } else if ((s_.lineEnd & kSoft) && s_.hangStep) {
          s_.leftIndex = s_.firstIndex = Cap(s_.leftIndex + s_.hangStep);
        }
        ParaStart();
      } else {
        bool several = s_.columns > 1;
        s_.columns = uint8_t(std::max(value, 0));
        if (several) PutColumnMargins();
      }
      break;
    case 91:
      if (outside) {
        VwSortn<SORTN_PUTMARGINS>(f_, int32_t(p_->rulerLeft * kColumnTwips), int32_t(p_->rulerRight * kColumnTwips));
        PutTabs();
        // The stops have changed, so the indexes are counted afresh from the level, after
        // ColumnMargins has set the limits for Cap.
        ColumnMargins();
        s_.leftIndex = s_.firstIndex = Cap(s_.level);
        if ((s_.lineEnd & kHard) && s_.firstStep) s_.leftIndex = s_.firstIndex = Cap(s_.leftIndex + s_.firstStep);
        if (s_.hangStep) s_.leftIndex = Cap(s_.leftIndex + s_.hangStep);
        PutIndents();
      }
      break;
    case 98:
      if (next == '0') {
        // With kJustified gone, the PutAlign at the next paragraph start sends left.
        s_.alignFlags &= uint8_t(~kJustified);
        AlignReturns(SOALIGN_LEFT);
      } else if (next > '0') {
        VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_JUSTIFY));
        s_.alignFlags |= kJustified;
      } else {
        s_.alignFlags |= kAlignReturns;
      }
      break;
    case 102:
      if (next >= 0 && next != 0x7F) s_.underlineMode = uint16_t(next);
      break;
    case 105: {
      static const uint16_t kSpacing[] = {240, 480, 720, 360, 180, 120};
      // 1 gives 480, 3 gives 360 and 5 gives 120; 0 and values above 5 fall back to 240.
      s_.spacing = value >= 1 && value <= 5 ? kSpacing[value] : 240;
      VwSortn<SORTN_PUTPARASPACING>(f_, uint16_t(3), int32_t(s_.spacing), int32_t(0), int32_t(0));
      break;
    }
    case 118: s_.headerMode = 0; break;
    default: break;
  }
  return Flow::Go;
}

int16_t Ws2StreamOpen(HFILE, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDWS2PROC* p = VwProc<RDWS2PROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  WpOpenInfo(info, kFormats[0].name);
  RDWS2SPOT& s = p->spot;
  std::memset(&s, 0, sizeof s);
  s.lineEnd = kHard;
  s.headerMode = 1;
  s.noteNumber = 1;
  s.height = 24;
  s.rulerPos = -1;
  s.underlineMode = '1';
  s.spacing = 240;
  std::memset(p->copy, 0, sizeof p->copy);
  DefaultStops(p);
  return VWERR_OK;
}

int16_t Ws2StreamRead(HFILE, HPROC proc) {
  RDWS2PROC* p = VwProc<RDWS2PROC>(proc);
  if (p) Ws2Reader(p).Read();
  return 0;
}

int16_t Ws2StreamSeek(HFILE file, HPROC proc) {
  RDWS2PROC* p = VwProc<RDWS2PROC>(proc);
  if (!p) return 0;
  VwDefaultStreamSeek(file, proc);
  if (p->spot.rulerPos >= 0) {
    VXSEEK(&p->frame.stream, p->spot.rulerPos, 0);
    ReadRuler(p);
    // ReadRuler moved the stream, so it goes back to the spot's offset.
    VXSEEK(&p->frame.stream, p->spot.pos, 0);
  } else {
    // An earlier read may have left a ruler in the instance that comes after this spot.
    DefaultStops(p);
  }
  return 0;
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDWS2_SAVESIZE,
    .dynamicSize = offsetof(RDWS2PROC, frame),
    .procSize = sizeof(RDWS2PROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .streamOpen = Ws2StreamOpen,
    .streamSection = WpStreamSection,
    .streamRead = Ws2StreamRead,
    .streamSeek = Ws2StreamSeek,
};
