// Code pages: OEM 437 (the DOS character set) and ANSI 1252 (Windows).
//
// The lower halves are the same in both. In the upper halves a character with an equivalent in
// the other set maps to it exactly; one without maps to a look-alike (a letter without its
// accent, '+' '-' '|' for box drawing, '#' for blocks and shades) or, when nothing looks alike,
// to '_'. The tables are frozen by a test: files already converted depend on them.
#include <windows.h>

namespace {

const BYTE kOemToAnsi[128] = {
    // 0x80
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    // 0x90: ... peseta as 'P', florin
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 'P', 0x83,
    // 0xA0: ... reversed not sign as not sign
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAC, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    // 0xB0: shades, then box drawing
    '#', '#', '#', '|', '+', '+', '+', '+', '+', '+', '|', '+', '+', '+', '+', '+',
    // 0xC0
    '+', '+', '+', '+', '-', '+', '+', '+', '+', '+', '+', '+', '+', '=', '+', '+',
    // 0xD0: ... then blocks
    '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '#', '#', '#', '#', '#',
    // 0xE0: Greek letters and mathematical signs
    'a', 0xDF, 'G', 'p', 'S', 's', 0xB5, 't', 'F', 'T', 'O', 'd', '8', 'f', 'e', 'n',
    // 0xF0
    '=', 0xB1, '>', '<', '_', '_', 0xF7, '~', 0xB0, 0xB7, 0xB7, 'v', 'n', 0xB2, '#', 0xA0,
};

const BYTE kAnsiToOem[128] = {
    // 0x80: euro, (unused), quotes, florin, dagger signs, circumflex, per mille, S caron, ...
    'E', '_', ',', 0x9F, '"', '.', '+', '+', '^', '%', 'S', '<', 'O', '_', 'Z', '_',
    // 0x90
    '_', '\'', '\'', '"', '"', 0xF9, '-', '-', '~', 'T', 's', '>', 'o', '_', 'z', 'Y',
    // 0xA0: no-break space, inverted exclamation, cent, pound, currency, yen, broken bar, section, ...
    0xFF, 0xAD, 0x9B, 0x9C, '_', 0x9D, '|', 'S', '"', 'c', 0xA6, 0xAE, 0xAA, '-', 'r', '-',
    // 0xB0
    0xF8, 0xF1, 0xFD, '3', '\'', 0xE6, 'P', 0xFA, ',', '1', 0xA7, 0xAF, 0xAC, 0xAB, '_', 0xA8,
    // 0xC0: capital letters
    'A', 'A', 'A', 'A', 0x8E, 0x8F, 0x92, 0x80, 'E', 0x90, 'E', 'E', 'I', 'I', 'I', 'I',
    // 0xD0
    'D', 0xA5, 'O', 'O', 'O', 'O', 0x99, 'x', 'O', 'U', 'U', 'U', 0x9A, 'Y', '_', 0xE1,
    // 0xE0: small letters
    0x85, 0xA0, 0x83, 'a', 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    // 0xF0
    'd', 0xA4, 0x95, 0xA2, 0x93, 'o', 0x94, 0xF6, 'o', 0x97, 0xA3, 0x96, 0x81, 'y', '_', 0x98,
};

void Convert(const BYTE* table, LPCSTR src, LPSTR dst, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    BYTE c = BYTE(src[i]);
    dst[i] = char(c < 0x80 ? c : table[c - 0x80]);
  }
}

void ConvertString(const BYTE* table, LPCSTR src, LPSTR dst) {
  size_t i = 0;
  for (; src[i]; ++i) Convert(table, src + i, dst + i, 1);
  dst[i] = 0;
}

}  // namespace

// Source and destination may be the same buffer.
PLXAPI BOOL OemToAnsi(LPCSTR oem, LPSTR ansi) {
  if (!oem || !ansi) return FALSE;
  ConvertString(kOemToAnsi, oem, ansi);
  return TRUE;
}

PLXAPI void OemToAnsiBuff(LPCSTR oem, LPSTR ansi, UINT length) {
  if (oem && ansi) Convert(kOemToAnsi, oem, ansi, length);
}

PLXAPI BOOL AnsiToOem(LPCSTR ansi, LPSTR oem) {
  if (!ansi || !oem) return FALSE;
  ConvertString(kAnsiToOem, ansi, oem);
  return TRUE;
}

PLXAPI void AnsiToOemBuff(LPCSTR ansi, LPSTR oem, UINT length) {
  if (ansi && oem) Convert(kAnsiToOem, ansi, oem, length);
}

PLXAPI int GetKBCodePage(void) { return 437; }
