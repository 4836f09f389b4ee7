// The PDF printer: documents, pages and bands, aborts, the output file, capabilities and the
// driver's set-up.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "gdi_test_util.h"
#include "test_env.h"

namespace {

// A file that cannot be opened gives an empty string, not an error, so a missing PDF shows up as a
// failed check on its contents or a page count of 0.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Page objects, not the page tree ("/Type /Pages").
int CountPages(const std::string& pdf) {
  int n = 0;
  // The searched text is 11 characters long, so at + 11 is the character after a match: an 's'
  // there means the page tree. A match at the very end of the data has no such character and
  // counts as a page.
  for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    if (at + 11 >= pdf.size() || pdf[at + 11] != 's') ++n;
  return n;
}

// A null value deletes the key, so the driver falls back to its defaults. The set-up dialog test
// saves A4 landscape in this profile section; left there, it would break the tests that expect
// Letter.
void ResetSettings() {
  WriteProfileString("PDF Printer", "Paper", nullptr);
  WriteProfileString("PDF Printer", "Orientation", nullptr);
}

// The print file is a setting of the whole process, not of a DC. Each test therefore points it at
// its own temporary directory before printing, and TearDown clears it before dir_ is destroyed, so
// that no later print job aims at this test's path.
class Printer : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_.File("out.pdf");
    PlxSetPrintFile(file_.c_str());
    ResetSettings();
  }
  void TearDown() override {
    PlxSetPrintFile(nullptr);
  }
  ScopedTempDir dir_;
  std::string file_;
};

// Coordinates are device pixels at 300 per inch: the 50-pixel em height is 50 * 72 / 300 = 12
// points. The old font goes back into the DC before the new one is deleted, because a selected
// object must not be deleted.
void DrawPage(HDC dc, const char* text) {
  HFONT f = CreateFont(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(dc, f);
  TextOut(dc, 300, 300, text, int(strlen(text)));
  SelectObject(dc, old);
  DeleteObject(f);
  Rectangle(dc, 300, 500, 1200, 900);
  Ellipse(dc, 1300, 500, 2000, 900);
  MoveTo(dc, 300, 1000);
  LineTo(dc, 2000, 1000);
}

TEST_F(Printer, TwoPagesWithTextAndShapes) {
  HDC dc = CreateDC("PLXPDF", "PDF Printer", "FILE:", nullptr);
  ASSERT_NE(dc, 0);
  ASSERT_GT(Escape(dc, STARTDOC, 4, "Test", nullptr), 0);
  // Page one in bands: the whole page, then the empty band that ends it.
  RECT band;
  ASSERT_GT(Escape(dc, NEXTBAND, 0, nullptr, &band), 0);
  EXPECT_EQ(band.left, 0);
  // Letter paper at 300 pixels per inch: 8.5 * 300 = 2550 across and 11 * 300 = 3300 down.
  EXPECT_EQ(band.right, 2550);
  EXPECT_EQ(band.bottom, 3300);
  DrawPage(dc, "First page");
  ASSERT_GT(Escape(dc, NEXTBAND, 0, nullptr, &band), 0);
  EXPECT_TRUE(IsRectEmpty(&band));
  // Page two in one frame.
  DrawPage(dc, "Second page");
  // NEWFRAME closes page two, as the empty band closed page one. Drawing for page two began
  // without any call to open a page.
  ASSERT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
  ASSERT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
  EXPECT_TRUE(DeleteDC(dc));

  std::string pdf = ReadFile(file_);
  ASSERT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
  EXPECT_EQ(CountPages(pdf), 2);
  // The page in points: 2550 * 72 / 300 = 612 and 3300 * 72 / 300 = 792. The match is on exact
  // text, so the spacing inside the brackets matters.
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos);
  // The text is set in an embedded font, not painted as pictures.
  EXPECT_NE(pdf.find("/Type /Font"), std::string::npos);
  // As a prefix this also matches /FontFile2 and /FontFile3, so the kind of embedded font program
  // does not matter.
  EXPECT_NE(pdf.find("/FontFile"), std::string::npos);
}

