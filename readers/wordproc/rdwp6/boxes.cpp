// Graphic boxes (a graphic object placed in the text) and graphics lines.
#include <cstring>

#include "rdwp6.h"

namespace {

// A 16.16 value scaled: whole x unit + fraction x unit / 65536.
int32_t Fixed(uint16_t fraction, uint16_t whole, int32_t unit) {
  // The whole part is signed and the fraction adds upward: 1 and 0x8000 at unit 100 give 150,
  // while 0xFFFE and 0x8000 give -200 + 50 = -150.
  return int32_t(int16_t(whole)) * unit + int32_t(int64_t(fraction) * unit / 65536);
}

// Side bits (left, right, top, bottom) take the group's next line-style prefix ids in turn.
void AssignSides(WP6PROC* p, const Wp6Group& g, uint8_t sides) {
  // The cursor k runs on from one side to the next, so ids of other types are used up on the way.
  // With sides 0x05, the first 0x42 id goes to left and the second to top. A side left without an
  // id keeps the line it had. Each call starts again at the group's first id.
  WP6BOX& b = p->work.box;
  size_t k = 0;
  for (int side = 0; side < 4; ++side) {
    if (!(sides & (1 << side))) continue;
    while (k < g.idCount) {
      const WP6INDEXENTRY* e = Wp6Entry(p, g.Id(k++));
      if (e && e->type == 0x42) {
        b.lines[side] = g.Id(k - 1);
        break;
      }
    }
  }
}

// Fields are read strictly in sequence, so unused ones must still be consumed. An early return
// leaves the remaining box fields at the defaults set by Wp6GraphicBox.
void ReadStyle(WP6PROC* p, const Wp6Group& g, const WP6INDEXENTRY& e) {
  WP6BOX& b = p->work.box;
  Wp6Packet r(&p->frame.stream, e.offset, e.size);
  uint16_t n = r.W();
  for (uint32_t i = 0; i < n && !r.ended; ++i) {
    const WP6INDEXENTRY* c = Wp6Entry(p, r.W());
    // A border named by the group itself wins, since 0 means none found yet. The id is recovered
    // as the entry's distance from the start of the index array.
    if (c && c->type == 0x44 && b.border == 0) b.border = uint16_t(c - p->work.index.data);
  }
  r.W();
  r.Skip(r.W());
  r.Skip(r.W());
  if (r.W() < 15 || r.ended) return;
  r.Skip(10);
  uint8_t f = r.B();
  uint16_t v = r.W();
  // Bit 0 set stores 0, which Wp6GraphicBox later replaces with a size worked out from the
  // picture.
  b.width = (f & 1) ? 0 : v;
  f = r.B();
  v = r.W();
  b.height = (f & 1) ? 0 : v;
  if (r.W() < 2 || r.ended) return;
  r.B();
  b.kind = r.B();
  b.flags = r.B();
  uint16_t w = r.W();
  if (b.kind == 3 && w > 0) {
    r.B();
    b.naturalW = r.W();
    b.naturalH = r.W();
    r.B();
    // The low word comes first in the data. Two declarators fix the order of the reads; two r.W()
    // calls as arguments of Fixed could run in either order.
    uint16_t lo = r.W(), hi = r.W();
    b.scaleX = Fixed(lo, hi, 100);
    lo = r.W(), hi = r.W();
    b.scaleY = Fixed(lo, hi, 100);
    lo = r.W(), hi = r.W();
    b.offX = Fixed(lo, hi, 1200);
    lo = r.W(), hi = r.W();
    b.offY = Fixed(lo, hi, 1200);
  } else {
    r.Skip(w);
  }
  if (r.ended) return;
  r.Skip(r.W());
  uint16_t flags = 0;
  // Records repeat until the packet is used up, and a later one overwrites the lines and colour of
  // an earlier one.
  while (!r.ended && r.left) {
    r.W();
    r.B();
    r.W();
    flags = r.W();
    if (r.ended) return;
    // Optional fields are stored in the order of their bits, highest first. Dropping one of the
    // skips below would shift every field after it.
    if (flags & 0x8000) {
      r.B();
      AssignSides(p, g, r.B());
    }
    if (flags & 0x4000) r.Skip(2);
    if (flags & 0x2000) r.Skip(2);
    if (flags & 0x1000) r.Skip(8);
    if (flags & 0x0800) r.Skip(8);
    if (flags & 0x0400) r.Skip(7);
    if (flags & 0x0200) {
      b.colourFlag = 1;
      for (uint8_t& c : b.colour) c = r.B();
    }
  }
}

// The box fields of the group's own data.
void ReadBoxData(WP6PROC* p, const Wp6Group& g) {
  WP6BOX& b = p->work.box;
  const Wp6Data& d = g.data;
  // These values overlay what the style and border set left in the box, and a field whose flag bit
  // is clear keeps its earlier value.
  if (d.W(16) == 0) return;
  uint16_t F = d.W(18);
  size_t at = 20;
  if (F & 0x8000) at += d.W(20);
  // Each block: size, flags, then the fields; the next block begins size bytes on.
  auto block = [&](auto&& body) {
    // Without room for a block header, the offset moves to the end of the data, so the blocks
    // after it are passed over too.
    if (!d.Has(at, 4)) {
      at = d.n;
      return;
    }
    size_t size = d.W(at);
    uint16_t flags = d.W(at + 2);
    // A size below 4 still steps over the header. At offset 20 with size 10, the fields run from
    // 24 to 29 and the next block starts at 30.
    size_t end = size < 4 ? at + 4 : at + size;
    Wp6Data inner{d.d, end < d.n ? end : d.n, at + 4};
    body(inner, flags);
    // The step depends on the stored size and not on what the body read, so a body may return
    // early.
    at = end;
  };
  if (F & 0x4000) block([&](Wp6Data& x, uint16_t fl) {
      if (fl & 0x8000) x.Skip(2);
      if (fl & 0x4000) x.Skip(2);
      if (fl & 0x2000) x.Skip(5);
      if (fl & 0x1000) x.Skip(3);
      if (fl & 0x0800) {
        uint8_t f = x.B();
        uint16_t v = x.W();
        b.width = (f & 1) ? 0 : v;
      }
      if (fl & 0x0400) {
        uint8_t f = x.B();
        uint16_t v = x.W();
        b.height = (f & 1) ? 0 : v;
      }
    });
  if (F & 0x2000) block([&](Wp6Data& x, uint16_t fl) {
      if (fl & 0x8000) x.Skip(2);
      // The kind must be set before the nested block below, which is interpreted by it. If absent
      // here, the style's kind decides.
      if (fl & 0x4000) b.kind = x.B();
      if (fl & 0x2000) {
        size_t innerAt = x.i;
        size_t size = x.W(innerAt);
        uint16_t f2 = x.W(innerAt + 2);
        x.i = innerAt + 4;
        if (b.kind == 3) {
          if (f2 & 0x8000) x.Skip(2);
          if (f2 & 0x4000) {
            b.naturalW = x.W();
            b.naturalH = x.W();
          }
          if (f2 & 0x2000) x.Skip(2);
          if (f2 & 0x1000) {
            uint16_t lo = x.W(), hi = x.W();
            b.scaleX = Fixed(lo, hi, 100);
            lo = x.W(), hi = x.W();
            b.scaleY = Fixed(lo, hi, 100);
          }
          if (f2 & 0x0800) {
            uint16_t lo = x.W(), hi = x.W();
            b.offX = Fixed(lo, hi, 1200);
            lo = x.W(), hi = x.W();
            b.offY = Fixed(lo, hi, 1200);
          }
        }
        // Puts the cursor behind the nested block whatever was read from it, so that the flags
        // field below is found for other kinds as well.
        x.i = innerAt + (size < 4 ? 4 : size);
      }
      if (fl & 0x1000) {
        x.B();
        b.flags = x.B();
      }
    });
  // The empty body still moves the offset past this block, which the 0x0800 block needs to start
  // at the right place.
  if (F & 0x1000) block([](Wp6Data&, uint16_t) {});
  if (F & 0x0800) block([&](Wp6Data& x, uint16_t fl) {
      if (fl & 0x8000) x.Skip(2);
      if (!(fl & 0x4000)) return;
      x.Skip(2);
      uint16_t E = x.W();
      if (E & 0x8000) {
        x.B();
        AssignSides(p, g, x.B());
      }
      if (E & 0x4000) x.Skip(2);
      if (E & 0x2000) x.Skip(2);
      if (E & 0x1000) x.Skip(8);
      if (E & 0x0800) x.Skip(8);
      if (E & 0x0400) x.Skip(7);
      if (E & 0x0200) {
        b.colourFlag = 1;
        for (uint8_t& c : b.colour) c = x.B();
      }
    });
}

// Completes a missing width or height from an embedded picture's bounding box; false when the
// picture gives none.
bool BoundingBox(WP6PROC* p, int64_t offset, uint32_t length, int32_t& w, int32_t& h) {
  // Expects exactly one of w and h to be zero and fills that one in from the other.
  Wp6Packet r(&p->frame.stream, offset, length);
  if (r.W() != 0x57FF) return false;
  r.W();
  uint32_t d = r.D();
  if (d < 8) return false;
  // Eight bytes are already consumed, so a data start of 16 leaves 8 to skip. The test above keeps
  // the unsigned subtraction from wrapping.
  r.Skip(d - 8);
  for (int i = 0; i < 10; ++i) {
    r.B();  // class
    uint8_t type = r.B();
    if (r.ended || type == 0xFF) return false;
    if (r.B() == 0xFF) r.W(), r.W();
    uint32_t len = r.B();
    // Lengths take one byte, or a word after 0xFF, or two words with the high one first. FF,
    // 0x8001, 0x0010 gives 1 * 65536 + 16 = 65552.
    if (len == 0xFF) {
      len = r.W();
      if (len & 0x8000) len = (len & 0x7FFF) * 65536u + r.W();
    }
    if (r.ended) return false;
    if (type != 1) {
      r.Skip(len);
      continue;
    }
    r.W(), r.W();
    uint8_t precision = r.B();
    int32_t v[4];
    for (int32_t& x : v) {
      // With a nonzero precision each coordinate has an extra low word, which is dropped to keep
      // the whole part.
      if (precision) r.W();
      x = int16_t(r.W());
    }
    if (r.ended) return false;
    int64_t dx = int64_t(v[2]) - v[0], dy = int64_t(v[3]) - v[1];
    if (dx == 0 || dy == 0) return true;
    // Keeps the picture's proportions: h = 2880 with an extent of 300 by 200 gives w = 2880 * 300
    // / 200 = 4320.
    if (w == 0)
      w = int32_t(h * dx / dy);
    else
      h = int32_t(w * dy / dx);
    return true;
  }
  return false;
}

}  // namespace

