// Charts: a FLWREC_CHART record, data items (series values, labels, axis scale, options,
// titles) and a FLWREC_CHARTEND, at which the chart is laid out and drawn as bars, lines,
// stacked areas, pies or a value table, with axes, labels, a legend or a data table, titles.
//
// The collected data stay in the instance; a chunk that starts inside the drawing finds them
// again from the chart's position (the seek), then lays the chart out once more without
// sending anything up to the restart point the spot names. Every restart point is a group end
// after which the stream stands past the chart's end record.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "rdflw.h"

namespace flw {
namespace {

// An IEEE double as a 32-bit integer at the chart's scale (128, -128 or 1).
int32_t Scaled(uint64_t bits, int scale) {
  // The scaling is done on the exponent: 7 more multiplies by 128, 7 less divides by it. 2.5 at
  // scale 128 has e = 1024, so E is 1 + 7 = 8, and 1.25 shifted by 8 gives 320.
  const int e = int((bits >> 52) & 0x7FF);
  // An exponent field of 0 means zero or a denormal, 2047 an infinity or NaN; all of them count as
  // 0.
  if (e == 0 || e == 2047) return 0;
  int E = e - 1023 + (scale == 128 ? 7 : scale == -128 ? -7 : 0);
  const bool negative = bits >> 63;
  int32_t v;
  // The fraction is cut off, not rounded, and the sign is applied last, so -2.7 at scale 1 gives
  // -2.
  if (E < 0) v = 0;
  else if (E == 0) v = 1;
  else if (E > 31) v = 0x7FFFFFFF;
  else v = int32_t(((bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52)) >> (52 - E));
  return negative ? -v : v;
}

// Eight bytes, low byte first. While items are collected they come through Body, as part of the
// current record; Value seeks to a series itself and reads with Byte.
uint64_t RawDouble(RDFLWPROC* p, bool body) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(body ? Body(p) : Byte(p)) << (8 * i);
  return v;
}

// Turns a scaled value back into the whole number a label shows: 320 at scale 128 is 2. For -128
// the product is formed in 64 bits, since it can exceed an int32_t.
int32_t Unscaled(const FLWCHART& c, int32_t v) {
  if (c.scale == 128) return v / 128;
  if (c.scale == -128) return int32_t(int64_t(v) * 128);
  return v;
}

std::string Decimal(int32_t v) { return std::to_string(v); }

int16_t S16(int32_t v) { return static_cast<int16_t>(v); }

// A value that must stay a 32-bit integer.
int32_t Sat32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Names into a name block: count zero-terminated names, the rest of the 27 empty.
void Names(RDFLWPROC* p, int block, int count) {
  FLWCHART& c = p->chart;
  char* out = c.names[block];
  std::memset(out, 0, FLW_NAMEBLOCK);
  int used = 0;
  uint16_t longest = 0;
  for (int i = 0; i < count && !p->ended; ++i) {
    int len = 0;
    for (int ch = Body(p); ch != 0 && !p->ended; ch = Body(p)) {
      // Characters that don't fit are still read, so that the next name starts in the right place.
      // Holding back FLW_MAXNAMES bytes leaves room for the terminator of each stored name, even
      // when text has filled the rest.
      if (i < FLW_MAXNAMES && used + len < FLW_NAMEBLOCK - FLW_MAXNAMES) out[used + len++] = static_cast<char>(ch);
    }
    if (i < FLW_MAXNAMES) {
      out[used + len] = 0;
      used += len + 1;
      longest = std::max<uint16_t>(longest, uint16_t(len));
    }
  }
  c.longest[block] = longest;
  c.nonEmpty[block] = static_cast<uint8_t>((p->spot.length & 0xFF) - count - 1) != 0;
}

// The i-th name of a block (empty past its names).
const char* NameAt(const FLWCHART& c, int block, int i) {
  const char* s = c.names[block];
  const char* end = s + FLW_NAMEBLOCK;
  // The names lie end to end, so the i-th is found by stepping over i terminators. The block was
  // zeroed before it was filled, so a step past the last name lands on an empty string.
  for (int k = 0; k < i && s < end; ++k) s += std::strlen(s) + 1;
  return s < end ? s : "";
}

// The lists hold values of c.kind as Run sorts them: 5 and 12 are pies, 4, 6, 11, 13 and 14 lines,
// 8 areas, 9 bars with lines, 10 the value table.
bool Kind(const FLWCHART& c, std::initializer_list<int> kinds) {
  return std::find(kinds.begin(), kinds.end(), c.kind) != kinds.end();
}

// Takes one item into the chart. Series values, titles and axis labels are kept only as stream
// positions and read when they are drawn, while options and name blocks are read now. A branch may
// stop in mid-record, as ChartData skips what is left.
void DataItem(RDFLWPROC* p, int count, int id, int32_t recordStart) {
  FLWCHART& c = p->chart;
  // These settings live in the spot, not in the chart, so ChartStart doesn't clear them: where an
  // item is absent, the value already there stays in force.
  FLWCHARTKEEP& k = p->spot.keep;
  // Text starts after the 4-byte record header, the subtype and one more byte: a record at 1000
  // has its text at 1006.
  const int32_t textPos = int32_t(std::min<int64_t>(int64_t(recordStart) + 4 + 2, INT32_MAX));
  if (count <= 0) return;
  if (id >= 1 && id <= FLW_MAXSERIES) {
    c.seriesPos[id - 1] = recordStart;
    // The first double isn't a category, hence count - 1. Taking the low byte limits categories to
    // 255, which the 256-entry arrays in Areas rely on.
    c.categories = std::max<uint16_t>(c.categories, uint16_t((count - 1) & 0xFF));
    if (c.series < FLW_MAXSERIES) ++c.series;
  } else if (id >= 31 && id <= 56) {
    if (c.labelItems++ == 0) {
      c.firstLabelPos = recordStart;
      c.firstLabelCount = static_cast<uint16_t>(count - 1);
    }
  } else if (id == 68 || id == 69) {
    if (!Kind(c, {4, 6, 9})) return;
    Body(p);
    // Item 68 fills the low byte, the line style, and item 69 the high byte, the marker code. They
    // are ORed in, so either can come first.
    for (int i = 0; i < FLW_MAXSERIES; ++i) c.flags[i] |= uint16_t(Body(p)) << (id == 69 ? 8 : 0);
  } else if (id == 80) {
    // Item 80 has the series colours and item 81 the slice colours of pies. Both go to k.colours,
    // so each is ignored for the other's kinds of chart.
    if (Kind(c, {5, 12})) return;
    if (c.kind == 10) {
      if (count < 147) return;
      SkipBody(p, 242);
    }
    BodyWord(p);
    for (int i = 0; i < std::min(FLW_MAXSERIES, count - 1); ++i) k.colours[i] = BodyWord(p);
  } else if (id == 81) {
    if (!Kind(c, {5, 12})) return;
    BodyWord(p);
    for (int i = 0; i < std::min(FLW_MAXSLICES, count - 1); ++i) k.colours[i] = BodyWord(p);
  } else if (id == 88) {
    k.threeD = BodyDword(p) >> 31;
  } else if (id == 89) {
    for (int i = 0; i < 5; ++i) BodyWord(p);
    c.sliceNames = static_cast<uint8_t>(BodyWord(p));
    for (int i = 6; i < 17; ++i) BodyWord(p);
    c.dataTable = static_cast<uint8_t>(BodyWord(p));
  } else if (id == 257) {
    for (int32_t& v : c.item257) v = Scaled(RawDouble(p, true), c.scale);
  } else if (id == 258) {
    // The limits are read unscaled first, because the maximum decides the scale: 256000 is over
    // 100000 and becomes 2000, 50 is under 100 and becomes 6400. The steps below and the series
    // values, which are read at drawing time, then use the same scale.
    c.minimum = Scaled(RawDouble(p, true), 1);
    c.maximum = Scaled(RawDouble(p, true), 1);
    if (c.maximum > 100000) {
      c.scale = -128;
      c.minimum /= 128;
      c.maximum /= 128;
    } else if (c.maximum < 100) {
      c.scale = 128;
      c.minimum = Sat32(int64_t(c.minimum) * 128);
      c.maximum = Sat32(int64_t(c.maximum) * 128);
    } else {
      c.scale = 1;
    }
    c.major = Scaled(RawDouble(p, true), c.scale);
    c.minor = Scaled(RawDouble(p, true), c.scale);
  } else if (id == 354) {
    if (c.kind == 6) c.categoryLabels = textPos;
  } else if (id == 355) {
    c.valueLabelsPos = textPos;
  } else if (id == 512) {
    c.titleCount = static_cast<uint16_t>(count - 1);
    c.titles = textPos;
  } else if (id == 1025 || id == 1026) {
    // For pies, item 1025 has the labels, one for each pie, and item 1537 the slice names. In
    // other charts 1025 and 1026 name the series, and 1537 labels the categories, except in kind
    // 6, which takes its labels from item 354.
    if (Kind(c, {5, 12})) {
      if (id == 1025) c.categoryLabels = textPos;
      return;
    }
    Body(p);
    Names(p, id - 1025, count - 1);
  } else if (id == 1095) {
    BodyWord(p);
    const int code = BodyWord(p) & 0xFF;
    const int divisor = code == 0 ? 50 : code == 1 ? 33 : code == 3 ? 15 : code == 4 ? 10 : 25;
    // The font height is a fraction of the frame's height: a frame 5000 high gives 100 for code 0
    // and 500 for code 4. The uint16_t keeps the difference positive for a frame higher than
    // 32767.
    k.fontHeight = S16(int32_t(uint16_t(c.frame[1] - c.frame[3])) / divisor);
    for (int i = 0; i < 3; ++i) BodyWord(p);
    k.fontColour = static_cast<uint8_t>(BodyWord(p));
    for (int i = 0; i < 3; ++i) BodyWord(p);
    k.fontFlags = static_cast<uint8_t>(BodyWord(p));
  } else if (id == 1112) {
    k.legendOn = BodyWord(p) != 0;
  } else if (id == 1113) {
    BodyWord(p);
    BodyWord(p);
    c.legendColour = static_cast<int16_t>(BodyWord(p));
    for (int i = 0; i < 3; ++i) BodyWord(p);
    const uint16_t pos = BodyWord(p);
    c.legendPos = pos >= 1 && pos <= 3 ? int16_t(pos) : 0;
    c.legendBeside = BodyWord(p) != 0;
  } else if (id == 1281) {
    c.axisTitle1 = textPos;
  } else if (id == 1282) {
    c.axisTitle2 = textPos;
  } else if (id == 1284) {
    c.extraText = textPos;
  } else if (id == 1537) {
    if (Kind(c, {5, 12})) {
      Body(p);
      Names(p, 0, count - 1);
    } else if (c.kind != 6) {
      c.categoryLabels = textPos;
    }
  } else if (id == 1880) {
    k.valueLabels = static_cast<uint8_t>(BodyWord(p));
  } else if (id == 2136) {
    k.axisOptions = BodyDword(p);
  } else if (id == 2393) {
    Body(p);
    c.frameOn = static_cast<uint8_t>(Body(p));
  }
}

// A name cut to 23 characters.
void CopyName(char (&out)[24], const char* name) {
  const size_t n = strnlen(name, 23);
  std::memcpy(out, name, n);
  out[n] = 0;
}

// ---- Drawing ---------------------------------------------------------------------------------

class Draw {
 public:
  explicit Draw(RDFLWPROC* p) : p_(p), c_(p->chart), k_(p->spot.keep) {}
  // The whole chart from the first restart point the chart has not passed; true when a break
  // filled the chunk.
  bool Run();
  // The layout alone (SETUPCHARTAREA): the answer of its last break.
  bool Layout();

