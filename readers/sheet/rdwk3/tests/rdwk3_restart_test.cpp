// The 1-2-3 Release 3 reader through the real chunker: every chunk, rebuilt from its own spot
// in a fresh instance, equals its first build, and each sheet's chunks hold exactly its cells,
// on sheets wider than one band whose row formats span several blocks of the user store.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fileid.h>

#include "sheet_cells.h"
#include "test_env.h"
#include "wk3builder.h"

namespace {

TEST(RdWk3Restart, WideSheetsRebuildAndHoldTheirCells) {
  ScopedTempDir dir;
  for (int columns : {25, 40}) {
    SCOPED_TRACE(columns);
    std::mt19937 rng(columns);
    const int sheets = 3, rows = 90;
    Wk3File w(sheets - 1, static_cast<uint8_t>(columns - 1), rows - 1);
    for (int s = 0; s < sheets; ++s)
      w.Extent(uint8_t(s), uint8_t(columns - 1), rows - 1).Width(uint8_t(s), {{1, uint8_t(12 + s)}, {3, 4}});
    // Row formats: most rows their own, some sharing an earlier row's.
    for (int s = 0; s < sheets; ++s) {
      for (int r = 0; r < rows; r += 1 + rng() % 3) {
        if (r > 2 && rng() % 4 == 0) {
          w.RowShares(uint8_t(s), uint16_t(r), uint16_t(s), uint16_t(r - 2));
        } else {
          w.RowFormat(uint8_t(s), uint16_t(r),
                      {{uint8_t(rng() % 0x70), uint8_t(rng() % 5)}, {uint8_t(0x72)}, {uint8_t(0x23), 10}});
        }
      }
    }
    std::vector<SheetCells> want(sheets);
    for (int s = 0; s < sheets; ++s) {
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
          switch (rng() % 6) {
            case 0: break;
            case 1: {
              uint16_t word = static_cast<uint16_t>(rng() % 4000) * 2;
              w.Small(uint8_t(s), uint16_t(r), uint8_t(c), word);
              int32_t v = word / 2;
              want[s][{r, c}] = SheetDataText(0, &v, 4);
              break;
            }
            case 2: {
              double v = (rng() % 100000) / 8.0;
              w.Number(uint8_t(s), uint16_t(r), uint8_t(c), v);
              std::string ten = Wk3File::Real10(v).String();
              want[s][{r, c}] = SheetDataText(6, ten.data(), 10);
              break;
            }
            case 3: {
              std::string t(1 + rng() % (rng() % 10 == 0 ? 300 : 12), char('a' + rng() % 26));
              w.Label(uint8_t(s), uint16_t(r), uint8_t(c), t);
              want[s][{r, c}] = "t:" + t;
              break;
            }
            case 4: {
              std::string t = "s" + std::to_string(s) + "." + std::to_string(r) + "." + std::to_string(c);
              w.StringFormula(uint8_t(s), uint16_t(r), uint8_t(c), t);
              want[s][{r, c}] = "t:" + t;
              break;
            }
            default: {
              double v = -1.0 * (rng() % 1000);
              w.Formula(uint8_t(s), uint16_t(r), uint8_t(c), v);
              std::string ten = Wk3File::Real10(v).String();
              want[s][{r, c}] = SheetDataText(6, ten.data(), 10);
              break;
            }
          }
        }
      }
    }
    ExpectSheetsRebuild(std::string(PLX_BIN_DIR) + "/rdwk3.so",
                        w.WriteFile(dir.path(), "W" + std::to_string(columns) + ".WK3"), FIID_123R3, want);
  }
}

}  // namespace
