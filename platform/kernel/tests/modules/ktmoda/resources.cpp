// Resources of the first test module.
#include <windows.h>

#include "plx/dlgtemplate.h"

namespace {

// Stands before the resource table because the table calls data() and size() on it, and objects in
// one file are initialised in order.
const plx::DlgTemplate kDialog = plx::DlgTemplate(0x80C80000, 10, 20, 160, 48)
                                     .Caption("Test")
                                     .Font(8, "Helv")
                                     .Item(plx::kDlgButton, 5, 30, 40, 14, 1, 0x50010001, "OK");
const BYTE kTable[8] = {1, 2, 3, 4, 5, 6, 7, 8};
const BYTE kPicture[4] = {9, 9, 9, 9};

}  // namespace

// String lengths leave out the terminator: "Alpha module" counts 12. The bitmap goes by name, so
// its number is 0.
PLX_RESOURCE_TABLE = {
    {RT_STRING, 1, nullptr, "Alpha module", 12},
    {RT_STRING, 2, nullptr, "", 0},
    {RT_DIALOG, 100, nullptr, kDialog.data(), kDialog.size()},
    {300, 1, nullptr, kTable, sizeof kTable},
    {RT_BITMAP, 0, "Pic", kPicture, sizeof kPicture},
    PLX_RESOURCE_END,
};
