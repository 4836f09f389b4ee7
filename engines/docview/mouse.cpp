// Mouse selection: clicks, Shift-clicks and double-click word selection with word-granular
// dragging, scrolling while the mouse is held outside the window, tagged runs (selecting,
// stepping and reporting them), the right-button drag of a word out of the view, and the
// report of the word under a right double click; and the dispatch of the mouse messages.
#include <algorithm>
#include <cstring>

#include "cache.h"
#include "highlights.h"
#include "paint.h"
#include "scroll.h"
#include "selection.h"
#include "tokens.h"
#include "view.h"

namespace {

// Turns mouse messages into selecting, scrolling, tag reports and word drags. WPMOUSE keeps the
// button bits in v->sel.mouse: a press sets a track bit, moves and releases act only while one is
// set, and the release clears it. On the left button a press selects or extends, moves extend, and
// the release extends once more before WPENDSELECT settles the flags; anchor and active hold the
// range throughout. On the right button WPSTARTDRAG, WPMOVEDRAG and WPDROPDRAG follow one another
// and share v->sel.drag. The tag functions share tagChunk and tagIndex as the current run.
bool Shift(WPARAM keys) { return (keys & MK_SHIFT) != 0; }

// The run at (chunk, index) as positions; false when there is none.
bool TagRun(int16_t chunk, int index, WPPOS* start, WPPOS* end, DocView* v) {
  if (chunk < 0 || index < 0) return false;
  const WPCHUNKLAYOUT& lay = WPMAKECURRENT(chunk, v, nullptr);
  if (size_t(index) >= lay.tags.size()) return false;
  const WPTAGSPAN t = lay.tags[size_t(index)];
  *start = WPPOS{t.beginChunk, t.beginOffset, 0, 0};
  *end = WPPOS{t.endChunk, t.endOffset, 0, 0};
  WPNORMALIZEPOS(start, v);
  WPNORMALIZEPOS(end, v);
  return true;
}

int TagCount(int16_t chunk, DocView* v) { return int(WPMAKECURRENT(chunk, v, nullptr).tags.size()); }

// Makes the run current only when it exists, so a failed step leaves tagChunk and tagIndex on the
// previous run.
bool MakeCurrentTag(int16_t chunk, int index, WPPOS* start, WPPOS* end, DocView* v) {
  if (!TagRun(chunk, index, start, end, v)) return false;
  v->sel.tagChunk = chunk;
  v->sel.tagIndex = int16_t(index);
  return true;
}

// R2_NOT inverts the pixels under the outline, so a second call with the same frame fields removes
// it. Those fields must stay unchanged between WPSTARTDRAG and WPDROPDRAG.
void Frame(DocView* v) {
  const WPDRAGSTATE& d = v->sel.drag;
  WPBORROWEDDC dc(v);
  if (!dc.dc()) return;
  HGDIOBJ oldBrush = SelectObject(dc.dc(), GetStockObject(NULL_BRUSH));
  int oldRop = SetROP2(dc.dc(), R2_NOT);
  Rectangle(dc.dc(), d.frameX, d.frameY, d.frameX + d.width, d.frameY + d.height);
  SetROP2(dc.dc(), oldRop);
  SelectObject(dc.dc(), oldBrush);
}

// The drag image drawn with SRCINVERT on the screen (a second draw removes it).
void DrawImage(DocView* v) {
  const WPDRAGSTATE& d = v->sel.drag;
  HDC screen = GetDC(0);
  if (!screen) return;
  BitBlt(screen, d.left, d.top, d.width, d.height, d.memDC, 0, 0, SRCINVERT);
  ReleaseDC(0, screen);
}

// With the capture held, moves and the button-up still arrive when the pointer is outside the
// window, which scrolling by dragging depends on. The flag lets Release give up only a capture
// taken here.
void Capture(DocView* v) {
  SetCapture(v->hdr->display);
  v->paint.flags |= WPPF_CAPTURE;
}

void Release(DocView* v) {
  if (v->paint.flags & WPPF_CAPTURE) ReleaseCapture();
  v->paint.flags &= WORD(~WPPF_CAPTURE);
}

}  // namespace

// ---- Selecting with the mouse ---------------------------------------------------------------

