// Line layout: one line of a chunk measured and broken, its tab runs placed, its height and
// offset computed; and the line map of one line.
#include <algorithm>
#include <cstring>

#include "cache.h"
#include "highlights.h"
#include "layout.h"
#include "linewalk.h"
#include "paint.h"
#include "tokens.h"
#include "view.h"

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
  *w = std::max<LONG>(0, LONG(g.shownWidth)) / v->layout.tpu + (LONG(b[0].width) + b[3].width) / v->layout.tpu;
  *h = std::max<LONG>(0, LONG(g.shownHeight)) / v->layout.tpu + (LONG(b[1].width) + b[2].width) / v->layout.tpu;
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
  const LONG tpu = v->layout.tpu;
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

  const LONG rightLimit = v->layout.rightEdge - s.rightIndent / tpu;
  const LONG start = effIndent / tpu + v->layout.leftEdge;
  switch (s.align) {
    case SOALIGN_RIGHT: ln.xOffset += rightLimit - ln.width; break;
    case SOALIGN_CENTER: ln.xOffset += start + (rightLimit - ln.width - start) / 2; break;
    default: ln.xOffset += start; break;
  }
  v->layout.width = std::max<LONG>(v->layout.width, rightLimit / v->layout.upp * 5 / 4);
}

namespace {

// One line laid out: its items measured, the runs cut at its tabs and placed at their stops,
// the break chosen, and the cursor's next line made.
class LineLayout {
 public:
  LineLayout(WPLAYOUTCURSOR* c, DocView* v);
  // 0 when the line ends its paragraph.
  int Run();

 private:
  enum How { GOON, WRAP, ENDLINE, ENDPARA };

  void Space();
  void Char(int ch);
  void Token();
  void FontToken(BYTE code);
  void Special();
  void Tab();
  void Break();
  void Graphic();
  // Adds room; past the available width, with a break candidate taken, the line wraps.
  void Widen(LONG w);
  // A break candidate: the line may end here (x before the item), the next one starts at resume.
  void TakeCandidate(size_t resume);
  // What the next line starts with when it starts at resume.
  void Snap(size_t resume);
  LONG StopAt(int i, LONG prev) const;
  void CloseRun(size_t end) { runs_.push_back(WPRUN{run_.start, WORD(end), run_.x}); }
  void Wrap();
  void End();

