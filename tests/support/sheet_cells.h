// The restart tests' side of a sheet's cells: a data cell in ReadSheetCells' syntax, and the
// check that a section's chunks hold exactly the expected cells.
//
//   SheetCells want;
//   want[{row, column}] = SheetDataText(CHST_DOUBLE, &v, 8);   // or "t:" + text
//   ExpectSheetCells(host, 0, want);
//   ExpectSheetsRebuild(PLX_BIN_DIR "/rdxxx.so", path, FIID_XXX, {want});  // the whole check
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "restart_equivalence.h"

using SheetCells = std::map<std::pair<uint32_t, uint32_t>, std::string>;

// "d:STORAGE:HEX" of the ten value bytes, n of them given.
inline std::string SheetDataText(int storage, const void* value, size_t n) {
  uint8_t b[10] = {};
  std::memcpy(b, value, n < sizeof b ? n : sizeof b);
  std::string out = "d:" + std::to_string(storage) + ":";
  char hex[3];
  for (uint8_t x : b) {
    std::snprintf(hex, sizeof hex, "%02x", x);
    out += hex;
  }
  return out;
}

// Every expected cell is in the section's chunks with its value, and no other cell is.
inline void ExpectSheetCells(ReaderHost& host, int section, const SheetCells& want) {
  SCOPED_TRACE("section " + std::to_string(section));
  SheetContent got = ReadSheetCells(host, section);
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

// The sheet restart tests' whole check: every chunk of the file rebuilds from its spot, there is
// one section per expected sheet and more chunks than sheets, and each section holds exactly
// its sheet's cells.
inline void ExpectSheetsRebuild(const std::string& module, const std::string& file, int16_t fileId,
                                const std::vector<SheetCells>& want) {
  const int sheets = int(want.size());
  ReaderHost host(module, file, fileId);
  ASSERT_TRUE(host.ok());
  RestartReport rep = CheckRestartEquivalence(host);
  EXPECT_EQ(rep.sections, sheets);
  EXPECT_GT(rep.chunks, sheets);
  for (auto& m : rep.mismatches) ADD_FAILURE() << m;
  for (int k = 0; k < sheets && k < rep.sections; ++k) ExpectSheetCells(host, k, want[k]);
}
