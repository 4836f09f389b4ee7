// The standard controls on their own, menus, the clipboard, and what painting puts on screen.
#include "user_fixture.h"

#include <cstring>

using namespace usertest;

namespace {

class Controls : public UserTest {
 protected:
  HWND parent_ = 0;
  void SetUp() override {
    UserTest::SetUp();
    parent_ = Top("parent", 0, 0, 400, 300);
    Handlers()[parent_] = [this](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* r) { return Parent(m, w, l, r); };
    PlxPumpUntilIdle();
  }
  virtual bool Parent(UINT m, WPARAM w, LPARAM l, LRESULT*) {
    if (m == WM_COMMAND) notes.push_back({UINT(w), UINT(HIWORD(l))});
    return false;
  }
  HWND Make(const char* cls, DWORD style, int id, const char* text = "", int cx = 150, int cy = 60) {
    return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, cx, cy, parent_, HMENU(id), 0, nullptr);
  }
  std::vector<std::pair<UINT, UINT>> notes;
  bool Noted(UINT id, UINT code) {
    for (auto& n : notes)
      if (n.first == id && n.second == code) return true;
    return false;
  }
};

TEST_F(Controls, ButtonsCheckAndNotify) {
  HWND check = Make("button", BS_AUTOCHECKBOX, 1, "c");
  HWND three = Make("button", BS_AUTO3STATE, 2, "t");
  HWND plain = Make("button", BS_CHECKBOX, 3, "p");
  SendMessage(check, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 1);
  EXPECT_TRUE(Noted(1, BN_CLICKED));
  for (int want : {1, 2, 0}) {
    SendMessage(three, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(three, BM_GETCHECK, 0, 0), want);
  }
  SendMessage(plain, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), 0);  // only the application checks it
  EXPECT_TRUE(Noted(3, BN_CLICKED));
  SendMessage(plain, BM_SETCHECK, 2, 0);  // not a 3-state button: indeterminate is checked
  EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), 1);
  EnableWindow(check, FALSE);
  notes.clear();
  SendMessage(check, BM_CLICK, 0, 0);
  EXPECT_TRUE(notes.empty());
}

TEST_F(Controls, AutoRadioButtonsClearTheirGroup) {
  HWND a = Make("button", BS_AUTORADIOBUTTON | WS_GROUP, 1);
  HWND b = Make("button", BS_AUTORADIOBUTTON, 2);
  HWND c = Make("button", BS_AUTORADIOBUTTON | WS_GROUP, 3);  // another group
  SendMessage(c, BM_SETCHECK, 1, 0);
  SendMessage(a, BM_CLICK, 0, 0);
  SendMessage(b, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), 1);
}

TEST_F(Controls, PushButtonClickedWithTheMouse) {
  HWND b = Make("button", BS_PUSHBUTTON, 9, "Go", 60, 20);
  PlxPumpUntilIdle();
  RECT r;
  GetWindowRect(b, &r);
  PlxInjectMouse(WM_LBUTTONDOWN, r.left + 5, r.top + 5);
  PlxPumpUntilIdle();
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  // Released outside: no click.
  PlxInjectMouse(WM_MOUSEMOVE, r.right + 50, r.top + 5);
  PlxInjectMouse(WM_LBUTTONUP, r.right + 50, r.top + 5);
  PlxPumpUntilIdle();
  EXPECT_FALSE(Noted(9, BN_CLICKED));
  PlxInjectMouse(WM_LBUTTONDOWN, r.left + 5, r.top + 5);
  PlxInjectMouse(WM_LBUTTONUP, r.left + 5, r.top + 5);
  PlxPumpUntilIdle();
  EXPECT_TRUE(Noted(9, BN_CLICKED));
  EXPECT_EQ(GetFocus(), b);
}

