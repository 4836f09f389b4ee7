// rdpgl through the chunker: every chunk rebuilt from its spot equals its first build, for
// plots of plotutils and gnuplot (HP-GL, HP-GL 1.5 and HP-GL/2 with encoded polylines).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fileid.h>

#include "bitmap_pixels.h"
#include "bytebuilder.h"
#include "restart_equivalence.h"
#include "test_env.h"
#include "peers.h"

namespace {

void CheckRestart(const std::string& path) {
  ReaderHost host(std::string(PLX_BIN_DIR) + "/rdpgl.so", path, FIID_HPGL);
  ASSERT_TRUE(host.ok()) << path;
  RestartReport r = CheckRestartEquivalence(host);
  EXPECT_GT(r.chunks, 2) << path;
  for (auto& m : r.mismatches) ADD_FAILURE() << path << ": " << m;
}

int Sh(const ScopedTempDir& dir, const std::string& command) {
  return std::system(("cd '" + dir.path() + "' && " + command + " 2>/dev/null").c_str());
}

TEST(RdPglRestart, PlotutilsPlots) {
  PLX_REQUIRE_TOOLS("graph");
  ScopedTempDir dir;
  ASSERT_EQ(Sh(dir, "awk 'BEGIN{for(i=0;i<2000;i++) print i/100, sin(i/50)*i/20}' > data"), 0);
  for (const char* version : {"1", "1.5", "2"}) {
    SCOPED_TRACE(version);
    const std::string name = std::string("G") + version + ".PGL";
    ASSERT_EQ(Sh(dir, std::string("HPGL_VERSION=") + version + " graph -T hpgl -C -m 2 -S 4 -F Stick -L 'A title' data > " + name), 0);
    CheckRestart(dir.File(name));
  }
}

TEST(RdPglRestart, GnuplotPlots) {
  PLX_REQUIRE_TOOLS("gnuplot");
  ScopedTempDir dir;
  for (const char* terminal : {"hpgl", "pcl5"}) {
    SCOPED_TRACE(terminal);
    const std::string name = std::string(terminal) + ".PGL";
    ASSERT_EQ(Sh(dir, std::string("gnuplot -e \"set terminal ") + terminal + "; set output '" + name +
                          "'; set title 'Waves'; set samples 800; plot sin(x)*x with filledcurves, cos(x) with linespoints\""),
              0);
    CheckRestart(dir.File(name));
  }
}

TEST(RdPglRestart, StateChangedOnEveryGroup) {
  // Pens, fonts, terminators, relative mode, polygons and encoded data changing all the time,
  // so each chunk starts with a different plotter state.
  ScopedTempDir dir;
  std::string plot = "IN;IP0,0,20000,20000;SC0,1000,0,1000;NP32;";
  for (int i = 0; i < 600; ++i) {
    const std::string n = std::to_string(i % 997);
    plot += "PC" + std::to_string(i % 32) + "," + n + ",0,0;SP" + std::to_string(i % 32) + ";LT" + std::to_string(i % 9) + ";";
    plot += (i % 2 ? "PR" : "PA") + n + ",1;PD" + n + ",2," + n + ",3,7,7;PU;DT" + char('a' + i % 3) + ";LBtext" + n + char('a' + i % 3);
    plot += "SI0." + std::to_string(i % 90) + ",0.3;PM0;PD1,1,2,2,5,9;PM2;FP;EP;";
    plot += "PE<\x40\xc0=\x45\xc5\x46\xc7;";
  }
  CheckRestart(ByteBuilder().Str(plot).WriteFile(dir.path(), "STATE.PGL"));
}

}  // namespace
