// The combo box control: drop-down lists, editable fields and owner-draw combos.
#include "controls_fixture.h"

#include <cstring>

using namespace usertest;

namespace {

// Checks combo boxes through messages, injected keys and mouse clicks, and the notifications and
// drawing requests their parent receives. The owner-draw tests store plain numbers as items, while
// the others store strings and read the field's text back. Within a test the steps share one
// combo, so each expectation depends on the selection left by the step before.
TEST_F(OwnerDraw, FixedComboBoxDrawsItsSelection) {
  HWND cb = Make("combobox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 12, "", 100, 120);
  ASSERT_TRUE(cb);
  EXPECT_EQ(measured, (std::vector<int>{-1, 0}));  // the selection field, then the items
  // Without CBS_HASSTRINGS the last argument is not text but the item's data, here 5 and 6.
  SendMessage(cb, CB_ADDSTRING, 0, 5);
  SendMessage(cb, CB_ADDSTRING, 0, 6);
  EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 1, 0), 6);
  drawn.clear();
  InvalidateRect(cb, nullptr, TRUE);
  UpdateWindow(cb);
  // The list is closed, so only the selection field is drawn, with the data of item 1.
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].first, UINT(ODT_COMBOBOX));
  EXPECT_EQ(drawn[0].second, 6u);
  EXPECT_EQ(SendMessage(cb, CB_GETITEMHEIGHT, WPARAM(-1), 0), 12);
}

TEST_F(OwnerDraw, SortedComboWithoutStringsFindsThroughCompareItem) {
  HWND cb = Make("combobox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT, 15, "", 100, 120);
  for (uintptr_t d : {30u, 10u, 20u}) SendMessage(cb, CB_ADDSTRING, 0, LPARAM(d));
  // Sorting gives 10, 20, 30, so 20 is found at index 1 and 25 is not found.
  EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 0, 0), 10);
  EXPECT_EQ(SendMessage(cb, CB_SELECTSTRING, WPARAM(-1), 20), 1);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessage(cb, CB_FINDSTRING, WPARAM(-1), 25), CB_ERR);
  // No selection: the field is drawn as item -1.
  SendMessage(cb, CB_SETCURSEL, WPARAM(-1), 0);
  drawn.clear();
  InvalidateRect(cb, nullptr, TRUE);
  UpdateWindow(cb);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].second, 0u);
}

TEST_F(Controls, DropDownListSelectsWithKeysAndTheMouse) {
  // Sorted, the items are "one", "three", "two", which is why the third one clicked below is
  // "two".
  HWND cb = Make("combobox", CBS_DROPDOWNLIST | CBS_SORT, 13, "", 100, 120);
  for (const char* s : {"two", "one", "three"}) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  char t[16];
  SendMessage(cb, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(t));
  EXPECT_STREQ(t, "one");
  EXPECT_EQ(GetWindowTextLength(cb), 0);
  SetFocus(cb);
  // Nothing is selected yet, so the first press of Down picks item 0.
  PlxInjectKey(VK_DOWN, TRUE);
  PlxInjectKey(VK_DOWN, FALSE);
  PlxPumpUntilIdle();
  GetWindowText(cb, t, sizeof t);
  EXPECT_STREQ(t, "one");
  EXPECT_TRUE(Noted(13, CBN_SELCHANGE));
  SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_TRUE(Noted(13, CBN_DROPDOWN));
  // Click the third item of the dropped list.
  HWND list = 0;
  // The dropped list is found by class name among the top-level windows; the visibility test
  // passes over closed lists of other combos.
  EnumWindows([](HWND h, LPARAM l) {
    char c[16];
    GetClassName(h, c, sizeof c);
    if (std::string(c) == "COMBOLBOX" && IsWindowVisible(h)) *reinterpret_cast<HWND*>(l) = h;
    return TRUE;
  }, reinterpret_cast<LPARAM>(&list));
  ASSERT_TRUE(list);
  RECT ir;
  SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&ir));
  POINT p{ir.left + 2, ir.top + 2};
  // The item rectangle is in the list's client coordinates, but injected mouse input takes screen
  // coordinates.
  ClientToScreen(list, &p);
  PlxInjectMouse(WM_LBUTTONDOWN, p.x, p.y);
  PlxInjectMouse(WM_LBUTTONUP, p.x, p.y);
  PlxPumpUntilIdle();
  GetWindowText(cb, t, sizeof t);
  EXPECT_STREQ(t, "two");
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_TRUE(Noted(13, CBN_CLOSEUP));
  EXPECT_TRUE(Noted(13, CBN_SELENDOK));
}

TEST_F(Controls, EditableCombosShowTheChosenItemInTheirField) {
  HWND cb = Make("combobox", CBS_DROPDOWN | CBS_AUTOHSCROLL, 16, "", 100, 120);
  for (const char* s : {"red", "green"}) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // This combo is not sorted, so index 1 is "green", the second string added.
  SendMessage(cb, CB_SETCURSEL, 1, 0);
  char t[16];
  GetWindowText(cb, t, sizeof t);
  EXPECT_STREQ(t, "green");
  SetFocus(cb);
  // Focus given to the combo passes on to its edit child.
  HWND edit = GetFocus();
  EXPECT_EQ(GetParent(edit), cb);
  EXPECT_TRUE(Noted(16, CBN_SETFOCUS));
  notes.clear();
  // The range 0 to -1 selects the whole text, so typing replaces "green" instead of adding to it.
  SendMessage(cb, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  PlxInjectText("blue");
  PlxPumpUntilIdle();
  GetWindowText(cb, t, sizeof t);
  EXPECT_STREQ(t, "blue");
  EXPECT_TRUE(Noted(16, CBN_EDITCHANGE));
  // Arrow keys in the field move through the list.
  PlxInjectKey(VK_UP, TRUE);
  PlxInjectKey(VK_UP, FALSE);
  PlxPumpUntilIdle();
  GetWindowText(cb, t, sizeof t);
  EXPECT_STREQ(t, "red");
  EXPECT_TRUE(Noted(16, CBN_SELCHANGE));
  HWND simple = Make("combobox", CBS_SIMPLE, 17, "", 100, 120);
  SendMessage(simple, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("only"));
  SetWindowText(simple, "typed");
  GetWindowText(simple, t, sizeof t);
  EXPECT_STREQ(t, "typed");
  // Text set in the field does not select a list item.
  EXPECT_EQ(SendMessage(simple, CB_GETCURSEL, 0, 0), CB_ERR);
}

}  // namespace
