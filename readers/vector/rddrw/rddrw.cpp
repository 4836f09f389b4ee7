// rddrw: Micrografx drawings, one vector section. After a 9-byte header the file is records of
// a length byte (255: a length word follows), a type byte and a body; bodies may be run-coded
// (a byte 255 starts a run of a count and a value). Object records nest: a group or path says
// how many members follow and closes after the last.
//
// A body read never runs past its record: what a short record lacks reads as 0. The end of the
// file ends the drawing as record 254 does, and so does nesting deeper than the spot holds.
#include <chunker.h>
#include <fileid.h>
#include <frame.h>
#include <vector.h>

#include <cstring>

#include "../vectoremit.h"
#include "rddrw.h"

namespace {

// The one format taken: DrwStreamOpen hands this entry to VecOpenInfo and turns down other format
// ids.
const VWFORMATENTRY kFormats[] = {{FIID_MICROGRAFX, VWKIND_VECTOR, "Micrografx Graphics Format"}};

// Three places seek here, open, section start and the end of Prescan, so the pass that draws
// starts at the first record whatever was read before.
constexpr int32_t kFirstRecord = 9;

#pragma pack(push, 1)
// Packed, so a list of n entries is the first 2 + 28 * n bytes and can be sent short; two entries
// are enough for one rotation and one scale.
struct TransformList {
  WORD count;
  SOVTRANSFORM entries[2];
};
struct PathHead {
  SOVBEGINPATH head;
  SOVTRANSFORM entries[2];
};
struct GroupHead {
  SOVBEGINGROUP head;
  SOVTRANSFORM entries[2];
};
#pragma pack(pop)

// A record's body through the body source, never past the record.
struct Body {
  // The run state lives in p->spot and not here, so a run that outlasts its record goes on in the
  // next body.
  DRWPROC* p;
  HGINPUT* in;
  // Counts decoded bytes: a run of 3 uses up 3 of these, though it takes three stream bytes
  // whatever its count.
  int32_t length;
  int32_t used = 0;

  // In a coded file 255, 3, 7 gives 7 three times: the first is returned at once and runLeft keeps
  // the other 2. A plain 255 has to be written as 255, 1, 255.
  int Byte() {
    if (used >= length) return 0;
    ++used;
    DRWSPOT& s = p->spot;
    if (!p->coded) return HgGetByte(in);
    if (s.runLeft) {
      --s.runLeft;
      return s.runValue;
    }
    const int b = HgGetByte(in);
    // At the end of the input HgGetByte also answers 255, so ended is tested to keep that from
    // being taken for a run.
    if (b != 255 || in->ended) return b;
    const int c = HgGetByte(in);
    s.runValue = static_cast<uint8_t>(HgGetByte(in));
    // A count of 0 stands for 65536, and one is taken off for the value returned here.
    s.runLeft = (c ? uint32_t(c) : 65536u) - 1;
    return s.runValue;
  }
  int16_t Word() {
    // The low byte is read in a statement of its own, since C++ does not fix which side of | is
    // evaluated first.
    const int lo = Byte();
    return static_cast<int16_t>(lo | Byte() << 8);
  }
  uint32_t Long() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(Byte()) << (8 * i);
    return v;
  }
  POINTS Point() {
    POINTS pt;
    pt.x = Word();
    pt.y = Word();
    return pt;
  }
  COLORREF Colour() {
    const int r = Byte(), g = Byte(), b = Byte();
    Byte();
    return RGB(r, g, b);
  }
  // Clamped to the record; a negative n does nothing. A coded body has to be decoded byte by byte,
  // because its stream bytes do not match body bytes one to one.
  void Skip(int32_t n) {
    if (n > length - used) n = length - used;
    if (n <= 0) return;
    if (!p->coded) {
      HgSkip(in, n);
      used += n;
      return;
    }
    while (n-- > 0) Byte();
  }
  // Forward only: a position already passed leaves the body where it is.
  void SkipTo(int32_t at) { Skip(at - used); }
  void Rest() { Skip(length - used); }
};

// A record's length and type, straight from the stream; false at the end of the file.
bool RecordHead(HGINPUT* in, int32_t* length, int* type) {
  // 255, 0x2C, 0x01 gives a length of 300. These bytes are never run-coded, so they bypass Body
  // even while a run is pending.
  int n = HgGetByte(in);
  if (n == 255) n = HgGetWord(in);
  *type = HgGetByte(in);
  *length = n;
  // At the end of the file length and type hold values made of 0xFF bytes, so callers must test
  // the result before using them.
  return !in->ended;
}

const VWPROCFRAME* F(DRWPROC* p) { return &p->frame; }
// The spot holds the current pen, brush and font; changing it sends nothing until the matching one
// of these three calls.
void SendPen(DRWPROC* p) { VecAttrCopy(F(p), SOVA_PEN, p->spot.pen); }
void SendBrush(DRWPROC* p) { VecAttrCopy(F(p), SOVA_BRUSH, p->spot.brush); }
void SendFont(DRWPROC* p) { VecAttrCopy(F(p), SOVA_FONT, p->spot.font); }

