// The viewer information dialog, answered by the dialog hook.
#include <functional>
#include <string>

#include "hub_fixture.h"

PLXAPI int _LVIDVIEWINFODLG(void);

namespace {

std::function<void(HWND)> g_hook;
void Hook(HWND dlg, LPCSTR) {
  if (g_hook) g_hook(dlg);
}

std::string Text(HWND dlg, int id) {
  char t[256] = "";
  GetDlgItemText(dlg, id, t, sizeof t);
  return t;
}

// Where a reader's item is in the list (by its drawn name), -1 when absent.
int ItemOf(HWND dlg, const char* name, std::string* drawn = nullptr) {
  HWND list = GetDlgItem(dlg, 116);
  int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    HDC dc = GetDC(list);
    PlxSetTrace(dc, TRUE);
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_LISTBOX;
    di.CtlID = 116;
    di.itemID = UINT(i);
    di.itemAction = ODA_DRAWENTIRE;
    di.hwndItem = list;
    di.hDC = dc;
    di.rcItem = {0, 0, 100, 100};
    di.itemData = uintptr_t(SendMessage(list, LB_GETITEMDATA, i, 0));
    SendMessage(dlg, WM_DRAWITEM, 116, reinterpret_cast<LPARAM>(&di));
    std::string trace = PlxGetTrace(dc);
    PlxSetTrace(dc, FALSE);
    ReleaseDC(list, dc);
    if (trace.find(std::string("\"") + name + "\"") != std::string::npos) {
      if (drawn) *drawn = trace;
      return i;
    }
  }
  return -1;
}

class InfoDialog : public HubTest {
 protected:
  void SetUp() override {
    HubTest::SetUp();
    PlxSetDialogHook(Hook);
  }
  void TearDown() override {
    PlxSetDialogHook(nullptr);
    g_hook = nullptr;
    HubTest::TearDown();
  }
};

TEST_F(InfoDialog, ItemsLevelsAndUnknownIds) {
  Install("rdtgood", "RDTGOOD.DLL");
  Install("rdtmany", "RDTMANY.DLL");
  ASSERT_EQ(Restart(), 1);
  std::string detail, drawn;
  int goodHeight = 0, manyHeight = 0, fontHeight = 0;
  g_hook = [&](HWND dlg) {
    HWND list = GetDlgItem(dlg, 116);
    EXPECT_EQ(Text(dlg, 117), "Select a viewer");
    EXPECT_EQ(Text(dlg, 112), "Extended Information");
    int good = ItemOf(dlg, "RDTGOOD.DLL", &drawn), many = ItemOf(dlg, "RDTMANY.DLL");
    ASSERT_GE(good, 0);
    ASSERT_GE(many, 0);
    goodHeight = int(SendMessage(list, LB_GETITEMHEIGHT, good, 0));
    manyHeight = int(SendMessage(list, LB_GETITEMHEIGHT, many, 0));
    fontHeight = (goodHeight - 4) / 3;
    SendMessage(list, LB_SETCURSEL, good, 0);
    SendMessage(dlg, WM_COMMAND, 116, MAKELONG(list, LBN_SELCHANGE));
    detail = Text(dlg, 117);
    SendMessage(dlg, WM_COMMAND, 111, 0);
  };
  EXPECT_EQ(_LVIDVIEWINFODLG(), 1);
  // Two ids: three font heights and 4.
  EXPECT_EQ(goodHeight, 3 * fontHeight + 4);
  EXPECT_EQ(manyHeight, (PLXFILTERMAXIDS + 1) * fontHeight + 4);  // a record holds at most this many
  EXPECT_EQ(detail.rfind("[Spec Level 3.50]  [Filter Level 3.50]", 0), 0u) << detail;
  // The file name in bold, then one line per id with its display name, a font height apart.
  char first[40], second[40];
  _LVIDGETNAME(1000, first);
  _LVIDGETNAME(1001, second);
  EXPECT_NE(drawn.find(std::string("ExtTextOut 3 2 2 0 0 100 100 \"RDTGOOD.DLL\"\nSelectObject FONT \"Helv\" 8 400\n") +
                       "TextOut 8 10 \"" + first + " [1000]\"\nTextOut 8 18 \"" + second + " [1001]\"\n"),
            std::string::npos)
      << drawn;
  EXPECT_NE(detail.find("[Dec 21 2026] [20:00:00]"), std::string::npos) << detail;
  EXPECT_NE(detail.find("[Dynamic 8]  [Save 4]  [Static 12]"), std::string::npos) << detail;
}

TEST_F(InfoDialog, AnIdMissingFromTheIdListIsDrawnAsInvalid) {
  Install("rdtodd", "RDTODD.DLL");  // serves 1029, which identification finds but the table lacks
  ASSERT_EQ(Restart(), 1);
  std::string drawn;
  g_hook = [&](HWND dlg) {
    EXPECT_GE(ItemOf(dlg, "RDTODD.DLL", &drawn), 0);
    SendMessage(dlg, WM_COMMAND, 111, 0);
  };
  EXPECT_EQ(_LVIDVIEWINFODLG(), 1);
  EXPECT_NE(drawn.find("TextOut 8 18 \"Invalid File Id [1029]\""), std::string::npos) << drawn;
}

TEST_F(InfoDialog, ASecondOpenEndsAtOnceAndRebuildIsSeenNextTime) {
  Install("rdtgood", "RDTGOOD.DLL");
  ASSERT_EQ(Restart(), 1);
  int nested = -1, countAfter = -1, rebuiltCount = -1;
  std::string group;
  int depth = 0;
  g_hook = [&](HWND dlg) {
    if (depth > 0) {  // the nested dialog, already ended by its own start
      nested = IsWindowVisible(dlg) ? 1 : 0;
      return;
    }
    ++depth;
    EXPECT_EQ(_LVIDVIEWINFODLG(), 1);  // ends at once
    --depth;
    countAfter = int(SendMessage(GetDlgItem(dlg, 116), LB_GETCOUNT, 0, 0));
    // A reader installed meanwhile appears after "Rebuild All".
    Install("rdtdupa", "RDTDUPA.DLL");
    SendMessage(dlg, WM_COMMAND, 115, 0);
    group = Text(dlg, 112);
    rebuiltCount = int(SendMessage(GetDlgItem(dlg, 116), LB_GETCOUNT, 0, 0));
    SendMessage(dlg, WM_COMMAND, 111, 0);
  };
  EXPECT_EQ(_LVIDVIEWINFODLG(), 1);
  EXPECT_EQ(countAfter, 1);
  EXPECT_EQ(group, "Extended Information");
  EXPECT_EQ(rebuiltCount, 2);
  // The rebuilt id list is the one reader access uses now: 1003 is served by the new reader.
  EXPECT_EQ(_LVIDHAVEFILTER(1003), 1);
  (void)nested;
}

}  // namespace
