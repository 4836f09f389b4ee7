// The Quattro Pro for Windows reader through the real chunker: every chunk, rebuilt from its
// own spot in a fresh instance, equals its first build, and each sheet's chunks hold exactly
// its cells, on sheets wider than one band stored column by column.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fileid.h>

#include "qpwbuilder.h"
#include "sheet_cells.h"
#include "test_env.h"

namespace {

TEST(RdQpwRestart, WideSheetsRebuildAndHoldTheirCells) {
  ScopedTempDir dir;
  for (int columns : {25, 40}) {
    SCOPED_TRACE(columns);
    std::mt19937 rng(columns);
    const int sheets = 3, rows = 80;
    QpwFile q;
    q.Font(1).Style(0x12, 3, 1).Style(0x22, 2, 0);
    std::vector<SheetCells> want(sheets);
    for (int s = 0; s < sheets; ++s) {
      q.BeginSheet(uint8_t(s), s == 1 ? "Middle" : "").ColumnWidth(1, 2880).ColumnWidth(3, 720);
      q.Dimension(0, 0, uint16_t(columns - 1), rows - 1);
      for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
          uint16_t style = static_cast<uint16_t>(rng() % 3);
          switch (rng() % 5) {
            case 0: break;
            case 1: {
              int32_t v = static_cast<int16_t>(rng() % 60000 - 30000);
              q.Integer(uint8_t(c), uint16_t(r), static_cast<int16_t>(v), style);
              want[s][{r, c}] = SheetDataText(0, &v, 4);
              break;
            }
            case 2: {
              double v = (rng() % 100000) / 8.0;
              q.Number(uint8_t(c), uint16_t(r), v, style);
              want[s][{r, c}] = SheetDataText(4, &v, 8);
              break;
            }
            case 3: {
              std::string t(1 + rng() % (rng() % 10 == 0 ? 300 : 12), char('a' + rng() % 26));
              q.Label(uint8_t(c), uint16_t(r), t, '\'', style);
              want[s][{r, c}] = "t:" + t;
              break;
            }
            default: {
              std::string t = "f" + std::to_string(s) + "." + std::to_string(r) + "." + std::to_string(c);
              q.StringFormula(uint8_t(c), uint16_t(r), t, style);
              want[s][{r, c}] = "t:" + t;
              break;
            }
          }
        }
      }
      q.EndSheet();
    }
    ExpectSheetsRebuild(std::string(PLX_BIN_DIR) + "/rdqpw.so",
                        q.WriteFile(dir.path(), "W" + std::to_string(columns) + ".WB1"), FIID_QUATTROPROWIN, want);
  }
}

}  // namespace
