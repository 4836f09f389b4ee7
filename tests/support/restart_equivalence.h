// Restart equivalence: what proves a reader's spot. The document is read through the chunker,
// each chunk kept as first built; then every chunk is evicted and fetched again in reverse
// order, so each is rebuilt from its own spot with the reader coming from somewhere else: by
// default each rebuild runs in a fresh reader instance whose bytes past the spot are poisoned
// (ReaderHost::RenewInstance), so a reader that keeps part of its position outside the spot is
// caught. Every rebuilt chunk must equal its first build byte for byte, and after each rebuild
// the section records (fonts, headers, tables, row formats, graphic objects, sheet arrays) must
// be exactly as the first pass left them: the same handles, the same bytes.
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
  std::vector<std::string> mismatches;  // one line per chunk or record that differs
  ChunkSet first;                       // the chunks as first built
};

struct RestartOptions {
  int maxSteps = 1000000;
  bool freshInstance = true;  // rebuild each chunk in a new, poisoned reader instance
  BYTE poison = 0xA5;
};

// A section's records as the chunker holds them: each block's handle, count and bytes.
struct SectionRecords {
  struct Block {
    HGLOBAL handle = 0;
    LONG count = 0;
    std::vector<BYTE> bytes;
    std::vector<std::string> names;  // font entries: the face names of their atoms
    bool operator==(const Block&) const = default;
  };
  Block fonts, headers, tableData, tableIndex, graphics, sheet;
  WORD tableCount = 0;
  bool operator==(const SectionRecords&) const = default;
};
SectionRecords TakeSectionRecords(const ReaderHost& host, int section);
// What differs between two takes, in words; empty when they are the same.
std::string DescribeRecordChange(const SectionRecords& before, const SectionRecords& after);

// Reads everything through host (which must be freshly opened) and checks every chunk.
RestartReport CheckRestartEquivalence(ReaderHost& host, const RestartOptions& options);
inline RestartReport CheckRestartEquivalence(ReaderHost& host, int maxSteps = 1000000) {
  RestartOptions o;
  o.maxSteps = maxSteps;
  return CheckRestartEquivalence(host, o);
}

// ---- Spreadsheet sections ------------------------------------------------------------------

// The cells a spreadsheet section's complete chunks hold, in the script reader's cell syntax:
// "t:TEXT" (the pieces joined) or "d:STORAGE:HEX" (the ten value bytes); empty cells are absent.
// A cell that two chunks hold, or a slot pointing outside the chunk's records, is a problem.
struct SheetContent {
  std::map<std::pair<uint32_t, uint32_t>, std::string> cells;  // (row, column)
  std::vector<std::string> problems;
};
SheetContent ReadSheetCells(ReaderHost& host, int section);
