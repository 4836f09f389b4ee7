// Dialogs from Win16 templates, the dialog manager, the standard controls, and the automation
// hooks that answer dialogs and message boxes headless.
#include "user_fixture.h"

#include <plx/dlgtemplate.h>

#include <algorithm>
#include <cstring>

using namespace usertest;

namespace {

// Runs dialogs from templates built in memory, modal and modeless, and checks what the dialog
// manager does with keys, clicks, exceptions, bad templates and fonts. Many tests pair Sample()
// with SampleProc, which fills the lists and logs commands in g_events. A hook set with
// PlxSetDialogHook gets the running dialog's handle, checks its state and injects input; that
// input becomes commands, and the value given to EndDialog is what Run returns. With no hook the
// dialog ends with IDCANCEL. The log and the hooks are global, so the fixture clears them around
// each test.
constexpr int kEdit = 101, kCheck = 102, kRadio1 = 103, kRadio2 = 104, kList = 105, kCombo = 106, kLabel = 107;

// The order of the items is the tab order. WS_GROUP starts a group that runs up to the next
// WS_GROUP, so the two radio buttons form one; the second lacks WS_TABSTOP, so Tab stops there
// once and the arrows move inside. The dialog's own style has no WS_VISIBLE, which the modeless
// test relies on.
plx::DlgTemplate Sample() {
  return plx::DlgTemplate(WS_POPUP | DS_MODALFRAME | WS_CAPTION | WS_SYSMENU, 10, 10, 200, 120)
      .Caption("Options")
      .Font(8, "Helv")
      .Item(plx::kDlgStatic, 5, 5, 40, 8, kLabel, WS_VISIBLE | SS_LEFT, "&Name:")
      .Item(plx::kDlgEdit, 50, 5, 100, 12, kEdit, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, "initial")
      .Item(plx::kDlgButton, 5, 20, 80, 10, kCheck, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, "&Check")
      .Item(plx::kDlgButton, 5, 32, 80, 10, kRadio1, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, "One")
      .Item(plx::kDlgButton, 5, 44, 80, 10, kRadio2, WS_VISIBLE | BS_AUTORADIOBUTTON, "Two")
      .Item(plx::kDlgListBox, 100, 20, 60, 40, kList, WS_VISIBLE | WS_TABSTOP | WS_GROUP | LBS_NOTIFY | LBS_SORT | WS_VSCROLL, "")
      .Item(plx::kDlgComboBox, 100, 62, 60, 50, kCombo, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT, "")
      .Item(plx::kDlgButton, 40, 100, 40, 14, IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, "OK")
      .Item(plx::kDlgButton, 90, 100, 40, 14, IDCANCEL, WS_VISIBLE | WS_TABSTOP, "Cancel");
}

// Commands and edit texts in the order SampleProc met them, kept until SetUp clears them.
std::vector<std::string> g_events;
// The lParam of the last WM_INITDIALOG. SetUp doesn't reset it, so a test that checks it passes a
// value of its own.
int g_initParam = 0;

// A Win16 WM_COMMAND has the control's id in wParam and the notification code in the high word of
// lParam, so a click on OK is logged as "COMMAND 1 0".
BOOL CALLBACK SampleProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      g_initParam = int(lParam);
      // Both lists are filled out of order, so only their sort styles can bring apple and alpha to
      // the front.
      SendDlgItemMessage(hDlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("pear"));
      SendDlgItemMessage(hDlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("apple"));
      SendDlgItemMessage(hDlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("zeta"));
      SendDlgItemMessage(hDlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("alpha"));
      // TRUE leaves the first focus to the dialog manager, which gives it to the first tab stop,
      // the edit.
      return TRUE;
    case WM_COMMAND:
      g_events.push_back("COMMAND " + std::to_string(wParam) + " " + std::to_string(HIWORD(lParam)));
      if (wParam == IDOK || wParam == IDCANCEL) {
        char text[32];
        // Read while the controls still exist, so the log shows what the edit held at the moment
        // of the answer.
        GetDlgItemText(hDlg, kEdit, text, sizeof text);
        g_events.push_back(std::string("text ") + text);
        // 77 is not the id of any control here, so a test can tell EndDialog's value from a button
        // id.
        EndDialog(hDlg, int(wParam) == IDOK ? 77 : IDCANCEL);
      }
      return TRUE;
  }
  return FALSE;
}

