// rdqa: Q&A Write documents, one word-processing section.
//
// A settings record holds the margins and the line table's extent; each 11-byte table entry
// gives a line's indents, length, text offset and the attributes at its start. Lines are read in
// table order, each from its own text offset; codes after 0xFF inside the text end paragraphs
// and set indents, alignment, spacing, fonts and attributes.
#include <algorithm>
#include <cstring>

#include <chunker.h>
#include <frame.h>

#include "rdqa.h"
#include "wpcommon.h"

namespace {

const VWFORMATENTRY kFormats[] = {{1040, VWKIND_WP, "Q&A Write"}};

constexpr int kColumnTwips = 144;

// Attribute bits of the spot, the codes that switch them (on = code, off = code + 0x10) and the
// bits of a line entry's flags, in the order a line start switches them on.
const struct {
  uint8_t bit;
  uint8_t code;
  // The spot's bits and the entry's flags differ for two attributes: italic is 0x04 in the spot
  // and 0x20 in the entry, strikeout 0x20 and 0x40. Flags therefore go through this table and are
  // not copied into attrs.
  uint8_t flag;
  uint16_t attr;
} kAttrs[] = {{0x01, 0x80, 0x01, SOATTR_BOLD},        {0x02, 0x81, 0x02, SOATTR_UNDERLINE},
              {0x08, 0x83, 0x08, SOATTR_SUPERSCRIPT}, {0x10, 0x84, 0x10, SOATTR_SUBSCRIPT},
              {0x04, 0x85, 0x20, SOATTR_ITALIC},      {0x20, 0x86, 0x40, SOATTR_STRIKEOUT}};

int32_t Long(VXBUFFER* vx) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(VxGetByte(vx) & 0xFF) << (8 * i);
  return int32_t(v);
}
// Low byte first, and signed: FE FF gives -2. The two reads are separate statements because the
// order of two calls inside one expression is not fixed.
int16_t Word(VXBUFFER* vx) {
  int lo = VxGetByte(vx) & 0xFF;
  int hi = VxGetByte(vx) & 0xFF;
  return int16_t(lo | hi << 8);
}

// Loads the window holding line k; false when the table cannot be read there.
bool LoadWindow(RDQAPROC* p, int32_t k) {
  if (k >= p->windowFirst && k < p->windowFirst + p->windowCount) return true;
  VXBUFFER* vx = &p->frame.stream;
  // Windows start at multiples of QA_WINDOW, so reading the lines in order loads a window once for
  // all its lines.
  int32_t first = k / QA_WINDOW * QA_WINDOW;
  int32_t n = std::min<int32_t>(QA_WINDOW, p->lineCount - first);
  // Cleared before the reads overwrite the entries: a read that fails halfway then leaves an empty
  // window, not a mix of old and new lines that the test at the top would accept.
  p->windowCount = 0;
  if (n <= 0 || VXSEEK(vx, QA_TABLE + QA_ENTRY * first, 0) != 0) return false;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t e[QA_ENTRY];
    for (uint8_t& b : e) {
      int c = VxGetByte(vx);
      if (c < 0) return false;
      b = uint8_t(c);
    }
    QAENTRY& q = p->window[i];
    // Signed bytes: 0xFE is -2, which puts the line's edge two columns outside the margin.
    q.left = int8_t(e[2]);
    q.right = int8_t(e[3]);
    q.length = uint16_t(e[4] | e[5] << 8);
    q.text = int32_t(uint32_t(e[6] | e[7] << 8 | e[8] << 16 | uint32_t(e[9]) << 24) + QA_TABLE);
    q.flags = e[10];
  }
  p->windowFirst = first;
  p->windowCount = n;
  return true;
}

