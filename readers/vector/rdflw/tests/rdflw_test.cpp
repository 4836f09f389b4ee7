// rdflw through its routine table: the header checks, sections, palettes, shapes and poly-paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <fileid.h>

#include "flw_sample.h"
#include "flw_test.h"
#include "rdflw.h"
#include "reader_driver.h"
#include "spotcheck.h"
#include "test_env.h"
#include "vector_log.h"

namespace {

using FlwArray = std::array<FlwPoint, 4>;

// Builds small presentations in memory, runs them through the reader and compares what it reports,
// written out as lines of text. Tests that look at the finished output alone go through the
// fixture's Read; those that care about chunks, breaks or the spot drive a ReaderDriver by hand.
// There the order counts: Open has to succeed, then comes Section, then the reading, with the
// record cleared in between where Section's own lines would get in the way.
class RdFlwTest : public FlwTest {};

// Rows that patch a good file damage one field each, so a wrong result points at the check for
// that field. VWERR_NODATA has to stay apart from VWERR_BADFILE: the row that gives FlwFile
// another dword expects the first, while patching offset 22 alone expects the second.
TEST_F(RdFlwTest, HeaderChecks) {
  const struct {
    const char* name;
    ByteBuilder bytes;
    int16_t result;
  } cases[] = {
      {"good", FlwFile().End().Bytes(), VWERR_OK},
      {"first word", ByteBuilder(FlwFile().End().Bytes()).PatchLe16(0, 255), VWERR_BADFILE},
      {"tag", ByteBuilder(FlwFile().End().Bytes()).At(4).Str("DEBS"), VWERR_BADFILE},
      {"dword at 10", ByteBuilder(FlwFile().End().Bytes()).PatchLe32(10, 0x00010005), VWERR_BADFILE},
      {"dword at 14", ByteBuilder(FlwFile().End().Bytes()).PatchLe32(14, 0), VWERR_BADFILE},
      {"dword at 18 differs", FlwFile(30, 0x00090005).End().Bytes(), VWERR_NODATA},
      {"dword at 22 differs", ByteBuilder(FlwFile().End().Bytes()).PatchLe32(22, 0x00090005), VWERR_BADFILE},
      {"no CHAG", ByteBuilder(FlwFile().End().Bytes()).At(26).Str("CHAX"), VWERR_BADFILE},
      {"cut in the header", ByteBuilder(FlwFile().Bytes()).Resize(20), VWERR_BADFILE},
      {"empty", ByteBuilder(), VWERR_BADFILE},
  };
  for (const auto& c : cases) {
    ReaderDriver r(VWGETRTNS);
    EXPECT_EQ(r.Open(c.bytes.WriteFile(dir_.path(), "H.PRS"), FIID_FREELANCE), c.result) << c.name;
    if (c.result != VWERR_OK) continue;
    EXPECT_EQ(r.OpenInfo().kind, VWKIND_VECTOR);
    EXPECT_EQ(r.OpenInfo().charset, VWCHARSET_ANSI);
    EXPECT_STREQ(r.OpenInfo().name, "Freelance for Windows");
    EXPECT_EQ(r.InfoWord(VWINFO_SAVESIZE), sizeof(RDFLWSPOT));
    EXPECT_EQ(r.InfoWord(VWINFO_STATICSIZE), 248);
  }
}

// The units per inch come from the drawing header's divisor, at least 1.
TEST_F(RdFlwTest, UnitsFromTheDrawingHeader) {
  // The expected units are the width divided by the divisor in whole numbers, then times 26: 26000
  // / 100 = 260, and 260 * 26 = 6760. The order matters in the 30000 row, where the quotient is 0
  // and the result is raised to 1; multiplying first would give 22. Zero and negative divisors end
  // at 1 too.
  const struct {
    int32_t d;
    int16_t x1, x2;
    uint16_t units;
  } cases[] = {
      {100, 0, 26000, 6760}, {10, 1000, 1300, 780}, {0, 0, 26000, 1}, {30000, 0, 26000, 1}, {-5, 0, 100, 1},
  };
  for (const auto& c : cases) {
    FlwFile f;
    f.Drawing(c.d, c.x1, 50, c.x2, 900).Page("P").End();
    const Section s = Read(f);
    CHVECTORHEADER h{sizeof(CHVECTORHEADER), {c.x1, 900, c.x2, 50}, c.units, c.units, CHVF_FLIPY | 0x02, 0x01000000};
    EXPECT_EQ(s.header, Hex(h)) << c.d;
  }
}

TEST_F(RdFlwTest, PagesAreSectionsAndTheirNamesTheSectionNames) {
  FlwFile f;
  f.Page("First page", 0, 20).Shape(FLW_SHAPE, 0, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}});
  f.Page("", 0, 3).Shape(FLW_SHAPE, 0, {{{2, 2}, {3, 2}, {3, 3}, {2, 3}}}).End();
  ReaderDriver r(VWGETRTNS);
  ASSERT_EQ(r.Open(f.WriteFile(dir_.path(), "P.PRS"), FIID_FREELANCE), VWERR_OK);
  r.Section();
  ASSERT_GT(r.ReadToEnd(), 0);
  std::vector<std::string> names, breaks;
  for (const std::string& l : VectorLog(r.Rec())) {
    if (l.rfind("SECTIONNAME", 0) == 0 || l.rfind("SECTIONTYPE", 0) == 0) names.push_back(l);
    if (l == "BREAK SECTION" || l == "BREAK EOF") breaks.push_back(l);
  }
  // The unnamed page declares no name.
  EXPECT_EQ(names, (std::vector<std::string>{"SECTIONTYPE 6", "SECTIONNAME \"First page\"", "SECTIONTYPE 6"}));
  EXPECT_EQ(breaks, (std::vector<std::string>{"BREAK SECTION", "BREAK EOF"}));
}