void Wp6GraphicBox(WP6PROC* p, Wp6Group& g) {
  WP6WORK& wk = p->work;
  WP6BOX& b = wk.box;
  Wp6ParaStart(p);
  int content = -1, style = -1;
  // The box is shared working storage that the helpers fill in, so it is cleared to keep the
  // previous box's values out. Layers then follow in rising priority: defaults, style, border set,
  // and the group's own data.
  b = WP6BOX{};
  for (size_t k = 0; k < g.idCount; ++k) {
    const WP6INDEXENTRY* e = Wp6Entry(p, g.Id(k));
    if (!e) continue;
    if (e->type == 0x40) content = int(k);
    if (e->type == 0x41) style = int(k);
    if (e->type == 0x44) b.border = g.Id(k);
  }
  b.width = b.height = b.naturalW = b.naturalH = 2880;
  b.scaleX = b.scaleY = 100;
  if (style >= 0) ReadStyle(p, g, *Wp6Entry(p, g.Id(size_t(style))));
  if (content < 0 || g.idCount < 2) return;
  // Looked up after ReadStyle because the style may have supplied the border id.
  const WP6INDEXENTRY* be = Wp6Entry(p, b.border);
  if (be && be->type == 0x44 && be->link < wk.borders.count) {
    const WP6BORDERSET& set = wk.borders.data[be->link];
    for (int i = 0; i < 4; ++i)
      if (set.lines[i] < wk.index.count) b.lines[i] = set.lines[i];
    if (set.colourFlag & 1) {
      b.colourFlag = 1;
      std::memcpy(b.colour, set.colour, 3);
    }
  }
  ReadBoxData(p, g);
  const WP6INDEXENTRY* e = Wp6Entry(p, g.Id(size_t(content)));
  const WP6INDEXENTRY* pic = Wp6Entry(p, e->link);
  const WP6INDEXENTRY* ole = Wp6Entry(p, e->extra);
  if (!pic || (pic->type != 0x6F && pic->type != 0x40)) return;

  CHGRAPHICOBJECT o{};
  o.size = sizeof o;
  o.sources = SOGO_PICTURE;
  int32_t shownW = b.width, shownH = b.height, W = b.naturalW, H = b.naturalH;
  if (pic->type == 0x40) {
    o.picture.linked = 1;
    Wp6Packet r(&p->frame.stream, pic->offset, pic->size < 128 ? pic->size : 128);
    // At most 60 characters are taken, two bytes apiece, and just the low byte of each is kept.
    uint32_t chars = pic->size / 2 < 60 ? pic->size / 2 : 60;
    for (uint32_t i = 0; i < chars; ++i) {
      char c = char(r.W() & 0xFF);
      if (r.ended) break;
      o.picture.path[i] = c;
    }
  } else {
    o.picture.offset = LONG(pic->offset);
    o.picture.length = LONG(pic->size);
    if (ole && ole->type == 0x70) {
      o.sources = SOGO_PICTURE | SOGO_OLE;
      o.object.offset = LONG(ole->offset + 64);
      o.object.length = LONG(ole->size - 64);
    }
  }
  // Only a single missing dimension can be derived. If both are zero, or the picture gives no
  // usable box, the natural size fills in below.
  if ((shownW == 0) != (shownH == 0) && pic->type == 0x6F && o.picture.offset)
    BoundingBox(p, pic->offset, pic->size, shownW, shownH);
  if (shownW == 0) shownW = W;
  if (shownH == 0) shownH = H;
  int64_t sx = b.scaleX, sy = b.scaleY;
  int64_t a = sx * b.offX / 100, c = sy * b.offY / 100;
  // Half of the scaling's growth is cropped from each side, and the offset shifts the split. With
  // W = 2880, scale 200 and offX 120, growW is 1440 and a is 240, so left is 1440 - 576 = 864 and
  // right is 2016. A scale under 100 makes the growth negative.
  int64_t growW = (sx * W / 100 - W) / 2, growH = (sy * H / 100 - H) / 2;
  int32_t left = int32_t(-a * W / 1200 + growW), right = int32_t(a * W / 1200 + growW);
  int32_t top = int32_t(c * H / 1200 + growH), bottom = int32_t(-c * H / 1200 + growH);
  // Must follow the crop sums, which need the unscaled size. The crops are measured against this
  // scaled size: 5760 - 864 - 2016 = 2880.
  W = int32_t(sx * W / 100);
  H = int32_t(sy * H / 100);
  o.shownWidth = Wp6Twips(shownW);
  o.shownHeight = Wp6Twips(shownH);
  o.naturalWidth = Wp6Twips(W);
  o.naturalHeight = Wp6Twips(H);
  // Crops go out as top, left, bottom, right.
  o.crop[0] = Wp6Twips(top);
  o.crop[1] = Wp6Twips(left);
  o.crop[2] = Wp6Twips(bottom);
  o.crop[3] = Wp6Twips(right);
  o.drawFlags = (b.flags & 0x10) ? 2 : 3;
  o.formatId = pic->type == 0x40 ? 0 : 1527;
  const uint8_t* colour = b.colourFlag ? b.colour : nullptr;
  // The box keeps its lines as left, right, top, bottom, while the record takes left, top, bottom,
  // right; hence the crossed indexes.
  o.borders[0] = Wp6BorderRecord(p, b.lines[0], 0, colour);
  o.borders[1] = Wp6BorderRecord(p, b.lines[2], 0, colour);
  o.borders[2] = Wp6BorderRecord(p, b.lines[3], 0, colour);
  o.borders[3] = Wp6BorderRecord(p, b.lines[1], 0, colour);
  Wp6Put<SORTN_PUTGRAPHICOBJECT>(p, static_cast<const CHGRAPHICOBJECT*>(&o));
}

