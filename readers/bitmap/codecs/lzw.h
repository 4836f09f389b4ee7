// The LZW and PackBits strip decoders: one whole strip of compressed bytes into its rows.
#pragma once

#include <cstdint>
#include <vector>

// The LZW string table, made once per image and reused for every strip.
struct LZWSTATE {
  struct Entry {
    uint16_t prefix;  // 0xFFFF: none
    uint16_t length;  // 16 bits: runs of more than 255 equal bytes are common in scans
    uint8_t last;
    uint8_t first;
  };
  std::vector<Entry> table;
};

int16_t LZWSETUP(LZWSTATE& state);
// Decodes a strip of `size` bytes into out (decodedSize bytes; the caller clears it). The
// codes are big-endian, their width growing one code early (9 to 12 bits). What an error or an
// early end leaves undecoded stays as it was. Answers the bytes written.
uint32_t LZWDECODESTRIP(LZWSTATE& state, const uint8_t* data, uint32_t size, uint8_t* out, uint32_t decodedSize);
void LZWFREE(LZWSTATE& state);

// One PackBits row of rowBytes bytes; in moves past what it used, never beyond end. A row
// whose data ends early keeps what it had. Answers 0.
int16_t PACKBITSDECODEROW(const uint8_t*& in, const uint8_t* end, uint8_t* out, uint32_t rowBytes);
// The rows of a strip one after the other from the start of its data.
int16_t PACKBITSDECODESTRIP(const uint8_t* data, uint32_t size, uint8_t* out, uint32_t rowBytes, uint32_t rows);
