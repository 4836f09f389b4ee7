// sheetview: the display engine of spreadsheet sections (display class 1, section type 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include <chunker.h>
#include <viewwin.h>

// State flags
#define SSF_COMPLETE 0x02
#define SSF_AUTOSCROLL 0x08
#define SSF_INITIALIZED 0x10
// DC flags
#define SSDC_GETDC 1
#define SSDC_PAINT 2
#define SSDC_CAPTURE 4

#define SS_MAXRANGES 20

#define CHALIGN_LEFT 0
#define CHALIGN_RIGHT 1
#define CHALIGN_CENTER 2
#define CHALIGN_FILL 3
#define CHCA_BOLD 1
#define CHCA_ITALIC 2
#define CHCA_UNDERLINE 4
// The record kind that draws nothing.
#define CHCELL_NONE 15

struct SSRANGE {
  DWORD first, last;
};
struct SSRANGELIST {
  WORD count;
  WORD capacity;
  SSRANGE r[SS_MAXRANGES];
};
struct SSSELECTION {
  WORD mode;                 // 1 cell range
  DWORD anchorRow;
  WORD anchorCol;
  DWORD endRow;
  WORD endCol;
  SSRANGELIST cols;
  SSRANGELIST rows;
};

struct SSINFO {
  PLXDISPLAYHEADER header;
  HGLOBAL chunkTable;
  HGLOBAL columnTable;       // CHCOLUMNINFO array
  WORD firstChunk;
  WORD lastChunk;
  HBRUSH gridBrush;
  WORD state;                // SSF_*
  WORD mouse;
  WORD rowHeight;
  WORD headHeight;
  WORD rowHeadWidth;
  WORD clientWidth, clientHeight;
  DWORD topRow;
  WORD leftCol;
  DWORD lastRow;
  LONG lastCol;              // column count - 1; -1 for a sheet without columns
  SSSELECTION sel;
  HGLOBAL positions;         // LONG pixel offsets, one per column and one past the last
  DWORD positionCount;       // entries the table holds
  DWORD dateBase;
  WORD dateFlags;
  WORD twipsPerPixel;
  PLXFONTINFO font;
  WORD aveWidth;
  PLXSEARCHINFO search;
  WORD dcFlags;
  HDC heldDC;
  PAINTSTRUCT paint;
};

// A cell reference: the chunk's handle in the high word, the record's offset in the low word.
typedef DWORD SSCELLREF;

SSCELLREF SSGETCELL(SSINFO* ss, DWORD row, WORD col);
// Every cell the section's complete chunks hold, chunk by chunk: f(row, col).
void SsForEachCell(SSINFO* ss, const std::function<void(DWORD row, WORD col)>& f);
// The record's kind word, or null for 0; SSUNLOCKCELL undoes it.
const BYTE* SSLOCKCELL(SSCELLREF ref);
void SSUNLOCKCELL(SSCELLREF ref);
// What a cell shows: its kind (0 for a record of an unknown kind, which shows "Bad Type"),
// text, alignment and attributes.
struct SSCELLSOURCE {
  WORD kind;
  std::string text;
  WORD align;
  WORD attributes;
  CHCELL cell;  // a data cell's record
};
// False when there is no cell.
bool SsReadCell(const SSINFO* ss, SSCELLREF ref, SSCELLSOURCE* out);
LONG SSCOLWIDTH(const SSINFO* ss, WORD col);
// A column's width in characters.
WORD SSCOLCHARS(const SSINFO* ss, WORD col);
RECT SSCELLRECT(const SSINFO* ss, WORD col, DWORD row);
// Flags: 1 above the heading row's bottom, 2 left of the row headings' right edge.
WORD SSHITTEST(const SSINFO* ss, int x, int y, WORD* col, DWORD* row);
void SSGETHEADING(const SSINFO* ss, WORD col, char* out, size_t size);
// Fills the column-position table from the column widths.
void SsFillPositions(SSINFO* ss);
// Paints the part `area` of the grid into dc.
void SsPaintArea(SSINFO* ss, HDC dc, RECT area);
// Mouse flags
#define SSM_LEFTDOWN 0x01
#define SSM_RIGHTDOWN 0x02
#define SSM_LEFTDBLCLK 0x04
#define SSM_RIGHTDBLCLK 0x08
#define SSM_SELECTING 0x10
#define SSM_RIGHTMODE 0x20

