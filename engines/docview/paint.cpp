// Painting: the window from the top position down, one laid-out line at a time, with embedded
// graphics drawn by the view inside frames drawn here.
#include <algorithm>
#include <cstring>
#include <string>

#include "cache.h"
#include "highlights.h"
#include "layout.h"
#include "linewalk.h"
#include "paint.h"
#include "tokens.h"
#include "view.h"

// Paints the window's laid-out lines from the scroll position down and lends out the device
// context they are drawn on. WPPAINT installs the BeginPaint context as curDC and passes the
// update rectangle to WPPAINTAREA, which walks the lines and calls WPPAINTLINE for those that
// reach it. Borrowers of curDC are counted, so nested uses share one context, and each WPGETDC
// needs its WPRELEASEDC. Print jobs call WPPAINTLINE directly, with y growing upwards.
HDC WPGETDC(DocView* v) {
  if (v->paint.dcCount++ == 0 && !v->paint.curDC) {
    HWND w = v->hdr->display;
    HDC dc = GetDC(w);
    if (dc) ExcludeUpdateRgn(dc, w);
    v->paint.curDC = dc;
    v->paint.flags |= WPPF_DC;
  }
  return v->paint.curDC ? v->paint.curDC : v->layout.measureDC;
}

// WPPF_DC marks a context that WPGETDC took with GetDC. WPPAINT clears the flag and holds a count
// of its own, so a nested release neither reaches zero nor gives back the BeginPaint context.
void WPRELEASEDC(DocView* v) {
  if (v->paint.dcCount <= 0) return;
  if (--v->paint.dcCount == 0 && (v->paint.flags & WPPF_DC)) {
    ReleaseDC(v->hdr->display, v->paint.curDC);
    v->paint.curDC = 0;
    v->paint.flags &= WORD(~WPPF_DC);
  }
}

void WPPAINTAREA(DocView* v, HDC dc, const RECT& r) {
  LONG y = 0;
  if ((v->state & WPSF_SETUP) && v->sec.type == CHSEC_WP && v->lastChunk >= 0) {
    SetBkMode(dc, TRANSPARENT);
    WPPOS l = v->scroll.top;
    const int x0 = int(-v->scroll.hOffset);
    while (y < r.bottom) {
      LONG h = WPLINEHEIGHT(l, v);
      if (y + h >= r.top) {
        WPPAINTFLAGS pf{0, 0};
        WPPAINTLINE(l.chunk, l.line, x0, int(y), &pf, v, nullptr);
      }
      y += h;
      if (!WPNEXTLINE(&l, v)) break;
    }
  }
  // If nothing is set up to draw, y is still 0 and the whole rectangle is filled from r.top.
  if (y < r.bottom && v->paint.backBrush) {
    RECT rest{0, int(std::max<LONG>(y, r.top)), std::max<int>(v->scroll.clientW, int(r.right)), int(r.bottom)};
    FillRect(dc, &rest, v->paint.backBrush);
  }
}

void WPPAINT(DocView* v) {
  HWND w = v->hdr->display;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  if (!dc) return;
  HDC prev = v->paint.curDC;
  const WORD prevFlags = v->paint.flags;
  v->paint.curDC = dc;
  v->paint.dcCount++;
  v->paint.flags = WORD((v->paint.flags & ~WPPF_DC) | WPPF_PAINT);
  v->paint.ps = ps;
  // Runs on every way out, including the early return below, so EndPaint is matched to BeginPaint.
  // It also brings back the WPPF_DC bit that an outer borrower needs for its own release.
  struct Restore {
    DocView* v;
    HDC prev;
    WORD flags;
    ~Restore() {
      EndPaint(v->hdr->display, &v->paint.ps);
      v->paint.curDC = prev;
      v->paint.dcCount--;
      v->paint.flags = WORD((v->paint.flags & ~(WPPF_PAINT | WPPF_DC)) | (flags & WPPF_DC));
    }
  } restore{v, prev, prevFlags};

  // During a job the layouts are in printer units, so nothing is drawn, but the update region is
  // still validated.
  if (v->viewFlags & WPVF_PRINTING) return;
  WPPAINTAREA(v, dc, ps.rcPaint);
}

