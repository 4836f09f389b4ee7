// Formatted chunks: the formatting and counting passes, the two-slot cache and the cell cache,
// line counts kept in the chunk table, positions, and moving from line to line and chunk to chunk.
#include <algorithm>
#include <cstring>
#include <new>

#include "cache.h"
#include "layout.h"
#include "scroll.h"
#include "tokens.h"
#include "view.h"

void WPNOMEMORY() { _UTBAILOUT(0); }

namespace {

// Entry `chunk` of the chunk table, locked for f; f is not called when the table has no such entry.
template <typename F>
void WithEntry(DocView* v, int chunk, F&& f) {
  if (chunk < 0) return;
  GlobalLocked<CHCHUNKENTRY> t(v->sec.chunkTable);
  // The bound is the size of the locked block, not lastChunk. The entry is valid only during f, so
  // callers copy out what they need.
  if (t && size_t(chunk) < t.bytes() / sizeof(CHCHUNKENTRY)) f(t.get()[chunk]);
}

}  // namespace

// Returns a copy, all zero when there is no such entry; WPLINECOUNT takes a zero line count as not
// yet counted.
CHCHUNKENTRY WPCHUNKENTRY(DocView* v, int chunk) {
  CHCHUNKENTRY e;
  std::memset(&e, 0, sizeof e);
  WithEntry(v, chunk, [&](const CHCHUNKENTRY& x) { e = x; });
  return e;
}

void WPREMEASURECHUNK(DocView* v, int chunk) {
  // The old count stays in the entry but is ignored until WPLINECOUNT counts again and clears the
  // flag.
  WithEntry(v, chunk, [](CHCHUNKENTRY& e) { e.flags |= CHCF_REMEASURE; });
}

namespace {

void StartCursor(WPLAYOUTCURSOR& c, int16_t chunk, const BYTE* p, size_t n, DocView* v, WPCELLCONTEXT* cell) {
  c.chunk = chunk;
  c.data = p;
  c.size = n;
  // A cell resumes from the state, line and table place in its context, whereas a whole chunk
  // starts from defaults and takes its table place from the chunk table.
  if (cell) {
    c.state = cell->state;
    c.line = cell->line;
    c.line.start = cell->start;
    c.table = cell->table;
    c.row = cell->row;
    c.cell = cell->cell;
    c.cellContent = true;
    return;
  }
  CHCHUNKENTRY e = WPCHUNKENTRY(v, chunk);
  if (e.flags2 & CHCF_INTABLE) {
    c.inTable = true;
    c.table = e.u.wp.table;
    c.row = e.u.wp.row;
    c.cell = e.u.wp.cell;
  }
  WPDEFAULTSTATE(&c.state);
  std::memset(&c.line, 0, sizeof c.line);
  c.line.font = v->mode == WPMODE_PREVIEW ? v->fonts.printerKey : v->fonts.screenKey;
  c.line.tag = WP_NOTAG;
}

// The paragraphs of one pass. onPara(state) per paragraph, onLine(line) per line.
template <typename P, typename L>
void RunPass(WPLAYOUTCURSOR& c, DocView* v, WPCELLCONTEXT* cell, P&& onPara, L&& onLine) {
  std::vector<WPRUN> scratch;
  // A pass that keeps no runs gets a scratch list, emptied before each line so that it does not
  // grow with the chunk.
  if (!c.runs) c.runs = &scratch;
  int guard = 0;
  while (WPSTARTPARAGRAPH(&c, v)) {
    onPara(c.state);
    for (;;) {
      if (c.runs == &scratch) scratch.clear();
      c.next = c.line;
      WORD before = c.line.start;
      int more = WPLAYOUTLINE(&c, v);
      onLine(c.line);
      c.line = c.next;
      // A line always moves the pass on; one that cannot ends it.
      if (c.line.start <= before && more) more = 0;
      if (!more) break;
    }
    // A cell's pass ends at the end of the cell, the row or the data; a chunk's pass goes on
    // through such breaks.
    if (cell && (c.lastBreak == CHBREAK_TABLECELL || c.lastBreak == CHBREAK_EOF || c.lastBreak == CHBREAK_TABLEROW)) return;
    if (++guard > 65536) break;
  }
  // A cell pass that runs out of paragraphs, or reaches the guard, reports the end of the data.
  if (cell) c.lastBreak = CHBREAK_EOF;
}

// Passes the end of the pass back, so the caller can go on with the next cell. The context's start
// is left alone, which keeps its cache key valid.
void HandBack(const WPLAYOUTCURSOR& c, WPCELLCONTEXT* cell, LONG height) {
  if (!cell) return;
  cell->height = height;
  cell->state = c.state;
  cell->line = c.line;
  cell->lastBreak = c.lastBreak;
  cell->table = c.table;
  cell->row = c.row;
  cell->cell = c.cell;
}

// A chunk or cell with no line at all still shows one empty line, so every chunk has a line
// for positions to name.
WPLINE EmptyLine(const WPLAYOUTCURSOR& c, DocView* v) {
  WPLINE ln = c.line;
  const UTFONTINFO* f = WPFONT(v->layout.measureDC, ln.font);
  ln.width = 0;
  ln.xOffset = v->layout.leftEdge;
  ln.height = f->height;
  ln.ascent = f->ascent;
  ln.flags = WPLF_FIRST | WPLF_LAST;
  // State 0 must exist, which WPFORMATCHUNK sees to before it adds this line.
  ln.state = 0;
  return ln;
}

struct WaitCursor {
  bool on;
  explicit WaitCursor(bool on) : on(on) {
    if (on) _UTSETCURSOR(UTCURSOR_WAIT);
  }
  ~WaitCursor() {
    if (on) _UTSETCURSOR(UTCURSOR_ARROW);
  }
};

}  // namespace

