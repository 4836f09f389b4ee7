// Spreadsheet cells from arbitrary bytes: every data cell formatted on its own into a buffer of
// exactly the size the formatter promises to stay within, then a small sheet of such cells (text
// cells and unknown records among them) written by every copy form, each layout. None may write
// outside its buffer or crash. The engine's sources are built into the target, instrumented.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sheet_host.h"

namespace {

// Reads the input front to back; past the end every byte is 0.
struct Input {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (!n) return 0;
    n--;
    return *p++;
  }
  void Bytes(void* out, size_t k) {
    auto* o = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < k; i++) o[i] = Byte();
  }
};

void FormatAlone(const SSINFO* ss, const CHCELL& cell) {
  std::unique_ptr<char[]> out(new char[100]);
  SSFORMATCELL(ss, out.get(), &cell);
  if (strnlen(out.get(), 100) == 100) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  // One host for the run: making its windows for each input was most of an input's cost. Each
  // input's section is shown anew, the last one closed first, as the view does between sections.
  static SheetHost* host = new SheetHost(300, 200);
  host->Send(PLXD_CLOSEDISPLAY);
  Input in{data, size};
  const int columns = 1 + in.Byte() % 6, rows = 1 + in.Byte() % 4;
  const uint8_t layouts = in.Byte();
  SheetSection s;
  in.Bytes(&s.dateBase, sizeof s.dateBase);
  in.Bytes(&s.dateFlags, sizeof s.dateFlags);
  for (int c = 0; c < columns; c++) s.Column(WORD(in.Byte() % 40), std::string(1, char('A' + c)));
  SheetChunk& chunk = s.Chunk(0, 0, WORD(rows - 1), WORD(columns - 1));
  std::vector<CHCELL> cells;
  // At most 24 cells of at most 70 bytes: the chunk's 4094 bytes always hold them.
  for (int r = 0; r < rows; r++) {
    for (int c = 0; c < columns; c++) {
      switch (in.Byte() % 4) {
        case 0: break;  // missing
        case 1: {
          CHCELL cell;
          in.Bytes(&cell, sizeof cell);
          cells.push_back(cell);
          chunk.Data(WORD(r), WORD(c), cell);
          break;
        }
        case 2: {
          std::string text(in.Byte() % 61, '\0');
          in.Bytes(text.data(), text.size());
          WORD align = in.Byte() % 6, attributes = in.Byte();
          chunk.Text(WORD(r), WORD(c), text, align, attributes);
          break;
        }
        default: chunk.Record(WORD(r), WORD(c), WORD(in.Byte())); break;
      }
    }
  }
  host->Show(s);
  SSINFO* ss = host->ss();
  for (const CHCELL& cell : cells) FormatAlone(ss, cell);
  const DWORD lastRow = DWORD(rows - 1);
  const WORD lastCol = WORD(columns - 1);
  const PLXDOPTIONS saved = g_ssOptions;
  g_ssOptions.rtfLayout = WORD(1 + layouts % 3);
  g_ssOptions.amiLayout = WORD(1 + (layouts / 3) % 3);
  SsPlainText(ss, 0, lastRow, 0, lastCol);
  SsRtfText(ss, 0, lastRow, 0, lastCol, false);
  for (WORD kind : {WORD(SSAMI_AMI), WORD(SSAMI_AMI12), WORD(SSAMI_PWP)}) SsAmiText(ss, 0, lastRow, 0, lastCol, kind);
  SsWsText(ss, 0, lastRow, 0, lastCol);
  // The whole copy, every format into its clipboard block.
  g_ssOptions.clipFormats = SSCF_ALL;
  host->Send(PLXVW_SELECTALL);
  host->Send(PLXVW_COPY);
  // The clipboard's blocks are freed before the run ends.
  if (OpenClipboard(host->display())) {
    EmptyClipboard();
    CloseClipboard();
  }
  g_ssOptions = saved;
  return 0;
}
