// Full screen: the popup's picture, its keys, and its loop, which serves every message of the
// task while it runs and ends on a key, a button, WM_QUIT or when nothing can arrive any more.
#include <algorithm>
#include <functional>

#include "fixture.h"

namespace {

// Steps run one per timer tick while the full-screen loop runs; the timer stops after the last.
std::vector<std::function<void()>> g_steps;
size_t g_next = 0;
UINT g_timer = 0;

void Tick(HWND, UINT, UINT, DWORD) {
  if (g_next < g_steps.size()) g_steps[g_next++]();
  if (g_next >= g_steps.size() && g_timer) {
    KillTimer(0, g_timer);
    g_timer = 0;
  }
}

void RunFullScreen(BitmapHost& host, std::vector<std::function<void()>> steps) {
  g_steps = std::move(steps);
  g_next = 0;
  g_timer = SetTimer(0, 0, 10, Tick);
  host.Send(PLXD_DOMENUITEM, 0, 6);
  if (g_timer) KillTimer(0, g_timer);
  g_timer = 0;
}

void Key(UINT vk) {
  PlxInjectKey(vk, TRUE);
  PlxInjectKey(vk, FALSE);
}

COLORREF ImagePixel(const TestImage& im, int x, int y) {
  int c = x / im.tileWidth, i = (x % im.tileWidth) * 3;
  return RGB(im.Byte(c, y, i + 2), im.Byte(c, y, i + 1), im.Byte(c, y, i));
}

// The picture on the popup: image pixel (x, y) at (offset + x - scroll, ...).
int Mismatches(const LVBDISPLAYINFO* bv, const TestImage& im, int step) {
  HDC dc = GetDC(bv->fullScreen);
  int bad = 0;
  for (int y = 0; y < im.height; y += step)
    for (int x = 0; x < im.width; x += step) {
      LONG sx = bv->fullOffsetX + x - bv->fullScrollX, sy = bv->fullOffsetY + y - bv->fullScrollY;
      if (sx < 0 || sy < 0 || sx >= bv->screenWidth || sy >= bv->screenHeight) continue;
      if (GetPixel(dc, int(sx), int(sy)) != ImagePixel(im, x, y)) bad++;
    }
  ReleaseDC(bv->fullScreen, dc);
  return bad;
}

TEST(BitmapFullScreen, ASmallImageIsCentredAndOtherKeysEndIt) {
  const TestImage im{0, 60, 40, 25, 1, 24};
  BitmapHost host(100, 100);
  host.Show(ImageScript(im));
  LVBDISPLAYINFO* bv = host.block();
  bool seen = false;
  RunFullScreen(host, {[&] {
                         seen = true;
                         EXPECT_TRUE(bv->flags & LVBF_FULLSCREEN);
                         ASSERT_TRUE(IsWindow(bv->fullScreen));
                         EXPECT_EQ(GetFocus(), bv->fullScreen);
                         RECT r;
                         GetWindowRect(bv->fullScreen, &r);
                         EXPECT_EQ(r.right - r.left, 1024);
                         EXPECT_EQ(r.bottom - r.top, 768);
                         EXPECT_EQ(bv->fullOffsetX, (1024 - 60) / 2);
                         EXPECT_EQ(bv->fullOffsetY, (768 - 40) / 2);
                         EXPECT_EQ(Mismatches(bv, im, 1), 0);
                         // Around the picture, the light grey background.
                         HDC dc = GetDC(bv->fullScreen);
                         EXPECT_EQ(GetPixel(dc, 5, 5), RGB(192, 192, 192));
                         ReleaseDC(bv->fullScreen, dc);
                         Key(VK_RIGHT);  // nothing to scroll: the picture fits
                       },
                       [&] {
                         EXPECT_TRUE(bv->flags & LVBF_FULLSCREEN);
                         EXPECT_EQ(bv->fullScrollX, 0);
                         Key('A');
                       }});
  EXPECT_TRUE(seen);
  EXPECT_FALSE(bv->flags & LVBF_FULLSCREEN);
  EXPECT_EQ(bv->fullScreen, 0);
  EXPECT_EQ(GetFocus(), host.display());
  WNDCLASS wc;
  EXPECT_FALSE(GetClassInfo(0, "LVBFullScreen", &wc));
}

TEST(BitmapFullScreen, ScrollKeysMoveALargePictureAndAClickEndsIt) {
  PlxSetScreen(200, 150, 96, 32);
  const TestImage im{CHBF_BOTTOMUP, 250, 180, 100, 1, 24};
  {
    BitmapHost host(100, 100);
    host.Show(ImageScript(im));
    LVBDISPLAYINFO* bv = host.block();
    struct Case {
      UINT key;
      LONG x, y;
    } keys[] = {{VK_NEXT, 0, 30}, {VK_RIGHT, 10, 30}, {VK_END, 50, 30}, {VK_UP, 50, 20}, {VK_LEFT, 40, 20},
                {VK_PRIOR, 40, 0}, {VK_DOWN, 40, 10}, {VK_HOME, 0, 0}};
    std::vector<std::function<void()>> steps;
    for (const Case& c : keys) {
      steps.push_back([&bv, c] {
        EXPECT_EQ(bv->fullOffsetX, 0);
        Key(c.key);
      });
      steps.push_back([&bv, c, &im] {
        EXPECT_EQ(bv->fullScrollX, c.x) << c.key;
        EXPECT_EQ(bv->fullScrollY, c.y) << c.key;
        EXPECT_EQ(Mismatches(bv, im, 3), 0) << c.key;
      });
    }
    steps.push_back([] { PlxInjectMouse(WM_LBUTTONDOWN, 50, 50); });
    steps.push_back([&bv] { EXPECT_FALSE(bv->flags & LVBF_FULLSCREEN); });
    RunFullScreen(host, steps);
    EXPECT_EQ(g_next, g_steps.size() - 1);  // the click ended it before the last step
  }
  PlxSetScreen(1024, 768, 96, 32);
}

TEST(BitmapFullScreen, TheLoopServesTimersAndPostsAndEndsOnQuit) {
  const TestImage im{0, 60, 40, 60, 1, 24};
  BitmapHost host(100, 100);
  host.Show(ImageScript(im));
  PostMessage(GetParent(host.display()), WM_USER + 77, 5, 0);
  int ticks = 0;
  RunFullScreen(host, {[&] { ticks++; }, [&] { ticks++; }, [&] {
                         ticks++;
                         PostQuitMessage(3);
                       },
                       [&] { ticks++; }});
  EXPECT_EQ(ticks, 3);
  const auto& log = BitmapHost::viewLog();
  EXPECT_NE(std::find(log.begin(), log.end(), std::to_string(WM_USER + 77) + " 5"), log.end());
  EXPECT_FALSE(host.block()->flags & LVBF_FULLSCREEN);
  // The quit is the host's to see.
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
}

TEST(BitmapFullScreen, ReadsTheRestOfTheSectionAndShowsIt) {
  const TestImage im{0, 300, 200, 120, 1, 24};
  BitmapHost host(100, 100);
  host.readsOnRequest = true;
  host.Show(ImageScript(im), 1);
  LVBDISPLAYINFO* bv = host.block();
  ASSERT_FALSE(bv->flags & LVBF_READY);
  int ticks = 0;
  RunFullScreen(host, {[&] {
    // Reading goes on between ticks; a busy machine may need a few.
    if (!(bv->flags & LVBF_READY) && ++ticks < 1000) {
      g_next--;
      return;
    }
    EXPECT_TRUE(bv->flags & LVBF_READY);
    EXPECT_EQ(Mismatches(bv, im, 2), 0);
    Key(VK_ESCAPE);
  }});
  EXPECT_FALSE(bv->flags & LVBF_FULLSCREEN);
  EXPECT_TRUE(bv->flags & LVBF_READY);
}

TEST(BitmapFullScreen, WithNothingToWaitForTheLoopEnds) {
  const TestImage im{0, 60, 40, 60, 1, 24};
  BitmapHost host(100, 100);
  host.Show(ImageScript(im));
  host.Send(PLXD_DOMENUITEM, 0, 6);  // no timer, no input: it cannot go on
  EXPECT_FALSE(host.block()->flags & LVBF_FULLSCREEN);
}

}  // namespace
