// Bit reversal and byte translation, for raw fax data whose bits run least significant first.
#include <fileid.h>

PLXAPI int16_t BITREVERSETABLE(BYTE* table) {
  for (int i = 0; i < 256; ++i) {
    int r = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (i & (1 << bit)) r |= 0x80 >> bit;
    table[i] = static_cast<BYTE>(r);
  }
  return 0;
}

PLXAPI void TRANSLATEBYTES(BYTE* buffer, int16_t count, const BYTE* table) {
  for (int16_t i = 0; i < count; ++i) buffer[i] = table[buffer[i]];
}
