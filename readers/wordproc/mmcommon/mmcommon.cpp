// Byte, character and tab routines of the block-file word-processor readers.
#include "mmcommon.h"

namespace {

// Line-drawing results by code: bits 0x01 up, 0x02 down, 0x04 right, 0x08 left; 0x10 double
// verticals, 0x20 double horizontals.
const uint8_t kLines[64] = {
    0x00, 0xB3, 0xB3, 0xB3, 0xC4, 0xC0, 0xDA, 0xC3, 0xC4, 0xD9, 0xBF, 0xB4, 0xC4, 0xC1, 0xC2, 0xC5,
    0x00, 0xBA, 0xBA, 0xBA, 0xC4, 0xD3, 0xD6, 0xC7, 0xC4, 0xBD, 0xB7, 0xB6, 0xC4, 0xD0, 0xD2, 0xD7,
    0x00, 0xB3, 0xB3, 0xB3, 0xCD, 0xD4, 0xD5, 0xC6, 0xCD, 0xBE, 0xB8, 0xB5, 0xCD, 0xCF, 0xD1, 0xD8,
    0x00, 0xBA, 0xBA, 0xBA, 0xCD, 0xC8, 0xC9, 0xCC, 0xCD, 0xBC, 0xBB, 0xB9, 0xCD, 0xCA, 0xCB, 0xCE};

}  // namespace

// Low byte first, unlike the structured fields: 0x34 0x12 gives 0x1234. A missing byte counts as
// 0.
uint16_t MMGETWORD(VXBUFFER* vx) {
  int lo = VxGetByte(vx);
  int hi = VxGetByte(vx);
  return uint16_t((lo < 0 ? 0 : lo) | ((hi < 0 ? 0 : hi) << 8));
}

// Codes below 0x40 index the 64 line shapes: 0x05, up and right, gives the corner 0xC0.
uint8_t MMMAPCHAR(uint8_t c) {
  switch (c) {
    case 0x81: return 0xDB;
    case 0x82: return 0xB2;
    case 0x84: return 0xB1;
    case 0x88: return 0xB0;
    default: break;
  }
  return c < 0x40 ? kLines[c] : c;
}

// The stops must ascend and end with 0, since the first one at or past column is taken. If that
// one reaches the right margin the result is -1. With decimal set, the stop found is also marked
// in the table.
int MMFINDTAB(MMTABS* tabs, int column, int rightMargin, bool decimal) {
  for (int i = 0; i < MM_MAXTABS && tabs->stops[i]; ++i) {
    if (tabs->stops[i] < column) continue;
    if (tabs->stops[i] >= rightMargin) return -1;
    if (decimal) tabs->decimal[i] = 1;
    return tabs->stops[i];
  }
  return -1;
}

int32_t MmStreamTell(VXBUFFER* vx, HFILE file) {
  vx->handle = static_cast<int16_t>(file);
  return VXTELL(vx);
}

// Letters count from 0 in either case and digits keep their value, so 'C' and '2' both give 2.
// Codes below '1', a negative one included, give 1; the rest give 9.
uint16_t MmFontOf(int c) {
  if (c >= 'A' && c <= 'Z') return uint16_t(c - 'A');
  if (c >= 'a' && c <= 'z') return uint16_t(c - 'a');
  if (c >= '1' && c <= '9') return uint16_t(c - '0');
  if (c < '1') return 1;
  return 9;
}

// 240 is one line, so 'Q' is a quarter and '+' one and a half. An unknown code keeps the current
// spacing.
uint16_t MmSpacingOf(int code, uint16_t spacing) {
  switch (code) {
    case 'Q': return 60;
    case 'H': return 120;
    case '1': return 240;
    case '+': return 360;
    case '2': return 480;
    case '=': return 600;
    case '3': return 720;
    default: return spacing;
  }
}
