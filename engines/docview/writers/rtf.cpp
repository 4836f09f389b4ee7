// The RTF writer: font table, style sheet, paragraph and character formatting, tables with
// their row definitions, for the clipboard and for files.
#include <cstring>

#include "frame.h"

namespace wr {
namespace {

// With SOFAMILY_WINDOWS set, the high nibble picks the word and the low four bits play no part, so
// 0x20 and 0x22 both give \fswiss. Without that flag the base family decides. A family matched by
// neither list becomes \fnil, so a font entry always has a family word.
const char* FamilyWord(WORD family) {
  if (family & SOFAMILY_WINDOWS) {
    switch (family & 0xF0) {
      case 0x10: return "\\froman ";
      case 0x20: return "\\fswiss ";
      case 0x30: return "\\fmodern ";
      case 0x40: return "\\fscript ";
      case 0x50: return "\\fdecor ";
      default: return "\\fnil ";
    }
  }
  switch (SoFamilyBase(family)) {
    case SOFAMILY_ROMAN: return "\\froman ";
    case SOFAMILY_SWISS: return "\\fswiss ";
    case SOFAMILY_MODERN: return "\\fmodern ";
    case SOFAMILY_SCRIPT: return "\\fscript ";
    case SOFAMILY_DECOR: return "\\fdecor ";
    case SOFAMILY_TECH: return "\\ftech ";
    default: return "\\fnil ";
  }
}

// What a character of the text writes in RTF: the RTF specials escaped, control bytes and bytes
// past 127 as hexadecimal escapes (readers drop raw CR and LF and stop at NUL), NUL nothing.
const Out::ByteMap& RtfChars() {
  // Built on the first call and shared from then on. Chars and Char both read it, so runs and
  // single characters are escaped alike. Byte 0xE9 becomes the four characters \'E9.
  static const Out::ByteMap map = [] {
    Out::ByteMap m{};
    static const char hex[] = "0123456789ABCDEF";
    for (int c = 0; c < 256; ++c) {
      char* t = m.text[c];
      if (c == 0) {
        m.length[c] = 0;
      } else if (c == '\\' || c == '{' || c == '}') {
        t[0] = '\\', t[1] = char(c), m.length[c] = 2;
      } else if (c >= 0x80 || c < 0x20) {
        t[0] = '\\', t[1] = '\'', t[2] = hex[c >> 4], t[3] = hex[c & 15], m.length[c] = 4;
      } else {
        t[0] = char(c), m.length[c] = 1;
      }
    }
    return m;
  }();
  return map;
}

// Keeps the formatting in force as tokens arrive, whether or not output has begun. Until started_
// is set, the handlers only update this state. Start then writes the state as a whole, so a
// selection that begins mid-document opens with the right formatting.
class RtfWriter : public Writer {
 public:
  explicit RtfWriter(WRJOB* job) : Writer(job, "Rich Text Format", 8192, 8192, 4096, true), rows_(&job->source) {}

 protected:
  void Opening() override {
    const WRSOURCE& src = job_->source;
    WORD count = 0;
    if (src.fontTable && src.fontCount && Has(WRC_FACE)) {
      // The count is limited to the entries the memory block can hold, so a fontCount larger than
      // the block never leads to a read past its end.
      DWORD room = GlobalSize(src.fontTable) / sizeof(CHFONTENTRY);
      count = WORD(src.fontCount < room ? src.fontCount : room);
    }
    out_.Str("{\\rtf1 \\ansi \\deff0 \r\n{\\fonttbl");
    if (count) {
      for (WORD i = 0; i < count; ++i) {
        CHFONTENTRY e{};
        if (GlobalLocked<const BYTE> t{src.fontTable}) memcpy(&e, t.get() + DWORD(i) * sizeof e, sizeof e);
        // The entry's place in the table is its \f number, the same numbering that font_ uses
        // later. Skipping an entry would shift every font after it.
        FontLine(i, FamilyWord(e.family), AtomText(e.atom), e.family);
        if (out_.failed()) return;
      }
    } else {
      FontLine(0, FamilyWord(WORD(SOFAMILY_WINDOWS | job_->options.pitchAndFamily)), job_->options.face);
      // The face from the options took \f0, so the extra TmsRmn entry below must be \f1. The
      // Normal style refers to that entry by the same count.
      count = 1;
    }
    FontLine(count, "\\fnil ", "TmsRmn");
    out_.Str("}\r\n{\\stylesheet{\\s0\\f");
    out_.Num(count);
    out_.Str("\\fs21\\lv0 Normal;}}");
  }

