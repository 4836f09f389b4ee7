// Reading the main text: pieces, property runs, sections, characters, fields, table marks and
// pictures, and the spot every read starts from.
#include <algorithm>
#include <cstring>

#include "rdwind.h"

namespace {

// Turns the main text into calls to the host: characters, special characters, property changes,
// tables, pictures and breaks. WwStreamRead builds a Reader whose Run starts at the saved spot,
// walks the pieces in blocks and hands each byte to Byte. Before a byte is handled, section,
// paragraph and character properties are brought up to date in that order, since character
// properties start from the paragraph's. The records sentChp and sentPap hold what the host was
// last told, so mostly differences are sent. Each break saves the spot first, and a break answered
// with 1 ends the read so that the next one continues there.
uint16_t PageWord(const uint8_t* d, size_t at) { return uint16_t(d[at] | d[at + 1] << 8); }
uint32_t PageDword(const uint8_t* d, size_t at) { return PageWord(d, at) | uint32_t(PageWord(d, at + 2)) << 16; }

bool LoadPage(WWPROC* p, WWCURSOR& c, uint32_t page) {
  if (c.loaded == int32_t(page)) return true;
  // The cursor counts as empty until the new page is in, so a failed load cannot pass for the old
  // page. The zeroed buffer also means a page cut off by the end of the file reads as 0 past that
  // point.
  c.loaded = -1;
  std::memset(c.data, 0, sizeof c.data);
  if (uint64_t(page) * WW_PAGE >= p->doc->fileSize) return false;
  WwReadAt(p, page * WW_PAGE, c.data, WW_PAGE);
  c.loaded = int32_t(page);
  return true;
}

// The page's last byte is its run count. With 101 runs the 102 positions and 101 offsets end at
// byte 509, while 102 runs would need 514 and overrun the page.
unsigned Runs(const WWCURSOR& c) { return std::min<unsigned>(c.data[WW_PAGE - 1], WW_MAXPAGERUNS); }

// The run of the page holding fc: its end and exception offset; with no run there, the text
// from fc on has no exception.
void FindRun(WWPROC* p, WWCURSOR& c, const std::vector<WWBIN>& bins, uint32_t fc) {
  uint32_t page;
  // Finds the first bin that ends beyond fc, which relies on ascending ends. A position equal to a
  // bin's end belongs to the next bin.
  auto it = std::upper_bound(bins.begin(), bins.end(), fc, [](uint32_t v, const WWBIN& b) { return v < b.end; });
  if (it != bins.end()) page = it->page;
  else if (!bins.empty()) page = bins.back().page;
  else page = c.loaded >= 0 ? uint32_t(c.loaded) : 0;
  // A walk already made past the table goes on from the page it reached.
  if (it == bins.end() && c.loaded > int32_t(page) && Runs(c) && PageDword(c.data, 0) <= fc) page = uint32_t(c.loaded);
  // Past the bin table's last bin, pages follow one another; a page that starts later than fc,
  // or the end of the file, stops the walk.
  for (;;) {
    if (!LoadPage(p, c, page)) {
      // The maximum end position keeps callers from looking for another run, so the rest of the
      // text goes on without an exception.
      c.runEnd = UINT32_MAX, c.exception = 0, c.page = uint16_t(page);
      return;
    }
    unsigned r = Runs(c);
    uint32_t last = PageDword(c.data, 4 * r);
    // Only a position past the bin table may move to the following page. A bin found in the table
    // settles the page even when fc lies beyond its last run.
    if (r == 0 || fc < last || it != bins.end() || PageDword(c.data, 0) > fc) break;
    if (uint64_t(page + 1) * WW_PAGE >= p->doc->fileSize) break;
    ++page;
  }
  c.page = uint16_t(page);
  unsigned r = Runs(c);
  for (unsigned i = 0; i < r; ++i) {
    uint32_t end = PageDword(c.data, 4 * (i + 1));
    if (end > fc) {
      c.runEnd = end;
      // The offset bytes come after the r + 1 positions: with 3 runs they are at 16, 17 and 18. An
      // offset of 0 means the run has no exception, and others count in two-byte units.
      c.exception = c.data[4 * (r + 1) + i];
      return;
    }
  }
  c.runEnd = UINT32_MAX, c.exception = 0;
}

// The state of one read.
struct Reader {
  WWPROC* p;
  WWDOC& d;
  size_t piece = 0;
  uint32_t fc = 0, pieceEnd = 0;
  uint8_t block[WW_BLOCK] = {};
  uint32_t blockPos = 0, blockLen = 0;
  bool shortRead = false;
  // No byte has this value, so a line feed at the very start of a read is not taken for the end of
  // a paragraph.
  int prevByte = -1;
  // The piece in which the current paragraph ends, which may lie ahead of the piece being read.
  // The end position counts only within that piece.
  size_t paraPiece = 0;
  uint32_t paraEnd = 0;
  uint16_t paraPrm = 0;
  uint32_t charEnd = 0;
  // 0 outside a field, 1 while its instruction is collected, 2 inside its result.
  int fieldState = 0;
  // Output flags for hidden text and fields. While nonzero, ordinary characters are held back
  // unless a field result is being read; tabs, hard lines and similar characters carry it along in
  // their flags.
  uint16_t F = 0;
  char instruction[WW_INSTRUCTION] = {};
  size_t instructionLength = 0;