TEST_F(Controls, EditSelectionLimitAndTyping) {
  HWND e = Make("edit", ES_AUTOHSCROLL | WS_BORDER, 5, "hello");
  char t[64];
  GetWindowText(e, t, sizeof t);
  EXPECT_STREQ(t, "hello");
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(1, 3));
  EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELRESULT(1, 3));
  SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("EE"));
  GetWindowText(e, t, sizeof t);
  EXPECT_STREQ(t, "hEElo");
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  EXPECT_TRUE(Noted(5, EN_CHANGE));
  SendMessage(e, EM_LIMITTEXT, 6, 0);
  SetFocus(e);
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(-1, -1));
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(5, 5));
  notes.clear();
  PlxInjectText("xyz");
  PlxPumpUntilIdle();
  GetWindowText(e, t, sizeof t);
  EXPECT_STREQ(t, "hEElox");
  EXPECT_TRUE(Noted(5, EN_MAXTEXT));
  PlxInjectKey(VK_HOME, TRUE);
  PlxInjectKey(VK_HOME, FALSE);
  PlxInjectKey(VK_DELETE, TRUE);
  PlxInjectKey(VK_DELETE, FALSE);
  PlxInjectKey(VK_END, TRUE);
  PlxInjectKey(VK_END, FALSE);
  PlxInjectKey(VK_BACK, TRUE);
  PlxInjectKey(VK_BACK, FALSE);
  PlxPumpUntilIdle();
  GetWindowText(e, t, sizeof t);
  EXPECT_STREQ(t, "EElo");
  // Through the clipboard.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 2));
  SendMessage(e, WM_COPY, 0, 0);
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(4, 4));
  SendMessage(e, WM_PASTE, 0, 0);
  GetWindowText(e, t, sizeof t);
  EXPECT_STREQ(t, "EEloEE");
  SendMessage(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("set"));
  EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
}

TEST_F(Controls, MultiLineEditKeepsLines) {
  HWND e = Make("edit", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 9, "one\r\ntwo\r\nthree", 150, 80);
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 2, 0), 10);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 6, 0), 1);
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 10, 0), 5);
  char line[16];
  WORD size = sizeof line;
  memcpy(line, &size, 2);
  EXPECT_EQ(SendMessage(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 3);
  EXPECT_EQ(std::string(line, 3), "two");
  SetFocus(e);
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(3, 3));  // end of "one"
  PlxInjectKey(VK_DOWN, TRUE);
  PlxInjectKey(VK_DOWN, FALSE);
  PlxInjectText("!");
  PlxInjectKey(VK_RETURN, TRUE);
  PlxInjectKey(VK_RETURN, FALSE);
  PlxPumpUntilIdle();
  char t[64];
  GetWindowText(e, t, sizeof t);
  EXPECT_STREQ(t, "one\r\ntwo!\r\n\r\nthree");
  // Backspace at a line start takes the whole line end.
  PlxInjectKey(VK_BACK, TRUE);
  PlxInjectKey(VK_BACK, FALSE);
  PlxPumpUntilIdle();
  GetWindowText(e, t, sizeof t);
  EXPECT_STREQ(t, "one\r\ntwo!\r\nthree");
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
}

TEST_F(Controls, EditWithoutAutoScrollKeepsToItsWidth) {
  PlxSetFixedMetricFonts(TRUE);
  HWND e = Make("edit", 0, 6, "", 40, 20);
  SetFocus(e);
  PlxInjectText("abcdefghijklmnopqrstuvwxyz");
  PlxPumpUntilIdle();
  int len = GetWindowTextLength(e);
  EXPECT_GT(len, 0);
  EXPECT_LT(len, 26);
  PlxSetFixedMetricFonts(FALSE);
}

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
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("AP")), 0);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, 0, reinterpret_cast<LPARAM>("ap")), 2);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("BANANA")), 3);
  SendMessage(lb, LB_SETITEMDATA, 3, 0x12345678);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 3, 0), 0x12345678);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 2, 0), 2);
  EXPECT_FALSE(Noted(7, LBN_SELCHANGE));  // set by the program: no notification
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 0, 0), 4);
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
  POINT p{ir.left + 3, ir.top + 2};
  ClientToScreen(lb, &p);
  PlxInjectMouse(WM_LBUTTONDOWN, p.x, p.y);
  PlxInjectMouse(WM_LBUTTONUP, p.x, p.y);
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
  SendMessage(lb, LB_SELITEMRANGE, TRUE, MAKELPARAM(2, 3));
  EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 3);
  int items[4] = {};
  EXPECT_EQ(SendMessage(lb, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 3);
  EXPECT_EQ(items[0], 1);
  EXPECT_EQ(items[2], 3);
  SendMessage(lb, LB_SETSEL, FALSE, -1);
  EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 0, 0), LB_ERR);
}

