// Restart equivalence: what proves a reader's spot. The document is read through the chunker,
// each chunk kept as first built; then every chunk is evicted and fetched again in reverse
// order, so each is rebuilt from its own spot with the reader coming from somewhere else. Every
// rebuilt chunk must equal its first build byte for byte.
//
// plx_reader builds a reader's tests/<reader>_restart_test.cpp with chunker_testkit
// (tests/support/CMakeLists.txt); the test runs:
//   ReaderHost host(std::string(PLX_BIN_DIR) + "/rdxxx.so", path, FIID_XXX);
//   RestartReport r = CheckRestartEquivalence(host);  // r.mismatches must be empty
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "reader_host.h"

struct RestartReport {
  int sections = 0;
  int chunks = 0;
  std::vector<std::string> mismatches;  // one line per chunk that differs
  ChunkSet first;                       // the chunks as first built
};

// Reads everything through host (which must be freshly opened) and checks every chunk.
RestartReport CheckRestartEquivalence(ReaderHost& host, int maxSteps = 1000000);

// ---- Spreadsheet sections ------------------------------------------------------------------

// The cells a spreadsheet section's complete chunks hold, in the script reader's cell syntax:
// "t:TEXT" (the pieces joined) or "d:STORAGE:HEX" (the ten value bytes); empty cells are absent.
// A cell that two chunks hold, or a slot pointing outside the chunk's records, is a problem.
struct SheetContent {
  std::map<std::pair<uint32_t, uint32_t>, std::string> cells;  // (row, column)
  std::vector<std::string> problems;
};
SheetContent ReadSheetCells(ReaderHost& host, int section);
