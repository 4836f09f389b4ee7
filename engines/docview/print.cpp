// Printing: the document (or the selection) laid out again in twips on the printer's metrics and
// painted line by line, page by page and band by band, the view deciding at each page end.
#include <algorithm>
#include <cstring>

#include "cache.h"
#include "paint.h"
#include "selection.h"
#include "view.h"

namespace {

// The display's state borrowed for a job. The destructor puts the fields back however the job
// ends; layouts are remade only on the normal way out (a bail-out closes the display anyway).
class Borrowed {
 public:
  explicit Borrowed(DocView* v)
      : v_(v),
        tpu_(v->layout.tpu),
        upp_(v->layout.upp),
        measureDC_(v->layout.measureDC),
        curDC_(v->paint.curDC),
        dcCount_(v->paint.dcCount),
        left_(v->layout.leftEdge),
        right_(v->layout.rightEdge),
        mode_(v->mode),
        width_(v->layout.width),
        key_(v->fonts.printerKey) {}
  ~Borrowed() {
    if (v_->fonts.printerKey.faceAtom && v_->fonts.printerKey.faceAtom != key_.faceAtom)
      GlobalDeleteAtom(v_->fonts.printerKey.faceAtom);
    v_->fonts.printerKey = key_;
    v_->layout.tpu = tpu_;
    v_->layout.upp = upp_;
    v_->layout.measureDC = measureDC_;
    v_->paint.curDC = curDC_;
    v_->paint.dcCount = dcCount_;
    v_->layout.leftEdge = left_;
    v_->layout.rightEdge = right_;
    v_->mode = mode_;
    v_->layout.width = width_;
    v_->viewFlags &= BYTE(~(WPVF_PRINTING | WPVF_PRINTTODC));
  }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;

