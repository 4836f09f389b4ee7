// Sending, posting, the queue, timers on the virtual clock, painting plumbing.
#include "user_fixture.h"

#include <stdexcept>

using namespace usertest;

namespace {

// Exercises message delivery from end to end: direct sends, posted messages, quit, keys, timers
// and update regions. A test installs a handler per window through Handlers(); returning true
// supplies the result, and returning false lets default processing go on. Delivered messages are
// also written to a log, which tests clear after pumping away the traffic of window creation. Time
// moves only on a virtual clock, so the timer counts are exact.
class Messages : public UserTest {};

// A type of the tests' own, so that catching it shows the handler's exception arrived with its
// type and value intact.
struct Bail {
  int code;
};

TEST_F(Messages, SendNestsAndPostQueues) {
  HWND a = Top("a");
  HWND b = Top("b");
  Handlers()[a] = [b](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m != WM_USER) return false;
    *r = SendMessage(b, WM_USER + 1, w + 1, 0) + 1;
    return true;
  };
  Handlers()[b] = [](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m != WM_USER + 1) return false;
    *r = LRESULT(w * 10);
    return true;
  };
  // The 4 travels as 5 to b, which answers 50, and a adds 1 on the way back: 51. This works only
  // if the inner send finishes before the outer one returns.
  EXPECT_EQ(SendMessage(a, WM_USER, 4, 0), 51);
  EXPECT_EQ(SendMessage(0x1234, WM_USER, 0, 0), 0);  // not a window

  Log().clear();
  EXPECT_TRUE(PostMessage(a, WM_CLOSE, 0, 0));
  EXPECT_FALSE(PostMessage(0x1234, WM_USER, 0, 0));
  EXPECT_TRUE(Log().empty());
  MSG m;
  // PM_NOREMOVE leaves the message queued, so the second peek still finds it. The third finds
  // nothing and leaves m as it was, which is why m can still be dispatched.
  EXPECT_TRUE(PeekMessage(&m, 0, WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
  EXPECT_TRUE(PeekMessage(&m, 0, WM_CLOSE, WM_CLOSE, PM_REMOVE | PM_NOYIELD));
  EXPECT_FALSE(PeekMessage(&m, 0, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  EXPECT_EQ(m.hwnd, a);
  DispatchMessage(&m);
  EXPECT_FALSE(IsWindow(a));  // WM_CLOSE's default destroys
}

TEST_F(Messages, ExceptionsPassThroughSendAndDispatchUntouched) {
  HWND h = Top("x");
  Handlers()[h] = [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_USER) throw Bail{3};
    return false;
  };
  try {
    SendMessage(h, WM_USER, 0, 0);
    FAIL() << "no exception";
  } catch (const Bail& b) {
    EXPECT_EQ(b.code, 3);
  }
  PostMessage(h, WM_USER, 0, 0);
  MSG m;
  // Posted messages come ahead of painting, so WM_USER is first out although the new window was
  // never pumped.
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_THROW(DispatchMessage(&m), Bail);
  // The window and the queue still work.
  EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 1);
}

TEST_F(Messages, GetMessageEndsWithQuitAndWhenNothingCanArrive) {
  HWND h = Top("q");
  PlxPumpUntilIdle();
  PostMessage(h, WM_USER, 1, 2);
  PostQuitMessage(5);
  MSG m;
  // The quit request waits behind messages already posted: WM_USER is handed out first, then
  // WM_QUIT with the exit code 5 in wParam.
  EXPECT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_USER));
  EXPECT_EQ(m.lParam, 2);
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_QUIT));
  EXPECT_EQ(m.wParam, 5u);
  // An empty queue with no timer would wait forever; the loop is told to quit instead.
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
}

