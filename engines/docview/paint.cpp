// Painting: the window from the top position down, one laid-out line at a time, with embedded
// graphics drawn by the view inside frames drawn here.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine.h"

HDC WPGETDC(DocView* v) {
  if (v->dcCount++ == 0 && !v->curDC) {
    HWND w = v->hdr->display;
    HDC dc = GetDC(w);
    if (dc) ExcludeUpdateRgn(dc, w);
    v->curDC = dc;
    v->paintFlags |= WPPF_DC;
  }
  return v->curDC ? v->curDC : v->measureDC;
}

void WPRELEASEDC(DocView* v) {
  if (v->dcCount <= 0) return;
  if (--v->dcCount == 0 && (v->paintFlags & WPPF_DC)) {
    ReleaseDC(v->hdr->display, v->curDC);
    v->curDC = 0;
    v->paintFlags &= WORD(~WPPF_DC);
  }
}

void WPPAINTAREA(DocView* v, HDC dc, const RECT& r) {
  LONG y = 0;
  if ((v->state & WPSF_SETUP) && v->sec.type == CHSEC_WP && v->lastChunk >= 0) {
    SetBkMode(dc, TRANSPARENT);
    WPPOS l = v->top;
    const int x0 = int(-v->hOffset);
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
  if (y < r.bottom && v->backBrush) {
    RECT rest{0, int(std::max<LONG>(y, r.top)), std::max<int>(v->clientW, int(r.right)), int(r.bottom)};
    FillRect(dc, &rest, v->backBrush);
  }
}

DcLoan::DcLoan(DocView* v) : dc(WPGETDC(v)), v_(v) {}
DcLoan::~DcLoan() { WPRELEASEDC(v_); }

void WPPAINT(DocView* v) {
  HWND w = v->hdr->display;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  if (!dc) return;
  HDC prev = v->curDC;
  const WORD prevFlags = v->paintFlags;
  v->curDC = dc;
  v->dcCount++;
  v->paintFlags = WORD((v->paintFlags & ~WPPF_DC) | WPPF_PAINT);
  v->ps = ps;
  struct Restore {
    DocView* v;
    HDC prev;
    WORD flags;
    ~Restore() {
      EndPaint(v->hdr->display, &v->ps);
      v->curDC = prev;
      v->dcCount--;
      v->paintFlags = WORD((v->paintFlags & ~(WPPF_PAINT | WPPF_DC)) | (flags & WPPF_DC));
    }
  } restore{v, prev, prevFlags};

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
  auto px = [&](LONG twips) { return int(std::max<LONG>(0, twips) / v->tpu / v->upp); };
  CHBORDER b[4];
  std::memcpy(b, g.borders, sizeof b);  // left, top, bottom, right
  const int ph = px(g.shownHeight), pw = px(g.shownWidth);
  const int bl = px(b[0].width), bb = px(b[2].width), br = px(b[3].width);
  const int left = x + bl, right = left + pw;
  int bottom, top;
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
  DcLoan loan(v);
  HDC dc = loan.dc;
  HDC fontDC = (v->viewFlags & WPVF_PRINTTODC) ? v->measureDC : dc;
  WPCHUNKLAYOUT& lay = WPMAKECURRENT(chunk, v, cell);
  if (lay.lines.empty()) return 0;
  const WPLINE ln = lay.lines[std::min<size_t>(size_t(line), lay.lines.size() - 1)];
  const std::vector<WPRUN> runs(lay.runs.begin() + ln.firstRun, lay.runs.begin() + ln.firstRun + ln.runCount);
  const bool printing = pf->in & WPPAINT_PRINT;
  const int baseline = printing ? int(y - ln.ascent / v->upp) : int(y + ln.ascent / v->upp);

  SelectObject(dc, GetStockObject(BLACK_PEN));
  UTFONTSPEC key = ln.font;
  const UTFONTINFO* f = WPFONT(fontDC, key);
  if (f->font) SelectObject(dc, f->font);
  if (printing) {
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
  } else {
    SetTextColor(dc, v->textColour);
    SetBkColor(dc, v->backColour);
  }
  SetTextAlign(dc, TA_BASELINE);
  SetBkMode(dc, TRANSPARENT);

  if (ln.flags & WPLF_ROW) {
    WPPAINTROW(ln, chunk, x0, y, pf, v);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    return ln.height;
  }

  const int16_t layChunk = chunk;
  GlobalLocked<const BYTE> ch(v->chunkHandle);
  const BYTE* p = ch.get();
  const size_t n = ch.bytes();
  auto refont = [&](const UTFONTSPEC& k) {
    key = k;
    f = WPFONT(fontDC, key);
    if (f->font) SelectObject(dc, f->font);
  };
  std::string text;
  int textX = 0;
  // The host's highlights, consulted at every byte of the line.
  WPHIGHLIGHTSCAN hl;
  const bool scan = WPHLSCANSTART(chunk, ln.start, &hl, v) != 0;
  const int iconRoom = int(WPHLICONWIDTH(v, printing));
  auto colours = [&]() {
    if (WPHLCOLOURSLOT(&hl, v) >= 0) {
      SetTextColor(dc, hl.textGiven ? hl.text : RGB(0, 0, 0));
      SetBkColor(dc, hl.backGiven ? hl.back : RGB(255, 255, 255));
      SetBkMode(dc, OPAQUE);
    } else {
      // Past the highlight the line goes on in its own colours.
      SetTextColor(dc, printing ? RGB(0, 0, 0) : v->textColour);
      SetBkColor(dc, printing ? RGB(255, 255, 255) : v->backColour);
      SetBkMode(dc, TRANSPARENT);
    }
  };
  bool coloured = false;
  for (const WPRUN& run : runs) {
    if (!p) break;
    int x = x0 + int((ln.xOffset + run.x) / v->upp);
    auto flush = [&]() {
      if (!text.empty()) TextOut(dc, textX, baseline, text.data(), int(text.size()));
      text.clear();
    };
    size_t at = run.start;
    while (at < run.end) {
      DvItem it = DvReadItem(p, n, at);
      if (it.kind == DvItem::END || it.at >= run.end) break;
      at = it.next;
      bool hidden = false;
      if (scan) {
        const int bits = WPHLSCANSTEP(chunk, WORD(it.at), &hl, v);
        if (bits) flush();
        if (bits & WPHLSTEP_COLORS) {
          colours();
          coloured = true;
        }
        if (bits & WPHLSTEP_MARKER) {
          if (!printing && hl.icon) DrawIcon(dc, x, baseline - 32, HICON(hl.icon));
          x += iconRoom;
        }
        hidden = hl.hidden != 0;
      }
      if (hidden && (it.kind == DvItem::CHAR || it.code == CHT_SPECIALCHAR || it.code == CHT_CHARX || it.code == CHT_GRAPHICOBJECT))
        continue;
      if (it.kind == DvItem::CHAR) {
        if (text.empty()) textX = x;
        text += char(it.ch);
        x += f->widths[it.ch];
        continue;
      }
      flush();
      const BYTE* t = p + it.at;
      switch (it.code) {
        case CHT_ATTR:
        case CHT_HEIGHT:
        case CHT_FONTID: {
          UTFONTSPEC k = key;
          bool italicEnds;
          WPKEYTOKEN(v, t, &k, &italicEnds);
          if (italicEnds) x += f->overhang;
          if (std::memcmp(&k, &key, sizeof k)) refont(k);
          break;
        }
        case CHT_SPECIALCHAR: {
          if (t[2] & SOCF_HIDDEN) break;
          BYTE kind = t[3];
          if (kind == SOSPECIAL_HARDSPACE) {
            TextOut(dc, x, baseline, " ", 1);
            x += f->widths[' '];
          } else if (kind == SOSPECIAL_HARDHYPHEN) {
            TextOut(dc, x, baseline, "-", 1);
            x += f->widths['-'];
          } else if (LPCSTR field = WPFIELDTEXT(kind)) {
            TextOut(dc, x, baseline, field, int(std::strlen(field)));
            x += int(WPTEXTWIDTH(f, field));
          } else if (kind == SOSPECIAL_HARDPAGE) {
            pf->out |= 1;
          }
          break;
        }
        case CHT_CHARX:
          if (!(t[2] & SOCF_HIDDEN)) {
            char c1 = char(t[3]);
            TextOut(dc, x, baseline, &c1, 1);
            x += f->widths[t[3]];
          }
          break;
        case CHT_GRAPHICOBJECT:
          x += DrawGraphic(v, dc, DvLong(t + 2), WORD(it.at), layChunk, x, baseline, printing);
          break;
        default: break;
      }
    }
    flush();
  }
  if (scan) WPHLSCANEND(&hl);
  if (coloured) {
    // The next line starts from the view's colours.
    hl.current = -1;
    colours();
  }
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  return ln.height;
}
