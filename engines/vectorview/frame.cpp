// Text frames: paragraphs of words and inline boxes wrapped at blanks to the frame's width,
// aligned, and drawn run by run at the frame origin that a translation of their own moves.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "player.h"

namespace {

// Lays out and draws text frames paragraph by paragraph as VectorFrameItem is fed their items in
// order. SOVO_BEGINFRAME stores the frame and pushes a translation onto p.stack. The first text,
// box or paragraph end after it makes Layout read ahead in the chunk and fill p.lines with
// positioned runs; the items then use up those entries through p.frameIndex, and Place moves the
// translation to each entry in turn. The paragraph end drops the list and leaves the next
// paragraph's top in p.baseline. Entries point into the chunk's bytes, so these must stay in place
// while the list is in use.
struct Measure {
  HDC dc = 0;
  bool own = false;
  int saved = 0;
  HFONT temp = 0;
  // The font the DC came with, kept from the first successful Font call; later calls would return
  // one of our own.
  HGDIOBJ oldFont = 0;
  TEXTMETRIC tm{};

  // Widths are measured along a level line, so the escapement is cleared. The new font is selected
  // before the previous one is deleted, because a font must not be deleted while selected. If
  // creation fails, the earlier font and metrics stay in force.
  void Font(const LOGFONT& lf) {
    LOGFONT flat = lf;
    flat.lfEscapement = 0;
    HFONT f = CreateFontIndirect(&flat);
    if (!f) return;
    HGDIOBJ old = SelectObject(dc, f);
    if (!oldFont) oldFont = old;
    if (temp) DeleteObject(temp);
    temp = f;
    GetTextMetrics(dc, &tm);
  }
  LONG Width(const BYTE* text, size_t n) {
    return n ? LOWORD(GetTextExtent(dc, reinterpret_cast<LPCSTR>(text), int(n))) : 0;
  }
};

// 0 means no spacing given and counts as 100 percent: 150 of a height of 20 gives 30, and 0 gives
// 20.
LONG Percent(WORD percent, LONG height) { return percent ? LONG(int64_t(percent) * height / 100) : height; }

// Moves the entries of one line into place and onto its baseline; answers the next line's first.
size_t Align(VectorPlayer& p, const LVMDISPLAYINFO* vm, size_t first, LONG endX, LONG ascent, bool last) {
  const size_t n = p.lines.size() - first;
  LONG slack = p.usableWidth - endX;
  for (size_t k = 0; k < n; ++k) {
    VectorFrameEntry& e = p.lines[first + k];
    LONG move = 0;
    switch (vm->frameAlign) {
      case SOFA_RIGHT: move = slack; break;
      case SOFA_CENTER: move = slack / 2; break;
      case SOFA_JUSTIFY:
        // The slack is shared out in whole units: with 4 entries and 22 left over, the step is 22
        // / 4 = 5 and the entries move by 0, 5, 10 and 15. The last line of a paragraph keeps its
        // natural spacing.
        if (!last && n > 0) move = LONG(k) * int16_t(slack / LONG(n));
        break;
      default: break;
    }
    e.x = int16_t(e.x + move);
    // Until now y was the top of the line. The ascent is known once the line is full, so a tall
    // box late in the line also lowers the words before it.
    e.y = int16_t(e.y + ascent);
  }
  return p.lines.size();
}

void Add(VectorPlayer& p, LONG x, LONG y, const BYTE* start, const BYTE* end) {
  p.lines.push_back(VectorFrameEntry{int16_t(x), int16_t(y), start, end});
}

void Layout(LVMDISPLAYINFO* vm, VectorPlayer& p, const BYTE* from) {
  Measure m;
  m.dc = vm->header.screenIC;
  if (!m.dc) {
    m.dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    m.own = true;
  }
  if (!m.dc) return;
  m.saved = SaveDC(m.dc);
  SetMapMode(m.dc, MM_ANISOTROPIC);
  // Window and viewport get the same extents, so a logical unit is one device unit and the
  // measured widths are not scaled. A zero extent would be refused, hence the 1.
  const int wx = vm->winExtX ? int(vm->winExtX) : 1, wy = vm->winExtY ? int(vm->winExtY) : 1;
  SetWindowExtEx(m.dc, wx, wy, nullptr);
  SetViewportExtEx(m.dc, wx, wy, nullptr);
  if (!p.caches[0].entries.empty()) m.Font(VectorField<LOGFONT>(p.caches[0].entries.front().desc));
  else GetTextMetrics(m.dc, &m.tm);

  LONG x, lineTop, height, ascent;
  // Resumes a line from an entry of the kind the chunk-end branch below adds: x is the place on
  // the line and y is the ascent so far, not a position. With baseline 120 and y 20, the line's
  // top is 100.
  if (p.frameIndex < p.lines.size()) {
    const VectorFrameEntry& e = p.lines[p.frameIndex];
    x = e.x;
    lineTop = p.baseline - e.y;
    height = ascent = e.y;
  } else {
    x = vm->indentFirst;
    lineTop = p.baseline;
    height = ascent = 0;
  }
  p.lines.clear();
  size_t first = 0;
  auto lineBreak = [&]() {
    first = Align(p, vm, first, x, ascent, false);
    x = vm->indentOther;
    lineTop += Percent(vm->lineSpacing, height);
    height = ascent = 0;
  };
  const BYTE* at = from;
  while (true) {
    // Stops at the end of the chunk, at the end mark, or at an item whose data runs past the
    // chunk. The entry added then records where the unfinished line stood.
    if (at + 4 > p.chunkEnd || VectorField<WORD>(at) == CH_VECTOREND ||
        at + 4 + VectorField<WORD>(at + 2) > p.chunkEnd) {
      Align(p, vm, first, x, ascent, true);
      Add(p, x, ascent, at, at);
      break;
    }
    const WORD id = VectorField<WORD>(at), length = VectorField<WORD>(at + 2);
    const BYTE* d = at + 4;
    if (id == SOVA_FONT && length >= sizeof(LOGFONT)) {
      m.Font(VectorField<LOGFONT>(d));
    } else if (id == SOVO_FRAMEBOX && length >= sizeof(SOVRECT)) {
      SOVRECT r = VectorField<SOVRECT>(d);
      POINT pts[2] = {{r.left, r.top}, {r.right, r.bottom}};
      // A box needs just its size here, so p.stack, which holds the frame's own translation, is
      // left out; the absolute differences make the axis directions irrelevant.
      VectorApplyTransforms(p, p.itemList, pts, 2);
      LONG w = std::abs(pts[1].x - pts[0].x), h = std::abs(pts[1].y - pts[0].y);
      // Breaks the line if it already holds something. A box or word wider than the frame thus
      // gets a line to itself instead of causing break after break.
      if (x + w >= p.usableWidth && p.lines.size() > first) lineBreak();
      if (ascent < h) {
        // The box stands on the baseline, so height and ascent grow by the same amount and the
        // descent is kept: height 24 and ascent 20 with a box of 30 become 34 and 30.
        height += h - ascent;
        ascent = h;
      }
      Add(p, x, lineTop, at, at);
      x += w;
    } else if (id == SOVO_FRAMETEXT && length >= sizeof(SOVFRAMETEXT)) {
      // The stored count is cut to the bytes the item really has.
      const size_t n = std::min<size_t>(VectorField<WORD>(d), length - sizeof(SOVFRAMETEXT));
      const BYTE* text = d + sizeof(SOVFRAMETEXT);
      for (size_t i = 0; i < n;) {
        // A run is a word with the blanks that follow it, so the text "to  be" gives "to  " and
        // "be". The blanks count towards the width.
        size_t j = i;
        while (j < n && text[j] != ' ') ++j;
        while (j < n && text[j] == ' ') ++j;
        LONG w = m.Width(text + i, j - i);
        if (x + w >= p.usableWidth && p.lines.size() > first) lineBreak();
        height = std::max<LONG>(height, m.tm.tmHeight);
        ascent = std::max<LONG>(ascent, m.tm.tmAscent);
        Add(p, x, lineTop, text + i, text + j);
        x += w;
        i = j;
      }
    } else if (id == SOVO_FRAMEPARAEND) {
      Align(p, vm, first, x, ascent, true);
      x = vm->indentFirst;
      // A paragraph without text or boxes still takes up one line of the current font.
      if (height == 0) height = m.tm.tmHeight;
      lineTop += Percent(vm->paraSpacing, height);
      // Added after Align, so its y stays a line top. Place copies it to p.baseline, where the
      // next paragraph's Layout starts.
      Add(p, x, lineTop, at, at);
      break;
    }
    at += 4 + length;
  }
  if (m.oldFont) SelectObject(m.dc, m.oldFont);
  if (m.temp) DeleteObject(m.temp);
  RestoreDC(m.dc, m.saved);
  if (m.own) DeleteDC(m.dc);
  p.laidOut = true;
  p.frameIndex = 0;
}

void Place(VectorPlayer& p) {
  if (p.frameIndex >= p.lines.size() || p.frameSet >= p.stack.size() || p.stack[p.frameSet].empty()) return;
  const VectorFrameEntry& e = p.lines[p.frameIndex];
  SOVTRANSFORM& t = p.stack[p.frameSet][0];
  // The entry's distance is counted along the axis directions: frame top 500, sy -1 and y 40 give
  // 460 on a y-up page. The transform's scales are 1, so its reference point cancels out and 0,0
  // lands on the offset itself.
  t.xOffset = int16_t(p.frame.frame.left + p.sx * e.x);
  t.yOffset = int16_t(p.frame.frame.top + p.sy * e.y);
  p.baseline = e.y;
}

void Text(HDC dc, const LVMDISPLAYINFO* vm, VectorPlayer& p, const BYTE* text, size_t n) {
  const BYTE* end = text + n;
  while (p.frameIndex < p.lines.size()) {
    const VectorFrameEntry& e = p.lines[p.frameIndex];
    // Entries that start in another item's text are left for that item.
    if (e.start < text || e.start >= end) return;
    Place(p);
    size_t last = p.frameIndex;
    // Neighbouring runs on the same baseline go out in one TextOut. Justified text is drawn run by
    // run, since Align has moved its words apart.
    if (vm->frameAlign != SOFA_JUSTIFY)
      while (last + 1 < p.lines.size() && p.lines[last + 1].y == e.y && p.lines[last + 1].start >= text &&
             p.lines[last + 1].start < end && p.lines[last + 1].start == p.lines[last].end)
        ++last;
    // Place has put the frame's translation on this entry, so the origin sent through the
    // transforms gives the run's position.
    POINT o{0, 0};
    VectorTransformPoints(p, &o, 1);
    SetTextAlign(dc, TA_BASELINE | TA_LEFT);
    const BYTE* runEnd = std::min(p.lines[last].end, end);
    if (runEnd > e.start) TextOut(dc, o.x, o.y, reinterpret_cast<LPCSTR>(e.start), int(runEnd - e.start));
    p.frameIndex = last + 1;
  }
}

// Finds the unturned frame from the upright box around the turned one, keeping the centre.
void Fit(VectorPlayer& p) {
  SOVBEGINFRAME& f = p.frame;
  LONG l = f.frame.left, t = f.frame.top, r = f.frame.right, b = f.frame.bottom;
  POINT c{(l + r) / 2, (t + b) / 2};
  LONG H = std::abs(t - b), w, h;
  int co = VectorCos(f.angle), si = VectorSin(f.angle);
  if (co == 0) {
    // At 90 or 270 degrees width and height simply change places, and the division by the cosine
    // below would fail.
    w = b - t;
    h = r - l;
  } else if (f.width) {
    w = f.width;
    // The box's height is w sin + h cos, solved for h: height 100, width 80 and 30 degrees give
    // (100 - 40) * 10000 / 8660 = 69.
    h = LONG((int64_t(H) - int64_t(si) * f.width / 10000) * 10000 / co);
  } else {
    POINT corner = VectorPt(f.corner);
    LONG dist = VectorRadiusOf(p.sx, p.sy, c, corner);
    // Turning the corner back by the frame's angle makes its x and y distances from the centre
    // half the width and half the height.
    int e = VectorAngleOf(p.sx, p.sy, c, corner) - f.angle;
    w = 2 * LONG(int64_t(VectorCos(e)) * dist / 10000);
    h = 2 * LONG(int64_t(VectorSin(e)) * dist / 10000);
  }
  w = std::abs(w);
  h = std::abs(h);
  f.frame = {int16_t(c.x - w / 2 * p.sx), int16_t(c.y - h / 2 * p.sy), int16_t(c.x + w / 2 * p.sx),
             int16_t(c.y + h / 2 * p.sy)};
}

}  // namespace

