// The print and clipboard options dialogs of the library itself (its templates and preview are
// the module's resources), driven through PLXD_DOOPTIONS as the view drives them, and the
// scroll-bar setter.
#include <cstring>
#include <functional>

#include <graphicopts.h>
#include <utils.h>

#include "fixture.h"

namespace {

// Drives the print and clipboard dialogs of bitmapview.so and checks the option words they leave
// behind, then checks scroll ranges and positions on two bare scroll-bar controls. A dialog test
// stores a callback in g_press and sends PLXD_DOOPTIONS. The dialog hook records the template and
// runs the callback, which works the buttons and closes the dialog. Option words travel through
// g_words, which the load callback reads from and the save callback writes to, so a test must load
// before it opens a dialog and save after it.
std::function<void(HWND)> g_press;
WORD g_template = 0;
std::vector<DWORD> g_help;

void OnDialog(HWND dlg, LPCSTR name) {
  // A template named by a string is recorded as 0, the same value as no dialog at all.
  g_template = IS_INTRESOURCE(name) ? WORD(uintptr_t(name)) : 0;
  if (g_press) g_press(dlg);
}

BOOL OnHelp(HWND, LPCSTR, UINT, DWORD data) {
  g_help.push_back(data);
  return TRUE;
}

// Sends only the notification and leaves the check state alone, so callers set the button first
// and then press it.
void Press(HWND dlg, int id) { SendMessage(dlg, WM_COMMAND, id, MAKELONG(GetDlgItem(dlg, id), BN_CLICKED)); }

WORD g_words[5];
int TakeWords(int16_t, int16_t size, void* block) {
  std::memcpy(g_words, block, size_t(size));
  return 1;
}
int GiveWords(int16_t, int16_t size, void* block) {
  std::memcpy(block, g_words, size_t(size));
  return 1;
}

// bitmapview.so as the view loads it, with its own option block.
class Module : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_ = LoadLibrary((std::string(PLX_BIN_DIR) + "/bitmapview.so").c_str());
    ASSERT_GE(uintptr_t(lib_), 32u);
    // The display procedure is looked up by ordinal 100, not by name.
    proc_ = reinterpret_cast<PLXDISPLAYPROC>(reinterpret_cast<void*>(GetProcAddress(lib_, MAKEINTRESOURCE(100))));
    ASSERT_NE(proc_, nullptr);
    PlxSetDialogHook(OnDialog);
    PlxSetHelpHook(OnHelp);
    _UTSETHELPINFO("LV.HLP", 0);
    Load({2, 0, 1, 7, 0});
  }
  void TearDown() override {
    PlxSetDialogHook(nullptr);
    PlxSetHelpHook(nullptr);
    g_press = nullptr;
    g_help.clear();
    // TearDown also runs when an assertion in SetUp fails, and a handle below 32 is a load error,
    // not a library to free.
    if (uintptr_t(lib_) >= 32) FreeLibrary(lib_);
  }
  // Copies five words whatever the vector's size, so callers must pass at least five.
  void Load(std::vector<WORD> words) {
    std::memcpy(g_words, words.data(), sizeof g_words);
    proc_(0, PLXD_LOADOPTIONS, 0, reinterpret_cast<LPARAM>(&GiveWords), nullptr);
  }
  std::vector<WORD> Saved() {
    // Filled with 0xFFFF first, so a word the module fails to write can't pass for one left over
    // from Load.
    std::memset(g_words, 0xFF, sizeof g_words);
    proc_(0, PLXD_SAVEOPTIONS, 0, reinterpret_cast<LPARAM>(&TakeWords), nullptr);
    return std::vector<WORD>(g_words, g_words + 5);
  }
  LRESULT Options(DWORD kind, std::function<void(HWND)> press) {
    g_press = std::move(press);
    // Cleared on each call, so a nonzero value afterwards proves that this request opened a
    // dialog.
    g_template = 0;
    PLXDOPTIONSREQ req{kind, 0, 0};
    return proc_(0, PLXD_DOOPTIONS, 0, reinterpret_cast<LPARAM>(&req), nullptr);
  }
  HINSTANCE lib_ = 0;
  PLXDISPLAYPROC proc_ = nullptr;
};

