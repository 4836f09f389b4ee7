// The shared routines of the block-file readers: line-drawing characters and tab stops.
#include <gtest/gtest.h>

#include "mmcommon.h"

namespace {

// Checks the shared routines against tables of input and expected output, with the edges of each
// range among the cases.
TEST(MmCommon, MapChar) {
  // Besides codes below 0x40, the cases 0x81, 0x82, 0x84 and 0x88 map to the full block and the
  // shades; 0x41 and 0x83 stay as they are.
  const struct {
    uint8_t in, out;
  } cases[] = {{0x00, 0x00}, {0x03, 0xB3}, {0x0C, 0xC4}, {0x0F, 0xC5}, {0x06, 0xDA}, {0x1F, 0xD7},
               {0x2F, 0xD8}, {0x3F, 0xCE}, {0x39, 0xBC}, {0x81, 0xDB}, {0x82, 0xB2}, {0x84, 0xB1},
               {0x88, 0xB0}, {0x41, 0x41}, {0x83, 0x83}};
  for (const auto& c : cases) EXPECT_EQ(MMMAPCHAR(c.in), c.out) << int(c.in);
}

TEST(MmCommon, FindTab) {
  // Zeroed, so the list ends after the third stop and no stop is marked yet.
  MMTABS tabs{};
  tabs.stops[0] = 5;
  tabs.stops[1] = 10;
  tabs.stops[2] = 40;
  EXPECT_EQ(MMFINDTAB(&tabs, 0, 30, false), 5);
  EXPECT_EQ(MMFINDTAB(&tabs, 5, 30, false), 5);
  EXPECT_EQ(MMFINDTAB(&tabs, 6, 30, true), 10);
  EXPECT_EQ(tabs.decimal[1], 1);
  EXPECT_EQ(tabs.decimal[0], 0);
  // A stop at or past the right margin is none, and is not marked.
  EXPECT_EQ(MMFINDTAB(&tabs, 11, 30, true), -1);
  // The marks last from call to call, so this looks at the effect of all calls above.
  EXPECT_EQ(tabs.decimal[2], 0);
  EXPECT_EQ(MMFINDTAB(&tabs, 41, 60, false), -1);
}

TEST(MmCommon, FontAndSpacingCodes) {
  const struct {
    int code;
    uint16_t font;
  } fonts[] = {{'A', 0}, {'Z', 25}, {'c', 2}, {'1', 1}, {'9', 9}, {0, 1}, {'0', 1}, {':', 9}, {0xB2, 9}};
  for (const auto& f : fonts) EXPECT_EQ(MmFontOf(f.code), f.font) << f.code;
  const struct {
    int code;
    uint16_t spacing;
  } spacings[] = {{'Q', 60}, {'H', 120}, {'1', 240}, {'+', 360}, {'2', 480}, {'=', 600}, {'3', 720}, {'4', 333}, {-1, 333}};
  // 333 is none of the known spacings, so getting it back shows that '4' and -1 kept the old
  // value.
  for (const auto& s : spacings) EXPECT_EQ(MmSpacingOf(s.code, 333), s.spacing) << s.code;
}

}  // namespace
