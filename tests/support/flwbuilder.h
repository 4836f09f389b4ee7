// Builds presentation files for rdflw: the file header and records of a 16-bit type (bit 15:
// the data goes on in the next record), a 16-bit length and the body; all numbers
// little-endian.
//
//   FlwFile f;
//   f.Drawing(1, 0, 0, 2600, 2000).Page("One");
//   f.Shape(FLWREC_SHAPE, 0, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
//   f.End();
//   std::string path = f.WriteFile(dir, "A.PRS");
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bytebuilder.h"

// Record types the reader knows.
enum : uint16_t {
  FLW_DRAWING = 2, FLW_PAGE = 3, FLW_LAYOUT = 4, FLW_PALETTE = 6, FLW_GROUPEND = 12, FLW_END = 14,
  FLW_STYLES = 29, FLW_STYLE = 30, FLW_SHAPE = 52, FLW_GROUP = 59, FLW_PATH = 63, FLW_TEXT = 64,
  FLW_ELLIPSE = 65, FLW_BOXON = 80, FLW_BOXOFF = 81, FLW_SYMBOLS = 83, FLW_SYMBOLSEND = 84,
  FLW_COLORTABLE = 87, FLW_COLORS = 89, FLW_CHART = 501, FLW_CHARTDATA = 502, FLW_CHARTEND = 503,
  FLW_EOF = 0x7FFF,
};

struct FlwPoint {
  int16_t x, y;
};

// A record body.
class FlwBody {
 public:
  FlwBody& U8(uint8_t v) { b_.U8(v); return *this; }
  FlwBody& Word(uint16_t v) { b_.Le16(v); return *this; }
  FlwBody& Dword(uint32_t v) { b_.Le32(v); return *this; }
  FlwBody& Skip(size_t n) { b_.Repeat(0xEE, n); return *this; }
  FlwBody& Str(std::string_view s) { b_.Str(s); return *this; }
  FlwBody& CStr(std::string_view s) { b_.CStr(s); return *this; }
  FlwBody& Field(std::string_view s, size_t n) { b_.Field(s, n); return *this; }
  // An IEEE 754 double, 8 bytes little-endian.
  FlwBody& Double(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    b_.Le32(uint32_t(bits)).Le32(uint32_t(bits >> 32));
    return *this;
  }
  // A point: two 16-bit values, or with 32-bit coordinates two dwords (low halves used).
  FlwBody& Point(FlwPoint p, bool wide = false) {
    if (wide) return Dword(uint32_t(int32_t(p.x))).Dword(uint32_t(int32_t(p.y)));
    return Word(uint16_t(p.x)).Word(uint16_t(p.y));
  }
  // An object's common header: its length n (3 + extra), the subtype, the flags (bit 0:
  // 32-bit coordinates), n - 3 bytes not read.
  FlwBody& ObjectHead(uint8_t subtype, bool wide = false, uint8_t extra = 2) {
    return U8(uint8_t(3 + extra)).U8(subtype).U8(wide ? 1 : 0).Skip(extra);
  }
  // Pen block: its length (5: the colour is a word, 4: a byte), width w (drawn (w + 1) x 10),
  // style code, colour number.
  FlwBody& Pen(uint8_t width, uint8_t style, uint16_t colour, bool wordColour = true) {
    U8(wordColour ? 5 : 4).U8(width).U8(style);
    return wordColour ? Word(colour) : U8(uint8_t(colour));
  }
  // Fill block: its length (6: the colour is a word and a word follows, 4: a byte and a byte),
  // the colour number, the pattern (9 to 14 hatches, 15 hollow, else solid).
  FlwBody& Fill(uint16_t colour, uint8_t pattern, bool wordColour = true) {
    U8(wordColour ? 6 : 4);
    if (wordColour) Word(colour).Word(0xEEEE);
    else U8(uint8_t(colour)).U8(0xEE);
    return U8(pattern);
  }
  const ByteBuilder& Bytes() const { return b_; }
  size_t size() const { return b_.Data().size(); }

 private:
  ByteBuilder b_;
};

// One sub-path of a poly-path: Bezier or lines, its points after the start point.
struct FlwSubPath {
  bool bezier = false;
  std::vector<FlwPoint> points;  // count x 3 points for a Bezier sub-path
};