// Makes line k current. With send, its attributes replace the set (switched on, the old ones
// not switched off); without, only where its text lies is taken (the spot keeps the rest).
bool LoadLine(RDQAPROC* p, int32_t k, bool send) {
  if (k < 0) k = 0;
  if (k >= p->lineCount || !LoadWindow(p, k)) return false;
  const QAENTRY& e = p->window[k - p->windowFirst];
  p->lineText = e.text;
  p->lineLength = e.length;
  if (!send) return true;
  RDQASPOT& s = p->spot;
  s.line = k;
  // With margins at 10 and 70, an entry with left 5 and right 2 gives columns 15 and 68, as right
  // is measured inwards from the margin.
  s.lineLeft = int16_t(std::clamp(p->leftMargin + e.left, -32768, 32767));
  s.lineRight = int16_t(std::clamp(p->rightMargin - e.right, -32768, 32767));
  s.attrs = 0;
  for (const auto& a : kAttrs) {
    if (e.flags & a.flag) {
      s.attrs |= a.bit;
      VwSortn<SORTN_PUTCHARATTR>(&p->frame, a.attr, uint16_t(1));
    }
  }
  return true;
}

// One object serves one read. What has to outlive it, such as attributes, font, spacing and the
// indents last sent, is kept in the spot; the working values here are set up again for the next
// read.
class QaReader {
 public:
  explicit QaReader(RDQAPROC* p) : p_(p), s_(p->spot), f_(&p->frame), vx_(&p->frame.stream) {}
  void Read();

 private:
  // Counts down even when the read fails, and the operands of a code can take left_ below zero, so
  // the loops test for left_ > 0.
  int Get() {
    --left_;
    return VxGetByte(vx_);
  }
  // Drops at most n - 1 spaces: with n = 5 and two spaces before an x, both go and the x is put
  // back uncounted. Left in, they would be sent as text on top of the indent or alignment.
  void SkipSpaces(int n) {
    for (int i = 0; i < n - 1 && left_ > 0; ++i) {
      int c = VxGetByte(vx_);
      if (c != ' ') {
        if (c >= 0) VxUngetByte(vx_);
        return;
      }
      --left_;
    }
  }
  // right is a column but goes out as a distance: with the right margin at 70, column 68 gives 2 *
  // 144 = 288 twips. Values equal to those last sent cause no call.
  void Indents(int first, int left, int right) {
    int fromRight = p_->rightMargin - right;
    if (first == s_.sentFirst && left == s_.sentLeft && fromRight == s_.sentRight) return;
    VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(left * kColumnTwips), int32_t(fromRight * kColumnTwips),
                                  int32_t(first * kColumnTwips));
    s_.sentFirst = int16_t(std::clamp(first, -32768, 32767));
    s_.sentLeft = int16_t(std::clamp(left, -32768, 32767));
    s_.sentRight = int16_t(std::clamp(fromRight, -32768, 32767));
  }
  void End() { VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_EOF), int32_t(0)); }
  // One code; true when the read ends here.
  bool Code(int code);

  RDQAPROC* p_;
  RDQASPOT& s_;
  VWPROCFRAME* f_;
  VXBUFFER* vx_;
  int32_t left_ = 0;  // bytes left in the line
  int first_ = 0, leftIndent_ = 0, rightIndent_ = 0;
  bool alignReturns_ = false;
};

