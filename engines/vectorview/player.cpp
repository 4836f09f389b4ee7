// The player: passes over a section's chunks, the object caches, and the items' dispatch.
#include <algorithm>
#include <cstring>

#include <fileid.h>

#include "player.h"

namespace {

// Turns a section's chunks into drawing calls on a DC. VectorPlayBegin makes the player in vm and
// resets the DC, VectorPlayChunk passes a chunk through VectorPlayItems to PlayItem, and
// VectorPlayEnd puts stock objects back and frees the player; VectorPlayAll runs these in one
// call. PlayItem skips items of culled groups, lets VectorConvertItem rewrite others, then sends
// them on as attributes or objects. The player carries the current point, point list, path, groups
// and caches from item to item and across chunks. Metafile formats have no player and are played
// whole.
constexpr size_t kCacheSize = 10;

// kind is the index into the player's caches: 0 fonts, 1 pens, 2 brushes. VectorPlayEnd selects
// the same stock object again, so that the cached ones can be deleted.
void InitCache(HDC dc, VectorCache& c, int kind) {
  static const int kStock[3] = {SYSTEM_FONT, BLACK_PEN, WHITE_BRUSH};
  static const size_t kSize[3] = {sizeof(LOGFONT), sizeof(LOGPEN), sizeof(LOGBRUSH)};
  c.kind = kind;
  c.stock = kStock[kind];
  c.descSize = kSize[kind];
  c.entries.clear();
  c.entries.reserve(kCacheSize);
  SelectObject(dc, GetStockObject(c.stock));
}

HGDIOBJ Create(const VectorCache& c, const BYTE* desc) {
  switch (c.kind) {
    case 0: {
      LOGFONT lf = VectorField<LOGFONT>(desc);
      return CreateFontIndirect(&lf);
    }
    case 1: {
      LOGPEN lp = VectorField<LOGPEN>(desc);
      return CreatePenIndirect(&lp);
    }
    default: {
      LOGBRUSH lb = VectorField<LOGBRUSH>(desc);
      return CreateBrushIndirect(&lb);
    }
  }
}

// Keeps the entries in order of last use, with the selected object at the front, so a hit at index
// 0 needs no call. With entries A, B, C, a request for C finds i = 2, selects C and rotates the
// list to C, A, B.
void SelectThrough(HDC dc, VectorCache& c, const BYTE* desc) {
  size_t i = 0;
  for (; i < c.entries.size(); ++i)
    if (!std::memcmp(c.entries[i].desc, desc, c.descSize)) break;
  if (i == c.entries.size()) {
    if (c.entries.size() == kCacheSize) {
      // The back entry is the least recently used and, in a full cache, isn't the selected one, so
      // it can be deleted.
      DeleteObject(c.entries.back().object);
      c.entries.pop_back();
      i = c.entries.size();
    }
    HGDIOBJ obj = Create(c, desc);
    if (!obj) return;
    VectorCache::Entry e{};
    e.object = obj;
    std::memcpy(e.desc, desc, c.descSize);
    c.entries.push_back(e);
    // The first entry has i = 0, which the test below takes as already selected, so it is selected
    // here.
    if (c.entries.size() == 1) {
      SelectObject(dc, obj);
      return;
    }
  }
  if (i != 0) {
    SelectObject(dc, c.entries[i].object);
    std::rotate(c.entries.begin(), c.entries.begin() + long(i), c.entries.begin() + long(i) + 1);
  }
}

void FreeCaches(VectorPlayer& p) {
  for (VectorCache& c : p.caches) {
    for (auto& e : c.entries) DeleteObject(e.object);
    c.entries.clear();
  }
}

void FreePlayer(LVMDISPLAYINFO* vm) {
  VectorPlayer* p = vm->player;
  if (!p) return;
  FreeCaches(*p);
  if (p->clip) DeleteObject(p->clip);
  delete p;
  vm->player = nullptr;
}

POINT Absolute(const VectorPlayer& p, POINT q) {
  return p.relative ? POINT{p.current.x + q.x, p.current.y + q.y} : q;
}

// Text of a text item: its count cut to the bytes that follow the fixed part.
int Count(WORD count, WORD length, size_t fixed) {
  // The test comes first because length - fixed is unsigned and would wrap. A count of 50 in an
  // item of length 30 with a fixed part of 10 becomes 20.
  return length < fixed ? 0 : std::min<int>(count, int(length - fixed));
}

// Text at a point with its alignment; the count is cut to the bytes the item holds.
void DrawTextAt(HDC dc, LONG x, LONG y, WORD align, WORD count, const BYTE* text, WORD length, size_t fixed) {
  SetTextAlign(dc, align);
  int n = Count(count, length, fixed);
  if (n > 0) TextOut(dc, int(x), int(y), reinterpret_cast<LPCSTR>(text), n);
}

void DrawArc(HDC dc, WORD id, const SOVARC& a) {
  const SOVRECT& r = a.rect;
  switch (id) {
    case SOVO_CHORD: Chord(dc, r.left, r.top, r.right, r.bottom, a.start.x, a.start.y, a.end.x, a.end.y); break;
    case SOVO_PIE: Pie(dc, r.left, r.top, r.right, r.bottom, a.start.x, a.start.y, a.end.x, a.end.y); break;
    // Clockwise from the start is counter-clockwise from the end.
    case SOVO_ARCREVERSE: Arc(dc, r.left, r.top, r.right, r.bottom, a.end.x, a.end.y, a.start.x, a.start.y); break;
    default: Arc(dc, r.left, r.top, r.right, r.bottom, a.start.x, a.start.y, a.end.x, a.end.y); break;
  }
}

WORD AngleFormId(WORD id) {
  switch (id) {
    case SOVO_CHORDANGLES: return SOVO_CHORD;
    case SOVO_PIEANGLES: return SOVO_PIE;
    case SOVO_ARCANGLESREVERSE: return SOVO_ARCREVERSE;
    default: return SOVO_ARC;
  }
}

// d points just past the 4-byte item header. An item too short for its attribute is ignored and
// the earlier setting stays.
void Attribute(HDC dc, LVMDISPLAYINFO* vm, VectorPlayer& p, WORD id, const BYTE* d, WORD length) {
  switch (id) {
    case SOVA_FONT:
      if (length >= sizeof(LOGFONT)) SelectThrough(dc, p.caches[0], d);
      return;
    case SOVA_PEN:
    case SOVA_BRUSH: {
      const int k = id == SOVA_PEN ? 1 : 2;
      if (length < p.caches[k].descSize) return;
      BYTE desc[sizeof(LOGPEN)];
      std::memcpy(desc, d, p.caches[k].descSize);
      // Changed on the copy before the lookup, so the cache is keyed by the colour really used and
      // the chunk's bytes stay as they are.
      if (p.animate) {
        const size_t at = id == SOVA_PEN ? offsetof(LOGPEN, lopnColor) : offsetof(LOGBRUSH, lbColor);
        COLORREF c = VectorAnimateColour(vm, VectorField<COLORREF>(desc + at));
        std::memcpy(desc + at, &c, sizeof c);
      }
      SelectThrough(dc, p.caches[k], desc);
      return;
    }
    case SOVA_POLYFILLMODE:
      if (length >= 2) {
        p.fillMode = VectorField<WORD>(d) == WINDING ? WINDING : ALTERNATE;
        SetPolyFillMode(dc, p.fillMode);
      }
      return;
    case SOVA_TEXTCHAREXTRA:
      if (length >= 2) SetTextCharacterExtra(dc, VectorField<int16_t>(d));
      return;
    case SOVA_ROP2:
      if (length >= 2) SetROP2(dc, VectorField<WORD>(d));
      return;
    case SOVA_TEXTCOLOR:
      if (length >= 4) {
        COLORREF c = VectorField<COLORREF>(d);
        SetTextColor(dc, p.animate ? VectorAnimateColour(vm, c) : c);
      }
      return;
    case SOVA_BKMODE:
      if (length >= 2) SetBkMode(dc, VectorField<WORD>(d) == OPAQUE ? OPAQUE : TRANSPARENT);
      return;
    case SOVA_BKCOLOR:
      if (length >= 4) SetBkColor(dc, VectorField<COLORREF>(d));
      return;
    case SOVA_TRANSFORM: {
      if (length < 2) return;
      size_t n = std::min<size_t>(VectorField<WORD>(d), (length - 2) / sizeof(SOVTRANSFORM));
      // The new list replaces the old one, so a count of 0 just removes the item transforms.
      p.itemList.clear();
      if (n) VectorPushTransforms(p, p.itemList, n, d + 2);
      VectorRecomputeFlags(p);
      return;
    }
    case SOVA_CLIPMODE:
      if (length >= 2) {
        p.clipMode = VectorField<WORD>(d);
        VectorClipToPath(dc, p, p.clipMode);
      }
      return;
    case SOVA_POINTRELATIVE:
      if (length >= 2) p.relative = VectorField<WORD>(d) != 0;
      return;
    default: VectorFrameItem(dc, vm, p, d - 4, id, length); return;
  }
}

// Opens a group, pushes its transforms and tests its bounds against the pass's clip region. The
// push is made even with no transforms, because EndGroup pops once per group.
void BeginGroup(HDC dc, VectorPlayer& p, const BYTE* d, WORD length) {
  if (length < sizeof(SOVBEGINGROUP)) return;
  SOVBEGINGROUP g = VectorField<SOVBEGINGROUP>(d);
  p.groupDepth++;
  size_t n = std::min<size_t>(g.count, (length - sizeof g) / sizeof(SOVTRANSFORM));
  VectorPushTransforms(p, p.stack, n, d + sizeof g);
  VectorRecomputeFlags(p);
  // Inside a culled group no further test is made, so cullLevel keeps the depth of the outermost
  // culled one.
  if (p.cullLevel || !p.clip) return;
  POINT pts[2] = {{g.bounds.left, g.bounds.top}, {g.bounds.right, g.bounds.bottom}};
  LPtoDP(dc, pts, 2);
  // A pen drawn on the box's edge reaches one pixel further.
  RECT r{std::min(pts[0].x, pts[1].x), std::min(pts[0].y, pts[1].y), std::max(pts[0].x, pts[1].x) + 1,
         std::max(pts[0].y, pts[1].y) + 1};
  if (!RectInRegion(p.clip, &r)) p.cullLevel = p.groupDepth;
}

// An end without a group is ignored. With cullLevel 2, going from depth 3 to 2 keeps the culling,
// as 2 < 2 is false; going from 2 to 1 ends it.
void EndGroup(VectorPlayer& p) {
  if (p.groupDepth <= 0) return;
  p.groupDepth--;
  VectorPopTransforms(p.stack);
  VectorRecomputeFlags(p);
  if (p.groupDepth < p.cullLevel) p.cullLevel = 0;
}

void Object(HDC dc, LVMDISPLAYINFO* vm, VectorPlayer& p, WORD id, const BYTE* d, WORD length) {
  switch (id) {
    case SOVO_ARC:
    case SOVO_CHORD:
    case SOVO_PIE:
    case SOVO_ARCREVERSE:
      if (length >= sizeof(SOVARC)) DrawArc(dc, id, VectorField<SOVARC>(d));
      return;
    case SOVO_ARCANGLES:
    case SOVO_CHORDANGLES:
    case SOVO_PIEANGLES:
    case SOVO_ARCANGLESREVERSE: {
      if (length < sizeof(SOVARCANGLES)) return;
      SOVARCANGLES a = VectorField<SOVARCANGLES>(d);
      POINT s = VectorEllipsePoint(a.rect, a.startAngle), e = VectorEllipsePoint(a.rect, a.endAngle);
      DrawArc(dc, AngleFormId(id), SOVARC{a.rect, {int16_t(s.x), int16_t(s.y)}, {int16_t(e.x), int16_t(e.y)}});
      return;
    }
    case SOVO_DRAWTEXT: {
      if (length < sizeof(SOVDRAWTEXT)) return;
      SOVDRAWTEXT t = VectorField<SOVDRAWTEXT>(d);
      RECT r{t.rect.left, t.rect.top, t.rect.right, t.rect.bottom};
      SetTextAlign(dc, TA_LEFT | TA_TOP);
      int n = Count(t.count, length, sizeof t);
      // With DT_CALCRECT, DrawText would measure the text and draw nothing, so the flag is masked
      // out.
      if (n > 0) DrawText(dc, reinterpret_cast<LPCSTR>(d + sizeof t), n, &r, t.format & ~DT_CALCRECT);
      return;
    }
    case SOVO_ELLIPSE:
      if (length >= sizeof(SOVRECT)) {
        SOVRECT r = VectorField<SOVRECT>(d);
        Ellipse(dc, r.left, r.top, r.right, r.bottom);
      }
      return;
    case SOVO_FLOODFILL:
    case SOVO_PIXEL:
      if (length >= sizeof(SOVPOINTCOLOR)) {
        SOVPOINTCOLOR pc = VectorField<SOVPOINTCOLOR>(d);
        if (id == SOVO_FLOODFILL) FloodFill(dc, pc.point.x, pc.point.y, pc.color);
        else SetPixel(dc, pc.point.x, pc.point.y, p.animate ? VectorAnimateColour(vm, pc.color) : pc.color);
      }
      return;
    case SOVO_LINE:
      if (length >= sizeof(SOVLINE)) {
        SOVLINE l = VectorField<SOVLINE>(d);
        MoveTo(dc, l.a.x, l.a.y);
        LineTo(dc, l.b.x, l.b.y);
      }
      return;
    case SOVO_BEGINPOINTS:
      if (length < sizeof(SOVBEGINPOINTS)) return;
      p.typeA = VectorField<WORD>(d);
      p.listA.clear();
      if (p.typeA == SOPT_RELPOLYLINE || p.typeA == SOPT_RELPOLYGON) p.listA.push_back(p.current);
      return;
    // Adds to listA, so a point list may come in several items; bytes after the last full point
    // are ignored. For the relative kinds in relative mode, an offset counts from the point before
    // it: from (10, 10), offsets (5, 0) and (0, 5) give (15, 10) and (15, 15), where current ends.
    case SOVO_POINTS: {
      const size_t n = length / 4;
      const bool rel = p.typeA == SOPT_RELPOLYLINE || p.typeA == SOPT_RELPOLYGON;
      for (size_t i = 0; i < n; ++i) {
        POINT q = VectorPt(VectorField<POINTS>(d + 4 * i));
        if (rel) {
          if (p.relative) {
            POINT prev = p.listA.empty() ? p.current : p.listA.back();
            q = {prev.x + q.x, prev.y + q.y};
          }
          p.current = q;
        }
        p.listA.push_back(q);
      }
      return;
    }
    case SOVO_ENDPOINTS:
      if (p.pathDepth > 0) VectorAddToPath(p);
      else VectorDrawPoints(dc, p, p.typeA, true);
      return;
    case SOVO_RECTANGLE:
      if (length >= sizeof(SOVRECT)) {
        SOVRECT r = VectorField<SOVRECT>(d);
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
      }
      return;
    case SOVO_BEGINPATH: {
      if (length < sizeof(SOVBEGINPATH)) return;
      SOVBEGINPATH b = VectorField<SOVBEGINPATH>(d);
      // Only the outermost path starts afresh; points of a nested one join the same lists.
      if (p.pathDepth == 0) {
        p.figureCounts.clear();
        p.pathPoints.clear();
        p.figures = 0;
        p.figureOpen = false;
      }
      p.pathDepth++;
      size_t n = std::min<size_t>(b.count, (length - sizeof b) / sizeof(SOVTRANSFORM));
      VectorPushTransforms(p, p.stack, n, d + sizeof b);
      VectorRecomputeFlags(p);
      return;
    }
    case SOVO_ENDPATH:
      if (p.pathDepth <= 0) return;
      p.pathDepth--;
      if (p.pathDepth == 0 && p.figureOpen) {
        p.figures++;
        p.figureOpen = false;
      }
      VectorPopTransforms(p.stack);
      VectorRecomputeFlags(p);
      return;
    case SOVO_CLOSEFIGURE:
      if (p.figureOpen && !p.pathPoints.empty() && !p.figureCounts.empty()) {
        int n = p.figureCounts.back();
        // The last figure is the tail of pathPoints: with 7 points and n = 4 it starts at index 3.
        // Its first point is added again unless it already ends there, and its count grows too, so
        // the counts still match the points.
        POINT first = p.pathPoints[p.pathPoints.size() - size_t(n)], last = p.pathPoints.back();
        if (first.x != last.x || first.y != last.y) {
          p.pathPoints.push_back(first);
          p.figureCounts.back()++;
        }
        p.figures++;
      }
      p.figureOpen = false;
      return;
    case SOVO_DRAWPATH:
      if (length >= 2) VectorDrawPath(dc, p, VectorField<WORD>(d));
      return;
    case SOVO_BEGINGROUP: BeginGroup(dc, p, d, length); return;
    case SOVO_ENDGROUP: EndGroup(p); return;
    case SOVO_ROUNDRECT:
      if (length >= sizeof(SOVROUNDRECT)) {
        SOVROUNDRECT r = VectorField<SOVROUNDRECT>(d);
        RoundRect(dc, r.rect.left, r.rect.top, r.rect.right, r.rect.bottom, r.cornerWidth, r.cornerHeight);
      }
      return;
    case SOVO_TEXT: {
      if (length < sizeof(SOVTEXT)) return;
      SOVTEXT t = VectorField<SOVTEXT>(d);
      DrawTextAt(dc, t.point.x, t.point.y, t.align, t.count, d + sizeof t, length, sizeof t);
      return;
    }
    case SOVO_MOVETO:
      if (length >= sizeof(POINTS)) p.current = Absolute(p, VectorPt(VectorField<POINTS>(d)));
      return;
    case SOVO_LINETO:
      if (length >= sizeof(POINTS)) {
        POINT q = Absolute(p, VectorPt(VectorField<POINTS>(d)));
        // The DC's own position can't be relied on, since items such as SOVO_LINE move it.
        MoveTo(dc, p.current.x, p.current.y);
        LineTo(dc, q.x, q.y);
        p.current = q;
      }
      return;
    case SOVO_RECTANGLETO:
      if (length >= sizeof(POINTS)) {
        POINT q = Absolute(p, VectorPt(VectorField<POINTS>(d)));
        // Unlike SOVO_LINETO, this leaves current where it was.
        Rectangle(dc, p.current.x, p.current.y, q.x, q.y);
      }
      return;
    case SOVO_TEXTHERE: {
      if (length < sizeof(SOVTEXTHERE)) return;
      SOVTEXTHERE t = VectorField<SOVTEXTHERE>(d);
      DrawTextAt(dc, p.current.x, p.current.y, t.align, t.count, d + sizeof t, length, sizeof t);
      return;
    }
    case SOVO_ELLIPSEHERE:
      if (length >= sizeof(SOVRADII)) {
        SOVRADII r = VectorField<SOVRADII>(d);
        // sx and sy carry the directions of the picture's axes and swap the edges on an inverted
        // one: with sy = -1, current y = 100 and ry = 20, top is 120 and bottom 80.
        LONG rx = LONG(r.rx) * p.sx, ry = LONG(r.ry) * p.sy;
        Ellipse(dc, p.current.x - rx, p.current.y - ry, p.current.x + rx, p.current.y + ry);
      }
      return;
    case SOVO_ARC3POINTS: {
      if (length < sizeof(SOVLINE)) return;
      POINT s = p.current, t = VectorPt(VectorField<POINTS>(d)), e = VectorPt(VectorField<POINTS>(d + 4));
      if (p.relative) t = {s.x + t.x, s.y + t.y}, e = {s.x + e.x, s.y + e.y};
      SOVARC a;
      // Must run before current moves on, as the start point reaches it through p alone. A result
      // of 0 draws nothing, but current still moves to e.
      int turn = VectorArc3Form(p, t, e, &a);
      p.current = e;
      if (turn) DrawArc(dc, turn == 1 ? SOVO_ARC : SOVO_ARCREVERSE, a);
      return;
    }
    case SOVO_ARCSWEEP: {
      if (length < sizeof(SOVARCSWEEP)) return;
      SOVARCSWEEP s = VectorField<SOVARCSWEEP>(d);
      POINT centre = Absolute(p, VectorPt(s.centre));
      SOVARC a;
      const bool clockwise = VectorArcSweepForm(p, centre, s.sweep, &a);
      p.current = centre;
      DrawArc(dc, clockwise ? SOVO_ARCREVERSE : SOVO_ARC, a);
      return;
    }
    case SOVO_PIEHERE: {
      if (length < sizeof(SOVPIEHERE)) return;
      SOVARC a;
      VectorPieHereForm(p, VectorField<SOVPIEHERE>(d), &a);
      DrawArc(dc, SOVO_PIE, a);
      return;
    }
    case SOVO_TEXTANGLE: {
      if (length < sizeof(SOVTEXTANGLE)) return;
      SOVTEXTANGLE t = VectorField<SOVTEXTANGLE>(d);
      POINT at = VectorEllipsePoint(t.rect, t.angle);
      DrawTextAt(dc, at.x, at.y, t.align, t.count, d + sizeof t, length, sizeof t);
      return;
    }
    default: VectorFrameItem(dc, vm, p, d - 4, id, length); return;
  }
}

// Attributes set inside a culled group still apply after it, since EndGroup takes back just the
// transforms. The group items keep groupDepth right, so that the matching end is found.
bool ShownInCulledGroup(WORD id) {
  return (id >= SOVA_FONT && id <= SOVA_BKMODE) || id == SOVA_POINTRELATIVE || id == SOVO_BEGINGROUP ||
         id == SOVO_ENDGROUP;
}

void PlayItem(HDC dc, LVMDISPLAYINFO* vm, VectorPlayer& p, const BYTE* item) {
  WORD id = VectorField<WORD>(item), length = VectorField<WORD>(item + 2);
  if (p.cullLevel && !ShownInCulledGroup(id)) return;
  if (p.active || p.pathDepth > 0) {
    // 2 means the item is used up and 1 that p.work holds a converted item with the same header
    // layout; otherwise the original is played.
    int r = VectorConvertItem(p, item, length);
    if (r == 2) return;
    if (r == 1) {
      WORD newId = VectorField<WORD>(p.work);
      // While a path is open, converted items aren't drawn: the end of a point list adds it to the
      // path and the rest are dropped. A group begin goes on, so that its depth and transforms are
      // recorded.
      if (p.pathDepth > 0 && newId != SOVO_BEGINGROUP) {
        if (newId == SOVO_ENDPOINTS) VectorAddToPath(p);
        return;
      }
      item = p.work;
      id = newId;
      length = VectorField<WORD>(p.work + 2);
    }
  }
  const BYTE* d = item + 4;
  if (id >= SOVA_FIRST && id <= SOVA_LAST) Attribute(dc, vm, p, id, d, length);
  else if (id >= SOVO_FIRST && id <= SOVO_LAST) Object(dc, vm, p, id, d, length);
}

}  // namespace