// An owner-draw list without strings: the parent measures, compares and draws.
class OwnerDraw : public Controls {
 protected:
  bool Parent(UINT m, WPARAM w, LPARAM l, LRESULT* r) override {
    if (m == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      measured.push_back(int(mis->itemID));
      mis->itemHeight = mis->CtlType == ODT_LISTBOX ? 10 + UINT(mis->itemData) : 12;
      *r = TRUE;
      return true;
    }
    if (m == WM_COMPAREITEM) {
      auto* cis = reinterpret_cast<COMPAREITEMSTRUCT*>(l);
      *r = cis->itemData1 < cis->itemData2 ? -1 : cis->itemData1 > cis->itemData2 ? 1 : 0;
      return true;
    }
    if (m == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      drawn.push_back({dis->CtlType, dis->itemData});
      *r = TRUE;
      return true;
    }
    if (m == WM_DELETEITEM) {
      deleted++;
      if (HWND lb = emptyOnDelete) {
        emptyOnDelete = 0;
        SendMessage(lb, LB_RESETCONTENT, 0, 0);
      }
    }
    return Controls::Parent(m, w, l, r);
  }
  std::vector<int> measured;
  std::vector<std::pair<UINT, uintptr_t>> drawn;
  int deleted = 0;
  HWND emptyOnDelete = 0;  // the list the owner empties when told of a deletion
};

TEST_F(OwnerDraw, VariableHeightSortedWithoutStrings) {
  HWND lb = Make("listbox", LBS_OWNERDRAWVARIABLE | LBS_SORT, 11, "", 150, 200);
  for (uintptr_t d : {30u, 10u, 20u}) SendMessage(lb, LB_ADDSTRING, 0, LPARAM(d));
  EXPECT_EQ(measured.size(), 3u);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 0, 0), 10);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 2, 0), 30);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), 20);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, WPARAM(-1), 20), 1);  // item data is what is found
  RECT r;
  SendMessage(lb, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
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
  EXPECT_EQ(deleted, 4);
  DestroyWindow(lb);
}

TEST_F(OwnerDraw, FixedComboBoxDrawsItsSelection) {
  HWND cb = Make("combobox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 12, "", 100, 120);
  ASSERT_TRUE(cb);
  EXPECT_EQ(measured, (std::vector<int>{-1, 0}));  // the selection field, then the items
  SendMessage(cb, CB_ADDSTRING, 0, 5);
  SendMessage(cb, CB_ADDSTRING, 0, 6);
  EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 1, 0), 6);
  drawn.clear();
  InvalidateRect(cb, nullptr, TRUE);
  UpdateWindow(cb);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].first, UINT(ODT_COMBOBOX));
  EXPECT_EQ(drawn[0].second, 6u);
  EXPECT_EQ(SendMessage(cb, CB_GETITEMHEIGHT, WPARAM(-1), 0), 12);
}

