// The host's highlights: coloured ranges, point markers and hidden ranges laid over the
// document. They are kept in one movable block, stored in the order they were added and
// chained in the order of their starts; layout and painting walk a line through them with
// the scan, and the host moves the selection to them or hears of clicks on them.
#include <algorithm>
#include <cstring>

#include "cache.h"
#include "highlights.h"
#include "layout.h"
#include "scroll.h"
#include "selection.h"
#include "view.h"

namespace {

using HLINFO = PLXHIGHLIGHTINFO;

#pragma pack(push, 1)
struct HLENTRY {
  int16_t next, prev;
  WORD kind;
  HLINFO info;
};
static_assert(sizeof(HLENTRY) == 26);

struct HLHEADER {
  WORD count, capacity;
  int16_t first, last;
  WORD full;
};
static_assert(sizeof(HLHEADER) == 10);
#pragma pack(pop)

constexpr WORD kKindColors = PLXHL_COLORS, kKindPoint = PLXHL_POINT, kKindHidden = PLXHL_HIDDEN;
constexpr DWORD kNoBack = PLXHLCOLOR_NOBACK, kNoText = PLXHLCOLOR_NOTEXT;
constexpr WORD kGrowth = 10;

const COLORREF kColours[16] = {
    RGB(0, 0, 0),     RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0), RGB(0, 0, 128),   RGB(128, 0, 128),
    RGB(0, 128, 128), RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0),
    RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

DWORD Key(WORD chunk, WORD offset) { return (DWORD(chunk) << 16) | offset; }
DWORD StartOf(const HLENTRY& e) { return Key(e.info.startChunk, e.info.startOffset); }
DWORD EndOf(const HLENTRY& e) { return Key(e.info.endChunk, e.info.endOffset); }

size_t BlockSize(WORD capacity) { return sizeof(HLHEADER) + size_t(capacity) * sizeof(HLENTRY); }

// The list is locked for one call; entry i follows the header.
HLENTRY& Entry(const GlobalLocked<HLHEADER>& l, int i) { return reinterpret_cast<HLENTRY*>(l.get() + 1)[i]; }

// The action of entry i at one of its boundaries: the bit it reports.
int Act(const GlobalLocked<HLHEADER>& l, int i, bool on, WPHIGHLIGHTSCAN* s) {
  const HLENTRY& e = Entry(l, i);
  switch (e.kind) {
    case kKindColors:
      if (on) {
        s->textGiven = (e.info.data & kNoText) ? 0 : 1;
        s->text = kColours[(e.info.data >> 4) & 15];
        s->backGiven = (e.info.data & kNoBack) ? 0 : 1;
        s->back = kColours[e.info.data & 15];
      } else {
        s->textGiven = s->backGiven = 0;
      }
      return WPHLSTEP_COLORS;
    case kKindPoint:
      s->marker = int16_t(i);
      s->icon = LOWORD(e.info.data);
      return WPHLSTEP_MARKER;
    case kKindHidden:
      s->hidden = on ? 1 : 0;
      return WPHLSTEP_HIDDEN;
    default: return 0;
  }
}

WPPOS PosOf(WORD chunk, WORD offset) { return WPPOS{int16_t(chunk), offset, 0, 0}; }

}  // namespace

