// The chunker's speed and memory over the script reader: every chunk of a document read ahead,
// then every chunk fetched in reverse order, the way an engine jumping to the end and scrolling
// back asks for them. Reported: chunks per second (both passes counted) and the process's peak
// resident memory.
//
//   bench_chunker [--benchmark_filter=Sheet|Image|Drawing]
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <string>

#include <chunker.h>

#include "reader_host.h"
#include "script_reader.h"
#include "tempfiles.h"

namespace {

std::string SheetScript() {
  std::string s = "type 1\ncellinfo\n";
  for (int c = 0; c < 60; c++) s += "colinfo 10 C\n";
  return s + "gensheet 100000 60\neof\n";
}

std::string ImageScript() { return "type 4\nbmpheader 0 5000 5000 5000 1 24\nflatlines 5000 15000\neof\n"; }

// About 10 MB of items: groups of five 1,000-byte items.
std::string DrawingScript() { return "type 6\nvheader 0 0 1000 1000 100 100 0 0\ngenitems 10000 1000 5\neof\n"; }

double PeakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

void Run(benchmark::State& state, const std::string& script) {
  static const std::string dir = MakeTempDir();
  std::string path = dir + "/bench.script";
  WriteBytesToFile(path, script.data(), script.size());
  long chunks = 0;
  for (auto _ : state) {
    ReaderHost host(ScriptReaderModule(), path, SCRIPT_FORMAT_ID);
    if (!host.ok()) {
      state.SkipWithError("the script reader did not open");
      return;
    }
    host.ReadAll();
    for (int s = host.SectionCount() - 1; s >= 0; s--) {
      int n = host.Section(s).lastChunk + 1;
      chunks += n;
      for (int c = n - 1; c >= 0; c--) {
        if (host.Chunk(s, c).empty()) state.SkipWithError("a chunk could not be had");
        chunks++;
      }
    }
  }
  state.counters["chunks/s"] = benchmark::Counter(static_cast<double>(chunks), benchmark::Counter::kIsRate);
  state.counters["peak MB"] = PeakMegabytes();
}

void BM_Sheet100000x60(benchmark::State& state) { Run(state, SheetScript()); }
void BM_Image5000x5000x24(benchmark::State& state) { Run(state, ImageScript()); }
void BM_Drawing10MB(benchmark::State& state) { Run(state, DrawingScript()); }

BENCHMARK(BM_Sheet100000x60)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Image5000x5000x24)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Drawing10MB)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
