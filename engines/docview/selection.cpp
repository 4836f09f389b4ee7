// The selection: the range between anchor and active end, inverted on the screen (inverting
// twice restores it, so one routine shows, hides and updates it), the keys that move and
// extend it, select-all, and the copy and RTF save that run the writers over it.
#include <algorithm>
#include <cstring>

#include <writers.h>

#include "cache.h"
#include "highlights.h"
#include "paint.h"
#include "scroll.h"
#include "selection.h"
#include "tokens.h"
#include "view.h"

namespace {

void AnnounceCopy(DocView* v, bool can) {
  if (v->hdr->display) SendMessage(WPVIEWWINDOW(v), PLXVN_CANCOPYCHANGED, can ? 1 : 0, 0);
}

HGLOBAL ChunkFor(void* user, WORD chunk) {
  auto* v = static_cast<DocView*>(user);
  if (HGLOBAL kept = WPRECENTCHUNK(v, chunk)) return kept;
  return g_dvChunker.getChunk(v->hdr->section, int16_t(chunk), v->hdr->filter);
}

WRJOB JobFor(DocView* v) {
  WRJOB job;
  std::memset(&job, 0, sizeof job);
  job.source.hFilter = v->hdr->filter;
  job.source.section = v->hdr->section;
  job.source.getChunk = ChunkFor;
  job.source.user = v;
  job.source.chunkTable = v->sec.chunkTable;
  job.source.fontTable = v->sec.fontTable;
  job.source.fontCount = v->sec.fontCount;
  job.source.tableData = v->sec.hdr.wp.tableData;
  job.source.tableIndex = v->sec.hdr.wp.tableIndex;
  WrDefaultOptions(&job.options);
  WrOptionsFromBlock(&g_dvOptions, sizeof g_dvOptions, &job.options);
  job.options.copyTextOnly = (v->hdr->options & PLXVWO_COPYTEXTONLY) ? TRUE : FALSE;
  job.options.utf8Text = (v->hdr->options & PLXVWO_UTF8TEXT) ? TRUE : FALSE;
  job.owner = v->hdr->display;
  job.strings = g_dvInstance;
  return job;
}

WRPOS Wr(const WPPOS& p) { return WRPOS{WORD(p.chunk), p.offset}; }

}  // namespace

void WPINVERTRANGE(HDC dc, const WPPOS& p, const WPPOS& q, DocView* v) {
  // A hidden display keeps nothing drawn: showing it paints it whole, the selection with it.
  if (!dc || !IsWindowVisible(v->hdr->display)) return;
  const int cmp = WPCOMPAREPOS(p, q, v);
  if (cmp == 0) return;
  const WPPOS first = cmp < 0 ? p : q;
  const WPPOS last = cmp < 0 ? q : p;
  if (WPCOMPARELINES(last, v->scroll.top, v) < 0) return;
  WPPOS line = WPCOMPARELINES(first, v->scroll.top, v) < 0 ? v->scroll.top : first;
  if (!WPISLINEVISIBLE(line, v) && !WPISLINEVISIBLE(last, v)) return;
  for (;;) {
    int left, right, top, bottom;
    WPLINERECT(line, &left, &right, &top, &bottom, v);
    int y;
    if (WPCOMPARELINES(line, first, v) == 0) WPPOSTOPOINT(first, &left, &y, v);
    const bool lastLine = WPCOMPARELINES(line, last, v) == 0;
    if (lastLine) WPPOSTOPOINT(last, &right, &y, v);
    RECT r{left, top, right, bottom};
    if (right > left) InvertRect(dc, &r);
    if (lastLine || bottom > v->scroll.clientH) return;
    if (!WPNEXTLINE(&line, v)) return;
  }
}

void WPHIDESELECTION(DocView* v) {
  if (!(v->state & WPSF_SELECTION)) return;
  WPBORROWEDDC dc(v);
  WPINVERTRANGE(dc.dc(), v->sel.anchor, v->sel.active, v);
  v->state &= BYTE(~WPSF_SELECTION);
  WPPLACECARET(v);
}

