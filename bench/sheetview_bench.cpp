// The spreadsheet engine's own speed: formatting one cell of each kind, painting a full screen
// of a sheet, and the plain-text copy of 10,000 rows. The sheets are made up with the sheet-chunk
// builder and served to the engine as the chunker would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sheet_host.h"

namespace {

struct Sample {
  const char* name;
  CHCELL cell;
};

std::vector<Sample> Samples() {
  // A Julian day as month/day/four-digit year; a time of day with seconds.
  CHCELL date = DoubleCell(2448990, CHDT_DATE);
  date.dateFlags = 0xC1;
  date.dateTimeFlags = 0x21;
  date.decimals = 0x0688;
  CHCELL time = DoubleCell(0.7654, CHDT_TIME);
  time.dateTimeFlags = 0x04;
  time.decimals = 0x1000;
  return {{"general", DoubleCell(1234.5678)},
          {"currency", DoubleCell(-98765.4321, CHDT_CURRENCY, 2, 1)},
          {"percent", DoubleCell(0.1234, CHDT_PERCENT, 1)},
          {"exponential", DoubleCell(6.02214e23, CHDT_EXPONENTIAL, 3)},
          {"integer", IntCell(123456, CHDT_FIXED, 0)},
          {"date", date},
          {"time", time}};
}

void BM_FormatCell(benchmark::State& state) {
  const Sample s = Samples()[size_t(state.range(0))];
  char out[100];
  for (auto _ : state) {
    SSFORMATCELL(0, 0, out, &s.cell);
    benchmark::DoNotOptimize(out);
  }
  state.SetLabel(std::string(s.name) + ": " + out);
}
BENCHMARK(BM_FormatCell)->DenseRange(0, 6);

// Every cell filled: text in the first column, numbers in the others; as many rows to a chunk
// as its 4094 bytes hold.
SheetSection Sheet(int rows, int columns) {
  SheetSection s;
  for (int c = 0; c < columns; c++) s.Column(10, std::string(1, char('A' + c)));
  const int band = 3600 / (columns * 32);
  for (int first = 0; first < rows; first += band) {
    SheetChunk& chunk = s.Chunk(WORD(first), 0, WORD(std::min(rows, first + band) - 1), WORD(columns - 1));
    for (int r = first; r < rows && r < first + band; r++) {
      chunk.Text(WORD(r), 0, "Row " + std::to_string(r));
      for (int c = 1; c < columns; c++) chunk.Data(WORD(r), WORD(c), DoubleCell(r * 1.25 + c, c % 2 ? CHDT_GENERAL : CHDT_FIXED, 2));
    }
  }
  return s;
}

void BM_FullScreenPaint(benchmark::State& state) {
  SheetHost host(1024, 768);
  host.Show(Sheet(200, 12));
  UpdateWindow(host.display());
  for (auto _ : state) {
    InvalidateRect(host.display(), nullptr, TRUE);
    UpdateWindow(host.display());
  }
}
BENCHMARK(BM_FullScreenPaint)->Unit(benchmark::kMillisecond);

void BM_PlainTextCopy10000Rows(benchmark::State& state) {
  SheetHost host(400, 300);
  host.Show(Sheet(10000, 6));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = SsPlainText(host.ss(), 0, 9999, 0, 5);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_PlainTextCopy10000Rows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