TEST_F(OwnerDraw, SortedComboWithoutStringsFindsThroughCompareItem) {
  HWND cb = Make("combobox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT, 15, "", 100, 120);
  for (uintptr_t d : {30u, 10u, 20u}) SendMessage(cb, CB_ADDSTRING, 0, LPARAM(d));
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
  HWND cb = Make("combobox", CBS_DROPDOWNLIST | CBS_SORT, 13, "", 100, 120);
  for (const char* s : {"two", "one", "three"}) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  char t[16];
  SendMessage(cb, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(t));
  EXPECT_STREQ(t, "one");
  EXPECT_EQ(GetWindowTextLength(cb), 0);
  SetFocus(cb);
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
  SendMessage(cb, CB_SETCURSEL, 1, 0);
  char t[16];
  GetWindowText(cb, t, sizeof t);
  EXPECT_STREQ(t, "green");
  SetFocus(cb);
  HWND edit = GetFocus();
  EXPECT_EQ(GetParent(edit), cb);
  EXPECT_TRUE(Noted(16, CBN_SETFOCUS));
  notes.clear();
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
  EXPECT_EQ(SendMessage(simple, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(Controls, StaticTextIsTransparentToTheMouse) {
  HWND s = Make("static", SS_LEFT, 14, "Label");
  PlxPumpUntilIdle();
  RECT r;
  GetWindowRect(s, &r);
  EXPECT_EQ(WindowFromPoint(POINT{r.left + 2, r.top + 2}), parent_);
  char t[8];
  SetWindowText(s, "New");
  GetWindowText(s, t, sizeof t);
  EXPECT_STREQ(t, "New");
}

TEST_F(Controls, BackgroundIsErasedWithTheClassBrushOnScreen) {
  HWND h = Top("paint", 500, 300, 200, 150, WS_POPUP | WS_VISIBLE);
  PlxPumpUntilIdle();
  HDC hdc = GetDC(h);
  ASSERT_TRUE(hdc);
  EXPECT_EQ(GetPixel(hdc, 10, 10), GetSysColor(COLOR_WINDOW));
  RECT r{0, 0, 50, 50};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(hdc, &r, red);
  EXPECT_EQ(GetPixel(hdc, 10, 10), RGB(255, 0, 0));
  ReleaseDC(h, hdc);
  // A window on top clips drawing through the one below.
  HWND over = Top("over", 500, 300, 30, 30, WS_POPUP | WS_VISIBLE);
  PlxPumpUntilIdle();
  hdc = GetDC(h);
  RECT all{0, 0, 200, 150};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(hdc, &all, blue);
  EXPECT_EQ(GetPixel(hdc, 40, 40), RGB(0, 0, 255));
  ReleaseDC(h, hdc);
  HDC screen = GetDC(0);
  EXPECT_NE(GetPixel(screen, 505, 305), RGB(0, 0, 255));
  ReleaseDC(0, screen);
  DestroyWindow(over);
  DeleteObject(red);
  DeleteObject(blue);
}

TEST_F(Controls, UpdateRegionAsARegion) {
  HWND h = Top("rgn", 0, 0, 300, 300, WS_POPUP | WS_VISIBLE);
  PlxPumpUntilIdle();
  RECT a{0, 0, 10, 10}, b{20, 20, 30, 30};
  InvalidateRect(h, &a, FALSE);
  InvalidateRect(h, &b, FALSE);
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetUpdateRgn(h, rgn, FALSE), COMPLEXREGION);
  RECT box;
  GetRgnBox(rgn, &box);
  EXPECT_EQ(box.right, 30);
  HRGN one = CreateRectRgn(0, 0, 10, 10);
  ValidateRgn(h, one);
  GetUpdateRect(h, &box, FALSE);
  EXPECT_EQ(box.left, 20);
  ValidateRgn(h, rgn);
  EXPECT_FALSE(GetUpdateRect(h, &box, FALSE));
  // A region of two pieces invalidates the pieces, not the box around them.
  InvalidateRgn(h, rgn, FALSE);
  HRGN now = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(h, now, FALSE);
  EXPECT_TRUE(PtInRegion(now, 5, 5));
  EXPECT_FALSE(PtInRegion(now, 15, 15));
  DeleteObject(now);
  DeleteObject(rgn);
  DeleteObject(one);
}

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
  EXPECT_EQ(GetMenuItemID(bar, 0), UINT(-1));
  EXPECT_EQ(GetMenuItemID(file, 0), 99u);
  char t[16];
  EXPECT_EQ(GetMenuString(bar, 100, t, sizeof t, MF_BYCOMMAND), 5);  // found inside the pop-up
  EXPECT_STREQ(t, "&Open");
  EXPECT_EQ(CheckMenuItem(bar, 100, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(GetMenuState(file, 100, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
  EXPECT_EQ(EnableMenuItem(file, 101, MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(CheckMenuItem(file, 555, MF_CHECKED), -1);
  ModifyMenu(file, 101, MF_BYCOMMAND | MF_STRING, 102, "Quit");
  EXPECT_EQ(GetMenuItemID(file, 3), 102u);
  EXPECT_TRUE(DeleteMenu(file, 1, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemCount(file), 3);
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(file));  // pop-ups go with their menu
}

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
  EXPECT_LT(after.bottom, before.bottom);
  DestroyWindow(h);
  EXPECT_FALSE(IsMenu(bar));
}

TEST(Clipboard, OwnsWhatItIsGivenAndNamesFormats) {
  UINT rtf = RegisterClipboardFormat("Rich Text Format");
  EXPECT_GE(rtf, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat("Rich Text Format"), rtf);
  EXPECT_NE(RegisterClipboardFormat("rich text format"), rtf);  // names compare as bytes
  char name[32];
  EXPECT_EQ(GetClipboardFormatName(rtf, name, sizeof name), 16);
  EXPECT_STREQ(name, "Rich Text Format");
  EXPECT_EQ(SetClipboardData(CF_TEXT, 1), 0);  // not open
  ASSERT_TRUE(OpenClipboard(0));
  EXPECT_FALSE(OpenClipboard(0));
  EXPECT_TRUE(EmptyClipboard());
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 6);
  memcpy(GlobalLock(text), "hello", 6);
  GlobalUnlock(text);
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, 4);
  SetClipboardData(CF_TEXT, text);
  SetClipboardData(rtf, data);
  EXPECT_EQ(CountClipboardFormats(), 2);
  EXPECT_EQ(EnumClipboardFormats(0), UINT(CF_TEXT));
  EXPECT_EQ(EnumClipboardFormats(CF_TEXT), rtf);
  EXPECT_EQ(EnumClipboardFormats(rtf), 0u);
  EXPECT_TRUE(IsClipboardFormatAvailable(rtf));
  EXPECT_EQ(GetClipboardData(CF_TEXT), text);
  EXPECT_TRUE(CloseClipboard());
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();  // frees both blocks
  EXPECT_EQ(GlobalSize(text), 0u);
  EXPECT_EQ(CountClipboardFormats(), 0);
  CloseClipboard();
}


class Colours : public Controls {
 protected:
  bool Parent(UINT m, WPARAM w, LPARAM l, LRESULT* r) override {
    if (m == WM_CTLCOLOR) {
      asked.push_back({HWND(LOWORD(l)), HIWORD(l)});
      if (HIWORD(l) == CTLCOLOR_STATIC) {
        SetTextColor(HDC(w), RGB(0, 128, 0));
        *r = brush;
        return true;
      }
    }
    return Controls::Parent(m, w, l, r);
  }
  std::vector<std::pair<HWND, UINT>> asked;
  HBRUSH brush = 0;
};

TEST_F(Colours, ControlsAskTheirParentWithWin16Packing) {
  brush = CreateSolidBrush(RGB(255, 255, 0));
  HWND s = Make("static", SS_LEFT, 1, "", 40, 20);
  HWND e = Make("edit", 0, 2, "x", 40, 20);
  UpdateWindow(parent_);
  PlxPumpUntilIdle();
  auto has = [&](HWND h, UINT t) { return std::find(asked.begin(), asked.end(), std::make_pair(h, t)) != asked.end(); };
  EXPECT_TRUE(has(s, CTLCOLOR_STATIC));
  EXPECT_TRUE(has(e, CTLCOLOR_EDIT));
  HDC hdc = GetDC(s);
  EXPECT_EQ(GetPixel(hdc, 35, 15), RGB(255, 255, 0));  // the parent's brush filled the static
  ReleaseDC(s, hdc);
  DestroyWindow(s);
  DeleteObject(brush);
}

TEST_F(Controls, ScrollWindowMovesPixels) {
  HWND h = Top("s", 600, 100, 100, 100, WS_POPUP | WS_VISIBLE);
  PlxPumpUntilIdle();
  HDC hdc = GetDC(h);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT band{0, 50, 100, 60};
  FillRect(hdc, &band, red);
  ScrollWindow(h, 0, -20, nullptr, nullptr);
  EXPECT_EQ(GetPixel(hdc, 10, 35), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(hdc, 10, 55), GetSysColor(COLOR_WINDOW));
  RECT u;
  ASSERT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(u.top, 80);
  ReleaseDC(h, hdc);
  DeleteObject(red);
}


TEST_F(Controls, AHeldDCFollowsItsWindow) {
  HWND h = Top("held", 700, 500, 50, 50, WS_POPUP | WS_VISIBLE);
  PlxPumpUntilIdle();
  HDC hdc = GetDC(h);
  MoveWindow(h, 800, 600, 50, 50, TRUE);
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  RECT r{0, 0, 10, 10};
  FillRect(hdc, &r, green);
  ReleaseDC(h, hdc);
  HDC screen = GetDC(0);
  EXPECT_EQ(GetPixel(screen, 805, 605), RGB(0, 255, 0));
  EXPECT_NE(GetPixel(screen, 705, 505), RGB(0, 255, 0));
  ReleaseDC(0, screen);
  DeleteObject(green);
}

TEST_F(Controls, FocusedScrollBarScrollsFromTheKeyboard) {
  static std::vector<WPARAM> codes;
  codes.clear();
  Handlers()[parent_] = [](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_HSCROLL) codes.push_back(w);
    return false;
  };
  HWND sb = Make("scrollbar", SBS_HORZ | WS_TABSTOP, 3, "", 120, 17);
  SetFocus(sb);
  PlxInjectKey(VK_RIGHT, TRUE);
  PlxInjectKey(VK_RIGHT, FALSE);
  PlxInjectKey(VK_NEXT, TRUE);
  PlxInjectKey(VK_NEXT, FALSE);
  PlxPumpUntilIdle();
  EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL}));
}


LRESULT OwnDcProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

TEST_F(Controls, OwnDCKeepsItsStateAcrossGetDC) {
  WNDCLASS wc{};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = OwnDcProc;
  wc.lpszClassName = "OwnDc";
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  RegisterClass(&wc);
  HWND h = CreateWindow("OwnDc", "", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100, 0, 0, 0, nullptr);
  HDC a = GetDC(h);
  SetMapMode(a, MM_LOMETRIC);
  ReleaseDC(h, a);
  HDC b = GetDC(h);
  EXPECT_EQ(a, b);
  EXPECT_EQ(GetMapMode(b), MM_LOMETRIC);
  ReleaseDC(h, b);
  PAINTSTRUCT ps;
  InvalidateRect(h, nullptr, FALSE);
  EXPECT_EQ(BeginPaint(h, &ps), a);
  EndPaint(h, &ps);
  DestroyWindow(h);
  EXPECT_EQ(WindowFromDC(a), 0);
}


TEST_F(Controls, SystemMenuIsTheWindowsOwnCopy) {
  HWND h = Top("sys");
  HMENU m = GetSystemMenu(h, FALSE);
  ASSERT_TRUE(m);
  EXPECT_EQ(GetSystemMenu(h, FALSE), m);
  EXPECT_EQ(GetMenuState(m, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_TRUE(AppendMenu(m, MF_STRING, 0xCE00, "Extra"));
  EXPECT_EQ(GetSystemMenu(h, TRUE), 0);
  EXPECT_FALSE(IsMenu(m));
  HWND child = Child(h, "c", 1, 0, 0, 10, 10);
  EXPECT_EQ(GetSystemMenu(child, FALSE), 0);
  m = GetSystemMenu(h, FALSE);
  DestroyWindow(h);
  EXPECT_FALSE(IsMenu(m));
}

TEST_F(Controls, TheCursorFollowsTheClassUnderThePointer) {
  HWND e = Make("edit", 0, 4, "", 100, 20);
  PlxPumpUntilIdle();
  RECT r;
  GetWindowRect(e, &r);
  PlxInjectMouse(WM_MOUSEMOVE, r.left + 3, r.top + 3);
  PlxPumpUntilIdle();
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_IBEAM));
  RECT pr;
  GetWindowRect(parent_, &pr);
  PlxInjectMouse(WM_MOUSEMOVE, pr.left + 200, pr.top + 10);  // over the caption
  PlxPumpUntilIdle();
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_ARROW));
}