CHSECTIONINFO VectorSectionInfo(const LVMDISPLAYINFO* vm) {
  CHSECTIONINFO s;
  std::memset(&s, 0, sizeof s);
  if (vm->header.filter) _CHGETSECINFO(vm->header.filter, vm->header.section, &s);
  return s;
}

bool VectorIsMetafileId(const LVMDISPLAYINFO* vm) {
  return vm->header.formatId == FIID_WMF || vm->header.formatId == FIID_METAFILEB;
}

// The DC must already have its mapping, as the picture's box goes through LPtoDP here. Groups are
// culled against that box cut by region; a null region leaves the whole box, and LVMO_METAFILE
// output has no clip, so nothing is culled. region stays the caller's.
void VectorPlayBegin(HDC dc, HRGN region, LVMDISPLAYINFO* vm, WORD kind) {
  vm->outputKind = kind;
  vm->nextChunk = 0;
  if (VectorIsMetafileId(vm)) return;
  FreePlayer(vm);
  auto* p = new VectorPlayer;
  vm->player = p;
  p->kind = kind;
  p->sx = vm->signX;
  p->sy = vm->signY;
  if (kind != LVMO_METAFILE) {
    POINT pts[2] = {{vm->box[0], vm->box[1]}, {vm->box[2], vm->box[3]}};
    LPtoDP(dc, pts, 2);
    p->clip = CreateRectRgn(std::min(pts[0].x, pts[1].x), std::min(pts[0].y, pts[1].y), std::max(pts[0].x, pts[1].x),
                            std::max(pts[0].y, pts[1].y));
    if (p->clip && region) CombineRgn(p->clip, p->clip, region, RGN_AND);
  }
  for (int k = 0; k < 3; ++k) InitCache(dc, p->caches[k], k);
  p->animate = kind != LVMO_PRINTER && (vm->headerFlags & CHVF_RGB) && vm->devicePaletteSize == 256 &&
               vm->animationAllowed;
  p->listA.reserve(25);
  SetROP2(dc, R2_COPYPEN);
  SetBkMode(dc, TRANSPARENT);
  SetPolyFillMode(dc, ALTERNATE);
  p->fillMode = ALTERNATE;
}

