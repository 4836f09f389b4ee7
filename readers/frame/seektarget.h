// Positioning and filling the readers' buffers.
//
// The absolute target of a buffer's seek: origin 0 from the start, 1 from the next byte (at
// tell), 2 from the end of the file. False when the file cannot be positioned or the target
// lies before the start.
#pragma once

#include <cstdint>

#include <streamio.h>

// Positions the file; false when it cannot be (VXBLOCKSEEK reports nothing, and a buffer that
// went on after a failed seek would show bytes from wherever the handle stands).
inline bool SeekFile(HFILE file, int32_t offset, int16_t origin) { return _llseek(file, offset, origin) >= 0; }

inline bool SeekTarget(HFILE file, int32_t tell, int16_t origin, int32_t& offset) {
  if (origin == 1) {
    offset += tell;
  } else if (origin == 2) {
    if (!SeekFile(file, offset, 2)) return false;
    offset = VXBLOCKTELL(file);
  }
  return offset >= 0;
}

// Reads up to size bytes at start into dest: the bytes read, 0 at the end of the file or when
// the file cannot be positioned or read (a buffer then holds nothing).
inline SHORT ReadSpan(HFILE file, int32_t start, void* dest, SHORT size) {
  SHORT done = 0;
  if (!SeekFile(file, start, 0) || VXBLOCKREAD(file, dest, size, &done) != 0 || done < 0) return 0;
  return done;
}