TEST_F(OwnerDraw, OwnerDrawButtonAsksItsParentToDraw) {
  HWND b = Make("button", BS_OWNERDRAW, 21, "", 40, 20);
  drawn.clear();
  UpdateWindow(b);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].first, UINT(ODT_BUTTON));
  SendMessage(b, BM_CLICK, 0, 0);
  EXPECT_TRUE(Noted(21, BN_CLICKED));
}

TEST_F(Controls, RadioButtonsCheckedByRange) {
  for (int id = 30; id <= 33; ++id) Make("button", BS_RADIOBUTTON, id, "r", 20, 10);
  CheckRadioButton(parent_, 30, 33, 32);
  for (int id = 30; id <= 33; ++id) EXPECT_EQ(IsDlgButtonChecked(parent_, id), id == 32 ? 1u : 0u);
}

TEST_F(Controls, ExcludeUpdateRgnKeepsDrawingOutOfTheInvalidPart) {
  HWND h = Top("x", 600, 400, 100, 100, WS_POPUP | WS_VISIBLE);
  PlxPumpUntilIdle();
  RECT bad{0, 0, 50, 100};
  InvalidateRect(h, &bad, FALSE);
  HDC hdc = GetDC(h);
  EXPECT_NE(ExcludeUpdateRgn(hdc, h), ERROR);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 100, 100};
  FillRect(hdc, &all, red);
  EXPECT_NE(GetPixel(hdc, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(hdc, 80, 10), RGB(255, 0, 0));
  ReleaseDC(h, hdc);
  DeleteObject(red);
}

TEST_F(Controls, CaretStateBelongsToItsWindow) {
  HWND e = Make("edit", ES_AUTOHSCROLL, 5, "abc");
  SetFocus(e);
  POINT p;
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(3, 3));
  GetCaretPos(&p);
  EXPECT_GT(p.x, 1);  // after the text
  CreateCaret(parent_, 0, 2, 10);
  SetCaretPos(5, 6);
  GetCaretPos(&p);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 6);
  DestroyCaret();
}

}  // namespace
