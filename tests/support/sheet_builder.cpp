/*
 * Builds sheet chunks as raw bytes: records grow up from the start of a fixed buffer while a table
 * of two-byte slots, one per cell in row order, grows down from its end. Text and Data lay out
 * their bytes and pass them to Record, which appends them through Put and stores the resulting
 * offset through Slot. Entry describes the same cell range for the reader of the chunk.
 */
#include "sheet_builder.h"

#include <cstring>

CHCELL DataCell(WORD storage, const std::vector<BYTE>& value, WORD display) {
  CHCELL c;
  std::memset(&c, 0, sizeof c);
  c.size = sizeof c;
  c.storage = storage;
  c.display = display;
  // A short value leaves the rest of the field zero from the memset, and a long one is cut to fit.
  std::memcpy(c.value, value.data(), std::min(value.size(), sizeof c.value));
  return c;
}

namespace {

CHCELL Number(WORD storage, const void* value, size_t n, WORD display, WORD decimals, BYTE numberFlags) {
  std::vector<BYTE> b(n);
  std::memcpy(b.data(), value, n);
  CHCELL c = DataCell(storage, b, display);
  c.decimals = decimals;
  c.numberFlags = numberFlags;
  return c;
}

}  // namespace

CHCELL DoubleCell(double v, WORD display, WORD decimals, BYTE numberFlags) {
  return Number(CHST_DOUBLE, &v, 8, display, decimals, numberFlags);
}

CHCELL IntCell(int32_t v, WORD display, WORD decimals, BYTE numberFlags) {
  return Number(CHST_INT16, &v, 4, display, decimals, numberFlags);
}

SheetChunk::SheetChunk(WORD firstRow, WORD firstCol, WORD lastRow, WORD lastCol)
    : firstRow_(firstRow), firstCol_(firstCol), lastRow_(lastRow), lastCol_(lastCol), b_(CH_CHUNKLIMIT + 2, 0) {
  size_t slots = size_t(lastRow - firstRow + 1) * (lastCol - firstCol + 1);
  // Every slot starts as 0x8000, low byte first, until a record or Slot sets it; the second bound
  // keeps the offsets above zero.
  for (size_t k = 0; k < slots && k < CH_CHUNKLIMIT / 2; k++) {
    b_[CH_CHUNKLIMIT - 2 * k] = 0;
    b_[CH_CHUNKLIMIT - 2 * k + 1] = 0x80;
  }
}

size_t SheetChunk::SlotAt(WORD row, WORD col) const {
  // In a chunk of rows 2 to 5 and columns 1 to 3, cell (3, 2) has k = 1 * 3 + 1 = 4, so its slot
  // lies 8 bytes below the first.
  size_t k = size_t(row - firstRow_) * (lastCol_ - firstCol_ + 1) + (col - firstCol_);
  return CH_CHUNKLIMIT - 2 * k;
}

WORD SheetChunk::Put(const std::vector<BYTE>& rec) {
  WORD at = WORD(fill_);
  std::memcpy(b_.data() + fill_, rec.data(), rec.size());
  fill_ += rec.size();
  return at;
}

SheetChunk& SheetChunk::Slot(WORD row, WORD col, WORD value) {
  size_t s = SlotAt(row, col);
  b_[s] = BYTE(value);
  b_[s + 1] = BYTE(value >> 8);
  return *this;
}

SheetChunk& SheetChunk::Record(WORD row, WORD col, WORD kind, const std::vector<BYTE>& extra) {
  std::vector<BYTE> rec{BYTE(kind), BYTE(kind >> 8)};
  rec.insert(rec.end(), extra.begin(), extra.end());
  // Writing a cell twice appends a second record and repoints the slot; the first record's bytes
  // stay.
  return Slot(row, col, Put(rec));
}

SheetChunk& SheetChunk::Text(WORD row, WORD col, const std::string& text, WORD align, WORD attributes) {
  CHTEXTCELLHDR h{sizeof(CHTEXTCELLHDR), align, attributes};
  std::vector<BYTE> extra(sizeof h + 2 + text.size());
  std::memcpy(extra.data(), &h, sizeof h);
  WORD n = WORD(text.size());
  std::memcpy(extra.data() + sizeof h, &n, 2);
  std::memcpy(extra.data() + sizeof h + 2, text.data(), text.size());
  return Record(row, col, CHCELL_TEXT, extra);
}

SheetChunk& SheetChunk::Data(WORD row, WORD col, const CHCELL& cell) {
  std::vector<BYTE> extra(sizeof cell);
  std::memcpy(extra.data(), &cell, sizeof cell);
  return Record(row, col, CHCELL_DATA, extra);
}

CHCHUNKENTRY SheetChunk::Entry() const {
  CHCHUNKENTRY e;
  std::memset(&e, 0, sizeof e);
  e.flags = complete ? CHCF_COMPLETE : 0;
  e.u.sheet.firstRow = firstRow_;
  e.u.sheet.firstCol = firstCol_;
  e.u.sheet.lastRow = lastRow_;
  e.u.sheet.lastCol = lastCol_;
  return e;
}

SheetSection& SheetSection::Column(WORD width, const std::string& heading) {
  CHCOLUMNINFO c;
  std::memset(&c, 0, sizeof c);
  c.size = sizeof c;
  c.width = width;
  // The last byte stays zero, so a cut heading still ends in a null.
  std::strncpy(c.heading, heading.c_str(), sizeof c.heading - 1);
  columns.push_back(c);
  return *this;
}

SheetChunk& SheetSection::Chunk(WORD firstRow, WORD firstCol, WORD lastRow, WORD lastCol) {
  chunks.emplace_back(firstRow, firstCol, lastRow, lastCol);
  // The reference holds only until the next Chunk call, which may move the vector's elements.
  return chunks.back();
}
