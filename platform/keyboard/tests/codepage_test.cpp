#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

namespace {

// The public definitions of the upper halves of both code pages, as Unicode (0: unassigned).
const uint16_t kCp437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

uint16_t Cp1252(unsigned c) {
  static const uint16_t k80[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
  };
  return c < 0xA0 ? k80[c - 0x80] : uint16_t(c);
}

uint16_t Cp437(unsigned c) { return kCp437[c - 0x80]; }

unsigned char ToAnsi(unsigned c) {
  char in = char(c), out = 0;
  OemToAnsiBuff(&in, &out, 1);
  return (unsigned char)out;
}

unsigned char ToOem(unsigned c) {
  char in = char(c), out = 0;
  AnsiToOemBuff(&in, &out, 1);
  return (unsigned char)out;
}

// A character with an equivalent in the other set maps to it, and only then to a non-ASCII byte
// of the same character.
template <typename From, typename To>
void CheckExact(From from, To to, unsigned char (*convert)(unsigned), const char* what) {
  for (unsigned c = 0x80; c < 0x100; ++c) {
    unsigned want = 0;
    for (unsigned d = 0x80; d < 0x100; ++d)
      if (from(c) && to(d) == from(c)) want = d;
    unsigned got = convert(c);
    if (want) {
      EXPECT_EQ(got, want) << what << " " << std::hex << c;
    } else {
      EXPECT_TRUE(got >= 0x20) << what << " " << std::hex << c;  // never a control code
    }
  }
}

uint32_t Fnv(unsigned char (*convert)(unsigned)) {
  uint32_t h = 2166136261u;
  for (unsigned c = 0; c < 0x100; ++c) h = (h ^ convert(c)) * 16777619u;
  return h;
}

}  // namespace

TEST(KeyboardCodePages, LowerHalfIsUnchanged) {
  for (unsigned c = 0; c < 0x80; ++c) {
    EXPECT_EQ(ToAnsi(c), c);
    EXPECT_EQ(ToOem(c), c);
  }
}

TEST(KeyboardCodePages, EquivalentsMapExactly) {
  CheckExact(Cp437, Cp1252, ToAnsi, "oem->ansi");
  CheckExact(Cp1252, Cp437, ToOem, "ansi->oem");
}

TEST(KeyboardCodePages, TablesAreFrozen) {
  // Chosen look-alikes of characters that have no equivalent.
  EXPECT_EQ(ToAnsi(0xC4), '-');   // box drawing horizontal
  EXPECT_EQ(ToAnsi(0xB3), '|');
  EXPECT_EQ(ToAnsi(0xDA), '+');
  EXPECT_EQ(ToAnsi(0xDB), '#');
  EXPECT_EQ(ToAnsi(0xE0), 'a');   // alpha
  EXPECT_EQ(ToAnsi(0xF4), '_');
  EXPECT_EQ(ToOem(0xC0), 'A');    // A grave
  EXPECT_EQ(ToOem(0x93), '"');
  EXPECT_EQ(ToOem(0x81), '_');    // unassigned
  // Any change of either table changes these.
  EXPECT_EQ(Fnv(ToAnsi), 0x40A71587u);
  EXPECT_EQ(Fnv(ToOem), 0xEF68B6F6u);
}

TEST(KeyboardCodePages, StringFormsConvertInPlace) {
  char s[] = "Caf\x82 \x9A";  // OEM e acute, U umlaut
  EXPECT_TRUE(OemToAnsi(s, s));
  EXPECT_STREQ(s, "Caf\xE9 \xDC");
  EXPECT_TRUE(AnsiToOem(s, s));
  EXPECT_STREQ(s, "Caf\x82 \x9A");
  EXPECT_FALSE(OemToAnsi(nullptr, s));
  EXPECT_FALSE(AnsiToOem(s, nullptr));
  char buf[3] = {'\x82', 0, '\x82'};  // the Buff forms go past NULs
  OemToAnsiBuff(buf, buf, 3);
  EXPECT_EQ((unsigned char)buf[2], 0xE9);
  EXPECT_EQ(GetKBCodePage(), 437);
}