LRESULT WPADDHIGHLIGHT(WPARAM kind, const void* info, DocView* v) {
  if (!info) return 0;
  HLINFO rec;
  std::memcpy(&rec, info, sizeof rec);
  if (kind == kKindPoint) {
    rec.endOffset = rec.startOffset;
    rec.endChunk = rec.startChunk;
  }
  HGLOBAL& h = v->sel.highlights;
  // The line map carries the highlight over each entry: rebuild it on the next use.
  v->layout.map.chunk = -1;
  if (!h) {
    h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, BlockSize(kGrowth));
    if (!h) return 0;
    GlobalLocked<HLHEADER> l(h);
    if (!l) return 0;
    Entry(l, 0) = HLENTRY{-1, -1, WORD(kind), rec};
    *l = HLHEADER{1, kGrowth, 0, 0, 0};
    return 1;
  }
  {
    GlobalLocked<HLHEADER> l(h);
    if (!l || l->full || l->count >= l->capacity) return 0;
    HLHEADER& hd = *l;
    const int n = hd.count;
    HLENTRY& e = Entry(l, n);
    e = HLENTRY{-1, -1, WORD(kind), rec};
    const DWORD start = StartOf(e);
    if (hd.last >= 0 && start < StartOf(Entry(l, hd.last))) {
      // Before the first entry that starts after it: equal starts keep the order of adding.
      int i = hd.first;
      while (i >= 0 && StartOf(Entry(l, i)) <= start) i = Entry(l, i).next;
      const int prev = Entry(l, i).prev;
      e.next = int16_t(i);
      e.prev = int16_t(prev);
      Entry(l, i).prev = int16_t(n);
      if (prev >= 0) Entry(l, prev).next = int16_t(n);
      else hd.first = int16_t(n);
    } else {
      e.prev = hd.last;
      if (hd.last >= 0) Entry(l, hd.last).next = int16_t(n);
      else hd.first = int16_t(n);
      hd.last = int16_t(n);
    }
    hd.count++;
    if (hd.count < hd.capacity) return 1;
    // Full: grow by ten entries while the block stays below 64 KB (at most 2520 highlights).
    if (BlockSize(WORD(hd.capacity + kGrowth)) >= 0x10000) {
      hd.full = 1;
      return 1;
    }
  }
  WORD capacity;
  {
    GlobalLocked<HLHEADER> l(h);
    capacity = l->capacity;
  }
  HGLOBAL g = GlobalReAlloc(h, BlockSize(WORD(capacity + kGrowth)), GMEM_MOVEABLE | GMEM_ZEROINIT);
  GlobalLocked<HLHEADER> l(g ? g : h);
  if (!g) {
    if (l) l->full = 1;  // the list stays as it is and takes no more
    return 1;
  }
  h = g;
  if (l) l->capacity = WORD(capacity + kGrowth);
  return 1;
}

void WPFREEHIGHLIGHTS(DocView* v) {
  if (v->sel.highlights) GlobalFree(v->sel.highlights);
  v->sel.highlights = 0;
}

bool WPHLONLYCOLOURS(DocView* v) {
  if (!v->sel.highlights) return true;
  GlobalLocked<HLHEADER> l(v->sel.highlights);
  if (!l) return false;
  for (int i = 0; i < l->count; i++)
    if (Entry(l, i).kind != kKindColors) return false;
  return true;
}

LRESULT WPCLEARHIGHLIGHTS(DocView* v) {
  if (!v->sel.highlights) return 0;
  // Colours take no room: without hidden ranges or markers every line stays as it was laid out.
  const bool linesKept = WPHLONLYCOLOURS(v);
  WPFREEHIGHLIGHTS(v);
  if (v->lastChunk < 0) return 0;
  if (linesKept) {
    v->layout.map.chunk = -1;  // its entries carry the highlight slots
    v->sel.tagChunk = -1;
    InvalidateRect(v->hdr->display, nullptr, TRUE);
  } else {
    // Every line may change: hidden text comes back and markers go.
    WPRELAYOUT(v, false);
    if (v->sel.wordMode) {
      WPNORMALIZEPOS(&v->sel.wordAnchor[0], v);
      WPNORMALIZEPOS(&v->sel.wordAnchor[1], v);
    }
  }
  WPPLACECARET(v);
  UpdateWindow(v->hdr->display);
  return 0;
}

