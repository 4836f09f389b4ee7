// Line layout: one line of a chunk measured and broken, its tab runs placed, its height and
// offset computed; and the line map of one line.
#include <algorithm>
#include <cstring>

#include "engine.h"

namespace {

// Stands in when a font cannot be made: text still lays out, at a plain cell size.
UTFONTINFO MakeFallback() {
  UTFONTINFO f;
  std::memset(&f, 0, sizeof f);
  f.height = 16;
  f.ascent = 13;
  f.descent = 3;
  f.aveWidth = 8;
  for (auto& w : f.widths) w = 8;
  return f;
}
UTFONTINFO g_fallback = MakeFallback();

}  // namespace

UTFONTINFO* WPFONT(HDC dc, const UTFONTSPEC& key) {
  UTFONTINFO* f = dc ? _UTGETFONT(dc, &key) : nullptr;
  return f ? f : &g_fallback;
}

LPCSTR WPFIELDTEXT(BYTE kind) {
  switch (kind) {
    case SOSPECIAL_PAGENUMBER: return "<PageNum>";
    case SOSPECIAL_DATE: return "<Date>";
    case SOSPECIAL_TIME: return "<Time>";
    default: return nullptr;
  }
}

LONG WPTEXTWIDTH(const UTFONTINFO* f, LPCSTR text) {
  LONG w = 0;
  for (; *text; ++text) w += f->widths[BYTE(*text)];
  return w;
}

// One unit throughout: the picture and its borders are twips turned into layout units.
void WPGRAPHICROOM(DocView* v, const CHGRAPHICOBJECT& g, LONG* w, LONG* h) {
  const CHBORDER* b = g.borders;  // left, top, bottom, right
  *w = std::max<LONG>(0, LONG(g.shownWidth)) / v->tpu + (LONG(b[0].width) + b[3].width) / v->tpu;
  *h = std::max<LONG>(0, LONG(g.shownHeight)) / v->tpu + (LONG(b[1].width) + b[2].width) / v->tpu;
}

namespace {

struct Pending {
  int kind = 0;              // 0 the line's first run, else CHTAB_*
  WORD start = 0;
  LONG xRun = 0;             // x where the run began
  LONG x = 0;                // the run's x (left runs: fixed when opened)
  LONG stop = 0;             // the stop's position
  LONG decimalX = -1;
  BYTE alignChar = 0;
};

struct Snapshot {
  bool has = false;
  LONG xBefore = 0;
  size_t resume = 0;
  LONG ascent = 0, descent = 0;
  DWORD tag = WP_NOTAG;
  int tagCount = 0;
  bool tagOpen = false;
  UTFONTSPEC key{};
};

// The x a right, centre or decimal run takes when it closes at x; x moves with it.
void Align(Pending& r, LONG& x) {
  LONG nx = r.xRun;
  switch (r.kind) {
    case CHTAB_RIGHT: nx = std::max(r.xRun, r.stop - (x - r.xRun)); break;
    case CHTAB_CENTER: nx = std::max(r.xRun, r.stop + (r.xRun - x) / 2); break;
    case CHTAB_DECIMAL:
      nx = r.decimalX < 0 ? std::max(r.xRun, r.stop - (x - r.xRun)) : std::max(r.xRun, r.stop - (r.decimalX - r.xRun));
      break;
    default: return;
  }
  x = nx + (x - r.xRun);
  r.x = nx;
}

}  // namespace

// Spacing, alignment and the layout width: the common end of every line.
void WPFINISHLINE(WPLAYOUTCURSOR* c, DocView* v, LONG effIndent, const WPPARASTATE& s) {
  WPLINE& ln = c->line;
  const bool row = ln.flags & WPLF_ROW;
  const LONG tpu = v->tpu;
  if (row) {
    LONG rh = s.lineSpacing / tpu;
    if (s.spacingKind == 2 && rh > ln.height) ln.height = rh;
    else if (s.spacingKind == 3) ln.height = rh;
  } else if (s.spacingKind == 2 || s.spacingKind == 3) {
    LONG sp = s.lineSpacing / tpu;
    if (sp > ln.height) {
      LONG descent = ln.height - ln.ascent;
      ln.height = sp;
      ln.ascent = sp - descent;
    }
  }
  if (ln.flags & WPLF_FIRST) {
    ln.height += s.spaceBefore / tpu;
    ln.ascent += s.spaceBefore / tpu;
  }
  if (ln.flags & WPLF_LAST) ln.height += s.spaceAfter / tpu;

  const LONG rightLimit = v->rightEdge - s.rightIndent / tpu;
  const LONG start = effIndent / tpu + v->leftEdge;
  switch (s.align) {
    case SOALIGN_RIGHT: ln.xOffset += rightLimit - ln.width; break;
    case SOALIGN_CENTER: ln.xOffset += start + (rightLimit - ln.width - start) / 2; break;
    default: ln.xOffset += start; break;
  }
  v->layoutWidth = std::max<LONG>(v->layoutWidth, rightLimit / v->upp * 5 / 4);
}

