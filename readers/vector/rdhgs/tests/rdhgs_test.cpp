// rdhgs through its routine table: the items each record sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fileid.h>

#include "hgbuilder.h"
#include "rdhgs.h"
#include "reader_driver.h"
#include "spotcheck.h"
#include "tempfiles.h"
#include "test_env.h"
#include "vector_log.h"

namespace {

// Builds small files with HgBuilder, runs them through the reader's routine table and compares the
// items it sends, written out as text, with expected lines. A read has a fixed order: Open, then
// Section, then ReadToEnd, after which the recorder holds the log. Read does this for a whole
// file, and Group wraps loose records in a one-group chart and returns just their items. The files
// of a test share one temporary directory, which is how charts, presentations and palette files
// find each other.
class RdHgsTest : public ::testing::Test {
 protected:
  // The default name is reused, so a second call in the same test writes to the same path. Pass
  // another name when both files must exist together.
  std::string Write(const HgBuilder& b, const std::string& name = "A.CH3") { return b.Bytes().WriteFile(dir_.path(), name); }
  // Every line of a whole read (sections declared as the chunker does), joined with " | ".
  std::string Read(const HgBuilder& b, int16_t id = FIID_HARVARD3CHART, const std::string& name = "A.CH3") {
    ReaderDriver d(VWGETRTNS);
    // These checks are EXPECT because ASSERT returns from the function without a value and so does
    // not compile in one that returns a string.
    EXPECT_EQ(d.Open(Write(b, name), id), VWERR_OK);
    d.Section();
    EXPECT_GT(d.ReadToEnd(), 0);
    return VectorLogJoined(d.Rec(), " | ");
  }
  // The items of a 3.x chart's one group, between its head and its end.
  std::string Group(HgBuilder records) {
    HgBuilder c = HgBuilder::Chart3();
    // Raw splices the finished records in between the group's start and its end. The box 1,2,3,4
    // is given as left, bottom, right, top and logged as left, top, right, bottom, hence 1,4,3,2
    // in the search text below. The height of 800 is the smaller side that text sizes are taken
    // from.
    c.Header3(0, 0, 1000, 800).Group(1, 2, 3, 4).Raw(records.Bytes()).EndGroup().End();
    std::string all = Read(c);
    const std::string open = "SOVO_BEGINGROUP 12 1,4,3,2 0 | ", close = " | SOVO_ENDGROUP";
    // The first opening and the last closing are taken, so whatever the records send stays in
    // between.
    const size_t a = all.find(open), b = all.rfind(close);
    EXPECT_NE(a, std::string::npos) << all;
    EXPECT_NE(b, std::string::npos) << all;
    // With no items in the group, the separator after the opening is also the one before the
    // closing, so b is three less than a + open.size(). The length would then wrap round to a huge
    // unsigned value; the whole log is returned instead, which makes the comparison fail with
    // readable text.
    if (a == std::string::npos || b == std::string::npos || b < a + open.size()) return all;
    return all.substr(a + open.size(), b - a - open.size());
  }
  ScopedTempDir dir_;
};

TEST_F(RdHgsTest, OpenTellsTheKindByTheSignature) {
  const struct {
    HgBuilder file;
    const char* name;
  } cases[] = {
      {HgBuilder::Chart3(), "Harvard Graphics 3.x Chart"},
      {HgBuilder::Chart3(true), "Harvard Graphics 3.x Chart"},
      {HgBuilder::Chart2(), "Harvard Graphics 2.x Chart"},
      {HgBuilder::Presentation(), "Harvard Graphics Presentation"},
  };
  for (const auto& c : cases) {
    ReaderDriver d(VWGETRTNS);
    // The format id the file was identified as is not examined.
    ASSERT_EQ(d.Open(Write(c.file), FIID_HARVARD2CHART), VWERR_OK) << c.name;
    EXPECT_STREQ(d.OpenInfo().name, c.name);
    EXPECT_EQ(d.OpenInfo().kind, 6);
    EXPECT_EQ(d.OpenInfo().charset, VWCHARSET_ANSI);
  }
  ReaderDriver d(VWGETRTNS);
  // A palette file comes from the same builder but is not a document of its own, so opening it
  // directly must fail.
  EXPECT_EQ(d.Open(Write(HgBuilder::PaletteFile()), FIID_HARVARD3CHART), VWERR_BADFILE);
  ReaderDriver e(VWGETRTNS);
  // Two bytes are too few for a signature, and the result must be the same error as for a wrong
  // one.
  EXPECT_EQ(e.Open(ByteBuilder().Str("HG").WriteFile(dir_.path(), "B.CH3"), FIID_HARVARD3CHART), VWERR_BADFILE);
}

TEST_F(RdHgsTest, HeaderBoxes) {
  const struct {
    HgBuilder file;
    int16_t id;
    // The expected header is hex of little-endian 16-bit words, where the second to fifth words
    // are left, top, right and bottom. In the first case 082A is 0x2A08, or 10760, and 6536 is
    // 0x3665, or 13925. In the second, 13925 * 50 / 100 drops its half to 6962, which is 0x1B32
    // and appears as 321B.
    const char* header;
  } cases[] = {
      // 2.x, o = 0, z = 5000 (k = 100): 13925 x 10760. Bounds 0, 10760, 13925, 0; 2978 per inch; flags 6.
      {HgBuilder::Chart2().Header2(0, 5000, 0, 0).End(), FIID_HARVARD2CHART, "14000000082A65360000A20BA20B060000000000"},
      // o set: the sides swap; z = 2500 halves them: top (0 + 13925) * 50 / 100, right (100 + 10760) * 50 / 100.
      {HgBuilder::Chart2().Header2(1, 2500, 100, 0).End(), FIID_HARVARD2CHART, "14006400321B36150000A20BA20B060000000000"},
      // 3.x: left, bottom, right, top.
      {HgBuilder::Chart3().Header3(10, 20, 1000, 800).End(), FIID_HARVARD3CHART, "14000A002003E8031400A20BA20B060000000000"},
  };
  for (const auto& c : cases) {
    ReaderDriver d(VWGETRTNS);
    ASSERT_EQ(d.Open(Write(c.file), c.id), VWERR_OK);
    // Section alone is enough here: the header goes out when the section starts, before any chunk
    // is read.
    d.Section();
    const std::string log = d.Rec().Joined(" | ");
    EXPECT_NE(log.find(std::string("VECTORHEADER ") + c.header), std::string::npos) << log;
  }
}

TEST_F(RdHgsTest, GroupRecords) {
  using H = HgBuilder;
  const struct {
    const char* name;
    // Ellipses and arcs take a centre and two radii: centre 50,50 with radii 10 and 20 gives the
    // box 40,70,60,30, top above bottom because y grows upwards. Rectangles take a style, a depth
    // or corner size, and then left, top, right, bottom. The 3D one, with depth 10, moves its far
    // edge by +10,-10, so corner 100,50 pairs with 110,40. The arc band's inner arc is the outer
    // one lowered by 10 and run backwards, which lets both join into one outline.
    H records;
    // Colour numbers in the records count from 1 and palette references from 0, so colour 3 is
    // logged as 0x01000002 and colour 66 becomes 65 % 64 = 1. A first byte of 255 means plain RGB
    // instead: 255,1,2,3 is logged as 0x02030201, with red in the low byte. In the hatched case,
    // colour 2 from 0x110B becomes the background and colour 4 from 0x110C the hatch. A marker
    // reaches half its size each way, rounded down, so size 9 at 100,100 spans 96 to 104.
    const char* items;
  } cases[] = {
      {"ellipses: hollow, then solid in the alternate colour", H::Records().Ellipse(0x1020, 50, 50, 10, 20).AltColour(3).Ellipse(0x1028, 5, 5, 1, 1),
       "SOVA_BKMODE 1 | SOVA_BRUSH 1 0x00000000 0 | SOVO_ELLIPSE 40,70,60,30 | BREAK VECTORGROUP | "
       "SOVA_BKMODE 1 | SOVA_BRUSH 0 0x01000002 0 | SOVO_ELLIPSE 4,6,6,4 | BREAK VECTORGROUP"},
      {"pie and arc", H::Records().Arc(0x1031, 100, 100, 10, 10, 1, 0, 900).Arc(0x1030, 100, 100, 10, 10, 0, 0, 900),
       "SOVA_BKMODE 1 | SOVA_BRUSH 0 0x00000000 0 | SOVO_PIEANGLES 90,110,110,90 0 900 | BREAK VECTORGROUP | "
       "SOVA_BKMODE 1 | SOVA_BRUSH 1 0x00000000 0 | SOVO_ARCANGLES 90,110,110,90 0 900 | BREAK VECTORGROUP"},
      {"arc band", H::Records().Band(0x1041, 100, 100, 50, 50, 0, 1800, 10),
       "SOVA_BKMODE 1 | SOVA_BRUSH 0 0x00000000 0 | SOVO_BEGINPATH 12 0 | SOVO_ARCANGLES 50,150,150,50 0 1800 | "
       "SOVO_ARCANGLESREVERSE 50,140,150,40 1800 0 | SOVO_ENDPATH | SOVO_DRAWPATH 3 | BREAK VECTORGROUP"},
      {"rounded, 3D and plain rectangles",
       H::Records().Rect(0x1071, 3, 20, 0, 100, 90, 0).Rect(0x1071, 5, 10, 0, 0, 100, 50).Rect(0x1071, 1, 0, 0, 0, 10, 10),
       "SOVA_BKMODE 1 | SOVA_BRUSH 0 0x00000000 0 | SOVO_ROUNDRECT 0,100,90,0 20 20 | BREAK VECTORGROUP | "
       "SOVA_BKMODE 1 | SOVA_BRUSH 0 0x00000000 0 | SOVO_RECTANGLE 0,50,100,0 | "
       "SOVO_BEGINPOINTS 2 | SOVO_POINTS 100,50 100,0 110,-10 110,40 | SOVO_ENDPOINTS | "
       "SOVO_BEGINPOINTS 2 | SOVO_POINTS 0,0 100,0 110,-10 10,-10 | SOVO_ENDPOINTS | BREAK VECTORGROUP | "
       "SOVA_BKMODE 1 | SOVA_BRUSH 0 0x00000000 0 | SOVO_RECTANGLE 0,0,10,10 | BREAK VECTORGROUP"},
      {"open polylines break after each sub-path; a closed shape closes on its first point",
       H::Records().Poly(0x1050, {{{1, 2}, {3, 4}}, {{5, 6}}}).Poly(0x1061, {{{0, 0}, {10, 0}, {10, 10}}}),
       "SOVO_BEGINPOINTS 1 | SOVO_POINTS 1,2 3,4 | SOVO_ENDPOINTS | BREAK VECTORGROUP | SOVO_BEGINPOINTS 1 | SOVO_POINTS 5,6 | "
       "SOVO_ENDPOINTS | BREAK VECTORGROUP | SOVA_BKMODE 1 | SOVA_BRUSH 0 0x00000000 0 | SOVO_BEGINPATH 12 0 | "
       "SOVO_BEGINPOINTS 2 | SOVO_POINTS 0,0 10,0 10,10 | SOVO_POINTS 0,0 | SOVO_ENDPOINTS | SOVO_CLOSEFIGURE | "
       "SOVO_ENDPATH | SOVO_DRAWPATH 2 | BREAK VECTORGROUP"},
      {"an outlined closed Bezier shape already closed", H::Records().Attr(0x112D, 1).Poly(0x1090, {{{0, 0}, {5, 5}, {0, 0}}}),
       "SOVA_BKMODE 1 | SOVA_BRUSH 1 0x00000000 0 | SOVO_BEGINPATH 12 0 | SOVO_BEGINPOINTS 4 | SOVO_POINTS 0,0 5,5 0,0 | "
       "SOVO_ENDPOINTS | SOVO_CLOSEFIGURE | SOVO_ENDPATH | SOVO_DRAWPATH 3 | BREAK VECTORGROUP"},
      {"marker 12 on three points: boxed crosses with a hollow brush, then the line",
       H::Records().Markers({{0, 0}, {10, 10}, {20, 0}}, 8, 12, true),
       "SOVA_PEN 0 20,20 0x00FFFFFF | SOVA_BRUSH 1 0x00000000 0 | SOVO_RECTANGLE -4,4,4,-4 | SOVO_LINE -4,4 4,-4 | "
       "SOVO_LINE -4,-4 4,4 | BREAK VECTORGROUP | SOVO_RECTANGLE 6,14,14,6 | SOVO_LINE 6,14 14,6 | SOVO_LINE 6,6 14,14 | "
       "BREAK VECTORGROUP | SOVO_RECTANGLE 16,4,24,-4 | SOVO_LINE 16,4 24,-4 | SOVO_LINE 16,-4 24,4 | BREAK VECTORGROUP | "
       "SOVA_PEN 5 20,20 0x00FFFFFF | SOVO_BEGINPOINTS 1 | SOVO_POINTS 0,0 10,10 20,0 | SOVO_ENDPOINTS | BREAK VECTORGROUP"},
      {"markers 9 and 2 without the line", H::Records().Markers({{100, 100}}, 9, 9, false).Markers({{0, 0}}, 4, 2, false),
       "SOVA_PEN 0 20,20 0x00FFFFFF | SOVA_BRUSH 0 0x00000000 0 | SOVO_ELLIPSE 96,96,104,104 | BREAK VECTORGROUP | "
       "SOVA_PEN 5 20,20 0x00FFFFFF | SOVA_PEN 0 20,20 0x00FFFFFF | SOVA_BRUSH 0 0x00000000 0 | SOVO_LINE -2,0 2,0 | "
       "SOVO_LINE 0,2 0,-2 | BREAK VECTORGROUP | SOVA_PEN 5 20,20 0x00FFFFFF"},
      {"text: size 4.5 of the smaller side 800, left, bold italic; 0xFD and 0xFC shown as - and *",
       H::Records().Text(10, 20, 300, 50, "Hi\xFD\xFC", 4.5f, 0x2201, {255, 1, 2, 3}),
       "SOVA_BKMODE 1 | SOVA_TEXTCOLOR 0x02030201 | SOVA_FONT 32 700 italic \"\" | SOVO_DRAWTEXT 10,20,300,50 256 \"Hi-*\" | "
       "BREAK VECTORGROUP | SOVA_BKMODE 2"},
      {"a text of byte 250 is a small circle, moved left by the font height", H::Records().Text(10, 20, 300, 50, "\xFA", 10.0f, 3),
       "SOVA_BKMODE 1 | SOVA_TEXTCOLOR 0x02000000 | SOVA_BRUSH 0 0x00000000 0 | SOVA_PEN 0 20,20 0x02000000 | "
       "SOVO_ELLIPSE -30,-20,-10,-40 | BREAK VECTORGROUP | SOVA_BKMODE 2"},
      {"a text header below 70 bytes skips the record", H::Records().Text(0, 0, 9, 9, "never", 4.0f, 0, {0, 0, 0, 0}, 20).Ellipse(0x1021, 0, 0, 1, 1),
       "SOVA_BKMODE 1 | SOVA_BRUSH 0 0x00000000 0 | SOVO_ELLIPSE -1,1,1,-1 | BREAK VECTORGROUP"},
      {"pen colour, width and style; patterns 11 hollow, 12 solid, 5 hatched in the pattern colour",
       H::Records().Colour(0x1100, 3).Attr(0x1120, 7).Attr(0x112B, 1).Attr(0x112E, 11).Ellipse(0x1022, 0, 0, 1, 1)
           .Attr(0x112E, 12).Ellipse(0x1022, 0, 0, 1, 1).Attr(0x112E, 5).Colour(0x110B, 2).Colour(0x110C, 4).Ellipse(0x1022, 0, 0, 1, 1),
       "SOVA_PEN 0 20,20 0x01000002 | SOVA_PEN 0 7,7 0x01000002 | SOVA_PEN 2 7,7 0x01000002 | SOVA_BKMODE 1 | "
       "SOVA_BRUSH 1 0x00000000 0 | SOVO_ELLIPSE -1,1,1,-1 | BREAK VECTORGROUP | SOVA_BKMODE 1 | SOVA_BRUSH 0 0x00000000 0 | "
       "SOVO_ELLIPSE -1,1,1,-1 | BREAK VECTORGROUP | SOVA_BKMODE 2 | SOVA_BKCOLOR 0x01000001 | SOVA_BRUSH 2 0x01000003 1 | "
       "SOVO_ELLIPSE -1,1,1,-1 | BREAK VECTORGROUP"},
      {"colour indices wrap at the palette's 64", H::Records().Colour(0x1100, 66),
       "SOVA_PEN 0 20,20 0x01000001"},
      {"transform 4.5 and 0.25: 4500/1000 and 2500/10000; reset at the group's end", H::Records().ItemTransform({4.5f, 0, 0, 0.25f, 3, 0}),
       "SOVA_TRANSFORM 1 [34 ref 0,0 dx 3 xx 4500/1000 yy 2500/10000] | SOVA_TRANSFORM 1 [01 ref 0,0]"},
  };
  // The whole text is compared, so an extra or missing attribute item fails a case as surely as a
  // wrong shape. Attributes last from one record to the next within a case, but each case gets its
  // own file and starts from the defaults.
  for (const auto& c : cases) EXPECT_EQ(Group(c.records), c.items) << c.name;
}

TEST_F(RdHgsTest, AGroupTransformOnlyWhenItChangesSomething) {
  HgBuilder c = HgBuilder::Chart3();
  // An identity matrix must add nothing, so the group's start carries a transform count of 0.
  c.Header3(0, 0, 100, 100).GroupTransform({1, 0, 0, 1, 0, 0}).Group(0, 0, 9, 9).EndGroup();
  // The second matrix value alone differs from identity. It comes out as the yx term, 0.5 written
  // as 5000/10000, and the count on the group's start becomes 1.
  c.GroupTransform({1, 0.5f, 0, 1, 0, 0}).Group(0, 0, 9, 9).EndGroup().End();
  const std::string log = Read(c);
  EXPECT_NE(log.find("SOVO_BEGINGROUP 12 0,9,9,0 0 | SOVO_ENDGROUP"), std::string::npos) << log;
  EXPECT_NE(log.find("SOVO_BEGINGROUP 12 0,9,9,0 1 [80 ref 0,0 yx 5000/10000] | SOVO_ENDGROUP"), std::string::npos) << log;
}

// Point lists of any length go out 128 points at a time, with a break after each piece, and
// every read resumes where the last one stopped.
TEST_F(RdHgsTest, LongListsComeInPiecesAndResume) {
  HgBuilder::Points many;
  for (int i = 0; i < 2000; ++i) many.push_back({int16_t(i), int16_t(i % 50)});
  HgBuilder c = HgBuilder::Chart3();
  // Two sub-paths in one record check that the reader moves on to the second list after the first
  // has gone out in many pieces.
  c.Header3(0, 0, 3000, 100).Group(0, 0, 1, 1).Poly(0x1061, {many, many}).Poly(0x1050, {many});
  c.Markers(HgBuilder::Points(many.begin(), many.begin() + 300), 10, 4, true).EndGroup().End();
  const std::string path = Write(c);
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(path, FIID_HARVARD3CHART), VWERR_OK);
  d.Section();
  // The items sent at the start of the section are dropped, so the counts below cover the reading
  // alone.
  d.Rec().Clear();
  ASSERT_GT(d.ReadToEnd(), 0);
  const std::vector<std::string> log = VectorLog(d.Rec());
  size_t points = 0, lists = 0, biggest = 0, markers = 0;
  for (const auto& line : log) {
    if (line.rfind("SOVO_POINTS", 0) == 0) {
      // A point is logged as x,y and points are separated by spaces, so the number of commas is
      // the number of points.
      const size_t n = std::count(line.begin(), line.end(), ',');
      points += n;
      biggest = std::max(biggest, n);
    }
    if (line.rfind("SOVO_BEGINPOINTS", 0) == 0) ++lists;
    if (line.rfind("SOVO_RECTANGLE", 0) == 0) ++markers;
  }
  // Two closed sub-paths of 2000 and their closing points, 2000 open points, 300 line points.
  EXPECT_EQ(points, 2000u * 2 + 2 + 2000 + 300);
  // Two closed sub-paths, the open line and the line through the markers make four. A list cut
  // into pieces is still begun once, so a higher count would mean that a resumed piece had started
  // a new list.
  EXPECT_EQ(lists, 4u);
  // A list of 2000 points goes out as 15 pieces of 128 and one of 80.
  EXPECT_EQ(biggest, 128u);
  // Marker 4 draws one rectangle per point, so a marker lost or repeated at a resume changes this
  // count.
  EXPECT_EQ(markers, 300u);
  // The same file is replayed with different break settings, so that reading stops and resumes at
  // different places in the lists and among the markers.
  for (size_t breaks : {1, 3, 17}) {
    size_t passes = 0;
    EXPECT_EQ(ReplayDifferenceOf(VWGETRTNS, path, FIID_HARVARD3CHART, breaks, &passes), "") << breaks;
    EXPECT_GT(passes, 20u) << breaks;
  }
}

