// rdwpg2 through its routine table, as the chunker drives it.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include <fileid.h>

#include "bitmap_pixels.h"
#include "rdwpg2.h"
#include "reader_driver.h"
#include "spotcheck.h"
#include "test_env.h"
#include "wpgbuilder.h"
#include "peers.h"

namespace {

using Lines = std::vector<std::string>;

// The helpers write the builder's bytes to a file and open it with a new `ReaderDriver` each time,
// so one test can call several of them on the same builder without reader state passing from one
// to the next. They share the default file name, so a later write goes to the same path.
class RdWpg2 : public ::testing::Test {
 protected:
  std::string Write(Wpg2File& f, const char* name = "A.WPG") { return f.WriteFile(dir_.path(), name); }
  // Everything the reader sent from the section on, one line each.
  Lines All(Wpg2File& f, int16_t id = FIID_WPG2) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(Write(f), id), VWERR_OK);
    d.Section();
    EXPECT_GT(d.ReadToEnd(), 0);
    return VectorLog(d.Rec().Calls());
  }
  // What the reads sent, without the section's declaration.
  Lines Items(Wpg2File& f, int16_t id = FIID_WPG2) {
    ReaderDriver d(VWGETRTNS);
    EXPECT_EQ(d.Open(Write(f), id), VWERR_OK);
    d.Section();
    // The section's own calls are dropped here, so for a drawing the list begins with the first
    // item of the reads, `SOVA_BKMODE 1`.
    d.Rec().Clear();
    EXPECT_GT(d.ReadToEnd(), 0);
    return VectorLog(d.Rec().Calls());
  }
  // The scan lines of a bitmap, in hex.
  Lines ScanLines(Wpg2File& f) {
    Lines out;
    // The nine characters cut off are "SCANLINE " with its space, which leaves bare hex to
    // compare.
    for (const std::string& l : Items(f))
      if (l.rfind("SCANLINE ", 0) == 0) out.push_back(l.substr(9));
    return out;
  }
  // Stops after the open: neither section nor read is called, so the result is the open's alone.
  int16_t OpenResult(Wpg2File& f, int16_t id = FIID_WPG2) {
    ReaderDriver d(VWGETRTNS);
    return d.Open(Write(f), id);
  }
  ScopedTempDir dir_;
};

// The lines of a log that start with one of the prefixes.
Lines Only(const Lines& log, std::initializer_list<const char*> prefixes) {
  // The result keeps the order of the log, not that of the prefixes. A line that matches two
  // prefixes is added twice, so the prefixes of one call must not overlap.
  Lines out;
  for (const std::string& l : log)
    for (const char* p : prefixes)
      if (l.rfind(p, 0) == 0) out.push_back(l);
  return out;
}

// An unfinished drawing of 4800 by 2400 units at 1200 to the inch; the caller adds the records.
// Precision 0 stores 16-bit coordinates and 1 stores 32-bit ones, and the builder writes the later
// records to match.
Wpg2File Drawing(uint8_t precision = 0) {
  Wpg2File f;
  f.Start(1200, 1200, precision, 0, 0, 4800, 2400);
  return f;
}

TEST_F(RdWpg2, InformationAndOpenInfo) {
  Wpg2File f = Drawing();
  // The rectangle is needed although its drawing is not looked at: a file with no picture record
  // fails to open with `VWERR_NODATA`.
  f.Rectangle(Wpg2Attr(0xA000), 1, 2, 3, 4).End();
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(f), FIID_WPG2), VWERR_OK);
  EXPECT_EQ(d.OpenInfo().kind, VWKIND_BITMAP);
  EXPECT_EQ(d.OpenInfo().charset, VWCHARSET_ANSI);
  EXPECT_STREQ(d.OpenInfo().name, "WordPerfect 2 Graphic (WPG)");
  // Compared with the structure itself rather than a number, so the spot may grow without a change
  // here.
  EXPECT_EQ(d.InfoWord(VWINFO_SAVESIZE), sizeof(WPG2SPOT));
  EXPECT_EQ(d.InfoWord(VWINFO_FILTERLEVEL), 360);
  EXPECT_EQ(d.InfoWord(VWINFO_IDCOUNT), 1);
  EXPECT_EQ(d.InfoWord(VWINFO_STATICSIZE), 768);
}

