// viewwin's resources: its class and chain-file names and the status texts.
#include <windows.h>

#include <cstring>

#include <viewwin.h>

#include <plx/dlgtemplate.h>

namespace {

// Holds the library's strings, bitmaps and dialog templates as constants and lists them in one
// table, each under a type and an id or name. LibMain asks for strings 1 to 3, and the section bar
// draws bitmaps 101 and 102. The dialogs are built by chained calls, with FontGroup and Margins
// adding their controls to a template passed through them. Control ids have meaning only within
// one dialog: 102 is a check box in the print options but a push button in the printer selection.
// STR needs a literal or array, because sizeof of a pointer would give a wrong length.
#define STR(id, text) {RT_STRING, id, nullptr, text, sizeof(text) - 1}

// The section bar's arrows: 9 x 9 monochrome DIBs, black arrow on white (drawn with AND).
struct Arrow {
  // Header, palette and pixels must follow one another in this order, as in a packed DIB, since
  // the table gives out the struct as a single block.
  BITMAPINFOHEADER header;
  RGBQUAD colours[2];
  // At one bit per pixel a row needs 9 bits, so 2 bytes, and DIB rows are padded to a multiple of
  // four: 9 rows of 4 bytes make 36.
  BYTE rows[9 * 4];
};
// The positive height means the bottom row is stored first. Both arrows look the same upside down,
// so this does not show here, but it would with an unsymmetrical shape. The image size repeats the
// extent of rows and must change with it.
constexpr BITMAPINFOHEADER kArrowHeader = {40, 9, 9, 1, 1, 0, 9 * 4, 0, 0, 2, 2};
// A 0 bit is black and a 1 bit white, with the leftmost pixel in the highest bit. The middle row's
// 0xC3 is 11000011 and blackens pixels 2 to 5, while 0xFB blackens only pixel 5, so the tip points
// left. The ninth pixel is the top bit of the second byte and stays white.
const Arrow kPrev = {kArrowHeader, {{0, 0, 0, 0}, {255, 255, 255, 0}},
                     {0xFF, 0xFF, 0xFF, 0xFF, 0xFB, 0xFF, 0xFF, 0xFF, 0xF3, 0xFF, 0xFF, 0xFF,
                      0xE3, 0xFF, 0xFF, 0xFF, 0xC3, 0xFF, 0xFF, 0xFF, 0xE3, 0xFF, 0xFF, 0xFF,
                      0xF3, 0xFF, 0xFF, 0xFF, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
// Mirrors kPrev about pixel 4: the middle row's 0xE1 is 11100001 and blackens pixels 3 to 6, which
// puts the tip at 6.
const Arrow kNext = {kArrowHeader, {{0, 0, 0, 0}, {255, 255, 255, 0}},
                     {0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xFF, 0xFF, 0xFF, 0xE7, 0xFF, 0xFF, 0xFF,
                      0xE3, 0xFF, 0xFF, 0xFF, 0xE1, 0xFF, 0xFF, 0xFF, 0xE3, 0xFF, 0xFF, 0xFF,
                      0xE7, 0xFF, 0xFF, 0xFF, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
// 40 bytes of header, 8 of palette and 36 of pixels: padding between them would move the pixels
// from where a reader of the DIB expects them.
static_assert(sizeof(Arrow) == 84);

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Without CBS_HASSTRINGS an owner-drawn combo box keeps item data instead of text, so the dialog
// has to paint the entries and, because of CBS_SORT, also answer WM_COMPAREITEM to order them.
constexpr DWORD kFaceCombo = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT;
// There is no CBS_SORT here, so added sizes stay in the order in which they are added.
constexpr DWORD kSizeCombo = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED;
constexpr DWORD kDialog = WS_POPUP | DS_MODALFRAME | WS_CAPTION | WS_SYSMENU;

// The default font group of both options dialogs: face list 112 and size list 114.
plx::DlgTemplate FontGroup(plx::DlgTemplate t, WORD group) {
  // The box's id comes from the caller because the dialogs differ: 101 in the display options, 103
  // in the print options. The height of 80 given to the combo boxes covers the dropped list, not
  // just the closed field.
  return t.Item(plx::kDlgButton, 6, 4, 150, 48, group, kChild | BS_GROUPBOX, "Default font")
      .Item(plx::kDlgStatic, 12, 16, 30, 8, WORD(-1), kChild | SS_LEFT, "Face")
      .Item(plx::kDlgComboBox, 44, 14, 106, 80, 112, kFaceCombo | WS_GROUP, "")
      .Item(plx::kDlgStatic, 12, 34, 30, 8, WORD(-1), kChild | SS_LEFT, "Size")
      .Item(plx::kDlgComboBox, 44, 32, 40, 80, 114, kSizeCombo, "");
}

// FontGroup adds its controls before the calls chained here, and item order is also tab order.
// WS_GROUP on 111 starts the radio group and WS_GROUP on OK ends it, so choosing one of 111, 116
// and 120 clears just the other two. Keep the three together when adding controls.
const plx::DlgTemplate kDisplayOptions =
    FontGroup(plx::DlgTemplate(kDialog, 0, 0, 220, 120).Caption("Display options - General").Font(8, "Helv"), 101)
        .Item(plx::kDlgButton, 6, 56, 150, 58, 110, kChild | BS_GROUPBOX, "View unknown files with")
        .Item(plx::kDlgButton, 12, 68, 100, 10, 111, kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, "ASCII viewer")
        .Item(plx::kDlgButton, 12, 82, 100, 10, 116, kChild | BS_AUTORADIOBUTTON, "HEX viewer")
        .Item(plx::kDlgButton, 12, 96, 100, 10, 120, kChild | BS_AUTORADIOBUTTON, "Do not view")
        .Item(plx::kDlgButton, 164, 6, 50, 14, IDOK, kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK")
        .Item(plx::kDlgButton, 164, 24, 50, 14, IDCANCEL, kChild | WS_TABSTOP, "Cancel")
        .Item(plx::kDlgButton, 164, 42, 50, 14, 3, kChild | WS_TABSTOP, "Help")
        .Item(plx::kDlgButton, 164, 60, 50, 14, 4, kChild | WS_TABSTOP, "More...");

// The page layout group: each margin's edit with its scroll-arrow control (vertical) beside it.
plx::DlgTemplate Margins(plx::DlgTemplate t) {
  // The edit ids have a gap (501, then 506 to 508), so each row names its pair of ids instead of
  // computing them from an index.
  struct Row {
    const char* label;
    WORD edit, arrow;
  } rows[] = {{"Top:", 501, 510}, {"Bottom:", 506, 511}, {"Left:", 507, 512}, {"Right:", 508, 513}};
  // The result of Item is dropped here and in the loop, so this relies on Item changing t itself
  // and not just returning a changed copy.
  t.Item(plx::kDlgButton, 6, 56, 150, 74, 509, kChild | BS_GROUPBOX, "Page layout");
  // The rows start at 66, 82, 98 and 114. The last edit ends at 126, inside the box that ends at
  // 56 + 74 = 130; a fifth row would run into the check box at 134.
  int y = 66;
  for (const Row& r : rows) {
    // The label sits 2 units lower so that its 8 units are centred on the edit's 12.
    t.Item(plx::kDlgStatic, 12, y + 2, 40, 8, WORD(-1), kChild | SS_LEFT, r.label)
        .Item(plx::kDlgEdit, 56, y, 50, 12, r.edit, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, "")
        .Item("nudgebar", 108, y, 9, 12, r.arrow, kChild | 0x0001, "");
    y += 16;
  }
  return t;
}

// The innermost call runs first, so the tab order goes from the font group through the margins to
// the items chained here.
const plx::DlgTemplate kPrintOptions =
    Margins(FontGroup(plx::DlgTemplate(kDialog, 0, 0, 280, 150).Caption("Print options - General").Font(8, "Helv"), 103))
        .Item(plx::kDlgButton, 6, 134, 100, 10, 102, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, "Print header")
        .Item(plx::kDlgButton, 162, 56, 112, 88, 514, kChild | BS_GROUPBOX, "Sample")
        .Item(plx::kDlgButton, 224, 6, 50, 14, IDOK, kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK")
        .Item(plx::kDlgButton, 224, 24, 50, 14, IDCANCEL, kChild | WS_TABSTOP, "Cancel")
        .Item(plx::kDlgButton, 170, 6, 50, 14, 3, kChild | WS_TABSTOP, "Help")
        .Item(plx::kDlgButton, 170, 24, 50, 14, 4, kChild | WS_TABSTOP, "More...");

// WS_GROUP on the check box ends the radio group of 106 and 107. ES_AUTOHSCROLL lets the search
// text grow longer than the 90-unit field.
const plx::DlgTemplate kFind =
    plx::DlgTemplate(kDialog, 0, 0, 200, 64)
        .Caption("Find")
        .Font(8, "MS Sans Serif")
        .Item(plx::kDlgStatic, 6, 8, 50, 8, 104, kChild | SS_LEFT, "Text to find")
        .Item(plx::kDlgEdit, 58, 6, 90, 12, 103, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, "")
        .Item(plx::kDlgButton, 6, 26, 50, 10, 106, kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, "Forward")
        .Item(plx::kDlgButton, 6, 38, 50, 10, 107, kChild | BS_AUTORADIOBUTTON, "Backward")
        .Item(plx::kDlgButton, 66, 26, 60, 10, 105, kChild | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, "Match case")
        .Item(plx::kDlgButton, 154, 6, 40, 14, IDOK, kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, "&Find")
        .Item(plx::kDlgButton, 154, 24, 40, 14, IDCANCEL, kChild | WS_TABSTOP, "&Cancel");

// The print dialog.
const plx::DlgTemplate kPrint =
    plx::DlgTemplate(kDialog, 0, 0, 220, 96)
        .Caption("Print...")
        .Font(8, "Helv")
        .Item(plx::kDlgStatic, 6, 6, 40, 8, WORD(-1), kChild | SS_LEFT, "Document:")
        .Item(plx::kDlgStatic, 48, 6, 110, 8, 302, kChild | SS_LEFT, "")
        .Item(plx::kDlgStatic, 6, 18, 40, 8, WORD(-1), kChild | SS_LEFT, "Printer:")
        .Item(plx::kDlgStatic, 48, 18, 110, 8, 111, kChild | SS_LEFT, "")
        .Item(plx::kDlgButton, 6, 34, 150, 42, WORD(-1), kChild | BS_GROUPBOX, "Print range")
        .Item(plx::kDlgButton, 12, 46, 130, 10, 108, kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, "Print whole document")
        .Item(plx::kDlgButton, 12, 60, 130, 10, 109, kChild | BS_AUTORADIOBUTTON, "Print current selection only")
        .Item(plx::kDlgButton, 164, 6, 50, 14, IDOK, kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, "Print")
        .Item(plx::kDlgButton, 164, 24, 50, 14, IDCANCEL, kChild | WS_TABSTOP, "Cancel")
        .Item(plx::kDlgButton, 164, 42, 50, 14, 3, kChild | WS_TABSTOP, "Help")
        .Item(plx::kDlgButton, 164, 60, 50, 14, 110, kChild | WS_TABSTOP, "Options...")
        .Item(plx::kDlgButton, 164, 78, 50, 14, 104, kChild | WS_TABSTOP, "Printer...");

// The progress dialog of a print.
const plx::DlgTemplate kPrinting =
    plx::DlgTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 180, 80)
        .Caption("Print...")
        .Font(8, "Helv")
        .Item(plx::kDlgStatic, 6, 6, 168, 8, 201, kChild | SS_CENTER, "Printing")
        .Item(plx::kDlgStatic, 6, 16, 168, 8, 202, kChild | SS_CENTER, "")
        .Item(plx::kDlgStatic, 6, 26, 168, 8, 203, kChild | SS_CENTER, "on")
        .Item(plx::kDlgStatic, 6, 36, 168, 8, 204, kChild | SS_CENTER, "")
        .Item(plx::kDlgStatic, 6, 46, 168, 8, 205, kChild | SS_CENTER, "connected to")
        .Item(plx::kDlgStatic, 6, 56, 168, 8, 206, kChild | SS_CENTER, "")
        .Item(plx::kDlgButton, 65, 64, 50, 14, 102, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, "Cancel");

// The printer selection: the shown list and, hidden, the driver, device and port of each entry.
const plx::DlgTemplate kSelectPrinter =
    plx::DlgTemplate(kDialog, 0, 0, 230, 90)
        .Caption("Print Setup")
        .Font(8, "Helv")
        .Item(plx::kDlgListBox, 6, 6, 160, 78, 100, kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, "")
        .Item(plx::kDlgListBox, 6, 6, 160, 78, 101, WS_CHILD | WS_BORDER, "")
        .Item(plx::kDlgButton, 174, 6, 50, 14, IDOK, kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK")
        .Item(plx::kDlgButton, 174, 24, 50, 14, IDCANCEL, kChild | WS_TABSTOP, "Cancel")
        .Item(plx::kDlgButton, 174, 42, 50, 14, 3, kChild | WS_TABSTOP, "Help")
        .Item(plx::kDlgButton, 174, 60, 50, 14, 102, kChild | WS_TABSTOP, "&Setup...");

}  // namespace

// The dialog entries take data() and size() from the templates above, which must therefore be
// defined, and so constructed, before the table. SELECTPRINTER has id 0 because it is listed by
// name.
PLX_RESOURCE_TABLE = {
    STR(1, "VAREVIRAZ67"),
    STR(2, "PLXDISPLAY67"),
    STR(3, "viewwin.CA"),
    {RT_BITMAP, 101, nullptr, &kPrev, sizeof kPrev},
    {RT_BITMAP, 102, nullptr, &kNext, sizeof kNext},
    {RT_DIALOG, 100, nullptr, kDisplayOptions.data(), kDisplayOptions.size()},
    {RT_DIALOG, 500, nullptr, kPrintOptions.data(), kPrintOptions.size()},
    {RT_DIALOG, 800, nullptr, kFind.data(), kFind.size()},
    {RT_DIALOG, 300, nullptr, kPrint.data(), kPrint.size()},
    {RT_DIALOG, 200, nullptr, kPrinting.data(), kPrinting.size()},
    {RT_DIALOG, 0, "SELECTPRINTER", kSelectPrinter.data(), kSelectPrinter.size()},
    STR(PLXVWS_NOERROR, "No Error"),
    STR(PLXVWS_ERROR, "Error"),
    STR(PLXVWS_EMPTY, "Empty"),
    STR(PLXVWS_PROTECTED, "Protected"),
    STR(PLXVWS_NOVIEWER, "Viewer not installed"),
    STR(PLXVWS_BAILOUT, "Uh-Oh"),
    STR(PLXVWS_FAULT, "Whoops"),
    STR(PLXVWE_NOMEMORY, "View window has run out of memory"),
    STR(PLXVWE_CORRUPTFILE, "View window has encountered a corrupt file"),
    STR(PLXVWE_OPENFAILED, "View window could not open the file"),
    STR(PLXVWE_NODLLS, "View window could not access the DLLs it needed to view the file"),
    STR(PLXVWE_UNKNOWN, "Unknown error"),
    STR(PLXVWE_BADFILE, "View window has encountered a bad file"),
    STR(PLXVWE_PROTECTED, "View window has encountered a password protected/encrypted file"),
    STR(PLXVWE_NOEXTRAFILES, "View window could not open extra files needed to view"),
    STR(PLXVWE_NODATA, "This file contains no data"),
    STR(PLXVWE_SECTIONEMPTY, "This section contains no data"),
    STR(PLXVWE_NOVIEWER, "The viewer for this format is not installed"),
    STR(PLXVWE_TEMPFULL, "View window can not write to the Windows temporary directory (disk full?)"),
    STR(PLXVWE_FILECHANGED, "The file being viewed has been modified or deleted"),
    STR(PLXVWE_CANNOTVIEW, "Unable to view this file"),
    STR(PLXVWE_NOTVIEWED, "This file could not be viewed"),
    STR(PLXVWE_VERSION, "This version of the file format is not supported"),
    STR(PLXVWE_CUT, "This file is too large to be shown whole: the rest after what is shown is cut"),
    PLX_RESOURCE_END,
};
