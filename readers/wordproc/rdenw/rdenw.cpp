// rdenw: Enable word-processor documents, one word-processing section.
//
// The text is a run of line records. A record header gives a flags byte, the record's length
// and the number of text bytes at its start; the bytes after the text hold the line kind
// (headers, footers, notes, page breaks). Ruler records set margins, justification and tabs;
// escapes in the text give runs, indents and attributes. The flags join lines into paragraphs.
#include <algorithm>
#include <cstring>

#include <chunker.h>
#include <frame.h>

#include "wpcommon.h"

namespace {

// Every spot has room for this many four-byte stops, used or not, so a new value changes the size
// asserted below. It must also fit the 8 bits of stopCount.
#define EN_MAXSTOPS 160
// One ruler column, ten to the inch. Products are formed in int32_t because column 255 already
// gives 36720, more than a signed 16-bit value holds.
#define EN_COLUMN 144  // twips

const VWFORMATENTRY kFormats[] = {{1046, VWKIND_WP, "Enable Word Processor 3.x"}};

// The reader's own bits, not those of an attribute escape: Attrs maps them, so that escape 0x44
// sets kBold and kUnder, 0x03 here.
constexpr uint8_t kBold = 0x01, kUnder = 0x02, kItalic = 0x04, kSuper = 0x08, kSub = 0x10;

// The step Read takes next, chosen by RecordHeader and RecordClass. Read handles kText and kText4
// alike.
enum : uint8_t { kHeader = 1, kText = 2, kSkipData = 3, kText4 = 4 };

#pragma pack(push, 1)
struct ENSTOP {
  uint16_t column;
  uint16_t kind;  // 0 left, 2 centre, 3 decimal
};
// What a read starts from: Read restates margins, alignment, attributes, tabs and height out of
// it. State that must outlive a stop belongs here, not in ENWORK.
struct ENSPOT {
  int32_t pos;
  int32_t rulerPos;  // -1 none
  uint16_t ended;
  uint8_t attrs;
  uint8_t state;
  uint8_t kind;  // 0 plain lines, 1 text records, 3 data records
  uint8_t sub;   // 0 none, 1 header or footer, 2 note
  uint8_t justified;
  uint8_t flags;
  uint8_t left, right;
  uint16_t height;
  ENSTOP stops[EN_MAXSTOPS];
  uint8_t stopCount;
  uint8_t subInfo;  // a sub-document's kind still to be described (pages in the high nibble)
};
#pragma pack(pop)
static_assert(sizeof(ENSPOT) == 662);

// State of the record in hand. A read stops only once a record's bytes are consumed, so a rebuild
// needs none of it.
struct ENWORK {
  uint8_t continues;
  uint8_t fullWidth;
  uint16_t length, text;  // L and T of the current record
};

struct RDENWPROC {
  ENSPOT spot;
  ENWORK work;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDENWPROC>());

// Walks the records as a small state machine over the spot. An object is made for each call, so
// atEnd_ and stop_ start false every time, and anything else that lasts lives in the instance
// record.
class Enable {
 public:
  explicit Enable(RDENWPROC* p) : s_(p->spot), w_(p->work), f_(&p->frame), vx_(&p->frame.stream) {}

  int16_t Open();
  void Read();
  void Seek();

 private:
  int Get() {
    int c = VxGetByte(vx_);
    if (c < 0) atEnd_ = true;
    return c;
  }
  void Skip(int n) {
    for (int i = 0; i < n && !atEnd_; ++i) Get();
  }
  // False at the end of the document.
  bool RecordHeader();
  void RecordClass();
  void Ruler();
  // Handles a header, footer, note or page line; false when the record is ordinary text.
  bool LineKind();
  void Text();
  // False when the read ends at the line's break.
  bool LineEnd(int chars);
  void PutTabs();
  void PutRulerFormat() {
    VwSortn<SORTN_PUTMARGINS>(f_, int32_t(s_.left) * EN_COLUMN, int32_t(s_.right) * EN_COLUMN);
    VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(s_.left) * EN_COLUMN, int32_t(0), int32_t(s_.left) * EN_COLUMN);
  }
  void Attr(uint8_t bit, bool on);
  void Attrs(int a);
  void Sub(int16_t brk, uint8_t state, uint8_t kind, uint8_t pages);
  void Stop(int column, uint16_t kind) {
    if (s_.stopCount >= EN_MAXSTOPS) return;  // a ruler naming more stops than the table keeps
    s_.stops[s_.stopCount++] = {uint16_t(column), kind};
  }

