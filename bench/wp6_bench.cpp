// WordPerfect 6.0 reading speed: a document of a few MB made by the byte builder, read from
// open to the end of input through the reader's entry points, its content routines doing
// nothing but count. bench/wp6_vs_wpd2text.sh times the same file beside wpd2text.
//
//   bench_wp6                   the Google Benchmark run
//   bench_wp6 --write PATH [N]  writes the document (N paragraphs, default 20000) and exits
//   bench_wp6 --read PATH       reads one file once and prints the characters it gave
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <chunker.h>
#include <fileid.h>
#include <frame.h>
#include <reader.h>

#include "wpbuilder.h"

namespace {

struct Counts {
  long chars = 0;
  long breaks = 0;
};
Counts* g_counts = nullptr;

int16_t CountChar(uint16_t, int32_t, int32_t) {
  ++g_counts->chars;
  return 0;
}
// Every 20th break ends the read, as a full chunk would.
int16_t CountBreak(int16_t code, int32_t, int32_t, int32_t) {
  ++g_counts->breaks;
  return code == SOBREAK_EOF || g_counts->breaks % 20 == 0 ? 1 : 0;
}

// One whole reading of a file: open, section, reads until the end break.
bool ReadFile(const std::string& path, Counts* counts) {
  g_counts = counts;
  VWRTNS rtns{};
  VWGETRTNS(&rtns, VWRTNS_VERSION_OPEN);
  HFILE file = VXBLOCKOPEN(path.c_str(), nullptr, 0);
  if (file == HFILE_ERROR) return false;
  HPROC proc = rtns.VWALLOCPROC();
  std::string dir = path.substr(0, path.rfind('/') + 1);
  rtns.VWLOCALUP(file, dir.c_str(), proc);
  rtns.VWSETSORTN(SORTN_PUTCHAR, SortnErase<SORTN_PUTCHAR>(&CountChar), proc);
  rtns.VWSETSORTN(SORTN_PUTBREAK, SortnErase<SORTN_PUTBREAK>(&CountBreak), proc);
  VWOPENINFO info{};
  bool ok = rtns.VWSTREAMOPEN(file, FIID_WP60, "DOC.WPD", &info, proc) == VWERR_OK;
  if (ok) {
    rtns.VWSTREAMSECTION(file, proc);
    while (rtns.VWSTREAMREAD(file, proc) == 0) {
    }
  }
  rtns.VWSTREAMCLOSE(file, proc);
  rtns.VWLOCALDOWN(file, proc);
  rtns.VWFREEPROC(proc);
  VXBLOCKCLOSE(file);
  return ok;
}

std::string WriteDocument(const std::string& path, int paragraphs) {
  Wp6Doc doc;
  doc.Font("Times New Roman").Font("Arial Bold", 200, 0x01);
  uint16_t line = doc.LineStyle(-8, 12);
  ByteBuilder b = doc.Body(Wp6LongBody(paragraphs, line)).Build();
  WriteBytesToFile(path, b.Data().data(), b.Size());
  return path;
}

const std::string& BenchDocument() {
  static const std::string path = [] {
    char tmpl[] = "/tmp/plxwp6bench.XXXXXX";
    std::string dir = mkdtemp(tmpl);
    return WriteDocument(dir + "/LONG.WPD", 20000);
  }();
  return path;
}

void BM_ReadWp60(benchmark::State& state) {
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
BENCHMARK(BM_ReadWp60)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--write") == 0) {
    WriteDocument(argv[2], argc >= 4 ? std::atoi(argv[3]) : 20000);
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
