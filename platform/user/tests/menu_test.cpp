// Menus: items and their states, pop-ups, menu bars, the system menu and tracked pop-ups.
#include "controls_fixture.h"

using namespace usertest;

namespace {

// Checks menus as data first, then as parts of windows. Handles are tested with IsMenu after their
// owner is gone, because a pop-up belongs to its parent menu and a menu bar or system menu to its
// window. Tracked pop-ups have no user to choose from them, so a hook supplies the answer and the
// resulting command is looked up among the fixture's notes.
TEST(Menus, ItemsStatesAndPopups) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  ASSERT_TRUE(AppendMenu(file, MF_STRING, 100, "&Open"));
  AppendMenu(file, MF_SEPARATOR, 0, nullptr);
  AppendMenu(file, MF_STRING | MF_GRAYED, 101, "E&xit");
  AppendMenu(bar, MF_POPUP, file, "&File");
  InsertMenu(file, 0, MF_BYPOSITION | MF_STRING, 99, "&New");
  EXPECT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetSubMenu(bar, 0), file);
  // An item that opens a pop-up has no command id, so the query gives -1.
  EXPECT_EQ(GetMenuItemID(bar, 0), UINT(-1));
  EXPECT_EQ(GetMenuItemID(file, 0), 99u);
  char t[16];
  EXPECT_EQ(GetMenuString(bar, 100, t, sizeof t, MF_BYCOMMAND), 5);  // found inside the pop-up
  EXPECT_STREQ(t, "&Open");
  // The return value is the state before the call, so the first check reports unchecked.
  // EnableMenuItem below follows the same rule.
  EXPECT_EQ(CheckMenuItem(bar, 100, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(GetMenuState(file, 100, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
  EXPECT_EQ(EnableMenuItem(file, 101, MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(CheckMenuItem(file, 555, MF_CHECKED), -1);
  ModifyMenu(file, 101, MF_BYCOMMAND | MF_STRING, 102, "Quit");
  EXPECT_EQ(GetMenuItemID(file, 3), 102u);
  // After the insertion the order is New, Open, separator, Quit, so position 1 is Open.
  EXPECT_TRUE(DeleteMenu(file, 1, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemCount(file), 3);
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(file));  // pop-ups go with their menu
}

// Stands in for the user: the id returned is the command chosen, here the item at position 1.
UINT PickSecond(HMENU menu, UINT, int, int, HWND) { return GetMenuItemID(menu, 1); }

TEST_F(Controls, TrackPopupMenuAnswersThroughTheHook) {
  HMENU pop = CreatePopupMenu();
  AppendMenu(pop, MF_STRING, 200, "A");
  AppendMenu(pop, MF_STRING, 201, "B");
  EXPECT_TRUE(TrackPopupMenu(pop, TPM_LEFTALIGN, 10, 10, 0, parent_, nullptr));
  PlxPumpUntilIdle();
  EXPECT_TRUE(notes.empty());  // no hook: nothing chosen
  PlxSetMenuHook(PickSecond);
  TrackPopupMenu(pop, TPM_LEFTALIGN, 10, 10, 0, parent_, nullptr);
  // The hook can go before pumping because it is consulted inside TrackPopupMenu. The pump then
  // delivers the command.
  PlxSetMenuHook(nullptr);
  PlxPumpUntilIdle();
  EXPECT_TRUE(Noted(201, 0));
  DestroyMenu(pop);
}

TEST_F(Controls, WindowMenuBarTakesFrameSpace) {
  HWND h = Top("m");
  RECT before, after;
  GetClientRect(h, &before);
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_STRING, 1, "&Go");
  SetMenu(h, bar);
  EXPECT_EQ(GetMenu(h), bar);
  GetClientRect(h, &after);
  // The bar is taken from the client area while the outer size stays the same, so the client
  // height shrinks.
  EXPECT_LT(after.bottom, before.bottom);
  DestroyWindow(h);
  EXPECT_FALSE(IsMenu(bar));
}

TEST_F(Controls, SystemMenuIsTheWindowsOwnCopy) {
  HWND h = Top("sys");
  HMENU m = GetSystemMenu(h, FALSE);
  ASSERT_TRUE(m);
  EXPECT_EQ(GetSystemMenu(h, FALSE), m);
  EXPECT_EQ(GetMenuState(m, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_TRUE(AppendMenu(m, MF_STRING, 0xCE00, "Extra"));
  // TRUE discards the changed copy and returns 0. The old handle is dead from here on, and a later
  // call with FALSE makes a new copy.
  EXPECT_EQ(GetSystemMenu(h, TRUE), 0);
  EXPECT_FALSE(IsMenu(m));
  HWND child = Child(h, "c", 1, 0, 0, 10, 10);
  EXPECT_EQ(GetSystemMenu(child, FALSE), 0);
  m = GetSystemMenu(h, FALSE);
  DestroyWindow(h);
  EXPECT_FALSE(IsMenu(m));
}

}  // namespace
