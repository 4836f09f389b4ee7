// The activation watcher over windows of test modules acting as other programs: the host's
// notification, which windows get the caption button, the restore lock, the switch menu.
#include <plx/dlgtemplate.h>

#include "macro_kit.h"

namespace {

// Sets up windows of two registered modules, one acting as the host and one as another program,
// and runs the activation hook over them. Activating a window is expected to notify the host
// window and to replace the procedure of a plain window for the caption button. The hook shares
// the fixture's lock_ word through a pointer, and menu choices come from g_menuAnswer instead of a
// user.
std::vector<LPARAM> g_activated;
LRESULT CALLBACK AppProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && wParam == KWCMD_WINDOWACTIVATED) g_activated.push_back(lParam);
  return DefWindowProc(h, msg, wParam, lParam);
}

UINT g_menuAnswer = 0;
HMENU g_menuSeen = 0;
// Stands in for menu tracking: notes which menu was shown and returns the command the test has
// chosen.
UINT MenuHook(HMENU menu, UINT, int, int, HWND) {
  g_menuSeen = menu;
  return g_menuAnswer;
}

// An export list with nothing but its terminator; the modules serve only as window owners.
const PLXEXPORT kNone[] = {PLX_EXPORT_END};

class PinwheelTest : public MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    g_activated.clear();
    hostApp_ = PlxRegisterModule("HOSTAPP.EXE", kNone, nullptr);
    otherApp_ = PlxRegisterModule("OTHER.EXE", kNone, nullptr);
    // Only the other program gets a task of its own; windows of hostApp_ stay with the current
    // task.
    otherTask_ = PlxCreateTask(otherApp_);
    // A class belongs to its module instance, so the same name is registered once for each.
    for (HINSTANCE inst : {hostApp_, otherApp_}) {
      WNDCLASS wc{};
      wc.lpfnWndProc = AppProc;
      wc.hInstance = inst;
      wc.lpszClassName = "PinwheelApp";
      RegisterClass(&wc);
    }
    appHost_ = CreateWindow("PinwheelApp", "Host app", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0,
                            hostApp_, nullptr);
    other_ = CreateWindow("PinwheelApp", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 320, 0, 300, 200, 0, 0, otherApp_,
                          nullptr);
    owned_ = CreateWindow("PinwheelApp", "Owned", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 320, 220, 200, 100,
                          other_, 0, otherApp_, nullptr);
    // The library keeps using the address of lock_, so the hook must be removed before the fixture
    // goes away.
    SETUPPINWHEEL(appHost_, nullptr, &lock_, "HOSTAPP.EXE", nullptr);
    SETPINWHEELHOOK();
    old_ = PlxSetMenuHook(MenuHook);
  }
  void TearDown() override {
    PlxSetMenuHook(old_);
    REMOVEPINWHEELHOOK();
    // The owned window goes first; destroying its owner would destroy it as well.
    for (HWND h : {owned_, other_, appHost_})
      if (IsWindow(h)) DestroyWindow(h);
    PlxEndTask(otherTask_);
    MacroTest::TearDown();
  }
  static bool Subclassed(HWND h) {
    // The button is drawn and clicked through a replaced window procedure, so comparing that
    // procedure tells whether a window has it.
    return GetWindowLongPtr(h, GWL_WNDPROC) == reinterpret_cast<intptr_t>(PINWHEELSUBPROC);
  }

  HINSTANCE hostApp_ = 0, otherApp_ = 0;
  HTASK otherTask_ = 0;
  HWND appHost_ = 0, other_ = 0, owned_ = 0;
  int lock_ = 0;
  PLXMENUHOOK old_ = nullptr;
};

TEST_F(PinwheelTest, TestModuleTasksActAsOtherPrograms) {
  EXPECT_TRUE(IsTask(otherTask_));
  EXPECT_EQ(GetWindowTask(other_), otherTask_);
  EXPECT_EQ(GetWindowTask(appHost_), GetCurrentTask());
  PlxEndTask(otherTask_);
  EXPECT_FALSE(IsTask(otherTask_));
  // Once its task has ended, the window counts as belonging to the current task again.
  EXPECT_EQ(GetWindowTask(other_), GetCurrentTask());
}

