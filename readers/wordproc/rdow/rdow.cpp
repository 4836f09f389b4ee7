// rdow: OfficeWriter documents, one word-processing section.
//
// 512-byte blocks of DOS text with one-byte codes. Reading starts at block 1, the page header;
// the block ends (0xDE) of the first blocks bound it and the footer, the next one ends the
// document.
// Format lines (after 0xB3) give the line spacing, the tab stops (each 0x10 is a stop at its
// column) and the right margin (where the line's 0x11 stands).
#include <chunker.h>
#include <frame.h>
#include <wpcommon.h>

#include "rdow.h"

namespace {

const VWFORMATENTRY kFormats[] = {{1051, VWKIND_WP, "OfficeWriter"}};

constexpr int kColumnTwips = 144;

// Every attribute of the set: a chunk that begins inside superscript keeps it.
constexpr WPATTRBIT kAttrBits[] = {{0x02, SOATTR_BOLD},
                                   {0x04, SOATTR_UNDERLINE},
                                   {0x08, SOATTR_SUPERSCRIPT},
                                   {0x10, SOATTR_SUBSCRIPT}};
constexpr WPATTRLIST kAttrs = {kAttrBits, 4};

void ResetFormat(RDOWPROC* p) {
  p->stopCount = 0;
  p->rightColumn = 60;
}

// Reads the format line at the stream position into the stops, the spacing and the right
// margin; true when it is read after its code in the text (then its settings are sent).
void FormatLine(RDOWPROC* p, bool send) {
  VXBUFFER* vx = &p->frame.stream;
  VWPROCFRAME* f = &p->frame;
  RDOWSPOT& s = p->spot;
  p->stopCount = 0;
  int k = 0;
  for (;;) {
    int c = VxGetByte(vx);
    if (c < 0) break;
    ++k;
    if (k == 1) {
      switch (c) {
        case 'W': s.spacing = 360; break;
        case '2': s.spacing = 480; break;
        case '3': s.spacing = 720; break;
        case 'H': s.spacing = 120; break;
        case 'Q': s.spacing = 60; break;
        default: s.spacing = 240; break;
      }
    }
    if (c == 0x11) break;
    if (c == 0x10) {
      p->stops[p->stopCount++] = uint8_t(k - 1);
      if (p->stopCount == OW_STOPS) break;
    }
  }
  uint16_t right = uint16_t(k + 1);
  if (!send) {
    p->rightColumn = right;
    return;
  }
  VwSortn<SORTN_PUTPARASPACING>(f, uint16_t(3), int32_t(s.spacing), int32_t(0), int32_t(0));
  if (right != p->rightColumn)
    VwSortn<SORTN_PUTMARGINS>(f, int32_t(s.leftColumn * kColumnTwips), int32_t(right * kColumnTwips));
  p->rightColumn = right;
}

void SendStops(RDOWPROC* p) {
  VWPROCFRAME* f = &p->frame;
  VwSortn<SORTN_STARTTABSTOPS>(f);
  for (int i = 0; i < p->stopCount; ++i) {
    CHTABSTOP t{};
    t.type = CHTAB_LEFT;
    t.position = p->stops[i] * kColumnTwips;
    VwSortn<SORTN_PUTTABSTOP>(f, &t);
  }
  VwSortn<SORTN_ENDTABSTOPS>(f);
}

class OwReader {
 public:
  explicit OwReader(RDOWPROC* p) : p_(p), s_(p->spot), f_(&p->frame), vx_(&p->frame.stream) {}
  void Read();

 private:
  void Attr(uint8_t bit, uint16_t attr) {
    s_.attrs ^= bit;
    VwSortn<SORTN_PUTCHARATTR>(f_, attr, uint16_t(s_.attrs & bit ? 1 : 0));
  }
  void Indents(int32_t left) { VwSortn<SORTN_PUTPARAINDENTS>(f_, left, int32_t(0), int32_t(0)); }
  bool Break(int16_t code) { return VwSortn<SORTN_PUTBREAK>(f_, code, int32_t(0)) == 1; }
  // A tab (0x10) or an indent (0x1A): to the column after the next stop beyond the column; with
  // no stop there, one column on.
  void Tab(bool tab) {
    uint16_t& column = p_->column;
    while (stop_ < p_->stopCount && p_->stops[stop_] <= column) ++stop_;
    if (tab) VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_TAB), uint16_t(1));
    if (stop_ >= p_->stopCount) {
      ++column;
    } else {
      column = p_->stops[stop_] + 1;
      ++stop_;
    }
    if (!tab) indent_ = column;
  }
  // 0x11; true when the read ends.
  bool ParagraphEnd();
  // 0x7F and 0xC1; true when the read ends.
  bool LineEnd(bool page);
  // 0xDE; true when the read ends.
  bool BlockEnd();

  RDOWPROC* p_;
  RDOWSPOT& s_;
  VWPROCFRAME* f_;
  VXBUFFER* vx_;
  uint16_t indent_ = 0;  // column of an indented paragraph, 0 none
  uint16_t stop_ = 0;    // the next stop to consider
  bool centred_ = false;
};

bool OwReader::ParagraphEnd() {
  if (indent_) Indents(indent_ * kColumnTwips);
  if (Break(SOBREAK_PARA)) return true;
  p_->column = s_.leftColumn;
  if (indent_) {
    s_.leftColumn = 0;
    Indents(0);
    indent_ = 0;
  }
  if (centred_) VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_LEFT));
  centred_ = false;
  stop_ = 0;
  return false;
}