void WPCLICKSELECT(HDC dc, int x, int y, bool word, DocView* v) {
  if (v->hdr->options & PLXVWO_TAGNAVIGATION) {
    // Cleared first, so a click that misses every run, or meets the one whose start is already the
    // anchor, does not by itself make WPENDSELECT report a selection.
    v->sel.tagSelected = false;
    WPPOS s, e;
    if (WPTAGAT(x, y, &s, &e, v) && WPCOMPAREPOS(s, v->sel.anchor, v) != 0) {
      WPSELECTRANGE(s, e, v);
      v->sel.tagSelected = true;
    }
  } else if (word) {
    WPHIDESELECTION(v);
    WPPOS ws, we;
    WPWORDAT(x, y, &ws, &we, nullptr, 0, v);
    // The range starts empty at the word's start and WPMOVEACTIVE carries it to the end. Both ends
    // of the word are also kept in wordAnchor, because a later drag may grow from either side.
    v->sel.anchor = v->sel.active = ws;
    v->sel.wordAnchor[0] = ws;
    v->sel.wordAnchor[1] = we;
    WPMOVEACTIVE(dc, we, v);
    v->state |= WPSF_SELECTION;
    v->sel.wordMode = true;
    return;
  } else {
    WPHIDESELECTION(v);
    WPPOS hit;
    WPHITTEST(x, y, &hit, v);
    v->sel.anchor = v->sel.active = hit;
  }
  // A click leaves an empty range marked shown; the button-up (WPENDSELECT) corrects it.
  v->state |= WPSF_SELECTION;
  v->sel.wordMode = false;
}

// Moves the active end to the point. WPAUTOSCROLL runs first because it pulls x and y back to the
// client area, and the tests below must see the clamped point and the scrolled text.
void WPEXTENDSELECT(HDC dc, int x, int y, DocView* v) {
  WPAUTOSCROLL(&x, &y, v);
  if (v->hdr->options & PLXVWO_TAGNAVIGATION) {
    WPPOS s, e;
    if (WPTAGAT(x, y, &s, &e, v) && WPCOMPAREPOS(s, v->sel.anchor, v) != 0) {
      WPSELECTRANGE(s, e, v);
      v->sel.tagSelected = true;
    }
    return;
  }
  if (v->sel.wordMode) {
    const WPPOS wa0 = v->sel.wordAnchor[0], wa1 = v->sel.wordAnchor[1];
    WPPOS ws, we;
    WPWORDAT(x, y, &ws, &we, nullptr, 0, v);
    // a tells on which side of the double-clicked word's start the active end stands. b tells
    // where the word under the pointer starts, measured from the word's end when a is 1 and from
    // its start otherwise.
    const int a = WPCOMPAREPOS(v->sel.active, wa0, v);
    const int b = WPCOMPAREPOS(ws, a == 1 ? wa1 : wa0, v);
    // Example: the word is 10..15 with active at 15, so a is 1. Over a word 20..25, b is 1 and the
    // range becomes 10..25. Over a word 3..8, b is -1, the product is -1, and the range restarts
    // at 15 and runs back to 3. The double-clicked word stays selected either way.
    if (a * b == -1) {
      // The point crossed to the other side of the double-clicked word: start again from it.
      WPINVERTRANGE(dc, v->sel.anchor, v->sel.active, v);
      v->sel.anchor = b == -1 ? wa1 : wa0;
      v->sel.active = v->sel.anchor;
    }
    if (b == -1) {
      v->sel.anchor = wa1;
      if (a == 0) v->sel.active = wa0;
      WPMOVEACTIVE(dc, ws, v);
    } else if (b == 1) {
      v->sel.anchor = wa0;
      // With a at 0 the active end rests on the word's start and the range is 15..10. Turning it
      // to 10..15 covers the same text, so only the part beyond the word is left to cross.
      if (a == 0) v->sel.active = wa1;
      WPMOVEACTIVE(dc, we, v);
    } else if (a == -1) {
      // b is 0 here: the pointer came back from the left onto the word itself, and the range
      // shrinks to just that word.
      v->sel.anchor = wa1;
      WPMOVEACTIVE(dc, ws, v);
    } else if (a == 1) {
      v->sel.anchor = wa0;
      WPMOVEACTIVE(dc, we, v);
    }
    return;
  }
  WPPOS hit;
  WPHITTEST(x, y, &hit, v);
  WPMOVEACTIVE(dc, hit, v);
}

