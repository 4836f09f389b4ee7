// Search: the matches of a pattern are listed once per chunk, on the chunk's plain text with a
// map back to token-stream offsets, and the search walks from the selection through those
// lists forward or backward. Matches never span two chunks.
#include <algorithm>
#include <cstring>

#include "cache.h"
#include "paint.h"
#include "scroll.h"
#include "selection.h"
#include "tokens.h"
#include "view.h"

namespace {

constexpr size_t kTextBytes = 4096;
constexpr size_t kMapBytes = 8192;
constexpr WORD kPatternMax = 80;       // the record's text field
constexpr DWORD kListGrowth = 16;      // bytes: four matches

struct SearchRecord {
  char text[80];
  WORD length;
  WORD matchCase;
  WORD origin;
  WORD direction;
};
static_assert(sizeof(SearchRecord) == 88);

const SearchRecord& Saved(DocView* v) { return *reinterpret_cast<const SearchRecord*>(v->sel.search.info); }

enum { kFound = 0, kNone = 1, kFailed = -1 };

void DropList(WPSEARCHSTATE& s) {
  if (s.list) GlobalFree(s.list);
  s.list = 0;
  s.listValid = false;
  s.count = 0;
  s.listChunk = -1;
}

// Appends one match, growing the list by four entries when it is full. False when it cannot grow.
bool Append(WPSEARCHSTATE& s, WORD start, WORD end) {
  const DWORD need = DWORD(s.count + 1) * 4;
  if (GlobalSize(s.list) < need) {
    HGLOBAL g = GlobalReAlloc(s.list, GlobalSize(s.list) + kListGrowth, GMEM_MOVEABLE);
    if (!g) return false;
    s.list = g;
  }
  GlobalLocked<WORD> e(s.list);
  if (!e) return false;
  e.get()[s.count * 2] = start;
  e.get()[s.count * 2 + 1] = end;
  s.count++;
  return true;
}

// Makes the list that of the chunk. False on a failure (the list is then invalid).
bool ListChunk(DocView* v, int16_t chunk) {
  WPSEARCHSTATE& s = v->sel.search;
  if (s.listValid && s.listChunk == chunk) return true;
  if (!s.list) {
    s.list = GlobalAlloc(GMEM_MOVEABLE, kListGrowth);
    if (!s.list) return false;
  }
  s.listChunk = chunk;
  HGLOBAL h = g_dvChunker.getChunk(v->hdr->section, chunk, v->hdr->filter);
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, kTextBytes);
  HGLOBAL map = text ? GlobalAlloc(GMEM_MOVEABLE, kMapBytes) : 0;
  if (!h || !map) {
    if (text) GlobalFree(text);
    DropList(s);
    return false;
  }
  struct Free {
    HGLOBAL a, b;
    ~Free() {
      GlobalFree(a);
      GlobalFree(b);
    }
  } release{text, map};
  const DWORD r = WPCHUNKTEXT(h, text, map, 10);
  s.listValid = true;
  s.count = 0;
  if (HGLOBAL g = GlobalReAlloc(s.list, kListGrowth, GMEM_MOVEABLE)) s.list = g;
  const SearchRecord& rec = Saved(v);
  const WORD written = HIWORD(r);
  GlobalLocked<const BYTE> textLock(text);
  GlobalLocked<const WORD> mapLock(map);
  const BYTE* t = textLock.get();
  const WORD* m = mapLock.get();
  bool ok = t && m;
  if (ok) {
    // The two zero bytes of the chunk end are not text: a match stops before them, and the
    // map entry past a match's last byte always exists.
    WORD n = written >= 2 && t[written - 1] == 0 && t[written - 2] == 0 ? WORD(written - 2) : WORD(written ? written - 1 : 0);
    const WORD len = std::min<WORD>(rec.length, kPatternMax);
    const auto* pat = reinterpret_cast<const BYTE*>(rec.text);
    for (WORD at = 0; at + len <= n;) {
      const int k = rec.matchCase == 2 ? PLXFINDSUBSTRNOCASE(t + at, WORD(n - at), 0, pat, len)
                                       : PLXFINDSUBSTR(t + at, WORD(n - at), 0, pat, len);
      if (k < 0) break;
      const WORD mi = WORD(at + k);
      if (!Append(s, m[mi], m[mi + len])) {
        ok = false;
        break;
      }
      at = WORD(mi + 1);
    }
  }
  if (!ok) {
    // Matches that could not be listed must not be skipped silently: the search fails.
    DropList(s);
    return false;
  }
  return true;
}

