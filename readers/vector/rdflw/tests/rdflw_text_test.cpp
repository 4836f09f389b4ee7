// rdflw's text blocks: markup, styles, paragraph attributes, bullets and numbering.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flw_test.h"
#include "spotcheck.h"

namespace {

class RdFlwText : public FlwTest {
 protected:
  // The items between the text frame's start and its end.
  std::vector<std::string> Frame(FlwFile& f) {
    const std::vector<std::string> all = Read(f.End()).items;
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& l : all) {
      if (l.rfind("SOVO_BEGINFRAME", 0) == 0) in = true;
      if (in) out.push_back(l);
      if (l == "SOVO_ENDFRAME") in = false;
    }
    return out;
  }
};

TEST_F(RdFlwText, ALevelTagARunAndAParagraphEnd) {
  FlwFile f;
  f.Styles({{5, "fs=250,ip=30,if=10,pr=20,pl=40,ll=100,qm=2"}}).Page("P");
  f.Text("<Level2>abc<=", "n....,r.0n....x...2,r.5");
  EXPECT_EQ(Frame(f), (std::vector<std::string>{
                          "SOVO_BEGINFRAME 0,1000,2000,0 0 0 0 0,0", "SOVA_FONT -250 400 \"Arial\"",
                          "SOVA_FRAMEINDENTS 10 30 20", "SOVA_FRAMEALIGN 3", "SOVA_FRAMESPACING 100 140",
                          "SOVO_FRAMETEXT \"abc\"", "SOVO_FRAMEPARAEND", "BREAK VECTORGROUP",
                          // The text's end closes a last, empty paragraph.
                          "SOVO_FRAMEPARAEND", "SOVO_ENDFRAME"}));
}

TEST_F(RdFlwText, FrameBoxes) {
  FlwFile f;
  f.Page("P").Record(FLW_BOXON);
  f.Text("x", "", {{{0, 500}, {800, 500}, {800, 500}, {0, 500}}});
  f.Record(FLW_BOXOFF);
  f.Text("y", "", {{{10, 90}, {10, 90}, {10, 20}, {10, 20}}});
  const std::vector<std::string> items = Read(f.End()).items;
  // No height: 256 units tall. The outline of box mode goes first.
  EXPECT_EQ(Only(items, {"SOVO_BEGINFRAME", "SOVO_RECTANGLE"}),
            (std::vector<std::string>{"SOVO_RECTANGLE 0,756,800,500", "SOVO_BEGINFRAME 0,756,800,500 0 0 0 0,0",
                                      // No width: as wide as the drawing on the right (no drawing header: 0).
                                      "SOVO_BEGINFRAME 10,90,0,20 0 0 0 0,0"}));
  EXPECT_EQ(Only(items, {"SOVA_PEN 0 5,5"}).size(), 1u);
}

TEST_F(RdFlwText, RotatedBlocksAreGroups) {
  FlwFile f;
  f.Page("P").Record(FLW_TEXT, FlwFile::TextBody(FlwFile::ObjectStart(0), "r", "", {{{0, 100}, {200, 100}, {200, 0}, {0, 0}}},
                                                 true, 300, 450, {5, 6}));
  const std::vector<std::string> items = Read(f.End()).items;
  EXPECT_EQ(Only(items, {"SOVO_BEGINGROUP", "SOVO_BEGINFRAME", "SOVO_ENDGROUP", "SOVO_ENDFRAME"}),
            (std::vector<std::string>{"SOVO_BEGINGROUP 12 0,100,200,0 1 [02 ref 100,50 rot 450]",
                                      "SOVO_BEGINFRAME 0,100,200,0 1 300 450 5,6", "SOVO_ENDFRAME", "SOVO_ENDGROUP"}));
}

