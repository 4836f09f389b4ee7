// Dialogs and menus from a module's resources, and MDI basics.
#include "user_fixture.h"

#include <plx/dlgtemplate.h>

using namespace usertest;

namespace {

// Feeds dialog, menu, accelerator and icon templates to the loader through registered module
// tables, then uses the loaded objects as a program would. Modal dialogs and menus would wait for
// a user, so hooks press the button or choose the item, and each test removes its hook afterwards.
// Commands are gathered in static vectors by window handlers, and cleared before use. MDI children
// are tested through a client window and the messages it exchanges with them.
const plx::DlgTemplate kAbout = plx::DlgTemplate(WS_POPUP | DS_MODALFRAME | WS_CAPTION, 0, 0, 100, 50)
                                    .Caption("About")
                                    .Item(plx::kDlgButton, 30, 30, 40, 14, IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK");

// A menu template: version and offset, then items (MF_END closes a level).
const BYTE kMenu[] = {0, 0, 0, 0,
                      MF_POPUP, 0, '&', 'F', 0,                              // pop-up "&F"
                      0, 0, 10, 0, 'A', 0,                                   //   item 10 "A"
                      MF_END, 0, 11, 0, 'B', 0,                              //   item 11 "B", last
                      MF_END, 0, 12, 0, 'C', 0};                             // item 12 "C", last

// The dialog entries have no data here; the test copies the table and fills them in from kAbout. A
// resource is found either by number or by name, with the unused one left as 0 or null.
const PLXRESOURCE kResources[] = {
    {RT_DIALOG, 100, nullptr, nullptr, 0},
    {RT_DIALOG, 0, "ABOUTBOX", nullptr, 0},
    {RT_MENU, 5, nullptr, kMenu, sizeof kMenu},
    PLX_RESOURCE_END,
};

std::vector<std::string> g_seen;
// Called as a dialog comes up, it records how the dialog was named and queues an Enter key. The
// dialog's own message loop then takes the key, which ends it without a user. A numeric id arrives
// packed in the pointer and must not be read as text, so 100 is recorded as "#100".
void Hook(HWND hDlg, LPCSTR name) {
  g_seen.push_back(IS_INTRESOURCE(name) ? "#" + std::to_string(uintptr_t(name)) : std::string(name));
  // Press the default button with Enter.
  SetFocus(GetDlgItem(hDlg, IDOK));
  PlxInjectKey(VK_RETURN, TRUE);
  PlxInjectKey(VK_RETURN, FALSE);
}

// The 5 given to EndDialog is what DialogBox returns. TRUE for WM_INITDIALOG leaves the initial
// focus to the dialog manager.
BOOL CALLBACK AboutProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND && wParam == IDOK) {
    EndDialog(hDlg, 5);
    return TRUE;
  }
  return msg == WM_INITDIALOG;
}

class Resources : public UserTest {};