// Selection: inverts the whole selection in dc (hiding or showing it).
void SsInvertSelection(SSINFO* ss, HDC dc);
// A DC of the display window held in the instance, the pending update region left out.
HDC SsTakeDC(SSINFO* ss);
void SsReleaseDC(SSINFO* ss);
void SSSETSELECTION(SSINFO* ss, DWORD r1, WORD c1, DWORD r2, WORD c2);
void SsStartSelection(SSINFO* ss, HDC dc, int x, int y);
void SsExtendSelection(SSINFO* ss, HDC dc, int x, int y, bool add);
LRESULT SSSELECTALL(SSINFO* ss);
// The selection's extent in copy positions; false when nothing can be copied.
bool SSSELECTEDRANGE(const SSINFO* ss, DWORD* r1, DWORD* r2, WORD* c1, WORD* c2);
WORD SSLISTCOLUMN(const SSINFO* ss, DWORD pos);
DWORD SSLISTROW(const SSINFO* ss, DWORD pos);
// The copy positions a sheet row (or column) takes: itself when the selection lists none, else
// each place a listed range holds it (none when no range does).
void SsListPositions(const SSINFO* ss, bool row, DWORD index, std::vector<DWORD>* out);

// Copies: the selection to the clipboard; the plain text of rows and columns (copy positions).
LRESULT SSCOPY(SSINFO* ss);
std::string SsPlainText(SSINFO* ss, DWORD r1, DWORD r2, WORD c1, WORD c2);
// Puts CF_TEXT of rows and columns (copy positions) on the open clipboard.
void SSWRITETEXT(SSINFO* ss, DWORD r1, DWORD r2, WORD c1, WORD c2);

// RTF layouts
#define SSLAYOUT_TABS 1
#define SSLAYOUT_OPTTABS 2
#define SSLAYOUT_TABLE 3
// Save answers
#define SSSAVE_OK 0
#define SSSAVE_CREATEFAILED 2  // the file could not be created
#define SSSAVE_WRITEFAILED 3   // a write failed; the partial file was removed
// The engine's saved options, one block shared by every view.
#define SSDO_GRIDLINES 0x01
#define SSCF_TEXT 0x01
#define SSCF_RTF 0x02
#define SSCF_AMI 0x04
#define SSCF_AMI12 0x08
#define SSCF_PWP 0x40
#define SSCF_WSWIN 0x80
#define SSCF_LEGACY 0x100
#define SSCF_ALL (SSCF_TEXT | SSCF_RTF | SSCF_AMI | SSCF_AMI12 | SSCF_PWP | SSCF_WSWIN | SSCF_LEGACY)
#pragma pack(push, 1)
struct PLXDOPTIONS {
  WORD size;                 // 127
  WORD displayFlags;         // SSDO_*
  WORD clipFormats;          // SSCF_*
  WORD rtfLayout;            // SSLAYOUT_*
  WORD amiLayout;            // SSLAYOUT_*; the table layout writes an Ami frame
  char faceName[32];         // the clipboard font
  WORD pointSize;
  WORD printFlags;           // SSPO_*
  LOGFONT logFont;           // the clipboard font on the screen
  TEXTMETRIC textMetric;
};
#pragma pack(pop)
static_assert(sizeof(PLXDOPTIONS) == 127);
static_assert(offsetof(PLXDOPTIONS, faceName) == 10 && offsetof(PLXDOPTIONS, printFlags) == 44);
static_assert(offsetof(PLXDOPTIONS, logFont) == 46 && offsetof(PLXDOPTIONS, textMetric) == 96);
extern PLXDOPTIONS g_ssOptions;
extern HINSTANCE g_ssInstance;
// The defaults of a fresh installation.
PLXDOPTIONS SsDefaultOptions();
// After a load: a block of another size gives the defaults, a field out of range its default.
void SsCheckOptions(PLXDOPTIONS* o);
// The clipboard font's screen LOGFONT and TEXTMETRIC, from the block's face and size.
void SsRefreshClipFont(PLXDOPTIONS* o);
// The clipboard font's average character width, at least 1.
int SsClipAveWidth(const SSINFO* ss);
// PLXD_DOOPTIONS: the dialog's result, 0 for a kind without one.
LRESULT SSDOOPTIONS(const PLXDOPTIONSREQ* req);
PLXAPI BOOL LVSSDISPLAYOPDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
PLXAPI BOOL LVSSPRINTOPDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
PLXAPI BOOL LVSSCLIPBOARDOPDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// A column's width in twips, in the clipboard font.
LONG SSRTFWIDTH(const SSINFO* ss, WORD col);
// The RTF text of rows and columns: copy positions when `listed`, else the sheet's own.
std::string SsRtfText(SSINFO* ss, DWORD r1, DWORD r2, WORD c1, WORD c2, bool listed);
// The RTF text in a block (to the clipboard too when asked), or 0 when memory ran out.
HGLOBAL SSWRITERTF(SSINFO* ss, DWORD r1, DWORD r2, WORD c1, WORD c2, bool toClipboard);
// Reads the whole section and saves it; SSSAVE_*.
LRESULT SSSAVEASRTF(SSINFO* ss, LPCSTR path);

