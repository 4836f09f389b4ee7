// bitmapview's resources: its display name, the two option dialogs and the print preview.
#include <windows.h>

#include <cstring>

#include <plx/dlgtemplate.h>

namespace {

const char kName[] = "Bitmap";

constexpr DWORD kDialog = WS_POPUP | DS_MODALFRAME | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const plx::DlgTemplate kPrintOptions =
    plx::DlgTemplate(kDialog, 22, 31, 185, 64)
        .Caption("Print options - Bitmap")
        .Font(8, "Helv")
        .Item(plx::kDlgButton, 3, 4, 90, 40, 105, kChild | BS_GROUPBOX, "Aspect Ratio")
        .Item(plx::kDlgButton, 7, 17, 44, 10, 110, kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, "Original")
        .Item(plx::kDlgButton, 7, 29, 73, 10, 111, kChild | BS_AUTORADIOBUTTON, "Stretch to margins")
        .Item(plx::kDlgButton, 4, 51, 58, 10, 103, kChild | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, "Print border")
        .Item(plx::kDlgStatic, 103, 7, 1, 1, 106, kChild | SS_LEFT, "")
        .Item(plx::kDlgButton, 141, 6, 40, 14, IDOK, kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK")
        .Item(plx::kDlgButton, 141, 23, 40, 14, IDCANCEL, kChild | WS_TABSTOP, "Cancel")
        .Item(plx::kDlgButton, 141, 40, 40, 14, 101, kChild | WS_TABSTOP, "Help");

const plx::DlgTemplate kClipOptions =
    plx::DlgTemplate(kDialog, 71, 55, 197, 60)
        .Caption("Clipboard options - Bitmap")
        .Font(8, "Helv")
        .Item(plx::kDlgButton, 4, 4, 140, 51, 205, kChild | BS_GROUPBOX, "Clipboard output formats")
        .Item(plx::kDlgButton, 10, 17, 48, 10, 201, kChild | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, "Bitmap")
        .Item(plx::kDlgButton, 10, 29, 47, 10, 204, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, "Palette")
        .Item(plx::kDlgButton, 10, 41, 125, 10, 202, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, "Device Independent Bitmap (DIB)")
        .Item(plx::kDlgButton, 151, 8, 40, 14, IDOK, kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK")
        .Item(plx::kDlgButton, 151, 24, 40, 14, IDCANCEL, kChild | WS_TABSTOP, "Cancel")
        .Item(plx::kDlgButton, 151, 40, 40, 14, 206, kChild | WS_TABSTOP, "Help");

// The print preview: four 50 × 64 monochrome pictures stacked from the top, a page with the
// image at its own proportions, the image stretched to the margins, then both with a frame.
constexpr int kW = 50, kH = 256, kRow = 8;
struct Preview {
  BITMAPINFOHEADER header;
  RGBQUAD colours[2];
  BYTE rows[kH * kRow];
};

Preview MakePreview() {
  Preview p;
  std::memset(&p, 0, sizeof p);
  p.header = {40, kW, kH, 1, 1, 0, kH * kRow, 0, 0, 2, 2};
  p.colours[1] = RGBQUAD{255, 255, 255, 0};
  // Pixels from the top, 1 white; rows are stored bottom first.
  auto set = [&p](int x, int y, bool black) {
    BYTE& b = p.rows[(kH - 1 - y) * kRow + x / 8];
    const BYTE bit = BYTE(0x80 >> (x % 8));
    b = black ? BYTE(b & ~bit) : BYTE(b | bit);
  };
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) set(x, y, false);
  for (int k = 0; k < 4; k++) {
    const int top = 64 * k;
    // The page: an outline 38 × 50 in the middle of the picture.
    const int px = 6, py = top + 7, pw = 38, ph = 50;
    for (int x = px; x < px + pw; x++) set(x, py, true), set(x, py + ph - 1, true);
    for (int y = py; y < py + ph; y++) set(px, y, true), set(px + pw - 1, y, true);
    // The image inside the margins: kept proportions fill the width, stretched fills all.
    const bool stretched = k % 2 == 1, framed = k >= 2;
    const int ix = px + 5, iy = py + 5, iw = pw - 10, ih = stretched ? ph - 10 : 18;
    for (int y = iy; y < iy + ih; y++)
      for (int x = ix; x < ix + iw; x++) set(x, y, ((x + y) % 3) == 0);
    if (framed) {
      for (int x = ix - 2; x < ix + iw + 2; x++)
        for (int t = 1; t <= 2; t++) set(x, iy - t, true), set(x, iy + ih - 1 + t, true);
      for (int y = iy - 2; y < iy + ih + 2; y++)
        for (int t = 1; t <= 2; t++) set(ix - t, y, true), set(ix + iw - 1 + t, y, true);
    }
  }
  return p;
}
const Preview kPreview = MakePreview();

}  // namespace

PLX_RESOURCE_TABLE = {
    {RT_STRING, 1, nullptr, kName, sizeof kName - 1},
    {RT_DIALOG, 100, nullptr, kPrintOptions.data(), kPrintOptions.size()},
    {RT_DIALOG, 200, nullptr, kClipOptions.data(), kClipOptions.size()},
    {RT_BITMAP, 400, nullptr, &kPreview, sizeof kPreview},
    PLX_RESOURCE_END,
};
