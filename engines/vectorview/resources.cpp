// vectorview's resources: its strings, the print and clipboard options dialogs and the print
// preview picture.
#include <cstring>
#include <vector>

#include <windows.h>

#include <plx/dlgtemplate.h>

namespace {

// Builds two dialog templates and a picture while the module loads, then lists them beside the
// constant strings in one resource table. Each builder returns its result by value into a
// namespace-scope constant, and the table takes pointers and sizes from those constants. They must
// therefore stay alive and unchanged as long as the table is in use.
const char* const kStrings[] = {"Drawing",
                                "Show &Full Screen",
                                "&Original Size",
                                "&Fit to Window",
                                "Fit to Window &Width",
                                "Fit to Window &Height",
                                "&Stretch to Window",
                                "&Size",
                                "&Magnify"};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kDialog = WS_POPUP | DS_MODALFRAME | WS_CAPTION | WS_SYSMENU;

plx::DlgTemplate PrintOptions() {
  plx::DlgTemplate t(kDialog, 22, 30, 185, 64);
  t.Caption("Print options - Drawing").Font(8, "Helv");
  // WS_GROUP on 110 starts the radio group and WS_GROUP on 103 ends it, so 110 and 111 switch each
  // other off. A WS_GROUP on 111 would let both be on at once.
  t.Item(plx::kDlgButton, 3, 4, 90, 40, 105, kChild | BS_GROUPBOX, "Aspect Ratio")
      .Item(plx::kDlgButton, 7, 17, 44, 10, 110, kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, "Original")
      .Item(plx::kDlgButton, 7, 29, 73, 10, 111, kChild | BS_AUTORADIOBUTTON, "Stretch to margins")
      .Item(plx::kDlgButton, 4, 51, 58, 10, 103, kChild | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, "Print border")
      .Item(plx::kDlgStatic, 103, 7, 1, 1, 106, kChild | SS_LEFT, "")
      .Item(plx::kDlgButton, 141, 6, 40, 14, IDOK, kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, "OK")
      .Item(plx::kDlgButton, 141, 23, 40, 14, IDCANCEL, kChild | WS_TABSTOP, "Cancel")
      .Item(plx::kDlgButton, 141, 40, 40, 14, 3, kChild | WS_TABSTOP, "Help");
  return t;
}

// The format boxes are auto check boxes: plain ones would not change when clicked.
plx::DlgTemplate ClipOptions() {
  constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
  plx::DlgTemplate t(kDialog, 26, 24, 194, 68);
  t.Caption("Clipboard options - Drawing").Font(8, "Helv");
  // The ids don't follow the order on screen: Palette, second from the top, is 204.
  t.Item(plx::kDlgButton, 8, 4, 134, 58, 205, kChild | BS_GROUPBOX, "Clipboard output formats")
      .Item(plx::kDlgButton, 14, 16, 118, 10, 201, kCheck, "Bitmap")
      .Item(plx::kDlgButton, 14, 26, 112, 10, 204, kCheck, "Palette")
      .Item(plx::kDlgButton, 14, 36, 122, 10, 202, kCheck, "Device Independent Bitmap (DIB)")
      .Item(plx::kDlgButton, 14, 46, 118, 10, 203, kCheck, "Metafile Picture")
      .Item(plx::kDlgButton, 150, 4, 40, 14, IDOK, kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, "OK")
      .Item(plx::kDlgButton, 150, 20, 40, 14, IDCANCEL, kChild | WS_TABSTOP, "Cancel")
      .Item(plx::kDlgButton, 150, 36, 40, 14, 3, kChild | WS_TABSTOP, "Help");
  return t;
}

// A monochrome 50 x 256 packed DIB: four 50 x 64 pictures from the top (proportions kept,
// stretched, kept with a frame, stretched with a frame). Bits: 0 black, 1 white.
std::vector<BYTE> Preview() {
  constexpr int kW = 50, kH = 256, kRow = 8;  // 50 bits padded to 32-bit rows
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = kW;
  h.biHeight = kH;
  h.biPlanes = 1;
  h.biBitCount = 1;
  h.biSizeImage = kRow * kH;
  h.biClrUsed = 2;
  // Header, two 4-byte palette entries and the bits lie back to back, with no file header: 40 + 8
  // + 2048 = 2096 bytes.
  std::vector<BYTE> out(sizeof h + 8 + size_t(kRow) * kH, 0);
  std::memcpy(out.data(), &h, sizeof h);
  const BYTE colours[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  std::memcpy(out.data() + sizeof h, colours, sizeof colours);
  BYTE* bits = out.data() + sizeof h + 8;
  // The height is positive, so the last row comes first in memory, and the leftmost pixel is a
  // byte's highest bit. Pixel (9, 0) is in row 255, byte 1, mask 0x40.
  auto set = [&](int x, int y, bool black) {
    BYTE* row = bits + size_t(kH - 1 - y) * kRow;  // bottom-up
    BYTE mask = BYTE(0x80 >> (x % 8));
    if (black) row[x / 8] = BYTE(row[x / 8] & ~mask);
    else row[x / 8] |= mask;
  };
  // The zero-filled buffer would show as all black, so the pixels are made white before drawing.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) set(x, y, false);
  // Bit 0 of k means stretched and bit 1 means framed, so k = 3 is the stretched picture with a
  // frame, in rows 192 to 255.
  for (int k = 0; k < 4; ++k) {
    const int top = 64 * k;
    // The page: an outline 40 x 56 in the middle.
    for (int x = 5; x < 45; ++x) set(x, top + 4, true), set(x, top + 59, true);
    for (int y = top + 4; y < top + 60; ++y) set(5, y, true), set(44, y, true);
    // The drawing: a square (kept) or the whole page area (stretched).
    const bool kept = k % 2 == 0;
    // The right and bottom bounds are exclusive. Kept gives 32 x 32 pixels, stretched 32 x 48.
    int l = 9, r = 41, t = top + (kept ? 16 : 8), b = top + (kept ? 48 : 56);
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x)
        if ((x + y) % 3 == 0) set(x, y, true);
    // The frame lies one pixel outside the hatching, in columns 8 and 41, and so stays clear of
    // the page outline in columns 5 and 44.
    if (k >= 2) {
      for (int x = l - 1; x <= r; ++x) set(x, t - 1, true), set(x, b, true);
      for (int y = t - 1; y <= b; ++y) set(l - 1, y, true), set(r, y, true);
    }
  }
  return out;
}

// These three are defined above the table because objects in one source file are initialized in
// order; below it, data() would be called on objects not yet constructed.
const plx::DlgTemplate kPrintOptions = PrintOptions();
const plx::DlgTemplate kClipOptions = ClipOptions();
const std::vector<BYTE> kPreview = Preview();

}  // namespace