  WPLAYOUTCURSOR* c_;
  DocView* v_;
  WPLINE& ln_;
  const WPPARASTATE& s_;
  std::vector<WPRUN>& runs_;
  const LONG tpu_;
  const bool draft_;
  const LONG effIndent_;     // the indent of this line: the first line's or the left one
  const LONG avail_;         // layout units from the indent to the right limit
  const LONG gridStep_;      // default stops past the last set one
  WPLINEWALK walk_;
  LONG ascent_, descent_;
  DWORD tag_;
  Pending run_;
  int tabIndex_ = -1;
  LONG tabPos_;              // the position of the stop last used
  Snapshot cand_;
  bool inSpaces_ = false, afterTab_ = false;
  How how_ = GOON;
  size_t endAt_ = 0;         // where the next line starts when a token ends this one
};

LineLayout::LineLayout(WPLAYOUTCURSOR* c, DocView* v)
    : c_(c), v_(v), ln_(c->line), s_(c->state), runs_(*c->runs), tpu_(v->layout.tpu), draft_(v->mode == WPMODE_DRAFT),
      effIndent_((c->line.flags & WPLF_FIRST) ? c->state.firstIndent : c->state.leftIndent),
      avail_(v->layout.rightEdge - v->layout.leftEdge - (effIndent_ + c->state.rightIndent) / tpu_),
      gridStep_(std::max<LONG>(1, 720 / tpu_)),
      walk_(v, c->chunk, c->data, c->size, c->line.start, c->line.font, v->layout.measureDC, WPLINEWALK::LAYOUT),
      ascent_(walk_.font()->ascent), descent_(walk_.font()->height - walk_.font()->ascent), tag_(c->line.tag),
      tabPos_(-effIndent_ / tpu_) {
  ln_.flags &= WORD(~WPLF_LAST);
  ln_.xOffset = 0;
  ln_.firstRun = WORD(runs_.size());
  run_.start = ln_.start;
}

int LineLayout::Run() {
  while (how_ == GOON) {
    if (!walk_.Next()) {
      WPTAGEND(c_, walk_.item().at);
      c_->lastBreak = CHBREAK_EOF;
      endAt_ = walk_.item().at;
      how_ = ENDPARA;
      break;
    }
    // Hidden text takes no room; a marker takes an icon's and raises the line to hold it.
    if (walk_.marker()) ascent_ = std::max(ascent_, walk_.markerRoom());
    if (walk_.hidden()) continue;
    const int ch = walk_.shown();
    if (ch == ' ') Space();
    else if (ch >= 0) Char(ch);
    else if (walk_.item().kind == DvItem::TOKEN) Token();
  }
  if (how_ == WRAP) Wrap();
  else End();
  ln_.runCount = WORD(runs_.size() - ln_.firstRun);
  WPFINISHLINE(c_, v_, effIndent_, s_);
  return how_ == ENDPARA ? 0 : 1;
}

void LineLayout::Space() {
  const DvItem& it = walk_.item();
  if (!inSpaces_) TakeCandidate(it.next);
  inSpaces_ = true;
  afterTab_ = false;
  walk_.x += walk_.Room();
  Snap(it.next);
}

void LineLayout::Char(int ch) {
  inSpaces_ = afterTab_ = false;
  if (run_.kind == CHTAB_DECIMAL && run_.decimalX < 0 && ch == run_.alignChar) run_.decimalX = walk_.x;
  Widen(walk_.Room());
}

void LineLayout::Token() {
  const BYTE* t = walk_.token();
  switch (walk_.item().code) {
    case CHT_ATTR:
    case CHT_HEIGHT:
    case CHT_FONTID: FontToken(walk_.item().code); break;
    case CHT_SPECIALCHAR: Special(); break;
    case CHT_BREAK: Break(); break;
    case CHT_GRAPHICOBJECT: Graphic(); break;
    case CHT_TAGBEGIN:
      tag_ = DWORD(DvLong(t + 2));
      WPTAGBEGIN(c_, tag_, walk_.item().next);
      break;
    case CHT_TAGEND:
      tag_ = WP_NOTAG;
      WPTAGEND(c_, walk_.item().at);
      break;
    default: break;  // paragraph tokens and margins are stepped over
  }
}

void LineLayout::FontToken(BYTE code) {
  walk_.FontToken();
  // Size and face raise the line; attributes never change its height.
  if (code != CHT_ATTR && !draft_) {
    const UTFONTINFO* f = walk_.font();
    ascent_ = std::max<LONG>(ascent_, f->ascent);
    descent_ = std::max<LONG>(descent_, f->height - f->ascent);
  }
}

void LineLayout::Special() {
  const BYTE* t = walk_.token();
  if (t[2] & SOCF_HIDDEN) return;
  const BYTE kind = t[3];
  if (kind == SOSPECIAL_TAB) {
    Tab();
    return;
  }
  inSpaces_ = false;
  afterTab_ = false;
  if (kind == SOSPECIAL_HARDSPACE || kind == SOSPECIAL_HARDHYPHEN || WPFIELDTEXT(kind)) {
    Widen(walk_.Room());
  } else if (kind == SOSPECIAL_HARDLINE) {
    endAt_ = walk_.item().next;
    how_ = ENDLINE;
  } else if (kind == SOSPECIAL_HARDPAGE) {
    ln_.flags |= WPLF_PAGEBREAK;
    c_->lastBreak = CHBREAK_EOF;
    endAt_ = walk_.item().next;
    how_ = ENDPARA;
  }
}

// Closes the pending run, aligned to its stop; the tab is a break candidate after it. The next
// run starts at the first stop past x.
void LineLayout::Tab() {
  const DvItem& it = walk_.item();
  LONG& x = walk_.x;
  inSpaces_ = false;
  if (run_.kind != 0 && run_.kind != CHTAB_LEFT) Align(run_, x);
  TakeCandidate(it.next);
  Snap(it.next);
  CloseRun(it.next);
  int i = tabIndex_ + 1;
  LONG pos = StopAt(i, tabPos_);
  while (x >= pos) {
    LONG prev = pos;
    i++;
    pos = StopAt(i, prev);
  }
  tabIndex_ = i;
  tabPos_ = pos;
  run_ = Pending{};
  run_.start = WORD(it.next);
  run_.kind = (i < WP_TABSTOPS && s_.tabs[i].type >= CHTAB_LEFT && s_.tabs[i].type <= CHTAB_DECIMAL) ? s_.tabs[i].type : CHTAB_LEFT;
  run_.stop = pos;
  run_.xRun = x;
  run_.x = x;
  if (run_.kind == CHTAB_LEFT) {
    x = pos;
    run_.x = pos;
  } else if (run_.kind == CHTAB_DECIMAL) {
    run_.alignChar = BYTE(s_.tabs[i].alignChar & 0xFF);
  }
  afterTab_ = true;
}

void LineLayout::Break() {
  const BYTE type = walk_.token()[2];
  c_->lastBreak = type;
  if (type == CHBREAK_TABLECELL) {
    // The end of a cell merged with the next one does not end the content.
    bool merged = false;
    if (c_->cellContent) {
      TableLock tl(v_);
      if (CHROWFORMAT* rf = tl.Row(c_->table, c_->row, nullptr))
        merged = c_->cell < rf->cellCount && (WPCELLS(rf)[c_->cell].mergeFlags & 0x02);
    }
    c_->cell++;
    if (merged) return;
  } else if (type == CHBREAK_TABLEROW) {
    c_->row++;
    c_->cell = 0;
  }
  endAt_ = walk_.item().next;
  how_ = ENDPARA;
}

void LineLayout::Graphic() {
  CHGRAPHICOBJECT g;
  LONG w = 0, h = 0;
  if (WPGETGRAPHICOBJECT(v_, DvLong(walk_.token() + 2), &g)) WPGRAPHICROOM(v_, g, &w, &h);
  inSpaces_ = afterTab_ = false;
  Widen(w);
  if (how_ != WRAP) ascent_ = std::max(ascent_, h);
}

void LineLayout::Widen(LONG w) {
  walk_.x += w;
  if (walk_.x > avail_ && cand_.has) how_ = WRAP;
}

void LineLayout::TakeCandidate(size_t resume) {
  cand_.has = true;
  cand_.xBefore = walk_.x;
  cand_.resume = resume;
}

void LineLayout::Snap(size_t resume) {
  cand_.resume = resume;
  cand_.ascent = ascent_;
  cand_.descent = descent_;
  cand_.tag = tag_;
  cand_.tagCount = c_->tagCount;
  cand_.tagOpen = c_->tagOpen;
  cand_.key = walk_.key();
}

LONG LineLayout::StopAt(int i, LONG prev) const {
  if (i < WP_TABSTOPS && s_.tabs[i].type != CHTAB_UNUSED) return s_.tabs[i].position / tpu_ - effIndent_ / tpu_;
  return prev + gridStep_;
}

// The pending run ends at the last break candidate; an aligned run stays where it began.
void LineLayout::Wrap() {
  CloseRun(cand_.resume);
  ln_.width = cand_.xBefore;
  ln_.height = cand_.ascent + cand_.descent;
  ln_.ascent = cand_.ascent;
  c_->next.font = cand_.key;
  c_->next.tag = cand_.tag;
  c_->next.start = WORD(cand_.resume);
  c_->next.flags = 0;
  c_->tagCount = cand_.tagCount;
  c_->tagOpen = cand_.tagOpen;
}

// A line ended by a token or the data: trailing spaces, and a tab that ends the line, take no room.
void LineLayout::End() {
  LONG& x = walk_.x;
  if ((inSpaces_ || afterTab_) && cand_.has) x = std::min(x, cand_.xBefore);
  if (run_.kind != 0 && run_.kind != CHTAB_LEFT) Align(run_, x);
  CloseRun(endAt_);
  ln_.width = x;
  ln_.height = ascent_ + descent_;
  ln_.ascent = ascent_;
  c_->next.font = walk_.key();
  c_->next.tag = tag_;
  c_->next.start = WORD(std::min<size_t>(endAt_, 0xFFFF));
  if (how_ == ENDPARA) {
    ln_.flags |= WPLF_LAST;
    c_->next.flags = WPLF_FIRST;
  } else {
    c_->next.flags = 0;
  }
}

}  // namespace

