// The content the script reader generates for its "gensheet" and "genlines" events, so that a
// test knows every cell and pixel without spelling them out in the script.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The cell form (script reader syntax) at (row, col) of a generated sheet `columns` wide: empty
// cells, text cells in one and in two pieces, missing cells and 32-bit integers in turn.
inline std::string GeneratedCell(uint32_t row, uint32_t col, uint32_t columns) {
  if (col >= columns) return "-";
  char t[64];
  switch ((row * 7 + col * 3) % 5) {
    case 0: return "-";
    case 1: snprintf(t, sizeof t, "t:R%uC%u", row, col); return t;
    case 2: snprintf(t, sizeof t, "t:R%u|C%u", row, col); return t;
    case 3: return "x";
    default: {
      uint32_t v = row * 256 + col;
      snprintf(t, sizeof t, "d:1:%02x%02x%02x%02x", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
      return t;
    }
  }
}

// Byte x of line k of a generated run of lines.
inline uint8_t GeneratedLineByte(uint32_t seed, uint32_t k, uint32_t x) {
  return static_cast<uint8_t>(seed * 31 + k * 7 + x * 13);
}
