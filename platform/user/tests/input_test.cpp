// Focus, activation, capture, injected keyboard and mouse input, hooks, scroll bar tracking.
#include "user_fixture.h"

#include <algorithm>

using namespace usertest;

namespace {

// Feeds keys, mouse events and journal scripts through the queue and checks who receives them, in
// what form and when. Results come from the fixture's log, from handlers that record a message and
// return false to let it pass on, and from hook procedures that keep their state in globals, as a
// plain function has nowhere else to put it. Injected events wait until PlxPumpUntilIdle or
// GetMessage reads them. Double clicks, scroll repeats and playback delays follow the layer's
// clock, which tests move with PlxClockAdvance.
class Input : public UserTest {};

// PlxInjectMouse takes screen coordinates, so points inside a window are converted first.
POINT ClientPoint(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  return p;
}

TEST_F(Input, FocusMovesWithKillAndSetFocus) {
  HWND h = Top("h");
  HWND a = Child(h, "a", 1, 0, 0, 10, 10);
  HWND b = Child(h, "b", 2, 20, 0, 10, 10);
  SetFocus(a);
  EXPECT_EQ(GetFocus(), a);
  // Giving a child the focus activates its top-level window. The log is cleared next, so that only
  // the move from a to b is compared.
  EXPECT_EQ(GetActiveWindow(), h);
  Log().clear();
  // SetFocus returns the window that had the focus before. The loser is told first, then the
  // winner.
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(Joined(), "a KILLFOCUS, b SETFOCUS");
  DestroyWindow(b);
  EXPECT_NE(GetFocus(), b);
  EnableWindow(a, FALSE);
  // A disabled window refuses the focus, and 0 says so.
  EXPECT_EQ(SetFocus(a), 0);
}

TEST_F(Input, KeysGoToTheFocusAndKeyStateFollowsTheQueue) {
  HWND h = Top("h");
  HWND a = Child(h, "a", 1, 0, 0, 10, 10);
  SetFocus(a);
  PlxPumpUntilIdle();
  Log().clear();
  PlxInjectKey(VK_SHIFT, TRUE);
  // The asynchronous state changes at injection; GetKeyState follows only when the key's message
  // is read.
  EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
  EXPECT_FALSE(GetKeyState(VK_SHIFT) < 0);  // not yet read from the queue
  PlxPumpUntilIdle();
  EXPECT_TRUE(GetKeyState(VK_SHIFT) < 0);
  PlxInjectKey('X', TRUE);
  PlxInjectKey('X', FALSE);
  PlxInjectKey(VK_SHIFT, FALSE);
  // Static, because a lambda without captures can still use it; cleared in case the test runs
  // again in the same process.
  static std::vector<WPARAM> chars;
  chars.clear();
  Handlers()[a] = [](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_CHAR) chars.push_back(w);
    return false;
  };
  PlxPumpUntilIdle();
  // Shift was down when X was read, so the character is a capital, although Shift's release had
  // been injected before the pump.
  EXPECT_EQ(chars, std::vector<WPARAM>{'X'});
  EXPECT_FALSE(GetKeyState(VK_SHIFT) < 0);
  // One for Shift and one for X, as the log was cleared before both.
  EXPECT_EQ(Only("a KEYDOWN").size(), 2u);
}

