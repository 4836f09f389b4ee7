// The Ami Text, Ami 1.2 and Professional Write Plus writer: tagged text behind a length head.
// Tables lose their structure (cells become tabs); Ami Text reports them.
#include "frame.h"

namespace wr {
namespace {

// The names WrWriteAmi hands the block over under; changing a single byte makes it a different
// format. The space after \xED also ends the hex escape.
const char* AmiName(int variant) {
  switch (variant) {
    case WRAMI_AMI12: return "Am\xED Text Format";
    case WRAMI_PWP: return "ProWrite Plus Text Format";
    default: return "Ami Text Format";
  }
}

// Paragraph tags are held back: pending_ marks a paragraph whose header is not out yet, and its
// first ordinary character, tab or end writes it, so state tokens that follow a break still count.
// written_ holds the attribute bits on in the output, attrs_ those the stream asks for.
class AmiWriter : public Writer {
 public:
  AmiWriter(WRJOB* job, int variant) : Writer(job, AmiName(variant), 1024, 1024, 512, false), variant_(variant) {}

 protected:
  // Leaves room behind the first byte for the length that AfterZero pokes in: four bytes for
  // WRAMI_PWP, two for the others.
  void Opening() override {
    static const BYTE head[5] = {0x01, 0, 0, 0, 0};
    out_.Put(head, variant_ == WRAMI_PWP ? 5 : 3);
  }

  // written_ stays as it is, so the next attribute token writes the difference from what the
  // output already has on.
  void ChunkStart(WORD) override { attrs_ = 0; }

  // Tokens before the start point change the state but write nothing, so the first header already
  // carries the paragraph, size, font and attributes in force there.
  void Handle(const Step& s) override {
    if (!s.token) {
      if (started_ && s.ch) {
        Header();
        Char(s.ch);
      }
      return;
    }
    if (ApplyAttr(s)) {
      if (started_) {
        Change(written_, attrs_);
        written_ = attrs_;
      }
      return;
    }
    if (para_.Apply(s.code, s.op, s.opSize)) return;
    switch (s.code) {
      case CHT_HEIGHT:
        if (!Has(WRC_SIZE)) break;
        size_ = Get16(s.op);
        if (started_) FontTag(size_);
        break;
      case CHT_FONTID:
        // Without WRC_FACE the id stays -1, for which FaceOf gives the default face.
        fontId_ = Has(WRC_FACE) ? Get32(s.op) : -1;
        if (started_ && Has(WRC_FACE)) FontTag(size_);
        break;
      default:
        if (started_) Content(s);
        break;
    }
  }

  void Closing() override {
    Change(written_, 0);
    out_.Str("<:f>\r\n>\r\n>\r\n");
  }

  // textEnd counts from the block's first byte, head included, and is stored low byte first. The
  // two-byte form turns to 0xFFFF once the block itself, not the text, has grown to 0x10000 bytes.
  void AfterZero(DWORD textEnd) override {
    if (variant_ == WRAMI_PWP) {
      for (int i = 0; i < 4; ++i) out_.Poke(DWORD(1 + i), BYTE(textEnd >> (8 * i)));
    } else {
      WORD n = out_.size() >= 0x10000 ? WORD(0xFFFF) : WORD(textEnd);
      out_.Poke(1, BYTE(n));
      out_.Poke(2, BYTE(n >> 8));
    }
  }

