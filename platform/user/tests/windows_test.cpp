// Classes, windows, the tree, words and longs, geometry, properties.
#include "user_fixture.h"

#include <cstring>

using namespace usertest;

namespace {

// Exercises window creation, destruction, the tree, extra bytes, subclassing, classes, geometry,
// properties and z-order through the public calls. The tests build windows from the fixture's
// logging class and compare handles, rectangles or the message log with exact values. File-level
// variables carry values out of handlers and the subclass procedure and are not reset between
// tests. Windows left open at the end of a test are destroyed by the fixture.
class Windows : public UserTest {};

void* g_seenParam = nullptr;

TEST_F(Windows, CreationSendsMessagesInOrderWithCreateParams) {
  int param = 7;
  NextHandler() = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_CREATE) g_seenParam = reinterpret_cast<CREATESTRUCT*>(l)->lpCreateParams;
    return false;
  };
  // Without WS_VISIBLE no ShowWindow follows, so the log ends after the four creation messages.
  HWND h = CreateWindow(kClass, "A", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, 0, 0, 0, &param);
  ASSERT_TRUE(IsWindow(h));
  EXPECT_EQ(g_seenParam, &param);
  EXPECT_EQ(Joined(), "A NCCREATE, A CREATE, A SIZE, A MOVE");
  char text[16];
  EXPECT_EQ(GetWindowText(h, text, sizeof text), 1);
  EXPECT_STREQ(text, "A");
  EXPECT_FALSE(IsWindowVisible(h));
}

TEST_F(Windows, FailedCreateLeavesNoWindow) {
  // Answering -1 to WM_CREATE makes the creation undo itself: the window gets WM_NCDESTROY but no
  // WM_DESTROY, and the caller gets 0.
  NextHandler() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m == WM_CREATE) {
      *r = -1;
      return true;
    }
    return false;
  };
  HWND h = Top("F");
  EXPECT_EQ(h, 0);
  EXPECT_EQ(Only("NCDESTROY").size(), 1u);
  EXPECT_EQ(CreateWindow("NoSuchClass", "", 0, 0, 0, 1, 1, 0, 0, 0, nullptr), 0);
}

TEST_F(Windows, DestroyingATreeNotifiesParentsFirstAndFreesChildrenFirst) {
  HWND p = Top("P");
  HWND c = Child(p, "C", 1, 0, 0, 10, 10);
  HWND g = Child(c, "G", 2, 0, 0, 5, 5);
  Log().clear();
  EXPECT_TRUE(DestroyWindow(p));
  // The filter keeps both kinds of line, so one list shows WM_DESTROY going down the tree and
  // WM_NCDESTROY coming back up.
  EXPECT_EQ(Only("DESTROY"), (std::vector<std::string>{"P DESTROY", "C DESTROY", "G DESTROY", "G NCDESTROY",
                                                       "C NCDESTROY", "P NCDESTROY"}));
  EXPECT_FALSE(IsWindow(p));
  EXPECT_FALSE(IsWindow(c));
  EXPECT_FALSE(IsWindow(g));
  EXPECT_FALSE(DestroyWindow(p));
}

TEST_F(Windows, DestroyInsideDestroyIsHarmless) {
  HWND p = Top("P");
  Handlers()[p] = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    // The inner call finds the window already marked as being destroyed and returns at once, so
    // teardown runs a single time.
    if (m == WM_DESTROY) DestroyWindow(h);
    return false;
  };
  EXPECT_TRUE(DestroyWindow(p));
  EXPECT_EQ(Only("NCDESTROY").size(), 1u);
}

TEST_F(Windows, ChildrenKeepCreationOrderAndTheTreeAnswers) {
  HWND p = Top("P");
  HWND a = Child(p, "a", 1, 0, 0, 10, 10);
  HWND b = Child(p, "b", 2, 20, 0, 10, 10);
  HWND o = CreateWindow(kClass, "owned", WS_POPUP, 0, 0, 10, 10, a, 0, 0, nullptr);
  EXPECT_EQ(GetWindow(p, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDLAST), b);
  EXPECT_EQ(GetParent(a), p);
  EXPECT_EQ(GetWindow(o, GW_OWNER), p);  // the owner is always a top-level window
  EXPECT_EQ(GetParent(o), p);
  EXPECT_TRUE(IsChild(p, a));
  // IsChild climbs only from windows with WS_CHILD, so an owned popup is not a child of its owner.
  EXPECT_FALSE(IsChild(p, o));
  EXPECT_EQ(GetDlgCtrlID(b), 2);
  std::vector<HWND> seen;
  EnumChildWindows(p, [](HWND h, LPARAM l) { reinterpret_cast<std::vector<HWND>*>(l)->push_back(h); return TRUE; },
                   reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{a, b}));
  HWND q = Top("Q");
  EXPECT_EQ(SetParent(b, q), p);
  EXPECT_EQ(GetParent(b), q);
  EXPECT_EQ(GetWindow(p, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), 0);
  // Destroying the owner takes the owned window with it.
  DestroyWindow(p);
  EXPECT_FALSE(IsWindow(o));
}

