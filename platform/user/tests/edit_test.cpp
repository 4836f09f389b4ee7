// The edit control: selection, limits, typing, lines, its caret and its cursor.
#include "controls_fixture.h"

#include <cstring>

using namespace usertest;

namespace {

// Drives edit controls with messages and injected keys, then reads back text, selection,
// notifications, caret or cursor. SendMessage acts at once, but injected input waits in the queue,
// so the tests pump before they look at its effect. The controls sit in the fixture's parent,
// whose notes show the EN_ codes sent.
TEST_F(Controls, EditSelectionLimitAndTyping) {
  HWND e = Make("edit", ES_AUTOHSCROLL | WS_BORDER, 5, "hello");
  char t[64];
  GetWindowText(e, t, sizeof t);
  EXPECT_STREQ(t, "hello");
  // Win16 packs start and end into lParam. Positions 1 to 3 cover "el", which "EE" then replaces.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(1, 3));
  EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELRESULT(1, 3));
  SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("EE"));
  GetWindowText(e, t, sizeof t);
  EXPECT_STREQ(t, "hEElo");
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  EXPECT_TRUE(Noted(5, EN_CHANGE));
  // Five letters are in already, so of "xyz" only the x fits and the rest brings EN_MAXTEXT.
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
  // Home and Delete take the h, End and Backspace take the x: "hEElox" becomes "EElo".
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
  // Setting the text from outside clears the modified flag that typing had set.
  EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
}

TEST_F(Controls, MultiLineEditKeepsLines) {
  HWND e = Make("edit", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 9, "one\r\ntwo\r\nthree", 150, 80);
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 2, 0), 10);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 6, 0), 1);
  // The argument is a character position, not a line number; 10 lies in "three".
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 10, 0), 5);
  char line[16];
  WORD size = sizeof line;
  // EM_GETLINE reads the buffer's capacity from its first word, so it must be there before the
  // call.
  memcpy(line, &size, 2);
  EXPECT_EQ(SendMessage(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 3);
  EXPECT_EQ(std::string(line, 3), "two");
  SetFocus(e);
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(3, 3));  // end of "one"
  PlxInjectKey(VK_DOWN, TRUE);
  PlxInjectKey(VK_DOWN, FALSE);
  // Down keeps the column, 3, so the mark lands right after "two".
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

TEST_F(Controls, CaretStateBelongsToItsWindow) {
  HWND e = Make("edit", ES_AUTOHSCROLL, 5, "abc");
  SetFocus(e);
  POINT p;
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(3, 3));
  GetCaretPos(&p);
  EXPECT_GT(p.x, 1);  // after the text
  // There is a single caret, so this takes it from the edit, and positions now count in the
  // parent's client area.
  CreateCaret(parent_, 0, 2, 10);
  SetCaretPos(5, 6);
  GetCaretPos(&p);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 6);
  DestroyCaret();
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

}  // namespace
