// The XyWrite reader through the real chunker: every chunk, evicted and rebuilt from its own
// spot last to first, equals its first build byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "doc_restart.h"
#include "test_env.h"
#include "xybuilder.h"

namespace {

TEST(RdXyRestart, LongDocumentRebuildsByteForByte) {
  ScopedTempDir dir;
  XyText t;
  for (int i = 0; i < 400; ++i) {
    if (i % 20 == 0) t.Cmd("TS10,20R,30C");
    if (i % 20 == 5) t.Cmd("TS+2,+2");
    if (i % 15 == 0) t.Cmd("LM" + std::to_string(i % 12)).Cmd("IP5,-3");
    if (i % 9 == 0) t.Cmd("CT");
    if (i % 9 == 4) t.Cmd("LS2").Cmd("SZ10").Cmd("MDBO").Cmd("JU");
    if (i % 9 == 7) t.Cmd("CO");
    if (i % 11 == 0) t.Open("RHA header ").Cmd("MDIT").Text("text ").Cmd("PN").Close();
    if (i % 13 == 0) t.Open("FN note").Cmd("DA").Text(" more").Close();
    if (i % 6 == 0) t.Cmd("MD+UL");
    if (i % 6 == 3) t.Cmd("MDNM");
    t.Text("paragraph ").Text(std::to_string(i)).Text(" words enough to fill a line or two").Para();
  }
  ExpectDocumentRebuilds(PLX_BIN_DIR "/rdxy.so", t.WriteFile(dir.path(), "LONG.XY"), 1033);
}

}  // namespace
