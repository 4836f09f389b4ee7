// The document engine's clipboard options dialog, reached through the view's command and
// answered by the dialog hook.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <viewwin.h>

#include "script_reader.h"
#include "view_kit.h"

namespace {

constexpr int kFormatBoxes[7] = {117, 122, 116, 118, 106, 107, 108};
constexpr int kContentBoxes[7] = {124, 123, 121, 120, 119, 128, 129};

std::string g_seen;
bool g_accept;

std::string Boxes(HWND dlg, const int (&boxes)[7]) {
  std::string s;
  for (int id : boxes) s += IsDlgButtonChecked(dlg, id) ? '1' : '0';
  return s;
}

void Hook(HWND dlg, LPCSTR) {
  g_seen = Boxes(dlg, kFormatBoxes) + " " + Boxes(dlg, kContentBoxes);
  CheckDlgButton(dlg, 118, 1);   // Ami 1.2
  CheckDlgButton(dlg, 124, 0);   // no character attributes
  SendMessage(dlg, WM_COMMAND, g_accept ? IDOK : IDCANCEL, 0);
}

TEST(DocviewOptions, ClipboardDialogKeepsItsChoicesAndCancelKeepsTheBlock) {
  PlxSetDialogHook(Hook);
  {
    ViewKit kit(DocviewOverText());
    ASSERT_EQ(kit.View(kit.Write("doc.txt", "Hello\r\n")), PLXVWR_OK);
    g_accept = false;
    SendMessage(kit.view(), PLXVW_DOCOMMAND, 5300, 0);
    // A fresh installation: text, RTF and Ami; every content but hard page breaks.
    EXPECT_EQ(g_seen, "1110000 1111110");
    SendMessage(kit.view(), PLXVW_DOCOMMAND, 5300, 0);
    EXPECT_EQ(g_seen, "1110000 1111110");  // Cancel left the block as it was
    g_accept = true;
    SendMessage(kit.view(), PLXVW_DOCOMMAND, 5300, 0);
    g_accept = false;
    SendMessage(kit.view(), PLXVW_DOCOMMAND, 5300, 0);
    EXPECT_EQ(g_seen, "1111000 0111110");
    EXPECT_TRUE(IsWindowEnabled(kit.host()));
  }
  PlxSetDialogHook(nullptr);
}

}  // namespace

namespace {

// The find dialog: what it showed, then the text to type and the button to press.
struct FindScript {
  std::string shown;
  const char* type = nullptr;  // null: leave the text as shown
  bool pressBackward = false;
  int button = IDOK;
} g_find;

void FindHook(HWND dlg, LPCSTR) {
  char text[90] = "";
  GetDlgItemText(dlg, 103, text, sizeof text);
  g_find.shown = std::string("[") + text + "] " + std::to_string(IsDlgButtonChecked(dlg, 106)) +
                 std::to_string(IsDlgButtonChecked(dlg, 107)) + std::to_string(IsDlgButtonChecked(dlg, 105));
  if (g_find.type) SetDlgItemText(dlg, 103, g_find.type);
  SendMessage(dlg, WM_COMMAND, g_find.button, 0);
}

class FindDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    PlxSetDialogHook(FindHook);
    g_find = FindScript{};
    ASSERT_EQ(kit_.View(kit_.Write("doc.txt", "Hello world\r\nand more world\r\n")), PLXVWR_OK);
  }
  void TearDown() override { PlxSetDialogHook(nullptr); }
  LRESULT Find(PLXSEARCHINFO* info = nullptr) {
    return SendMessage(kit_.view(), PLXVW_FINDDIALOG, WPARAM(kit_.host()), reinterpret_cast<LPARAM>(info));
  }
  ViewKit kit_{DocviewOverText()};
};

TEST_F(FindDialog, FoundNotFoundAndCancelled) {
  HWND other = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, nullptr);
  HWND disabled = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE | WS_DISABLED, 0, 0, 10, 10, 0, 0, 0, nullptr);
  g_find.type = "world";
  EXPECT_EQ(Find(), 0);
  EXPECT_EQ(g_find.shown, "[] 100");  // empty text, forward, match case clear
  g_find.type = "zebra";
  EXPECT_EQ(Find(), 1);
  g_find.button = IDCANCEL;
  EXPECT_EQ(Find(), -1);
  // Every window enabled before is enabled again and unmarked; one disabled before stays so.
  for (HWND w : {other, kit_.host()}) {
    EXPECT_TRUE(IsWindowEnabled(w));
    EXPECT_EQ(GetProp(w, "Disabled by VAREVIRAZ"), HANDLE(0));
  }
  EXPECT_FALSE(IsWindowEnabled(disabled));
  DestroyWindow(other);
  DestroyWindow(disabled);
}

TEST_F(FindDialog, EmptyTextCountsAsCancelledAndLeavesTheRecord) {
  PLXSEARCHINFO info{};
  std::strcpy(info.text, "world");
  info.length = 5;
  info.matchCase = 1;
  info.direction = 1;
  g_find.type = "";
  EXPECT_EQ(Find(&info), -1);
  EXPECT_EQ(g_find.shown, "[world] 101");
  EXPECT_STREQ(info.text, "world");
  EXPECT_EQ(info.length, 5);
}

TEST_F(FindDialog, AnOddDirectionShowsNeitherAndSearchesBackward) {
  PLXSEARCHINFO info{};
  std::strcpy(info.text, "more");
  info.length = 4;
  info.matchCase = 2;
  info.direction = 3;
  // Backward from the top finds nothing; the same text forward is found.
  EXPECT_EQ(Find(&info), 1);
  EXPECT_EQ(g_find.shown, "[more] 000");
  EXPECT_EQ(info.direction, 2);  // the record comes back as searched
  EXPECT_EQ(info.origin, 4);
  info.direction = 1;
  EXPECT_EQ(Find(&info), 0);
}

// A reader failing inside the dialog's search (reading on past what the open read bails out)
// still leaves every window enabled and unmarked.
TEST(FindDialogBailOut, AReaderFailingInTheSearchLeavesWindowsEnabled) {
  PlxSetDialogHook(FindHook);
  g_find = FindScript{};
  ViewKitOptions o;
  o.engines = {{"docview.so", std::string(PLX_BIN_DIR) + "/docview.so"}};
  ViewKit kit(o);
  ScriptWriter w;
  for (int i = 0; i < 3000; ++i) w.Text("Hello world, a line of the document that goes on and on.").Para();
  w.Line("utbail 5");
  ASSERT_EQ(kit.View(w.WriteTo(kit.dir()), SCRIPT_FORMAT_ID), PLXVWR_OK);
  HWND other = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, nullptr);
  g_find.type = "zebra";
  DWORD before = kit.Status();
  SendMessage(kit.view(), PLXVW_FINDDIALOG, WPARAM(kit.host()), 0);
  EXPECT_NE(kit.Status(), before) << before;  // the search read as far as the failure; the open did not
  for (HWND w : {other, kit.host()}) {
    EXPECT_TRUE(IsWindowEnabled(w));
    EXPECT_EQ(GetProp(w, "Disabled by VAREVIRAZ"), HANDLE(0));
  }
  DestroyWindow(other);
  PlxSetDialogHook(nullptr);
}

}  // namespace