 private:
  void Content(const Step& s) {
    switch (s.code) {
      case CHT_CHARX:
        if (s.op[0] & SOCF_HIDDEN) break;
        Header();
        Char(s.op[1]);
        break;
      case CHT_SPECIALCHAR:
        if (s.op[0] & SOCF_HIDDEN) break;
        switch (s.op[1]) {
          case SOSPECIAL_TAB: case SOSPECIAL_TAB2:
            Header();
            out_.Ch(9);
            break;
          case SOSPECIAL_HARDPAGE:
            if (Has(WRC_HARDPAGE)) out_.Str("<:p>");
            break;
          case SOSPECIAL_HARDLINE: ParaEnd(); break;
          case SOSPECIAL_HARDSPACE: out_.Str("</`>"); break;
          case SOSPECIAL_HARDHYPHEN: out_.Str("<*7>"); break;
          case SOSPECIAL_PAGENUMBER: out_.Str("<:P10,0,>"); break;
          case SOSPECIAL_DATE: out_.Str("<:Da>"); break;
          case SOSPECIAL_TIME: out_.Str("<:b<* >>"); break;
          default: break;
        }
        break;
      case CHT_BREAK:
        if (s.op[0] == SOBREAK_PARA || s.op[0] == SOBREAK_TABLEROW) {
          ParaEnd();
        } else if (s.op[0] == SOBREAK_TABLECELL) {
          Header();
          out_.Ch(9);
        }
        break;
      case CHT_TABLEBEGIN:
        if (variant_ == WRAMI_AMI) job_->status |= WRS_TABLE;
        break;
      case CHT_GRAPHICOBJECT:
        job_->status |= WRS_GRAPHIC;
        break;
      default:
        break;
    }
  }

  // Characters with a meaning in the tags are escaped. Bytes from 0x80 up are moved into 0x40-0x7F
  // and the kind of slash tells the two halves apart: 0xA9 gives "</i>", 0xE9 gives "<\i>".
  // Control bytes move up by 32, so 0x09 gives "<*)>".
  void Char(BYTE c) {
    if (c < 0x20) {
      out_.Str("<*");
      out_.Ch(BYTE(c + 32));
      out_.Ch('>');
    } else if (c == '<') {
      out_.Str("<<");
    } else if (c == '>') {
      out_.Str("<;>");
    } else if (c == '[') {
      out_.Str("<[>");
    } else if (c < 0x80) {
      out_.Ch(c);
    } else if (c < 0xC0) {
      out_.Str("</");
      out_.Ch(BYTE(c - 64));
      out_.Ch('>');
    } else {
      out_.Str("<\\");
      out_.Ch(BYTE(c - 128));
      out_.Ch('>');
    }
  }

  static long NonNegative(LONG v) { return v < 0 ? 0 : long(v); }

  void Header() {
    if (!pending_) return;
    if (Has(WRC_PARAINDENTS)) {
      out_.Str("<:I0,");
      out_.Num(NonNegative(para_.first));
      out_.Ch(',');
      out_.Num(NonNegative(para_.left));
      out_.Ch(',');
      out_.Num(NonNegative(para_.right));
      out_.Ch('>');
    }
    if (Has(WRC_TABS)) {
      out_.Str("<:R");
      // n runs up to the first unused stop; k counts the stops the loop below really writes, since
      // those at 0 or less are left out and the count must match the pairs after it.
      int n = 0, k = 0;
      while (n < 20 && para_.tabs[n].type != CHTAB_UNUSED) {
        if (para_.tabs[n].position > 0) ++k;
        ++n;
      }
      if (n > 0) {
        out_.Str("1,");
        out_.Num(k);
        out_.Ch(',');
        for (int i = 0; i < n; ++i) {
          const CHTABSTOP& t = para_.tabs[i];
          if (t.position <= 0) continue;
          // Codes with the top bit set come out negative: a left stop with leader 46 has code
          // 0x8001 and is written as -32767.
          out_.Num(int16_t(TabCode(t)));
          out_.Ch(',');
          out_.Num(int16_t(WORD(t.position)));
          out_.Ch(',');
        }
      }
      out_.Ch('>');
    }
    if (Has(WRC_PARAINDENTS)) {
      switch (para_.align) {
        case SOALIGN_LEFT: out_.Str("<+@>"); break;
        case SOALIGN_RIGHT: out_.Str("<+A>"); break;
        case SOALIGN_CENTER: out_.Str("<+B>"); break;
        case SOALIGN_JUSTIFY: out_.Str("<+C>"); break;
        default: break;
      }
    }
    if (Has(WRC_PARASPACING)) {
      out_.Str("<:S+");
      if (para_.spacingKind == 2 || para_.spacingKind == 3) out_.Num(para_.line);
      else out_.Str("-1");
      out_.Ch('>');
    }
    FontTag(Has(WRC_SIZE) ? size_ : DefaultSize());
    // Compares with 0 and not with written_, so each paragraph names its attributes in full.
    Change(0, attrs_);
    written_ = attrs_;
    pending_ = false;
  }

