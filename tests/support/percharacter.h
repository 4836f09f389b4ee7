// Strings as their characters one by one: a reader's routine table adapted so that each run of
// characters it hands over (_SOPUTSTRING) reaches whatever the character slot holds, one call
// per character, as a reader without runs sends them. A test builds a document's chunks both
// ways and compares them; one adapted reader at a time.
//
//   ReaderHost host(module, path, formatId, SendStringsPerCharacter);
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <reader.h>

#include "reader_host.h"
#include "restart_equivalence.h"

namespace percharacter {

inline VWSETSORTNPROC g_readerSet = nullptr;  // the reader's own VWSETSORTN
inline VWSORTNPROC g_char = nullptr;          // what the chunker last put into the character slot

inline int16_t Split(LPCSTR s, uint16_t n, int32_t user1, int32_t user2) {
  for (uint16_t i = 0; s && i < n; ++i)
    if (g_char) SortnCall<SORTN_PUTCHAR>(g_char, user1, user2, uint16_t(uint8_t(s[i])));
  return 0;
}

inline int16_t Set(int16_t id, VWSORTNPROC routine, HPROC proc) {
  if (id == SORTN_PUTCHAR) g_char = routine;
  if (id == SORTN_PUTSTRING && routine) routine = SortnErase<SORTN_PUTSTRING>(&Split);
  return g_readerSet(id, routine, proc);
}

}  // namespace percharacter

inline void SendStringsPerCharacter(VWRTNS& rtns) {
  percharacter::g_readerSet = rtns.VWSETSORTN;
  percharacter::g_char = nullptr;
  rtns.VWSETSORTN = &percharacter::Set;
}

// What differs between the builds two hosts made of the same document: each section's record
// (its handles aside), chunk entries and records' contents; empty when they are the same.
inline std::string DescribeBuildDifference(const ReaderHost& a, const ReaderHost& b) {
  std::string out;
  if (a.SectionCount() != b.SectionCount()) return "section counts differ";
  for (int s = 0; s < a.SectionCount(); ++s) {
    std::string at = "section " + std::to_string(s) + ": ";
    CHSECTIONINFO x = a.Section(s), y = b.Section(s);
    if (x.type != y.type || std::strcmp(x.name, y.name) || x.lastChunk != y.lastChunk ||
        x.hdrCount != y.hdrCount || x.hdrBytes != y.hdrBytes || x.fontCount != y.fontCount ||
        x.flags != y.flags || x.completeChunks != y.completeChunks)
      out += at + "section records differ; ";
    for (int c = 0; c <= x.lastChunk && c <= y.lastChunk; ++c) {
      CHCHUNKENTRY e = a.Entry(s, c), f = b.Entry(s, c);
      if (std::memcmp(&e, &f, sizeof e)) out += at + "chunk entry " + std::to_string(c) + " differs; ";
    }
    SectionRecords r = TakeSectionRecords(a, s), q = TakeSectionRecords(b, s);
    auto same = [](const SectionRecords::Block& u, const SectionRecords::Block& v) {
      return u.count == v.count && u.bytes == v.bytes && u.names == v.names;
    };
    if (!same(r.fonts, q.fonts) || !same(r.headers, q.headers) || !same(r.tableData, q.tableData) ||
        !same(r.tableIndex, q.tableIndex) || !same(r.graphics, q.graphics) || r.tableCount != q.tableCount)
      out += at + "records differ; ";
  }
  return out;
}

struct RunsReport {
  int chunks = 0;
  std::string problems;  // empty when both builds agree and each rebuilds byte for byte
};

// Builds a document with the reader as it is and with each of its strings sent as characters,
// each build checked for restart equivalence, and compares the two.
inline RunsReport CompareRunsWithCharacters(const std::string& module, const std::string& path, int16_t formatId) {
  RunsReport out;
  ReaderHost runs(module, path, formatId);
  ReaderHost chars(module, path, formatId, SendStringsPerCharacter);
  if (!runs.ok() || !chars.ok()) {
    out.problems = "the reader did not open";
    return out;
  }
  RestartReport a = CheckRestartEquivalence(runs);
  RestartReport b = CheckRestartEquivalence(chars);
  out.chunks = a.chunks;
  if (!a.mismatches.empty()) out.problems += "runs: " + a.mismatches.front() + "; ";
  if (!b.mismatches.empty()) out.problems += "characters: " + b.mismatches.front() + "; ";
  if (a.first != b.first) out.problems += "the chunks first built differ; ";
  out.problems += DescribeBuildDifference(runs, chars);
  return out;
}
