// rdsdw through the chunker: every chunk rebuilt from its spot equals its first build.
#include <gtest/gtest.h>

#include <string>

#include <fileid.h>

#include "restart_equivalence.h"
#include "sdwbuilder.h"
#include "test_env.h"

namespace {

// Writes one drawing large enough for more than three chunks, in which objects that leave pen
// state behind alternate with ones that depend on it, and reports each mismatch the restart check
// finds as a failure of its own.
TEST(RdSdwRestart, ADrawingOfManyChunks) {
  ScopedTempDir dir;
  SdwBuilder d(8000, 6000);
  for (int i = 0; i < 300; ++i) {
    d.Object(2, SdwBody().Point(int16_t(i), 0).Point(0, int16_t(i)).Pen(uint8_t(i % 4), uint8_t(i % 5), uint8_t(i), 0, 0));
    d.Object(6, SdwBody().Rect(0, 0, int16_t(i), 40).Fill(2, uint32_t(i), 0x445566, uint16_t(i % 13)).Skip(8));
    d.Object(13, SdwBody().Point(0, 0).Word(1).Word(1).Text("Times", 0, int16_t(i)).Colour(uint32_t(i)).Word(uint16_t(i))
                     .Word(0).Word(0).Word(0).CStr(std::string(i % 40 ? 10 : 700, 'k')));
    // 400 points need more than three full batches of RDSDW_MAXPOINTS: 3 * 128 = 384 leaves 16 for
    // a fourth.
    if (i % 20 == 0) {
      SdwBody list = SdwBody().Pen(1, 0, 0, 0, 0).Word(400);
      for (int k = 0; k < 400; ++k) list.Point(int16_t(k), int16_t(i));
      d.Object(4, list);
    }
    if (i % 7 == 0) d.Object(14);
  }
  ReaderHost host(std::string(PLX_BIN_DIR) + "/rdsdw.so", d.Bytes().WriteFile(dir.path(), "MANY.SDW"), FIID_AMIDRAW);
  ASSERT_TRUE(host.ok());
  RestartReport r = CheckRestartEquivalence(host);
  EXPECT_GT(r.chunks, 3);
  for (auto& m : r.mismatches) ADD_FAILURE() << m;
}

}  // namespace