  static WORD TabCode(const CHTABSTOP& t) {
    WORD code;
    switch (t.type) {
      case CHTAB_RIGHT: code = 3; break;
      case CHTAB_CENTER: code = 2; break;
      case CHTAB_DECIMAL: code = 4; break;
      default: code = 1; break;
    }
    if (t.leader == 95) code += 0xC000;
    else if (t.leader >= 96) code += 0x8000;
    else {
      BYTE low = BYTE(t.leader);
      if (low == 45) code += 0x4000;
      else if (low != 0 && low != 32) code += 0x8000;
    }
    return code;
  }

  // The header goes first so that an empty paragraph gets its tags too. Attributes are closed
  // before the break, but attrs_ keeps them and the next header opens them again.
  void ParaEnd() {
    Header();
    Change(written_, 0);
    out_.Str("<:f>\r\n\r\n");
    written_ = 0;
    pending_ = true;
  }

  // Sizes are in half points, as in DefaultSize, and the tag takes ten times that: 12 points are
  // 24 here and 240 in the tag.
  void FontTag(WORD size) {
    out_.Str("<:f");
    out_.Num(long(size) * 10);
    out_.Ch(',');
    std::string face;
    WORD family = 0;
    if (FaceOf(fontId_, &face, &family)) {
      BYTE c;
      if (family & SOFAMILY_WINDOWS) {
        c = BYTE((family & 0xFF) + 32);
      } else {
        // The offsets equal the Windows FF_ROMAN to FF_DECORATIVE values, so both branches write
        // 32 plus a family value: roman gives '0', swiss '@'.
        switch (SoFamilyBase(family)) {
          case SOFAMILY_ROMAN: c = 32 + 0x10; break;
          case SOFAMILY_SWISS: c = 32 + 0x20; break;
          case SOFAMILY_MODERN: c = 32 + 0x30; break;
          case SOFAMILY_SCRIPT: c = 32 + 0x40; break;
          case SOFAMILY_DECOR: c = 32 + 0x50; break;
          default: c = 32; break;
        }
      }
      out_.Ch(c);
    } else {
      out_.Ch(' ');
    }
    out_.Str(face);
    out_.Str(",>");
  }

  // Writes a tag just for the bits that differ: from bold to bold with italic gives the italic tag
  // alone. Strikeout, outline, shadow and dotted underline have no entry in tags and leave no
  // trace.
  void Change(WORD from, WORD to) {
    if (!Has(WRC_ATTRS)) return;
    static const struct { WORD bit; char code; } tags[] = {
        {kBold, '!'}, {kItalic, '"'}, {kUnderline, '#'}, {kDUnderline, ')'}, {kSmallCaps, '('},
        {kCaps, '+'}, {kSub, '\''}, {kSuper, '&'}, {kWUnderline, '$'}};
    WORD d = from ^ to;
    for (const auto& t : tags) {
      if (!(d & t.bit)) continue;
      out_.Ch('<');
      out_.Ch((to & t.bit) ? '+' : '-');
      out_.Ch(BYTE(t.code));
      out_.Ch('>');
    }
  }

  int variant_;
  WORD written_ = 0;
  LONG fontId_ = -1;
  bool pending_ = true;
};

}  // namespace
}  // namespace wr

BOOL WrWriteAmi(WRJOB* job, WRPOS start, WRPOS end, int variant) {
  wr::AmiWriter w(job, variant);
  HGLOBAL h = w.Run(start, end);
  // Run has set job->status by now, and nothing goes to the clipboard. On success it has also
  // filled formatName and given up the block, so w no longer frees it.
  if (!h) return FALSE;
  wr::ToClipboard(h, job->formatName);
  return TRUE;
}
