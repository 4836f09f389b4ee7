// rdwpg through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include <fileid.h>

#include "bitmap_pixels.h"
#include "rdwpg.h"
#include "reader_driver.h"
#include "spotcheck.h"
#include "test_env.h"
#include "wpgbuilder.h"
#include "peers.h"

namespace {

using Lines = std::vector<std::string>;

// Keeps the log's order and matches at the start of a line, so "SOVO_" takes every drawing item.
// Prefixes given together should not overlap: a line that matches two of them is added twice.
Lines Only(const Lines& log, std::initializer_list<const char*> prefixes) {
  Lines out;
  for (const std::string& l : log)
    for (const char* p : prefixes)
      if (l.rfind(p, 0) == 0) out.push_back(l);
  return out;
}

// Each helper writes its bytes to a file in the temporary directory and drives a fresh reader
// instance over it, so nothing carries over between two calls in one test. The default name is
// reused and the file rewritten.
class RdWpg : public ::testing::Test {
 protected:
  std::string Write(const ByteBuilder& b, const char* name = "A.WPG") { return b.WriteFile(dir_.path(), name); }
  // The log of the section and the reads together. Tests of headers and palettes need this one,
  // because those are sent by the section call.
  Lines All(const ByteBuilder& b, int16_t id = FIID_WPG) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(Write(b), id), VWERR_OK);
    d.Section();
    EXPECT_GT(d.ReadToEnd(), 0);
    return VectorLog(d.Rec().Calls());
  }
  Lines Items(const ByteBuilder& b, int16_t id = FIID_WPG) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(Write(b), id), VWERR_OK);
    d.Section();
    // Drops what the section call sent, so the log holds just the items and attributes of the
    // reads.
    d.Rec().Clear();
    EXPECT_GT(d.ReadToEnd(), 0);
    return VectorLog(d.Rec().Calls());
  }
  Lines ScanLines(const ByteBuilder& b) {
    Lines out;
    // Cuts the nine characters of "SCANLINE " and leaves the line's bytes as hexadecimal digits.
    for (const std::string& l : Items(b))
      if (l.rfind("SCANLINE ", 0) == 0) out.push_back(l.substr(9));
    return out;
  }
  int16_t OpenResult(const ByteBuilder& b, int16_t id) {
    ReaderDriver d(VWGETRTNS);
    return d.Open(Write(b), id);
  }
  ScopedTempDir dir_;
};

// The start record supplies the picture's bounds, which the prescan must have met before it sends
// a vector header.
Wpg1File Drawing(bool header = true) {
  Wpg1File f(header);
  f.Start(2400, 1200);
  return f;
}

TEST_F(RdWpg, InformationAndOpenInfo) {
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(Drawing().Rectangle(0, 0, 9, 9).Bytes()), FIID_WPG), VWERR_OK);
  EXPECT_EQ(d.OpenInfo().kind, VWKIND_BITMAP);
  EXPECT_EQ(d.OpenInfo().charset, VWCHARSET_ANSI);
  EXPECT_STREQ(d.OpenInfo().name, "WordPerfect Graphic (WPG)");
  EXPECT_EQ(d.InfoWord(VWINFO_IDCOUNT), 2);
  EXPECT_EQ(d.InfoWord(VWINFO_FILTERLEVEL), 360);
  // The saved spot is the union of both generations' spots, not just the first generation's.
  EXPECT_EQ(d.InfoWord(VWINFO_SAVESIZE), sizeof(RDWPGSPOT));
  uint16_t ids[2] = {};
  ASSERT_EQ(d.Rtns().VWGETINFO(ids, VWINFO_IDS, d.Proc()), 1);
  EXPECT_EQ(ids[0], FIID_WPG);
  EXPECT_EQ(ids[1], FIID_WPGB);
}

