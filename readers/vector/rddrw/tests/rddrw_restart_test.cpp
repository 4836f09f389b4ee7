// rddrw through the chunker: every chunk rebuilt from its spot equals its first build, also
// inside long point lists, open groups, paths and clips, and in run-coded files.
#include <gtest/gtest.h>

#include <string>

#include <fileid.h>

#include "drwbuilder.h"
#include "restart_equivalence.h"
#include "tempfiles.h"
#include "test_env.h"

namespace {

// Neighbouring points differ, so a point lost or sent twice at a chunk border changes the output.
std::vector<std::pair<int16_t, int16_t>> Wave(int n, int seed) {
  std::vector<std::pair<int16_t, int16_t>> pts;
  for (int i = 0; i < n; ++i) pts.push_back({int16_t(i * 2 % 3000), int16_t((i * seed) % 4000)});
  return pts;
}

// Odd rounds fill their group of four with path, line, text and block. In even rounds the path of
// kind 27 becomes a clip group that takes in line and text, so the outer group stays open with two
// to go and later rounds nest inside it.
DrwBuilder Busy(uint8_t coding) {
  DrwBuilder d(coding);
  d.Extent(0, 0, 3000, 4000).Version(5);
  for (int i = 0; i < 20; ++i) d.FontDef(uint8_t(i), int16_t(100 + i), 400, "Face " + std::to_string(i));
  for (int g = 0; g < 15; ++g) {
    DrwObject group(2);
    group.Box(0, 0, 100, 100).Long(0).Words({4});
    d.Object(group);
    DrwObject path(uint8_t(g % 2 ? 17 : 27));
    path.Offset(5, 0).Box(0, 0, 50, 50).Extended(3).Fill(0x20, 1, 2, 3).Long(0).Words({2});
    d.Object(path);
    DrwObject shape(10);
    shape.Flags(2).Delta(5, 10).Pen(255, 0, 0).Box(0, 0, 20, 30).Fill(0xC3, 9, 9, 9).Words({0, 0, 20, 30, 5});
    d.Object(shape);
    DrwObject poly(1);
    poly.Angle(450).Extended(0, 5).Fill(0x30, 4, 5, 6).Words({0, 0});
    // 300 to 1000 points, so each list has at least two full batches of 128 where a break can
    // fall.
    d.Object(poly).Points(Wave(300 + g * 50, 7));
    DrwObject line(8);
    line.Fill(0, 0, 0, 0).Words({0, 0});
    // One point more than a batch.
    d.Object(line).Points(Wave(129, 3));
    DrwObject text(5);
    text.Flags(1).Words({0}).Byte(uint8_t(g)).Words({5, 120, 0, 0, 10, 20, 0}).Byte(1);
    d.Object(text).Text("hello");
    DrwObject block(25);
    block.Offset(10, 20).Words({0, 0, 100, 200});
    d.Object(block).BlockFont(4, uint8_t(g + 3), 3, 90, 2).Runs({DrwBuilder::Run4(1, 2, "run one"), DrwBuilder::Run4(3, 4, "run two")});
  }
  return d.End();
}

void CheckRestart(const std::string& path, int minChunks) {
  // The minimum matters: a file that fits one chunk would pass without a single restart.
  ReaderHost host(std::string(PLX_BIN_DIR) + "/rddrw.so", path, FIID_MICROGRAFX);
  ASSERT_TRUE(host.ok()) << path;
  RestartReport r = CheckRestartEquivalence(host);
  EXPECT_GE(r.chunks, minChunks) << path;
  for (auto& m : r.mismatches) ADD_FAILURE() << path << ": " << m;
}

TEST(RdDrwRestart, PlainAndRunCoded) {
  ScopedTempDir dir;
  CheckRestart(Busy(1).Bytes().WriteFile(dir.path(), "PLAIN.DRW"), 5);
  CheckRestart(Busy(2).Bytes().WriteFile(dir.path(), "CODED.DRW"), 5);
}

}  // namespace