// A zero width or height means no data, while an unknown colour format means a bad file. Size
// alone does not refuse a short file: 500 x 500 needs 250,000 bytes at 8 bits and opens with 16
// present, but 60000 x 60000 would need 3.6 billion and is refused.
TEST_F(RdWpg2, OpenRefusals) {
  std::vector<uint8_t> pixels(16, 0);
  const struct {
    const char* name;
    Wpg2File file;
    int16_t id;
    int16_t result;
  } cases[] = {
      {"a drawing", Wpg2File(Drawing()).Rectangle(Wpg2Attr(), 0, 0, 9, 9).End(), FIID_WPG2, VWERR_OK},
      {"embedded, no header", Wpg2File(false).Start(1200, 1200, 0, 0, 0, 99, 99).Rectangle(Wpg2Attr(), 0, 0, 9, 9),
       FIID_WPGB, VWERR_OK},
      {"major version 1", Wpg2File(true, 1).Start(1200, 1200, 0, 0, 0, 9, 9).Rectangle(Wpg2Attr(), 0, 0, 9, 9),
       FIID_WPG2, VWERR_BADFILE},
      {"encrypted", Wpg2File(true, 2, 0x1234).Start(1200, 1200, 0, 0, 0, 9, 9), FIID_WPG2, VWERR_PROTECTED},
      {"no picture record", Wpg2File(Drawing()).PenColour(1, 2, 3).End(), FIID_WPG2, VWERR_NODATA},
      {"bitmap of height 0", Wpg2File(Drawing()).Bitmap(4, 0, 4, 0, pixels), FIID_WPG2, VWERR_NODATA},
      {"bitmap of width 0", Wpg2File(Drawing()).Bitmap(0, 4, 4, 0, pixels), FIID_WPG2, VWERR_NODATA},
      {"colour format 13", Wpg2File(Drawing()).Bitmap(4, 4, 13, 0, pixels), FIID_WPG2, VWERR_BADFILE},
      {"bitmap of 500 x 500 from a small file", Wpg2File(Drawing()).Bitmap(500, 500, 4, 0, pixels), FIID_WPG2, VWERR_OK},
      {"bitmap far larger than its file", Wpg2File(Drawing()).Bitmap(60000, 60000, 4, 0, pixels), FIID_WPG2,
       VWERR_BADFILE},
      {"another format id", Wpg2File(Drawing()).Rectangle(Wpg2Attr(), 0, 0, 9, 9), FIID_WPG, VWERR_NOTMINE},
      {"an empty file", Wpg2File(false), FIID_WPG2, VWERR_BADFILE},
  };
  // Each case is copied because the table is const and `OpenResult` takes its builder by non-const
  // reference.
  for (auto c : cases) EXPECT_EQ(OpenResult(c.file, c.id), c.result) << c.name;
}

// The attribute bits used throughout are 0x8000 for framed, 0x4000 for closed and 0x2000 for
// filled. A shape without fill gets a hollow brush (style 1) and one without frame a null pen
// (style 5), and the brush or pen in force is put back right after it. An open polyline needs no
// such change.
TEST_F(RdWpg2, DrawingHeaderAndShapes) {
  Wpg2File f = Drawing();
  f.PenColour(255, 0, 0).PenSize(7, 3);
  f.Rectangle(Wpg2Attr(0xA000), 100, 200, 900, 700);
  f.Polyline(Wpg2Attr(0x8000), {{0, 0}, {10, 20}, {30, 0}});
  f.Polyline(Wpg2Attr(0xC000), {{0, 0}, {10, 20}, {30, 0}});  // closed, framed, not filled
  f.Ellipse(Wpg2Attr(0x2000), 2000, 1000, 500, 300);           // filled, not framed
  f.End();
  const Lines all = All(f);
  // Guards the fixed indexes below, which would otherwise run off a short log.
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all[1], "SECTIONTYPE 6");
  // size 20; left 0, top 2400, right 4800, bottom 0; 1200 x 1200; flags RGB and FLIPY; white.
  EXPECT_EQ(all[2], "VECTORHEADER 140000006009C0120000B004B0040500FFFFFF00");
  // A pen record changes one property but sends the whole pen: the colour goes out with the
  // default 5,5, then the size goes out with the red already set. Colours have red in the low
  // byte. The ellipse turns from centre and radii into a box: 2000 ± 500 by 1000 ± 300 gives
  // 1500,700,2500,1300.
  EXPECT_EQ(Items(f), (Lines{
                          "SOVA_BKMODE 1",
                          "SOVA_BRUSH 0 0x00000000 0",
                          "SOVA_PEN 0 5,5 0x00000000",
                          "SOVA_PEN 0 5,5 0x000000FF",
                          "SOVA_PEN 0 7,3 0x000000FF",
                          "SOVO_RECTANGLE 100,200,900,700",
                          "BREAK VECTORGROUP",
                          "SOVO_BEGINPOINTS 1",
                          "SOVO_POINTS 0,0 10,20 30,0",
                          "SOVO_ENDPOINTS",
                          "BREAK VECTORGROUP",
                          "SOVA_BRUSH 1 0x00000000 0",
                          "SOVO_BEGINPOINTS 2",
                          "SOVO_POINTS 0,0 10,20 30,0",
                          "SOVO_ENDPOINTS",
                          "SOVA_BRUSH 0 0x00000000 0",
                          "BREAK VECTORGROUP",
                          "SOVA_PEN 5 7,3 0x000000FF",
                          "SOVO_ELLIPSE 1500,700,2500,1300",
                          "SOVA_PEN 0 7,3 0x000000FF",
                          "BREAK VECTORGROUP",
                          "BREAK EOF",
                      }));
}

// A curve starts at its first node, so the first in-handle, 1,1, is left out of the open form. The
// closed form needs it: the last curve runs from node 8,8 by the handles 9,9 and 1,1 back to 2,2,
// which makes ten points, one start and three for each of three curves.
TEST_F(RdWpg2, PolyCurvesOpenAndClosed) {
  // Three nodes: (in, node, out) each.
  const std::vector<std::pair<int, int>> pts = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}};
  Wpg2File f = Drawing();
  f.PolyCurve(Wpg2Attr(0xA000), pts);
  f.PolyCurve(Wpg2Attr(0xE000), pts);
  const Lines points = Only(Items(f), {"SOVO_BEGINPOINTS", "SOVO_POINTS"});
  EXPECT_EQ(points, (Lines{
                        "SOVO_BEGINPOINTS 3",
                        "SOVO_POINTS 2,2 3,3 4,4 5,5 6,6 7,7 8,8 9,9 9,9",
                        "SOVO_BEGINPOINTS 4",
                        "SOVO_POINTS 2,2 3,3 4,4 5,5 6,6 7,7 8,8 9,9 1,1 2,2",
                    }));
}