int WPLAYOUTLINE(WPLAYOUTCURSOR* c, DocView* v) {
  if (c->inTable && !c->cellContent) {
    WPLAYOUTROW(c, v);
    return 0;
  }
  WPLINE& ln = c->line;
  const WPPARASTATE& s = c->state;
  const BYTE* p = c->data;
  const size_t n = c->size;
  const LONG tpu = v->tpu;
  const bool draft = v->mode == WPMODE_DRAFT;
  std::vector<WPRUN>& runs = *c->runs;

  UTFONTSPEC key = ln.font;
  DWORD tag = ln.tag;
  const UTFONTINFO* f = WPFONT(v->measureDC, key);
  LONG ascent = f->ascent, descent = f->height - f->ascent;
  ln.flags &= WORD(~WPLF_LAST);
  ln.xOffset = 0;
  ln.firstRun = WORD(runs.size());
  const LONG effIndent = (ln.flags & WPLF_FIRST) ? s.firstIndent : s.leftIndent;
  const LONG avail = v->rightEdge - v->leftEdge - (effIndent + s.rightIndent) / tpu;
  const LONG gridStep = std::max<LONG>(1, 720 / tpu);

  Pending run;
  run.start = ln.start;
  int tabIndex = -1;
  LONG tabPos = -effIndent / tpu;  // the position of the stop last used
  LONG x = 0;
  Snapshot cand;
  bool inSpaces = false, afterTab = false;

  auto refont = [&](const UTFONTSPEC& k) {
    if (std::memcmp(&k, &key, sizeof k) != 0 || !f) {
      key = k;
      f = WPFONT(v->measureDC, key);
    }
  };
  auto closeRun = [&](size_t end) {
    runs.push_back(WPRUN{run.start, WORD(end), run.x});
  };
  auto takeCandidate = [&](size_t at, size_t resume) {
    (void)at;
    cand.has = true;
    cand.xBefore = x;
    cand.resume = resume;
  };
  auto snap = [&](size_t resume) {
    cand.resume = resume;
    cand.ascent = ascent;
    cand.descent = descent;
    cand.tag = tag;
    cand.tagCount = c->tagCount;
    cand.tagOpen = c->tagOpen;
    cand.key = key;
  };
  auto stopAt = [&](int i, LONG prev) -> LONG {
    if (i < WP_TABSTOPS && s.tabs[i].type != CHTAB_UNUSED) return s.tabs[i].position / tpu - effIndent / tpu;
    return prev + gridStep;
  };
  auto wrap = [&]() {
    // The pending run ends at the break; an aligned run stays where it began.
    closeRun(cand.resume);
    ln.width = cand.xBefore;
    ln.height = cand.ascent + cand.descent;
    ln.ascent = cand.ascent;
    c->next.font = cand.key;
    c->next.tag = cand.tag;
    c->next.start = WORD(cand.resume);
    c->next.flags = 0;
    c->tagCount = cand.tagCount;
    c->tagOpen = cand.tagOpen;
  };

  enum { GOON, WRAP, ENDLINE, ENDPARA } how = GOON;
  size_t endAt = 0;  // where the next line starts when a token ends this one
  size_t at = ln.start;
  auto addWidth = [&](LONG w) {
    x += w;
    return x > avail && cand.has;
  };
  // The host's highlights: hidden text takes no room, a marker takes an icon's.
  WPHIGHLIGHTSCAN hl;
  const bool scan = WPHLSCANSTART(c->chunk, ln.start, &hl, v) != 0;
  const LONG iconRoom = (v->viewFlags & WPVF_PRINTING) ? WPHLICONWIDTH(v, true) : 32 * v->upp;

  while (how == GOON) {
    DvItem it = DvReadItem(p, n, at);
    at = it.next;
    if (it.kind == DvItem::END) {
      WPTAGEND(c, it.at);
      c->lastBreak = CHBREAK_EOF;
      endAt = it.at;
      how = ENDPARA;
      break;
    }
    // Highlights at every item but the end of the data, which lies past the last run (the map
    // and painting never reach it).
    bool hidden = false;
    if (scan) {
      if (WPHLSCANSTEP(c->chunk, WORD(it.at), &hl, v) & WPHLSTEP_MARKER) {
        x += iconRoom;
        ascent = std::max(ascent, iconRoom);
      }
      hidden = hl.hidden != 0;
    }
    int ch = -1;
    if (it.kind == DvItem::CHAR) ch = it.ch;
    else if (it.code == CHT_CHARX && !(p[it.at + 2] & SOCF_HIDDEN)) ch = p[it.at + 3];
    if (hidden && (ch >= 0 || (it.kind == DvItem::TOKEN && (it.code == CHT_SPECIALCHAR || it.code == CHT_GRAPHICOBJECT))))
      continue;
    if (ch == ' ') {
      if (!inSpaces) takeCandidate(it.at, it.next);
      inSpaces = true;
      afterTab = false;
      x += f->widths[' '];
      snap(it.next);
      continue;
    }
    if (ch >= 0) {
      inSpaces = afterTab = false;
      if (run.kind == CHTAB_DECIMAL && run.decimalX < 0 && ch == run.alignChar) run.decimalX = x;
      if (addWidth(f->widths[ch])) how = WRAP;
      continue;
    }
    if (it.kind != DvItem::TOKEN) continue;
    const BYTE* t = p + it.at;
    switch (it.code) {
      case CHT_ATTR:
      case CHT_HEIGHT:
      case CHT_FONTID: {
        UTFONTSPEC k = key;
        bool italicEnds;
        WPKEYTOKEN(v, t, &k, &italicEnds);
        if (italicEnds) x += f->overhang;
        refont(k);
        // Size and face raise the line; attributes never change its height.
        if (it.code != CHT_ATTR && !draft) {
          ascent = std::max<LONG>(ascent, f->ascent);
          descent = std::max<LONG>(descent, f->height - f->ascent);
        }
        break;
      }
      case CHT_SPECIALCHAR: {
        if (t[2] & SOCF_HIDDEN) break;
        BYTE kind = t[3];
        if (kind == SOSPECIAL_TAB) {
          inSpaces = false;
          // Close the pending run, aligned to its stop; the tab is a break candidate after it.
          if (run.kind != 0 && run.kind != CHTAB_LEFT) Align(run, x);
          takeCandidate(it.at, it.next);
          snap(it.next);
          closeRun(it.next);
          // The next stop past x.
          int i = tabIndex + 1;
          LONG pos = stopAt(i, tabPos);
          while (x >= pos) {
            LONG prev = pos;
            i++;
            pos = stopAt(i, prev);
          }
          tabIndex = i;
          tabPos = pos;
          run = Pending{};
          run.start = WORD(it.next);
          run.kind = (i < WP_TABSTOPS && s.tabs[i].type >= CHTAB_LEFT && s.tabs[i].type <= CHTAB_DECIMAL) ? s.tabs[i].type : CHTAB_LEFT;
          run.stop = pos;
          run.xRun = x;
          run.x = x;
          if (run.kind == CHTAB_LEFT) {
            x = pos;
            run.x = pos;
          } else if (run.kind == CHTAB_DECIMAL) {
            run.alignChar = BYTE(s.tabs[i].alignChar & 0xFF);
          }
          afterTab = true;
          break;
        }
        inSpaces = false;
        afterTab = false;
        if (kind == SOSPECIAL_HARDSPACE) {
          if (addWidth(f->widths[' '])) how = WRAP;
        } else if (kind == SOSPECIAL_HARDHYPHEN) {
          if (addWidth(f->widths['-'])) how = WRAP;
        } else if (LPCSTR text = WPFIELDTEXT(kind)) {
          if (addWidth(WPTEXTWIDTH(f, text))) how = WRAP;
        } else if (kind == SOSPECIAL_HARDLINE) {
          endAt = it.next;
          how = ENDLINE;
        } else if (kind == SOSPECIAL_HARDPAGE) {
          ln.flags |= WPLF_PAGEBREAK;
          c->lastBreak = CHBREAK_EOF;
          endAt = it.next;
          how = ENDPARA;
        }
        break;
      }
      case CHT_BREAK: {
        BYTE type = t[2];
        c->lastBreak = type;
        if (type == CHBREAK_TABLECELL) {
          bool merged = false;
          if (c->cellContent) {
            TableLock tl(v);
            if (CHROWFORMAT* rf = tl.Row(c->table, c->row, nullptr))
              merged = c->cell < rf->cellCount && (WPCELLS(rf)[c->cell].mergeFlags & 0x02);
          }
          c->cell++;
          if (merged) break;
        } else if (type == CHBREAK_TABLEROW) {
          c->row++;
          c->cell = 0;
        }
        endAt = it.next;
        how = ENDPARA;
        break;
      }
      case CHT_GRAPHICOBJECT: {
        CHGRAPHICOBJECT g;
        LONG w = 0, h = 0;
        if (WPGETGRAPHICOBJECT(v, DvLong(t + 2), &g)) WPGRAPHICROOM(v, g, &w, &h);
        inSpaces = afterTab = false;
        if (addWidth(w)) how = WRAP;
        else ascent = std::max(ascent, h);
        break;
      }
      case CHT_TAGBEGIN:
        tag = DWORD(DvLong(t + 2));
        WPTAGBEGIN(c, tag, it.next);
        break;
      case CHT_TAGEND:
        tag = WP_NOTAG;
        WPTAGEND(c, it.at);
        break;
      default: break;  // paragraph tokens and margins are stepped over
    }
  }

  if (how == WRAP) {
    wrap();
  } else {
    // Trailing spaces, and a tab that ends the line, take no room.
    if ((inSpaces || afterTab) && cand.has) x = std::min(x, cand.xBefore);
    if (run.kind != 0 && run.kind != CHTAB_LEFT) Align(run, x);
    closeRun(endAt);
    ln.width = x;
    ln.height = ascent + descent;
    ln.ascent = ascent;
    c->next.font = key;
    c->next.tag = tag;
    c->next.start = WORD(std::min<size_t>(endAt, 0xFFFF));
    if (how == ENDPARA) {
      ln.flags |= WPLF_LAST;
      c->next.flags = WPLF_FIRST;
    } else {
      c->next.flags = 0;
    }
  }
  ln.runCount = WORD(runs.size() - ln.firstRun);
  if (scan) WPHLSCANEND(&hl);
  WPFINISHLINE(c, v, effIndent, s);
  return how == ENDPARA ? 0 : 1;
}

