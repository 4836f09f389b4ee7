// WordPerfect Graphics 2 reading speed: a large drawing and a large run-length bitmap made by
// the byte builder, read from open to the end of input through rdwpg2's entry points, its
// content routines doing nothing but count. bench/wpg2_vs_wpg2svg.sh times plxview beside
// wpg2svg on the same files.
//
//   bench_wpg2                            the Google Benchmark run
//   bench_wpg2 --write-drawing PATH [N]   writes a drawing of N shapes (default 60000)
//   bench_wpg2 --write-bitmap PATH [H]    writes an 8-bit bitmap 1000 pixels wide, H lines (default 4000)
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

#include "tempfiles.h"
#include "wpgbuilder.h"

namespace {

// The counting routines ignore the user values passed to them and count in these globals instead,
// so only one reading can run at a time. The totals of the last reading stay here for the
// benchmark to report.
long g_items = 0, g_breaks = 0;
bool g_end = false;

// Sits in both the object and the attribute slot, so a drawing's item count is the sum of the two.
int16_t CountItem(uint16_t, uint16_t, const void*, int32_t, int32_t) {
  ++g_items;
  return 0;
}
int16_t CountLine(const BYTE*, int32_t, int32_t) {
  ++g_items;
  return 0;
}
// Every 20th break ends the read, as a full chunk would.
int16_t CountBreak(int16_t code, int32_t, int32_t, int32_t) {
  ++g_breaks;
  // Only the end-of-input break sets the flag. A stop at break 20 or 40 leaves it clear, and
  // ReadFile then calls the reader again.
  if (code == SOBREAK_EOF) g_end = true;
  return code == SOBREAK_EOF || g_breaks % 20 == 0 ? 1 : 0;
}

bool ReadFile(const std::string& path) {
  // A flag left set by the reading before would skip the read loop altogether.
  g_items = g_breaks = 0;
  g_end = false;
  VWRTNS rtns{};
  VWGETRTNS(&rtns, VWRTNS_VERSION_OPEN);
  HFILE file = VXBLOCKOPEN(path.c_str(), nullptr, 0);
  if (file == HFILE_ERROR) return false;
  HPROC proc = rtns.VWALLOCPROC();
  rtns.VWLOCALUP(file, "", proc);
  rtns.VWSETSORTN(SORTN_VECTOROBJECT, SortnErase<SORTN_VECTOROBJECT>(&CountItem), proc);
  rtns.VWSETSORTN(SORTN_VECTORATTR, SortnErase<SORTN_VECTORATTR>(&CountItem), proc);
  rtns.VWSETSORTN(SORTN_PUTSCANLINEDATA, SortnErase<SORTN_PUTSCANLINEDATA>(&CountLine), proc);
  rtns.VWSETSORTN(SORTN_PUTBREAK, SortnErase<SORTN_PUTBREAK>(&CountBreak), proc);
  VWOPENINFO info{};
  const bool ok = rtns.VWSTREAMOPEN(file, FIID_WPG2, "BENCH.WPG", &info, proc) == VWERR_OK;
  if (ok) {
    rtns.VWSTREAMSECTION(file, proc);
    while (!g_end) rtns.VWSTREAMREAD(file, proc);
  }
  // Undoes the set-up in reverse order, also after a refused open. The block file goes last
  // because the calls before it still take its handle.
  rtns.VWSTREAMCLOSE(file, proc);
  rtns.VWLOCALDOWN(file, proc);
  rtns.VWFREEPROC(proc);
  VXBLOCKCLOSE(file);
  return ok;
}

void WriteDrawing(const std::string& path, int shapes) {
  Wpg2File f;
  f.Start(1200, 1200, 0, 0, 0, 12000, 12000);
  for (int i = 0; i < shapes; ++i) {
    // The remainders keep each shape inside the 12000 by 12000 area: x is at most 10999 and the
    // widest shape adds 900, giving 11899. Shape 300 starts at x = 11100 % 11000 = 100. Nothing is
    // random, so the same count gives the same shapes.
    const int x = (i * 37) % 11000, y = (i * 91) % 11000;
    f.PenColour(uint8_t(i), uint8_t(i * 3), uint8_t(i * 7));
    switch (i % 4) {
      case 0: f.Rectangle(Wpg2Attr(0xA000), x, y, x + 500, y + 300); break;
      case 1: f.Ellipse(Wpg2Attr(0xA000), x + 200, y + 200, 200, 100); break;
      case 2: f.Polyline(Wpg2Attr(0x8000), {{x, y}, {x + 300, y + 600}, {x + 600, y}, {x + 900, y + 400}}); break;
      case 3: f.PolyCurve(Wpg2Attr(0x8000), {{x, y}, {x + 100, y + 100}, {x + 200, y}, {x + 300, y + 300},
                                             {x + 400, y + 400}, {x + 500, y + 300}}); break;
    }
  }
  f.End();
  const ByteBuilder& b = f.Bytes();
  WriteBytesToFile(path, b.Data().data(), b.Size());
}

// The height must fit in 16 bits, as it is narrowed for the bitmap record.
void WriteBitmap(const std::string& path, int height) {
  const int width = 1000;
  std::vector<uint8_t> codes;
  for (int y = 0; y < height; ++y) {
    if (y % 10 == 9) {
      codes.push_back(0xFE), codes.push_back(0);  // the line before once more
      continue;
    }
    for (int x = 0; x < width;) {
      // Runs and literal stretches of 100 pixels alternate, and swap places on the next line. A
      // coded line has five of each: 5 * 2 + 5 * 101 = 515 bytes for 1000 pixels.
      if ((x / 100 + y) % 2) {
        // The high bit marks a run and the low seven bits hold the length less one, so 99 stands
        // for 100 pixels.
        codes.push_back(0x80 | 99), codes.push_back(uint8_t(x + y));
      } else {
        codes.push_back(99);
        for (int i = 0; i < 100; ++i) codes.push_back(uint8_t(i * 3 + y));
      }
      x += 100;
    }
  }
  Wpg2File f;
  f.Start(300, 300, 0, 0, 0, width, height);
  std::vector<uint32_t> grey;
  // The multiplication copies the index into all three colour bytes: 0x80 becomes 0x808080.
  for (uint32_t i = 0; i < 256; ++i) grey.push_back(i * 0x010101u);
  f.Palette(0, grey);
  f.Bitmap(uint16_t(width), uint16_t(height), 4, 1, codes, 2);
  f.End();
  const ByteBuilder& b = f.Bytes();
  WriteBytesToFile(path, b.Data().data(), b.Size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--write-drawing") == 0) {
    WriteDrawing(argv[2], argc >= 4 ? std::atoi(argv[3]) : 60000);
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "--write-bitmap") == 0) {
    WriteBitmap(argv[2], argc >= 4 ? std::atoi(argv[3]) : 4000);
    return 0;
  }
  // mkdtemp fills in the name in place, so this must be a writable array, and it must outlive the
  // pointer used by rmdir below.
  char tmpl[] = "/tmp/plxwpg2bench.XXXXXX";
  const char* made = mkdtemp(tmpl);
  if (!made) return 1;
  const std::string drawing = std::string(made) + "/DRAWING.WPG", bitmap = std::string(made) + "/BITMAP.WPG";
  WriteDrawing(drawing, 60000);
  WriteBitmap(bitmap, 4000);
  for (const std::string& path : {drawing, bitmap}) {
    long bytes = 0;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      std::fseek(f, 0, SEEK_END);
      bytes = std::ftell(f);
      std::fclose(f);
    }
    const std::string name = path == drawing ? "Wpg2Drawing" : "Wpg2Bitmap";
    // The lambda runs only in RunSpecifiedBenchmarks, after this loop is over, so it captures the
    // path and size by value.
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
      for (auto _ : state) {
        if (!ReadFile(path)) state.SkipWithError("the reader refused the file");
        benchmark::DoNotOptimize(g_items);
      }
      state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
      state.counters["items"] = double(g_items);
    })->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // rmdir removes only an empty directory, so both files go first.
  std::remove(drawing.c_str());
  std::remove(bitmap.c_str());
  rmdir(made);
  return 0;
}
