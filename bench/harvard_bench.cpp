// Harvard Graphics presentations: `plxview info` over a presentation listing n chart files of
// about 200 KB each, for n of 10, 25 and 50. The time per byte read should stay the same as n
// grows (each chart file is read once, straight through, while its chart is open).
//
//   bench_harvard
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>

#include "hgbuilder.h"
#include "tempfiles.h"

namespace {

// A chart of about `bytes`: groups of long polylines and closed shapes.
HgBuilder Chart(size_t bytes, int seed) {
  HgBuilder c = HgBuilder::Chart3();
  c.Header3(0, 0, 10000, 7500);
  while (c.Size() < bytes) {
    HgBuilder::Points pts;
    for (int i = 0; i < 2000; ++i) pts.push_back({int16_t(i * 5 % 10000), int16_t((i * seed) % 7500)});
    c.Group(0, 0, 10000, 7500).Colour(0x1100, uint8_t(1 + seed % 60)).Poly(0x1050, {pts}).Poly(0x1061, {pts});
    c.Text(0, 0, 5000, 500, "chart " + std::to_string(seed), 3.0f, 1).EndGroup();
  }
  return c.End();
}

struct Show {
  std::string path;
  size_t bytes = 0;
};

const Show& ShowOf(int charts) {
  static std::map<int, Show> shows;
  Show& s = shows[charts];
  if (!s.path.empty()) return s;
  const std::string dir = MakeTempDirForRun() + "/show" + std::to_string(charts);
  std::system(("mkdir -p '" + dir + "'").c_str());
  HgBuilder p = HgBuilder::Presentation();
  for (int i = 0; i < charts; ++i) {
    const std::string name = "CHART" + std::to_string(i) + ".CH3";
    const HgBuilder c = Chart(200 << 10, i + 3);
    c.Bytes().WriteFile(dir, name);
    s.bytes += c.Size();
    p.Name404(20, name);
  }
  s.path = p.End().Bytes().WriteFile(dir, "SHOW.PRS");
  return s;
}

void BM_PresentationInfo(benchmark::State& state) {
  const Show& show = ShowOf(int(state.range(0)));
  const std::string command = "PLX_WINDIR=$(mktemp -d) '" + std::string(PLX_BIN_DIR) + "/plxview' info '" + show.path +
                              "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("plxview info failed");
      return;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(show.bytes));
  state.counters["MB"] = double(show.bytes) / 1e6;
}
BENCHMARK(BM_PresentationInfo)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