class FlwFile {
 public:
  // The header: 256, N (records start at N + 4), "DEBR", a word, 0x00010004, 0x00080000,
  // 0x00090004 twice, "CHAG"; then N + 4 - 30 bytes of padding.
  explicit FlwFile(uint16_t n = 30, uint32_t d18 = 0x00090004u) {
    b_.Le16(256).Le16(n).Str("DEBR").Le16(0).Le32(0x00010004u).Le32(0x00080000u).Le32(d18).Le32(d18).Str("CHAG");
    b_.PadTo(size_t(n) + 4, 0xEE);
  }
  ByteBuilder& Raw() { return b_; }

  // A record; with pieces > 0 its body goes out in records of at most `pieces` bytes, all but
  // the last with the continuation bit.
  FlwFile& Record(uint16_t type, const FlwBody& body = FlwBody(), size_t pieces = 0) {
    const std::vector<uint8_t>& d = body.Bytes().Data();
    if (!pieces || d.size() <= pieces) {
      b_.Le16(type).Le16(uint16_t(d.size())).Bytes(d.data(), d.size());
      return *this;
    }
    for (size_t at = 0; at < d.size(); at += pieces) {
      const size_t n = std::min(pieces, d.size() - at);
      b_.Le16(uint16_t(type | (at + n < d.size() ? 0x8000 : 0))).Le16(uint16_t(n)).Bytes(d.data() + at, n);
    }
    return *this;
  }
  // FLWREC_DRAWING: 258 bytes, a dword, the divisor D, x1, y1, x2, y2 (dwords, low halves
  // used: left, bottom, right, top); units per inch = ((x2 - x1) / D) x 26.
  FlwFile& Drawing(int32_t d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    return Record(FLW_DRAWING, FlwBody().Skip(258).Dword(0).Dword(uint32_t(d)).Dword(uint32_t(x1)).Dword(uint32_t(y1))
                                   .Dword(uint32_t(x2)).Dword(uint32_t(y2)));
  }
  // FLWREC_PAGE: a word, the layout choice (1 "Title"), the 80-byte name, the background
  // colour number (dword).
  FlwFile& Page(std::string_view name, uint16_t layout = 0, uint32_t background = 18) {
    return Record(FLW_PAGE, FlwBody().Word(0).Word(layout).Field(name, 80).Dword(background));
  }
  // FLWREC_LAYOUT: two words, the name and its 0.
  FlwFile& Layout(std::string_view name) { return Record(FLW_LAYOUT, FlwBody().Word(0).Word(0).CStr(name)); }
  // FLWREC_PALETTE of length 1351: 18 words of the colour map (low bytes), 289 bytes, 256
  // entries blue, green, red, 0.
  FlwFile& Palette1351(const std::array<uint8_t, 18>& map, uint32_t (*rgb)(int)) {
    FlwBody b;
    for (uint8_t m : map) b.Word(m);
    b.Skip(289);
    Entries(b, 256, rgb);
    return Record(FLW_PALETTE, b.Skip(2));  // 1351 bytes
  }
  // FLWREC_PALETTE of length 3325 (120 entries) or 6725 (256): 325 bytes, then the entries.
  FlwFile& Palette(int entries, uint32_t (*rgb)(int)) {
    FlwBody b;
    b.Skip(325);
    Entries(b, entries, rgb);
    return Record(FLW_PALETTE, b.Skip((entries == 120 ? 3325 : 6725) - b.size()));  // the rest not read
  }
  // FLWREC_COLORTABLE: 22 bytes, 64 words (low bytes: palette indices), 64 more bytes.
  FlwFile& ColourTable(uint8_t (*entry)(int)) {
    FlwBody b;
    b.Skip(22);
    for (int i = 0; i < 64; ++i) b.Word(entry(i));
    return Record(FLW_COLORTABLE, b.Skip(64));
  }
  // FLWREC_COLORS after an object: the pen and fill colours (bits 8 to 11 set: scheme entry of
  // the low byte, else a palette index), a word.
  FlwFile& Colours(uint16_t pen, uint16_t fill) {
    return Record(FLW_COLORS, FlwBody().Word(pen).Word(fill).Word(0));
  }
  // FLWREC_STYLES: the style count; then the style records FLWREC_STYLE {number, "fs=..,fc=.."}.
  FlwFile& Styles(const std::vector<std::pair<uint16_t, std::string>>& styles) {
    Record(FLW_STYLES, FlwBody().Word(uint16_t(styles.size())));
    for (const auto& [number, text] : styles) Record(FLW_STYLE, FlwBody().Word(number).Str(text));
    return *this;
  }