  const WWPIECE& Piece() const { return d.pieces[piece]; }
  // Holds because the text has one byte per character, so a distance in the file is also a
  // distance in characters.
  uint32_t Cp() const { return Piece().cp + (fc - Piece().fc); }

  void SetPiece(size_t i) {
    piece = i;
    const WWPIECE& pc = Piece();
    uint64_t end = uint64_t(pc.fc) + pc.length;
    // The sum is made in 64 bits so that a large length cannot wrap. A piece starting past the
    // file's end becomes empty, and Run steps over it.
    pieceEnd = uint32_t(std::min<uint64_t>(end, d.fileSize));
    if (pc.fc > pieceEnd) pieceEnd = pc.fc;
  }

  void SaveSpot(uint32_t at) {
    CHSPOT& s = p->spot;
    // The spot keeps the offset in one byte. A position before the block or more than 255 bytes
    // after it becomes the new block start, and the zero length forces a fresh read.
    if (at < blockPos || at - blockPos > 255) blockPos = at, blockLen = 0;
    s.blockPos = blockPos;
    s.blockOffset = uint8_t(at - blockPos);
    s.pieceIndex = uint16_t(piece);
    s.pieceStart = Piece().cp;
    s.paraPage = d.paraCursor.page;
    s.charPage = d.charCursor.page;
  }
  int16_t Break(int16_t code) {
    // The position is stored before the host hears of the break, so a stop at this point resumes
    // just after the character that caused it.
    SaveSpot(fc);
    return WwPut<SORTN_PUTBREAK>(p, code, int32_t(0));
  }

  // Sets the margins back to their defaults, lets the section's own sprms change them, then sends
  // the result. It also moves nextSection on, so the spot names the section after the one in
  // force.
  void SectionStep() {
    if (d.version == 1) {
      d.leftMargin = d.v1Left, d.rightMargin = d.v1Right;
      d.textWidth = d.v1PageWidth - d.v1Left - d.v1Right;
    } else {
      d.leftMargin = 1440, d.rightMargin = 1440, d.textWidth = 9360;
    }
    uint16_t& next = p->spot.nextSection;
    if (d.version == 2 && next < d.sectionRecords.size()) {
      d.sectionEnd = d.sectionEnds[next];
      uint32_t rec = d.sectionRecords[next];
      // An offset of all ones means the section has no record and keeps the default margins.
      if (rec != UINT32_MAX) {
        uint8_t n = 0;
        uint8_t buf[255];
        if (WwReadAt(p, rec, &n, 1) == 1) WwApplySprms(p, buf, WwReadAt(p, rec + 1, buf, n));
      }
      ++next;
    } else {
      // With no further section the last one runs to the end of the text. Version 1 keeps the
      // index at 1, so the step back in Run always gives 0.
      d.sectionEnd = d.textLength;
      if (d.version == 1) next = 1;
    }
    WwPut<SORTN_PUTMARGINS>(p, d.leftMargin, d.leftMargin + d.textWidth);
  }

  // The paragraph holding fc: its run is the one that ends inside a piece, from the current
  // piece on; that piece's modifier is the paragraph's.
  void FindParagraph() {
    size_t i = piece;
    uint32_t at = fc;
    for (;;) {
      FindRun(p, d.paraCursor, d.paraBins, at);
      const WWPIECE& pc = d.pieces[i];
      uint32_t end = uint32_t(std::min<uint64_t>(uint64_t(pc.fc) + pc.length, d.fileSize));
      // A run that ends beyond its piece means the paragraph goes on in the next piece. If piece 0
      // covers 1000 to 1100 and its run ends at 1500, the search restarts at piece 1's first
      // position, say 3000; a run ending there at 3050 inside the piece makes paraPiece 1 and
      // paraEnd 3050.
      if (d.paraCursor.runEnd <= end || d.paraCursor.runEnd == UINT32_MAX || i + 1 >= d.mainPieces) {
        paraPiece = i;
        paraEnd = d.paraCursor.runEnd;
        paraPrm = pc.prm;
        return;
      }
      at = d.pieces[++i].fc;
    }
  }