// The path is drawn with the pen and brush that were in force when the polygon began. The blue pen
// is therefore sent again before `SOVO_ENDPATH`, though a record inside the path had switched to
// green. After `SOVO_DRAWPATH` the green pen returns, since that change still holds for the
// rectangle 5,6,7,8.
TEST_F(RdWpg2, CompoundPolygonTakesTheNextRecordsWhateverTheyAre) {
  Wpg2File f = Drawing();
  f.PenColour(0, 0, 255);
  f.CompoundPolygon(Wpg2Attr(0xA000), 2);
  f.Polyline(Wpg2Attr(0xC000), {{0, 0}, {9, 9}});
  f.PenColour(0, 255, 0);  // an element too, though it draws nothing
  f.Rectangle(Wpg2Attr(0xA000), 1, 2, 3, 4);
  f.Rectangle(Wpg2Attr(0xA000), 5, 6, 7, 8);  // after the polygon
  const Lines items = Items(f);
  const Lines expected = {
      "SOVA_BKMODE 1", "SOVA_BRUSH 0 0x00000000 0", "SOVA_PEN 0 5,5 0x00000000", "SOVA_PEN 0 5,5 0x00FF0000",
      "SOVO_BEGINPATH 12 0",
      "SOVA_BRUSH 1 0x00000000 0", "SOVO_BEGINPOINTS 2", "SOVO_POINTS 0,0 9,9", "SOVO_ENDPOINTS",
      "SOVA_BRUSH 0 0x00000000 0", "SOVO_CLOSEFIGURE", "BREAK VECTORGROUP", "SOVA_PEN 0 5,5 0x0000FF00",
      "SOVO_RECTANGLE 1,2,3,4", "SOVO_CLOSEFIGURE",
      "SOVA_PEN 0 5,5 0x00FF0000", "SOVA_BRUSH 0 0x00000000 0", "SOVO_ENDPATH", "SOVO_DRAWPATH 3",
      "SOVA_PEN 0 5,5 0x0000FF00", "SOVA_BRUSH 0 0x00000000 0", "BREAK VECTORGROUP",
      "SOVO_RECTANGLE 5,6,7,8", "BREAK VECTORGROUP", "BREAK EOF",
  };
  EXPECT_EQ(items, expected);
}

// The expected numbers are the platform's text alignment bits: 2 is right, 6 is centre and 24 is
// baseline. Horizontal 1 and 3 both become centre, and vertical 2 and 3 both become baseline;
// vertical 0 and 1 add nothing.
TEST_F(RdWpg2, TextLineAlignments) {
  const struct {
    uint8_t h, v;
    int align;
  } cases[] = {{0, 0, 0}, {1, 0, 6}, {2, 2, 2 | 24}, {3, 3, 6 | 24}, {0, 1, 0}};
  for (const auto& c : cases) {
    Wpg2File f = Drawing();
    f.TextLine(Wpg2Attr(), 10, 20, c.h, c.v);
    f.TextData("Hi");
    EXPECT_EQ(Only(Items(f), {"SOVO_TEXT"}), Lines{"SOVO_TEXT 10,20 " + std::to_string(c.align) + " \"Hi\""})
        << int(c.h) << " " << int(c.v);
  }
}

// Codes inside the text change font and colour, yet one text item comes out at the end, after the
// attributes it needs. The 90 degrees of the text line become an escapement of 900 tenths in both
// fonts, and the colour bytes 10, 20, 30 become 0x001E140A with red lowest.
TEST_F(RdWpg2, TextCodesAndRotation) {
  Wpg2File f = Drawing();
  f.TextLine(Wpg2Attr(), 10, 20, 0, 0, 90);
  ByteBuilder t;
  // The three codes between A and B yield just two characters, the space and the hyphen of the
  // expected "A -BC".
  t.Str("A").U8(0x80).U8(0x84).U8(0x85).Str("B");
  // Variable code 0xD4 0x1B: two bytes, two words, then the size m (here 96: height 24, width 12).
  t.U8(0xD4).U8(0x1B).Le16(14).U8(0).U8(0).Le16(0).Le16(0).Le16(96).U8(0x1B).U8(0xD4);
  // 0xE1 0x0C with flag 0x40: the text colour.
  t.U8(0xE1).U8(0x0C).Le16(11).Le16(0x40).U8(10).U8(20).U8(30).U8(0x0C).U8(0xE1);
  t.U8(0xD3).U8(0x01).Le16(8).Le16(0).U8(1).U8(0xD3);  // skipped whole
  // The code 0xF0 takes its three following bytes with it and adds nothing to the text; the C
  // after it shows that reading goes on at the right byte.
  t.U8(0xF0).U8(1).U8(2).U8(3).Str("C");
  f.TextData(t);
  EXPECT_EQ(Only(Items(f), {"SOVA_FONT", "SOVA_TEXTCOLOR", "SOVO_TEXT"}),
            (Lines{"SOVA_FONT 0 400 esc 900 \"\"", "SOVA_FONT 24 400 esc 900 \"\"", "SOVA_TEXTCOLOR 0x001E140A",
                   "SOVO_TEXT 10,20 0 \"A -BC\""}));
}

// The surplus is dropped, not sent as further text items, hence the check that there is exactly
// one.
TEST_F(RdWpg2, LongTextIsCut) {
  Wpg2File f = Drawing();
  f.TextLine(Wpg2Attr(), 0, 0, 0, 0);
  f.TextData(std::string(3000, 'x'));
  const Lines text = Only(Items(f), {"SOVO_TEXT"});
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0], "SOVO_TEXT 0,0 0 \"" + std::string(WPG2_TEXTMAX, 'x') + "\"");
}

