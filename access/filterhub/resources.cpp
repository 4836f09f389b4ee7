// filterhub's resources: the rebuild dialog and the viewer information dialog.
#include <windows.h>

#include <plx/dlgtemplate.h>

namespace {

// Both templates give this to each of their items. WS_VISIBLE is needed because a child control
// made without it stays hidden when its dialog appears.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Item 103 is the line the rebuild writes its progress to: the dialog procedure hands that number
// to FAREBUILDLISTS, so the two must agree. There is no button, since the procedure ends the
// dialog itself after the rebuild.
const plx::DlgTemplate kRebuild =
    plx::DlgTemplate(WS_POPUP | DS_MODALFRAME, 0, 0, 160, 48)
        .Font(8, "Helv")
        .Item(plx::kDlgStatic, 4, 6, 152, 10, 101, kChild | SS_CENTER, "PLX Viewer Window")
        .Item(plx::kDlgStatic, 4, 18, 152, 10, 102, kChild | SS_CENTER, "Generating filter list for instant restart")
        .Item(plx::kDlgStatic, 4, 30, 152, 10, 103, kChild | SS_CENTER, "Waiting");

// The list box is owner-drawn with variable heights, so its dialog procedure has to measure and
// draw the items.
const plx::DlgTemplate kViewInfo =
    plx::DlgTemplate(WS_POPUP | DS_MODALFRAME, 0, 0, 214, 172)
        .Font(8, "Helv")
        .Item(plx::kDlgStatic, 6, 4, 120, 10, 108, kChild | SS_LEFT, "Viewer Information")
        .Item(plx::kDlgStatic, 6, 16, 202, 1, 101, kChild | SS_BLACKRECT, "")
        .Item(plx::kDlgListBox, 6, 22, 202, 88, 116,
              kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWVARIABLE, "")
        .Item(plx::kDlgButton, 6, 112, 202, 40, 112, kChild | BS_GROUPBOX, "")
        .Item(plx::kDlgStatic, 38, 121, 138, 28, 117, kChild | SS_CENTER, "")
        .Item(plx::kDlgButton, 158, 154, 50, 14, 111, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK")
        .Item(plx::kDlgButton, 100, 154, 54, 14, 115, kChild | WS_TABSTOP, "Rebuild All");

}  // namespace

// The names must match the strings passed when a dialog is opened, such as "PlxFaIdRebuildDlg" in
// FARUNREBUILDDIALOG.
PLX_RESOURCE_TABLE = {
    {RT_DIALOG, 0, "PlxFaIdRebuildDlg", kRebuild.data(), kRebuild.size()},
    {RT_DIALOG, 0, "PlxFaViewInfoDlg", kViewInfo.data(), kViewInfo.size()},
    PLX_RESOURCE_END,
};