TEST_F(Input, MouseClicksHitTestAndDoubleClickByTheClock) {
  HWND h = Top("h", 0, 0, 300, 300);
  HWND c = Child(h, "c", 1, 10, 10, 100, 100);
  PlxPumpUntilIdle();
  static std::vector<std::pair<UINT, LPARAM>> got;
  got.clear();
  Handlers()[c] = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    // Press, release and double click have consecutive message numbers, so one range covers the
    // three.
    if (m >= WM_LBUTTONDOWN && m <= WM_LBUTTONDBLCLK) got.push_back({m, l});
    return false;
  };
  POINT p = ClientPoint(c, 5, 6);
  PlxInjectMouse(WM_LBUTTONDOWN, p.x, p.y);
  PlxInjectMouse(WM_LBUTTONUP, p.x, p.y);
  PlxClockAdvance(100);
  PlxInjectMouse(WM_LBUTTONDOWN, p.x, p.y);
  PlxInjectMouse(WM_LBUTTONUP, p.x, p.y);
  PlxPumpUntilIdle();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].first, UINT(WM_LBUTTONDOWN));
  // The position arrives in c's client coordinates, although it was injected in screen ones.
  EXPECT_EQ(got[0].second, MAKELPARAM(5, 6));
  // The second press arrives as a double click in place of WM_LBUTTONDOWN, so the four messages
  // are down, up, double click, up.
  EXPECT_EQ(got[2].first, UINT(WM_LBUTTONDBLCLK));
  // Slower than the double-click time: two single clicks.
  got.clear();
  PlxClockAdvance(1000);
  PlxInjectMouse(WM_LBUTTONDOWN, p.x, p.y);
  // One millisecond past the limit, with no release between, so exactly two messages arrive and
  // both are plain presses.
  PlxClockAdvance(GetDoubleClickTime() + 1);
  PlxInjectMouse(WM_LBUTTONDOWN, p.x, p.y);
  PlxPumpUntilIdle();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].first, UINT(WM_LBUTTONDOWN));
  // Lets the button go, so that it isn't still down when the test ends.
  PlxInjectMouse(WM_LBUTTONUP, p.x, p.y);
  PlxPumpUntilIdle();
}

TEST_F(Input, CaptureTakesTheMouseEverywhere) {
  HWND h = Top("h", 0, 0, 300, 300);
  HWND c = Child(h, "c", 1, 10, 10, 50, 50);
  PlxPumpUntilIdle();
  SetCapture(c);
  EXPECT_EQ(GetCapture(), c);
  static LPARAM where;
  Handlers()[c] = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_MOUSEMOVE) where = l;
    return false;
  };
  // Well outside the 50 by 50 child, so only the capture can bring the move to it. The position is
  // still counted from the child's own corner.
  POINT far = ClientPoint(c, 200, 150);
  PlxInjectMouse(WM_MOUSEMOVE, far.x, far.y);
  PlxPumpUntilIdle();
  EXPECT_EQ(where, MAKELPARAM(200, 150));
  POINT cur;
  GetCursorPos(&cur);
  EXPECT_EQ(cur.x, far.x);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(Input, DisabledWindowsGetNoClicks) {
  HWND h = Top("h", 0, 0, 300, 300);
  HWND c = Child(h, "c", 1, 10, 10, 50, 50);
  EnableWindow(c, FALSE);
  PlxPumpUntilIdle();
  Log().clear();
  POINT p = ClientPoint(c, 5, 5);
  PlxInjectMouse(WM_LBUTTONDOWN, p.x, p.y);
  PlxPumpUntilIdle();
  EXPECT_TRUE(Only("LBUTTONDOWN").empty());
}

std::vector<EVENTMSG> g_recorded;
HHOOK g_record = 0;
// Only HC_ACTION carries an event. It's copied, since lParam points to the caller's storage, and
// each code is passed on to the next hook.
LRESULT CALLBACK Record(int code, WPARAM w, LPARAM l) {
  if (code == HC_ACTION) g_recorded.push_back(*reinterpret_cast<EVENTMSG*>(l));
  return CallNextHookEx(g_record, code, w, l);
}

