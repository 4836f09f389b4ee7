// LZW strings are held as prefix links with their lengths, so each is written in one backward
// walk without a stack.
#include "lzw.h"

#include <cstring>

namespace {
constexpr uint16_t kClear = 256, kEoi = 257, kFirstFree = 258, kNone = 0xFFFF;
constexpr uint32_t kTableSize = 4096;
}  // namespace

int16_t LZWSETUP(LZWSTATE& state) {
  // Length 0 marks a code that has no string; the decoder stops on one.
  state.table.assign(kTableSize, LZWSTATE::Entry{kNone, 0, 0, 0});
  for (uint32_t i = 0; i < 256; ++i) state.table[i] = {kNone, 1, uint8_t(i), uint8_t(i)};
  return 0;
}

// Swapping with an empty vector gives the memory back; the next decode sees the wrong table size
// and sets it up again.
void LZWFREE(LZWSTATE& state) { std::vector<LZWSTATE::Entry>().swap(state.table); }

uint32_t LZWDECODESTRIP(LZWSTATE& state, const uint8_t* data, uint32_t size, uint8_t* out, uint32_t decodedSize) {
  if (state.table.size() != kTableSize) LZWSETUP(state);
  LZWSTATE::Entry* t = state.table.data();
  const uint64_t endBit = uint64_t(size) * 8;
  uint64_t bitPos = 0;
  int width = 9;
  auto next = [&](uint32_t* code) {
    if (bitPos + width > endBit) return false;
    uint64_t b = bitPos >> 3;
    // Three bytes are enough: 7 used bits and a 12-bit code make 19.
    uint32_t w = uint32_t(data[b]) << 16 | (b + 1 < size ? uint32_t(data[b + 1]) << 8 : 0) |
                 (b + 2 < size ? data[b + 2] : 0);
    *code = (w >> (24 - width - (bitPos & 7))) & ((1u << width) - 1);
    bitPos += width;
    return true;
  };
  uint32_t code;
  if (!next(&code) || code != kClear) return 0;
  uint32_t count = 0;
  uint32_t free = kFirstFree;
  uint32_t previous = kNone;
  for (;;) {
    if (!next(&code) || code == kEoi) break;
    if (code == kClear) {
      // Old entries stay in the table; free alone decides which codes count.
      free = kFirstFree;
      width = 9;
      previous = kNone;
      continue;
    }
    if (previous == kNone) {
      // The first code after a clear is a single byte.
      if (count >= decodedSize) break;
      out[count++] = uint8_t(code);
      previous = code & 0xFF;
      continue;
    }
    uint32_t length;
    uint8_t first;
    if (code < free) {
      length = t[code].length;
      first = t[code].first;
    } else if (code == free) {
      // This code is only made below: its string is the previous one plus that string's own first
      // byte. Codes 256, 65, 258 give byte 65, then 65 65.
      length = t[previous].length + 1u;
      first = t[previous].first;
    } else {
      break;  // a code not yet made
    }
    // A string that does not fit is left out whole, not cut.
    if (length == 0 || count + length > decodedSize) break;
    if (code == free) {
      out[count + length - 1] = first;
      uint32_t c = previous;
      for (uint32_t i = length - 1; i-- > 0;) {
        out[count + i] = t[c].last;
        c = t[c].prefix;
      }
    } else {
      uint32_t c = code;
      for (uint32_t i = length; i-- > 0;) {
        out[count + i] = t[c].last;
        c = t[c].prefix;
      }
    }
    if (free < kTableSize) {
      t[free] = {uint16_t(previous), uint16_t(t[previous].length + 1u), first, t[previous].first};
      ++free;
    }
    count += length;
    previous = code;
    // The width grows one code early: with free at 511, 512 reaches 1 << 9 and the next code is
    // read with 10 bits. It stays at 12 once there.
    if (free + 1 >= (1u << width) && width < 12) ++width;
  }
  return count;
}

// A count byte n of 0 or more copies n + 1 bytes, a negative one repeats the next byte 1 - n
// times, and -128 does nothing: 0xFE is -2 and gives three copies. Output is cut at the row's end;
// if input runs out, the rest of the row keeps its old content.
int16_t PACKBITSDECODEROW(const uint8_t*& in, const uint8_t* end, uint8_t* out, uint32_t rowBytes) {
  uint32_t x = 0;
  while (x < rowBytes && in < end) {
    int n = int8_t(*in++);
    if (n >= 0) {
      uint32_t want = uint32_t(n) + 1;
      uint32_t take = want < rowBytes - x ? want : rowBytes - x;
      if (take > uint32_t(end - in)) take = uint32_t(end - in);
      std::memcpy(out + x, in, take);
      in += take;
      x += take;
    } else if (n != -128) {
      if (in >= end) break;
      uint32_t want = uint32_t(1 - n);
      uint32_t take = want < rowBytes - x ? want : rowBytes - x;
      std::memset(out + x, *in++, take);
      x += take;
    }
  }
  return 0;
}

int16_t PACKBITSDECODESTRIP(const uint8_t* data, uint32_t size, uint8_t* out, uint32_t rowBytes, uint32_t rows) {
  const uint8_t* in = data;
  const uint8_t* end = data + size;
  // The row decoder advances in by reference, so each row goes on where the last one stopped.
  for (uint32_t r = 0; r < rows && in < end; ++r) PACKBITSDECODEROW(in, end, out + size_t(r) * rowBytes, rowBytes);
  return 0;
}
