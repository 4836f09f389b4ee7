/*
 * Turns the bytes of vector items into text by walking them with a table that gives each known id
 * a name and a string of field letters. The outer loop checks the framing and finds the table
 * entry; a cursor class then reads the item's data letter by letter and appends to the same output
 * string. Damage inside an item is noted on its line and the walk goes on, while broken framing
 * ends it.
 */
#include "vector_dump.h"

#include <cstdio>
#include <cstring>

namespace {

// Field letters: w word, s signed word, c colour, p point, r rect, _ a word not shown,
// t count and text, X count and transform entries, P points to the end, F a LOGFONT.
struct Kind {
  WORD id;
  const char* name;
  // Read from left to right. For example "rpp" takes 8 + 4 + 4 = 16 bytes.
  const char* fields;
};

// #n turns the constant's spelling into the printed name, so id and name cannot differ.
#define K(n, f) {n, #n, f}
const Kind kKinds[] = {
    K(SOVA_FONT, "F"), K(SOVA_PEN, "wpc"), K(SOVA_BRUSH, "wcw"), K(SOVA_POLYFILLMODE, "w"),
    K(SOVA_TEXTCHAREXTRA, "s"), K(SOVA_ROP2, "w"), K(SOVA_TEXTCOLOR, "c"), K(SOVA_BKMODE, "w"),
    K(SOVA_BKCOLOR, "c"), K(SOVA_TRANSFORM, "X"), K(SOVA_CLIPMODE, "w"),
    K(SOVA_POINTRELATIVE, "w"), K(SOVA_FRAMEINDENTS, "sss"), K(SOVA_FRAMEALIGN, "w"),
    K(SOVA_FRAMESPACING, "ww"),
    K(SOVO_ARC, "rpp"), K(SOVO_CHORD, "rpp"), K(SOVO_DRAWTEXT, "rwt"), K(SOVO_ELLIPSE, "r"),
    K(SOVO_FLOODFILL, "pc"), K(SOVO_LINE, "pp"), K(SOVO_PIE, "rpp"), K(SOVO_BEGINPOINTS, "w_"),
    K(SOVO_ENDPOINTS, ""), K(SOVO_RECTANGLE, "r"), K(SOVO_BEGINPATH, "w____X"),
    K(SOVO_ENDPATH, ""), K(SOVO_CLOSEFIGURE, ""), K(SOVO_DRAWPATH, "w"),
    K(SOVO_BEGINGROUP, "wrX"), K(SOVO_ENDGROUP, ""), K(SOVO_ROUNDRECT, "rss"),
    K(SOVO_PIXEL, "pc"), K(SOVO_TEXT, "pwt"), K(SOVO_POINTS, "P"), K(SOVO_ARCANGLES, "rss"),
    K(SOVO_CHORDANGLES, "rss"), K(SOVO_PIEANGLES, "rss"), K(SOVO_MOVETO, "p"),
    K(SOVO_LINETO, "p"), K(SOVO_RECTANGLETO, "p"), K(SOVO_TEXTHERE, "wt"),
    K(SOVO_ELLIPSEHERE, "ss"), K(SOVO_ARC3POINTS, "pp"), K(SOVO_ARCSWEEP, "ps"),
    K(SOVO_PIEHERE, "ssss"), K(SOVO_ARCREVERSE, "rpp"), K(SOVO_ARCANGLESREVERSE, "rss"),
    K(SOVO_TEXTANGLE, "rsswt"), K(SOVO_FRAMEBOX, "r"), K(SOVO_FRAMENEXTLINE, ""),
    K(SOVO_BEGINFRAME, "rwwsp"), K(SOVO_ENDFRAME, ""), K(SOVO_FRAMETEXT, "t"),
    K(SOVO_FRAMEPARAEND, ""),
};
#undef K

// A linear search, so the order of the table is free. The result points into the static table and
// stays valid.
const Kind* Find(WORD id) {
  for (const Kind& k : kKinds)
    if (k.id == id) return &k;
  return nullptr;
}

// Copied rather than cast because an item of odd length leaves the next one at an odd address. The
// word is taken in the machine's byte order.
WORD Word(const BYTE* p) {
  WORD v;
  memcpy(&v, p, 2);
  return v;
}

// Reads the fields of one item's data; every read is bounded by the item.
class Fields {
 public:
  Fields(const BYTE* d, size_t n, std::string& out) : d_(d), n_(n), out_(out) {}

  // Stops at the first field that does not fit, keeping what was printed before it. Bytes left
  // after the last field are counted: a "pp" item of 10 bytes uses 8 and ends with " +2".
  bool Run(const char* fields) {
    for (const char* f = fields; *f; ++f)
      if (!One(*f)) {
        out_ += " SHORT";
        return false;
      }
    if (at_ < n_) out_ += " +" + std::to_string(n_ - at_);
    return true;
  }

