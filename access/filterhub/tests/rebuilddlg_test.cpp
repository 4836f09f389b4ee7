// The rebuild dialog at start-up: shown when the lists are rebuilt, and only then.
#include <algorithm>
#include <string>
#include <vector>

#include "hub_fixture.h"

namespace {

// Watches the rebuild dialog from inside while the filter lists are initialised. The fixture
// clears the shared g_seen and the automation record, then installs Hook, which captures the
// dialog's texts and rectangle and puts ProgressSpy in front of its progress line. The tests then
// compare what was captured with the number of recorded dialogs and with the lists themselves.
struct Seen {
  std::vector<std::string> lines;     // 101, 102, 103 when the dialog came up
  std::vector<std::string> progress;  // every text the progress line was given
  RECT rect{};
  bool endAtOnce = false;
} g_seen;

WNDPROC g_oldStatic = nullptr;
LRESULT CALLBACK ProgressSpy(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The text is copied because the pointer need only stay valid while the message is handled.
  if (msg == WM_SETTEXT) g_seen.progress.push_back(reinterpret_cast<LPCSTR>(lParam));
  return CallWindowProc(g_oldStatic, w, msg, wParam, lParam);
}

// Control 103's opening text goes into lines; progress receives only texts set after the
// subclassing below.
void Hook(HWND dlg, LPCSTR name) {
  if (!name || std::string(name) != "PlxFaIdRebuildDlg") return;
  for (int id : {101, 102, 103}) {
    char t[128] = "";
    GetDlgItemText(dlg, id, t, sizeof t);
    g_seen.lines.push_back(t);
  }
  GetWindowRect(dlg, &g_seen.rect);
  HWND line = GetDlgItem(dlg, 103);
  g_oldStatic = reinterpret_cast<WNDPROC>(SetWindowLongPtr(line, GWL_WNDPROC, reinterpret_cast<intptr_t>(&ProgressSpy)));
  if (g_seen.endAtOnce) EndDialog(dlg, 0);
}

// The count accumulates from the last clearing of the record, so it spans restarts within one
// test.
int RebuildDialogsRun() {
  int n = 0;
  for (int i = 0; i < PlxGetAutomationRecordCount(); ++i) {
    PLXAUTORECORD rec{};
    PlxGetAutomationRecord(i, &rec);
    if (rec.kind == PLXREC_DIALOG && std::string(rec.name) == "PlxFaIdRebuildDlg") ++n;
  }
  return n;
}

class RebuildDialog : public HubTest {
 protected:
  void SetUp() override {
    HubTest::SetUp();
    g_seen = Seen{};
    PlxClearAutomationRecord();
    PlxSetDialogHook(Hook);
  }
  void TearDown() override {
    PlxSetDialogHook(nullptr);
    HubTest::TearDown();
  }
};

TEST_F(RebuildDialog, AFreshChainFileRebuildsUnderTheDialogNamingEachFormatAndReader) {
  Install("rdtgood");
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  EXPECT_EQ(RebuildDialogsRun(), 1);
  EXPECT_EQ(g_seen.lines,
            (std::vector<std::string>{"PLX Viewer Window", "Generating filter list for instant restart", "Waiting"}));
  // Centred on the screen.
  int w = g_seen.rect.right - g_seen.rect.left, h = g_seen.rect.bottom - g_seen.rect.top;
  // Also fails if the hook never ran, since the empty rectangle gives 0 > 0.
  EXPECT_GT(w, h);
  EXPECT_EQ(g_seen.rect.left, (GetSystemMetrics(SM_CXSCREEN) - w) / 2);
  EXPECT_EQ(g_seen.rect.top, (GetSystemMetrics(SM_CYSCREEN) - h) / 2);
  // Every format of the table, then the reader file.
  ASSERT_EQ(g_seen.progress.size(), 156u);
  // back() needs a non-empty list, which the size assertion guarantees.
  EXPECT_EQ(g_seen.progress.back(), "RDTGOOD.DLL");
  char name[32] = {};
  ASSERT_EQ(_LVIDGETNAME(1218, name), 1);
  EXPECT_NE(std::find(g_seen.progress.begin(), g_seen.progress.end(), name), g_seen.progress.end());
  EXPECT_EQ(_LVIDHAVEFILTER(1000), 1);
}

TEST_F(RebuildDialog, LastsOnlyForARebuild) {
  Install("rdtgood");
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  ASSERT_EQ(RebuildDialogsRun(), 1);
  ASSERT_EQ(Restart(), 1);  // nothing changed: the lists are current
  // Still 1 in total, so the restart added no dialog.
  EXPECT_EQ(RebuildDialogsRun(), 1);
  Install("rdtdupa");  // another reader file: rebuilt again
  ASSERT_EQ(Restart(), 1);
  EXPECT_EQ(RebuildDialogsRun(), 2);
  EXPECT_EQ(_LVIDHAVEFILTER(1003), 1);
}

TEST_F(RebuildDialog, ADialogEndedBeforeItsCommandStillLeavesTheListsRebuilt) {
  // Must follow SetUp, which resets g_seen.
  g_seen.endAtOnce = true;
  Install("rdtgood");
  ASSERT_EQ(_LVIDINIT(chainFile_), 1);
  EXPECT_EQ(RebuildDialogsRun(), 1);
  // The hook ended the dialog before any progress text reached the spy.
  EXPECT_TRUE(g_seen.progress.empty());
  EXPECT_EQ(_LVIDHAVEFILTER(1000), 1);
  char name[32] = {};
  EXPECT_EQ(_LVIDGETNAME(1054, name), 1);
  EXPECT_STREQ(name, "Word for Windows 1.x");
}

}  // namespace