TEST_F(RdFlwTest, Palettes) {
  std::array<uint8_t, 18> map{};
  // Entry i holds 100 + i, so colour number 3 comes out as 103, the 0x67 in the 1351 row. The rows
  // without a map give index 0 for the same number.
  for (int i = 0; i < 18; ++i) map[size_t(i)] = uint8_t(100 + i);
  const struct {
    const char* name;
    FlwFile file;
    size_t entries;
    const char* first;
    const char* penColour;  // colour number 3
  } cases[] = {
      {"none: the built-in 40", FlwFile(), 40, "PALETTE 127 96 79", "0x01000000"},
      {"1351: a colour map and 256", FlwFile().Palette1351(map, FlwTestColour), 256, "PALETTE 0 0 0", "0x01000067"},
      {"3325: 120", FlwFile().Palette(120, FlwTestColour), 120, "PALETTE 0 0 0", "0x01000000"},
      {"6725: 256", FlwFile().Palette(256, FlwTestColour), 256, "PALETTE 0 0 0", "0x01000000"},
      {"another length: the built-in 40", FlwFile().Record(FLW_PALETTE, FlwBody().Skip(500)), 40,
       "PALETTE 127 96 79", "0x01000000"},
  };
  // Taken by copy because the loop adds a page and a shape to the file, and the rows are const.
  for (auto c : cases) {
    c.file.Page("P").Record(FLW_SHAPE, FlwFile::ShapeBody(FlwFile::ObjectStart(0, false, 0, 6, 3), {}));
    const Section s = Read(c.file.End());
    EXPECT_EQ(s.palette.size(), c.entries) << c.name;
    if (!s.palette.empty()) {
      EXPECT_EQ(s.palette[0], c.first) << c.name;
    }
    EXPECT_EQ(s.items[0], std::string("SOVA_PEN 0 10,10 ") + c.penColour) << c.name;
  }
  EXPECT_EQ(Read(FlwFile().Page("P").End()).palette.back(), "PALETTE 0 0 0");
}

