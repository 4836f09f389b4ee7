// Ami Pro reading speed: a document of a few MB whose header holds 40 styles and whose
// paragraphs name styles, some of them found nowhere, read from open to the end of input
// through the reader's entry points, its content routines doing nothing but count.
// bench/ami_vs_cat.sh times two sizes of it beside cat, per MB.
//
//   bench_ami                   the Google Benchmark run
//   bench_ami --write PATH [N]  writes the document (N paragraphs, default 40000) and exits
//   bench_ami --read PATH       reads one file once and prints the characters it gave
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <fileid.h>

#include "amibuilder.h"
#include "reader_bench.h"

namespace {

using Counts = ReaderBenchCounts;

bool ReadFile(const std::string& path, Counts* counts) {
  return ReadWholeDocument(path, FIID_AMIPRO, "DOC.SAM", counts);
}

std::string WriteDocument(const std::string& path, int paragraphs) {
  AmiBuilder b;
  b.Style("Body Text");
  for (int i = 0; i < 39; i++) b.Style("Style " + std::to_string(i), {.face = "Face" + std::to_string(i)});
  b.Layout("Standard", 1416, 10488, {{1, 720}, {1, 1440}});
  for (int i = 0; i < paragraphs; i++) {
    // Named styles, and names no header holds.
    if (i % 3 == 0) b.Text("@Style " + std::to_string(i % 39) + "@");
    else if (i % 3 == 1) b.Text("@Missing " + std::to_string(i % 25) + "@");
    b.Text("Paragraph " + std::to_string(i) + " with <+!>bold<-!> words and a\r\nline end inside it.\r\n\r\n");
  }
  std::ofstream(path, std::ios::binary) << b.Bytes();
  return path;
}

const std::string& BenchDocument() {
  static const std::string path = [] {
    char tmpl[] = "/tmp/plxamibench.XXXXXX";
    std::string dir = mkdtemp(tmpl);
    return WriteDocument(dir + "/LONG.SAM", 40000);
  }();
  return path;
}

void BM_ReadAmiPro(benchmark::State& state) {
  const std::string& path = BenchDocument();
  long bytes = 0;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    bytes = std::ftell(f);
    std::fclose(f);
  }
  Counts counts;
  for (auto _ : state) {
    counts = Counts{};
    if (!ReadFile(path, &counts)) state.SkipWithError("the reader refused the document");
    benchmark::DoNotOptimize(counts.chars);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
  state.counters["chars"] = double(counts.chars);
  state.counters["breaks"] = double(counts.breaks);
}
BENCHMARK(BM_ReadAmiPro)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--write") == 0) {
    WriteDocument(argv[2], argc >= 4 ? std::atoi(argv[3]) : 40000);
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "--read") == 0) {
    Counts counts;
    if (!ReadFile(argv[2], &counts)) return 1;
    std::printf("%ld characters, %ld breaks\n", counts.chars, counts.breaks);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