// The rotation is carried by a group around the frame, with 30 degrees sent as 300 tenths. The box
// is given as 200 to 400 but goes out with 400 as its top, because y grows upwards here. The group
// is complete before the rectangle that follows, so the rotation does not reach it.
TEST_F(RdWpg2, RotatedTextBlockIsAGroupWithAFrame) {
  Wpg2File f = Drawing();
  Wpg2Attr a(0x8000);
  a.rotate = true, a.angle = 30, a.xx = 0.5, a.yy = 0.5, a.xy = 0.866, a.yx = -0.866;
  f.TextBlock(a, 100, 200, 900, 400);
  f.TextData("Block");
  f.Rectangle(Wpg2Attr(), 0, 0, 1, 1);
  EXPECT_EQ(Items(f), (Lines{
                          "SOVA_BKMODE 1",
                          "SOVA_BRUSH 0 0x00000000 0",
                          "SOVA_PEN 0 5,5 0x00000000",
                          "SOVO_BEGINGROUP 12 100,400,900,200 1 [02 ref 0,0 rot 300]",
                          "SOVA_FONT 0 400 \"\"",
                          "SOVO_BEGINFRAME 100,400,900,200 0 0 0 0,0",
                          "SOVA_FRAMEINDENTS 0 0 0",
                          "SOVA_FRAMEALIGN 1",
                          "SOVO_FRAMETEXT \"Block\"",
                          "SOVO_FRAMEPARAEND",
                          "SOVO_ENDFRAME",
                          "SOVO_ENDGROUP",
                          "BREAK VECTORGROUP",
                          "SOVO_RECTANGLE 0,0,1,1",
                          "BREAK VECTORGROUP",
                          "BREAK EOF",
                      }));
}

// Factors go out as fractions, and those that change nothing are left out: the scale of 2 by 1
// sends just xx as 2000/1000, and the turn case sends just yy, 1.5 as 150/100. A shift needs no
// fraction.
TEST_F(RdWpg2, ObjectTransforms) {
  Wpg2Attr scale(0xA000);
  scale.scale = true, scale.xx = 2, scale.yy = 1;
  Wpg2Attr skew(0xA000);
  skew.skew = true, skew.xy = 0.25, skew.yx = 0;
  Wpg2Attr move(0xA000);
  move.translate = true, move.dx = 300, move.dy = -40;
  Wpg2Attr turn(0xA000);
  turn.rotate = true, turn.angle = 45, turn.xx = 1, turn.yy = 1.5, turn.xy = 0, turn.yx = 0;
  const struct {
    Wpg2Attr attr;
    const char* entry;
  } cases[] = {
      {scale, "1 [10 ref 0,0 xx 2000/1000]"},
      {skew, "1 [40 ref 0,0 xy 252/1000]"},
      {move, "1 [0C ref 0,0 dx 300 dy -40]"},
      {turn, "1 [20 ref 0,0 yy 150/100]"},
  };
  for (const auto& c : cases) {
    Wpg2File f = Drawing();
    f.Rectangle(c.attr, 1, 2, 3, 4);
    // The last entry, with flag 01 and no values, takes the transform back after the shape;
    // without it the next object would be drawn transformed too.
    EXPECT_EQ(Only(Items(f), {"SOVA_TRANSFORM", "SOVO_RECTANGLE"}),
              (Lines{std::string("SOVA_TRANSFORM ") + c.entry, "SOVO_RECTANGLE 1,2,3,4", "SOVA_TRANSFORM 1 [01 ref 0,0]"}))
        << c.entry;
  }
}

// Patterns 12, 4 and 6 become the hatches 2, 4 and 5, and pattern 40 becomes a solid brush. The
// back colour is then not sent, as no hatch is in force to show it; in `g` it is, because pattern
// 14 has left a hatch.
TEST_F(RdWpg2, BrushPatternsAndTheQuietRecordsAfterTheStart) {
  Wpg2File f;
  f.Start(1200, 1200, 0, 0, 0, 99, 99, 1);  // the next two records keep their brush quiet
  f.BrushPattern(8).BrushPattern(10).BrushPattern(12).BrushPattern(4).BrushPattern(6).BrushPattern(40);
  f.BrushBackColour(1, 2, 3);
  f.Rectangle(Wpg2Attr(), 0, 0, 1, 1);
  EXPECT_EQ(Only(Items(f), {"SOVA_BRUSH", "SOVA_BKCOLOR"}),
            (Lines{"SOVA_BRUSH 0 0x00000000 0", "SOVA_BRUSH 2 0x00000000 2", "SOVA_BRUSH 2 0x00000000 4",
                   "SOVA_BRUSH 2 0x00000000 5", "SOVA_BRUSH 0 0x00000000 0"}));
  Wpg2File g = Drawing();
  // The pen colour takes the place right after the start record, where a pattern would be stored
  // without being sent.
  g.PenColour(0, 0, 0).BrushPattern(14).BrushBackColour(1, 2, 3).Rectangle(Wpg2Attr(), 0, 0, 1, 1);
  EXPECT_EQ(Only(Items(g), {"SOVA_BRUSH", "SOVA_BKCOLOR"}),
            (Lines{"SOVA_BRUSH 0 0x00000000 0", "SOVA_BRUSH 2 0x00000000 3", "SOVA_BKCOLOR 0x00030201"}));
}

