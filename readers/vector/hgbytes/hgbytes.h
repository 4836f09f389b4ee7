// Byte and word input over a stream, as the Harvard Graphics and Micrografx readers take it:
// past the end of the input every byte reads 0xFF (so a record type reads 0xFFFF, the end
// mark), and the input remembers having run out, so that loops over counts taken from the file
// stop there instead of running on over 0xFF bytes.
#pragma once

#include <cstdint>

#include <streamio.h>

struct HGINPUT {
  VXBUFFER* vx;
  bool ended;
};

inline int HgGetByte(HGINPUT* in) {
  int c = VxGetByte(in->vx);
  if (c < 0) {
    in->ended = true;
    return 0xFF;
  }
  return c;
}
// Two bytes, low first.
inline uint16_t HgGetWord(HGINPUT* in) {
  int lo = HgGetByte(in);
  int hi = HgGetByte(in);
  return static_cast<uint16_t>(lo | hi << 8);
}
inline int16_t HgGetShort(HGINPUT* in) { return static_cast<int16_t>(HgGetWord(in)); }

int32_t HgTell(HGINPUT* in);
// Moves to a position (clearing the end mark); false when the stream cannot go there.
bool HgSeek(HGINPUT* in, int32_t pos);
// Skips n bytes forward (nothing for n <= 0).
void HgSkip(HGINPUT* in, int32_t n);
// The bytes up to a 0, up to the end of the input or up to limit (a position; -1 for none): at
// most size - 1 of them are kept, with a closing 0. Answers the count kept.
int HgGetName(HGINPUT* in, char* out, int size, int32_t limit);