// An item is an id and a length, 2 bytes each, then length bytes: with length 6 the next one
// starts 10 bytes on. The check against the chunk's end here lets the handlers test the item's
// length alone.
void VectorPlayItems(HDC dc, LVMDISPLAYINFO* vm, const BYTE* data, size_t size) {
  VectorPlayer* p = vm->player;
  if (!p) return;
  p->laidOut = false;
  p->chunkEnd = data + size;
  // Items are walked inside the chunk only: a length that runs past it ends the chunk.
  for (size_t at = 0; at + 4 <= size;) {
    WORD id = VectorField<WORD>(data + at), length = VectorField<WORD>(data + at + 2);
    if (id == CH_VECTOREND || at + 4 + length > size) break;
    PlayItem(dc, vm, *p, data + at);
    at += 4 + size_t(length);
  }
}

// Returns TRUE once the chunks read so far are played, which isn't the end of the file unless
// LVMF_COMPLETE is set. The call that plays the last chunk already returns TRUE: with 3 chunks,
// nextChunk goes from 2 to 3 and 3 >= 3.
BOOL VectorPlayChunk(HDC dc, LVMDISPLAYINFO* vm) {
  if (VectorIsMetafileId(vm)) {
    if (vm->metafile) PlayMetaFile(dc, vm->metafile);
    return TRUE;
  }
  CHSECTIONINFO s = VectorSectionInfo(vm);
  if (vm->nextChunk < s.completeChunks) {
    HGLOBAL h = _CHGETCHUNK(vm->header.section, int16_t(vm->nextChunk), vm->header.filter);
    if (auto* data = h ? static_cast<const BYTE*>(GlobalLock(h)) : nullptr) {
      VectorPlayItems(dc, vm, data, std::min<size_t>(GlobalSize(h), CH_CHUNKSIZE));
      GlobalUnlock(h);
    }
    // Moves on even if the chunk couldn't be had; otherwise the loop in VectorPlayAll wouldn't
    // end.
    vm->nextChunk++;
  }
  const bool all = vm->nextChunk >= s.completeChunks;
  if (all && (vm->flags & LVMF_COMPLETE) && vm->outputKind != LVMO_PRINTER) vm->coloursComplete = 1;
  return all;
}