  void ParagraphStep() {
    FindParagraph();
    WWCURSOR& c = d.paraCursor;
    unsigned b = c.exception;
    // Offset 0 means no exception, and one whose length byte would reach the page's count byte is
    // treated the same way. Such a paragraph gets plain defaults.
    if (b == 0 || 2 * b >= WW_PAGE - 1) {
      d.chp = WwDefaultChp();
      d.pap = WWPARAPROPS{};
      d.toggleStyle = uint8_t(WwStyleIndex(d, 0));
    } else {
      // The length is in two-byte units and the sprms start eight bytes in. With b = 200 and a
      // length of 6, they are bytes 408 to 411.
      size_t from = 2 * b + 8, to = std::min<size_t>(2 * b + 2 * c.data[2 * b], WW_PAGE - 1);
      // A permutation among the paragraph's own modifiers renames its style; it holds for that
      // paragraph only, so a read from any spot finds the same style.
      const bool sprms = from < to;
      unsigned code = WwPermutedStyle(p, sprms ? c.data + from : nullptr, sprms ? to - from : 0,
                                      d.complex ? paraPrm : 0, c.data[2 * b + 1]);
      unsigned index = WwStyleIndex(d, code);
      WWSTYLE* s = WwStyle(p, index);
      // WwStyle has already fallen back to the style of code 0 in this case, so the recorded code
      // must say the same.
      if (index >= d.styles.size()) code = 0;
      if (s) {
        WwStylePap(d, *s, &d.pap);
        d.chp = s->chp;
        d.toggleStyle = uint8_t(s - d.styles.data());
      } else {
        d.pap = WWPARAPROPS{};
        d.chp = WwDefaultChp();
      }
      d.pap.style = uint8_t(code);
      // Order decides what wins: style first, then the paragraph's own sprms, then the piece's
      // modifier.
      if (sprms) WwApplySprms(p, c.data + from, to - from);
      if (d.complex) WwApplyPrm(p, paraPrm);
    }
    // Taken after all paragraph modifiers, because CharStep starts each character run from this
    // copy.
    d.baseChp = d.chp;
    WwSendParaProps(p);
  }

  // Rebuilds the character properties from the paragraph's, so nothing carries over from the
  // previous run. It must follow ParagraphStep whenever the paragraph changes.
  void CharStep() {
    FindRun(p, d.charCursor, d.charBins, fc);
    charEnd = d.charCursor.runEnd;
    d.chp = d.baseChp;
    // Cleared before the exception is applied, because WwReadPicture sets it and PutPicture sends
    // nothing without it.
    d.picRead = false;
    unsigned b = d.charCursor.exception;
    if (b != 0 && 2 * b < WW_PAGE - 1) {
      // Keeps the exception clear of the page's count byte: with b = 250 the length byte is at
      // 500, and at most the 10 bytes from 501 to 510 are used.
      size_t n = std::min<size_t>(d.charCursor.data[2 * b], WW_PAGE - 1 - (2 * b + 1));
      WwApplyChpx(p, &d.chp, d.charCursor.data + 2 * b + 1, n);
    }
    // Hidden text raises the flags at once, but they drop here only outside a field, where they
    // belong to the field's own state.
    if (d.chp.flagsB & WWB_HIDDEN) F |= 6;
    else if (fieldState == 0) F &= ~6;
    if (d.complex) WwApplyPrm(p, Piece().prm);
    SendCharProps();
  }

  void SendCharProps() {
    WWCHARPROPS& s = d.sentChp;
    const WWCHARPROPS& c = d.chp;
    struct Attr {
      bool a;
      uint8_t bit;
      uint16_t attr;
    };
    static const Attr kAttrs[] = {
        {true, WWA_BOLD, SOATTR_BOLD},          {true, WWA_ITALIC, SOATTR_ITALIC},
        {false, WWB_STRIKEOUT, SOATTR_STRIKEOUT}, {true, WWA_WUNDERLINE, SOATTR_WUNDERLINE},
        {true, WWA_DUNDERLINE, SOATTR_DUNDERLINE}, {true, WWA_DOTUNDERLINE, SOATTR_DOTUNDERLINE},
        {true, WWA_UNDERLINE, SOATTR_UNDERLINE}, {true, WWA_CAPS, SOATTR_CAPS},
        {false, WWB_SHADOW, SOATTR_SHADOW},     {false, WWB_OUTLINE, SOATTR_OUTLINE},
        {false, WWB_SMALLCAPS, SOATTR_SMALLCAPS}, {false, WWB_SUBSCRIPT, SOATTR_SUBSCRIPT},
        {false, WWB_SUPERSCRIPT, SOATTR_SUPERSCRIPT},
    };
    // Compares one bit at a time, so each attribute is switched separately. The hidden, special
    // and toggled bits have no entry and are not sent from here.
    for (const Attr& a : kAttrs) {
      bool now = ((a.a ? c.flagsA : c.flagsB) & a.bit) != 0;
      bool was = ((a.a ? s.flagsA : s.flagsB) & a.bit) != 0;
      if (now != was) WwPut<SORTN_PUTCHARATTR>(p, a.attr, uint16_t(now));
    }
    if (c.size != s.size) WwPut<SORTN_PUTCHARHEIGHT>(p, c.size);
    if (c.font != s.font) WwPut<SORTN_PUTCHARFONTBYID>(p, int32_t(c.font));
    s = c;
  }

