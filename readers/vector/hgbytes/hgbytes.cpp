#include "hgbytes.h"

int32_t HgTell(HGINPUT* in) { return VXTELL(in->vx); }

bool HgSeek(HGINPUT* in, int32_t pos) {
  in->ended = false;
  if (pos < 0 || VXSEEK(in->vx, pos, 0) != 0) {
    in->ended = true;
    return false;
  }
  return true;
}

void HgSkip(HGINPUT* in, int32_t n) {
  if (n <= 0 || in->ended) return;
  // Short skips stay in the buffer; long ones seek (a seek past the end reads as the end).
  if (n <= 16) {
    while (n-- > 0 && !in->ended) HgGetByte(in);
    return;
  }
  const int32_t to = HgTell(in) + n;
  if (VXSEEK(in->vx, to, 0) != 0) in->ended = true;
}

int HgGetName(HGINPUT* in, char* out, int size, int32_t limit) {
  int kept = 0;
  while (limit < 0 || HgTell(in) < limit) {
    int c = HgGetByte(in);
    if (in->ended || c == 0) break;
    if (kept < size - 1) out[kept++] = static_cast<char>(c);
  }
  if (size > 0) out[kept] = 0;
  return kept;
}
