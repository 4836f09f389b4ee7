// The fuzz harness of identification: the input is any file. It is identified under a name whose
// extension comes from the input's last byte (a few patterns look at extensions); the answer
// must be an id that identification can give, and the call must neither crash nor hang.
#include <fileid.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tempfiles.h"

namespace {

const std::string& InputDir() {
  static const std::string dir = [] {
    std::string d = MakeTempDirForRun();
    if (d.empty()) std::abort();
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kNames[] = {"INPUT", "INPUT.TGA", "INPUT.PGL", "INPUT.COM", "INPUT.IMG", "INPUT.PWP"};
  const char* name = kNames[size ? data[size - 1] % 6 : 0];
  std::string path = InputDir() + "/" + name;
  if (!WriteBytesToFile(path, data, size)) return 0;
  HFILE file = _lopen(path.c_str(), OF_READ);
  if (file == HFILE_ERROR) return 0;
  int16_t id = -1;
  if (_FIIDHANDLE(file, path.c_str(), &id) != 0) __builtin_trap();
  _lclose(file);
  std::remove(path.c_str());
  if (id != FIID_UNKNOWN && (id < 1000 || id > 1804)) __builtin_trap();
  return 0;
}
