// rdflw's charts: values and their scale, the drawing families, the legend, and charts that
// would divide by zero or overflow their texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flw_sample.h"
#include "flw_test.h"
#include "spotcheck.h"

namespace {

// Builds small presentations with one chart each, reads them to the end and compares the logged
// item lines with values worked out by hand from the chart's frame and axis. Tests fill an
// FlwFile, pass it to Chart() and pick lines by prefix with Only() or polygon corners with
// Points(). Frames are given as left, top, right, bottom with y growing upwards, so a bottom of 0
// makes the top the height. The last test instead replays the shared presentation with breaks.
class RdFlwChart : public FlwTest {
 protected:
  // Ends the chart and the file before reading, so a test leaves its chart open and passes each
  // FlwFile here once.
  std::vector<std::string> Chart(FlwFile& f) { return Read(f.ChartEnd().End()).items; }
};

TEST_F(RdFlwChart, ValuesAtTheAxisScale) {
  // Values print as whole numbers cut toward zero: 6368 / 128 is 49.75 and gives 49. A negative
  // scale multiplies instead, so 7812 * 128 gives 999936 and the remainder of the division is
  // lost.
  const struct {
    double max, value;
    const char* text;
  } cases[] = {
      {50, 0.5, "\"0\""},            // scale 128: stored as 64
      {50, 49.75, "\"49\""},         // 6368
      {200000, 1000000, "\"999936\""},  // scale -128: stored as 7812
      {1000, -250.5, "\"-250\""},
      {1000, 1e12, "\"2147483647\""},
  };
  for (const auto& c : cases) {
    // Code 11 is the table, which prints its values as texts, so one value gives exactly one
    // SOVO_TEXT.
    FlwFile f;
    f.Page("P").Chart(11, 0, 1000, 2000, 0).Series(1, {c.value}).Axis(0, c.max, 10, 10);
    const std::vector<std::string> texts = Only(Chart(f), {"SOVO_TEXT"});
    ASSERT_EQ(texts.size(), 1u) << c.value;
    EXPECT_EQ(texts[0].substr(texts[0].find('"')), c.text) << c.value;
  }
}

// A chart without a legend sets its labels' font itself: a page text before it left a far
// larger one.
TEST_F(RdFlwChart, LabelsWithoutALegendHaveTheChartsFont) {
  FlwFile f;
  f.Styles({{1, "fs=900"}}).Page("P");
  f.Text("<Level1>Title<=", "n....,r.1");
  f.Chart(2, 0, 1000, 2000, 0).Series(1, {30, 60, 90}).Axis(0, 150, 50, 50);
  // The chart font: size code 2, a 25th of the frame's height.
  f.ChartItem(1095, 9, FlwBody().Word(0).Word(2).Word(0).Word(0).Word(0).Word(0).Word(0).Word(0).Word(0).Word(0));
  const std::vector<std::string> items = Chart(f);
  // The page text's frame ends here. Fonts before this point belong to the text, whose style asks
  // for 900; the first one after it must be the chart's, 1000 / 25 = 40 high.
  const auto chart = std::find(items.begin(), items.end(), "SOVO_ENDFRAME");
  ASSERT_NE(chart, items.end());
  const std::vector<std::string> fonts = Only(std::vector<std::string>(chart, items.end()), {"SOVA_FONT"});
  ASSERT_FALSE(fonts.empty());
  EXPECT_EQ(fonts[0], "SOVA_FONT 40 400 \"Arial\"");
}

TEST_F(RdFlwChart, Bars) {
  for (bool threeD : {false, true}) {
    // A new file for each case, because the 3D option carries over from one chart to the next
    // within a presentation.
    FlwFile f;
    f.Page("P").Chart(2, 0, 1000, 300, 0).Series(1, {30, 60, 90}).Series(2, {90, 60, 30}).Axis(0, 150, 50, 50);
    if (threeD) f.ChartItem(88, 2, FlwBody().Dword(0x80000000u));
    const std::vector<std::string> items = Chart(f);
    // Bars come series by series, not category by category. Heights are value / 150 of the 1000
    // high frame, so 30 reaches 200 and 90 reaches 600. The width is 100 / (2 series + 1) = 33,
    // with half a bar left free before the first; in 3D the depth of 6 comes off it, leaving 27.
    const std::vector<std::string> rects = Only(items, {"SOVO_RECTANGLE"});
    // Categories 100 wide, bars 33, the first 16 into its category (3D: 19, 6 deep).
    const std::vector<std::string> want = threeD ? std::vector<std::string>{"SOVO_RECTANGLE 19,200,46,0", "SOVO_RECTANGLE 119,400,146,0",
                                                       "SOVO_RECTANGLE 219,600,246,0", "SOVO_RECTANGLE 52,600,79,0",
                                                       "SOVO_RECTANGLE 152,400,179,0", "SOVO_RECTANGLE 252,200,279,0"}
                            : std::vector<std::string>{"SOVO_RECTANGLE 16,200,49,0", "SOVO_RECTANGLE 116,400,149,0",
                                                       "SOVO_RECTANGLE 216,600,249,0", "SOVO_RECTANGLE 49,600,82,0",
                                                       "SOVO_RECTANGLE 149,400,182,0", "SOVO_RECTANGLE 249,200,282,0"};
    EXPECT_EQ(rects, want);
    if (threeD) {
      // The first 3D bar adds a top face and a right side face, both shifted by the depth of 6 in
      // x and y. The 53 characters cover just these two polygons.
      EXPECT_EQ(Points(items).substr(0, 53), "19,200 46,200 52,206 25,206 | 46,0 46,200 52,206 52,6");
    }
    // One group end per series, then the axes' one.
    EXPECT_EQ(Only(items, {"BREAK VECTORGROUP"}).size(), 3u);
  }
}

TEST_F(RdFlwChart, LinesAndAreas) {
  FlwFile f;
  f.Page("P").Chart(5, 0, 400, 420, 0).Series(1, {0, 75, 150}).Axis(0, 150, 50, 50);
  const std::vector<std::string> lines = Only(Chart(f), {"SOVO_LINE"});
  // A lower bound only, since axis ticks are SOVO_LINE items too.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "SOVO_LINE 10,0 210,200");
  EXPECT_EQ(lines[1], "SOVO_LINE 210,200 410,400");

  FlwFile a;
  // Areas stack: the second series' 50 and 50 lie on 50 and 100, so its top runs from 200 to 300.
  // Each polygon follows its top line to the right and returns along the previous series' top, or
  // along the base for the first.
  a.Page("P").Chart(9, 0, 300, 600, 0).Series(1, {50, 100}).Series(2, {50, 50}).Axis(0, 150, 50, 50);
  EXPECT_EQ(Points(Chart(a)), "0,100 600,200 600,0 0,0 | 0,200 600,300 600,200 0,100");
}

TEST_F(RdFlwChart, PieSlicesAndLabels) {
  FlwFile f;
  f.Page("P").Chart(6, 0, 700, 1400, 0).Series(1, {1, 1, 2}).ChartItem(1880, 2, FlwBody().Word(2));
  const std::vector<std::string> items = Chart(f);
  // Angles are tenths of a degree: 1 of a sum of 4 spans 900. Each label sits at the middle of its
  // slice, (900 + 1800) / 2 = 1350, in a box 60 wider than the pie on every side.
  EXPECT_EQ(Only(items, {"SOVO_PIEANGLES", "SOVO_TEXTANGLE"}),
            (std::vector<std::string>{"SOVO_PIEANGLES 400,700,1000,100 0 900", "SOVO_TEXTANGLE 340,760,1060,40 450 450 24 \"1\"",
                                      "SOVO_PIEANGLES 400,700,1000,100 900 1800", "SOVO_TEXTANGLE 340,760,1060,40 1350 1350 24 \"1\"",
                                      "SOVO_PIEANGLES 400,700,1000,100 1800 3600", "SOVO_TEXTANGLE 340,760,1060,40 2700 2700 6 \"2\""}));

  // Kind 12 draws the first series alone.
  FlwFile one;
  one.Page("P").Chart(13, 0, 700, 1400, 0).Series(1, {1, 1, 2}).Series(2, {4, 4}).Series(3, {5});
  // Slices of all three series would make 3 + 2 + 1 = 6.
  EXPECT_EQ(Only(Chart(one), {"SOVO_PIEANGLES"}).size(), 3u);
}

TEST_F(RdFlwChart, LegendBesideThePlot) {
  FlwFile f;
  f.Page("P").Chart(2, 0, 2000, 4000, 0).Series(1, {10}).Series(2, {20}).Axis(0, 150, 50, 50);
  f.ChartItem(1112, 2, FlwBody().Word(1));
  f.ChartItem(1113, 9, FlwBody().Word(0).Word(0).Word(19).Word(0).Word(0).Word(0).Word(1).Word(1));
  f.ChartItem(1095, 12, FlwBody().Word(0).Word(0).Skip(6).Word(0).Skip(6).Word(0));
  f.TextItem(1025, {"North", "Sud"});
  const std::vector<std::string> items = Chart(f);
  // One font, two names and five rectangles: the legend's box, its two keys and the two bars. A
  // second font or a stray label would raise the count.
  EXPECT_EQ(Only(items, {"SOVO_RECTANGLE", "SOVO_TEXT", "SOVA_FONT"}).size(), 8u);
  EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 8),
            (std::vector<std::string>{"SOVA_FONT 40 400 \"Arial\"", "SOVA_BRUSH 1 0x00000000 0", "SOVA_PEN 0 5,5 0x01000001",
                                      "SOVO_RECTANGLE 3710,1900,3950,1720", "SOVA_BRUSH 0 0x01000000 0",
                                      "SOVO_RECTANGLE 3720,1846,3740,1826", "SOVO_TEXT 3770,1850 0 \"North\"",
                                      "SOVA_BRUSH 0 0x01000000 0"}));
  // The plot (200 to 3690) ends half a font height left of the legend: one category 3490 wide.
  EXPECT_EQ(Only(items, {"SOVO_RECTANGLE"})[3], "SOVO_RECTANGLE 781,313,1944,200");
}