// The cases separate three kinds of refusal. A file without anything to draw, or with a bitmap of
// no area, gives VWERR_NODATA; one that cannot be read as described gives VWERR_BADFILE; an id the
// reader does not list gives VWERR_NOTMINE whatever the file holds. The five-byte file has the
// right signature but fails the 16-byte size test.
TEST_F(RdWpg, OpenRefusals) {
  const struct {
    const char* name;
    ByteBuilder file;
    int16_t id;
    int16_t result;
  } cases[] = {
      {"a drawing", Drawing().Rectangle(0, 0, 1, 1).Bytes(), FIID_WPG, VWERR_OK},
      {"encrypted", Wpg1File(true, 7).Start(9, 9).Rectangle(0, 0, 1, 1).Bytes(), FIID_WPG, VWERR_PROTECTED},
      {"no picture record", Drawing().Line(1, 1, 1).End().Bytes(), FIID_WPG, VWERR_NODATA},
      {"bitmap of width 0", Drawing().Bitmap(0, 4, 1, {0x84, 0}).Bytes(), FIID_WPG, VWERR_NODATA},
      {"bitmap of height 0", Drawing().Bitmap(4, 0, 1, {0x84, 0}).Bytes(), FIID_WPG, VWERR_NODATA},
      {"bitmap of depth 3", Drawing().Bitmap(4, 4, 3, {0x84, 0}).Bytes(), FIID_WPG, VWERR_BADFILE},
      {"a second-generation id", Drawing().Rectangle(0, 0, 1, 1).Bytes(), FIID_WPG2, VWERR_NOTMINE},
      {"embedded, neither generation", ByteBuilder().Bytes({3, 3, 3, 3}), FIID_WPGB, VWERR_BADFILE},
      {"embedded, empty", ByteBuilder(), FIID_WPGB, VWERR_BADFILE},
      {"a file shorter than its header", ByteBuilder().Bytes({0xFF, 'W', 'P', 'C', 16}), FIID_WPG, VWERR_BADFILE},
  };
  for (const auto& c : cases) EXPECT_EQ(OpenResult(c.file, c.id), c.result) << c.name;
}

// The four files describe one picture, so they must give one log. The first generation stores a
// corner and a size, and 1,2 with 2,2 ends at 3,4; the second is given both corners directly. The
// bound 99 appears as 63 in the headers.
TEST_F(RdWpg, EmbeddedGraphicsOfEitherGeneration) {
  Wpg2File two(false);
  two.Start(1200, 1200, 0, 0, 0, 99, 99).Rectangle(Wpg2Attr(0xA000), 1, 2, 3, 4).End();
  Wpg2File twoWithHeader;
  twoWithHeader.Start(1200, 1200, 0, 0, 0, 99, 99).Rectangle(Wpg2Attr(0xA000), 1, 2, 3, 4).End();
  Wpg1File one(false);
  one.Start(99, 99).Rectangle(1, 2, 2, 2).End();
  Wpg1File oneWithHeader;
  oneWithHeader.Start(99, 99).Rectangle(1, 2, 2, 2).End();
  const struct {
    const char* name;
    ByteBuilder file;
    const char* header;  // the vector header: 1200 units (the second generation's from its start)
  } cases[] = {
      {"second, no header", two.Bytes(), "VECTORHEADER 14000000630063000000B004B0040500FFFFFF00"},
      {"second, file header", twoWithHeader.Bytes(), "VECTORHEADER 14000000630063000000B004B0040500FFFFFF00"},
      {"first, no header", one.Bytes(), "VECTORHEADER 14000000630063000000B004B0040500FFFFFF00"},
      {"first, file header", oneWithHeader.Bytes(), "VECTORHEADER 14000000630063000000B004B0040500FFFFFF00"},
  };
  for (const auto& c : cases) {
    const Lines all = All(c.file, FIID_WPGB);
    EXPECT_EQ(Only(all, {"VECTORHEADER", "SOVO_RECTANGLE"}), (Lines{c.header, "SOVO_RECTANGLE 1,2,3,4"})) << c.name;
  }
}

