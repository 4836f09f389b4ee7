// The cursor, help and window services over real windows.
#include <gtest/gtest.h>
#include <utils.h>

#include <string>
#include <vector>

namespace {

struct HelpCall {
  HWND owner;
  std::string file;
  UINT command;
  DWORD data;
};
std::vector<HelpCall> g_help;

BOOL RecordHelp(HWND hwnd, LPCSTR file, UINT command, DWORD data) {
  // A null file is recorded as an empty string, since std::string cannot be built from a null
  // pointer.
  g_help.push_back({hwnd, file ? file : "", command, data});
  return TRUE;
}

class Windows : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "PlxUtTest";
    RegisterClass(&wc);
  }
  void TearDown() override {
    // Newest first, so children go before their parents; the IsWindow test skips windows a test
    // has already destroyed.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
      if (IsWindow(*it)) DestroyWindow(*it);
  }
  HWND Make(DWORD style, HWND parent = 0) {
    HWND h = CreateWindow("PlxUtTest", "", style, 0, 0, 50, 50, parent, 0, 0, nullptr);
    EXPECT_NE(h, 0);
    made_.push_back(h);
    return h;
  }
  std::vector<HWND> made_;
};

TEST_F(Windows, CursorKinds) {
  HCURSOR arrow = LoadCursor(0, IDC_ARROW), wait = LoadCursor(0, IDC_WAIT);
  ASSERT_NE(arrow, wait);
  _UTSETCURSOR(UTCURSOR_WAIT);
  EXPECT_EQ(GetCursor(), wait);
  // Kinds other than UTCURSOR_WAIT fall back to the arrow. The wait cursor is set again on each
  // round because the call returns the previous cursor, which is checked too.
  for (int kind : {1, 0, 3}) {
    _UTSETCURSOR(UTCURSOR_WAIT);
    EXPECT_EQ(_UTSETCURSOR(kind), wait);
    EXPECT_EQ(GetCursor(), arrow) << kind;
  }
}

TEST_F(Windows, TopParentSkipsChildren) {
  HWND top = Make(WS_OVERLAPPEDWINDOW);
  HWND child = Make(WS_CHILD, top);
  HWND grandchild = Make(WS_CHILD, child);
  EXPECT_EQ(_UTGETTOPPARENT(grandchild), top);
  EXPECT_EQ(_UTGETTOPPARENT(child), top);
  EXPECT_EQ(_UTGETTOPPARENT(top), top);
}

TEST_F(Windows, EnableTopsLeavesChildrenAlone) {
  HWND a = Make(WS_OVERLAPPEDWINDOW), b = Make(WS_POPUP);
  HWND child = Make(WS_CHILD, a);
  _UTENABLETOPS(0);
  EXPECT_FALSE(IsWindowEnabled(a));
  EXPECT_FALSE(IsWindowEnabled(b));
  // IsWindowEnabled looks at the window's own state, so a child of a disabled parent still counts
  // as enabled.
  EXPECT_TRUE(IsWindowEnabled(child));
  _UTENABLETOPS(1);
  EXPECT_TRUE(IsWindowEnabled(a));
  EXPECT_TRUE(IsWindowEnabled(b));
}

// The first help file with a real owner stays; an owner that is gone becomes 0.
TEST_F(Windows, HelpFileAndOwner) {
  PLXHELPHOOK old = PlxSetHelpHook(RecordHelp);
  g_help.clear();
  // Relies on no earlier test in this process having registered a help file: the setting is global
  // and is not cleared again.
  _UTHELP(1);
  EXPECT_TRUE(g_help.empty());  // nothing registered yet

  HWND host = Make(WS_OVERLAPPEDWINDOW), other = Make(WS_OVERLAPPEDWINDOW);
  _UTSETHELPINFO("LV.HLP", 0);
  _UTSETHELPINFO("HOST.HLP", host);  // replaces the ownerless one
  // Ignored, because a registration with a nonzero owner is already held; LV.HLP could be replaced
  // only because its owner was 0.
  _UTSETHELPINFO("OTHER.HLP", other);
  _UTHELP(1140);
  ASSERT_EQ(g_help.size(), 1u);
  EXPECT_EQ(g_help[0].owner, host);
  EXPECT_EQ(g_help[0].file, "HOST.HLP");
  EXPECT_EQ(g_help[0].command, UINT(HELP_CONTEXT));
  EXPECT_EQ(g_help[0].data, 1140u);

  // The next help call finds the owner's handle dead and passes 0 instead, but keeps the file
  // name.
  DestroyWindow(host);
  _UTHELP(1121);
  ASSERT_EQ(g_help.size(), 2u);
  EXPECT_EQ(g_help[1].owner, 0);
  EXPECT_EQ(g_help[1].file, "HOST.HLP");
  PlxSetHelpHook(old);
}

}  // namespace
