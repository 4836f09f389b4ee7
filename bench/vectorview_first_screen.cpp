// The vector engine's first screen against the drawing's size: a drawing read one step (its
// first chunk), shown, painted and played for one tick, for a 100 KB and a 10 MB drawing. The
// time should not grow with the file: the paint plays what is read, chunk by chunk. Reports the
// process's peak resident memory too (which holds the script reader's parsed script).
//   bench_vectorview_first_screen [--benchmark_filter=100KB|10MB]
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstring>
#include <memory>
#include <string>

#include <background.h>
#include <vectorview.h>

#include "reader_host.h"
#include "script_reader.h"
#include "tempfiles.h"
#include "vector_builder.h"

namespace {

// Groups of shapes, pens, brushes and labels until the items reach `bytes`.
std::string Drawing(size_t bytes) {
  std::string s = "type 6\nvheader 0 0 10000 8000 1000 1000 1 16777215\n";
  size_t total = 0;
  for (int g = 0; total < bytes; ++g) {
    VectorItems v;
    const int16_t x = int16_t(g * 37 % 9000), y = int16_t(g * 53 % 7000);
    v.Record(SOVA_PEN, LOGPEN{PS_SOLID, {int16_t(g % 3), 0}, RGB(g % 7 * 30, 0, 0)})
        .Record(SOVA_BRUSH, LOGBRUSH{BS_SOLID, RGB(0, g % 5 * 50, 200), 0})
        .Record(SOVO_RECTANGLE, SOVRECT{x, y, int16_t(x + 300), int16_t(y + 200)})
        .Record(SOVO_ELLIPSE, SOVRECT{x, y, int16_t(x + 200), int16_t(y + 300)})
        .Record(SOVO_LINE, SOVLINE{{x, y}, {int16_t(x + 500), int16_t(y + 100)}})
        .Record(SOVO_TEXT, SOVTEXT{{x, y}, 0, 5}, "Label");
    total += v.bytes().size();
    s += v.Script() + "vgroup\n";
  }
  return s + "eof\n";
}

LRESULT CALLBACK DisplayProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  void* block = reinterpret_cast<void*>(GetWindowLongPtr(hwnd, 0));
  return block ? LVMDEWNDPROC(hwnd, msg, wp, lp, block) : DefWindowProc(hwnd, msg, wp, lp);
}

void FirstScreen(benchmark::State& state, size_t bytes) {
  static const std::string dir = MakeTempDir();
  const std::string path = dir + "/drawing" + std::to_string(bytes) + ".script";
  const std::string script = Drawing(bytes);
  WriteBytesToFile(path, script.data(), script.size());
  WNDCLASS wc{};
  wc.lpfnWndProc = DisplayProc;
  wc.cbWndExtra = sizeof(intptr_t);
  wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "VVBENCH";
  RegisterClass(&wc);
  std::string block(size_t(LVMDEWNDPROC(0, PLXD_GETINFO, PLXDGI_INSTANCESIZE, 0, nullptr)), '\0');
  for (auto _ : state) {
    // The script reader parses its whole script at open: that is the test reader's cost, not
    // the engine's, and is left out.
    state.PauseTiming();
    auto host = std::make_unique<ReaderHost>(ScriptReaderModule(), path, SCRIPT_FORMAT_ID);
    state.ResumeTiming();
    host->Step();
    HWND display = CreateWindow("VVBENCH", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 800, 600, 0, 0, 0, nullptr);
    std::memset(block.data(), 0, block.size());
    auto* vm = reinterpret_cast<LVMDISPLAYINFO*>(block.data());
    vm->header.display = display;
    vm->header.filter = host->filter();
    vm->header.formatId = SCRIPT_FORMAT_ID;
    SetWindowLongPtr(display, 0, reinterpret_cast<intptr_t>(vm));
    SendMessage(display, PLXD_INITDISPLAY, 0, 0);
    UpdateWindow(display);
    SendMessage(display, PLXBK_TICK, 0, 0);
    SendMessage(display, PLXD_CLOSEDISPLAY, 0, 0);
    SetWindowLongPtr(display, 0, 0);
    DestroyWindow(display);
    state.PauseTiming();
    host.reset();
    state.ResumeTiming();
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  state.counters["peak_MB"] = double(u.ru_maxrss) / 1024.0;
}

}  // namespace

BENCHMARK_CAPTURE(FirstScreen, 100KB, size_t(100) * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstScreen, 10MB, size_t(10) * 1024 * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
