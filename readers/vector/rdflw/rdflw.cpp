// rdflw: presentation files of records (16-bit type with a continuation bit, 16-bit length).
// Each page is a vector section: its layout's shapes first, then its own shapes, poly-paths,
// text blocks and charts. Document-level records (drawing header, palette, styles, bullet
// symbols, scheme colours, layouts) stand before the first page; a section's pre-scan reads
// them up to its page record.
#include "rdflw.h"

#include <fileid.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "../vectoremit.h"

namespace flw {

namespace {

// The descriptor at the end of the code passes this table with a format count of 1, so a new entry
// needs that count raised too.
const VWFORMATENTRY kFormats[] = {{FIID_FREELANCE, VWKIND_VECTOR, "Freelance for Windows"}};

// Each row is red, green, blue. Palette sends this table when the file gives no palette record of
// a known length, and repeats its size as the literal 40.
const BYTE kBuiltinPalette[40][3] = {
    {0x7F, 0x60, 0x4F}, {0xA1, 0x62, 0x52}, {0x80, 0x62, 0x10}, {0x82, 0x82, 0x3F}, {0x3F, 0x62, 0x1F},
    {0x3C, 0x61, 0x3E}, {0x37, 0x60, 0x5E}, {0x10, 0x41, 0x60}, {0x42, 0x42, 0x82}, {0x62, 0x60, 0xA1},
    {0x62, 0x41, 0x81}, {0x60, 0x31, 0x81}, {0x60, 0x21, 0x62}, {0x62, 0x21, 0x52}, {0x81, 0x3F, 0x62},
    {0x00, 0x00, 0x00}, {0xD0, 0xB1, 0xA1}, {0xE0, 0xA1, 0x75}, {0xD2, 0xB0, 0x6A}, {0xC0, 0xC2, 0x7C},
    {0x82, 0xC1, 0x68}, {0x81, 0xC0, 0x97}, {0x7F, 0xC2, 0xBC}, {0x71, 0xB2, 0xCF}, {0xB1, 0xB1, 0xD2},
    {0x9F, 0x9F, 0xE0}, {0xC0, 0xA1, 0xE0}, {0xE2, 0x9F, 0xDE}, {0xEF, 0x91, 0xEB}, {0xE2, 0x9F, 0xC8},
    {0xF1, 0x8F, 0xBC}, {0x2F, 0x2F, 0x2F}, {0x10, 0x00, 0x00}, {0x52, 0x22, 0x10}, {0x2F, 0x11, 0x00},
    {0x10, 0x10, 0x00}, {0x00, 0x10, 0x00}, {0x00, 0x12, 0x0C}, {0x00, 0x12, 0x1F}, {0x00, 0x00, 0x00},
};

VXBUFFER* Vx(RDFLWPROC* p) { return &p->frame.stream; }

}  // namespace

// ---- Input -----------------------------------------------------------------------------------

int Byte(RDFLWPROC* p) {
  // A negative result is the end of the stream. From then on every byte reads 0xFF, so a word
  // reads 0xFFFF and a record header shows its continuation bit set. Loops driven by file data
  // therefore have to test ended as well, and only a Seek or a new chunk position clears it.
  const int c = VxGetByte(Vx(p));
  if (c < 0) {
    p->ended = 1;
    return 0xFF;
  }
  return c;
}
namespace {
// Little-endian values from any of the byte sources below.
template <int (*Get)(RDFLWPROC*)>
uint16_t Le16(RDFLWPROC* p) {
  // The low byte is read in its own statement because C++ leaves the order of the two operands of
  // | open. Bytes 34 12 give 0x1234.
  const int lo = Get(p);
  return static_cast<uint16_t>(lo | Get(p) << 8);
}
template <int (*Get)(RDFLWPROC*)>
uint32_t Le32(RDFLWPROC* p) {
  const uint32_t lo = Le16<Get>(p);
  return lo | uint32_t(Le16<Get>(p)) << 16;
}
}  // namespace

uint16_t Word(RDFLWPROC* p) { return Le16<Byte>(p); }
uint32_t Dword(RDFLWPROC* p) { return Le32<Byte>(p); }
int32_t Tell(RDFLWPROC* p) { return VXTELL(Vx(p)); }
void Seek(RDFLWPROC* p, int64_t pos) {
  p->ended = 0;
  // A target that is no file offset leaves the stream at the end, where every byte reads 0xFF.
  if (pos < 0 || pos > INT32_MAX || VXSEEK(Vx(p), int32_t(pos), 0) != 0) VXSEEK(Vx(p), 0, 2);
}

// Reads one byte of the current record and counts it. It does not stop at the record's length;
// CBody is the reader that moves on into continuation records.
int Body(RDFLWPROC* p) {
  // Counts stop short of overflowing however long a read runs on past the end.
  if (p->spot.consumed < INT32_MAX) ++p->spot.consumed;
  return Byte(p);
}
uint16_t BodyWord(RDFLWPROC* p) { return Le16<Body>(p); }
uint32_t BodyDword(RDFLWPROC* p) { return Le32<Body>(p); }
// Reads on across continuation records: once the current one is used up and its continuation bit
// was set, the next header is read and counting starts again at 0. The loop, rather than a single
// test, gets past continuation records of length 0. Header bytes go through Word, so they are not
// counted as body.
int CBody(RDFLWPROC* p) {
  while (p->spot.consumed >= p->spot.length && p->spot.cont && !p->ended) RecordHeader(p);
  return Body(p);
}
uint16_t CBodyWord(RDFLWPROC* p) { return Le16<CBody>(p); }
// Moves the byte count and the file position together, within the current record only. Zero or
// negative distances do nothing, so callers may pass a difference without checking it first.
void SkipBody(RDFLWPROC* p, int32_t n) {
  if (n <= 0) return;
  // The sum is made in 64 bits and capped, so a large skip cannot overflow the count.
  p->spot.consumed = int32_t(std::min<int64_t>(int64_t(p->spot.consumed) + n, INT32_MAX));
  // Past the end a skip stays there: the reads that follow still see the end.
  if (!p->ended) Seek(p, int64_t(Tell(p)) + n);
}
// Leaves the stream at the header of the next record that is not a continuation of this one. Code
// that peeks at the following record, such as ColourOverride, depends on that.
void SkipRecord(RDFLWPROC* p) {
  SkipBody(p, int32_t(p->spot.length) - p->spot.consumed);
  while (p->spot.cont && !p->ended) {
    RecordHeader(p);
    SkipBody(p, p->spot.length);
  }
}
void RecordHeader(RDFLWPROC* p) {
  const uint16_t t = Word(p);
  p->spot.length = Word(p);
  // The top bit says that a continuation record follows, the other 15 are the type: 0x8012 is type
  // 0x12 with more to come.
  p->spot.cont = t >> 15;
  p->spot.recType = t & 0x7FFF;
  p->spot.consumed = 0;
}
// Saves the record counters only. The file position is separate, so callers pair this with Tell
// and Seek.
FLWRECSTATE SaveRec(const RDFLWPROC* p) {
  return FLWRECSTATE{p->spot.consumed, p->spot.length, p->spot.cont, p->spot.recType};
}
void RestoreRec(RDFLWPROC* p, const FLWRECSTATE& r) {
  p->spot.consumed = r.consumed;
  p->spot.length = r.length;
  p->spot.cont = r.cont;
  p->spot.recType = r.type;
}

// ---- Attributes and items ------------------------------------------------------------------

COLORREF MapColour(const RDFLWPROC* p, uint32_t number) {
  // Numbers below 18 go through the colour map; the rest are palette entries counted from 18, so
  // 20 is entry 2 and gives 0x01000002. The high byte 1 marks a COLORREF as a palette index.
  const uint32_t index = number < 18 ? p->colourMap[number] : (number - 18) & 0xFFFF;
  return 0x01000000u | index;
}

// Resets the state without sending anything: the pen and brush reach the output only through
// SendPen and SendBrush. A chartProgress of -1 means that no chart waits to be continued, since
// FlwStreamRead tests for 0 or more.
void DefaultAttributes(RDFLWPROC* p) {
  RDFLWSPOT& s = p->spot;
  s.font = LOGFONT{};
  s.font.lfHeight = 400;
  s.font.lfWeight = 400;
  s.font.lfPitchAndFamily = 0x30;
  std::strcpy(s.font.lfFaceName, "Arial");
  s.pen = LOGPEN{0, {10, 10}, 0x00FFFFFF};
  s.brush = LOGBRUSH{0, 0, 0};
  s.chartProgress = -1;
  s.inChart = 0;
  s.boxOn = 0;
  s.bulletMode = 0;
}

void Attr(RDFLWPROC* p, uint16_t id, const void* data, uint16_t size) {
  // With quiet set, the file is parsed as usual and the output is dropped. FlwStreamRead clears
  // the flag at the start of each chunk.
  if (!p->quiet) VwSortn<SORTN_VECTORATTR>(&p->frame, id, size, data);
}
void Obj(RDFLWPROC* p, uint16_t id, const void* data, uint16_t size) {
  if (!p->quiet) VwSortn<SORTN_VECTOROBJECT>(&p->frame, id, size, data);
}
// Offers the host a place to end the chunk. On true the caller has to return at once, up to
// FlwStreamRead, with all it needs to go on already in the spot. A quiet pass never breaks.
bool Group(RDFLWPROC* p) {
  if (p->quiet) return false;
  return VwSortn<SORTN_PUTBREAK>(&p->frame, int16_t(SOBREAK_VECTORGROUP), int32_t(0)) != 0;
}
void Polygon(RDFLWPROC* p, const POINTS* pts, int n, int type) {
  Obj(p, SOVO_BEGINPOINTS, SOVBEGINPOINTS{uint16_t(type), uint16_t(n)});
  Obj(p, SOVO_POINTS, pts, uint16_t(n * sizeof(POINTS)));
  Obj(p, SOVO_ENDPOINTS, nullptr, 0);
}
void SendPen(RDFLWPROC* p) { Attr(p, SOVA_PEN, p->spot.pen); }
void SendBrush(RDFLWPROC* p) { Attr(p, SOVA_BRUSH, p->spot.brush); }

namespace {

// ---- Objects -----------------------------------------------------------------------------------

POINTS Point(RDFLWPROC* p) {
  POINTS pt;
  // Wide coordinates take four bytes each, of which the low word is kept and the high word read
  // and dropped: 10 27 00 00 gives 10000. The flag comes from CommonHeader, which has to run
  // first. Points may straddle continuation records.
  if (p->spot.coords32) {
    pt.x = static_cast<int16_t>(CBodyWord(p));
    CBodyWord(p);
    pt.y = static_cast<int16_t>(CBodyWord(p));
    CBodyWord(p);
  } else {
    pt.x = static_cast<int16_t>(CBodyWord(p));
    pt.y = static_cast<int16_t>(CBodyWord(p));
  }
  return pt;
}

void CommonHeader(RDFLWPROC* p, int* subtype) {
  // The first byte is the header's length with itself included. Three bytes are read here, so n -
  // 3 remain; a length below 3 skips nothing.
  const int n = Body(p);
  *subtype = Body(p);
  p->spot.coords32 = Body(p) & 1;
  SkipBody(p, n - 3);
}

void PenBlock(RDFLWPROC* p, bool send) {
  // Each declarator is a full expression, so the three bytes are read in this order.
  const int b = Body(p), w = Body(p), s = Body(p);
  // A leading 5 means a two-byte colour, which makes the block five bytes in all; any other value
  // means one byte and four in all.
  const uint32_t colour = b == 5 ? BodyWord(p) : uint32_t(Body(p));
  // The whole block has been read by now, so SymbolBox can pass over it without disturbing the
  // current pen.
  if (!send) return;
  static const WORD kStyles[10] = {2, 2, 3, 4, 1, 4, 0, 5, 2, 6};
  LOGPEN& pen = p->spot.pen;
  // The table gives Windows pen styles: 0 and 1 become dotted, 6 solid, 7 no pen. Values of 10 and
  // up fall back to solid.
  pen.lopnStyle = s < 10 ? kStyles[s] : 0;
  // A stored width of 2 gives 30 units on the page, or 6 inside a bullet symbol.
  const int16_t width = static_cast<int16_t>((w + 1) * (p->spot.bulletMode ? 2 : 10));
  pen.lopnWidth = POINTS{width, width};
  pen.lopnColor = MapColour(p, colour);
  SendPen(p);
}

void FillBlock(RDFLWPROC* p, bool send) {
  const int b = Body(p);
  uint32_t colour;
  // As with the pen, the first byte sets the colour's size: 6 means two words before the pattern,
  // anything else two single bytes.
  if (b == 6) {
    colour = BodyWord(p);
    BodyWord(p);
  } else {
    colour = uint32_t(Body(p));
    Body(p);
  }
  const int pattern = Body(p);
  if (!send) return;
  LOGBRUSH& brush = p->spot.brush;
  brush.lbColor = MapColour(p, colour);
  brush.lbHatch = 0;
  // Patterns 9 to 14 are the Windows hatches vertical, horizontal, backward diagonal, cross,
  // forward diagonal and diagonal cross, in that order. 15 is unfilled, and every other value is
  // drawn solid.
  switch (pattern) {
    case 9: brush.lbStyle = BS_HATCHED; brush.lbHatch = 1; break;
    case 10: brush.lbStyle = BS_HATCHED; brush.lbHatch = 0; break;
    case 11: brush.lbStyle = BS_HATCHED; brush.lbHatch = 3; break;
    case 12: brush.lbStyle = BS_HATCHED; brush.lbHatch = 4; break;
    case 13: brush.lbStyle = BS_HATCHED; brush.lbHatch = 2; break;
    case 14: brush.lbStyle = BS_HATCHED; brush.lbHatch = 5; break;
    case 15: brush.lbStyle = BS_HOLLOW; break;
    default: brush.lbStyle = BS_SOLID; break;
  }
  if (brush.lbStyle == BS_HATCHED) {
    // The hatch lies on the page's colour: a background of the fill colour would make it solid.
    Attr(p, SOVA_BKMODE, uint16_t(2));
    Attr(p, SOVA_BKCOLOR, COLORREF(p->header.backgroundColour));
  } else {
    // Transparent mode is sent for the other styles so that the opaque mode of an earlier hatch
    // does not stay in force.
    Attr(p, SOVA_BKMODE, uint16_t(1));
  }
  SendBrush(p);
}

uint8_t SchemeIndex(const RDFLWPROC* p, uint16_t value) {
  // With bits 8 to 11 clear, the low byte is the palette index itself. Otherwise it picks an entry
  // of the scheme: 0x0012 is index 18, while 0x0105 is whatever scheme[5] holds. Entries past the
  // table give 0.
  if (!(value & 0x0F00)) return static_cast<uint8_t>(value);
  const unsigned entry = value & 0xFF;
  return entry < 64 ? p->spot.doc.scheme[entry] : 0;
}

// A FLWREC_COLORS record right after an object recolours its pen and brush.
void ColourOverride(RDFLWPROC* p) {
  // This is a peek, so the stream has to stand at a record header. It always ends back at this
  // position: the reading loops then meet the colours record themselves and skip it, and the Seek
  // clears an end of file the peek ran into.
  const int32_t at = Tell(p);
  const FLWRECSTATE rec = SaveRec(p);
  const uint16_t type = Word(p) & 0x7FFF;
  if (type == FLWREC_COLORS) {
    Word(p);
    const uint16_t pen = Word(p), fill = Word(p);
    Word(p);
    p->spot.pen.lopnColor = 0x01000000u | SchemeIndex(p, pen);
    p->spot.textColour = p->spot.pen.lopnColor;
    p->spot.brush.lbColor = 0x01000000u | SchemeIndex(p, fill);
    Seek(p, at);
    SendPen(p);
    SendBrush(p);
  } else {
    Seek(p, at);
  }
  RestoreRec(p, rec);
}

// The sums are made in int, so two 16-bit coordinates cannot overflow. Halves are cut towards
// zero.
POINTS Mid(POINTS a, POINTS b) { return POINTS{int16_t((a.x + b.x) / 2), int16_t((a.y + b.y) / 2)}; }

bool Shape(RDFLWPROC* p, int subtype) {
  SkipBody(p, 4);
  POINTS c[4];
  for (POINTS& pt : c) pt = Point(p);
  // The record is finished first because ColourOverride looks at the next one, and both come
  // before the polygon so that the new colours are sent ahead of it.
  SkipRecord(p);
  ColourOverride(p);
  // Subtype 15 is an oval in the four-cornered frame: edge midpoints are the curve's anchors, and
  // each control point lies halfway from a midpoint to a corner. For corners (0,0), (100,0),
  // (100,100), (0,100) the first curve runs (50,0), (75,0), (100,25), (100,50). Four curves of
  // three points plus the start make 13.
  if (subtype == 15) {
    const POINTS m01 = Mid(c[0], c[1]), m12 = Mid(c[1], c[2]), m23 = Mid(c[2], c[3]), m30 = Mid(c[3], c[0]);
    const POINTS b[13] = {m01,           Mid(m01, c[1]), Mid(m12, c[1]), m12, Mid(m12, c[2]), Mid(m23, c[2]), m23,
                          Mid(m23, c[3]), Mid(m30, c[3]), m30,           Mid(m30, c[0]), Mid(m01, c[0]), m01};
    Polygon(p, b, 13, SOPT_CLOSEDBEZIER);
  } else {
    Polygon(p, c, 4, SOPT_POLYGON);
  }
  // Inside a bullet symbol no break is offered, as the test stops before Group is called.
  return !p->spot.bulletMode && Group(p);
}

// The poly-path's fixed part and sub-path table, from the path position.
void PathTable(RDFLWPROC* p, POINTS* start) {
  CBodyWord(p);
  const uint16_t count = CBodyWord(p);
  p->pathClosed = CBody(p) & 1;
  CBody(p);
  CBody(p);
  *start = Point(p);
  for (int16_t& v : p->pathBox) v = static_cast<int16_t>(CBodyWord(p));
  // Only the first FLW_MAXSUBPATHS entries are kept, but the loop reads all of them, since the
  // points start right after the table.
  p->spot.subPaths = std::min<uint16_t>(count, FLW_MAXSUBPATHS);
  for (unsigned i = 0; i < count && !p->ended; ++i) {
    const uint16_t n = CBodyWord(p);
    const uint8_t f = static_cast<uint8_t>(CBody(p));
    if (i < FLW_MAXSUBPATHS) {
      p->subCounts[i] = n;
      p->subFlags[i] = f;
    }
  }
  // A table cut off by the end of the file is not used at all.
  if (p->ended) p->spot.subPaths = 0;
}

// Sends the points from wherever the spot says: subPath is the current sub-path, pointsSent how
// much of it is out, lastPoint the last point sent. It returns true when a break ended the chunk,
// and ContinuePath then enters here again.
bool PathPoints(RDFLWPROC* p) {
  RDFLWSPOT& s = p->spot;
  const bool breaks = !s.bulletMode;
  while (s.subPath < s.subPaths) {
    const bool bezier = p->subFlags[s.subPath] & 1;
    // The table counts segments. A count of 4 means 5 points for lines and 13 for curves, with the
    // starting point included.
    const uint32_t n = uint32_t(p->subCounts[s.subPath]) * (bezier ? 3 : 1) + 1;
    int held = 0;
    if (s.pointsSent == 0) {
      Obj(p, SOVO_BEGINPOINTS, SOVBEGINPOINTS{uint16_t(bezier ? SOPT_BEZIER : SOPT_POLYLINE), uint16_t(n)});
      // The starting point is not stored with the sub-path: it is the table's start for the first
      // one and the end of the previous one after that.
      p->points[held++] = s.lastPoint;
    }
    uint32_t done = s.pointsSent + held;
    while (done < n) {
      p->points[held++] = Point(p);
      ++done;
      if (p->ended) {
        // The data ends inside the path: what came before it is all there is.
        --held;
        s.subPath = s.subPaths;
        break;
      }
      if (held == FLW_POINTBUF) {
        Obj(p, SOVO_POINTS, p->points, uint16_t(held * sizeof(POINTS)));
        // The progress is stored before the break is offered, with the stream at the next unread
        // point. If the sub-path ended exactly on a full buffer, the next chunk reads no points
        // and just closes it.
        s.pointsSent = static_cast<uint16_t>(s.pointsSent + FLW_POINTBUF);
        s.lastPoint = p->points[held - 1];
        held = 0;
        if (breaks && Group(p)) return true;
      }
    }
    if (held > 0) {
      Obj(p, SOVO_POINTS, p->points, uint16_t(held * sizeof(POINTS)));
      s.lastPoint = p->points[held - 1];
    }
    Obj(p, SOVO_ENDPOINTS, nullptr, 0);
    // The step to the next sub-path also comes before the break, so that a new chunk does not send
    // this one again.
    if (s.subPath < s.subPaths) ++s.subPath;
    s.pointsSent = 0;
    if (breaks && Group(p)) return true;
  }
  // Clearing this tells FlwStreamRead that no path is left to continue.
  s.object = 0;
  SkipRecord(p);
  ColourOverride(p);
  // For a closed path the drawing order goes out last, after any recolouring by the record that
  // follows.
  if (p->pathClosed) {
    Obj(p, SOVO_ENDPATH, nullptr, 0);
    Obj(p, SOVO_DRAWPATH, uint16_t(SODP_FRAME | SODP_FILL));
  }
  return breaks && Group(p);
}

bool PathFirst(RDFLWPROC* p) {
  RDFLWSPOT& s = p->spot;
  // The position of the table is kept because the counts and flags lie outside the spot;
  // ContinuePath reads them again from here.
  s.pathPos = Tell(p);
  s.subPath = 0;
  s.pointsSent = 0;
  PathTable(p, &s.lastPoint);
  if (p->pathClosed) {
    SOVBEGINPATH head{12, {WORD(p->pathBox[0]), WORD(p->pathBox[1]), WORD(p->pathBox[2]), WORD(p->pathBox[3])}, 0};
    Obj(p, SOVO_BEGINPATH, head);
  }
  // Set before any points go out, so that a break inside PathPoints finds the path marked as
  // unfinished.
  s.object = FLWREC_PATH;
  return PathPoints(p);
}

}  // namespace

bool ContinuePath(RDFLWPROC* p) {
  const FLWRECSTATE rec = SaveRec(p);
  const int32_t at = Tell(p);
  Seek(p, p->spot.pathPos);
  // Read only to get past it. The lastPoint in the spot is where the drawing stopped and must not
  // be replaced by the path's start.
  POINTS start;
  PathTable(p, &start);
  // The points go on from where the last chunk stopped, so the counters and the position of that
  // place are put back after the table.
  RestoreRec(p, rec);
  Seek(p, at);
  return PathPoints(p);
}

// Reads the parts shared by all objects in their file order, then hands over by type. The pen and
// brush are sent before the shape that uses them. True means a break ended the chunk.
bool Object(RDFLWPROC* p, int type) {
  int subtype = 0;
  CommonHeader(p, &subtype);
  PenBlock(p, true);
  FillBlock(p, true);
  switch (type) {
    case FLWREC_SHAPE:
    case FLWREC_ELLIPSE: return Shape(p, subtype);
    case FLWREC_PATH: return PathFirst(p);
    case FLWREC_TEXT: return TextFirst(p);
    default: SkipRecord(p); return false;
  }
}

namespace {

// ---- Sections --------------------------------------------------------------------------------

// A name field of at most 80 bytes (all of them when fixed, else up to its 0): the characters
// before its first 0, at most 79.
void NameField(RDFLWPROC* p, char* out, bool fixed) {
  int n = 0;
  bool ended = false;
  for (int i = 0; i < 80; ++i) {
    const int c = Body(p);
    if (c == 0) {
      ended = true;
      // A fixed field is read to its full 80 bytes even after the 0, because the page's background
      // colour follows it.
      if (!fixed) break;
    } else if (!ended && n < 79) {
      out[n++] = static_cast<char>(c);
    }
  }
  out[n] = 0;
}

// The bounding box of a path in the symbol list.
bool SymbolBox(RDFLWPROC* p, int16_t box[4]) {
  int subtype;
  CommonHeader(p, &subtype);
  PenBlock(p, false);
  FillBlock(p, false);
  // These are the two words and three bytes that PathTable reads before the start point.
  SkipBody(p, 7);
  Point(p);
  for (int i = 0; i < 4; ++i) box[i] = static_cast<int16_t>(BodyWord(p));  // x min, y min, x max, y max
  return !p->ended;
}

// State of the symbol list during a pre-scan: on between its start and end records, depth the
// number of open groups, hasBox whether the open symbol has met a path yet.
struct SymbolList {
  bool on = false;
  int depth = 0;
  bool hasBox = false;
};

void PreScan(RDFLWPROC* p) {
  SymbolList list;
  bool prevCont = false;
  for (;;) {
    const int32_t start = Tell(p);
    RecordHeader(p);
    const uint16_t type = p->spot.recType;
    const bool thisCont = p->spot.cont;
    if (type == FLWREC_END || type == FLWREC_EOF || p->ended) {
      // The end record is left unread so that FlwStreamRead meets it and closes the document.
      Seek(p, start);
      return;
    }
    switch (type) {
      case FLWREC_DRAWING: {
        SkipBody(p, 258);
        BodyDword(p);
        const int32_t d = static_cast<int32_t>(BodyDword(p));
        const uint32_t x1 = BodyDword(p), y1 = BodyDword(p), x2 = BodyDword(p), y2 = BodyDword(p);
        CHVECTORHEADER& h = p->header;
        // The second and fourth values change places: the first y goes to slot 3 and the second to
        // slot 1. Only the low 16 bits of each are kept.
        h.bounds[0] = int16_t(x1);
        h.bounds[3] = int16_t(y1);
        h.bounds[2] = int16_t(x2);
        h.bounds[1] = int16_t(y2);
        p->spot.doc.left = h.bounds[0];
        p->spot.doc.right = h.bounds[2];
        const int32_t diff = int16_t(h.bounds[2] - h.bounds[0]);
        // The division comes first and drops its remainder: a width of 10000 with d = 3000 gives 3
        // * 26 = 78. A zero d gives 1, and the result is held to what a WORD can carry, never 0.
        int32_t units = d ? diff / d * 26 : 1;
        if (units < 1 || units > 0xFFFF) units = units < 1 ? 1 : 0xFFFF;
        h.unitsX = h.unitsY = static_cast<WORD>(units);
        break;
      }
      case FLWREC_PAGE: {
        BodyWord(p);
        p->spot.layoutChoice = static_cast<int16_t>(BodyWord(p));
        char name[80];
        NameField(p, name, true);
        if (name[0]) VwSortn<SORTN_PUTSECTIONNAME>(&p->frame, static_cast<LPCSTR>(name));
        p->background = BodyDword(p);
        SkipRecord(p);
        // The page's own records start here. Layout may draw from elsewhere in the file first and
        // comes back to this place.
        p->spot.afterPage = Tell(p);
        p->spot.layoutPending = 1;
        p->spot.layoutUnpositioned = 1;
        return;
      }
      case FLWREC_LAYOUT: {
        BodyWord(p);
        BodyWord(p);
        char name[80];
        NameField(p, name, false);
        SkipRecord(p);
        // The position kept is that of the first record after the layout's own, where its objects
        // begin. A later layout of the same name replaces it, unlike the palette and styles, where
        // the first one found stays.
        if (std::strcmp(name, "Title") == 0) p->spot.doc.titleLayout = Tell(p);
        else if (std::strcmp(name, "Basic Layout") == 0) p->spot.doc.basicLayout = Tell(p);
        break;
      }
      case FLWREC_PALETTE:
        if (!p->palettePos) p->palettePos = start;
        break;
      case FLWREC_STYLES:
        p->spot.doc.styleCount = BodyWord(p);
        SkipRecord(p);
        if (!p->spot.doc.stylesPos) p->spot.doc.stylesPos = Tell(p);
        break;
      case FLWREC_SYMBOLS:
        list = SymbolList{true, 0, false};
        p->spot.doc.symbolCount = 0;
        break;
      case FLWREC_SYMBOLSEND: list.on = false; break;
      case FLWREC_GROUP:
        if (list.on && p->spot.doc.symbolCount < FLW_MAXSYMBOLS) {
          // Only the outermost group starts a symbol; inner groups just deepen the count, and the
          // symbol is complete when the depth returns to 0.
          if (list.depth == 0) {
            p->spot.doc.symbols[p->spot.doc.symbolCount] = FLWSYMBOL{start, 0, 0, 0, 0};
            list.hasBox = false;
          }
          ++list.depth;
        }
        break;
      case FLWREC_GROUPEND:
        if (list.on && p->spot.doc.symbolCount < FLW_MAXSYMBOLS && list.depth > 0 && --list.depth == 0) ++p->spot.doc.symbolCount;
        break;
      case FLWREC_PATH:
        // A continuation record holds the middle of a path, with no header or box to read, so it
        // is passed over.
        if (list.on && p->spot.doc.symbolCount < FLW_MAXSYMBOLS && !prevCont) {
          int16_t b[4];
          if (!SymbolBox(p, b)) break;
          FLWSYMBOL& sym = p->spot.doc.symbols[p->spot.doc.symbolCount];
          if (list.depth == 0) {
            sym = FLWSYMBOL{start, b[0], b[3], b[2], b[1]};
            ++p->spot.doc.symbolCount;
          } else if (!list.hasBox) {
            sym.xMin = b[0], sym.yMin = b[1], sym.xMax = b[2], sym.yMax = b[3];
            list.hasBox = true;
          } else {
            // By value: the table is packed in the spot.
            const int16_t x0 = sym.xMin, y0 = sym.yMin, x1 = sym.xMax, y1 = sym.yMax;
            sym.xMin = std::min(x0, b[0]);
            sym.yMin = std::min(y0, b[1]);
            sym.xMax = std::max(x1, b[2]);
            sym.yMax = std::max(y1, b[3]);
          }
        }
        break;
      case FLWREC_COLORTABLE:
        SkipBody(p, 22);
        for (uint8_t& e : p->spot.doc.scheme) e = static_cast<uint8_t>(BodyWord(p));
        break;
      default: break;
    }
    // Continuation records of whatever this was are skipped as records of their own.
    SkipBody(p, int32_t(p->spot.length) - p->spot.consumed);
    prevCont = thisCont;
  }
}

void Palette(RDFLWPROC* p) {
  const VWPROCFRAME* f = &p->frame;
  VwSortn<SORTN_STARTPALETTE>(f);
  const int32_t back = Tell(p);
  int entries = 0, skip = 0;
  if (p->palettePos) {
    Seek(p, p->palettePos);
    Word(p);
    const uint16_t length = Word(p);
    // The record's length tells its format. Only the 1351 form carries its own colour map; a
    // length not listed here leaves entries at 0 and so selects the built-in palette.
    if (length == 1351) {
      for (uint8_t& c : p->colourMap) c = static_cast<uint8_t>(Word(p));
      skip = 289;
      entries = 256;
    } else if (length == 3325) {
      skip = 325;
      entries = 120;
    } else if (length == 6725 || length == 6727) {
      skip = 325;
      entries = 256;
    }
  }
  if (entries) {
    Seek(p, int64_t(Tell(p)) + skip);
    for (int i = 0; i < entries; ++i) {
      // Entries are stored blue, green, red and one unused byte, and are sent as red, green, blue.
      const int b = Byte(p), g = Byte(p), r = Byte(p);
      Byte(p);
      VwSortn<SORTN_PUTPALETTEENTRY>(f, uint16_t(r), uint16_t(g), uint16_t(b));
    }
  } else {
    entries = 40;
    for (const auto& c : kBuiltinPalette) VwSortn<SORTN_PUTPALETTEENTRY>(f, uint16_t(c[0]), uint16_t(c[1]), uint16_t(c[2]));
  }
  // Goes back to where the pre-scan stopped, since reading carries on from there.
  Seek(p, back);
  VwSortn<SORTN_ENDPALETTE>(f);
  p->paletteSize = static_cast<uint16_t>(entries);
}

// ---- Reading ---------------------------------------------------------------------------------

// The page's layout objects; true when a break filled the chunk.
bool Layout(RDFLWPROC* p) {
  RDFLWSPOT& s = p->spot;
  // Done once per page. When a later chunk comes back here, the stream already stands inside the
  // layout and must not be moved to its start.
  if (s.layoutUnpositioned) {
    s.layoutUnpositioned = 0;
    const int32_t at = s.layoutChoice == 1 ? p->spot.doc.titleLayout : p->spot.doc.basicLayout;
    // No layout record: nothing to draw.
    if (!at) {
      s.layoutPending = 0;
      return false;
    }
    Seek(p, at);
  }
  for (;;) {
    RecordHeader(p);
    const uint16_t t = s.recType;
    // A layout has no end record of its own: it runs up to the next page, layout or end.
    if (t == FLWREC_PAGE || t == FLWREC_LAYOUT || t == FLWREC_END || t == FLWREC_EOF || p->ended) break;
    if (t == FLWREC_SHAPE || t == FLWREC_ELLIPSE || t == FLWREC_PATH) {
      if (Object(p, t)) return true;
    } else {
      SkipRecord(p);
    }
  }
  Seek(p, s.afterPage);
  // The counters still describe the last header read in the layout, so they are cleared along with
  // the move back to the page.
  s.consumed = 0;
  s.length = 0;
  s.cont = 0;
  s.layoutPending = 0;
  return false;
}

int16_t FlwStreamOpen(HFILE file, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDFLWPROC* p = VwProc<RDFLWPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  VecOpenInfo(info, kFormats[0], VWCHARSET_ANSI);
  // Clears only the members ahead of frame and leaves the frame itself as it was.
  std::memset(p, 0, offsetof(RDFLWPROC, frame));
  p->file = file;
  p->spot.chartProgress = -1;
  Seek(p, 0);
  if (Word(p) != 256) return VWERR_BADFILE;
  const uint16_t n = Word(p);
  if (Dword(p) != 0x52424544u) return VWERR_BADFILE;  // "DEBR"
  Word(p);
  if (Dword(p) != 0x00010004u || Dword(p) != 0x00080000u) return VWERR_BADFILE;
  const uint32_t d18 = Dword(p);
  // Tested before the value is judged, so that a file cut short counts as bad and not as one
  // without data.
  if (p->ended) return VWERR_BADFILE;
  if (d18 != 0x00090004u) return VWERR_NODATA;
  if (Dword(p) != d18 || Dword(p) != 0x47414843u) return VWERR_BADFILE;  // "CHAG"
  if (p->ended) return VWERR_BADFILE;
  p->header.size = sizeof(CHVECTORHEADER);
  p->header.unitsX = p->header.unitsY = 1;
  DefaultAttributes(p);
  // The first record lies n bytes after the two opening words, hence the 4.
  Seek(p, int32_t(n) + 4);
  return VWERR_OK;
}

int16_t FlwStreamSection(HFILE file, HPROC proc) {
  RDFLWPROC* p = VwProc<RDFLWPROC>(proc);
  if (!p) return 0;
  p->file = file;
  VwSortn<SORTN_PUTSECTIONTYPE>(&p->frame, int16_t(CHSEC_VECTOR));
  DefaultAttributes(p);
  p->header.vflags = CHVF_FLIPY | 0x02;
  // The order matters: the pre-scan finds the palette and the background number, Palette fills the
  // colour map, and only then can MapColour turn that number into a colour for the header.
  PreScan(p);
  Palette(p);
  p->header.backgroundColour = MapColour(p, p->background);
  VwSortn<SORTN_PUTVECTORHEADER>(&p->frame, &p->header);
  return 0;
}

int16_t FlwStreamRead(HFILE file, HPROC proc) {
  RDFLWPROC* p = VwProc<RDFLWPROC>(proc);
  if (!p) return 0;
  p->file = file;
  p->quiet = 0;
  RDFLWSPOT& s = p->spot;
  const VWPROCFRAME* f = &p->frame;
  // Unfinished work goes in this order: first the object that the last chunk broke off, then the
  // rest of the layout it may belong to, then the page's own records. Any step that returns true
  // has filled this chunk too.
  if (s.object == FLWREC_PATH && ContinuePath(p)) return 0;
  if (s.object == FLWREC_TEXT && ContinueText(p)) return 0;
  if (s.chartProgress >= 0 && ChartContinue(p)) return 0;
  if (s.layoutPending && Layout(p)) return 0;
  for (;;) {
    const int32_t start = Tell(p);
    RecordHeader(p);
    const uint16_t t = s.recType;
    if (p->ended || t == FLWREC_END || t == FLWREC_EOF) {
      VecEnd(f);
      return 0;
    }
    switch (t) {
      case FLWREC_PAGE:
      case FLWREC_LAYOUT:
        // The record that starts the next section is left unread, because that section's pre-scan
        // has to begin with it.
        Seek(p, start);
        s.consumed = s.length = s.cont = 0;
        DefaultAttributes(p);
        VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_SECTION), int32_t(0));
        return 0;
      case FLWREC_STYLES:
        p->spot.doc.styleCount = BodyWord(p);
        SkipRecord(p);
        if (!p->spot.doc.stylesPos) p->spot.doc.stylesPos = Tell(p);
        break;
      case FLWREC_SHAPE:
      case FLWREC_ELLIPSE:
      case FLWREC_PATH:
      case FLWREC_TEXT:
        if (Object(p, t)) return 0;
        break;
      case FLWREC_BOXON:
        s.pen = LOGPEN{PS_SOLID, {5, 5}, 0x02000000};
        s.brush = LOGBRUSH{BS_HOLLOW, 0, 0};
        SendPen(p);
        SendBrush(p);
        s.boxOn = 1;
        SkipRecord(p);
        break;
      case FLWREC_BOXOFF:
        s.boxOn = 0;
        SkipRecord(p);
        break;
      case FLWREC_CHART:
        s.chartPos = start;
        ChartStart(p);
        break;
      case FLWREC_CHARTDATA: ChartData(p); break;
      case FLWREC_CHARTEND:
        if (ChartEnd(p)) return 0;
        break;
      default: SkipRecord(p); break;
    }
  }
}