TEST_F(PinwheelTest, ActivationNotifiesTheHostAndOnlyPlainWindowsGetTheButton) {
  SetActiveWindow(other_);
  PlxPumpUntilIdle();
  ASSERT_EQ(g_activated.size(), 1u);
  // The notification carries the instance of the activated program in lParam.
  EXPECT_EQ(HINSTANCE(g_activated[0]), otherApp_);
  EXPECT_TRUE(Subclassed(other_));
  SetActiveWindow(owned_);
  PlxPumpUntilIdle();
  EXPECT_FALSE(Subclassed(owned_));
  EXPECT_FALSE(Subclassed(other_)) << "the former window gets its procedure back";
  // Still one: the owned window belongs to the same program as the one activated before.
  EXPECT_EQ(g_activated.size(), 1u);
  HWND dlg = CreateDialogIndirect(otherApp_, plx::DlgTemplate(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 50, 30)
                                                 .Caption("dialog").data(), 0, nullptr);
  ASSERT_TRUE(dlg);
  SetActiveWindow(dlg);
  PlxPumpUntilIdle();
  // This dialog has no owner, so it is being a dialog that keeps the button away.
  EXPECT_FALSE(Subclassed(dlg));
  EXPECT_EQ(g_activated.size(), 1u);
  DestroyWindow(dlg);
  // Disabled: no new subclassing.
  ENABLEPINWHEEL(0);
  SetActiveWindow(other_);
  EXPECT_FALSE(Subclassed(other_));
  ENABLEPINWHEEL(1);
}

TEST_F(PinwheelTest, RestoreLockKeepsTheMinimizedHostDown) {
  ShowWindow(appHost_, SW_MINIMIZE);
  SetActiveWindow(other_);
  lock_ = 1;
  ShowWindow(appHost_, SW_RESTORE);
  // While lock_ is nonzero, even a direct restore leaves the window minimized.
  EXPECT_TRUE(IsIconic(appHost_));
  SetActiveWindow(appHost_);  // from the keyboard
  EXPECT_NE(GetActiveWindow(), appHost_);
  CBTACTIVATESTRUCT byMouse{TRUE, 0};
  // The hook is called directly to supply the mouse flag. A CBT hook allows the action by
  // returning 0; here it also clears lock_, which lets the next restore through.
  EXPECT_EQ(PINWHEELHOOKPROC(HCBT_ACTIVATE, appHost_, reinterpret_cast<LPARAM>(&byMouse)), 0);
  EXPECT_EQ(lock_, 0);
  ShowWindow(appHost_, SW_RESTORE);
  EXPECT_FALSE(IsIconic(appHost_));
}

TEST_F(PinwheelTest, TheMenuSwitchesToTheChosenWindow) {
  SetActiveWindow(other_);
  PlxPumpUntilIdle();
  SELECTPINWHEELMENU(0, nullptr);
  HMENU menu = PlxPinwheelMenu();
  ASSERT_TRUE(menu);
  int hostEntry = -1;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[80] = {};
    // Entries are looked up by command number, counted up from KWCMD_SWITCHFIRST, so hostEntry can
    // be turned back into a command below.
    GetMenuString(menu, KWCMD_SWITCHFIRST + i, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STRNE(text, "Owned");
    if (std::string(text) == "Host app") hostEntry = i;
  }
  ASSERT_GE(hostEntry, 0);
  // A click on the caption button of the active window.
  RECT wr;
  GetWindowRect(other_, &wr);
  // Screen coordinates, as non-client messages use: past the frame and the system menu box, then 4
  // pixels into the caption button.
  int x = wr.left + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CXSIZE) + 4;
  int y = wr.top + GetSystemMetrics(SM_CYFRAME) + 3;
  auto click = [&] {
    return SendMessage(other_, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(x, y));
  };
  EnableWindow(appHost_, FALSE);
  g_menuAnswer = KWCMD_SWITCHFIRST + hostEntry;
  // The answer 1 shows that the click was taken by the button; the menu appears even though the
  // chosen window is disabled.
  EXPECT_EQ(click(), 1);
  EXPECT_EQ(g_menuSeen, menu);
  PlxPumpUntilIdle();
  EXPECT_EQ(GetActiveWindow(), other_) << "a disabled window only beeps";
  EnableWindow(appHost_, TRUE);
  EXPECT_EQ(click(), 1);
  PlxPumpUntilIdle();
  EXPECT_EQ(GetActiveWindow(), appHost_);
}

}  // namespace