TEST_F(Input, JournalRecordSeesRawEvents) {
  HWND h = Top("h");
  SetFocus(h);
  g_recorded.clear();
  g_record = SetWindowsHookEx(WH_JOURNALRECORD, Record, 0, 0);
  ASSERT_TRUE(g_record);
  PlxInjectKey('A', TRUE);
  PlxInjectKey('A', FALSE);
  PlxPumpUntilIdle();
  EXPECT_TRUE(UnhookWindowsHookEx(g_record));
  ASSERT_EQ(g_recorded.size(), 2u);
  EXPECT_EQ(g_recorded[0].message, WM_KEYDOWN);
  // The low byte of paramL is the virtual key and the byte above it the scan code, so A gives
  // 0x1E41.
  EXPECT_EQ(g_recorded[0].paramL & 0xFF, 'A');
  EXPECT_EQ(g_recorded[0].paramL >> 8, 0x1E);  // scan code
  EXPECT_EQ(g_recorded[1].message, WM_KEYUP);
}

std::vector<EVENTMSG> g_script;
size_t g_next = 0;
HHOOK g_play = 0;
// HC_GETNEXT can ask for the same event more than once, so it only copies the current one; HC_SKIP
// moves on. With two events the second skip makes g_next 2, the size of the script, and the hook
// removes itself. If it stayed, the next request would read past the end.
LRESULT CALLBACK Play(int code, WPARAM, LPARAM l) {
  if (code == HC_GETNEXT) {
    *reinterpret_cast<EVENTMSG*>(l) = g_script[g_next];
    return 0;
  }
  if (code == HC_SKIP && ++g_next == g_script.size()) {
    UnhookWindowsHookEx(g_play);
    g_play = 0;
  }
  return 0;
}

TEST_F(Input, JournalPlaybackFeedsTheQueueAndHidesRealInput) {
  HWND h = Top("h");
  SetFocus(h);
  PlxPumpUntilIdle();
  g_script = {{WM_KEYDOWN, 'Q' | (0x10 << 8), 1, 0}, {WM_KEYUP, 'Q' | (0x10 << 8), 1, 0}};
  g_next = 0;
  g_play = SetWindowsHookEx(WH_JOURNALPLAYBACK, Play, 0, 0);
  PlxInjectKey('Z', TRUE);  // real input waits while the journal plays
  static std::vector<WPARAM> keys;
  keys.clear();
  Handlers()[h] = [](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_KEYDOWN) keys.push_back(w);
    return false;
  };
  PlxPumpUntilIdle();
  EXPECT_EQ(g_play, 0);
  // Z was injected before any of the script was read, yet comes after Q: it was held back, not
  // lost.
  EXPECT_EQ(keys, (std::vector<WPARAM>{'Q', 'Z'}));
  // Releases the key, so that Z isn't still down when the test ends.
  PlxInjectKey('Z', FALSE);
  PlxPumpUntilIdle();
}

// The tick count at which TimedPlay's event may be delivered.
DWORD g_due = 0;
bool g_played = false;
HHOOK g_timed = 0;
LRESULT CALLBACK TimedPlay(int code, WPARAM, LPARAM l) {
  if (code == HC_GETNEXT) {
    auto* em = reinterpret_cast<EVENTMSG*>(l);
    *em = EVENTMSG{WM_KEYDOWN, 'T', 1, g_due};
    DWORD now = GetTickCount();
    // A result above 0 asks the system to wait that many milliseconds. The difference is read as
    // signed so that it survives the tick count's wrap: 250 ahead gives 250, while 5 late gives -5
    // and so 0.
    return int32_t(g_due - now) > 0 ? LRESULT(g_due - now) : 0;
  }
  if (code == HC_SKIP) {
    g_played = true;
    UnhookWindowsHookEx(g_timed);
  }
  return 0;
}

TEST_F(Input, JournalPlaybackWaitsAsTheHookAsks) {
  HWND h = Top("h");
  SetFocus(h);
  PlxPumpUntilIdle();
  g_played = false;
  g_due = GetTickCount() + 250;
  g_timed = SetWindowsHookEx(WH_JOURNALPLAYBACK, TimedPlay, 0, 0);
  // The pump stops when nothing is ready and doesn't move the clock to the event, or the count
  // would be 1.
  EXPECT_EQ(PlxPumpUntilIdle(), 0);  // not due yet
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));  // waits on the clock for it
  EXPECT_EQ(m.message, UINT(WM_KEYDOWN));
  // The clock stands exactly at the due time, so the wait was neither cut short nor overrun.
  EXPECT_EQ(GetTickCount(), g_due);
  EXPECT_TRUE(g_played);
}

