// Dialogs from processed templates: windowless items, their chains, and the fault of chains
// left pending by a dialog of another class. One test draws a gallery of every control.
#include <plx/dlgtemplate.h>

#include <sys/stat.h>

#include "ctl_kit.h"

namespace {

// Builds dialog templates in memory, hands them to the layer as numbered resources of a test
// module, and creates dialogs from them by number through the library's calls. A windowless item
// has no window to look at, so the tests ask the dialog itself with KWM_DLGITEMDATA, count its
// children and read painted pixels. DlgProc supplies a brush held in a global that one test sets
// and clears again. The gallery goes another way: its own procedure puts controls into their
// states by id before a picture is saved.
constexpr WORD kCanvasId = 40, kLabelId = 50, kOtherLabelId = 51;

// Of the five items, two are windowless: the canvas with 0x80 and the static with 0x8000. The
// first canvas is spelled in lower case and must still be recognised as the library's class.
const plx::DlgTemplate kKwDialog =
    plx::DlgTemplate(WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 200, 120)
        .Class("KWDialog").Caption("kw").Font(8, "Helv")
        .Item("kwcanvas", 5, 5, 100, 60, kCanvasId, WS_CHILD | WS_VISIBLE | 0x80 | 0x02, "")
        .Item("KWStatic", 10, 70, 80, 10, kLabelId, WS_CHILD | WS_VISIBLE | 0x8000 | 0x10, "Embossed")
        .Item("KWButton", 120, 10, 40, 20, IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP, "")
        .Item("KWCanvas", 120, 40, 40, 20, 41, WS_CHILD | WS_VISIBLE, "")
        .Item(plx::kDlgStatic, 120, 70, 40, 10, 42, WS_CHILD | WS_VISIBLE, "plain");
// Its label has an id that kKwDialog lacks, so an answer for the wrong id shows that items were
// mixed up between the dialogs.
const plx::DlgTemplate kSecondKw =
    plx::DlgTemplate(WS_POPUP | WS_VISIBLE, 10, 10, 100, 60)
        .Class("BorDlgKWDialog")
        .Item("KWStatic", 5, 5, 50, 10, kOtherLabelId, WS_CHILD | 0x8000, "second");
// No class is named here, yet the template still holds a windowless canvas. This is the dialog
// that could leave a chain pending for the next one.
const plx::DlgTemplate kPlain =
    plx::DlgTemplate(WS_POPUP | WS_VISIBLE, 10, 10, 100, 60)
        .Item("KWCanvas", 5, 5, 50, 30, kCanvasId, WS_CHILD | 0x80, "")
        .Item(plx::kDlgButton, 5, 40, 40, 14, IDOK, WS_CHILD | WS_VISIBLE, "OK");

// Every control in every state, for a person to look at.
const plx::DlgTemplate kGallery = [] {
  plx::DlgTemplate t(WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 330, 200);
  t.Class("KWDialog").Caption("hostctl gallery").Font(8, "Helv");
  t.Item("KWCanvas", 2, 2, 326, 196, 90, WS_CHILD | WS_VISIBLE | 0x80 | 0x04, "");
  // Ids are handed out in order of creation: buttons 100 to 103, check boxes 104 to 109, radio
  // buttons 110 to 113. GalleryProc uses these numbers directly, so an item inserted among them
  // shifts its targets.
  WORD id = 100;
  for (int i = 0; i < 4; ++i) t.Item("KWButton", 5 + 40 * i, 5, 36, 24, id++, WS_CHILD | WS_VISIBLE, "");
  for (int i = 0; i < 6; ++i)
    t.Item("KWCheckBox", 5 + 52 * i, 35, 50, 10, id++, WS_CHILD | WS_VISIBLE | BS_3STATE, "Check");
  for (int i = 0; i < 4; ++i)
    t.Item("KWRadioButton", 5 + 52 * i, 50, 50, 10, id++, WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON, "Radio");
  const DWORD statics[] = {0, 0x200, 0x400, 0x100, 0x10, 0x20};
  for (int i = 0; i < 6; ++i)
    t.Item("KWStatic", 5 + 52 * i, 65, 48, 12, id++, WS_CHILD | WS_VISIBLE | statics[i] | SS_CENTER, "Static");
  t.Item("KWStatic", 5, 82, 40, 40, id++, WS_CHILD | WS_VISIBLE | 13, "");
  const DWORD canvases[] = {0x01, 0x02, 0x04, 0x0A, 0x14};
  for (int i = 0; i < 5; ++i) t.Item("KWCanvas", 60 + 30 * i, 85, 26, 20, id++, WS_CHILD | WS_VISIBLE | canvases[i], "");
  const WORD meters[] = {0, 37, 100};
  // The id is 200 plus the position the meter will show, for example 237 for 37, so GalleryProc
  // can derive one from the other.
  for (int i = 0; i < 3; ++i) t.Item("KWMeter", 5 + 70 * i, 130, 64, 12, WORD(200 + meters[i]), WS_CHILD | WS_VISIBLE | 0x02, "");
  t.Item("KWMeter", 220, 110, 12, 40, 299, WS_CHILD | WS_VISIBLE | 0x08 | 0x01, "");
  t.Item("KWSpin", 245, 110, 10, 20, 300, WS_CHILD | WS_VISIBLE, "");
  t.Item("KWSpin", 265, 110, 20, 10, 301, WS_CHILD | WS_VISIBLE | 0x01, "");
  t.Item("KWStatic", 5, 150, 150, 10, 302, WS_CHILD | WS_VISIBLE | 0x8000 | 0x20, "Windowless engraved");
  t.Item("KWCanvas", 5, 165, 150, 20, 303, WS_CHILD | WS_VISIBLE | 0x80 | 0x02, "");
  return t;
}();

// The table reads data() and size() while it is initialised, and objects in one file are
// initialised in order of definition, so it must stay below the templates.
const PLXRESOURCE kResources[] = {
    {RT_DIALOG, 100, nullptr, kKwDialog.data(), kKwDialog.size()},
    {RT_DIALOG, 101, nullptr, kSecondKw.data(), kSecondKw.size()},
    {RT_DIALOG, 102, nullptr, kPlain.data(), kPlain.size()},
    {RT_DIALOG, 103, nullptr, kGallery.data(), kGallery.size()},
    PLX_RESOURCE_END,
};
const PLXEXPORT kNoExports[] = {PLX_EXPORT_END};

// Zero means that DlgProc gives no brush, which is the case for every test that does not set one.
HBRUSH g_canvasBrush = 0;
BOOL CALLBACK DlgProc(HWND dlg, UINT msg, WPARAM, LPARAM lParam) {
  // The high word of lParam tells which attribute is wanted. The answer goes back through
  // KPSETCTLBRUSH, not through the return value, which is FALSE either way.
  if (msg == KWM_GETCTLATTR && HIWORD(lParam) == KWATTR_CANVAS && g_canvasBrush) KPSETCTLBRUSH(dlg, g_canvasBrush);
  return FALSE;
}

class DialogTest : public CtlTest {
 protected:
  void SetUp() override {
    CtlTest::SetUp();
    host_ = PlxRegisterModule("DLGHOST", kNoExports, kResources);
  }
  // Walks the direct children only; a windowless item has no window and so is not counted.
  int Children(HWND dlg) {
    int n = 0;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
    return n;
  }
  HINSTANCE host_ = 0;
};

TEST_F(DialogTest, WindowlessItemsLeaveTheTemplateAndArePainted) {
  // The brush must exist before the dialog paints and may be deleted only after the dialog is
  // gone.
  g_canvasBrush = CreateSolidBrush(RGB(255, 0, 0));
  HWND dlg = KPCREATEDIALOG(host_, MAKEINTRESOURCE(100), parent_, DlgProc);
  ASSERT_TRUE(IsWindow(dlg));
  EXPECT_EQ(Children(dlg), 3);  // the button, the windowed canvas, the plain static
  EXPECT_EQ(DWORD(SendMessage(dlg, KWM_DLGITEMDATA, kLabelId, 0)), DWORD(WS_CHILD | WS_VISIBLE | 0x8000 | 0x10));
  EXPECT_EQ(DWORD(SendMessage(dlg, KWM_DLGITEMDATA, kCanvasId, 0)), DWORD(WS_CHILD | WS_VISIBLE | 0x80 | 0x02));
  // An unknown id gives 0, which is why the other tests can read any nonzero answer as "this
  // dialog has the item".
  EXPECT_EQ(SendMessage(dlg, KWM_DLGITEMDATA, 999, 0), 0);
  Paint(dlg);
  // The canvas item's place in dialog units: 5 + 100 = 105 and 5 + 60 = 65. MapDialogRect turns it
  // into pixels for this dialog's font.
  RECT rc{5, 5, 105, 65};
  MapDialogRect(dlg, &rc);
  EXPECT_EQ(Pixel(dlg, rc.left + 3, rc.top + 3), RGB(255, 0, 0));  // the panel, behind the controls
  EXPECT_EQ(Pixel(dlg, rc.left, rc.top + 3), RGB(128, 128, 128));  // its sunken frame
  DestroyWindow(dlg);
  DeleteObject(g_canvasBrush);
  g_canvasBrush = 0;
}

// Both dialogs are alive while they are asked, so each must keep its own chain rather than share
// the latest one.
TEST_F(DialogTest, EachDialogGetsOnlyItsOwnItems) {
  HWND a = KPCREATEDIALOG(host_, MAKEINTRESOURCE(100), parent_, DlgProc);
  HWND b = KPCREATEDIALOGPARAM(host_, MAKEINTRESOURCE(101), parent_, DlgProc, 7);
  ASSERT_TRUE(IsWindow(a));
  ASSERT_TRUE(IsWindow(b));
  EXPECT_EQ(SendMessage(a, KWM_DLGITEMDATA, kOtherLabelId, 0), 0);
  EXPECT_NE(SendMessage(b, KWM_DLGITEMDATA, kOtherLabelId, 0), 0);
  EXPECT_EQ(SendMessage(b, KWM_DLGITEMDATA, kLabelId, 0), 0);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(DialogTest, APlainDialogDoesNotBlockTheNextOne) {
  HWND plain = KPCREATEDIALOG(host_, MAKEINTRESOURCE(102), parent_, DlgProc);
  ASSERT_TRUE(IsWindow(plain));
  EXPECT_EQ(Children(plain), 1);
  DestroyWindow(plain);
  HWND kw = KPCREATEDIALOG(host_, MAKEINTRESOURCE(100), parent_, DlgProc);
  // Tested apart from IsWindow, because 0xFFFF is not null and a mere check for zero would take it
  // for a window.
  ASSERT_NE(kw, HWND(0xFFFF));
  EXPECT_TRUE(IsWindow(kw));
  EXPECT_NE(SendMessage(kw, KWM_DLGITEMDATA, kLabelId, 0), 0);
  DestroyWindow(kw);
}

TEST_F(DialogTest, ModalThroughTheSystemNamedOrdinal) {
  using DialogBoxFn = int (*)(HINSTANCE, LPCSTR, HWND, DLGPROC);
  auto box = reinterpret_cast<DialogBoxFn>(reinterpret_cast<void*>(GetProcAddress(lib_, MAKEINTRESOURCE(22))));
  ASSERT_TRUE(box);
  // Static, because a lambda that becomes a plain function pointer cannot capture locals. It is
  // set anew to -1 on each run: -1 means the hook never ran, 0 that the label was missing, 1 that
  // it was found.
  static int seen;
  seen = -1;
  // The hook closes the dialog from inside the modal call, which would otherwise wait for input.
  // The 5 given to EndDialog must come back as the call's result.
  PLXDIALOGHOOK old = PlxSetDialogHook([](HWND dlg, LPCSTR) {
    seen = int(SendMessage(dlg, KWM_DLGITEMDATA, kLabelId, 0) != 0);
    EndDialog(dlg, 5);
  });
  EXPECT_EQ(box(host_, MAKEINTRESOURCE(100), parent_, DlgProc), 5);
  PlxSetDialogHook(old);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(KPDIALOGBOX(host_, MAKEINTRESOURCE(999), parent_, DlgProc), -1);  // no such template
}

BOOL CALLBACK GalleryProc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  // Button 100 stays as created; 101 is shown pressed, 102 as the default button and 103 disabled.
  SendDlgItemMessage(dlg, 101, BM_SETSTATE, 1, 0);
  SendDlgItemMessage(dlg, 102, BM_SETSTYLE, 1, 0);
  EnableWindow(GetDlgItem(dlg, 103), FALSE);
  // Check boxes: unchecked, checked, pressed, pressed checked, third state, third state checked.
  for (int i = 0; i < 6; ++i) {
    HWND c = GetDlgItem(dlg, WORD(104 + i));
    if (i == 1 || i == 3 || i == 5) SendMessage(c, BM_SETCHECK, 1, 0);
    if (i == 2 || i == 3) SendMessage(c, BM_SETSTATE, 1, 0);
    if (i >= 4) SendMessage(c, BM_SETCHECK, 2, 0);
  }
  // Bit 0 of i means checked and i >= 2 means pressed, so the four show plain, checked, pressed,
  // and pressed checked.
  for (int i = 0; i < 4; ++i) {
    HWND r = GetDlgItem(dlg, WORD(110 + i));
    if (i & 1) SendMessage(r, BM_SETCHECK, 1, 0);
    if (i >= 2) SendMessage(r, BM_SETSTATE, 1, 0);
  }
  for (WORD pos : {0, 37, 100}) SendDlgItemMessage(dlg, WORD(200 + pos), KWM_SETPOS, pos, 0);
  SendDlgItemMessage(dlg, 299, KWM_SETPOS, 60, 0);
  return TRUE;
}

TEST_F(DialogTest, GalleryOfEveryControlAsPng) {
  PlxSetFixedMetricFonts(FALSE);  // real faces, for the eye
  HWND dlg = KPCREATEDIALOG(host_, MAKEINTRESOURCE(103), 0, GalleryProc);
  ASSERT_TRUE(IsWindow(dlg));
  PlxPumpUntilIdle();
  InvalidateRect(dlg, nullptr, TRUE);
  // The children are invalidated one by one as well, so that the pump below repaints them before
  // the snapshot.
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) InvalidateRect(c, nullptr, TRUE);
  PlxPumpUntilIdle();
  std::string path = std::string(PLX_BIN_DIR) + "/../hostctl_gallery.png";
  ASSERT_TRUE(PlxSnapshot(dlg, path.c_str()));
  struct stat st{};
  EXPECT_EQ(stat(path.c_str(), &st), 0);
  // Only the file's presence and a size above 1000 bytes are checked; the picture itself is left
  // to the eye.
  EXPECT_GT(st.st_size, 1000);
  DestroyWindow(dlg);
  // The font setting outlives this test, so it is put back for those that follow.
  PlxSetFixedMetricFonts(TRUE);
}

}  // namespace