 private:
  DocView* v_;
  int tpu_, upp_;
  HDC measureDC_, curDC_;
  int dcCount_;
  LONG left_, right_;
  int mode_;
  LONG width_;
  UTFONTSPEC key_;
};

void Renormalise(DocView* v) {
  WPREMEASUREALL(v);
  _UTPURGEFONTCACHE();
  if (v->lastChunk >= 0 && (v->state & WPSF_SELECTION)) {
    WPNORMALIZEPOS(&v->sel.anchor, v);
    WPNORMALIZEPOS(&v->sel.active, v);
  }
}

// The next line, without reading on.
bool NextLine(WPPOS* p, DocView* v) {
  if (p->line + 1 < WPLINECOUNT(p->chunk, v)) {
    p->line++;
    return true;
  }
  const int nc = WPNEXTCHUNK(p->chunk, false, v);
  if (nc < 0) return false;
  p->chunk = int16_t(nc);
  p->line = 0;
  return true;
}

bool SameLine(const WPPOS& a, const WPPOS& b) { return a.chunk == b.chunk && a.line == b.line; }

// Lays out and paints the range; true when the view stopped the job.
bool PrintRange(DocView* v, PLXPRINTINFO* pi, bool selection) {
  HDC dc = v->paint.curDC;
  HWND view = WPVIEWWINDOW(v);
  WPPOS cur{0, 0, 0, 0}, last{0, 0, 0, 0};
  if (selection) {
    const bool forward = WPCOMPARELINES(v->sel.anchor, v->sel.active, v) <= 0;
    cur = forward ? v->sel.anchor : v->sel.active;
    last = forward ? v->sel.active : v->sel.anchor;
  }
  pi->page[1] = int16_t(-pi->page[1]);
  pi->page[3] = int16_t(-pi->page[3]);
  const LONG pageTop = pi->page[1], pageBottom = pi->page[3];
  LONG y = pageTop - LONG(pi->reservedAbove);
  WPPOS pageStart = cur;
  LONG pageY = y;
  bool firstOnPage = true, hardBreak = false;
  // The view's answer at a page end or the range's end: below 0 stop, above 0 go on, 0 the
  // same page again into the next band.
  auto ask = [&](WPARAM ended) {
    LRESULT r = SendMessage(view, PLXVW_PRINTPAGE, ended, reinterpret_cast<LPARAM>(pi));
    firstOnPage = true;
    hardBreak = false;
    SetMapMode(dc, MM_TWIPS);
    return r;
  };
  for (;;) {
    const LONG h = WPLINEHEIGHT(cur, v);
    LONG bottom = y - h;
    // A line that starts a page is painted on it however tall it is: sending it on would
    // print pages without end.
    if (!firstOnPage && (bottom < pageBottom || hardBreak)) {
      if (!hardBreak) WPPAGEENDCLOSE(v, dc, cur.chunk, cur.line, 0, int(y), 0);
      const LRESULT r = ask(0);
      if (r < 0) return true;
      if (r > 0) {
        y = pageTop;
        bottom = y - h;
        pageStart = cur;
        pageY = y;
      } else {
        cur = pageStart;
        y = pageY;
        continue;
      }
    }
    WPPAINTFLAGS pf{WORD(WPPAINT_PRINT | (firstOnPage ? WPPAINT_NEWPAGE : 0)), 0};
    WPPAINTLINE(cur.chunk, cur.line, 0, int(y), &pf, v, nullptr);
    firstOnPage = false;
    if (pf.out & 1) hardBreak = true;
    y = bottom;
    pi->lastPageUsed = WORD(std::clamp<LONG>(pageTop - y, 0, 0xFFFF));
    const bool rangeEnd = selection && SameLine(cur, last);
    if (rangeEnd || !NextLine(&cur, v)) {
      if (rangeEnd) WPPAGEENDCLOSE(v, dc, cur.chunk, cur.line, 0, int(y), 1);
      const LONG used = pageTop - y;
      const LRESULT r = ask(1);
      if (r < 0) return true;
      if (r > 0) {
        pi->lastPageUsed = WORD(std::clamp<LONG>(used, 0, 0xFFFF));
        return false;
      }
      cur = pageStart;
      y = pageY;
    }
  }
}

}  // namespace

LRESULT WPPRINT(DocView* v, HDC into, PLXPRINTINFO* pi) {
  if (!pi || !(v->state & WPSF_SETUP) || v->sec.type != CHSEC_WP) return 1;
  if (pi->wholeSection) WPREADALL(v);
  if (v->lastChunk < 0) return 1;
  const bool selection = !pi->wholeSection;
  bool aborted;
  {
    Borrowed borrowed(v);
    v->layout.tpu = 1;
    v->layout.upp = 1;
    v->layout.measureDC = pi->dc;
    v->paint.curDC = into ? into : pi->dc;
    v->paint.dcCount = 1;
    v->layout.leftEdge = pi->page[0];
    v->layout.rightEdge = pi->page[2];
    v->layout.width = 0;
    v->mode = WPMODE_PREVIEW;
    char face[sizeof pi->font.face + 1] = {};
    std::memcpy(face, pi->font.face, sizeof pi->font.face);
    v->fonts.printerKey = UTFONTSPEC{face[0] ? GlobalAddAtom(face) : ATOM(0), int16_t(pi->font.halfPoints), 0, 0};
    v->viewFlags |= BYTE(WPVF_PRINTING | (into ? WPVF_PRINTTODC : 0));
    Renormalise(v);
    SetMapMode(v->paint.curDC, MM_TWIPS);
    if (v->layout.measureDC != v->paint.curDC) SetMapMode(v->layout.measureDC, MM_TWIPS);
    aborted = PrintRange(v, pi, selection);
  }
  Renormalise(v);
  if (v->lastChunk >= 0) WPNORMALIZEPOS(&v->scroll.top, v);
  InvalidateRect(v->hdr->display, nullptr, TRUE);
  return aborted ? 1 : 0;
}