namespace {

// An embedded graphic at (x, baseline): the view draws the picture, the frame is drawn here.
// Answers the pixels it takes.
int DrawGraphic(DocView* v, HDC dc, LONG number, WORD offset, int16_t chunk, int x, int baseline, bool printing) {
  DVGRAPHICINFO gi;
  std::memset(&gi, 0, sizeof gi);
  if (!WPGETGRAPHICOBJECT(v, number, &gi.object)) return 0;
  gi.dc = dc;
  gi.key = MAKELONG(offset, WORD(chunk));
  const CHGRAPHICOBJECT& g = gi.object;
  auto px = [&](LONG twips) { return int(std::max<LONG>(0, twips) / v->layout.tpu / v->layout.upp); };
  CHBORDER b[4];
  std::memcpy(b, g.borders, sizeof b);  // left, top, bottom, right
  const int ph = px(g.shownHeight), pw = px(g.shownWidth);
  const int bl = px(b[0].width), bb = px(b[2].width), br = px(b[3].width);
  const int left = x + bl, right = left + pw;
  int bottom, top;
  // Printed y grows upwards, window y downwards. With baseline 200, a bottom border of 2 and a
  // height of 50, the window gets bottom 198 and top 148, the printer bottom 202 and top 252.
  if (printing) {
    bottom = baseline + bb;
    top = bottom + ph;
  } else {
    bottom = baseline - bb;
    top = bottom - ph;
  }
  gi.rect[0] = int16_t(left);
  gi.rect[1] = int16_t(top);
  gi.rect[2] = int16_t(right);
  gi.rect[3] = int16_t(bottom);
  // Here the view is not asked for the picture, and thin borders are swapped for a fixed one so
  // that a frame marks the place. Position and returned width were worked out before the swap and
  // do not change with it.
  if (v->mode == WPMODE_DRAFT || (v->viewFlags & WPVF_PRINTTODC)) {
    for (auto& s : b)
      if (s.width <= 1 && !(s.style & 0x40)) s = CHBORDER{1, {0, 0, 0, 0}, 0};
  } else {
    SendMessage(WPVIEWWINDOW(v), PLXVW_DRAWGRAPHIC, 0, reinterpret_cast<LPARAM>(&gi));
  }
  WPDRAWFRAME(v, dc, b, left, top, right, bottom, printing);
  return bl + pw + br;
}

}  // namespace