TEST_F(Resources, DialogBoxByIdAndByNameTellsTheHook) {
  static PLXRESOURCE table[4];
  std::copy(std::begin(kResources), std::end(kResources), table);
  table[0].data = table[1].data = kAbout.data();
  table[0].size = table[1].size = kAbout.size();
  HINSTANCE inst = PlxRegisterModule("USERTEST", nullptr, table);
  ASSERT_TRUE(inst);
  g_seen.clear();
  PlxSetDialogHook(Hook);
  HWND owner = Top("owner");
  EXPECT_EQ(DialogBox(inst, MAKEINTRESOURCE(100), owner, AboutProc), 5);
  // The lookup ignores case, so "AboutBox" finds "ABOUTBOX", while the hook and the record keep
  // the caller's spelling.
  EXPECT_EQ(DialogBoxParam(inst, "AboutBox", owner, AboutProc, 0), 5);
  // A missing template gives -1 and never reaches the hook, which is why only two names are seen.
  EXPECT_EQ(DialogBox(inst, "MISSING", owner, AboutProc), -1);
  PlxSetDialogHook(nullptr);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"#100", "AboutBox"}));
  PLXAUTORECORD rec;
  ASSERT_TRUE(PlxGetAutomationRecord(0, &rec));
  EXPECT_EQ(rec.templateId, 100);
  ASSERT_TRUE(PlxGetAutomationRecord(1, &rec));
  EXPECT_STREQ(rec.name, "AboutBox");
  // A modal dialog disables its owner while it runs, so the owner must be enabled again by now.
  EXPECT_TRUE(IsWindowEnabled(owner));

  HMENU menu = LoadMenu(inst, MAKEINTRESOURCE(5));
  ASSERT_TRUE(menu);
  EXPECT_EQ(GetMenuItemCount(menu), 2);
  HMENU sub = GetSubMenu(menu, 0);
  EXPECT_EQ(GetMenuItemCount(sub), 2);
  EXPECT_EQ(GetMenuItemID(sub, 1), 11u);
  EXPECT_EQ(GetMenuItemID(menu, 1), 12u);
  DestroyMenu(menu);
}

TEST_F(Resources, LayerModuleAnswersByName) {
  HINSTANCE user = LoadLibrary("user.dll");
  // In Win16 values below 32 are error codes, not module handles.
  ASSERT_GE(user, 32);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(user, "SwitchToThisWindow")),
            reinterpret_cast<void*>(&SwitchToThisWindow));
  FreeLibrary(user);
}

class Mdi : public UserTest {};

TEST_F(Mdi, ClientCreatesActivatesAndDestroysChildren) {
  HWND frame = Top("frame", 0, 0, 600, 400);
  // No window menu, and 500 as the id of the first child.
  CLIENTCREATESTRUCT ccs{0, 500};
  HWND client = CreateWindow("MDICLIENT", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 580, 350, frame, HMENU(1),
                             0, &ccs);
  ASSERT_TRUE(client);
  static std::vector<std::pair<WPARAM, LPARAM>> activations;
  activations.clear();
  // Set before the child is created, because there is no handle yet to register a handler under
  // and activation already arrives during creation.
  NextHandler() = [](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
    if (m == WM_MDIACTIVATE) activations.push_back({w, l});
    *r = DefMDIChildProc(h, m, w, l);
    return true;
  };
  MDICREATESTRUCT mcs{kClass, "doc1", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
  HWND one = HWND(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  ASSERT_TRUE(one);
  EXPECT_EQ(GetDlgCtrlID(one), 500);
  EXPECT_EQ(GetParent(one), client);
  NextHandler() = [](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
    if (m == WM_MDIACTIVATE) activations.push_back({w, l});
    *r = DefMDIChildProc(h, m, w, l);
    return true;
  };
  mcs.szTitle = "doc2";
  HWND two = HWND(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  ASSERT_TRUE(two);
  EXPECT_EQ(HWND(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0))), two);
  // Win16 packing: wParam says activated, LOWORD the one activated, HIWORD the one deactivated.
  ASSERT_GE(activations.size(), 3u);
  // Entry 0 is the first child's own activation. Creating the second adds two: the first child is
  // told it loses activation, then the second that it gains it, both with the same pair of
  // handles.
  EXPECT_EQ(activations[1], (std::pair<WPARAM, LPARAM>{FALSE, MAKELPARAM(two, one)}));
  EXPECT_EQ(activations[2], (std::pair<WPARAM, LPARAM>{TRUE, MAKELPARAM(two, one)}));
  SendMessage(client, WM_MDIACTIVATE, one, 0);
  EXPECT_EQ(HWND(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0))), one);
  SendMessage(one, WM_CLOSE, 0, 0);  // DefMDIChildProc asks the client to destroy it
  EXPECT_FALSE(IsWindow(one));
  // Closing the active child passes activation to the one that remains.
  EXPECT_EQ(HWND(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0))), two);
  SendMessage(client, WM_MDIDESTROY, two, 0);
  EXPECT_FALSE(IsWindow(two));
  EXPECT_EQ(SendMessage(client, WM_MDIGETACTIVE, 0, 0), 0);
}


