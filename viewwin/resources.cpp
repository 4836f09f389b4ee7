// viewwin's resources: its class and chain-file names and the status texts.
#include <windows.h>

#include <cstring>

#include <viewwin.h>

namespace {

#define STR(id, text) {RT_STRING, id, nullptr, text, sizeof(text) - 1}

// The section bar's arrows: 9 x 9 monochrome DIBs, black arrow on white (drawn with AND).
struct Arrow {
  BITMAPINFOHEADER header;
  RGBQUAD colours[2];
  BYTE rows[9 * 4];
};
constexpr BITMAPINFOHEADER kArrowHeader = {40, 9, 9, 1, 1, 0, 9 * 4, 0, 0, 2, 2};
const Arrow kPrev = {kArrowHeader, {{0, 0, 0, 0}, {255, 255, 255, 0}},
                     {0xFF, 0xFF, 0xFF, 0xFF, 0xFB, 0xFF, 0xFF, 0xFF, 0xF3, 0xFF, 0xFF, 0xFF,
                      0xE3, 0xFF, 0xFF, 0xFF, 0xC3, 0xFF, 0xFF, 0xFF, 0xE3, 0xFF, 0xFF, 0xFF,
                      0xF3, 0xFF, 0xFF, 0xFF, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
const Arrow kNext = {kArrowHeader, {{0, 0, 0, 0}, {255, 255, 255, 0}},
                     {0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xFF, 0xFF, 0xFF, 0xE7, 0xFF, 0xFF, 0xFF,
                      0xE3, 0xFF, 0xFF, 0xFF, 0xE1, 0xFF, 0xFF, 0xFF, 0xE3, 0xFF, 0xFF, 0xFF,
                      0xE7, 0xFF, 0xFF, 0xFF, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
static_assert(sizeof(Arrow) == 84);

}  // namespace

PLX_RESOURCE_TABLE = {
    STR(1, "VAREVIRAZ67"),
    STR(2, "PLXDISPLAY67"),
    STR(3, "viewwin.CA"),
    {RT_BITMAP, 101, nullptr, &kPrev, sizeof kPrev},
    {RT_BITMAP, 102, nullptr, &kNext, sizeof kNext},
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
