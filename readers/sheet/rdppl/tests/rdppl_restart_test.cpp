// The PFS: Plan reader through the real chunker: every chunk, rebuilt from its own spot in a
// fresh instance, equals its first build, and each sheet's chunks hold exactly its titles and
// cells, on sheets wider than one band.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <fileid.h>

#include "pplbuilder.h"
#include "sheet_cells.h"
#include "test_env.h"

namespace {

TEST(RdPplRestart, WideSheetsRebuildAndHoldTheirCells) {
  ScopedTempDir dir;
  for (int columns : {25, 40}) {
    SCOPED_TRACE(columns);
    std::mt19937 rng(columns);
    const int sheets = 2, rows = 80;
    PplFile p;
    std::vector<SheetCells> want(sheets);
    p.WorksheetTitle("Plan");
    want[0][{0, 0}] = "t:Plan";
    for (int r = 1; r <= rows; r += 1 + rng() % 3) {
      p.RowTitle(uint16_t(r), "row" + std::to_string(r));
      want[0][{r, 0}] = "t:row" + std::to_string(r);
    }
    for (int k = 0; k < sheets; ++k)
      for (int c = 1; c < columns; c += 1 + rng() % 2) {
        p.Column(uint8_t(c), uint8_t(k), "c" + std::to_string(c));
        want[k][{0, c}] = "t:c" + std::to_string(c);
      }
    for (int k = 0; k < sheets; ++k) {
      for (int c = k == 0 ? 1 : 0; c < columns; ++c) {
        for (int r = 1; r <= rows; ++r) {
          switch (rng() % 4) {
            case 0:
            case 3: break;
            case 1: {
              double v = 1 + (rng() % 100000) / 8.0;
              if (rng() % 2) p.Format(uint8_t(c), uint16_t(r), uint8_t(k), uint16_t(rng() % 0x0F));
              p.Number(uint8_t(c), uint16_t(r), uint8_t(k), v);
              want[k][{r, c}] = SheetDataText(4, &v, 8);
              break;
            }
            default: {
              std::string t = "t" + std::to_string(k) + "." + std::to_string(r) + "." + std::to_string(c);
              p.Text(uint8_t(c), uint16_t(r), uint8_t(k), t);
              want[k][{r, c}] = "t:" + t;
              break;
            }
          }
        }
      }
    }
    ExpectSheetsRebuild(std::string(PLX_BIN_DIR) + "/rdppl.so",
                        p.WriteFile(dir.path(), "W" + std::to_string(columns) + ".PLN"), FIID_PFSPLAN, want);
  }
}

}  // namespace