// Scrolls when the point is outside the client area and clamps it to the edge. The vertical amount
// grows with the distance: 25 pixels below the bottom gives 25 / 10 + 1 = 3. Horizontally each
// call makes one step, however far out the point is.
void WPAUTOSCROLL(int* x, int* y, DocView* v) {
  HWND w = v->hdr->display;
  const int right = v->scroll.clientW, bottom = v->scroll.clientH;
  bool scrolled = false;
  if (*y > bottom) {
    WPSCROLLDOWN(v, (*y - bottom) / 10 + 1);
    // Paints the scrolled area now instead of waiting for a later WM_PAINT, so the caller goes on
    // with an up-to-date window.
    UpdateWindow(w);
    *y = bottom;
    scrolled = true;
  } else if (*y < 0) {
    WPSCROLLUP(v, (0 - *y) / 10 + 1);
    UpdateWindow(w);
    *y = 0;
    scrolled = true;
  }
  if (*x > right) {
    WPHSCROLL(v, SB_LINEDOWN, 0);
    UpdateWindow(w);
    *x = right;
    scrolled = true;
  } else if (*x < 0) {
    WPHSCROLL(v, SB_LINEUP, 0);
    UpdateWindow(w);
    *x = 0;
    scrolled = true;
  }
  if (scrolled) {
    // WPAUTOSCROLLTICK goes on only while this flag is set; a point back inside clears it, and the
    // next tick then turns the background calls off.
    v->state |= WPSF_AUTOSCROLL;
    PLXBKBACKGROUNDON(w, 2);
  } else {
    v->state &= BYTE(~WPSF_AUTOSCROLL);
  }
}

