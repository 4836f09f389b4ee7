// Little-endian values from successive takes of a byte source (a byte 0 to 255, or -1 at the
// end of the input, which reads as 0xFF).
#pragma once

#include <cstdint>

template <class Take>
inline uint16_t LeWord(Take take) {
  uint16_t lo = static_cast<uint16_t>(take() & 0xFF);
  uint16_t hi = static_cast<uint16_t>(take() & 0xFF);
  return static_cast<uint16_t>(lo | hi << 8);
}

template <class Take>
inline uint32_t LeDword(Take take) {
  uint32_t lo = LeWord(take);
  return lo | uint32_t(LeWord(take)) << 16;
}