// Sets all four fields either way, so nothing of the previous style lingers. Style 5 is bold (1)
// with strikeout (4).
void ApplyStyle(LOGFONT& font, int style) {
  font.lfWeight = style & 1 ? 700 : 400;
  font.lfItalic = style & 2 ? 1 : 0;
  font.lfStrikeOut = style & 4 ? 1 : 0;
  font.lfUnderline = style & 8 ? 1 : 0;
}

// The first slot with the id wins, and an unknown id gets slot 0, which is all zero until a font
// is defined. The whole font is replaced, so a size or angle set before the call is lost.
void FindFont(DRWPROC* p, int id) {
  DRWSPOT& s = p->spot;
  int slot = 0;
  for (int i = 0; i < s.fontCount && i < DRW_FONTSLOTS; ++i) {
    if (s.fonts[i].id == id) {
      slot = i;
      break;
    }
  }
  s.font = s.fonts[slot].font;
}

// A fill: pattern, red, green, blue, an unused byte.
void ReadFill(DRWPROC* p, Body& b) {
  // Changes the spot's brush only; callers decide whether to send it. Pattern 5 is hollow, 0x20
  // solid, 0xC3 hatched with hatch 3.
  LOGBRUSH& brush = p->spot.brush;
  const int pattern = b.Byte();
  const COLORREF c = b.Colour();
  brush.lbColor = c;
  brush.lbHatch = 0;
  if (pattern < 16) {
    brush.lbStyle = BS_HOLLOW;
  } else if (pattern >= 0xC0 && pattern <= 0xCF) {
    brush.lbStyle = BS_HATCHED;
    // GDI knows hatches 0 to 5, so 0xC9 falls back to hatch 0.
    brush.lbHatch = (pattern & 0xF) <= 5 ? int16_t(pattern & 0xF) : 0;
  } else {
    brush.lbStyle = BS_SOLID;
  }
}

// Counts a finished member against the innermost open path, else the innermost group, closing
// what it completes.
void EndMember(DRWPROC* p) {
  // Loops because a path or group that closes is itself a member of what encloses it. With a path
  // of one member in a group of one, a single shape brings both counts to 0 and ends the path,
  // then the group.
  DRWSPOT& s = p->spot;
  const VWPROCFRAME* f = F(p);
  for (;;) {
    if (s.pathLevel >= 0) {
      const int level = s.pathLevel;
      if (--s.pathCount[level] != 0) return;
      const DRWPATHENTRY& e = s.paths[level];
      if (e.kind == 17) VecObjectEmpty(f, SOVO_CLOSEFIGURE);
      VecObjectEmpty(f, SOVO_ENDPATH);
      // Just the outermost path restores, clips or draws; a nested one ends here and counts as a
      // member of the path around it.
      if (level == 0) {
        if (e.kind == 17) {
          // The members may have changed brush and pen, so those saved when the path opened are
          // put back. The hatch is not saved and becomes 0.
          s.brush = LOGBRUSH{e.brushStyle, e.brushColor, 0};
          SendBrush(p);
          s.pen.lopnStyle = e.penStyle;
          s.pen.lopnColor = e.penColor;
          SendPen(p);
        } else if (e.kind == 27) {
          // The finished path becomes the clip, and a group with the count, box and transforms
          // kept by ReadObject opens to hold the members it clips.
          VecObject(f, SOVO_DRAWPATH, WORD(SODP_FRAME));
          VecAttrWord(f, SOVA_CLIPMODE, SOCM_PATH);
          // The path is popped but not counted against the enclosing group, hence the return
          // below: the clip group counts in its place when it closes.
          --s.pathLevel;
          if (s.groupLevel + 1 >= DRW_MAXLEVELS) return;
          ++s.groupLevel;
          s.groupCount[s.groupLevel] = s.clipMembers;
          s.clipLevel = s.groupLevel;
          GroupHead head{{12, s.clipBox, s.clipEntries}, {s.clipList[0], s.clipList[1]}};
          VecObjectBytes(f, SOVO_BEGINGROUP, &head, uint16_t(12 + 28 * s.clipEntries));
          return;
        }
        if (e.kind != 17) VecObject(f, SOVO_DRAWPATH, WORD(SODP_FRAME | SODP_FILL));
      }
      --s.pathLevel;
      continue;
    }
    if (s.groupLevel >= 0) {
      const int level = s.groupLevel;
      if (--s.groupCount[level] != 0) return;
      VecObjectEmpty(f, SOVO_ENDGROUP);
      // The clip lasts as long as the group that carries it; groups nested inside close without
      // touching it.
      if (level == s.clipLevel) {
        VecAttrWord(f, SOVA_CLIPMODE, 0);
        s.clipLevel = -1;
      }
      --s.groupLevel;
      continue;
    }
    return;
  }
}