// A colour map ahead of the first shape turns colours into palette indices for the whole section;
// without one they are sent as RGB values. The header flags show which: 06 is the y flip plus the
// palette bit, 05 the flip plus the RGB bit.
TEST_F(RdWpg, ColourMapBeforeTheFirstShapeMakesAPaletteSection) {
  Wpg1File f;
  f.ColourMap(0, {0x112233, 0x445566});
  f.Start(100, 50);
  f.Line(1, 5, 2);
  f.Points(6, {{0, 0}, {10, 10}});
  f.ColourMap(5, {0x778899});  // after the first shape: a palette entry still
  f.Line(1, 5, 2);
  const Lines all = All(f.Bytes());
  EXPECT_EQ(Only(all, {"VECTORHEADER"}), Lines{"VECTORHEADER 14000000320064000000B004B0040600FFFFFF00"});
  const Lines palette = Only(all, {"PALETTE "});
  // All 256 entries are sent, not just the two the map sets. Entry 1 is 0x445566, or 68, 85, 102,
  // and entry 15 keeps its default white.
  ASSERT_EQ(palette.size(), 256u);
  EXPECT_EQ(palette[1], "PALETTE 68 85 102");
  EXPECT_EQ(palette[15], "PALETTE 255 255 255");
  // Both pens carry index 5, although the map between them changes that entry.
  EXPECT_EQ(Only(all, {"SOVA_PEN"}), (Lines{"SOVA_PEN 0 2,2 0x01000005", "SOVA_PEN 0 2,2 0x01000005"}));
  // Without a colour map first the colours are the table's, and later maps change them.
  Wpg1File g;
  g.Start(100, 50);
  g.Line(1, 4, 2);
  g.Points(6, {{0, 0}, {10, 10}});
  g.ColourMap(4, {0x778899});
  g.Line(1, 4, 2);
  const Lines rgb = All(g.Bytes());
  EXPECT_EQ(Only(rgb, {"VECTORHEADER"}), Lines{"VECTORHEADER 14000000320064000000B004B0040500FFFFFF00"});
  // In RGB mode the second pen takes the new colour. A COLORREF keeps red in its low byte, so
  // 0x778899 is logged as 0x00998877.
  EXPECT_EQ(Only(rgb, {"SOVA_PEN"}), (Lines{"SOVA_PEN 0 2,2 0x000000AA", "SOVA_PEN 0 2,2 0x00998877"}));
}

// Each brush is logged as style, colour and hatch. The styles are picked from the ranges in Hatch,
// with 0 for hollow, 255 for white whatever the colour byte says, and 1 and 50 falling through to
// solid.
TEST_F(RdWpg, FillAndLineStyles) {
  const struct {
    uint8_t style;
    const char* brush;
  } fills[] = {
      {0, "1 0x000000AA 0"}, {2, "2 0x000000AA 3"}, {33, "2 0x000000AA 3"}, {6, "2 0x000000AA 5"},
      {9, "2 0x000000AA 1"}, {42, "2 0x000000AA 1"}, {19, "2 0x000000AA 0"}, {39, "2 0x000000AA 0"},
      {22, "2 0x000000AA 4"}, {25, "2 0x000000AA 2"}, {255, "0 0x00FFFFFF 0"}, {1, "0 0x000000AA 0"},
      {50, "0 0x000000AA 0"},
  };
  for (const auto& c : fills) {
    Wpg1File f = Drawing();
    f.Fill(c.style, 4).Rectangle(0, 0, 1, 1);
    // The first background mode comes from the start of the read and the second follows the brush,
    // so the order is part of the check.
    EXPECT_EQ(Only(Items(f.Bytes()), {"SOVA_BRUSH", "SOVA_BKMODE"}),
              (Lines{"SOVA_BKMODE 1", std::string("SOVA_BRUSH ") + c.brush, "SOVA_BKMODE 2"}))
        << int(c.style);
  }
  const struct {
    uint8_t style;
    int pen;
  } lines[] = {{0, 5}, {1, 0}, {3, 2}, {11, 2}, {4, 3}, {15, 3}, {6, 4}, {2, 1}, {14, 1}, {16, 0}};
  // Styles 2 and 14 have no entry of their own and become dashes; 16 lies past the last dashed
  // style and is solid.
  for (const auto& c : lines) {
    Wpg1File f = Drawing();
    f.Line(c.style, 0, 3).Rectangle(0, 0, 1, 1);
    EXPECT_EQ(Only(Items(f.Bytes()), {"SOVA_PEN"}), Lines{"SOVA_PEN " + std::to_string(c.pen) + " 3,3 0x00000000"})
        << int(c.style);
  }
}

