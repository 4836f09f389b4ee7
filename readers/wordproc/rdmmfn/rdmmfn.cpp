// rdmmfn: MultiMate Note documents, one word-processing section.
//
// A directory of 14-byte entries locates the document's first format line and its pages; a
// page is a run of two-byte cells, a character or code and its mode byte. Every page starts
// with plain text and the document's first format line.
#include <algorithm>
#include <cstring>
#include <iterator>

#include <chunker.h>
#include <frame.h>

#include "mmcommon.h"
#include "wpcommon.h"

namespace {

// Turns a Note document into the chunker's calls for text, formats and breaks. Open chooses the
// layout by version, puts the pages in number order and loads the first format line. Read then
// sends paragraphs until the chunker stops it or the pages run out, moving from page to page by
// itself. What a restart needs lives in the spot, while page tables and loaded tab stops live in
// the work record. Tell stores the stream position in the spot; Seek takes a restored spot,
// reloads its tab stops if others are loaded, and must run before Read resumes there.
#define RDMMFN_STATICSIZE 64
// Directory entries with a higher page number are passed over, since the page arrays have this
// size.
#define MN_MAXPAGES 250
#define MN_COLUMN 144  // twips
// This is a bit of the spot's flags, whereas the next two are bits of a cell's mode byte.
// MN_NOUNDERLINE works in reverse: text is underlined while the bit is clear.
#define MN_HIDDEN 0x01
#define MN_NOUNDERLINE 0x02
#define MN_LINES 0x20

const VWFORMATENTRY kFormats[] = {{1041, VWKIND_WP, "MultiMate Note"}};

// Bits of MNSPOT::attrs. They are the reader's own numbering; kAttrs maps them to the chunker's
// attributes.
constexpr uint16_t kBold = 0x01, kDUnder = 0x02, kShadow = 0x04, kSuper = 0x08, kSub = 0x10, kStrike = 0x20,
                   kUnder = 0x40;
// The attributes in the order a chunk switches them on and a page switches them off.
constexpr struct {
  uint16_t bit, attr;
} kAttrs[] = {{kUnder, SOATTR_UNDERLINE},     {kBold, SOATTR_BOLD},         {kDUnder, SOATTR_DUNDERLINE},
              {kShadow, SOATTR_SHADOW},      {kSuper, SOATTR_SUPERSCRIPT}, {kSub, SOATTR_SUBSCRIPT},
              {kStrike, SOATTR_STRIKEOUT}};

#pragma pack(push, 1)
// The state saved for a chunk. Anything that Read carries from one paragraph to the next must be
// in here, or a chunk rebuilt by itself would differ from its first build.
struct MNSPOT {
  int32_t pos;
  uint8_t flags;
  uint8_t right;  // right margin column
  uint16_t attrs;
  uint16_t height;  // half points
  // The last mode byte seen; a page starts with 3, which means plain text without underline.
  uint8_t mode;
  uint8_t spare;
  uint16_t page;  // index in page-number order
  // Bytes taken from the page and its full size. A page has no end mark, so these counts alone
  // tell where it stops.
  uint16_t read, length;
  uint16_t font, spacing;
  int32_t formatPos;  // just after the 0xB3 of the page's format line in force; -1 the first one
};
#pragma pack(pop)
static_assert(sizeof(MNSPOT) == 26);

struct MNWORK {
  // Names the format line whose stops are in tabs, in the terms of MNSPOT::formatPos. Seek
  // compares the two, so whoever changes tabs must set both.
  int32_t loadedFormat;
  MMTABS tabs;
  // The first format line's stops and right margin, kept from Open because every later page goes
  // back to them.
  MMTABS firstTabs;
  uint8_t firstRight;
  uint16_t pageCount;
  uint32_t pagePos[MN_MAXPAGES];
  uint16_t pageLen[MN_MAXPAGES];
};

// The frame comes last: its offset is given to the chunker as the dynamic size, which covers the
// spot and the work record.
struct RDMMFNPROC {
  MNSPOT spot;
  MNWORK work;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDMMFNPROC>());

class Note {
 public:
  // A Note exists for one call. Its references reach the lasting records, but the pending flags
  // below start afresh each time.
  explicit Note(RDMMFNPROC* p) : s_(p->spot), w_(p->work), f_(&p->frame), vx_(&p->frame.stream) {}

