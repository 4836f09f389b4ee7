// sheetview's resources: its display name and the three option dialogs.
#include <windows.h>

#include <plx/dlgtemplate.h>

namespace {
// Builds three dialog templates in memory during static initialization and lists them, with the
// display name, in a resource table. Each builder sets size, caption and font, adds its own
// controls, then lets one shared helper append the button row. The finished templates live in
// constants because the table is given the address and size of their bytes, not a copy built on
// demand.
const char kName[] = "Spreadsheet";

constexpr DWORD kModal = WS_POPUP | DS_MODALFRAME | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
// BS_RADIOBUTTON, unlike the auto check box above, does not change its mark when clicked: the
// dialog's code must set one button and clear the others.
constexpr DWORD kRadio = kChild | WS_TABSTOP | BS_RADIOBUTTON;
// Owner-drawn without CBS_HASSTRINGS: the list holds item data rather than text, so its owner
// draws the items and, where CBS_SORT is added, compares them.
constexpr DWORD kFontList = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED;

// OK, Cancel and Help in a row at (x, y).
void Buttons(plx::DlgTemplate& t, int x, int y) {
  // WS_GROUP here ends the group of the controls added before. Buttons are 40 units wide and start
  // 46 apart, so the row takes 132: at x = 6 in a dialog 144 wide, 6 units stay free on either
  // side.
  t.Item(plx::kDlgButton, x, y, 40, 14, IDOK, kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK")
      .Item(plx::kDlgButton, x + 46, y, 40, 14, IDCANCEL, kChild | WS_TABSTOP, "Cancel")
      .Item(plx::kDlgButton, x + 92, y, 40, 14, 3, kChild | WS_TABSTOP, "Help");
}

plx::DlgTemplate DisplayOptions() {
  plx::DlgTemplate t(kModal, 0, 0, 144, 52);
  t.Caption("Display options - Spreadsheet").Font(8, "Helv");
  t.Item(plx::kDlgButton, 8, 8, 128, 10, 104, kCheck, "Show gridlines");
  Buttons(t, 6, 32);
  return t;
}

plx::DlgTemplate PrintOptions() {
  plx::DlgTemplate t(kModal, 0, 0, 144, 64);
  t.Caption("Print options - Spreadsheet").Font(8, "Helv");
  // A doubled ampersand shows as one; a single one would mark the next character as an access key.
  t.Item(plx::kDlgButton, 8, 8, 128, 10, 129, kCheck, "Print gridlines")
      .Item(plx::kDlgButton, 8, 22, 128, 10, 128, kCheck, "Print row && column headings");
  Buttons(t, 6, 44);
  return t;
}

plx::DlgTemplate ClipboardOptions() {
  plx::DlgTemplate t(kModal, 0, 0, 300, 176);
  t.Caption("Clipboard options - Spreadsheet").Font(8, "Helv");
  // WS_GROUP opens each trio of radio buttons and, on the next control that has it, closes the
  // trio. The second trio's identifiers, 127, 111 and 116, have check box identifiers among them,
  // so CheckRadioButton cannot treat them as one range.
  t.Item(plx::kDlgButton, 6, 4, 150, 166, 102, kChild | BS_GROUPBOX, "Clipboard output formats")
      .Item(plx::kDlgButton, 12, 16, 140, 10, 117, kCheck, "Text")
      .Item(plx::kDlgButton, 12, 30, 140, 10, 122, kCheck, "Rich Text Format")
      .Item(plx::kDlgButton, 24, 42, 120, 10, 106, kRadio | WS_GROUP, "using tabs")
      .Item(plx::kDlgButton, 24, 52, 120, 10, 107, kRadio, "using optimized tabs")
      .Item(plx::kDlgButton, 24, 62, 120, 10, 108, kRadio, "using table")
      .Item(plx::kDlgButton, 12, 76, 140, 10, 126, kCheck | WS_GROUP, "Ami Text Format (Ami 2.0 && 3.0)")
      .Item(plx::kDlgButton, 24, 88, 120, 10, 127, kRadio | WS_GROUP, "using tabs")
      .Item(plx::kDlgButton, 24, 98, 120, 10, 111, kRadio, "using optimized tabs")
      .Item(plx::kDlgButton, 24, 108, 120, 10, 116, kRadio, "using table")
      .Item(plx::kDlgButton, 12, 122, 140, 10, 118, kCheck | WS_GROUP, "Am\xED Text Format (Ami 1.2)")
      .Item(plx::kDlgButton, 12, 134, 140, 10, 123, kCheck, "Professional Write Plus")
      .Item(plx::kDlgButton, 12, 146, 140, 10, 120, kCheck, "WordStar for Windows")
      .Item(plx::kDlgButton, 12, 158, 140, 10, 125, kCheck, "Legacy");
  // A drop-down list's height, 80 here, includes the opened list. Faces are sorted; sizes keep the
  // order they are added in.
  t.Item(plx::kDlgButton, 162, 4, 132, 52, 101, kChild | BS_GROUPBOX, "Clipboard output font")
      .Item(plx::kDlgStatic, 168, 16, 80, 8, 113, kChild | SS_LEFT, "Face")
      .Item(plx::kDlgComboBox, 168, 26, 80, 80, 112, kFontList | CBS_SORT, "")
      .Item(plx::kDlgStatic, 252, 16, 36, 8, 115, kChild | SS_LEFT, "Size")
      .Item(plx::kDlgComboBox, 252, 26, 36, 80, 114, kFontList, "");
  Buttons(t, 162, 158);
  return t;
}

// These must stay above the table: objects in one source file are initialized in order of
// definition, and the table calls data() and size() on them.
const plx::DlgTemplate kDisplayOptions = DisplayOptions();
const plx::DlgTemplate kPrintOptions = PrintOptions();
const plx::DlgTemplate kClipboardOptions = ClipboardOptions();
}  // namespace

PLX_RESOURCE_TABLE = {
    {RT_STRING, 1, nullptr, kName, sizeof kName - 1},
    {RT_DIALOG, 100, nullptr, kDisplayOptions.data(), kDisplayOptions.size()},
    {RT_DIALOG, 200, nullptr, kPrintOptions.data(), kPrintOptions.size()},
    {RT_DIALOG, 300, nullptr, kClipboardOptions.data(), kClipboardOptions.size()},
    PLX_RESOURCE_END,
};
