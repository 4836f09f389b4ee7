// One whole reading of a document through a reader's entry points (the reader's code linked
// in), its content routines doing nothing but count: open, section, reads until the end break.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <chunker.h>
#include <frame.h>
#include <reader.h>
#include <streamio.h>

struct ReaderBenchCounts {
  long chars = 0;
  long breaks = 0;
};

namespace reader_bench {
inline ReaderBenchCounts* g_counts = nullptr;
inline int16_t CountChar(uint16_t, int32_t, int32_t) {
  ++g_counts->chars;
  return 0;
}
// Every 20th break ends the read, as a full chunk would.
inline int16_t CountBreak(int16_t code, int32_t, int32_t, int32_t) {
  ++g_counts->breaks;
  return code == SOBREAK_EOF || g_counts->breaks % 20 == 0 ? 1 : 0;
}
}  // namespace reader_bench

// false when the file cannot be opened or the reader refuses it.
inline bool ReadWholeDocument(const std::string& path, int16_t formatId, const char* fileName,
                              ReaderBenchCounts* counts) {
  reader_bench::g_counts = counts;
  VWRTNS rtns{};
  VWGETRTNS(&rtns, VWRTNS_VERSION_OPEN);
  HFILE file = VXBLOCKOPEN(path.c_str(), nullptr, 0);
  if (file == HFILE_ERROR) return false;
  HPROC proc = rtns.VWALLOCPROC();
  std::string dir = path.substr(0, path.rfind('/') + 1);
  rtns.VWLOCALUP(file, dir.c_str(), proc);
  rtns.VWSETSORTN(SORTN_PUTCHAR, SortnErase<SORTN_PUTCHAR>(&reader_bench::CountChar), proc);
  rtns.VWSETSORTN(SORTN_PUTBREAK, SortnErase<SORTN_PUTBREAK>(&reader_bench::CountBreak), proc);
  VWOPENINFO info{};
  bool ok = rtns.VWSTREAMOPEN(file, formatId, fileName, &info, proc) == VWERR_OK;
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

// The main of a reader benchmark over a document that write(path, paragraphs) makes:
//   PROGRAM                   the Google Benchmark run, named name
//   PROGRAM --write PATH [N]  writes the document (N paragraphs, default paragraphs) and exits
//   PROGRAM --read PATH       reads one file once and prints the characters it gave
template <class Write>
int ReaderBenchMain(int argc, char** argv, const char* name, int16_t formatId, const char* fileName,
                    int paragraphs, Write write) {
  if (argc >= 3 && std::strcmp(argv[1], "--write") == 0) {
    write(std::string(argv[2]), argc >= 4 ? std::atoi(argv[3]) : paragraphs);
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "--read") == 0) {
    ReaderBenchCounts counts;
    if (!ReadWholeDocument(argv[2], formatId, fileName, &counts)) return 1;
    std::printf("%ld characters, %ld breaks\n", counts.chars, counts.breaks);
    return 0;
  }
  char tmpl[] = "/tmp/plxreaderbench.XXXXXX";
  const char* made = mkdtemp(tmpl);
  if (!made) return 1;
  std::string path = std::string(made) + "/" + fileName;
  write(path, paragraphs);
  long bytes = 0;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    bytes = std::ftell(f);
    std::fclose(f);
  }
  benchmark::RegisterBenchmark(name, [=](benchmark::State& state) {
    ReaderBenchCounts counts;
    for (auto _ : state) {
      counts = ReaderBenchCounts{};
      if (!ReadWholeDocument(path, formatId, fileName, &counts)) state.SkipWithError("the reader refused the document");
      benchmark::DoNotOptimize(counts.chars);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["chars"] = double(counts.chars);
    state.counters["breaks"] = double(counts.breaks);
  })->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(path.c_str());
  rmdir(made);
  return 0;
}