  int16_t Open();
  void Read();
  void Seek();

 private:
  bool PageLasts() const { return s_.read < s_.length; }
  // One byte of the page, counted; -1 at the end of the input.
  int Byte() {
    ++s_.read;
    return VxGetByte(vx_);
  }
  // Valid only after a Byte that returned a real byte; callers test for that, because -1 took
  // nothing from the stream.
  void Unget() {
    VxUngetByte(vx_);
    --s_.read;
  }
  void ReadFormat();
  void PutFormat();
  void PutTabs();
  // Sends the attribute without touching attrs, so it can also repeat the current state at the
  // start of a chunk. Toggle changes both.
  void Attr(uint16_t bit, bool on) {
    for (const auto& a : kAttrs) {
      if (a.bit == bit) VwSortn<SORTN_PUTCHARATTR>(f_, a.attr, uint16_t(on ? 1 : 0));
    }
  }
  void Toggle(uint16_t bit) {
    s_.attrs ^= bit;
    Attr(bit, s_.attrs & bit);
  }
  void Special(uint16_t kind) {
    VwSortn<SORTN_PUTSPECIALCHARX>(f_, kind, uint16_t((s_.flags & MN_HIDDEN) ? 7 : 1));
  }
  void Char(int c) {
    if (s_.flags & MN_HIDDEN) {
      VwSortn<SORTN_PUTCHARX>(f_, uint16_t(c), uint16_t(7));
    } else {
      VwSortn<SORTN_PUTCHAR>(f_, uint16_t(c));
    }
  }
  // Moves to the next page; false when none follows.
  bool NextPage();
  bool SeekTo(int32_t pos) { return VXSEEK(vx_, pos, 0) == 0; }

  MNSPOT& s_;
  MNWORK& w_;
  VWPROCFRAME* f_;
  VXBUFFER* vx_;
  bool formatPending_ = true;
  // Set by a decimal tab, so that the next paragraph sends the stops again without the decimal
  // mark.
  bool tabsPending_ = false;
  // Set by an indent code, so that the next paragraph puts the indents back to zero.
  bool indentUsed_ = false;
};

// Expects the stream just after the 0xB3 and leaves it after the closing 0xAE cell. It changes the
// spacing, the right margin and the count of bytes read as well as the stops.
void Note::ReadFormat() {
  Byte();  // the 0xB3's mode byte
  int code = Byte();
  s_.spacing = MmSpacingOf(code, s_.spacing);
  Byte();
  // The first ruler cell is column 2. For the ruler "--\xAF--" the stop is at column 4 (576 twips)
  // and the closing 0xAE at 7, which makes the right margin 1008 twips.
  int column = 2, tabs = 0;
  if (code != 0xAE) {
    // A ruler ends at its 0xAE cell; a damaged one at the end of the input or after a screen
    // line's worth of cells.
    constexpr int kMaxRuler = 1024;
    for (; column < kMaxRuler; ++column) {
      int c = Byte();
      if (c < 0) break;
      Byte();
      if (c == 0xAE) break;
      if (c == 0xAF && tabs < MM_MAXTABS) w_.tabs.stops[tabs++] = uint8_t(std::min(column, 255));
    }
  }
  // A zero ends the list; the loops that walk the stops rely on it.
  w_.tabs.stops[tabs] = 0;
  std::memset(w_.tabs.decimal, 0, sizeof w_.tabs.decimal);
  s_.right = uint8_t(std::min(column, 255));
}

void Note::PutTabs() {
  VwSortn<SORTN_STARTTABSTOPS>(f_);
  for (int i = 0; i < MM_MAXTABS && w_.tabs.stops[i]; ++i) {
    CHTABSTOP t{};
    t.type = w_.tabs.decimal[i] ? CHTAB_DECIMAL : CHTAB_LEFT;
    t.alignChar = '.';
    t.position = int32_t(w_.tabs.stops[i]) * MN_COLUMN;
    VwSortn<SORTN_PUTTABSTOP>(f_, static_cast<const CHTABSTOP*>(&t));
    // A mark is good for one sending: the same stop goes out as a left tab the next time.
    w_.tabs.decimal[i] = 0;
  }
  VwSortn<SORTN_ENDTABSTOPS>(f_);
}

void Note::PutFormat() {
  VwSortn<SORTN_PUTMARGINS>(f_, int32_t(0), int32_t(s_.right) * MN_COLUMN);
  VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(0), int32_t(0), int32_t(0));
  VwSortn<SORTN_PUTPARASPACING>(f_, uint16_t(2), int32_t(s_.spacing), int32_t(0), int32_t(0));
  std::memset(w_.tabs.decimal, 0, sizeof w_.tabs.decimal);
  PutTabs();
}