  ENSPOT& s_;
  ENWORK& w_;
  VWPROCFRAME* f_;
  VXBUFFER* vx_;
  bool atEnd_ = false;
  bool stop_ = false;  // a break answered 1
};

// Reads two bytes to tell three forms apart. With 0xFF second, the first is a new flags byte.
// Otherwise the first is a length, either of a bare line before any full header or of a record
// that reuses the last flags.
bool Enable::RecordHeader() {
  w_.length = w_.text = 0;
  w_.fullWidth = 0;
  int b = Get(), d = Get();
  if (atEnd_) return false;
  auto textOf = [&](bool whole) {
    if (whole) {
      w_.text = w_.length;
    } else if (w_.length) {
      // The count byte is part of the length. A length of 15 with a count of 3 leaves 14: three
      // text bytes and eleven more, the last of them the line kind at offset 13.
      w_.text = uint16_t(std::max(Get(), 0));
      --w_.length;
    }
  };
  uint8_t F = s_.flags;
  bool wholeText = (F & (0x02 | 0x04 | 0x20)) || F == 0;
  if (d == 0xFF) {
    s_.flags = F = uint8_t(b);
    wholeText = (F & (0x02 | 0x04 | 0x20)) || F == 0;
    if ((F & 0x01) && F != 0xFF) {
      s_.kind = 3;
      s_.state = kSkipData;
      w_.length = uint16_t(std::max(Get(), 0));
      // Flag 0x08 gives a data record a high length byte: 0x10 then 0x02 is 528.
      if (F & 0x08) w_.length = uint16_t(w_.length + 256 * std::max(Get(), 0));
    } else {
      s_.kind = 1;
      s_.state = kHeader;
      int c = Get();
      w_.length = uint16_t(std::max(c, 0));
      // A length of 0xFF means 255 only if neither the flags nor the next byte is 0xFF; either one
      // marks the end of the document. The byte looked at is put back.
      if (c == 0xFF) {
        if (F == 0xFF) return false;
        int e = Get();
        if (e == 0xFF) return false;
        if (e >= 0) VxUngetByte(vx_);
        textOf(F & 0x02);
      } else {
        textOf(wholeText);
      }
    }
  } else if (s_.kind == 0) {
    // No full header has been met, so the second byte belongs to what follows the length. A length
    // of 0 leaves the state at kHeader, and RecordClass then makes it an empty line that ends the
    // paragraph.
    VxUngetByte(vx_);
    s_.flags = uint8_t(b);
    if (b) {
      w_.length = w_.text = uint16_t(b);
      s_.state = kText;
    }
  } else {
    VxUngetByte(vx_);
    w_.length = uint16_t(b);
    if (s_.kind == 3 && (F & 0x08)) w_.length = uint16_t(w_.length + 256 * std::max(Get(), 0));
    if (s_.kind == 1) textOf(wholeText);
  }
  return !atEnd_;
}

// The order of the tests matters: 0x44 ends a paragraph by its 0x04 before 0x40 could make it full
// width, and 0x50 is dropped before 0x10 could. Rulers and dropped records leave the state at
// kHeader, so Read goes straight to the next record.
void Enable::RecordClass() {
  uint8_t F = s_.flags;
  w_.continues = 1;
  if ((F & 0x08) && !(F & 0x01)) {
    Ruler();
  } else if (F == 0x50) {
    Skip(w_.length);
  } else if (F == 0) {
    if (w_.length == 0) w_.continues = 0;
    s_.state = kText;
  } else if ((F & 0x04) || ((F & 0x02) && (F & 0x40))) {
    w_.continues = 0;
    s_.state = kText;
  } else if (F & 0x20) {
    s_.state = kText;
    w_.fullWidth = 1;
  } else if (F & 0x02) {
    s_.state = kText4;
  } else if (F & (0x10 | 0x40)) {
    s_.state = kText4;
    w_.fullWidth = 1;
  } else {
    s_.state = kText;
  }
  // A full-width line stands alone.
  if (w_.fullWidth) w_.continues = 0;
}

