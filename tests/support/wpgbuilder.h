// Byte builders for WordPerfect Graphics files of both generations, each field written with its
// layout in a comment, so a test writes a graphic in a few lines:
//
//   Wpg2File f;                                 // 16-byte file header, then records
//   f.Start(1200, 1200, 0, 0, 0, 4800, 4800);   // units per inch, precision, bounding box
//   f.Rectangle(Wpg2Attr(0xA000), 100, 100, 900, 700);
//   f.End();
//   std::string path = f.WriteFile(dir, "A.WPG");
//
// Every value is little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bytebuilder.h"

// The length of a record body: one byte below 0xFF; else 0xFF and a 16-bit value below 0x8000;
// else 0xFF and two 16-bit words, the high half with bit 15 set, then the low half. `form`
// forces the long forms (1: 16-bit, 2: 32-bit) for a body that would fit a shorter one.
inline void WpgLength(ByteBuilder& b, uint32_t n, int form = 0) {
  if (n < 0xFF && form == 0) {
    b.U8(static_cast<uint8_t>(n));
  } else if (n < 0x8000 && form <= 1) {
    b.U8(0xFF).Le16(static_cast<uint16_t>(n));
  } else {
    b.U8(0xFF).Le16(static_cast<uint16_t>(0x8000 | (n >> 16))).Le16(static_cast<uint16_t>(n & 0xFFFF));
  }
}

// A 16.16 fixed value: the fraction in the low word, the integer in the high word.
inline uint32_t WpgFixed(double v) {
  return static_cast<uint32_t>(static_cast<int64_t>(v * 65536.0 + (v < 0 ? -0.5 : 0.5)));
}

// ---- Second generation --------------------------------------------------------------------------

// An object's attribute block: a flags word (0x8000 framed, 0x4000 closed, 0x2000 filled; low
// bits announce the fields that follow), then the fields its low bits name.
struct Wpg2Attr {
  uint16_t flags = 0;
  // 0x10: rotation and matrix (a skipped word, the angle in degrees, then x-from-x, y-from-y,
  // x-from-y, y-from-x as 16.16 values)
  bool rotate = false;
  int16_t angle = 0;
  double xx = 1, yy = 1, xy = 0, yx = 0;
  // 0x08 (without 0x10): x-from-x and y-from-y; 0x04: the two cross terms
  bool scale = false, skew = false;
  // 0x02: the translation (each a 16-bit fraction, then a 32-bit integer)
  bool translate = false;
  int32_t dx = 0, dy = 0;

  explicit Wpg2Attr(uint16_t f = 0x8000) : flags(f) {}
  ByteBuilder Bytes() const {
    ByteBuilder b;
    uint16_t f = flags;
    if (rotate) f |= 0x10;
    if (scale && !rotate) f |= 0x08;
    if (skew && !rotate) f |= 0x04;
    if (translate) f |= 0x02;
    b.Le16(f);                                     // flags
    if (rotate) {
      b.Le16(0);                                   // not read
      b.Le16(static_cast<uint16_t>(angle));        // angle, degrees
      b.Le32(WpgFixed(xx)).Le32(WpgFixed(yy)).Le32(WpgFixed(xy)).Le32(WpgFixed(yx));
    } else {
      if (scale) b.Le32(WpgFixed(xx)).Le32(WpgFixed(yy));
      if (skew) b.Le32(WpgFixed(xy)).Le32(WpgFixed(yx));
    }
    if (translate) {
      b.Le16(0).Le32(static_cast<uint32_t>(dx));  // x: fraction, integer
      b.Le16(0).Le32(static_cast<uint32_t>(dy));  // y: fraction, integer
    }
    return b;
  }
};

class Wpg2File {
 public:
  // With the 16-byte file header (a stand-alone file), or records from offset 0 (embedded).
  explicit Wpg2File(bool header = true, uint8_t major = 2, uint16_t key = 0) {
    if (!header) return;
    b_.Bytes({0xFF, 'W', 'P', 'C'});  // 0: signature
    b_.Le32(16);                       // 4: offset of the first record
    b_.U8(1).U8(0x16);                 // 8: product, file type
    b_.U8(major).U8(0);                // 10: major, minor version
    b_.Le16(key);                      // 12: encryption key
    b_.Le16(0);                        // 14: reserved
  }