LONG WPPAINTLINE(int16_t chunk, int line, int x0, int y, WPPAINTFLAGS* pf, DocView* v, WPCELLCONTEXT* cell) {
  WPBORROWEDDC loan(v);
  HDC dc = loan.dc();
  // When a job prints into another context, fonts are still looked up on the measuring one, so the
  // advances agree with the layout.
  HDC fontDC = (v->viewFlags & WPVF_PRINTTODC) ? v->layout.measureDC : dc;
  WPCHUNKLAYOUT& lay = WPMAKECURRENT(chunk, v, cell);
  if (lay.lines.empty()) return 0;
  // A line number past the end falls back to the last line. Line and runs are copied, so nothing
  // below reads through lay again.
  const WPLINE ln = lay.lines[std::min<size_t>(size_t(line), lay.lines.size() - 1)];
  const std::vector<WPRUN> runs(lay.runs.begin() + ln.firstRun, lay.runs.begin() + ln.firstRun + ln.runCount);
  const bool printing = pf->in & WPPAINT_PRINT;
  const int baseline = printing ? int(y - ln.ascent / v->layout.upp) : int(y + ln.ascent / v->layout.upp);

  SelectObject(dc, GetStockObject(BLACK_PEN));
  const UTFONTINFO* f = WPFONT(fontDC, ln.font);
  if (f->font) SelectObject(dc, f->font);
  if (printing) {
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
  } else {
    SetTextColor(dc, v->paint.textColour);
    SetBkColor(dc, v->paint.backColour);
  }
  SetTextAlign(dc, TA_BASELINE);
  SetBkMode(dc, TRANSPARENT);

  // A table row is drawn whole by WPPAINTROW. Both ways out select the system font, so no font
  // from WPFONT stays selected in the context.
  if (ln.flags & WPLF_ROW) {
    WPPAINTROW(ln, chunk, x0, y, pf, v);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    return ln.height;
  }

  GlobalLocked<const BYTE> ch(v->layout.chunkHandle);
  const BYTE* p = ch.get();
  WPLINEWALK walk(v, chunk, p, ch.bytes(), ln.start, ln.font, fontDC, WPLINEWALK::PIXELS);
  std::string text;
  int textX = 0;
  // Draws the collected characters at the x where the first one stood. TextOut uses the font and
  // colours of the moment, so this has to run before either changes.
  auto flush = [&]() {
    if (!text.empty()) TextOut(dc, textX, baseline, text.data(), int(text.size()));
    text.clear();
  };
  auto colours = [&](bool highlighted) {
    if (highlighted) {
      const WPHIGHLIGHTSCAN& hl = walk.scan();
      SetTextColor(dc, hl.textGiven ? hl.text : RGB(0, 0, 0));
      SetBkColor(dc, hl.backGiven ? hl.back : RGB(255, 255, 255));
      SetBkMode(dc, OPAQUE);
    } else {
      // Past the highlight the line goes on in its own colours.
      SetTextColor(dc, printing ? RGB(0, 0, 0) : v->paint.textColour);
      SetBkColor(dc, printing ? RGB(255, 255, 255) : v->paint.backColour);
      SetBkMode(dc, TRANSPARENT);
    }
  };
  bool coloured = false;
  for (const WPRUN& run : runs) {
    if (!p) break;
    // Each run starts from its own laid-out x, so rounding in one run does not carry into the
    // next. With x0 -10, offsets 100 and 300 and upp 20, it starts at 10.
    walk.x = x0 + int((ln.xOffset + run.x) / v->layout.upp);
    walk.Seek(run.start);
    while (walk.Next(run.end)) {
      const DvItem& it = walk.item();
      // Highlight steps are handled before the hidden test, so a colour change on a hidden item
      // still applies to the visible text after it.
      if (const int steps = walk.steps()) {
        flush();
        if (steps & WPHLSTEP_COLORS) {
          colours(WPHLCOLOURSLOT(&walk.scan(), v) >= 0);
          coloured = true;
        }
        if (walk.marker() && !printing && walk.scan().icon)
          DrawIcon(dc, int(walk.markerX()), baseline - 32, HICON(walk.scan().icon));
      }
      if (walk.hidden()) continue;
      if (it.kind == DvItem::CHAR) {
        // Plain characters are drawn in strings; every other item on its own.
        if (text.empty()) textX = int(walk.x);
        text += char(it.ch);
        walk.x += walk.Room();
        continue;
      }
      flush();
      const BYTE* t = walk.token();
      const int x = int(walk.x);
      switch (it.code) {
        case CHT_ATTR:
        case CHT_HEIGHT:
        case CHT_FONTID:
          if (walk.FontToken() && walk.font()->font) SelectObject(dc, walk.font()->font);
          break;
        case CHT_SPECIALCHAR: {
          if (t[2] & SOCF_HIDDEN) break;
          const BYTE kind = t[3];
          if (kind == SOSPECIAL_HARDSPACE) {
            TextOut(dc, x, baseline, " ", 1);
          } else if (kind == SOSPECIAL_HARDHYPHEN) {
            TextOut(dc, x, baseline, "-", 1);
          } else if (LPCSTR field = WPFIELDTEXT(kind)) {
            TextOut(dc, x, baseline, field, int(std::strlen(field)));
          } else if (kind == SOSPECIAL_HARDPAGE) {
            // PrintRange reads this bit and ends the page after this line, not in the middle of
            // it.
            pf->out |= 1;
          }
          walk.x += walk.Room();
          break;
        }
        case CHT_CHARX:
          // A negative code means there is nothing to show, so x stays where it is.
          if (const int c = walk.shown(); c >= 0) {
            const char c1 = char(c);
            TextOut(dc, x, baseline, &c1, 1);
            walk.x += walk.Room();
          }
          break;
        case CHT_GRAPHICOBJECT:
          walk.x += DrawGraphic(v, dc, DvLong(t + 2), WORD(it.at), chunk, x, baseline, printing);
          break;
        default: break;
      }
    }
    flush();
  }
  // The next line starts from the view's colours.
  if (coloured) colours(false);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  return ln.height;
}