bool OwReader::LineEnd(bool page) {
  if (indent_) {
    Indents(indent_ * kColumnTwips);
    // A chunk that starts after this line begins at the indent.
    s_.leftColumn = indent_;
  }
  if (Break(SOBREAK_PARA)) return true;
  p_->column = s_.leftColumn;
  if (page) VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_HARDPAGE), uint16_t(2));
  if (indent_) {
    s_.leftColumn = 0;
    Indents(0);
    indent_ = 0;
  }
  centred_ = false;
  stop_ = 0;
  return false;
}

bool OwReader::BlockEnd() {
  int32_t m = VXTELL(vx_) / 512;
  if (m >= 3) {
    Break(SOBREAK_EOF);
    return true;
  }
  if (m >= 1) Break(SOBREAK_SUBDOCEND);
  if (m <= 1) {
    Break(SOBREAK_SUBDOCSTART);
    VwSortn<SORTN_SUBDOCINFO>(f_, uint16_t(m + 1), uint16_t(3));  // header, then footer, on all pages
  }
  VXSEEK(vx_, (m + 1) * 512, 0);
  return false;
}

void OwReader::Read() {
  p_->column = s_.leftColumn;
  WPPUTATTRS(f_, s_.attrs, kAttrs);
  VwSortn<SORTN_PUTMARGINS>(f_, int32_t(0), int32_t(p_->rightColumn * kColumnTwips));
  VwSortn<SORTN_PUTPARASPACING>(f_, uint16_t(3), int32_t(s_.spacing), int32_t(0), int32_t(0));
  Indents(0);
  VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_LEFT));
  SendStops(p_);
  VwSortn<SORTN_PUTCHARHEIGHT>(f_, uint16_t(s_.height));
  VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(int16_t(s_.font)));
  // Block 1, where reading starts, is the page header: its text is the header sub-document
  // (ended by the block's 0xDE), not body text.
  if (VXTELL(vx_) == 512) {
    Break(SOBREAK_SUBDOCSTART);
    VwSortn<SORTN_SUBDOCINFO>(f_, uint16_t(1), uint16_t(3));
  }
  for (;;) {
    int c = VxGetByte(vx_);
    if (c < 0) {
      Break(SOBREAK_EOF);
      return;
    }
    if (c >= 0x20 && c <= 0x7E) {
      ++p_->column;
      VwSortn<SORTN_PUTCHAR>(f_, uint16_t(c));
      continue;
    }
    switch (c) {
      case 0x00:
      case 0xFA: {
        int d;
        while ((d = VxGetByte(vx_)) == c) {
        }
        if (d >= 0) VxUngetByte(vx_);
        break;
      }
      case 0x01: {
        int d = VxGetByte(vx_);
        if (d < 0) break;
        ++p_->column;
        VwSortn<SORTN_PUTCHAR>(f_, uint16_t(d));
        break;
      }
      case 0x04:
        VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_CENTER));
        centred_ = true;
        break;
      case 0x10: Tab(true); break;
      case 0x1A: Tab(false); break;
      case 0x11:
        if (ParagraphEnd()) return;
        break;
      case 0x7F:
      case 0xC1:
        if (LineEnd(c == 0xC1)) return;
        break;
      case 0x13: Attr(0x02, SOATTR_BOLD); break;
      case 0x18: Attr(0x08, SOATTR_SUPERSCRIPT); break;
      case 0x19: Attr(0x10, SOATTR_SUBSCRIPT); break;
      case 0xFE: Attr(0x04, SOATTR_UNDERLINE); break;
      case 0x1E:
        VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_TAB), uint16_t(1));
        ++p_->column;
        ++stop_;
        break;
      case 0xF0:
        ++p_->column;
        VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_HARDSPACE), uint16_t(1));
        break;
      case 0x9F: {
        int b = VxGetByte(vx_);
        if (b < 0) break;
        s_.font = uint16_t(b - 0x31);  // '1' is font 0
        VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(int16_t(s_.font)));
        break;
      }
      case 0xB3:
        s_.formatPos = VXTELL(vx_);
        FormatLine(p_, true);
        SendStops(p_);
        break;
      case 0xDE:
        if (BlockEnd()) return;
        break;
      default: break;
    }
  }
}

int16_t OwStreamOpen(HFILE, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDOWPROC* p = VwProc<RDOWPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  WpOpenInfo(info, kFormats[0].name);
  p->spot = RDOWSPOT{};
  p->spot.pos = 512;
  p->spot.spacing = 240;
  p->spot.font = 1;
  p->spot.height = 24;
  p->column = 0;
  ResetFormat(p);
  VXSEEK(&p->frame.stream, 512, 0);
  return VWERR_OK;
}

int16_t OwStreamRead(HFILE, HPROC proc) {
  RDOWPROC* p = VwProc<RDOWPROC>(proc);
  if (p) OwReader(p).Read();
  return 0;
}

// The stops and the right margin come again from the format line the spot names.
int16_t OwStreamSeek(HFILE file, HPROC proc) {
  RDOWPROC* p = VwProc<RDOWPROC>(proc);
  if (!p) return -1;
  VwDefaultStreamSeek(file, proc);
  ResetFormat(p);
  // No format line yet: the open's settings stand (offset 0 holds none).
  if (p->spot.formatPos > 0 && VXSEEK(&p->frame.stream, p->spot.formatPos, 0) == 0) FormatLine(p, false);
  return VXSEEK(&p->frame.stream, p->spot.pos, 0);
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(RDOWSPOT),
    .dynamicSize = offsetof(RDOWPROC, frame),
    .procSize = sizeof(RDOWPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .date = "Aug  2 1993",
    .time = "13:51:54",
    .streamOpen = OwStreamOpen,
    .streamSection = WpStreamSection,
    .streamRead = OwStreamRead,
    .streamSeek = OwStreamSeek,
};
