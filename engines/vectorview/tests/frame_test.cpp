// Text frames with the fixed-metric font (glyphs half as wide as the font is high): wrapping at
// blanks, alignment, spacing, inline boxes and a paragraph that crosses a chunk end.
#include "fixture.h"

namespace {

class FixedFonts : public ::testing::Test {
 protected:
  void SetUp() override { PlxSetFixedMetricFonts(TRUE); }
  void TearDown() override { PlxSetFixedMetricFonts(FALSE); }
};

LOGFONT Font(int height) {
  LOGFONT lf{};
  lf.lfHeight = int16_t(-height);
  std::strcpy(lf.lfFaceName, "Helv");
  return lf;
}

VectorItems Frame(int width, WORD align = 0, WORD line = 0, WORD para = 0) {
  VectorItems v;
  v.Record(SOVA_FONT, Font(20))
      .Record(SOVO_BEGINFRAME, SOVBEGINFRAME{{100, 50, int16_t(100 + width), 500}, 0, 0, 0, {0, 0}})
      .Record(SOVA_FRAMEINDENTS, SOVFRAMEINDENTS{0, 0, 0})
      .Value(SOVA_FRAMEALIGN, align)
      .Record(SOVA_FRAMESPACING, SOVFRAMESPACING{line, para});
  return v;
}

VectorItems& Text(VectorItems& v, const std::string& t) { return v.Record(SOVO_FRAMETEXT, WORD(t.size()), t); }

// The text drawn: "x y text" per TextOut, the alignment calls left out.
std::string Runs(const std::string& trace) {
  std::string out;
  size_t at = 0;
  while ((at = trace.find("TextOut ", at)) != std::string::npos) {
    size_t end = trace.find('\n', at);
    out += trace.substr(at + 8, end - at - 8) + "\n";
    at = end;
  }
  return out;
}

TEST_F(FixedFonts, WordsWrapAtTheWidthAndAFullWordMovesOn) {
  struct Case {
    const char* what;
    int width;
    WORD align, line, para;
    std::string text;
    const char* want;
  } cases[] = {
      {"wrap", 100, 0, 0, 0, "aaaa bbbb cccc", "100 66 \"aaaa \"\n100 86 \"bbbb cccc\"\n"},
      {"a word that fills the line exactly moves on (>=)", 100, 0, 0, 0, "aaaaa bbbb", "100 66 \"aaaaa \"\n100 86 \"bbbb\"\n"},
      {"a word wider than the frame stays on its own line", 50, 0, 0, 0, "aaaaaaaaaa bb",
       "100 66 \"aaaaaaaaaa \"\n100 86 \"bb\"\n"},
      {"right", 100, SOFA_RIGHT, 0, 0, "aaaa bbbb cccc", "150 66 \"aaaa \"\n110 86 \"bbbb cccc\"\n"},
      {"centre", 100, SOFA_CENTER, 0, 0, "aaaa bbbb cccc", "125 66 \"aaaa \"\n105 86 \"bbbb cccc\"\n"},
      // Justified: every word its own run, the slack of 30 spread on all but the last line.
      {"justify", 120, SOFA_JUSTIFY, 0, 0, "aa bb cc dd ee", "100 66 \"aa \"\n140 66 \"bb \"\n180 66 \"cc \"\n"
                                                           "100 86 \"dd \"\n130 86 \"ee\"\n"},
      {"line spacing 150 puts wrapped lines 30 apart", 100, 0, 150, 0, "aaaa bbbb cccc", "100 66 \"aaaa \"\n100 96 \"bbbb cccc\"\n"},
  };
  for (const Case& c : cases) {
    VectorItems v = Frame(c.width, c.align, c.line, c.para);
    Text(v, c.text).Empty(SOVO_FRAMEPARAEND).Empty(SOVO_ENDFRAME).End();
    TracePass pass;
    EXPECT_EQ(Runs(pass.Play(v)), c.want) << c.what;
  }
}

TEST_F(FixedFonts, ParagraphsAdvanceByTheirSpacingAndAnEmptyOneByTheFont) {
  VectorItems v = Frame(200, 0, 0, 200);
  Text(v, "one").Empty(SOVO_FRAMEPARAEND).Empty(SOVO_FRAMEPARAEND);
  Text(v, "two").Empty(SOVO_FRAMEPARAEND).Empty(SOVO_ENDFRAME).End();
  TracePass pass;
  // 200 % of 20 after each paragraph, the empty one measured by the font.
  EXPECT_EQ(Runs(pass.Play(v)), "100 66 \"one\"\n100 146 \"two\"\n");
}

TEST_F(FixedFonts, InlineBoxesTakeTheirPlaceAndRaiseTheLine) {
  VectorItems v = Frame(300);
  Text(v, "ab ");
  v.Record(SOVO_FRAMEBOX, SOVRECT{0, 0, 40, 30}).Record(SOVO_RECTANGLE, SOVRECT{0, -30, 40, 0}).Empty(SOVO_FRAMENEXTLINE);
  Text(v, "cd").Empty(SOVO_FRAMEPARAEND).Empty(SOVO_ENDFRAME).End();
  TracePass pass;
  std::string t = pass.Play(v);
  // The box raises the line's ascent to 30: baselines at 50 + 30.
  EXPECT_EQ(Runs(t), "100 80 \"ab \"\n170 80 \"cd\"\n");
  EXPECT_NE(t.find("Polygon 5"), std::string::npos);  // the box drawn at the frame's origin there
}

TEST_F(FixedFonts, ParagraphAcrossAChunkEndGoesOnOnTheSameLine) {
  TracePass pass;
  VectorItems first = Frame(150);
  Text(first, "aaaa ").End();
  VectorItems second;
  Text(second, "bbbb cccc dddd").Empty(SOVO_FRAMEPARAEND).Empty(SOVO_ENDFRAME).End();
  EXPECT_EQ(Runs(pass.Play(first)), "100 66 \"aaaa \"\n");
  EXPECT_EQ(Runs(pass.Play(second)), "150 66 \"bbbb \"\n100 86 \"cccc dddd\"\n");
}

}  // namespace

namespace {

TEST_F(FixedFonts, FittedFrameTakesItsWidthAboutTheCentre) {
  // 80 wide about the centre of (0, 0)-(200, 100): from x = 60; at 0 degrees its height is the box's.
  VectorItems v;
  v.Record(SOVA_FONT, Font(20)).Record(SOVO_BEGINFRAME, SOVBEGINFRAME{{0, 0, 200, 100}, SOFR_FIT, 80, 0, {0, 0}});
  Text(v, "aaaa bbbb").Empty(SOVO_FRAMEPARAEND).Empty(SOVO_ENDFRAME).End();
  TracePass pass;
  EXPECT_EQ(Runs(pass.Play(v)), "60 16 \"aaaa \"\n60 36 \"bbbb\"\n");
}

}  // namespace