TEST_F(RdHgsTest, LongTextsAreCut) {
  const std::string text(3000, 'x');
  const std::string log = Group(HgBuilder::Records().Text(0, 0, 9, 9, text, 1.0f, 0).Ellipse(0x1021, 0, 0, 1, 1));
  // The closing quote in the search text makes the length exact: 1012 characters or more would not
  // match.
  EXPECT_NE(log.find("SOVO_DRAWTEXT 0,0,9,9 257 \"" + std::string(1011, 'x') + "\""), std::string::npos);
  // The ellipse after the text shows that the unread rest of the long record is skipped and not
  // taken for the next record.
  EXPECT_NE(log.find("SOVO_ELLIPSE -1,1,1,-1"), std::string::npos);
}

TEST_F(RdHgsTest, TwoXRecords) {
  HgBuilder c = HgBuilder::Chart2();
  c.Words30(1, 2).Header2(0, 5000, 0, 0).SymbolChoice(4);
  // A title of size 1.9 at the text start point gets the height 250, which lowers the start point.
  c.Title(0, 1.9f, 0, "Top", 2).Title(3, 0, 2, "Bullet", 4).TextHere("Here", 8);
  // Code 9 sets the text size to 300 for the "ab" that follows, while the texts before it stay at
  // 250. Code 23 takes a centre and radii, so 100,100 with 20 and 30 gives the box 80,130,120,70.
  c.Objects({HgBuilder::CodeWords({9, 300, 10, 2}), HgBuilder::Code2(2, {{1, 1}, {2, 2}}),
             HgBuilder::CodeText(50, 60, "ab", 2), HgBuilder::CodeWords({23, 100, 100, 20, 30, 0, 0}),
             HgBuilder::CodeWords({25, 20, 0, 50, 50, 0, 0, 1})});
  const std::string log = Read(c.End(), FIID_HARVARD2CHART, "A.CHT");
  // The section's opening items are cut off here. If the marker text were absent, find would
  // return npos and substr would throw, which also fails the test.
  const std::string body = log.substr(log.find("SOVA_BKMODE 2"));
  EXPECT_EQ(body,
            "SOVA_BKMODE 2 | SOVA_BKMODE 1 | SOVA_FONT 250 700 \"\" | SOVO_TEXT 0,10760 0 \"Top\" | BREAK VECTORGROUP | "
            "SOVA_BKMODE 1 | SOVA_BRUSH 0 0x00000000 0 | SOVA_PEN 0 20,20 0x02000000 | SOVO_RECTANGLE 7212,10260,7712,9760 | "
            "SOVA_FONT 250 400 italic \"\" | SOVO_TEXT 7212,10510 6 \"Bullet\" | BREAK VECTORGROUP | "
            "SOVA_FONT 250 400 \"\" | SOVO_TEXT 0,0 0 \"Here\" | BREAK VECTORGROUP | "
            "SOVO_BEGINPOINTS 1 | SOVO_POINTS 1,1 2,2 | SOVO_ENDPOINTS | BREAK VECTORGROUP | "
            "SOVA_FONT 300 700 \"\" | SOVO_TEXT 50,60 14 \"ab\" | BREAK VECTORGROUP | "
            "SOVA_BRUSH 1 0x00000000 0 | SOVO_ELLIPSE 80,130,120,70 | BREAK VECTORGROUP | "
            "SOVA_BRUSH 0 0x00000000 0 | SOVO_ROUNDRECT 0,50,50,0 20 20 | BREAK VECTORGROUP | BREAK EOF");
}