// The match at index i of the current list.
void MatchAt(DocView* v, int i, WORD* start, WORD* end) {
  GlobalLocked<const WORD> e(v->sel.search.list);
  *start = e ? e.get()[i * 2] : 0;
  *end = e ? e.get()[i * 2 + 1] : 0;
}

int Forward(DocView* v, const WPPOS& p, int16_t* chunk, WORD* s, WORD* e) {
  int c = p.chunk;
  bool first = true;
  for (;;) {
    if (!ListChunk(v, int16_t(c))) return kFailed;
    for (int i = 0; i < v->sel.search.count; i++) {
      MatchAt(v, i, s, e);
      if (!first || *s >= p.offset) {
        *chunk = int16_t(c);
        return kFound;
      }
    }
    first = false;
    c = WPNEXTCHUNK(c, true, v);
    // The end of a section that stalled is not the end of the document.
    if (c < 0) return (v->state & WPSF_COMPLETE) ? kNone : kFailed;
  }
}

int Backward(DocView* v, const WPPOS& p, int16_t* chunk, WORD* s, WORD* e) {
  int c = p.chunk;
  bool first = true;
  for (;;) {
    if (!ListChunk(v, int16_t(c))) return kFailed;
    for (int i = v->sel.search.count - 1; i >= 0; i--) {
      MatchAt(v, i, s, e);
      if (!first || *s < p.offset) {
        *chunk = int16_t(c);
        return kFound;
      }
    }
    first = false;
    c = WPPREVCHUNK(c, v);
    if (c < 0) return kNone;
  }
}

LRESULT Run(DocView* v, int direction) {
  if (v->lastChunk < 0) return kNone;
  int16_t c = 0;
  WORD s = 0, e = 0;
  int r;
  if (direction == 1) r = Forward(v, v->sel.active, &c, &s, &e);
  else if (direction == 2) r = Backward(v, v->sel.anchor, &c, &s, &e);
  else return kFound;  // no direction: nothing searched, nothing changed
  if (r != kFound) return r;
  WPBORROWEDDC dc(v);
  WPPOS a{c, s, 0, 0}, b{c, e, 0, 0};
  WPNORMALIZEPOS(&a, v);
  WPNORMALIZEPOS(&b, v);
  if (WPCOMPAREPOS(a, b, v) == 0) {
    WPPOS q;
    WPPREVCHAR(a, &q, v);
    a = q;
  }
  WPSELECTRANGE(a, b, v);
  WPSHOWPOS(v, v->sel.anchor);
  return kFound;
}

}  // namespace

void WPFREESEARCH(DocView* v) { DropList(v->sel.search); }

LRESULT WPFINDTEXT(DocView* v, const void* info) {
  if (!info) return kFailed;
  SearchRecord rec;
  std::memcpy(&rec, info, sizeof rec);
  if (rec.length == 0) return kFailed;
  WPSEARCHSTATE& st = v->sel.search;
  DropList(st);
  std::memcpy(st.info, &rec, sizeof st.info);
  st.saved = true;
  if (v->lastChunk < 0 && rec.origin != 2) return kNone;
  if (rec.origin == 1 || rec.origin == 2) {
    WPPOS p;
    if (rec.origin == 2) {
      if (!WPREADALL(v)) return kFailed;
      if (v->lastChunk < 0) return kNone;
      WPDOCEND(&p, v);
    } else {
      WPDOCSTART(&p, v);
    }
    WPSELECTRANGE(p, p, v);
    WPSHOWPOS(v, p);
  }
  return Run(v, rec.direction);
}

LRESULT WPFINDNEXT(DocView* v, WPARAM direction) {
  WPSEARCHSTATE& st = v->sel.search;
  if (!st.listValid || !st.saved) return kFailed;
  if (direction == 0) direction = Saved(v).direction;
  else if (direction != 1 && direction != 2) return kFailed;
  return Run(v, int(direction));
}
