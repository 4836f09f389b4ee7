// The Excel reader through the real chunker: every chunk, rebuilt from its own spot in a fresh
// instance, equals its first build, and the chunks hold exactly the cells of the file, on
// sheets wider than one band.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include <fileid.h>

#include "reader_host.h"
#include "restart_equivalence.h"
#include "test_env.h"
#include "xlbuilder.h"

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

TEST(RdXlRestart, WideSheetsRebuildAndHoldTheirCells) {
  ScopedTempDir dir;
  for (int version : {2, 3, 4}) {
    for (int columns : {24, 40}) {
      SCOPED_TRACE(std::to_string(version) + "/" + std::to_string(columns));
      std::mt19937 rng(version * 100 + columns);
      const int rows = 150;
      XlFile x(version);
      x.Dimensions(0, rows, 0, static_cast<uint16_t>(columns));
      x.ColumnWidth(2, 5, 14 * 256);
      Cells want;
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
          switch (rng() % 5) {
            case 0: break;
            case 1: {
              int32_t v = static_cast<int32_t>(rng() % 60000);
              x.Integer(r, c, static_cast<uint16_t>(v));
              want[{r, c}] = DataCell(0, &v, 4);
              break;
            }
            case 2: {
              double v = (rng() % 100000) / 8.0;
              x.Number(r, c, v);
              want[{r, c}] = DataCell(4, &v, 8);
              break;
            }
            case 3: {
              std::string t(1 + rng() % (rng() % 10 == 0 ? 250 : 12), char('a' + rng() % 26));
              x.Label(r, c, t);
              want[{r, c}] = "t:" + t;
              break;
            }
            default: {
              std::string t = "s" + std::to_string(r) + "." + std::to_string(c);
              const uint8_t res[8] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
              x.Formula(r, c, res);
              x.StringResult(t);
              want[{r, c}] = "t:" + t;
              break;
            }
          }
        }
      }
      int16_t id = version == 2 ? FIID_EXCEL2 : version == 3 ? FIID_EXCEL3 : FIID_EXCEL4;
      ReaderHost host(std::string(PLX_BIN_DIR) + "/rdxl.so",
                      x.WriteFile(dir.path(), "W" + std::to_string(version) + ".XLS"), id);
      ASSERT_TRUE(host.ok());
      RestartReport rep = CheckRestartEquivalence(host);
      EXPECT_EQ(rep.sections, 1);
      for (auto& m : rep.mismatches) ADD_FAILURE() << m;
      SheetContent got = ReadSheetCells(host, 0);
      for (auto& pr : got.problems) ADD_FAILURE() << pr;
      EXPECT_EQ(got.cells.size(), want.size());
      for (auto& [at, text] : want) {
        auto it = got.cells.find(at);
        if (it == got.cells.end()) {
          ADD_FAILURE() << "cell " << at.first << "," << at.second << " missing";
        } else {
          EXPECT_EQ(it->second, text) << at.first << "," << at.second;
        }
      }
    }
  }
}

}  // namespace