void VectorFrameItem(HDC dc, LVMDISPLAYINFO* vm, VectorPlayer& p, const BYTE* item, WORD id, WORD length) {
  const BYTE* d = item + 4;
  switch (id) {
    case SOVA_FRAMEINDENTS:
      if (length >= sizeof(SOVFRAMEINDENTS)) {
        SOVFRAMEINDENTS in = VectorField<SOVFRAMEINDENTS>(d);
        vm->indentFirst = in.firstLine;
        vm->indentOther = in.otherLines;
        vm->indentRight = in.right;
        p.usableWidth = std::abs(LONG(p.frame.frame.right) - p.frame.frame.left) - in.right;
      }
      return;
    case SOVA_FRAMEALIGN:
      if (length >= 2) vm->frameAlign = VectorField<WORD>(d);
      return;
    case SOVA_FRAMESPACING:
      if (length >= sizeof(SOVFRAMESPACING)) {
        SOVFRAMESPACING s = VectorField<SOVFRAMESPACING>(d);
        vm->lineSpacing = s.linePercent;
        vm->paraSpacing = s.paraPercent;
      }
      return;
    case SOVO_BEGINFRAME: {
      if (length < sizeof(SOVBEGINFRAME)) return;
      p.inFrame = true;
      p.frame = VectorField<SOVBEGINFRAME>(d);
      // Must come before the frame's corner and width are used below, because it rewrites the
      // rectangle.
      if (p.frame.flags & SOFR_FIT) Fit(p);
      SOVTRANSFORM t{};
      t.flags = SOVT_XOFFSET | SOVT_YOFFSET;
      t.refX = p.frame.frame.left;
      t.refY = p.frame.frame.top;
      VectorPushTransforms(p, p.stack, 1, reinterpret_cast<const BYTE*>(&t));
      // Remembered as an index, so SOVO_ENDFRAME can take out this set even if others were pushed
      // above it.
      p.frameSet = p.stack.size() - 1;
      VectorRecomputeFlags(p);
      p.baseline = 0;
      p.usableWidth = std::abs(LONG(p.frame.frame.right) - p.frame.frame.left);
      p.laidOut = false;
      p.lines.clear();
      p.frameIndex = 0;
      return;
    }
    case SOVO_FRAMETEXT:
      if (!p.inFrame || length < sizeof(SOVFRAMETEXT)) return;
      if (!p.laidOut) Layout(vm, p, item);
      Text(dc, vm, p, d + sizeof(SOVFRAMETEXT), std::min<size_t>(VectorField<WORD>(d), length - sizeof(SOVFRAMETEXT)));
      return;
    case SOVO_FRAMEBOX:
      if (!p.inFrame) return;
      if (!p.laidOut) Layout(vm, p, item);
      Place(p);
      return;
    case SOVO_FRAMENEXTLINE:
      if (p.inFrame) p.frameIndex++;
      return;
    case SOVO_FRAMEPARAEND:
      if (!p.inFrame) return;
      if (!p.laidOut) Layout(vm, p, item);
      // The paragraph end's entry is the one that follows the drawn runs.
      while (p.frameIndex + 1 < p.lines.size() && p.lines[p.frameIndex].start != item) p.frameIndex++;
      Place(p);
      // Makes the next text, box or paragraph end in the frame lay out afresh, starting from the
      // baseline that Place has just stored.
      p.laidOut = false;
      p.frameIndex = 0;
      p.lines.clear();
      return;
    case SOVO_ENDFRAME:
      if (!p.inFrame) return;
      p.inFrame = false;
      if (p.frameSet < p.stack.size()) p.stack.erase(p.stack.begin() + long(p.frameSet));
      VectorRecomputeFlags(p);
      return;
    default: return;
  }
}