// When no page follows, nothing is changed. Otherwise attributes, height, mode, margin and stops
// return to their page defaults, while font and spacing carry over.
bool Note::NextPage() {
  uint32_t next = s_.page + 1u;
  if (next >= w_.pageCount) return false;
  s_.flags &= uint8_t(~MN_HIDDEN);
  // The attributes are switched off here while attrs still tells which ones are on.
  for (const auto& a : kAttrs) {
    if (s_.attrs & a.bit) Attr(a.bit, false);
  }
  if (s_.height != 24) {
    s_.height = 24;
    VwSortn<SORTN_PUTCHARHEIGHT>(f_, uint16_t(s_.height));
  }
  s_.attrs = 0;
  s_.mode = 3;
  w_.tabs = w_.firstTabs;
  s_.right = w_.firstRight;
  // The stops now loaded are the first format's, so both markers say so and Seek need not reload
  // them.
  s_.formatPos = w_.loadedFormat = -1;
  formatPending_ = true;
  s_.page = uint16_t(next);
  s_.read = 0;
  s_.length = w_.pageLen[next];
  // A page that follows the last one directly in the file is read on without a seek.
  if (VXTELL(vx_) != int32_t(w_.pagePos[next])) SeekTo(int32_t(w_.pagePos[next]));
  return true;
}