bool QaReader::Code(int code) {
  switch (code) {
    case 0x01: {
      // The indents must go out before the break, as they belong to the paragraph it ends.
      Indents(first_, leftIndent_, rightIndent_);
      first_ = leftIndent_ = s_.lineLeft;
      rightIndent_ = s_.lineRight;
      // On 1 the read stops here without an EOF break. alignReturns_ may be lost then, because the
      // next Read starts with left alignment anyway.
      if (VwSortn<SORTN_PUTBREAK>(f_, int16_t(SOBREAK_PARA), int32_t(0)) == 1) return true;
      if (alignReturns_) {
        alignReturns_ = false;
        VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_LEFT));
      }
      return false;
    }
    case 0x04: VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_OPTHYPHEN), uint16_t(1)); return false;
    case 0x21: {
      // With the left margin at 10, bytes 5 and 8 give a left indent of 15 and a first line at 18,
      // and up to 17 spaces are dropped.
      int a = Get() & 0xFF, b = Get() & 0xFF;
      leftIndent_ = p_->leftMargin + a;
      first_ = p_->leftMargin + b;
      SkipSpaces(first_);
      return false;
    }
    case 0x23: {
      int a = Get() & 0xFF;
      Get();
      rightIndent_ = p_->rightMargin - a;
      SkipSpaces(first_);
      return false;
    }
    case 0x25: {
      int v = Get();
      Get();
      // '2' gives 480, double spacing; anything but '1' to '9', a failed read included, counts as
      // single.
      s_.spacing = uint16_t(v >= '1' && v <= '9' ? 240 * (v - '0') : 240);
      VwSortn<SORTN_PUTPARASPACING>(f_, uint16_t(3), int32_t(s_.spacing), int32_t(0), int32_t(0));
      return false;
    }
    case 0x40: VwSortn<SORTN_PUTSPECIALCHARX>(f_, uint16_t(SOSPECIAL_HARDPAGE), uint16_t(1)); return false;
    case 0x41:
    case 0x42:
      VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(code == 0x41 ? SOALIGN_CENTER : SOALIGN_RIGHT));
      alignReturns_ = true;
      SkipSpaces(250);
      return false;
    default: break;
  }
  if (code >= 0x88 && code <= 0x8F) {
    // Codes 0x88 to 0x8F become fonts 1 to 8.
    s_.font = uint16_t(code - 0x87);
    VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(s_.font));
    return false;
  }
  for (const auto& a : kAttrs) {
    if (code == a.code || code == a.code + 0x10) {
      bool on = code == a.code;
      VwSortn<SORTN_PUTCHARATTR>(f_, a.attr, uint16_t(on ? 1 : 0));
      s_.attrs = on ? uint8_t(s_.attrs | a.bit) : uint8_t(s_.attrs & ~a.bit);
      return false;
    }
  }
  // The remaining codes below 0x20 have two operand bytes, which would be sent as text if they
  // were not consumed.
  if (code < 0x20) {
    Get();
    Get();
  }
  return false;
}

void QaReader::Read() {
  // A read can start inside a line: with its text at 1000, length 80 and pos 1030, 50 bytes are
  // left. A pos past the line's end gives 0.
  left_ = std::max<int32_t>(0, p_->lineLength - (s_.pos - p_->lineText));
  // The state goes out again at the start of each read, so a chunk can be built from its spot
  // alone.
  WPPUTATTRS(f_, s_.attrs, kWpAttrsQa);
  VwSortn<SORTN_PUTMARGINS>(f_, int32_t(p_->leftMargin * kColumnTwips), int32_t(p_->rightMargin * kColumnTwips));
  VwSortn<SORTN_PUTPARAINDENTS>(f_, int32_t(s_.sentLeft * kColumnTwips), int32_t(s_.sentRight * kColumnTwips),
                                int32_t(s_.sentFirst * kColumnTwips));
  VwSortn<SORTN_PUTPARASPACING>(f_, uint16_t(3), int32_t(s_.spacing), int32_t(0), int32_t(0));
  VwSortn<SORTN_PUTCHARFONTBYID>(f_, int32_t(s_.font));
  VwSortn<SORTN_PUTPARAALIGN>(f_, uint16_t(SOALIGN_LEFT));
  first_ = leftIndent_ = s_.lineLeft;
  rightIndent_ = s_.lineRight;
  for (;;) {
    if (s_.line >= p_->lineCount) return End();
    while (left_ > 0) {
      int c = Get();
      if (c < 0) return End();
      if (c != 0xFF) {
        VwSortn<SORTN_PUTCHAR>(f_, uint16_t(c));
        continue;
      }
      int code = Get();
      if (code < 0) return End();
      if (Code(code)) return;
    }
    // Each line is read from its own text offset.
    if (s_.line + 1 >= p_->lineCount || !LoadLine(p_, s_.line + 1, true) || VXSEEK(vx_, p_->lineText, 0) != 0) {
      // Marks the document as finished, so a further Read sends the opening state and the end
      // break but no text.
      s_.line = p_->lineCount;
      return End();
    }
    left_ = p_->lineLength;
  }
}

