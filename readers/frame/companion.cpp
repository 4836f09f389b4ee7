// Companion files (a chart's data file, a style sheet) and the small number conversions of the
// format code.
#include <cstdint>
#include <cstring>
#include <string>

#include "frame.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// The leading decimal number of at most the first 19 characters of a text: blanks skipped, an
// optional sign, digits up to the first non-digit; no digits give 0. Saturates instead of
// overflowing.
int64_t LeadingNumber(const char* text) {
  if (!text) return 0;
  const char* end = text + strnlen(text, 19);
  const char* p = text;
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  int64_t value = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > INT32_MAX) value = int64_t(INT32_MAX) + 1;
  }
  return negative ? -value : value;
}

template <class T>
T Clamp(int64_t v, T lo, T hi) {
  return static_cast<T>(v < lo ? lo : v > hi ? hi : v);
}

}  // namespace

extern "C" {

HFILE VWBLOCKOPEN(LPCSTR directory, LPCSTR path, int16_t mode) {
  if (!path || !*path) return HFILE_ERROR;
  HFILE f = VXBLOCKOPEN(path, nullptr, mode);
  if (f != HFILE_ERROR) return f;
  // The base name in the document's own directory. Never the current directory: a same-named
  // file there belongs to some other document.
  if (!directory || !*directory) return HFILE_ERROR;
  const char* base = path + std::strlen(path);
  while (base > path && !IsSeparator(base[-1])) --base;
  if (!*base) return HFILE_ERROR;
  std::string joined = directory;
  if (!IsSeparator(joined.back())) joined += '/';
  joined += base;
  if (joined == path) return HFILE_ERROR;  // already tried
  return VXBLOCKOPEN(joined.c_str(), nullptr, mode);
}

int16_t VWATOI(LPCSTR text) { return Clamp<int16_t>(LeadingNumber(text), INT16_MIN, INT16_MAX); }

int32_t VWATOL(LPCSTR text) { return Clamp<int32_t>(LeadingNumber(text), INT32_MIN, INT32_MAX); }

}  // extern "C"