TEST_F(RdFlwText, NumberingByLevel) {
  FlwFile f;
  f.Styles({{1, "bu=\\218,bz=30"}, {2, "bu=\\217"}, {3, "bu=\\219"}}).Page("P");
  std::string text;
  for (int i = 0; i < 14; ++i) text += "<Level1>p<=";
  text += "<Level2>q<=<Level2>q<=<Level7>q<=<Level1>p<=<Level3>s<=<Level3>s<=";
  f.Text(text, "n....,r.1n....x...2,r.2n....x...3,r.3");
  std::vector<std::string> numbers;
  for (const std::string& l : Only(Frame(f), {"SOVO_TEXT"})) numbers.push_back(l.substr(l.find('"')));
  // Roman at level 1 (X for the 10th, XIV for the 14th), decimal at level 2 (a Level digit
  // outside 1 to 4 changes nothing), letters at level 3, each level counting on its own.
  EXPECT_EQ(numbers, (std::vector<std::string>{"\"I.\"", "\"II.\"", "\"III.\"", "\"IV.\"", "\"V.\"", "\"VI.\"",
                                               "\"VII.\"", "\"VIII.\"", "\"IX.\"", "\"X.\"", "\"XI.\"", "\"XII.\"",
                                               "\"XIII.\"", "\"XIV.\"", "\"1.\"", "\"2.\"", "\"3.\"", "\"XV.\"",
                                               "\"A.\"", "\"B.\"",
                                               // the empty paragraph the text's end closes
                                               "\"C.\""}));
}

TEST_F(RdFlwText, BulletShapes) {
  const struct {
    int code;
    std::vector<std::string> items;
  } cases[] = {
      {1, {"SOVO_BEGINPOINTS 2", "SOVO_POINTS 0,30 20,20 0,10", "SOVO_ENDPOINTS"}},
      {4, {"SOVO_BEGINPOINTS 2", "SOVO_POINTS 20,40 40,20 20,0 0,20", "SOVO_ENDPOINTS"}},
      {5, {"SOVO_RECTANGLE 5,35,35,5"}},
      {7, {"SOVO_LINE 20,0 20,40", "SOVO_LINE 0,20 40,20"}},
      {12, {"SOVO_RECTANGLE 0,26,40,13"}},
      {15, {"SOVO_ELLIPSE 0,0,40,40"}},
      {17, {"SOVO_ELLIPSE 30,10,0,40"}},
      {200, {}},
  };
  for (const auto& c : cases) {
    FlwFile f;
    f.Page("P").Text("<+bu=\\" + std::to_string(c.code) + "+bz=20+bc=21>t<=");
    std::vector<std::string> want = {"SOVA_BRUSH 0 0x01000003 0", "SOVA_PEN 0 2,2 0x01000003", "SOVO_FRAMEBOX 0,40,53,0"};
    want.insert(want.end(), c.items.begin(), c.items.end());
    want.push_back("SOVO_FRAMENEXTLINE");
    want.push_back("SOVO_FRAMETEXT \"t\"");
    std::vector<std::string> got = Frame(f);
    got.erase(got.begin(), got.begin() + 5);  // the frame, font and paragraph attributes
    got.resize(want.size());
    EXPECT_EQ(got, want) << c.code;
  }
  // The second form: a number after an "N" counts from 56.
  FlwFile f;
  f.Page("P").Text("<+bu=WingN71+bz=20>t");
  EXPECT_EQ(Only(Frame(f), {"SOVO_ELLIPSE"}), (std::vector<std::string>{"SOVO_ELLIPSE 0,0,40,40"}));
}