TEST_F(Printer, AbortLeavesNoFile) {
  // Statics, because only a lambda without captures converts to the plain function pointer
  // ABORTPROC. They are set again below since they keep their values if the test is repeated in
  // one process.
  static int calls;
  static bool allow;
  calls = 0;
  allow = true;
  ABORTPROC proc = [](HDC, int) -> BOOL {
    ++calls;
    return allow;
  };
  HDC dc = CreateDC("PLXPDF", "PDF Printer", "FILE:", nullptr);
  // The callback travels in the input data argument itself, cast to LPCSTR, with a count of 0.
  ASSERT_GT(Escape(dc, SETABORTPROC, 0, reinterpret_cast<LPCSTR>(proc), nullptr), 0);
  ASSERT_GT(Escape(dc, STARTDOC, 4, "Test", nullptr), 0);
  EXPECT_TRUE(Exists(file_));
  RECT band;
  ASSERT_GT(Escape(dc, NEXTBAND, 0, nullptr, &band), 0);
  EXPECT_EQ(calls, 1);  // before the band
  DrawPage(dc, "Cancelled");
  allow = false;
  // The callback now returns FALSE, so NEXTBAND reports the abort and the file is gone at once,
  // before the DC is deleted. The ENDDOC that follows must fail and must not bring the file back.
  EXPECT_EQ(Escape(dc, NEXTBAND, 0, nullptr, &band), SP_APPABORT);
  EXPECT_FALSE(Exists(file_));
  EXPECT_LT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
  DeleteDC(dc);
  EXPECT_FALSE(Exists(file_));

  // ABORTDOC, and a DC deleted mid-document, remove the partial file too.
  for (bool viaEscape : {true, false}) {
    dc = CreateDC("PLXPDF", "PDF Printer", "FILE:", nullptr);
    ASSERT_GT(Escape(dc, STARTDOC, 4, "Test", nullptr), 0);
    DrawPage(dc, "Partial");
    // One page is complete by now, so the test shows that even finished pages are discarded when
    // the document never reaches ENDDOC.
    ASSERT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
    EXPECT_TRUE(Exists(file_));
    if (viaEscape) {
      EXPECT_GT(Escape(dc, ABORTDOC, 0, nullptr, nullptr), 0);
    }
    DeleteDC(dc);
    EXPECT_FALSE(Exists(file_)) << viaEscape;
  }
}

TEST_F(Printer, DefaultFileIsNumberedInTheCurrentDirectory) {
  // Drops the path that SetUp chose, so the driver has to name the file itself.
  PlxSetPrintFile(nullptr);
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  // Each round leaves its file in place, which makes the next one take a new number: print.pdf,
  // print1.pdf, then print2.pdf.
  for (int i = 0; i < 3; ++i) {
    HDC dc = CreateDC("PLXPDF", nullptr, "FILE:", nullptr);
    ASSERT_GT(Escape(dc, STARTDOC, 0, "", nullptr), 0);
    Escape(dc, NEWFRAME, 0, nullptr, nullptr);
    ASSERT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    DeleteDC(dc);
  }
  // The names are relative, so they must be read before the working directory is put back.
  for (const char* name : {"print.pdf", "print1.pdf", "print2.pdf"}) {
    EXPECT_EQ(CountPages(ReadFile(name)), 1) << name;
    ::unlink(name);
  }
  ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(Printer, CapsAndDevmode) {
  HDC ic = CreateIC("PLXPDF", "PDF Printer", "FILE:", nullptr);
  ASSERT_NE(ic, 0);
  EXPECT_EQ(GetDeviceCaps(ic, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 300);
  EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 300);
  EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 2550);
  EXPECT_EQ(GetDeviceCaps(ic, VERTRES), 3300);
  // Millimetres, rounded: 8.5 * 25.4 = 215.9 gives 216, and 11 * 25.4 = 279.4 gives 279.
  EXPECT_EQ(GetDeviceCaps(ic, HORZSIZE), 216);
  EXPECT_EQ(GetDeviceCaps(ic, VERTSIZE), 279);
  EXPECT_TRUE(GetDeviceCaps(ic, RASTERCAPS) & RC_BANDING);
  EXPECT_LT(Escape(ic, STARTDOC, 0, "", nullptr), 0);  // an IC prints nothing
  DeleteDC(ic);

  DEVMODE dm{};
  // With mode 0 and no buffers the call only answers how many bytes a DEVMODE needs.
  ASSERT_EQ(ExtDeviceMode(0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0), int(sizeof(DEVMODE)));
  ASSERT_EQ(ExtDeviceMode(0, 0, &dm, nullptr, nullptr, nullptr, nullptr, DM_COPY), IDOK);
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(dm.dmSize, sizeof(DEVMODE));
  dm.dmPaperSize = DMPAPER_A4;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  HDC dc = CreateDC("PLXPDF", "PDF Printer", "FILE:", &dm);
  // Landscape swaps the sides of A4: 297 / 25.4 * 300 = 3507.9 gives 3508 across, and 210 / 25.4 *
  // 300 = 2480.3 gives 2480 down.
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 3508);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 2480);
  EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 297);
  POINT p{};
  int q = GETPHYSPAGESIZE;
  EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof q, reinterpret_cast<LPCSTR>(&q), nullptr), 1);
  q = 4242;
  EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof q, reinterpret_cast<LPCSTR>(&q), nullptr), 0);
  // The escape number may also come as 16 bits; the byte count passed tells the driver which width
  // to read.
  int16_t w = DRAWPATTERNRECT;
  EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof w, reinterpret_cast<LPCSTR>(&w), nullptr), 1);
  ASSERT_EQ(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &p), 1);
  EXPECT_EQ(p.x, 3508);
  EXPECT_EQ(p.y, 2480);
  ASSERT_EQ(Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &p), 1);
  EXPECT_EQ(p.x, 0);
  ASSERT_GT(Escape(dc, STARTDOC, 0, "", nullptr), 0);
  DRAWPATRECT pr{{100, 100}, {500, 20}, 2, 50};
  EXPECT_EQ(Escape(dc, DRAWPATTERNRECT, sizeof pr, reinterpret_cast<LPCSTR>(&pr), nullptr), 1);
  EXPECT_LT(Escape(dc, DRAWPATTERNRECT, 4, reinterpret_cast<LPCSTR>(&pr), nullptr), 0);  // too short
  Escape(dc, NEWFRAME, 0, nullptr, nullptr);
  ASSERT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
  DeleteDC(dc);
  std::string pdf = ReadFile(file_);
  // Only the start of the width is matched: 3508 pixels come to 841.92 points, while exact A4 is
  // 841.89.
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 841.9"), std::string::npos);
  EXPECT_EQ(CountPages(pdf), 1);
}