// Passes over the first text byte, so the second stands for column 0. The ruler takes effect only
// if the byte 10 past its text is 0, but its bytes are consumed either way.
void Enable::Ruler() {
  int32_t start = VXTELL(vx_);
  bool takes = false;
  if (w_.length > w_.text + 10) {
    VXSEEK(vx_, start + w_.text + 10, 0);
    // Peeks with VxGetByte, not Get, so that a failed look ahead does not set atEnd_.
    takes = VxGetByte(vx_) == 0;
    VXSEEK(vx_, start, 0);
  }
  if (takes) {
    s_.rulerPos = start;
    s_.stopCount = 0;
  }
  bool justify = s_.justified;
  Get();
  int column = 0;
  for (int i = 1; i < w_.text && !atEnd_; ++i) {
    int c = Get();
    int n = 1;
    // 0xF4, a count and a character stand for that many columns. A count of 0 must place no stop:
    // at column 0 its last column would be -1.
    if (c == 0xF4) {
      n = std::max(Get(), 0);
      c = Get();
      i += 2;
      if (takes && n > 0) {
        int last = column + n - 1;
        switch (c) {
          case 'T': for (int k = column; k <= last; ++k) Stop(k, 0); break;
          case 'A': case 'I': case 'a': case 'i': Stop(last, 0); break;
          case 'N': Stop(last, 3); break;
          case 'X': Stop(column, 0); break;
          // A run centres on its middle column: five from column 2 give 2 + 4 / 2 = 4.
          case '^': Stop(column + (n - 1) / 2, 2); break;
          default: break;
        }
      }
    } else if (takes) {
      switch (c) {
        case 'L': s_.left = uint8_t(column); break;
        case 'R': s_.right = uint8_t(column), justify = false; break;
        case 'J': s_.right = uint8_t(column), justify = true; break;
        case 'N': Stop(column, 3); break;
        case 'A': case 'I': case 'X': case '^': case 'a': case 'i': case 'T': Stop(column, 0); break;
        default: break;
      }
    }
    // The margins are 8 bits wide, so columns stay at 255 from there on.
    column = std::min(column + n, 255);
  }
  if (takes) {
    PutRulerFormat();
    PutTabs();
    // Only a change is sent, since Read has already stated the alignment in the spot.
    if (justify != bool(s_.justified)) {
      s_.justified = justify;
      VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(justify ? SOALIGN_JUSTIFY : SOALIGN_LEFT));
    }
  }
  Skip(w_.length - w_.text);
}

// The start and end calls go out even without stops, so a ruler that has none still sends an empty
// table.
void Enable::PutTabs() {
  VwSortn<SORTN_STARTTABSTOPS>(f_);
  for (int i = 0; i < s_.stopCount && i < EN_MAXSTOPS; ++i) {
    CHTABSTOP t{};
    t.type = s_.stops[i].kind == 2 ? CHTAB_CENTER : s_.stops[i].kind == 3 ? CHTAB_DECIMAL : CHTAB_LEFT;
    t.alignChar = s_.stops[i].kind == 3 ? '.' : 0;
    t.position = int32_t(s_.stops[i].column) * EN_COLUMN;
    VwSortn<SORTN_PUTTABSTOP>(f_, static_cast<const CHTABSTOP*>(&t));
  }
  VwSortn<SORTN_ENDTABSTOPS>(f_);
}

// Records the new state before the break is sent, so a read that stops there leaves it in the
// spot. The description then waits in subInfo, and the next Read sends it after its opening state.
// Kind 1 on 3 pages is packed as 0x31.
void Enable::Sub(int16_t brk, uint8_t state, uint8_t kind, uint8_t pages) {
  s_.sub = state;
  if (brk == SOBREAK_SUBDOCSTART) s_.subInfo = uint8_t(kind | pages << 4);
  if (VwSortn<SORTN_PUTBREAK>(f_, brk, int32_t(0)) == 1) {
    stop_ = true;
    return;
  }
  if (s_.subInfo) {
    VwSortn<SORTN_SUBDOCINFO>(f_, uint16_t(s_.subInfo & 0x0F), uint16_t(s_.subInfo >> 4));
    s_.subInfo = 0;
  }
}

// Looks at the byte 10 past the text, if the record is long enough to have one, and returns to the
// text. Kinds 14, 15, 19 to 23 and those out of range are shown as text; the other kinds without a
// case here are dropped, text included.
bool Enable::LineKind() {
  if (w_.length <= w_.text + 10) return false;
  int32_t start = VXTELL(vx_);
  VXSEEK(vx_, start + w_.text + 10, 0);
  int kind = VxGetByte(vx_);
  VXSEEK(vx_, start, 0);
  switch (kind) {
    case 1:
    case 2:
      // The same kind of line opens and closes a header or footer, so sub tells which this one
      // does.
      if (s_.sub == 0) {
        Sub(SOBREAK_SUBDOCSTART, 1, uint8_t(kind), 3);
      } else if (s_.sub == 1) {
        Sub(SOBREAK_SUBDOCEND, 0, 0, 0);
      }
      break;
    case 3:
    case 16:
      if (s_.sub != 2) {
        Sub(SOBREAK_SUBDOCSTART, 2, 3, 1);
      } else {
        Sub(SOBREAK_SUBDOCEND, 0, 0, 0);
      }
      break;
    case 10: VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_HARDPAGE), uint16_t(2)); break;
    case 14: case 15: case 19: case 20: case 21: case 22: case 23: return false;
    default:
      if (kind < 0 || kind > 24) return false;
      break;
  }
  // Reached even when Sub has stopped the read, so the next one begins at a new record.
  Skip(w_.length);
  return true;
}

