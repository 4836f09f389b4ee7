// Template rewriting over arbitrary bytes: never a crash, and what comes out is a template.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <plx/dlgtemplate.h>

#include "internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<BYTE> out;
  if (hostctl::ProcessTemplate(data, size, &out)) {
    plx::DlgTemplateInfo t;
    if (!plx::ParseDlgTemplate(out.data(), out.size(), &t)) abort();
  }
  hostctl::DropPendingChains();
  return 0;
}