// Chooses by the kind of the last object record, as the list itself does not say what it is. Kinds
// 15 and 18 are absent because their three points come inside the object record.
WORD ListType(int kind) {
  switch (kind) {
    case 1: return SOPT_POLYGON;
    case 8: case 27: case 28: return SOPT_POLYLINE;
    case 16: return SOPT_CLOSEDSPLINE;
    case 19: return SOPT_SPLINE;
    case 23: return SOPT_BEZIER;
    case 24: return SOPT_CLOSEDBEZIER;
    default: return 0;
  }
}

// kDrew makes DrwStreamRead call AfterDrawing, where a break may fall; kGoOn goes straight to the
// next record; kReturn leaves with the list open; kEnd leads to VecEnd.
enum class Done { kGoOn, kDrew, kReturn, kEnd };

// The rest of the point list in progress. kReturn when a break asked to return with points
// still pending; else the list is finished (its record counted) and kDrew or kGoOn.
Done PutPoints(DRWPROC* p, HGINPUT* in, bool* close) {
  // Points go out in batches of up to 128: a list of 300 is sent as 128, 128 and 44. A break is
  // asked for just after a full batch, and a shorter batch is the last.
  DRWSPOT& s = p->spot;
  const VWPROCFRAME* f = F(p);
  Body b{p, in, int32_t(s.pointsLeft) * 4 + s.skipAfter};
  while (s.pointsLeft > 0) {
    const int n = s.pointsLeft < 128 ? s.pointsLeft : 128;
    for (int i = 0; i < n; ++i) p->points[i] = b.Point();
    s.pointsLeft = static_cast<int16_t>(s.pointsLeft - n);
    // A list without a type is still read through, or its points would be taken for record heads.
    if (!s.listType) continue;
    if (n < 128) {
      VecObjectBytes(f, SOVO_POINTS, p->points, uint16_t(n * sizeof(POINTS)));
      break;
    }
    VecObjectBytes(f, SOVO_POINTS, p->points, uint16_t(n * sizeof(POINTS)));
    if (VecGroupEnd(f)) {
      s.skipAfter = b.length - b.used;
      return Done::kReturn;
    }
  }
  b.Rest();
  s.skipAfter = 0;
  // While this is set, DrwStreamRead enters here before it reads a record head, so it is cleared
  // only once the points are done.
  s.listOpen = 0;
  const bool drawn = s.listType != 0;
  if (drawn) {
    VecObjectEmpty(f, SOVO_ENDPOINTS);
    // Polygons and closed curves inside a path need their figure closed; the caller sends that
    // after the list.
    if ((s.kind == 1 || s.kind == 16 || s.kind == 24) && s.pathLevel >= 0) *close = true;
  }
  EndMember(p);
  return drawn ? Done::kDrew : Done::kGoOn;
}

// The transform list of an object record, and what goes with it.
struct ObjectList {
  SOVTRANSFORM e[2]{};
  int n = 0;
};

// Levels start at -1, so 63 is the deepest index. Callers test before they raise the level, and a
// refusal ends the drawing.
bool OpenLevel(int16_t level) { return level + 1 < DRW_MAXLEVELS; }