 private:
  bool Step();
  void SeriesTable();
  void Texts(bool* broke);
  bool Bars(int first, int count, bool axes);
  bool Lines(int first, bool axes);
  bool Areas();
  bool Pies();
  bool ValueTable();
  bool Legend();
  bool DataTable();
  void Key(int row, int32_t x, int32_t y);
  void Marker(int code, int32_t l, int32_t t, int32_t r, int32_t b, COLORREF colour);
  void CategoryAxis(int32_t first, int32_t step, int32_t up, int32_t labelDrop);
  void ValueAxis(bool fromMinimum);
  void ValueLabel(int i, int j, int32_t v, int32_t x, int32_t y);

  void Text(int32_t x, int32_t y, int align, const std::string& s);
  std::string String(int32_t* cursor);
  int32_t Value(int series, int j);
  void Pen(int style, int width, COLORREF colour) {
    Attr(p_, SOVA_PEN, LOGPEN{WORD(style), {int16_t(width), int16_t(width)}, colour});
  }
  void Brush(int style, COLORREF colour) { Attr(p_, SOVA_BRUSH, LOGBRUSH{WORD(style), colour, 0}); }
  // y grows upwards: t is the larger value, and heights are top minus bottom, as in H.
  void Rect(int32_t l, int32_t t, int32_t r, int32_t b) { Obj(p_, SOVO_RECTANGLE, SOVRECT{S16(l), S16(t), S16(r), S16(b)}); }
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Obj(p_, SOVO_LINE, SOVLINE{{S16(x1), S16(y1)}, {S16(x2), S16(y2)}});
  }
  // Starts from the spot's font and replaces height and style. In fontFlags 1 is italic, 2
  // underline, 0x10 strike-out and 0x20 bold.
  void Font(int32_t height) {
    LOGFONT f = p_->spot.font;
    f.lfHeight = S16(height);
    f.lfWeight = k_.fontFlags & 0x20 ? 700 : 400;
    f.lfItalic = k_.fontFlags & 1;
    f.lfUnderline = (k_.fontFlags >> 1) & 1;
    f.lfStrikeOut = (k_.fontFlags >> 4) & 1;
    Attr(p_, SOVA_FONT, f);
  }
  int32_t H() const { return int32_t(c_.frame[1]) - c_.frame[3]; }
  bool BothNames() const { return c_.nonEmpty[0] && c_.nonEmpty[1]; }
  int HeaderRows() const { return c_.nonEmpty[0] + c_.nonEmpty[1]; }