// With precision 1 a coordinate is 16.16 fixed point and the lower half is dropped. The third
// value stays inside the signed 16-bit range: 70000 & 0x7FFF is 4464. The -5 checks that the sign
// survives.
TEST_F(RdWpg2, ThirtyTwoBitCoordinatesUseTheirIntegerHalf) {
  Wpg2File f = Drawing(1);
  f.Rectangle(Wpg2Attr(), -5, 6, 70000 & 0x7FFF, 8);
  f.Polyline(Wpg2Attr(), {{1, 2}, {3, 4}});
  EXPECT_EQ(Only(Items(f), {"SOVO_RECTANGLE", "SOVO_POINTS"}),
            (Lines{"SOVO_RECTANGLE -5,6,4464,8", "SOVO_POINTS 1,2 3,4"}));
}

// The section type is settled by the first picture record, so this file remains one vector
// section. The rectangle after the bitmap shows that the bitmap's data is stepped over and the
// drawing continues.
TEST_F(RdWpg2, FirstPictureRecordDecidesAndLaterBitmapsAreSkipped) {
  Wpg2File f = Drawing();
  f.Rectangle(Wpg2Attr(), 0, 0, 1, 1);
  f.Bitmap(2, 2, 4, 0, {1, 2, 3, 4});
  f.Rectangle(Wpg2Attr(), 2, 2, 3, 3);
  EXPECT_EQ(Only(All(f), {"SECTIONTYPE", "SOVO_RECTANGLE", "SCANLINE"}),
            (Lines{"SECTIONTYPE 6", "SOVO_RECTANGLE 0,0,1,1", "SOVO_RECTANGLE 2,2,3,3"}));
}

TEST_F(RdWpg2, ObjectCapsuleShowsItsLastImageOfTypeTwo) {
  Wpg2File f = Drawing();
  // Capsule: attributes, bounding box, image count, 8-byte entries (type first).
  ByteBuilder cap = Wpg2Attr(0).Bytes();
  // The bounding box is 0,0 to 9,9 and three images follow. Their types are 2, 2 and 1, so the
  // second is the one to be shown, not the last of the list.
  cap.Le16(0).Le16(0).Le16(9).Le16(9).Le16(3);
  for (uint8_t type : {2, 2, 1}) cap.U8(type).Repeat(0, 7);
  f.Record(33, cap);
  // Image 1: skipped whole. Image 2: a word, then its records.
  Wpg2File inner(false);
  // The chosen image carries its own end record, and the log must still hold a single `BREAK EOF`.
  // The rectangle 1,1,2,2 of the first image must not appear.
  inner.Rectangle(Wpg2Attr(), 7, 7, 8, 8).End();
  f.Record(18, ByteBuilder().Le16(0).Append(Wpg2File(false).Rectangle(Wpg2Attr(), 1, 1, 2, 2).Bytes()));
  f.Record(18, ByteBuilder().Le16(0).Append(inner.Bytes()));
  EXPECT_EQ(Only(All(f), {"SECTIONTYPE", "SOVO_RECTANGLE", "BREAK EOF"}),
            (Lines{"SECTIONTYPE 6", "SOVO_RECTANGLE 7,7,8,8", "BREAK EOF"}));
}

// The same file through wpg2svg: the same shapes at the same places, at both precisions.
TEST_F(RdWpg2, ShapesAgreeWithWpg2svg) {
  PLX_REQUIRE_TOOLS("wpg2svg");
  for (uint8_t precision : {0, 1}) {
    // The file is rebuilt for each precision with the same numbers, so both passes must give the
    // same shapes although the bytes differ.
    Wpg2File f;
    f.Start(1200, 1200, precision, 0, 0, 4800, 4800);
    f.PenColour(200, 0, 0);
    f.Rectangle(Wpg2Attr(0xA000), 100, 200, 900, 700);
    f.Ellipse(Wpg2Attr(0xA000), 2000, 1500, 500, 300);
    f.Polyline(Wpg2Attr(0x8000), {{0, 0}, {1000, 1000}, {2000, 0}, {2500, 3000}});
    f.Polyline(Wpg2Attr(0xE000), {{3000, 3000}, {4000, 3500}, {3500, 4500}});
    f.PolyCurve(Wpg2Attr(0x8000), {{0, 100}, {200, 300}, {400, 500}, {600, 700}, {800, 900}, {1000, 1100},
                                   {1200, 1300}, {1400, 1500}, {1600, 1700}});
    // Placed after the curve on purpose: a curve record read with the wrong length would misplace
    // or lose this rectangle.
    f.Rectangle(Wpg2Attr(0xA000), 3000, 100, 4700, 400);
    f.End();
    const std::string path = Write(f, "SHAPES.WPG");
    const std::vector<WpgShape> theirs = SvgShapes(RunTool("wpg2svg '" + path + "'"));
    ASSERT_EQ(theirs.size(), 6u) << int(precision);
    // The 1200 is the resolution from the start record, needed to bring drawing units to the scale
    // of the SVG shapes.
    EXPECT_EQ(CompareShapes(ItemShapes(Items(f), 1200), theirs), "") << int(precision);
  }
}

// The fill of each shape ItemShapes finds, in its order: "#rrggbb" from the brush in force,
// "none" for a hollow one.
std::vector<std::string> ItemFills(const Lines& log) {
  // One pass with a running fill: a brush line replaces it and a shape takes whatever is in force,
  // black if no brush came first. Points count at `SOVO_ENDPOINTS`, so a polygon gives one entry
  // however many point items it has.
  std::vector<std::string> out;
  std::string fill = "#000000";
  for (const std::string& l : log) {
    unsigned style = 0, c = 0;
    if (std::sscanf(l.c_str(), "SOVA_BRUSH %u 0x%x", &style, &c) == 2) {
      char hex[8];
      // Red is in the low byte of the logged colour, so 0x00C08020 becomes "#2080c0". The eight
      // characters just hold the hash sign, six digits and the terminating null.
      std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
      // A hatched brush counts by its colour, like a solid one.
      fill = style == BS_HOLLOW ? "none" : hex;
    } else if (l.rfind("SOVO_RECTANGLE", 0) == 0 || l.rfind("SOVO_ELLIPSE", 0) == 0 || l.rfind("SOVO_ENDPOINTS", 0) == 0) {
      out.push_back(fill);
    }
  }
  return out;
}

