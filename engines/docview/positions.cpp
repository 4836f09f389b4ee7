// Document positions: order, the section's ends, moves by character and line, and the
// position, word and line rectangle at a window point. Everything reads the line map of one
// line at a time (WPBUILDLINEMAP), so a result is valid until the next map is built.
#include <algorithm>

#include "cache.h"
#include "layout.h"
#include "selection.h"
#include "view.h"

namespace {

// The position of entry idx of the map just built for `line`'s line.
WPPOS EntryPos(const WPPOS& line, int idx, DocView* v) {
  const WPLINEMAP& m = v->layout.map;
  idx = std::clamp(idx, 0, std::max(m.count - 1, 0));
  return WPPOS{line.chunk, m.count ? m.entries[idx].offset : line.offset, line.line, WORD(idx)};
}

// Builds the position's line map and answers the first entry with its offset (count when none).
int FindOffset(const WPPOS& p, DocView* v) {
  WPBUILDLINEMAP(p, v);
  const WPLINEMAP& m = v->layout.map;
  for (int i = 0; i < m.count; i++)
    if (m.entries[i].offset == p.offset) return i;
  return m.count;
}

// The line at window y: line heights are added from the top line until they reach y; the
// section's last line when the text ends first.
WPPOS LineAtY(int y, DocView* v) {
  WPPOS l = v->scroll.top;
  LONG sum = 0;
  for (;;) {
    sum += WPLINEHEIGHT(l, v);
    if (sum >= y) break;
    WPPOS q = l;
    if (!WPNEXTLINE(&q, v)) break;
    l = q;
  }
  return l;
}

enum RunClass { kSpecial, kWord, kSpace, kPunct };

bool AlnumCode(int code) { return code < 256 && IsCharAlphaNumeric(char(BYTE(code))); }

RunClass ClassOf(const WPLINEMAP& m, int i) {
  const int code = m.entries[i].code;
  if (code > 256) return kSpecial;
  if (AlnumCode(code)) return kWord;
  if (code == 0x27 || code == 0x2D) {
    // Between two alphanumerics an apostrophe or hyphen belongs to the word (don't, well-known).
    const bool before = i > 0 && AlnumCode(m.entries[i - 1].code);
    const bool after = i + 1 < m.count && AlnumCode(m.entries[i + 1].code);
    if (before && after) return kWord;
  }
  if (code == 0x20) return kSpace;
  return kPunct;
}

}  // namespace

WPPOS WPLINEAT(int y, DocView* v) { return LineAtY(y, v); }

int WPCOMPAREPOS(const WPPOS& a, const WPPOS& b, DocView* v) {
  int c = WPCOMPARECHUNKS(a.chunk, b.chunk, v);
  if (c) return c;
  return a.offset < b.offset ? -1 : a.offset > b.offset ? 1 : 0;
}

void WPDOCSTART(WPPOS* p, DocView* v) {
  *p = WPPOS{0, 0, 0, 0};
  if (v->lastChunk < 0) return;
  WPLINESTARTPOS(p, v);
}

void WPDOCEND(WPPOS* p, DocView* v) {
  if (v->lastChunk < 0) {
    *p = WPPOS{0, 0, 0, 0};
    return;
  }
  WPPOS l{int16_t(v->lastChunk), 0, 0, 0};
  l.line = WORD(std::max(WPLINECOUNT(l.chunk, v) - 1, 0));
  WPBUILDLINEMAP(l, v);
  *p = EntryPos(l, v->layout.map.count - 1, v);
}

void WPLINEBOUNDS(const WPPOS& p, WPPOS* start, WPPOS* end, DocView* v) {
  WPBUILDLINEMAP(p, v);
  *start = EntryPos(p, 0, v);
  *end = EntryPos(p, v->layout.map.count - 1, v);
}

void WPNEXTCHAR(const WPPOS& p, WPPOS* out, DocView* v) {
  int i = FindOffset(p, v);
  const int count = v->layout.map.count;
  // A highlight marker stands before the character of the same offset: step over both.
  if (i < count && v->layout.map.entries[i].code == WPMAP_ICON) i++;
  if (i >= count) {
    *out = p;
    return;
  }
  if (i == count - 1) {
    WPPOS q = p;
    if (!WPNEXTLINE(&q, v)) {
      *out = p;
      return;
    }
    WPBUILDLINEMAP(q, v);
    *out = EntryPos(q, 0, v);
    return;
  }
  *out = EntryPos(p, i + 1, v);
}