// The expected numbers follow from the conversions. A rectangle at 10,20 of size 30 by 40 ends at
// 40,60. An ellipse about 100,200 with radii 10 and 20 spans 90,180 to 110,220. Angles are in
// tenths of a degree, so 90 becomes 900, and arcs swap the box's top and bottom.
TEST_F(RdWpg, ShapesAndEllipses) {
  Wpg1File f = Drawing();
  f.LineShape(1, 2, 3, 4);
  f.Rectangle(10, 20, 30, 40);
  f.Points(8, {{0, 0}, {5, 5}, {9, 0}});
  f.Ellipse(100, 200, 10, 20, 0, 0, 360, 1);   // a whole ellipse, though it asks for a pie
  f.Ellipse(100, 200, 10, 20, 0, 0, 90, 1);
  f.Ellipse(100, 200, 10, 20, 0, 45, 90, 2);
  f.Ellipse(100, 200, 10, 20, 0, 45, 90, 0);
  f.Ellipse(100, 200, 10, 20, 30, 0, 360, 0);  // turned about its centre
  f.Ellipse(100, 200, 10, 20, 0x8000, 0, 360, 0);  // only the top bit: not turned
  f.Record(19, ByteBuilder().Repeat(0, 8).Le16(2).Le16(1).Le16(2).Le16(3).Le16(4));  // four skipped words first
  f.End();
  // The turned ellipse is enclosed by two transforms. The second restores the identity, and the
  // next ellipse, whose rotation has only its top bit set, sends none.
  EXPECT_EQ(Only(Items(f.Bytes()), {"SOVO_", "SOVA_TRANSFORM"}),
            (Lines{"SOVO_LINE 1,2 3,4", "SOVO_RECTANGLE 10,20,40,60", "SOVO_BEGINPOINTS 2", "SOVO_POINTS 0,0 5,5 9,0",
                   "SOVO_ENDPOINTS", "SOVO_ELLIPSE 90,180,110,220", "SOVO_PIEANGLES 90,220,110,180 0 900",
                   "SOVO_CHORDANGLES 90,220,110,180 450 900", "SOVO_ARCANGLES 90,220,110,180 450 900",
                   "SOVA_TRANSFORM 1 [02 ref 100,200 rot 300]", "SOVO_ELLIPSE 90,180,110,220",
                   "SOVA_TRANSFORM 1 [01 ref 0,0]", "SOVO_ELLIPSE 90,180,110,220", "SOVO_BEGINPOINTS 3",
                   "SOVO_POINTS 1,2 3,4", "SOVO_ENDPOINTS"}));
}