// The fill of each element SvgShapes finds, in its order.
std::vector<std::string> SvgFills(const std::string& svg) {
  std::vector<std::string> out;
  // The match cannot leave the element, since it does not pass a ">", and the colour ends at the
  // next semicolon or quote. An element without a fill property gives no entry, which would shift
  // the list against the shapes.
  std::regex element("<(line|polyline|polygon|rect|ellipse|path)\\b[^>]*?fill: ([^;\"]*)");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[2]);
  return out;
}

// A figure as a file of 16-bit precision holds it: a pen size of two 16-bit values (read once
// as two 32-bit ones, which put every later record out of step), a pen colour record cut to
// three bytes, and brush colours. Whatever follows the short records is drawn where, and in
// the colours, wpg2svg draws it.
TEST_F(RdWpg2, RecordsShorterThanTheirReadsAgreeWithWpg2svg) {
  Wpg2File f;
  f.Start(1200, 1200, 0, 0, 0, 4800, 4800);
  f.PenSizeShort(24, 24);
  f.Record(37, ByteBuilder().U8(200).U8(0).U8(0));  // red, green, blue: no alpha byte
  f.BrushColour(0x20, 0x80, 0xC0);
  f.Rectangle(Wpg2Attr(0xA000), 100, 200, 900, 700);
  f.BrushColour(0xC0, 0x30, 0x10);
  f.Ellipse(Wpg2Attr(0xA000), 2000, 1500, 500, 300);
  f.Polyline(Wpg2Attr(0x8000), {{0, 0}, {1000, 1000}, {2000, 0}, {2500, 3000}});
  f.BrushColour(0x10, 0xA0, 0x40);
  f.Polyline(Wpg2Attr(0xE000), {{3000, 3000}, {4000, 3500}, {3500, 4500}});
  f.End();
  const Lines items = Items(f);
  // Checked before the tool is looked for, so that the two short pen records are tested on
  // machines without it as well.
  EXPECT_EQ(Only(items, {"SOVA_PEN"}), (Lines{"SOVA_PEN 0 5,5 0x00000000", "SOVA_PEN 0 24,24 0x00000000",
                                              "SOVA_PEN 0 24,24 0x000000C8"}));
  if (!ToolPresent("wpg2svg")) GTEST_SKIP() << "wpg2svg (libwpg-tools) absent";
  const std::string svg = RunTool("wpg2svg '" + Write(f, "SHORT.WPG") + "'");
  const std::vector<WpgShape> theirs = SvgShapes(svg);
  ASSERT_EQ(theirs.size(), 4u);
  EXPECT_EQ(CompareShapes(ItemShapes(items, 1200), theirs), "");
  // Ties the tool's fills to the colours written into the file; the comparison of the two lists
  // further down then rests on known values.
  EXPECT_EQ(SvgFills(svg), (std::vector<std::string>{"#2080c0", "#c03010", "none", "#10a040"}));
  std::vector<std::string> ours = ItemFills(items);
  ASSERT_EQ(ours.size(), 4u);
  ours[2] = "none";  // an open polyline is not filled, whatever the brush
  EXPECT_EQ(ours, SvgFills(svg));
  EXPECT_NE(svg.find("stroke-width: 1.4400"), std::string::npos);  // 24 of 1200 to the inch, in points
}

// The gradient's mean is taken per channel and rounded down: 0xFF and 0 give 0x7F for red and for
// blue. A brush colour record too short to hold its colour sends nothing. In the hatch case the
// stored pattern first appears when the brush colour is sent, as style 2 with hatch 0.
TEST_F(RdWpg2, PenSizeAndBrushColourForms) {
  const struct {
    const char* name;
    Wpg2File file;
    Lines items;
  } cases[] = {
      {"16-bit pen size", Wpg2File(Drawing()).PenSizeShort(30, 12), {"SOVA_PEN 0 30,12 0x00000000"}},
      {"16.16 pen size", Wpg2File(Drawing(1)).PenSize(30, 12), {"SOVA_PEN 0 30,12 0x00000000"}},
      {"brush colour", Wpg2File(Drawing()).BrushColour(1, 2, 3), {"SOVA_BRUSH 0 0x00030201 0"}},
      {"gradient: the mean of its colours", Wpg2File(Drawing()).BrushGradient({0xFF0000, 0x0000FF}),
       {"SOVA_BRUSH 0 0x007F007F 0"}},
      {"brush colour cut short", Wpg2File(Drawing()).Record(49, ByteBuilder().U8(0).U8(1)), {}},
      // (the pattern record right after the start is kept without being sent)
      {"hatch keeps its pattern", Wpg2File(Drawing()).BrushPattern(8).BrushColour(9, 9, 9),
       {"SOVA_BRUSH 2 0x00090909 0"}},
  };
  for (auto c : cases) {
    // The rectangle does two jobs: it gives the file the picture record without which it would not
    // open, and, read correctly as the last item, it shows that the record under test was left at
    // its true end.
    c.file.Rectangle(Wpg2Attr(0xA000), 0, 0, 9, 9);
    Lines got = Only(Items(c.file), {"SOVA_PEN", "SOVA_BRUSH", "SOVO_RECTANGLE"});
    ASSERT_GE(got.size(), 3u) << c.name;
    EXPECT_EQ(got.back(), "SOVO_RECTANGLE 0,0,9,9") << c.name;
    // Two items are cut from the front, the default brush and pen sent at the start of a drawing,
    // and the rectangle from the back. What remains was caused by the record under test.
    EXPECT_EQ(Lines(got.begin() + 2, got.end() - 1), c.items) << c.name;
  }
}

