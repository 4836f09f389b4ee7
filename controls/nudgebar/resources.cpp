// nudgebar's resources: the class name, the dialog editor's texts and the style dialog.
#include <windows.h>

#include <plx/dlgtemplate.h>

namespace {

// Holds the control library's resources as static data: a string table and one dialog template,
// built by chained calls. The table at the end gathers both under numeric ids, by which code loads
// them, so an id must change together with its users.
#define STR(id, text) {RT_STRING, id, nullptr, text, sizeof(text) - 1}

// Item order matters to the dialog manager: a label's mnemonic moves the focus to the next control
// that can take it. WS_GROUP on "Vertical" and again on "Text Has Range" bounds the two radio
// buttons, so that choosing one clears the other.
const plx::DlgTemplate kStyleDialog =
    plx::DlgTemplate(WS_POPUP | DS_MODALFRAME | WS_CAPTION | WS_SYSMENU, 10, 10, 180, 110)
        .Caption("TickArrow Control Style")
        .Font(8, "Helv")
        .Item(plx::kDlgStatic, 6, 8, 40, 8, WORD(-1), WS_CHILD | WS_VISIBLE | SS_LEFT, "&ID Value:")
        .Item(plx::kDlgEdit, 50, 6, 70, 12, 100, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, "")
        .Item(plx::kDlgStatic, 6, 24, 40, 8, WORD(-1), WS_CHILD | WS_VISIBLE | SS_LEFT, "&Text:")
        .Item(plx::kDlgEdit, 50, 22, 70, 12, 101, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, "")
        .Item(plx::kDlgButton, 6, 40, 114, 64, WORD(-1), WS_CHILD | WS_VISIBLE | BS_GROUPBOX, "Styles")
        .Item(plx::kDlgButton, 12, 52, 50, 10, 102, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, "&Vertical")
        .Item(plx::kDlgButton, 64, 52, 52, 10, 103, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, "&Horizontal")
        .Item(plx::kDlgButton, 12, 64, 100, 10, 104, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, "Text Has &Range")
        .Item(plx::kDlgButton, 12, 76, 100, 10, 105, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, "&No Scroll Pegging")
        .Item(plx::kDlgButton, 12, 88, 100, 10, 106, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, "&Invert Range")
        .Item(plx::kDlgButton, 128, 6, 46, 14, IDOK, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK")
        .Item(plx::kDlgButton, 128, 24, 46, 14, IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, "Cancel");

}  // namespace

// String 0 is the window class name that LibMain registers and WEP unregisters. STR takes literals
// only, as sizeof less the terminator gives the length: 8 for "nudgebar".
PLX_RESOURCE_TABLE = {
    STR(0, "nudgebar"),
    STR(1, "TickArrow Custom Control"),
    STR(3, "Vertical"),
    STR(4, "Horizontal"),
    STR(5, "NBS_VERTICAL | "),
    STR(6, "NBS_HORIZONTAL | "),
    STR(7, "NBS_TEXTHASRANGE | "),
    STR(8, "NBS_NOPEGSCROLL | "),
    STR(9, "NBS_INVERTRANGE | "),
    STR(10, "Specified position is out of the range."),
    {RT_DIALOG, 1, nullptr, kStyleDialog.data(), kStyleDialog.size()},
    PLX_RESOURCE_END,
};
