// The sheet engine's option dialogs as the view hosts them, answered by the dialog hook: what
// each shows, what OK stores, that Cancel keeps the block, and what a copy then carries.
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <viewwin.h>

#include "script_reader.h"
#include "view_kit.h"

namespace {

// The block as the engine saves it: size, display flags, formats, RTF and Ami layouts, face,
// point size, print flags.
#pragma pack(push, 1)
struct Block {
  WORD size, display, formats, rtfLayout, amiLayout;
  char face[32];
  WORD points, print;
  BYTE logFont[50];
  BYTE textMetric[31];
};
#pragma pack(pop)
// The fields add up to 10 + 32 + 4 + 50 + 31 = 127 bytes. Without the packing a padding byte would
// make it 128, and Save, which compares sizes, would ignore a block of 127.
static_assert(sizeof(Block) == 127);

Block g_saved;
// Callback that the engine writes its options through. A block of any other size is dropped and
// g_saved keeps its earlier contents, yet the answer is still 1.
int Save(int16_t, int16_t size, void* block) {
  if (size == sizeof g_saved) std::memcpy(&g_saved, block, sizeof g_saved);
  return 1;
}

// A stored block of another size: the engine takes its defaults.
int LoadDamaged(int16_t, int16_t size, void* block) {
  std::memset(block, 0, size_t(size));
  return 1;
}

std::function<void(HWND)> g_answer;
std::string g_template;
// Records which template was shown, then lets the running test's answer drive the dialog. An
// integer resource carries its number in the pointer itself, so it must not be read as a string:
// template 100 is recorded as "100".
void Hook(HWND dlg, LPCSTR name) {
  g_template = IS_INTRESOURCE(name) ? std::to_string(LOWORD(reinterpret_cast<uintptr_t>(name))) : name;
  if (g_answer) g_answer(dlg);
}

void Press(HWND dlg, int id) { SendMessage(dlg, WM_COMMAND, id, MAKELONG(GetDlgItem(dlg, id), BN_CLICKED)); }
// The notification alone does not flip a check box, so the state is toggled first and the dialog
// is told afterwards, as it would be after a real click.
void Click(HWND dlg, int id) {
  CheckDlgButton(dlg, id, !IsDlgButtonChecked(dlg, id));
  Press(dlg, id);
}
// One character per id in the order given, so "10" means that the first box is checked and the
// second is not.
std::string Checks(HWND dlg, std::initializer_list<int> ids) {
  std::string s;
  for (int id : ids) s += IsDlgButtonChecked(dlg, id) ? '1' : '0';
  return s;
}
std::string Enabled(HWND dlg, std::initializer_list<int> ids) {
  std::string s;
  for (int id : ids) s += IsWindowEnabled(GetDlgItem(dlg, id)) ? '1' : '0';
  return s;
}

class SheetOptionsDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    PlxSetDialogHook(Hook);
    ViewKitOptions o;
    o.engines = {{"sheetview.so", std::string(PLX_BIN_DIR) + "/sheetview.so"}};
    kit_ = std::make_unique<ViewKit>(o);
    std::string script = "type 1\ncellinfo\ncolinfo 9 A\ncolinfo 9 B\nsrow t:one t:two\nsrow t:x<y -\neof\n";
    ASSERT_EQ(kit_->View(kit_->Write("sheet.script", script), SCRIPT_FORMAT_ID), PLXVWR_OK);
    ReadAll(kit_->view());
    // Fetches the record of engine 0, the only engine this kit loads, so that the tests can call
    // its procedure directly.
    auto get = reinterpret_cast<BOOL (*)(int, PLXENGINEREC*)>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandle("VIEWWIN"), "PlxVwGetEngine")));
    ASSERT_TRUE(get && get(0, &engine_) && engine_.proc);
    engine_.proc(0, PLXD_LOADOPTIONS, 0, reinterpret_cast<LPARAM>(&LoadDamaged), nullptr);
  }
  // Runs even when an assertion stopped SetUp early, hence the test of engine_.proc. Loading the
  // defaults again keeps one test's stored options out of the next.
  void TearDown() override {
    if (engine_.proc) engine_.proc(0, PLXD_LOADOPTIONS, 0, reinterpret_cast<LPARAM>(&LoadDamaged), nullptr);
    PlxSetDialogHook(nullptr);
    g_answer = nullptr;
  }
  // Shows the option dialog of one kind and returns the engine's answer: 1 after OK, 0 after
  // Cancel or when there is no dialog. The template name is cleared first, so an empty one
  // afterwards means that the hook was not called. The answer is dropped at the end because it may
  // refer to locals of the calling test.
  LRESULT Run(DWORD kind, std::function<void(HWND)> answer) {
    g_answer = std::move(answer);
    g_template.clear();
    PLXDOPTIONSREQ req{kind, kit_->host(), 0};
    LRESULT r = engine_.proc(0, PLXD_DOOPTIONS, 0, reinterpret_cast<LPARAM>(&req), nullptr);
    g_answer = nullptr;
    return r;
  }
  // Reads the options back through the save callback, so the tests compare what the engine would
  // store and not what the dialog displayed.
  Block Saved() {
    engine_.proc(0, PLXD_SAVEOPTIONS, 0, reinterpret_cast<LPARAM>(&Save), nullptr);
    return g_saved;
  }
  std::unique_ptr<ViewKit> kit_;
  PLXENGINEREC engine_{};
};

