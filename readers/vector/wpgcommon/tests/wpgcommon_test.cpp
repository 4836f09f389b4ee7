// The default colour table both WordPerfect Graphics readers start every file from.
#include <gtest/gtest.h>

#include "colours.h"

namespace {

TEST(WpgColours, DefaultTable) {
  WPGCOLOURS t;
  WpgDefaultColours(&t);
  auto rgb = [&](int i) { return (t.rgb[i][0] << 16) | (t.rgb[i][1] << 8) | t.rgb[i][2]; };
  EXPECT_EQ(rgb(0), 0x000000);
  EXPECT_EQ(rgb(1), 0x0000AA);
  EXPECT_EQ(rgb(15), 0xFFFFFF);
  // The greys.
  const int greys[] = {0, 21, 32, 47, 58, 69, 80, 96, 112, 128, 144, 160, 181, 202, 224, 255};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(rgb(16 + i), greys[i] * 0x010101) << i;
  // The first hue ramp starts at full blue and passes full red, yellow, green and cyan.
  EXPECT_EQ(rgb(32), 0x0000FF);
  EXPECT_EQ(rgb(32 + 8), 0xFF0000);
  EXPECT_EQ(rgb(32 + 12), 0xFFFF00);
  EXPECT_EQ(rgb(32 + 16), 0x00FF00);
  EXPECT_EQ(rgb(32 + 20), 0x00FFFF);
  for (int i = 248; i < 256; ++i) EXPECT_EQ(rgb(i), 0) << i;
}

}  // namespace