  // Reads the block at fc: up to 128 bytes, not past the piece's end.
  bool ReadBlock() {
    blockPos = fc;
    // Run calls this only with fc below pieceEnd, so the subtraction cannot wrap. The block stops
    // at the piece's end because the next piece may lie anywhere in the file.
    uint32_t want = std::min<uint32_t>(WW_BLOCK, pieceEnd - fc);
    blockLen = uint32_t(WwReadAt(p, fc, block, want));
    // Remembered so that Run ends the text at this piece's end instead of going on to the next.
    if (blockLen < want) shortRead = true;
    return blockLen > 0;
  }

  void PutSpecial(uint16_t kind, uint16_t flags) { WwPut<SORTN_PUTSPECIALCHARX>(p, kind, flags); }

  // Closes the field and, for a SYMBOL instruction, sends the character it names. SYMBOL 183 \f
  // "Symbol" gives number 183 and the font between the last two quotes; other instructions leave
  // only their result.
  void FieldEnd() {
    fieldState = 0, F = 0;
    const char* s = instruction;
    size_t n = instructionLength;
    if (n > 6 && std::memcmp(s, "SYMBOL", 6) == 0) {
      size_t i = 6;
      while (i < n && (s[i] < '0' || s[i] > '9')) ++i;
      uint16_t number = 0;
      while (i < n && s[i] >= '0' && s[i] <= '9') number = uint16_t(number * 10 + (s[i++] - '0'));
      size_t close = n, open = n;
      // Searches backwards from the end, so the last pair of quotes wins. An index left at n means
      // no quote was found.
      for (size_t k = n; k-- > 6;) {
        if (s[k] == '"') {
          close = k;
          break;
        }
      }
      if (close < n) {
        for (size_t k = close; k-- > 6;) {
          if (s[k] == '"') {
            open = k;
            break;
          }
        }
      }
      // A number of 0, which is also what an instruction without digits gives, sends nothing.
      if (number != 0) {
        char name[WW_INSTRUCTION + 1] = {};
        if (open < close) {
          std::memcpy(name, s + open + 1, close - open - 1);
          WwPut<SORTN_PUTCHARFONTBYNAME>(p, uint16_t(0x1001), LPCSTR(name));
        } else {
          // Without a quoted name, the instruction's first six letters, SYMBOL, serve as the font
          // name.
          std::memcpy(name, s, 6);
          WwPut<SORTN_PUTCHARFONTBYNAME>(p, uint16_t(0x1007), LPCSTR(name));
        }
        WwPut<SORTN_PUTCHARX>(p, number, uint16_t(2));
        // Goes back to the font of the surrounding text, which sentChp still holds because the
        // symbol's font was sent without recording it.
        WwPut<SORTN_PUTCHARFONTBYID>(p, int32_t(d.sentChp.font));
      }
    }
    // The flags were cleared at the top, so a field ending inside hidden text has to raise them
    // again.
    if (d.chp.flagsB & WWB_HIDDEN) F |= 6;
  }

  void PutPicture();
  // 1: stop (a break answered 1); 0 go on; -1 the text ends.
  int RowMark();

  int Byte(uint8_t c, bool lastOfText) {
    // A field's result is shown even though F is nonzero there.
    bool show = F == 0 || fieldState == 2;
    bool special = (d.chp.flagsB & WWB_SPECIAL) != 0;
    if (c >= 0x20 && c <= 0x9F) {
      if (show) WwPut<SORTN_PUTCHAR>(p, uint16_t(c));
      else if (fieldState == 1 && instructionLength < WW_INSTRUCTION) instruction[instructionLength++] = char(c);
      return 0;
    }
    if ((c >= 0xA1 && c <= 0xFE) || c == 0 || c == 8 || (c >= 15 && c <= 18) || (c >= 22 && c <= 29)) {
      if (show) WwPut<SORTN_PUTCHAR>(p, uint16_t(c));
      return 0;
    }
    switch (c) {
      case 0xFF:
        if (show) WwPut<SORTN_PUTCHARX>(p, uint16_t(0xFF), uint16_t(SOCF_COUNT));
        return 0;
      case 1:
        if (special) PutPicture();
        return 0;
      case 7: return RowMark();
      case 9: PutSpecial(SOSPECIAL_TAB, F | SOCF_COUNT); return 0;
      case 10:
        // Only the pair 13, 10 ends a paragraph. The 13 itself falls to the default case and sends
        // nothing.
        if (prevByte != 13) return 0;
        // The text's final paragraph end is reported as the end of the file, not as a paragraph
        // break followed by one.
        if (lastOfText) return -1;
        return Break(SOBREAK_PARA) == 1 ? 1 : 0;
      case 11: PutSpecial(SOSPECIAL_HARDLINE, F | SOCF_COUNT); return 0;
      case 12:
        PutSpecial(SOSPECIAL_HARDPAGE, SOCF_COUNT);
        // fc already points past this character, so the properties are worked out again for the
        // text after the page break.
        ParagraphStep();
        CharStep();
        return 0;
      case 19:
        // Starts a fresh instruction and holds text back; from here printable characters are
        // collected until code 20 or 21.
        if (special) instructionLength = 0, fieldState = 1, F = 6;
        return 0;
      case 20:
        if (special) {
          fieldState = 2;
          // Lowers the flags from 6 to 2 for the result, but text in a hidden run keeps the full
          // value.
          if (!(d.chp.flagsB & WWB_HIDDEN)) F = 2;
        }
        return 0;
      case 21:
        if (special) FieldEnd();
        return 0;
      case 30: PutSpecial(SOSPECIAL_HARDHYPHEN, F | SOCF_COUNT); return 0;
      case 31: PutSpecial(SOSPECIAL_OPTHYPHEN, F | SOCF_COUNT); return 0;
      case 0xA0: PutSpecial(SOSPECIAL_HARDSPACE, F | SOCF_COUNT); return 0;
      default: return 0;
    }
  }