  RDFLWPROC* p_;
  FLWCHART& c_;
  FLWCHARTKEEP& k_;
};

// Ends one part of the drawing. Steps count from 1 in each Run, and target is the step at which an
// earlier chunk stopped. With target 2, step 1 stays silent, step 2 turns the output on without a
// break, and step 3 is the first to break. True means that the chunk is full, and the caller must
// return at once.
bool Draw::Step() {
  ++c_.step;
  if (c_.step <= c_.target) {
    p_->quiet = c_.step < c_.target;
    return false;
  }
  // Progress, position and record state are set before Group, so that a chunk ended there resumes
  // past the chart's end record and knows its step. Because the stream moves here, the drawing
  // code seeks again before it reads more.
  p_->spot.chartProgress = c_.step;
  Seek(p_, c_.back);
  RestoreRec(p_, c_.backRec);
  return Group(p_);
}

void Draw::Text(int32_t x, int32_t y, int align, const std::string& s) {
  if (s.empty()) return;
  const uint16_t n = static_cast<uint16_t>(std::min<size_t>(s.size(), FLW_SCRATCH - sizeof(SOVTEXT) - 1));
  const SOVTEXT head{{S16(x), S16(y)}, uint16_t(align), n};
  std::memcpy(p_->item, &head, sizeof head);
  std::memcpy(p_->item + sizeof head, s.data(), n);
  Obj(p_, SOVO_TEXT, p_->item, uint16_t(sizeof head + n));
}

// Reads one string at the cursor and moves the cursor past it, so repeated calls walk through a
// list even though Value and Step move the stream in between. Cursor 0 means that there is no
// text.
std::string Draw::String(int32_t* cursor) {
  std::string s;
  if (!*cursor) return s;
  Seek(p_, *cursor);
  for (int ch = Byte(p_); ch != 0 && !p_->ended && s.size() < FLW_NAMEBLOCK; ch = Byte(p_)) s += static_cast<char>(ch);
  *cursor = Tell(p_);
  return s;
}

// Skips 4 header bytes, the subtype and the first double, 13 bytes in all: the value with j = 2
// lies 13 + 16 = 29 bytes into the record.
int32_t Draw::Value(int series, int j) {
  Seek(p_, int64_t(c_.seriesPos[series]) + 13 + 8 * j);
  return Scaled(RawDouble(p_, false), c_.scale);
}

void Draw::SeriesTable() {
  const bool pies = Kind(c_, {5, 12});
  c_.tableCount = pies ? FLW_MAXSLICES : c_.series;
  for (int i = 0; i < c_.tableCount; ++i) {
    FLWSERIES& s = c_.table[i];
    s = FLWSERIES{};
    s.colour = MapColour(p_, k_.colours[i] & 0x7FFF);
    s.one = 1;
    s.categories = c_.categories;
    s.flags = c_.flags[i];
    CopyName(s.name, NameAt(c_, 0, i));
    CopyName(s.name2, NameAt(c_, 1, i));
  }
}

COLORREF SeriesColour(const FLWCHART& c, int i) { return i < c.tableCount ? c.table[i].colour : 0x01000000u; }

int LineStyle(int code, bool key) {
  switch (code) {
    case 2: return 2;
    case 3: case 4: return 3;
    case 5: return key ? 3 : 1;
    case 6: return 4;
    case 8: return 5;
    default: return 0;
  }
}

// Draws one marker in the given box. Codes 1, 2 and 6 are only lines and take the current pen; the
// others set a brush first. Code 0 ends in the default, a filled ellipse, which is what kind 6
// shows for a series without a marker code.
void Draw::Marker(int code, int32_t l, int32_t t, int32_t r, int32_t b, COLORREF colour) {
  const int32_t cx = (l + r) / 2, cy = (t + b) / 2;
  const auto poly = [&](std::initializer_list<POINTS> pts) { Polygon(p_, pts.begin(), int(pts.size())); };
  switch (code) {
    case 1: Line(l, t, r, b); Line(r, t, l, b); break;
    case 2: Line(cx, t, cx, b); break;
    case 3:
    case 7:
      Brush(code == 3 ? BS_HOLLOW : BS_SOLID, colour);
      poly({{S16(cx), S16(t)}, {S16(r), S16(cy)}, {S16(cx), S16(b)}, {S16(l), S16(cy)}});
      break;
    case 4: Brush(BS_HOLLOW, colour); Rect(l, t, r, b); break;
    case 5: {
      const int32_t d = (t - b) / 3;
      Brush(BS_SOLID, colour);
      poly({{S16(cx), S16(t)}, {S16(r - d), S16(t - d)}, {S16(r), S16(t - d)}, {S16(r - d / 2), S16(cy)},
            {S16(r), S16(b + d)}, {S16(r - d), S16(b + d)}, {S16(cx), S16(b)}, {S16(l + d), S16(b + d)},
            {S16(l), S16(b + d)}, {S16(l + d / 2), S16(cy)}, {S16(l), S16(t - d)}, {S16(l + d), S16(t - d)}});
      break;
    }
    case 6: Line(cx, t, cx, b); Line(l, t, r, b); Line(r, t, l, b); break;
    case 8: Brush(BS_SOLID, colour); Rect(l, t, r, b); break;
    case 9: {
      // A quarter of the box in from each side.
      const int32_t dx = (r - l) / 4, dy = (t - b) / 4;
      Brush(BS_SOLID, colour);
      Rect(l + dx, t - dy, r - dx, b + dy);
      break;
    }
    case 10: Brush(BS_HOLLOW, colour); Obj(p_, SOVO_ELLIPSE, SOVRECT{S16(l), S16(t), S16(r), S16(b)}); break;
    default: Brush(BS_SOLID, colour); Obj(p_, SOVO_ELLIPSE, SOVRECT{S16(l), S16(t), S16(r), S16(b)}); break;
  }
}

