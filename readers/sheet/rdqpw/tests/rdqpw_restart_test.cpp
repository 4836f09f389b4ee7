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
#include "reader_host.h"
#include "restart_equivalence.h"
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

TEST(RdQpwRestart, WideSheetsRebuildAndHoldTheirCells) {
  ScopedTempDir dir;
  for (int columns : {25, 40}) {
    SCOPED_TRACE(columns);
    std::mt19937 rng(columns);
    const int sheets = 3, rows = 80;
    QpwFile q;
    q.Font(1).Style(0x12, 3, 1).Style(0x22, 2, 0);
    std::vector<Cells> want(sheets);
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
              want[s][{r, c}] = DataCell(0, &v, 4);
              break;
            }
            case 2: {
              double v = (rng() % 100000) / 8.0;
              q.Number(uint8_t(c), uint16_t(r), v, style);
              want[s][{r, c}] = DataCell(4, &v, 8);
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
    ReaderHost host(std::string(PLX_BIN_DIR) + "/rdqpw.so",
                    q.WriteFile(dir.path(), "W" + std::to_string(columns) + ".WB1"), FIID_QUATTROPROWIN);
    ASSERT_TRUE(host.ok());
    RestartReport rep = CheckRestartEquivalence(host);
    EXPECT_EQ(rep.sections, sheets);
    EXPECT_GT(rep.chunks, sheets);
    for (auto& m : rep.mismatches) ADD_FAILURE() << m;
    for (int s = 0; s < sheets && s < rep.sections; ++s) {
      SheetContent got = ReadSheetCells(host, s);
      for (auto& pr : got.problems) ADD_FAILURE() << pr;
      EXPECT_EQ(got.cells.size(), want[s].size()) << "sheet " << s;
      for (auto& [at, text] : want[s]) {
        auto it = got.cells.find(at);
        if (it == got.cells.end()) {
          ADD_FAILURE() << "sheet " << s << " cell " << at.first << "," << at.second << " missing";
        } else {
          EXPECT_EQ(it->second, text) << s << ":" << at.first << "," << at.second;
        }
      }
    }
  }
}

}  // namespace