// Fills the slot with the chunk's or cell's lines, runs, tags and paragraph states, and returns
// the line count. Lines refer to runs and states by index, so those lists may grow during the
// pass.
int WPFORMATCHUNK(int16_t chunk, WPCHUNKLAYOUT* slot, DocView* v, WPCELLCONTEXT* cell) {
  WaitCursor wait(cell == nullptr);
  slot->Clear();
  try {
    slot->chunk = chunk;
    slot->cellKey = cell ? cell->start : 0;
    slot->cell = cell != nullptr;
    slot->lines.reserve(100);
    slot->runs.reserve(400);
    HGLOBAL h = g_dvChunker.getChunk(v->hdr->section, chunk, v->hdr->filter);
    v->layout.chunkHandle = h;
    // The lock must outlast the pass, because the cursor holds a bare pointer into the chunk.
    GlobalLocked<const BYTE> ch(h);
    WPLAYOUTCURSOR c;
    StartCursor(c, chunk, ch.get(), ch.bytes(), v, cell);
    c.runs = &slot->runs;
    c.tags = &slot->tags;
    LONG total = 0;
    WORD stateIndex = 0;
    if (ch.get()) {
      RunPass(
          c, v, cell,
          [&](const WPPARASTATE& s) {
            // Neighbouring paragraphs with the same bytes share a state: A, A, B stores two
            // states, and their lines get indices 0, 0, 1.
            if (slot->states.empty() || std::memcmp(&slot->states.back(), &s, sizeof s) != 0) slot->states.push_back(s);
            stateIndex = WORD(slot->states.size() - 1);
          },
          [&](WPLINE& ln) {
            ln.state = stateIndex;
            total += ln.height;
            slot->lines.push_back(ln);
          });
    }
    if (slot->lines.empty()) {
      if (slot->states.empty()) slot->states.push_back(c.state);
      slot->lines.push_back(EmptyLine(c, v));
      slot->lines.back().start = cell ? cell->start : 0;
      slot->lines.back().firstRun = WORD(slot->runs.size());
      slot->lines.back().runCount = 1;
      // The empty line gets one run that starts and ends at the same offset, so code that walks
      // runs still finds one.
      slot->runs.push_back(WPRUN{slot->lines.back().start, slot->lines.back().start, 0});
      total += slot->lines.back().height;
    }
    slot->tags.resize(size_t(c.tagCount));
    HandBack(c, cell, total);
  } catch (const std::bad_alloc&) {
    // A half-built layout must not stay behind in the cache when memory runs out.
    slot->Clear();
    WPNOMEMORY();
  }
  WPSETHRANGE(v);
  return int(slot->lines.size());
}

