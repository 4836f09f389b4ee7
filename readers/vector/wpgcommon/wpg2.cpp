// The second-generation WordPerfect Graphics reader.
//
// Records: class byte, type byte (0xFF ends the data), extension and body length, each a byte
// that 0xFF widens to 16 bits (and a set bit 15 to 32 for the length). Every record is read from
// its body start and the next one begins at its body end, however much of the body was read.
// Arrays (points, palette entries, image entries) stop at the body end: a cut record gives what
// it holds.
#include "wpg2.h"

#include "raster.h"

#include <algorithm>
#include <cstring>

namespace {

struct Wpg2 {
  HFILE file;
  WPG2SPOT* s;
  WPG2STATE* st;
  VWPROCFRAME* f;

  int Byte() { return RbGetByte(file, &st->rb); }
  uint16_t Word() { return RBGETINT(file, &st->rb); }
  uint32_t Long() { return RBGETLONG(file, &st->rb); }
  int32_t Tell() const { return RBTELL(&st->rb); }
  void Seek(int32_t pos) { RBSEEK(file, &st->rb, pos, 0); }
  bool AtEnd() const { return st->rb.atEnd && st->rb.remaining <= 0; }
  // A coordinate at the file's precision: 32-bit values keep their integer half.
  int16_t Coord() {
    if (st->precision == 0) return static_cast<int16_t>(Word());
    return static_cast<int16_t>(Long() >> 16);
  }
};

struct Record {
  uint8_t type;
  uint32_t extension;
  int32_t bodyStart;
  int32_t bodyEnd;
  int32_t Left(const Wpg2& r) const { return std::max<int32_t>(0, bodyEnd - r.Tell()); }
};

// False at the end of the data (type 0xFF, which the end of the file reads as).
bool ReadHeader(Wpg2& r, Record& rec) {
  r.Byte();  // class
  rec.type = static_cast<uint8_t>(r.Byte());
  if (rec.type == 0xFF) return false;
  uint32_t ext = static_cast<uint8_t>(r.Byte());
  if (ext == 0xFF) {
    ext = r.Word();
    if (ext & 0x8000) r.Word();
  }
  uint32_t len = static_cast<uint8_t>(r.Byte());
  if (len == 0xFF) {
    len = r.Word();
    if (len & 0x8000) len = (len & 0x7FFF) << 16 | r.Word();
  }
  rec.extension = ext;
  rec.bodyStart = r.Tell();
  rec.bodyEnd = static_cast<int32_t>(std::min<int64_t>(int64_t(rec.bodyStart) + len, 0x7FFFFFFF));
  r.s->bodyLength = static_cast<int32_t>(len);
  return true;
}

// The end of the input: the reads answer -1 from now on.
void End(Wpg2& r) {
  WpgBreak(r.f, SOBREAK_EOF);
  r.st->ended = 1;
}

// The next record starts at this one's body end, whether the reads fell short of it or ran past
// it: one record read at the wrong width must not put the rest of the stream out of step.
void SkipRest(Wpg2& r, const Record& rec) {
  if (r.Tell() != rec.bodyEnd) r.Seek(rec.bodyEnd);
}

// A 16.16 value as a ratio numerator over den (100 or 1000).
int16_t Ratio(uint32_t v, int den) {
  const int32_t whole = static_cast<int16_t>(v >> 16);
  const int32_t frac = static_cast<int32_t>(v & 0xFFFF) / (den == 100 ? 655 : 65);
  return static_cast<int16_t>(whole * den + frac);
}

// The attribute block: the object transform into st->transform; answers the flags word, whose
// high bits say framed (0x8000), closed (0x4000) and filled (0x2000).
uint16_t ReadAttributes(Wpg2& r) {
  SOVTRANSFORM& t = r.st->transform;
  std::memset(&t, 0, sizeof t);
  const uint16_t flags = r.Word();
  if (flags & 0x80) r.Word();
  if (flags & 0x20) r.Word();
  // The ratio of a 16.16 value over d; marked in the flags when it is not the unmarked value.
  auto scale = [&](uint8_t mark, uint32_t v, int d, int unmarked) {
    const int16_t num = Ratio(v, d);
    if (num != unmarked) t.flags |= mark;
    return num;
  };
  if (flags & 0x10) {
    r.Word();
    t.angle = static_cast<int16_t>(static_cast<int16_t>(r.Word()) * 10);
    uint32_t xx = r.Long(), yy = r.Long(), xy = r.Long(), yx = r.Long();
    t.xFromXNum = scale(SOVT_XSCALE, xx, 100, 100), t.xFromXDen = 100;
    t.yFromYNum = scale(SOVT_YSCALE, yy, 100, 100), t.yFromYDen = 100;
    t.xFromYNum = scale(SOVT_XFROMY, xy, 1000, 0), t.xFromYDen = 1000;
    t.yFromXNum = scale(SOVT_YFROMX, yx, 1000, 0), t.yFromXDen = 1000;
  } else {
    if (flags & 0x08) {
      uint32_t xx = r.Long(), yy = r.Long();
      t.xFromXNum = scale(SOVT_XSCALE, xx, 1000, 1000), t.xFromXDen = 1000;
      t.yFromYNum = scale(SOVT_YSCALE, yy, 1000, 1000), t.yFromYDen = 1000;
    }
    if (flags & 0x04) {
      uint32_t xy = r.Long(), yx = r.Long();
      t.xFromYNum = scale(SOVT_XFROMY, xy, 1000, 0), t.xFromYDen = 1000;
      t.yFromXNum = scale(SOVT_YFROMX, yx, 1000, 0), t.yFromXDen = 1000;
    }
  }
  if (flags & 0x02) {
    r.Word();
    t.xOffset = static_cast<int16_t>(r.Long());
    r.Word();
    t.yOffset = static_cast<int16_t>(r.Long());
    if (t.xOffset) t.flags |= SOVT_XOFFSET;
    if (t.yOffset) t.flags |= SOVT_YOFFSET;
  }
  if (flags & 0x01) r.Long(), r.Long();
  return flags;
}

bool TransformMarked(const Wpg2& r) { return r.st->transform.flags != 0; }

void SendTransform(Wpg2& r, const SOVTRANSFORM& t) {
  uint8_t item[2 + sizeof t];
  const WORD one = 1;
  std::memcpy(item, &one, 2);
  std::memcpy(item + 2, &t, sizeof t);
  WpgAttr(r.f, SOVA_TRANSFORM, item, sizeof item);
}

void SendIdentity(Wpg2& r) {
  SOVTRANSFORM t{};
  t.flags = SOVT_IDENTITY;
  SendTransform(r, t);
}

void DefaultFont(LOGFONT* lf) {
  std::memset(lf, 0, sizeof *lf);
  lf->lfWeight = 400;
  lf->lfPitchAndFamily = 0x51;
}

void StartPenAndBrush(WPG2SPOT* s) {
  s->brush = LOGBRUSH{BS_SOLID, RGB(0, 0, 0), 0};
  s->pen = LOGPEN{PS_SOLID, {5, 5}, RGB(0, 0, 0)};
}

// ---- Prescan ---------------------------------------------------------------------------------

enum Found { kNothing, kVector, kBitmap, kBadBitmap, kNoBitmap };

struct FormatRow {
  uint16_t bits;
  uint16_t flags;
  uint16_t palette;
};
// Colour formats 1 to 12.
const FormatRow kFormats[13] = {
    {0, 0, 0},
    {1, CHBF_BILEVEL, 0},   {2, CHBF_PALETTE, 4},   {4, CHBF_PALETTE, 16}, {8, CHBF_PALETTE, 256},
    {16, CHBF_GREY, 256},   {16, CHBF_RGBORDER, 256}, {16, 0x20, 256},     {24, 0x20, 256},
    {32, 0x20, 256},        {24, 0x20, 256},        {32, 0x20, 256},       {8, CHBF_GREY, 256},
};

// The bits per pixel a format is delivered in: 2 as 4, 16 and 32 as 24, 16-bit grey as 8.
uint16_t OutBits(uint8_t format) {
  switch (format) {
    case 2: return 4;
    case 5: return 8;
    case 6: case 7: case 9: case 11: return 24;
    default: return kFormats[format].bits;
  }
}

void ReadPalette(Wpg2& r, const Record& rec, bool wide) {
  const uint32_t start = r.Word(), count = r.Word();
  const int entry = wide ? 8 : 4;
  for (uint32_t i = 0; i < count && rec.Left(r) >= entry; ++i) {
    uint8_t c[3];
    for (int k = 0; k < 3; ++k) c[k] = static_cast<uint8_t>(wide ? r.Word() : r.Byte());
    wide ? r.Word() : r.Byte();
    if (start + i < 256) std::memcpy(r.st->colours.rgb[start + i], c, 3);
  }
}

// Walks the records from the content start to the first picture record. With send, declares
// the section as it goes (VWSTREAMSECTION); without, only finds what the section will be (the
// open). The bitmap case ends at the pixel data, the vector case back at the content start.
Found Prescan(Wpg2& r, bool send) {
  WPG2STATE* st = r.st;
  st->contentStart = r.Tell();
  st->mode = WPG2_NONE;
  uint32_t wanted = 0, images = 0;
  CHBITMAPHEADER& bh = st->bheader;
  std::memset(&bh, 0, sizeof bh);
  bh.size = sizeof bh;
  bh.tileHeight = 1;
  bh.planes = 1;
  Record rec;
  while (ReadHeader(r, rec)) {
    bool skip = true;
    switch (rec.type) {
      case 1: {
        const uint16_t ux = r.Word(), uy = r.Word();
        st->precision = static_cast<uint8_t>(r.Byte());
        const int16_t x1 = r.Coord(), y1 = r.Coord(), x2 = r.Coord(), y2 = r.Coord();
        CHVECTORHEADER& vh = st->vheader;
        vh.size = sizeof vh;
        vh.bounds[0] = x1, vh.bounds[1] = y2, vh.bounds[2] = x2, vh.bounds[3] = y1;
        vh.unitsX = ux, vh.unitsY = uy;
        vh.vflags = CHVF_FLIPY;
        vh.backgroundColour = 0x00FFFFFF;
        DefaultFont(&r.s->font);
        if (send) WpgAttrRec(r.f, SOVA_FONT, r.s->font);
        break;
      }
      case 12: ReadPalette(r, rec, false); break;
      case 13: ReadPalette(r, rec, true); break;
      case 14: {
        const uint16_t width = r.Word(), height = r.Word();
        const uint8_t format = static_cast<uint8_t>(r.Byte());
        st->compression = static_cast<uint8_t>(r.Byte());
        if (format < 1 || format > 12) return kBadBitmap;
        if (width == 0 || height == 0) return kNoBitmap;
        st->format = format;
        st->fileBits = kFormats[format].bits;
        st->paletteCount = kFormats[format].palette;
        bh.flags = static_cast<WORD>(bh.flags | kFormats[format].flags);
        bh.width = bh.tileWidth = width;
        bh.height = height;
        bh.bitsPerPixel = OutBits(format);
        st->dataStart = r.Tell();
        st->mode = WPG2_BITMAP;
        if (send) {
          VwSortn<SORTN_PUTSECTIONTYPE>(r.f, int16_t(CHSEC_BITMAP));
          VwSortn<SORTN_PUTBITMAPHEADER>(r.f, static_cast<const CHBITMAPHEADER*>(&bh));
          if (st->paletteCount > 2) {
            VwSortn<SORTN_STARTPALETTE>(r.f);
            for (int i = 0; i < st->paletteCount; ++i) {
              const uint8_t* c = st->colours.rgb[i];
              VwSortn<SORTN_PUTPALETTEENTRY>(r.f, uint16_t(c[0]), uint16_t(c[1]), uint16_t(c[2]));
            }
            VwSortn<SORTN_ENDPALETTE>(r.f);
          }
        }
        return kBitmap;
      }
      case 15: case 16: case 17: case 21: case 22: case 23: case 24: case 25: case 26:
      case 28: case 29: case 30: case 31:
        st->mode = WPG2_VECTOR;
        st->vheader.vflags |= CHVF_RGB;
        if (send) {
          VwSortn<SORTN_PUTSECTIONTYPE>(r.f, int16_t(CHSEC_VECTOR));
          VwSortn<SORTN_PUTVECTORHEADER>(r.f, static_cast<const CHVECTORHEADER*>(&st->vheader));
        }
        r.Seek(st->contentStart);
        return kVector;
      case 27: {
        ReadAttributes(r);
        if (st->transform.flags & SOVT_YSCALE) bh.flags |= CHBF_BOTTOMUP;
        const int16_t x1 = r.Coord(), y1 = r.Coord(), x2 = r.Coord(), y2 = r.Coord();
        bh.width = static_cast<WORD>(x2 - x1);
        bh.height = static_cast<WORD>(y2 - y1);
        bh.tileHeight = 1;
        bh.planes = 1;
        bh.xResolution = r.Word();
        bh.yResolution = r.Word();
        break;
      }
      case 33: {
        ReadAttributes(r);
        for (int i = 0; i < 4; ++i) r.Coord();
        const uint32_t count = r.Word();
        for (uint32_t i = 1; i <= count && rec.Left(r) >= 8; ++i) {
          if (r.Byte() == 2) wanted = i;
          for (int k = 0; k < 7; ++k) r.Byte();
        }
        images = 0;
        break;
      }
      case 18:
        if (wanted && ++images == wanted) {
          r.Word();
          st->contentStart = r.Tell();
          skip = false;
        }
        break;
      default: break;
    }
    if (skip) SkipRest(r, rec);
  }
  return kNothing;
}

// ---- Vector reader ---------------------------------------------------------------------------

// The outline and fill switch: an object that is not framed is drawn with no pen, one that is
// not filled with a hollow brush; Restore sends back what was changed.
struct Switch {
  bool pen = false, brush = false;
  WORD penStyle = 0, brushStyle = 0;
  void Apply(Wpg2& r, uint16_t flags) {
    if (!(flags & 0x8000)) {
      pen = true;
      penStyle = r.s->pen.lopnStyle;
      r.s->pen.lopnStyle = PS_NULL;
      WpgAttrRec(r.f, SOVA_PEN, r.s->pen);
    }
    if (!(flags & 0x2000)) {
      brush = true;
      brushStyle = r.s->brush.lbStyle;
      r.s->brush.lbStyle = BS_HOLLOW;
      WpgAttrRec(r.f, SOVA_BRUSH, r.s->brush);
    }
  }
  void Restore(Wpg2& r) {
    if (pen) {
      r.s->pen.lopnStyle = penStyle;
      WpgAttrRec(r.f, SOVA_PEN, r.s->pen);
    }
    if (brush) {
      r.s->brush.lbStyle = brushStyle;
      WpgAttrRec(r.f, SOVA_BRUSH, r.s->brush);
    }
  }
};

// Sends the object transform before a shape or text when one was marked.
void ObjectTransform(Wpg2& r) {
  if (!TransformMarked(r)) return;
  SendTransform(r, r.st->transform);
  r.s->transformSent = 1;
}

// A point list of count points read from the body (cut at its end).
void PointRecord(Wpg2& r, const Record& rec, WORD type, uint32_t count) {
  const int size = r.st->precision ? 8 : 4;
  count = std::min<uint32_t>(count, static_cast<uint32_t>(rec.Left(r)) / size);
  WpgPointList list(r.f, type, static_cast<WORD>(count));
  for (uint32_t i = 0; i < count; ++i) {
    const int16_t x = r.Coord(), y = r.Coord();
    list.Add(x, y);
  }
  list.End();
}

void PolyCurve(Wpg2& r, const Record& rec, bool closed) {
  const int size = r.st->precision ? 8 : 4;
  uint32_t nodes = r.Word();
  nodes = std::min<uint32_t>(nodes, static_cast<uint32_t>(rec.Left(r)) / (3 * size));
  nodes = std::min<uint32_t>(nodes, 21000);  // 3t + 1 points counted in 16 bits
  if (nodes == 0) {
    WpgPointList(r.f, closed ? SOPT_CLOSEDBEZIER : SOPT_BEZIER, 0).End();
    return;
  }
  const WORD count = static_cast<WORD>(closed ? 3 * nodes + 1 : 3 * nodes);
  WpgPointList list(r.f, closed ? SOPT_CLOSEDBEZIER : SOPT_BEZIER, count);
  const int16_t inX = r.Coord(), inY = r.Coord();
  const int16_t n1X = r.Coord(), n1Y = r.Coord();
  list.Add(n1X, n1Y);
  int16_t lastX = n1X, lastY = n1Y;
  for (uint32_t i = 0; i < 3 * nodes - 2; ++i) {
    lastX = r.Coord(), lastY = r.Coord();
    list.Add(lastX, lastY);
  }
  if (closed) {
    list.Add(inX, inY);
    list.Add(n1X, n1Y);
  } else {
    list.Add(lastX, lastY);
  }
  list.End();
}

void SendText(Wpg2& r, WORD count) {
  WPG2SPOT* s = r.s;
  const VWPROCFRAME* f = r.f;
  if (!s->textBlock) {
    SOVTEXT t{s->textAt, s->textAlign, count};
    WpgTextItem(f, SOVO_TEXT, &t, sizeof t, r.st->text, count);
    return;
  }
  SOVBEGINFRAME b{};
  b.frame = s->frame;
  WpgObjectRec(f, SOVO_BEGINFRAME, b);
  WpgAttrRec(f, SOVA_FRAMEINDENTS, SOVFRAMEINDENTS{0, 0, 0});
  WpgWordAttr(f, SOVA_FRAMEALIGN, 1);
  SOVFRAMETEXT t{count};
  WpgTextItem(f, SOVO_FRAMETEXT, &t, sizeof t, r.st->text, count);
  WpgObject(f, SOVO_FRAMEPARAEND, nullptr, 0);
  WpgObject(f, SOVO_ENDFRAME, nullptr, 0);
  if (s->groupOpen) {
    WpgObject(f, SOVO_ENDGROUP, nullptr, 0);
    s->groupOpen = 0;
  }
}

// A text data record: characters below 127 kept, a few codes mapped, the variable codes that
// set the font height and the text colour obeyed, everything else dropped.
void TextData(Wpg2& r, const Record& rec) {
  WORD n = 0;
  auto keep = [&](char c) {
    if (n < WPG2_TEXTMAX) r.st->text[n++] = c;
  };
  while (r.Tell() < rec.bodyEnd && !r.AtEnd()) {
    const int32_t at = r.Tell();
    const int c = r.Byte();
    if (c < 127) {
      keep(static_cast<char>(c));
    } else if (c == 0x80 || c == 0x81) {
      keep(' ');
    } else if (c == 0x83 || c == 0x84) {
      keep('-');
    } else if (c == 0xD3 || c == 0xD4 || c == 0xE0 || c == 0xE1) {
      const int sub = r.Byte();
      const uint16_t total = r.Word();
      if (c == 0xD4 && sub == 0x1B) {
        r.Byte(), r.Byte(), r.Word(), r.Word();
        const uint16_t m = r.Word();
        r.s->font.lfHeight = static_cast<int16_t>(m / 4);
        r.s->font.lfWidth = static_cast<int16_t>(m / 8);
        WpgAttrRec(r.f, SOVA_FONT, r.s->font);
      } else if (c == 0xE1 && sub == 0x0C) {
        if (r.Word() & 0x40) {
          const uint8_t red = static_cast<uint8_t>(r.Byte()), green = static_cast<uint8_t>(r.Byte()),
                        blue = static_cast<uint8_t>(r.Byte());
          const COLORREF colour = RGB(red, green, blue);
          WpgAttrRec(r.f, SOVA_TEXTCOLOR, colour);
        }
      }
      const int32_t end = std::min<int64_t>(int64_t(at) + std::max<uint16_t>(total, 4), rec.bodyEnd);
      if (r.Tell() < end) r.Seek(end);
    } else if (c == 0xF0) {
      r.Byte(), r.Byte(), r.Byte();
    }
  }
  SendText(r, n);
}

// A colour as red, green, blue and alpha: bytes, or 16-bit values whose high bytes count.
COLORREF ReadColour(Wpg2& r, bool wide) {
  uint8_t c[4];
  for (uint8_t& v : c) v = static_cast<uint8_t>(wide ? r.Word() >> 8 : r.Byte());
  return RGB(c[0], c[1], c[2]);
}

// The brush's colour: a type byte, then one colour (type 0) or a count and the colours of a
// gradient, which is drawn solid in the mean of its colours.
void BrushColour(Wpg2& r, const Record& rec, bool wide) {
  LOGBRUSH& b = r.s->brush;
  const int entry = wide ? 8 : 4;
  if (r.Byte() == 0) {
    if (rec.Left(r) < entry) return;
    b.lbColor = ReadColour(r, wide);
  } else {
    const uint32_t count = r.Word();
    uint32_t sum[3] = {0, 0, 0}, n = 0;
    for (; n < count && rec.Left(r) >= entry; ++n) {
      const COLORREF c = ReadColour(r, wide);
      for (int k = 0; k < 3; ++k) sum[k] += (c >> (8 * k)) & 0xFF;
    }
    if (n == 0) return;
    b.lbColor = RGB(sum[0] / n, sum[1] / n, sum[2] / n);
    if (b.lbStyle == BS_HOLLOW) b.lbStyle = BS_SOLID;
  }
  WpgAttrRec(r.f, SOVA_BRUSH, b);
}

void BrushPattern(Wpg2& r) {
  const uint16_t p = r.Word();
  LOGBRUSH& b = r.s->brush;
  int hatch = -1;
  if (p >= 4 && p <= 31) {
    switch (p) {
      case 8: case 9: hatch = HS_HORIZONTAL; break;
      case 10: case 11: hatch = HS_VERTICAL; break;
      case 12: case 13: hatch = HS_FDIAGONAL; break;
      case 14: case 15: hatch = HS_BDIAGONAL; break;
      case 4: case 5: case 18: case 25: case 27: hatch = HS_CROSS; break;
      default: hatch = HS_DIAGCROSS; break;
    }
  }
  if (hatch >= 0) {
    b.lbStyle = BS_HATCHED;
    b.lbHatch = static_cast<int16_t>(hatch);
  } else {
    b.lbStyle = BS_SOLID;
    b.lbHatch = 0;
  }
  if (r.s->quietPatterns == 0) WpgAttrRec(r.f, SOVA_BRUSH, b);
}

// One record of the vector reader; true when it drew something.
bool VectorRecord(Wpg2& r, const Record& rec) {
  WPG2SPOT* s = r.s;
  const VWPROCFRAME* f = r.f;
  switch (rec.type) {
    case 1:
      WpgWordAttr(f, SOVA_BKMODE, TRANSPARENT);
      StartPenAndBrush(s);
      WpgAttrRec(f, SOVA_BRUSH, s->brush);
      WpgAttrRec(f, SOVA_PEN, s->pen);
      s->quietPatterns = static_cast<uint16_t>(std::min<uint32_t>(rec.extension + 1, 0xFFFF));
      return false;
    case 15:
      TextData(r, rec);
      return true;
    case 21: case 22: {
      const uint16_t flags = ReadAttributes(r);
      const bool closed = flags & 0x4000;
      const uint32_t count = r.Word();
      ObjectTransform(r);
      Switch sw;
      if (rec.type == 22 || closed) sw.Apply(r, flags);
      const WORD type = rec.type == 21 ? (closed ? SOPT_POLYGON : SOPT_POLYLINE)
                                       : (closed ? SOPT_CLOSEDSPLINE : SOPT_SPLINE);
      PointRecord(r, rec, type, count);
      sw.Restore(r);
      return true;
    }
    case 23: {
      const uint16_t flags = ReadAttributes(r);
      ObjectTransform(r);
      Switch sw;
      sw.Apply(r, flags);
      PolyCurve(r, rec, flags & 0x4000);
      sw.Restore(r);
      return true;
    }
    case 24: {
      ReadAttributes(r);
      const int16_t x1 = r.Coord(), y1 = r.Coord(), x2 = r.Coord(), y2 = r.Coord();
      ObjectTransform(r);
      WpgObjectRec(f, SOVO_RECTANGLE, SOVRECT{x1, y1, x2, y2});
      return true;
    }
    case 25: {
      const uint16_t flags = ReadAttributes(r);
      const int16_t cx = r.Coord(), cy = r.Coord(), rx = r.Coord(), ry = r.Coord();
      ObjectTransform(r);
      Switch sw;
      sw.Apply(r, flags);
      WpgObjectRec(f, SOVO_ELLIPSE,
                   SOVRECT{int16_t(cx - rx), int16_t(cy - ry), int16_t(cx + rx), int16_t(cy + ry)});
      sw.Restore(r);
      return true;
    }
    case 26: {
      const uint16_t flags = ReadAttributes(r);
      s->polyPen = s->pen;
      s->polyBrush = s->brush;
      s->polyFlags = static_cast<uint16_t>(SODP_FRAME | (flags & 0x2000 ? SODP_FILL : 0));
      s->polyLeft = static_cast<int32_t>(std::min<uint32_t>(rec.extension + 1, 0x7FFFFFFF));
      uint8_t item[sizeof(SOVBEGINPATH) + sizeof(SOVTRANSFORM)];
      SOVBEGINPATH head{12, {0, 0, 0, 0}, 0};
      WORD size = sizeof head;
      if (TransformMarked(r)) {
        head.count = 1;
        std::memcpy(item + sizeof head, &r.st->transform, sizeof(SOVTRANSFORM));
        size = sizeof item;
      }
      std::memcpy(item, &head, sizeof head);
      WpgObject(f, SOVO_BEGINPATH, item, size);
      return false;
    }
    case 27:
      ReadAttributes(r);
      return false;
    case 28: {
      ReadAttributes(r);
      r.Word();
      s->textAt.x = r.Coord();
      s->textAt.y = r.Coord();
      const int h = r.Byte(), v = r.Byte();
      const int16_t rotation = static_cast<int16_t>(r.Long() * 10u);
      s->textAlign = static_cast<uint16_t>((h == 0 ? TA_LEFT : h == 2 ? TA_RIGHT : TA_CENTER) |
                                           (v == 2 || v == 3 ? TA_BASELINE : 0));
      s->textBlock = 0;
      ObjectTransform(r);
      if (rotation != s->font.lfEscapement) {
        s->font.lfEscapement = s->font.lfOrientation = rotation;
        WpgAttrRec(f, SOVA_FONT, s->font);
      }
      return false;
    }
    case 29: {
      ReadAttributes(r);
      const int16_t x1 = r.Coord(), y1 = r.Coord(), x2 = r.Coord(), y2 = r.Coord();
      s->frame = SOVRECT{x1, y2, x2, y1};
      s->textBlock = 1;
      if (TransformMarked(r)) {
        SOVTRANSFORM t = r.st->transform;
        if (t.angle != 0) t.flags = static_cast<BYTE>((t.flags & 0x0F) | SOVT_ROTATE);
        uint8_t item[sizeof(SOVBEGINGROUP) + sizeof t];
        SOVBEGINGROUP head{12, s->frame, 1};
        std::memcpy(item, &head, sizeof head);
        std::memcpy(item + sizeof head, &t, sizeof t);
        WpgObject(f, SOVO_BEGINGROUP, item, sizeof item);
        s->groupOpen = 1;
        std::memset(&r.st->transform, 0, sizeof r.st->transform);
      }
      WpgAttrRec(f, SOVA_FONT, s->font);
      return false;
    }
    case 37:
      s->pen.lopnColor = ReadColour(r, false);
      WpgAttrRec(f, SOVA_PEN, s->pen);
      return false;
    case 43: case 44: {
      // Two 16-bit values, or two 16.16 values whose integer halves count: the body says which
      // (a file of 16-bit precision writes the short form).
      const bool wide = rec.bodyEnd - rec.bodyStart >= 8;
      const int16_t w = wide ? static_cast<int16_t>(r.Long() >> 16) : static_cast<int16_t>(r.Word());
      const int16_t h = wide ? static_cast<int16_t>(r.Long() >> 16) : static_cast<int16_t>(r.Word());
      s->pen.lopnWidth.x = w;
      s->pen.lopnWidth.y = h;
      WpgAttrRec(f, SOVA_PEN, s->pen);
      return false;
    }
    case 49: case 50:
      BrushColour(r, rec, rec.type == 50);
      return false;
    case 51: {
      const COLORREF c = ReadColour(r, false);
      if (s->brush.lbStyle == BS_HATCHED) WpgAttrRec(f, SOVA_BKCOLOR, c);
      return false;
    }
    case 53:
      BrushPattern(r);
      return false;
    default:
      return false;
  }
}

void EndCompoundPolygon(Wpg2& r) {
  WPG2SPOT* s = r.s;
  WpgAttrRec(r.f, SOVA_PEN, s->polyPen);
  WpgAttrRec(r.f, SOVA_BRUSH, s->polyBrush);
  WpgObject(r.f, SOVO_ENDPATH, nullptr, 0);
  const WORD flags = s->polyFlags;
  WpgObjectRec(r.f, SOVO_DRAWPATH, flags);
  WpgAttrRec(r.f, SOVA_PEN, s->pen);
  WpgAttrRec(r.f, SOVA_BRUSH, s->brush);
}

void VectorRead(Wpg2& r) {
  WPG2SPOT* s = r.s;
  Record rec;
  for (;;) {
    if (!ReadHeader(r, rec)) {
      End(r);
      return;
    }
    if (rec.type == 2) {
      End(r);
      return;
    }
    const bool drew = VectorRecord(r, rec);
    SkipRest(r, rec);
    if (rec.type != 1 && s->quietPatterns) --s->quietPatterns;
    if (rec.type != 26 && s->polyLeft > 0) {
      if (drew) WpgObject(r.f, SOVO_CLOSEFIGURE, nullptr, 0);
      if (--s->polyLeft == 0) EndCompoundPolygon(r);
    }
    if (drew) {
      if (s->transformSent) {
        SendIdentity(r);
        s->transformSent = 0;
      }
      if (WpgBreak(r.f, SOBREAK_VECTORGROUP) == 1) return;
    }
  }
}

// ---- Bitmap reader ---------------------------------------------------------------------------

// Writes n bytes at the line position; what lies past the line end is dropped.
void Put(Wpg2& r, const uint8_t* bytes, uint32_t n) {
  WPGLINE& line = r.st->line;
  const uint32_t at = r.s->writeAt;
  const uint32_t room = line.size > at ? line.size - at : 0;
  if (n > room) n = room;
  if (n) std::memcpy(line.bytes + at, bytes, n);
  r.s->writeAt = at + n;
}
void PutRepeated(Wpg2& r, const uint8_t* unit, uint32_t size, uint32_t copies) {
  for (uint32_t i = 0; i < copies && r.s->writeAt < r.st->line.size; ++i) Put(r, unit, size);
}

// The line as delivered: 2-bit pixels widened to 4, 16-bit grey cut to 8, 16- and 32-bit
// colours as 24-bit.
const BYTE* OutLine(Wpg2& r) {
  const WPGLINE& line = r.st->line;
  const uint8_t* in = line.bytes;
  uint8_t* out = line.out;
  const uint32_t width = r.st->bheader.width;
  switch (r.st->format) {
    case 2:
      for (uint32_t i = 0; i < line.size; ++i) {
        const uint8_t b = in[i];
        out[2 * i] = static_cast<uint8_t>((b >> 6) << 4 | ((b >> 4) & 3));
        out[2 * i + 1] = static_cast<uint8_t>(((b >> 2) & 3) << 4 | (b & 3));
      }
      return out;
    case 5:
      for (uint32_t x = 0; x < width; ++x) out[x] = in[2 * x + 1];
      return out;
    case 6: case 7:
      for (uint32_t x = 0; x < width; ++x) {
        const uint16_t v = static_cast<uint16_t>(in[2 * x] | in[2 * x + 1] << 8);
        uint8_t red, green, blue;
        if (r.st->format == 6) {
          red = static_cast<uint8_t>((v >> 11) * 255 / 31);
          green = static_cast<uint8_t>(((v >> 5) & 63) * 255 / 63);
          blue = static_cast<uint8_t>((v & 31) * 255 / 31);
          // Red first: the chunker turns the triples around.
          out[3 * x] = red, out[3 * x + 1] = green, out[3 * x + 2] = blue;
        } else {
          red = static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31);
          green = static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31);
          blue = static_cast<uint8_t>((v & 31) * 255 / 31);
          out[3 * x] = blue, out[3 * x + 1] = green, out[3 * x + 2] = red;
        }
      }
      return out;
    case 9: case 11:
      for (uint32_t x = 0; x < width; ++x) std::memcpy(out + 3 * x, in + 4 * x, 3);
      return out;
    default:
      return in;
  }
}