TEST_F(Windows, ExtraBytesWordsLongsAndPointers) {
  HWND h = Top("W");
  EXPECT_EQ(GetWindowLong(h, 0), 0);
  // The fixture's 16 extra bytes are shared out as a word at 2, a long at 4 to 7 and, with 8-byte
  // pointers, a pointer at 8 to 15.
  EXPECT_EQ(SetWindowWord(h, 2, 0x1234), 0);
  EXPECT_EQ(GetWindowWord(h, 2), 0x1234);
  SetWindowLong(h, 4, 0x11223344);
  EXPECT_EQ(GetWindowLong(h, 4), 0x11223344);
  int x = 0;
  SetWindowLongPtr(h, 8, reinterpret_cast<intptr_t>(&x));
  EXPECT_EQ(GetWindowLongPtr(h, 8), reinterpret_cast<intptr_t>(&x));
  // Past the extra bytes nothing is read or written.
  EXPECT_EQ(SetWindowLongPtr(h, 12, 5), 0);
  // A long at 14 would end at 18, past the 16 bytes. The index -100 names no field and is refused
  // as an offset because it is negative.
  EXPECT_EQ(GetWindowLong(h, 14), 0);
  EXPECT_EQ(GetWindowLong(h, -100), 0);
  EXPECT_EQ(DWORD(GetWindowLong(h, GWL_STYLE)) & WS_CAPTION, DWORD(WS_CAPTION));
  EXPECT_EQ(GetClassWord(h, GCW_CBWNDEXTRA), 16);
}

LRESULT g_subclassCalls = 0;
WNDPROC g_prev = nullptr;
// Answers WM_USER itself and hands the rest to the procedure it replaced. The counter therefore
// shows that ordinary messages pass through.
LRESULT Subclass(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER) return 99;
  ++g_subclassCalls;
  return CallWindowProc(g_prev, h, m, w, l);
}

TEST_F(Windows, SubclassingThroughTheWindowProcedureSlot) {
  HWND h = Top("S");
  g_prev = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<intptr_t>(&Subclass)));
  EXPECT_EQ(g_prev, &LogProc);
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 99);
  SetWindowText(h, "new");
  EXPECT_GT(g_subclassCalls, 0);
  char t[8];
  GetWindowText(h, t, sizeof t);
  EXPECT_STREQ(t, "new");
  EXPECT_EQ(GetWindowLongPtr(h, GWL_WNDPROC), reinterpret_cast<intptr_t>(&Subclass));
}

TEST_F(Windows, ClassesRegisterOnceAndStayWhileWindowsUseThem) {
  WNDCLASS wc{};
  wc.lpfnWndProc = LogProc;
  wc.lpszClassName = "Extra";
  wc.cbClsExtra = 4;
  ATOM a = RegisterClass(&wc);
  EXPECT_GE(a, 0xC000);
  // The same name under the same instance is refused.
  EXPECT_EQ(RegisterClass(&wc), 0);
  HWND h = CreateWindow(MAKEINTATOM(a), "x", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_TRUE(h);
  char name[16];
  EXPECT_EQ(GetClassName(h, name, sizeof name), 5);
  EXPECT_STREQ(name, "Extra");
  SetClassLong(h, 0, 42);
  EXPECT_EQ(GetClassLong(h, 0), 42);
  EXPECT_FALSE(UnregisterClass("extra", 0));  // names are case-insensitive; a window still uses it
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClass("extra", 0));
}

TEST_F(Windows, GeometryOfFramesAndCoordinates) {
  HWND h = Top("G", 100, 50, 300, 200);
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  EXPECT_EQ(wr.left, 100);
  EXPECT_EQ(wr.right - wr.left, 300);
  // The client area and AdjustWindowRect agree.
  RECT adj = cr;
  POINT org{0, 0};
  ClientToScreen(h, &org);
  // A client rectangle starts at 0,0, so it must be moved to its place on the screen before
  // AdjustWindowRect grows it to the outer frame.
  OffsetRect(&adj, org.x, org.y);
  AdjustWindowRect(&adj, WS_OVERLAPPEDWINDOW, FALSE);
  EXPECT_TRUE(EqualRect(&adj, &wr));
  HWND c = Child(h, "c", 5, 10, 20, 50, 40);
  POINT p{0, 0};
  ClientToScreen(c, &p);
  EXPECT_EQ(p.x, org.x + 10);
  EXPECT_EQ(p.y, org.y + 20);
  ScreenToClient(h, &p);
  EXPECT_EQ(p.x, 10);
  // The child covers 10 to 59 across and 20 to 59 down in the client area, so 15,25 hits it and
  // 200,100 falls through to the parent.
  POINT inside{org.x + 15, org.y + 25};
  EXPECT_EQ(WindowFromPoint(inside), c);
  POINT parentPt{15, 25};
  EXPECT_EQ(ChildWindowFromPoint(h, parentPt), c);
  POINT outside{org.x + 200, org.y + 100};
  EXPECT_EQ(WindowFromPoint(outside), h);
  MoveWindow(c, 100, 0, 20, 20, TRUE);
  GetWindowRect(c, &wr);
  EXPECT_EQ(wr.left, org.x + 100);
  ShowWindow(c, SW_HIDE);
  // The moved child covers 100 to 119 across and 0 to 19 down. The point lies inside it, but a
  // hidden window is not hit.
  EXPECT_EQ(WindowFromPoint(POINT{org.x + 105, org.y + 5}), h);
  EXPECT_FALSE(IsWindowVisible(c));
}

