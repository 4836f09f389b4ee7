// Macro strings over arbitrary bytes: refused with an error or expanded within the buffer.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first zero splits the macro from one substitution string.
  std::string all(reinterpret_cast<const char*>(data), size);
  size_t zero = all.find('\0');
  std::string macro = all.substr(0, zero);
  std::string sub = zero == std::string::npos ? std::string() : all.substr(zero + 1);
  LPCSTR subs[] = {sub.c_str(), sub.c_str(), nullptr};
  hostmacro::Expansion x = hostmacro::ExpandMacro(macro.c_str(), subs);
  if (x.error && !x.events.empty()) abort();
  if (x.events.size() > HOSTMACRO_MAX_EVENTS) abort();
  return 0;
}