// ---- Bitmaps --------------------------------------------------------------------------------

Wpg2File Bitmap(uint16_t w, uint16_t h, uint8_t format, uint8_t compression, std::vector<uint8_t> data) {
  Wpg2File f;
  f.Start(300, 300, 0, 0, 0, w, h);
  f.Bitmap(w, h, format, compression, data);
  f.End();
  return f;
}

TEST_F(RdWpg2, BitmapHeadersAndPalettes) {
  const struct {
    uint8_t format;
    const char* header;  // flags, bits per pixel
    int palette;
  } cases[] = {
      {1, "0400 0100", 0}, {2, "0800 0400", 4}, {3, "0800 0400", 16}, {4, "0800 0800", 256},
      {5, "0200 0800", 256}, {6, "1000 1800", 256}, {7, "2000 1800", 256}, {8, "2000 1800", 256},
      {9, "2000 1800", 256}, {12, "0200 0800", 256},
  };
  for (const auto& c : cases) {
    // Eight bytes cover the two pixels even in the widest format here, at four bytes each.
    Wpg2File f = Bitmap(2, 1, c.format, 0, std::vector<uint8_t>(8, 0));
    const Lines all = All(f);
    const Lines header = Only(all, {"BITMAPHEADER"});
    ASSERT_EQ(header.size(), 1u);
    // Past the 13 characters of "BITMAPHEADER " the header is hex of little-endian words, four
    // characters a word. The flags are the second word, at 4, and the bits per pixel the seventh,
    // at 24; "1800" is thus 24 bits.
    const std::string h = header[0].substr(13);
    const std::string flags = h.substr(4, 4), bits = h.substr(24, 4);
    EXPECT_EQ(flags + " " + bits, c.header) << int(c.format);
    EXPECT_EQ(Only(all, {"PALETTE "}).size(), size_t(c.palette)) << int(c.format);
  }
}

// Ten colours from entry 250 leave room for six, 250 to 255; the other four are dropped rather
// than written past the table or wrapped to its start. Entry 255 gets the sixth colour, 6 times 1,
// 2, 3. Entry 249 was not set and stays black.
TEST_F(RdWpg2, PaletteRecordsStopAtTheTableEnd) {
  Wpg2File f;
  f.Start(300, 300, 0, 0, 0, 1, 1);
  std::vector<uint32_t> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(0x010203u * uint32_t(i + 1));
  f.Palette(250, ten);
  f.Bitmap(1, 1, 4, 0, {0});
  const Lines palette = Only(All(f), {"PALETTE "});
  ASSERT_EQ(palette.size(), 256u);
  EXPECT_EQ(palette[249], "PALETTE 0 0 0");
  EXPECT_EQ(palette[250], "PALETTE 1 2 3");
  EXPECT_EQ(palette[255], "PALETTE 6 12 18");
}

// Counts are stored less one. A code from 0x80 up, special ones aside, repeats the next unit:
// 0x81, 7 gives 07 07. A low code copies literals: 1, 8, 9 gives 08 09. 0x7D sets the unit size,
// 0x7F writes zeros, 0xFF writes 0xFF bytes, 0xFD copies the last run unit again and 0xFE repeats
// the line.
TEST_F(RdWpg2, RunLengthCodes) {
  // What passes the end of a line is lost, not carried over: 0x7F, 9 makes ten zeros, four fill
  // the first line and the second starts with the next code. In the repeat case 0xFE, 1 means two
  // more lines, so 01010202 comes three times. Three-byte units are written in reverse, 1, 2, 3 as
  // 030201.
  const struct {
    const char* name;
    uint8_t format;
    uint16_t width, height;
    std::vector<uint8_t> codes;
    Lines lines;
  } cases[] = {
      {"run and literal", 4, 4, 1, {0x81, 7, 1, 8, 9}, {"07070809"}},
      {"run of three-byte units, reversed", 8, 4, 1, {0x7D, 3, 0x83, 1, 2, 3}, {"030201030201030201030201"}},
      {"zeros and ones, cut at the line end", 4, 4, 2, {0x7F, 9, 0xFF, 1, 0x81, 5}, {"00000000", "FFFF0505"}},
      {"copies of the last run unit", 4, 4, 1, {0x80, 6, 0xFD, 2}, {"06060606"}},
      {"previous line again", 4, 4, 4, {0x81, 1, 0x81, 2, 0xFE, 1, 0x7E, 0x83, 9},
       {"01010202", "01010202", "01010202", "09090909"}},
      {"bytes past the line end dropped", 4, 2, 2, {0x02, 1, 2, 3, 0x81, 4}, {"0102", "0404"}},
  };
  for (const auto& c : cases) {
    Wpg2File f = Bitmap(c.width, c.height, c.format, 1, c.codes);
    EXPECT_EQ(ScanLines(f), c.lines) << c.name;
  }
}