// Charts whose layout would divide by zero draw nothing for that part; the value axis has at
// most 100 ticks.
TEST_F(RdFlwChart, DegenerateCharts) {
  // The axis holds minimum, maximum and the two steps; count is the number of lines expected to
  // begin with item. Lines and areas of one category have 1 - 1 = 0 gaps to spread over the width.
  const struct {
    const char* name;
    uint8_t code;
    std::vector<std::vector<double>> series;
    std::array<double, 4> axis;
    const char* item;
    size_t count;
  } cases[] = {
      {"bars without categories", 2, {{}}, {0, 150, 50, 50}, "SOVO_RECTANGLE", 0},
      {"bars, maximum 0", 2, {{1, 2}}, {0, 0, 50, 50}, "SOVO_RECTANGLE", 0},
      {"bars, steps 0", 2, {{1, 2}}, {0, 150, 0, 0}, "SOVO_LINE", 0},
      {"lines of one category", 5, {{1}}, {0, 150, 50, 50}, "SOVO_LINE", 0},
      {"lines, range 0", 5, {{1, 2}}, {7, 7, 1, 1}, "SOVO_LINE", 0},
      {"areas of one category", 9, {{1}}, {0, 150, 50, 50}, "SOVO_BEGINPOINTS", 0},
      {"pie summing to 0", 6, {{0, 0}}, {0, 150, 50, 50}, "SOVO_PIEANGLES", 0},
      {"table without categories", 11, {{}}, {0, 150, 50, 50}, "SOVO_TEXT", 0},
      {"bars without series", 2, {}, {0, 150, 50, 50}, "SOVO_RECTANGLE", 0},
      {"ten thousand steps", 2, {{5}}, {0, 10000, 1, 1}, "SOVO_LINE", 100},
  };
  for (const auto& c : cases) {
    FlwFile f;
    f.Page("P").Chart(c.code, 0, 1000, 2000, 0);
    // An inner empty list still adds a series, one without values, while an empty outer list adds
    // no series at all.
    for (size_t i = 0; i < c.series.size(); ++i) f.Series(uint16_t(i + 1), c.series[i]);
    f.Axis(c.axis[0], c.axis[1], c.axis[2], c.axis[3]);
    EXPECT_EQ(Only(Chart(f), {c.item}).size(), c.count) << c.name;
  }
}