  void ChunkStart(WORD chunk) override {
    // Attributes start from none in each chunk, while font_ and size_ carry over. The \plain that
    // CharFormat writes clears the reader's attributes to match.
    attrs_ = 0;
    inTable_ = WrChunkTablePos(&job_->source, chunk, &table_, &row_, &cell_) != 0;
    if (started_) CharFormat();
  }

  void Start() override {
    out_.Str("\\pard ");
    // The two marks enclose the first paragraph's formatting, after \pard and before \plain. If
    // Closing cuts between them, the output reads \pard \plain and then the text.
    mark1_ = out_.pos();
    // The first paragraph's formatting may yet be cut at the close: it stays in the block
    // until a line or paragraph end decides it.
    out_.Hold(mark1_);
    AlignForm();
    IndentsForm();
    SpacingForm();
    TabsForm();
    if (inTable_) {
      RowDef();
      out_.Str("\\intbl ");
      // A selection that starts in a later column still gets the whole row's definition, so the
      // cells before it are written empty. With cell_ at 2, two \cell words put the text in the
      // third column.
      for (WORD c = 0; c < cell_; ++c) out_.Str("\\cell ");
    }
    out_.Str("\r\n");
    mark2_ = out_.pos();
    CharFormat();
  }

  bool Chars(const BYTE* p, DWORD n, WORD) override {
    out_.PutMapped(p, n, RtfChars());
    return !out_.failed();
  }

  void Handle(const Step& s) override {
    if (!s.token) {
      if (started_ && s.ch) Char(s.ch);
      return;
    }
    Token(s);
    // Once a line or paragraph end has been written, Closing will not cut the first formatting, so
    // the hold can go. This has to follow Token, which sets the flags.
    if (line_ || break_) out_.Hold(Out::kNoHold);
  }

  void Token(const Step& s) {
    if (ApplyAttr(s)) {
      // The whole character format is written again because \plain is what turns attributes off:
      // when bold ends, the new format simply lacks \b.
      if (started_) CharFormat();
      return;
    }
    if (para_.Apply(s.code, s.op, s.opSize)) {
      if (!started_) return;
      switch (s.code) {
        case CHT_PARAALIGN: AlignForm(); break;
        case CHT_PARAINDENTS: IndentsForm(); break;
        case CHT_PARASPACING: SpacingForm(); break;
        default:  // CHT_TABSTOPS: a new paragraph definition
          // Tab stops add up in RTF until \pard clears them. As \pard also clears alignment,
          // indents, spacing and \intbl, all of these must be written again after it.
          out_.Str("\\pard ");
          AlignForm();
          IndentsForm();
          SpacingForm();
          TabsForm();
          if (inTable_) out_.Str("\\intbl ");
          out_.Str("\r\n");
          break;
      }
      return;
    }
    switch (s.code) {
      case CHT_HEIGHT:
        if (!Has(WRC_SIZE)) break;
        size_ = Get16(s.op);
        if (started_) {
          out_.Str("\\fs");
          out_.Num(size_);
          out_.Ch(' ');
        }
        break;
      case CHT_FONTID:
        if (!Has(WRC_FACE)) break;
        font_ = WrFontIndex(&job_->source, Get32(s.op));
        if (started_) {
          out_.Str("\\f");
          out_.Num(font_);
          out_.Ch(' ');
        }
        break;
      case CHT_TABLEBEGIN:
        inTable_ = true;
        table_ = Get32(s.op);
        row_ = cell_ = 0;
        if (started_) {
          RowDef();
          out_.Str("\\intbl ");
        }
        break;
      case CHT_TABLEEND:
        inTable_ = false;
        if (started_) {
          // Here \pard takes the following text out of the table. It drops the paragraph
          // formatting too, hence the full set after it.
          out_.Str("\\pard \r\n");
          AlignForm();
          IndentsForm();
          SpacingForm();
          TabsForm();
          out_.Str("\r\n");
        }
        break;
      case CHT_BREAK:
        Break(s.op[0]);
        break;
      default:
        if (started_) Content(s);
        break;
    }
  }

