// The Framework reader through the real chunker: every chunk, rebuilt from its own spot in a
// fresh instance, equals its first build, over a document with all three section kinds
// (long text frames inside nested containers, a sheet wider than one band with a widening row, and a
// database), and each sheet section holds exactly its cells.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <fileid.h>

#include "fwkbuilder.h"
#include "reader_host.h"
#include "restart_equivalence.h"
#include "sheet_cells.h"
#include "test_env.h"

namespace {

std::string LongText(std::mt19937& rng, int paragraphs) {
  std::string t;
  for (int i = 0; i < paragraphs; ++i) {
    t += "Paragraph " + std::to_string(i) + " ";
    for (int w = 0; w < 20 + int(rng() % 40); ++w) t += std::string(1 + rng() % 8, char('a' + rng() % 26)) + " ";
    if (i % 7 == 3) t += FwkFile::Attr(1) + "bold part" + FwkFile::Attr(0);
    if (i % 11 == 5) t += FwkFile::Page(uint8_t(i % 10));
    else t += FwkFile::Para(uint8_t(i % 5), uint8_t(60 + i % 5), uint8_t(1 + 4 * (i % 3)), uint8_t(i % 2 ? 5 : 255));
  }
  return t;
}

TEST(RdFwkRestart, AllSectionKindsRebuild) {
  ScopedTempDir dir;
  std::mt19937 rng(7);
  FwkFile w;
  w.Container(0x300, {0x302, 0x306, 0x304}, FwkFrame().Named(0x3F0));
  w.TextFrame(0x302, LongText(rng, 120), FwkFrame().Parent(0x300).Named(0x3F2).Tab(4));
  w.Container(0x306, {0x308}, FwkFrame().Parent(0x300));
  w.TextFrame(0x308, LongText(rng, 30), FwkFrame().Parent(0x306).Tab(0x41).TabList(0x41, {6, 20}));
  w.TextFrame(0x304, LongText(rng, 60), FwkFrame().Parent(0x300));
  w.Name(0x3F0, "box").Name(0x3F2, "first text");
  // A sheet of two column bands: 30 columns, 150 rows, row 80 with 36 cells.
  const int columns = 30, rows = 150;
  std::vector<uint16_t> rowIds;
  for (int r = 0; r < rows; ++r) rowIds.push_back(uint16_t(0x1000 + r * 0x80));
  w.Sheet(0x400, 0x402, rowIds, FwkFrame().Named(0x404));
  w.Columns(0x402, std::vector<uint8_t>(columns, 9)).Name(0x404, "grid");
  SheetCells before, after;
  for (int r = 0; r < rows; ++r) {
    int n = r == 80 ? 36 : columns;
    std::vector<uint16_t> cells;
    for (int c = 0; c < n; ++c) cells.push_back(rng() % 4 == 0 ? uint16_t(1) : uint16_t(rowIds[r] + 2 + 2 * c));
    w.Row(rowIds[r], cells);
    for (int c = 0; c < n; ++c) {
      if (cells[c] & 1) continue;
      std::string t = std::to_string(r) + ":" + std::to_string(c);
      w.Cell(cells[c], uint8_t(c % 2 ? 8 : 7), t, uint8_t(c % 4));
      (r < 80 ? before : after)[{uint32_t(r < 80 ? r : r - 80), uint32_t(c)}] = "t:" + t;
    }
  }
  // A database of 40 records with 3 fields.
  std::vector<uint16_t> records{0x7000};
  for (int r = 0; r < 40; ++r) records.push_back(uint16_t(0x7100 + r * 0x10));
  w.Sheet(0x4F0, 0x4F2, records, FwkFrame(), true).Columns(0x4F2, {8, 10, 12});
  w.Row(0x7000, {0x7002, 0x7004, 0x7006}).Cell(0x7002, 7, "name").Cell(0x7004, 7, "town").Cell(0x7006, 8, "age");
  for (int r = 0; r < 40; ++r) {
    uint16_t id = records[r + 1];
    w.Row(id, {uint16_t(id + 2), uint16_t(id + 5), uint16_t(id + 6)});
    w.Cell(uint16_t(id + 2), 7, "n" + std::to_string(r)).Cell(uint16_t(id + 6), 8, std::to_string(20 + r));
  }
  ReaderHost host(std::string(PLX_BIN_DIR) + "/rdfwk.so", w.WriteFile(dir.path(), "ALL.FW3"), FIID_FRAMEWORK3);
  ASSERT_TRUE(host.ok());
  RestartReport rep = CheckRestartEquivalence(host);
  // Three text frames (one a level down), the sheet and its widened showing, the database.
  EXPECT_EQ(rep.sections, 6);
  EXPECT_GT(rep.chunks, 20);
  for (auto& m : rep.mismatches) ADD_FAILURE() << m;
  if (rep.sections == 6) {
    ExpectSheetCells(host, 3, before);
    ExpectSheetCells(host, 4, after);
  }
}

}  // namespace
