// rdpic: Lotus PIC chart pictures. After a 17-byte header the file is a run of drawing opcodes
// with big-endian operands, shown as one vector section on a fixed page of 3200 x 2311 units at
// 600 to the inch, y upward.
//
// Each opcode that draws ends a group (a restart point). The spot holds the current point,
// the character size, the pen, brush and font and the last text alignment: a read from any
// group end starts with exactly the attributes the first pass had there.
#include <chunker.h>
#include <fileid.h>
#include <frame.h>
#include <vector.h>

#include <cstring>

#include "../vectoremit.h"
#include "rdpic.h"

namespace {

const VWFORMATENTRY kFormats[] = {{FIID_LOTUSPIC, VWKIND_BITMAP, "Lotus PIC"}};

constexpr int32_t kFirstOpcode = 17;

const COLORREF kColours[16] = {
    0x00000000, 0x00AA0000, 0x0000AA00, 0x00AAAA00, 0x000000AA, 0x00AA00AA, 0x000055AA, 0x00AAAAAA,
    0x00555555, 0x00FF5555, 0x0055FF55, 0x00FFFF55, 0x005555FF, 0x00FF55FF, 0x0055FFFF, 0x00FFFFFF,
};

// Per low nibble of a text's attribute: lowered by half a character, and the text alignment
// (-1: the previous text's).
const struct {
  bool lower;
  int16_t align;
} kTextPlace[16] = {
    {true, 14}, {true, 8}, {false, 6}, {true, 10}, {false, 14}, {false, 0}, {false, 2}, {false, 8},
    {false, 10}, {false, -1}, {false, -1}, {false, -1}, {false, -1}, {false, -1}, {false, -1}, {false, -1},
};

// Byte input that remembers running into the end of the file, so a cut operand ends the picture.
struct Input {
  VXBUFFER* vx;
  bool ended = false;
  int Byte() {
    int c = VxGetByte(vx);
    if (c < 0) ended = true;
    return c;
  }
  int16_t Be16() {
    int hi = Byte(), lo = Byte();
    return static_cast<int16_t>((hi & 0xFF) << 8 | (lo & 0xFF));
  }
  POINTS Point() {
    POINTS p;
    p.x = Be16();
    p.y = Be16();
    return p;
  }
};

void ResetDrawing(RDPICPROC* p) {
  RDPICSPOT& s = p->spot;
  s.x = s.y = 0;
  s.charWidth = 120;
  s.charHeight = 240;
  s.align = 0;
  s.pen = LOGPEN{PS_SOLID, {1, 1}, 0};
  s.brush = LOGBRUSH{BS_SOLID, 0, 0};
  std::memset(&s.font, 0, sizeof s.font);
  s.font.lfWeight = 400;
  s.font.lfPitchAndFamily = 0x10;
}

int16_t PicStreamOpen(HFILE, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDPICPROC* p = VwProc<RDPICPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  if (formatId != FIID_LOTUSPIC) return VWERR_NOTMINE;
  VecOpenInfo(info, kFormats[0], VWCHARSET_PC);
  std::memset(p, 0, offsetof(RDPICPROC, frame));
  p->header = CHVECTORHEADER{sizeof(CHVECTORHEADER), {0, 2311, 3200, 0}, 600, 600, CHVF_RGB | CHVF_FLIPY,
                             0x00FFFFFF};
  ResetDrawing(p);
  VXSEEK(&p->frame.stream, kFirstOpcode, 0);
  return VWERR_OK;
}

int16_t PicStreamSection(HFILE, HPROC proc) {
  RDPICPROC* p = VwProc<RDPICPROC>(proc);
  if (!p) return 0;
  ResetDrawing(p);
  VXSEEK(&p->frame.stream, kFirstOpcode, 0);
  VecDeclare(&p->frame, p->header);
  return 0;
}

// 0x30 and 0xD0: a count byte and count + 1 points; points past the buffer are read and dropped.
// False when the file ends inside the list.
bool Polygon(RDPICPROC* p, Input& in, uint16_t fillMode) {
  const int total = in.Byte() + 1;
  int kept = 0;
  for (int i = 0; i < total && !in.ended; ++i) {
    POINTS pt = in.Point();
    if (kept < RDPIC_MAXPOINTS) p->points[kept++] = pt;
  }
  if (in.ended) return false;
  const VWPROCFRAME* f = &p->frame;
  VecAttrWord(f, SOVA_POLYFILLMODE, fillMode);
  VecObject(f, SOVO_BEGINPOINTS, SOVBEGINPOINTS{SOPT_POLYGON, uint16_t(kept)});
  VecObjectBytes(f, SOVO_POINTS, p->points, uint16_t(kept * sizeof(POINTS)));
  VecObjectEmpty(f, SOVO_ENDPOINTS);
  return true;
}

// 0xA8: an attribute byte, then the characters up to a zero byte. What the buffer cannot hold
// is read and dropped. False when the file ends first.
bool Text(RDPICPROC* p, Input& in) {
  RDPICSPOT& s = p->spot;
  const int a = in.Byte();
  BYTE* chars = p->text + sizeof(SOVTEXT);
  uint16_t count = 0;
  for (;;) {
    int c = in.Byte();
    if (c <= 0) break;
    if (count < RDPIC_MAXTEXT) chars[count++] = static_cast<BYTE>(c);
  }
  if (in.ended) return false;
  static const int16_t kDirections[4] = {0, 2700, 1800, 900};
  const int high = (a >> 4) & 0xF;
  const int16_t direction = high < 4 ? kDirections[high] : 0;
  s.font.lfHeight = s.charHeight;
  s.font.lfWidth = 0;
  s.font.lfEscapement = s.font.lfOrientation = direction;
  const VWPROCFRAME* f = &p->frame;
  VecAttr(f, SOVA_FONT, s.font);
  const auto& place = kTextPlace[a & 0xF];
  if (place.align >= 0) s.align = static_cast<uint16_t>(place.align);
  SOVTEXT head;
  head.point.x = s.x;
  head.point.y = static_cast<int16_t>(place.lower ? s.y - s.charHeight / 2 : s.y);
  head.align = s.align;
  head.count = count;
  std::memcpy(p->text, &head, sizeof head);
  VecObjectBytes(f, SOVO_TEXT, p->text, uint16_t(sizeof head + count));
  return true;
}

int16_t PicStreamRead(HFILE, HPROC proc) {
  RDPICPROC* p = VwProc<RDPICPROC>(proc);
  if (!p) return 0;
  RDPICSPOT& s = p->spot;
  const VWPROCFRAME* f = &p->frame;
  VecAttrWord(f, SOVA_BKMODE, 1);
  VecAttr(f, SOVA_PEN, s.pen);
  VecAttr(f, SOVA_FONT, s.font);
  VecAttr(f, SOVA_BRUSH, s.brush);
  Input in{&p->frame.stream};
  for (;;) {
    const int op = in.Byte();
    bool drawn = false;
    if (op == 0x30) {
      drawn = Polygon(p, in, 1);
    } else if (op == 0xD0) {
      // Outlined in black, then the pen's own colour again.
      const COLORREF own = s.pen.lopnColor;
      s.pen.lopnColor = 0;
      VecAttr(f, SOVA_PEN, s.pen);
      s.pen.lopnColor = own;
      drawn = Polygon(p, in, 2);
      if (drawn) {
        if (VecGroupEnd(f)) return 0;
        VecAttr(f, SOVA_PEN, s.pen);
        continue;
      }
    } else if (op == 0xA0) {
      POINTS pt = in.Point();
      if (!in.ended) s.x = pt.x, s.y = pt.y;
      continue;
    } else if (op == 0xA2) {
      POINTS to = in.Point();
      if (!in.ended) {
        VecObject(f, SOVO_LINE, SOVLINE{{s.x, s.y}, to});
        s.x = to.x, s.y = to.y;
        drawn = true;
      }
    } else if (op == 0xA7) {
      in.Byte();
      continue;
    } else if (op == 0xA8) {
      drawn = Text(p, in);
    } else if (op == 0xAC) {
      int16_t w = in.Be16(), h = in.Be16();
      if (!in.ended) s.charWidth = w, s.charHeight = h;
      continue;
    } else if (op >= 0xB0 && op <= 0xBF) {
      s.pen.lopnColor = s.brush.lbColor = kColours[op - 0xB0];
      VecAttr(f, SOVA_PEN, s.pen);
      VecAttr(f, SOVA_BRUSH, s.brush);
      continue;
    }
    if (!drawn) break;  // any other opcode, or the end of the file
    if (VecGroupEnd(f)) return 0;
  }
  VecEnd(f);
  return 0;
}

}  // namespace

extern const VWREADERDESC VwReaderDesc = {
    .spotSize = sizeof(RDPICSPOT),
    .dynamicSize = offsetof(RDPICPROC, frame),
    .procSize = sizeof(RDPICPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .date = "Aug  2 1993",
    .time = "13:56:53",
    .streamOpen = PicStreamOpen,
    .streamSection = PicStreamSection,
    .streamRead = PicStreamRead,
};