class Dialogs : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    g_events.clear();
    PlxSetDialogHook(nullptr);
    PlxSetMessageBoxHook(nullptr);
  }
  // The hooks are cleared here as well as in SetUp, so that one left by this test can't answer a
  // dialog outside it.
  void TearDown() override {
    PlxSetDialogHook(nullptr);
    PlxSetMessageBoxHook(nullptr);
    UserTest::TearDown();
  }
  // The template is a local because the call is modal: its bytes are needed only until the dialog
  // ends. The result is EndDialog's value, or -1 if the template can't be used.
  int Run(HWND owner, LPARAM param = 0) {
    plx::DlgTemplate t = Sample();
    return PlxDialogBoxFromMemory(0, t.data(), t.size(), owner, SampleProc, param);
  }
};

TEST_F(Dialogs, WithoutAHookAModalDialogIsCancelledAndRecorded) {
  HWND owner = Top("owner");
  EXPECT_EQ(Run(owner, 42), IDCANCEL);
  // The procedure got WM_INITDIALOG with its parameter even though nothing answered the dialog.
  EXPECT_EQ(g_initParam, 42);
  EXPECT_TRUE(IsWindowEnabled(owner));
  ASSERT_EQ(PlxGetAutomationRecordCount(), 1);
  PLXAUTORECORD rec;
  PlxGetAutomationRecord(0, &rec);
  EXPECT_EQ(rec.kind, PLXREC_DIALOG);
  EXPECT_EQ(rec.result, IDCANCEL);
  EXPECT_FALSE(rec.answeredByHook);
  EXPECT_STREQ(rec.caption, "Options");
}

// Works as a dialog hook: it only queues the keys, and the dialog handles them afterwards. Enter
// presses the default button, OK, so SampleProc ends the dialog with 77.
void TypeAndPressEnter(HWND hDlg, LPCSTR) {
  // The owner is disabled while the dialog runs; focus sits in the first tab stop, the edit.
  EXPECT_FALSE(IsWindowEnabled(GetWindow(hDlg, GW_OWNER)));
  EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, kEdit));
  // "initial" has seven letters, so the selection runs from 0 to 7 and the first typed letter
  // replaces it all. Without that the log would not hold a plain "text typed".
  EXPECT_EQ(SendDlgItemMessage(hDlg, kEdit, EM_GETSEL, 0, 0), MAKELRESULT(0, 7));  // all selected
  PlxInjectText("typed");
  PlxInjectKey(VK_RETURN, TRUE);
  PlxInjectKey(VK_RETURN, FALSE);
}

TEST_F(Dialogs, HookDrivesTheDialogThroughInjectedKeys) {
  HWND owner = Top("owner");
  PlxSetDialogHook(TypeAndPressEnter);
  EXPECT_EQ(Run(owner), 77);
  EXPECT_NE(std::find(g_events.begin(), g_events.end(), "text typed"), g_events.end());
  EXPECT_TRUE(IsWindowEnabled(owner));
  PLXAUTORECORD rec;
  ASSERT_TRUE(PlxGetAutomationRecord(0, &rec));
  EXPECT_EQ(rec.result, 77);
  EXPECT_TRUE(rec.answeredByHook);
}