int WPCOUNTDATA(const BYTE* p, size_t n, int16_t chunk, DocView* v, WPCELLCONTEXT* cell) {
  WPLAYOUTCURSOR c;
  StartCursor(c, chunk, p, n, v, cell);
  c.measureOnly = true;
  int lines = 0;
  LONG total = 0;
  try {
    if (p) RunPass(c, v, cell, [](const WPPARASTATE&) {}, [&](const WPLINE& ln) {
      lines++;
      total += ln.height;
    });
  } catch (const std::bad_alloc&) {
    WPNOMEMORY();
  }
  HandBack(c, cell, total);
  // A chunk counts as at least one line, matching the empty line WPFORMATCHUNK adds. A cell may
  // count as none.
  return std::max(lines, cell ? lines : 1);
}

int WPCOUNTLINES(HGLOBAL h, int16_t chunk, DocView* v, WPCELLCONTEXT* cell) {
  WaitCursor wait(cell == nullptr);
  GlobalLocked<const BYTE> ch(h);
  return WPCOUNTDATA(ch.get(), ch.bytes(), chunk, v, cell);
}

// Returns a cached layout or formats one. The reference is short-lived: another cell request can
// move or erase a cell layout, and a chunk layout survives a request for one other chunk but not
// for a second.
WPCHUNKLAYOUT& WPMAKECURRENT(int16_t chunk, DocView* v, WPCELLCONTEXT* cell) {
  if (cell) {
    auto& cells = v->layout.cells;
    for (size_t i = 0; i < cells.size(); i++) {
      if (cells[i].chunk == chunk && cells[i].cellKey == cell->start) {
        // A hit moves to the back, so the front is the least recently used: a hit on A turns A, B,
        // C into B, C, A. At 64 entries the front one is dropped.
        if (i + 1 != cells.size()) std::rotate(cells.begin() + long(i), cells.begin() + long(i) + 1, cells.end());
        return cells.back();
      }
    }
    if (cells.size() >= 64) cells.erase(cells.begin());
    cells.emplace_back();
    WPFORMATCHUNK(chunk, &cells.back(), v, cell);
    return cells.back();
  }
  WPCHUNKLAYOUT& now = v->layout.slots[v->layout.cur];
  if (now.chunk == chunk) {
    // The handle is fetched again even on a hit, because another chunk or a cell may have set it
    // since.
    v->layout.chunkHandle = g_dvChunker.getChunk(v->hdr->section, chunk, v->hdr->filter);
    return now;
  }
  // Flipping first means the older slot is overwritten. With chunks 4 and 5 held and 5 current,
  // asking for 6 replaces 4.
  v->layout.cur ^= 1;
  WPCHUNKLAYOUT& other = v->layout.slots[v->layout.cur];
  if (other.chunk == chunk) {
    v->layout.chunkHandle = g_dvChunker.getChunk(v->hdr->section, chunk, v->hdr->filter);
    return other;
  }
  WPFORMATCHUNK(chunk, &other, v, nullptr);
  return other;
}

void WPFREELAYOUTS(DocView* v) {
  v->layout.slots[0].Clear();
  v->layout.slots[1].Clear();
  v->layout.cells.clear();
  // The line map is derived from a layout, so it is invalidated along with them.
  v->layout.map.chunk = -1;
  v->layout.map.line = -1;
}