TEST_F(RdFlwTest, ShapesPensAndFills) {
  const FlwArray box{{{0, 0}, {100, 0}, {100, 60}, {0, 60}}};
  FlwFile f;
  f.ColourTable([](int i) { return uint8_t(200 + i); }).Page("P");
  f.Shape(FLW_SHAPE, 0, box);
  f.Shape(FLW_ELLIPSE, 15, box);
  // Pen number 25 and fill number 30 come out as palette indexes 7 and 12, 18 less in both cases,
  // and the width value 2 gives 30, (2 + 1) * 10.
  f.Record(FLW_SHAPE, FlwFile::ShapeBody(FlwFile::ObjectStart(0, true, 2, 4, 25, 30, 12), {{{-3, -3}, {5, -3}, {5, 7}, {-3, 7}}}, true));
  // 0x0105 picks entry 5 of the colour table, which holds 200 + 5 = 205, the 0xCD of the second
  // pen. 44 has no high byte and goes out as it is, 0x2C.
  f.Colours(0x0105, 44);
  f.End();
  const std::vector<std::string> items = Read(f).items;
  const std::vector<std::string> want = {
      "SOVA_PEN 0 10,10 0x01000000", "SOVA_BKMODE 1", "SOVA_BRUSH 0 0x01000001 0", "SOVO_BEGINPOINTS 2",
      "SOVO_POINTS 0,0 100,0 100,60 0,60", "SOVO_ENDPOINTS", "BREAK VECTORGROUP",
      // The ellipse: a closed curve of 13 points by halving.
      "SOVA_PEN 0 10,10 0x01000000", "SOVA_BKMODE 1", "SOVA_BRUSH 0 0x01000001 0", "SOVO_BEGINPOINTS 4",
      "SOVO_POINTS 50,0 75,0 100,15 100,30 100,45 75,60 50,60 25,60 0,45 0,30 0,15 25,0 50,0", "SOVO_ENDPOINTS",
      "BREAK VECTORGROUP",
      // 32-bit points, a dashed pen 3 wide, a cross hatch; then recoloured by the next record.
      "SOVA_PEN 1 30,30 0x01000007", "SOVA_BKMODE 2", "SOVA_BKCOLOR 0x01000000", "SOVA_BRUSH 2 0x0100000C 4",
      "SOVA_PEN 1 30,30 0x010000CD", "SOVA_BRUSH 2 0x0100002C 4", "SOVO_BEGINPOINTS 2",
      "SOVO_POINTS -3,-3 5,-3 5,7 -3,7", "SOVO_ENDPOINTS", "BREAK VECTORGROUP", "BREAK EOF"};
  EXPECT_EQ(items, want);

  // Pen styles and fill patterns.
  const WORD penStyles[] = {2, 2, 3, 4, 1, 4, 0, 5, 2, 6, 0};
  const char* fills[] = {"SOVA_BRUSH 2 0x01000001 1", "SOVA_BRUSH 2 0x01000001 0", "SOVA_BRUSH 2 0x01000001 3",
                         "SOVA_BRUSH 2 0x01000001 4", "SOVA_BRUSH 2 0x01000001 2", "SOVA_BRUSH 2 0x01000001 5",
                         "SOVA_BRUSH 1 0x01000001 0"};
  for (uint8_t s = 0; s <= 10; ++s) {
    FlwFile g;
    g.Page("P").Record(FLW_SHAPE, FlwFile::ShapeBody(FlwFile::ObjectStart(0, false, 0, s, 18, 19, uint8_t(9 + s % 7)), box));
    const std::vector<std::string> got = Read(g.End()).items;
    EXPECT_EQ(got[0], "SOVA_PEN " + std::to_string(penStyles[s]) + " 10,10 0x01000000") << int(s);
    // The brush stands at index 2 for the solid pattern and at 3 for the others, whose background
    // mode 2 is followed by a background colour.
    EXPECT_EQ(got.at(s % 7 == 6 ? 2 : 3), fills[s % 7]) << int(s);
  }
}

// One sub-path of n points, (1,0), (2,-1) and so on to (n, 1 - n). A point's values tell its
// place, so a lost or repeated one shows in the output.
std::vector<FlwSubPath> Line(int n, bool bezier = false) {
  std::vector<FlwSubPath> subs(1);
  subs[0].bezier = bezier;
  for (int i = 0; i < n; ++i) subs[0].points.push_back({int16_t(i + 1), int16_t(-i)});
  return subs;
}

TEST_F(RdFlwTest, PolyPathsSendPointsInHundredTwentyEights) {
  FlwFile f;
  f.Page("P").Path(false, {7, 8}, Line(300)).End();
  ReaderDriver r(VWGETRTNS);
  ASSERT_EQ(r.Open(f.WriteFile(dir_.path(), "L.PRS"), FIID_FREELANCE), VWERR_OK);
  r.Section();
  r.Rec().Clear();
  r.ReadToEnd();
  // The start point counts too: 300 + 1 = 301, sent as 128 + 128 + 45 with no point repeated
  // across the breaks. Of the two closing breaks one ends the path and one the file.
  EXPECT_EQ(Shape(r.Rec()), "BEGINPOINTS 1 301 | POINTS 128 | BREAK | POINTS 128 | BREAK | POINTS 45 | ENDPOINTS | BREAK | BREAK");

  // Bezier sub-paths count their points three to one, plus the start.
  FlwFile b;
  std::vector<FlwSubPath> two = Line(6, true);
  two.push_back(Line(2)[0]);
  b.Page("P").Path(true, {0, 0}, two).End();
  ReaderDriver r2(VWGETRTNS);
  ASSERT_EQ(r2.Open(b.WriteFile(dir_.path(), "B.PRS"), FIID_FREELANCE), VWERR_OK);
  r2.Section();
  r2.Rec().Clear();
  r2.ReadToEnd();
  // The curved part has 1 + 6 = 7 points, two curves of three after the start; the straight one
  // has 1 + 2 = 3. A break falls between them while the path is still open.
  EXPECT_EQ(Shape(r2.Rec()), "BEGINPATH | BEGINPOINTS 3 7 | POINTS 7 | ENDPOINTS | BREAK | BEGINPOINTS 1 3 | POINTS 3 | ENDPOINTS | "
                             "BREAK | ENDPATH | DRAWPATH | BREAK");
  // The second sub-path starts at the first one's last point.
  const std::vector<std::string> log = VectorLog(r2.Rec());
  EXPECT_NE(std::find(log.begin(), log.end(), "SOVO_POINTS 6,-5 1,0 2,-1"), log.end());
}