// FVIRTKEY|FCONTROL 'O' -> 300; the character 'q' -> 301 (last entry).
const BYTE kAccel[] = {0x01 | 0x08, 'O', 0, 0x2C, 0x01, 0x80, 'q', 0, 0x2D, 0x01};
const PLXRESOURCE kAccelResources[] = {{RT_ACCELERATOR, 1, nullptr, kAccel, sizeof kAccel}, PLX_RESOURCE_END};

TEST_F(Resources, AcceleratorsTurnKeysIntoCommands) {
  HINSTANCE inst = PlxRegisterModule("ACCTEST", nullptr, kAccelResources);
  HACCEL acc = LoadAccelerators(inst, MAKEINTRESOURCE(1));
  ASSERT_TRUE(acc);
  HWND h = Top("acc");
  SetFocus(h);
  static std::vector<WPARAM> commands;
  commands.clear();
  // In this packing the high word of lParam is 1 for a command from an accelerator, so commands
  // from other sources are not counted.
  Handlers()[h] = [](HWND, UINT m, WPARAM w, LPARAM l, LRESULT*) {
    if (m == WM_COMMAND && HIWORD(l) == 1) commands.push_back(w);
    return false;
  };
  PlxInjectKey(VK_CONTROL, TRUE);
  PlxInjectKey('O', TRUE);
  PlxInjectKey('O', FALSE);
  PlxInjectKey(VK_CONTROL, FALSE);
  PlxInjectKey('O', TRUE);  // without Ctrl: no command
  PlxInjectKey('O', FALSE);
  PlxInjectText("q");
  MSG m;
  // TranslateAccelerator must see each message first, and a message it takes must not be
  // dispatched as well. The q entry matches a character, not a key, so its key press has to pass
  // through TranslateMessage, and the WM_CHAR that makes is caught on a later pass.
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
    if (!TranslateAccelerator(h, acc, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  EXPECT_EQ(commands, (std::vector<WPARAM>{300, 301}));
  EXPECT_TRUE(DestroyAcceleratorTable(acc));
}

// Answers for the user with the first item of whichever menu is offered.
UINT ChooseFirst(HMENU menu, UINT, int, int, HWND) { return GetMenuItemID(menu, 0); }

TEST_F(Resources, ClickingTheMenuBarOffersThePopUpToTheMenuHook) {
  HWND h = Top("bar", 0, 0, 400, 300);
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 40, "&Open");
  AppendMenu(bar, MF_POPUP, file, "&File");
  AppendMenu(bar, MF_STRING, 41, "&Help");
  SetMenu(h, bar);
  PlxPumpUntilIdle();
  static std::vector<WPARAM> commands;
  commands.clear();
  Handlers()[h] = [](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_COMMAND) commands.push_back(w);
    return false;
  };
  POINT o{0, 0};
  ClientToScreen(h, &o);
  // The menu bar lies directly above the client area, so going up half its height from the client
  // origin lands inside it.
  int y = o.y - GetSystemMetrics(SM_CYMENU) / 2 - 1;
  PlxSetMenuHook(ChooseFirst);
  PlxInjectMouse(WM_LBUTTONDOWN, o.x + 8, y);
  PlxInjectMouse(WM_LBUTTONUP, o.x + 8, y);
  // The click is handled while pumping, so the hook has to stay set until this returns.
  PlxPumpUntilIdle();
  PlxSetMenuHook(nullptr);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], 40u);
}