TEST_F(Module, PrintDialogShowsTheWordsAndKeepsThemOnlyOnOK) {
  // Both start opposite to what is expected, so the checks fail if the callback never runs.
  bool original = false, border = true;
  std::string caption;
  EXPECT_EQ(Options(2, [&](HWND dlg) {
              char text[64] = "";
              GetWindowText(dlg, text, sizeof text);
              caption = text;
              original = IsDlgButtonChecked(dlg, 110);
              border = IsDlgButtonChecked(dlg, 103);
              CheckRadioButton(dlg, 110, 111, 111);
              Press(dlg, 111);
              Press(dlg, 101);  // help
              Press(dlg, IDCANCEL);
            }),
            0);
  EXPECT_EQ(g_template, 100);
  EXPECT_EQ(caption, "Print options - Bitmap");
  EXPECT_TRUE(original);
  EXPECT_FALSE(border);
  EXPECT_EQ(g_help, std::vector<DWORD>{1120});
  EXPECT_EQ(Saved(), (std::vector<WORD>{2, 0, 1, 7, 0}));  // cancelled: unchanged
  EXPECT_EQ(Options(2, [](HWND dlg) {
              CheckRadioButton(dlg, 110, 111, 111);
              Press(dlg, 111);
              CheckDlgButton(dlg, 103, 1);
              Press(dlg, 103);
              Press(dlg, IDOK);
            }),
            1);
  // Choosing 111 sets word 1, while checking 103 clears word 2: that word is stored inverted,
  // which is why its initial 1 showed an unchecked box.
  EXPECT_EQ(Saved(), (std::vector<WORD>{2, 1, 0, 7, 0}));
}

TEST_F(Module, PrintPreviewFollowsTheChoices) {
  // The preview's four pictures differ, and the one shown follows the buttons.
  std::vector<std::vector<COLORREF>> shown;
  Options(2, [&](HWND dlg) {
    // Painted as it shows: the preview survives the dialog's own painting.
    ShowWindow(dlg, SW_SHOW);
    UpdateWindow(dlg);
    RECT anchor;
    GetWindowRect(GetDlgItem(dlg, 106), &anchor);
    // GetWindowRect answers in screen coordinates, but GetPixel on the dialog's DC needs client
    // ones.
    POINT at = {anchor.left, anchor.top + 1};
    ScreenToClient(dlg, &at);
    auto grab = [&] {
      HDC dc = GetDC(dlg);
      std::vector<COLORREF> px;
      for (int y = 0; y < 64; y++)
        for (int x = 0; x < 50; x++) px.push_back(GetPixel(dc, at.x + x, at.y + y));
      ReleaseDC(dlg, dc);
      shown.push_back(px);
    };
    // The four grabs change one control at a time: 110 plain, 111 plain, 111 with 103 checked, 110
    // with 103 checked.
    grab();
    CheckRadioButton(dlg, 110, 111, 111);
    Press(dlg, 111);
    grab();
    CheckDlgButton(dlg, 103, 1);
    Press(dlg, 103);
    grab();
    CheckRadioButton(dlg, 110, 111, 110);
    Press(dlg, 110);
    grab();
    Press(dlg, IDCANCEL);
  });
  ASSERT_EQ(shown.size(), 4u);
  for (size_t i = 0; i < 4; i++) {
    int black = 0;
    for (COLORREF c : shown[i]) black += c == RGB(0, 0, 0);
    // More than 100 black pixels out of 50 x 64 shows that a picture was drawn, since blank areas
    // could not pass.
    EXPECT_GT(black, 100) << i;
    for (size_t j = 0; j < i; j++) EXPECT_NE(shown[i], shown[j]) << i << " " << j;
  }
}