  void Closing() override {
    // With no line or paragraph end written, the text is a piece of one paragraph and goes out
    // without paragraph formatting of its own.
    if (started_ && !line_ && !break_) out_.Cut(mark1_, mark2_);
    if (inTable_ && cell_ > 0) {
      std::vector<BYTE> f;
      bool last = false;
      if (rows_.Find(table_, row_, &f, &last)) {
        WORD cells = Get16(f.data() + 24);
        // A selection that ends inside a row must still complete it. With four cells in the row
        // and cell_ at 2, two more \cell words close the current cell and the last one, then \row
        // ends the row.
        for (WORD c = cell_; c < cells; ++c) out_.Str("\\cell ");
        out_.Str("\\row \r\n");
      }
    }
    // A hard line break without a paragraph end kept the first formatting, so a \par is added to
    // close that paragraph.
    if (line_ && !break_) out_.Str("\\par \r\n");
    out_.Ch('}');
  }

 private:
  void FontLine(WORD n, const char* family, const std::string& face, WORD familyWord = 0) {
    out_.Str("\\f");
    out_.Num(n);
    out_.Str(family);
    // The font's character set, so its bytes read back as the characters they were.
    BYTE charset = 0;
    if (SoFamilyCharset(familyWord, &charset)) {
      out_.Str("\\fcharset");
      out_.Num(charset);
      // The space ends the number; without it a face name starting with a digit would be read as
      // part of the character set.
      out_.Ch(' ');
    }
    // A ';', brace or backslash in a face name would end the entry or break the table.
    for (char ch : face) {
      BYTE c = BYTE(ch);
      if (c == ';' || c == '{' || c == '}' || c == '\\' || c < 0x20 || c >= 0x80)
        Hex(c);
      else
        out_.Ch(c);
    }
    out_.Str(";\r\n");
  }

  void Hex(BYTE c) {
    static const char hex[] = "0123456789ABCDEF";
    char e[4] = {'\\', '\'', hex[c >> 4], hex[c & 15]};
    out_.Put(e, 4);
  }


  // Cells and rows are counted even before output starts, so Start knows the column and row it is
  // in. break_ is set only when a break was really written.
  void Break(BYTE kind) {
    switch (kind) {
      case SOBREAK_PARA:
        if (!started_) break;
        out_.Str("\\par \r\n");
        break_ = true;
        break;
      case SOBREAK_TABLECELL:
        ++cell_;
        if (!started_) break;
        out_.Str("\\cell \r\n");
        break_ = true;
        break;
      case SOBREAK_TABLEROW:
        ++row_;
        cell_ = 0;
        if (!started_) break;
        out_.Str("\\row \r\n");
        if (!lastRow_) {
          // A reader keeps using the last \trowd for the rows that follow, so a new one is written
          // only when the cached row formats do not cover this row. After the table's last row
          // neither it nor \intbl is written.
          if (!rows_.cached(table_) || row_ >= rows_.cacheEnd()) RowDef();
          out_.Str("\\intbl ");
        }
        break_ = true;
        break;
      default:
        break;
    }
  }

  void Content(const Step& s) {
    switch (s.code) {
      case CHT_CHARX:
        if (!(s.op[0] & SOCF_HIDDEN)) Char(s.op[1]);
        break;
      case CHT_SPECIALCHAR:
        if (s.op[0] & SOCF_HIDDEN) break;
        switch (s.op[1]) {
          case SOSPECIAL_TAB: case SOSPECIAL_TAB2: out_.Str("\\tab "); break;
          case SOSPECIAL_OPTHYPHEN: out_.Str("\\-"); break;
          case SOSPECIAL_HARDPAGE:
            if (Has(WRC_HARDPAGE)) out_.Str("\\page ");
            break;
          case SOSPECIAL_HARDLINE:
            out_.Str("\\line ");
            // Makes Closing keep the first paragraph's formatting, as a paragraph end would.
            line_ = true;
            break;
          case SOSPECIAL_HARDSPACE: out_.Str("\\~"); break;
          case SOSPECIAL_HARDHYPHEN: out_.Str("\\_"); break;
          case SOSPECIAL_PAGENUMBER: out_.Str("\\chpgn "); break;
          case SOSPECIAL_DATE: out_.Str("\\chdate "); break;
          case SOSPECIAL_TIME: out_.Str("\\chtime "); break;
          default: break;
        }
        break;
      case CHT_GRAPHICOBJECT:
        // Nothing is written for the graphic; the status bit lets WrWarn tell the user after a
        // copy.
        job_->status |= WRS_GRAPHIC;
        break;
      default:
        break;
    }
  }

