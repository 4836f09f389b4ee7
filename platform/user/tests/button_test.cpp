// The button control: check boxes, radio groups, push buttons and owner-draw buttons.
#include "controls_fixture.h"

using namespace usertest;

namespace {

// Drives buttons by messages and injected mouse input, then checks their state and the
// notifications their parent received. Noted looks for a code from a control id among the recorded
// notes, so tests clear the records, or check for absence first, where an earlier event could give
// a false match.
TEST_F(Controls, ButtonsCheckAndNotify) {
  HWND check = Make("button", BS_AUTOCHECKBOX, 1, "c");
  HWND three = Make("button", BS_AUTO3STATE, 2, "t");
  HWND plain = Make("button", BS_CHECKBOX, 3, "p");
  SendMessage(check, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 1);
  EXPECT_TRUE(Noted(1, BN_CLICKED));
  // Each click advances the state from 0 to 1, then 2, then back to 0.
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
  // The earlier click on this button left a note, which would hide the result of the disabled one.
  notes.clear();
  SendMessage(check, BM_CLICK, 0, 0);
  EXPECT_TRUE(notes.empty());
}

TEST_F(Controls, AutoRadioButtonsClearTheirGroup) {
  HWND a = Make("button", BS_AUTORADIOBUTTON | WS_GROUP, 1);
  HWND b = Make("button", BS_AUTORADIOBUTTON, 2);
  HWND c = Make("button", BS_AUTORADIOBUTTON | WS_GROUP, 3);  // another group
  // Checked first, so that clearing past the WS_GROUP boundary would show up in the last
  // expectation.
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
  // The button is still held here, so it must look pushed before any click is reported.
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  // Released outside: no click.
  PlxInjectMouse(WM_MOUSEMOVE, r.right + 50, r.top + 5);
  PlxInjectMouse(WM_LBUTTONUP, r.right + 50, r.top + 5);
  PlxPumpUntilIdle();
  // Has to be tested before the second press, which does produce the note.
  EXPECT_FALSE(Noted(9, BN_CLICKED));
  PlxInjectMouse(WM_LBUTTONDOWN, r.left + 5, r.top + 5);
  PlxInjectMouse(WM_LBUTTONUP, r.left + 5, r.top + 5);
  PlxPumpUntilIdle();
  EXPECT_TRUE(Noted(9, BN_CLICKED));
  EXPECT_EQ(GetFocus(), b);
}

TEST_F(Controls, RadioButtonsCheckedByRange) {
  for (int id = 30; id <= 33; ++id) Make("button", BS_RADIOBUTTON, id, "r", 20, 10);
  CheckRadioButton(parent_, 30, 33, 32);
  for (int id = 30; id <= 33; ++id) EXPECT_EQ(IsDlgButtonChecked(parent_, id), id == 32 ? 1u : 0u);
}

TEST_F(OwnerDraw, OwnerDrawButtonAsksItsParentToDraw) {
  HWND b = Make("button", BS_OWNERDRAW, 21, "", 40, 20);
  // Drops drawing requests made during creation, so the count below covers UpdateWindow alone.
  drawn.clear();
  UpdateWindow(b);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].first, UINT(ODT_BUTTON));
  SendMessage(b, BM_CLICK, 0, 0);
  EXPECT_TRUE(Noted(21, BN_CLICKED));
}

}  // namespace