void Wp6GraphicLine(WP6PROC* p, Wp6Group& g) {
  const WP6SPOT& s = p->spot;
  const Wp6Data& d = g.data;
  if (d.W(14) < 16) return;
#pragma pack(push, 1)
  struct Line {
    int16_t kind, zero;
    int32_t x, y;
    uint32_t colour;
    uint16_t shade;
    int32_t size1, size2;
  } r{};
#pragma pack(pop)
  static_assert(sizeof(Line) == 26);
  uint8_t A = d.At(16), B = d.At(17), C = d.At(21);
  int32_t x = Wp6Twips(d.W(18)), y = Wp6Twips(d.W(22));
  int32_t s1 = Wp6Twips(d.W(24)), s2 = Wp6Twips(d.W(26));
  uint8_t rgb[3] = {0, 0, 0};
  uint32_t shade = 100;
  const WP6INDEXENTRY* e = Wp6Entry(p, g.Id(0));
  // The line style supplies the colour, but its width replaces the group's own only when bit 1 of
  // A is set.
  if (g.idCount && e && e->type == 0x42 && e->link < p->work.lines.count) {
    const WP6LINESTYLE& ls = p->work.lines.data[e->link];
    if (A & 2) s1 = ls.width;
    std::memcpy(rgb, ls.colour, 3);
  }
  size_t at = 18 + size_t(d.W(14));
  if (d.W(16) >= 5 && d.Has(at, 5) && (d.At(at) & 1)) {
    for (int i = 0; i < 3; ++i) rgb[i] = d.At(at + 1 + i);
    shade = d.At(at + 4);
  }
  if (!(B & 1)) x -= s.leftMargin;
  // Measured from the top margin: y = 2000 with a margin of 1440 gives 560. A position above the
  // margin becomes 0.
  int32_t yy = (!(C & 1) && y >= s.topMargin) ? y - s.topMargin : 0;
  r.kind = (C & 2) ? 4 : 3;
  if (C & 2) yy = 0;
  r.x = x;
  r.y = yy;
  // First component in the low byte: 0x11, 0x22, 0x33 becomes 0x332211.
  r.colour = rgb[0] | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16;
  // Turns a percentage into a 0 to 255 scale, rounding down: 100 gives 255 and 50 gives 127.
  r.shade = uint16_t(shade * 255 / 100);
  r.size1 = (A & 1) ? s1 : s2;
  r.size2 = (A & 1) ? s2 : s1;
  Wp6Put<SORTN_LINERECORD>(p, static_cast<const void*>(&r));
}