// One code of the run-length coding, applied to the line. A repeat code only sets the pending
// repetitions (and answers true).
bool DecodeCode(Wpg2& r, int32_t at) {
  WPG2SPOT* s = r.s;
  WPG2UNIT& u = s->unit;
  const int op = r.Byte();
  uint8_t unit[WPG2_MAXUNIT];
  switch (op) {
    case 0x7D:
      u.size = static_cast<uint8_t>(std::min(r.Byte(), WPG2_MAXUNIT));
      return false;
    case 0x7E:
      return false;
    case 0x7F: case 0xFF: {
      const uint32_t n = static_cast<uint32_t>(r.Byte()) + 1;
      std::memset(unit, op == 0x7F ? 0 : 0xFF, sizeof unit);
      PutRepeated(r, unit, u.size, n);
      return false;
    }
    case 0xFD: {
      const uint32_t n = static_cast<uint32_t>(r.Byte()) + 1;
      PutRepeated(r, u.run, u.size, n);
      return false;
    }
    case 0xFE:
      s->pending = static_cast<uint16_t>(r.Byte() + 1);
      s->repeatAt = at;
      return true;
    default:
      break;
  }
  if (op & 0x80) {
    // A run: its unit is stored reversed.
    for (int i = 0; i < u.size; ++i) unit[i] = static_cast<uint8_t>(r.Byte());
    for (int i = 0; i < u.size; ++i) u.run[i] = unit[u.size - 1 - i];
    PutRepeated(r, u.run, u.size, static_cast<uint32_t>(op & 0x7F) + 1);
  } else {
    for (int k = 0; k <= op; ++k) {
      for (int i = 0; i < u.size; ++i) unit[i] = static_cast<uint8_t>(r.Byte());
      Put(r, unit, u.size);
    }
  }
  return false;
}