  void Char(BYTE c) {
    // A NUL a token names travels escaped; one among the text is dropped.
    if (c == 0) Hex(c);
    else out_.Put(RtfChars().text[c], RtfChars().length[c]);
  }

  void CharFormat() {
    // \plain also resets font and size, so both must follow it at once. A bold run in font 1 at
    // height 24 gives \plain \f1 \fs24 \b.
    out_.Str("\\plain \\f");
    out_.Num(font_);
    out_.Str(" \\fs");
    out_.Num(size_);
    out_.Ch(' ');
    if (!Has(WRC_ATTRS)) return;
    static const struct { WORD bit; const char* word; } words[] = {
        {kBold, "\\b "}, {kItalic, "\\i "}, {kUnderline, "\\ul "}, {kDUnderline, "\\uldb "},
        {kSmallCaps, "\\scaps "}, {kOutline, "\\outl "}, {kShadow, "\\shad "}, {kCaps, "\\caps "},
        {kSub, "\\dn6 "}, {kSuper, "\\up6 "}, {kStrike, "\\strike "}, {kWUnderline, "\\ulw "},
        {kDotUnderline, "\\uld "}};
    for (const auto& w : words)
      if (attrs_ & w.bit) out_.Str(w.word);
  }

  void Control(const char* word, long v) {
    out_.Str(word);
    out_.Num(v);
    // The space ends the number, so that text starting with a digit does not run into it.
    out_.Ch(' ');
  }

  void AlignForm() {
    if (!Has(WRC_PARAINDENTS)) return;
    switch (para_.align) {
      case SOALIGN_LEFT: out_.Str("\\ql "); break;
      case SOALIGN_RIGHT: out_.Str("\\qr "); break;
      case SOALIGN_CENTER: out_.Str("\\qc "); break;
      case SOALIGN_JUSTIFY: out_.Str("\\qj "); break;
      default: break;
    }
  }

  void IndentsForm() {
    if (!Has(WRC_PARAINDENTS)) return;
    Control("\\li", para_.left);
    Control("\\ri", para_.right);
    // RTF counts the first line's indent from the left indent, so the left is subtracted: first
    // 360 and left 720 give \fi-360. Unsigned arithmetic makes extreme values wrap instead of
    // overflowing a signed type.
    Control("\\fi", long(int32_t(uint32_t(para_.first) - uint32_t(para_.left))));
  }

  void SpacingForm() {
    if (!Has(WRC_PARASPACING)) return;
    if (para_.spacingKind == SOSPACING_AUTO) out_.Str("\\sl000 ");
    else if (para_.spacingKind == 2 || para_.spacingKind == 3) Control("\\sl", para_.line);
    Control("\\sb", para_.before);
    Control("\\sa", para_.after);
  }

  void TabsForm() {
    if (!Has(WRC_TABS)) return;
    bool any = false;
    for (const CHTABSTOP& t : para_.tabs) {
      // The first unused entry ends the list. For each stop before it, the kind and leader words
      // must come ahead of the \tx they describe; a left tab needs no kind word.
      if (t.type == CHTAB_UNUSED) break;
      if (t.type == CHTAB_RIGHT) out_.Str("\\tqr");
      else if (t.type == CHTAB_CENTER) out_.Str("\\tqc");
      else if (t.type == CHTAB_DECIMAL) out_.Str("\\tqdec");
      if (t.leader == 95) out_.Str("\\tlul");
      else if (t.leader >= 96) out_.Str("\\tldot");
      else if (BYTE(t.leader) == 45) out_.Str("\\tlhyph");
      else if (BYTE(t.leader) != 0 && BYTE(t.leader) != 32) out_.Str("\\tldot");
      Control("\\tx", t.position);
      any = true;
    }
    if (any) out_.Str("\r\n");
  }

