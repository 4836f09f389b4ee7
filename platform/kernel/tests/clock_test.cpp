/*
 * Checks the real and virtual clocks and the single-task answers; the virtual clock test switches
 * back to real time at the end, since the mode is shared state.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace {
std::vector<DWORD> g_seen;
void Hook(DWORD now) {
  g_seen.push_back(now);
  EXPECT_EQ(GetTickCount(), now);  // the clock reads the hook's time
}
}  // namespace

TEST(KernelClock, RealTimeMoves) {
  ASSERT_FALSE(PlxIsVirtualClock());
  DWORD a = GetTickCount();
  EXPECT_GT(a, 0u);
  EXPECT_GE(GetCurrentTime(), a);
}

TEST(KernelClock, VirtualClockMovesOnlyWhenAdvanced) {
  PlxUseVirtualClock(TRUE);
  EXPECT_TRUE(PlxIsVirtualClock());
  DWORD t = GetTickCount();
  EXPECT_EQ(GetTickCount(), t);
  PlxClockAdvance(250);
  EXPECT_EQ(GetTickCount(), t + 250);
  g_seen.clear();
  PlxSetClockHook(Hook);
  PlxClockAdvance(5);
  PlxSetClockHook(nullptr);
  // Advancing by 5 calls the hook once per millisecond, not once at the end, and the clock already
  // reads each new time during the call.
  EXPECT_EQ(g_seen, (std::vector<DWORD>{t + 251, t + 252, t + 253, t + 254, t + 255}));
  PlxUseVirtualClock(FALSE);
  EXPECT_FALSE(PlxIsVirtualClock());
}

TEST(KernelTasks, OneTask) {
  HTASK t = GetCurrentTask();
  EXPECT_NE(t, 0);
  EXPECT_TRUE(IsTask(t));
  EXPECT_FALSE(IsTask(HTASK(t + 1)));
  EXPECT_TRUE(Yield());
  // SetErrorMode answers the previous mode, so the second call both restores it and proves the 1
  // was stored.
  UINT old = SetErrorMode(1);
  EXPECT_EQ(SetErrorMode(old), 1u);
  EXPECT_EQ(SetHandleCount(40), 40u);
  DebugBreak();
  OutputDebugString("quiet unless PLX_DEBUG is set\n");
}
