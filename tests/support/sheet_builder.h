// Spreadsheet sections byte by byte, for tests of the sheet engine: chunks of cell records with
// their slot table, the chunk entries that frame them, and the section's columns and date base.
//
//   SheetSection s;
//   s.Column(9, "A");
//   s.Chunk(0, 0, 3, 0).Text(0, 0, "Hi").Data(1, 0, DoubleCell(1.5));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <chunker.h>

// A data cell of the given storage type and value bytes (display type General, left aligned).
CHCELL DataCell(WORD storage, const std::vector<BYTE>& value, WORD display = CHDT_GENERAL);
CHCELL DoubleCell(double v, WORD display = CHDT_GENERAL, WORD decimals = 0, BYTE numberFlags = 0);
CHCELL IntCell(int32_t v, WORD display = CHDT_GENERAL, WORD decimals = 0, BYTE numberFlags = 0);

class SheetChunk {
 public:
  SheetChunk(WORD firstRow, WORD firstCol, WORD lastRow, WORD lastCol);
  SheetChunk& Text(WORD row, WORD col, const std::string& text, WORD align = 0, WORD attributes = 0);
  SheetChunk& Data(WORD row, WORD col, const CHCELL& cell);
  // A record of any kind with `extra` bytes after its kind word.
  SheetChunk& Record(WORD row, WORD col, WORD kind, const std::vector<BYTE>& extra = {});
  // A slot set to any value (an out-of-range offset, say).
  SheetChunk& Slot(WORD row, WORD col, WORD value);
  // The 4096-byte chunk: records from its start, slots down from offset 4094.
  const std::vector<BYTE>& bytes() const { return b_; }
  CHCHUNKENTRY Entry() const;
  bool complete = true;

 private:
  size_t SlotAt(WORD row, WORD col) const;
  WORD Put(const std::vector<BYTE>& rec);
  WORD firstRow_, firstCol_, lastRow_, lastCol_;
  size_t fill_ = 0;
  std::vector<BYTE> b_;
};

struct SheetSection {
  std::vector<CHCOLUMNINFO> columns;
  std::vector<SheetChunk> chunks;
  LONG dateBase = 0;
  WORD dateFlags = 0;
  bool complete = true;
  int16_t type = CHSEC_SHEET;
  SheetSection& Column(WORD width, const std::string& heading);
  SheetChunk& Chunk(WORD firstRow, WORD firstCol, WORD lastRow, WORD lastCol);
};
