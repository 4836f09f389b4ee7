// The line walk: items, fonts, highlights and room, one spelling for layout, map and painting.
#include "linewalk.h"

#include <cstring>

#include "highlights.h"
#include "layout.h"
#include "tokens.h"
#include "view.h"

// Steps through one line's items while keeping the font in effect, the highlight scan and x in
// step, so layout, line map and painting come to the same positions. A caller repeats Next and
// then asks hidden, Room or FontToken about the item just read. Next adds only a marker's room to
// x and FontToken only an overhang; adding Room is left to the caller. The constructor may open a
// highlight scan, and the destructor closes it only if it was opened.
WPLINEWALK::WPLINEWALK(DocView* v, int16_t chunk, const BYTE* p, size_t n, WORD start, const UTFONTSPEC& font, HDC dc,
                       Units units, bool highlights)
    : v_(v), chunk_(chunk), p_(p), n_(n), next_(start), dc_(dc), key_(font), font_(WPFONT(dc, font)) {
  // A marker takes an icon's room: 32 screen pixels, their twips while printing.
  const LONG room = (v->viewFlags & WPVF_PRINTING) ? WPHLICONWIDTH(v, true) : 32 * v->layout.upp;
  markerRoom_ = units == LAYOUT ? room : room / v->layout.upp;
  scanning_ = highlights && WPHLSCANSTART(chunk, start, &hl_, v) != 0;
}

WPLINEWALK::~WPLINEWALK() {
  if (scanning_) WPHLSCANEND(&hl_);
}

bool WPLINEWALK::Next(size_t end) {
  steps_ = 0;
  dataEnd_ = false;
  if (next_ >= end) return false;
  it_ = DvReadItem(p_, n_, next_);
  // The end of the data lies past the last run: the highlights are never stepped there.
  if (it_.at >= end) return false;
  if (it_.kind == DvItem::END) {
    dataEnd_ = true;
    return false;
  }
  // Moves on only past the checks above, so an item refused at `end` is read again by a later call
  // with a larger `end`.
  next_ = it_.next;
  if (scanning_) {
    steps_ = WPHLSCANSTEP(chunk_, WORD(it_.at), &hl_, v_);
    if (steps_ & WPHLSTEP_MARKER) {
      markerX_ = x;
      x += markerRoom_;
    }
  }
  return true;
}

bool WPLINEWALK::hidden() const {
  if (!scanning_ || !hl_.hidden) return false;
  if (it_.kind == DvItem::CHAR) return true;
  return it_.kind == DvItem::TOKEN && (it_.code == CHT_CHARX || it_.code == CHT_SPECIALCHAR || it_.code == CHT_GRAPHICOBJECT);
}

LONG WPLINEWALK::Room() const {
  if (const int ch = shown(); ch >= 0) return font_->widths[ch];
  if (it_.kind != DvItem::TOKEN || it_.code != CHT_SPECIALCHAR) return 0;
  const BYTE* t = token();
  if (t[2] & SOCF_HIDDEN) return 0;
  switch (t[3]) {
    case SOSPECIAL_HARDSPACE: return font_->widths[BYTE(' ')];
    case SOSPECIAL_HARDHYPHEN: return font_->widths[BYTE('-')];
    default: {
      LPCSTR field = WPFIELDTEXT(t[3]);
      return field ? WPTEXTWIDTH(font_, field) : 0;
    }
  }
}

bool WPLINEWALK::FontToken() {
  UTFONTSPEC k = key_;
  bool italicEnds;
  WPKEYTOKEN(v_, token(), &k, &italicEnds);
  // The overhang belongs to the font that is ending, so it is added before font_ is replaced.
  if (italicEnds) x += font_->overhang;
  if (std::memcmp(&k, &key_, sizeof k) == 0) return false;
  key_ = k;
  font_ = WPFONT(dc_, key_);
  return true;
}