// Opens with the full character state and format, since a chunk has to stand by itself, then
// handles one paragraph per turn of the loop.
void Note::Read() {
  formatPending_ = true;
  for (const auto& a : kAttrs) {
    if (s_.attrs & a.bit) Attr(a.bit, true);
  }
  VwSortn<SORTN_PUTCHARHEIGHT>(f_, uint16_t(s_.height));
  VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(s_.font));
  for (;;) {
    if (formatPending_) {
      // PutFormat sends indents and stops too, which settles the other two flags.
      formatPending_ = tabsPending_ = indentUsed_ = false;
      PutFormat();
    } else {
      if (indentUsed_) VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(0), int32_t(0), int32_t(0));
      if (tabsPending_) PutTabs();
      indentUsed_ = tabsPending_ = false;
    }
    VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_LEFT));
    int indent = 0, column = 0, decimalStop = -1;
    bool empty = true, done = false;
    int16_t brk = SOBREAK_PARA;
    while (!done) {
      // A page end closes the paragraph even without a 0xAE, so no paragraph runs over two pages.
      if (!PageLasts()) {
        done = true;
        if (!NextPage()) brk = SOBREAK_EOF;
        break;
      }
      int c = Byte();
      if (c < 0) {
        // The input ends inside the page: so does the page.
        s_.read = s_.length;
        continue;
      }
      // The mode byte of a 0xB3 is left for ReadFormat, which expects to read it.
      if (c != 0xB3) {
        int m = Byte();
        if (m >= 0 && m != s_.mode) {
          s_.mode = uint8_t(m);
          bool under = !(m & MN_NOUNDERLINE);
          if (under != bool(s_.attrs & kUnder)) Toggle(kUnder);
        }
      }
      // Under line drawing, codes lose their meaning and are drawn: 0xB2 becomes character 178
      // instead of switching bold.
      if (s_.mode & MN_LINES) {
        Char(MMMAPCHAR(uint8_t(c)));
        ++column, empty = false;
        continue;
      }
      // Text after a decimal tab lies left of its stop, so the column is corrected once the point
      // or another tab arrives. With the stop at 7, the point is counted at column 7 and the next
      // character at 8.
      if (decimalStop >= 0 && (c == 0xAF || c == 0x1A || c == 0xFE || c == '.')) {
        column = decimalStop + (c == '.' ? 0 : 1);
        decimalStop = -1;
      }
      switch (c) {
        case 0x00: case 0x04: case 0x11: case 0x1B: case 0x9F: case 0xC1: case 0xD7: case 0xEB: case 0xEF:
        case 0xFF:
          break;
        // These take up a column but send nothing, and the paragraph still counts as empty for an
        // indent code.
        case 0x0D: case 0x0F: case 0x7F: case 0xC3: ++column; break;
        case 0x13:
          s_.flags ^= MN_HIDDEN;
          // A 0xAE directly after the code belongs to it and must not end the paragraph, so its
          // whole cell is swallowed. Any other byte goes back to be read as a cell.
          if (PageLasts()) {
            int d = Byte();
            if (d == 0xAE) {
              Byte();
            } else if (d >= 0) {
              Unget();
            }
          }
          column = 0;
          break;
        case 0x17: Toggle(kDUnder); break;
        case 0x18:
          // Under subscript the code only ends that, and under superscript it does nothing; it
          // starts superscript when neither is on. 0x19 mirrors this.
          if (s_.attrs & kSub) Toggle(kSub);
          else if (!(s_.attrs & kSuper)) Toggle(kSuper);
          break;
        case 0x19:
          if (s_.attrs & kSuper) Toggle(kSuper);
          else if (!(s_.attrs & kSub)) Toggle(kSub);
          break;
        case 0x1A: {
          int stop = MMFINDTAB(&w_.tabs, column, s_.right, false);
          // At the start of a paragraph the whole paragraph is indented: a stop at 7 gives 7 * 144
          // = 1008 twips for the first line and the rest. After text it acts as a tab, and only
          // the following lines move to the stop.
          if (empty) {
            indent = stop >= 0 ? stop : column + 1;
            VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(indent) * MN_COLUMN, int32_t(0), int32_t(indent) * MN_COLUMN);
            column = indent + 1;
          } else {
            Special(SOSPECIAL_TAB);
            if (stop >= 0) {
              VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(stop) * MN_COLUMN, int32_t(0), int32_t(indent) * MN_COLUMN);
              column = stop;
            }
            ++column;
          }
          indentUsed_ = true;
          break;
        }
        case 0x1D:
          VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_CENTER));
          // Stops are at most 255, so no stop lies to the right of this column.
          column = 2000;
          break;
        case 0x9E: {
          if (!PageLasts()) break;
          int d = Byte();
          bool letter = (d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z');
          bool digit = d >= '1' && d <= '9';
          // Without a letter or a digit from 1 to 9 the code is dropped and the byte is put back
          // as the start of the next cell.
          if (!letter && !digit) {
            if (d >= 0) Unget();
            break;
          }
          Byte();
          s_.font = MmFontOf(d);
          if (digit) {
            static const uint16_t kHeights[] = {48, 40, 28, 24, 20, 18, 16, 14, 13};
            // The digit test above keeps the index within 0 to 8; '3' gives 28 half points, or 14
            // points.
            s_.height = kHeights[d - '1'];
            VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(s_.font));
            VwSortn<SORTN_PUTCHARHEIGHT>(f_, uint16_t(s_.height));
          }
          break;
        }
        case 0xAE: done = true; break;
        case 0xAF: {
          Special(SOSPECIAL_TAB);
          int stop = MMFINDTAB(&w_.tabs, column, s_.right, false);
          column = stop >= 0 ? stop + 1 : column + 1;
          empty = false;
          break;
        }
        case 0xB2: Toggle(kBold); break;
        case 0xB3:
          // The position is taken before ReadFormat moves on, because Seek reads the format line
          // again from here.
          s_.formatPos = w_.loadedFormat = MmStreamTell(vx_, vx_->handle);
          ReadFormat();
          formatPending_ = true;
          done = true;
          break;
        case 0xC5: Toggle(kStrike); break;
        case 0xC7: Toggle(kShadow); break;
        case 0xE6: {
          int v = 0;
          // Takes up to three digits and returns the first byte that is not one. "065" sends 65;
          // "7x" sends nothing for the 7 and leaves x as text.
          for (int n = 0; n < 3 && PageLasts(); ++n) {
            int d = Byte();
            if (d < '0' || d > '9') {
              if (d >= 0) Unget();
              break;
            }
            Byte();
            v = v * 10 + d - '0';
          }
          if (v >= 32 && v <= 254) Char(v);
          ++column, empty = false;
          break;
        }
        case 0xED: Special(SOSPECIAL_HARDSPACE); ++column, empty = false; break;
        case 0xF7: Special(SOSPECIAL_OPTHYPHEN); ++column, empty = false; break;
        case 0xFE: {
          Special(SOSPECIAL_TAB);
          int stop = MMFINDTAB(&w_.tabs, column, s_.right, true);
          // The last argument of the search has the stop marked as decimal, which the end of the
          // paragraph looks for.
          if (stop >= 0) decimalStop = stop, tabsPending_ = true;
          column = stop >= 0 ? stop + 1 : column + 1;
          empty = false;
          break;
        }
        default:
          Char(c);
          ++column, empty = false;
          break;
      }
    }
    // Superscript and subscript end with the paragraph, ahead of its break; bold and the others
    // run on into the next one.
    if (s_.attrs & kSuper) Toggle(kSuper);
    if (s_.attrs & kSub) Toggle(kSub);
    bool marks = false;
    // Marked stops go out before the break, so that they belong to the paragraph that used them.
    for (int i = 0; i < MM_MAXTABS && w_.tabs.stops[i]; ++i) marks |= w_.tabs.decimal[i] != 0;
    if (marks) PutTabs();
    if (VwSortn<SORTN_PUTBREAK>(f_, brk, int32_t(0)) == 1 || brk == SOBREAK_EOF) return;
  }
}