HHOOK g_cbt = 0;
std::vector<int> g_cbtCodes;
// Returning 1 for HCBT_CREATEWND refuses the window. The name is checked for null first, because a
// std::string can't be made from a null pointer.
LRESULT CALLBACK Cbt(int code, WPARAM w, LPARAM l) {
  g_cbtCodes.push_back(code);
  if (code == HCBT_CREATEWND) {
    auto* cw = reinterpret_cast<CBT_CREATEWND*>(l);
    if (cw->lpcs->lpszName && std::string(cw->lpcs->lpszName) == "refused") return 1;
  }
  return CallNextHookEx(g_cbt, code, w, l);
}

TEST_F(Input, CbtHookSeesCreationActivationAndMayRefuse) {
  g_cbtCodes.clear();
  g_cbt = SetWindowsHookEx(WH_CBT, Cbt, 0, 0);
  // The caller of a refused creation gets 0 for a handle.
  EXPECT_EQ(Top("refused"), 0);
  HWND h = Top("ok");
  EXPECT_TRUE(h);
  DestroyWindow(h);
  UnhookWindowsHookEx(g_cbt);
  auto has = [](int c) { return std::find(g_cbtCodes.begin(), g_cbtCodes.end(), c) != g_cbtCodes.end(); };
  EXPECT_TRUE(has(HCBT_CREATEWND));
  EXPECT_TRUE(has(HCBT_ACTIVATE));
  EXPECT_TRUE(has(HCBT_DESTROYWND));
  EXPECT_TRUE(Only("refused").empty());  // refused before any message
}

// ---- Scroll bars ---------------------------------------------------------------------------

struct ScrollSeen {
  UINT msg;
  WPARAM code;
  int pos;
  HWND ctl;
  // Lets whole lists be compared in one EXPECT_EQ, which checks order and count too.
  bool operator==(const ScrollSeen&) const = default;
};
std::vector<ScrollSeen> g_scrolls;

// Makes a handler that unpacks the Win16 form: the code in wParam, the position in the low word of
// lParam and the control in the high word. The position goes through int16_t so that a negative
// one keeps its sign.
Handler RecordScrolls() {
  return [](HWND, UINT m, WPARAM w, LPARAM l, LRESULT*) {
    if (m == WM_VSCROLL || m == WM_HSCROLL) g_scrolls.push_back({m, w, int16_t(LOWORD(l)), HWND(HIWORD(l))});
    return false;
  };
}