bool WpgDecode(Wpg2& r) { return DecodeCode(r, r.Tell()); }
bool WpgEnded(Wpg2& r) { return r.AtEnd(); }
void WpgEnd(Wpg2& r) { End(r); }
const BYTE* WpgOutLine(Wpg2& r) { return OutLine(r); }
void WpgBeginReplay(Wpg2& r) { r.s->unit = r.s->prevUnit; }
void WpgLineDone(Wpg2& r) {
  r.s->prevUnit = r.s->lineUnit;
  r.s->lineUnit = r.s->unit;
}

void BitmapRead(Wpg2& r) {
  WPG2SPOT* s = r.s;
  WPG2STATE* st = r.st;
  if (s->lines >= st->bheader.height) {
    End(r);
    return;
  }
  if (st->compression == 0) {
    for (;;) {
      if (r.AtEnd()) {
        End(r);
        return;
      }
      for (uint32_t i = 0; i < st->line.size; ++i) st->line.bytes[i] = static_cast<uint8_t>(r.Byte());
      if (WpgDeliver(r)) return;
    }
  }
  WpgRunLengthRead(r);
}

void Reset(Wpg2& r) {
  WPG2SPOT* s = r.s;
  WpgDefaultColours(&r.st->colours);
  StartPenAndBrush(s);
  DefaultFont(&s->font);
  s->unit.size = 1;
}

}  // namespace

