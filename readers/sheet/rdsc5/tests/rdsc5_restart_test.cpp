// The SuperCalc 5 reader through the real chunker: every chunk, rebuilt from its own spot in a
// fresh instance, equals its first build, and each sheet's chunks hold exactly its cells, on
// sheets wider than one band with row, column and cell formats.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fileid.h>

#include "reader_driver.h"
#include "sheet_cells.h"
#include "sc5builder.h"
#include "test_env.h"

namespace {

TEST(RdSc5Restart, WideSheetsRebuildAndHoldTheirCells) {
  ScopedTempDir dir;
  for (int columns : {25, 40}) {
    SCOPED_TRACE(columns);
    std::mt19937 rng(columns);
    const int sheets = 3, rows = 70;
    Sc5File s(rows, uint16_t(columns), sheets);
    std::vector<SheetCells> want(sheets);
    for (int k = 0; k < sheets; ++k) {
      s.BeginSheet().SheetFormat(10, 1, 0x01).Column(2, 14, 0x20, 0).Column(5, 4);
      for (int r = 0; r < rows; ++r) {
        if (rng() % 3 == 0) s.Row(uint16_t(r), uint8_t(rng() % 0x40));
        else s.Row(uint16_t(r));
        int last = -2;
        for (int c = 0; c < columns; ++c) {
          if (rng() % 4 == 0) continue;
          int at = last == c - 1 && rng() % 2 ? -1 : c;  // a type-50 record when it follows on
          last = c;
          switch (rng() % 4) {
            case 0:
            case 1: {
              double v = (rng() % 100000) / 8.0;
              s.Number(at, v, uint8_t(rng() % 0x20), rng() % 2 ? 16 : 0);
              want[k][{r, c}] = SheetDataText(4, &v, 8);
              break;
            }
            case 2: {
              std::string t(1 + rng() % (rng() % 10 == 0 ? 200 : 12), char('a' + rng() % 26));
              s.Label(at, t);
              want[k][{r, c}] = "t:" + t;
              break;
            }
            default: {
              std::string t = "x" + std::to_string(k) + "." + std::to_string(r) + "." + std::to_string(c);
              s.Text(at, t);
              want[k][{r, c}] = "t:" + t;
              break;
            }
          }
        }
      }
      s.EndSheet();
    }
    ExpectSheetsRebuild(std::string(PLX_BIN_DIR) + "/rdsc5.so",
                        s.WriteFile(dir.path(), "W" + std::to_string(columns) + ".CAL"), FIID_SUPERCALC5, want);
  }
}

// Inputs the fuzz target found: every read, replayed from its spot, shows what it first showed.
TEST(RdSc5Restart, FoundInputsReplayAsFirstRead) {
  EXPECT_EQ(FoundInputsReplayDifference(std::string(PLX_BIN_DIR) + "/rdsc5.so",
                                        PLX_SOURCE_DIR "/readers/sheet/rdsc5/tests/found", FIID_SUPERCALC5),
            "");
}

}  // namespace