TEST_F(SheetOptionsDialogs, DisplayAndPrintStoreTheirBoxesAndCancelKeepsThem) {
  std::string seen;
  EXPECT_EQ(Run(4, [&](HWND d) { seen = Checks(d, {104}); Click(d, 104); Press(d, IDOK); }), 1);
  EXPECT_EQ(g_template, "100");
  EXPECT_EQ(seen, "1");
  EXPECT_EQ(Saved().display, 0);
  // The second run sees the box cleared by the first. It checks the box again but cancels, so the
  // stored 0 must stay.
  EXPECT_EQ(Run(4, [&](HWND d) { seen = Checks(d, {104}); Click(d, 104); Press(d, IDCANCEL); }), 0);
  EXPECT_EQ(seen, "0");
  EXPECT_EQ(Saved().display, 0);

  EXPECT_EQ(Run(2, [&](HWND d) { seen = Checks(d, {129, 128}); Click(d, 128); Press(d, IDOK); }), 1);
  EXPECT_EQ(g_template, "200");
  EXPECT_EQ(seen, "11");
  // Both boxes start checked and 128 is cleared, so the 1 that remains belongs to box 129.
  EXPECT_EQ(Saved().print, 1);
  EXPECT_EQ(Run(2, [&](HWND d) { seen = Checks(d, {129, 128}); Click(d, 129); Press(d, IDCANCEL); }), 0);
  EXPECT_EQ(seen, "10");
  EXPECT_EQ(Saved().print, 1);
}