TEST_F(RdHgsTest, TwoXObjectsWithoutTheirEndStopAtTheRecord) {
  // Object codes with no code 19, and a record cut by the end of the file: both end.
  HgBuilder c = HgBuilder::Chart2();
  // Code 9 is followed by a single word, where the other tests give it three, so the record ends
  // in the middle of an object. The text in the next record must still be drawn.
  c.Header2(0, 5000, 0, 0).Record(300, ByteBuilder().Le16(20).Le16(0).Le16(0).Le16(0).Le16(0).Le16(9).Le16(5));
  c.TextHere("after");
  EXPECT_NE(Read(c.End(), FIID_HARVARD2CHART).find("\"after\" | BREAK VECTORGROUP | BREAK EOF"), std::string::npos);
  HgBuilder cut = HgBuilder::Chart2();
  // The record is written by hand as type, length and data, so that its length can claim 60000
  // bytes while only a few words follow.
  cut.Header2(0, 5000, 0, 0).Raw(ByteBuilder().Le16(300).Le16(60000).Le16(20).Le16(0).Le16(0).Le16(0).Le16(0).Le16(2));
  EXPECT_NE(Read(cut, FIID_HARVARD2CHART).find("BREAK EOF"), std::string::npos);
}

TEST_F(RdHgsTest, PresentationListsChartsBesideIt) {
  // The file name is lower case while the presentation asks for ONE.CH3 with a folder in front, so
  // the lookup must drop the folder and ignore case.
  HgBuilder::Chart3().Header3(0, 0, 100, 100).Group(0, 0, 1, 1).Ellipse(0x1021, 1, 1, 1, 1).EndGroup().End().Bytes().WriteFile(dir_.path(), "one.ch3");
  HgBuilder::Chart2().Header2(0, 5000, 0, 0).TextHere("two").End().Bytes().WriteFile(dir_.path(), "TWO.CHT");
  // This file exists under a chart's name but holds a palette, so it must be passed over just like
  // the missing one.
  HgBuilder::PaletteFile().End().Bytes().WriteFile(dir_.path(), "NOTACHART.CH3");
  HgBuilder p = HgBuilder::Presentation();
  p.Record(7, ByteBuilder().Le16(1)).Name404(20, "C:\\SHOWS\\ONE.CH3").Name404(20, "MISSING.CH3").Name404(20, "NOTACHART.CH3");
  // Neither the name of kind 2 nor the one after the end record may add a section. The drive
  // prefix in d:two.cht is dropped for the lookup, as a folder is.
  p.Name404(2, "TWO.CHT").Name404(20, "d:two.cht").End().Name404(20, "ONE.CH3");
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(p, "SHOW.PRS"), FIID_HARVARD3PRES), VWERR_OK);
  d.Section();
  ASSERT_GT(d.ReadToEnd(), 0);
  std::string names;
  int sections = 0;
  for (const auto& line : VectorLog(d.Rec())) {
    if (line.rfind("SECTIONNAME", 0) == 0) names += line + ";";
    if (line.rfind("SECTIONTYPE", 0) == 0) ++sections;
  }
  EXPECT_EQ(sections, 2);
  // Section names keep the text stored in the presentation, path included, and not the name of the
  // file found. The log writes a backslash as \x5C.
  EXPECT_EQ(names, "SECTIONNAME \"C:\\x5CSHOWS\\x5CONE.CH3\";SECTIONNAME \"d:two.cht\";");
  const std::string log = VectorLogJoined(d.Rec(), " | ");
  // A chart with another after it ends in a section break, and the last one ends in the end of
  // file.
  EXPECT_NE(log.find("SOVO_ELLIPSE 0,2,2,0 | BREAK VECTORGROUP | SOVO_ENDGROUP | BREAK SECTION"), std::string::npos) << log;
  EXPECT_NE(log.find("SOVO_TEXT 0,0 0 \"two\" | BREAK VECTORGROUP | BREAK EOF"), std::string::npos) << log;
}