// String id n is kStrings[n - 1], so inserting a string in the middle shifts the ids after it. The
// lengths leave out the terminating zero.
PLX_RESOURCE_TABLE = {
    {RT_STRING, 1, nullptr, kStrings[0], DWORD(std::strlen(kStrings[0]))},
    {RT_STRING, 2, nullptr, kStrings[1], DWORD(std::strlen(kStrings[1]))},
    {RT_STRING, 3, nullptr, kStrings[2], DWORD(std::strlen(kStrings[2]))},
    {RT_STRING, 4, nullptr, kStrings[3], DWORD(std::strlen(kStrings[3]))},
    {RT_STRING, 5, nullptr, kStrings[4], DWORD(std::strlen(kStrings[4]))},
    {RT_STRING, 6, nullptr, kStrings[5], DWORD(std::strlen(kStrings[5]))},
    {RT_STRING, 7, nullptr, kStrings[6], DWORD(std::strlen(kStrings[6]))},
    {RT_STRING, 8, nullptr, kStrings[7], DWORD(std::strlen(kStrings[7]))},
    {RT_STRING, 9, nullptr, kStrings[8], DWORD(std::strlen(kStrings[8]))},
    {RT_DIALOG, 100, nullptr, kPrintOptions.data(), kPrintOptions.size()},
    {RT_DIALOG, 200, nullptr, kClipOptions.data(), kClipOptions.size()},
    {RT_BITMAP, 400, nullptr, kPreview.data(), DWORD(kPreview.size())},
    PLX_RESOURCE_END,
};
