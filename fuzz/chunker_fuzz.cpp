// The chunker over any content: the input's bytes become script reader events of every section
// type (any header values, cells, fields, items, lines, breaks, a reader that ignores the break
// answers), read ahead to the end; every chunk is then evicted and rebuilt in reverse order.
// A rebuild that differs from the first build is a fault; bail-outs are answers, not faults.
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <utils.h>

#include "reader_host.h"
#include "restart_equivalence.h"
#include "script_reader.h"
#include "fuzz_input.h"
#include "tempfiles.h"

namespace {

std::string N(unsigned v) { return std::to_string(v); }

std::string Cell(FuzzBytes& b) {
  switch (b.Byte() % 5) {
    case 0: return "-";
    case 1: return "x";
    case 2: return "d:" + N(b.Byte() % 12) + ":" + b.Hex(b.Byte() % 11);
    case 3: return "t:" + std::string(b.Byte() * 4, 'c') + "|" + std::string(b.Byte() % 8, 'm');
    default: return "t:" + b.Hex(b.Byte() % 6);
  }
}

// What the generating events may make in all. A chunk of a read that never breaks (an event
// without breaks, a reader deaf to the answers) is rebuilt by playing the read again from its
// start, so its cost grows with the square of the read's size: a few large reads kept an input
// running for minutes.
constexpr uint32_t kGeneratedBytes = 1u << 18;

// The count of a generating event whose every step makes `step` bytes, cut to what the budget
// still allows, which it takes.
uint32_t Generated(uint32_t count, uint32_t step, uint32_t* budget) {
  step = step ? step : 1;
  count = std::min(count, *budget / step);
  *budget -= count * step;
  return count;
}

std::string Script(FuzzBytes& b) {
  std::string s;
  uint32_t budget = kGeneratedBytes;
  int lines = 0;
  while (b.more() && lines++ < 400) {
    unsigned op = b.Byte();
    switch (op % 24) {
      case 0: s += "type " + N(b.Byte() % 7) + "\n"; break;
      case 1: s += "cellinfo\n"; for (unsigned i = b.Byte() % 64; i > 0; i--) s += "colinfo 8 c\n"; break;
      case 2: s += "fieldstart\nfieldinfo " + N(b.Byte() % 16) + " " + N(b.Byte()) + " f\n"; break;
      case 3:
        s += "bmpheader " + N(b.Byte()) + " " + N(b.Word() % 2048) + " " + N(b.Word() % 2048) + " " + N(b.Word() % 2048) +
             " " + N(b.Byte()) + " " + N(b.Byte() % 33) + (b.Byte() & 1 ? " " + N(b.Byte()) : "") + "\n";
        break;
      case 4: s += "palette\n"; for (unsigned i = b.Byte() % 20; i > 0; i--) s += "pal 1 2 3\n"; break;
      case 5: s += "vheader 0 0 100 100 10 10 " + N(b.Byte()) + " 0\n"; break;
      case 6: { std::string r = "srow"; for (unsigned i = b.Byte() % 40; i > 0; i--) r += " " + Cell(b); s += r + "\n"; break; }
      case 7: {
        const unsigned rows = b.Byte() * 4, columns = b.Byte() % 120;
        s += "gensheet " + N(Generated(rows, columns * 16, &budget)) + " " + N(columns) + "\n";
        break;
      }
      case 8: {
        std::string r = "record";
        for (unsigned i = b.Byte() % 8; i > 0; i--) {
          unsigned k = b.Byte() % 3;
          r += k == 0 ? " -" : k == 1 ? " f:" + b.Hex(b.Byte() % 12) : " v:" + std::string(b.Byte() * 8, 'v') + "|z";
        }
        s += r + "\n";
        break;
      }
      case 9: s += "arecord " + N(b.Byte()) + ":" + b.Hex(b.Byte()) + " 2:" + std::string(b.Byte() * 16, 'a') + "\n"; break;
      case 10: s += "line " + b.Hex(b.Byte()) + "\n"; break;
      case 11: {
        const unsigned count = b.Word() % 600, bytes = b.Word() % 4000;
        s += "genlines " + N(Generated(count, bytes, &budget)) + " " + N(bytes) + " " + N(b.Byte()) + "\n";
        break;
      }
      case 12: {
        const unsigned count = b.Byte() * 2, size = b.Word() % 4200, group = b.Byte() % 6;
        s += "genitems " + N(Generated(count, size, &budget)) + " " + N(size) + " " + N(group) + "\n";
        break;
      }
      case 13: s += (b.Byte() & 1 ? "vobject " : "vattr ") + N(b.Word()) + " " + b.Hex(b.Byte()) + "\n"; break;
      case 14: s += "vgroup\n"; break;
      case 15: s += "rpalette\nrpal 4 5 6\n"; break;
      case 16: s += "break " + N(b.Byte() % 24) + "\n"; break;
      case 17: s += "section\n"; break;
      case 18: s += "eof\n"; break;
      case 19: s += "deaf\n"; break;
      case 20: s += "charset " + N(b.Byte() % 5) + "\n"; break;
      case 21: s += "text " + std::string(b.Byte() * 8, 't') + "\npara\n"; break;
      case 22: s += "getinfo " + N(b.Byte() % 3) + "\n"; break;
      default: s += "textcell 1 abc\nmoretext " + N(b.Byte() & 1) + " " + std::string(b.Byte() * 8, 'm') + "\n"; break;
    }
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The script reader is instrumented too: its counters must stay mapped after each host frees it.
  static void* pinned = dlopen(ScriptReaderModule().c_str(), RTLD_NOW | RTLD_NODELETE);
  (void)pinned;
  FuzzBytes b(data, size);
  // The events start in a second section, so that whatever their declarations do happens in a
  // read-ahead step, as it does when a view window reads.
  std::string script = "type 0\nsection\n" + Script(b);
  const std::string& path = FuzzInputPath("input.script");
  if (!WriteBytesToFile(path, reinterpret_cast<const uint8_t*>(script.data()), script.size())) return 0;
  std::unique_ptr<ReaderHost> host;
  try {
    host = std::make_unique<ReaderHost>(ScriptReaderModule(), path, SCRIPT_FORMAT_ID);
    if (!host->ok()) return 0;
    RestartReport r = CheckRestartEquivalence(*host, 3000);
    if (!r.mismatches.empty()) {
      fprintf(stderr, "%s\n", r.mismatches[0].c_str());
      __builtin_trap();
    }
  } catch (const UtBailOut&) {
  }
  return 0;
}