// A chunk full after the first 128 points: the rest of the sub-path comes from the spot.
TEST_F(RdFlwTest, PolyPathResumedInsideASubPath) {
  FlwFile f;
  f.Page("P").Path(false, {7, 8}, Line(300)).End();
  ReaderDriver r(VWGETRTNS);
  ASSERT_EQ(r.Open(f.WriteFile(dir_.path(), "R.PRS"), FIID_FREELANCE), VWERR_OK);
  r.Section();
  r.Rec().Clear();
  r.Rec().StopAtBreak(1);
  r.Read();
  const std::vector<uint8_t> spot = r.SaveSpot();
  r.Rec().Clear();
  ASSERT_TRUE(r.Reopen());
  r.RestoreSpot(spot);
  r.ReadToEnd();
  // 301 - 128 = 173 points are left, as 128 + 45, and no second BEGINPOINTS opens them. The next
  // point is number 128 of the line, (128, -127).
  EXPECT_EQ(Shape(r.Rec()), "POINTS 128 | BREAK | POINTS 45 | ENDPOINTS | BREAK | BREAK");
  EXPECT_EQ(VectorLog(r.Rec())[0].substr(0, 25), "SOVO_POINTS 128,-127 129,");
  EXPECT_EQ(ReplayDifferenceOf(VWGETRTNS, f.WriteFile(dir_.path(), "R.PRS"), FIID_FREELANCE, 1), "");
}

// Records with the continuation bit carry on the points, one of them split between two records.
TEST_F(RdFlwTest, PointsStraddlingContinuationRecords) {
  FlwFile whole, split;
  whole.Page("P").Path(false, {7, 8}, Line(40)).End();
  split.Page("P").Path(false, {7, 8}, Line(40), 40).End();
  // Shows that the split added records; if both files were alike the comparison below would prove
  // nothing.
  ASSERT_GT(split.Bytes().Data().size(), whole.Bytes().Data().size());
  EXPECT_EQ(Read(split).items, Read(whole).items);
}

// Page A, given 1, draws the Title square ahead of its own; page B, given 0, has no object and
// still draws the one from Basic Layout.
TEST_F(RdFlwTest, LayoutObjectsComeFirst) {
  FlwFile f;
  f.Layout("Title").Shape(FLW_SHAPE, 0, {{{1, 1}, {2, 1}, {2, 2}, {1, 2}}});
  f.Layout("Basic Layout").Shape(FLW_SHAPE, 0, {{{3, 3}, {4, 3}, {4, 4}, {3, 4}}});
  f.Page("A", 1).Shape(FLW_SHAPE, 0, {{{5, 5}, {6, 5}, {6, 6}, {5, 6}}});
  f.Page("B", 0).End();
  const std::string all = Points(Read(f, true).items);
  EXPECT_EQ(all, "1,1 2,1 2,2 1,2 | 5,5 6,5 6,6 5,6 | 3,3 4,3 4,4 3,4");

  // No layout record: nothing drawn for it.
  FlwFile g;
  g.Shape(FLW_SHAPE, 0, {{{9, 9}, {9, 9}, {9, 9}, {9, 9}}}).Page("A", 1).Shape(FLW_SHAPE, 0, {{{5, 5}, {6, 5}, {6, 6}, {5, 6}}}).End();
  EXPECT_EQ(Points(Read(g).items), "5,5 6,5 6,6 5,6");
}