Done ReadObject(DRWPROC* p, Body& b, bool* close) {
  // Reads 34 common bytes, 21 by kind and an optional tail before it sends head, pen, transforms
  // and item, since pen width and rotation come from the tail. Point lists and text return kGoOn
  // uncounted: the later records that carry their points or characters call EndMember for them.
  DRWSPOT& s = p->spot;
  const VWPROCFRAME* f = F(p);
  const int kind = b.Byte();
  const int flags = b.Byte();
  const int16_t xoff = b.Word(), yoff = b.Word();
  const int16_t x1 = b.Word(), y1 = b.Word(), x2 = b.Word(), y2 = b.Word();
  const int16_t width = static_cast<int16_t>(x2 - x1), height = static_cast<int16_t>(y2 - y1);
  s.angle = b.Word();
  const int16_t xd = b.Word(), yd = b.Word();
  s.pen.lopnColor = b.Colour();
  b.Skip(10);
  s.kind = static_cast<int16_t>(kind);

  SOVTRANSFORM scale{};
  if (xoff) scale.flags |= SOVT_XOFFSET, scale.xOffset = xoff;
  if (yoff) scale.flags |= SOVT_YOFFSET, scale.yOffset = yoff;
  // A width of 20 with xd 5 gives numerator 20 and denominator 25. The sum is tested as 16 bits,
  // the way it is stored, so the denominator is never 0.
  if (xd && int16_t(width + xd)) {
    scale.flags |= SOVT_XSCALE;
    scale.xFromXDen = static_cast<int16_t>(width + xd);
    scale.xFromXNum = width;
  }
  if (yd && int16_t(height + yd)) {
    scale.flags |= SOVT_YSCALE;
    scale.yFromYDen = static_cast<int16_t>(height + yd);
    scale.yFromYNum = height;
  }
  const bool textKind = kind == 5 || kind == 25 || kind == 29;
  const bool textBlock = kind == 25 || kind == 29;
  // For text kinds the flags are font style bits; for the others the low three bits pick a GDI pen
  // style, so 4 gives dash-dot (3) and 5 no pen (5).
  if (textKind) {
    ApplyStyle(s.font, flags);
  } else {
    static const uint16_t kStyles[8] = {0, 1, 2, 3, 3, 5, 0, 0};
    s.pen.lopnStyle = kStyles[flags & 7];
  }

  // The kind's own 21 bytes.
  const int32_t partStart = b.used;
  // Stays kNone for point lists, text and unknown kinds, which makes the last switch return kGoOn.
  enum { kNone, kShape, kArc, kLine, kSpline, kGroup, kPath } what = kNone;
  WORD item = 0;
  SOVARC arc{};
  SOVRECT rect{};
  POINTS three[3]{};
  // Stands when the version is below 2; the corner is then a third of the shorter side, up to
  // 1000.
  int16_t corner = 1000;
  uint16_t members = 0;
  switch (kind) {
    case 0: case 9: case 13: case 14:
      ReadFill(p, b);
      SendBrush(p);
      arc.start = b.Point();
      arc.end = b.Point();
      {
        const POINTS c1 = b.Point(), c2 = b.Point();
        arc.rect = SOVRECT{c1.x, c1.y, c2.x, c2.y};
      }
      item = kind == 0 ? SOVO_ARC : kind == 9 ? SOVO_PIE : kind == 13 ? SOVO_CHORD : SOVO_ARCREVERSE;
      what = kArc;
      break;
    case 1: case 8: case 16: case 19: case 23: case 24:
      ReadFill(p, b);
      SendBrush(p);
      b.Word();
      s.textRuns = b.Word();
      break;
    case 2:
      b.Long();
      members = static_cast<uint16_t>(b.Word());
      what = kGroup;
      break;
    case 3: case 10: case 11: {
      ReadFill(p, b);
      SendBrush(p);
      const POINTS c1 = b.Point(), c2 = b.Point();
      rect = SOVRECT{c1.x, c1.y, c2.x, c2.y};
      if (s.version >= 2) corner = b.Word();
      item = kind == 3 ? SOVO_ELLIPSE : kind == 10 ? SOVO_RECTANGLE : SOVO_ROUNDRECT;
      what = kShape;
      break;
    }
    case 5: {
      b.Word();
      FindFont(p, b.Byte());
      s.textCount = static_cast<uint16_t>(b.Word());
      s.font.lfHeight = b.Word();
      s.font.lfWidth = b.Word();
      b.Word();
      const POINTS at = b.Point();
      s.textX = at.x;
      s.textY = at.y;
      b.Word();
      const int a = b.Byte();
      const int h = a & 3;
      // The low two bits choose left, centre or right (3 keeps the old setting), the next three
      // the vertical position. 17 has h = 1 and v = 4, giving 6 | 24, centred on the baseline in
      // GDI's terms.
      if (h != 3) s.textAlign = static_cast<uint16_t>((s.textAlign & ~6u) | (h == 1 ? 6 : h == 2 ? 2 : 0));
      s.textAlign = static_cast<uint16_t>(s.textAlign & ~24u);
      const int v = (a >> 2) & 7;
      if (v == 1 || v == 2) s.textAlign |= 8;
      if (v == 4) s.textAlign |= 24;
      s.font.lfEscapement = s.font.lfOrientation = s.angle;
      break;
    }
    case 6: {
      // The record stores the end of the line before its start.
      const POINTS second = b.Point(), first = b.Point();
      arc.start = first;
      arc.end = second;
      what = kLine;
      break;
    }
    case 15: case 18:
      ReadFill(p, b);
      if (kind == 15) SendBrush(p);
      for (POINTS& pt : three) pt = b.Point();
      what = kSpline;
      break;
    case 17: case 20: case 27: case 28:
      ReadFill(p, b);
      SendBrush(p);
      b.Long();
      // Cut to a byte, as pathCount holds bytes: 300 members become 44. A clip group opened later
      // gets the same cut count.
      members = static_cast<uint8_t>(b.Word());
      what = kPath;
      break;
    case 25: case 29: {
      b.Word();
      b.Word();
      const POINTS at = b.Point();
      if (s.version >= 5) b.Skip(6);
      VecAttrCopy(f, SOVA_TEXTCOLOR, s.pen.lopnColor);
      // A text block carries its offset in its origin, to which TextRuns adds each run's position,
      // and not in a transform.
      s.originX = static_cast<int16_t>(at.x + xoff);
      s.originY = static_cast<int16_t>(at.y + yoff);
      break;
    }
    default: break;
  }
  // No kind above reads more than 21 bytes; a group reads 6. Skipping to the fixed end puts the
  // tail at byte 55 for all of them.
  b.SkipTo(partStart + 21);

  if (textBlock) {
    // The offset is already in the origin and must not be applied twice; a scale that remains is
    // taken about that point.
    scale.flags &= ~(SOVT_XOFFSET | SOVT_YOFFSET);
    scale.xOffset = scale.yOffset = 0;
    if (scale.flags) scale.refX = xoff, scale.refY = yoff;
  }
  ObjectList list;
  // The tail's 13 bytes from byte 55 on make 68, the shortest length that has it.
  const bool extended = s.version > 1 && b.length >= 68;
  if (extended) {
    b.Byte();
    b.Long();
    const int16_t w = b.Word();
    s.pen.lopnWidth = POINTS{w, w};
    b.Skip(2);
    const int16_t rx = b.Word(), ry = b.Word();
    // An angle alone is enough for a rotation, about a zero offset. A text block just moves its
    // origin; its angle reaches the font through the type 31 record.
    if (rx || ry || s.angle) {
      if (!textBlock) {
        SOVTRANSFORM& r = list.e[list.n++];
        r.flags = SOVT_ROTATE | SOVT_XOFFSET | SOVT_YOFFSET;
        r.xOffset = rx;
        r.yOffset = ry;
        r.angle = s.angle;
      } else {
        s.originX = static_cast<int16_t>(s.originX + rx);
        s.originY = static_cast<int16_t>(s.originY + ry);
      }
    }
    if (s.version != 3 && b.length >= 81) b.Skip(13);
    if (s.version == 5 && b.length > 81) b.Skip(2);
  }
  // The scale follows the rotation, and each is added at most once, so the two entries suffice.
  if (scale.flags) list.e[list.n++] = scale;

  // The head of a path or group, the pen, the transform list, the item.
  if (what == kGroup) {
    if (!OpenLevel(s.groupLevel)) return Done::kEnd;
    ++s.groupLevel;
    s.groupCount[s.groupLevel] = members;
    GroupHead head{{12, {x1, y1, x2, y2}, WORD(list.n)}, {list.e[0], list.e[1]}};
    VecObjectBytes(f, SOVO_BEGINGROUP, &head, uint16_t(12 + 28 * list.n));
  } else if (what == kPath) {
    if (!OpenLevel(s.pathLevel)) return Done::kEnd;
    ++s.pathLevel;
    // Brush and pen are saved as they are now, before members change them; EndMember restores them
    // for an outermost path of kind 17.
    s.paths[s.pathLevel] = DRWPATHENTRY{uint8_t(kind), s.brush.lbStyle, s.brush.lbColor, s.pen.lopnStyle, s.pen.lopnColor};
    s.pathCount[s.pathLevel] = static_cast<uint8_t>(members);
    // The path's box is the offset plus the size, while a group takes the corners as read: offset
    // 5, 0 with corners 0, 0, 50, 50 gives 5, 0, 55, 50.
    PathHead head{{12, {WORD(xoff), WORD(yoff), WORD(xoff + width), WORD(yoff + height)}, WORD(list.n)},
                  {list.e[0], list.e[1]}};
    VecObjectBytes(f, SOVO_BEGINPATH, &head, uint16_t(12 + 28 * list.n));
    // Kept because the group can open only when the path has closed, and by then other object
    // records have been read.
    if (kind == 27) {
      s.clipMembers = members;
      s.clipBox = SOVRECT{x1, y1, x2, y2};
      s.clipEntries = static_cast<uint16_t>(list.n);
      s.clipList[0] = list.e[0];
      s.clipList[1] = list.e[1];
    }
  }
  // No pen is sent inside a path, nor for the path record itself, whose level is already raised
  // here. Text kinds send one only if the tail was there.
  if ((!textKind || extended) && s.pathLevel < 0) SendPen(p);
  // Groups and paths carry transforms in their heads. For the rest, inForce tells AfterDrawing to
  // undo them; for a point list or text that is after the later record that draws it.
  if (what != kGroup && what != kPath && list.n) {
    TransformList t{WORD(list.n), {list.e[0], list.e[1]}};
    VwSortn<SORTN_VECTORATTR>(f, uint16_t(SOVA_TRANSFORM), uint16_t(2 + 28 * list.n), static_cast<const void*>(&t));
    s.inForce = static_cast<int16_t>(list.n);
  }

  // Taken before EndMember, which may pop this very path.
  const bool inPath17 = s.pathLevel >= 0 && s.paths[s.pathLevel].kind == 17;
  switch (what) {
    case kArc: VecObject(f, item, arc); break;
    case kShape:
      if (item == SOVO_ROUNDRECT) {
        // A 20 by 30 rectangle has thirds 6 and 10, so 6 is the cap; a stored corner of 5 is used
        // as it is, one of 1000 becomes 6.
        int16_t c = static_cast<int16_t>((rect.right - rect.left) / 3);
        const int16_t c2 = static_cast<int16_t>((rect.bottom - rect.top) / 3);
        if (c2 < c) c = c2;
        if (corner < c) c = corner;
        VecObject(f, item, SOVROUNDRECT{rect, c, c});
      } else {
        VecObject(f, item, rect);
      }
      break;
    case kLine: VecObject(f, SOVO_LINE, SOVLINE{arc.start, arc.end}); break;
    case kSpline:
      VecObject(f, SOVO_BEGINPOINTS, SOVBEGINPOINTS{WORD(kind == 15 ? SOPT_CLOSEDSPLINE : SOPT_SPLINE), 3});
      VecObjectBytes(f, SOVO_POINTS, three, sizeof three);
      VecObjectEmpty(f, SOVO_ENDPOINTS);
      break;
    default: return Done::kGoOn;
  }
  // Arcs, lines and open splines are left out, as they do not bound a figure.
  if (inPath17 && (kind == 3 || kind == 9 || kind == 10 || kind == 11 || kind == 13 || kind == 15)) *close = true;
  EndMember(p);
  return Done::kDrew;
}

