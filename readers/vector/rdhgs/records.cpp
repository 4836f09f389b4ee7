// rdhgs's drawing records: the object groups of 3.x charts with their shape, line, marker,
// text and attribute records, and the records of 2.x charts.
//
// Point lists and marker runs of any length go out in pieces with a break after each; the
// record, sub-path and point reached are in the spot, so a read resumes inside the record.
#include <chunker.h>
#include <frame.h>
#include <vector.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "../vectoremit.h"
#include "rdhgs.h"

namespace {

// Points sent in one piece: a list of 300 goes out as 128, 128 and 44. The instance's point array
// has room for a full batch.
constexpr int kBatch = HG_MAXPOINTS;

#pragma pack(push, 1)
// Packed so that the transform follows the two-byte count without padding; SendTransform sends it
// with a count of 1.
struct OneTransform {
  WORD count;
  SOVTRANSFORM entry;
};
// The transform follows the head directly, so Group can send the head alone by giving a shorter
// length.
struct GroupHead {
  SOVBEGINGROUP head;
  SOVTRANSFORM entry;
};
#pragma pack(pop)

// The low digit of these types chooses the fill in ApplyFill; the 0x1060 range is polygons and the
// 0x1090 range closed Bézier shapes.
bool IsClosedPoly(int t) { return (t >= 0x1060 && t <= 0x1068) || (t >= 0x1090 && t <= 0x1098); }
bool IsOpenPoly(int t) { return t == 0x1050 || t == 0x1080; }
bool IsMarkers(int t) { return t == 0x10A0 || t == 0x10A1; }
// Accepts the low digits 0, 1, 2, 7 and 8: with base 0x1020, type 0x1022 matches and 0x1023 does
// not, so GroupRecord skips the latter as unknown.
bool InFamily(int t, int base) {
  const int low = t - base;
  return low == 0 || low == 1 || low == 2 || low == 7 || low == 8;
}

int32_t Truncate(float v) {
  // Casting a float outside the integer's range is undefined in C++, so NaN and infinity become 0
  // and large values are pinned first. 2147483520 is the largest float below 2^31.
  if (!std::isfinite(v)) return 0;
  if (v >= 2147483520.0f) return INT32_MAX;
  if (v <= -2147483520.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}
// Pins instead of wrapping: 40000 becomes 32767, where a plain cast would turn it negative.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

float GetFloat(HGINPUT* in) {
  // The low word comes first: words 0x0000 and 0x3F80 make 1.0. The two reads are separate
  // statements because their order matters, and memcpy reinterprets the bits without an aliasing
  // problem.
  uint32_t bits = HgGetWord(in);
  bits |= uint32_t(HgGetWord(in)) << 16;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

POINTS GetPoint(HGINPUT* in) {
  POINTS pt;
  pt.x = HgGetShort(in);
  pt.y = HgGetShort(in);
  return pt;
}

// Six floats: x-from-x, y-from-x, x-from-y, y-from-y, x offset, y offset.
SOVTRANSFORM GetTransform(HGINPUT* in) {
  float v[6];
  for (float& x : v) x = GetFloat(in);
  SOVTRANSFORM t{};
  // Turns a float into a fraction of 16-bit numbers: 1.5 becomes 15000 / 10000. A value of 4.0
  // would need 40000, which does not fit, so above 3.2 the denominator drops to 1000 and gives
  // 4000 / 1000.
  auto ratio = [](float value, int16_t* den, int16_t* num) {
    *den = value > 3.2f ? 1000 : 10000;
    *num = Clamp16(Truncate(value * float(*den)));
  };
  ratio(v[0], &t.xFromXDen, &t.xFromXNum);
  ratio(v[1], &t.yFromXDen, &t.yFromXNum);
  ratio(v[2], &t.xFromYDen, &t.xFromYNum);
  ratio(v[3], &t.yFromYDen, &t.yFromYNum);
  t.xOffset = Clamp16(Truncate(v[4]));
  t.yOffset = Clamp16(Truncate(v[5]));
  // Flags mark the parts that differ from the identity. An identity matrix gets none, and HgRead3
  // then leaves groupPending clear.
  if (t.xFromXNum != t.xFromXDen) t.flags |= SOVT_XSCALE;
  if (t.yFromYNum != t.yFromYDen) t.flags |= SOVT_YSCALE;
  if (t.yFromXNum) t.flags |= SOVT_YFROMX;
  if (t.xFromYNum) t.flags |= SOVT_XFROMY;
  if (t.xOffset) t.flags |= SOVT_XOFFSET;
  if (t.yOffset) t.flags |= SOVT_YOFFSET;
  return t;
}

void SendTransform(HGPROC* p, const SOVTRANSFORM& t) { VecAttr(&p->frame, SOVA_TRANSFORM, OneTransform{1, t}); }
void SendPen(HGPROC* p) { VecAttrCopy(&p->frame, SOVA_PEN, p->spot.pen); }
void SendBrush(HGPROC* p) { VecAttrCopy(&p->frame, SOVA_BRUSH, p->spot.brush); }
// When this answers true, the caller must return 1 up to HgStreamRead without reading on. Spot and
// input position therefore have to be ready for the next read before the call.
bool Break(HGPROC* p) { return VecGroupEnd(&p->frame); }

// Turns a centre and radii into a box with y growing upwards: centre (100, 200) with radii 30 and
// 10 gives left 70, top 210, right 130, bottom 190.
SOVRECT Box(int16_t x, int16_t y, int16_t rx, int16_t ry) {
  return SOVRECT{int16_t(x - rx), int16_t(y + ry), int16_t(x + rx), int16_t(y - ry)};
}

// The fill a shape record's low four bits choose, and the brush that goes with it.
void ApplyFill(HGPROC* p, int type) {
  HGSPOT& s = p->spot;
  // 0 is hollow, 1 solid in the fill colour and 8 solid in the alternative colour; 2 and 7 keep
  // the style in force, which is how the pattern of a 0x112E record gets used.
  const int n = type & 0xF;
  COLORREF colour = s.fillColor;
  if (n == 0) {
    s.brush.lbStyle = BS_HOLLOW;
  } else if (n == 1) {
    s.brush.lbStyle = BS_SOLID;
  } else if (n == 8) {
    s.brush.lbStyle = BS_SOLID;
    colour = s.altColor;
  }
  const VWPROCFRAME* f = &p->frame;
  // A hatch needs two colours: the fill colour goes out as the opaque background and the pattern
  // colour draws the strokes. Other styles put their one colour in the brush and make the
  // background transparent.
  if (s.brush.lbStyle == BS_HATCHED) {
    VecAttrWord(f, SOVA_BKMODE, 2);
    VecAttrCopy(f, SOVA_BKCOLOR, s.fillColor);
    s.brush.lbColor = s.patternColor;
  } else {
    VecAttrWord(f, SOVA_BKMODE, 1);
    s.brush.lbColor = colour;
  }
  SendBrush(p);
}

void Line(HGPROC* p, int x1, int y1, int x2, int y2) {
  VecObject(&p->frame, SOVO_LINE, SOVLINE{{int16_t(x1), int16_t(y1)}, {int16_t(x2), int16_t(y2)}});
}
void Rect(HGPROC* p, WORD id, int l, int t, int r, int b) {
  VecObject(&p->frame, id, SOVRECT{int16_t(l), int16_t(t), int16_t(r), int16_t(b)});
}
// For short lists already in memory, sent without a break. The byte count is 16 bits wide, which
// limits n to 16383; long lists go through Poly, Markers or List2.
void PointList(HGPROC* p, WORD type, const POINTS* pts, int n) {
  const VWPROCFRAME* f = &p->frame;
  VecObject(f, SOVO_BEGINPOINTS, SOVBEGINPOINTS{type, uint16_t(n)});
  VecObjectBytes(f, SOVO_POINTS, pts, uint16_t(n * sizeof(POINTS)));
  VecObjectEmpty(f, SOVO_ENDPOINTS);
}

// A point marker of size sz at (x, y).
void Marker(HGPROC* p, int code, unsigned sz, int x, int y) {
  // Half and quarter sizes, cut to whole units: a size of 50 gives 25 and 12. The shapes are
  // centred on (x, y).
  const int h = int(sz / 2), q = int(sz / 4);
  switch (code) {
    case 1: Rect(p, SOVO_RECTANGLE, x - q, y + q, x + q, y - q); break;
    case 2: Line(p, x - h, y, x + h, y); Line(p, x, y + h, x, y - h); break;
    // The cross of code 2 with the diagonals of code 5 on top.
    case 3:
      Line(p, x - h, y, x + h, y);
      Line(p, x, y + h, x, y - h);
      Line(p, x - h, y - h, x + h, y + h);
      Line(p, x - h, y + h, x + h, y - h);
      break;
    case 4: Rect(p, SOVO_RECTANGLE, x - h, y + h, x + h, y - h); break;
    case 5: Line(p, x - h, y - h, x + h, y + h); Line(p, x - h, y + h, x + h, y - h); break;
    case 6:
      Line(p, x, y - h, x + h, y);
      Line(p, x, y + h, x + h, y);
      Line(p, x, y + h, x - h, y);
      Line(p, x, y - h, x - h, y);
      break;
    case 7:
      Line(p, x, y + h, x + h, y - h);
      Line(p, x - h, y - h, x + h, y - h);
      Line(p, x - h, y - h, x, y + h);
      break;
    case 8:
      Line(p, x - h, y - h, x + h, y + h);
      Line(p, x - h, y + h, x + h, y + h);
      Line(p, x - h, y + h, x + h, y - h);
      Line(p, x - h, y - h, x + h, y - h);
      break;
    case 9: Rect(p, SOVO_ELLIPSE, x - h, y - h, x + h, y + h); break;
    case 10:
      Line(p, x, y - h, x + h, y + h);
      Line(p, x - h, y + h, x + h, y + h);
      Line(p, x - h, y + h, x, y - h);
      break;
    // Five strokes that join up into a five-pointed star.
    case 11:
      Line(p, x, y + h, x + q, y - h);
      Line(p, x - h, y + q, x + q, y - h);
      Line(p, x - h, y + q, x + h, y + q);
      Line(p, x - q, y - h, x + h, y + q);
      Line(p, x - q, y - h, x, y + h);
      break;
    // The box comes first so that its interior cannot cover the diagonals; Markers also makes the
    // brush hollow for this code.
    case 12:
      Rect(p, SOVO_RECTANGLE, x - h, y + h, x + h, y - h);
      Line(p, x - h, y + h, x + h, y - h);
      Line(p, x - h, y - h, x + h, y + h);
      break;
    case 13:
      Rect(p, SOVO_RECTANGLE, x - q, y + h, x + q, y - h);
      Rect(p, SOVO_RECTANGLE, x - h, y + q, x + h, y - q);
      break;
    default: break;
  }
}

// A 2.x symbol (also a 3.x symbol text) at (x, y) of size d in colour c.
void Symbol(HGPROC* p, int code, int x, int y, int d, COLORREF c) {
  // Unlike a marker, a symbol hangs from (x, y) as the top left corner of a square of side d: code
  // 254 with d = 1000 at (0, 0) runs from (250, -250) to (750, -750).
  SendBrush(p);
  // A symbol is drawn in its colour even where no outline is in force (the 2.x charts' default):
  // a null pen would hide it and every line after it.
  LOGPEN pen = p->spot.pen;
  // Just this copy is changed. The pen in the spot stays as it was, and the next SendPen brings it
  // back.
  pen.lopnColor = c;
  if (pen.lopnStyle == PS_NULL) pen.lopnStyle = PS_SOLID;
  VecAttr(&p->frame, SOVA_PEN, pen);
  switch (code) {
    case 249: {
      POINTS pts[3] = {{int16_t(x), int16_t(y - d / 4)}, {int16_t(x + d / 2), int16_t(y - d / 2)},
                       {int16_t(x), int16_t(y - 3 * d / 4)}};
      PointList(p, SOPT_POLYGON, pts, 3);
      break;
    }
    case 250: Rect(p, SOVO_ELLIPSE, x + d / 2, y - d / 2, x + 3 * d / 4, y - 3 * d / 4); break;
    case 251:
      Line(p, x + d / 4, y - d / 2, x + d / 2, y - d);
      Line(p, x + d, y, x + d / 2, y - d);
      break;
    case 253: Rect(p, SOVO_RECTANGLE, x + d / 8, y - 3 * d / 8, x + 7 * d / 8, y - 5 * d / 8); break;
    case 254: Rect(p, SOVO_RECTANGLE, x + d / 4, y - d / 4, x + 3 * d / 4, y - 3 * d / 4); break;
    default: break;
  }
}

// Text bytes into the text buffer after a head of headSize bytes: up to a 0, the record's end or
// the buffer's room; the count kept.
int GetText(HGPROC* p, HGINPUT* in, int headSize, int32_t end, int limit) {
  // The text is placed behind the room for the caller's head, so that head and text can go out as
  // one object without another copy.
  char* out = reinterpret_cast<char*>(p->text) + headSize;
  int n = 0;
  while (HgTell(in) < end) {
    const int c = HgGetByte(in);
    if (in->ended || c == 0) break;
    // Bytes beyond the limit are dropped but still read, so the input ends up behind the string
    // however long it is.
    if (n < limit) out[n++] = static_cast<char>(c == 0xFD ? '-' : c == 0xFC ? '*' : c);
  }
  return n;
}

void SendFont(HGPROC* p, int16_t height, int flags, bool italic, bool weight, bool underline) {
  // Works on the font in the spot, so the height lasts: Title and TextHere reuse it when a record
  // brings no size of its own.
  LOGFONT& font = p->spot.font;
  font.lfHeight = height;
  font.lfItalic = italic ? 1 : 0;
  font.lfWeight = weight ? 700 : 400;
  font.lfUnderline = underline ? 1 : 0;
  (void)flags;
  VecAttrCopy(&p->frame, SOVA_FONT, font);
}

// ---- 3.x --------------------------------------------------------------------------------------

// A sub-path's point count, cut to the points its record holds.
int SubCount(HGPROC* p, HGINPUT* in, int sub, int32_t firstPoint) {
  const HGSPOT& s = p->spot;
  // The counts stand in a row behind the record's two leading words, two bytes each.
  HgSeek(in, s.objStart + 4 + 2 * sub);
  int count = HgGetShort(in);
  // Four bytes a point: with 40 bytes left in the record, a count of 100 is cut to 10.
  const int32_t room = (s.objEnd - firstPoint) / 4;
  if (count < 0) count = 0;
  if (count > room) count = room < 0 ? 0 : int(room);
  return count;
}

// Polylines, Bézier chains and closed poly-shapes, from the sub-path and point in the spot.
// 1 when a break asked to return.
int Poly(HGPROC* p, HGINPUT* in) {
  HGSPOT& s = p->spot;
  const VWPROCFRAME* f = &p->frame;
  const int type = s.objType;
  const bool closed = IsClosedPoly(type);
  const WORD listType = type == 0x1050   ? SOPT_POLYLINE
                        : type == 0x1080 ? SOPT_BEZIER
                        : type >= 0x1090 ? SOPT_CLOSEDBEZIER
                                         : SOPT_POLYGON;
  // The layout is worked out afresh on each call, because a resumed read has just the spot to
  // start from. The sub-path count is cut to the two-byte counts the record can hold.
  HgSeek(in, s.objStart + 2);
  int subs = HgGetShort(in);
  const int32_t room = (s.objEnd - s.objStart - 4) / 2;
  if (subs < 0) subs = 0;
  if (subs > room) subs = room < 0 ? 0 : int(room);
  // The points begin behind the counts: with 3 sub-paths that is objStart + 10.
  const int32_t points = s.objStart + 4 + 2 * subs;
  // The fill and the path's start go out once; a resumed shape has objPhase 1 and goes straight to
  // its points.
  if (closed && s.objPhase == 0) {
    ApplyFill(p, type);
    SOVBEGINPATH head{12, {WORD(s.box[0]), WORD(s.box[1]), WORD(s.box[2]), WORD(s.box[3])}, 0};
    VecObject(f, SOVO_BEGINPATH, head);
    s.objPhase = 1;
  }
  while (s.objSub < subs) {
    // objCum is the number of points in the sub-paths before this one: after sub-paths of 5 and 7
    // points the third starts 48 bytes in.
    const int32_t first = points + 4 * s.objCum;
    const int count = SubCount(p, in, s.objSub, first);
    // Both ends are read ahead because the announced count must already include a closing point: a
    // square stored as 4 points is announced as 5. The ends are kept in the spot, so a resumed
    // read decides the same way at the end of the list.
    if (s.objPoint == 0) {
      HgSeek(in, first);
      s.firstPt = GetPoint(in);
      if (count > 0) HgSeek(in, first + 4 * (count - 1));
      s.lastPt = GetPoint(in);
      const bool closing = closed && count > 0 && (s.lastPt.x != s.firstPt.x || s.lastPt.y != s.firstPt.y);
      VecObject(f, SOVO_BEGINPOINTS, SOVBEGINPOINTS{listType, uint16_t(count + (closing ? 1 : 0))});
    }
    while (s.objPoint < count) {
      HgSeek(in, first + 4 * s.objPoint);
      const int n = count - s.objPoint < kBatch ? count - s.objPoint : kBatch;
      for (int i = 0; i < n; ++i) p->points[i] = GetPoint(in);
      VecObjectBytes(f, SOVO_POINTS, p->points, uint16_t(n * sizeof(POINTS)));
      s.objPoint = static_cast<int16_t>(s.objPoint + n);
      if (s.objPoint < count) {
        // The input is left behind the record before a break; a resume seeks back to the point in
        // the spot.
        HgSeek(in, s.objEnd);
        if (Break(p)) return 1;
      }
    }
    // Must be the same test as the one for the announced count, or the list would be a point short
    // or long.
    if (closed && count > 0 && (s.lastPt.x != s.firstPt.x || s.lastPt.y != s.firstPt.y))
      VecObjectCopy(f, SOVO_POINTS, s.firstPt);
    VecObjectEmpty(f, SOVO_ENDPOINTS);
    if (closed) VecObjectEmpty(f, SOVO_CLOSEFIGURE);
    s.objCum += count;
    s.objPoint = 0;
    ++s.objSub;
    if (!closed) {
      // Cleared before the last sub-path's break. Otherwise the next read would resume a finished
      // record.
      if (s.objSub >= subs) s.objType = 0;
      HgSeek(in, s.objEnd);
      if (Break(p)) return 1;
    }
  }
  s.objType = 0;
  HgSeek(in, s.objEnd);
  if (closed) {
    VecObjectEmpty(f, SOVO_ENDPATH);
    // The sub-paths are drawn as one path, so the outline choice holds for the whole shape.
    VecObject(f, SOVO_DRAWPATH, WORD(s.outline ? SODP_FRAME | SODP_FILL : SODP_FILL));
    return Break(p) ? 1 : 0;
  }
  return 0;
}

// A polyline with point markers, from the marker or point in the spot.
int Markers(HGPROC* p, HGINPUT* in) {
  HGSPOT& s = p->spot;
  const VWPROCFRAME* f = &p->frame;
  HgSeek(in, s.objStart);
  int n = HgGetShort(in);
  // The 8 bytes are the count in front of the points and the three words behind them.
  const int32_t room = (s.objEnd - s.objStart - 8) / 4;
  if (n > room) n = room < 0 ? 0 : int(room);
  // With no points nothing is sent and the pen is left alone.
  if (n <= 0) {
    s.objType = 0;
    HgSeek(in, s.objEnd);
    return 0;
  }
  const int32_t first = s.objStart + 2;
  // Size, marker code and line flag stand behind the points but are needed first.
  HgSeek(in, first + 4 * n);
  const unsigned size = HgGetWord(in);
  const int code = HgGetShort(in);
  const bool line = HgGetWord(in) != 0;
  // objPhase 0 sets up, 1 draws the markers and 2 the connecting line. The pen's own style waits
  // in the spot, because breaks fall between the markers.
  if (s.objPhase == 0) {
    s.savedStyle = s.pen.lopnStyle;
    s.pen.lopnStyle = PS_SOLID;
    SendPen(p);
    if (code == 12) s.brush.lbStyle = BS_HOLLOW;
    SendBrush(p);
    s.objPhase = 1;
    s.objSub = 0;
  }
  while (s.objPhase == 1 && s.objSub < n) {
    HgSeek(in, first + 4 * s.objSub);
    const POINTS pt = GetPoint(in);
    Marker(p, code, size, pt.x, pt.y);
    // The spot moves on before the break, so a resume does not draw the same marker twice.
    if (++s.objSub >= n) s.objPhase = 2, s.objPoint = 0;
    HgSeek(in, s.objEnd);
    if (Break(p)) return 1;
  }
  if (s.objPhase == 1) s.objPhase = 2, s.objPoint = 0;
  // Entered once: a resume inside the line has already sent a batch, so objPoint is above 0. The
  // pen gets its own style back here, after the last marker and before the line.
  if (s.objPoint == 0) {
    s.pen.lopnStyle = s.savedStyle;
    SendPen(p);
    if (!line) {
      s.objType = 0;
      HgSeek(in, s.objEnd);
      return 0;
    }
    VecObject(f, SOVO_BEGINPOINTS, SOVBEGINPOINTS{SOPT_POLYLINE, uint16_t(n)});
  }
  while (s.objPoint < n) {
    HgSeek(in, first + 4 * s.objPoint);
    const int k = n - s.objPoint < kBatch ? n - s.objPoint : kBatch;
    for (int i = 0; i < k; ++i) p->points[i] = GetPoint(in);
    VecObjectBytes(f, SOVO_POINTS, p->points, uint16_t(k * sizeof(POINTS)));
    s.objPoint = static_cast<int16_t>(s.objPoint + k);
    if (s.objPoint < n) {
      HgSeek(in, s.objEnd);
      if (Break(p)) return 1;
    }
  }
  VecObjectEmpty(f, SOVO_ENDPOINTS);
  s.objType = 0;
  HgSeek(in, s.objEnd);
  return Break(p) ? 1 : 0;
}

int Text3(HGPROC* p, HGINPUT* in, int32_t body, int32_t end) {
  HGSPOT& s = p->spot;
  const VWPROCFRAME* f = &p->frame;
  // Offsets in the body: a is where the text starts and b where its colour and size follow.
  const uint16_t a = HgGetWord(in), b = HgGetWord(in);
  // The fields read before the text take 4 + 58 + 8 = 70 bytes.
  if (a < 70) return HgSeek(in, end), 0;  // a header shorter than its own fields
  VecAttrWord(f, SOVA_BKMODE, 1);
  HgSkip(in, 58);
  const int16_t x1 = HgGetShort(in), y1 = HgGetShort(in), x2 = HgGetShort(in), y2 = HgGetShort(in);
  HgSeek(in, body + a);
  const int count = GetText(p, in, sizeof(SOVDRAWTEXT), end, HG_MAXTEXT);
  // GetText stops at a zero, so there may be a gap before the attributes; the input is moved
  // forward here, not back.
  if (HgTell(in) < body + b) HgSeek(in, body + b);
  HgGetWord(in);
  s.textColor = HgColour(p, in);
  VecAttrCopy(f, SOVA_TEXTCOLOR, s.textColor);
  HgSkip(in, 4);
  const float size = GetFloat(in);
  const int32_t w = s.box[2] > s.box[0] ? s.box[2] - s.box[0] : s.box[0] - s.box[2];
  const int32_t h = s.box[1] > s.box[3] ? s.box[1] - s.box[3] : s.box[3] - s.box[1];
  // The size is a percentage of the shorter side: size 5 in a box of 13925 by 10760 gives 538. The
  // product is made in 64 bits, since it can exceed 32.
  const int16_t height = Clamp16(int32_t(int64_t(Truncate(size)) * (w < h ? w : h) / 100));
  const uint16_t flags = HgGetWord(in);
  HgSeek(in, end);
  const BYTE first = count ? p->text[sizeof(SOVDRAWTEXT)] : 0;
  int x = x1;
  // A text that starts with one of these codes is a symbol: one shape is drawn and the characters
  // are not sent.
  if (first == 249 || first == 250 || first == 251 || first == 254) {
    // Symbol places its shape from the left edge, so centred (2) and right (3) alignment move x
    // back by half or the whole height.
    if ((flags & 7) == 2) x -= height / 2;
    if ((flags & 7) == 3) x -= height;
    Symbol(p, first, x, y1, height, s.textColor);
  } else {
    SendFont(p, height, flags, flags & 0x200, flags & 0x2000, flags & 0x4000);
    const WORD format = (flags & 7) == 1 ? 0x100 : (flags & 7) == 3 ? 0x102 : 0x101;
    SOVDRAWTEXT head{{x1, y1, x2, y2}, format, uint16_t(count)};
    std::memcpy(p->text, &head, sizeof head);
    VecObjectBytes(f, SOVO_DRAWTEXT, p->text, uint16_t(sizeof head + count));
  }
  if (Break(p)) return 1;
  // A break returns before this line, and then the start of the next HgStreamRead sets the mode to
  // 2 instead.
  VecAttrWord(f, SOVA_BKMODE, 2);
  return 0;
}

void ThreeDBox(HGPROC* p, int kind, int v, int l, int t, int r, int b) {
  // From here t is the upper edge, which the choice of the cap's edge depends on.
  if (t < b) std::swap(t, b);
  Rect(p, SOVO_RECTANGLE, l, t, r, b);
  // The kind gives the direction of the depth: 5 right and down, 6 right and up, 7 left and up, 8
  // left and down.
  const int dx = kind == 5 || kind == 6 ? v : -v;
  const int dy = kind == 6 || kind == 7 ? v : -v;
  // The side and the cap hang on the edges that face that direction: kind 6 with v = 100 extends
  // the right and top edges by (100, 100).
  const int x = dx > 0 ? r : l, y = dy > 0 ? t : b;
  POINTS side[4] = {{int16_t(x), int16_t(t)}, {int16_t(x), int16_t(b)}, {int16_t(x + dx), int16_t(b + dy)},
                    {int16_t(x + dx), int16_t(t + dy)}};
  POINTS cap[4] = {{int16_t(l), int16_t(y)}, {int16_t(r), int16_t(y)}, {int16_t(r + dx), int16_t(y + dy)},
                   {int16_t(l + dx), int16_t(y + dy)}};
  PointList(p, SOPT_POLYGON, side, 4);
  PointList(p, SOPT_POLYGON, cap, 4);
}

// One record of a group. 1 when a break asked to return.
int GroupRecord(HGPROC* p, HGINPUT* in, int type, int32_t body, int32_t end) {
  HGSPOT& s = p->spot;
  const VWPROCFRAME* f = &p->frame;
  // The input goes behind the record first, so a read after the break starts at the next record.
  auto done = [&]() {
    HgSeek(in, end);
    return Break(p) ? 1 : 0;
  };
  if (InFamily(type, 0x1020)) {
    ApplyFill(p, type);
    const int16_t x = HgGetShort(in), y = HgGetShort(in), rx = HgGetShort(in), ry = HgGetShort(in);
    VecObject(f, SOVO_ELLIPSE, Box(x, y, rx, ry));
    return done();
  }
  if (InFamily(type, 0x1030)) {
    ApplyFill(p, type);
    const int16_t x = HgGetShort(in), y = HgGetShort(in), rx = HgGetShort(in), ry = HgGetShort(in);
    const int16_t kind = HgGetShort(in), start = HgGetShort(in), stop = HgGetShort(in);
    // A non-zero kind draws the pie with its radii, zero the bare arc.
    VecObject(f, kind ? SOVO_PIEANGLES : SOVO_ARCANGLES, SOVARCANGLES{Box(x, y, rx, ry), start, stop});
    return done();
  }
  if (InFamily(type, 0x1040)) {
    ApplyFill(p, type);
    const int16_t x = HgGetShort(in), y = HgGetShort(in), rx = HgGetShort(in), ry = HgGetShort(in);
    const int16_t start = HgGetShort(in), stop = HgGetShort(in), t = HgGetShort(in);
    SOVRECT box = Box(x, y, rx, ry);
    VecObject(f, SOVO_BEGINPATH, SOVBEGINPATH{12, {WORD(box.left), WORD(y), WORD(box.right), WORD(box.bottom - t)}, 0});
    // The arc, then the same arc moved down by t and run backwards, make one closed band: the rim
    // of a thick slice.
    VecObject(f, SOVO_ARCANGLES, SOVARCANGLES{box, start, stop});
    SOVRECT moved{box.left, int16_t(box.top - t), box.right, int16_t(box.bottom - t)};
    VecObject(f, SOVO_ARCANGLESREVERSE, SOVARCANGLES{moved, stop, start});
    VecObjectEmpty(f, SOVO_ENDPATH);
    VecObject(f, SOVO_DRAWPATH, WORD(SODP_FRAME | SODP_FILL));
    return done();
  }
  if (InFamily(type, 0x1070)) {
    ApplyFill(p, type);
    const int16_t kind = HgGetShort(in), v = HgGetShort(in);
    const int16_t l = HgGetShort(in), t = HgGetShort(in), r = HgGetShort(in), b = HgGetShort(in);
    // v is the corner size for a rounded box and the depth for the block kinds 5 to 8; other kinds
    // ignore it.
    if (kind == 3) {
      VecObject(f, SOVO_ROUNDRECT, SOVROUNDRECT{{l, t, r, b}, v, v});
    } else if (kind >= 5 && kind <= 8) {
      ThreeDBox(p, kind, v, l, t, r, b);
    } else {
      Rect(p, SOVO_RECTANGLE, l, t, r, b);
    }
    return done();
  }
  if (IsOpenPoly(type) || IsClosedPoly(type) || IsMarkers(type)) {
    // The record's extent and zeroed progress go into the spot before anything is sent, because
    // Poly and Markers work from the spot and HgResume returns to them there.
    s.objType = static_cast<int16_t>(type);
    s.objStart = body;
    s.objEnd = end;
    s.objSub = s.objPoint = s.objPhase = 0;
    s.objCum = 0;
    return IsMarkers(type) ? Markers(p, in) : Poly(p, in);
  }
  switch (type) {
    case 0x10B0: return Text3(p, in, body, end);
    case 0x1100:
      s.pen.lopnColor = HgColour(p, in);
      // A section starts with a null pen, so setting a colour or a width is what makes lines
      // visible.
      if (s.pen.lopnStyle == PS_NULL) s.pen.lopnStyle = PS_SOLID;
      SendPen(p);
      break;
    // The fill, pattern and alternative colours are just stored; the next filled shape sends them
    // through ApplyFill.
    case 0x110B: s.fillColor = HgColour(p, in); break;
    case 0x110C: s.patternColor = HgColour(p, in); break;
    case 0x1110:
      HgSkip(in, 4);
      s.altColor = HgColour(p, in);
      break;
    case 0x1120: {
      const int16_t w = HgGetShort(in);
      s.pen.lopnWidth = POINTS{w, w};
      if (s.pen.lopnStyle == PS_NULL) s.pen.lopnStyle = PS_SOLID;
      SendPen(p);
      break;
    }
    case 0x112B: {
      const uint16_t v = HgGetWord(in);
      s.pen.lopnStyle = v == 1 ? PS_DOT : v == 2 ? PS_DASH : PS_SOLID;
      SendPen(p);
      break;
    }
    case 0x112D:
      s.outline = HgGetWord(in) != 0;
      if (s.pen.lopnStyle == PS_NULL) s.pen.lopnStyle = PS_SOLID;
      break;
    case 0x112E: {
      const uint16_t v = HgGetWord(in);
      static const int16_t kHatch[11] = {3, 4, 2, 4, 1, 5, 0, 4, 2, 3, -1};
      // Values 1 to 10 look up a hatch, so 3 gives entry 2. 11 is hollow, others solid. The brush
      // is not sent here but with the next shape.
      if (v >= 1 && v <= 10) {
        s.brush.lbStyle = BS_HATCHED;
        s.brush.lbHatch = kHatch[v - 1];
      } else {
        s.brush.lbStyle = v == 11 ? BS_HOLLOW : BS_SOLID;
        s.brush.lbHatch = 0;
      }
      break;
    }
    case 0x1160:
      // Stays in force for the records that follow until another 0x1160 or the group's end.
      s.itemTransform = GetTransform(in);
      SendTransform(p, s.itemTransform);
      break;
    default: break;
  }
  HgSeek(in, end);
  return 0;
}

// kGroupDone: the group was closed, go on reading. kGroupReturn: a break asked to return.
// kGroupEnd: the input ran out inside the group, so the chart ends.
enum { kGroupDone, kGroupReturn, kGroupEnd };

void CloseGroup(HGPROC* p) {
  HGSPOT& s = p->spot;
  // An item transform must not reach the next group, so the identity goes out before the group is
  // ended.
  if (s.itemTransform.flags != SOVT_IDENTITY) {
    s.itemTransform = SOVTRANSFORM{};
    s.itemTransform.flags = SOVT_IDENTITY;
    SendTransform(p, s.itemTransform);
  }
  s.inGroup = 0;
  VecObjectEmpty(&p->frame, SOVO_ENDGROUP);
}

// A group's records up to its end record.
int GroupRecords(HGPROC* p, HGINPUT* in) {
  for (;;) {
    const uint16_t type = HgGetWord(in);
    const uint16_t length = HgGetWord(in);
    if (in->ended || type == 0xFFFF) {
      // A group without its end record is still closed, which keeps begin and end paired in the
      // output.
      CloseGroup(p);
      return kGroupEnd;
    }
    const int32_t body = HgTell(in), end = body + length;
    if (type == 0x1FFF) {
      CloseGroup(p);
      HgSeek(in, end);
      return kGroupDone;
    }
    if (type == 614) continue;  // a container: its body is records
    if (GroupRecord(p, in, type, body, end)) return kGroupReturn;
  }
}

int Group(HGPROC* p, HGINPUT* in) {
  HGSPOT& s = p->spot;
  const int16_t w1 = HgGetShort(in), w2 = HgGetShort(in), w3 = HgGetShort(in), w4 = HgGetShort(in);
  HgSkip(in, 8);
  // The four words come as left, bottom, right, top and are put in the order left, top, right,
  // bottom. The count is 1 when a 616 record is waiting.
  GroupHead head{{12, {w1, w4, w3, w2}, WORD(s.groupPending ? 1 : 0)}, s.groupTransform};
  SendPen(p);
  // 28 is the size of one transform; with a count of 0 just the head is sent.
  VecObjectBytes(&p->frame, SOVO_BEGINGROUP, &head, uint16_t(sizeof head.head + 28 * head.head.count));
  // The waiting transform serves this one group. inGroup is set before the records are read,
  // because a break inside them makes the next HgRead3 go on in GroupRecords.
  s.groupPending = 0;
  s.inGroup = 1;
  return GroupRecords(p, in);
}

// ---- 2.x --------------------------------------------------------------------------------------

int16_t GetLength2(HGINPUT* in) {
  // The length byte is taken as signed, so values from 128 up count as 0 and a 2.x text has at
  // most 127 bytes.
  const int8_t n = static_cast<int8_t>(HgGetByte(in));
  return n < 0 ? 0 : n;
}

void Font2(HGPROC* p, int16_t height, int flags) { SendFont(p, height, flags, flags & 4, flags & 2, flags & 8); }

void Text2(HGPROC* p, POINTS at, WORD align, int count) {
  SOVTEXT head{at, align, uint16_t(count)};
  std::memcpy(p->text, &head, sizeof head);
  VecObjectBytes(&p->frame, SOVO_TEXT, p->text, uint16_t(sizeof head + count));
}

int Title(HGPROC* p, HGINPUT* in, int32_t end) {
  HGSPOT& s = p->spot;
  VecAttrWord(&p->frame, SOVA_BKMODE, 1);
  HgGetWord(in);
  const int16_t k = HgGetShort(in);
  HgSkip(in, 4);
  const float size = GetFloat(in);
  // Kind 2 stands at the box's bottom right corner; the others start at the running text point.
  POINTS at = k == 2 ? POINTS{s.box[2], s.box[3]} : POINTS{s.textX, s.textY};
  WORD align = k == 2 ? 8 : 0;
  HgGetByte(in);
  const int place = HgGetByte(in);
  if (place == 2) align |= 6, at.x = static_cast<int16_t>((s.box[2] - s.box[0]) / 2);
  if (place == 3) align |= 2, at.x = s.box[2];
  HgSkip(in, 8);
  const int n = GetLength2(in);
  // A size of 2 gives a height of 500. With size 0 or an empty text the height of the earlier
  // title stays.
  if (size != 0.0f && n) s.font.lfHeight = Clamp16(int32_t(int64_t(Truncate(size)) * 250));
  const int16_t height = s.font.lfHeight;
  // Moves the running point down by one line after this title's place was taken. An empty text
  // still uses up its line, except for kind 1.
  if (k != 2 && (n > 0 || k != 1)) s.textY = static_cast<int16_t>(s.textY - height);
  if (n <= 0) {
    HgSeek(in, end);
    return 0;
  }
  // A bullet is drawn before the text, which then starts one text height further right.
  if (k > 2 && s.rec30[0] == 1 && s.rec30[1] == 2) {
    Symbol(p, s.symbol, at.x, at.y, 1000, 0x02000000);
    at.x = static_cast<int16_t>(at.x + height);
  }
  const int count = GetText(p, in, sizeof(SOVTEXT), HgTell(in) + n, n);
  HgGetByte(in);
  const int flags = HgGetByte(in);
  Font2(p, height, flags);
  Text2(p, at, align, count);
  HgSeek(in, end);
  return Break(p) ? 1 : 0;
}

int TextHere(HGPROC* p, HGINPUT* in, int32_t end) {
  HGSPOT& s = p->spot;
  HgGetWord(in);
  const int n = GetLength2(in);
  if (n <= 0) return HgSeek(in, end), 0;
  const int count = GetText(p, in, sizeof(SOVTEXT), HgTell(in) + n, n);
  HgGetByte(in);
  const int flags = HgGetByte(in);
  Font2(p, s.font.lfHeight, flags);
  // The record has no position of its own: the text goes to the first point of the object drawn
  // last, in the height the last title left.
  Text2(p, s.x2Point, 0, count);
  HgSeek(in, end);
  return Break(p) ? 1 : 0;
}

// The rest of a 2.x point list from the current position. 1 when a break asked to return.
int List2(HGPROC* p, HGINPUT* in) {
  HGSPOT& s = p->spot;
  while (s.listLeft > 0 && !in->ended && HgTell(in) < s.objEnd) {
    const int n = s.listLeft < kBatch ? s.listLeft : kBatch;
    int got = 0;
    while (got < n && !in->ended && HgTell(in) + 4 <= s.objEnd) p->points[got++] = GetPoint(in);
    if (got) VecObjectBytes(&p->frame, SOVO_POINTS, p->points, uint16_t(got * sizeof(POINTS)));
    // 300 points left become 172, then 44, then 0. A short batch means the record has ended, so
    // the remaining count is given up.
    s.listLeft = static_cast<int16_t>(got < n ? 0 : s.listLeft - n);
    // The input already stands at the next point, so a resume goes on from the saved position
    // without a seek, unlike Poly.
    if (s.listLeft > 0 && Break(p)) return 1;
  }
  s.listLeft = 0;
  // Cleared before the break, so that a resume goes on with the object codes behind the list.
  s.listType = 0;
  VecObjectEmpty(&p->frame, SOVO_ENDPOINTS);
  return Break(p) ? 1 : 0;
}

int StartList2(HGPROC* p, HGINPUT* in, WORD type, int n) {
  HGSPOT& s = p->spot;
  if (n < 0) n = 0;
  const int32_t at = HgTell(in);
  // The first point is read ahead and the input put back, because a later code 8, ellipse or text
  // record refers to the object's first point through x2Point.
  s.x2Point = GetPoint(in);
  HgSeek(in, at);
  VecObject(&p->frame, SOVO_BEGINPOINTS, SOVBEGINPOINTS{type, uint16_t(n)});
  s.listType = type;
  s.listLeft = static_cast<int16_t>(n);
  return List2(p, in);
}

void Brush2(HGPROC* p, uint16_t fill) {
  p->spot.brush.lbStyle = fill ? BS_SOLID : BS_HOLLOW;
  SendBrush(p);
}

// The object codes of a drawn object, up to code 19. 1 when a break asked to return.
int Codes(HGPROC* p, HGINPUT* in) {
  HGSPOT& s = p->spot;
  const VWPROCFRAME* f = &p->frame;
  // Each code is a word followed by its own operands. Unknown codes are taken to have none, so the
  // loop goes on at the next word.
  while (!in->ended && HgTell(in) < s.objEnd) {
    const uint16_t code = HgGetWord(in);
    if (in->ended) break;
    switch (code) {
      case 2:
      case 24: {
        const int16_t n = HgGetShort(in);
        HgGetWord(in);
        if (StartList2(p, in, SOPT_POLYLINE, n)) return 1;
        break;
      }
      case 3: {
        const int16_t n = HgGetShort(in);
        const bool closedFlag = HgGetWord(in) != 0;
        SendBrush(p);
        if (StartList2(p, in, closedFlag ? SOPT_POLYGON : SOPT_POLYLINE, n)) return 1;
        break;
      }
      // Their operand is read just to stay in step with the codes behind it.
      case 5: case 6: case 7: case 21: HgGetWord(in); break;
      case 8: {
        POINTS at = GetPoint(in);
        const int n = GetLength2(in);
        const int count = GetText(p, in, sizeof(SOVTEXT), HgTell(in) + n, n);
        const int flags = HgGetByte(in);
        HgSkip(in, n - 1);
        Font2(p, s.x2Height, flags);
        HgGetByte(in);
        s.x2Point = at;
        Text2(p, at, WORD(s.x2Align), count);
        if (Break(p)) return 1;
        break;
      }
      case 9: s.x2Height = HgGetShort(in); break;
      case 10: {
        const uint16_t a = HgGetWord(in);
        // Text alignment bits as GDI has them: 8 is bottom, with 6 added for centred or 2 for
        // right, the same values Title uses.
        s.x2Align = a == 2 ? 14 : a == 3 ? 10 : 8;
        break;
      }
      // Code 16 carries no count, so this one is kept in the spot, where it outlives a break
      // between the two.
      case 12: s.x2Count12 = HgGetShort(in); break;
      case 16:
        HgGetWord(in);
        HgGetWord(in);
        if (StartList2(p, in, SOPT_POLYLINE, s.x2Count12)) return 1;
        break;
      // Phase 2 tells Objects to read the length word that follows the codes.
      case 19: s.objPhase = 2; return 0;
      case 22: {
        HgGetWord(in);
        HgGetWord(in);
        Brush2(p, HgGetWord(in));
        break;
      }
      case 23: {
        const int16_t x = HgGetShort(in), y = HgGetShort(in), rx = HgGetShort(in), ry = HgGetShort(in);
        HgGetWord(in);
        Brush2(p, HgGetWord(in));
        s.x2Point = POINTS{x, y};
        VecObject(f, SOVO_ELLIPSE, Box(x, y, rx, ry));
        if (Break(p)) return 1;
        break;
      }
      case 25: {
        const int16_t r = HgGetShort(in);
        const int16_t l = HgGetShort(in), t = HgGetShort(in), rr = HgGetShort(in), b = HgGetShort(in);
        HgGetWord(in);
        Brush2(p, HgGetWord(in));
        s.x2Point = POINTS{l, t};
        VecObject(f, SOVO_ROUNDRECT, SOVROUNDRECT{{l, t, rr, b}, r, r});
        if (Break(p)) return 1;
        break;
      }
      default: break;
    }
  }
  s.objPhase = 2;
  return 0;
}

// Record 300 from the step in the spot: objPhase 0 between objects, 1 in an object's codes,
// 2 after them; objCum counts the bytes the record's own reckoning has consumed.
int Objects(HGPROC* p, HGINPUT* in) {
  HGSPOT& s = p->spot;
  const int32_t length = s.objEnd - s.objStart;
  for (;;) {
    if (s.objPhase == 0) {
      // Three limits end the record: its own reckoning in objCum, the end of the input and the end
      // of the body.
      if (s.objCum >= length || in->ended || HgTell(in) >= s.objEnd) break;
      const uint16_t w = HgGetWord(in);
      // An object starts with the word 20; other words are passed over, two counted bytes at a
      // time.
      if (w != 20) {
        s.objCum += 2;
        continue;
      }
      HgGetWord(in);
      const int16_t fillLength = HgGetShort(in);
      const uint16_t kind = HgGetWord(in);
      if (kind == 2 || kind == 4) {
        HgSkip(in, 7);
        p->spot.brush.lbStyle = HgGetByte(in) ? BS_SOLID : BS_HOLLOW;
        // Seven bytes skipped and one read make 8 of the fill block; the other layout below uses
        // 2. What is left is skipped to reach the count behind the block.
        HgSkip(in, fillLength - 8);
      } else if (kind == 5 || kind == 6) {
        HgGetByte(in);
        p->spot.brush.lbStyle = HgGetByte(in) ? BS_SOLID : BS_HOLLOW;
        HgSkip(in, fillLength - 2);
      } else {
        HgSkip(in, fillLength);
      }
      const int16_t c = HgGetShort(in);
      HgSkip(in, 4 * int32_t(c));
      s.objPhase = 1;
    }
    if (s.objPhase == 1) {
      // A list cut by a break must be finished first, since the next code stands behind its last
      // point.
      if (s.listType && List2(p, in)) return 1;
      if (Codes(p, in)) return 1;
    }
    if (s.objPhase == 2) {
      const uint16_t w = HgGetWord(in);
      // The word is a length in words: 30 adds 60 bytes.
      s.objCum += 2 * int32_t(w);
      s.objPhase = 0;
    }
  }
  s.objType = 0;
  HgSeek(in, s.objEnd);
  return 0;
}

}  // namespace

int HgResume(HGPROC* p, HGINPUT* in) {
  HGSPOT& s = p->spot;
  // 0 means nothing is pending or the record is now finished, so the caller may read the next one.
  if (!s.objType) return 0;
  if (s.objType == 300) return Objects(p, in);
  return IsMarkers(s.objType) ? Markers(p, in) : Poly(p, in);
}

int HgRead3(HGPROC* p, HGINPUT* in) {
  HGSPOT& s = p->spot;
  // After a break inside a group the input stands between that group's records, which the loop
  // below would not understand.
  if (s.inGroup) {
    const int r = GroupRecords(p, in);
    if (r == kGroupReturn) return 1;
    if (r == kGroupEnd) return 0;
  }
  for (;;) {
    const uint16_t type = HgGetWord(in);
    const uint16_t length = HgGetWord(in);
    if (in->ended || type == 0xFFFF || type == 1) return 0;
    const int32_t end = HgTell(in) + length;
    if (type == 517) {
      if (s.version != 4) continue;  // its body is records
      for (;;) {
        const int32_t next = HgTell(in);
        const uint16_t t = HgGetWord(in);
        const uint16_t l = HgGetWord(in);
        if (in->ended || t == 1 || t == 513 || t == 0xFFFF) {
          // The record is left unread, so the outer loop meets it again and decides whether the
          // chart ends.
          HgSeek(in, next);
          break;
        }
        if (t == 516) {
          // The page count moves on for SlideName, and the input goes back before the 516 record
          // because the next section's HeaderScan has to read it.
          ++s.pageCount;
          HgSeek(in, next);
          VwSortn<SORTN_PUTBREAK>(&p->frame, int16_t(SOBREAK_SECTION), int32_t(0));
          return 1;
        }
        if (!HgSeek(in, HgTell(in) + l)) return 0;
      }
      continue;
    }
    if (type == 614) continue;
    if (type == 612) {
      const int r = Group(p, in);
      if (r == kGroupReturn) return 1;
      if (r == kGroupEnd) return 0;
      continue;
    }
    if (type == 616) {
      s.groupTransform = GetTransform(in);
      // A matrix without flags changes nothing, so the next group goes out without it.
      s.groupPending = s.groupTransform.flags != 0;
    }
    if (!HgSeek(in, end)) return 0;
  }
}

int HgRead2(HGPROC* p, HGINPUT* in) {
  HGSPOT& s = p->spot;
  for (;;) {
    const uint16_t type = HgGetWord(in);
    const uint16_t length = HgGetWord(in);
    if (in->ended || type == 0xFFFF || type == 1) return 0;
    const int32_t body = HgTell(in), end = body + length;
    int r = 0;
    if (type == 33) {
      r = Title(p, in, end);
    } else if (type == 34) {
      r = TextHere(p, in, end);
    } else if (type == 50) {
      const int b = HgGetByte(in);
      // Turns the record's small number into the codes Symbol draws; the titles that follow use it
      // for their bullets.
      s.symbol = b == 2 ? 253 : b == 3 ? 251 : b == 4 ? 254 : 250;
      HgSeek(in, end);
    } else if (type == 300) {
      // Put into the spot before Objects runs, since a break inside it returns through HgResume,
      // which goes by objType.
      s.objType = 300;
      s.objStart = body;
      s.objEnd = end;
      s.objPhase = 0;
      s.objCum = 0;
      s.listType = 0;
      r = Objects(p, in);
    } else {
      HgSeek(in, end);
    }
    if (r) return 1;
  }
}
