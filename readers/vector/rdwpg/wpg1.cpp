// The first-generation WordPerfect Graphics reader.
//
// Records: a type byte (0xFF ends the data), the body length (a byte that 0xFF widens to 16
// bits, and a set bit 15 to 32), the body. Coordinates are signed 16-bit values, 1200 to the
// inch, y upward. Arrays stop at the body end: a cut record gives what it holds.
#include "wpg1.h"

#include <algorithm>
#include <cstring>

#include <raster.h>
#include <vector.h>

namespace {

// Gathers the pointers of one call; it owns none of them and is rebuilt on every entry. What a
// resumed read needs goes in the spot, while the state holds what open and section worked out from
// the file, so a value that changes while reading belongs in the spot.
struct Wpg1 {
  HFILE file;
  WPG1SPOT* s;
  WPG1STATE* st;
  VWPROCFRAME* f;

  int Byte() { return RbGetByte(file, &st->rb); }
  uint16_t Word() { return RBGETINT(file, &st->rb); }
  int16_t Signed() { return static_cast<int16_t>(RBGETINT(file, &st->rb)); }
  uint32_t Long() { return RBGETLONG(file, &st->rb); }
  int32_t Tell() const { return RBTELL(&st->rb); }
  void Seek(int32_t pos) { RBSEEK(file, &st->rb, pos, 0); }
  // Both halves are needed: the buffer may be the file's last and still hold unread bytes.
  bool AtEnd() const { return st->rb.atEnd && st->rb.remaining <= 0; }
  // A colour byte: a palette index in palette mode, else the table's colour.
  COLORREF Colour(int i) const {
    // The high byte 1 marks an index, so colour 5 becomes 0x01000005.
    if (st->palette) return 0x01000000u | static_cast<uint8_t>(i);
    const uint8_t* c = s->colours.rgb[static_cast<uint8_t>(i)];
    return RGB(c[0], c[1], c[2]);
  }
};

// bodyStart and bodyEnd are file positions, the end being one past the last byte. Left answers 0
// when the reads have already run over the end, so callers can use it as an unsigned bound.
struct Record {
  uint8_t type;
  int32_t bodyStart;
  int32_t bodyEnd;
  int32_t Left(const Wpg1& r) const { return std::max<int32_t>(0, bodyEnd - r.Tell()); }
};

bool ReadHeader(Wpg1& r, Record& rec) {
  rec.type = static_cast<uint8_t>(r.Byte());
  if (rec.type == 0xFF) return false;
  uint32_t len = static_cast<uint8_t>(r.Byte());
  // The bytes FF 34 12 give length 0x1234. FF 01 80 00 00 gives 0x10000: the first word's low 15
  // bits are the upper half and the next word is the lower.
  if (len == 0xFF) {
    len = r.Word();
    if (len & 0x8000) len = (len & 0x7FFF) << 16 | r.Word();
  }
  rec.bodyStart = r.Tell();
  // A length can be as large as 0x7FFFFFFF, so the sum is made in 64 bits and capped; a 32-bit sum
  // could overflow and put the end before the start.
  rec.bodyEnd = static_cast<int32_t>(std::min<int64_t>(int64_t(rec.bodyStart) + len, 0x7FFFFFFF));
  return true;
}

// The end of the input: the reads answer -1 from now on.
void End(Wpg1& r) {
  WpgBreak(r.f, SOBREAK_EOF);
  r.st->ended = 1;
}

// The next record starts at this one's body end, whether the reads fell short of it or ran past
// it: one record shorter than its reads must not put the rest of the stream out of step.
void SkipRest(Wpg1& r, const Record& rec) {
  if (r.Tell() != rec.bodyEnd) r.Seek(rec.bodyEnd);
}

// Entries beyond 255 are read but not stored: start 250 with count 10 sets 250 to 255 and discards
// four. Fewer than three bytes left in the body ends the map.
void ColourMap(Wpg1& r, const Record& rec) {
  const uint32_t start = r.Word(), count = r.Word();
  for (uint32_t i = 0; i < count && rec.Left(r) >= 3; ++i) {
    uint8_t c[3];
    for (uint8_t& v : c) v = static_cast<uint8_t>(r.Byte());
    if (start + i < 256) std::memcpy(r.s->colours.rgb[start + i], c, 3);
  }
}

// Both open and section call this before their prescan, because the prescan writes colour maps
// into the spot. Without the second call the section would begin with the colours that open had
// left there.
void Defaults(Wpg1& r) {
  WPG1SPOT* s = r.s;
  WpgDefaultColours(&s->colours);
  s->pen = LOGPEN{PS_SOLID, {1, 1}, RGB(0, 0, 0)};
  s->brush = LOGBRUSH{BS_SOLID, RGB(0, 0, 0), 0};
  std::memset(&s->font, 0, sizeof s->font);
  s->font.lfWeight = 400;
  s->font.lfPitchAndFamily = 0x51;
  s->textAlign = 0;
}

// ---- Prescan ---------------------------------------------------------------------------------

enum Found { kNothing, kVector, kBitmap, kBadBitmap, kNoBitmap };

// Walks the records up to the first shape or bitmap and settles the mode, the headers and whether
// colours are palette indices. Open runs it with send false as a check; section runs it again with
// send true to emit the headers. A bitmap leaves the stream at its first code, a drawing back at
// the start.
Found Prescan(Wpg1& r, bool send) {
  WPG1STATE* st = r.st;
  const int32_t start = r.Tell();
  st->mode = WPG1_NONE;
  // Set again only by a colour map met before the first shape. Later maps are read by VectorRecord
  // and leave the mode alone.
  st->palette = 0;
  Record rec;
  while (ReadHeader(r, rec)) {
    switch (rec.type) {
      case 14:
        ColourMap(r, rec);
        st->palette = 1;
        break;
      case 15: {
        r.Byte(), r.Byte();
        const int16_t width = r.Signed(), height = r.Signed();
        CHVECTORHEADER& vh = st->vheader;
        vh.size = sizeof vh;
        // The order is left, top, right, bottom with y upward, so a start of 100 by 50 gives 0,
        // 50, 100, 0.
        vh.bounds[0] = 0, vh.bounds[1] = height, vh.bounds[2] = width, vh.bounds[3] = 0;
        vh.unitsX = vh.unitsY = 1200;
        // Assigned, not added to, so the palette or RGB bit set below starts from a clean value.
        vh.vflags = CHVF_FLIPY;
        vh.backgroundColour = 0x00FFFFFF;
        break;
      }
      case 11: case 20: {
        // Type 20 has five words ahead of the fields it shares with type 11.
        if (rec.type == 20)
          for (int i = 0; i < 5; ++i) r.Word();
        const uint16_t width = r.Word(), height = r.Word(), depth = r.Word();
        r.Word(), r.Word();
        // Depth is tested before the size, and the two results differ: open turns a bad depth into
        // VWERR_BADFILE and an empty image into VWERR_NODATA.
        if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return kBadBitmap;
        if (width == 0 || height == 0) return kNoBitmap;
        CHBITMAPHEADER& bh = st->bheader;
        std::memset(&bh, 0, sizeof bh);
        bh.size = sizeof bh;
        bh.flags = depth == 1 ? CHBF_BILEVEL : CHBF_PALETTE;
        bh.width = bh.tileWidth = width;
        bh.height = height;
        bh.tileHeight = 1;
        // Put widens 2-bit pixels to 4 bits, so the header, the palette and the line buffer follow
        // the wider format. st->depth keeps the 2 that the decoder needs.
        bh.bitsPerPixel = depth == 2 ? 4 : depth;
        bh.planes = 1;
        st->depth = depth;
        st->dataStart = r.Tell();
        st->dataEnd = rec.bodyEnd;
        st->mode = WPG1_BITMAP;
        if (send) {
          VwSortn<SORTN_PUTSECTIONTYPE>(r.f, int16_t(CHSEC_BITMAP));
          VwSortn<SORTN_PUTBITMAPHEADER>(r.f, static_cast<const CHBITMAPHEADER*>(&bh));
          const int entries = bh.bitsPerPixel == 4 ? 16 : bh.bitsPerPixel == 8 ? 256 : 0;
          if (entries) {
            VwSortn<SORTN_STARTPALETTE>(r.f);
            for (int i = 0; i < entries; ++i) {
              const uint8_t* c = r.s->colours.rgb[i];
              VwSortn<SORTN_PUTPALETTEENTRY>(r.f, uint16_t(c[0]), uint16_t(c[1]), uint16_t(c[2]));
            }
            VwSortn<SORTN_ENDPALETTE>(r.f);
          }
        }
        return kBitmap;
      }
      // These types make the file a drawing. Fill and line attributes, text of type 24, figure
      // starts and type 47 do not; a file with nothing else gives kNothing.
      case 5: case 6: case 7: case 8: case 9: case 12: case 13: case 19:
        st->mode = WPG1_VECTOR;
        if (send) {
          VwSortn<SORTN_PUTSECTIONTYPE>(r.f, int16_t(CHSEC_VECTOR));
          if (st->palette) {
            // The flag must be set before the header goes out below, and the palette precedes the
            // header.
            st->vheader.vflags |= 0x02;
            VwSortn<SORTN_STARTPALETTE>(r.f);
            for (int i = 0; i < 256; ++i) {
              const uint8_t* c = r.s->colours.rgb[i];
              VwSortn<SORTN_PUTPALETTEENTRY>(r.f, uint16_t(c[0]), uint16_t(c[1]), uint16_t(c[2]));
            }
            VwSortn<SORTN_ENDPALETTE>(r.f);
          } else {
            st->vheader.vflags |= CHVF_RGB;
          }
          VwSortn<SORTN_PUTVECTORHEADER>(r.f, static_cast<const CHVECTORHEADER*>(&st->vheader));
        }
        // Going back lets VectorRead meet the attributes that stand before the first shape, which
        // this loop has skipped.
        r.Seek(start);
        return kVector;
      default:
        break;
    }
    SkipRest(r, rec);
  }
  return kNothing;
}

// ---- Vector reader ---------------------------------------------------------------------------

void Points(Wpg1& r, const Record& rec, WORD type) {
  // A point takes four bytes, so a count of 10 with 9 bytes left becomes 2. The cap has to come
  // before the list is opened, because the list is told its count at the start.
  uint32_t count = r.Word();
  count = std::min<uint32_t>(count, static_cast<uint32_t>(rec.Left(r)) / 4);
  WpgPointList list(r.f, type, static_cast<WORD>(count));
  for (uint32_t i = 0; i < count; ++i) {
    const int16_t x = r.Signed(), y = r.Signed();
    list.Add(x, y);
  }
  list.End();
}

// Answers -1 for a style without a hatch, which the caller draws as solid.
int Hatch(int style) {
  if ((style >= 2 && style <= 4) || style == 31 || (style >= 33 && style <= 38)) return HS_BDIAGONAL;
  if (style >= 5 && style <= 7) return HS_DIAGCROSS;
  if ((style >= 8 && style <= 10) || style == 41 || style == 42) return HS_VERTICAL;
  if ((style >= 18 && style <= 20) || style == 39 || style == 40) return HS_HORIZONTAL;
  if (style >= 21 && style <= 23) return HS_CROSS;
  if (style >= 24 && style <= 26) return HS_FDIAGONAL;
  return -1;
}

WORD PenStyle(int style) {
  switch (style) {
    case 0: return PS_NULL;
    case 1: return PS_SOLID;
    case 3: case 10: case 11: return PS_DOT;
    case 4: case 8: case 15: return PS_DASHDOT;
    case 6: return PS_DASHDOTDOT;
    // Styles up to 15 not named above are dashes; anything higher is solid.
    default: return style <= 15 ? PS_DASH : PS_SOLID;
  }
}

// The length is cut twice, to the bytes left in the body and to the text buffer. Text beyond the
// buffer stays unread and is passed over by SkipRest. No terminator is written; n carries the
// length.
void SendText(Wpg1& r, int16_t x, int16_t y, uint32_t length, const Record& rec) {
  length = std::min<uint32_t>(length, static_cast<uint32_t>(rec.Left(r)));
  const WORD n = static_cast<WORD>(std::min<uint32_t>(length, WPG1_TEXTMAX));
  for (WORD i = 0; i < n; ++i) r.st->text[i] = static_cast<char>(r.Byte());
  SOVTEXT t{{x, y}, r.s->textAlign, n};
  WpgTextItem(r.f, SOVO_TEXT, &t, sizeof t, r.st->text, n);
}

// A 32-bit colour record field: red, green, blue and a skipped byte.
COLORREF ColourField(Wpg1& r) {
  const uint8_t red = static_cast<uint8_t>(r.Byte()), green = static_cast<uint8_t>(r.Byte()),
                blue = static_cast<uint8_t>(r.Byte());
  r.Byte();
  // In palette mode the high byte 2 marks a plain RGB value, as against the 1 of an index.
  return (r.st->palette ? 0x02000000u : 0u) | RGB(red, green, blue);
}

// Every flag bit announces a field, and the fields follow in the order of the tests, so even
// unwanted ones must be read to reach the colours. With 0x0808 the record holds the pen colour, a
// word and the brush colour: ten bytes after the flags.
void ColourRecord(Wpg1& r) {
  WPG1SPOT* s = r.s;
  const uint16_t flags = r.Word();
  if (flags & 0x8000) r.Word();
  const uint8_t high = static_cast<uint8_t>(flags >> 8), low = static_cast<uint8_t>(flags);
  bool pen = false, brush = false;
  if (high & 0x40) r.Word();
  if (high & 0x20) r.Word();
  if (high & 0x10) r.Word(), r.Word();
  if (high & 0x08) s->pen.lopnColor = ColourField(r), pen = true;
  if (high & 0x04) r.Long();
  if (low & 0x80) r.Word();
  if (low & 0x40) r.Word();
  if (low & 0x20) r.Long();
  if (low & 0x10) r.Long();
  if (low & 0x08) {
    r.Word();
    s->brush.lbColor = ColourField(r);
    brush = true;
  }
  if (pen) WpgAttrRec(r.f, SOVA_PEN, s->pen);
  if (brush) WpgAttrRec(r.f, SOVA_BRUSH, s->brush);
}

void Ellipse(Wpg1& r) {
  const int16_t cx = r.Signed(), cy = r.Signed(), rx = r.Signed(), ry = r.Signed();
  const uint16_t rotation = r.Word();
  const int16_t start = r.Signed(), end = r.Signed();
  const uint16_t flags = r.Word();
  const SOVRECT box{int16_t(cx - rx), int16_t(cy - ry), int16_t(cx + rx), int16_t(cy + ry)};
  // The top bit does not count as rotation. It also vanishes from the angle: 0x8000 times 10 is a
  // multiple of 65536, so 0x801E gives 300 just as 30 does.
  const bool turned = (rotation & 0x7FFF) != 0;
  if (turned) {
    // The item is a 2-byte count of 1 followed by the transform, which is copied in because it
    // starts at offset 2.
    uint8_t item[2 + sizeof(SOVTRANSFORM)] = {};
    item[0] = 1;
    SOVTRANSFORM t{};
    t.flags = SOVT_ROTATE;
    t.refX = cx, t.refY = cy;
    t.angle = static_cast<int16_t>(rotation * 10);
    std::memcpy(item + 2, &t, sizeof t);
    WpgAttr(r.f, SOVA_TRANSFORM, item, sizeof item);
  }
  // The full turn wins over the flags, so a pie from 0 to 360 is a plain ellipse. Below, the pie
  // bit wins over the chord bit when both are set.
  if (start == 0 && end == 360) {
    WpgObjectRec(r.f, SOVO_ELLIPSE, box);
  } else {
    // The page is y-up: its top is the larger y, so the angles turn counter-clockwise on it.
    const SOVRECT upright{box.left, box.bottom, box.right, box.top};
    const SOVARCANGLES a{upright, int16_t(start * 10), int16_t(end * 10)};
    WpgObjectRec(r.f, flags & 1 ? SOVO_PIEANGLES : flags & 2 ? SOVO_CHORDANGLES : SOVO_ARCANGLES, a);
  }
  // Puts the identity back, or the shapes after this one would be turned as well.
  if (turned) {
    uint8_t item[2 + sizeof(SOVTRANSFORM)] = {};
    item[0] = 1;
    item[2] = SOVT_IDENTITY;
    WpgAttr(r.f, SOVA_TRANSFORM, item, sizeof item);
  }
}

void TextAttributes(Wpg1& r) {
  WPG1SPOT* s = r.s;
  LOGFONT& font = s->font;
  font.lfWidth = r.Signed();
  font.lfHeight = r.Signed();
  uint16_t face = 0;
  // Only the last of the six words is kept; it is the face number.
  for (int i = 0; i < 6; ++i) face = r.Word();
  if (face == 3408) {
    font.lfPitchAndFamily = 0x21, font.lfWeight = 700;
  } else if (face == 6480) {
    // The width read above is discarded for this face.
    font.lfPitchAndFamily = 0x30, font.lfWidth = 0, font.lfWeight = 400;
  } else {
    font.lfPitchAndFamily = 0x51, font.lfWeight = 700;
  }
  r.Byte();
  const int h = r.Byte(), v = r.Byte();
  s->textAlign = static_cast<uint16_t>((h == 1 ? TA_CENTER : h == 2 ? TA_RIGHT : TA_LEFT) |
                                       (v == 1 ? TA_BASELINE : v == 4 ? 0 : TA_BOTTOM));
  const COLORREF colour = r.Colour(r.Byte());
  WpgAttrRec(r.f, SOVA_TEXTCOLOR, colour);
  // The rotation is the record's last field, so the font can go out only now. In a record cut
  // short this word comes from the next one, and SkipRest then moves back.
  font.lfEscapement = font.lfOrientation = static_cast<int16_t>(r.Signed() * 10);
  WpgAttrRec(r.f, SOVA_FONT, font);
  WpgWordAttr(r.f, SOVA_BKMODE, TRANSPARENT);
}

// One record of the vector reader; true when it sent a drawing item.
bool VectorRecord(Wpg1& r, const Record& rec) {
  WPG1SPOT* s = r.s;
  const VWPROCFRAME* f = r.f;
  switch (rec.type) {
    case 1: {
      const int style = r.Byte(), colour = r.Byte();
      LOGBRUSH& b = s->brush;
      // Clears the hatch of an earlier brush, which the solid and hollow branches do not touch.
      b.lbHatch = 0;
      if (style == 0) {
        b.lbStyle = BS_HOLLOW, b.lbColor = r.Colour(colour);
      } else if (style == 255) {
        b.lbStyle = BS_SOLID, b.lbColor = RGB(255, 255, 255);
      } else if (int hatch = Hatch(style); hatch >= 0) {
        b.lbStyle = BS_HATCHED, b.lbHatch = static_cast<int16_t>(hatch), b.lbColor = r.Colour(colour);
      } else {
        b.lbStyle = BS_SOLID, b.lbColor = r.Colour(colour);
      }
      WpgAttrRec(f, SOVA_BRUSH, b);
      WpgWordAttr(f, SOVA_BKMODE, OPAQUE);
      return false;
    }
    case 2: {
      const int style = r.Byte(), colour = r.Byte();
      const int16_t width = r.Signed();
      s->pen = LOGPEN{PenStyle(style), {width, width}, r.Colour(colour)};
      WpgAttrRec(f, SOVA_PEN, s->pen);
      return false;
    }
    case 5: {
      const int16_t x1 = r.Signed(), y1 = r.Signed(), x2 = r.Signed(), y2 = r.Signed();
      WpgObjectRec(f, SOVO_LINE, SOVLINE{{x1, y1}, {x2, y2}});
      return true;
    }
    case 6: Points(r, rec, SOPT_POLYLINE); return true;
    case 8: Points(r, rec, SOPT_POLYGON); return true;
    case 7: {
      const int16_t x = r.Signed(), y = r.Signed(), w = r.Signed(), h = r.Signed();
      // The record holds a corner and a size, the item two corners: 10, 20, 30, 40 becomes 10, 20,
      // 40, 60.
      WpgObjectRec(f, SOVO_RECTANGLE, SOVRECT{x, y, int16_t(x + w), int16_t(y + h)});
      return true;
    }
    case 9: Ellipse(r); return true;
    case 12: {
      const uint16_t length = r.Word();
      const int16_t x = r.Signed(), y = r.Signed();
      SendText(r, x, y, length, rec);
      return true;
    }
    case 13: TextAttributes(r); return false;
    case 14: ColourMap(r, rec); return false;
    case 19:
      for (int i = 0; i < 4; ++i) r.Word();
      Points(r, rec, SOPT_BEZIER);
      return true;
    case 24: {
      if (r.Long() != 0) return false;
      LOGFONT& font = s->font;
      font.lfEscapement = font.lfOrientation = static_cast<int16_t>(r.Signed() * 10);
      // The stored length is 63 too large: 66 means three characters. A value below 63 wraps to a
      // large number, which SendText cuts to the bytes left in the body.
      const uint16_t length = static_cast<uint16_t>(r.Word() - 63);
      const int16_t x = r.Signed();
      r.Word(), r.Word();
      const int16_t y = r.Signed();
      font.lfWidth = static_cast<int16_t>(r.Signed() / 2);
      font.lfHeight = static_cast<int16_t>(r.Signed() * 3 / 4);
      for (int i = 0; i < 64; ++i) r.Byte();
      WpgWordAttr(f, SOVA_BKMODE, TRANSPARENT);
      WpgAttrRec(f, SOVA_FONT, font);
      SendText(r, x, y, length, rec);
      return true;
    }
    case 36: ColourRecord(r); return false;
    case 47: {
      Record inner;
      // The point list is a record inside this one, with a header of its own. Its end is held to
      // the outer body, so an overlong inner length cannot take points from the records that
      // follow.
      if (rec.Left(r) < 2 || !ReadHeader(r, inner) || inner.type != 31) return false;
      inner.bodyEnd = std::min(inner.bodyEnd, rec.bodyEnd);
      Points(r, inner, SOPT_CLOSEDBEZIER);
      // Kept in the spot because a chunk may end right after this item, and the next read must go
      // on skipping.
      s->skipTo49 = 1;
      return true;
    }
    default:
      return false;
  }
}

// Reads records until the input ends or a break after a drawing item asks it to stop. Attribute
// records never offer a break, so a read does not stop between an attribute and the shape it
// precedes.
void VectorRead(Wpg1& r) {
  WPG1SPOT* s = r.s;
  WpgWordAttr(r.f, SOVA_BKMODE, TRANSPARENT);
  Record rec;
  for (;;) {
    if (!ReadHeader(r, rec) || rec.type == 16) {
      End(r);
      return;
    }
    // The closing type 49 is skipped as well. An end record is tested for earlier and stops the
    // read even while skipping.
    if (s->skipTo49) {
      if (rec.type == 49) s->skipTo49 = 0;
      SkipRest(r, rec);
      continue;
    }
    if (rec.type == 21 || rec.type == 22) {
      // Figure and chart starts: a fixed part, then records of their own.
      for (int i = 0; i < 12; ++i) r.Byte();
      // No SkipRest here: the body's remaining bytes are records, and skipping to its end would
      // lose them.
      continue;
    }
    const bool drew = VectorRecord(r, rec);
    // Must come before the break, so that a read resumed from this point starts on a record
    // header.
    SkipRest(r, rec);
    if (drew && WpgBreak(r.f, SOBREAK_VECTORGROUP) == 1) return;
  }
}

// ---- Bitmap reader ---------------------------------------------------------------------------

// Writes n copies of a byte at the line position (for 2-bit pixels, n source bytes, each as
// two bytes of 4-bit pixels); what lies past the line end is dropped.
void Put(Wpg1& r, uint8_t b, uint32_t n) {
  WPGLINE& line = r.st->line;
  uint32_t at = r.s->writeAt;
  const bool wide = r.st->depth == 2;
  // The four pixels of 0x1B are 0, 1, 2, 3, so hi is 0x01 and lo is 0x23.
  const uint8_t hi = wide ? static_cast<uint8_t>((b >> 6) << 4 | ((b >> 4) & 3)) : b;
  const uint8_t lo = static_cast<uint8_t>(((b >> 2) & 3) << 4 | (b & 3));
  for (uint32_t i = 0; i < n && at < line.size; ++i) {
    line.bytes[at++] = hi;
    // The second test is needed because hi may just have filled the line's last byte.
    if (wide && at < line.size) line.bytes[at++] = lo;
  }
  r.s->writeAt = at;
}

// One run-length code, bounded by the record's remaining bytes. A repeat code only sets the
// pending repetitions (and answers true).
bool DecodeCode(Wpg1& r) {
  WPG1SPOT* s = r.s;
  // Answers 0 without reading once the record is used up, so a code cut off by the record's end is
  // completed with zeros and the next record's bytes stay untouched.
  auto take = [&]() -> int {
    if (s->remaining <= 0) return 0;
    --s->remaining;
    return r.Byte();
  };
  const int code = take();
  const int n = code & 0x7F;
  if (code & 0x80) {
    if (n == 0) {
      const int m = take();
      // 0xFF bytes: for 2-bit pixels two bytes of 0xFF per count.
      WPGLINE& line = r.st->line;
      const uint32_t count = r.st->depth == 2 ? 2u * m : uint32_t(m);
      for (uint32_t i = 0; i < count && s->writeAt < line.size; ++i) line.bytes[s->writeAt++] = 0xFF;
    } else {
      Put(r, static_cast<uint8_t>(take()), uint32_t(n));
    }
    return false;
  }
  if (n == 0) {
    // The line is not copied here. The count waits in the spot, so repetitions can carry on across
    // a chunk break.
    s->pending = static_cast<uint16_t>(take());
    return true;
  }
  // All n bytes are taken even when the line is full; stopping early would leave literals to be
  // read as codes.
  for (int i = 0; i < n; ++i) Put(r, static_cast<uint8_t>(take()), 1);
  return false;
}

bool WpgDecode(Wpg1& r) { return DecodeCode(r); }
// The record's count ends a complete image. The buffer test ends one whose record declares more
// bytes than the file holds.
bool WpgEnded(Wpg1& r) { return r.s->remaining <= 0 || r.AtEnd(); }
void WpgEnd(Wpg1& r) { End(r); }
const BYTE* WpgOutLine(Wpg1& r) { return r.st->line.bytes; }
// The count in the spot has moved past the bytes to be decoded again, so it is worked out anew
// from the place where the replay starts.
void WpgBeginReplay(Wpg1& r) { r.s->remaining = r.st->dataEnd - r.s->prevStart; }
void WpgLineDone(Wpg1&) {}

void BitmapRead(Wpg1& r) {
  WPG1SPOT* s = r.s;
  WPG1STATE* st = r.st;
  // Ends the image at its declared height, so bytes left over in the record are not decoded into
  // further lines.
  if (s->lines >= st->bheader.height) {
    End(r);
    return;
  }
  WpgRunLengthRead(r);
}

}  // namespace

