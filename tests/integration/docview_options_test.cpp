// The document engine's clipboard options dialog, reached through the view's command and
// answered by the dialog hook.
#include <gtest/gtest.h>

#include <string>

#include <viewwin.h>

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