TEST_F(Windows, HiddenParentHidesChildren) {
  HWND h = Top("H");
  HWND c = Child(h, "c", 1, 0, 0, 10, 10);
  EXPECT_TRUE(IsWindowVisible(c));
  ShowWindow(h, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(c));
  // The child keeps its own style bit; only the hidden parent makes it count as invisible.
  EXPECT_TRUE(GetWindowLong(c, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(Windows, PropertiesAndEnableState) {
  HWND h = Top("P");
  EXPECT_TRUE(SetProp(h, "Data", 12));
  // Names match without regard to case, and an integer atom is a key of its own beside them.
  EXPECT_EQ(GetProp(h, "DATA"), 12);
  EXPECT_TRUE(SetProp(h, MAKEINTATOM(5), 13));
  EXPECT_EQ(GetProp(h, MAKEINTATOM(5)), 13);
  EXPECT_EQ(RemoveProp(h, "data"), 12);
  EXPECT_EQ(GetProp(h, "Data"), 0);
  EXPECT_TRUE(IsWindowEnabled(h));
  // The result tells whether the window was disabled before the call, not whether the call worked.
  EXPECT_FALSE(EnableWindow(h, FALSE));
  EXPECT_FALSE(IsWindowEnabled(h));
  EXPECT_TRUE(EnableWindow(h, TRUE));
}

TEST_F(Windows, EnumWindowsSeesTopLevelWindowsOnly) {
  HWND a = Top("a");
  HWND b = Top("b");
  Child(a, "c", 1, 0, 0, 1, 1);
  std::vector<HWND> seen;
  EnumTaskWindows(GetCurrentTask(), [](HWND h, LPARAM l) { reinterpret_cast<std::vector<HWND>*>(l)->push_back(h); return TRUE; },
                  reinterpret_cast<LPARAM>(&seen));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], b);  // the newest (active) is on top
  EXPECT_EQ(seen[1], a);
  EXPECT_EQ(GetParent(a), 0);
  EXPECT_NE(GetDesktopWindow(), 0);
}


TEST_F(Windows, ZOrderDecidesWhichWindowIsUnderThePoint) {
  HWND a = Top("a", 0, 0, 200, 200, WS_POPUP | WS_VISIBLE);
  HWND b = Top("b", 50, 50, 200, 200, WS_POPUP | WS_VISIBLE);
  // Both windows cover this point: a spans 0 to 199 and b spans 50 to 249 in each direction.
  POINT p{100, 100};
  EXPECT_EQ(WindowFromPoint(p), b);
  // The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the order changes.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(WindowFromPoint(p), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(WindowFromPoint(p), b);
}

TEST_F(Windows, MaximizeAndRestore) {
  HWND h = Top("m", 10, 10, 200, 100);
  // Static because the handler stays installed until TearDown destroys the window, after the
  // locals of this test are gone.
  static WPARAM lastSize;
  Handlers()[h] = [](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_SIZE) lastSize = w;
    return false;
  };
  ShowWindow(h, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(h));
  EXPECT_EQ(lastSize, WPARAM(SIZE_MAXIMIZED));
  RECT cr;
  GetClientRect(h, &cr);
  POINT o{0, 0};
  ClientToScreen(h, &o);
  EXPECT_EQ(o.x + cr.right, GetSystemMetrics(SM_CXSCREEN));  // the frame hangs off the screen
  ShowWindow(h, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(h));
  RECT wr;
  GetWindowRect(h, &wr);
  EXPECT_EQ(wr.left, 10);
  EXPECT_EQ(wr.right - wr.left, 200);
  EXPECT_EQ(lastSize, WPARAM(SIZE_RESTORED));
}


TEST_F(Windows, TheDesktopFollowsTheScreenSize) {
  PlxSetScreen(800, 600, 96, 32);
  RECT r;
  GetWindowRect(GetDesktopWindow(), &r);
  EXPECT_EQ(r.right, 800);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  // The window spans 700 to 999 across on a screen 800 wide, so 900,550 lies inside the window but
  // off the screen.
  HWND h = Top("big", 700, 500, 300, 300, WS_POPUP | WS_VISIBLE);
  EXPECT_EQ(WindowFromPoint(POINT{750, 550}), h);
  EXPECT_EQ(WindowFromPoint(POINT{900, 550}), 0);  // off the screen
  // The screen size is shared state that outlives the test, so later tests need it put back.
  PlxSetScreen(1024, 768, 96, 32);
}

}  // namespace