  int16_t Run();
};

CHBORDER Border(const WWDOC& d, uint16_t w) {
  static const uint8_t kColours[17][3] = {
      {0, 0, 0},     {0, 0, 0},     {0, 0, 255},   {0, 255, 255}, {0, 255, 0},   {255, 0, 255},
      {255, 0, 0},   {255, 255, 0}, {255, 255, 255}, {0, 0, 127}, {0, 127, 127}, {0, 127, 0},
      {127, 0, 127}, {127, 0, 0},   {127, 127, 0}, {64, 64, 64},  {0, 0, 0}};
  CHBORDER b{};
  unsigned colour = 0;
  if (d.version == 1) {
    // Version 1 keeps the line kind in bits 6 to 8. Low bits that are set then triple the width:
    // 0x41 is kind 1, so 15 becomes 45 with style 2.
    switch ((w >> 6) & 7) {
      case 1: b.width = 15, b.style = 0; break;
      case 2: b.width = 30, b.style = 0; break;
      case 4: b.width = 60, b.style = 0; break;
      case 6: b.width = 15, b.style = 0x20; break;
      case 7: b.width = 15, b.style = 4; break;
      default: b.width = 0, b.style = 1; break;
    }
    if (w & 7) b.style = 2, b.width = uint16_t(b.width * 3);
    if (w & 0x4000) b.style |= 0x10;
  } else {
    // Version 2 has the width in bits 0 to 2 and the kind in bits 3 and 4. For 0x12 the width is 2
    // * 15 = 30 and kind 2 doubles it to 60.
    b.width = uint16_t((w & 7) * 15);
    switch ((w >> 3) & 3) {
      case 0: b.style = 1; break;
      case 1: b.style = 0; break;
      case 2: b.style = 8, b.width = uint16_t(b.width * 2); break;
      default: b.style = 2, b.width = uint16_t(b.width * 3); break;
    }
    if (w & 0x20) b.style |= 0x10;
    colour = (w >> 6) & 31;
  }
  // Colour numbers above 16 have no table row and stay at the zeros b started with.
  if (colour <= 16) std::memcpy(b.colour, kColours[colour], 3);
  return b;
}

int Reader::RowMark() {
  // Works from the properties last sent, so the row it closes is the one the host has been told
  // about.
  const WWPARAPROPS& s = d.sentPap;
  if (s.rowEnd) {
    const WWROWDEF& r = d.row;
    // The sign of the height picks the rule: 0 gives 1, positive gives 2, negative gives 3 with
    // the height sent as its magnitude.
    uint16_t rule = r.height == 0 ? 1 : r.height > 0 ? 2 : 3;
    uint16_t height = uint16_t(r.height < 0 ? -r.height : r.height);
    unsigned cells = std::min<unsigned>(r.cells, WW_MAXCELLS);
    WwPut<SORTN_PUTTABLEROWFORMAT>(p, int32_t(r.left), height, rule, uint16_t(r.gap), r.align, uint16_t(cells));
    // Set again below when the row has a first merged cell. WwSendParaProps then repeats indents,
    // spacing, alignment and tabs even if they have not changed.
    d.force = false;
    uint16_t prev = 0;
    for (unsigned i = 0; i < cells; ++i) {
      const WWCELLDEF& c = r.cell[i];
      CHCELLFORMAT f{};
      f.width = uint16_t(r.width[i]);
      if (c.firstMerged) {
        f.mergeFlags = 2;
        d.force = true;
      } else if (c.merged) {
        // Each merged cell takes over the flags of the one before, and the last swaps bit 2 for
        // bit 1. A merge of three cells therefore gives 2, 2, 1.
        bool lastOfMerge = i + 1 >= cells || !r.cell[i + 1].merged;
        f.mergeFlags = uint16_t(lastOfMerge ? ((prev | 1) & ~2) : prev);
      }
      prev = f.mergeFlags;
      f.shading = c.shading;
      f.borderLeft = Border(d, c.border[1]);
      f.borderRight = Border(d, c.border[2]);
      f.borderTop = Border(d, c.border[0]);
      f.borderBottom = Border(d, c.border[3]);
      WwPut<SORTN_PUTTABLECELLINFO>(p, static_cast<const CHCELLFORMAT*>(&f));
    }
    // The break comes last because it may end the read, and the row's format must have been sent
    // by then.
    return Break(SOBREAK_TABLEROW) == 1 ? 1 : 0;
  }
  if (s.inTable) return Break(SOBREAK_TABLECELL) == 1 ? 1 : 0;
  return 0;
}

void Reader::PutPicture() {
  // Only a picture this run's exception named is sent: an earlier run's record is stale.
  if (!d.picRead) return;
  const WWPICTURE& c = d.pic;
  const WWPICTURE& v = d.prevPic;
  CHGRAPHICOBJECT g{};
  g.size = sizeof g;
  g.sources = v.position ? SOGO_PICTURE | SOGO_OLE : SOGO_PICTURE;
  if (v.position) {
    // Skips the earlier picture's header, so the object range covers only its data.
    g.object.offset = LONG(v.position + v.headerLength);
    g.object.length = LONG(v.total - v.headerLength);
  }
  if (c.mode == 98) {
    g.formatId = 1501;
    g.picture.linked = 1;
    std::memcpy(g.picture.path, c.linkName, std::min<size_t>(std::strlen(c.linkName), 143));
  } else if (c.mode == 99) {
    g.formatId = FIID_WORDBITMAP;
    // This mode hands over the whole record, header included, while the mode below starts after
    // the header.
    g.picture.offset = LONG(c.position);
    g.picture.length = LONG(c.total);
  } else {
    g.formatId = FIID_METAFILEB;
    g.picture.offset = LONG(c.position + c.headerLength);
    g.picture.length = LONG(c.total - c.headerLength);
  }
  g.naturalHeight = c.goalHeight;
  g.naturalWidth = c.goalWidth;
  // The picture record orders its crops left, top, right, bottom; the host gets top, left, bottom,
  // right.
  g.crop[0] = c.crop[1], g.crop[1] = c.crop[0], g.crop[2] = c.crop[3], g.crop[3] = c.crop[2];
  // The scale is in thousandths and applies after cropping: a goal of 2000 with 100 cut from each
  // side at scale 500 gives 1800 * 500 / 1000 = 900.
  g.shownHeight = (int32_t(c.goalHeight) - c.crop[1] - c.crop[3]) * int32_t(c.scaleY) / 1000;
  g.shownWidth = (int32_t(c.goalWidth) - c.crop[0] - c.crop[2]) * int32_t(c.scaleX) / 1000;
  if (c.mode == 98) {
    static const uint16_t kStyles[] = {0, 8, 2, 0x10};
    for (CHBORDER& b : g.borders) {
      b.width = 15;
      b.style = c.borderStyle < 4 ? kStyles[c.borderStyle] : 0;
    }
  } else {
    g.borders[0] = Border(d, c.border[1]);
    g.borders[1] = Border(d, c.border[0]);
    g.borders[2] = Border(d, c.border[2]);
    g.borders[3] = Border(d, c.border[3]);
  }
  WwPut<SORTN_PUTGRAPHICOBJECT>(p, static_cast<const CHGRAPHICOBJECT*>(&g));
  d.pic.position = 0;
  // Each header is sent once; a second picture character in the same run sends nothing.
  d.picRead = false;
}

int16_t Reader::Run() {
  CHSPOT& s = p->spot;
  if (d.pieces.empty()) {
    WwPut<SORTN_PUTBREAK>(p, int16_t(SOBREAK_EOF), int32_t(0));
    return -1;
  }
  SetPiece(std::min<size_t>(s.pieceIndex, d.pieces.size() - 1));
  fc = s.blockPos + s.blockOffset;
  // A spot outside its piece restarts at the piece's beginning. A position equal to the end is
  // kept, and the loop below moves on from it.
  if (fc < Piece().fc || fc > pieceEnd) fc = Piece().fc;
  blockPos = fc;
  // Steps back to the section in force, and SectionStep then applies it and moves the index on
  // again.
  if (s.nextSection > 0) --s.nextSection;
  // Each read begins from default records, so properties are sent again where they differ from the
  // defaults, whatever an earlier read sent.
  d.sentChp = WwDefaultChp();
  d.sentPap = WWPARAPROPS{};
  d.row = WWROWDEF{};
  d.row.align = SOALIGN_LEFT;
  d.pic = d.prevPic = WWPICTURE{};
  d.force = false;
  SectionStep();
  ParagraphStep();
  CharStep();
  // Sent even when equal to the defaults, since the comparison in CharStep would then have sent
  // neither.
  WwPut<SORTN_PUTCHARHEIGHT>(p, d.sentChp.size);
  WwPut<SORTN_PUTCHARFONTBYID>(p, int32_t(d.sentChp.font));
  prevByte = -1;
  const size_t lastPiece = std::min(d.mainPieces, d.pieces.size());
  for (;;) {
    // A loop and not a single test, so that empty pieces are passed over.
    while (fc >= pieceEnd) {
      if (shortRead || piece + 1 >= lastPiece) {
        Break(SOBREAK_EOF);
        return -1;
      }
      SetPiece(piece + 1);
      fc = Piece().fc;
      // Pieces need not follow each other in the file, so the block held for the old piece must
      // not serve the new one.
      blockLen = 0;
      // FindParagraph may already have looked ahead to a later piece; until that piece is passed,
      // the paragraph is still the same.
      if (piece > paraPiece) ParagraphStep();
      CharStep();
    }
    if (fc < blockPos || fc >= blockPos + blockLen) {
      if (!ReadBlock()) {
        Break(SOBREAK_EOF);
        return -1;
      }
    }
    // One position can pass several section ends at once, as with empty sections. The guard and
    // the unchanged-end test stop the loop when stepping makes no progress.
    for (size_t guard = 0; Cp() >= d.sectionEnd && guard < d.sectionEnds.size() + 1; ++guard) {
      uint32_t before = d.sectionEnd;
      SectionStep();
      if (d.sectionEnd == before) break;
    }
    if ((piece == paraPiece && fc >= paraEnd) || piece > paraPiece) {
      ParagraphStep();
      // Needed even inside an unchanged character run, because the base properties it builds on
      // have just been replaced.
      CharStep();
    } else if (fc >= charEnd) {
      CharStep();
    }
    uint8_t c = block[fc - blockPos];
    // Moved on before the byte is handled, so a break stores the position after it.
    ++fc;
    bool last = fc >= pieceEnd && piece + 1 >= lastPiece;
    int r = Byte(c, last);
    prevByte = c;
    // 0 means the host stopped the read and more may follow; -1 means the text has ended.
    if (r == 1) return 0;
    if (r < 0) {
      Break(SOBREAK_EOF);
      return -1;
    }
  }
}

}  // namespace