int WPLAYOUTLINE(WPLAYOUTCURSOR* c, DocView* v) {
  if (c->inTable && !c->cellContent) {
    WPLAYOUTROW(c, v);
    return 0;
  }
  return LineLayout(c, v).Run();
}

// ---- The line map --------------------------------------------------------------------------

void WPBUILDLINEMAP(const WPPOS& pos, DocView* v) {
  WPLINEMAP& m = v->layout.map;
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
  WPBORROWEDDC loan(v);
  GlobalLocked<const BYTE> ch(v->layout.chunkHandle);
  const BYTE* p = ch.get();
  const bool row = ln.flags & WPLF_ROW;
  WPLINEWALK walk(v, pos.chunk, p, ch.bytes(), ln.start, ln.font, loan.dc(), WPLINEWALK::PIXELS, !row);
  bool ended = false;
  WORD endOffset = 0;
  int16_t slot = -1;  // the colour highlight over the following entries
  auto add = [&](size_t off, WORD code) { m.entries.push_back(WPMAPENTRY{WORD(off), walk.x, code, slot}); };
  auto end = [&](size_t off) {
    ended = true;
    endOffset = WORD(off);
  };
  for (size_t r = 0; r < runs.size() && !ended && p; r++) {
    walk.x = (ln.xOffset + runs[r].x) / v->layout.upp;
    if (row) {
      if (r + 1 < runs.size()) add(runs[r].start, ' ');
      endOffset = runs[r].start;
      continue;
    }
    walk.Seek(runs[r].start);
    while (!ended && walk.Next(runs[r].end)) {
      const DvItem& it = walk.item();
      if (walk.steps() & WPHLSTEP_COLORS) slot = WPHLCOLOURSLOT(&walk.scan(), v);
      if (walk.marker()) m.entries.push_back(WPMAPENTRY{WORD(it.at), walk.markerX(), WPMAP_ICON, walk.scan().marker});
      if (walk.hidden()) continue;
      if (const int c = walk.shown(); c >= 0) {
        add(it.at, WORD(c));
        walk.x += walk.Room();
        continue;
      }
      const BYTE* t = walk.token();
      switch (it.code) {
        case CHT_ATTR:
        case CHT_HEIGHT:
        case CHT_FONTID: walk.FontToken(); break;
        case CHT_SPECIALCHAR: {
          if (t[2] & SOCF_HIDDEN) break;
          const BYTE kind = t[3];
          if (kind == SOSPECIAL_TAB) {
            add(it.at, WPMAP_TAB);
          } else if (kind == SOSPECIAL_HARDSPACE || kind == SOSPECIAL_HARDHYPHEN) {
            add(it.at, kind == SOSPECIAL_HARDSPACE ? ' ' : '-');
            walk.x += walk.Room();
          } else if (WPFIELDTEXT(kind)) {
            add(it.at, WORD(WPMAP_FIELD + kind));
            walk.x += walk.Room();
          } else if (kind == SOSPECIAL_HARDLINE || kind == SOSPECIAL_HARDPAGE) {
            end(it.at);
          }
          break;
        }
        case CHT_BREAK: end(it.at); break;
        case CHT_GRAPHICOBJECT: {
          const LONG num = DvLong(t + 2);
          add(it.at, WORD(WPMAP_GRAPHIC + (num & 0x7FFF)));
          CHGRAPHICOBJECT g;
          if (WPGETGRAPHICOBJECT(v, num, &g)) {
            LONG w, h;
            WPGRAPHICROOM(v, g, &w, &h);
            walk.x += w / v->layout.upp;
          }
          break;
        }
        default: break;
      }
    }
    if (!ended && walk.AtDataEnd()) end(walk.item().at);
    if (!ended && r + 1 == runs.size()) endOffset = runs[r].end;
  }
  if (row) ended = true;
  if (walk.key().attributes & UTFONTATTR_ITALIC) walk.x += walk.font()->overhang;
  m.entries.push_back(WPMAPENTRY{endOffset, walk.x, WORD(ended ? WPMAP_BREAK : WPMAP_WRAP), slot});
  m.count = int(m.entries.size());
}