 private:
  // at_ never passes n_, so the subtraction cannot wrap. The readers below do not check for
  // themselves; One must call this first.
  bool Has(size_t k) const { return n_ - at_ >= k; }
  int16_t S() { int16_t v = static_cast<int16_t>(Word(d_ + at_)); at_ += 2; return v; }
  WORD W() { WORD v = Word(d_ + at_); at_ += 2; return v; }
  void Put(const char* fmt, long a, long b = 0, long c = 0, long e = 0) {
    char buf[96];
    snprintf(buf, sizeof buf, fmt, a, b, c, e);
    out_ += buf;
  }
  // Prints no more than the item holds. With a count of 5 and 2 bytes left it prints those 2, and
  // the caller reports the shortage.
  void Text(size_t count) {
    const size_t have = count <= n_ - at_ ? count : n_ - at_;
    out_ += " \"";
    out_.append(reinterpret_cast<const char*>(d_ + at_), have);
    out_ += "\"";
    at_ += have;
  }
  // The caller has checked that a whole entry is left. The flags and reference point are printed
  // for each entry, the other values only when their flag is set.
  void Transform() {
    SOVTRANSFORM t;
    memcpy(&t, d_ + at_, sizeof t);
    at_ += sizeof t;
    Put(" [%02lX ref %ld,%ld", t.flags, t.refX, t.refY);
    if (t.flags & SOVT_ROTATE) Put(" rot %ld", t.angle);
    if (t.flags & SOVT_XOFFSET) Put(" dx %ld", t.xOffset);
    if (t.flags & SOVT_YOFFSET) Put(" dy %ld", t.yOffset);
    if (t.flags & SOVT_XSCALE) Put(" xx %ld/%ld", t.xFromXNum, t.xFromXDen);
    if (t.flags & SOVT_YSCALE) Put(" yy %ld/%ld", t.yFromYNum, t.yFromYDen);
    if (t.flags & SOVT_XFROMY) Put(" xy %ld/%ld", t.xFromYNum, t.xFromYDen);
    if (t.flags & SOVT_YFROMX) Put(" yx %ld/%ld", t.yFromXNum, t.yFromXDen);
    out_ += "]";
  }

  bool One(char f) {
    switch (f) {
      case 'w': if (!Has(2)) return false; Put(" %ld", W()); return true;
      case 's': if (!Has(2)) return false; Put(" %ld", S()); return true;
      case '_': if (!Has(2)) return false; at_ += 2; return true;
      case 'c': {
        if (!Has(4)) return false;
        DWORD c;
        memcpy(&c, d_ + at_, 4);
        at_ += 4;
        Put(" 0x%08lX", static_cast<long>(c));
        return true;
      }
      case 'p': {
        if (!Has(4)) return false;
        // Separate declarators are evaluated in order, so x is read before y. As arguments of one
        // call the two reads could happen in either order.
        const long x = S(), y = S();
        Put(" %ld,%ld", x, y);
        return true;
      }
      case 'r': {
        if (!Has(8)) return false;
        const long l = S(), t = S(), r = S(), b = S();
        Put(" %ld,%ld,%ld,%ld", l, t, r, b);
        return true;
      }
      case 't': {
        if (!Has(2)) return false;
        const WORD count = W();
        // Worked out before Text moves at_, which would change the result.
        const bool whole = count <= n_ - at_;
        Text(count);
        return whole;
      }
      case 'X': {
        if (!Has(2)) return false;
        const WORD count = W();
        Put(" %ld", count);
        for (WORD i = 0; i < count; ++i) {
          // Checked for each entry, so a count that is too large still prints the entries that are
          // there before the item is marked short.
          if (!Has(sizeof(SOVTRANSFORM))) return false;
          Transform();
        }
        return true;
      }
      case 'P':
        while (Has(4)) One('p');
        return true;
      case 'F': {
        if (!Has(sizeof(LOGFONT))) return false;
        LOGFONT lf;
        memcpy(&lf, d_ + at_, sizeof lf);
        at_ += sizeof lf;
        Put(" %ld %ld", lf.lfHeight, lf.lfWeight);
        if (lf.lfItalic) out_ += " italic";
        if (lf.lfEscapement) Put(" esc %ld", lf.lfEscapement);
        out_ += " \"";
        // The length is bounded because a name that fills the array has no terminating zero.
        out_.append(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
        out_ += "\"";
        return true;
      }
    }
    return false;
  }

  const BYTE* d_;
  size_t n_;
  size_t at_ = 0;
  std::string& out_;
};

}  // namespace

const char* VectorItemName(WORD id) {
  const Kind* k = Find(id);
  return k ? k->name : nullptr;
}

std::string DumpVectorItems(const BYTE* d, size_t size) {
  std::string out;
  size_t i = 0;
  char buf[64];
  while (i < size) {
    if (size - i < 2) {
      out += "CUT\n";
      break;
    }
    const WORD id = Word(d + i);
    // Tested before the length is looked at, because the end mark is a bare id with no length word
    // after it.
    if (id == CH_VECTOREND) {
      out += "END\n";
      break;
    }
    // The first test makes sure the length word can be read by the second. With 10 bytes left and
    // a 4-byte header, a length of 6 fits and 7 is cut.
    if (size - i < sizeof(CHVECTORITEM) || Word(d + i + 2) > size - i - sizeof(CHVECTORITEM)) {
      snprintf(buf, sizeof buf, "CUT 0x%04X\n", id);
      out += buf;
      break;
    }
    const WORD length = Word(d + i + 2);
    const BYTE* data = d + i + sizeof(CHVECTORITEM);
    if (const Kind* k = Find(id)) {
      out += k->name;
      Fields(data, length, out).Run(k->fields);
    } else {
      snprintf(buf, sizeof buf, "ITEM 0x%04X %u", id, length);
      out += buf;
    }
    out += "\n";
    // Moves by the stated length, not by what the fields used, so a short, overlong or unknown
    // item does not throw off the next one.
    i += sizeof(CHVECTORITEM) + length;
  }
  return out;
}
