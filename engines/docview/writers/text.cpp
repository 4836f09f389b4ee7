// The plain-text writer (CF_TEXT): characters, tabs and line ends only. Its UTF-8 form (for
// hosts that asked for it) writes the same content with each character converted from the
// character set of its font, and LF line ends.
#include <cstring>

#include "frame.h"

namespace wr {
namespace {

constexpr DWORD kReplacement = 0xFFFD;  // a character the view cannot show either

// What each byte of a font of the character set writes in UTF-8 (the zero byte nothing).
const Out::ByteMap& Utf8Map(BYTE charset) {
  static Out::ByteMap maps[sizeof kSoCharsets];
  static bool made[sizeof kSoCharsets] = {};
  size_t i = 1;
  while (i < sizeof kSoCharsets && kSoCharsets[i] != charset) ++i;
  if (i == sizeof kSoCharsets) i = 1;  // ANSI
  if (!made[i]) {
    for (int b = 1; b < 256; ++b) {
      DWORD u = PlxCharToUnicode(kSoCharsets[i], BYTE(b));
      maps[i].length[b] = BYTE(PlxUnicodeToUtf8(u ? u : kReplacement, maps[i].text[b]));
    }
    maps[i].length[0] = 0;
    made[i] = true;
  }
  return maps[i];
}

class TextWriter : public Writer {
 public:
  TextWriter(WRJOB* job, bool utf8) : Writer(job, "Text", 8192, 8192, 4096, false), utf8_(utf8) {
    map_ = &Utf8Map(ANSI_CHARSET);
  }

 protected:
  bool Chars(const BYTE* p, DWORD n, WORD) override {
    if (utf8_) out_.PutMapped(p, n, *map_);
    else out_.PutNonZero(p, n);
    if (n) lineStart_ = false;
    return !out_.failed();
  }

  void Handle(const Step& s) override {
    if (utf8_ && s.token && s.code == CHT_FONTID) Font(Get32(s.op));
    if (!started_) return;
    if (!s.token) {
      if (s.ch) Char(s.ch);
      return;
    }
    switch (s.code) {
      case CHT_CHARX:
        if (!(s.op[0] & SOCF_HIDDEN)) Char(s.op[1]);
        break;
      case CHT_SPECIALCHAR:
        if (s.op[0] & SOCF_HIDDEN) break;
        switch (s.op[1]) {
          case SOSPECIAL_TAB: case SOSPECIAL_TAB2: Put("\t"); break;
          case SOSPECIAL_HARDLINE: LineEnd(); break;
          // A page break inside a paragraph starts a new line, so the words on its two sides
          // stay apart.
          case SOSPECIAL_HARDPAGE:
            if (!lineStart_) LineEnd();
            break;
          // The view shows a space and a hyphen there, and the words around them stay apart.
          case SOSPECIAL_HARDSPACE: Put(utf8_ ? "\xC2\xA0" : "\xA0"); break;
          case SOSPECIAL_HARDHYPHEN: Put("-"); break;
          case SOSPECIAL_UNMAPPED:
            if (utf8_) Put("\xEF\xBF\xBD");
            break;
          default: break;
        }
        break;
      case CHT_BREAK:
        if (s.op[0] == SOBREAK_PARA || s.op[0] == SOBREAK_TABLEROW) LineEnd();
        else if (s.op[0] == SOBREAK_TABLECELL) Put("\t");
        break;
      case CHT_GRAPHICOBJECT:
        job_->status |= WRS_GRAPHIC;
        break;
      default:
        break;
    }
  }

 private:
  void Char(BYTE c) {
    lineStart_ = false;
    if (!utf8_) {
      out_.Ch(c);
      return;
    }
    out_.Put(map_->text[c], map_->length[c]);
  }
  void Put(const char* s) {
    lineStart_ = false;
    out_.Str(s);
  }
  void LineEnd() {
    out_.Str(utf8_ ? "\n" : "\r\n");
    lineStart_ = true;
  }

  // The character set of the font now in use: its own where the font table gives one, the
  // symbol encoding for the Symbol face, else the section's (already ANSI in the chunks).
  void Font(LONG id) {
    std::string face;
    WORD family = 0;
    BYTE charset = ANSI_CHARSET;
    if (FaceOf(id, &face, &family) && !SoFamilyCharset(family, &charset) && lstrcmpi(face.c_str(), "Symbol") == 0)
      charset = SYMBOL_CHARSET;
    map_ = &Utf8Map(charset);
  }

  bool utf8_;
  bool lineStart_ = true;
  const Out::ByteMap* map_;
};

}  // namespace
}  // namespace wr

BOOL WrWriteText(WRJOB* job, WRPOS start, WRPOS end) {
  wr::TextWriter w(job, false);
  HGLOBAL h = w.Run(start, end);
  if (!h) return FALSE;
  return wr::ToClipboard(h, nullptr) != 0;
}

BOOL WrWriteUtf8Text(WRJOB* job, WRPOS start, WRPOS end) {
  wr::TextWriter w(job, true);
  HGLOBAL h = w.Run(start, end);
  if (!h) return FALSE;
  return wr::ToClipboard(h, WR_UTF8TEXTFORMAT) != 0;
}