void Enable::Attr(uint8_t bit, bool on) {
  if (bool(s_.attrs & bit) == on) return;
  s_.attrs = uint8_t(on ? s_.attrs | bit : s_.attrs & ~bit);
  static const struct {
    uint8_t bit;
    uint16_t attr;
  } kCodes[] = {{kBold, SOATTR_BOLD}, {kItalic, SOATTR_ITALIC}, {kUnder, SOATTR_UNDERLINE}, {kSuper, SOATTR_SUPERSCRIPT}, {kSub, SOATTR_SUBSCRIPT}};
  for (const auto& c : kCodes) {
    if (c.bit == bit) VwSortn<SORTN_PUTCHARATTR>(f_, c.attr, uint16_t(on ? 1 : 0));
  }
}

// The four style bits only switch on: 0x04 then 0x08 gives bold italic, and a code below 0xCF with
// none of them switches all off. Subscript is toggled by 0xD0 to 0xDF and ended by any other code.
void Enable::Attrs(int a) {
  if (a >= 0xD0 && a <= 0xDF) {
    Attr(kSub, !(s_.attrs & kSub));
  } else {
    Attr(kSub, false);
  }
  if (a >= 0xCF) return;
  if (a & (0x04 | 0x08 | 0x40 | 0x80)) {
    if (a & 0x04) Attr(kBold, true);
    if (a & 0x08) Attr(kItalic, true);
    if (a & 0x40) Attr(kUnder, true);
    if (a & 0x80) Attr(kSuper, true);
  } else {
    Attr(kBold, false);
    Attr(kItalic, false);
    Attr(kUnder, false);
    Attr(kSuper, false);
    s_.attrs = 0;
  }
}

// Counts i in record bytes, so each escape adds its operands. Low control bytes are dropped, apart
// from tab, 0x10 and 0x11. Only plain characters count in chars, not tabs or runs.
void Enable::Text() {
  int chars = 0;
  for (int i = 0; i < w_.text && !atEnd_; ++i) {
    int c = Get();
    if (c < 0) break;
    if (c == 0x09) {
      VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_TAB), uint16_t(1));
    } else if (c <= 0x0F || (c >= 0x12 && c <= 0x1D)) {
    } else if (c == 0xF4) {
      int n = std::max(Get(), 0), r = Get();
      i += 2;
      for (int k = 0; k < n && r >= 0; ++k) {
        if (r == 0x09) {
          VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_TAB), uint16_t(1));
        } else {
          VwSortn<SORTN_PUTCHAR>(f_, uint16_t(r));
        }
      }
    } else if (c == 0xF5) {
      int n = std::max(Get(), 0);
      ++i;
      // The indent counts from the left margin: 5 with a margin of 0 is 720 twips.
      int32_t at = (int32_t(s_.left) + n) * EN_COLUMN;
      VwSortn<SORTN_PUTPARAINDENTS>(f_, at, int32_t(0), at);
    } else if (c == 0xF8) {
      int a = Get();
      ++i;
      // These codes have two more bytes, which would otherwise be shown as text.
      if (a == 0xF1 || a == 0xF4 || a == 0xF5 || a == 0xF8 || a == 0xF9 || a == 0xFC || a == 0xFD) {
        Get(), Get();
        i += 2;
      } else if (a >= 0) {
        Attrs(a);
      }
    } else {
      VwSortn<SORTN_PUTCHAR>(f_, uint16_t(c));
      ++chars;
    }
  }
  // Must come before LineEnd, whose break may end the read: the stream then stands at the next
  // record.
  Skip(w_.length - w_.text);
  if (!LineEnd(chars)) stop_ = true;
}

