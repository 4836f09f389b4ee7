// The fuzz harness of every reader: the input is a document. The reader is opened on it, read
// to the end in short reads as the chunker reads ahead, and every read is then rebuilt from its
// spot on a new file handle; a rebuild that differs from the first reading is a fault.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <frame.h>

#include "bytebuilder.h"
#include "reader_driver.h"
#include "tempfiles.h"

#ifndef PLX_FUZZ_FORMAT
#error "PLX_FUZZ_FORMAT: the format id the reader is opened with"
#endif

namespace {

const std::string& InputPath() {
  static const std::string path = [] {
    std::string dir = MakeTempDirForRun();
    if (dir.empty()) std::abort();
    return dir + "/INPUT.DOC";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteBytesToFile(InputPath(), data, size)) return 0;
  ReaderDriver d(VWGETRTNS);
  if (d.Open(InputPath(), PLX_FUZZ_FORMAT) != VWERR_OK) return 0;
  d.Section();
  // Short reads (a break answered 1 every few breaks) make many spots.
  // The calls are kept for the replays: a budget keeps a long document within the memory limit.
  std::vector<ReaderPass> passes = d.ReadPasses(1 + size % 5, 20000, 300000);
  if (d.BailedOut() || !d.Reopen()) return 0;
  for (size_t i = passes.size(); i-- > 0;) {
    ReaderPass again = d.Replay(passes[i]);
    if (d.BailedOut()) break;
    if (again.calls.size() != passes[i].calls.size()) __builtin_trap();
    for (size_t k = 0; k < again.calls.size(); ++k) {
      if (again.calls[k].text != passes[i].calls[k].text) __builtin_trap();
    }
  }
  return 0;
}
