// The worksheet-family reader through the real chunker: every chunk, evicted and rebuilt from
// its own spot in a fresh instance, equals its first build, and the chunks hold exactly the
// cells of the file, on sheets wider than one band.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include <fileid.h>

#include "reader_host.h"
#include "restart_equivalence.h"
#include "test_env.h"
#include "wksbuilder.h"

namespace {

using Cells = std::map<std::pair<uint32_t, uint32_t>, std::string>;

std::string Module() { return std::string(PLX_BIN_DIR) + "/rdwks.so"; }

// A data cell as ReadSheetCells gives it: storage and the ten value bytes in hex.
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
std::string IntCell(int32_t v) { return DataCell(0, &v, 4); }
std::string DoubleCell(double v) { return DataCell(4, &v, 8); }

void CheckFile(const std::string& path, int16_t id, int sections, const std::vector<Cells>* want) {
  ReaderHost host(Module(), path, id);
  ASSERT_TRUE(host.ok()) << path;
  RestartReport r = CheckRestartEquivalence(host);
  EXPECT_EQ(r.sections, sections) << path;
  for (auto& m : r.mismatches) ADD_FAILURE() << path << ": " << m;
  if (!want) return;
  for (int s = 0; s < sections; ++s) {
    SheetContent got = ReadSheetCells(host, s);
    for (auto& pr : got.problems) ADD_FAILURE() << "section " << s << ": " << pr;
    for (auto& [at, text] : got.cells)
      if (!(*want)[s].count(at))
        ADD_FAILURE() << "section " << s << " cell " << at.first << "," << at.second << " extra: " << text;
    for (auto& [at, text] : (*want)[s]) {
      auto it = got.cells.find(at);
      if (it == got.cells.end()) {
        ADD_FAILURE() << "section " << s << " cell " << at.first << "," << at.second << " missing";
      } else {
        EXPECT_EQ(it->second, text) << "section " << s << " cell " << at.first << "," << at.second;
      }
    }
  }
}

// Random rows of integers, numbers, labels (some longer than a text piece) and string formulas,
// `columns` wide, in row order; sheet bits go into the column word at `shift`.
// With works, a cell-format record follows every cell record.
void RandomSheet(WksFile& w, std::mt19937& rng, int columns, int rows, int sheet, int shift,
                 Cells* cells, bool works = false) {
  for (int r = 0; r < rows; ++r) {
    if (rng() % 9 == 0) continue;  // rows without a cell
    for (int c = 0; c < columns; ++c) {
      uint16_t word = static_cast<uint16_t>((sheet << shift) | c);
      switch (rng() % 6) {
        case 0: break;
        case 1: {
          int16_t v = static_cast<int16_t>(rng() % 20000 - 10000);
          w.Integer(word, r, v);
          (*cells)[{r, c}] = IntCell(v);
          break;
        }
        case 2: {
          double v = (rng() % 100000) / 7.0;
          w.Number(word, r, v, 0x02);
          (*cells)[{r, c}] = DoubleCell(v);
          break;
        }
        case 3: {
          std::string t(1 + rng() % (rng() % 10 == 0 ? 250 : 12), static_cast<char>('a' + rng() % 26));
          w.Label(word, r, t, "'\"^"[rng() % 3]);
          (*cells)[{r, c}] = "t:" + t;
          break;
        }
        case 4: {
          std::string t = "s" + std::to_string(r) + "." + std::to_string(c);
          w.StringFormula(word, r);
          if (works) w.WorksFormat(0);
          w.String(word, r, t);
          (*cells)[{r, c}] = "t:" + t;
          break;
        }
        default: w.Blank(word, r); break;
      }
      // Number classes only: a time format would clear an integer's value.
      if (works) w.WorksFormat(static_cast<uint16_t>((rng() & 0x6010) | (rng() % 5) << 5 | (rng() % 8) << 10));
    }
  }
}

TEST(RdWksRestart, WideSheetsRebuildAndHoldTheirCells) {
  ScopedTempDir dir;
  for (int columns : {24, 30, 61}) {
    SCOPED_TRACE(columns);
    std::mt19937 rng(columns);
    WksFile w;
    for (int c = 0; c < columns; c += 3) w.Width(c, static_cast<uint8_t>(4 + c % 20));
    std::vector<Cells> want(1);
    RandomSheet(w, rng, columns, 250, 0, 8, &want[0]);
    CheckFile(w.WriteFile(dir.path(), "W" + std::to_string(columns) + ".WK1"), FIID_123R2, 1, &want);
  }
}

TEST(RdWksRestart, WorksSheetWithCellFormats) {
  ScopedTempDir dir;
  std::mt19937 rng(11);
  WksFile w(0x404);
  w.Record(0x5405, ByteBuilder().Le16(0));
  std::vector<Cells> want(1);
  RandomSheet(w, rng, 40, 120, 0, 8, &want[0], true);
  CheckFile(w.WriteFile(dir.path(), "WORKS.WKS"), FIID_WORKSSS, 1, &want);
}

TEST(RdWksRestart, PackedSheetsAreSectionsOfTheirOwn) {
  // Record 0xF3 then a split of 64 columns (6 column bits): three sheets in the column word.
  ScopedTempDir dir;
  std::mt19937 rng(3);
  WksFile w;
  w.Record(0xF3, ByteBuilder().Le16(0));
  w.Record(95, ByteBuilder().U8(11).Le16(40).Repeat(0, 18));
  std::vector<Cells> want(3);
  for (int s = 0; s < 3; ++s) RandomSheet(w, rng, 30, 60, s, 6, &want[s]);
  CheckFile(w.WriteFile(dir.path(), "PACKED.WK1"), FIID_QUATTROPRO, 3, &want);
}

TEST(RdWksRestart, ColumnMajorCellsComeOutRowByRow) {
  ScopedTempDir dir;
  std::mt19937 rng(8);
  WksFile w(0x5120);
  w.LengthBytes();
  std::vector<Cells> want(1);
  const int columns = 33, rows = 90;
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) {
      if (rng() % 3 == 0) continue;
      if (rng() % 2) {
        int16_t v = static_cast<int16_t>(rng() % 2000 - 1000);
        w.Integer(c, r, v);
        want[0][{r, c}] = IntCell(v);
      } else {
        std::string t = "c" + std::to_string(c) + "r" + std::to_string(r);
        w.Label(c, r, t);
        want[0][{r, c}] = "t:" + t;
      }
    }
  }
  CheckFile(w.WriteFile(dir.path(), "COLS.WQ1"), FIID_QUATTROPRO, 1, &want);
}

TEST(RdWksRestart, Samples) {
  struct Sample {
    const char* name;
    int16_t id;
  };
  int seen = 0;
  for (Sample s : {Sample{"PF.WK1", FIID_123R2}, Sample{"testLotus123.wks", FIID_123R1},
                   Sample{"KSBASE.WQ1", FIID_QUATTROPRO}}) {
    std::string path = std::string(PLX_SAMPLES_DIR) + "/" + s.name;
    if (!std::filesystem::exists(path)) continue;
    SCOPED_TRACE(s.name);
    ++seen;
    ReaderHost host(Module(), path, s.id);
    ASSERT_TRUE(host.ok());
    RestartReport r = CheckRestartEquivalence(host);
    EXPECT_GE(r.sections, 1);
    for (auto& m : r.mismatches) ADD_FAILURE() << m;
    SheetContent cells = ReadSheetCells(host, 0);
    EXPECT_TRUE(cells.problems.empty());
    EXPECT_GT(cells.cells.size(), 5u);
  }
  if (!seen) GTEST_SKIP() << "samples absent";
}

}  // namespace