void WPREMEASUREALL(DocView* v) {
  for (int c = 0; c <= v->lastChunk; c++) WPREMEASURECHUNK(v, c);
  // Flagging the entries is not enough, since WPLINECOUNT trusts a formatted slot before it looks
  // at the flag.
  WPFREELAYOUTS(v);
  v->sel.tagChunk = -1;
}

int WPLINECOUNT(int16_t chunk, DocView* v) {
  if (chunk < 0 || chunk > v->lastChunk) return 1;
  // The formatted slots know the count already.
  for (auto& s : v->layout.slots)
    if (s.chunk == chunk) return int(s.lines.size());
  CHCHUNKENTRY e = WPCHUNKENTRY(v, chunk);
  if (!(e.flags & CHCF_REMEASURE) && e.u.wp.lines > 0) return e.u.wp.lines;
  HGLOBAL h = g_dvChunker.getChunk(v->hdr->section, chunk, v->hdr->filter);
  int n = WPCOUNTLINES(h, chunk, v, nullptr);
  WithEntry(v, chunk, [&](CHCHUNKENTRY& x) {
    // The entry takes a WORD, so the stored count stops at 65535.
    x.u.wp.lines = WORD(std::min(n, 0xFFFF));
    x.flags &= BYTE(~CHCF_REMEASURE);
  });
  return n;
}

LONG WPLINEHEIGHT(const WPPOS& p, DocView* v) {
  WPCHUNKLAYOUT& lay = WPMAKECURRENT(p.chunk, v, nullptr);
  if (lay.lines.empty()) return 1;
  // A height of at least 1 keeps the loops that add up lines moving towards their limit.
  return std::max<LONG>(1, lay.lines[std::min<size_t>(p.line, lay.lines.size() - 1)].height / v->layout.upp);
}

void WPNORMALIZEPOS(WPPOS* p, DocView* v) {
  if (v->lastChunk < 0) {
    *p = WPPOS{0, 0, 0, 0};
    return;
  }
  if (p->chunk < 0) p->chunk = 0;
  if (p->chunk > v->lastChunk) p->chunk = int16_t(v->lastChunk);
  WPCHUNKLAYOUT& lay = WPMAKECURRENT(p->chunk, v, nullptr);
  size_t line = 0;
  for (size_t i = 0; i < lay.lines.size(); i++)
    if (lay.lines[i].start <= p->offset) line = i;
  p->line = WORD(line);
  WPBUILDLINEMAP(*p, v);
  const WPLINEMAP& m = v->layout.map;
  int idx = m.count - 1;
  // The offset snaps to the first map entry at or after it, or to the last entry when none
  // follows.
  for (int i = 0; i < m.count; i++)
    if (m.entries[i].offset >= p->offset) {
      idx = i;
      break;
    }
  p->index = WORD(std::max(idx, 0));
  p->offset = m.entries[p->index].offset;
}

void WPLINESTARTPOS(WPPOS* p, DocView* v) {
  WPBUILDLINEMAP(*p, v);
  p->offset = v->layout.map.entries[0].offset;
  p->index = 0;
}

int WPNEXTCHUNK(int chunk, bool mayRead, DocView* v) {
  if (chunk < 0 || v->lastChunk < 0) return -1;
  if (chunk >= v->lastChunk) {
    if ((v->state & WPSF_COMPLETE) || !mayRead) return -1;
    // A step may bring no chunk of this section: read on until one comes, the section is
    // complete or the view has nothing left.
    while (chunk >= v->lastChunk && !(v->state & WPSF_COMPLETE))
      if (!SendMessage(WPVIEWWINDOW(v), PLXVW_READAHEAD, 0, 0)) break;
    if (chunk >= v->lastChunk) return -1;
  }
  return chunk + 1;
}

int WPPREVCHUNK(int chunk, DocView* v) {
  (void)v;
  return chunk <= 0 ? -1 : chunk - 1;
}