  // A record: class byte, type byte, extension (a byte, or 0xFF and a 16-bit count), body
  // length (WpgLength), body.
  Wpg2File& Record(uint8_t type, const ByteBuilder& body, uint16_t extension = 0, int lengthForm = 0,
                   uint8_t recordClass = 1) {
    b_.U8(recordClass).U8(type);
    if (extension < 0xFF) b_.U8(static_cast<uint8_t>(extension));
    else b_.U8(0xFF).Le16(extension);
    WpgLength(b_, static_cast<uint32_t>(body.Size()), lengthForm);
    b_.Append(body);
    return *this;
  }

  // 1: start: units per inch (x, y), precision byte (0 16-bit coordinates, 1 32-bit 16.16),
  // bounding box x1, y1, x2, y2. `extension`: records after it whose brush patterns are kept.
  Wpg2File& Start(uint16_t ux, uint16_t uy, uint8_t precision, int x1, int y1, int x2, int y2,
                  uint16_t extension = 0) {
    precision_ = precision;
    ByteBuilder b;
    b.Le16(ux).Le16(uy).U8(precision);
    Coords(b, {x1, y1, x2, y2});
    return Record(1, b, extension);
  }
  // 2: end of the graphic, no body.
  Wpg2File& End() { return Record(2, ByteBuilder()); }
  // 12: colour palette: start index, count, then red, green, blue and a skipped byte each.
  Wpg2File& Palette(uint16_t start, const std::vector<uint32_t>& rgb) {
    ByteBuilder b;
    b.Le16(start).Le16(static_cast<uint16_t>(rgb.size()));
    for (uint32_t c : rgb) b.U8(uint8_t(c >> 16)).U8(uint8_t(c >> 8)).U8(uint8_t(c)).U8(0);
    return Record(12, b);
  }
  // 14: bitmap data: width, height, colour format byte, compression byte, the pixel codes.
  Wpg2File& Bitmap(uint16_t width, uint16_t height, uint8_t format, uint8_t compression,
                   const std::vector<uint8_t>& data, int lengthForm = 0) {
    ByteBuilder b;
    b.Le16(width).Le16(height).U8(format).U8(compression).Bytes(data.data(), data.size());
    return Record(14, b, 0, lengthForm);
  }
  // 27: bitmap object: attributes, bounding box, horizontal and vertical resolution.
  Wpg2File& BitmapObject(const Wpg2Attr& a, int x1, int y1, int x2, int y2, uint16_t xres, uint16_t yres) {
    ByteBuilder b = a.Bytes();
    Coords(b, {x1, y1, x2, y2});
    b.Le16(xres).Le16(yres);
    return Record(27, b);
  }
  // 15: text data, the characters as coded.
  Wpg2File& TextData(const ByteBuilder& text) { return Record(15, text); }
  Wpg2File& TextData(const std::string& text) { return TextData(ByteBuilder().Str(text)); }
  // 21 polyline, 22 polyspline: attributes, 16-bit count, the points.
  Wpg2File& Polyline(const Wpg2Attr& a, const std::vector<std::pair<int, int>>& points, uint8_t type = 21) {
    ByteBuilder b = a.Bytes();
    b.Le16(static_cast<uint16_t>(points.size()));
    for (auto [x, y] : points) Coords(b, {x, y});
    return Record(type, b);
  }
  // 23: polycurve: attributes, node count, then per node its incoming control point, the node
  // and its outgoing control point.
  Wpg2File& PolyCurve(const Wpg2Attr& a, const std::vector<std::pair<int, int>>& points) {
    ByteBuilder b = a.Bytes();
    b.Le16(static_cast<uint16_t>(points.size() / 3));
    for (auto [x, y] : points) Coords(b, {x, y});
    return Record(23, b);
  }
  // 24: rectangle: attributes, two corners.
  Wpg2File& Rectangle(const Wpg2Attr& a, int x1, int y1, int x2, int y2) {
    ByteBuilder b = a.Bytes();
    Coords(b, {x1, y1, x2, y2});
    return Record(24, b);
  }
  // 25: arc (here a whole ellipse): attributes, centre, radii x and y, then the start and end
  // points (not read by the reader).
  Wpg2File& Ellipse(const Wpg2Attr& a, int cx, int cy, int rx, int ry) {
    ByteBuilder b = a.Bytes();
    Coords(b, {cx, cy, rx, ry, cx + rx, cy, cx + rx, cy});
    return Record(25, b);
  }
  // 26: compound polygon: attributes; the next extension + 1 records are its elements.
  Wpg2File& CompoundPolygon(const Wpg2Attr& a, uint16_t extension) { return Record(26, a.Bytes(), extension); }
  // 28: text line: attributes, a skipped word, position, horizontal and vertical alignment
  // bytes, rotation (32-bit degrees).
  Wpg2File& TextLine(const Wpg2Attr& a, int x, int y, uint8_t h, uint8_t v, int32_t rotation = 0) {
    ByteBuilder b = a.Bytes();
    b.Le16(0);
    Coords(b, {x, y});
    b.U8(h).U8(v).Le32(static_cast<uint32_t>(rotation));
    return Record(28, b);
  }
  // 29: text block: attributes, bounding box.
  Wpg2File& TextBlock(const Wpg2Attr& a, int x1, int y1, int x2, int y2) {
    ByteBuilder b = a.Bytes();
    Coords(b, {x1, y1, x2, y2});
    return Record(29, b);
  }
  // 37: pen colour: red, green, blue, alpha.
  Wpg2File& PenColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0) {
    return Record(37, ByteBuilder().U8(r).U8(g).U8(b).U8(a));
  }
  // 43: pen size: width and height as 16.16 values.
  Wpg2File& PenSize(int w, int h) { return Record(43, ByteBuilder().Le32(uint32_t(w) << 16).Le32(uint32_t(h) << 16)); }
  // 43 as a file of 16-bit precision writes it: width and height as 16-bit values.
  Wpg2File& PenSizeShort(int w, int h) { return Record(43, ByteBuilder().Le16(uint16_t(w)).Le16(uint16_t(h))); }
  // 49: brush colour: type 0, then red, green, blue, alpha.
  Wpg2File& BrushColour(uint8_t r, uint8_t g, uint8_t b) { return Record(49, ByteBuilder().U8(0).U8(r).U8(g).U8(b).U8(0)); }
  // 49 with a gradient: a non-zero type, a count, then the colours (red, green, blue, alpha).
  Wpg2File& BrushGradient(const std::vector<uint32_t>& rgb) {
    ByteBuilder b;
    b.U8(1).Le16(static_cast<uint16_t>(rgb.size()));
    for (uint32_t c : rgb) b.U8(uint8_t(c >> 16)).U8(uint8_t(c >> 8)).U8(uint8_t(c)).U8(0);
    return Record(49, b);
  }
  // 53: brush pattern: the pattern number.
  Wpg2File& BrushPattern(uint16_t pattern) { return Record(53, ByteBuilder().Le16(pattern)); }
  // 51: brush back colour: red, green, blue, alpha.
  Wpg2File& BrushBackColour(uint8_t r, uint8_t g, uint8_t b) { return Record(51, ByteBuilder().U8(r).U8(g).U8(b).U8(0)); }

  ByteBuilder& Bytes() { return b_; }
  std::string WriteFile(const std::string& dir, const std::string& name) const { return b_.WriteFile(dir, name); }

 private:
  void Coords(ByteBuilder& b, std::initializer_list<int> values) const {
    for (int v : values) {
      if (precision_ == 0) b.Le16(static_cast<uint16_t>(v));
      else b.Le32(static_cast<uint32_t>(v) << 16);  // 16.16: the integer in the high word
    }
  }
  ByteBuilder b_;
  uint8_t precision_ = 0;
};