// A line with flags 0 and no plain characters ends the paragraph, but only when the left margin is
// 0. Other lines follow what RecordClass decided.
bool Enable::LineEnd(int chars) {
  if (!w_.fullWidth && s_.left != 0) ++chars;
  if (s_.flags == 0 && chars == 0) w_.continues = 0;
  if (w_.continues) return true;
  if (w_.fullWidth) {
    // Sent ahead of the break. The width is 80 columns, or 160 if the ruler's right margin is at
    // column 81 or beyond.
    VwSortn<SORTN_PUTMARGINS>(f_, int32_t(0), int32_t(s_.right >= 81 ? 23040 : 11520));
    VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(0), int32_t(0), int32_t(0));
  }
  if (VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_PARA), int32_t(0)) == 1) return false;
  // Not needed when the break stops the read, because the next Read opens with the ruler's format.
  if (w_.fullWidth) PutRulerFormat();
  return true;
}

// Begins by restating the format, since a chunk may be rebuilt from its spot alone. It then takes
// steps until a break answers 1 or the document ends.
void Enable::Read() {
  PutRulerFormat();
  VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(s_.justified ? SOALIGN_JUSTIFY : SOALIGN_LEFT));
  WPPUTATTRS(f_, s_.attrs, kWpAttrsWordStar);
  PutTabs();
  VwSortn<SORTN_PUTCHARHEIGHT>(f_, uint16_t(s_.height));
  w_.continues = 1;
  if (s_.subInfo) {
    VwSortn<SORTN_SUBDOCINFO>(f_, uint16_t(s_.subInfo & 0x0F), uint16_t(s_.subInfo >> 4));
    s_.subInfo = 0;
  }
  while (!stop_) {
    if (s_.ended) {
      VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_EOF), int32_t(0));
      return;
    }
    switch (s_.state) {
      case kSkipData:
        Skip(w_.length);
        w_.length = w_.text = 0;
        // The emptied record goes on to Text as a line without characters, which ends the
        // paragraph before the data.
        w_.continues = 0;
        s_.state = kText;
        break;
      case kText:
      case kText4:
        // Set before the line is handled, so a stop inside it leaves the spot ready for a new
        // header.
        s_.state = kHeader;
        if (!LineKind()) Text();
        break;
      default:
        // Input that ends without its end marker ends the document there.
        if (!RecordHeader() || atEnd_) {
          s_.ended = 1;
          break;
        }
        if (s_.state == kHeader) RecordClass();
        break;
    }
  }
}

// Sets the format that holds until a ruler changes it: margins at columns 0 and 80, left aligned.
int16_t Enable::Open() {
  std::memset(&s_, 0, sizeof s_);
  std::memset(&w_, 0, sizeof w_);
  s_.rulerPos = -1;
  s_.state = kHeader;
  s_.flags = 1;
  s_.right = 80;
  s_.height = 24;
  w_.continues = 1;
  VXSEEK(vx_, 3, 0);
  int lo = VxGetByte(vx_), hi = VxGetByte(vx_), version = VxGetByte(vx_);
  if (version >= 64) return VWERR_VERSION;
  // Low byte first: 0x80 then 0x01 puts the first record at 384. Missing bytes count as 0.
  s_.pos = std::max(lo, 0) | std::max(hi, 0) << 8;
  VXSEEK(vx_, s_.pos, 0);
  return VWERR_OK;
}

void Enable::Seek() { VXSEEK(vx_, s_.pos, 0); }

int16_t EnStreamOpen(HFILE file, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDENWPROC* p = VwProc<RDENWPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  WpOpenInfo(info, kFormats[0].name);
  p->frame.stream.handle = static_cast<int16_t>(file);
  return Enable(p).Open();
}

int16_t EnStreamRead(HFILE file, HPROC proc) {
  RDENWPROC* p = VwProc<RDENWPROC>(proc);
  if (!p) return 0;
  p->frame.stream.handle = static_cast<int16_t>(file);
  Enable(p).Read();
  return 0;
}

int16_t EnStreamSeek(HFILE file, HPROC proc) {
  RDENWPROC* p = VwProc<RDENWPROC>(proc);
  if (!p) return -1;
  p->frame.stream.handle = static_cast<int16_t>(file);
  Enable(p).Seek();
  return 0;
}

}  // namespace

// Only ENSPOT is the spot; dynamicSize takes in ENWORK as well and stops short of the frame.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(ENSPOT),
    .dynamicSize = offsetof(RDENWPROC, frame),
    .procSize = sizeof(RDENWPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .streamOpen = EnStreamOpen,
    .streamSection = WpStreamSection,
    .streamRead = EnStreamRead,
    .streamSeek = EnStreamSeek,
};
