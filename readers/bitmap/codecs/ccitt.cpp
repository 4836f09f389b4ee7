// CCITT T.4 and T.6 decoding with one table look-up per code. The input is read through a bit
// position that never leaves the data: bits past its end read as 0, so a line that runs off the
// end is told apart from a coding error by where its position stands.
#include "ccitt.h"

#include <cstring>

// Terminating codes 0..63, make-up codes 64..1728, extended make-up codes 1792..2560.
const uint16_t kCcittWhiteCodes[104] = {
    0x35, 0x07, 0x07, 0x08, 0x0B, 0x0C, 0x0E, 0x0F, 0x13, 0x14, 0x07, 0x08, 0x08, 0x03, 0x34, 0x35,
    0x2A, 0x2B, 0x27, 0x0C, 0x08, 0x17, 0x03, 0x04, 0x28, 0x2B, 0x13, 0x24, 0x18, 0x02, 0x03, 0x1A,
    0x1B, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x04, 0x05, 0x0A,
    0x0B, 0x52, 0x53, 0x54, 0x55, 0x24, 0x25, 0x58, 0x59, 0x5A, 0x5B, 0x4A, 0x4B, 0x32, 0x33, 0x34,
    // 64 .. 1728
    0x1B, 0x12, 0x17, 0x37, 0x36, 0x37, 0x64, 0x65, 0x68, 0x67, 0xCC, 0xCD, 0xD2, 0xD3, 0xD4, 0xD5,
    0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0x98, 0x99, 0x9A, 0x18, 0x9B,
    // 1792 .. 2560
    0x08, 0x0C, 0x0D, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x1C, 0x1D, 0x1E, 0x1F};
