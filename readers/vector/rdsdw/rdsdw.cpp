// rdsdw: Ami Professional Draw drawings: a header ("SM", the drawing's size in twips and the end
// of the objects) and a chain of sized objects, shown as one vector section.
//
// Every drawing object ends a group, and the stream then stands at the next object's start,
// which is all a read needs besides the last pen.
#include <chunker.h>
#include <fileid.h>
#include <frame.h>
#include <vector.h>

#include <cstring>

#include "../vectoremit.h"
#include "rdsdw.h"

namespace {

// Walks a chain of sized objects and turns them into pen, brush and font attributes and drawing
// items. SdwStreamOpen checks the signature and takes the page size and end offset,
// SdwStreamSection declares the page, and SdwStreamRead calls Drawing::Object until the chain ends
// or a group end stops the read. Object seeks to spot.objectStart, reads the header, lets the
// helpers read the type's fields, then moves objectStart on, so a later read starts at the next
// object.
const VWFORMATENTRY kFormats[] = {{FIID_AMIDRAW, VWKIND_VECTOR, "Ami Professional Draw"}};

constexpr int32_t kFirstObject = 22;
constexpr int32_t kObjectHeader = 16;  // type, a byte, the size, 12 bytes
constexpr int32_t kGroupExtra = 22;    // a group start's object is followed by 22 more bytes

// At the end of the file Byte gives 0xFF and sets ended, which stays set, so a caller can read a
// run of fields and test once before using them.
struct Input {
  VXBUFFER* vx;
  bool ended = false;
  int Byte() {
    int c = VxGetByte(vx);
    if (c < 0) ended = true;
    return c & 0xFF;
  }
  void Skip(int n) {
    while (n-- > 0) Byte();
  }
  int16_t Le16() {
    int lo = Byte();
    return static_cast<int16_t>(lo | Byte() << 8);
  }
  POINTS Point() {
    POINTS p;
    p.x = Le16();
    p.y = Le16();
    return p;
  }
  SOVRECT Rect() {
    SOVRECT r;
    r.left = Le16();
    r.top = Le16();
    r.right = Le16();
    r.bottom = Le16();
    return r;
  }
  COLORREF Colour() {
    int r = Byte(), g = Byte(), b = Byte();
    Byte();
    return RGB(r, g, b);
  }
};

class Drawing {
 public:
  Drawing(RDSDWPROC* p) : p_(p), f_(&p->frame), in_{&p->frame.stream} {}

  // One object at the object start; false at the end of the drawing. *drawn says whether it
  // drew (and so ends a group).
  bool Object(bool* drawn);

 private:
  // Takes seven bytes: width, an unused byte, style and a four-byte colour. The pen lives in the
  // spot because other objects replace only part of it: Text just the colour, FillBlock all but
  // the style.
  void PenBlock() {
    const int width = in_.Byte();
    in_.Byte();
    p_->spot.pen.lopnStyle = static_cast<WORD>(in_.Byte());
    p_->spot.pen.lopnWidth = POINTS{int16_t(width), int16_t(width)};
    p_->spot.pen.lopnColor = in_.Colour();
    if (!in_.ended) VecAttr(f_, SOVA_PEN, p_->spot.pen);
  }
  void FillBlock();
  void List(int type);
  void Points(int type, const POINTS* pts, int n) {
    VecObject(f_, SOVO_BEGINPOINTS, SOVBEGINPOINTS{uint16_t(type), uint16_t(n)});
    VecObjectBytes(f_, SOVO_POINTS, pts, uint16_t(n * sizeof(POINTS)));
    VecObjectEmpty(f_, SOVO_ENDPOINTS);
  }
  void Text();