TEST_F(Printer, DriverModuleAndSetupDialog) {
  // The driver joins the built-in modules with GDI, on its first use.
  GetStockObject(WHITE_BRUSH);
  // A handle below 32 is an error code, hence the comparison instead of a test for zero.
  HINSTANCE drv = LoadLibrary("PLXPDF.DRV");
  ASSERT_GE(drv, 32);
  // One entry point is looked up by ordinal, 13, and the other by name, so both kinds of export
  // are exercised.
  auto deviceMode = reinterpret_cast<BOOL (*)(HWND, HINSTANCE, LPSTR, LPSTR)>(
      reinterpret_cast<void*>(GetProcAddress(drv, MAKEINTRESOURCE(13))));
  auto ext = reinterpret_cast<LPFNDEVMODE>(reinterpret_cast<void*>(GetProcAddress(drv, "ExtDeviceMode")));
  ASSERT_TRUE(deviceMode);
  ASSERT_TRUE(ext);
  char device[] = "PDF Printer", port[] = "FILE:";

  // Headless without a hook the dialog is cancelled and nothing changes.
  PlxSetDialogHook(nullptr);
  EXPECT_FALSE(deviceMode(0, drv, device, port));
  DEVMODE dm{};
  ext(0, drv, &dm, device, port, nullptr, nullptr, DM_COPY);
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_LETTER);

  // The hook plays the user: it checks that the dialog opens on the current paper, picks A4 and
  // landscape, and sends the command of the OK button so that the dialog ends with its choices
  // accepted.
  PlxSetDialogHook([](HWND dlg, LPCSTR) {
    EXPECT_TRUE(IsDlgButtonChecked(dlg, PLXPDF_ID_LETTER));
    CheckRadioButton(dlg, PLXPDF_ID_LETTER, PLXPDF_ID_A4, PLXPDF_ID_A4);
    CheckRadioButton(dlg, PLXPDF_ID_PORTRAIT, PLXPDF_ID_LANDSCAPE, PLXPDF_ID_LANDSCAPE);
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(deviceMode(0, drv, device, port));
  PlxSetDialogHook(nullptr);
  // dm still holds Letter from the earlier call, so A4 here can only come from the settings the
  // dialog saved.
  ASSERT_EQ(ext(0, drv, &dm, device, port, nullptr, nullptr, DM_COPY), IDOK);
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
  // A printer DC without a DEVMODE takes the saved settings.
  HDC ic = CreateIC("PLXPDF", "PDF Printer", "FILE:", nullptr);
  EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 3508);
  DeleteDC(ic);
  FreeLibrary(drv);
}

TEST_F(Printer, DefaultDeviceFromWinIni) {
  char dev[128];
  GetProfileString("windows", "device", "", dev, sizeof dev);
  EXPECT_STREQ(dev, "PDF Printer,PLXPDF,FILE:");
  std::string s(dev);
  // The profile entry lists device, driver, port, but CreateDC wants the driver first, so the
  // string is split at its commas and the first two parts change places.
  std::string name = s.substr(0, s.find(',')), rest = s.substr(s.find(',') + 1);
  std::string driver = rest.substr(0, rest.find(',')), port = rest.substr(rest.find(',') + 1);
  HDC dc = CreateDC(driver.c_str(), name.c_str(), port.c_str(), nullptr);
  ASSERT_NE(dc, 0);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  DeleteDC(dc);
}

}  // namespace