TEST_F(Input, ScrollBarControlTrackedWithTheMouse) {
  HWND h = Top("h", 0, 0, 300, 300);
  Handlers()[h] = RecordScrolls();
  HWND sb = CreateWindow("scrollbar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 17, 200, h, HMENU(7), 0, nullptr);
  ASSERT_TRUE(sb);
  SetScrollRange(sb, SB_CTL, 0, 100, FALSE);
  SetScrollPos(sb, SB_CTL, 0, FALSE);
  EXPECT_EQ(SendMessage(sb, SBM_GETRANGE, 0, 0), MAKELRESULT(0, 100));
  PlxPumpUntilIdle();
  g_scrolls.clear();
  // The lower arrow: a line down, repeated while held, then the end.
  POINT down = ClientPoint(sb, 8, 195);
  PlxInjectMouse(WM_LBUTTONDOWN, down.x, down.y);
  PlxPumpUntilIdle();
  // The first repeat comes after 400 ms and the next ones every 50, so 500 ms give three. With the
  // one sent at the press that makes four SB_LINEDOWN.
  PlxClockAdvance(400 + 50 + 50);
  PlxInjectMouse(WM_LBUTTONUP, down.x, down.y);
  PlxPumpUntilIdle();
  std::vector<ScrollSeen> want = {{WM_VSCROLL, SB_LINEDOWN, 0, sb}, {WM_VSCROLL, SB_LINEDOWN, 0, sb},
                                  {WM_VSCROLL, SB_LINEDOWN, 0, sb}, {WM_VSCROLL, SB_LINEDOWN, 0, sb},
                                  {WM_VSCROLL, SB_ENDSCROLL, 0, sb}};
  EXPECT_EQ(g_scrolls, want);
  EXPECT_EQ(GetCapture(), 0);
  // The page area below the thumb.
  g_scrolls.clear();
  // With the position at 0 the thumb covers 17 to 34 and the lower arrow starts at 183, so 120
  // lies in the page area between them.
  POINT page = ClientPoint(sb, 8, 120);
  PlxInjectMouse(WM_LBUTTONDOWN, page.x, page.y);
  PlxInjectMouse(WM_LBUTTONUP, page.x, page.y);
  PlxPumpUntilIdle();
  want = {{WM_VSCROLL, SB_PAGEDOWN, 0, sb}, {WM_VSCROLL, SB_ENDSCROLL, 0, sb}};
  EXPECT_EQ(g_scrolls, want);
  // Dragging the thumb from the top to the middle of the track.
  g_scrolls.clear();
  // Past the 17 pixels of the upper arrow and about halfway into the thumb.
  POINT thumb = ClientPoint(sb, 8, 17 + 8);
  PlxInjectMouse(WM_LBUTTONDOWN, thumb.x, thumb.y);
  // The thumb's travel is the length less two arrows and the thumb itself: 200 - 34 - 17 = 149.
  // Half of it is 74, and 74 * 100 / 149 is about 49.7, hence the tolerance of 1 around 50.
  int track = 200 - 2 * 17 - 17;
  PlxInjectMouse(WM_MOUSEMOVE, thumb.x, thumb.y + track / 2);
  PlxInjectMouse(WM_MOUSEMOVE, thumb.x, thumb.y + track * 2);  // past the end: the maximum
  PlxInjectMouse(WM_LBUTTONUP, thumb.x, thumb.y + track * 2);
  PlxPumpUntilIdle();
  ASSERT_EQ(g_scrolls.size(), 4u);
  EXPECT_EQ(g_scrolls[0].code, WPARAM(SB_THUMBTRACK));
  EXPECT_NEAR(g_scrolls[0].pos, 50, 1);
  EXPECT_EQ(g_scrolls[1].code, WPARAM(SB_THUMBTRACK));
  EXPECT_EQ(g_scrolls[1].pos, 100);
  EXPECT_EQ(g_scrolls[2], (ScrollSeen{WM_VSCROLL, SB_THUMBPOSITION, 100, sb}));
  EXPECT_EQ(g_scrolls[3].code, WPARAM(SB_ENDSCROLL));
  // The position is the application's to set.
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 0);
  // The return value is the old position, 0; the new one is held to the range, so 500 becomes 100.
  EXPECT_EQ(SetScrollPos(sb, SB_CTL, 500, TRUE), 0);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 100);
}

