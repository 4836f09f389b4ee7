// The view's options dialogs, answered by the dialog hook, and the options items of the menus.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <chainfile.h>
#include <fileid.h>
#include <utils.h>

#include "script_reader.h"
#include "tempfiles.h"
#include "view_kit.h"

namespace {

const std::string kDoc = "text Hello world\npara\neof\n";

// The dialog hook is a plain function pointer and cannot capture, so each test puts its lambda
// here before it sends the command that opens the dialog.
std::function<void(HWND)> g_dialog;
std::vector<std::string> g_boxes;

void Hook(HWND dlg, LPCSTR) {
  if (g_dialog) g_dialog(dlg);
}
// Records the box and answers it at once, so that no test waits for a user.
int BoxHook(HWND, LPCSTR text, LPCSTR caption, UINT) {
  g_boxes.push_back(std::string(caption) + ": " + text);
  return IDOK;
}

std::string Text(HWND dlg, int id) {
  char t[64] = "";
  GetDlgItemText(dlg, id, t, sizeof t);
  return t;
}

// Sends what a clicked button sends its dialog: the id in wParam, the control's handle in the low
// word of lParam and the notification code in the high word.
void Press(HWND dlg, int id) { SendMessage(dlg, WM_COMMAND, id, MAKELONG(GetDlgItem(dlg, id), BN_CLICKED)); }

// The selected item's data of an owner-drawn list.
LRESULT Selected(HWND dlg, int id) {
  HWND list = GetDlgItem(dlg, id);
  // With nothing selected the index is CB_ERR, and so is the result.
  return SendMessage(list, CB_GETITEMDATA, SendMessage(list, CB_GETCURSEL, 0, 0), 0);
}

// CB_SETCURSEL does not notify the parent, so CBN_SELCHANGE is sent by hand. When no item carries
// the data, the selection stays as it was and the message is sent all the same.
void Choose(HWND dlg, int id, LRESULT data) {
  HWND list = GetDlgItem(dlg, id);
  int n = int(SendMessage(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (SendMessage(list, CB_GETITEMDATA, i, 0) == data) SendMessage(list, CB_SETCURSEL, i, 0);
  SendMessage(dlg, WM_COMMAND, id, MAKELONG(list, CBN_SELCHANGE));
}

// An arrow of a margin: as the control reports a click to the dialog.
void Arrow(HWND dlg, int id, WPARAM code) {
  SendMessage(dlg, WM_VSCROLL, code, MAKELONG(0, GetDlgItem(dlg, id)));
}

class ViewOptions : public ::testing::Test {
 protected:
  // The hooks and the font metrics are process-wide, so they are set before a test creates its
  // kit, and a lambda or box left by an earlier test is dropped.
  void SetUp() override {
    PlxSetFixedMetricFonts(TRUE);
    PlxSetDialogHook(Hook);
    PlxSetMessageBoxHook(BoxHook);
    g_boxes.clear();
    g_dialog = nullptr;
  }
  // The lambda captures locals of the test by reference, so it must not outlive the test body in
  // the hook.
  void TearDown() override {
    PlxSetDialogHook(nullptr);
    PlxSetMessageBoxHook(nullptr);
    g_dialog = nullptr;
    PlxSetFixedMetricFonts(FALSE);
  }
  // The offsets count from command base 5000: 100 is the display options, 200 the print options
  // and 300 the clipboard options, so Command(view, 200) sends 5200.
  static void Command(HWND view, int offset) { SendMessage(view, PLXVW_DOCOMMAND, 5000 + offset, 0); }
  // True when every top-level window of the task is enabled.
  static bool AllEnabled() {
    bool all = true;
    // The callback has no captures, so the answer travels through the LPARAM. Windows with a
    // parent or an owner are passed over.
    EnumTaskWindows(GetCurrentTask(), [](HWND w, LPARAM p) -> BOOL {
      if (!GetParent(w) && !IsWindowEnabled(w)) *reinterpret_cast<bool*>(p) = false;
      return TRUE;
    }, reinterpret_cast<LPARAM>(&all));
    return all;
  }
};

TEST_F(ViewOptions, AppendMenuAddsTheAllowedItems) {
  ViewKit kit;
  ASSERT_TRUE(kit.loaded());
  struct Case {
    WORD flags;
    std::vector<std::string> want;
  } cases[] = {
      {0, {"5100 Display...", "5200 Print...", "5300 Clipboard..."}},
      {PLXVWO_NOCLIPBOARDITEM | PLXVWO_NODISPLAYITEM, {"5200 Print..."}},
  };
  for (const Case& c : cases) {
    SendMessage(kit.view(), PLXVW_SETOPTIONFLAGS, c.flags, 0);
    HMENU m = CreatePopupMenu();
    SendMessage(kit.view(), PLXVW_APPENDMENU, WPARAM(m), 0);
    std::vector<std::string> got;
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
      char t[40] = "";
      GetMenuString(m, i, t, sizeof t, MF_BYPOSITION);
      got.push_back(std::to_string(GetMenuItemID(m, i)) + " " + t);
    }
    EXPECT_EQ(got, c.want);
    DestroyMenu(m);
  }
}

TEST_F(ViewOptions, OptionsMenuPopups) {
  // A single allowed item stands directly in the engine's menu under its longer name, two share an
  // "Options" popup, and with none left, or without PLXVWO_OPTIONSMENU, there is no menu.
  struct Case {
    WORD flags;
    std::vector<std::string> want;  // the engine menu's items; "Options>" a popup
  } cases[] = {
      {PLXVWO_OPTIONSMENU | PLXVWO_NODISPLAYITEM | PLXVWO_NOPRINTITEM, {"5300 Clipboard Options..."}},
      {PLXVWO_OPTIONSMENU | PLXVWO_NOCLIPBOARDITEM, {"Options> 5100 Display... 5200 Print..."}},
      {PLXVWO_OPTIONSMENU | PLXVWO_NOCLIPBOARDITEM | PLXVWO_NODISPLAYITEM | PLXVWO_NOPRINTITEM, {}},
      {0, {}},
  };
  for (const Case& c : cases) {
    // A fresh kit for each case, with the flags set before the file is viewed, as viewing is what
    // binds the engine and its menu.
    ViewKit kit;
    SendMessage(kit.view(), PLXVW_SETOPTIONFLAGS, c.flags, 0);
    ASSERT_EQ(kit.View(kit.Write("doc.script", kDoc), SCRIPT_FORMAT_ID), PLXVWR_OK);
    PLXVWENGINEINFO info = {};
    SendMessage(kit.view(), PLXVW_GETENGINEINFO, 0, reinterpret_cast<LPARAM>(&info));
    std::vector<std::string> got;
    if (info.menu) {
      for (int i = 0; i < GetMenuItemCount(info.menu); ++i) {
        char t[40] = "";
        GetMenuString(info.menu, i, t, sizeof t, MF_BYPOSITION);
        // The popup's title is copied out first because t is used again for the items inside it.
        if (HMENU sub = GetSubMenu(info.menu, i)) {
          std::string s = std::string(t) + ">";
          for (int k = 0; k < GetMenuItemCount(sub); ++k) {
            GetMenuString(sub, k, t, sizeof t, MF_BYPOSITION);
            s += " " + std::to_string(GetMenuItemID(sub, k)) + " " + t;
          }
          got.push_back(s);
        } else {
          got.push_back(std::to_string(GetMenuItemID(info.menu, i)) + " " + t);
        }
      }
    }
    EXPECT_EQ(got, c.want) << c.flags;
    // The flag must agree with the menu: set exactly when some item is expected.
    EXPECT_EQ(bool(kit.Flags() & PLXVWF_ENGINEMENU), !c.want.empty());
  }
}

TEST_F(ViewOptions, ClipboardOptionsOfAHexView) {
  ViewKit kit;
  ASSERT_EQ(kit.View(kit.Write("a.bin", std::string(40, 'Q')), FIID_HEX), PLXVWR_OK);
  Command(kit.view(), 300);
  EXPECT_EQ(g_boxes, std::vector<std::string>({"Clipboard options: No clipboard options available for this format"}));
  EXPECT_TRUE(AllEnabled());
}

// Three views share the library's one option block: the first stores a choice with OK, the second
// and third must show it.
TEST_F(ViewOptions, DisplayOptionsReachTheNextView) {
  ViewKit kit;
  std::string seen;
  LRESULT face = -1;
  g_dialog = [&](HWND dlg) {
    seen = std::to_string(IsDlgButtonChecked(dlg, 111)) + std::to_string(IsDlgButtonChecked(dlg, 116)) + " more " +
           std::to_string(IsWindowEnabled(GetDlgItem(dlg, 4)));
    EXPECT_FALSE(IsWindowEnabled(kit.host()));  // the task's windows are disabled meanwhile
    CheckRadioButton(dlg, 111, 120, 116);
    // The first face of the sorted list, at a size only a scalable face offers.
    HWND faces = GetDlgItem(dlg, 112);
    SendMessage(faces, CB_SETCURSEL, 0, 0);
    // The dialog has to hear of the new face before a size is chosen, since the sizes offered
    // depend on the face.
    SendMessage(dlg, WM_COMMAND, 112, MAKELONG(faces, CBN_SELCHANGE));
    face = Selected(dlg, 112);
    Choose(dlg, 114, 37);
    Press(dlg, IDOK);
  };
  Command(kit.view(), 100);
  // Radio 111 is checked, 116 is not, and the More button is disabled; no file has been viewed
  // here.
  EXPECT_EQ(seen, "10 more 0");
  EXPECT_TRUE(AllEnabled());
  HWND second = kit.NewView();
  g_dialog = [&](HWND dlg) {
    seen = std::to_string(IsDlgButtonChecked(dlg, 116)) + " " + std::to_string(Selected(dlg, 112) == face) + " " +
           std::to_string(Selected(dlg, 114));
    Press(dlg, IDCANCEL);
  };
  Command(second, 100);
  EXPECT_EQ(seen, "1 1 37");
  // Cancel changed nothing.
  Command(kit.NewView(), 100);
  // The cancelling lambda is still in place, so this run reads the stored values through a third
  // view.
  EXPECT_EQ(seen, "1 1 37");
}

TEST_F(ViewOptions, MarginArrowsStopAtAQuarterInchAndAtThePage) {
  ViewKit kit;
  std::vector<std::string> shown;
  g_dialog = [&](HWND dlg) {
    EXPECT_EQ(Text(dlg, 501), "0.50in");
    // One click moves a margin by 0.25in, or 360 twips, so the first takes 0.50in to 0.25in and
    // the second finds it at the minimum.
    Arrow(dlg, 510, SB_LINEDOWN);
    shown.push_back(Text(dlg, 501));
    Arrow(dlg, 510, SB_LINEDOWN);  // 360 cannot be lowered
    shown.push_back(Text(dlg, 501));
    // From 0.25in the limit of 10.25in is reached after 40 clicks; the other 20 must change
    // nothing.
    for (int i = 0; i < 60; ++i) Arrow(dlg, 510, SB_LINEUP);
    shown.push_back(Text(dlg, 501));
    // The bottom margin goes from 0.50in to 0.25in, which leaves the top room for exactly one more
    // step, to 10.50in.
    Arrow(dlg, 511, SB_LINEDOWN);  // the bottom margin down: one more raise of the top
    Arrow(dlg, 510, SB_LINEUP);
    shown.push_back(Text(dlg, 501) + " " + Text(dlg, 506));
    SendMessage(dlg, WM_VSCROLL, SB_LINEUP, MAKELONG(0, GetDlgItem(dlg, 501)));  // not an arrow
    shown.push_back(Text(dlg, 501));
    Press(dlg, IDOK);
  };
  Command(kit.view(), 200);
  // Stops here if the dialog never ran, since the lambda's own checks would then have been skipped
  // silently.
  ASSERT_EQ(shown.size(), 5u) << "the print options dialog did not run";
  // Letter: 11in high; the top stops at 11 - 0.5 - 0.25 = 10.25in.
  EXPECT_EQ(shown, std::vector<std::string>({"0.25in", "0.25in", "10.25in", "10.50in 0.25in", "10.50in"}));
  g_dialog = [&](HWND dlg) {
    shown = {Text(dlg, 501), Text(dlg, 506)};
    Press(dlg, IDCANCEL);
  };
  Command(kit.NewView(), 200);
  EXPECT_EQ(shown, std::vector<std::string>({"10.50in", "0.25in"}));
  EXPECT_TRUE(AllEnabled());
}

// The scroll-arrow control's library is loaded for the dialog that places it, not at start-up.
TEST_F(ViewOptions, TheMarginArrowsLibraryIsLoadedWithThePrintOptions) {
  ViewKit kit;
  // Holds only if no earlier kit in the process left the library loaded.
  EXPECT_EQ(GetModuleHandle("NUDGEBAR"), 0);
  std::string classes;
  g_dialog = [&](HWND dlg) {
    char name[32] = "";
    for (int id : {510, 511, 512, 513}) {
      GetClassName(GetDlgItem(dlg, id), name, sizeof name);
      classes += std::string(name) + " ";
    }
    Press(dlg, IDCANCEL);
  };
  Command(kit.view(), 200);
  // A control whose class was not registered in time would not exist and would spoil this list, so
  // the library has to be loaded before the dialog is created.
  EXPECT_EQ(classes, "nudgebar nudgebar nudgebar nudgebar ");
  EXPECT_NE(GetModuleHandle("NUDGEBAR"), 0);
}

TEST_F(ViewOptions, CancelOnThePrintOptionsKeepsWhatWasStored) {
  ViewKit kit;
  std::vector<std::string> shown;
  // 2 is neither unchecked nor checked, so a dialog that never ran cannot pass for either.
  UINT headerBefore = 2;
  g_dialog = [&](HWND dlg) {
    // Four steps take the top from 0.50in to 1.50in and one takes the bottom to 0.75in; with the
    // header flipped too, each value read later differs from what was stored.
    for (int i = 0; i < 4; ++i) Arrow(dlg, 510, SB_LINEUP);
    Arrow(dlg, 511, SB_LINEUP);
    headerBefore = IsDlgButtonChecked(dlg, 102);
    CheckDlgButton(dlg, 102, !headerBefore);
    shown = {Text(dlg, 501), Text(dlg, 506)};
    Press(dlg, IDCANCEL);
  };
  Command(kit.view(), 200);
  ASSERT_EQ(shown, std::vector<std::string>({"1.50in", "0.75in"})) << "the print options dialog did not run";
  UINT header = 2;
  g_dialog = [&](HWND dlg) {
    shown = {Text(dlg, 501), Text(dlg, 506)};
    header = IsDlgButtonChecked(dlg, 102);
    Press(dlg, IDCANCEL);
  };
  Command(kit.NewView(), 200);
  EXPECT_EQ(shown, std::vector<std::string>({"0.50in", "0.50in"}));
  EXPECT_EQ(header, headerBefore);
  EXPECT_TRUE(AllEnabled());
}

// A damaged block in the chain file: each bad field takes its default, the rest is kept.
TEST_F(ViewOptions, DamagedStoredBlockGivesDefaults) {
  // The values read back differ from the defaults: radio 120 instead of 111, no print header, and
  // a top margin of 1440 twips, 1.00in, instead of 0.50in. A field that fell back therefore shows.
  PLXVWOPTIONS good = {90, PLXVWOPT_DONTVIEW, "Helv", 8, "Helv", 10, 0, 1440, 720, 720, 720};
  // A wrong size discards the whole block, giving "100 1 0.50in"; the other damages cost only
  // their own field. The unterminated face does not appear in the string, so that case checks that
  // its neighbours survive.
  struct Case {
    const char* what;
    std::function<void(PLXVWOPTIONS&)> damage;
    const char* want;  // radio 111/116/120, print header, top margin
  } cases[] = {
      {"good", [](PLXVWOPTIONS&) {}, "001 0 1.00in"},
      {"size 0", [](PLXVWOPTIONS& o) { o.size = 0; }, "100 1 0.50in"},
      {"setting 4", [](PLXVWOPTIONS& o) { o.unknownFiles = 4; }, "100 0 1.00in"},
      {"setting 0", [](PLXVWOPTIONS& o) { o.unknownFiles = 0; }, "100 0 1.00in"},
      {"face without NUL", [](PLXVWOPTIONS& o) { std::memset(o.screenFace, 'A', sizeof o.screenFace); }, "001 0 1.00in"},
      {"header 7", [](PLXVWOPTIONS& o) { o.printHeader = 7; }, "001 1 1.00in"},
  };
  for (const Case& c : cases) {
    ScopedTempDir user;
    // Written before the kit starts, because the library takes its user directory, and with it the
    // stored block, at start-up.
    WritePrivateProfileString(PLXVW_VIEWCLASS, "userdir", user.path().c_str(), "PLX.INI");
    PLXVWOPTIONS block = good;
    c.damage(block);
    HLOCAL chain = _CACREATECHAINFILE((user.path() + "/viewwin.CA").c_str());
    ASSERT_TRUE(chain);
    _UTSAVEOPTIONS(chain, "PLXVWOP", &block, sizeof block);
    // Closed before the kit opens the same file.
    _CACLOSECHAINFILE(chain);
    std::string seen;
    {
      // The kit lives in an inner block so that it is gone before the entry is removed and the
      // directory deleted.
      ViewKit kit;
      g_dialog = [&](HWND dlg) {
        seen = std::to_string(IsDlgButtonChecked(dlg, 111)) + std::to_string(IsDlgButtonChecked(dlg, 116)) +
               std::to_string(IsDlgButtonChecked(dlg, 120));
        Press(dlg, IDCANCEL);
      };
      Command(kit.view(), 100);
      g_dialog = [&](HWND dlg) {
        seen += " " + std::to_string(IsDlgButtonChecked(dlg, 102)) + " " + Text(dlg, 501);
        Press(dlg, IDCANCEL);
      };
      Command(kit.view(), 200);
    }
    EXPECT_EQ(seen, c.want) << c.what;
    // A null value deletes the entry, so later tests do not look in a directory that no longer
    // exists.
    WritePrivateProfileString(PLXVW_VIEWCLASS, "userdir", nullptr, "PLX.INI");
  }
}

}  // namespace

namespace {

// Posted PLXVN_TEXTNOTIFY messages for w, their blocks freed; answers how many.
int TakeTextNotes(HWND w, HWND* droppedOn) {
  int n = 0;
  MSG m;
  // Only this one message is taken from the queue. Whoever receives it owns the block in wParam,
  // hence the free below; with several messages, droppedOn keeps the last one's window.
  while (PeekMessage(&m, w, PLXVN_TEXTNOTIFY, PLXVN_TEXTNOTIFY, PM_REMOVE)) {
    HGLOBAL h = HGLOBAL(m.wParam);
    if (auto* d = static_cast<PLXDRAGINFO*>(GlobalLock(h))) {
      if (droppedOn) *droppedOn = d->droppedOn;
      GlobalUnlock(h);
    }
    GlobalFree(h);
    ++n;
  }
  return n;
}

TEST(ViewDrops, OnlyInsideTheNamedFrameAndOutsideTheView) {
  ViewKit kit;
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "droptest";
  RegisterClass(&wc);
  // In screen coordinates the child covers x 700 to 850 and the grandchild 710 to 760 by 10 to 60,
  // so (720, 20) hits the grandchild, while (750, 350) lies in the foreign window.
  HWND frame = CreateWindow("droptest", "", WS_POPUP | WS_VISIBLE, 700, 0, 200, 200, 0, 0, 0, nullptr);
  HWND child = CreateWindow("droptest", "", WS_CHILD | WS_VISIBLE, 0, 0, 150, 150, frame, HMENU(5), 0, nullptr);
  HWND grandchild = CreateWindow("droptest", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, child, HMENU(6), 0, nullptr);
  HWND foreign = CreateWindow("droptest", "", WS_POPUP | WS_VISIBLE, 700, 300, 100, 100, 0, 0, 0, nullptr);
  auto drop = [&](int x, int y) {
    PLXDRAGINFO d{};
    d.event = 1;
    std::strcpy(d.text, "dragged");
    d.dropX = int16_t(x);
    d.dropY = int16_t(y);
    SendMessage(kit.view(), PLXVW_DROPSELECTION, 0, reinterpret_cast<LPARAM>(&d));
  };
  drop(720, 20);  // no frame named yet
  EXPECT_EQ(TakeTextNotes(child, nullptr), 0);
  SendMessage(kit.view(), PLXVW_SETDROPTARGET, WPARAM(frame), 0);
  HWND on = 0;
  drop(720, 20);  // on the grandchild: to the frame's direct child
  EXPECT_EQ(TakeTextNotes(child, &on), 1);
  // The note goes to the direct child, but the record still names the deeper window that was hit.
  EXPECT_EQ(on, grandchild);
  drop(100, 100);  // on the view itself
  drop(750, 350);  // on a window outside the frame
  EXPECT_EQ(TakeTextNotes(child, nullptr), 0);
  EXPECT_EQ(TakeTextNotes(foreign, nullptr), 0);
  EXPECT_EQ(TakeTextNotes(kit.view(), nullptr), 0);
  DestroyWindow(frame);
  DestroyWindow(foreign);
}

}  // namespace

namespace {

TEST(ViewOptionsMore, EnabledByTheEngineAndHiddenByTheHost) {
  // Feature value 4 enables More. PLXVWO_NOMORE only hides the button and leaves it enabled, which
  // is why the last case expects "0 1 0".
  struct Case {
    const char* features;
    WORD flags;
    const char* want;  // More... visible, enabled; Help visible
  } cases[] = {
      {"0", 0, "1 0 1"},
      {"4", 0, "1 1 1"},
      {"4", PLXVWO_NOMORE | PLXVWO_NOHELP, "0 1 0"},
  };
  for (const Case& c : cases) {
    // Set before the kit starts, since the spy engine is asked for its features while the engine
    // table is built.
    ScopedEnv env("SPYVIEW_FEATURES", c.features);
    ViewKit kit;
    SendMessage(kit.view(), PLXVW_SETOPTIONFLAGS, c.flags, 0);
    ASSERT_EQ(kit.View(kit.Write("doc.script", kDoc), SCRIPT_FORMAT_ID), PLXVWR_OK);
    std::string seen;
    g_dialog = [&](HWND dlg) {
      HWND more = GetDlgItem(dlg, 4);
      seen = std::to_string(IsWindowVisible(more)) + " " +
             std::to_string(IsWindowEnabled(more)) + " " + std::to_string(IsWindowVisible(GetDlgItem(dlg, 3)));
      Press(dlg, IDCANCEL);
    };
    // This test does not use the fixture, so it installs the hook itself and removes it before the
    // locals its lambda refers to go away.
    PlxSetDialogHook(Hook);
    SendMessage(kit.view(), PLXVW_DOCOMMAND, 5100, 0);
    PlxSetDialogHook(nullptr);
    g_dialog = nullptr;
    EXPECT_EQ(seen, c.want) << c.features << " " << c.flags;
  }
}

}  // namespace
