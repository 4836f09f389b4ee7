// The fuzz harness of every reader: the input is a document. The reader is opened on it, read
// to the end in short reads as the chunker reads ahead, and every read is then rebuilt from its
// spot on a new file handle; a rebuild that shows other content than the first reading is a
// fault.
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
  // Short reads (a break answered 1 every few breaks) make many spots. The calls are kept for the
  // replays: a budget keeps a long document within the memory limit. A replay must show what the
  // first reading showed; where it cuts its strings is free.
  std::string difference = ReadAndReplayDifference(VWGETRTNS, InputPath(), PLX_FUZZ_FORMAT, 1 + size % 5);
  if (!difference.empty()) {
    std::fprintf(stderr, "restart fault: %s\n", difference.c_str());
    __builtin_trap();
  }
  return 0;
}