// The byte 0x1B holds the 2-bit pixels 0, 1, 2, 3, and each becomes one hex digit. Grey of 16 bits
// keeps its high byte, so 0x1234 gives 12. Colour fields are stretched to the full range: in
// 0x7C00 the top five bits are all set and give FF, written last because that format goes out blue
// first. The fourth byte of a 32-bit pixel is dropped.
TEST_F(RdWpg2, PixelsWidenedToWhatTheChunkerTakes) {
  const struct {
    const char* name;
    uint8_t format;
    uint16_t width;
    std::vector<uint8_t> data;
    const char* line;
  } cases[] = {
      {"2-bit as 4-bit", 2, 8, {0x1B, 0xE4}, "01233210"},
      {"16-bit grey as 8-bit", 5, 2, {0x34, 0x12, 0xFF, 0xAB}, "12AB"},
      {"5-6-5 as red, green, blue", 6, 1, {0x1F, 0xF8}, "FF00FF"},
      {"5-5-5 as blue, green, red", 7, 1, {0x00, 0x7C}, "0000FF"},
      {"32-bit as 24-bit", 9, 2, {1, 2, 3, 4, 5, 6, 7, 8}, "010203050607"},
  };
  for (const auto& c : cases) {
    Wpg2File f = Bitmap(c.width, 1, c.format, 0, c.data);
    EXPECT_EQ(ScanLines(f), Lines{c.line}) << c.name;
  }
}

// The object before the bitmap overrides two things: its negative vertical scale sets the
// bottom-up flag, and its 150 by 75 replaces the 300 by 300 of the start record.
TEST_F(RdWpg2, BitmapObjectFlipsAndGivesTheResolution) {
  Wpg2File f;
  f.Start(300, 300, 0, 0, 0, 4, 2);
  Wpg2Attr flip(0x8000);
  flip.scale = true, flip.xx = 1, flip.yy = -1;
  f.BitmapObject(flip, 0, 0, 4, 2, 150, 75);
  f.Bitmap(4, 2, 4, 0, std::vector<uint8_t>(8, 1));
  // flags bottom-up and palette; 4 x 2; tile 4 x 1; 8 bits; one plane; 150 x 75 dots per inch.
  EXPECT_EQ(Only(All(f), {"BITMAPHEADER"}), Lines{"BITMAPHEADER 1400090004000200040001000800010096004B00"});
}

TEST_F(RdWpg2, LinesWiderThanEightKilobytes) {
  // 24-bit, 3000 pixels: 9000 bytes a line, 24 runs of 125 three-byte units.
  std::vector<uint8_t> codes = {0x7D, 3};
  for (int i = 0; i < 24; ++i) codes.insert(codes.end(), {0x80 | 124, 1, 2, 3});
  Wpg2File f = Bitmap(3000, 2, 8, 1, codes);
  const Lines lines = ScanLines(f);
  ASSERT_EQ(lines.size(), 1u);  // the codes end after one line
  std::string want;
  for (int i = 0; i < 3000; ++i) want += "030201";
  EXPECT_EQ(lines[0], want);
}

// The header promises 1000 lines but 12 bytes follow: three lines as raw pixels, or six as codes,
// each pair filling one line of four. The bounds demand that some lines arrive and that the
// missing ones are not made up.
TEST_F(RdWpg2, CutBitmapsEndAtTheEndOfTheFile) {
  for (uint8_t compression : {0, 1}) {
    Wpg2File f;
    f.Start(300, 300, 0, 0, 0, 4, 1000);
    f.Bitmap(4, 1000, 4, compression, {0x83, 1, 0x83, 2, 0x83, 3, 0x83, 4, 0x83, 5, 0x83, 6});
    const Lines lines = ScanLines(f);
    EXPECT_LT(lines.size(), 10u) << int(compression);
    EXPECT_GT(lines.size(), 0u) << int(compression);
  }
}

TEST_F(RdWpg2, ReadsResumeFromTheirSpots) {
  // A drawing and a bitmap whose repeats come in the middle of a line: every short read
  // replayed from its spot makes the same calls.
  Wpg2File d = Drawing();
  // Each round gives the reader an open path and a text block, so that reads can stop while either
  // is unfinished and the spot has to hold what is needed to go on.
  for (int i = 0; i < 12; ++i) {
    d.CompoundPolygon(Wpg2Attr(0xA000), 1);
    d.Rectangle(Wpg2Attr(), i, i, 9, 9);
    d.Polyline(Wpg2Attr(0xC000), {{i, 0}, {0, i}});
    d.TextBlock(Wpg2Attr(), 0, 0, 9, 9).TextData("T");
  }
  std::vector<uint8_t> codes = {0x81, 1, 0x81, 2, 0x80, 3, 0xFE, 3, 0x80, 4, 0x81, 5, 0xFE, 4, 0x80, 6};
  Wpg2File b = Bitmap(4, 12, 4, 1, codes);
  for (Wpg2File* f : {&d, &b}) {
    // The number of breaks changes where the reads stop, so the resume points fall at different
    // places in the same file.
    for (size_t breaks = 1; breaks <= 3; ++breaks) {
      ReaderDriver r(VWGETRTNS);
      ASSERT_EQ(r.Open(Write(*f), FIID_WPG2), VWERR_OK);
      r.Section();
      size_t passes = 0;
      EXPECT_EQ(ReplayDifference(r, breaks, &passes), "") << breaks;
      // Without this check a file read in one go would pass without a single resume.
      EXPECT_GT(passes, 3u);
    }
  }
  // The repeat 0xFE, 3 comes after one pixel, 03, was written over the old line, so 03010202 goes
  // out four times. The write position stays at 1: 04, 05, 05 then complete 03040505, and 0xFE, 4
  // sends that five times more. A spot that lost the position or the buffer would change these
  // lines.
  EXPECT_EQ(ScanLines(b), (Lines{"01010202", "03010202", "03010202", "03010202", "03010202", "03040505",
                                 "03040505", "03040505", "03040505", "03040505", "03040505", "060200FF"}));
}

}  // namespace