TEST_F(RdHgsTest, APresentationWithoutChartsIsOneEmptySection) {
  HgBuilder p = HgBuilder::Presentation();
  p.Name404(20, "NONE.CH3").End();
  // The prefix compared is exactly 15 characters long. The list names no chart that exists, yet
  // one section must still be opened and closed normally.
  EXPECT_EQ(Read(p, FIID_HARVARD3PRES, "P.PRS").substr(0, 15), "SECTIONTYPE 6 |");
  EXPECT_NE(Read(p, FIID_HARVARD3PRES, "P.PRS").find("SOVA_BKMODE 2 | BREAK EOF"), std::string::npos);
}

TEST_F(RdHgsTest, PaletteFileAcrossBlocks) {
  // Records that cross the 1024-byte blocks of the file are read whole; the background record
  // gives a plain RGB value.
  HgBuilder pal = HgBuilder::PaletteFile();
  pal.Record(1551, ByteBuilder().Le16(0));
  // The last three bytes are the background's red, green and blue; the palette entries below also
  // keep their colour in the last three bytes.
  pal.Record(1554, ByteBuilder().U8(0).U8(1).U8(0).U8(0).U8(10).U8(20).U8(30));
  // The entries' data alone takes 200 * 6 = 1200 bytes, so the records must run past a 1024-byte
  // block. Red rises while green falls, which makes each entry distinct and shows up a lost or
  // shifted one.
  for (int i = 0; i < 200; ++i) pal.Record(1552, ByteBuilder().Repeat(0, 3).U8(uint8_t(i)).U8(uint8_t(255 - i)).U8(7));
  pal.End();
  pal.Bytes().WriteFile(dir_.path(), "COLOURS.PAL");
  HgBuilder c = HgBuilder::Chart3();
  // A name of kind 2 in a chart gives its palette file, which is looked for beside the chart with
  // the stored path dropped.
  c.Header3(0, 0, 10, 10).Name404(2, "C:\\HG\\PALETTES\\COLOURS.PAL").End();
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(Write(c), FIID_HARVARD3CHART), VWERR_OK);
  d.Section();
  const std::vector<std::string> log = VectorLog(d.Rec());
  std::vector<std::string> entries;
  for (const auto& line : log)
    if (line.rfind("PALETTE ", 0) == 0) entries.push_back(line);
  ASSERT_EQ(entries.size(), 200u);
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(entries[i], "PALETTE " + std::to_string(i) + " " + std::to_string(255 - i) + " 7") << i;
  // Background 0x001E140A: red 10, green 20, blue 30.
  EXPECT_NE(log.back().find("0A141E00"), std::string::npos) << log.back();
  // Colour indices now wrap at 200.
  HgBuilder c2 = HgBuilder::Chart3();
  // Colour 202 counts from 0 as 201, and 201 % 200 = 1. With the built-in palette's 64 entries it
  // would be 201 % 64 = 9, so the result also proves that the file's palette is in use.
  c2.Header3(0, 0, 10, 10).Name404(2, "colours.pal").Group(0, 0, 1, 1).Colour(0x1100, 202).EndGroup().End();
  EXPECT_NE(Read(c2, FIID_HARVARD3CHART, "B.CH3").find("SOVA_PEN 0 20,20 0x01000001"), std::string::npos);
}