int16_t QaStreamOpen(HFILE, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDQAPROC* p = VwProc<RDQAPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  VXBUFFER* vx = &p->frame.stream;
  VXSEEK(vx, 2, 0);
  if (VxGetByte(vx) != 'W' || VxGetByte(vx) != 'P') return VWERR_NOTMINE;
  VXSEEK(vx, 27, 0);
  int64_t x = Long(vx), y = Long(vx);
  int64_t settings = x + y;
  // The sum is made in 64 bits so that it cannot overflow before this test, and the 400 leaves
  // room for the fields read up to settings + 346.
  if (settings < 0 || settings > INT32_MAX - 400) return VWERR_NOTMINE;
  VXSEEK(vx, int32_t(settings + 4), 0);
  int64_t width = Word(vx), margin = Word(vx), rightDistance = Word(vx);
  VXSEEK(vx, int32_t(settings + 26), 0);
  int64_t scale = Word(vx);
  VXSEEK(vx, int32_t(settings + 341), 0);
  int32_t first = Word(vx);
  int32_t count = Long(vx);
  // scale counts in thousandths: a margin of 20 at scale 500 becomes column 10.
  p->leftMargin = int32_t(std::clamp<int64_t>(margin * scale / 1000, -32768, 32767));
  p->rightMargin = int32_t(std::clamp<int64_t>((width - rightDistance) * scale / 1000, -32768, 32767));
  p->lineCount = std::max(count, 0);
  p->firstLine = std::max(first, 0);
  p->windowFirst = 0;
  p->windowCount = 0;
  RDQASPOT& s = p->spot;
  std::memset(&s, 0, sizeof s);
  s.font = 1;
  s.spacing = 240;
  // Nothing is sent while opening: the attributes are noted in the spot below and Read sends them.
  // A line count of 0 fails here too.
  if (!LoadLine(p, p->firstLine, false)) return VWERR_NOTMINE;
  const QAENTRY& e = p->window[p->firstLine - p->windowFirst];
  s.line = p->firstLine;
  s.lineLeft = int16_t(std::clamp(p->leftMargin + e.left, -32768, 32767));
  s.lineRight = int16_t(std::clamp(p->rightMargin - e.right, -32768, 32767));
  for (const auto& a : kAttrs) {
    if (e.flags & a.flag) s.attrs |= a.bit;
  }
  VXSEEK(vx, p->lineText, 0);
  s.pos = p->lineText;
  WpOpenInfo(info, kFormats[0].name);
  return VWERR_OK;
}

int16_t QaStreamRead(HFILE, HPROC proc) {
  RDQAPROC* p = VwProc<RDQAPROC>(proc);
  if (p) QaReader(p).Read();
  return 0;
}

int16_t QaStreamSeek(HFILE file, HPROC proc) {
  RDQAPROC* p = VwProc<RDQAPROC>(proc);
  if (!p) return 0;
  VwDefaultStreamSeek(file, proc);
  // The spot holds the line's indents and attributes; its table entry says where its text lies.
  if (p->spot.line < p->lineCount) LoadLine(p, p->spot.line, false);
  // Has to come last, because LoadLine may read the line table and leave the stream there.
  VXSEEK(&p->frame.stream, p->spot.pos, 0);
  return 0;
}

}  // namespace

// Without extern, a const at namespace scope would be local to this file.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(RDQASPOT),
    .dynamicSize = offsetof(RDQAPROC, frame),
    .procSize = sizeof(RDQAPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .streamOpen = QaStreamOpen,
    .streamSection = WpStreamSection,
    .streamRead = QaStreamRead,
    .streamSeek = QaStreamSeek,
};