void Draw::Key(int row, int32_t x, int32_t y) {
  const int32_t F = c_.F;
  const COLORREF colour = SeriesColour(c_, row);
  const uint16_t flags = row < FLW_MAXSERIES ? c_.flags[row] : 0;
  // With F = 100 the box runs from x + 25 to x + 75 and from y - 10 down to y - 60. The sample
  // line lies at y - 35, the middle of the box, so a marker sits on it.
  const int32_t l = x + F / 4, r = l + F / 2, t = y - F / 10, b = t - F / 2;
  if (Kind(c_, {4, 6, 11, 13, 14})) {
    Pen(LineStyle(flags & 0xFF, true), 5, colour);
    Line(x + F / 10, y - 7 * F / 20, x + F / 10 + F, y - 7 * F / 20);
    if (flags >> 8) Marker(flags >> 8, l, t, r, b, colour);
  } else if (c_.kind != 10) {
    Brush(BS_SOLID, colour);
    Rect(l, t, r, b);
  }
}

// Besides drawing the box this sets c_.F and the plot area for all that follows, so it has to run
// in a silent pass too.
bool Draw::Legend() {
  const int32_t Hh = H(), h = Hh / 20;
  int32_t F = k_.fontHeight;
  const bool pies = Kind(c_, {5, 12});
  if (pies && c_.sliceNames == 1) {
    c_.F = F;
    Font(F);
    c_.plotL = c_.frame[0], c_.plotT = c_.frame[1], c_.plotR = c_.frame[2], c_.plotB = c_.frame[3];
    return false;
  }
  const int rows = pies ? c_.categories : c_.series;
  const int lines = BothNames() ? 2 : 1;
  const int32_t L = std::max(c_.longest[0], c_.longest[1]);
  const int32_t frameW = int32_t(c_.frame[2]) - c_.frame[0];
  int32_t m, w;
  if (c_.legendPos == 2 || c_.legendPos == 3) {
    m = h + F * lines;
    // Entries stand side by side, each taking F / 2 for L + 3 characters: 3 entries with F = 100
    // and L = 5 need 3 * 50 * 8 = 1200. While that is too wide for the frame, the width is halved
    // and one line of height is added.
    w = int32_t(std::min<int64_t>(int64_t(rows) * (F / 2) * (L + 3), INT32_MAX));
    for (int i = 0; i < 32 && w >= frameW && w > 0; ++i) {
      w /= 2;
      m += F;
    }
  } else {
    m = h + F * rows * lines;
    // A legend at the side shrinks its font by a quarter at a time until it is lower than the
    // frame. The smaller F then holds for axis texts and markers as well.
    for (int i = 0; i < 64 && m >= Hh && F > 0; ++i) {
      F = 3 * F / 4;
      m = h + F * rows * lines;
    }
    w = h + (F / 2) * (L + 2);
  }
  c_.F = F;
  Font(F);
  c_.plotL = c_.frame[0] + Hh / 10;
  c_.plotB = c_.frame[3] + Hh / 10;
  c_.plotT = c_.frame[1] - h;
  c_.plotR = c_.frame[2] - h;
  int32_t& bl = c_.boxL; int32_t& bt = c_.boxT; int32_t& br = c_.boxR; int32_t& bb = c_.boxB;
  switch (c_.legendPos) {
    case 1:
      br = c_.frame[2] - Hh / 40; bt = c_.frame[1] - h; bl = br - w; bb = bt - m;
      // A legend beside the chart takes its room from the plot area; otherwise the plot area stays
      // as it is and the box moves inwards over it.
      if (c_.legendBeside) c_.plotR = bl - F / 2;
      else bl -= 3 * F / 2, br -= 3 * F / 2, bt -= F / 2, bb -= F / 2;
      break;
    case 2:
    case 3:
      bl = (c_.frame[0] + c_.frame[2]) / 2 - w / 2; br = bl + w;
      if (c_.legendPos == 2) {
        bt = c_.frame[1] - h; bb = bt - m;
        if (c_.legendBeside) c_.plotT = bb - F, bt += h, bb += h;
        else bt -= 2 * F, bb -= 2 * F;
      } else {
        bb = c_.frame[3] + h; bt = bb + m;
        if (c_.legendBeside) c_.plotB = bt + F, bt -= h, bb -= h;
        else bt += 2 * F, bb += 2 * F;
      }
      break;
    default:
      bl = c_.frame[0] + h; bt = c_.frame[1] - h; br = bl + w; bb = bt - m;
      if (c_.legendBeside) c_.plotL = br + F / 2;
      else bl += 3 * F / 2, br += 3 * F / 2, bt -= F / 2, bb -= F / 2;
      break;
  }
  Brush(BS_HOLLOW, 0);
  Pen(PS_SOLID, 5, MapColour(p_, uint16_t(c_.legendColour)));
  Rect(bl, bt, br, bb);
  int32_t x = bl, y = bt - Hh / 40;
  const bool horizontal = c_.legendPos == 2 || c_.legendPos == 3;
  for (int i = 0; i < rows; ++i) {
    Key(i, x, y);
    const int32_t tx = x + 3 * F / 2;
    int32_t ty = y;
    if (c_.nonEmpty[0]) {
      Text(tx, ty, 0, i < c_.tableCount ? c_.table[i].name : NameAt(c_, 0, i));
      ty -= F;
    }
    if (c_.nonEmpty[1]) Text(tx, ty, 0, i < c_.tableCount ? c_.table[i].name2 : NameAt(c_, 1, i));
    // tx is already 3 * F / 2 past x, so an entry advances by (L + 3) * F / 2, the same width that
    // w was computed from.
    if (horizontal) x = tx + L * F / 2;
    else y -= F * lines;
  }
  return Step();
}