// Tables and fields the file could overrun hold what fits.
TEST_F(RdFlwTest, BoundsOfTheState) {
  FlwFile f;
  f.ColourTable([](int i) { return uint8_t(i + 1); });
  f.Record(FLW_SYMBOLS);
  // A symbol's number is its left bound, so the frame box tells which one a bullet chose: code 37
  // is 37 - 23 = 14, the fifteenth, and its box runs from 14 to 9 + (9 - 14) / 3 = 8.
  for (int16_t i = 0; i < 20; ++i)
    f.Group().Record(FLW_PATH, FlwFile::PathBody(FlwFile::ObjectStart(0), false, {0, 0}, {FlwSubPath{false, {{i, i}}}}, {i, 0, 9, 9}))
        .GroupEnd();
  f.Record(FLW_SYMBOLSEND);
  f.Page(std::string(80, 'N'));
  std::vector<FlwSubPath> many(300, FlwSubPath{false, {{1, 2}}});
  f.Path(false, {0, 0}, many);
  f.Record(FLW_SHAPE, FlwFile::ShapeBody(FlwFile::ObjectStart(0, false, 0, 6, 20), {})).Colours(0x0150, 0x0105);
  // bz=9 doubles to a size of 18, which holds for the second paragraph too: its box is 18 high and
  // 18 + 18 / 3 = 24 wide.
  f.Text("<+fn=" + std::string(60, 'F') + "+bu=\\37+bz=9>a<=<+bu=\\38>b");
  ReaderDriver r(VWGETRTNS);
  ASSERT_EQ(r.Open(f.End().WriteFile(dir_.path(), "B.PRS"), FIID_FREELANCE), VWERR_OK);
  r.Section();
  r.ReadToEnd();
  const std::vector<std::string> log = VectorLog(r.Rec());
  // A name field without its 0: 79 characters.
  EXPECT_EQ(Only(log, {"SECTIONNAME"}), (std::vector<std::string>{"SECTIONNAME \"" + std::string(79, 'N') + "\""}));
  // 256 sub-paths of a poly-path.
  EXPECT_EQ(Shape(r.Rec()).substr(0, 17), "BEGINPOINTS 1 2 |");
  size_t subPaths = 0;
  for (const std::string& l : log) subPaths += l == "SOVO_ENDPOINTS";
  EXPECT_EQ(subPaths, 256u + 1 + 1);  // the path, the shape, the symbol drawn as a bullet
  // Scheme entry 80 is past the 64: palette index 0; entry 5 holds 6.
  const auto recoloured = std::find(log.begin(), log.end(), "SOVA_BRUSH 0 0x01000006 0");
  ASSERT_NE(recoloured, log.end());
  // Recolouring sends a pen and a brush and nothing else, so the new pen is one line before the
  // brush and the shape's first pen four before.
  EXPECT_EQ(*(recoloured - 1), "SOVA_PEN 0 10,10 0x01000000");
  EXPECT_EQ(*(recoloured - 4), "SOVA_PEN 0 10,10 0x01000002");
  // A face of 31 characters; the 15th symbol drawn as a bullet, the 16th past the table.
  EXPECT_EQ(Only(log, {"SOVA_FONT"}), (std::vector<std::string>{"SOVA_FONT -400 400 \"" + std::string(31, 'F') + "\""}));
  EXPECT_EQ(Only(log, {"SOVO_FRAMEBOX"}),
            (std::vector<std::string>{"SOVO_FRAMEBOX 14,9,8,0", "SOVO_FRAMEBOX 0,18,24,0"}));
}

TEST_F(RdFlwTest, ATruncatedFileEndsAtItsData) {
  // A record going on into records the file does not hold.
  FlwFile g;
  // The header announces 10 bytes and a continuation, and the file stops right there.
  g.Page("P").Raw().Le16(0x8000 | 99).Le16(10);
  ReaderDriver d(VWGETRTNS);
  ASSERT_EQ(d.Open(g.WriteFile(dir_.path(), "C.PRS"), FIID_FREELANCE), VWERR_OK);
  d.Section();
  EXPECT_GT(d.ReadToEnd(10), 0);

  FlwFile f = FlwPresentation(2);
  const size_t size = f.Bytes().Data().size();
  for (size_t cut : {size_t(40), size / 3, size / 2, size - 7}) {
    // Each cut starts from a fresh copy, since Resize shortens the file in place and the next cut
    // may be longer.
    FlwFile g = f;
    g.Raw().Resize(cut);
    ReaderDriver r(VWGETRTNS);
    ASSERT_EQ(r.Open(g.WriteFile(dir_.path(), "T.PRS"), FIID_FREELANCE), VWERR_OK);
    r.Section();
    EXPECT_GT(r.ReadToEnd(1000), 0) << cut;
    EXPECT_TRUE(r.Rec().SawEnd()) << cut;
  }
}

}  // namespace
