// The First Choice reader through the real chunker: every chunk, rebuilt from its own spot in
// a fresh instance, equals its first build, and the chunks hold exactly the titles and cells
// of the file, on a sheet wider than one band whose groups span several store records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include <fileid.h>

#include "fcsbuilder.h"
#include "sheet_cells.h"
#include "test_env.h"

namespace {

TEST(RdFcsRestart, WideSheetRebuildsAndHoldsItsCells) {
  ScopedTempDir dir;
  for (int columns : {25, 40}) {
    SCOPED_TRACE(columns);
    std::mt19937 rng(columns);
    const int rows = 150;
    FcsFile f(uint16_t(columns - 1), rows, columns > 30);
    SheetCells want;
    for (int c = 1; c < columns; ++c) {
      if (rng() % 2) {
        f.ColumnTitle(uint16_t(c), {"col", std::to_string(c)});
        want[{0, c}] = "t:col " + std::to_string(c);
      }
    }
    for (int r = 1; r <= rows; ++r) {
      if (rng() % 3 == 0) {
        f.RowTitle(uint16_t(r), {"row" + std::to_string(r)});
        want[{r, 0}] = "t:row" + std::to_string(r);
      }
      for (int c = 1; c < columns; ++c) {
        switch (rng() % 4) {
          case 0: break;
          case 1:
          case 2: {
            double v = (rng() % 100000) / 8.0;
            f.Number(uint16_t(c), uint16_t(r), v, uint8_t(rng() % 16 & 0x0E), uint8_t(rng() % 4));
            want[{r, c}] = SheetDataText(4, &v, 8);
            break;
          }
          default: {
            std::string t = "p" + std::to_string(r) + "." + std::to_string(c);
            f.Text(uint16_t(c), uint16_t(r), t, rng() % 2);
            want[{r, c}] = "t:" + t;
            break;
          }
        }
      }
    }
    ExpectSheetsRebuild(std::string(PLX_BIN_DIR) + "/rdfcs.so",
                        f.WriteFile(dir.path(), "W" + std::to_string(columns) + ".FCS"), FIID_FIRSTCHOICESS, {want});
  }
}

}  // namespace
