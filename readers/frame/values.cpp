// Values on the instance's stream, words in memory, and locked global blocks.
#include <cstring>

#include "input.h"
#include "littleendian.h"

// Reads little-endian integers from a stream or from memory, and hands out moveable global blocks
// that are already locked.
uint16_t READWORDLE(VXBUFFER* stream) {
  return LeWord([stream] { return VxGetByte(stream); });
}

uint32_t READDWORDLE(VXBUFFER* stream) {
  return LeDword([stream] { return VxGetByte(stream); });
}

uint16_t FETCHWORD(const void* p) {
  const BYTE* b = static_cast<const BYTE*>(p);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

int16_t ALLOCLOCK(HGLOBAL* handle, void** pointer, uint16_t bytes, int16_t* flag) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!h) return 1;
  void* p = GlobalLock(h);
  if (!p) {
    // Without the lock there is no pointer to hand back, so the block is freed first; 1 means
    // failure.
    GlobalFree(h);
    return 1;
  }
  if (handle) *handle = h;
  if (pointer) *pointer = p;
  if (flag) *flag = 1;
  return 0;
}