// This hook pumps the queue itself, so it can check the controls between keys while the modal call
// is still running. The last Escape is left in the queue and ends the dialog after the hook
// returns.
void Navigate(HWND hDlg, LPCSTR) {
  HWND edit = GetDlgItem(hDlg, kEdit), check = GetDlgItem(hDlg, kCheck);
  HWND r1 = GetDlgItem(hDlg, kRadio1), r2 = GetDlgItem(hDlg, kRadio2);
  EXPECT_EQ(GetNextDlgTabItem(hDlg, edit, FALSE), check);
  EXPECT_EQ(GetNextDlgTabItem(hDlg, check, FALSE), r1);
  // Going back from the first tab stop wraps round to the last one; the label before the edit is
  // no tab stop.
  EXPECT_EQ(GetNextDlgTabItem(hDlg, edit, TRUE), GetDlgItem(hDlg, IDCANCEL));
  EXPECT_EQ(GetNextDlgGroupItem(hDlg, r1, FALSE), r2);
  EXPECT_EQ(GetNextDlgGroupItem(hDlg, r2, FALSE), r1);  // wraps inside the group
  // Tab to the check box, space checks it; tab to the radio group, an arrow checks the next.
  PlxInjectKey(VK_TAB, TRUE);
  PlxInjectKey(VK_TAB, FALSE);
  PlxInjectKey(VK_SPACE, TRUE);
  PlxInjectKey(VK_SPACE, FALSE);
  PlxInjectKey(VK_TAB, TRUE);
  PlxInjectKey(VK_TAB, FALSE);
  PlxInjectKey(VK_DOWN, TRUE);
  PlxInjectKey(VK_DOWN, FALSE);
  PlxPumpUntilIdle();
  EXPECT_EQ(IsDlgButtonChecked(hDlg, kCheck), 1u);
  // The arrow moves the focus and the check together, and an auto radio button clears the others
  // of its group, so the first one reads 0.
  EXPECT_EQ(IsDlgButtonChecked(hDlg, kRadio2), 1u);
  EXPECT_EQ(IsDlgButtonChecked(hDlg, kRadio1), 0u);
  EXPECT_EQ(GetFocus(), r2);
  // Lists: sorted, with notifications.
  EXPECT_EQ(SendDlgItemMessage(hDlg, kList, LB_GETCOUNT, 0, 0), 2);
  char t[16];
  SendDlgItemMessage(hDlg, kList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(t));
  EXPECT_STREQ(t, "apple");
  // The index counts in sorted order: alpha is 0 and zeta is 1.
  SendDlgItemMessage(hDlg, kCombo, CB_SETCURSEL, 1, 0);
  GetDlgItemText(hDlg, kCombo, t, sizeof t);
  EXPECT_STREQ(t, "zeta");
  // A mnemonic: Alt+C toggles the check box back.
  PlxInjectKey(VK_MENU, TRUE);
  PlxInjectKey('C', TRUE);
  PlxInjectKey('C', FALSE);
  PlxInjectKey(VK_MENU, FALSE);
  PlxPumpUntilIdle();
  // The space bar had set it to 1, so one more toggle gives 0. The focus was on a radio button, so
  // the letter was looked up among the dialog's items.
  EXPECT_EQ(IsDlgButtonChecked(hDlg, kCheck), 0u);
  // Escape cancels.
  PlxInjectKey(VK_ESCAPE, TRUE);
  PlxInjectKey(VK_ESCAPE, FALSE);
}

TEST_F(Dialogs, TabArrowsSpaceMnemonicsAndEscape) {
  HWND owner = Top("owner");
  PlxSetDialogHook(Navigate);
  EXPECT_EQ(Run(owner), IDCANCEL);
  // Escape reaches the procedure as IDCANCEL, and none of the keys injected by Navigate changed
  // the edit's text.
  EXPECT_NE(std::find(g_events.begin(), g_events.end(), "text initial"), g_events.end());
}

// Thrown out of dialog procedures; the code tells which one threw, 2 for ThrowingProc and 1 for
// ThrowOnInit.
struct Bail {
  int code;
};

// Clicking the check box sends its WM_COMMAND here, so the exception has to pass through the
// button's and the dialog's code on its way to the test. Other messages behave as in SampleProc.
BOOL CALLBACK ThrowingProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && wParam == kCheck) throw Bail{2};
  return SampleProc(hDlg, msg, wParam, lParam);
}

// A click needs both press and release inside the control. GetWindowRect gives screen coordinates,
// which is what PlxInjectMouse takes, and the offset of 2 keeps the point off the very edge.
void ClickCheck(HWND hDlg, LPCSTR) {
  RECT r;
  GetWindowRect(GetDlgItem(hDlg, kCheck), &r);
  PlxInjectMouse(WM_LBUTTONDOWN, r.left + 2, r.top + 2);
  PlxInjectMouse(WM_LBUTTONUP, r.left + 2, r.top + 2);
}

