// HP-GL plots, Lotus PIC pictures and Ami Professional Draw drawings through plxview: each is
// identified by the real identification, and once the vector engine is installed each shows,
// HP-GL with the shape hp2xx gives the same plot, a damaged file without a hang.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bitmap_pixels.h"
#include "picbuilder.h"
#include "plxview_run.h"
#include "sdwbuilder.h"
#include "tempfiles.h"
#include "test_env.h"
#include "peers.h"

namespace {

PicBuilder Chart() {
  PicBuilder p;
  p.Colour(4).Polygon({{100, 100}, {1600, 100}, {1600, 1200}, {100, 1200}}).Colour(1).Move(200, 1500).Text(0x05, "Chart");
  for (int i = 0; i < 20; ++i) p.Move(int16_t(100 + i * 140), 100).Line(int16_t(100 + i * 140), int16_t(200 + i * 90));
  return p.End();
}

SdwBuilder Drawing() {
  SdwBuilder d(7200, 4320);
  d.Object(2, SdwBody().Point(100, 100).Point(7000, 4000).Pen(20, 0, 0, 0, 255));
  d.Object(10, SdwBody().Rect(1000, 1000, 3000, 2500).Fill(10, 0x000000, 0x00FF00, 5).Skip(8));
  d.Object(13, SdwBody().Point(4000, 500).Word(2000).Word(600).Text("Arial", 0x22, 360).Colour(0).Word(1).Word(0)
                   .Word(0).Word(0).CStr("Draw"));
  return d;
}

std::string Plot() {
  std::string plot = "IN;IP0,0,8000,6000;SC0,100,0,100;SP1;PU0,0;PD100,0,100,100,0,100,0,0;PU;SP2;PA10,10;PD";
  for (int i = 0; i <= 80; ++i) plot += std::to_string(10 + i) + "," + std::to_string(10 + (i * i) % 80) + ",";
  return plot + "90,90;PU;LBLabel\x03;";
}

class PlxviewPlots : public ::testing::Test {
 protected:
  static bool EngineThere() { return std::filesystem::exists(std::string(PLX_BIN_DIR) + "/vectorview.so"); }
  ScopedTempDir dir_;
};

TEST_F(PlxviewPlots, EachFormatIsIdentified) {
  const std::string pic = Chart().Bytes().WriteFile(dir_.path(), "CHART.PIC");
  const std::string sdw = Drawing().Bytes().WriteFile(dir_.path(), "DRAW.SDW");
  const std::string pgl = ByteBuilder().Str(Plot()).WriteFile(dir_.path(), "PLOT.PGL");
  PlxviewRun r = RunPlxview("id '" + pic + "' '" + sdw + "' '" + pgl + "' 2>/dev/null");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, pic + ": 1509 Lotus PIC\n" + sdw + ": 1511 Ami Draw\n" + pgl + ": 1522 HP Graphics Language\n");
}

// The ink of a picture file: its trimmed bounding box, as ImageMagick sees it.
bool InkBox(const std::string& png, int* w, int* h) {
  const std::string box = RunTool("convert '" + png + "' -trim -format '%w %h' info:");
  return std::sscanf(box.c_str(), "%d %d", w, h) == 2 && *w > 1 && *h > 1;
}

TEST_F(PlxviewPlots, EachFormatShows) {
  if (!EngineThere()) GTEST_SKIP() << "the vector engine is not built";
  PLX_REQUIRE_TOOLS("convert");
  const std::string files[] = {Chart().Bytes().WriteFile(dir_.path(), "CHART.PIC"),
                               Drawing().Bytes().WriteFile(dir_.path(), "DRAW.SDW"),
                               ByteBuilder().Str(Plot()).WriteFile(dir_.path(), "PLOT.PGL")};
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    const std::string out = f + ".png";
    EXPECT_EQ(RunPlxview("png '" + f + "' --size 800x600 -o '" + out + "' 2>/dev/null").status, 0);
    int w = 0, h = 0;
    EXPECT_TRUE(InkBox(out, &w, &h));
  }
}

TEST_F(PlxviewPlots, HpglHasTheShapeHp2xxGives) {
  if (!EngineThere()) GTEST_SKIP() << "the vector engine is not built";
  PLX_REQUIRE_TOOLS("convert", "hp2xx");
  // No label: hp2xx draws its own stroke font.
  std::string plot = Plot();
  plot.erase(plot.find("LB"));
  const std::string pgl = ByteBuilder().Str(plot).WriteFile(dir_.path(), "SHAPE.PGL");
  ASSERT_EQ(RunPlxview("png '" + pgl + "' --size 1000x1000 -o '" + dir_.File("ours.png") + "' 2>/dev/null").status, 0);
  ASSERT_EQ(std::system(("hp2xx -q -m png -f '" + dir_.File("theirs.png") + "' '" + pgl + "'").c_str()), 0);
  int ow = 0, oh = 0, tw = 0, th = 0;
  ASSERT_TRUE(InkBox(dir_.File("ours.png"), &ow, &oh));
  ASSERT_TRUE(InkBox(dir_.File("theirs.png"), &tw, &th));
  EXPECT_NEAR(double(ow) / oh, double(tw) / th, 0.05 * tw / th) << ow << "x" << oh << " against " << tw << "x" << th;
}

TEST_F(PlxviewPlots, DamagedFilesEnd) {
  if (!EngineThere()) GTEST_SKIP() << "the vector engine is not built";
  // A drawing whose object claims no size, a plot cut inside a label and a message, a chart
  // cut inside a text: each ends, whatever it shows.
  const std::string files[] = {
      SdwBuilder(100, 100).Object(2, SdwBody().Point(1, 2).Point(3, 4).Pen(1, 0, 0, 0, 0), 0).EndAt(4000).Bytes()
          .WriteFile(dir_.path(), "LOOP.SDW"),
      ByteBuilder().Str("IN;PA10,10;PD20,20;LBno terminator;MG\"open").WriteFile(dir_.path(), "CUT.PGL"),
      PicBuilder().Move(1, 1).Line(100, 100).Raw(0xA8).Raw(0x05).Raw('x').Bytes().WriteFile(dir_.path(), "CUT.PIC"),
  };
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    PlxviewRun r = RunShell("timeout 60 " + std::string(PLX_BIN_DIR) + "/plxview png '" + f + "' -o '" + f + ".png' 2>&1");
    // Shown (0), or the view's status text (3); never a hang (124) or a crash.
    EXPECT_TRUE(r.status == 0 || r.status == 3) << r.status << " " << r.out;
  }
}

}  // namespace