// Type 21: a font definition into the table.
void FontDefinition(DRWPROC* p, Body& b) {
  DRWSPOT& s = p->spot;
  DRWFONTSLOT slot{};
  slot.id = static_cast<uint8_t>(b.Byte());
  LOGFONT& lf = slot.font;
  lf.lfHeight = b.Word();
  lf.lfWidth = b.Word();
  lf.lfEscapement = b.Word();
  lf.lfOrientation = b.Word();
  lf.lfWeight = b.Word();
  lf.lfItalic = static_cast<BYTE>(b.Byte());
  lf.lfUnderline = static_cast<BYTE>(b.Byte());
  lf.lfStrikeOut = static_cast<BYTE>(b.Byte());
  lf.lfCharSet = static_cast<BYTE>(b.Byte());
  lf.lfOutPrecision = static_cast<BYTE>(b.Byte());
  lf.lfClipPrecision = static_cast<BYTE>(b.Byte());
  lf.lfQuality = static_cast<BYTE>(b.Byte());
  lf.lfPitchAndFamily = static_cast<BYTE>(b.Byte());
  int kept = 0;
  for (int i = 0; i < 32; ++i) {
    const int c = b.Byte();
    // Spaces and characters above 125 are dropped, so "Face 3" is stored as "Face3"; a 0 is kept
    // and ends the name.
    if ((c >= 33 && c <= 125) || c == 0) lf.lfFaceName[kept++] = static_cast<char>(c);
  }
  lf.lfFaceName[kept < 32 ? kept : 31] = 0;
  lf.lfFaceName[31] = 0;
  const int n = s.fontCount < DRW_FONTSLOTS - 1 ? s.fontCount : DRW_FONTSLOTS - 1;
  s.fonts[n] = slot;
  if (s.fontCount < DRW_FONTSLOTS - 1) ++s.fontCount;
}