TEST_F(RdHgsTest, AMissingPaletteFileGivesTheBuiltInOne) {
  HgBuilder c = HgBuilder::Chart3();
  c.Header3(0, 0, 10, 10).Name404(2, "GONE.PAL").End();
  const std::string log = Read(c);
  // The first two entries and the last are checked, so the built-in palette must be sent from its
  // start to its end.
  EXPECT_NE(log.find("STARTPALETTE | PALETTE 255 255 128 | PALETTE 0 128 255"), std::string::npos);
  EXPECT_NE(log.find("PALETTE 169 169 169 | ENDPALETTE"), std::string::npos);
}

TEST_F(RdHgsTest, Version4PagesAreSectionsNamedFromTheSlideTable) {
  HgBuilder c = HgBuilder::Chart3(true);
  c.SlideTable({"Intro", "Numbers"});
  c.Header3(0, 0, 100, 100).Group(0, 0, 1, 1).Ellipse(0x1021, 1, 1, 1, 1).EndGroup().PageEnd();
  // The unknown record 99 between the pages must be skipped without starting a section or losing
  // the header after it.
  c.Record(99, ByteBuilder().Le16(1)).Header3(0, 0, 200, 200).Group(0, 0, 1, 1).Ellipse(0x1021, 2, 2, 1, 1).EndGroup().PageEnd();
  const std::string log = Read(c.End());
  EXPECT_NE(log.find("SECTIONTYPE 6 | SECTIONNAME \"Intro\" |"), std::string::npos) << log;
  // The second page takes the second name in the slide table, so names go by page order.
  EXPECT_NE(log.find("BREAK SECTION | SECTIONTYPE 6 | SECTIONNAME \"Numbers\" |"), std::string::npos) << log;
  EXPECT_NE(log.find("SOVO_ELLIPSE 1,3,3,1 | BREAK VECTORGROUP | SOVO_ENDGROUP | BREAK EOF"), std::string::npos) << log;
}

TEST_F(RdHgsTest, TruncatedFilesEnd) {
  const ByteBuilder whole = HgBuilder::Chart3().Header3(0, 0, 100, 100).Group(0, 0, 1, 1)
                                .Poly(0x1061, {{{0, 0}, {5, 5}, {9, 0}}}).Markers({{1, 1}, {2, 2}}, 4, 3, true)
                                .Text(0, 0, 5, 5, "text", 2.0f, 0).EndGroup().End().Bytes();
  // Cuts at 4, 7, 10 and so on fall on both even and odd offsets, so they also split 16-bit words
  // and record heads.
  for (size_t cut = 4; cut < whole.Size(); cut += 3) {
    ByteBuilder part;
    part.Bytes(whole.Data().data(), cut);
    ReaderDriver d(VWGETRTNS);
    // A very short piece may be refused on opening, which is a valid outcome. One that opens must
    // still read to an end.
    if (d.Open(part.WriteFile(dir_.path(), "CUT.CH3"), FIID_HARVARD3CHART) != VWERR_OK) continue;
    d.Section();
    EXPECT_GT(d.ReadToEnd(1000), 0) << cut;
  }
}

}  // namespace