TEST_F(RdWpg, TextAttributesAndText) {
  const struct {
    uint16_t face;
    uint8_t h, v;
    const char* font;
    int align;
  } cases[] = {
      {3408, 1, 1, "SOVA_FONT 120 700 esc 450 \"\"", 6 | 24},
      {6480, 2, 4, "SOVA_FONT 120 400 esc 450 \"\"", 2},
      {1, 0, 0, "SOVA_FONT 120 700 esc 450 \"\"", 8},
  };
  // The alignments add a horizontal and a vertical part: centre 6 with baseline 24, right 2 with
  // top 0, left 0 with bottom 8. A rotation of 45 gives an escapement of 450. Face 1 is neither of
  // the two known numbers and takes the default branch, which is bold.
  for (const auto& c : cases) {
    Wpg1File f = Drawing();
    f.TextAttributes(60, 120, c.face, c.h, c.v, 4, 45);
    f.Text(5, 6, "Hello");
    EXPECT_EQ(Only(Items(f.Bytes()), {"SOVA_FONT", "SOVA_TEXTCOLOR", "SOVO_TEXT"}),
              (Lines{"SOVA_TEXTCOLOR 0x000000AA", c.font, "SOVO_TEXT 5,6 " + std::to_string(c.align) + " \"Hello\""}))
        << c.face;
  }
  Wpg1File cut = Drawing();
  // The text is longer than the reader's buffer and is cut to WPG1_TEXTMAX characters. No
  // attribute record comes first, so the alignment is the default 0.
  cut.Text(0, 0, std::string(2000, 'y'));
  EXPECT_EQ(Only(Items(cut.Bytes()), {"SOVO_TEXT"}), Lines{"SOVO_TEXT 0,0 0 \"" + std::string(WPG1_TEXTMAX, 'y') + "\""});
  // The second form: a zero flag, rotation, length + 63, x, two words, y, width x 2, height,
  // 64 bytes, the text.
  Wpg1File second = Drawing();
  second.LineShape(0, 0, 0, 0);  // the second form does not start a drawing
  ByteBuilder b;
  // The stored length 66 stands for the three characters. Height 100 becomes 75 by the factor 3/4,
  // and rotation 90 becomes 900. The weight stays at the default 400 because no text attribute
  // record has changed it.
  b.Le32(0).Le16(90).Le16(3 + 63).Le16(7).Le16(0).Le16(0).Le16(8).Le16(40).Le16(100).Repeat(0, 64).Str("abc");
  second.Record(24, b);
  // A nonzero flag drops the whole record, so just one text is expected.
  second.Record(24, ByteBuilder().Le32(1).Str("skipped"));
  EXPECT_EQ(Only(Items(second.Bytes()), {"SOVA_FONT", "SOVO_TEXT"}),
            (Lines{"SOVA_FONT 75 400 esc 900 \"\"", "SOVO_TEXT 7,8 0 \"abc\""}));
}

TEST_F(RdWpg, ColourRecords) {
  Wpg1File f = Drawing();
  ByteBuilder both;
  // flags 0x7808: high 0x40, 0x20 and 0x10 skip words, 0x08 the pen colour; low 0x08 a word and
  // the brush colour.
  both.Le16(0x7808).Le16(0).Le16(0).Le16(0).Le16(0).U8(1).U8(2).U8(3).U8(0).Le16(0).U8(4).U8(5).U8(6).U8(0);
  f.Record(36, both);
  ByteBuilder negative;
  negative.Le16(0x8800).Le16(0xFFFF).U8(7).U8(8).U8(9).U8(0);  // a second word first
  f.Record(36, negative);
  f.Rectangle(0, 0, 1, 1);
  // The bytes 1, 2, 3 are red, green and blue, hence 0x00030201. Pen width and brush style keep
  // their defaults, since a colour record changes colours alone.
  EXPECT_EQ(Only(Items(f.Bytes()), {"SOVA_PEN", "SOVA_BRUSH"}),
            (Lines{"SOVA_PEN 0 1,1 0x00030201", "SOVA_BRUSH 0 0x00060504 0", "SOVA_PEN 0 1,1 0x00090807"}));
}