// A chunk that starts inside a chart finds the chart's data again: it lives outside the spot.
int16_t FlwStreamSeek(HFILE file, HPROC proc) {
  const int16_t r = VwDefaultStreamSeek(file, proc);
  RDFLWPROC* p = VwProc<RDFLWPROC>(proc);
  if (!p) return r;
  p->file = file;
  // The flag lies outside the spot, so an end met while reading elsewhere would otherwise still
  // hold at the new position.
  p->ended = 0;
  if (p->spot.inChart && p->spot.chartPos > 0) ChartCollect(p, p->spot.pos);
  return r;
}

}  // namespace
}  // namespace flw

extern "C" {
uint16_t GETINT(HFILE, HPROC proc) {
  RDFLWPROC* p = VwProc<RDFLWPROC>(proc);
  // Reads from the reader's own stream and ignores the file handle. A missing proc gives the same
  // value as a read past the end.
  return p ? flw::Word(p) : 0xFFFF;
}
uint32_t GETLONG(HFILE, HPROC proc) {
  RDFLWPROC* p = VwProc<RDFLWPROC>(proc);
  return p ? flw::Dword(p) : 0xFFFFFFFFu;
}
}

// The dynamic size ends where frame begins, the same boundary up to which FlwStreamOpen clears the
// block, so members added ahead of frame are covered by both.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(RDFLWSPOT),
    .dynamicSize = offsetof(RDFLWPROC, frame),
    .procSize = sizeof(RDFLWPROC),
    .staticSize = 248,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = flw::kFormats,
    .formatCount = 1,
    .date = "Aug 17 1993",
    .time = "11:26:26",
    .streamOpen = flw::FlwStreamOpen,
    .streamSection = flw::FlwStreamSection,
    .streamRead = flw::FlwStreamRead,
    .streamSeek = flw::FlwStreamSeek,
};