  // An object's common header, pen block and fill block.
  static FlwBody ObjectStart(uint8_t subtype, bool wide = false, uint8_t penWidth = 0, uint8_t penStyle = 6,
                             uint16_t penColour = 18, uint16_t fillColour = 19, uint8_t pattern = 0) {
    FlwBody b;
    b.ObjectHead(subtype, wide).Pen(penWidth, penStyle, penColour).Fill(fillColour, pattern);
    return b;
  }
  // FLWREC_SHAPE (52) or FLWREC_ELLIPSE (65) after ObjectStart: two bytes, a word, the four
  // corners; subtype 15 is an ellipse.
  static FlwBody ShapeBody(FlwBody b, const std::array<FlwPoint, 4>& c, bool wide = false) {
    b.Skip(2).Word(0);
    for (FlwPoint p : c) b.Point(p, wide);
    return b;
  }
  FlwFile& Shape(uint16_t type, uint8_t subtype, const std::array<FlwPoint, 4>& c) {
    return Record(type, ShapeBody(ObjectStart(subtype), c));
  }
  // FLWREC_PATH after ObjectStart: a word, the sub-path count, flags (bit 0 closed and filled),
  // two bytes, the start point, the box (x min, y min, x max, y max), {count, flags (bit 0
  // Bezier)} per sub-path, then every sub-path's points.
  static FlwBody PathBody(FlwBody b, bool closed, FlwPoint start, const std::vector<FlwSubPath>& subs,
                          std::array<int16_t, 4> box = {0, 0, 100, 100}, bool wide = false) {
    b.Word(0).Word(uint16_t(subs.size())).U8(closed ? 1 : 0).Skip(2).Point(start, wide);
    for (int16_t v : box) b.Word(uint16_t(v));
    for (const FlwSubPath& s : subs)
      b.Word(uint16_t(s.bezier ? s.points.size() / 3 : s.points.size())).U8(s.bezier ? 1 : 0);
    for (const FlwSubPath& s : subs)
      for (FlwPoint p : s.points) b.Point(p, wide);
    return b;
  }
  FlwFile& Path(bool closed, FlwPoint start, const std::vector<FlwSubPath>& subs, size_t pieces = 0) {
    return Record(FLW_PATH, PathBody(ObjectStart(0), closed, start, subs), pieces);
  }
  // FLWREC_TEXT after ObjectStart: flags (bit 0 rotated), two words, the frame width (dword),
  // the angle, a byte, the text length, the style-reference length, four corners, the corner
  // point, the text with its markup, the style reference ("n....,r.1" gives level 0 style 1).
  static FlwBody TextBody(FlwBody b, std::string_view text, std::string_view styleRef,
                          const std::array<FlwPoint, 4>& c, bool rotated = false, uint16_t width = 0,
                          int16_t angle = 0, FlwPoint corner = {0, 0}) {
    b.Word(rotated ? 1 : 0).Word(0).Word(0).Dword(width).Word(uint16_t(angle)).U8(0);
    b.Word(uint16_t(text.size())).Word(uint16_t(styleRef.size()));
    for (FlwPoint p : c) b.Point(p);
    b.Point(corner).Str(text).Str(styleRef);
    return b;
  }
  FlwFile& Text(std::string_view text, std::string_view styleRef = "",
                const std::array<FlwPoint, 4>& c = {{{0, 1000}, {2000, 1000}, {2000, 0}, {0, 0}}}, size_t pieces = 0) {
    return Record(FLW_TEXT, TextBody(ObjectStart(0), text, styleRef, c), pieces);
  }
  FlwFile& Group() { return Record(FLW_GROUP); }
  FlwFile& GroupEnd() { return Record(FLW_GROUPEND); }

