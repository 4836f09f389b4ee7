/*
 * Locates sample files under PLX_SAMPLES_DIR and reads them whole as binary; a file that cannot be
 * opened gives an empty string.
 */
#include <cstdio>

#include "test_env.h"

std::string SamplePath(const std::string& name) { return std::string(PLX_SAMPLES_DIR) + "/" + name; }

std::string ReadSampleBytes(const std::string& name) {
  std::string bytes;
  if (FILE* f = std::fopen(SamplePath(name).c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
  }
  return bytes;
}