TEST_F(RdWpg, WrappedCurveSkipsToTheNextType49) {
  Wpg1File f = Drawing();
  ByteBuilder inner;
  // The inner record's length 10 is a count word and two points of four bytes each.
  inner.U8(31).U8(10).Le16(2).Le16(1).Le16(2).Le16(3).Le16(4);  // a nested point list
  f.Record(47, inner);
  // This rectangle is not drawn, yet the prescan needs it: a type 47 record does not count as the
  // start of a drawing, and a rectangle does.
  f.Rectangle(0, 0, 1, 1);  // skipped
  f.Record(49, ByteBuilder());
  f.Rectangle(5, 5, 1, 1);
  EXPECT_EQ(Only(Items(f.Bytes()), {"SOVO_"}),
            (Lines{"SOVO_BEGINPOINTS 4", "SOVO_POINTS 1,2 3,4", "SOVO_ENDPOINTS", "SOVO_RECTANGLE 5,5,6,6"}));
}

TEST_F(RdWpg, FigureStartsReadTheRecordsInside) {
  Wpg1File inner(false);
  inner.Rectangle(3, 3, 1, 1);
  Wpg1File f = Drawing();
  f.LineShape(0, 0, 0, 0);  // a figure start does not start a drawing
  // The twelve fixed bytes are passed over, then the records in the rest of the body are read as
  // if they stood in the main stream.
  f.Record(21, ByteBuilder().Repeat(0, 12).Append(inner.Bytes()));
  EXPECT_EQ(Only(Items(f.Bytes()), {"SOVO_"}), (Lines{"SOVO_LINE 0,0 0,0", "SOVO_RECTANGLE 3,3,4,4"}));
}

// The same file through wpg2svg: the same shapes at the same places.
TEST_F(RdWpg, ShapesAgreeWithWpg2svg) {
  PLX_REQUIRE_TOOLS("wpg2svg");
  Wpg1File f;
  f.Start(4800, 2400);
  f.Line(1, 1, 4).Fill(1, 2);
  f.LineShape(0, 0, 1200, 600);
  f.Points(6, {{100, 100}, {1300, 700}, {2500, 100}});
  f.Rectangle(300, 400, 1200, 600);
  f.Points(8, {{3000, 300}, {4000, 900}, {3500, 2000}, {2900, 1500}});
  f.Ellipse(2400, 1200, 600, 300);
  f.End();
  const std::vector<WpgShape> theirs = SvgShapes(RunTool("wpg2svg '" + Write(f.Bytes(), "SHAPES.WPG") + "'"));
  ASSERT_EQ(theirs.size(), 5u);
  // Both lists are brought to the same scale, 1200 units to the inch, and an empty string means
  // that no difference was found. Drawing order matters too: line, polyline, rectangle, polygon,
  // ellipse.
  EXPECT_EQ(CompareShapes(ItemShapes(Items(f.Bytes()), 1200), theirs), "");
}

// Records shorter than their reads (text attributes cut after the colour, a line attribute
// without its width) do not put the stream out of step: what follows them is drawn where, and
// in the fill colours, wpg2svg draws it.
TEST_F(RdWpg, RecordsShorterThanTheirReadsAgreeWithWpg2svg) {
  Wpg1File f;
  f.Start(4800, 2400);
  // Colours of its own: the two programs' default tables differ.
  f.ColourMap(0, {0x000000, 0x102030, 0x20A040, 0x3040F0, 0xC03010});
  ByteBuilder attributes;
  // The body is 20 bytes and the reader takes 22. The last word therefore comes from the header of
  // the following record, and the reader has to step back to find that record.
  attributes.Le16(60).Le16(120).Repeat(0, 10).Le16(3408).U8(0).U8(0).U8(0).U8(1);  // no rotation word
  f.Record(13, attributes);
  // The width is missing here, so its two bytes are read from the fill record that follows.
  f.Record(2, ByteBuilder().U8(1).U8(1));  // style and colour only
  f.Fill(1, 2);
  f.Rectangle(300, 400, 1200, 600);
  f.Fill(1, 4);
  f.Points(8, {{3000, 300}, {4000, 900}, {3500, 2000}, {2900, 1500}});
  f.Fill(0, 4);
  f.Ellipse(2400, 1200, 600, 300);
  f.End();
  const Lines items = Items(f.Bytes());
  // The colour map comes first, so the brushes hold indices 2 and 4. The last one is hollow but
  // still names its colour.
  EXPECT_EQ(Only(items, {"SOVA_BRUSH"}), (Lines{"SOVA_BRUSH 0 0x01000002 0", "SOVA_BRUSH 0 0x01000004 0",
                                                "SOVA_BRUSH 1 0x01000004 0"}));
  // The skip comes after the reader's own output has been checked, so that part runs with or
  // without the tool.
  if (!ToolPresent("wpg2svg")) GTEST_SKIP() << "wpg2svg (libwpg-tools) absent";
  const std::string svg = RunTool("wpg2svg '" + Write(f.Bytes(), "SHORT.WPG") + "'");
  const std::vector<WpgShape> theirs = SvgShapes(svg);
  ASSERT_EQ(theirs.size(), 3u);
  EXPECT_EQ(CompareShapes(ItemShapes(items, 1200), theirs), "");
  std::vector<std::string> fills;
  std::regex fill("fill: ([^;\"]*)");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), fill); it != std::sregex_iterator(); ++it)
    fills.push_back((*it)[1]);
  // The fills are entries 2 and 4 of the map, and the hollow brush appears as none.
  EXPECT_EQ(fills, (std::vector<std::string>{"#20a040", "#c03010", "none"}));
}