// A mouse held still sends no moves, so each tick makes one from the cursor's present position,
// and the scrolling and the selection go on.
void WPAUTOSCROLLTICK(DocView* v) {
  HWND w = v->hdr->display;
  if (!(v->state & WPSF_AUTOSCROLL)) {
    PLXBKBACKGROUNDOFF(w);
    return;
  }
  POINT pt;
  GetCursorPos(&pt);
  ScreenToClient(w, &pt);
  SendMessage(w, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
}

// Settles what the click left provisional: an empty range loses the selection flag and word mode,
// any other keeps it, and the view is told 0 or 1 accordingly. It must follow the last
// WPEXTENDSELECT, since it judges the final anchor and active.
void WPENDSELECT(DocView* v) {
  v->state &= BYTE(~WPSF_AUTOSCROLL);
  HWND view = WPVIEWWINDOW(v);
  if (v->sel.anchor.chunk == v->sel.active.chunk && v->sel.anchor.offset == v->sel.active.offset) {
    v->state &= BYTE(~WPSF_SELECTION);
    v->sel.wordMode = false;
    SendMessage(view, PLXVN_CANCOPYCHANGED, 0, 0);
  } else {
    v->state |= WPSF_SELECTION;
    SendMessage(view, PLXVN_CANCOPYCHANGED, 1, 0);
  }
  if ((v->hdr->options & PLXVWO_TAGNAVIGATION) && (v->state & WPSF_SELECTION) && v->sel.tagSelected) WPNOTIFYTAG(2, v);
}

// ---- Tagged runs ----------------------------------------------------------------------------

int WPTAGAT(int x, int y, WPPOS* start, WPPOS* end, DocView* v) {
  if (v->lastChunk < 0) return 0;
  WPPOS p;
  WPHITTEST(x, y, &p, v);
  const WPCHUNKLAYOUT& lay = WPMAKECURRENT(p.chunk, v, nullptr);
  for (size_t i = 0; i < lay.tags.size(); i++) {
    const WPTAGSPAN& t = lay.tags[i];
    // Both ends count as inside: a run from 12 to 20 is met at 12 and at 20. The first match wins
    // and becomes the current run.
    if (t.beginOffset <= p.offset && p.offset <= t.endOffset) return MakeCurrentTag(p.chunk, int(i), start, end, v) ? 1 : 0;
  }
  return 0;
}

int WPFIRSTTAG(WPPOS* start, WPPOS* end, DocView* v) {
  if (v->lastChunk < 0) return 0;
  return MakeCurrentTag(0, 0, start, end, v) ? 1 : 0;
}

int WPNEXTTAG(WPPOS* start, WPPOS* end, DocView* v) {
  if (v->sel.tagChunk < 0) return 0;
  // With 2 runs in the chunk and index 1 current, 1 + 1 < 2 fails and the search goes on in later
  // chunks, taking the first run found there.
  if (v->sel.tagIndex + 1 < TagCount(v->sel.tagChunk, v)) return MakeCurrentTag(v->sel.tagChunk, v->sel.tagIndex + 1, start, end, v) ? 1 : 0;
  // Only chunks already read are searched.
  for (int c = WPNEXTCHUNK(v->sel.tagChunk, false, v); c >= 0; c = WPNEXTCHUNK(c, false, v))
    if (TagCount(int16_t(c), v) > 0) return MakeCurrentTag(int16_t(c), 0, start, end, v) ? 1 : 0;
  return 0;
}

int WPPREVTAG(WPPOS* start, WPPOS* end, DocView* v) {
  if (v->sel.tagChunk < 0) return 0;
  if (v->sel.tagIndex > 0) return MakeCurrentTag(v->sel.tagChunk, v->sel.tagIndex - 1, start, end, v) ? 1 : 0;
  for (int c = WPPREVCHUNK(v->sel.tagChunk, v); c >= 0; c = WPPREVCHUNK(c, v)) {
    const int n = TagCount(int16_t(c), v);
    // Going backwards enters a chunk at its last run, so WPPREVTAG retraces the order of
    // WPNEXTTAG.
    if (n > 0) return MakeCurrentTag(int16_t(c), n - 1, start, end, v) ? 1 : 0;
  }
  return 0;
}

// Returns 0 only when there is no current run. Once the value is known the result is 1, even if
// the text stays empty because it was not asked for or the chunk could not be locked.
int WPTAGTEXT(DWORD* value, char* text, int capacity, bool valueOnly, DocView* v) {
  if (text && capacity > 0) text[0] = 0;
  if (v->sel.tagChunk < 0) return 0;
  const WPCHUNKLAYOUT& lay = WPMAKECURRENT(v->sel.tagChunk, v, nullptr);
  if (size_t(v->sel.tagIndex) >= lay.tags.size()) return 0;
  const WPTAGSPAN t = lay.tags[size_t(v->sel.tagIndex)];
  *value = t.tag;
  if (valueOnly || !text || capacity <= 0) return 1;
  GlobalLocked<const BYTE> ch(g_dvChunker.getChunk(v->hdr->section, t.beginChunk, v->hdr->filter));
  if (!ch.get()) return 1;
  const BYTE* p = ch.get();
  const size_t n = ch.bytes();
  const size_t end = std::min<size_t>(t.endOffset, n);
  int len = 0;
  // len + 1 < capacity keeps a byte for the closing zero: a capacity of 4 takes at most 3
  // characters. Items that show no character are passed over.
  for (size_t at = t.beginOffset; at < end && len + 1 < capacity;) {
    DvItem it = DvReadItem(p, n, at);
    if (it.kind == DvItem::END || it.at >= end) break;
    at = it.next;
    if (const int c = DvShownChar(p, it); c >= 0) text[len++] = char(c);
  }
  text[len] = 0;
  return 1;
}

LRESULT WPNOTIFYWORD(const char* text, DocView* v) {
  if (!text) return 0;
  PLXDRAGINFO info;
  std::memset(&info, 0, sizeof info);
  info.event = 4;
  info.content = 1;
  // Cuts a longer word to the field and always ends it with a zero. SendMessage returns only after
  // the view has handled the message, so info may live on the stack.
  lstrcpyn(info.text, text, sizeof info.text);
  return SendMessage(WPVIEWWINDOW(v), PLXVW_WORDNOTIFY, 0, reinterpret_cast<LPARAM>(&info));
}

// Reports the current run; the callers pass event 2 for a finished selection, 3 for a left double
// click and 4 for a right one. Without a current run nothing is sent.
LRESULT WPNOTIFYTAG(WORD event, DocView* v) {
  PLXDRAGINFO info;
  std::memset(&info, 0, sizeof info);
  DWORD value = 0;
  // The text field holds 254 characters and the zero byte.
  if (!WPTAGTEXT(&value, info.text, int(sizeof info.text), (v->hdr->options & PLXVWO_TAGVALUEONLY) != 0, v)) return 0;
  info.event = event;
  info.content = 2;
  info.tagValue = value;
  return SendMessage(WPVIEWWINDOW(v), PLXVW_WORDNOTIFY, 0, reinterpret_cast<LPARAM>(&info));
}

void WPSTARTSELECTION(DocView* v) {
  if (!(v->hdr->options & PLXVWO_TAGNAVIGATION) || v->lastChunk < 0) return;
  WPPOS s, e;
  if (WPFIRSTTAG(&s, &e, v)) {
    WPSELECTRANGE(s, e, v);
    v->state |= WPSF_SELECTION;
  }
}

// ---- Dragging a word out --------------------------------------------------------------------

void WPSTARTDRAG(int x, int y, DocView* v) {
  WPDRAGSTATE& d = v->sel.drag;
  WPPOS s, e;
  if (!WPWORDAT(x, y, &s, &e, d.text, int(sizeof d.text), v)) {
    // Without a word under the point, this makes WPMOVEDRAG and WPDROPDRAG return at once.
    d.active = false;
    return;
  }
  d.active = true;
  int xs, xe, top, ye;
  WPPOSTOPOINT(s, &xs, &top, v);
  WPPOSTOPOINT(e, &xe, &ye, v);
  // The pointer's distance from the word's corner, kept so the image stays under the pointer as it
  // was grabbed: a press at 105 on a word starting at 98 gives 7, and a pointer at screen x 400
  // puts the image at 393.
  d.grabX = x - xs;
  d.grabY = y - top;
  // One pixel of margin on each side: a word from 98 to 130 gets width 34 and a frame starting at
  // 97.
  d.width = xe - xs + 2;
  d.height = int(WPLINEHEIGHT(s, v));
  d.frameX = xs - 1;
  d.frameY = top + 1;
  d.notShown = true;
  Frame(v);
  HDC screen = GetDC(0);
  d.memDC = CreateCompatibleDC(screen);
  d.bitmap = CreateCompatibleBitmap(screen, d.width, d.height);
  ReleaseDC(0, screen);
  if (d.memDC && d.bitmap) {
    d.oldBitmap = HBITMAP(SelectObject(d.memDC, d.bitmap));
    // The image is combined with the screen by SRCINVERT, where black changes nothing; only the
    // letters show.
    HGDIOBJ oldBrush = SelectObject(d.memDC, GetStockObject(BLACK_BRUSH));
    PatBlt(d.memDC, 0, 0, d.width, d.height, PATCOPY);
    SelectObject(d.memDC, oldBrush);
    SetTextColor(d.memDC, RGB(255, 255, 0));
    SetBkMode(d.memDC, TRANSPARENT);
    TextOut(d.memDC, 1, 0, d.text, lstrlen(d.text));
  }
  // ShowCursor counts its calls, so this one must be matched by exactly one ShowCursor(TRUE), made
  // in WPDROPDRAG.
  ShowCursor(FALSE);
}

void WPMOVEDRAG(int x, int y, DocView* v) {
  WPDRAGSTATE& d = v->sel.drag;
  if (!d.active) return;
  POINT pt{x, y};
  ClientToScreen(v->hdr->display, &pt);
  // Removes the image at its old place, so it must come before left and top change. The first move
  // has nothing to remove.
  if (!d.notShown) DrawImage(v);
  d.notShown = false;
  d.left = pt.x - d.grabX;
  d.top = pt.y - d.grabY;
  DrawImage(v);
}

void WPDROPDRAG(int x, int y, DocView* v) {
  WPDRAGSTATE& d = v->sel.drag;
  if (!d.active) return;
  d.active = false;
  // Needs memDC and the last left and top, so the image is taken off the screen before the DC is
  // deleted.
  if (!d.notShown) DrawImage(v);
  if (d.memDC) {
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    if (d.oldBitmap) SelectObject(d.memDC, d.oldBitmap);
    DeleteDC(d.memDC);
  }
  if (d.bitmap) DeleteObject(d.bitmap);
  d.memDC = 0;
  d.bitmap = d.oldBitmap = 0;
  Frame(v);
  ShowCursor(TRUE);
  POINT pt{x, y};
  ClientToScreen(v->hdr->display, &pt);
  PLXDRAGINFO info;
  std::memset(&info, 0, sizeof info);
  info.event = 1;
  info.content = 1;
  lstrcpyn(info.text, d.text, sizeof info.text);
  info.dropX = int16_t(pt.x);
  info.dropY = int16_t(pt.y);
  SendMessage(WPVIEWWINDOW(v), PLXVW_DROPSELECTION, 0, reinterpret_cast<LPARAM>(&info));
}

// ---- The mouse messages ---------------------------------------------------------------------

namespace {

// A double click on an embedded graphic asks the view to open it, with the picture's rectangle
// standing on the bottom of its line.
void OpenGraphicAt(DocView* v, int x, int y) {
  WPBORROWEDDC dc(v);
  WPPOS hit;
  WPHITTEST(x, y, &hit, v);
  const WPMAPENTRY e = v->layout.map.entries[hit.index];
  if (!(e.code & WPMAP_GRAPHIC)) return;
  DVGRAPHICINFO gi;
  std::memset(&gi, 0, sizeof gi);
  // The low 15 bits of the map code are the graphic's number: 0x8003 asks for graphic 3.
  if (!WPGETGRAPHICOBJECT(v, e.code & 0x7FFF, &gi.object)) return;
  int px, py;
  WPPOSTOPOINT(hit, &px, &py, v);
  const int bottom = py + int(WPLINEHEIGHT(hit, v));
  // Divides the shown size down to pixels: with tpu 1 and upp 15, a width of 1440 gives 96.
  // Negative sizes count as 0.
  const int div = v->layout.tpu * v->layout.upp;
  gi.dc = dc.dc();
  gi.rect[0] = int16_t(px);
  gi.rect[2] = int16_t(px + std::max<LONG>(0, LONG(gi.object.shownWidth)) / div);
  gi.rect[3] = int16_t(bottom);
  gi.rect[1] = int16_t(bottom - std::max<LONG>(0, LONG(gi.object.shownHeight)) / div);
  gi.key = MAKELONG(hit.offset, WORD(hit.chunk));
  SendMessage(WPVIEWWINDOW(v), PLXVW_OPENGRAPHIC, 0, reinterpret_cast<LPARAM>(&gi));
}

void TakeFocus(DocView* v) {
  if (GetFocus() != v->hdr->display) SetFocus(v->hdr->display);
}

}  // namespace

void WPMOUSE(DocView* v, UINT msg, WPARAM wParam, LPARAM lParam) {
  const WORD o = v->hdr->options;
  // The casts keep the sign: with the mouse captured, a point left of the window arrives as 0xFFFB
  // and must read as -5 for WPAUTOSCROLL.
  const int x = int16_t(LOWORD(lParam)), y = int16_t(HIWORD(lParam));
  const bool shown = v->lastChunk >= 0;
  // Tag navigation selects tagged runs with the same clicks the caret uses for text.
  const bool selects = shown && (o & (PLXVWO_CARET | PLXVWO_TAGNAVIGATION));
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const bool dbl = msg == WM_LBUTTONDBLCLK;
      // Read before the bit is set below, to recognise a second press without a release between.
      const bool tracking = (v->sel.mouse & WPMS_LTRACK) != 0;
      v->sel.mouse = dbl ? WORD((v->sel.mouse | WPMS_LDBL) & ~WPMS_LDOWN) : WORD((v->sel.mouse | WPMS_LDOWN) & ~WPMS_LDBL);
      // A right-button gesture under way takes precedence; without WPMS_LTRACK the matching
      // button-up returns early too.
      if (v->sel.mouse & WPMS_RTRACK) return;
      v->sel.mouse |= WPMS_LTRACK;
      if (dbl && (o & PLXVWO_CLICKNOTIFY)) return;  // the button-up reports the run
      Capture(v);
      if (!selects || (tracking && !dbl)) return;  // a second press before the release
      TakeFocus(v);
      WPBORROWEDDC dc(v);
      if (Shift(wParam)) WPEXTENDSELECT(dc.dc(), x, y, v);
      else WPCLICKSELECT(dc.dc(), x, y, dbl, v);
      WPPLACECARET(v);
      return;
    }
    case WM_MOUSEMOVE:
      if (!shown) return;
      if (v->sel.mouse & WPMS_LTRACK) {
        if (selects) {
          WPBORROWEDDC dc(v);
          WPEXTENDSELECT(dc.dc(), x, y, v);
        } else {
          // Nothing can be selected, so dragging only scrolls; the clamped copies are not used
          // further.
          int px = x, py = y;
          WPAUTOSCROLL(&px, &py, v);
        }
      } else if ((v->sel.mouse & WPMS_RTRACK) && (v->sel.mouse & WPMS_RDOWN) && (o & PLXVWO_RBUTTONDRAG)) {
        WPMOVEDRAG(x, y, v);
      }
      return;
    case WM_LBUTTONUP:
      if (!(v->sel.mouse & WPMS_LTRACK)) return;
      Release(v);
      if (shown) {
        const bool dbl = (v->sel.mouse & WPMS_LDBL) != 0;
        WPHLCLICK(x, y, dbl, v);
        if (selects) {
          WPBORROWEDDC dc(v);
          // Takes in the release point before WPENDSELECT decides whether the range is empty.
          WPEXTENDSELECT(dc.dc(), x, y, v);
          WPENDSELECT(v);
          WPPLACECARET(v);
        } else {
          // WPENDSELECT does not run on this path, so the flag is cleared here; otherwise the
          // ticks would go on after the release.
          v->state &= BYTE(~WPSF_AUTOSCROLL);
        }
        if (dbl && (o & PLXVWO_CLICKNOTIFY)) {
          WPPOS s, e;
          if (WPTAGAT(x, y, &s, &e, v)) WPNOTIFYTAG(3, v);
        } else if (dbl) {
          OpenGraphicAt(v, x, y);
        }
      }
      v->sel.mouse &= WORD(~(WPMS_LDOWN | WPMS_LDBL | WPMS_LTRACK));
      return;
    case WM_RBUTTONDOWN: {
      const bool tracking = (v->sel.mouse & WPMS_RTRACK) != 0;
      v->sel.mouse = WORD((v->sel.mouse | WPMS_RDOWN) & ~WPMS_RDBL);
      if (v->sel.mouse & WPMS_LTRACK) return;
      v->sel.mouse |= WPMS_RTRACK;
      // A repeated press must not start another drag: it would overwrite the DC and bitmap still
      // held in v->sel.drag and hide the cursor a second time.
      if (!shown || tracking || !(o & PLXVWO_RBUTTONDRAG)) return;
      TakeFocus(v);
      Capture(v);
      WPSTARTDRAG(x, y, v);
      return;
    }
    case WM_RBUTTONUP:
      if (!(v->sel.mouse & WPMS_RTRACK)) return;
      if (shown && (v->sel.mouse & WPMS_RDOWN) && (o & PLXVWO_RBUTTONDRAG)) {
        WPDROPDRAG(x, y, v);
        Release(v);
      } else if (shown && (v->sel.mouse & WPMS_RDBL)) {
        WPPOS s, e;
        if (WPTAGAT(x, y, &s, &e, v)) {
          WPSELECTRANGE(s, e, v);
          WPNOTIFYTAG(4, v);
        } else {
          char word[56];
          if (WPWORDAT(x, y, &s, &e, word, sizeof word, v)) WPNOTIFYWORD(word, v);
        }
      }
      v->sel.mouse &= WORD(~(WPMS_RDOWN | WPMS_RDBL | WPMS_RTRACK));
      return;
    case WM_RBUTTONDBLCLK:
      v->sel.mouse = WORD((v->sel.mouse | WPMS_RDBL) & ~WPMS_RDOWN);
      // Windows sends the double click in place of the second button-down, so tracking is set here
      // for the button-up that reports the run or word.
      if (!(v->sel.mouse & WPMS_LTRACK)) v->sel.mouse |= WPMS_RTRACK;
      return;
    default: return;
  }
}