TEST_F(Messages, TranslateMessageMakesCharactersFromKeys) {
  HWND h = Top("k");
  SetFocus(h);
  PlxPumpUntilIdle();
  Log().clear();
  // The capital B needs Shift held, so two characters take three key presses and three releases.
  PlxInjectText("aB");
  PlxPumpUntilIdle();
  std::vector<std::string> chars = Only("CHAR");
  EXPECT_EQ(chars.size(), 2u);
  EXPECT_EQ(Only("KEYDOWN").size(), 3u);  // a, shift, b
  EXPECT_EQ(Only("KEYUP").size(), 3u);
}

TEST_F(Messages, TimersFireInDueOrderOnTheVirtualClock) {
  HWND h = Top("t");
  PlxPumpUntilIdle();
  // Static so that the handler can use it without a capture, and cleared because it outlives a
  // single run of the test.
  static std::vector<std::pair<UINT, DWORD>> fired;
  fired.clear();
  Handlers()[h] = [](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_TIMER) fired.push_back({UINT(w), GetTickCount()});
    return false;
  };
  DWORD start = GetTickCount();
  SetTimer(h, 1, 30, nullptr);
  SetTimer(h, 2, 50, nullptr);
  // One long advance still fires each timer at its own due times: timer 1 at 30, 60 and 90, timer
  // 2 at 50 and 100. The end point is included, so the one due at 100 fires.
  PlxClockAdvance(100);
  std::vector<std::pair<UINT, DWORD>> want = {{1, start + 30}, {2, start + 50}, {1, start + 60}, {1, start + 90},
                                              {2, start + 100}};
  EXPECT_EQ(fired, want);
  EXPECT_TRUE(KillTimer(h, 1));
  EXPECT_FALSE(KillTimer(h, 1));
  fired.clear();
  PlxClockAdvance(100);
  // With timer 1 killed, the next 100 ticks bring only timer 2, at 150 and 200.
  EXPECT_EQ(fired.size(), 2u);
  DestroyWindow(h);  // its timers go with it
  PlxClockAdvance(100);
  EXPECT_EQ(fired.size(), 2u);
}

int g_procCalls = 0;
void CALLBACK Tick(HWND, UINT, UINT, DWORD) { ++g_procCalls; }

TEST_F(Messages, TimerProceduresAndGetMessageWaitingOnTheClock) {
  g_procCalls = 0;
  // With no window, the system picks the timer id and returns it. Keep it, since KillTimer needs
  // it.
  UINT id = SetTimer(0, 0, 20, Tick);
  EXPECT_NE(id, 0u);
  // The procedure runs at 20 and 40. The next tick is due at 60, which is the 15 that GetMessage
  // has to cross below.
  PlxClockAdvance(45);
  EXPECT_EQ(g_procCalls, 2);
  // GetMessage moves the virtual clock to the next timer and hands back its WM_TIMER.
  DWORD before = GetTickCount();
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_TIMER));
  EXPECT_EQ(GetTickCount() - before, 15u);
  // Receiving WM_TIMER does not run the procedure. Dispatching it does, which brings the count
  // from 2 to 3.
  DispatchMessage(&m);
  EXPECT_EQ(g_procCalls, 3);
  KillTimer(0, id);
}

TEST_F(Messages, PaintComesWhenNothingElseIsPendingAndValidates) {
  HWND h = Top("p");
  PlxPumpUntilIdle();
  Log().clear();
  RECT r{10, 10, 20, 30};
  static RECT painted;
  Handlers()[h] = [](HWND hw, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    // BeginPaint sends the erase message from inside the paint handler, so the log shows PAINT
    // before ERASEBKGND. It also validates the window, which is why no update rectangle remains
    // afterwards.
    BeginPaint(hw, &ps);
    painted = ps.rcPaint;
    EndPaint(hw, &ps);
    return true;
  };
  InvalidateRect(h, &r, TRUE);
  PostMessage(h, WM_USER, 0, 0);
  PlxPumpUntilIdle();
  EXPECT_EQ(Joined(), "p USER, p PAINT, p ERASEBKGND");
  EXPECT_TRUE(EqualRect(&painted, &r));
  RECT u;
  EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
  // UpdateWindow paints at once; nothing then stays pending.
  InvalidateRect(h, nullptr, FALSE);
  Log().clear();
  // The invalidation above asked for no erasing, so this paint logs no ERASEBKGND.
  UpdateWindow(h);
  EXPECT_EQ(Joined(), "p PAINT");
  EXPECT_EQ(PlxPumpUntilIdle(), 0);
}