// The word processors' clipboard forms (copy positions). Ami kinds:
#define SSAMI_AMI 0    // Ami 2.0 and 3.0: a frame in the table layout, else text
#define SSAMI_AMI12 1
#define SSAMI_PWP 2    // Professional Write Plus
std::string SsAmiText(SSINFO* ss, DWORD r1, DWORD r2, WORD c1, WORD c2, WORD kind);
std::string SsWsText(SSINFO* ss, DWORD r1, DWORD r2, WORD c1, WORD c2);
// Each puts its block on the open clipboard; 0 when memory ran out. WordStar kinds: 0 WordStar
// for Windows, 1 Legacy.
HGLOBAL SSWRITEAMI(SSINFO* ss, DWORD r1, DWORD r2, WORD c1, WORD c2, WORD kind);
HGLOBAL SSWRITEWS(SSINFO* ss, DWORD r1, DWORD r2, WORD c1, WORD c2, WORD kind);

// Search: 0 found and selected, 1 none, -1 no search to make.
LRESULT SSFINDTEXT(SSINFO* ss, const PLXSEARCHINFO* request);
LRESULT SSFINDNEXT(SSINFO* ss, WPARAM direction);

// Scrolling, keys and mouse.
void SsSetVPos(SSINFO* ss);
void SsSetHPos(SSINFO* ss);
WORD SsVisibleRows(SSINFO* ss);
WORD SsVisibleCols(SSINFO* ss);
void SsLineUp(SSINFO* ss, DWORD n);
void SsLineDown(SSINFO* ss, DWORD n);
void SsColLeft(SSINFO* ss, DWORD n);
void SsColRight(SSINFO* ss, DWORD n);
void SsScroll(SSINFO* ss, bool vertical, WPARAM code, LPARAM lParam);
void SsShowAnchor(SSINFO* ss);
void SsKeyDown(SSINFO* ss, WPARAM vk);
void SsMouse(SSINFO* ss, UINT msg, WPARAM keys, LPARAM point);
void SsAutoScroll(SSINFO* ss, int* x, int* y);
void SsTick(SSINFO* ss);

// The display text of a data cell, NUL-terminated; out holds at least 100 bytes.
void SSFORMATCELL(DWORD dateBase, WORD dateFlags, char* out, const CHCELL* cell);
inline void SSFORMATCELL(const SSINFO* ss, char* out, const CHCELL* cell) {
  SSFORMATCELL(ss->dateBase, ss->dateFlags, out, cell);
}

// What a data cell shows in a room of `room` units, `measure` giving a text's width: its whole
// text when it fits; else, as the program that wrote the file shows it, a General number rounded
// to the digits that fit, then in E notation, and any other number (or one that still does not
// fit) as the room filled with SsOverflowFill. Errors and booleans keep their text.
std::string SsFitCell(const SSINFO* ss, const CHCELL* cell, LONG room, const std::function<LONG(const std::string&)>& measure);
// The fill of a number too wide for its cell: '#' in Excel's files, '*' in the others (1-2-3,
// Quattro and their kin).
char SsOverflowFill(const SSINFO* ss);

// The chunker calls the engine makes; tests put a section of their own behind them.
struct SsChunkerCalls {
  HGLOBAL (*getChunk)(int16_t section, int16_t chunk, HGLOBAL filter);
  void (*secInfo)(HGLOBAL filter, int16_t section, CHSECTIONINFO* dest);
  HGLOBAL (*secData)(HGLOBAL filter, int16_t section);
};
extern SsChunkerCalls g_ssChunker;

// Printing (print.cpp): PLXD_PRINT; nonzero when the view stopped the job.
#define SSPO_GRIDLINES 0x01
#define SSPO_HEADINGS 0x02
extern WORD g_ssPrintOptions;
LRESULT SSPRINT(SSINFO* ss, PLXPRINTINFO* pi);

PLXAPI LRESULT LVSHEETWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, void* block);
