// HP-GL reading speed: a plot of about 10 MB read through the real chunker (every chunk built
// once, then every chunk fetched again in reverse, each rebuilt from its spot), the way the
// vector engine asks for them. bench/hpgl_vs_hp2xx.sh times plxview and hp2xx on a plotutils plot.
//
//   bench_hpgl [FILE]   the Google Benchmark run over FILE, else over a plot it writes itself
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <chunker.h>
#include <fileid.h>

#include "reader_host.h"
#include "tempfiles.h"

namespace {

std::string g_file;

// Curves as plotutils writes them: pen-up moves, long PA lists with the pen down, polygon mode.
std::string Plot(size_t bytes) {
  std::string s = "BP;IN;PS10668;IP0,0,8128,8128;SC0,10000,0,10000;WU1;SP1;";
  for (int curve = 0; s.size() < bytes; ++curve) {
    s += "SP" + std::to_string(1 + curve % 8) + ";PA2000," + std::to_string(2000 + curve % 6000) + ";PM0;PD;PA";
    for (int i = 0; i < 400; ++i) s += std::to_string(2000 + i * 15) + "," + std::to_string(2000 + (i * i + curve) % 6000) + ",";
    s += "8000,8000;PM2;PU;EP;";
  }
  return s;
}

void BM_ReadPlot(benchmark::State& state) {
  long chunks = 0;
  for (auto _ : state) {
    ReaderHost host(std::string(PLX_BIN_DIR) + "/rdpgl.so", g_file, FIID_HPGL);
    if (!host.ok()) {
      state.SkipWithError("the reader did not open the plot");
      return;
    }
    host.ReadAll();
    const int n = host.Section(0).lastChunk + 1;
    for (int c = n - 1; c >= 0; --c) host.EvictAll(), benchmark::DoNotOptimize(host.Chunk(0, c).size());
    chunks += n;
  }
  std::FILE* f = std::fopen(g_file.c_str(), "rb");
  long bytes = 0;
  if (f) std::fseek(f, 0, SEEK_END), bytes = std::ftell(f), std::fclose(f);
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
  state.counters["chunks"] = double(chunks) / double(state.iterations());
}
BENCHMARK(BM_ReadPlot)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc > 1) {
    g_file = argv[1];
  } else {
    g_file = MakeTempDirForRun() + "/PLOT.PGL";
    const std::string plot = Plot(10 << 20);
    WriteBytesToFile(g_file, plot.data(), plot.size());
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