// Draws the table under the plot and sets the plot area above it. It has two steps, one after the
// frame and one after the rows. The numbers are added later by ValueLabel, while the series are
// drawn.
bool Draw::DataTable() {
  const int32_t Hh = H(), h = Hh / 20;
  int32_t F = k_.fontHeight;
  const int n = BothNames() ? 2 : 1;
  const bool catLabels = c_.categoryLabels != 0;
  const int rows = c_.series * n + (catLabels ? 1 : 0);
  const int per = std::max(1, c_.series + (catLabels ? 1 : 0));
  int32_t b = h + rows * F;
  for (int i = 0; i < 64 && b >= Hh / 2 && F > 0; ++i) {
    F = 3 * F / 4;
    b = h + rows * F;
  }
  c_.F = F;
  c_.tableRow = b / per;
  Font(F);
  c_.plotT = c_.frame[1] - h;
  c_.plotL = c_.frame[0] + Hh / 10;
  c_.plotR = c_.frame[2] - h;
  c_.tableLeft = c_.frame[0];
  c_.tableRight = c_.frame[2] - Hh / 15;
  c_.tableBottom = c_.frame[3] + h;
  c_.tableTop = c_.tableBottom + b;
  c_.plotB = c_.tableTop + (c_.axisTitle1 ? 2 * F : F);
  Brush(BS_HOLLOW, 0);
  Pen(PS_SOLID, 5, MapColour(p_, uint16_t(c_.legendColour)));
  Rect(c_.tableLeft, c_.tableTop, c_.tableRight, c_.tableBottom);
  const int32_t L = std::max(c_.longest[0], c_.longest[1]);
  c_.tableX0 = c_.tableLeft + h + (L + 2) * F / 2;
  c_.tableColumn = c_.categories ? int32_t(uint32_t(c_.tableRight - c_.tableX0) / c_.categories) : 0;
  Line(c_.tableX0, c_.tableBottom, c_.tableX0, c_.tableTop);
  if (Step()) return true;
  int32_t ty = c_.tableTop - F / 5;
  const int32_t row = c_.tableRow;
  if (catLabels) {
    Line(c_.tableLeft, c_.tableTop - row, c_.tableRight, c_.tableTop - row);
    ty -= row;
  }
  for (int i = 0; i < c_.series; ++i) {
    Key(i, c_.tableX0 - 3 * F / 2, ty);
    const char* names[2] = {c_.table[i].name, c_.table[i].name2};
    for (int k = 0; k < 2; ++k) {
      if (k == 1 && !c_.nonEmpty[1]) break;
      if (!*names[k]) continue;
      Text(c_.tableLeft, ty, 0, names[k]);
      ty -= row;
    }
    if (i + 1 < c_.series) {
      const int32_t y = c_.tableTop - (i + 1) * row - (catLabels ? row : 0);
      Line(c_.tableLeft, y, c_.tableRight, y);
    }
  }
  for (int k = 1; k <= c_.categories; ++k)
    Line(c_.tableX0 + k * c_.tableColumn, c_.tableBottom, c_.tableX0 + k * c_.tableColumn, c_.tableTop);
  return Step();
}

// The data table goes before the legend, and kind 10 gets no legend. F starts as the chosen
// height, and either of the two may make it smaller.
bool Draw::Layout() {
  c_.F = k_.fontHeight;
  if (c_.dataTable) return DataTable();
  if (k_.legendOn && c_.kind != 10) return Legend();
  // The labels' font: without a legend none was chosen, and the labels took whatever font the
  // page's last text left (a title's, or none at all).
  Font(c_.F);
  c_.plotL = c_.frame[0];
  c_.plotT = c_.frame[1];
  c_.plotR = c_.frame[2];
  c_.plotB = c_.frame[3];
  return false;
}

void Draw::Texts(bool* broke) {
  // Without texts no step is counted. The test depends only on collected data, so a later pass
  // counts the same steps, which the restart needs.
  if (!c_.titles && !c_.axisTitle1 && !c_.axisTitle2) return;
  const int32_t F = c_.F, cx = (c_.plotL + c_.plotR) / 2;
  if (c_.titles) {
    int32_t cursor = c_.titles, y = c_.plotT;
    for (int i = 0; i < c_.titleCount && !p_->ended; ++i) {
      Text(cx, y, 6, String(&cursor));
      y -= F;
    }
    c_.plotT = y;
  }
  if (c_.axisTitle1) {
    int32_t cursor = c_.axisTitle1;
    Text(cx, c_.plotB - F, 6, String(&cursor));
  }
  if (c_.axisTitle2) {
    int32_t cursor = c_.axisTitle2;
    Text(c_.plotL, c_.plotT + F, 10, String(&cursor));
  }
  *broke = Step();
}

// Bit 0 puts the number at the point or bar. Only when it is off does a data table get the number,
// in column j of the row for series i.
void Draw::ValueLabel(int i, int j, int32_t v, int32_t x, int32_t y) {
  const std::string text = Decimal(Unscaled(c_, v));
  if (k_.valueLabels & 1) {
    Text(x, y, 14, text);
  } else if (c_.dataTable) {
    const int32_t ty = c_.tableTop - i * c_.tableRow - (c_.categoryLabels ? c_.tableRow : 0);
    Text(c_.tableX0 + j * c_.tableColumn + c_.tableColumn / 2, ty, 2, text);
  }
}

void Draw::CategoryAxis(int32_t first, int32_t step, int32_t up, int32_t labelDrop) {
  c_.catCursor = c_.categoryLabels;
  for (int j = 0; j < c_.categories; ++j) {
    const int32_t x = int32_t(first + int64_t(j) * step);
    if (k_.axisOptions & 0x2) Line(x, c_.plotB, x, c_.plotB + up);
    if (!c_.categoryLabels) continue;
    const std::string s = String(&c_.catCursor);
    if (c_.dataTable) Text(c_.tableX0 + j * c_.tableColumn + c_.tableColumn / 2, c_.tableTop, 6, s);
    else Text(x, c_.plotB - labelDrop, 6, s);
  }
}

void Draw::ValueAxis(bool fromMinimum) {
  int32_t step = std::min(c_.major, c_.minor);
  const int64_t range = int64_t(c_.maximum) - c_.minimum;
  const int64_t divisor = fromMinimum ? range : c_.maximum;
  if (step <= 0 || divisor == 0 || range < 0) return;
  // At most 100 ticks: a finer step is widened by whole multiples.
  const int64_t ticks = range / step + 1;
  // With range 1000 and step 5 there are 201 ticks, so the step becomes 5 * 3 = 15 and 67 ticks
  // remain.
  if (ticks > 100) step = int32_t(std::min<int64_t>(int64_t(step) * ((ticks - 1) / 100 + 1), INT32_MAX));
  const int32_t Hp = c_.plotT - c_.plotB;
  c_.valCursor = c_.valueLabelsPos;
  const int64_t count = range / step + 1;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t v = int64_t(c_.minimum) + i * step;
    // Has to match the plot: lines and areas measure from the minimum over the range, bars from 0
    // over the maximum. With limits 20 and 100, the value 60 is halfway up for lines and 60
    // hundredths up for bars.
    const int32_t y = int32_t(c_.plotB + ((fromMinimum ? v - c_.minimum : v) * Hp) / divisor);
    const bool major = c_.major > 0 && v % c_.major == 0;
    // Without an option the tick has no length. Bit 14 draws major ticks across the plot and 0x4
    // short ones; bit 8 turns minor ticks on, and bit 19 takes them across.
    int32_t x2 = c_.plotL;
    if (major) {
      if (k_.axisOptions & (1u << 14)) x2 = c_.plotR;
      else if (k_.axisOptions & 0x4) x2 = c_.plotL + Hp / 50;
    } else if (k_.axisOptions & (1u << 8)) {
      x2 = k_.axisOptions & (1u << 19) ? c_.plotR : c_.plotL + Hp / 50;
    }
    Line(c_.plotL, y, x2, y);
    if (major && c_.valueLabelsPos) Text(c_.plotL, y + c_.F / 2, 2, String(&c_.valCursor));
  }
}

