#include "restart_equivalence.h"

#include <cstdio>
#include <cstring>

namespace {

std::string Describe(int s, int c, const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) at++;
  char line[160];
  snprintf(line, sizeof line, "section %d chunk %d: %zu bytes first, %zu rebuilt, first difference at %zu", s, c,
           a.size(), b.size(), at);
  return line;
}

}  // namespace

RestartReport CheckRestartEquivalence(ReaderHost& host, int maxSteps) {
  RestartReport r;
  // First pass: after each step, take the chunks it finished while they are still cached.
  std::vector<int> taken;
  for (int steps = 0; steps < maxSteps; steps++) {
    int16_t more = host.Step();
    for (int s = 0; s < host.SectionCount(); s++) {
      if (static_cast<int>(taken.size()) <= s) taken.push_back(0);
      if (static_cast<int>(r.first.size()) <= s) r.first.emplace_back();
      CHSECTIONINFO info = host.Section(s);
      for (int c = taken[s]; c <= info.lastChunk; c++) {
        if (!(host.Entry(s, c).flags & CHCF_COMPLETE)) break;
        r.first[s].push_back(host.Chunk(s, c));
        taken[s] = c + 1;
      }
    }
    if (!more) break;
  }
  r.sections = host.SectionCount();
  // Second pass: everything evicted, fetched last to first.
  host.EvictAll();
  for (int s = r.sections - 1; s >= 0; s--) {
    for (int c = static_cast<int>(r.first[s].size()) - 1; c >= 0; c--) {
      std::vector<BYTE> again = host.Chunk(s, c);
      r.chunks++;
      if (again != r.first[s][c]) r.mismatches.push_back(Describe(s, c, r.first[s][c], again));
    }
  }
  return r;
}

SheetContent ReadSheetCells(ReaderHost& host, int section) {
  SheetContent out;
  CHSECTIONINFO info = host.Section(section);
  for (int c = 0; c <= info.lastChunk; c++) {
    CHCHUNKENTRY e = host.Entry(section, c);
    if (!(e.flags & CHCF_COMPLETE)) continue;
    std::vector<BYTE> chunk = host.Chunk(section, c);
    if (chunk.size() < CH_CHUNKSIZE) {
      out.problems.push_back("chunk " + std::to_string(c) + " has no buffer");
      continue;
    }
    const auto& u = e.u.sheet;
    uint32_t width = u.lastCol - u.firstCol + 1u;
    uint32_t slots = (u.lastRow - u.firstRow + 1u) * width;
    uint32_t low = CH_CHUNKLIMIT - 2 * (slots - 1);
    for (uint32_t k = 0; k < slots; k++) {
      WORD slot;
      memcpy(&slot, chunk.data() + CH_CHUNKLIMIT - 2 * k, 2);
      if (slot & 0x8000) continue;
      std::pair<uint32_t, uint32_t> at{u.firstRow + k / width, u.firstCol + k % width};
      char where[80];
      snprintf(where, sizeof where, "chunk %d cell %u,%u", c, at.first, at.second);
      WORD kind;
      if (slot + 4u > low) {
        out.problems.push_back(std::string(where) + ": slot outside the records");
        continue;
      }
      memcpy(&kind, chunk.data() + slot, 2);
      std::string text;
      if (kind == CHCELL_TEXT) {
        WORD n;
        memcpy(&n, chunk.data() + slot + 8, 2);
        if (slot + 10u + n > low) {
          out.problems.push_back(std::string(where) + ": text past the records");
          continue;
        }
        text = "t:" + std::string(reinterpret_cast<const char*>(chunk.data() + slot + 10), n);
      } else if (kind == CHCELL_DATA && slot + 28u <= low) {
        CHCELL cell;
        memcpy(&cell, chunk.data() + slot + 2, sizeof cell);
        char hex[32] = {};
        for (int i = 0; i < 10; i++) snprintf(hex + 2 * i, 3, "%02x", cell.value[i]);
        text = "d:" + std::to_string(cell.storage) + ":" + hex;
      } else {
        out.problems.push_back(std::string(where) + ": no cell record");
        continue;
      }
      if (!out.cells.emplace(at, text).second) out.problems.push_back(std::string(where) + ": held twice");
    }
  }
  return out;
}
