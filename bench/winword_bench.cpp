// Word for Windows 2.0 reading speed: builder documents of a few MB, plain and fast-saved (with
// thousands of pieces and bins), read from open to the end through the reader's entry points.
// bench/winword_vs_antiword.sh times the plain one beside antiword.
//
//   bench_winword                          the Google Benchmark runs (time against size)
//   bench_winword --write PATH [N] [fast]  writes a document of N paragraphs (default 20000)
//   bench_winword --read PATH              reads one file once and prints what it gave
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <fileid.h>

#include "reader_bench.h"
#include "tempfiles.h"
#include "wwbuilder.h"

namespace {

WwDoc Document(int paragraphs, bool fast) {
  WwDoc d;
  d.Font("Times New Roman", 0x12).Font("Arial", 0x22);
  d.Style(1, WwChpxV2::Bold(), {17, 0xD0, 0x02});
  for (int i = 0; i < paragraphs; ++i) {
    d.Text("Paragraph " + std::to_string(i) + " of the benchmark has ");
    d.Text("bold", WwChpxV2::Bold()).Text(" and ").Text("italic", WwChpxV2::Italic());
    d.Text(" words, a\ttab and some more text so that it is a line or two long.");
    d.Para(i % 4 == 0 ? 1 : 0);
  }
  if (fast) {
    // As many pieces as the piece table's 16-bit length holds, spread over the text.
    uint32_t n = d.TextLength(), pieces = 5000;
    std::vector<uint32_t> cuts;
    for (uint32_t k = 1; k < pieces; ++k) cuts.push_back(uint32_t(uint64_t(n) * k / pieces));
    d.Pieces(cuts);
  }
  return d;
}

std::string Write(const std::string& path, int paragraphs, bool fast) {
  ByteBuilder b = Document(paragraphs, fast).Build();
  WriteBytesToFile(path, b.Data().data(), b.Size());
  return path;
}

const std::string& BenchDocument(int paragraphs, bool fast) {
  static std::map<std::pair<int, bool>, std::string> paths;
  std::string& p = paths[{paragraphs, fast}];
  if (p.empty()) {
    std::string dir = MakeTempDir();
    p = Write(dir + "/BENCH.DOC", paragraphs, fast);
  }
  return p;
}

void Read(benchmark::State& state, bool fast) {
  const std::string& path = BenchDocument(int(state.range(0)), fast);
  ReaderBenchCounts counts;
  for (auto _ : state) {
    counts = ReaderBenchCounts{};
    if (!ReadWholeDocument(path, FIID_WINWORD2, "BENCH.DOC", &counts)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(counts.chars);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * counts.chars);
  state.counters["chars"] = double(counts.chars);
}
void BM_ReadPlain(benchmark::State& state) { Read(state, false); }
void BM_ReadFastSaved(benchmark::State& state) { Read(state, true); }
// Time should grow in step with size.
BENCHMARK(BM_ReadPlain)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFastSaved)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--write") == 0) {
    Write(argv[2], argc >= 4 ? std::atoi(argv[3]) : 20000, argc >= 5 && std::strcmp(argv[4], "fast") == 0);
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "--read") == 0) {
    ReaderBenchCounts counts;
    if (!ReadWholeDocument(argv[2], FIID_WINWORD2, "BENCH.DOC", &counts)) return 1;
    std::printf("%ld characters, %ld breaks\n", counts.chars, counts.breaks);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
