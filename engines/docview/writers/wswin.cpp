// The WordStar for Windows and Legacy writer: angle-bracket tagged text with attributes,
// alignment, face and size. Legacy leaves out the face tags and hard page breaks.
#include "frame.h"

namespace wr {
namespace {

// Tags are written as differences: attrs_ holds the attributes wanted now, written_ those the
// output already has on. Until started_ is set, Handle only gathers attributes, paragraph state,
// size and font, and Start then puts them out in one go.
class WsWriter : public Writer {
 public:
  WsWriter(WRJOB* job, int variant)
      : Writer(job, variant == WRWS_LEGACY ? "Legacy Text" : "WSWin Text", 1024, 1024, 512, false),
        wswin_(variant != WRWS_LEGACY) {}

 protected:
  // Attributes do not carry over from one chunk to the next. Those still on in the output are
  // ended here; before the start nothing has been written, so there is nothing to end.
  void ChunkStart(WORD) override {
    attrs_ = 0;
    if (started_) {
      Change(written_, 0);
      written_ = 0;
    }
  }

  void Start() override {
    AlignTag();
    if (wswin_) FaceTag();
    SizeTag();
    Change(written_, attrs_);
    written_ = attrs_;
  }

  void Handle(const Step& s) override {
    if (!s.token) {
      if (started_ && s.ch) Char(s.ch);
      return;
    }
    if (ApplyAttr(s)) {
      if (started_) {
        Change(written_, attrs_);
        written_ = attrs_;
      }
      return;
    }
    // Paragraph tokens end here even when they write nothing: para_ takes them in, and only a
    // change of alignment has a tag in this format.
    if (para_.Apply(s.code, s.op, s.opSize)) {
      if (started_ && s.code == CHT_PARAALIGN) AlignTag();
      return;
    }
    switch (s.code) {
      case CHT_HEIGHT:
        // Without WRC_SIZE size_ keeps the value it had, and the tag from Start shows that one.
        if (!Has(WRC_SIZE)) break;
        size_ = Get16(s.op);
        if (started_) SizeTag();
        break;
      case CHT_FONTID:
        // Without WRC_FACE the id stays -1, so Start looks up -1 for its face tag and later font
        // changes write none.
        fontId_ = Has(WRC_FACE) ? Get32(s.op) : -1;
        if (started_ && Has(WRC_FACE) && wswin_) FaceTag();
        break;
      default:
        if (started_) Content(s);
        break;
    }
  }

  void Closing() override { Change(written_, 0); }

 private:
  void Content(const Step& s) {
    switch (s.code) {
      case CHT_CHARX:
        if (!(s.op[0] & SOCF_HIDDEN)) Char(s.op[1]);
        break;
      case CHT_SPECIALCHAR:
        if (s.op[0] & SOCF_HIDDEN) break;
        switch (s.op[1]) {
          case SOSPECIAL_TAB: case SOSPECIAL_TAB2: out_.Ch(9); break;
          case SOSPECIAL_HARDPAGE:
            if (wswin_ && Has(WRC_HARDPAGE)) out_.Str("<:p>");
            break;
          // A hard line end writes the same two line ends as a paragraph end does below.
          case SOSPECIAL_HARDLINE: out_.Str("\r\n\r\n"); break;
          case SOSPECIAL_HARDSPACE: out_.Str("<FS2>"); break;
          case SOSPECIAL_HARDHYPHEN: out_.Str("<BH>"); break;
          case SOSPECIAL_PAGENUMBER: out_.Str("<ANPage;0>"); break;
          default: break;
        }
        break;
      case CHT_BREAK:
        if (s.op[0] == SOBREAK_PARA || s.op[0] == SOBREAK_TABLEROW) out_.Str("\r\n\r\n");
        else if (s.op[0] == SOBREAK_TABLECELL) out_.Ch(9);
        break;
      case CHT_GRAPHICOBJECT:
        job_->status |= WRS_GRAPHIC;
        break;
      default:
        break;
    }
  }

  void Char(BYTE c) {
    // A single < opens a tag, so one in the text is doubled: a<b becomes a<<b.
    if (c == '<') out_.Str("<<");
    else out_.Ch(c);
  }

  void AlignTag() {
    if (!Has(WRC_PARAINDENTS)) return;
    switch (para_.align) {
      case SOALIGN_LEFT: out_.Str("<AL0>"); break;
      case SOALIGN_RIGHT: out_.Str("<AL1>"); break;
      case SOALIGN_CENTER: out_.Str("<AL3>"); break;
      case SOALIGN_JUSTIFY: out_.Str("<AL2>"); break;
      default: break;
    }
  }

  void FaceTag() {
    std::string face;
    WORD family = 0;
    FaceOf(fontId_, &face, &family);
    out_.Str("<FN");
    out_.Str(face);
    out_.Str(">");
  }

  void SizeTag() {
    out_.Str("<PT");
    // A size_ of 20 gives <PT100>.
    out_.Num(long(size_) * 5);
    out_.Str(">");
  }

  // Writes tags just for the bits that differ. Both underlines share the end tag <UL0>, so ends
  // come before beginnings; the other way round, the end of the old one would cancel the new.
  // Going from bold and kUnderline to kDUnderline writes <FW-1><UL0><UL3>.
  void Change(WORD from, WORD to) {
    if (!Has(WRC_ATTRS)) return;
    WORD d = from ^ to;
    auto on = [to](WORD bit) { return (to & bit) != 0; };
    if (d & kBold) out_.Str(on(kBold) ? "<FW700>" : "<FW-1>");
    if (d & kItalic) out_.Str(on(kItalic) ? "<IT2>" : "<IT0>");
    if ((d & kUnderline) && !on(kUnderline)) out_.Str("<UL0>");
    if ((d & kDUnderline) && !on(kDUnderline)) out_.Str("<UL0>");
    if ((d & kUnderline) && on(kUnderline)) out_.Str("<UL2>");
    if ((d & kDUnderline) && on(kDUnderline)) out_.Str("<UL3>");
    if (d & kSub) out_.Str(on(kSub) ? "<SS1>" : "<SS128>");
    if (d & kSuper) out_.Str(on(kSuper) ? "<SS0>" : "<SS129>");
  }

  bool wswin_;
  WORD written_ = 0;
  LONG fontId_ = -1;
};

}  // namespace
}  // namespace wr

BOOL WrWriteWsWin(WRJOB* job, WRPOS start, WRPOS end, int variant) {
  wr::WsWriter w(job, variant);
  HGLOBAL h = w.Run(start, end);
  // Without a block nothing is handed over.
  if (!h) return FALSE;
  wr::ToClipboard(h, job->formatName);
  return TRUE;
}