int16_t Note::Open() {
  std::memset(&s_, 0, sizeof s_);
  std::memset(&w_, 0, sizeof w_);
  s_.mode = 3;
  s_.height = 24;
  s_.spacing = 240;
  s_.formatPos = w_.loadedFormat = -1;
  int32_t size = VXSEEK(vx_, 0, 2) == 0 ? VXTELL(vx_) : 0;
  SeekTo(0);
  uint16_t version = MMGETWORD(vx_);
  uint32_t base;
  if (version == 256) {
    base = 3588;
  } else if (version == 130) {
    base = 1824;
  } else {
    return VWERR_NOTMINE;
  }
  // The count in the file is limited to the 14-byte entries that fit after the 4-byte head: a file
  // of 4000 bytes allows 285.
  uint32_t entries = std::min<uint32_t>(MMGETWORD(vx_), uint32_t(std::max(size - 4, 0)) / 14);
  int64_t formatAt = -1;
  // Indexed by page number from 1, with -1 for a number not found. When a number occurs twice, the
  // later entry wins.
  int32_t byNumber[MN_MAXPAGES + 1];
  std::fill(std::begin(byNumber), std::end(byNumber), -1);
  uint32_t pos[MN_MAXPAGES + 1] = {};
  uint16_t len[MN_MAXPAGES + 1] = {};
  for (uint32_t i = 0; i < entries; ++i) {
    uint16_t type = MMGETWORD(vx_), number = MMGETWORD(vx_);
    for (int k = 0; k < 4; ++k) VxGetByte(vx_);
    // Offsets are unsigned: 0x8000 and more lie past 32 KB, not before the base.
    uint32_t offset = MMGETWORD(vx_);
    uint32_t block = uint32_t(std::max(VxGetByte(vx_), 0));
    VxGetByte(vx_);
    uint16_t length = MMGETWORD(vx_);
    // With version 256, offset 0x8000 and block 1 give 32768 + 256 + 3588 = 36612.
    uint32_t at = offset + 256 * block + base;
    if (type == 99 && number == 456) formatAt = at;
    if (type == 1 && number >= 1 && number <= MN_MAXPAGES) byNumber[number] = int32_t(i), pos[number] = at, len[number] = length;
  }
  if (formatAt < 0) return VWERR_NOTMINE;
  // Gaps in the numbering close up: pages numbered 1 and 3 become indexes 0 and 1.
  for (uint32_t n = 1; n <= std::min<uint32_t>(entries, MN_MAXPAGES); ++n) {
    if (byNumber[n] < 0) continue;
    w_.pagePos[w_.pageCount] = pos[n];
    w_.pageLen[w_.pageCount] = len[n];
    ++w_.pageCount;
  }
  if (!SeekTo(int32_t(formatAt)) || VxGetByte(vx_) != 0xB3) return VWERR_NOTMINE;
  ReadFormat();
  w_.firstTabs = w_.tabs;
  w_.firstRight = s_.right;
  // ReadFormat counted the format line's bytes, which are not part of the first page.
  s_.read = 0;
  // A document without pages still opens; its length of 0 makes Read end at once.
  s_.length = w_.pageCount ? w_.pageLen[0] : 0;
  s_.pos = w_.pageCount ? int32_t(w_.pagePos[0]) : 0;
  SeekTo(s_.pos);
  return VWERR_OK;
}

