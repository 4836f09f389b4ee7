/*
 * Builds a document's chunks twice and compares the results, and separately decodes the cells held
 * in spreadsheet chunks. CheckRestartEquivalence steps the host and copies finished chunks, takes
 * the section records as a baseline, and only then evicts and rebuilds. After each rebuild it
 * compares the chunk with its first copy and has DescribeRecordChange set fresh records against
 * the baseline. Differences are gathered as text and do not end the run. ReadSheetCells expects
 * chunks that have already been built.
 */
#include "restart_equivalence.h"

#include <cstdio>
#include <cstring>

#include <plx/locked.h>

namespace {

std::string Describe(int s, int c, const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  // When one chunk is a prefix of the other, this ends at the shorter length: 0 bytes against 4096
  // gives a difference at 0.
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) at++;
  char line[160];
  snprintf(line, sizeof line, "section %d chunk %d: %zu bytes first, %zu rebuilt, first difference at %zu", s, c,
           a.size(), b.size(), at);
  return line;
}

SectionRecords::Block TakeBlock(HGLOBAL h, LONG count) {
  SectionRecords::Block b;
  b.handle = h;
  b.count = count;
  // If the lock fails, bytes stays empty while handle and count are still recorded.
  if (GlobalLocked<BYTE> p{h}) b.bytes.assign(p.get(), p.get() + p.bytes());
  return b;
}

std::string DescribeBlock(const char* what, const SectionRecords::Block& a, const SectionRecords::Block& b) {
  char line[200];
  // Only the first kind of difference is reported, so a changed handle hides changes in count,
  // names or bytes.
  if (a.handle != b.handle) {
    snprintf(line, sizeof line, "%s: handle %u became %u", what, a.handle, b.handle);
  } else if (a.count != b.count) {
    snprintf(line, sizeof line, "%s: count %d became %d", what, static_cast<int>(a.count), static_cast<int>(b.count));
  } else if (a.names != b.names) {
    snprintf(line, sizeof line, "%s: face names differ", what);
  } else if (a.bytes != b.bytes) {
    size_t at = 0;
    while (at < a.bytes.size() && at < b.bytes.size() && a.bytes[at] == b.bytes[at]) at++;
    snprintf(line, sizeof line, "%s: %zu bytes became %zu, first difference at %zu", what, a.bytes.size(),
             b.bytes.size(), at);
  } else {
    return "";
  }
  return line;
}

}  // namespace

SectionRecords TakeSectionRecords(const ReaderHost& host, int section) {
  CHSECTIONINFO s = host.Section(section);
  SectionRecords r;
  r.fonts = TakeBlock(s.fontTable, s.fontCount);
  // Bounded by the block as well as by fontCount, so an entry that does not fit whole is never
  // read.
  for (WORD i = 0; i < s.fontCount && (i + 1) * sizeof(CHFONTENTRY) <= r.fonts.bytes.size(); i++) {
    CHFONTENTRY e;
    memcpy(&e, r.fonts.bytes.data() + i * sizeof e, sizeof e);
    // Starts empty and is pushed for each entry read, which keeps names[i] in step with font entry
    // i.
    char name[80] = "";
    GlobalGetAtomName(e.atom, name, sizeof name);
    r.fonts.names.push_back(name);
  }
  r.headers = TakeBlock(s.hdrBlock, s.hdrCount);
  // Packs hdrBytes above hdrCount so that one comparison covers both: 2 headers and 300 bytes give
  // 300 * 65536 + 2 = 19660802.
  r.headers.count |= static_cast<LONG>(s.hdrBytes) << 16;
  r.graphics = TakeBlock(s.graphics, s.graphicCount);
  // The section type decides which part of hdr is read. Blocks not taken keep their defaults and
  // so compare equal.
  if (s.type == CHSEC_WP) {
    r.tableCount = s.hdr.wp.tableCount;
    r.tableData = TakeBlock(s.hdr.wp.tableData, 0);
    r.tableIndex = TakeBlock(s.hdr.wp.tableIndex, 0);
  } else {
    r.sheet = TakeBlock(s.hdr.sheet.array, s.hdr.sheet.count);
    r.sheet.names.push_back(std::to_string(s.hdr.sheet.dateBase) + "/" + std::to_string(s.hdr.sheet.dateFlags));
  }
  return r;
}

