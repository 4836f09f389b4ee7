// rdpic through the chunker: every chunk rebuilt from its spot equals its first build.
#include <gtest/gtest.h>

#include <string>

#include <fileid.h>

#include "picbuilder.h"
#include "restart_equivalence.h"
#include "test_env.h"

namespace {

void CheckRestart(const std::string& path) {
  ReaderHost host(std::string(PLX_BIN_DIR) + "/rdpic.so", path, FIID_LOTUSPIC);
  ASSERT_TRUE(host.ok()) << path;
  RestartReport r = CheckRestartEquivalence(host);
  EXPECT_GT(r.chunks, 3) << path;
  for (auto& m : r.mismatches) ADD_FAILURE() << path << ": " << m;
}

TEST(RdPicRestart, AChartOfManyChunks) {
  // Colours, character sizes, texts with every placement and big polygons, so chunks start
  // after every kind of opcode and with every attribute changed.
  ScopedTempDir dir;
  PicBuilder pic;
  for (int i = 0; i < 400; ++i) {
    pic.Colour(i % 16).CharSize(int16_t(40 + i % 90), int16_t(80 + i % 170)).Move(int16_t(i * 7), int16_t(i * 5));
    pic.Text(uint8_t(i * 13 % 256), "bar " + std::to_string(i)).Line(int16_t(3000 - i), int16_t(i * 3));
    if (i % 9 == 0) {
      std::vector<std::pair<int16_t, int16_t>> pts;
      for (int k = 0; k < 20 + i % 200; ++k) pts.push_back({int16_t(k * 11), int16_t(i + k)});
      pic.Polygon(pts, i % 2);
    }
    if (i % 50 == 0) pic.Text(0x11, std::string(900, 'w'));
  }
  CheckRestart(pic.End().Bytes().WriteFile(dir.path(), "CHART.PIC"));
}

}  // namespace