// ---- First generation ---------------------------------------------------------------------------

class Wpg1File {
 public:
  explicit Wpg1File(bool header = true, uint16_t key = 0) {
    if (!header) return;
    b_.Bytes({0xFF, 'W', 'P', 'C'});  // 0: signature
    b_.Le32(16);                       // 4: offset of the first record
    b_.U8(1).U8(0x16);                 // 8: product, file type
    b_.U8(1).U8(0);                    // 10: major, minor version
    b_.Le16(key);                      // 12: encryption key
    b_.Le16(0);                        // 14: reserved
  }
  // A record: type byte, body length (WpgLength), body.
  Wpg1File& Record(uint8_t type, const ByteBuilder& body, int lengthForm = 0) {
    b_.U8(type);
    WpgLength(b_, static_cast<uint32_t>(body.Size()), lengthForm);
    b_.Append(body);
    return *this;
  }
  // 15: start: version byte, flags byte, width and height (1200 units per inch).
  Wpg1File& Start(uint16_t width, uint16_t height) {
    return Record(15, ByteBuilder().U8(1).U8(0).Le16(width).Le16(height));
  }
  // 16: end, no body.
  Wpg1File& End() { return Record(16, ByteBuilder()); }
  // 1: fill attributes: style byte, colour byte.
  Wpg1File& Fill(uint8_t style, uint8_t colour) { return Record(1, ByteBuilder().U8(style).U8(colour)); }
  // 2: line attributes: style byte, colour byte, 16-bit width.
  Wpg1File& Line(uint8_t style, uint8_t colour, uint16_t width) {
    return Record(2, ByteBuilder().U8(style).U8(colour).Le16(width));
  }
  // 5: line: x1, y1, x2, y2.
  Wpg1File& LineShape(int x1, int y1, int x2, int y2) {
    return Record(5, ByteBuilder().Le16(uint16_t(x1)).Le16(uint16_t(y1)).Le16(uint16_t(x2)).Le16(uint16_t(y2)));
  }
  // 6 polyline, 8 polygon: count, the points.
  Wpg1File& Points(uint8_t type, const std::vector<std::pair<int, int>>& points) {
    ByteBuilder b;
    b.Le16(static_cast<uint16_t>(points.size()));
    for (auto [x, y] : points) b.Le16(uint16_t(x)).Le16(uint16_t(y));
    return Record(type, b);
  }
  // 7: rectangle: x, y, width, height.
  Wpg1File& Rectangle(int x, int y, int w, int h) {
    return Record(7, ByteBuilder().Le16(uint16_t(x)).Le16(uint16_t(y)).Le16(uint16_t(w)).Le16(uint16_t(h)));
  }
  // 9: ellipse: centre, radii, rotation, start and end angles (degrees), flags.
  Wpg1File& Ellipse(int cx, int cy, int rx, int ry, int rotation = 0, int start = 0, int end = 360, int flags = 0) {
    return Record(9, ByteBuilder().Le16(uint16_t(cx)).Le16(uint16_t(cy)).Le16(uint16_t(rx)).Le16(uint16_t(ry))
                         .Le16(uint16_t(rotation)).Le16(uint16_t(start)).Le16(uint16_t(end)).Le16(uint16_t(flags)));
  }
  // 12: text: length, x, y, the characters.
  Wpg1File& Text(int x, int y, const std::string& text) {
    return Record(12, ByteBuilder().Le16(uint16_t(text.size())).Le16(uint16_t(x)).Le16(uint16_t(y)).Str(text));
  }
  // 13: text attributes: character width and height, six words (the last the typeface), a
  // skipped byte, horizontal and vertical alignment bytes, colour byte, rotation (degrees).
  Wpg1File& TextAttributes(uint16_t w, uint16_t h, uint16_t face, uint8_t halign, uint8_t valign, uint8_t colour,
                           uint16_t rotation = 0) {
    ByteBuilder b;
    b.Le16(w).Le16(h);
    for (int i = 0; i < 5; ++i) b.Le16(0);
    b.Le16(face).U8(0).U8(halign).U8(valign).U8(colour).Le16(rotation);
    return Record(13, b);
  }
  // 14: colour map: start index, count, red, green, blue per entry.
  Wpg1File& ColourMap(uint16_t start, const std::vector<uint32_t>& rgb) {
    ByteBuilder b;
    b.Le16(start).Le16(static_cast<uint16_t>(rgb.size()));
    for (uint32_t c : rgb) b.U8(uint8_t(c >> 16)).U8(uint8_t(c >> 8)).U8(uint8_t(c));
    return Record(14, b);
  }
  // 11: bitmap: width, height, depth, two resolution words, the run-length codes.
  Wpg1File& Bitmap(uint16_t width, uint16_t height, uint16_t depth, const std::vector<uint8_t>& codes,
                   int lengthForm = 0) {
    ByteBuilder b;
    b.Le16(width).Le16(height).Le16(depth).Le16(75).Le16(75).Bytes(codes.data(), codes.size());
    return Record(11, b, lengthForm);
  }