// ---- Bitmaps --------------------------------------------------------------------------------

TEST_F(RdWpg, BitmapHeadersAndPalettes) {
  const struct {
    uint16_t depth;
    uint16_t width;
    const char* header;
    size_t palette;
  } cases[] = {
      {1, 10, "BITMAPHEADER 140004000A0001000A000100010001000000" "0000", 0},
      {2, 3, "BITMAPHEADER 1400080003000100030001000400010000000000", 16},
      {4, 3, "BITMAPHEADER 1400080003000100030001000400010000000000", 16},
      {8, 3, "BITMAPHEADER 1400080003000100030001000800010000000000", 256},
  };
  for (const auto& c : cases) {
    Wpg1File f = Drawing();
    f.Bitmap(c.width, 1, c.depth, {0x8A, 0x55});
    const Lines all = All(f.Bytes());
    EXPECT_EQ(Only(all, {"BITMAPHEADER"}), Lines{c.header}) << c.depth;
    EXPECT_EQ(Only(all, {"PALETTE "}).size(), c.palette) << c.depth;
  }
  // 10 pixels of 1 bit: 2 bytes a line.
  Wpg1File f = Drawing();
  f.Bitmap(10, 2, 1, {0x82, 0xAA, 0x82, 0x55});
  EXPECT_EQ(ScanLines(f.Bytes()), (Lines{"AAAA", "5555"}));
}

// Each case feeds a few codes and lists the lines they must give. In the first, 0x82 7 is two
// bytes of 7 and 0x02 8 9 is two literals. The byte 0x1B holds the 2-bit pixels 0, 1, 2, 3 and
// widens to 01 23.
TEST_F(RdWpg, RunLengthCodes) {
  const struct {
    const char* name;
    uint16_t width, height, depth;
    std::vector<uint8_t> codes;
    Lines lines;
  } cases[] = {
      {"run, literal", 4, 1, 8, {0x82, 7, 0x02, 8, 9}, {"07070809"}},
      {"0xFF bytes", 4, 1, 8, {0x80, 4}, {"FFFFFFFF"}},
      {"the previous line three more times", 2, 5, 8, {0x82, 1, 0x00, 3, 0x82, 2}, {"0101", "0101", "0101", "0101", "0202"}},
      {"2-bit pixels as 4-bit", 4, 1, 2, {0x01, 0x1B}, {"0123"}},
      {"2-bit 0xFF fill", 4, 1, 2, {0x80, 1}, {"FFFF"}},
      {"bytes past the line end dropped", 2, 2, 8, {0x03, 1, 2, 3, 0x82, 4}, {"0102", "0404"}},
  };
  for (const auto& c : cases) {
    Wpg1File f = Drawing();
    f.Bitmap(c.width, c.height, c.depth, c.codes);
    EXPECT_EQ(ScanLines(f.Bytes()), c.lines) << c.name;
  }
}

