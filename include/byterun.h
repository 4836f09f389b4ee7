// byterun: the length of a run of bytes up to the first that ends it, sixteen bytes at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

typedef uint8_t PlxBytes16 __attribute__((vector_size(16)));

// How many of the n bytes at s come before the first that `stops` picks. stops is given a byte,
// or sixteen bytes as a PlxBytes16 (answering a lane mask), so one generic lambda serves both:
//   ByteRun(s, n, [](auto b) { return (b < 32) | (b == 127); })
template <class Stops>
inline size_t ByteRun(const uint8_t* s, size_t n, Stops stops) {
  auto first = [&](const uint8_t* at) -> int {  // the first lane that stops, or 16
    PlxBytes16 v;
    std::memcpy(&v, at, 16);
    auto m = stops(v);
#if defined(__SSE2__)
    __m128i mask;
    std::memcpy(&mask, &m, 16);
    int bits = _mm_movemask_epi8(mask);
    return bits ? std::countr_zero(unsigned(bits)) : 16;
#else
    uint64_t lanes[2];  // little-endian: the first byte is the lowest
    std::memcpy(lanes, &m, 16);
    if (lanes[0]) return std::countr_zero(lanes[0]) / 8;
    if (lanes[1]) return 8 + std::countr_zero(lanes[1]) / 8;
    return 16;
#endif
  };
  if (std::endian::native != std::endian::little || n < 16) {
    size_t i = 0;
    while (i < n && !stops(s[i])) ++i;
    return i;
  }
  size_t i = 0;
  for (; i + 16 <= n; i += 16)
    if (int k = first(s + i); k < 16) return i + size_t(k);
  if (i == n) return n;
  // The last few: the last sixteen bytes, those before i known not to stop.
  int k = first(s + n - 16);
  return k < 16 ? n - 16 + size_t(k) : n;
}