TEST_F(Dialogs, AnExceptionLeavesNoDisabledOwnerAndNoDialog) {
  HWND owner = Top("owner");
  PlxSetDialogHook(ClickCheck);
  plx::DlgTemplate t = Sample();
  try {
    PlxDialogBoxFromMemory(0, t.data(), t.size(), owner, ThrowingProc, 0);
    FAIL() << "no exception";
  } catch (const Bail& b) {
    EXPECT_EQ(b.code, 2);
  }
  EXPECT_TRUE(IsWindowEnabled(owner));
  int windows = 0;
  // Returning TRUE keeps the enumeration going; FALSE would stop it after the first window and
  // hide a dialog left behind.
  EnumWindows([](HWND, LPARAM l) { ++*reinterpret_cast<int*>(l); return TRUE; }, reinterpret_cast<LPARAM>(&windows));
  EXPECT_EQ(windows, 1);  // the owner only
  // A capture left behind would go on taking the mouse from other windows.
  EXPECT_EQ(GetCapture(), 0);
  // The layer still runs dialogs afterwards.
  PlxSetDialogHook(nullptr);
  EXPECT_EQ(Run(owner), IDCANCEL);
}

TEST_F(Dialogs, MalformedTemplatesFailCleanly) {
  plx::DlgTemplate t = Sample();
  HWND owner = Top("owner");
  // The cuts run from no data at all to a single missing byte, so even the end of the last item
  // has to be checked against the size. Each must give -1.
  for (DWORD cut : {0u, 5u, 20u, t.size() - 1}) EXPECT_EQ(PlxDialogBoxFromMemory(0, t.data(), cut, owner, SampleProc, 0), -1);
  std::vector<BYTE> bad(t.bytes());
  // An item whose class byte is past the predefined ones.
  auto nameEnd = std::search(bad.begin(), bad.end(), std::begin("Helv"), std::end("Helv") - 1);
  ASSERT_NE(nameEnd, bad.end());
  // nameEnd points at the H of the font name, so four letters and the terminating zero lie before
  // the first item.
  size_t firstItem = size_t(nameEnd - bad.begin()) + 5;
  // A Win16 item starts with x, y, cx, cy and id, five words or 10 bytes, and a 4-byte style,
  // which puts the class byte at offset 14. The predefined classes run from 0x80 to 0x85.
  bad[firstItem + 14] = 0x99;
  EXPECT_EQ(PlxDialogBoxFromMemory(0, bad.data(), DWORD(bad.size()), owner, SampleProc, 0), -1);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(Dialogs, DialogUnitsComeFromTheDialogFont) {
  // The expected pixels below hold only for a known character cell, so the metrics are fixed
  // before the dialog is created.
  PlxSetFixedMetricFonts(TRUE);
  plx::DlgTemplate t = plx::DlgTemplate(WS_POPUP | WS_VISIBLE, 0, 0, 100, 80)
                           .Font(12, "Helv")
                           .Item(plx::kDlgButton, 4, 8, 40, 16, IDOK, WS_VISIBLE, "OK");
  HWND hDlg = CreateDialogIndirect(0, t.data(), 0, nullptr);
  ASSERT_TRUE(hDlg);
  // 12 points at 96 dpi: 16 pixels high, 8 wide; a unit is a quarter and an eighth of those.
  RECT r{4, 8, 44, 24};
  MapDialogRect(hDlg, &r);
  // Across, a unit is 8 / 4 = 2 pixels, so 4 gives 8 and 44 gives 88. Down, it is 16 / 8 = 2, so 8
  // gives 16 and 24 gives 48.
  EXPECT_EQ(r.left, 8);
  EXPECT_EQ(r.top, 16);
  EXPECT_EQ(r.right, 88);
  EXPECT_EQ(r.bottom, 48);
  RECT br;
  GetWindowRect(GetDlgItem(hDlg, IDOK), &br);
  POINT o{0, 0};
  ClientToScreen(hDlg, &o);
  // GetWindowRect answers in screen coordinates, so the client origin is taken off before
  // comparing with the template's 4 units.
  EXPECT_EQ(br.left - o.x, 8);
  EXPECT_EQ(br.bottom - br.top, 32);
  RECT cr;
  GetClientRect(hDlg, &cr);
  // The template's size is that of the client area: 100 and 80 units make 200 and 160 pixels.
  EXPECT_EQ(cr.right, 200);
  EXPECT_EQ(cr.bottom, 160);
  DestroyWindow(hDlg);
  // The setting is not tied to the dialog, so it's put back for the tests that follow.
  PlxSetFixedMetricFonts(FALSE);
}

TEST_F(Dialogs, OnlyTheTemplatesOwnFontDiesWithTheDialog) {
  plx::DlgTemplate t = plx::DlgTemplate(WS_POPUP, 0, 0, 100, 80).Font(8, "Helv");
  HWND hDlg = CreateDialogIndirect(0, t.data(), 0, nullptr);
  ASSERT_TRUE(hDlg);
  // The font the dialog made from the template's name and size.
  HFONT own = HFONT(SendMessage(hDlg, WM_GETFONT, 0, 0));
  ASSERT_TRUE(own);
  // A font the program hands the dialog later stays the program's.
  HFONT mine = CreateFont(-20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
  ASSERT_TRUE(mine);
  // From here the dialog's current font is the program's, so deleting whichever font is current at
  // the end would destroy the wrong one.
  SendMessage(hDlg, WM_SETFONT, mine, FALSE);
  DestroyWindow(hDlg);
  LOGFONT lf;
  // GetObject returns 0 for a handle that no longer exists, so it shows which of the two fonts
  // survived.
  EXPECT_NE(GetObject(mine, sizeof lf, &lf), 0);
  EXPECT_EQ(GetObject(own, sizeof lf, &lf), 0);
  DeleteObject(mine);
}

TEST_F(Dialogs, DlgItemIntegers) {
  plx::DlgTemplate t = plx::DlgTemplate(WS_POPUP, 0, 0, 100, 80)
                           .Item(plx::kDlgEdit, 0, 0, 50, 12, kEdit, WS_VISIBLE | ES_AUTOHSCROLL, "");
  HWND hDlg = CreateDialogIndirect(0, t.data(), 0, nullptr);
  ASSERT_TRUE(hDlg);
  BOOL ok;
  SetDlgItemInt(hDlg, kEdit, UINT(-12), TRUE);
  EXPECT_EQ(int(GetDlgItemInt(hDlg, kEdit, &ok, TRUE)), -12);
  EXPECT_TRUE(ok);
  // A letter after the digits spoils the whole number; the 12 before it isn't accepted.
  SetDlgItemText(hDlg, kEdit, "12x");
  GetDlgItemInt(hDlg, kEdit, &ok, FALSE);
  EXPECT_FALSE(ok);
  // 70000 is past 65535, the largest unsigned 16-bit value, so the conversion reports failure.
  SetDlgItemText(hDlg, kEdit, "70000");
  GetDlgItemInt(hDlg, kEdit, &ok, FALSE);
  EXPECT_FALSE(ok);
  DestroyWindow(hDlg);
}

// Returning 0 means the hook has no answer, and the box falls back to its default button.
int AnswerNo(HWND, LPCSTR text, LPCSTR, UINT) { return std::string(text) == "Save?" ? IDNO : 0; }

TEST_F(Dialogs, MessageBoxesAnswerTheirDefaultOrTheHook) {
  EXPECT_EQ(MessageBox(0, "Hello", "Cap", MB_OK), IDOK);
  // The second button of Retry and Cancel is the default here, so the answer is IDCANCEL.
  EXPECT_EQ(MessageBox(0, "Retry?", "Cap", MB_RETRYCANCEL | MB_DEFBUTTON2), IDCANCEL);
  PlxSetMessageBoxHook(AnswerNo);
  EXPECT_EQ(MessageBox(0, "Save?", "Cap", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBox(0, "Other", "Cap", MB_YESNO), IDYES);
  // Boxes are recorded whether or not the hook answered. Indexes count from 0 in call order, so
  // "Save?" is record 2.
  ASSERT_EQ(PlxGetAutomationRecordCount(), 4);
  PLXAUTORECORD rec;
  PlxGetAutomationRecord(2, &rec);
  EXPECT_EQ(rec.kind, PLXREC_MESSAGEBOX);
  EXPECT_STREQ(rec.text, "Save?");
  EXPECT_STREQ(rec.caption, "Cap");
  EXPECT_EQ(rec.style, UINT(MB_YESNOCANCEL | MB_ICONQUESTION));
  EXPECT_TRUE(rec.answeredByHook);
  PlxGetAutomationRecord(3, &rec);
  EXPECT_FALSE(rec.answeredByHook);
  EXPECT_TRUE(WinHelp(0, "LV.HLP", HELP_CONTEXT, 12));
  PlxGetAutomationRecord(4, &rec);
  EXPECT_EQ(rec.kind, PLXREC_HELP);
  EXPECT_STREQ(rec.name, "LV.HLP");
  EXPECT_EQ(rec.data, 12u);
}


// The template is passed as a global memory handle. The block is movable, so it's locked while the
// bytes are copied, and it stays the caller's to free once the dialog has ended.
TEST_F(Dialogs, HeadlessCancelGoesThroughTheProcedureAndIndirectTemplatesWork) {
  plx::DlgTemplate t = Sample();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, t.size());
  memcpy(GlobalLock(h), t.data(), t.size());
  GlobalUnlock(h);
  EXPECT_EQ(DialogBoxIndirectParam(0, h, 0, SampleProc, 9), IDCANCEL);
  EXPECT_EQ(g_initParam, 9);
  // The procedure saw IDCANCEL, as it would for Escape, and read its controls then.
  EXPECT_NE(std::find(g_events.begin(), g_events.end(), "COMMAND 2 0"), g_events.end());
  EXPECT_NE(std::find(g_events.begin(), g_events.end(), "text initial"), g_events.end());
  GlobalFree(h);
}

TEST_F(Dialogs, ModelessDialogsRunInTheHostLoop) {
  plx::DlgTemplate t = Sample();
  HWND owner = Top("owner");
  HWND hDlg = CreateDialogIndirect(0, t.data(), owner, SampleProc);
  ASSERT_TRUE(hDlg);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_FALSE(IsWindowVisible(hDlg));  // no WS_VISIBLE in the template
  ShowWindow(hDlg, SW_SHOW);
  // Puts the focus on a known item, so that one Tab must lead to the check box.
  SetFocus(GetDlgItem(hDlg, kEdit));
  PlxInjectKey(VK_TAB, TRUE);
  PlxInjectKey(VK_TAB, FALSE);
  MSG m;
  // IsDialogMessage sees each message first and takes the Tab. Only messages it refuses are
  // dispatched; otherwise the key would be handled twice.
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
    if (!IsDialogMessage(hDlg, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, kCheck));
  DestroyWindow(hDlg);
}


// Throws before the create call has returned, so the caller has no handle with which to destroy
// the dialog and the layer must do it.
BOOL CALLBACK ThrowOnInit(HWND, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) throw Bail{1};
  return FALSE;
}

TEST_F(Dialogs, AnExceptionDuringInitDialogLeavesNothingBehind) {
  HWND owner = Top("owner");
  plx::DlgTemplate t = Sample();
  EXPECT_THROW(PlxDialogBoxFromMemory(0, t.data(), t.size(), owner, ThrowOnInit, 0), Bail);
  EXPECT_THROW(CreateDialogIndirect(0, t.data(), owner, ThrowOnInit), Bail);
  EXPECT_TRUE(IsWindowEnabled(owner));
  int windows = 0;
  EnumWindows([](HWND, LPARAM l) { ++*reinterpret_cast<int*>(l); return TRUE; }, reinterpret_cast<LPARAM>(&windows));
  EXPECT_EQ(windows, 1);
}


TEST_F(Dialogs, TabLeavesTheFieldOfAnEditableCombo) {
  plx::DlgTemplate t = plx::DlgTemplate(WS_POPUP | WS_VISIBLE, 0, 0, 100, 80)
                           .Item(plx::kDlgComboBox, 0, 0, 60, 50, kCombo, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, "")
                           .Item(plx::kDlgButton, 0, 60, 40, 14, IDOK, WS_VISIBLE | WS_TABSTOP, "OK");
  HWND hDlg = CreateDialogIndirect(0, t.data(), 0, nullptr);
  ASSERT_TRUE(hDlg);
  SetFocus(GetDlgItem(hDlg, kCombo));
  // The focus sits in a child of the combo, one level below the dialog's items, so Tab has to find
  // the item that contains it before looking for the next.
  ASSERT_EQ(GetParent(GetFocus()), GetDlgItem(hDlg, kCombo));  // the combo's field
  PlxInjectKey(VK_TAB, TRUE);
  PlxInjectKey(VK_TAB, FALSE);
  PlxPumpUntilIdle();
  EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, IDOK));
  DestroyWindow(hDlg);
}

}  // namespace