  void Border(const char* prefix, const BYTE* b) {
    DWORD w = Get16(b);
    WORD style = Get16(b + 6);
    if ((style & 1) || w == 0) return;
    out_.Str(prefix);
    if (style == 0) out_.Str("\\brdrs ");
    if (style & 2) {
      out_.Str("\\brdrdb ");
      // A double border's width covers two lines and the gap, so a third is the width of one line.
      // The test for thick borders below uses this reduced width.
      w /= 3;
    }
    if (w >= 60) {
      out_.Str("\\brdrth ");
      // \brdrth doubles the pen, so the width is halved to compensate. A double border of 180
      // becomes 60 above and is then written as \brdrdb \brdrth \brdrw30.
      w /= 2;
    }
    if (style & 0x10) out_.Str("\\brdrsh ");
    if (style & 0x20) out_.Str("\\brdrdot ");
    Control("\\brdrw", long(w));
  }

  void RowDef() {
    std::vector<BYTE> f;
    // Cleared first, so that when no format is found Break treats the table as going on.
    lastRow_ = false;
    if (!rows_.Find(table_, row_, &f, &lastRow_)) return;
    const BYTE* r = f.data();
    WORD cells = Get16(r + 24);
    // A definition of many cells can pass the block's margin by far: make room for it first.
    if (!out_.Ensure(120 + DWORD(cells) * 320)) return;
    LONG left = Get32(r);
    out_.Str("\\trowd ");
    Control("\\trgaph", Get16(r + 8));
    if (Has(WRC_PARAINDENTS)) {
      WORD align = Get16(r + 10);
      out_.Str(align == SOALIGN_RIGHT ? "\\trqr " : align == 3 ? "\\trqc " : "\\trql ");
      Control("\\trleft", left);
    }
    WORD rule = Get16(r + 6);
    if (Has(WRC_PARASPACING) && (rule == 2 || rule == 3)) {
      out_.Str("\\trrh");
      out_.Num(Get16(r + 4));
    }
    // \cellx wants each cell's right edge, not its width, so widths are summed from the row's
    // left. Widths 1440 and 2000 from 0 give 1440 and 3440.
    LONG edge = left;
    for (WORD c = 0; c < cells; ++c) {
      const BYTE* cell = r + sizeof(CHROWFORMAT) + DWORD(c) * sizeof(CHCELLFORMAT);
      WORD merge = Get16(cell + 2), shading = Get16(cell + 4);
      if (merge & 1) out_.Str("\\clmrg");
      else if (merge & 2) out_.Str("\\clmgf");
      // Scales 0 to 255 into hundredths of a percent: 255 gives 10000 and 128 gives 5019. The
      // DWORD product cannot overflow for any WORD value.
      if (shading) Control("\\clshdng", long(DWORD(shading) * 10000 / 255));
      Border("\\clbrdrb", cell + offsetof(CHCELLFORMAT, borderBottom));
      Border("\\clbrdrt", cell + offsetof(CHCELLFORMAT, borderTop));
      Border("\\clbrdrl", cell + offsetof(CHCELLFORMAT, borderLeft));
      Border("\\clbrdrr", cell + offsetof(CHCELLFORMAT, borderRight));
      edge += Get16(cell);
      Control("\\cellx", edge);
    }
  }

  RowFormats rows_;
  WORD font_ = 0;
  bool inTable_ = false, lastRow_ = false, line_ = false, break_ = false;
  LONG table_ = 0;
  WORD row_ = 0, cell_ = 0;
  DWORD mark1_ = 0, mark2_ = 0;
};

}  // namespace

// With a sink, the returned block holds only the text not yet handed over, so the caller must
// write it after what the sink took. Without one it holds everything. The caller frees the block;
// 0 means failure, including a sink that refused a write.
HGLOBAL WriteRtfBlock(WRJOB* job, WRPOS start, WRPOS end, DWORD* textLength, Sink* sink, DWORD threshold) {
  RtfWriter w(job);
  if (sink) w.StreamTo(sink, threshold);
  return w.Run(start, end, textLength);
}

}  // namespace wr

HGLOBAL WrWriteRtf(WRJOB* job, WRPOS start, WRPOS end, BOOL toClipboard) {
  HGLOBAL h = wr::WriteRtfBlock(job, start, end, nullptr);
  // Without the clipboard the block belongs to the caller. Otherwise ToClipboard hands it over, or
  // frees it when that fails, so the caller must not free the result.
  if (!h || !toClipboard) return h;
  return wr::ToClipboard(h, "Rich Text Format");
}