void WwSendParaProps(WWPROC* p) {
  WWDOC& d = *p->doc;
  WWPARAPROPS& s = d.sentPap;
  const WWPARAPROPS& c = d.pap;
  bool force = d.force;
  if (s.inTable != c.inTable || s.rowEnd != c.rowEnd) {
    if (!s.inTable && c.inTable) WwPut<SORTN_BEGINTABLE>(p);
    // A table closes only after a row end was sent and the next paragraph lies outside it. The row
    // definition is then reset so that the next table does not inherit it.
    if (s.inTable && s.rowEnd && !c.inTable) {
      WwPut<SORTN_ENDTABLE>(p);
      d.row = WWROWDEF{};
      d.row.align = SOALIGN_LEFT;
    }
  }
  // Hanging: the first line starts left of the left indent (the first-line indent is relative).
  bool hanging = s.first < 0 || c.first < 0;
  if (force || s.left != c.left || s.first != c.first || s.right != c.right)
    WwPut<SORTN_PUTPARAINDENTS>(p, int32_t(c.left), int32_t(c.right), int32_t(c.left + c.first));
  if (force || s.line != c.line || s.before != c.before || s.after != c.after) {
    // The sign carries the rule: 0 is automatic, a positive value is kind 2, and a negative one is
    // kind 3 with its magnitude sent.
    uint16_t kind = c.line == 0 ? SOSPACING_AUTO : c.line > 0 ? 2 : 3;
    int32_t line = c.line < 0 ? -int32_t(c.line) : c.line;
    WwPut<SORTN_PUTPARASPACING>(p, kind, line, int32_t(uint16_t(c.before)), int32_t(uint16_t(c.after)));
  }
  if (force || s.align != c.align) {
    static const uint16_t kAlign[] = {SOALIGN_LEFT, SOALIGN_CENTER, SOALIGN_RIGHT, SOALIGN_JUSTIFY};
    if (c.align < 4) WwPut<SORTN_PUTPARAALIGN>(p, kAlign[c.align]);
  }
  bool differ = s.tabCount != c.tabCount;
  for (unsigned i = 0; !differ && i < c.tabCount; ++i)
    differ = s.tabs[i].position != c.tabs[i].position || s.tabs[i].type != c.tabs[i].type;
  // A hanging paragraph, or one following it, sends its tabs every time, because the extra stop
  // below depends on the left indent and not on the tab list.
  if (force || differ || hanging) {
    bool implicit = hanging && c.left != 0;
    WwPut<SORTN_STARTTABSTOPS>(p);
    auto put = [&](uint16_t type, uint16_t leader, int32_t pos, uint16_t ch = ' ') {
      CHTABSTOP t{type, ch, leader, pos};
      WwPut<SORTN_PUTTABSTOP>(p, static_cast<const CHTABSTOP*>(&t));
    };
    bool implicitSent = false;
    for (unsigned i = 0; i < c.tabCount; ++i) {
      const WWTABSTOP& t = c.tabs[i];
      // A hanging indent acts as a tab stop of its own, put in its sorted place: with left 720 and
      // stops at 360 and 1440, the host gets 360, 720, 1440.
      if (implicit && !implicitSent && t.position > c.left) {
        put(1, ' ', c.left);
        implicitSent = true;
      }
      unsigned align = t.type & 7, leader = (t.type >> 3) & 7;
      // Bar tabs, alignment 4, and stops at position 0 are left out.
      if (t.position == 0 || align == 4) continue;
      uint16_t type = align == 1 ? 3 : align == 2 ? 2 : align == 3 ? 4 : 1;
      uint16_t lead = leader == 1 ? '.' : leader == 2 ? '-' : leader == 3 ? '_' : ' ';
      put(type, lead, t.position, align == 3 ? '.' : ' ');
    }
    if (implicit && c.tabCount == 0) put(1, ' ', c.left);
    WwPut<SORTN_ENDTABSTOPS>(p);
  }
  // A table paragraph whose only stop has alignment 3 gets a tab sent ahead of its text, which
  // moves the text to that stop.
  if (c.inTable && c.tabCount == 1 && (c.tabs[0].type & 7) == 3)
    WwPut<SORTN_PUTSPECIALCHARX>(p, uint16_t(SOSPECIAL_TAB), uint16_t(SOCF_COUNT));
  s = c;
}