// Clears the spot and the state, so st must not own a line on entry: the pointer would be lost. On
// success the stream is back at the first record and a bitmap has its line buffer; on failure the
// caller closes the state.
int16_t Wpg1Open(HFILE file, int32_t first, WPG1SPOT* spot, WPG1STATE* st, VWPROCFRAME* f) {
  std::memset(spot, 0, sizeof *spot);
  std::memset(st, 0, sizeof *st);
  st->bufferAt = -1;
  f->stream.handle = static_cast<int16_t>(file);
  Wpg1 r{file, spot, st, f};
  Defaults(r);
  st->firstRecord = first;
  r.Seek(first);
  const Found found = Prescan(r, false);
  if (found == kNothing || found == kNoBitmap) return VWERR_NODATA;
  if (found == kBadBitmap) return VWERR_BADFILE;
  if (found == kBitmap) {
    // Sized from the output format, so a 2-bit image gets room for its widened pixels.
    const uint32_t size = WpgLineBytes(st->bheader.width, st->bheader.bitsPerPixel);
    if (!WpgLineAlloc(&st->line, size, size)) return VWERR_NOMEMORY;
  }
  r.Seek(first);
  return VWERR_OK;
}

// Sends the section's headers. It relies on firstRecord and, for a bitmap, on the line that open
// allocated, so it must follow a successful open.
void Wpg1Section(HFILE file, WPG1SPOT* spot, WPG1STATE* st, VWPROCFRAME* f) {
  Wpg1 r{file, spot, st, f};
  Defaults(r);
  r.Seek(st->firstRecord);
  if (Prescan(r, true) == kBitmap) {
    // The prescan has left the stream at dataStart, so the count and the position agree from the
    // first code on.
    spot->remaining = st->dataEnd - st->dataStart;
    WpgStartLines(r);
  }
}

int16_t Wpg1Read(HFILE file, WPG1SPOT* spot, WPG1STATE* st, VWPROCFRAME* f) {
  Wpg1 r{file, spot, st, f};
  return WpgRead(r);
}

// The line is the one thing the state allocates here, and drawings have none.
void Wpg1Close(WPG1STATE* st) { WpgLineFree(&st->line); }
