// The list box control: sorted items, item data, selection, and owner-draw lists.
#include "controls_fixture.h"

using namespace usertest;

namespace {

// Builds list boxes, drives them with LB_ messages, and checks both the replies and what reached
// the owner. The steps within a test build on each other, so the expected indexes hold only in the
// written order. Plain lists are checked for notifications through Noted, while the owner-draw
// tests read what the fixture recorded as items were measured, drawn and deleted. Injected input
// takes effect when the queue is pumped.
TEST_F(Controls, ListBoxSortedItemsDataAndSelection) {
  HWND lb = Make("listbox", LBS_NOTIFY | LBS_SORT | WS_VSCROLL, 7);
  for (const char* s : {"cherry", "apple", "banana", "Apricot"})
    SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  char t[32];
  std::vector<std::string> order;
  for (int i = 0; i < 4; ++i) {
    SendMessage(lb, LB_GETTEXT, i, reinterpret_cast<LPARAM>(t));
    order.push_back(t);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"apple", "Apricot", "banana", "cherry"}));
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("zzz")), 1);  // inserts where told
  // The list is now apple, zzz, Apricot, banana, cherry. The search ignores case and begins after
  // the given index, so -1 covers the list from item 0, while starting at 0 passes over apple and
  // finds Apricot at 2.
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("AP")), 0);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, 0, reinterpret_cast<LPARAM>("ap")), 2);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("BANANA")), 3);
  SendMessage(lb, LB_SETITEMDATA, 3, 0x12345678);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 3, 0), 0x12345678);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 2, 0), 2);
  EXPECT_FALSE(Noted(7, LBN_SELCHANGE));  // set by the program: no notification
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 0, 0), 4);
  // The selection stays with Apricot, not with the index: deleting item 0 moves it from 2 to 1.
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessage(lb, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(t)), LB_ERR);
  // Keyboard and mouse selection notify.
  SetFocus(lb);
  PlxInjectKey(VK_DOWN, TRUE);
  PlxInjectKey(VK_DOWN, FALSE);
  PlxPumpUntilIdle();
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(Noted(7, LBN_SELCHANGE));
  RECT ir;
  SendMessage(lb, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&ir));
  // A few pixels inside the first item, in client coordinates. Injected mouse input takes screen
  // coordinates, hence the conversion.
  POINT p{ir.left + 3, ir.top + 2};
  ClientToScreen(lb, &p);
  PlxInjectMouse(WM_LBUTTONDOWN, p.x, p.y);
  PlxInjectMouse(WM_LBUTTONUP, p.x, p.y);
  // The second press at the same point, with no clock advance in between, is what makes this a
  // double click.
  PlxInjectMouse(WM_LBUTTONDOWN, p.x, p.y);
  PlxInjectMouse(WM_LBUTTONUP, p.x, p.y);
  PlxPumpUntilIdle();
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(Noted(7, LBN_DBLCLK));
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(Controls, MultipleSelectionListBox) {
  HWND lb = Make("listbox", LBS_MULTIPLESEL, 8);
  for (const char* s : {"a", "b", "c", "d"}) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessage(lb, LB_SETSEL, TRUE, 1);
  // The low word is the first item and the high word the last, both included. Items 2 and 3 join
  // item 1, which makes three.
  SendMessage(lb, LB_SELITEMRANGE, TRUE, MAKELPARAM(2, 3));
  EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 3);
  int items[4] = {};
  EXPECT_EQ(SendMessage(lb, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 3);
  EXPECT_EQ(items[0], 1);
  EXPECT_EQ(items[2], 3);
  // Index -1 applies the change to the whole list.
  SendMessage(lb, LB_SETSEL, FALSE, -1);
  EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 0);
  // LB_SETCURSEL is for single-selection lists, so a multiple-selection list refuses it.
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 0, 0), LB_ERR);
}

TEST_F(OwnerDraw, VariableHeightSortedWithoutStrings) {
  HWND lb = Make("listbox", LBS_OWNERDRAWVARIABLE | LBS_SORT, 11, "", 150, 200);
  // Without LBS_HASSTRINGS the lParam is the item's data, not a pointer to text, and sorting
  // depends on the owner's comparison.
  for (uintptr_t d : {30u, 10u, 20u}) SendMessage(lb, LB_ADDSTRING, 0, LPARAM(d));
  EXPECT_EQ(measured.size(), 3u);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 0, 0), 10);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 2, 0), 30);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), 20);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, WPARAM(-1), 20), 1);  // item data is what is found
  RECT r;
  SendMessage(lb, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
  // Item tops are running sums of variable heights: items 0 and 1 are 20 and 30 high, so item 2
  // starts at 50.
  EXPECT_EQ(r.top, 20 + 30);
  UpdateWindow(lb);
  EXPECT_EQ(drawn.size(), 3u);
  DestroyWindow(lb);
  EXPECT_EQ(deleted, 3);
}

TEST_F(OwnerDraw, AnOwnerThatEmptiesTheListWhileToldOfADeletion) {
  HWND lb = Make("listbox", LBS_OWNERDRAWFIXED, 12, "", 150, 200);
  for (uintptr_t d : {1u, 2u, 3u}) SendMessage(lb, LB_ADDSTRING, 0, LPARAM(d));
  emptyOnDelete = lb;
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 2, 0), LB_ERR);  // the item went meanwhile
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
  // The first notice comes while all three items are still present. Emptying the list inside it
  // reports three more, so 1 + 3 = 4.
  EXPECT_EQ(deleted, 4);
  DestroyWindow(lb);
}

}  // namespace
