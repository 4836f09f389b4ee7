// The Enable reader through the real chunker: every chunk, rebuilt from its own spot in a fresh
// instance, equals its first build, and each sheet's chunks hold exactly its cells, on sheets
// wider than one band, with defaults that change part way and several sheets.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fileid.h>

#include "ensbuilder.h"
#include "sheet_cells.h"
#include "test_env.h"

namespace {

TEST(RdEnsRestart, WideSheetsRebuildAndHoldTheirCells) {
  ScopedTempDir dir;
  for (int columns : {25, 40}) {
    SCOPED_TRACE(columns);
    std::mt19937 rng(columns);
    const int sheets = 2, rows = 80;
    EnsFile e(0x32, uint16_t(columns));
    e.Defaults(10, 0x04).Sheets();
    std::vector<SheetCells> want(sheets);
    for (int k = 0; k < sheets; ++k) {
      for (int r = 1; r <= rows; ++r) {
        if (r == rows / 2) e.Defaults(10, uint8_t(0x10 | (k + 1)));
        for (int c = 1; c <= columns; ++c) {
          switch (rng() % 4) {
            case 0: break;
            case 1: {
              std::string v = EnsFile::Bcd(uint8_t(0x40 + rng() % 4), std::to_string(rng() % 100000));
              e.Number(uint16_t(c), uint16_t(r), v, uint8_t(rng() % 0x40), uint8_t(rng() % 5), uint8_t(k));
              want[k][{r - 1, c - 1}] = SheetDataText(8, v.data(), 8);
              break;
            }
            case 2: {
              std::string t(1 + rng() % (rng() % 10 == 0 ? 200 : 12), char('a' + rng() % 26));
              e.Label(uint16_t(c), uint16_t(r), t, 0, uint8_t(k));
              want[k][{r - 1, c - 1}] = "t:" + t;
              break;
            }
            default: {
              std::string t = "f" + std::to_string(k) + "." + std::to_string(r) + "." + std::to_string(c);
              e.Formula(uint16_t(c), uint16_t(r), t, 10, 0, 2, uint8_t(k));
              want[k][{r - 1, c - 1}] = "t:" + t;
              break;
            }
          }
        }
      }
      if (k + 1 < sheets) e.Sheets();
    }
    ExpectSheetsRebuild(std::string(PLX_BIN_DIR) + "/rdens.so",
                        e.WriteFile(dir.path(), "W" + std::to_string(columns) + ".SSF"), FIID_ENABLESS, want);
  }
}

}  // namespace
