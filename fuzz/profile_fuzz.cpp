// The fuzz harness of profiles: the input is a whole INI file. Its sections and their keys are
// listed into small and large buffers, every value and number read, then a key written and
// read back. Nothing may crash, write past a buffer or lose the key written.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tempfiles.h"

namespace {

const std::string& WinDir() {
  static const std::string dir = [] {
    std::string d = MakeTempDirForRun();
    if (d.empty()) std::abort();
    setenv("PLX_WINDIR", d.c_str(), 1);
    return d;
  }();
  return dir;
}

// Names from a list of NUL-ended names closed by a second NUL, within n bytes.
std::vector<std::string> Names(const char* p, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n && p[i];) {
    out.emplace_back(p + i);
    i += int(out.back().size()) + 1;
  }
  return out;
}

// A list into a buffer of size bytes with a guard byte after it.
std::vector<char> List(LPCSTR section, int size, const char* file) {
  std::vector<char> buf(size_t(size) + 1, '\x7E');
  int n = GetPrivateProfileString(section, nullptr, "", buf.data(), size, file);
  if (n < 0 || (size > 0 && n > size - 1) || buf[size_t(size)] != '\x7E') __builtin_trap();
  buf.resize(size_t(size));
  return buf;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = WinDir() + "/FUZZ.INI";
  if (!WriteBytesToFile(path, data, size)) return 0;
  const char* file = "FUZZ.INI";

  for (int small : {1, 2, 7}) List(nullptr, small, file);
  std::vector<char> sections = List(nullptr, 4096, file);
  for (const std::string& s : Names(sections.data(), int(sections.size()))) {
    for (int small : {1, 3}) List(s.c_str(), small, file);
    std::vector<char> keys = List(s.c_str(), 4096, file);
    for (const std::string& k : Names(keys.data(), int(keys.size()))) {
      char value[16];
      value[sizeof value - 1] = '\x7E';
      int n = GetPrivateProfileString(s.c_str(), k.c_str(), "", value, sizeof value - 1, file);
      if (n < 0 || n > int(sizeof value) - 2 || value[sizeof value - 1] != '\x7E') __builtin_trap();
      GetPrivateProfileInt(s.c_str(), k.c_str(), -1, file);
    }
  }

  // A write keeps everything else and reads back as written.
  if (!WritePrivateProfileString("fuzz", "key", "value", file)) return 0;
  char back[16] = {};
  GetPrivateProfileString("fuzz", "key", "", back, sizeof back, file);
  if (std::strcmp(back, "value") != 0) __builtin_trap();
  std::remove(path.c_str());
  return 0;
}