bool Draw::Bars(int first, int count, bool axes) {
  const int32_t W = c_.plotR - c_.plotL, Hp = c_.plotT - c_.plotB, C = c_.categories, S = count;
  if (S <= 0 || C <= 0) return false;
  const int32_t c = W / C;
  // A category is divided into one slot more than it has bars, which leaves a gap between groups.
  // W = 1200 with 4 categories and 2 series gives c = 300 and a = 100: bars from 50 to 150 and
  // from 150 to 250. In 3-D a fifth of the slot, 20, comes off the bar for its side face.
  const int32_t a = c > 0 ? c / (S + 1) : 0;
  const int32_t d = k_.threeD ? a / 5 : 0;
  int32_t start = k_.threeD ? 3 * a / 5 : a / 2;
  Pen(PS_SOLID, 5, 0x02000000);
  if (c_.frameOn) {
    Brush(BS_HOLLOW, 0);
    Rect(c_.plotL, c_.plotT, c_.plotR, c_.plotB);
    if (Step()) return true;
  }
  for (int i = first; i < first + S; ++i, start += a) {
    const COLORREF colour = SeriesColour(c_, i);
    Brush(BS_SOLID, colour);
    // A maximum of 0 would divide by zero. The bars are left out, but the step below is still
    // counted.
    if (c_.maximum != 0) {
      for (int j = 0; j < C; ++j) {
        const int32_t v = Value(i, j);
        const int32_t x1 = c_.plotL + start + j * c, x2 = x1 + a - d;
        const int32_t top = int32_t(c_.plotB + int64_t(v) * Hp / c_.maximum);
        Rect(x1, top, x2, c_.plotB);
        ValueLabel(i, j, v, (x1 + x2) / 2, top + d);
        if (k_.threeD) {
          const POINTS topFace[4] = {{S16(x1), S16(top)}, {S16(x2), S16(top)}, {S16(x2 + d), S16(top + d)}, {S16(x1 + d), S16(top + d)}};
          const POINTS side[4] = {{S16(x2), S16(c_.plotB)}, {S16(x2), S16(top)}, {S16(x2 + d), S16(top + d)},
                                  {S16(x2 + d), S16(c_.plotB + d)}};
          Polygon(p_, topFace, 4);
          Polygon(p_, side, 4);
        }
      }
    }
    if (Step()) return true;
  }
  if (!axes) return false;
  Pen(PS_SOLID, 5, 0x02000000);
  CategoryAxis(c_.plotL + c / 2, c, d / 2, 0);
  if (c_.maximum != 0) ValueAxis(false);
  return Step();
}

bool Draw::Lines(int first, bool axes) {
  const int32_t W = c_.plotR - c_.plotL, Hp = c_.plotT - c_.plotB, C = c_.categories;
  const int64_t R = int64_t(c_.maximum) - c_.minimum;
  if (c_.series <= first || C <= 1 || R == 0) return false;
  // Half of a margin of Hp / 20 is left at either end: W = 2000, Hp = 800 and 5 categories give a
  // step of 490, with points from 20 to 1980. The check above keeps C - 1 from being 0.
  const int32_t step = int32_t(uint32_t(W - Hp / 20) / uint32_t(C - 1));
  const int32_t offset = Hp / 40, F = c_.F;
  const auto Y = [&](int32_t v) { return int32_t(c_.plotB + (int64_t(v) - c_.minimum) * Hp / R); };
  for (int i = first; i < c_.series; ++i) {
    const COLORREF colour = SeriesColour(c_, i);
    const uint16_t flags = c_.flags[i];
    Pen(c_.kind == 6 ? 0 : LineStyle(flags & 0xFF, false), 10, colour);
    int32_t px = 0, py = 0;
    for (int j = 0; j < C; ++j) {
      const int32_t v = Value(i, j);
      const int32_t x = int32_t(c_.plotL + offset + int64_t(j) * step), y = Y(v);
      if (j > 0 && c_.kind != 6) Line(px, py, x, y);
      if ((flags >> 8) || c_.kind == 6) {
        const int32_t l = x - F / 4, t = y + F / 4;
        Marker(flags >> 8, l, t, l + F / 2, t - F / 2, colour);
      }
      ValueLabel(i, j, v, x, y);
      px = x;
      py = y;
    }
    if (Step()) return true;
  }
  if (!axes) return false;
  Pen(PS_SOLID, 5, 0x02000000);
  if (c_.frameOn) {
    Brush(BS_HOLLOW, 0);
    Rect(c_.plotL, c_.plotT, c_.plotR, c_.plotB);
  }
  CategoryAxis(c_.plotL + offset, step, Hp / 20, F / 4);
  ValueAxis(true);
  return Step();
}

bool Draw::Areas() {
  const int32_t W = c_.plotR - c_.plotL, Hp = c_.plotT - c_.plotB, C = c_.categories;
  const int64_t R = int64_t(c_.maximum) - c_.minimum;
  if (c_.series <= 0 || C <= 1 || R == 0) return false;
  const int32_t step = W / (C - 1);
  POINTS pts[2 * 256 + 2];
  for (int i = 0; i < c_.series; ++i) {
    const COLORREF colour = SeriesColour(c_, i);
    Pen(PS_SOLID, 10, colour);
    Brush(BS_SOLID, colour);
    int32_t y[256];
    int n = 0;
    for (int j = 0; j < C; ++j) {
      const int32_t v = Value(i, j);
      // Each area stands on the one before: with plotB at 100 a first height of 50 gives 150, and
      // a height of 30 on top of it gives 180. prevY holds the lower edge here and may be replaced
      // only after the polygon has been sent.
      y[j] = Sat32(c_.plotB + (int64_t(v) - c_.minimum) * Hp / R + (i > 0 ? int64_t(c_.prevY[j]) - c_.plotB : 0));
      pts[n++] = POINTS{S16(c_.plotL + j * step), S16(y[j])};
    }
    if (i == 0) {
      pts[n++] = POINTS{S16(c_.plotR), S16(c_.plotB)};
      pts[n++] = POINTS{S16(c_.plotL), S16(c_.plotB)};
    } else {
      // Goes back from right to left along the top of the area below, so that the outline closes
      // without crossing itself.
      for (int j = C - 1; j >= 0; --j) pts[n++] = POINTS{S16(c_.plotL + j * step), S16(c_.prevY[j])};
    }
    Polygon(p_, pts, n);
    for (int j = 0; j < C; ++j) {
      ValueLabel(i, j, Value(i, j), c_.plotL + j * step, y[j]);
      c_.prevY[j] = y[j];
    }
    if (Step()) return true;
  }
  Pen(PS_SOLID, 5, 0x02000000);
  if (c_.frameOn) {
    Brush(BS_HOLLOW, 0);
    Rect(c_.plotL, c_.plotT, c_.plotR, c_.plotB);
  }
  CategoryAxis(c_.plotL, step, Hp / 20, c_.F / 4);
  ValueAxis(true);
  return Step();
}