int WPCOMPARECHUNKS(int a, int b, DocView* v) {
  if (a == b) return 0;
  // A chunk outside the section sorts after one inside it, and two outside compare as equal.
  bool ain = a >= 0 && a <= v->lastChunk, bin = b >= 0 && b <= v->lastChunk;
  if (!ain && !bin) return 0;
  if (!bin) return -1;
  if (!ain) return 1;
  return a < b ? -1 : 1;
}

int WPCOMPARELINES(const WPPOS& a, const WPPOS& b, DocView* v) {
  int c = WPCOMPARECHUNKS(a.chunk, b.chunk, v);
  if (c) return c;
  return a.line < b.line ? -1 : a.line > b.line ? 1 : 0;
}

// Only chunk and line move; offset and index keep their old values. At the end of the text the
// position is unchanged and the result is 0. This step may read further chunks in.
int WPNEXTLINE(WPPOS* p, DocView* v) {
  if (p->line + 1 < WPLINECOUNT(p->chunk, v)) {
    p->line++;
    return 1;
  }
  int nc = WPNEXTCHUNK(p->chunk, true, v);
  if (nc < 0) return 0;
  p->chunk = int16_t(nc);
  p->line = 0;
  return 1;
}

int WPPREVLINE(WPPOS* p, DocView* v) {
  if (p->line > 0) {
    p->line--;
    return 1;
  }
  int pc = WPPREVCHUNK(p->chunk, v);
  if (pc < 0) return 0;
  p->chunk = int16_t(pc);
  p->line = WORD(WPLINECOUNT(int16_t(pc), v) - 1);
  return 1;
}

int WPADVANCELINES(WPPOS* out, const WPPOS& start, int n, DocView* v) {
  *out = start;
  long line = long(start.line) + n;
  for (;;) {
    int count = WPLINECOUNT(out->chunk, v);
    if (line < count) break;
    int nc = WPNEXTCHUNK(out->chunk, true, v);
    // Running out of text leaves the result on the last line there is.
    if (nc < 0) {
      out->line = WORD(count - 1);
      return 0;
    }
    line -= count;
    out->chunk = int16_t(nc);
  }
  out->line = WORD(line);
  return 1;
}

void WPBACKLINES(WPPOS* out, const WPPOS& start, int n, DocView* v) {
  *out = start;
  long line = long(start.line) - n;
  while (line < 0) {
    int pc = WPPREVCHUNK(out->chunk, v);
    if (pc < 0) {
      line = 0;
      break;
    }
    out->chunk = int16_t(pc);
    line += WPLINECOUNT(int16_t(pc), v);
  }
  out->line = WORD(line);
}

void WPPAGEFORWARD(WPPOS* out, const WPPOS& start, int height, DocView* v) {
  WPPOS p = start;
  LONG sum = WPLINEHEIGHT(p, v);
  while (sum < height) {
    WPPOS q = p;
    if (!WPNEXTLINE(&q, v)) {
      *out = p;
      return;
    }
    p = q;
    sum += WPLINEHEIGHT(p, v);
  }
  WPPREVLINE(&p, v);
  *out = p;
}

void WPPAGEBACK(WPPOS* out, const WPPOS& start, int height, DocView* v) {
  WPPOS p = start;
  LONG sum = WPLINEHEIGHT(p, v);
  while (sum < height) {
    WPPOS q = p;
    if (!WPPREVLINE(&q, v)) {
      *out = p;
      return;
    }
    p = q;
    sum += WPLINEHEIGHT(p, v);
  }
  WPNEXTLINE(&p, v);
  *out = p;
}

int WPCOUNTCHUNKS(int a, int b, DocView* v) {
  int steps = 0;
  // Counts only chunks already read. If b is not reached from a, the result is the number of steps
  // to the end.
  for (int c = a; c >= 0 && c != b; c = WPNEXTCHUNK(c, false, v)) steps++;
  return steps;
}

