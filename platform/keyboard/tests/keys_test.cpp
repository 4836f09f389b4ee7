/*
 * Checks the US keyboard mappings in both directions: characters to virtual keys with shift state,
 * and virtual keys to scan codes or characters and back. Chosen cases come first, then a sweep
 * over the virtual keys finds entries that do not map back.
 */
#include <gtest/gtest.h>
#include <windows.h>

TEST(KeyboardKeys, VkKeyScanOnAUsLayout) {
  // 0x100 stands for shift and 0x200 for control. '*' must give shift and 8, not the keypad's
  // multiply key.
  struct { UINT ch, want; } cases[] = {
      {'a', 'A'}, {'Z', 0x100 | 'Z'}, {'5', '5'}, {'%', 0x100 | '5'}, {')', 0x100 | '0'},
      {' ', VK_SPACE}, {';', VK_OEM_1}, {':', 0x100 | VK_OEM_1}, {'?', 0x100 | VK_OEM_2},
      {'\\', VK_OEM_5}, {'"', 0x100 | VK_OEM_7}, {'*', 0x100 | '8'}, {'+', 0x100 | VK_OEM_PLUS},
      {'-', VK_OEM_MINUS}, {'\r', VK_RETURN}, {'\b', VK_BACK}, {'\t', VK_TAB}, {0x1B, VK_ESCAPE},
      {0x01, 0x200 | 'A'}, {0x1A, 0x200 | 'Z'}, {'\n', 0x200 | VK_RETURN}, {0xE9, 0xFFFF},
  };
  for (auto& c : cases) EXPECT_EQ(VkKeyScan(c.ch), c.want) << c.ch;
}

TEST(KeyboardKeys, MapVirtualKeyThreeWays) {
  EXPECT_EQ(MapVirtualKey('A', 0), 0x1Eu);
  EXPECT_EQ(MapVirtualKey(VK_ESCAPE, 0), 0x01u);
  EXPECT_EQ(MapVirtualKey(VK_F12, 0), 0x58u);
  EXPECT_EQ(MapVirtualKey(VK_NUMPAD7, 0), 0x47u);
  EXPECT_EQ(MapVirtualKey(0x1E, 1), UINT('A'));
  EXPECT_EQ(MapVirtualKey(0x47, 1), UINT(VK_HOME));  // the cursor block wins over the keypad
  EXPECT_EQ(MapVirtualKey(0x39, 1), UINT(VK_SPACE));
  EXPECT_EQ(MapVirtualKey(0x7F, 1), 0u);
  EXPECT_EQ(MapVirtualKey('Q', 2), UINT('Q'));
  EXPECT_EQ(MapVirtualKey(VK_OEM_COMMA, 2), UINT(','));
  EXPECT_EQ(MapVirtualKey(VK_NUMPAD3, 2), UINT('3'));
  EXPECT_EQ(MapVirtualKey(VK_F1, 2), 0u);
  EXPECT_EQ(MapVirtualKey('A', 3), 0u);
  // Every key maps to its scan code and back, except keypad keys sharing a code.
  for (UINT vk = 1; vk < 256; ++vk) {
    UINT scan = MapVirtualKey(vk, 0);
    // Zero means the key has no scan code. Keypad 7 shares 0x47 with Home, so it cannot map back
    // to itself.
    if (!scan || (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE)) continue;
    EXPECT_EQ(MapVirtualKey(scan, 1), vk) << vk;
  }
}