bool Draw::Pies() {
  const int32_t Hp = c_.plotT - c_.plotB, W = c_.plotR - c_.plotL;
  const int pies = c_.kind == 12 ? std::min<int>(1, c_.series) : c_.series;
  if (pies <= 0) return false;
  int32_t r, left0;
  if (pies == 1 || pies >= 5) r = 3 * Hp / 7, left0 = c_.plotL + W / 2 - r;
  else if (pies == 2) r = 3 * Hp / 8, left0 = c_.plotL;
  else r = Hp / 5, left0 = c_.plotL + Hp / 6;
  Pen(PS_SOLID, 5, 0x02000000);
  c_.catCursor = c_.categoryLabels;
  for (int k = 0; k < pies; ++k) {
    int32_t l = left0, t = c_.plotT;
    if (pies >= 2 && pies <= 4 && k > 0) {
      if (pies == 2) {
        l = c_.plotR - 2 * r;
      } else if (pies == 3) {
        if (k == 1) l = c_.plotR - Hp / 6 - 2 * r;
        else l = c_.plotL + W / 2 - r, t = c_.plotB + 2 * r;
      } else {
        if (k == 1) l = c_.plotR - Hp / 6 - 2 * r;
        else if (k == 2) l = c_.plotL + Hp / 6, t = c_.plotB + 2 * r;
        else l = c_.plotR - Hp / 6 - 2 * r, t = c_.plotB + 2 * r;
      }
    }
    const int32_t rr = l + 2 * r, b = t - 2 * r;
    // The slice values: the record's doubles after its first.
    Seek(p_, int64_t(c_.seriesPos[k]) + 2);
    // The length word follows the record type. The subtype and the first double, 9 bytes, are
    // taken off: a length of 33 leaves 24 bytes, which is 3 slices.
    const uint16_t length = Word(p_);
    const int slices = std::min<int>(FLW_MAXSLICES, length >= 9 ? (length - 9) / 8 : 0);
    int32_t v[FLW_MAXSLICES];
    int64_t sum = 0;
    for (int j = 0; j < slices; ++j) sum += v[j] = Value(k, j);
    if (sum != 0) {
      int32_t angle = 0;
      for (int j = 0; j < slices; ++j) {
        const int32_t start = angle;
        // Angles are tenths of a degree, cut to whole numbers. The last slice ends at 3600
        // whatever the rounding, so no gap is left: values 1, 2 and 4 end at 514, 1542 and 3600.
        const int32_t end = j + 1 == slices ? 3600 : int32_t(start + int64_t(v[j]) * 3600 / sum);
        angle = end;
        Brush(BS_SOLID, SeriesColour(c_, j));
        Obj(p_, SOVO_PIEANGLES, SOVARCANGLES{{S16(l), S16(t), S16(rr), S16(b)}, S16(start), S16(end)});
        const bool names = c_.sliceNames != 0, values = k_.valueLabels & 2;
        if (!names && !values) continue;
        std::string text;
        if (names) text = std::string(c_.table[j].name) + " ";
        if (values) text += Decimal(Unscaled(c_, v[j]));
        const int32_t m = (start + end) / 2;
        // The alignment follows the side of the pie on which the middle of the slice lies, in four
        // sectors of 90 degrees. The label is placed on an ellipse moved out on each side by a
        // tenth of the pie's width or height.
        const int align = (m > 450 && m < 1350) ? 14 : (m > 1350 && m < 2250) ? 26 : (m > 2250 && m < 3150) ? 6 : 24;
        const int32_t dx = (rr - l) / 10, dy = (t - b) / 10;
        const uint16_t n = static_cast<uint16_t>(std::min<size_t>(text.size(), FLW_SCRATCH - sizeof(SOVTEXTANGLE) - 1));
        const SOVTEXTANGLE head{{S16(l - dx), S16(t + dy), S16(rr + dx), S16(b - dy)}, S16(m), S16(m), uint16_t(align), n};
        std::memcpy(p_->item, &head, sizeof head);
        std::memcpy(p_->item + sizeof head, text.data(), n);
        Obj(p_, SOVO_TEXTANGLE, p_->item, uint16_t(sizeof head + n));
      }
    }
    if (c_.categoryLabels) Text((l + rr) / 2, b - Hp / 10, 6, String(&c_.catCursor));
    if (Step()) return true;
  }
  return false;
}

bool Draw::ValueTable() {
  const int32_t W = c_.plotR - c_.plotL, Hp = c_.plotT - c_.plotB, S = c_.series, C = c_.categories;
  const int hdr = HeaderRows();
  if (S <= 0 || C + hdr <= 0) return false;
  Pen(PS_SOLID, 5, 0x02000000);
  Brush(BS_HOLLOW, 0);
  Rect(c_.plotL, c_.plotT, c_.plotR, c_.plotB);
  const int32_t o = int32_t(uint32_t(Hp) / uint32_t(C + hdr)), u = W / (S + 1);
  if (Step()) return true;
  // With two header rows the first line comes below both, so the two names of a series share one
  // cell.
  for (int k = std::max(1, hdr); k < C + hdr; ++k) Line(c_.plotL, c_.plotT - k * o, c_.plotR, c_.plotT - k * o);
  for (int k = 1; k <= S; ++k) Line(c_.plotL + k * u, c_.plotT, c_.plotL + k * u, c_.plotB);
  Font(u / 5);
  for (int k = 0; k < S; ++k) {
    const int32_t x = c_.plotL + (k + 1) * u + u / 2;
    int32_t y = c_.plotT - o / 3;
    if (c_.nonEmpty[0]) {
      Text(x, y, 6, c_.table[k].name);
      y -= o;
    }
    if (c_.nonEmpty[1]) Text(x, y, 6, c_.table[k].name2);
  }
  if (c_.categoryLabels) {
    c_.catCursor = c_.categoryLabels;
    for (int j = 0; j < C; ++j) Text(c_.plotL + u / 10, c_.plotT - (hdr + j) * o - o / 3, 0, String(&c_.catCursor));
  }
  const int align = c_.categoryLabels ? 0 : 6;
  for (int i = 0; i < S; ++i) {
    Attr(p_, SOVA_TEXTCOLOR, SeriesColour(c_, i));
    for (int j = 0; j < C; ++j)
      Text(c_.plotL + (i + 1) * u + u / 2, c_.plotT - (hdr + j) * o - o / 3, align, Decimal(Unscaled(c_, Value(i, j))));
    if (Step()) return true;
  }
  return false;
}