// A length restores the leading zeros its code value loses: white runs 1, 2 and 10 all hold 0x07
// and are really 000111, 0111 and 00111.
const uint8_t kCcittWhiteLengths[104] = {
    8, 6, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    5, 5, 6, 7, 8, 8, 8, 8, 8, 8, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 6, 9,
    11, 11, 11, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
const uint16_t kCcittBlackCodes[104] = {
    0x37, 0x02, 0x03, 0x02, 0x03, 0x03, 0x02, 0x03, 0x05, 0x04, 0x04, 0x05, 0x07, 0x04, 0x07, 0x18,
    0x17, 0x18, 0x08, 0x67, 0x68, 0x6C, 0x37, 0x28, 0x17, 0x18, 0xCA, 0xCB, 0xCC, 0xCD, 0x68, 0x69,
    0x6A, 0x6B, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0x6C, 0x6D, 0xDA, 0xDB, 0x54, 0x55, 0x56, 0x57,
    0x64, 0x65, 0x52, 0x53, 0x24, 0x37, 0x38, 0x27, 0x28, 0x58, 0x59, 0x2B, 0x2C, 0x5A, 0x66, 0x67,
    // 64 .. 1728
    0x0F, 0xC8, 0xC9, 0x5B, 0x33, 0x34, 0x35, 0x6C, 0x6D, 0x4A, 0x4B, 0x4C, 0x4D, 0x72, 0x73, 0x74,
    0x75, 0x76, 0x77, 0x52, 0x53, 0x54, 0x55, 0x5A, 0x5B, 0x64, 0x65,
    // 1792 .. 2560
    0x08, 0x0C, 0x0D, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x1C, 0x1D, 0x1E, 0x1F};
const uint8_t kCcittBlackLengths[104] = {
    10, 3, 2, 2, 3, 4, 4, 5, 6, 6, 7, 7, 7, 8, 8, 9, 10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    10, 12, 12, 12, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
    11, 11, 11, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};

// Every window that begins with a code gets that code's index, so one look-up finds it whatever
// bits follow. White run 2 is 0111: with windowBits 13 the shift is 9, and the 512 entries from
// 3584 to 4095 become 2. No length may exceed windowBits, and indexes must stay below 255.
int16_t CCITTBUILDTABLE(int count, const uint16_t* codes, const uint8_t* lengths, int windowBits, uint8_t* lookup) {
  std::memset(lookup, 255, size_t(1) << windowBits);
  for (int i = 0; i < count; ++i) {
    int shift = windowBits - lengths[i];
    std::memset(lookup + (uint32_t(codes[i]) << shift), i, size_t(1) << shift);
  }
  return 0;
}

void CcittBuildTables(CCITTTABLES* t) {
  CCITTBUILDTABLE(104, kCcittWhiteCodes, kCcittWhiteLengths, 13, t->white);
  CCITTBUILDTABLE(104, kCcittBlackCodes, kCcittBlackLengths, 13, t->black);
}

namespace {

// A bit position in the coded data.
struct BitReader {
  const uint8_t* data;
  uint64_t end;  // bits in the data
  uint64_t pos;

  explicit BitReader(const CCITTINPUT& in)
      : data(in.data), end(uint64_t(in.size) * 8), pos(uint64_t(in.byte) * 8 + (in.bit & 7)) {}
  // The next n (at most 24) bits, 0 past the end.
  uint32_t Peek(int n) const {
    uint64_t b = pos >> 3;
    uint64_t size = end >> 3;
    uint32_t w;
    if (b + 4 <= size) {
      w = uint32_t(data[b]) << 24 | uint32_t(data[b + 1]) << 16 | uint32_t(data[b + 2]) << 8 | data[b + 3];
    } else {
      w = 0;
      for (int i = 0; i < 4; ++i) w = w << 8 | (b + i < size ? data[b + i] : 0);
    }
    // Dropping up to 7 used bits leaves at least 25 of the 32, enough for n up to 24. n must not
    // be 0, as a shift by 32 is undefined.
    return (w << (pos & 7)) >> (32 - n);
  }
  void Skip(int n) { pos += n; }
  bool Over() const { return pos > end; }
  void Store(CCITTINPUT& in) const {
    in.byte = uint32_t(pos >> 3);
    in.bit = uint8_t(pos & 7);
  }
};

// Sets pixels [x, x + n) of line.
void SetRun(uint8_t* line, uint32_t x, uint32_t n) {
  if (n == 0) return;
  uint32_t last = x + n - 1;
  uint32_t first = x >> 3, lastByte = last >> 3;
  // head covers x to the end of its byte, tail the last byte up to last. For x 3 and n 4, head is
  // 0x1F, tail 0xFE, and their overlap 0x1E sets pixels 3 to 6.
  uint8_t head = uint8_t(0xFF >> (x & 7)), tail = uint8_t(0xFF << (7 - (last & 7)));
  if (first == lastByte) {
    line[first] |= head & tail;
    return;
  }
  line[first] |= head;
  if (lastByte > first + 1) std::memset(line + first + 1, 0xFF, lastByte - first - 1);
  line[lastByte] |= tail;
}

constexpr int32_t kNoCode = -1, kCutShort = -2, kTooLong = -3;

// One run: make-up codes and the terminating code, at most `most` pixels.
int32_t DecodeRun(const uint8_t* lookup, const uint8_t* lengths, BitReader& b, uint32_t most) {
  uint32_t run = 0;
  for (;;) {
    uint8_t e = lookup[b.Peek(13)];
    // A window reaching past the end is filled out with zeros, so a miss there counts as data cut
    // short, not as a bad code.
    if (e == 255) return b.pos + 13 > b.end ? kCutShort : kNoCode;
    b.Skip(lengths[e]);
    if (b.Over()) return kCutShort;
    if (e < 64) {
      run += e;
      return run > most ? kTooLong : int32_t(run);
    }
    // Entry 64 gives 64, entry 90 gives 1728, entry 91 gives 1792. Make-up codes add up until a
    // terminating code: white 100 is 64, then 36. Testing each sum stops a chain of them from
    // growing without limit.
    run += (e - 63u) * 64u;
    if (run > most) return kTooLong;
  }
}

int16_t Answer(int32_t r, const CCITTANSWERS& a) {
  return r == kCutShort ? a.cutShort : r == kTooLong ? a.tooLong : a.noCode;
}

// Position of the first 1 bit of the 13-bit window (1 for its top bit), 14 when none.
int FirstOne(uint32_t window13) { return window13 ? __builtin_clz(window13) - 18 : 14; }

}  // namespace

// Runs alternate from white, so a line that begins black opens with a white run of 0. No run may
// pass width - x, which keeps SetRun inside the line. The position is stored only on success;
// after an error, in still stands at the line's start.
int16_t CCITTDECODELINE(const CCITTTABLES& t, CCITTINPUT& in, uint8_t* line, uint32_t width, bool write,
                        const CCITTANSWERS& answers) {
  BitReader b(in);
  uint32_t x = 0;
  bool black = false;
  while (x < width) {
    int32_t run = black ? DecodeRun(t.black, kCcittBlackLengths, b, width - x)
                        : DecodeRun(t.white, kCcittWhiteLengths, b, width - x);
    if (run < 0) return Answer(run, answers);
    if (black && write) SetRun(line, x, uint32_t(run));
    x += uint32_t(run);
    black = !black;
  }
  b.Store(in);
  return 0;
}

int16_t CCITTFINDEOL(CCITTINPUT& in, uint32_t bytesLeft, bool fillIsAtPosition) {
  BitReader b(in);
  if (bytesLeft == 0) return 0;
  const uint64_t start = b.pos;
  const uint64_t lastStartByte = (start >> 3) + bytesLeft;  // a code must begin before this byte
  uint64_t zeros = 0;
  // The two extra bytes let a code that begins in the last allowed byte finish: 12 bits from bit 7
  // end two bytes further on.
  for (uint64_t p = start; (p >> 3) < lastStartByte + 2 && p < b.end; ++p) {
    uint64_t byte = p >> 3;
    // Once 11 zeros are counted, a zero byte can only lengthen the fill, so it is passed whole: p
    // moves 7 here and 1 in the loop.
    if ((p & 7) == 0 && zeros >= 11 && byte + 1 <= (b.end >> 3) && b.data[byte] == 0) {
      zeros += 8;
      p += 7;
      continue;
    }
    if ((b.data[byte] >> (7 - (p & 7))) & 1) {
      if (zeros >= 11) {
        // The code starts 11 bits before its 1, so longer fill counts as bits in front of it.
        // After 20 zeros, at is start + 9 and the answer is 2, or 1 with fillIsAtPosition.
        uint64_t at = p - 11;
        if ((at >> 3) >= lastStartByte) return 0;
        b.pos = p + 1;
        b.Store(in);
        return (at == start || (fillIsAtPosition && zeros == p - start)) ? 1 : 2;
      }
      zeros = 0;
    } else {
      ++zeros;
    }
  }
  return 0;
}

int16_t CCITTFINDEOL(CCITTINPUT& in, uint32_t bytesLeft) { return CCITTFINDEOL(in, bytesLeft, false); }

uint32_t CCITTNEXTCHANGE(int colour, const uint8_t* line, uint32_t x, uint32_t limit) {
  // A byte without the wanted colour is passed whole, but only from a byte boundary with 8 pixels
  // left, so the count cannot exceed limit.
  const uint8_t skip = colour ? 0x00 : 0xFF;
  uint32_t n = 0;
  while (n < limit) {
    uint32_t p = x + n;
    uint8_t v = line[p >> 3];
    if ((p & 7) == 0 && n + 8 <= limit && v == skip) {
      n += 8;
      continue;
    }
    if (int((v >> (7 - (p & 7))) & 1) == colour) break;
    ++n;
  }
  return n;
}

// a0 is the next pixel to decode and colour the colour of its run. Mode codes move a0 by way of b1
// and b2, changes on the reference line; horizontal mode sets pending instead, and the next two
// passes read plain runs. An error leaves in unmoved.
int16_t CCITTDECODE2DLINE(uint16_t* endOfData, const CCITTTABLES& t, CCITTINPUT& in, uint8_t* line, uint32_t width,
                          const uint8_t* reference, const CCITTANSWERS& answers) {
  BitReader b(in);
  uint32_t a0 = 0;
  int colour = 0;
  int pending = 0;
  bool eolSeen = false;
  auto put = [&](uint32_t run) {
    if (colour && a0 < width) SetRun(line, a0, run < width - a0 ? run : width - a0);
  };
  // When the first run of a pair fills the line, pending still makes the second be read; with no
  // room left, only a run of 0 fits.
  while (a0 < width || pending) {
    if (pending) {
      int32_t run = colour ? DecodeRun(t.black, kCcittBlackLengths, b, width - (a0 < width ? a0 : width))
                           : DecodeRun(t.white, kCcittWhiteLengths, b, width - (a0 < width ? a0 : width));
      if (run < 0) return Answer(run, answers);
      put(uint32_t(run));
      a0 += uint32_t(run);
      colour ^= 1;
      --pending;
      continue;
    }
    uint32_t b1 = a0;
    // Pixels of the other colour at a0 are passed first, so b1 is a change lying beyond a0. At the
    // start of a line in white this is left out, as a black pixel 0 already counts as a change.
    // With width 16 and reference pixels 4 to 7 black, a0 0 gives b1 4 and b2 8.
    if (b1 < width && (a0 > 0 || colour)) b1 += CCITTNEXTCHANGE(colour, reference, b1, width - b1);
    if (b1 < width) b1 += CCITTNEXTCHANGE(!colour, reference, b1, width - b1);
    uint32_t b2 = b1 < width ? b1 + CCITTNEXTCHANGE(colour, reference, b1, width - b1) : b1;
    int n = FirstOne(b.Peek(13));
    int32_t vertical = INT32_MIN;
    switch (n) {
      case 1: vertical = 0, b.Skip(1); break;
      case 2: vertical = (b.Peek(3) & 1) ? 1 : -1, b.Skip(3); break;
      case 3: pending = 2, b.Skip(3); break;
      case 4: {
        b.Skip(4);
        // The continue bypasses the shared end test below, so it is made here. The colour stays,
        // because the run goes on past b2.
        if (b.Over()) return answers.cutShort;
        put(b2 - a0);
        a0 = b2;
        continue;
      }
      case 5: vertical = (b.Peek(6) & 1) ? 2 : -2, b.Skip(6); break;
      case 6: vertical = (b.Peek(7) & 1) ? 3 : -3, b.Skip(7); break;
      case 7:
      case 8: {
        // Uncompressed mode until its exit code.
        b.Skip(n + 3);
        for (;;) {
          if (b.Over()) return answers.cutShort;
          int m = FirstOne(b.Peek(13));
          // m - 1 white pixels, then one black: 0001 is three white and a black.
          if (m <= 5) {
            a0 += uint32_t(m - 1);
            colour = 1;
            put(1);
            colour = 0;
            a0 += 1;
            b.Skip(m);
          } else if (m == 6) {
            a0 += 5;
            b.Skip(6);
          } else if (m <= 11) {
            // An exit code: m - 7 white pixels, then one bit that sets the colour of the next run.
            a0 += uint32_t(m - 7);
            colour = int((b.Peek(m + 1)) & 1);
            b.Skip(m + 1);
            break;
          } else {
            return b.pos + 13 > b.end ? answers.cutShort : answers.noCode;
          }
        }
        continue;
      }
      case 12:
        if (eolSeen) {
          *endOfData = 1;
          b.Store(in);
          return 0;
        }
        eolSeen = true;
        b.Skip(12);
        break;
      default: b.Skip(n); break;  // codes of no meaning here
    }
    if (b.Over()) return answers.cutShort;
    if (vertical != INT32_MIN) {
      // Signed, as b1 1 with offset -3 gives -2. An a1 at or before a0 makes an empty run and only
      // the colour turns; a0 4, b1 8 and offset 1 make a run of 5.
      int64_t a1 = int64_t(b1) + vertical;
      uint32_t run = a1 > int64_t(a0) ? uint32_t(a1 - a0) : 0;
      put(run);
      a0 += run;
      colour ^= 1;
    }
  }
  if (a0 > width) return answers.tooLong;
  b.Store(in);
  return 0;
}