void Note::Seek() {
  if (s_.formatPos != w_.loadedFormat) {
    if (s_.formatPos < 0) {
      w_.tabs = w_.firstTabs;
    } else {
      SeekTo(s_.formatPos);
      // ReadFormat overwrites these three, but the restored spot holds their right values for this
      // place. Only the stops are wanted from the format line.
      uint16_t read = s_.read, spacing = s_.spacing;
      uint8_t right = s_.right;
      ReadFormat();
      s_.read = read, s_.spacing = spacing, s_.right = right;
    }
    w_.loadedFormat = s_.formatPos;
  }
  SeekTo(s_.pos);
}

int16_t NoteStreamOpen(HFILE file, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDMMFNPROC* p = VwProc<RDMMFNPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  WpOpenInfo(info, kFormats[0].name);
  p->frame.stream.handle = static_cast<int16_t>(file);
  return Note(p).Open();
}

int16_t NoteStreamRead(HFILE file, HPROC proc) {
  RDMMFNPROC* p = VwProc<RDMMFNPROC>(proc);
  if (!p) return 0;
  p->frame.stream.handle = static_cast<int16_t>(file);
  Note(p).Read();
  return 0;
}

int16_t NoteStreamTell(HFILE file, HPROC proc) {
  RDMMFNPROC* p = VwProc<RDMMFNPROC>(proc);
  // The position goes into the spot beside the state Read left there, which makes the spot
  // complete for a later Seek.
  if (p) p->spot.pos = MmStreamTell(&p->frame.stream, file);
  return 0;
}

int16_t NoteStreamSeek(HFILE file, HPROC proc) {
  RDMMFNPROC* p = VwProc<RDMMFNPROC>(proc);
  if (!p) return -1;
  p->frame.stream.handle = static_cast<int16_t>(file);
  Note(p).Seek();
  return 0;
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(MNSPOT),
    .dynamicSize = offsetof(RDMMFNPROC, frame),
    .procSize = sizeof(RDMMFNPROC),
    .staticSize = RDMMFN_STATICSIZE,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .streamOpen = NoteStreamOpen,
    .streamSection = WpStreamSection,
    .streamRead = NoteStreamRead,
    .streamTell = NoteStreamTell,
    .streamSeek = NoteStreamSeek,
};
