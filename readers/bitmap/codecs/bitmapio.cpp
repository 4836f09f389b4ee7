/*
 * Reads blocks at explicit positions by seeking, confirming where the handle then stands, and
 * reading pieces of at most 0x4000 bytes because the block count is a SHORT; the size is found by
 * seeking to the end and back.
 */
#include "bitmapio.h"

#include <algorithm>
#include <cstring>

#include <streamio.h>

uint32_t BitmapReadAt(HFILE file, uint32_t pos, void* dest, uint32_t n) {
  auto* out = static_cast<uint8_t*>(dest);
  uint32_t got = 0;
  // A position past what a seek takes would leave the file where it was: read nothing then.
  if (pos <= 0x7FFFFFFF && VXBLOCKSEEK(file, static_cast<LONG>(pos), 0) >= 0 && VXBLOCKTELL(file) == LONG(pos)) {
    while (got < n) {
      SHORT want = static_cast<SHORT>(std::min<uint32_t>(n - got, 0x4000));
      SHORT done = 0;
      VXBLOCKREAD(file, out + got, want, &done);
      if (done <= 0) break;
      got += static_cast<uint32_t>(done);
      // A short piece ends the read; the bytes after it are zeroed below.
      if (done < want) break;
    }
  }
  if (n > got) std::memset(out + got, 0, n - got);
  return got;
}

uint32_t BitmapFileSize(HFILE file) {
  LONG here = VXBLOCKTELL(file);
  if (VXBLOCKSEEK(file, 0, 2) < 0) return 0;
  LONG end = VXBLOCKTELL(file);
  VXBLOCKSEEK(file, here, 0);
  return end > 0 ? static_cast<uint32_t>(end) : 0;
}
