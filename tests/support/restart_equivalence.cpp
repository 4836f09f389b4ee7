#include "restart_equivalence.h"

#include <cstdio>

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