  ByteBuilder& Bytes() { return b_; }
  std::string WriteFile(const std::string& dir, const std::string& name) const { return b_.WriteFile(dir, name); }

 private:
  ByteBuilder b_;
};

// ---- What a reader sent ---------------------------------------------------------------------------
#include "recording_routines.h"
#include "vector_dump.h"

// The recorded calls as lines: vector items as the item dumper prints them ("SOVO_LINE 0,0
// 10,10"), every other call as the recording routines log it ("BREAK VECTORGROUP").
inline std::vector<std::string> VectorLog(const std::vector<SortnRecord>& calls) {
  std::vector<std::string> out;
  for (const SortnRecord& c : calls) {
    if (c.id != SORTN_VECTOROBJECT && c.id != SORTN_VECTORATTR) {
      out.push_back(c.text);
      continue;
    }
    const size_t space = c.text.find(' ');
    const WORD id = static_cast<WORD>(std::stoul(c.text.substr(space + 1)));
    const size_t n = c.data.size();
    std::vector<BYTE> item(4 + n + 2, 0xFF);
    item[0] = BYTE(id), item[1] = BYTE(id >> 8), item[2] = BYTE(n), item[3] = BYTE(n >> 8);
    for (size_t i = 0; i < n; ++i) item[4 + i] = c.data[i];
    std::string line = DumpVectorItems(item);
    out.push_back(line.substr(0, line.find('\n')));
  }
  return out;
}