void WPSELECTRANGE(const WPPOS& s, const WPPOS& e, DocView* v) {
  WPBORROWEDDC dc(v);
  WPHIDESELECTION(v);
  WPPOS a = s, b = e;
  WPNORMALIZEPOS(&a, v);
  WPNORMALIZEPOS(&b, v);
  v->sel.anchor = a;
  v->sel.active = b;
  if (WPCOMPAREPOS(a, b, v) != 0) {
    WPINVERTRANGE(dc.dc(), a, b, v);
    v->state |= WPSF_SELECTION;
    AnnounceCopy(v, true);
  } else {
    v->state &= BYTE(~WPSF_SELECTION);
    AnnounceCopy(v, false);
  }
  WPPLACECARET(v);
}

void WPRECORDRANGE(const WPPOS& s, const WPPOS& e, DocView* v) {
  // As WPNORMALIZEPOS takes a chunk, without the layout that places the offset on a line.
  auto clamp = [v](WPPOS p) {
    p.chunk = int16_t(std::clamp<int>(p.chunk, 0, std::max(v->lastChunk, 0)));
    p.line = p.index = 0;
    return p;
  };
  v->state &= BYTE(~WPSF_SELECTION);
  v->sel.anchor = clamp(s);
  v->sel.active = clamp(e);
  const bool any = WPCOMPAREPOS(v->sel.anchor, v->sel.active, v) != 0;
  if (any) v->state |= WPSF_SELECTION;
  AnnounceCopy(v, any);
}

void WPMOVEACTIVE(HDC dc, const WPPOS& p, DocView* v) {
  WPINVERTRANGE(dc, v->sel.active, p, v);
  v->sel.active = p;
}

bool WPREADALL(DocView* v) {
  // The view answers 0 once it has nothing left to read: a section still incomplete then has
  // stalled, and the caller fails rather than work on part of it.
  while (!(v->state & WPSF_COMPLETE))
    if (!SendMessage(WPVIEWWINDOW(v), PLXVW_READAHEAD, 0, 0)) break;
  return (v->state & WPSF_COMPLETE) != 0;
}

LRESULT WPSELECTALL(DocView* v) {
  _UTSETCURSOR(UTCURSOR_WAIT);
  struct Arrow {
    ~Arrow() { _UTSETCURSOR(UTCURSOR_ARROW); }
  } arrow;
  if (!WPREADALL(v) || v->lastChunk < 0) return 0;
  WPPOS s, e;
  WPDOCSTART(&s, v);
  WPDOCEND(&e, v);
  WPSELECTRANGE(s, e, v);
  return 0;
}

void WPPAINTSELECTION(DocView* v, HRGN painted) {
  if (!(v->state & WPSF_SELECTION) || v->lastChunk < 0 || !v->hdr->display || !painted) return;
  RECT box;
  if (GetRgnBox(painted, &box) == NULLREGION) return;
  HDC dc = GetDC(v->hdr->display);
  if (!dc) return;
  // Only what was painted: inverting anything else would take its selection away.
  SelectClipRgn(dc, painted);
  WPINVERTRANGE(dc, v->sel.anchor, v->sel.active, v);
  ReleaseDC(v->hdr->display, dc);
}