  // FLWREC_CHART: a byte, a byte, the kind code (2 to 15: kinds 1 to 14), the frame left,
  // top, right, bottom, a dword.
  FlwFile& Chart(uint8_t code, int16_t l, int16_t t, int16_t r, int16_t b) {
    return Record(FLW_CHART, FlwBody().U8(0).U8(0).U8(code).Word(uint16_t(l)).Word(uint16_t(t)).Word(uint16_t(r))
                                 .Word(uint16_t(b)).Dword(0));
  }
  // A data item: FLWREC_CHARTDATA subtype 20 {id, a word, count, two words, a byte}, then
  // subtype 30 with the data.
  FlwFile& ChartItem(uint16_t id, uint16_t count, const FlwBody& data) {
    Record(FLW_CHARTDATA, FlwBody().U8(20).Word(id).Word(0).Word(count).Word(0).Word(0).U8(0));
    FlwBody b;
    b.U8(30);
    const std::vector<uint8_t>& d = data.Bytes().Data();
    for (uint8_t v : d) b.U8(v);
    return Record(FLW_CHARTDATA, b);
  }
  // Series id (1 to 26): a first double, then one per category.
  FlwFile& Series(uint16_t id, const std::vector<double>& values) {
    FlwBody b;
    b.Double(0);
    for (double v : values) b.Double(v);
    return ChartItem(id, uint16_t(values.size() + 1), b);
  }
  // Item 258: minimum, maximum, major step, minor step.
  FlwFile& Axis(double min, double max, double major, double minor) {
    return ChartItem(258, 4, FlwBody().Double(min).Double(max).Double(major).Double(minor));
  }
  // A text item: a byte, then zero-terminated strings.
  FlwFile& TextItem(uint16_t id, const std::vector<std::string>& strings) {
    FlwBody b;
    b.U8(0);
    for (const std::string& s : strings) b.CStr(s);
    return ChartItem(id, uint16_t(strings.size() + 1), b);
  }
  FlwFile& ChartEnd() { return Record(FLW_CHARTEND); }

  FlwFile& End() { return Record(FLW_END); }
  const ByteBuilder& Bytes() const { return b_; }
  std::string WriteFile(const std::string& dir, const std::string& name) const { return b_.WriteFile(dir, name); }

 private:
  static void Entries(FlwBody& b, int n, uint32_t (*rgb)(int)) {
    for (int i = 0; i < n; ++i) {
      const uint32_t c = rgb(i);
      b.U8(uint8_t(c)).U8(uint8_t(c >> 8)).U8(uint8_t(c >> 16)).U8(0);  // blue, green, red, 0
    }
  }
  ByteBuilder b_;
};