TEST_F(Input, AnExceptionWhileTrackingEndsTheTracking) {
  struct Bail {};
  HWND h = Top("h", 0, 0, 300, 300);
  HWND sb = CreateWindow("scrollbar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 17, 200, h, HMENU(7), 0, nullptr);
  SetScrollRange(sb, SB_CTL, 0, 100, FALSE);
  PlxPumpUntilIdle();
  static int seen = 0;
  seen = 0;
  Handlers()[h] = [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    // The press sends the first WM_VSCROLL and the first repeat sends the second, so the exception
    // starts inside the timed repeat.
    if (m == WM_VSCROLL && ++seen == 2) throw Bail{};
    return false;
  };
  POINT p = ClientPoint(sb, 8, 195);
  PlxInjectMouse(WM_LBUTTONDOWN, p.x, p.y);
  PlxPumpUntilIdle();
  // Repeats run from within the clock's advance, so that is where the exception comes out.
  EXPECT_THROW(PlxClockAdvance(400), Bail);  // the repeat's WM_VSCROLL throws
  EXPECT_EQ(GetCapture(), 0);
  // Time for many more repeats at 50 ms each, had the tracking still been alive.
  PlxClockAdvance(1000);
  EXPECT_EQ(seen, 2);  // no more repeats
  // Other windows get the mouse again.
  PlxInjectMouse(WM_LBUTTONUP, p.x, p.y);
  Log().clear();
  POINT q = ClientPoint(h, 200, 100);
  PlxInjectMouse(WM_LBUTTONDOWN, q.x, q.y);
  PlxInjectMouse(WM_LBUTTONUP, q.x, q.y);
  PlxPumpUntilIdle();
  EXPECT_EQ(Only("h LBUTTONDOWN").size(), 1u);
}

TEST_F(Input, WindowScrollBarsAreTrackedInTheFrame) {
  HWND h = Top("h", 0, 0, 300, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_HSCROLL);
  Handlers()[h] = RecordScrolls();
  RECT before;
  // Taken while the bar is there, to find the bar below it now and to measure the space won back
  // later.
  GetClientRect(h, &before);
  SetScrollRange(h, SB_HORZ, 0, 10, TRUE);
  SetScrollPos(h, SB_HORZ, 5, TRUE);
  PlxPumpUntilIdle();
  g_scrolls.clear();
  RECT wr;
  GetWindowRect(h, &wr);
  POINT org{0, 0};
  ClientToScreen(h, &org);
  // Left arrow of the bar just below the client area.
  POINT p{org.x + 5, org.y + before.bottom + 8};
  PlxInjectMouse(WM_LBUTTONDOWN, p.x, p.y);
  PlxInjectMouse(WM_LBUTTONUP, p.x, p.y);
  PlxPumpUntilIdle();
  // The scroll position is 5, but line codes carry 0; only the thumb codes bring a position.
  std::vector<ScrollSeen> want = {{WM_HSCROLL, SB_LINEUP, 0, 0}, {WM_HSCROLL, SB_ENDSCROLL, 0, 0}};
  EXPECT_EQ(g_scrolls, want);
  // An empty range hides the bar and gives the space back to the client area.
  SetScrollRange(h, SB_HORZ, 0, 0, TRUE);
  RECT after;
  GetClientRect(h, &after);
  EXPECT_EQ(after.bottom, before.bottom + GetSystemMetrics(SM_CYHSCROLL));
  // The style bit goes along with the bar, so the style tells whether the bar is showing.
  EXPECT_FALSE(GetWindowLong(h, GWL_STYLE) & WS_HSCROLL);
}


std::vector<WPARAM> g_oldHookKeys;
HOOKPROC g_prevHook = nullptr;
// Old-style hooks have no handle. The procedure keeps the one before it in g_prevHook and passes
// that variable's address to DefHookProc, which carries on the chain.
LRESULT CALLBACK OldStyleKeyboard(int code, WPARAM w, LPARAM l) {
  if (code == HC_ACTION) g_oldHookKeys.push_back(w);
  return DefHookProc(code, w, l, &g_prevHook);
}

TEST_F(Input, WindowsThreeZeroHooksChainByProcedure) {
  HWND h = Top("h");
  SetFocus(h);
  g_oldHookKeys.clear();
  g_prevHook = SetWindowsHook(WH_KEYBOARD, OldStyleKeyboard);
  EXPECT_EQ(g_prevHook, nullptr);
  PlxInjectKey('K', TRUE);
  PlxInjectKey('K', FALSE);
  PlxPumpUntilIdle();
  EXPECT_TRUE(UnhookWindowsHook(WH_KEYBOARD, OldStyleKeyboard));
  // The procedure is no longer in the chain, so removing it again fails.
  EXPECT_FALSE(UnhookWindowsHook(WH_KEYBOARD, OldStyleKeyboard));
  // The hook sees the release as well as the press, with the same key code, so K appears twice.
  EXPECT_EQ(g_oldHookKeys, (std::vector<WPARAM>{'K', 'K'}));
}


// A view laid out like the viewer's: a display child and a vertical scroll bar child; scrolling
// moves the display's pixels and repaints only the strip that came into view.
TEST_F(Input, ScrollingAViewRepaintsOnlyTheExposedStrip) {
  // Static, so that the handlers below can reach them without captures.
  static HWND display = 0, bar = 0;
  static std::vector<RECT> painted;
  painted.clear();
  HWND view = Top("view", 0, 0, 400, 300, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  display = Child(view, "display", 1, 0, 0, 10, 10);
  bar = CreateWindow("scrollbar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 10, 10, view, HMENU(2), 0, nullptr);
  Handlers()[view] = [](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT*) {
    if (m == WM_SIZE) {
      int cx = LOWORD(l), cy = HIWORD(l), sb = GetSystemMetrics(SM_CXVSCROLL);
      MoveWindow(display, 0, 0, cx - sb, cy, TRUE);
      MoveWindow(bar, cx - sb, 0, sb, cy, TRUE);
    }
    // The handle in the high word tells this bar's messages from others.
    if (m == WM_VSCROLL && HWND(HIWORD(l)) == bar) {
      int pos = GetScrollPos(bar, SB_CTL), next = pos;
      if (w == SB_LINEDOWN) next = pos + 1;
      if (w == SB_THUMBPOSITION) next = int16_t(LOWORD(l));
      next = std::clamp(next, 0, 100);
      // SB_ENDSCROLL, or a step beyond either end, leaves next equal to pos, so nothing moves and
      // nothing is painted.
      if (next != pos) {
        SetScrollPos(bar, SB_CTL, next, TRUE);
        // One position is 10 pixels. A step down moves the picture up by 10 and leaves a strip of
        // that height at the bottom to paint.
        ScrollWindow(display, 0, -(next - pos) * 10, nullptr, nullptr);
        // Paints the strip at once, before another scroll can add to it.
        UpdateWindow(display);
      }
    }
    (void)h;
    return false;
  };
  Handlers()[display] = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    // BeginPaint marks the area as painted; without it WM_PAINT would keep coming.
    BeginPaint(h, &ps);
    painted.push_back(ps.rcPaint);
    EndPaint(h, &ps);
    return true;
  };
  MoveWindow(view, 0, 0, 400, 300, TRUE);
  // The children get their places in the WM_SIZE handler, which was set after the view was
  // created. One pixel more in width makes sure of a change of size, and so of that message.
  SetWindowPos(view, 0, 0, 0, 401, 300, SWP_NOZORDER);
  SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
  PlxPumpUntilIdle();
  RECT dr;
  GetClientRect(display, &dr);
  EXPECT_EQ(dr.right, 401 - GetSystemMetrics(SM_CXVSCROLL));
  // Drops the paints of the first layout, so that only those caused by the scroll are counted.
  painted.clear();
  RECT br;
  GetWindowRect(bar, &br);
  PlxInjectMouse(WM_LBUTTONDOWN, br.left + 5, br.bottom - 5);
  PlxInjectMouse(WM_LBUTTONUP, br.left + 5, br.bottom - 5);
  PlxPumpUntilIdle();
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1);
  // One paint in all: the line down exposed the strip, and the end of the scroll added nothing.
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0].top, dr.bottom - 10);
  EXPECT_EQ(painted[0].bottom, dr.bottom);
}

}  // namespace