TEST_F(Messages, AProcedureThatNeverValidatesIsPaintedOnce) {
  HWND h = Top("n");
  // Claims to have handled WM_PAINT without calling BeginPaint, so the window stays invalid.
  // Pumping must still come to an end, which it could not do if the paint were offered again and
  // again.
  Handlers()[h] = [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) { return m == WM_PAINT; };
  PlxPumpUntilIdle();
  Log().clear();
  InvalidateRect(h, nullptr, TRUE);
  PlxPumpUntilIdle();
  EXPECT_EQ(Only("PAINT").size(), 1u);
}

TEST_F(Messages, ValidateRectRemovesPartOfTheUpdate) {
  HWND h = Top("v");
  PlxPumpUntilIdle();
  RECT all;
  GetClientRect(h, &all);
  InvalidateRect(h, nullptr, FALSE);
  // Validating a full-height half leaves a plain rectangle, so the update box starts exactly at
  // the middle.
  RECT left{0, 0, all.right / 2, all.bottom};
  ValidateRect(h, &left);
  RECT u;
  ASSERT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(u.left, all.right / 2);
  ValidateRect(h, nullptr);
  EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
}

TEST_F(Messages, HidingAWindowInvalidatesWhatWasBeneath) {
  HWND back = Top("back", 0, 0, 400, 400);
  HWND front = Top("front", 50, 50, 100, 100);
  PlxPumpUntilIdle();
  RECT u;
  EXPECT_FALSE(GetUpdateRect(back, &u, FALSE));
  ShowWindow(front, SW_HIDE);
  ASSERT_TRUE(GetUpdateRect(back, &u, FALSE));
  POINT o{0, 0};
  ClientToScreen(back, &o);
  // The front window covered screen columns 50 to 150. Subtracting the client origin turns them
  // into the back window's own coordinates.
  EXPECT_EQ(u.left, 50 - o.x);
  EXPECT_EQ(u.right, 150 - o.x);
}

TEST_F(Messages, ScrollWindowInvalidatesTheExposedStrip) {
  HWND h = Top("s", 0, 0, 300, 300);
  PlxPumpUntilIdle();
  RECT cr;
  GetClientRect(h, &cr);
  // Moving the content up by 20 uncovers the bottom 20 rows, and only that strip becomes invalid.
  ScrollWindow(h, 0, -20, nullptr, nullptr);
  RECT u;
  ASSERT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(u.top, cr.bottom - 20);
  EXPECT_EQ(u.bottom, cr.bottom);
  EXPECT_EQ(u.left, 0);
  EXPECT_EQ(u.right, cr.right);
}

TEST_F(Messages, ClipChildrenKeepsPaintOutOfChildren) {
  HWND p = Top("p", 0, 0, 300, 300, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND c = Child(p, "c", 1, 0, 0, 100, 300);
  PlxPumpUntilIdle();
  InvalidateRect(p, nullptr, TRUE);
  RECT u;
  EXPECT_FALSE(GetUpdateRect(c, &u, FALSE));
  // Without WS_CLIPCHILDREN a parent's invalidation reaches its children.
  HWND q = Top("q", 0, 0, 300, 300, WS_POPUP | WS_VISIBLE);
  HWND d = Child(q, "d", 1, 0, 0, 100, 300);
  PlxPumpUntilIdle();
  InvalidateRect(q, nullptr, TRUE);
  EXPECT_TRUE(GetUpdateRect(d, &u, FALSE));
}

}  // namespace