// A presentation of `pages` pages in the built-in colours, cycling through five kinds of page:
// a title page with a bulleted text, shapes and poly-paths, a bar chart with a legend, pies,
// and a line chart with a data table beside a value table.
inline FlwFile FlwShowcase(int pages) {
  FlwFile f;
  f.Drawing(10, 0, 0, 10000, 7500);
  f.Styles({{1, "fs=500,fc=33,qm=2"}, {2, "fs=300,fc=18,bu=\\2,bz=120,bc=25,ip=300,if=0"},
            {3, "fs=260,fc=26,bu=\\218,bz=100,bc=26,ip=600,if=300"}});
  f.Layout("Title");
  f.Record(FLW_SHAPE, FlwFile::ShapeBody(FlwFile::ObjectStart(0, false, 0, 7, 18, 34), {{{0, 0}, {10000, 0}, {10000, 900}, {0, 900}}}));
  f.Layout("Basic Layout");
  f.Record(FLW_SHAPE, FlwFile::ShapeBody(FlwFile::ObjectStart(0, false, 0, 7, 18, 41), {{{0, 7000}, {10000, 7000}, {10000, 7500}, {0, 7500}}}));
  for (int page = 0; page < pages; ++page) {
    const int kind = page % 5;
    f.Page("Page " + std::to_string(page + 1) + (kind == 0 ? " Title" : ""), kind == 0 ? 1 : 0, uint32_t(18 + 16));
    switch (kind) {
      case 0:
        f.Text("<Level1>Quarterly review", "n....,r.1", {{{500, 6500}, {9500, 6500}, {9500, 5500}, {500, 5500}}});
        f.Text("<Level2>Sales rose in every region<=<Level3>North first<=<Level3>South second<=<Level2>Costs fell",
               "n....x...2,r.2n....x...3,r.3", {{{1000, 5000}, {9000, 5000}, {9000, 1500}, {1000, 1500}}});
        break;
      case 1: {
        f.Record(FLW_SHAPE, FlwFile::ShapeBody(FlwFile::ObjectStart(0, false, 2, 6, 18, 25), {{{500, 500}, {3000, 500}, {3000, 3000}, {500, 3000}}}));
        f.Record(FLW_ELLIPSE, FlwFile::ShapeBody(FlwFile::ObjectStart(15, false, 1, 6, 18, 29, 12), {{{3500, 500}, {6500, 500}, {6500, 3000}, {3500, 3000}}}));
        std::vector<FlwSubPath> wave(2);
        for (int i = 0; i < 200; ++i) wave[0].points.push_back({int16_t(7000 + i * 12), int16_t(1800 + ((i * 37) % 900))});
        wave[1].bezier = true;
        wave[1].points = {{9500, 5000}, {8000, 6500}, {7000, 4000}};
        f.Record(FLW_PATH, FlwFile::PathBody(FlwFile::ObjectStart(0, false, 1, 6, 21, 30), false, {7000, 1500}, wave, {7000, 1500, 9500, 6500}), 250);
        std::vector<FlwSubPath> star(1);
        star[0].points = {{2500, 6000}, {1000, 4200}, {3000, 5200}, {500, 5200}, {2500, 4200}, {1750, 6200}};
        f.Record(FLW_PATH, FlwFile::PathBody(FlwFile::ObjectStart(0, false, 0, 6, 18, 35), true, {1750, 6200}, star, {500, 4200, 3000, 6200}));
        f.Colours(0x0101, 22);
        break;
      }
      case 2:
        f.Chart(2, 500, 6800, 9500, 500).Series(1, {12, 19, 27, 31}).Series(2, {8, 14, 22, 25}).Series(3, {4, 9, 6, 13});
        f.Axis(0, 40, 10, 5).ChartItem(80, 4, FlwBody().Word(0).Word(26).Word(28).Word(36));
        f.ChartItem(1112, 2, FlwBody().Word(1)).ChartItem(1113, 9, FlwBody().Word(0).Word(0).Word(18).Skip(6).Word(1).Word(1));
        f.ChartItem(1095, 12, FlwBody().Word(0).Word(2).Skip(6).Word(18).Skip(6).Word(0));
        f.ChartItem(2136, 2, FlwBody().Dword((1u << 1) | (1u << 2) | (1u << 14))).ChartItem(88, 2, FlwBody().Dword(0x80000000u));
        f.TextItem(1025, {"North", "South", "West"}).TextItem(1537, {"Q1", "Q2", "Q3", "Q4"});
        f.TextItem(355, {"0", "10", "20", "30", "40"}).TextItem(512, {"Sales by quarter"});
        f.ChartEnd();
        break;
      case 3:
        f.Chart(6, 500, 6800, 9500, 500).Series(1, {3, 5, 2, 4}).Series(2, {1, 1, 2});
        f.ChartItem(81, 5, FlwBody().Word(0).Word(25).Word(29).Word(33).Word(37));
        f.ChartItem(89, 19, FlwBody().Skip(10).Word(1).Skip(22).Word(0)).ChartItem(1880, 2, FlwBody().Word(2));
        f.TextItem(1537, {"Rent", "Staff", "Travel", "Other"}).TextItem(1025, {"This year", "Last year"});
        f.ChartEnd();
        break;
      default:
        f.Chart(5, 500, 6800, 6000, 500).Series(1, {3, 7, 4, 8, 6}).Series(2, {2, 3, 5, 4, 7});
        f.Axis(0, 10, 2, 1).ChartItem(69, 27, FlwBody().U8(0).U8(4).U8(10).Skip(24));
        f.ChartItem(80, 3, FlwBody().Word(0).Word(27).Word(36));
        f.ChartItem(89, 19, FlwBody().Skip(34).Word(1)).TextItem(1025, {"Plan", "Actual"});
        f.TextItem(1537, {"Mon", "Tue", "Wed", "Thu", "Fri"}).ChartEnd();
        f.Chart(11, 6300, 6800, 9500, 500).Series(1, {3, 7, 4}).Series(2, {2, 3, 5});
        f.Axis(0, 10, 2, 1).TextItem(1025, {"Plan", "Actual"}).TextItem(1537, {"Mon", "Tue", "Wed"}).ChartEnd();
        break;
    }
  }
  f.End();
  return f;
}