// ---- Comparing shapes with another program's SVG ---------------------------------------------
#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>

// A shape in points (1/72 inch) with y downward: lines, polylines, polygons, rectangles (two
// corners, least first), ellipses (centre, then radii) and Bezier paths (first node, then the
// control points and nodes).
struct WpgShape {
  std::string kind;
  std::vector<std::pair<double, double>> pts;
};

// The shapes of an SVG drawing: line, polyline, polygon, rect, ellipse and M/C paths.
inline std::vector<WpgShape> SvgShapes(const std::string& svg) {
  std::vector<WpgShape> out;
  auto attr = [](const std::string& el, const char* name) {
    std::smatch m;
    std::regex re(std::string("\\b") + name + "=\"([^\"]*)\"");
    return std::regex_search(el, m, re) ? std::atof(m[1].str().c_str()) : 0.0;
  };
  auto numbers = [](std::string text) {
    std::vector<std::pair<double, double>> pts;
    for (char& c : text)
      if (c == ',' || c == 'M' || c == 'C' || c == 'L' || c == '\n') c = ' ';
    std::istringstream in(text);
    double x, y;
    while (in >> x >> y) pts.push_back({x, y});
    return pts;
  };
  std::regex element("<(line|polyline|polygon|rect|ellipse|path)\\b([^>]*)>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it) {
    const std::string kind = (*it)[1], el = (*it)[2];
    WpgShape s{kind, {}};
    if (kind == "line") {
      s.pts = {{attr(el, "x1"), attr(el, "y1")}, {attr(el, "x2"), attr(el, "y2")}};
    } else if (kind == "polyline" || kind == "polygon") {
      std::smatch m;
      if (std::regex_search(el, m, std::regex("points=\"([^\"]*)\""))) s.pts = numbers(m[1]);
    } else if (kind == "rect") {
      const double x = attr(el, "x"), y = attr(el, "y");
      s.pts = {{x, y}, {x + attr(el, "width"), y + attr(el, "height")}};
    } else if (kind == "ellipse") {
      s.pts = {{attr(el, "cx"), attr(el, "cy")}, {attr(el, "rx"), attr(el, "ry")}};
    } else {
      std::smatch m;
      if (std::regex_search(el, m, std::regex("\\bd=\"([^\"]*)\""))) s.pts = numbers(m[1]);
    }
    out.push_back(s);
  }
  return out;
}