TEST_F(Module, ClipboardDialogSetsTheFormatBits) {
  struct Case {
    bool bitmap, palette, dib;
    // Bits do not follow the field order: bitmap is 1, dib 2 and palette 4.
    WORD bits;
  } cases[] = {{false, false, false, 0}, {true, false, false, 1}, {false, false, true, 2}, {true, true, true, 7}, {false, true, false, 4}};
  for (const Case& c : cases) {
    // Reloaded for each case because OK stored the previous bits, and all three boxes must start
    // checked.
    Load({2, 0, 1, 7, 0});
    bool shown[3] = {};
    EXPECT_EQ(Options(1, [&](HWND dlg) {
                shown[0] = IsDlgButtonChecked(dlg, 201), shown[1] = IsDlgButtonChecked(dlg, 202), shown[2] = IsDlgButtonChecked(dlg, 204);
                CheckDlgButton(dlg, 201, c.bitmap);
                CheckDlgButton(dlg, 204, c.palette);
                CheckDlgButton(dlg, 202, c.dib);
                Press(dlg, 206);
                Press(dlg, IDOK);
              }),
              1);
    EXPECT_EQ(g_template, 200);
    EXPECT_TRUE(shown[0] && shown[1] && shown[2]);
    EXPECT_EQ(Saved()[3], c.bits);
  }
  EXPECT_EQ(g_help.back(), 1121u);
  // Cancel keeps the word.
  Load({2, 0, 1, 5, 0});
  EXPECT_EQ(Options(1, [](HWND dlg) {
              CheckDlgButton(dlg, 201, 0);
              Press(dlg, IDCANCEL);
            }),
            0);
  // Had Cancel stored the cleared box 201, 5 would have become 4.
  EXPECT_EQ(Saved()[3], 5);
}

TEST_F(Module, OtherKindsAnswerNothing) {
  // 0x10002 has 2 in its low word, so a kind cut to 16 bits would open the print dialog. The
  // callback presses OK, so an opened dialog would answer 1.
  for (DWORD kind : {0u, 3u, 4u, 0x10002u}) EXPECT_EQ(Options(kind, [](HWND dlg) { Press(dlg, IDOK); }), 0) << kind;
  EXPECT_EQ(g_template, 0);
}

TEST(BitmapScrollBars, RangesPositionsAndEnabledState) {
  HWND h = CreateWindow("SCROLLBAR", "", WS_VISIBLE | SBS_HORZ, 0, 0, 100, 16, 0, 0, 0, nullptr);
  HWND v = CreateWindow("SCROLLBAR", "", WS_VISIBLE | SBS_VERT, 0, 0, 16, 100, 0, 0, 0, nullptr);
  // The range is scaled size less client size, but at least 0, and the position is cut to it. In
  // the third row 300 - 250 gives 50, so position 150 becomes 50. The last row's 39800 exceeds a
  // signed 16-bit value.
  struct Case {
    LONG sw, sh, cw, ch, x, y;   // scaled size, client size, positions before
    LONG hr, vr, nx, ny;         // ranges and positions after
  } cases[] = {
      {50, 40, 100, 100, 7, 9, 0, 0, 0, 0},        // smaller than the window: nothing to scroll
      {300, 200, 100, 100, 50, 60, 200, 100, 50, 60},
      {300, 200, 250, 150, 150, 90, 50, 50, 50, 50},  // the window grew: positions cut back
      {40000, 100, 200, 100, 39000, 0, 39800, 0, 39000, 0},
  };
  for (const Case& c : cases) {
    // Range starts at -1, which no row expects, so the call must fill it in.
    PLXDSCROLLAXIS ha{h, c.sw, c.cw, c.x, -1}, va{v, c.sh, c.ch, c.y, -1};
    PLXDSETSCROLLBARS(ha, va);
    LONG x = ha.position, y = va.position, hr = ha.range, vr = va.range;
    EXPECT_EQ(hr, c.hr);
    EXPECT_EQ(vr, c.vr);
    EXPECT_EQ(x, c.nx);
    EXPECT_EQ(y, c.ny);
    int lo = -1, hi = -1;
    if (c.hr) {
      GetScrollRange(h, SB_CTL, &lo, &hi);
      EXPECT_EQ(hi, c.hr);
    }
    EXPECT_EQ(GetScrollPos(h, SB_CTL), c.nx);
    EXPECT_EQ(GetScrollPos(v, SB_CTL), c.ny);
  }
  DestroyWindow(h);
  DestroyWindow(v);
}

}  // namespace
