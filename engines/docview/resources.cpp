// docview's resources: its display name, the display-mode items and the clipboard options dialog.
#include <windows.h>

#include <plx/dlgtemplate.h>

namespace {
// Supplies the module's resources from memory: four strings under ids 1 to 4 and the clipboard
// options dialog under id 100. ClipOptions assembles the dialog template once, when kClipOptions
// is initialised, and the resource table then points at its bytes.
const char kName[] = "Document";
const char kDraft[] = "Draft";
const char kNormal[] = "Normal";
const char kPreview[] = "Preview";

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;

plx::DlgTemplate ClipOptions() {
  plx::DlgTemplate t(WS_POPUP | DS_MODALFRAME | WS_CAPTION | WS_SYSMENU, 0, 0, 300, 176);
  t.Caption("Clipboard options - Document").Font(8, "Helv");
  t.Item(plx::kDlgButton, 6, 4, 150, 166, 102, kChild | BS_GROUPBOX, "Clipboard output formats");
  // An entry without text becomes a plain label instead of a check box and takes the next string
  // from labels. The four null entries must match the four labels in number and order. A doubled
  // ampersand shows as one, since a single one would mark a shortcut key.
  struct Box {
    WORD id;
    const char* text;
  } formats[] = {{117, "Text"}, {122, "Rich Text Format"}, {111, nullptr}, {109, nullptr}, {104, nullptr},
                 {110, nullptr}, {116, "Ami Text Format (Ami 2.0 && 3.0)"}, {118, "Am\xED Text Format (Ami 1.2)"},
                 {106, "Professional Write Plus"}, {107, "Wordstar for Windows"}, {108, "Legacy"}};
  const char* labels[] = {"Word for Windows", "WordPerfect for Windows", "PageMaker, JustWrite", "and many more"};
  // Check boxes advance y by 14 and labels by 10: the first two boxes stand at 16 and 30, the
  // labels at 44 to 74, the next box at 84.
  int y = 16, label = 0;
  for (const Box& b : formats) {
    if (b.text) {
      t.Item(plx::kDlgButton, 12, y, 140, 10, b.id, kCheck, b.text);
      y += 14;
    } else {
      t.Item(plx::kDlgStatic, 24, y, 128, 8, b.id, kChild | SS_LEFT, labels[label++]);
      y += 10;
    }
  }
  // Both lists are owner-drawn without CBS_HASSTRINGS, so the dialog's owner code has to draw the
  // items and, for the sorted face list, answer WM_COMPAREITEM.
  t.Item(plx::kDlgButton, 162, 4, 132, 52, 101, kChild | BS_GROUPBOX, "Clipboard default font")
      .Item(plx::kDlgStatic, 168, 16, 80, 8, 113, kChild | SS_LEFT, "Face")
      .Item(plx::kDlgComboBox, 168, 26, 80, 80, 112,
            kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT, "")
      .Item(plx::kDlgStatic, 252, 16, 36, 8, 115, kChild | SS_LEFT, "Size")
      .Item(plx::kDlgComboBox, 252, 26, 36, 80, 114, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, "");
  t.Item(plx::kDlgButton, 162, 60, 132, 96, 105, kChild | BS_GROUPBOX, "Include on clipboard");
  const Box contents[] = {{124, "Character attributes"}, {123, "Character size"}, {121, "Character face"},
                          {120, "Paragraph indents && alignment"}, {119, "Paragraph spacing"}, {128, "Tab stops"},
                          {129, "Hard page breaks"}};
  // Seven boxes 12 apart run from 72 to 144 and end at 154, just inside the group's lower edge at
  // 156.
  y = 72;
  for (const Box& b : contents) {
    t.Item(plx::kDlgButton, 168, y, 120, 10, b.id, kCheck, b.text);
    y += 12;
  }
  t.Item(plx::kDlgButton, 162, 158, 40, 14, IDOK, kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK")
      .Item(plx::kDlgButton, 208, 158, 40, 14, IDCANCEL, kChild | WS_TABSTOP, "Cancel")
      .Item(plx::kDlgButton, 254, 158, 40, 14, 3, kChild | WS_TABSTOP, "Help");
  return t;
}
// Must stay above the table, which reads its data and size: objects in one source file are
// initialised in order of definition.
const plx::DlgTemplate kClipOptions = ClipOptions();
}  // namespace

PLX_RESOURCE_TABLE = {
    {RT_STRING, 1, nullptr, kName, sizeof kName - 1},
    {RT_STRING, 2, nullptr, kDraft, sizeof kDraft - 1},
    {RT_STRING, 3, nullptr, kNormal, sizeof kNormal - 1},
    {RT_STRING, 4, nullptr, kPreview, sizeof kPreview - 1},
    {RT_DIALOG, 100, nullptr, kClipOptions.data(), kClipOptions.size()},
    PLX_RESOURCE_END,
};