// The shapes of a reader's items (VectorLog lines) at the given units per inch, y turned
// downward; Bezier lists without the repeated last point of an open curve.
inline std::vector<WpgShape> ItemShapes(const std::vector<std::string>& log, double unitsPerInch) {
  const double k = 72.0 / unitsPerInch;
  auto nums = [](const std::string& text) {
    std::vector<double> v;
    std::string t = text;
    for (char& c : t)
      if (c == ',') c = ' ';
    std::istringstream in(t);
    double x;
    while (in >> x) v.push_back(x);
    return v;
  };
  std::vector<WpgShape> out;
  std::string listKind;
  WpgShape list;
  for (const std::string& l : log) {
    const size_t sp = l.find(' ');
    const std::string name = l.substr(0, sp), rest = sp == std::string::npos ? "" : l.substr(sp + 1);
    const std::vector<double> v = nums(rest);
    if (name == "SOVO_LINE" && v.size() == 4) {
      out.push_back({"line", {{v[0] * k, -v[1] * k}, {v[2] * k, -v[3] * k}}});
    } else if (name == "SOVO_RECTANGLE" && v.size() == 4) {
      out.push_back({"rect", {{std::min(v[0], v[2]) * k, -std::max(v[1], v[3]) * k},
                              {std::max(v[0], v[2]) * k, -std::min(v[1], v[3]) * k}}});
    } else if (name == "SOVO_ELLIPSE" && v.size() == 4) {
      out.push_back({"ellipse", {{(v[0] + v[2]) / 2 * k, -(v[1] + v[3]) / 2 * k},
                                 {std::fabs(v[2] - v[0]) / 2 * k, std::fabs(v[3] - v[1]) / 2 * k}}});
    } else if (name == "SOVO_BEGINPOINTS" && !v.empty()) {
      const int type = int(v[0]);
      list = {type == SOPT_POLYLINE ? "polyline" : type == SOPT_POLYGON ? "polygon" : type == SOPT_BEZIER ? "path" : "other", {}};
    } else if (name == "SOVO_POINTS") {
      for (size_t i = 0; i + 1 < v.size(); i += 2) list.pts.push_back({v[i] * k, -v[i + 1] * k});
    } else if (name == "SOVO_ENDPOINTS") {
      if (list.kind == "path" && !list.pts.empty()) list.pts.pop_back();
      if (list.kind == "path" && list.pts.size() >= 2) list.pts.pop_back();  // the last outgoing control
      out.push_back(list);
    }
  }
  return out;
}

// "" when both lists hold the same shapes in the same order at the same places, up to one
// offset of the whole drawing (the other program places its page differently).
inline std::string CompareShapes(const std::vector<WpgShape>& ours, const std::vector<WpgShape>& theirs,
                                 double tolerance = 0.02) {
  if (ours.size() != theirs.size())
    return std::to_string(ours.size()) + " shapes against " + std::to_string(theirs.size());
  if (ours.empty()) return "";
  if (ours[0].pts.empty() || theirs[0].pts.empty()) return "first shape has no points";
  const double dx = theirs[0].pts[0].first - ours[0].pts[0].first, dy = theirs[0].pts[0].second - ours[0].pts[0].second;
  for (size_t i = 0; i < ours.size(); ++i) {
    const WpgShape &a = ours[i], &b = theirs[i];
    if (a.kind != b.kind) return "shape " + std::to_string(i) + ": " + a.kind + " against " + b.kind;
    if (a.pts.size() != b.pts.size())
      return "shape " + std::to_string(i) + ": " + std::to_string(a.pts.size()) + " points against " + std::to_string(b.pts.size());
    for (size_t p = 0; p < a.pts.size(); ++p) {
      const bool radii = a.kind == "ellipse" && p == 1;
      const double x = a.pts[p].first + (radii ? 0 : dx), y = a.pts[p].second + (radii ? 0 : dy);
      if (std::fabs(x - b.pts[p].first) > tolerance || std::fabs(y - b.pts[p].second) > tolerance)
        return "shape " + std::to_string(i) + " (" + a.kind + ") point " + std::to_string(p) + ": " + std::to_string(x) +
               "," + std::to_string(y) + " against " + std::to_string(b.pts[p].first) + "," + std::to_string(b.pts[p].second);
    }
  }
  return "";
}
