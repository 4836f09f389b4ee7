// The option dialogs of the engine library as the view runs them: clipboard formats with boxes
// that change when clicked, and the print aspect and border.
#include <cstring>

#include "fixture.h"

namespace {

struct Module {
  HINSTANCE lib = LoadLibrary((std::string(PLX_BIN_DIR) + "/vectorview.so").c_str());
  PLXDISPLAYPROC proc = lib >= 32 ? reinterpret_cast<PLXDISPLAYPROC>(reinterpret_cast<void*>(GetProcAddress(lib, MAKEINTRESOURCE(100)))) : nullptr;
  ~Module() {
    if (lib >= 32) FreeLibrary(lib);
  }
  LVMOPTIONS Options() {
    static LVMOPTIONS got;
    proc(0, PLXD_SAVEOPTIONS, 0, reinterpret_cast<LPARAM>(+[](int16_t, int16_t size, void* b) {
           std::memcpy(&got, b, size_t(size));
           return 0;
         }),
         nullptr);
    return got;
  }
  LRESULT Run(DWORD kind) {
    PLXDOPTIONSREQ req{kind, 0, 0};
    return proc(0, PLXD_DOOPTIONS, 0, reinterpret_cast<LPARAM>(&req), nullptr);
  }
};

std::string g_template;
int g_initial;

TEST(VectorDialogs, ClipboardBoxesChangeWhenClickedAndOkKeepsThem) {
  Module m;
  ASSERT_TRUE(m.proc);
  PlxSetDialogHook([](HWND dlg, LPCSTR name) {
    g_template = IS_INTRESOURCE(name) ? std::to_string(LOWORD(reinterpret_cast<uintptr_t>(name))) : name;
    g_initial = 0;
    for (int id : {201, 202, 203, 204}) g_initial += IsDlgButtonChecked(dlg, id);
    SendDlgItemMessage(dlg, 201, BM_CLICK, 0, 0);  // bitmap off
    SendDlgItemMessage(dlg, 203, BM_CLICK, 0, 0);  // metafile off
    SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
  });
  EXPECT_EQ(m.Run(1), 1);
  EXPECT_EQ(g_template, "200");
  EXPECT_EQ(g_initial, 4);
  EXPECT_EQ(m.Options().clipFormats, 2 | 4);
  PlxSetDialogHook([](HWND dlg, LPCSTR) {
    EXPECT_TRUE(IsDlgButtonChecked(dlg, 110));  // proportions kept by default
    SendDlgItemMessage(dlg, 111, BM_CLICK, 0, 0);
    SendDlgItemMessage(dlg, 103, BM_CLICK, 0, 0);
    SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
  });
  EXPECT_EQ(m.Run(2), 1);
  EXPECT_EQ(m.Options().printAspect, 0);
  EXPECT_EQ(m.Options().printBorder, 1);
  // Cancel leaves the words alone; a display options request has no dialog.
  PlxSetDialogHook([](HWND dlg, LPCSTR) {
    SendDlgItemMessage(dlg, 110, BM_CLICK, 0, 0);
    SendDlgItemMessage(dlg, IDCANCEL, BM_CLICK, 0, 0);
  });
  EXPECT_EQ(m.Run(2), 0);
  EXPECT_EQ(m.Options().printAspect, 0);
  EXPECT_EQ(m.Run(4), 0);
  PlxSetDialogHook(nullptr);
}

}  // namespace