// ---- The line map --------------------------------------------------------------------------

void WPBUILDLINEMAP(const WPPOS& pos, DocView* v) {
  WPLINEMAP& m = v->map;
  WPCHUNKLAYOUT& lay = WPMAKECURRENT(pos.chunk, v, nullptr);
  if (m.chunk == pos.chunk && m.line == pos.line && m.cellKey == 0) return;
  m.chunk = pos.chunk;
  m.cellKey = 0;
  m.line = pos.line;
  m.count = 0;
  m.entries.clear();
  if (lay.lines.empty()) {
    m.entries.push_back(WPMAPENTRY{0, 0, WPMAP_BREAK, -1});
    m.count = 1;
    return;
  }
  const WPLINE ln = lay.lines[std::min<size_t>(pos.line, lay.lines.size() - 1)];
  std::vector<WPRUN> runs(lay.runs.begin() + ln.firstRun, lay.runs.begin() + ln.firstRun + ln.runCount);
  HDC dc = WPGETDC(v);
  GlobalLocked<const BYTE> ch(v->chunkHandle);
  const BYTE* p = ch.get();
  const size_t n = ch.bytes();
  UTFONTSPEC key = ln.font;
  const UTFONTINFO* f = WPFONT(dc, key);
  LONG x = 0;
  bool ended = false;
  WORD endOffset = 0;
  int16_t slot = -1;  // the colour highlight over the following entries
  auto add = [&](WORD off, WORD code) { m.entries.push_back(WPMAPENTRY{off, x, code, slot}); };
  WPHIGHLIGHTSCAN hl;
  const bool row = ln.flags & WPLF_ROW;
  const bool scan = !row && WPHLSCANSTART(pos.chunk, ln.start, &hl, v) != 0;
  auto refont = [&](const UTFONTSPEC& k) {
    key = k;
    f = WPFONT(dc, key);
  };
  for (size_t r = 0; r < runs.size() && !ended && p; r++) {
    x = (ln.xOffset + runs[r].x) / v->upp;
    if (row) {
      if (r + 1 < runs.size()) add(runs[r].start, ' ');
      endOffset = runs[r].start;
      continue;
    }
    size_t at = runs[r].start;
    while (at < runs[r].end) {
      DvItem it = DvReadItem(p, n, at);
      if (it.at >= runs[r].end) break;
      at = it.next;
      bool hidden = false;
      if (scan) {
        const int bits = WPHLSCANSTEP(pos.chunk, WORD(it.at), &hl, v);
        if (bits & WPHLSTEP_COLORS) slot = WPHLCOLOURSLOT(&hl, v);
        if (bits & WPHLSTEP_MARKER) {
          m.entries.push_back(WPMAPENTRY{WORD(it.at), x, WPMAP_ICON, hl.marker});
          x += 32;
        }
        hidden = hl.hidden != 0;
      }
      if (it.kind == DvItem::END) {
        ended = true;
        endOffset = WORD(it.at);
        break;
      }
      if (hidden && (it.kind == DvItem::CHAR || it.code == CHT_SPECIALCHAR || it.code == CHT_CHARX || it.code == CHT_GRAPHICOBJECT))
        continue;
      if (it.kind == DvItem::CHAR) {
        add(WORD(it.at), it.ch);
        x += f->widths[it.ch];
        continue;
      }
      const BYTE* t = p + it.at;
      switch (it.code) {
        case CHT_ATTR:
        case CHT_HEIGHT:
        case CHT_FONTID: {
          UTFONTSPEC k = key;
          bool italicEnds;
          WPKEYTOKEN(v, t, &k, &italicEnds);
          if (italicEnds) x += f->overhang;
          refont(k);
          break;
        }
        case CHT_SPECIALCHAR: {
          if (t[2] & SOCF_HIDDEN) break;
          BYTE kind = t[3];
          if (kind == SOSPECIAL_TAB) {
            add(WORD(it.at), WPMAP_TAB);
          } else if (kind == SOSPECIAL_HARDSPACE) {
            add(WORD(it.at), ' ');
            x += f->widths[' '];
          } else if (kind == SOSPECIAL_HARDHYPHEN) {
            add(WORD(it.at), '-');
            x += f->widths['-'];
          } else if (LPCSTR text = WPFIELDTEXT(kind)) {
            add(WORD(it.at), WORD(WPMAP_FIELD + kind));
            x += WPTEXTWIDTH(f, text);
          } else if (kind == SOSPECIAL_HARDLINE || kind == SOSPECIAL_HARDPAGE) {
            ended = true;
            endOffset = WORD(it.at);
          }
          break;
        }
        case CHT_CHARX:
          if (!(t[2] & SOCF_HIDDEN)) {
            add(WORD(it.at), t[3]);
            x += f->widths[t[3]];
          }
          break;
        case CHT_BREAK:
          ended = true;
          endOffset = WORD(it.at);
          break;
        case CHT_GRAPHICOBJECT: {
          LONG num = DvLong(t + 2);
          add(WORD(it.at), WORD(WPMAP_GRAPHIC + (num & 0x7FFF)));
          CHGRAPHICOBJECT g;
          if (WPGETGRAPHICOBJECT(v, num, &g)) {
            LONG w, h;
            WPGRAPHICROOM(v, g, &w, &h);
            x += w / v->upp;
          }
          break;
        }
        default: break;
      }
      if (ended) break;
    }
    if (!ended && r + 1 == runs.size()) endOffset = runs[r].end;
  }
  if (row) ended = true;
  if ((key.attributes & UTFONTATTR_ITALIC)) x += f->overhang;
  m.entries.push_back(WPMAPENTRY{endOffset, x, WORD(ended ? WPMAP_BREAK : WPMAP_WRAP), slot});
  m.count = int(m.entries.size());
  if (scan) WPHLSCANEND(&hl);
  WPRELEASEDC(v);
}
