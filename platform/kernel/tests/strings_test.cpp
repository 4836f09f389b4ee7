/*
 * Pins down string, formatting and arithmetic helpers where they differ from the C library or meet
 * an edge: dictionary comparison, 16-bit wsprintf arguments, the output limit, code page 1252
 * letters and MulDiv rounding. The tests share no state. Several reuse one local buffer, so a
 * later call must overwrite what an earlier one left.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

TEST(KernelLstr, CopyCatLenCompare) {
  char buf[16];
  EXPECT_EQ(lstrcpy(buf, "abc"), buf);
  lstrcat(buf, "def");
  EXPECT_STREQ(buf, "abcdef");
  EXPECT_EQ(lstrlen(buf), 6);
  EXPECT_EQ(lstrlen(nullptr), 0);
  // The count includes the terminator, so 5 copies four characters.
  lstrcpyn(buf, "123456789", 5);
  EXPECT_STREQ(buf, "1234");
  lstrcpyn(buf, "xy", 5);
  EXPECT_STREQ(buf, "xy");
  EXPECT_EQ(lstrcmpi("Hello", "hELLO"), 0);
  EXPECT_LT(lstrcmpi("apple", "Banana"), 0);
  EXPECT_EQ(lstrcmpi("\xC9t\xE9", "\xE9T\xC9"), 0);  // accented letters fold too
  EXPECT_LT(lstrcmp("apple", "Banana"), 0);  // dictionary order, not byte order
  // Case only breaks ties, lower case first; by bytes 'A' (0x41) would precede 'a' (0x61).
  EXPECT_LT(lstrcmp("abc", "Abc"), 0);
  EXPECT_GT(lstrcmp("Abc", "abc"), 0);
  EXPECT_EQ(lstrcmp("Abc", "Abc"), 0);
  EXPECT_LT(lstrcmp("ab", "abc"), 0);
}

TEST(KernelWsprintf, Win16Conversions) {
  char b[64];
  // Returns a copy, so the buffer can be reused. wsprintf is not told the buffer's size, so
  // results here must stay below 64 characters.
  auto f = [&](const char* fmt, auto... args) {
    wsprintf(b, fmt, args...);
    return std::string(b);
  };
  // Precision first makes "002A", then width 5 adds one space.
  EXPECT_EQ(f("%5.4lX", 0x2AL), " 002A");
  EXPECT_EQ(f("%2.2lu", 7L), "07");
  EXPECT_EQ(f("%-24s|", "left"), "left                    |");
  // Only the low 16 bits count: 70000 - 65536 = 4464.
  EXPECT_EQ(f("%d", 70000), "4464");      // 16-bit without l
  EXPECT_EQ(f("%d", 0xFFFF), "-1");
  EXPECT_EQ(f("%u", -1), "65535");
  EXPECT_EQ(f("%x", 0x12345), "2345");
  EXPECT_EQ(f("%ld", -70000L), "-70000");
  EXPECT_EQ(f("%lu", 4000000000u), "4000000000");
  EXPECT_EQ(f("%lx", 0xDEADBEEFu), "deadbeef");
  // The sign counts toward the width, leaving room for two zeros.
  EXPECT_EQ(f("%04d", -5), "-005");
  EXPECT_EQ(f("%#x", 255), "0xff");
  EXPECT_EQ(f("%c%c", 'o', 'k'), "ok");
  EXPECT_EQ(f("%.2s", "abcdef"), "ab");
  EXPECT_EQ(f("%5s", "ab"), "   ab");
  EXPECT_EQ(f("100%%"), "100%");
  EXPECT_EQ(f("%i", 12), "12");
  EXPECT_EQ(f("%s", (const char*)nullptr), "(null)");
  EXPECT_EQ(f("tail %"), "tail %");
}

TEST(KernelWsprintf, OutputIsCutAt1024Bytes) {
  std::string big(2000, 'q');
  // The string is longer than the limit and filled with a marker, so a write past index 1023 would
  // show.
  std::string out(1100, '\x7F');
  int n = wsprintf(out.data(), "%s", big.c_str());
  EXPECT_EQ(n, 1023);
  EXPECT_EQ(out[1023], '\0');
  EXPECT_EQ(out[1024], '\x7F');
}

TEST(KernelWsprintf, LongPrecisionAndWidthStayWithinTheOutput) {
  std::string out(1100, '\x7F');
  // Precision zeros past any conversion buffer, and widths too large for an int.
  EXPECT_EQ(wsprintf(out.data(), "%.60d", 42), 60);
  EXPECT_EQ(std::string(out.c_str()), std::string(58, '0') + "42");
  // 47 zeros, three digits and the bar make 51.
  EXPECT_EQ(wsprintf(out.data(), "%-.50lX|", 0xABCL), 51);
  EXPECT_EQ(std::string(out.c_str()), std::string(47, '0') + "ABC|");
  // Precision yields the six characters "-00003"; width 8 then adds two spaces.
  EXPECT_EQ(wsprintf(out.data(), "%8.5d", -3), 8);
  EXPECT_STREQ(out.c_str(), "  -00003");
  EXPECT_EQ(wsprintf(out.data(), "%.2000u", 1), 1023);
  EXPECT_EQ(out[1023], '\0');
  EXPECT_EQ(out[1024], '\x7F');
  // A huge width pads up to the cut, losing the bar. A huge string precision is only an upper
  // limit, so "ab|" comes out whole.
  EXPECT_EQ(wsprintf(out.data(), "%99999999999d|", 5), 1023);
  EXPECT_EQ(wsprintf(out.data(), "%.99999999999s|", "ab"), 3);
  EXPECT_STREQ(out.c_str(), "ab|");
}

TEST(KernelAnsi, UpperLowerStringAndOneCharacter) {
  char s[] = "ab\xE9\xFF\xDF" "Z1";
  AnsiUpper(s);
  // 0xFF pairs with 0x9F, not with a byte 0x20 lower, and 0xDF has no capital in this code page,
  // so it stays.
  EXPECT_STREQ(s, "AB\xC9\x9F\xDF" "Z1");
  AnsiLower(s);
  EXPECT_STREQ(s, "ab\xE9\xFF\xDF" "z1");
  // A pointer whose high part is zero is taken as a character itself, and the converted character
  // comes back the same way.
  EXPECT_EQ(uintptr_t(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t('q')))), uintptr_t('Q'));
  EXPECT_EQ(uintptr_t(AnsiLower(reinterpret_cast<LPSTR>(uintptr_t(0xC0)))), uintptr_t(0xE0));
  char buf[] = "abcdef";
  EXPECT_EQ(AnsiUpperBuff(buf, 3), 3u);
  EXPECT_STREQ(buf, "ABCdef");
  AnsiLowerBuff(buf, 6);
  EXPECT_STREQ(buf, "abcdef");
}

TEST(KernelAnsi, NextAndPrev) {
  const char* s = "ab";
  EXPECT_EQ(AnsiNext(s), s + 1);
  EXPECT_EQ(AnsiNext(s + 2), s + 2);  // stays on the end
  EXPECT_EQ(AnsiPrev(s, s + 2), s + 1);
  EXPECT_EQ(AnsiPrev(s, s), s);
}

TEST(KernelAnsi, CharacterClassesOnCodePage1252) {
  // 0xAA is a letter with no case, 0xD7 and 0xF7 are signs lying among the letters, and 0xB2 does
  // not count as a digit.
  struct { unsigned char c; bool alpha, alnum, upper, lower; } cases[] = {
      {'a', 1, 1, 0, 1}, {'Z', 1, 1, 1, 0}, {'5', 0, 1, 0, 0}, {' ', 0, 0, 0, 0},
      {0xC0, 1, 1, 1, 0}, {0xE9, 1, 1, 0, 1}, {0xD7, 0, 0, 0, 0}, {0xF7, 0, 0, 0, 0},
      {0xDF, 1, 1, 0, 1}, {0x8A, 1, 1, 1, 0}, {0x9A, 1, 1, 0, 1}, {0xAA, 1, 1, 0, 0},
      {0xA9, 0, 0, 0, 0}, {0xB2, 0, 0, 0, 0}, {'_', 0, 0, 0, 0},
  };
  for (auto& k : cases) {
    // Bytes from 0x80 up turn negative where char is signed and must still be classified
    // correctly.
    char c = char(k.c);
    EXPECT_EQ(bool(IsCharAlpha(c)), k.alpha) << int(k.c);
    EXPECT_EQ(bool(IsCharAlphaNumeric(c)), k.alnum) << int(k.c);
    EXPECT_EQ(bool(IsCharUpper(c)), k.upper) << int(k.c);
    EXPECT_EQ(bool(IsCharLower(c)), k.lower) << int(k.c);
  }
}

TEST(KernelMulDiv, RoundsHalfAwayFromZero) {
  // 8*96/72 = 10.67 gives 11, and -1.5 gives -2. A zero divisor or a result beyond 32 bits gives
  // -1: 0x40000000*4/2 is 2^31, one too many. 100000*100000 overflows 32 bits, so the product must
  // be held wider.
  struct { int n, m, d, r; } cases[] = {
      {10, 96, 72, 13},  {8, 96, 72, 11},   {3, 1, 2, 2},    {-3, 1, 2, -2},  {3, -1, 2, -2},
      {5, 1, 3, 2},      {4, 1, 3, 1},      {-5, -1, 3, 2},  {1, 1, 0, -1},   {0x40000000, 4, 1, -1},
      {0x40000000, 4, 2, -1},
      {100000, 100000, 100000, 100000}, {-0x40000000, 2, 1, INT32_MIN},
  };
  for (auto& k : cases) EXPECT_EQ(MulDiv(k.n, k.m, k.d), k.r) << k.n << "*" << k.m << "/" << k.d;
}
