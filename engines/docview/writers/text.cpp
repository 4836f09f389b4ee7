// The plain-text writer (CF_TEXT): characters, tabs and line ends only.
#include "frame.h"

namespace wr {
namespace {

class TextWriter : public Writer {
 public:
  explicit TextWriter(WRJOB* job) : Writer(job, "Text", 8192, 8192, 4096, false) {}

 protected:
  bool Chars(const BYTE* p, DWORD n, WORD) override {
    out_.PutNonZero(p, n);
    return !out_.failed();
  }

  void Handle(const Step& s) override {
    if (!started_) return;
    if (!s.token) {
      if (s.ch) out_.Ch(s.ch);
      return;
    }
    switch (s.code) {
      case CHT_CHARX:
        if (!(s.op[0] & SOCF_HIDDEN)) out_.Ch(s.op[1]);
        break;
      case CHT_SPECIALCHAR:
        if (s.op[0] & SOCF_HIDDEN) break;
        if (s.op[1] == SOSPECIAL_TAB || s.op[1] == SOSPECIAL_TAB2) out_.Ch(9);
        else if (s.op[1] == SOSPECIAL_HARDLINE) out_.Str("\r\n");
        break;
      case CHT_BREAK:
        if (s.op[0] == SOBREAK_PARA || s.op[0] == SOBREAK_TABLEROW) out_.Str("\r\n");
        else if (s.op[0] == SOBREAK_TABLECELL) out_.Ch(9);
        break;
      case CHT_GRAPHICOBJECT:
        job_->status |= WRS_GRAPHIC;
        break;
      default:
        break;
    }
  }
};

}  // namespace
}  // namespace wr

BOOL WrWriteText(WRJOB* job, WRPOS start, WRPOS end) {
  wr::TextWriter w(job);
  HGLOBAL h = w.Run(start, end);
  if (!h) return FALSE;
  return wr::ToClipboard(h, nullptr) != 0;
}