void SendText(DRWPROC* p, int16_t x, int16_t y, int count, uint16_t declared) {
  // The characters must already be in p->text from byte 8 on; the head fills the 8 bytes before
  // them, so both go out as one block.
  SOVTEXT head{{x, y}, p->spot.textAlign, declared};
  std::memcpy(p->text, &head, sizeof head);
  VecObjectBytes(F(p), SOVO_TEXT, p->text, uint16_t(sizeof head + count));
}

// Type 34: text runs of a text block.
bool TextRuns(DRWPROC* p, Body& b) {
  // Each item is a kind byte, a length word and a body; unknown kinds are passed over by length.
  // An item takes at least its 3 head bytes, so the loop ends even on zero lengths.
  DRWSPOT& s = p->spot;
  bool drew = false;
  while (b.used + 3 <= b.length) {
    const int kind = b.Byte();
    const int32_t len = static_cast<uint16_t>(b.Word());
    const int32_t start = b.used;
    if (kind == 1) {
      FindFont(p, b.Byte());
      ApplyStyle(s.font, b.Byte());
      s.font.lfWidth = 0;
      b.Word();
      s.font.lfHeight = b.Word();
      SendFont(p);
    } else if (kind == 4) {
      const int16_t x = static_cast<int16_t>(b.Word() + s.originX), y = static_cast<int16_t>(b.Word() + s.originY);
      b.Skip(8);
      const int count = static_cast<uint16_t>(b.Word());
      int kept = 0;
      for (int i = 0; i < count && b.used < b.length; ++i) {
        const int c = b.Byte();
        // Characters past DRW_MAXTEXT are read but not kept, so the items after them stay in step.
        if (kept < DRW_MAXTEXT) p->text[8 + kept++] = static_cast<BYTE>(c);
      }
      SendText(p, x, y, kept, uint16_t(kept));
      --s.textRuns;
      drew = true;
    } else if (kind == 14) {
      s.font.lfEscapement = s.font.lfOrientation = b.Word();
      SendFont(p);
    }
    b.SkipTo(start + len);
  }
  // Moves the origin on by 1.2 times the font height for the next record of runs: a height of 90
  // adds 108.
  s.originY = static_cast<int16_t>(s.originY + int16_t(s.font.lfHeight * 6 / 5));
  // The runs may be spread over several records; the block counts as a member once the expected
  // number has come.
  if (s.textRuns <= 0) EndMember(p);
  return drew;
}

