// The bitmap engine's option dialogs and full screen reached as a host reaches them: the view's
// Clipboard Options command, More... in the view's print options, and the engine's menu command.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <chunker.h>
#include <viewwin.h>

#include "script_reader.h"
#include "view_kit.h"

namespace {

std::vector<std::string> g_seen;  // "template caption" of each dialog, in order
std::vector<std::string> g_boxes;
// Plays the user for each dialog that opens; when empty, dialogs are only recorded.
std::function<void(HWND, WORD)> g_answer;

// Sends what a click would send, in the 16-bit layout: control id in wParam, control handle in the
// low word of lParam and BN_CLICKED in the high word.
void Press(HWND dlg, int id) { SendMessage(dlg, WM_COMMAND, id, MAKELONG(GetDlgItem(dlg, id), BN_CLICKED)); }

void OnDialog(HWND dlg, LPCSTR name) {
  // A template named by number arrives as a small integer in the pointer; one named by a string is
  // recorded as 0.
  WORD id = IS_INTRESOURCE(name) ? WORD(uintptr_t(name)) : 0;
  char caption[64] = "";
  GetWindowText(dlg, caption, sizeof caption);
  g_seen.push_back(std::to_string(id) + " " + caption);
  if (g_answer) g_answer(dlg, id);
}

// Answers IDOK at once, so a message box cannot hold up the test.
int OnBox(HWND, LPCSTR text, LPCSTR, UINT) {
  g_boxes.push_back(text);
  return IDOK;
}

// Joins a view running the bitmap engine to the global dialog and message box hooks. The view is
// made before the hooks are set, and the destructor's body clears them before the view is
// destroyed, so only what happens in between is recorded.
struct BitmapKit {
  BitmapKit() : kit(Options()) {
    g_seen.clear();
    g_boxes.clear();
    PlxSetDialogHook(OnDialog);
    PlxSetMessageBoxHook(OnBox);
  }
  ~BitmapKit() {
    PlxSetDialogHook(nullptr);
    PlxSetMessageBoxHook(nullptr);
    g_answer = nullptr;
  }
  static ViewKitOptions Options() {
    ViewKitOptions o;
    o.engines = {{"bitmapview.so", std::string(PLX_BIN_DIR) + "/bitmapview.so"}};
    return o;
  }
  void Show() {
    // An image of 120 by 80 pixels at 24 bits: 120 * 3 = 360 bytes a line, hence 80 generated
    // lines of 360.
    std::string script = "type 4\nbmpheader 0 120 80 120 1 24\ngenlines 80 360 0\neof\n";
    ASSERT_EQ(kit.View(kit.Write("image.script", script), SCRIPT_FORMAT_ID), PLXVWR_OK);
    ReadAll(kit.view());
  }
  // Command numbers start at 5000, so an offset of 300 sends 5300.
  void Command(WORD offset) { SendMessage(kit.view(), PLXVW_DOCOMMAND, 5000 + offset, 0); }
  ViewKit kit;
};

TEST(BitmapviewOptions, ClipboardOptionsOfTheEngineDecideWhatIsCopied) {
  BitmapKit k;
  k.Show();
  g_answer = [](HWND dlg, WORD) {
    // With all three boxes cleared no format is left, so the copy below must end in the message
    // box.
    for (int id : {201, 202, 204}) CheckDlgButton(dlg, id, 0);
    Press(dlg, IDOK);
  };
  k.Command(300);
  EXPECT_EQ(g_seen, std::vector<std::string>{"200 Clipboard options - Bitmap"});
  SendMessage(k.kit.view(), PLXVW_COPY, 0, 0);
  EXPECT_EQ(g_boxes, std::vector<std::string>{"No clipboard formats have been chosen."});
  // Formats chosen again: the copy goes through without a word.
  g_answer = [](HWND dlg, WORD) {
    CheckDlgButton(dlg, 202, 1);
    Press(dlg, IDOK);
  };
  k.Command(300);
  g_boxes.clear();
  SendMessage(k.kit.view(), PLXVW_COPY, 0, 0);
  EXPECT_TRUE(g_boxes.empty());
  ASSERT_TRUE(OpenClipboard(0));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  CloseClipboard();
}

TEST(BitmapviewOptions, MoreInThePrintOptionsRunsTheEnginesDialog) {
  BitmapKit k;
  k.Show();
  g_answer = [](HWND dlg, WORD id) {
    // Pressing 4 leads to dialog 100, which comes back to this same function with its own id; one
    // answer therefore serves both dialogs, and g_seen holds the print options first.
    if (id == 500) {
      ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dlg, 4)));
      Press(dlg, 4);  // More...
      Press(dlg, IDOK);
    } else if (id == 100) {
      CheckRadioButton(dlg, 110, 111, 111);
      Press(dlg, 111);
      Press(dlg, IDOK);
    }
  };
  k.Command(200);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[1], "100 Print options - Bitmap");
}

UINT g_timer = 0;
HWND g_fullScreen = 0;
std::string g_class;
LONG g_width = 0;
// Runs while the full-screen command is still in progress. It kills its timer first so that it
// acts once, then notes the handle, class and width, because the window no longer exists when the
// test gets to check them.
void Tick(HWND, UINT, UINT, DWORD) {
  KillTimer(0, g_timer);
  g_timer = 0;
  g_fullScreen = GetFocus();
  char name[32] = "";
  GetClassName(g_fullScreen, name, sizeof name);
  g_class = name;
  RECT r;
  GetWindowRect(g_fullScreen, &r);
  g_width = r.right - r.left;
  // Key down and key up of Escape end the full screen and let the command return.
  PlxInjectKey(VK_ESCAPE, TRUE);
  PlxInjectKey(VK_ESCAPE, FALSE);
}

TEST(BitmapviewOptions, FullScreenFromTheEngineMenu) {
  BitmapKit k;
  k.Show();
  g_fullScreen = 0;
  // The timer has to be running before the command is sent, since the command does not return
  // until the full screen has ended.
  g_timer = SetTimer(0, 0, 10, Tick);
  k.Command(1006);
  ASSERT_NE(g_fullScreen, 0);
  EXPECT_EQ(g_class, "LVBFullScreen");
  EXPECT_EQ(g_width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_FALSE(IsWindow(g_fullScreen));  // gone once the key ended it
  EXPECT_NE(GetFocus(), g_fullScreen);
}

}  // namespace
