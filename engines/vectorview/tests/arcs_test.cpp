// Arcs and pies of the angle and sweep forms on a y-up page, checked by where their ink lands.
#include "fixture.h"

namespace {

// A 400 x 300 page with y upward, one unit a pixel: the centre (200, 150) is the window's centre.
std::string UpPage(const VectorItems& items) {
  return DrawingScript(Header(0, 300, 400, 0, 96, 96, CHVF_RGB | CHVF_FLIPY), {items});
}

// The quarters of the window round its centre that hold ink, as "ur ul ll lr" (upper right,
// upper left, lower left, lower right) with a dash for a clean one; each quarter is looked at
// on its diagonal, at the given distance from the centre.
std::string Quarters(VectorHost& host, int distance) {
  static const int kSigns[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
  static const char* const kNames[4] = {"ur", "ul", "ll", "lr"};
  std::string out;
  for (int q = 0; q < 4; ++q) {
    const int cx = 200 + kSigns[q][0] * distance * 707 / 1000, cy = 150 + kSigns[q][1] * distance * 707 / 1000;
    bool ink = false;
    for (int dy = -3; dy <= 3 && !ink; ++dy)
      for (int dx = -3; dx <= 3 && !ink; ++dx) ink = host.Pixel(cx + dx, cy + dy) != RGB(255, 255, 255);
    out += std::string(out.empty() ? "" : " ") + (ink ? kNames[q] : "-");
  }
  return out;
}

TEST(VectorArcs, InkLandsWhereTheAnglesSay) {
  const LOGPEN thick{PS_SOLID, {5, 5}, RGB(0, 0, 0)}, none{PS_NULL, {0, 0}, 0};
  const LOGBRUSH red{BS_SOLID, RGB(255, 0, 0), 0};
  const SOVRECT upright{100, 250, 300, 50};  // the y-up page's box: its top is the larger y
  const struct {
    const char* name;
    VectorItems items;
    int distance;
    const char* quarters;
  } cases[] = {
      {"pie 0 to 90 degrees: the upper right quarter",
       VectorItems().Record(SOVA_PEN, none).Record(SOVA_BRUSH, red).Record(SOVO_PIEANGLES, SOVARCANGLES{upright, 0, 900}),
       50, "ur - - -"},
      {"pie 90 to 360 degrees: three quarters",
       VectorItems().Record(SOVA_PEN, none).Record(SOVA_BRUSH, red).Record(SOVO_PIEANGLES, SOVARCANGLES{upright, 900, 3600}),
       50, "- ul ll lr"},
      {"sweep of 90 from straight above the centre: to the left",
       VectorItems().Record(SOVA_PEN, thick).Record(SOVO_MOVETO, POINTS{200, 250}).Record(SOVO_ARCSWEEP, SOVARCSWEEP{{200, 150}, 900}),
       100, "- ul - -"},
      {"sweep of 90 from straight below the centre: to the right",
       VectorItems().Record(SOVA_PEN, thick).Record(SOVO_MOVETO, POINTS{200, 50}).Record(SOVO_ARCSWEEP, SOVARCSWEEP{{200, 150}, 900}),
       100, "- - - lr"},
      {"sweep of -90 from the right: clockwise, the short way",
       VectorItems().Record(SOVA_PEN, thick).Record(SOVO_MOVETO, POINTS{300, 150}).Record(SOVO_ARCSWEEP, SOVARCSWEEP{{200, 150}, -900}),
       100, "- - - lr"},
      {"sweep of 270 from the right: the long way round",
       VectorItems().Record(SOVA_PEN, thick).Record(SOVO_MOVETO, POINTS{300, 150}).Record(SOVO_ARCSWEEP, SOVARCSWEEP{{200, 150}, 2700}),
       100, "ur ul ll -"},
      {"pie here of -90 from 0: the lower right quarter",
       VectorItems().Record(SOVA_PEN, none).Record(SOVA_BRUSH, red).Record(SOVO_MOVETO, POINTS{200, 150})
           .Record(SOVO_PIEHERE, SOVPIEHERE{100, 100, 0, -900}),
       50, "- - - lr"},
      {"pie here of 90 from 0: the upper right quarter",
       VectorItems().Record(SOVA_PEN, none).Record(SOVA_BRUSH, red).Record(SOVO_MOVETO, POINTS{200, 150})
           .Record(SOVO_PIEHERE, SOVPIEHERE{100, 100, 0, 900}),
       50, "ur - - -"},
  };
  for (const auto& c : cases) {
    ScopedOptions mode(LVMS_STRETCH);
    VectorHost host(400, 300);
    host.Show(UpPage(c.items));
    host.Repaint();
    EXPECT_EQ(Quarters(host, c.distance), c.quarters) << c.name;
  }
}

}  // namespace

namespace {

// A text in a group turned a quarter turn about its start: on a y-down and on a y-up page its
// run goes up from the start, as the group's points turn, not down.
TEST(VectorArcs, TextTurnsWithItsGroupOnEitherPage) {
  PlxSetFixedMetricFonts(TRUE);
  for (bool up : {false, true}) {
    ScopedOptions mode(LVMS_STRETCH);
    VectorHost host(400, 300);
    SOVTRANSFORM t{};
    t.flags = SOVT_ROTATE;
    t.refX = 200, t.refY = 150;
    t.angle = 900;
    struct {
      SOVBEGINGROUP g;
      SOVTRANSFORM t;
    } group{{12, up ? SOVRECT{0, 300, 400, 0} : SOVRECT{0, 0, 400, 300}, 1}, t};
    LOGFONT lf{};
    lf.lfHeight = 20;
    VectorItems items;
    items.Record(SOVO_BEGINGROUP, group).Record(SOVA_FONT, lf);
    items.Record(SOVO_TEXT, SOVTEXT{{200, 150}, TA_BASELINE | TA_LEFT, 4}, "Turn").Empty(SOVO_ENDGROUP);
    host.Show(DrawingScript(up ? Header(0, 300, 400, 0, 96, 96, CHVF_RGB | CHVF_FLIPY) : Header(0, 0, 400, 300), {items}));
    host.Repaint();
    int above = 0, below = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 180; x < 220; ++x)
        if (host.Pixel(x, y) != RGB(255, 255, 255)) (y < 150 ? above : below)++;
    EXPECT_GT(above, 20) << (up ? "y-up" : "y-down");
    EXPECT_EQ(below, 0) << (up ? "y-up" : "y-down");
  }
  PlxSetFixedMetricFonts(FALSE);
}

}  // namespace