// One record. kEnd when the drawing ends, kReturn when a break asked to return.
Done ReadRecord(DRWPROC* p, HGINPUT* in, bool* close) {
  DRWSPOT& s = p->spot;
  int32_t length;
  int type;
  if (!RecordHead(in, &length, &type)) return Done::kEnd;
  Body b{p, in, length};
  Done done = Done::kGoOn;
  switch (type) {
    case 2: {
      char* name = s.font.lfFaceName;
      int kept = 0;
      while (b.used < b.length) {
        const int c = b.Byte();
        if (kept < 31) name[kept++] = static_cast<char>(c);
      }
      name[kept] = 0;
      SendFont(p);
      break;
    }
    case 6:
      s.listType = ListType(s.kind);
      s.pointsLeft = static_cast<int16_t>(length / 4);
      // A record of 1203 bytes holds 300 points and leaves 3 bytes over.
      s.skipAfter = length - 4 * (length / 4);
      s.listOpen = 1;
      if (s.listType) VecObject(F(p), SOVO_BEGINPOINTS, SOVBEGINPOINTS{s.listType, uint16_t(s.pointsLeft)});
      // Returns directly: PutPoints reads through a Body of its own, and b, still unused, would
      // skip the whole length again in Rest.
      return PutPoints(p, in, close);
    case 7: done = ReadObject(p, b, close); break;
    case 8: {
      int kept = 0;
      while (b.used < b.length) {
        const int c = b.Byte();
        if (kept < DRW_MAXTEXT) p->text[8 + kept++] = static_cast<BYTE>(c);
      }
      SendFont(p);
      // The declared length is the object's count, cut to the characters that came; the bytes sent
      // are all those kept.
      SOVTEXT head{{s.textX, s.textY}, s.textAlign, uint16_t(kept < s.textCount ? kept : s.textCount)};
      std::memcpy(p->text, &head, sizeof head);
      VecObjectBytes(F(p), SOVO_TEXT, p->text, uint16_t(sizeof head + kept));
      EndMember(p);
      done = Done::kDrew;
      break;
    }
    case 21: FontDefinition(p, b); break;
    case 31: {
      b.Byte();
      const int a = b.Byte();
      if (a == 0) s.textAlign = 0;
      else if (a == 4 || a == 8) s.textAlign = 8;
      else if (a == 16) s.textAlign = 24;
      b.Word();
      b.Word();
      FindFont(p, b.Byte());
      s.font.lfEscapement = s.font.lfOrientation = s.angle;
      ApplyStyle(s.font, b.Byte());
      s.font.lfWidth = 0;
      b.Word();
      s.font.lfHeight = b.Word();
      SendFont(p);
      s.textRuns = b.Word();
      break;
    }
    case 33: s.version = b.Word(); break;
    case 34: done = TextRuns(p, b) ? Done::kDrew : Done::kGoOn; break;
    case 254: done = Done::kEnd; break;
    default: break;
  }
  // Brings the stream to the next record head, also for types not handled above.
  b.Rest();
  return done;
}

// After a record that drew: the transform it set goes back, the figure closes, a break.
bool AfterDrawing(DRWPROC* p, bool close) {
  // The transform is reset before the break is asked for, so none set by a single object carries
  // into the next chunk. True tells the caller to return.
  DRWSPOT& s = p->spot;
  if (s.inForce) {
    TransformList t{1, {}};
    t.entries[0].flags = SOVT_IDENTITY;
    VwSortn<SORTN_VECTORATTR>(F(p), uint16_t(SOVA_TRANSFORM), uint16_t(2 + 28), static_cast<const void*>(&t));
    s.inForce = 0;
  }
  if (close) VecObjectEmpty(F(p), SOVO_CLOSEFIGURE);
  return VecGroupEnd(F(p));
}