static uint32_t FileSize(HFILE file) {
  LONG here = VXBLOCKTELL(file);
  if (VXBLOCKSEEK(file, 0, 2) < 0) return 0;
  LONG end = VXBLOCKTELL(file);
  VXBLOCKSEEK(file, here, 0);
  return end > 0 ? static_cast<uint32_t>(end) : 0;
}

int16_t Wpg2Open(HFILE file, bool fileHeader, WPG2SPOT* spot, WPG2STATE* st, VWPROCFRAME* f) {
  std::memset(spot, 0, sizeof *spot);
  std::memset(st, 0, sizeof *st);
  st->bufferAt = -1;
  f->stream.handle = static_cast<int16_t>(file);
  Wpg2 r{file, spot, st, f};
  Reset(r);
  int32_t first = 0;
  if (fileHeader) {
    r.Long();
    first = static_cast<int32_t>(r.Long());
    r.Word();
    const int major = r.Byte();
    r.Byte();
    const uint16_t key = r.Word();
    if (major != 2) return VWERR_BADFILE;
    if (key != 0) return VWERR_PROTECTED;
    if (first < 0) return VWERR_BADFILE;
  }
  st->firstRecord = first;
  r.Seek(first);
  const Found found = Prescan(r, false);
  if (found == kNothing || found == kNoBitmap) return VWERR_NODATA;
  if (found == kBadBitmap) return VWERR_BADFILE;
  if (found == kBitmap) {
    const uint32_t size = WpgLineBytes(st->bheader.width, st->fileBits);
    const uint32_t out = WpgLineBytes(st->bheader.width, st->bheader.bitsPerPixel);
    // Far more picture than the file could code, even in runs and repeated lines, is a damaged
    // record: it would only feed the chunker empty rows.
    if (uint64_t(out) * st->bheader.height > std::max<uint64_t>(1u << 20, 4096ull * FileSize(file))) return VWERR_BADFILE;
    if (!WpgLineAlloc(&st->line, size, std::max(size, out) * 2)) return VWERR_NOMEMORY;
  }
  r.Seek(first);
  return VWERR_OK;
}

void Wpg2Section(HFILE file, WPG2SPOT* spot, WPG2STATE* st, VWPROCFRAME* f) {
  Wpg2 r{file, spot, st, f};
  Reset(r);
  r.Seek(st->firstRecord);
  if (Prescan(r, true) == kBitmap) {
    WpgStartLines(r);
    spot->lineUnit = spot->prevUnit = spot->unit;
  }
}

int16_t Wpg2Read(HFILE file, WPG2SPOT* spot, WPG2STATE* st, VWPROCFRAME* f) {
  Wpg2 r{file, spot, st, f};
  return WpgRead(r);
}

void Wpg2Close(WPG2STATE* st) { WpgLineFree(&st->line); }