bool WPSELECTKEY(DocView* v, WPARAM key) {
  const WORD o = v->hdr->options;
  if ((o & PLXVWO_TAGNAVIGATION) && v->lastChunk >= 0) {
    if (key != VK_LEFT && key != VK_UP && key != VK_RIGHT && key != VK_DOWN) return false;
    WPBORROWEDDC dc(v);
    WPPOS s, e;
    const int found = (key == VK_LEFT || key == VK_UP) ? WPPREVTAG(&s, &e, v) : WPNEXTTAG(&s, &e, v);
    if (found) {
      WPSELECTRANGE(s, e, v);
      WPNOTIFYTAG(2, v);
      WPSHOWPOS(v, v->sel.anchor);
    }
    return true;
  }
  if (!(o & PLXVWO_CARET) || (o & PLXVWO_TAGNAVIGATION) || v->lastChunk < 0) return false;
  switch (key) {
    case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: break;
    default: return false;
  }
  WPBORROWEDDC dc(v);
  auto move = [&](const WPPOS& from) {
    WPPOS to = from, s, e;
    switch (key) {
      case VK_PRIOR: WPPAGEBACK(&to, from, v->scroll.clientH, v); WPLINESTARTPOS(&to, v); break;
      case VK_NEXT: WPPAGEFORWARD(&to, from, v->scroll.clientH, v); WPLINESTARTPOS(&to, v); break;
      case VK_HOME: WPLINEBOUNDS(from, &to, &e, v); break;
      case VK_END: WPLINEBOUNDS(from, &s, &to, v); break;
      case VK_LEFT: WPPREVCHAR(from, &to, v); break;
      case VK_RIGHT: WPNEXTCHAR(from, &to, v); break;
      case VK_UP: WPLINEUP(from, &to, v); break;
      case VK_DOWN: WPLINEDOWN(from, &to, v); break;
      default: break;
    }
    return to;
  };
  if (GetKeyState(VK_SHIFT) < 0) {
    const WPPOS to = move(v->sel.active);
    if (!(v->state & WPSF_SELECTION)) {
      WPSELECTRANGE(v->sel.anchor, to, v);
    } else if (WPCOMPAREPOS(to, v->sel.anchor, v) != 0) {
      v->sel.wordMode = false;
      WPMOVEACTIVE(dc.dc(), to, v);
    } else {
      WPHIDESELECTION(v);
      v->sel.active = v->sel.anchor;
      AnnounceCopy(v, false);
    }
    WPSHOWPOS(v, v->sel.active);
    WPPLACECARET(v);
    return true;
  }
  if (v->state & WPSF_SELECTION) {
    const bool earlier = key == VK_LEFT || key == VK_UP;
    const bool anchorFirst = WPCOMPAREPOS(v->sel.anchor, v->sel.active, v) < 0;
    const WPPOS end = (earlier == anchorFirst) ? v->sel.anchor : v->sel.active;
    WPHIDESELECTION(v);
    v->sel.anchor = v->sel.active = end;
    AnnounceCopy(v, false);
  }
  const WPPOS to = move(v->sel.anchor);
  v->sel.anchor = v->sel.active = to;
  WPSHOWPOS(v, to);
  WPPLACECARET(v);
  return true;
}

LRESULT WPCOPY(DocView* v) {
  if (!(v->state & WPSF_SELECTION) || v->lastChunk < 0) return 0;
  WRJOB job = JobFor(v);
  WrCopy(&job, Wr(v->sel.anchor), Wr(v->sel.active));
  return 0;
}

LRESULT WPSAVEASRTF(DocView* v, LPCSTR path) {
  if (!path) return WRSAVE_CREATEFAILED;
  // No file is made of part of a section.
  if (!WPREADALL(v) || v->lastChunk < 0) return WRSAVE_NOMEMORY;
  WPPOS s, e;
  WPDOCSTART(&s, v);
  WPDOCEND(&e, v);
  WRJOB job = JobFor(v);
  // The writer's own result, so that a host learns of a file that could not be made.
  return WrSaveAsRtf(&job, Wr(s), Wr(e), path);
}

void WPFREESELECTION(DocView* v) {
  WPFREESEARCH(v);
  WPFREEHIGHLIGHTS(v);
  // A right drag cut short by the display closing: its image and the hidden cursor.
  WPDRAGSTATE& d = v->sel.drag;
  if (d.memDC) {
    if (d.oldBitmap) SelectObject(d.memDC, d.oldBitmap);
    DeleteDC(d.memDC);
  }
  if (d.bitmap) DeleteObject(d.bitmap);
  if (d.active) ShowCursor(TRUE);
  d = WPDRAGSTATE{};
}