// Finds the background and bounds that VecDeclare needs before anything is drawn. It stops at a
// type 27 record, at the first record that belongs to the drawing, or at the end of the file.
void Prescan(DRWPROC* p) {
  HGINPUT in{&p->frame.stream, false};
  CHVECTORHEADER& h = p->header;
  for (;;) {
    int32_t length;
    int type;
    if (!RecordHead(&in, &length, &type)) break;
    Body b{p, &in, length};
    bool stop = false;
    if (type == 1) {
      h.backgroundColour = b.Colour();
    } else if (type == 14) {
      const uint32_t a = b.Long(), c = b.Long();
      // The record holds a corner and a size: 100, 200 with 3000, 4000 gives bounds 100, 200,
      // 3100, 4200.
      h.bounds[0] = static_cast<int16_t>(a & 0xFFFF);
      h.bounds[1] = static_cast<int16_t>(a >> 16);
      h.bounds[2] = static_cast<int16_t>(h.bounds[0] + int16_t(c & 0xFFFF));
      h.bounds[3] = static_cast<int16_t>(h.bounds[1] + int16_t(c >> 16));
    } else if (type == 27) {
      const int16_t w = b.Word(), ht = b.Word();
      h.bounds[2] = static_cast<int16_t>(h.bounds[0] + w);
      h.bounds[3] = static_cast<int16_t>(h.bounds[1] + ht);
      stop = true;
    } else if (type == 6 || type == 7 || type == 8 || type == 20 || type == 31 || type == 34 || type == 254) {
      stop = true;
    }
    b.Rest();
    if (stop) break;
  }
  // Bodies decoded here may leave a run pending, which would spill into the first record of the
  // drawing pass.
  p->spot.runLeft = 0;
  VXSEEK(&p->frame.stream, kFirstRecord, 0);
}

void ResetDrawing(DRWPROC* p) {
  DRWSPOT& s = p->spot;
  std::memset(&s, 0, sizeof s);
  // After the memset a level of 0 would mean one is open, so none has to be set as -1.
  s.groupLevel = s.clipLevel = s.pathLevel = -1;
  s.version = 5;
  s.font.lfQuality = 1;
  // Bounds and colour for a file that brings none; Prescan overwrites what it finds.
  p->header = CHVECTORHEADER{sizeof(CHVECTORHEADER), {0, 0, 3836, 5035}, 480, 480, CHVF_RGB, 0x00FFFFFF};
}

int16_t DrwStreamOpen(HFILE, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  DRWPROC* p = VwProc<DRWPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  if (formatId != FIID_MICROGRAFX) return VWERR_NOTMINE;
  // Stops short of the frame, which holds the stream that is read from below.
  std::memset(p, 0, offsetof(DRWPROC, frame));
  VecOpenInfo(info, kFormats[0], VWCHARSET_ANSI);
  HGINPUT in{&p->frame.stream, false};
  HgSeek(&in, 0);
  const int b0 = HgGetByte(&in), b1 = HgGetByte(&in), b2 = HgGetByte(&in);
  // ended is tested because a missing second byte would read as 255 and pass for the mark.
  if (in.ended || b0 != 1 || b1 != 255) return VWERR_BADFILE;
  p->coded = b2 > 1;
  ResetDrawing(p);
  VXSEEK(&p->frame.stream, kFirstRecord, 0);
  return VWERR_OK;
}

int16_t DrwStreamSection(HFILE, HPROC proc) {
  DRWPROC* p = VwProc<DRWPROC>(proc);
  if (!p) return 0;
  // Must come before Prescan, whose findings it would otherwise overwrite with the defaults.
  ResetDrawing(p);
  VXSEEK(&p->frame.stream, kFirstRecord, 0);
  Prescan(p);
  VecDeclare(&p->frame, p->header);
  return 0;
}

int16_t DrwStreamRead(HFILE, HPROC proc) {
  // One call makes one chunk: it returns at a break, leaving in the spot what the next call needs,
  // or reads on to the end. VecEnd is called only when the drawing has ended.
  DRWPROC* p = VwProc<DRWPROC>(proc);
  if (!p) return 0;
  DRWSPOT& s = p->spot;
  HGINPUT in{&p->frame.stream, false};
  if (s.listOpen) {
    bool close = false;
    const Done d = PutPoints(p, &in, &close);
    if (d == Done::kReturn) return 0;
    if (d == Done::kDrew && AfterDrawing(p, close)) return 0;
  }
  VecAttrWord(F(p), SOVA_BKMODE, 1);
  for (;;) {
    bool close = false;
    const Done d = ReadRecord(p, &in, &close);
    if (d == Done::kReturn) return 0;
    if (d == Done::kEnd) break;
    if (d == Done::kDrew) {
      if (AfterDrawing(p, close)) return 0;
    } else if (close) {
      VecObjectEmpty(F(p), SOVO_CLOSEFIGURE);
    }
  }
  VecEnd(F(p));
  return 0;
}

}  // namespace

// extern is needed, since a const object at namespace scope is otherwise local to its file in C++.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(DRWSPOT),
    .dynamicSize = offsetof(DRWPROC, frame),
    .procSize = sizeof(DRWPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .date = "Aug  2 1993",
    .time = "13:40:12",
    .streamOpen = DrwStreamOpen,
    .streamSection = DrwStreamSection,
    .streamRead = DrwStreamRead,
};
