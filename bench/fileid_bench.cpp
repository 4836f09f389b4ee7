// Identification speed: files identified per second over a mixed set of small generated files,
// from formats found by the first patterns to files that run through every test to the end.
#include <benchmark/benchmark.h>
#include <fileid.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// One generated test file: the name it gets in the temporary directory and its whole content.
struct Sample {
  const char* name;
  std::string bytes;
};

// Sets the length to exactly size, so a head longer than that would be cut rather than kept.
std::string Padded(std::string head, size_t size, char fill = '\0') {
  head.resize(size, fill);
  return head;
}

// The order matters: BM_IdentifyUnknownText picks its file by position, so an entry added before
// notes.txt shifts index 11.
std::vector<Sample> MixedSet() {
  // The fixed seed gives the same noise bytes on every run, which keeps timings comparable.
  std::mt19937 random(42);
  std::string noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  std::string text;
  while (text.size() < 6000) text += "The quick brown fox jumps over the lazy dog.\r\n";
  // Heads holding zero bytes pass their length explicitly, since a plain literal would end at the
  // first zero.
  return {
      {"letter.rtf", "{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Times;}} Hello}"},
      {"report.wp5", Padded(std::string("\xFFWPC\x10\x00\x00\x00\x01\x0A\x00\x01\x00\x00\x00\x00", 16), 2048)},
      {"sheet.wk1", Padded(std::string("\x00\x00\x02\x00\x06\x04\x06\x00\x08\x00", 10), 3000)},
      {"quattro.wq1", Padded(std::string("\x00\x00\x02\x00\x20\x51", 6), 3000)},
      {"picture.bmp", Padded(std::string("BM\x36\x04\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00", 18), 1078)},
      {"anim.gif", Padded("GIF89a", 800)},
      {"archive.zip", Padded("PK\x03\x04", 1500)},
      {"program.exe", Padded("MZ", 4096)},
      {"icon.ico", Padded(std::string("\x00\x00\x01\x00\x01\x00", 6), 766)},
      {"dbase.dbf", Padded(std::string("\x03\x5F\x07\x1A", 4), 600)},
      {"empty.tga", ""},
      {"notes.txt", text},
      {"noise.bin", noise},
      {"zeros.dat", std::string(2048, '\0')},
  };
}

class SampleFiles {
 public:
  SampleFiles() {
    // A writable array, because mkdtemp fills in the XXXXXX in place.
    char tmpl[] = "/tmp/plxbench.XXXXXX";
    dir_ = mkdtemp(tmpl);
    for (const Sample& s : MixedSet()) {
      std::string path = dir_ + "/" + s.name;
      // The temporary stream closes at the end of this statement, so the bytes are written out
      // before a benchmark opens the file.
      std::ofstream(path, std::ios::binary) << s.bytes;
      paths_.push_back(path);
    }
  }
  ~SampleFiles() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ec);
  }
  const std::vector<std::string>& Paths() const { return paths_; }

 private:
  std::string dir_;
  std::vector<std::string> paths_;
};

// Opening, identifying and closing each file, as plxview id does.
void BM_IdentifyMixedFiles(benchmark::State& state) {
  SampleFiles files;
  int16_t id = 0;
  for (auto _ : state) {
    for (const std::string& path : files.Paths()) {
      HFILE f = _lopen(path.c_str(), OF_READ);
      _FIIDHANDLE(f, path.c_str(), &id);
      _lclose(f);
      benchmark::DoNotOptimize(id);
    }
  }
  // One iteration covers the whole set, so 10 iterations over 14 files count as 140 items.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.Paths().size()));
}
BENCHMARK(BM_IdentifyMixedFiles);

// The worst case: a file that no signature takes runs every scanning test.
void BM_IdentifyUnknownText(benchmark::State& state) {
  SampleFiles files;
  const std::string& path = files.Paths()[11];  // notes.txt
  int16_t id = 0;
  // Opened once outside the loop, so unlike BM_IdentifyMixedFiles the time leaves out opening and
  // closing.
  HFILE f = _lopen(path.c_str(), OF_READ);
  for (auto _ : state) {
    _FIIDHANDLE(f, path.c_str(), &id);
    benchmark::DoNotOptimize(id);
  }
  _lclose(f);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdentifyUnknownText);

}  // namespace

BENCHMARK_MAIN();
