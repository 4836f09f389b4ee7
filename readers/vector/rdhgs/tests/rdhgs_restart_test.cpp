// rdhgs through the chunker: every chunk rebuilt from its spot equals its first build, also
// inside long point lists, open groups and a presentation's later charts.
#include <gtest/gtest.h>

#include <string>

#include <fileid.h>

#include "hgbuilder.h"
#include "restart_equivalence.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

// Builds large chart files in a temporary directory, opens each through the reader library and
// compares chunks rebuilt from their saved spots with their first build. A minimum chunk count
// makes a test fail when its input is too small to split, while the section count must match
// exactly. Wave supplies the long point lists, and BusyChart3 supplies a chart that is used both
// alone and inside a presentation.
void CheckRestart(const std::string& path, int16_t id, int minChunks, int sections = 1) {
  ReaderHost host(std::string(PLX_BIN_DIR) + "/rdhgs.so", path, id);
  ASSERT_TRUE(host.ok()) << path;
  RestartReport r = CheckRestartEquivalence(host);
  EXPECT_GE(r.chunks, minChunks) << path;
  EXPECT_EQ(r.sections, sections) << path;
  for (auto& m : r.mismatches) ADD_FAILURE() << path << ": " << m;
}

// Both coordinates are reduced before the cast so that they fit 16 bits: x wraps at 9000, y at
// 7000. Wave(5, 3) gives (0,0), (3,3), (6,6), (9,9), (12,12).
HgBuilder::Points Wave(int n, int seed) {
  HgBuilder::Points pts;
  for (int i = 0; i < n; ++i) pts.push_back({int16_t(i * 3 % 9000), int16_t((i * seed) % 7000)});
  return pts;
}

// Groups holding every kind of record, with long lists of each kind.
HgBuilder BusyChart3() {
  HgBuilder c = HgBuilder::Chart3();
  c.Header3(0, 0, 10000, 7500);
  // Twelve rounds take the 0x112E value through 0 to 11 and the marker kind through 1 to 12.
  for (int g = 0; g < 12; ++g) {
    c.GroupTransform({1.5f, 0, 0, 0.5f, float(g * 10), 0});
    c.Group(0, 0, 5000, 5000);
    c.Colour(0x1100, uint8_t(g + 1)).Colour(0x110B, 255, uint8_t(g * 20), 40, 60).Attr(0x112E, uint16_t(g % 12));
    c.Attr(0x1120, uint16_t(g * 3)).Attr(0x112B, uint16_t(g % 3)).Attr(0x112D, uint16_t(g % 2));
    c.Ellipse(0x1021, 100, 100, 50, 40).Rect(0x1071, int16_t(3 + g % 6), 20, 0, 500, 400, 0);
    c.Poly(0x1050, {Wave(300 + g * 40, 7), Wave(5, 3)});
    // Even rounds send 0x1091 and odd ones 0x1061, with first sub-paths of 900 to 2000 points.
    c.Poly(g % 2 ? 0x1061 : 0x1091, {Wave(900 + g * 100, 11), Wave(130, 5), Wave(2, 1)});
    c.Markers(Wave(150 + g, 13), 40, uint16_t(1 + g % 13), g % 2 == 0);
    c.ItemTransform({2.0f, 0, 0, 2.0f, 5, 5});
    // The remainder is taken before the OR, so round 6 passes 0x2002.
    c.Text(10, 20, 3000, 500, "label " + std::to_string(g), 4.0f, uint16_t(g % 4 | 0x2000));
    c.EndGroup();
  }
  return c.End();
}

TEST(RdHgsRestart, LongListsAndGroupsOfA3xChart) {
  ScopedTempDir dir;
  CheckRestart(BusyChart3().Bytes().WriteFile(dir.path(), "BUSY.CH3"), FIID_HARVARD3CHART, 10);
}

TEST(RdHgsRestart, A2xChart) {
  ScopedTempDir dir;
  HgBuilder c = HgBuilder::Chart2();
  c.Header2(0, 5000, 0, 0).Words30(1, 2).SymbolChoice(3);
  for (int i = 0; i < 60; ++i) {
    c.Title(int16_t(i % 4), 1.9f, uint8_t(i % 4), "Title " + std::to_string(i), uint8_t(i % 8));
    c.TextHere("here", 2);
    // The first list grows from 200 points to 1380 over the 60 rounds.
    c.Objects({HgBuilder::CodeWords({9, 300, 10, int16_t(i % 4)}), HgBuilder::Code2(2, Wave(200 + i * 20, 3)),
               HgBuilder::Code2(3, Wave(40, 9), 1), HgBuilder::CodeText(10, 20, "obj"),
               HgBuilder::CodeWords({23, 100, 100, 20, 30, 0, 1}), HgBuilder::CodeWords({25, 20, 0, 0, 50, 50, 0, 0})});
  }
  CheckRestart(c.End().Bytes().WriteFile(dir.path(), "OLD.CHT"), FIID_HARVARD2CHART, 10);
}

TEST(RdHgsRestart, APresentationCrossingCharts) {
  ScopedTempDir dir;
  BusyChart3().Bytes().WriteFile(dir.path(), "ONE.CH3");
  HgBuilder two = HgBuilder::Chart3();
  two.Header3(0, 0, 8000, 6000).Group(0, 0, 10, 10).Poly(0x1050, {Wave(3000, 17)}).EndGroup();
  two.End().Bytes().WriteFile(dir.path(), "two.ch3");
  HgBuilder p = HgBuilder::Presentation();
  // Four names give three sections: the missing chart is left out, ONE.CH3 counts twice, and
  // TWO.CH3 must match two.ch3 despite its case.
  p.Name404(20, "C:\\HG\\ONE.CH3").Name404(20, "MISSING.CH3").Name404(20, "TWO.CH3").Name404(20, "ONE.CH3").End();
  CheckRestart(p.Bytes().WriteFile(dir.path(), "SHOW.PRS"), FIID_HARVARD3PRES, 20, 3);
}

TEST(RdHgsRestart, Version4Pages) {
  ScopedTempDir dir;
  HgBuilder c = HgBuilder::Chart3(true);
  c.SlideTable({"First", "Second", "Third"});
  for (int page = 0; page < 3; ++page) {
    c.Header3(0, 0, 9000, 6000).Group(0, 0, 10, 10).Poly(0x1062, {Wave(1500, 5 + page)}).EndGroup().PageEnd();
  }
  CheckRestart(c.End().Bytes().WriteFile(dir.path(), "PAGES.CH3"), FIID_HARVARD3CHART, 6, 3);
}

}  // namespace