// A 2 by 2 icon image at 24 bits: top row red and green, bottom row blue and (masked) white.
std::vector<BYTE> TinyIcon() {
  std::vector<BYTE> d(40, 0);
  auto put32 = [&](size_t at, DWORD v) { for (int k = 0; k < 4; ++k) d[at + k] = BYTE(v >> (8 * k)); };
  put32(0, 40);
  put32(4, 2);
  // The height counts the colour rows and the mask rows together: 2 + 2 = 4 for a picture two
  // pixels high.
  put32(8, 4);  // both halves
  d[12] = 1;
  d[14] = 24;
  // XOR rows bottom-up, 4-byte padded: bottom (blue, white), then top (red, green).
  BYTE rows[] = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
  // Two pixels of three bytes make 6, padded to 8 for each row. Rows are stored from the bottom
  // up, so the top of the picture comes last.
  d.insert(d.end(), std::begin(rows), std::end(rows));
  // AND rows bottom-up: the bottom-right pixel keeps the screen.
  BYTE mask[] = {0x40, 0, 0, 0, 0x00, 0, 0, 0};
  d.insert(d.end(), std::begin(mask), std::end(mask));
  return d;
}

TEST_F(Resources, IconsFromResourcesAreDrawnWithTheirMask) {
  // Static because the static table below keeps a pointer to these bytes.
  static std::vector<BYTE> image = TinyIcon();
  static const PLXRESOURCE table[] = {{RT_ICON, 7, nullptr, image.data(), DWORD(image.size())}, PLX_RESOURCE_END};
  HINSTANCE inst = PlxRegisterModule("ICONTEST", nullptr, table);
  HICON icon = LoadIcon(inst, MAKEINTRESOURCE(7));
  ASSERT_TRUE(icon);
  EXPECT_EQ(LoadIcon(inst, MAKEINTRESOURCE(8)), 0);
  HWND h = Top("icon", 300, 300, 50, 50, WS_POPUP | WS_VISIBLE);
  PlxPumpUntilIdle();
  HDC hdc = GetDC(h);
  ASSERT_TRUE(DrawIcon(hdc, 4, 4, icon));
  // Drawing first ANDs the screen with the mask, then XORs the colour in. Where the mask is clear
  // the screen goes black and the colour shows as it is; where it is set, white inverts the
  // screen.
  EXPECT_EQ(GetPixel(hdc, 4, 4), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(hdc, 5, 4), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(hdc, 4, 5), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(hdc, 5, 5), GetSysColor(COLOR_WINDOW) ^ RGB(255, 255, 255));  // screen XOR white
  // Instance 0 asks for one of the system's own icons.
  EXPECT_TRUE(DrawIcon(hdc, 10, 10, LoadIcon(0, IDI_HAND)));
  ReleaseDC(h, hdc);
  EXPECT_TRUE(DestroyIcon(icon));
}


TEST_F(Resources, AltAndAMnemonicOpensTheMenuBarItem) {
  HWND h = Top("alt", 0, 0, 400, 300);
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 50, "&Save");
  AppendMenu(bar, MF_POPUP, file, "&File");
  AppendMenu(bar, MF_STRING, 51, "&Quit");
  SetMenu(h, bar);
  SetFocus(h);
  PlxPumpUntilIdle();
  static std::vector<WPARAM> commands;
  commands.clear();
  Handlers()[h] = [](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
    if (m == WM_COMMAND) commands.push_back(w);
    return false;
  };
  PlxSetMenuHook(ChooseFirst);
  // F opens a pop-up, so the hook chooses its first item, 50. Q belongs to a plain item on the
  // bar, which gives its own command, 51.
  for (UINT key : {UINT('F'), UINT('Q')}) {
    // VK_MENU is the Alt key. It is held around each letter and released, so the two mnemonics are
    // separate strokes.
    PlxInjectKey(VK_MENU, TRUE);
    PlxInjectKey(key, TRUE);
    PlxInjectKey(key, FALSE);
    PlxInjectKey(VK_MENU, FALSE);
  }
  PlxPumpUntilIdle();
  PlxSetMenuHook(nullptr);
  EXPECT_EQ(commands, (std::vector<WPARAM>{50, 51}));
}

}  // namespace