void VectorPlayEnd(HDC dc, LVMDISPLAYINFO* vm) {
  vm->outputKind = LVMO_IDLE;
  if (VectorIsMetafileId(vm) || !vm->player) return;
  // The cached objects must be out of the DC before FreePlayer deletes them, so dc has to be the
  // one the pass drew on.
  for (const VectorCache& c : vm->player->caches) SelectObject(dc, GetStockObject(c.stock));
  FreePlayer(vm);
}

// Ends a pass with no DC at hand; paintDC, its saved state and LVMP_PROGRESSIVE are left to the
// caller.
void VectorDropPass(LVMDISPLAYINFO* vm) {
  vm->outputKind = LVMO_IDLE;
  FreePlayer(vm);
}

// Plays a full pass in one call, or returns FALSE with nothing drawn if another pass is running. A
// progressive pass is ended instead, and the display is invalidated afterwards because that pass
// may have left it half painted.
BOOL VectorPlayAll(HDC dc, HRGN region, LVMDISPLAYINFO* vm, WORD kind) {
  bool repaint = false;
  if (vm->paintFlags & LVMP_PROGRESSIVE) {
    VectorEndPaint(vm);
    repaint = true;
  }
  if (vm->outputKind != LVMO_IDLE) return FALSE;
  HWND view = GetParent(vm->header.display);
  // Asks the parent window to read on until the file is complete; on an answer of 0, or without a
  // parent, what has been read is played.
  while (!(vm->flags & LVMF_COMPLETE) && view) {
    if (!SendMessage(view, PLXVW_READAHEAD, 0, 0)) break;
  }
  VectorPlayBegin(dc, region, vm, kind);
  while (!VectorPlayChunk(dc, vm)) {
  }
  VectorPlayEnd(dc, vm);
  if (repaint && vm->header.display) InvalidateRect(vm->header.display, nullptr, TRUE);
  return TRUE;
}