void WwReadPicture(WWPROC* p) {
  WWDOC& d = *p->doc;
  WWPICTURE& c = d.pic;
  uint8_t h[58] = {};
  // The position must be set by the caller. Bytes the file does not have stay 0.
  WwReadAt(p, c.position, h, sizeof h);
  auto w = [&](size_t at) { return uint16_t(h[at] | h[at + 1] << 8); };
  c.total = w(0) | uint32_t(w(2)) << 16;
  c.headerLength = w(4);
  c.mode = w(6);
  // A header of 8 bytes or less has no size fields, so the sizes, scales and crops already in the
  // record stay as they are.
  if (c.headerLength > 8) {
    c.goalWidth = w(28), c.goalHeight = w(30), c.scaleX = w(32), c.scaleY = w(34);
    for (int i = 0; i < 4; ++i) c.crop[i] = int16_t(w(36 + 2 * i));
    c.borderStyle = w(44);
  }
  if (c.mode == 98) {
    uint8_t n = 0;
    // The name follows the fields read above.
    uint32_t at = c.position + (c.headerLength > 8 ? 46 : 8);
    // Cleared first so that the name ends in a zero: its length is at most 255 and the buffer
    // holds 256.
    std::memset(c.linkName, 0, sizeof c.linkName);
    if (WwReadAt(p, at, &n, 1) == 1) WwReadAt(p, at + 1, c.linkName, n);
    // A linked picture is marked as having no data here; PutPicture goes by the mode and the name
    // instead.
    c.position = 0;
  }
  for (int i = 0; i < 4; ++i) c.border[i] = c.headerLength > 46 ? w(46 + 2 * i) : 0;
  d.picRead = true;
}

int16_t WwStreamRead(HFILE file, HPROC proc) {
  WWPROC* p = VwProc<WWPROC>(proc);
  if (!p || !p->doc) return -1;
  p->file = file;
  // Modifiers may send to the host only during a read. Resolve switches this off while it builds
  // styles.
  p->doc->reading = true;
  // A new Reader for each call means that only the spot and the WWDOC carry over between reads.
  Reader r{p, *p->doc};
  int16_t result = r.Run();
  p->doc->reading = false;
  return result;
}

int16_t WwStreamTell(HFILE, HPROC proc) {
  WWPROC* p = VwProc<WWPROC>(proc);
  if (p && p->doc) {
    // Only the page numbers are refreshed; the position itself was stored by SaveSpot at the last
    // break.
    p->spot.paraPage = p->doc->paraCursor.page;
    p->spot.charPage = p->doc->charCursor.page;
  }
  return 0;
}

int16_t WwStreamSeek(HFILE file, HPROC proc) {
  WWPROC* p = VwProc<WWPROC>(proc);
  if (p) {
    // Nothing is repositioned here, since Run takes its start from the spot. Only the file handles
    // are renewed.
    p->file = file;
    p->frame.stream.handle = file;
  }
  return 0;
}
