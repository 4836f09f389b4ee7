// rdpgl on plots other programs write: the geometry of what our items draw against what hp2xx
// draws from the same plot (its normalised HP-GL output), scale aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include <fileid.h>
#include <vector.h>

#include "bitmap_pixels.h"
#include "rdpgl.h"
#include "reader_driver.h"
#include "test_env.h"
#include "peers.h"

namespace {

// The pen-down points of a plot in drawing order: bounding box, first and last.
struct Ink {
  std::vector<std::pair<double, double>> points;
  double minX = 1e18, maxX = -1e18, minY = 1e18, maxY = -1e18;
  void Add(double x, double y) {
    points.push_back({x, y});
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  double Aspect() const { return (maxX - minX) / (maxY - minY); }
  // A point as a fraction of the box.
  std::pair<double, double> Place(size_t i) const {
    return {(points[i].first - minX) / (maxX - minX), (points[i].second - minY) / (maxY - minY)};
  }
};

// Plays the items as far as lines go: current point, relative mode, point lists, rectangles
// and the scaling entries of the item transform.
Ink OurInk(const std::string& path) {
  ReaderDriver d(VWGETRTNS);
  EXPECT_EQ(d.Open(path, FIID_HPGL), VWERR_OK);
  d.Section();
  EXPECT_GT(d.ReadToEnd(), 0);
  Ink ink;
  double cx = 0, cy = 0;
  bool relative = false;
  std::vector<SOVTRANSFORM> transform;
  auto device = [&](double x, double y) {
    for (const SOVTRANSFORM& t : transform) {
      if (t.flags & SOVT_IDENTITY) continue;
      double nx = t.refX + (t.flags & SOVT_XOFFSET ? t.xOffset : 0) +
                  (x - t.refX) * (t.flags & SOVT_XSCALE && t.xFromXDen ? double(t.xFromXNum) / t.xFromXDen : 1);
      double ny = t.refY + (t.flags & SOVT_YOFFSET ? t.yOffset : 0) +
                  (y - t.refY) * (t.flags & SOVT_YSCALE && t.yFromYDen ? double(t.yFromYNum) / t.yFromYDen : 1);
      x = nx, y = ny;
    }
    ink.Add(x, y);
  };
  // The start of the figure being drawn: a closed figure ends where it began.
  std::pair<double, double> figure{0, 0};
  auto move = [&](const BYTE* p) {
    int16_t x, y;
    std::memcpy(&x, p, 2), std::memcpy(&y, p + 2, 2);
    cx = relative ? cx + x : x, cy = relative ? cy + y : y;
  };
  bool listStart = false;
  for (const SortnRecord& c : d.Rec().Calls()) {
    if (c.id != SORTN_VECTOROBJECT && c.id != SORTN_VECTORATTR) continue;
    const WORD id = static_cast<WORD>(std::strtoul(c.text.c_str() + c.text.find(' ') + 1, nullptr, 10));
    const BYTE* p = c.data.data();
    switch (id) {
      case SOVA_POINTRELATIVE: relative = p[0] || p[1]; break;
      case SOVA_TRANSFORM:
        transform.assign(reinterpret_cast<const SOVTRANSFORM*>(p + 2), reinterpret_cast<const SOVTRANSFORM*>(p + 2) + (p[0] | p[1] << 8));
        break;
      case SOVO_MOVETO:
        move(p);
        figure = {cx, cy};
        break;
      case SOVO_BEGINPATH: figure = {cx, cy}; break;
      case SOVO_CLOSEFIGURE:
        cx = figure.first, cy = figure.second;
        device(cx, cy);
        break;
      case SOVO_BEGINPOINTS: listStart = true; break;
      case SOVO_POINTS:
        for (size_t k = 0; k + 4 <= c.data.size(); k += 4) {
          if (listStart) device(cx, cy), listStart = false;
          move(p + k);
          device(cx, cy);
        }
        break;
      case SOVO_RECTANGLETO: {
        device(cx, cy);
        const double x0 = cx, y0 = cy;
        move(p);
        device(cx, cy);
        cx = x0, cy = y0;
        break;
      }
      default: break;
    }
  }
  return ink;
}

// hp2xx's normalised HP-GL: pen-up moves and pen-down points in absolute numbers.
Ink TheirInk(const std::string& path) {
  const std::string out = RunTool("hp2xx -q -m hpgl -f - '" + path + "' 2>/dev/null");
  Ink ink;
  static const std::regex kMove("P([UD])(-?[0-9.]+),(-?[0-9.]+)");
  bool upPending = false;
  double ux = 0, uy = 0;
  for (std::sregex_iterator m(out.begin(), out.end(), kMove), end; m != end; ++m) {
    const double x = std::stod((*m)[2]), y = std::stod((*m)[3]);
    if ((*m)[1] == "U") {
      upPending = true, ux = x, uy = y;
      continue;
    }
    if (upPending && (ink.points.empty() || ink.points.back() != std::make_pair(ux, uy))) ink.Add(ux, uy);
    upPending = false;
    ink.Add(x, y);
  }
  return ink;
}

void ExpectSameShape(const Ink& ours, const Ink& theirs, const char* what) {
  ASSERT_GT(ours.points.size(), 10u) << what;
  ASSERT_GT(theirs.points.size(), 10u) << what;
  EXPECT_NEAR(ours.Aspect(), theirs.Aspect(), 0.01 * theirs.Aspect()) << what;
  for (size_t i : {size_t(0), size_t(1)}) {
    const auto a = ours.Place(i == 0 ? 0 : ours.points.size() - 1);
    const auto b = theirs.Place(i == 0 ? 0 : theirs.points.size() - 1);
    EXPECT_NEAR(a.first, b.first, 0.01) << what << (i ? " last point" : " first point");
    EXPECT_NEAR(a.second, b.second, 0.01) << what << (i ? " last point" : " first point");
  }
}

class RdPglPlots : public ::testing::Test {
 protected:
  void SetUp() override {
    PLX_REQUIRE_TOOLS("hp2xx");
  }
  int Sh(const std::string& command) {
    return std::system(("cd '" + dir_.path() + "' && " + command + " 2>/dev/null").c_str());
  }
  ScopedTempDir dir_;
};

TEST_F(RdPglPlots, PlotutilsCurvesOfEveryVersion) {
  PLX_REQUIRE_TOOLS("graph");
  ASSERT_EQ(Sh("awk 'BEGIN{for(i=0;i<300;i++) print i/10, sin(i/20)*i}' > data"), 0);
  for (const char* v : {"1", "1.5", "2"})
    ASSERT_EQ(Sh(std::string("HPGL_VERSION=") + v + " graph -T hpgl -g 0 -m 1 data > C" + v + ".PGL"), 0);
  // Version 2 writes every curve in polygon mode, edged and left open (the pen is up when the
  // polygon ends): hp2xx draws it open, ending at the curve's last point.
  for (const char* v : {"1", "1.5", "2"}) {
    const std::string path = dir_.File(std::string("C") + v + ".PGL");
    ExpectSameShape(OurInk(path), TheirInk(path), (std::string("version ") + v).c_str());
  }
}

TEST_F(RdPglPlots, GnuplotCurves) {
  PLX_REQUIRE_TOOLS("gnuplot");
  ASSERT_EQ(Sh("gnuplot -e \"set terminal hpgl; set output 'GP.PGL'; unset border; unset tics; unset key; "
               "set samples 400; plot sin(x)*x; set output\""),
            0);
  // gnuplot leaves P1 and P2 to the plotter's defaults, which differ from device to device:
  // both readers are given the 10000 x 7500 its scaling assumes.
  ASSERT_EQ(Sh("sed -i 's/^IN;$/IN;IP0,0,10000,7500;/' GP.PGL"), 0);
  ExpectSameShape(OurInk(dir_.File("GP.PGL")), TheirInk(dir_.File("GP.PGL")), "gnuplot");
}

TEST_F(RdPglPlots, GnuplotEncodedPolylines) {
  // gnuplot's PCL 5 terminal writes HP-GL/2 with its lines as PE data, behind a PCL switch.
  PLX_REQUIRE_TOOLS("gnuplot");
  ASSERT_EQ(Sh("gnuplot -e \"set terminal pcl5; set output 'P5.PGL'; unset border; unset tics; unset key; "
               "set samples 400; plot sin(x)*x; set output\""),
            0);
  ExpectSameShape(OurInk(dir_.File("P5.PGL")), TheirInk(dir_.File("P5.PGL")), "gnuplot PCL 5");
}

TEST_F(RdPglPlots, UserScalingOntoP1AndP2) {
  // User units of different ranges per axis onto a box of another shape, moved off the origin.
  std::string plot = "IN;IP1000,500,9000,4500;SC-50,150,0,40;PU-50,0;PD";
  for (int i = 0; i <= 40; ++i) plot += std::to_string(i * 5 - 50) + "," + std::to_string(i % 2 ? 40 : i / 2) + ",";
  plot += "150,40;PU;";
  ASSERT_EQ(Sh("printf '%s' '" + plot + "' > SC.PGL"), 0);
  ExpectSameShape(OurInk(dir_.File("SC.PGL")), TheirInk(dir_.File("SC.PGL")), "user scaling");
}

}  // namespace