TEST_F(RdFlwChart, TextsAreBounded) {
  FlwFile f;
  std::vector<std::string> names;
  // 40 names of 40 characters exceed both the 27 of FLW_MAXNAMES and the 1024 bytes of
  // FLW_NAMEBLOCK.
  for (int i = 0; i < 40; ++i) names.push_back(std::string(40, char('A' + i % 26)));
  f.Page("P").Chart(6, 0, 700, 1400, 0).Series(1, std::vector<double>(20, 1.0));
  f.ChartItem(89, 19, FlwBody().Skip(10).Word(1).Skip(22).Word(0)).ChartItem(1880, 2, FlwBody().Word(2));
  f.TextItem(1537, names).TextItem(512, {std::string(60, 't')});
  const std::vector<std::string> items = Chart(f);
  const std::vector<std::string> slices = Only(items, {"SOVO_PIEANGLES"});
  ASSERT_EQ(slices.size(), 16u);
  // The total covers only the 16 slices drawn: 3600 / 16 = 225 each, so the last starts at 3375
  // and closes the circle. Counting all 20 values would end it at 2880.
  EXPECT_EQ(slices.back().substr(slices.back().size() - 9), "3375 3600");
  // A title of 41 characters, a pie label of 33 (the name cut to 23, a space, the value).
  EXPECT_EQ(Only(items, {"SOVO_TEXT "})[0], "SOVO_TEXT 700,700 6 \"" + std::string(41, 't') + "\"");
  const std::string label = Only(items, {"SOVO_TEXTANGLE"})[0];
  EXPECT_EQ(label.substr(label.find('"')), "\"" + std::string(23, 'A') + " 1\"");
}

TEST_F(RdFlwChart, ChartsResumeAtEveryGroupEnd) {
  // The chart's layout is not part of the spot, so resuming has to read the chart again from its
  // saved position and go on after the steps already drawn.
  const std::string path = FlwPresentation(2).WriteFile(dir_.path(), "C.PRS");
  for (size_t breaks : {1, 2, 3, 5}) EXPECT_EQ(ReplayDifferenceOf(VWGETRTNS, path, FIID_FREELANCE, breaks), "") << breaks;
}

}  // namespace