LRESULT WPFINDHIGHLIGHT(WPARAM mode, DWORD value, DocView* v) {
  if (!v->sel.highlights || v->lastChunk < 0) return 0;
  const bool mask = (mode & PLXHLF_MASK) != 0, exact = (mode & PLXHLF_EXACT) != 0;
  if (!mask && !exact) return 0;
  GlobalLocked<HLHEADER> l(v->sel.highlights);
  if (!l) return 0;
  auto matches = [&](const HLENTRY& e) { return mask ? (e.info.value & value) == value : e.info.value == value; };
  const DWORD anchor = Key(WORD(v->sel.anchor.chunk), v->sel.anchor.offset);
  int i = -1;
  bool forward = true;
  switch (mode & 0xFF) {
    case PLXHLF_FIRST: i = l->first; break;
    case PLXHLF_LAST: i = l->last; forward = false; break;
    case PLXHLF_NEXT:
      i = l->first;
      while (i >= 0 && StartOf(Entry(l, i)) <= anchor) i = Entry(l, i).next;
      break;
    case PLXHLF_PREVIOUS:
      // The reference is the anchor, chunk and offset both.
      i = l->last;
      while (i >= 0 && EndOf(Entry(l, i)) >= anchor) i = Entry(l, i).prev;
      forward = false;
      break;
    default: return 0;
  }
  while (i >= 0 && !matches(Entry(l, i))) i = forward ? Entry(l, i).next : Entry(l, i).prev;
  if (i < 0) return 0;
  const HLENTRY e = Entry(l, i);
  WPPOS s = PosOf(e.info.startChunk, e.info.startOffset);
  // A hidden range's text is not shown: its start is the whole selection.
  WPPOS end = e.kind == kKindHidden ? s : PosOf(e.info.endChunk, e.info.endOffset);
  if (!IsWindowVisible(v->hdr->display)) {
    // A hidden display shows nothing: where it scrolls to is settled once it is shown. The
    // text a copy writes reads the chunks between the two offsets alone, so for it the range
    // stays as the host gave it and is placed on its lines only then; the other formats start
    // from the paragraph state at the character the range begins with.
    v->sel.showPending = true;
    if (v->hdr->options & PLXVWO_COPYTEXTONLY) {
      WPRECORDRANGE(s, end, v);
    } else {
      WPNORMALIZEPOS(&s, v);
      WPSELECTRANGE(s, end, v);
    }
    return 3;
  }
  WPNORMALIZEPOS(&s, v);
  WPSHOWPOS(v, s);
  WPSELECTRANGE(s, end, v);
  return 3;
}

void WPSHOWPENDING(DocView* v) {
  if (!v->sel.showPending) return;
  v->sel.showPending = false;
  if (v->lastChunk < 0) return;
  WPNORMALIZEPOS(&v->sel.anchor, v);
  WPNORMALIZEPOS(&v->sel.active, v);
  WPSHOWPOS(v, v->sel.anchor);
  WPPLACECARET(v);
}

bool WPKEEPSPENDING(UINT msg, WPARAM wParam, DocView* v) {
  if (IsWindowVisible(v->hdr->display)) return false;
  switch (msg) {
    case PLXVW_COPY:
    case PLXVW_CANCOPY:
    case PLXVW_SAVEASRTF:
    case PLXD_READAHEADDONE:
    case PLXBK_TICK:
    case WM_DESTROYCLIPBOARD:  // the copy's owner hears of the clipboard emptied
    case WM_RENDERFORMAT:
    case WM_RENDERALLFORMATS: return true;
    // The next and previous highlights are reckoned from the anchor on its line.
    case PLXVW_FINDHIGHLIGHT: return (wParam & 0xFF) == PLXHLF_FIRST || (wParam & 0xFF) == PLXHLF_LAST;
    // Hidden ranges and markers change the lines the scroll is reckoned in.
    case PLXVW_ADDHIGHLIGHT: return wParam == kKindColors;
    case PLXVW_CLEARHIGHLIGHTS: return WPHLONLYCOLOURS(v);
    default: return false;
  }
}

int WPHLSCANSTART(int16_t chunk, WORD offset, WPHIGHLIGHTSCAN* s, DocView* v) {
  if (!v->sel.highlights) return 0;
  GlobalLocked<HLHEADER> l(v->sel.highlights);
  if (!l || l->count == 0) return 0;
  std::memset(s, 0, sizeof *s);
  s->current = -1;
  s->marker = -1;
  s->firstCall = 1;
  const DWORD at = Key(WORD(chunk), offset);
  int i = l->first;
  while (i >= 0 && EndOf(Entry(l, i)) < at) i = Entry(l, i).next;
  if (i < 0) return 0;
  s->current = int16_t(i);
  const HLENTRY& e = Entry(l, i);
  if (StartOf(e) >= at) {
    s->nextChunk = e.info.startChunk;
    s->nextOffset = e.info.startOffset;
    s->boundaryIsStart = 1;
  } else {
    s->nextChunk = e.info.endChunk;
    s->nextOffset = e.info.endOffset;
    s->boundaryIsStart = 0;
  }
  return 1;
}