  RDSDWPROC* p_;
  const VWPROCFRAME* f_;
  Input in_;
};

// Takes 16 bytes, a length the size tests in Object count on, and sends pen and brush ahead of the
// shape that uses them.
void Drawing::FillBlock() {
  const int width = in_.Byte();
  in_.Byte();
  // The block's pen keeps the style of the last pen block.
  LOGPEN& pen = p_->spot.pen;
  pen.lopnWidth = POINTS{int16_t(width), int16_t(width)};
  pen.lopnColor = in_.Colour();
  const COLORREF colour = in_.Colour();
  in_.Skip(4);
  const uint16_t pattern = static_cast<uint16_t>(in_.Le16());
  if (in_.ended) return;
  VecAttr(f_, SOVA_PEN, pen);
  LOGBRUSH brush{BS_SOLID, colour, 0};
  // Patterns 1 to 4 are fixed greys that ignore the block's colour; 5 is solid in that colour. 6
  // to 11 become hatch styles 0 to 5, so 9 gives 3. 0 and anything above 11 leave the shape
  // unfilled.
  switch (pattern) {
    case 1:
    case 2: brush.lbColor = 0x00C0C0C0; break;
    case 3: brush.lbColor = 0x00808080; break;
    case 4: brush.lbColor = 0x00404040; break;
    case 5: break;
    case 6: case 7: case 8: case 9: case 10: case 11:
      brush.lbStyle = BS_HATCHED;
      brush.lbHatch = static_cast<int16_t>(pattern - 6);
      break;
    default: brush.lbStyle = BS_HOLLOW; break;
  }
  // Mode 2 is opaque, so the gaps of a hatch are painted too; Text goes back to 1. bkMode mirrors
  // the mode last sent, so the item goes out only on a change.
  if (brush.lbStyle == BS_HATCHED && p_->bkMode == 1) {
    p_->bkMode = 2;
    VecAttrWord(f_, SOVA_BKMODE, 2);
  }
  VecAttr(f_, SOVA_BRUSH, brush);
}

// A 16-bit count and the points, sent in batches the point buffer holds.
void Drawing::List(int type) {
  const uint16_t count = static_cast<uint16_t>(in_.Le16());
  if (in_.ended) return;
  VecObject(f_, SOVO_BEGINPOINTS, SOVBEGINPOINTS{uint16_t(type), count});
  for (uint32_t done = 0; done < count && !in_.ended;) {
    int n = 0;
    while (n < RDSDW_MAXPOINTS && done < count && !in_.ended) {
      p_->points[n++] = in_.Point();
      ++done;
    }
    // The file ended inside the point just stored, so that one is dropped. The end item still
    // follows, to close the begin item.
    if (in_.ended) --n;
    if (n > 0) VecObjectBytes(f_, SOVO_POINTS, p_->points, uint16_t(n * sizeof(POINTS)));
  }
  VecObjectEmpty(f_, SOVO_ENDPOINTS);
}

void Drawing::Text() {
  const POINTS at = in_.Point();
  const int16_t w = in_.Le16(), h = in_.Le16();
  LOGFONT font{};
  for (int i = 0; i < LF_FACESIZE; ++i) font.lfFaceName[i] = static_cast<char>(in_.Byte());
  font.lfFaceName[LF_FACESIZE - 1] = 0;
  font.lfPitchAndFamily = static_cast<BYTE>(in_.Byte());
  font.lfHeight = in_.Le16();
  p_->spot.pen.lopnColor = in_.Colour();
  const uint16_t flags = static_cast<uint16_t>(in_.Le16());
  in_.Le16();
  const int16_t angle = in_.Le16();
  const int16_t spacing = in_.Le16();
  if (in_.ended) return;
  VecAttr(f_, SOVA_PEN, p_->spot.pen);
  font.lfWeight = flags & 1 ? 700 : 400;
  font.lfItalic = (flags & 2) != 0;
  font.lfUnderline = (flags & 0x4C) != 0;
  font.lfStrikeOut = (flags & 0x80) != 0;
  // The angle is turned the other way round, in tenths of a degree: 900 becomes 2700, and 0
  // becomes a full turn, 3600.
  font.lfEscapement = font.lfOrientation = static_cast<int16_t>(3600 - angle);
  font.lfCharSet = 255;
  VecAttr(f_, SOVA_FONT, font);
  VecAttrWord(f_, SOVA_TEXTCHAREXTRA, static_cast<uint16_t>(spacing));
  // The characters up to their zero byte, which ends the text and is not drawn; a longer text
  // keeps what the buffer holds.
  BYTE* chars = p_->text + sizeof(SOVDRAWTEXT);
  uint16_t count = 0;
  // Unlike the fields above, a cut here does not drop the text: the characters read so far are
  // still sent, and Object then returns false.
  for (;;) {
    const int c = in_.Byte();
    if (in_.ended || c == 0) break;
    if (count < RDSDW_MAXTEXT - 1) chars[count++] = static_cast<BYTE>(c);
  }
  if (p_->bkMode == 2) {
    p_->bkMode = 1;
    VecAttrWord(f_, SOVA_BKMODE, 1);
  }
  SOVDRAWTEXT head{{at.x, at.y, int16_t(at.x + w), int16_t(at.y + h)}, 256, count};
  std::memcpy(p_->text, &head, sizeof head);
  VecObjectBytes(f_, SOVO_DRAWTEXT, p_->text, uint16_t(sizeof head + count));
}

bool Drawing::Object(bool* drawn) {
  RDSDWSPOT& s = p_->spot;
  *drawn = false;
  if (s.objectStart >= p_->endOffset) return false;
  VXSEEK(in_.vx, s.objectStart, 0);
  const int type = in_.Byte();
  in_.Byte();
  const uint16_t size = static_cast<uint16_t>(in_.Le16());
  in_.Skip(12);
  // A size that does not pass its own header would read the same object for ever.
  if (in_.ended || type == 0xFF || size < kObjectHeader) return false;
  switch (type) {
    case 2:
    case 3: {
      // Braces evaluate left to right, so the first point in the file is surely the line's first.
      SOVLINE line{in_.Point(), in_.Point()};
      PenBlock();
      if (!in_.ended) VecObject(f_, SOVO_LINE, line);
      break;
    }
    case 4:
      PenBlock();
      List(SOPT_POLYLINE);
      break;
    case 5:
      FillBlock();
      in_.Skip(8);
      List(SOPT_POLYGON);
      break;
    case 6:
    case 7: {
      const SOVRECT box = in_.Rect();
      FillBlock();
      in_.Skip(8);
      // Header 16, box 8, fill block 16, 8 skipped and four points of 4 bytes make 64; a smaller
      // object has the box alone. Corners exactly on the box, from top left down and round, give a
      // plain rectangle. Others go out as a polygon, so a turned rectangle keeps its shape.
      if (size >= 64) {
        POINTS c[4];
        for (POINTS& pt : c) pt = in_.Point();
        if (in_.ended) break;
        const bool upright = c[0].x == box.left && c[0].y == box.top && c[1].x == box.left &&
                             c[1].y == box.bottom && c[2].x == box.right && c[2].y == box.bottom &&
                             c[3].x == box.right && c[3].y == box.top;
        if (!upright) {
          Points(SOPT_POLYGON, c, 4);
          break;
        }
      }
      if (!in_.ended) VecObject(f_, SOVO_RECTANGLE, box);
      break;
    }
    case 8:
    case 9: {
      const SOVRECT box = in_.Rect();
      FillBlock();
      in_.Skip(8);
      const int16_t cw = in_.Le16(), ch = in_.Le16();
      // The fixed fields come to 52 bytes and 16 points add 64, so 116 is the least size that
      // holds them.
      if (size > 115) {
        // 16 points make a closed curve of 25: the corners' joins are doubled, and it closes
        // on its first point.
        POINTS* slot = p_->points;
        // 25 points are a start and eight Bezier pieces of three. Equal slots 3 and 4, and 5 and
        // 6, put a piece's control points on its ends, which makes that side straight; the pieces
        // from slots 0, 6, 12 and 18 are the rounded corners.
        int n = 0;
        for (int i = 0; i < 16; ++i) {
          const POINTS pt = in_.Point();
          slot[n++] = pt;
          const int placed = n - 1;
          if (placed == 3 || placed == 5 || placed == 9 || placed == 11 || placed == 15 || placed == 17 ||
              placed == 21)
            slot[n++] = pt;
        }
        slot[23] = slot[24] = slot[0];
        if (!in_.ended) Points(SOPT_CLOSEDBEZIER, slot, 25);
      } else if (!in_.ended) {
        VecObject(f_, SOVO_ROUNDRECT, SOVROUNDRECT{box, cw, ch});
      }
      break;
    }
    case 10:
    case 11: {
      const SOVRECT box = in_.Rect();
      FillBlock();
      in_.Skip(8);
      // 48 bytes of fields and 13 points of 4 make 100. The 13 are a start and four Bezier pieces.
      if (size >= 100) {
        for (int i = 0; i < 13; ++i) p_->points[i] = in_.Point();
        if (!in_.ended) Points(SOPT_CLOSEDBEZIER, p_->points, 13);
      } else if (!in_.ended) {
        VecObject(f_, SOVO_ELLIPSE, box);
      }
      break;
    }
    case 12: {
      SOVARC arc;
      arc.rect = in_.Rect();
      arc.start = in_.Point();
      arc.end = in_.Point();
      const int width = in_.Byte();
      in_.Byte();
      s.pen.lopnWidth = POINTS{int16_t(width), int16_t(width)};
      s.pen.lopnColor = in_.Colour();
      if (in_.ended) break;
      VecAttr(f_, SOVA_PEN, s.pen);
      // 38 bytes of fields, one skipped byte and four points make 55. The points form one Bezier
      // piece, sent in place of the arc.
      if (size > 54) {
        in_.Byte();
        for (int i = 0; i < 4; ++i) p_->points[i] = in_.Point();
        if (!in_.ended) Points(SOPT_BEZIER, p_->points, 4);
      } else {
        VecObject(f_, SOVO_ARC, arc);
      }
      break;
    }
    case 13: Text(); break;
    default: break;
  }
  if (in_.ended) return false;
  *drawn = type >= 2 && type <= 13;
  // Must move on before the caller ends the group, since a read that stops there resumes from
  // objectStart. A group start of size 16 at 22 leads to 22 + 16 + 22 = 60.
  s.objectStart += size + (type == 14 ? kGroupExtra : 0);
  VXSEEK(in_.vx, s.objectStart, 0);
  return true;
}

int16_t SdwStreamOpen(HFILE, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDSDWPROC* p = VwProc<RDSDWPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  if (formatId != FIID_AMIDRAW) return VWERR_NOTMINE;
  VecOpenInfo(info, kFormats[0], VWCHARSET_ANSI);
  // Stops short of frame, which holds the stream read just below.
  std::memset(p, 0, offsetof(RDSDWPROC, frame));
  Input in{&p->frame.stream};
  VXSEEK(in.vx, 0, 0);
  const int s = in.Byte(), m = in.Byte();
  if (in.ended || s != 'S' || m != 'M') return VWERR_BADFILE;
  VXSEEK(in.vx, 16, 0);
  const int16_t width = in.Le16(), height = in.Le16();
  // Unsigned, or an end offset of 40000 would turn negative and the first object would already lie
  // past it.
  p->endOffset = static_cast<uint16_t>(in.Le16());
  if (in.ended) return VWERR_BADFILE;
  p->header = CHVECTORHEADER{sizeof(CHVECTORHEADER), {0, 0, width, height}, 1440, 1440, CHVF_RGB, 0x00FFFFFF};
  p->spot.objectStart = kFirstObject;
  VXSEEK(in.vx, kFirstObject, 0);
  return VWERR_OK;
}

int16_t SdwStreamSection(HFILE, HPROC proc) {
  RDSDWPROC* p = VwProc<RDSDWPROC>(proc);
  if (p) VecDeclare(&p->frame, p->header);
  return 0;
}

int16_t SdwStreamRead(HFILE, HPROC proc) {
  RDSDWPROC* p = VwProc<RDSDWPROC>(proc);
  if (!p) return 0;
  const VWPROCFRAME* f = &p->frame;
  // bkMode is not part of the spot, so each read sets and sends 1 to make a resumed read begin
  // like the first.
  p->bkMode = 1;
  VecAttrWord(f, SOVA_BKMODE, 1);
  Drawing drawing(p);
  bool drawn = false;
  // Objects that draw nothing, such as a group start, end no group. A nonzero VecGroupEnd returns
  // without VecEnd, because the drawing goes on in the next read.
  while (drawing.Object(&drawn))
    if (drawn && VecGroupEnd(f)) return 0;
  VecEnd(f);
  return 0;
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(RDSDWSPOT),
    .dynamicSize = offsetof(RDSDWPROC, frame),
    .procSize = sizeof(RDSDWPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .date = "Aug  2 1993",
    .time = "14:07:00",
    .streamOpen = SdwStreamOpen,
    .streamSection = SdwStreamSection,
    .streamRead = SdwStreamRead,
};