bool Draw::Run() {
  c_.step = 0;
  // Each pass computes the layout again from the collected data. While quiet is set nothing is
  // sent, but text cursors, plot area and prevY go through the same values, which is what lets the
  // drawing go on from the target step. Texts must run before the plot, because titles lower
  // plotT.
  p_->quiet = c_.target > 0;
  SeriesTable();
  bool broke = Layout();
  if (!broke) Texts(&broke);
  if (!broke) {
    switch (c_.kind) {
      case 0: case 1: case 2: case 3: case 7: broke = Bars(0, c_.series, true); break;
      case 4: case 6: case 11: case 13: case 14: broke = Lines(0, true); break;
      case 9:
        broke = Bars(0, std::min<int>(2, c_.series), true);
        if (!broke) broke = Lines(2, false);
        break;
      case 8: broke = Areas(); break;
      case 5: case 12: broke = Pies(); break;
      case 10: broke = ValueTable(); break;
      default: break;
    }
  }
  p_->quiet = 0;
  if (broke) return true;
  // The chart is finished: the stream returns to the position after its end record, and -1 tells
  // SOCHARTDONE that nothing is left to draw.
  Seek(p_, c_.back);
  RestoreRec(p_, c_.backRec);
  p_->spot.chartProgress = -1;
  p_->spot.inChart = 0;
  return false;
}

}  // namespace

void ChartStart(RDFLWPROC* p) {
  FLWCHART& c = p->chart;
  std::memset(&c, 0, sizeof c);
  p->spot.inChart = 1;
  p->spot.chartProgress = -1;
  c.scale = 1;
  Body(p);
  Body(p);
  const int code = Body(p);
  // Codes 2 to 15 become kinds 1 to 14; any other code is kind 0, which is drawn as bars.
  c.kind = code >= 2 && code <= 15 ? int16_t(code - 1) : 0;
  c.kind2 = c.kind;
  for (int16_t& v : c.frame) v = static_cast<int16_t>(BodyWord(p));
  SkipRecord(p);
}

void ChartData(RDFLWPROC* p) {
  // Data outside a chart belongs to none.
  if (!p->spot.inChart) {
    SkipRecord(p);
    return;
  }
  const int32_t start = Tell(p) - 4;
  const int subtype = Body(p);
  FLWCHART& c = p->chart;
  // An item comes in two records: subtype 20 gives its id and count, and subtype 30 then brings
  // the data they describe.
  if (subtype == 20) {
    c.itemId = static_cast<int16_t>(BodyWord(p));
    BodyWord(p);
    c.itemCount = static_cast<int16_t>(BodyWord(p));
  } else if (subtype == 30) {
    DataItem(p, uint16_t(c.itemCount), uint16_t(c.itemId), start);
  }
  SkipRecord(p);
}

bool ChartEnd(RDFLWPROC* p) {
  // Skipped first, so that back is the position after the end record.
  SkipRecord(p);
  if (!p->spot.inChart) return false;
  FLWCHART& c = p->chart;
  c.back = Tell(p);
  c.backRec = SaveRec(p);
  c.target = 0;
  p->spot.chartProgress = 0;
  return Draw(p).Run();
}

// The stream already stands past the chart, so back is the current position. The spot's progress
// becomes the step up to which Run stays silent. The chart's data must have been collected before
// this call.
bool ChartContinue(RDFLWPROC* p) {
  FLWCHART& c = p->chart;
  c.back = Tell(p);
  c.backRec = SaveRec(p);
  c.target = p->spot.chartProgress;
  return Draw(p).Run();
}

// Reads the chart's records again from chartPos to fill p->chart, and leaves the stream and the
// record state as it found them.
void ChartCollect(RDFLWPROC* p, int32_t upTo) {
  const FLWRECSTATE rec = SaveRec(p);
  const int32_t at = Tell(p);
  // ChartStart sets the progress to -1, so it is kept here and put back at the end.
  const int16_t progress = p->spot.chartProgress;
  Seek(p, p->spot.chartPos);
  RecordHeader(p);
  if (p->spot.recType == FLWREC_CHART) {
    ChartStart(p);
    while (!p->ended && Tell(p) < upTo) {
      RecordHeader(p);
      const uint16_t t = p->spot.recType;
      if (t == FLWREC_CHARTEND || t == FLWREC_END || t == FLWREC_EOF || t == FLWREC_PAGE) break;
      if (t == FLWREC_CHARTDATA) ChartData(p);
      else SkipRecord(p);
    }
  }
  p->spot.inChart = 1;
  p->spot.chartProgress = progress;
  Seek(p, at);
  RestoreRec(p, rec);
}

}  // namespace flw

extern "C" {
int16_t GETCHTDATA(int16_t count, int16_t id, HPROC proc) {
  RDFLWPROC* p = VwProc<RDFLWPROC>(proc);
  // The item starts 5 bytes back, as the record header and the subtype have been read by now.
  if (p) flw::DataItem(p, uint16_t(count), uint16_t(id), flw::Tell(p) - 5);
  return 0;
}
int16_t SETUPCHARTAREA(HPROC proc) {
  RDFLWPROC* p = VwProc<RDFLWPROC>(proc);
  if (!p) return 0;
  p->chart.step = 0;
  p->chart.target = 0;
  p->chart.back = flw::Tell(p);
  p->chart.backRec = flw::SaveRec(p);
  return flw::Draw(p).Layout() ? 1 : 0;
}
int16_t SOCHARTDONE(HPROC proc) {
  RDFLWPROC* p = VwProc<RDFLWPROC>(proc);
  if (!p || p->spot.chartProgress < 0) return 0;
  return flw::ChartContinue(p) ? 1 : 0;
}
}