int WPHLSCANSTEP(int16_t chunk, WORD offset, WPHIGHLIGHTSCAN* s, DocView* v) {
  if (!v->sel.highlights) return 0;
  GlobalLocked<HLHEADER> l(v->sel.highlights);
  if (!l) return 0;
  int bits = 0;
  if (s->firstCall) {
    // The line began inside the current highlight: it is on from the first byte.
    if (!s->boundaryIsStart && s->current >= 0) bits |= Act(l, s->current, true, s);
    s->firstCall = 0;
  }
  const DWORD at = Key(WORD(chunk), offset);
  while (s->current >= 0 && Key(s->nextChunk, s->nextOffset) <= at) {
    const HLENTRY& e = Entry(l, s->current);
    bits |= Act(l, s->current, s->boundaryIsStart != 0, s);
    if (s->boundaryIsStart) {
      s->nextChunk = e.info.endChunk;
      s->nextOffset = e.info.endOffset;
      s->boundaryIsStart = 0;
      continue;
    }
    // Highlights never nest: the next one is the first that starts here or later.
    int i = e.next;
    while (i >= 0 && StartOf(Entry(l, i)) < at) i = Entry(l, i).next;
    s->current = int16_t(i);
    if (i < 0) {
      s->nextChunk = s->nextOffset = 0xFFFF;
      break;
    }
    s->nextChunk = Entry(l, i).info.startChunk;
    s->nextOffset = Entry(l, i).info.startOffset;
    s->boundaryIsStart = 1;
  }
  return bits;
}

void WPHLSCANEND(WPHIGHLIGHTSCAN*) {}

int16_t WPHLCOLOURSLOT(const WPHIGHLIGHTSCAN* s, DocView* v) {
  // Highlights never nest: inside a range the current entry is that range, past its start.
  if (!v->sel.highlights || s->current < 0 || s->boundaryIsStart) return -1;
  GlobalLocked<HLHEADER> l(v->sel.highlights);
  if (!l || s->current >= l->count) return -1;
  return Entry(l, s->current).kind == kKindColors ? s->current : -1;
}

LONG WPHLICONWIDTH(DocView* v, bool printing) {
  if (!printing) return 32;
  int dpi = v->hdr && v->hdr->screenIC ? GetDeviceCaps(v->hdr->screenIC, LOGPIXELSY) : 96;
  if (dpi <= 0) dpi = 96;
  return 46080 / dpi;  // 32 screen pixels in twips
}

int WPHLCLICK(int x, int y, bool doubleClick, DocView* v) {
  if (!v->sel.highlights || v->lastChunk < 0) return 0;
  const WPPOS line = WPLINEAT(y, v);
  WPBUILDLINEMAP(line, v);
  const WPLINEMAP& m = v->layout.map;
  if (m.count == 0) return 0;
  const LONG dx = x + v->scroll.hOffset;
  int i = 0;
  while (i < m.count && m.entries[i].x < dx) i++;
  if (i > 0) i--;
  // Layout gave every entry the colour highlight over it and every marker its point
  // highlight; hidden text has no entries and cannot be hit.
  const int slot = m.entries[i].slot;
  if (slot < 0) return 0;
  GlobalLocked<HLHEADER> l(v->sel.highlights);
  if (!l || slot >= l->count) return 0;
  const HLENTRY& e = Entry(l, slot);
  const BYTE bits = BYTE(e.info.click);
  if (!(bits & (doubleClick ? PLXHLCLICK_DOUBLE : PLXHLCLICK_SINGLE))) return 0;
  PLXHIGHLIGHTHIT hit{DWORD(doubleClick ? 2 : 1), e.info.value};
  SendMessage(WPVIEWWINDOW(v), PLXVN_HIGHLIGHTHIT, WPARAM(v->hdr->display), reinterpret_cast<LPARAM>(&hit));
  return 1;
}
