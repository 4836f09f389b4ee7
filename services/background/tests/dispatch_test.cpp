// Background dispatch over real windows: turns, thresholds, registration rules, dropped windows.
#include <gtest/gtest.h>
#include <background.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<HWND> g_ticks;
std::function<void(HWND)> g_onTick;

LRESULT TickProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == PLXBK_TICK) {
    g_ticks.push_back(hwnd);
    if (g_onTick) g_onTick(hwnd);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class Background : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASS wc{};
    wc.lpfnWndProc = TickProc;
    wc.lpszClassName = "PlxBkTest";
    RegisterClass(&wc);
    PLXBKINITBACKGROUND();
  }
  void SetUp() override {
    g_ticks.clear();
    g_onTick = nullptr;
    ASSERT_EQ(PLXBKNEEDBACKGROUND(), 0);
  }
  void TearDown() override {
    for (HWND h : made_) {
      PLXBKBACKGROUNDOFF(h);
      if (IsWindow(h)) DestroyWindow(h);
    }
    EXPECT_EQ(PLXBKNEEDBACKGROUND(), 0);
  }
  HWND Make() {
    HWND h = CreateWindow("PlxBkTest", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    EXPECT_NE(h, 0);
    made_.push_back(h);
    return h;
  }
  std::vector<HWND> Dispatch(int calls, int mode = 0) {
    g_ticks.clear();
    for (int i = 0; i < calls; ++i) PLXBKDOBACKGROUND(mode);
    return g_ticks;
  }
  // Whether got follows the cycle order, starting anywhere in it.
  static bool Cycles(const std::vector<HWND>& got, const std::vector<HWND>& cycle) {
    if (got.empty()) return false;
    size_t start = 0;
    while (start < cycle.size() && cycle[start] != got[0]) ++start;
    if (start == cycle.size()) return false;
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != cycle[(start + i) % cycle.size()]) return false;
    return true;
  }
  std::vector<HWND> made_;
};

TEST_F(Background, WindowsTakeTurns) {
  HWND a = Make(), b = Make();
  PLXBKBACKGROUNDON(a, 1000);
  PLXBKBACKGROUNDON(b, 1000);
  EXPECT_EQ(PLXBKNEEDBACKGROUND(), 2);
  EXPECT_TRUE(Cycles(Dispatch(6), {a, b}));
  PLXBKBACKGROUNDOFF(b);
  EXPECT_EQ(Dispatch(3), (std::vector<HWND>{a, a, a}));
  PLXBKBACKGROUNDOFF(b);  // not registered: nothing changes
  EXPECT_EQ(PLXBKNEEDBACKGROUND(), 1);
}

TEST_F(Background, RegisteringTwiceKeepsOneSlot) {
  HWND a = Make(), b = Make();
  PLXBKBACKGROUNDON(a, 5);
  PLXBKBACKGROUNDON(a, 0);  // the first threshold stays
  EXPECT_EQ(PLXBKNEEDBACKGROUND(), 1);
  PLXBKBACKGROUNDON(b, 0);
  PLXBKCLEARCOUNT();
  // a is due only once the count passes 5; b from the first call.
  std::vector<HWND> got = Dispatch(5, 1);
  EXPECT_EQ(got, (std::vector<HWND>(5, b)));
  EXPECT_TRUE(Cycles(Dispatch(4, 1), {a, b}));
}

TEST_F(Background, ThresholdCountsDispatchesSinceTheClear) {
  HWND a = Make();
  PLXBKBACKGROUNDON(a, 2);
  PLXBKCLEARCOUNT();
  EXPECT_TRUE(Dispatch(2, 1).empty());
  EXPECT_EQ(Dispatch(1, 1), std::vector<HWND>{a});
  PLXBKCLEARCOUNT();
  EXPECT_TRUE(Dispatch(2, 1).empty());
  EXPECT_EQ(Dispatch(1, 0).size(), 1u);  // mode 0 ignores thresholds
}

// A clear from inside a tick is ignored, so a tick cannot hold its own window back.
TEST_F(Background, ClearIsIgnoredDuringATick) {
  HWND a = Make();
  PLXBKBACKGROUNDON(a, 1);
  PLXBKCLEARCOUNT();
  g_onTick = [](HWND) { PLXBKCLEARCOUNT(); };
  EXPECT_EQ(Dispatch(3, 1), (std::vector<HWND>{a, a}));
  g_onTick = nullptr;
  PLXBKCLEARCOUNT();
  EXPECT_TRUE(Dispatch(1, 1).empty());
}

TEST_F(Background, DestroyedWindowIsDroppedAtItsTurn) {
  HWND a = Make(), b = Make();
  PLXBKBACKGROUNDON(a, 0);
  PLXBKBACKGROUNDON(b, 0);
  DestroyWindow(a);
  EXPECT_EQ(PLXBKNEEDBACKGROUND(), 2);
  std::vector<HWND> got = Dispatch(3);
  // The call that met a's slot served nobody.
  EXPECT_EQ(got, (std::vector<HWND>{b, b}));
  EXPECT_EQ(PLXBKNEEDBACKGROUND(), 1);
}

TEST_F(Background, FreedSlotIsTakenFirst) {
  HWND a = Make(), b = Make(), c = Make(), d = Make();
  PLXBKBACKGROUNDON(a, 0);
  PLXBKBACKGROUNDON(b, 0);
  PLXBKBACKGROUNDON(c, 0);
  PLXBKBACKGROUNDOFF(a);
  PLXBKBACKGROUNDON(d, 0);  // slot 0, ahead of b and c
  EXPECT_TRUE(Cycles(Dispatch(7), {d, b, c}));
}

TEST_F(Background, TwentyFirstRegistrationIsIgnored) {
  std::vector<HWND> all;
  for (int i = 0; i < 21; ++i) all.push_back(Make());
  for (HWND h : all) PLXBKBACKGROUNDON(h, 0);
  EXPECT_EQ(PLXBKNEEDBACKGROUND(), 20);
  std::vector<HWND> got = Dispatch(40);
  for (HWND h : got) EXPECT_NE(h, all[20]);
}

// A tick may unregister its own window and register another.
TEST_F(Background, TickMayChangeTheTable) {
  HWND a = Make(), b = Make();
  PLXBKBACKGROUNDON(a, 0);
  g_onTick = [b](HWND self) {
    PLXBKBACKGROUNDOFF(self);
    PLXBKBACKGROUNDON(b, 0);
  };
  EXPECT_EQ(Dispatch(1), std::vector<HWND>{a});
  g_onTick = nullptr;
  EXPECT_EQ(Dispatch(2), (std::vector<HWND>{b, b}));
}

}  // namespace