TEST_F(SheetOptionsDialogs, ClipboardLayoutsGreyWithTheirFormatAndKeepTheirValue) {
  // This order fixes the meaning of the seven digits compared below: "1110000" means that 117, 122
  // and 126 are checked by default.
  const auto formats = {117, 122, 126, 118, 123, 120, 125};
  std::string seen, greyed;
  EXPECT_EQ(Run(1, [&](HWND d) {
              seen = Checks(d, formats) + " " + Checks(d, {106, 107, 108}) + " " + Checks(d, {127, 111, 116});
              Click(d, 122);  // RTF off: its layouts grey out
              greyed = Enabled(d, {106, 107, 108}) + Enabled(d, {127, 111, 116});
              Press(d, 111);  // Ami with optimized tabs
              Click(d, 123);  // Professional Write Plus on
              Press(d, IDOK);
            }),
            1);
  EXPECT_EQ(g_template, "300");
  EXPECT_EQ(seen, "1110000 001 001");
  EXPECT_EQ(greyed, "000111");
  Block b = Saved();
  // Boxes 117 and 126 stay, 122 goes and 123 is added, which leaves three bits: 0x01 + 0x04 + 0x40
  // = 0x45.
  EXPECT_EQ(b.formats, 0x01 | 0x04 | 0x40);
  // Layouts are stored as positions counted from 1. The third RTF button stays selected although
  // greyed, giving 3, and 111 is the second Ami button, giving 2.
  EXPECT_EQ(b.rtfLayout, 3);
  EXPECT_EQ(b.amiLayout, 2);
  EXPECT_STREQ(b.face, "Helv");
  EXPECT_EQ(b.points, 10);
  // The same layout comes back greyed, and again when RTF is checked.
  EXPECT_EQ(Run(1, [&](HWND d) {
              seen = Checks(d, {106, 107, 108}) + " " + Enabled(d, {106, 107, 108});
              Click(d, 122);
              greyed = Enabled(d, {106, 107, 108});
              Press(d, IDCANCEL);
            }),
            0);
  EXPECT_EQ(seen, "001 000");
  EXPECT_EQ(greyed, "111");
  EXPECT_EQ(Saved().formats, 0x45);
}

TEST_F(SheetOptionsDialogs, ClipboardFontComesFromTheListsWithItsMetrics) {
  EXPECT_EQ(Run(1, [&](HWND d) {
              HWND sizes = GetDlgItem(d, 114);
              LRESULT n = SendMessage(sizes, CB_GETCOUNT, 0, 0);
              // The entry is found by its item data, not by its text. If no entry holds 14, the
              // selection does not move and the check of the stored points fails.
              for (LRESULT i = 0; i < n; i++)
                if (SendMessage(sizes, CB_GETITEMDATA, i, 0) == 14) SendMessage(sizes, CB_SETCURSEL, i, 0);
              // CB_SETCURSEL sends no CBN_SELCHANGE, so the dialog has to be notified by hand.
              SendMessage(d, WM_COMMAND, 114, MAKELONG(sizes, CBN_SELCHANGE));
              Press(d, IDOK);
            }),
            1);
  Block b = Saved();
  EXPECT_EQ(b.points, 14);
  TEXTMETRIC tm;
  std::memcpy(&tm, b.textMetric, sizeof tm);
  EXPECT_GT(tm.tmAveCharWidth, 0);
  EXPECT_GT(tm.tmHeight, 14);
}

TEST_F(SheetOptionsDialogs, NoFormatCheckedCopiesNothing) {
  EXPECT_EQ(Run(1, [&](HWND d) {
              // These three are the formats checked by default, so clicking each once leaves none.
              for (int id : {117, 122, 126}) Click(d, id);
              Press(d, IDOK);
            }),
            1);
  EXPECT_EQ(Saved().formats, 0);
  ASSERT_TRUE(OpenClipboard(kit_->host()));
  EmptyClipboard();
  // Puts something on the clipboard first, so that finding it empty later proves the copy cleared
  // it. The clipboard owns the memory from here on, so it is not freed.
  SetClipboardData(CF_TEXT, GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4));
  CloseClipboard();
  SendMessage(kit_->view(), PLXVW_SELECTALL, 0, 0);
  SendMessage(kit_->view(), PLXVW_COPY, 0, 0);
  ASSERT_TRUE(OpenClipboard(kit_->host()));
  EXPECT_EQ(EnumClipboardFormats(0), 0u);
  CloseClipboard();
}

TEST_F(SheetOptionsDialogs, KindsWithoutADialogShowNone) {
  // 3 combines the valid kinds 1 and 2, and 0x10004 has the valid kind 4 in its low word, so
  // neither a bit test nor a cut to 16 bits would pass here.
  for (DWORD kind : {8u, 3u, 0x10004u}) {
    EXPECT_EQ(Run(kind, [](HWND d) { Press(d, IDOK); }), 0);
    EXPECT_EQ(g_template, "");
  }
}

}  // namespace
