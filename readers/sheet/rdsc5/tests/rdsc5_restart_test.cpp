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

#include "reader_host.h"
#include "restart_equivalence.h"
#include "sc5builder.h"
#include "test_env.h"

namespace {

using Cells = std::map<std::pair<uint32_t, uint32_t>, std::string>;

std::string DataCell(int storage, const void* value, size_t n) {
  uint8_t b[10] = {};
  std::memcpy(b, value, n);
  std::string out = "d:" + std::to_string(storage) + ":";
  char hex[3];
  for (uint8_t x : b) {
    std::snprintf(hex, sizeof hex, "%02x", x);
    out += hex;
  }
  return out;
}

TEST(RdSc5Restart, WideSheetsRebuildAndHoldTheirCells) {
  ScopedTempDir dir;
  for (int columns : {25, 40}) {
    SCOPED_TRACE(columns);
    std::mt19937 rng(columns);
    const int sheets = 3, rows = 70;
    Sc5File s(rows, uint16_t(columns), sheets);
    std::vector<Cells> want(sheets);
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
              want[k][{r, c}] = DataCell(4, &v, 8);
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
    ReaderHost host(std::string(PLX_BIN_DIR) + "/rdsc5.so",
                    s.WriteFile(dir.path(), "W" + std::to_string(columns) + ".CAL"), FIID_SUPERCALC5);
    ASSERT_TRUE(host.ok());
    RestartReport rep = CheckRestartEquivalence(host);
    EXPECT_EQ(rep.sections, sheets);
    EXPECT_GT(rep.chunks, sheets);
    for (auto& m : rep.mismatches) ADD_FAILURE() << m;
    for (int k = 0; k < sheets && k < rep.sections; ++k) {
      SheetContent got = ReadSheetCells(host, k);
      for (auto& pr : got.problems) ADD_FAILURE() << pr;
      EXPECT_EQ(got.cells.size(), want[k].size()) << "sheet " << k;
      for (auto& [at, text] : want[k]) {
        auto it = got.cells.find(at);
        if (it == got.cells.end()) {
          ADD_FAILURE() << "sheet " << k << " cell " << at.first << "," << at.second << " missing";
        } else {
          EXPECT_EQ(it->second, text) << k << ":" << at.first << "," << at.second;
        }
      }
    }
  }
}

}  // namespace