// With no chunks at all lastChunk is below zero, and the result is still 0.
int WPNTHCHUNK(int n, DocView* v) { return std::clamp(n, 0, std::max(v->lastChunk, 0)); }

void WPPOSTOPOINT(const WPPOS& p, int* x, int* y, DocView* v) {
  LONG sum = 0;
  WPPOS l = v->scroll.top;
  int cmp = WPCOMPARELINES(p, l, v);
  if (cmp > 0) {
    // y is the distance from the top line's upper edge. The walk gives up once the sum passes
    // 0x7FFF, so for a distant position y tells the direction but not the true distance.
    while (WPCOMPARELINES(l, p, v) < 0 && sum <= 0x7FFF) {
      sum += WPLINEHEIGHT(l, v);
      if (!WPNEXTLINE(&l, v)) break;
    }
  } else if (cmp < 0) {
    while (WPCOMPARELINES(l, p, v) > 0 && sum >= -0x7FFF) {
      if (!WPPREVLINE(&l, v)) break;
      // Upwards, the height is subtracted after the step, because it is the line just reached that
      // lies above.
      sum -= WPLINEHEIGHT(l, v);
    }
  }
  *y = int(sum);
  WPBUILDLINEMAP(p, v);
  const WPLINEMAP& m = v->layout.map;
  int idx = m.count - 1;
  for (int i = 0; i < m.count; i++)
    if (m.entries[i].offset >= p.offset) {
      idx = i;
      break;
    }
  *x = int(m.entries[std::max(idx, 0)].x - v->scroll.hOffset);
}

int WPISLINEVISIBLE(const WPPOS& p, DocView* v) {
  if (WPCOMPARELINES(p, v->scroll.top, v) < 0) return 0;
  WPPOS l = v->scroll.top;
  LONG sum = 0;
  while (WPCOMPARELINES(l, p, v) < 0) {
    sum += WPLINEHEIGHT(l, v);
    if (sum >= v->scroll.clientH) return 0;
    if (!WPNEXTLINE(&l, v)) return 0;
  }
  // Only the line's upper edge has to lie within the client height, so a partly shown line counts
  // as visible.
  return sum < v->scroll.clientH;
}

void WPKEEPRECENT(DocView* v, int chunk) {
  WPRECENTCHUNKS& r = v->recent;
  GlobalLocked<const BYTE> from(g_dvChunker.getChunk(v->hdr->section, int16_t(chunk), v->hdr->filter));
  if (!from) return;
  const int i = r.next;
  r.next = (i + 1) % WPRECENTCHUNKS::kCount;
  // The entry is unlisted until the copy is done, so a failed allocation cannot leave it naming a
  // chunk it does not hold.
  r.chunk[i] = -1;
  HGLOBAL& b = r.block[i];
  // A block of exactly the right size is reused; any other is freed and allocated anew.
  if (b && GlobalSize(b) != from.bytes()) {
    GlobalFree(b);
    b = 0;
  }
  if (!b) b = GlobalAlloc(GMEM_MOVEABLE, from.bytes());
  GlobalLocked<BYTE> to(b);
  if (!to) return;
  std::memcpy(to.get(), from.get(), from.bytes());
  r.chunk[i] = int16_t(chunk);
}

// The handle stays owned by the view and its block may be overwritten or freed by a later
// WPKEEPRECENT. A chunk below 0 finds nothing, although unused entries hold -1.
HGLOBAL WPRECENTCHUNK(DocView* v, int chunk) {
  for (int i = 0; i < WPRECENTCHUNKS::kCount; i++)
    if (v->recent.chunk[i] == chunk && chunk >= 0) return v->recent.block[i];
  return 0;
}

void WPFREERECENT(DocView* v) {
  for (HGLOBAL& b : v->recent.block)
    if (b) GlobalFree(b), b = 0;
  // This also forgets the handles, so the blocks must be freed first.
  v->recent = WPRECENTCHUNKS{};
}
