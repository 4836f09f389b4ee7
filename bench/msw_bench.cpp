// Word 5 and Works reading speed: documents of a few MB made by the byte builders, read from
// open to the end of input through the reader modules' entry points, their content routines
// doing nothing but count. bench/msw_vs_wps2text.sh times the same files beside wps2text.
//
//   bench_msw                           the Google Benchmark run
//   bench_msw --write word5|works PATH [N]  writes the document (N paragraphs, default 20000)
//   bench_msw --read word5|works PATH   reads one file once and prints the characters it gave
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <chunker.h>
#include <fileid.h>
#include <reader.h>
#include <streamio.h>
#include <windows.h>

#include "mswbuilder.h"
#include "reader_driver.h"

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

struct Kind {
  const char* module;
  int16_t id;
};
Kind KindOf(const std::string& name) {
  return name == "works" ? Kind{"rdwork.so", FIID_WINWORKSWP} : Kind{"rdmsw.so", FIID_WORD5};
}

VWGETRTNSPROC Reader(const Kind& k) {
  static HINSTANCE module = 0;
  std::string path = std::string(PLX_BIN_DIR) + "/" + k.module;
  return LoadReaderModule(path, &module);
}

bool ReadFile(const std::string& path, const Kind& kind, Counts* counts) {
  VWGETRTNSPROC getRtns = Reader(kind);
  if (!getRtns) return false;
  g_counts = counts;
  VWRTNS rtns{};
  getRtns(&rtns, VWRTNS_VERSION_OPEN);
  HFILE file = VXBLOCKOPEN(path.c_str(), nullptr, 0);
  if (file == HFILE_ERROR) return false;
  HPROC proc = rtns.VWALLOCPROC();
  std::string dir = path.substr(0, path.rfind('/') + 1);
  rtns.VWLOCALUP(file, dir.c_str(), proc);
  rtns.VWSETSORTN(SORTN_PUTCHAR, SortnErase<SORTN_PUTCHAR>(&CountChar), proc);
  rtns.VWSETSORTN(SORTN_PUTBREAK, SortnErase<SORTN_PUTBREAK>(&CountBreak), proc);
  VWOPENINFO info{};
  bool ok = rtns.VWSTREAMOPEN(file, kind.id, "DOC", &info, proc) == VWERR_OK;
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

const char kLine[] = "A paragraph of ordinary words, the first of every twentieth in bold type, ";

std::string WriteDocument(const std::string& path, const std::string& kind, int paragraphs) {
  ByteBuilder b;
  if (kind == "works") {
    WorksDoc w;
    w.Font(0, 0x20, "Arial").Font(1, 0x10, "Times New Roman");
    for (int i = 0; i < paragraphs; ++i) {
      // Runs every 20th paragraph: wps2text stops early in documents with many runs.
      if (i % 20 == 0) w.Para(i % 40 ? MswBytes(WorksPara().Left(720)) : MswBytes{}).Chars(WorksChars().Bold());
      w.Text(kLine);
      if (i % 20 == 0) w.Chars({});
      w.Text("end of a line.\r\n");
    }
    b = w.Build();
  } else {
    MswDoc m(MswDoc::Word5);
    for (int i = 0; i < paragraphs; ++i) {
      if (i % 20 == 0) m.Para(i % 40 ? MswBytes(MswPara().Left(720)) : MswBytes{}).Chars(MswChars().Bold().Size(24));
      m.Text(kLine);
      if (i % 20 == 0) m.Chars({});
      m.Text("end of a line.\n");
    }
    b = m.Build();
  }
  WriteBytesToFile(path, b.Data().data(), b.Size());
  return path;
}

const std::string& BenchDocument(const std::string& kind) {
  static std::string paths[2];
  std::string& path = paths[kind == "works"];
  if (path.empty()) {
    char tmpl[] = "/tmp/plxmswbench.XXXXXX";
    std::string dir = mkdtemp(tmpl);
    path = WriteDocument(dir + "/LONG.DOC", kind, 20000);
  }
  return path;
}

void Read(benchmark::State& state, const std::string& kind) {
  const std::string& path = BenchDocument(kind);
  Counts counts;
  for (auto _ : state) {
    counts = Counts{};
    if (!ReadFile(path, KindOf(kind), &counts)) state.SkipWithError("the reader refused the document");
    benchmark::DoNotOptimize(counts.chars);
  }
  state.counters["chars"] = double(counts.chars);
}
void BM_ReadWord5(benchmark::State& state) { Read(state, "word5"); }
void BM_ReadWorks(benchmark::State& state) { Read(state, "works"); }
BENCHMARK(BM_ReadWord5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWorks)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--write") == 0) {
    WriteDocument(argv[3], argv[2], argc >= 5 ? std::atoi(argv[4]) : 20000);
    return 0;
  }
  if (argc >= 4 && std::strcmp(argv[1], "--read") == 0) {
    Counts counts;
    if (!ReadFile(argv[3], KindOf(argv[2]), &counts)) return 1;
    std::printf("%ld characters, %ld breaks\n", counts.chars, counts.breaks);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
