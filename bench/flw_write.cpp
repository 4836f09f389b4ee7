// Writes the builder's presentation of N pages (five kinds of page in turn, charts on three of
// them) for bench/flw_info_scaling.sh.
//   flw_write PAGES DIR NAME
#include <cstdio>
#include <cstdlib>

#include "flwbuilder.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: flw_write PAGES DIR NAME\n");
    return 2;
  }
  std::printf("%s\n", FlwShowcase(std::atoi(argv[1])).WriteFile(argv[2], argv[3]).c_str());
  return 0;
}