TEST_F(RdWpg, LinesWiderThanEightKilobytes) {
  // 8-bit, 9000 pixels: runs of 127 bytes.
  std::vector<uint8_t> codes;
  // This makes 71 runs, or 9017 bytes; the 17 past the line's end must be dropped.
  for (int x = 0; x < 9000; x += 127) codes.insert(codes.end(), {0xFF, uint8_t(x / 127)});
  Wpg1File f = Drawing();
  f.Bitmap(9000, 1, 8, codes);
  const Lines lines = ScanLines(f.Bytes());
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 18000u);
  EXPECT_EQ(lines[0].substr(2 * 8999), "46");  // 8999 / 127 = 70
}

TEST_F(RdWpg, CutBitmapsEndWithTheirRecordOrTheFile) {
  // The record ends after two lines of a ten-line image.
  Wpg1File f = Drawing();
  f.Bitmap(2, 10, 8, {0x82, 1, 0x82, 2});
  // Its size bytes would decode as runs and literals, so reading past the image's record would
  // show up as extra lines.
  f.Rectangle(0, 0, 0x8282, 0x0303);  // not codes of the image
  EXPECT_EQ(ScanLines(f.Bytes()), (Lines{"0101", "0202"}));
  // The file ends inside a record that declares more.
  Wpg1File g = Drawing();
  g.Bitmap(2, 1000, 8, {0x82, 1, 0x82, 2, 0x82, 3}, 1);
  ByteBuilder b = g.Bytes();
  // The body really holds five header words and six code bytes. With 0x7000 declared, the record's
  // own limit is never reached and the end of the file has to stop the decoder.
  b.PatchLe16(b.Size() - 16 - 2, 0x7000);  // the record's 16-bit length, before its 16 bytes
  EXPECT_EQ(ScanLines(b), (Lines{"0101", "0202", "0303"}));
}

// Replays each file with one, two and three breaks between spots and expects the same output. Pen,
// font, alignment and colour map change on every turn of the loop, so a resumed read has to take
// them from its spot.
TEST_F(RdWpg, ReadsResumeFromTheirSpots) {
  Wpg1File d = Drawing();
  for (int i = 0; i < 10; ++i) {
    d.ColourMap(uint16_t(i), {0x010101u * uint32_t(i)});
    d.Line(1, uint8_t(i), 1).Rectangle(i, i, 2, 2).Points(6, {{i, 0}, {0, i}});
    d.TextAttributes(10, 20, 3408, 1, 1, uint8_t(i)).Text(i, i, "T");
  }
  Wpg1File b = Drawing();
  // The code 0x81 3 fills one byte of the line, and the repeat that follows sends the buffer as it
  // stands, 03 then the old 01s, three times. The position stays at 1, so 0x83 4 completes
  // 03040404, which is repeated four more times. The last code leaves a partial line that is not
  // sent.
  b.Bitmap(4, 12, 8, {0x84, 1, 0x81, 3, 0x00, 3, 0x83, 4, 0x00, 4, 0x81, 6});
  for (Wpg1File* f : {&d, &b}) {
    for (size_t breaks = 1; breaks <= 3; ++breaks) {
      ReaderDriver r(VWGETRTNS);
      ASSERT_EQ(r.Open(Write(f->Bytes()), FIID_WPG), VWERR_OK);
      r.Section();
      size_t passes = 0;
      EXPECT_EQ(ReplayDifference(r, breaks, &passes), "") << breaks;
      // More than three passes proves that the file was really split and not read in one go.
      EXPECT_GT(passes, 3u);
    }
  }
  EXPECT_EQ(ScanLines(b.Bytes()), (Lines{"01010101", "03010101", "03010101", "03010101", "03040404", "03040404",
                                         "03040404", "03040404", "03040404"}));
}

}  // namespace