TEST_F(RdFlwText, SymbolBullets) {
  FlwFile f;
  f.Record(FLW_SYMBOLS).Group();
  f.Shape(FLW_SHAPE, 0, {{{10, 20}, {70, 20}, {70, 50}, {10, 50}}});
  f.Record(FLW_PATH, FlwFile::PathBody(FlwFile::ObjectStart(0), false, {0, 0}, {FlwSubPath{false, {{90, 90}}}}, {5, 10, 90, 95}));
  f.GroupEnd().Record(FLW_SYMBOLSEND).Page("P");
  f.Text("<+bu=\\23+bz=30>a<=<+bu=\\24>b<=");
  const std::vector<std::string> items = Frame(f);
  const std::vector<std::string> want = {
      "SOVA_BRUSH 0 0x00000000 0", "SOVA_PEN 0 2,2 0x00000000",
      "SOVA_TRANSFORM 2 [0C ref 0,0 dx -5 dy -10] [30 ref 0,0 xx 60/85 yy 60/85]", "SOVO_FRAMEBOX 5,95,118,10",
      // The symbol's records, with thin pens and no breaks.
      "SOVA_PEN 0 2,2 0x01000000", "SOVA_BKMODE 1", "SOVA_BRUSH 0 0x01000001 0", "SOVO_BEGINPOINTS 2",
      "SOVO_POINTS 10,20 70,20 70,50 10,50", "SOVO_ENDPOINTS", "SOVA_PEN 0 2,2 0x01000000", "SOVA_BKMODE 1",
      "SOVA_BRUSH 0 0x01000001 0", "SOVO_BEGINPOINTS 1", "SOVO_POINTS 0,0 90,90", "SOVO_ENDPOINTS",
      "SOVO_FRAMENEXTLINE", "SOVA_TRANSFORM 1 [01 ref 0,0]", "SOVO_FRAMETEXT \"a\""};
  std::vector<std::string> got(items.begin() + 5, items.begin() + 5 + long(want.size()));
  EXPECT_EQ(got, want);
  // Symbol 1 is past the one symbol: the plain bullet box and nothing drawn.
  auto second = std::find(items.begin(), items.end(), "BREAK VECTORGROUP");
  ASSERT_NE(second, items.end());
  second = std::find_if(second, items.end(), [](const std::string& l) { return l.rfind("SOVO_FRAMEBOX", 0) == 0; });
  ASSERT_NE(second, items.end());
  EXPECT_EQ(std::vector<std::string>(second, second + 3),
            (std::vector<std::string>{"SOVO_FRAMEBOX 0,60,80,0", "SOVO_FRAMENEXTLINE", "SOVO_FRAMETEXT \"b\""}));
}

TEST_F(RdFlwText, CharactersAboveAscii) {
  FlwFile f;
  f.Page("P").Text("a\x81\x9c\xe1z");
  EXPECT_EQ(Only(Frame(f), {"SOVO_FRAMETEXT"}), (std::vector<std::string>{"SOVO_FRAMETEXT \"a\xFC\xA3\xDFz\""}));
}

TEST_F(RdFlwText, LongTextsInWindowsAndRecords) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "<Level" + std::to_string(1 + i % 4) + "+fs=" + std::to_string(100 + i) + ">" +
                                      std::string(size_t(40 + i * 7), char('a' + i % 26)) + "<=";
  FlwFile f;
  f.Styles({{1, "bu=\\217,fc=20"}, {2, "bu=\\5,bz=40"}}).Page("P");
  f.Text(text, "n....,r.1n....x...3,r.2", {{{0, 1000}, {2000, 1000}, {2000, 0}, {0, 0}}}, 700);
  f.End();
  const std::string path = f.WriteFile(dir_.path(), "W.PRS");
  // Every paragraph resumes from the spot as it first went out.
  for (size_t breaks : {1, 2, 7}) EXPECT_EQ(ReplayDifferenceOf(VWGETRTNS, path, FIID_FREELANCE, breaks), "") << breaks;
  // The runs hold every character once, across windows and records.
  std::string runs;
  for (const std::string& l : Only(Read(f).items, {"SOVO_FRAMETEXT"})) runs += l.substr(16, l.size() - 17);
  std::string plain;
  for (int i = 0; i < 60; ++i) plain += std::string(size_t(40 + i * 7), char('a' + i % 26));
  EXPECT_EQ(runs, plain);
}

}  // namespace
