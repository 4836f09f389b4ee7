/*
 * Checks GetVersion's low word: major version in the low byte, minor in the high.
 */
#include <gtest/gtest.h>
#include <windows.h>

TEST(System, VersionIsThreeTen) {
  DWORD v = GetVersion();
  EXPECT_EQ(LOBYTE(LOWORD(v)), 3);
  EXPECT_EQ(HIBYTE(LOWORD(v)), 10);
}