std::string DescribeRecordChange(const SectionRecords& a, const SectionRecords& b) {
  std::string out;
  // Skips empty descriptions, so out stays empty exactly when no comparison found a change.
  auto add = [&](const std::string& line) {
    if (line.empty()) return;
    if (!out.empty()) out += "; ";
    out += line;
  };
  add(DescribeBlock("font table", a.fonts, b.fonts));
  add(DescribeBlock("header list", a.headers, b.headers));
  add(DescribeBlock("table data", a.tableData, b.tableData));
  add(DescribeBlock("table index", a.tableIndex, b.tableIndex));
  add(DescribeBlock("graphic objects", a.graphics, b.graphics));
  add(DescribeBlock("sheet records", a.sheet, b.sheet));
  if (a.tableCount != b.tableCount)
    add("tables ended " + std::to_string(a.tableCount) + " became " + std::to_string(b.tableCount));
  return out;
}

RestartReport CheckRestartEquivalence(ReaderHost& host, const RestartOptions& options) {
  RestartReport r;
  // First pass: after each step, take the chunks it finished while they are still cached.
  std::vector<int> taken;
  for (int steps = 0; steps < options.maxSteps; steps++) {
    // The answer is tested only after the loop below, so chunks finished by the last step are
    // still collected.
    int16_t more = host.Step();
    for (int s = 0; s < host.SectionCount(); s++) {
      if (static_cast<int>(taken.size()) <= s) taken.push_back(0);
      if (static_cast<int>(r.first.size()) <= s) r.first.emplace_back();
      CHSECTIONINFO info = host.Section(s);
      // taken[s] is the next chunk to copy. Stopping at the first incomplete one keeps the index
      // in first[s] equal to the chunk number: with 0 and 1 complete and 2 not, the next step
      // resumes at 2.
      for (int c = taken[s]; c <= info.lastChunk; c++) {
        if (!(host.Entry(s, c).flags & CHCF_COMPLETE)) break;
        r.first[s].push_back(host.Chunk(s, c));
        taken[s] = c + 1;
      }
    }
    if (!more) break;
  }
  r.sections = host.SectionCount();
  std::vector<SectionRecords> records;
  // Must come before the eviction, since these are the records that later takes are measured
  // against.
  for (int s = 0; s < r.sections; s++) records.push_back(TakeSectionRecords(host, s));
  // Second pass: everything evicted, fetched last to first.
  host.EvictAll();
  for (int s = r.sections - 1; s >= 0; s--) {
    for (int c = static_cast<int>(r.first[s].size()) - 1; c >= 0; c--) {
      // A refusal ends the check with one mismatch, and r.chunks then counts only the chunks
      // rebuilt so far.
      if (options.freshInstance && !host.RenewInstance(options.poison)) {
        r.mismatches.push_back("the reader refused a new instance before section " + std::to_string(s) +
                               " chunk " + std::to_string(c));
        return r;
      }
      std::vector<BYTE> again = host.Chunk(s, c);
      r.chunks++;
      if (again != r.first[s][c]) r.mismatches.push_back(Describe(s, c, r.first[s][c], again));
      // Looks at all sections, because rebuilding one may disturb another. The baseline is not
      // renewed, so a lasting change is reported again after each later rebuild.
      for (int k = 0; k < r.sections; k++) {
        std::string change = DescribeRecordChange(records[k], TakeSectionRecords(host, k));
        if (!change.empty())
          r.mismatches.push_back("section " + std::to_string(k) + " records after rebuilding section " +
                                 std::to_string(s) + " chunk " + std::to_string(c) + ": " + change);
      }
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
    // The slot reads below rely on a full-sized buffer.
    if (chunk.size() < CH_CHUNKSIZE) {
      out.problems.push_back("chunk " + std::to_string(c) + " has no buffer");
      continue;
    }
    const auto& u = e.u.sheet;
    uint32_t width = u.lastCol - u.firstCol + 1u;
    uint32_t slots = (u.lastRow - u.firstRow + 1u) * width;
    // Slots run backwards from CH_CHUNKLIMIT, two bytes each, and records must end at or before
    // the lowest slot. With 12 slots, low is CH_CHUNKLIMIT - 22.
    uint32_t low = CH_CHUNKLIMIT - 2 * (slots - 1);
    for (uint32_t k = 0; k < slots; k++) {
      WORD slot;
      memcpy(&slot, chunk.data() + CH_CHUNKLIMIT - 2 * k, 2);
      if (slot & 0x8000) continue;
      // Slots go row by row: with width 4, firstRow 10 and firstCol 0, slot 6 is row 11, column 2.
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
        // For slot 100 and n 5 the text fills bytes 110 to 114, so low must be at least 115.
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
      // emplace keeps the first text when a cell turns up twice.
      if (!out.cells.emplace(at, text).second) out.problems.push_back(std::string(where) + ": held twice");
    }
  }
  return out;
}