int WPPREVCHAR(const WPPOS& p, WPPOS* out, DocView* v) {
  int i = FindOffset(p, v);
  const int count = v->layout.map.count;
  if (i < count && i > 0 && v->layout.map.entries[i].code == WPMAP_ICON) i--;
  if (i >= count) {
    *out = p;
    return 0;
  }
  if (i > 0) {
    *out = EntryPos(p, i - 1, v);
    return v->layout.map.entries[i - 1].code;
  }
  WPPOS q = p;
  if (!WPPREVLINE(&q, v)) {
    *out = p;
    return v->layout.map.entries[0].code;
  }
  WPBUILDLINEMAP(q, v);
  *out = EntryPos(q, v->layout.map.count - 1, v);
  return v->layout.map.count ? v->layout.map.entries[v->layout.map.count - 1].code : 0;
}

static int LineStep(const WPPOS& p, WPPOS* out, bool down, DocView* v) {
  WPPOS q = p;
  if (!(down ? WPNEXTLINE(&q, v) : WPPREVLINE(&q, v))) {
    *out = p;
    return 0;
  }
  WPBUILDLINEMAP(q, v);
  *out = EntryPos(q, p.index, v);
  return 1;
}

int WPLINEUP(const WPPOS& p, WPPOS* out, DocView* v) { return LineStep(p, out, false, v); }
int WPLINEDOWN(const WPPOS& p, WPPOS* out, DocView* v) { return LineStep(p, out, true, v); }

int WPHITTEST(int x, int y, WPPOS* out, DocView* v) {
  if (v->lastChunk < 0) {
    *out = WPPOS{0, 0, 0, 0};
    return 0;
  }
  WPPOS l = LineAtY(y, v);
  WPBUILDLINEMAP(l, v);
  const WPLINEMAP& m = v->layout.map;
  const LONG dx = x + v->scroll.hOffset;
  int i = 0;
  while (i < m.count && m.entries[i].x < dx) i++;
  // Half-way between two entries goes to the later one.
  if (i > 0 && (i == m.count || dx - m.entries[i - 1].x < m.entries[i].x - dx)) i--;
  *out = EntryPos(l, i, v);
  return m.count ? m.entries[out->index].code : 0;
}

int WPWORDAT(int x, int y, WPPOS* start, WPPOS* end, char* text, int capacity, DocView* v) {
  if (text && capacity > 0) text[0] = 0;
  if (v->lastChunk < 0) {
    *start = *end = WPPOS{0, 0, 0, 0};
    return 0;
  }
  WPPOS l = LineAtY(y, v);
  WPBUILDLINEMAP(l, v);
  const WPLINEMAP& m = v->layout.map;
  const LONG h = v->scroll.hOffset;
  if (m.count == 0 || m.entries[0].x - h >= x) {
    *start = *end = EntryPos(l, 0, v);
    return 0;
  }
  if (m.entries[m.count - 1].x - h <= x) {
    *start = *end = EntryPos(l, m.count - 1, v);
    return 0;
  }
  int len = 0;
  auto add = [&](int i) {
    if (text && len + 1 < capacity) text[len++] = char(BYTE(m.entries[i].code));
  };
  int runStart = 0;
  RunClass cls = ClassOf(m, 0);
  add(0);
  for (int i = 1; i < m.count; i++) {
    const RunClass c = ClassOf(m, i);
    if (c == cls && c != kSpecial) {
      add(i);
      continue;
    }
    if (m.entries[i].x - h >= x) {
      if (text && capacity > 0) text[len] = 0;
      *start = EntryPos(l, runStart, v);
      *end = EntryPos(l, i, v);
      return cls == kWord ? 1 : 0;
    }
    runStart = i;
    cls = c;
    len = 0;
    add(i);
  }
  // Not reached: the end entry lies right of the point, so a boundary answered above.
  if (text && capacity > 0) text[len] = 0;
  *start = *end = EntryPos(l, m.count - 1, v);
  return 0;
}

int WPLINERECT(const WPPOS& p, int* left, int* right, int* top, int* bottom, DocView* v) {
  int x, y;
  WPPOSTOPOINT(p, &x, &y, v);
  const LONG hgt = WPLINEHEIGHT(p, v);
  WPBUILDLINEMAP(p, v);
  const WPLINEMAP& m = v->layout.map;
  *left = m.count ? int(m.entries[0].x - v->scroll.hOffset) : 0;
  *right = m.count ? int(m.entries[m.count - 1].x - v->scroll.hOffset) : 0;
  *top = y;
  *bottom = int(y + hgt);
  return 1;
}
