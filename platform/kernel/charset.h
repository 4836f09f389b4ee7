// Code page 1252 letter case (internal to the layer).
#pragma once

#include "plx/wintypes.h"

namespace plx {

inline bool IsUpper1252(BYTE c) {
  return (c >= 'A' && c <= 'Z') || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9F ||
         (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

inline bool IsLower1252(BYTE c) {
  return (c >= 'a' && c <= 'z') || c == 0x83 || c == 0x9A || c == 0x9C || c == 0x9E || c == 0xB5 ||
         (c >= 0xDF && c != 0xF7);
}

// Feminine and masculine ordinals are letters without case.
inline bool IsAlpha1252(BYTE c) { return IsUpper1252(c) || IsLower1252(c) || c == 0xAA || c == 0xBA; }

inline BYTE ToUpper1252(BYTE c) {
  if (c >= 'a' && c <= 'z') return BYTE(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return BYTE(c - 32);
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;  // sharp s, micro and the f hook have no single upper case
  }
}

inline BYTE ToLower1252(BYTE c) {
  if (c >= 'A' && c <= 'Z') return BYTE(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return BYTE(c + 32);
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

}  // namespace plx
