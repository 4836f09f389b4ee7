// viewwin: the view window the host embeds, and the protocol between it and the display engines.
//
//  - host to view: PLXVW_* (2024 to 2068, and this project's 2069 and 2070) with the records
//    PLXVWVIEWFILEREQ, PLXVWFONTREQ, PLXVWFILEINFO, PLXVWENGINEINFO, PLXSEARCHINFO,
//    PLXVWSECTIONINFO, PLXHIGHLIGHTINFO (with the PLXHL* codes); the result codes PLXVWR_*; the view's flags
//    PLXVWF_*; the host's option flags PLXVWO_*; the status pair PLXVWS_* / PLXVWE_*;
//  - view to host: PLXVN_* (2127 to 2136) with PLXDRAGINFO, PLXOPENGRAPHICINFO,
//    PLXCHUNKTEXTINFO, PLXHIGHLIGHTHIT;
//  - view to engine: PLXD_* (1324 to 1343), PLXDGI_* kinds, the 80-byte common header of every
//    PLXDISPLAYINFO, PLXFONTINFO; engine to view: 1425 to 1432 with PLXGRAPHICINFO.
//
// Every record with a byte layout is packed and little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

#include <chunker.h>

// ---- Window classes ----------------------------------------------------------------------------
#define PLXVW_VIEWCLASS "VAREVIRAZ67"
#define PLXVW_DISPLAYCLASS "PLXDISPLAY67"
#define PLXVW_CHAINFILE "viewwin.CA"

// ---- Host to view ------------------------------------------------------------------------------
// A view request or close sent from inside one of the view's notifications is answered at once
// (PLXVWR_OK, 0) and carried out when the call that sent the notice has returned.
#define PLXVW_VIEWFILE 2024
#define PLXVW_CLOSEFILE 2025
#define PLXVW_SETSCREENFONT 2026
#define PLXVW_SETRESERVED 2027
#define PLXVW_COPY 2028
#define PLXVW_SETNOFILEBITMAP 2029
#define PLXVW_SHOWVIEWERINFO 2031
#define PLXVW_SETOPTIONFLAGS 2032
#define PLXVW_GETFILEINFO 2034
#define PLXVW_CLOSEFILE2 2036
#define PLXVW_CANCOPY 2037
#define PLXVW_GETHANDLES 2038
#define PLXVW_PASSTHRU2039 2039
#define PLXVW_PASSTHRU2040 2040
#define PLXVW_FINDTEXT 2041
#define PLXVW_FINDNEXT 2042
#define PLXVW_GETENGINEINFO 2043
#define PLXVW_GETOPTIONFLAGS 2044
#define PLXVW_APPENDMENU 2045
#define PLXVW_DOCOMMAND 2046
#define PLXVW_GETFLAGS 2047
#define PLXVW_GETNOFILEBITMAP 2048
#define PLXVW_PRINT 2049
#define PLXVW_PRINTSETUP 2050
#define PLXVW_GETSTATUS 2051
#define PLXVW_SELECTALL 2052
#define PLXVW_PRINTTODC 2053
#define PLXVW_SAVEASRTF 2054
#define PLXVW_FINDDIALOG 2055
#define PLXVW_SETCOMMANDBASE 2056
#define PLXVW_NOOP 2058
#define PLXVW_VIEWFILEEX 2059
#define PLXVW_PRINTEX 2064
#define PLXVW_SETTITLE 2065
#define PLXVW_ADDHIGHLIGHT 2066
#define PLXVW_CLEARHIGHLIGHTS 2067
#define PLXVW_FINDHIGHLIGHT 2068
// This project's additions follow the system's host messages (the unused numbers inside 2024 to
// 2068 keep going to the default processing). 2069 names the frame whose direct child receives a
// selection dropped on one of its windows (wParam the frame, 0 none). 2070: the sections of the file,
// so a host learns them from the view and not from the chunker behind it. wParam a section
// number, lParam a far PLXVWSECTIONINFO or 0. Answers how many sections reading has reported so
// far (0 without a file being read) and, when wParam is one of them, fills the record.
#define PLXVW_SETDROPTARGET 2069
#define PLXVW_GETSECTIONINFO 2070

// Bit 15 of PLXVW_VIEWFILE's id: identify, and fall back on the low 15 bits.
#define PLXVW_FALLBACK 0x8000

// ---- Engine (or display window) to view --------------------------------------------------------
#define PLXVW_DROPSELECTION 1425
#define PLXVW_WORDNOTIFY 1426
#define PLXVW_VIEWERINFO 1427
#define PLXVW_BAILOUT 1428
#define PLXVW_PRINTPAGE 1429
#define PLXVW_READAHEAD 1430   // answers 1 after a step, 0 once nothing is left to read
#define PLXVW_DRAWGRAPHIC 1431
#define PLXVW_OPENGRAPHIC 1432

// ---- View to host ------------------------------------------------------------------------------
#define PLXVN_TEXTNOTIFY 2127
#define PLXVN_CANCOPYCHANGED 2129
#define PLXVN_PRINTPAGE 2130
#define PLXVN_FILECHANGED 2131
#define PLXVN_OPENGRAPHIC 2133
#define PLXVN_VIEWDONE 2134
#define PLXVN_CHUNKTEXT 2135
#define PLXVN_HIGHLIGHTHIT 2136

// ---- View to engine ----------------------------------------------------------------------------
#define PLXD_CREATEDISPLAY 1324
#define PLXD_INITDISPLAY 1325
#define PLXD_SETSCREENFONT 1326
#define PLXD_CLOSEDISPLAY 1328
#define PLXD_READAHEADDONE 1329
#define PLXD_PRINT 1332
#define PLXD_DEINITDISPLAY 1333
#define PLXD_GETINFO 1334
#define PLXD_DOOPTIONS 1335
#define PLXD_FILLMENU 1336
#define PLXD_DOMENUITEM 1337
#define PLXD_LOADOPTIONS 1339
#define PLXD_SAVEOPTIONS 1340
#define PLXD_PRINTERCHANGED 1341
#define PLXD_SETPRINTERFONT 1342
#define PLXD_DRAWTODC 1343

// Kinds of PLXD_GETINFO.
#define PLXDGI_KIND1 1
#define PLXDGI_HEADERSIZE 2
#define PLXDGI_INSTANCESIZE 3
#define PLXDGI_DISPLAYCLASS 4
#define PLXDGI_SECTIONTYPE 5
#define PLXDGI_FLAGS 6
#define PLXDGI_FEATURES 7
#define PLXDGI_NAME 8

#define PLXDGIF_CANCOPY 0x0001        // PLXDGI_FLAGS
#define PLXDGIX_CLIPOPTIONS 0x0001    // PLXDGI_FEATURES
#define PLXDGIX_PRINTOPTIONS 0x0002
#define PLXDGIX_DISPLAYOPTIONS 0x0004
#define PLXDGIX_MENUITEMS 0x0008

// Display classes, chosen from the format id.
#define PLXDC_NONE 0
#define PLXDC_SECTIONS 1
#define PLXDC_HEX 3
#define PLXDC_SOUND 4

// The engine procedure, ordinal 100 of every engine library. Called directly (window 0, no block)
// for the queries and option messages, and by the display window with its PLXDISPLAYINFO.
typedef LRESULT (*PLXDISPLAYPROC)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, void* block);
#define PLXD_ORDINAL 100
// The view's option routines handed to an engine with PLXD_LOADOPTIONS / PLXD_SAVEOPTIONS.
typedef int (*PLXVWOPTIONSPROC)(int16_t index, int16_t size, void* block);

// ---- Result codes of a view request -------------------------------------------------------------
#define PLXVWR_OK 0
#define PLXVWR_NODLLS 2
#define PLXVWR_NOMEMORY 3
#define PLXVWR_NOVIEWER 4
#define PLXVWR_DISPLAYFAILED 5
#define PLXVWR_CHUNKERFAILED 6
#define PLXVWR_OPENFAILED 7
#define PLXVWR_UNKNOWN 8
#define PLXVWR_BADFILE 9
#define PLXVWR_NODATA 10
#define PLXVWR_PROTECTED 11
#define PLXVWR_NOEXTRAFILES 12
#define PLXVWR_READERNOMEMORY 13
#define PLXVWR_VERSION 14

// ---- Status pair: captions and messages of viewwin's string table ------------------------------
#define PLXVWS_NOERROR 4000
#define PLXVWS_ERROR 4001
#define PLXVWS_EMPTY 4002
#define PLXVWS_PROTECTED 4003
#define PLXVWS_NOVIEWER 4004
#define PLXVWS_BAILOUT 4005
#define PLXVWS_FAULT 4006

#define PLXVWE_NOMEMORY 5000
#define PLXVWE_CORRUPTFILE 5001
#define PLXVWE_OPENFAILED 5002
#define PLXVWE_NODLLS 5003
#define PLXVWE_UNKNOWN 5004
#define PLXVWE_BADFILE 5005
#define PLXVWE_PROTECTED 5006
#define PLXVWE_NOEXTRAFILES 5007
#define PLXVWE_NODATA 5008
#define PLXVWE_SECTIONEMPTY 5009
#define PLXVWE_NOVIEWER 5010
#define PLXVWE_TEMPFULL 5011
#define PLXVWE_FILECHANGED 5012
#define PLXVWE_CANNOTVIEW 5013
#define PLXVWE_NOTVIEWED 5014
#define PLXVWE_VERSION 5015
// This project's addition: the file is shown up to the most a section can hold.
#define PLXVWE_CUT 5016

// ---- Host option flags (per view; word 3 of every PLXDISPLAYINFO made afterwards) --------------
#define PLXVWO_CARET 0x0001
#define PLXVWO_RBUTTONDRAG 0x0002
#define PLXVWO_NOMORE 0x0004
#define PLXVWO_NOCLIPBOARDITEM 0x0008
#define PLXVWO_NOHELP 0x0010
#define PLXVWO_TAGNAVIGATION 0x0020
#define PLXVWO_CLICKNOTIFY 0x0040
#define PLXVWO_TAGVALUEONLY 0x0080
#define PLXVWO_CHUNKTEXT 0x0100
#define PLXVWO_NODISPLAYITEM 0x0200
#define PLXVWO_NOPRINTITEM 0x0400
#define PLXVWO_UTF8TEXT 0x0800  // a copy of text also offers it in UTF-8 ("UTF-8 Text"), LF line ends
#define PLXVWO_COPYTEXTONLY 0x1000
#define PLXVWO_READERSLEEP 0x2000
#define PLXVWO_TIMERREAD 0x4000
#define PLXVWO_OPTIONSMENU 0x8000

// ---- View flags (PLXVW_GETFLAGS) ---------------------------------------------------------------
#define PLXVWF_READING 0x0001
#define PLXVWF_READCOMPLETE 0x0002
#define PLXVWF_MDICHILD 0x0008
#define PLXVWF_PRINTING 0x0020
#define PLXVWF_ENGINEMENU 0x0080
#define PLXVWF_FILEOPEN 0x0100
#define PLXVWF_READEROPEN 0x0200
#define PLXVWF_CHUNKEROPEN 0x0400
#define PLXVWF_DISPLAY 0x0800
#define PLXVWF_SECTIONTABS 0x1000
#define PLXVWF_CANCOPY 0x2000
#define PLXVWF_FILEKNOWN 0x4000
#define PLXVWF_TIMER 0x8000

#define PLXVW_PATHSIZE 144
#define PLXVW_TITLESIZE 144

#pragma pack(push, 1)

// ---- Records from the host ---------------------------------------------------------------------
// lParam of PLXVW_VIEWFILEEX.
struct PLXVWVIEWFILEREQ {
  WORD unused;
  char path[PLXVW_PATHSIZE];
  WORD formatId;             // as PLXVW_VIEWFILE's wParam
  char title[40];
  WORD useTitle;             // nonzero: the title above; 0: the file-name part of the path
  WORD deleteWhenClosed;
};
static_assert(sizeof(PLXVWVIEWFILEREQ) == 192);
static_assert(offsetof(PLXVWVIEWFILEREQ, formatId) == 146);
static_assert(offsetof(PLXVWVIEWFILEREQ, useTitle) == 188);

// lParam of PLXVW_SETSCREENFONT.
struct PLXVWFONTREQ {
  WORD unused;
  DWORD textColour;
  DWORD backColour;
  BYTE logFont[50];          // Win16 LOGFONT
};
static_assert(sizeof(PLXVWFONTREQ) == 60);

// lParam of PLXVW_GETFILEINFO; the host sets size (174, or 214 to have the title too).
struct PLXVWFILEINFO {
  WORD size;
  char path[PLXVW_PATHSIZE];
  int16_t formatId;
  char formatName[26];
  char title[40];
};
static_assert(sizeof(PLXVWFILEINFO) == 214);
static_assert(offsetof(PLXVWFILEINFO, title) == 174);
#define PLXVWFILEINFO_SHORT 174

// lParam of PLXVW_GETENGINEINFO.
struct PLXVWENGINEINFO {
  char name[16];
  HMENU menu;
  DWORD flags;               // PLXDGI_FLAGS
  DWORD shown;               // PLXVWSHOWN_*
};
static_assert(sizeof(PLXVWENGINEINFO) == 26);
#define PLXVWSHOWN_NOTHING 1
#define PLXVWSHOWN_OTHER 2
#define PLXVWSHOWN_WP 3
#define PLXVWSHOWN_SHEET 4
#define PLXVWSHOWN_DATABASE 5
#define PLXVWSHOWN_HEX 6
#define PLXVWSHOWN_BITMAP 7
#define PLXVWSHOWN_ARCHIVE 8
#define PLXVWSHOWN_VECTOR 9

// lParam of PLXVW_GETSECTIONINFO, filled by the view.
struct PLXVWSECTIONINFO {
  int16_t type;              // 0 word processing, 1 spreadsheet, 2 database, 4 bitmap, 5 archive, 6 vector
  char name[40];             // as the reader named it; not terminated when it fills the field
  DWORD chunks;              // chunks known so far
  WORD flags;                // PLXVWSEC_*
};
static_assert(sizeof(PLXVWSECTIONINFO) == 48);
#define PLXVWSEC_EMPTY 0x0001     // nothing in it to show
#define PLXVWSEC_COMPLETE 0x0002  // read to its end

// lParam of PLXVW_FINDTEXT and PLXVW_FINDDIALOG.
struct PLXSEARCHINFO {
  char text[80];
  WORD length;
  WORD matchCase;            // 1 match case, 2 ignore case
  WORD origin;               // 1 top, 2 end, else the current position
  WORD direction;            // 1 forward, 2 backward
};
static_assert(sizeof(PLXSEARCHINFO) == 88);

// ---- Records of the notifications ---------------------------------------------------------------
struct PLXDRAGINFO {
  WORD event;
  WORD content;
  char text[255];
  DWORD tagValue;
  int16_t dropX;
  int16_t dropY;
  HWND view;
  WORD viewId;
  HWND droppedOn;
  WORD droppedOnId;
};
static_assert(sizeof(PLXDRAGINFO) == 275);
static_assert(offsetof(PLXDRAGINFO, view) == 267);

struct PLXOPENGRAPHICINFO {
  char path[144];
  char kind[40];
  DWORD zero;
  DWORD length;
  WORD temporary;
  WORD formatId;
};
static_assert(sizeof(PLXOPENGRAPHICINFO) == 196);

struct PLXCHUNKTEXTINFO {
  WORD chunk;
  WORD length;
  HGLOBAL text;
  HGLOBAL map;
};
static_assert(sizeof(PLXCHUNKTEXTINFO) == 8);

struct PLXHIGHLIGHTHIT {
  DWORD report;
  DWORD user;
};
static_assert(sizeof(PLXHIGHLIGHTHIT) == 8);

// ---- Engine protocol records --------------------------------------------------------------------
// lParam of PLXD_SETSCREENFONT and PLXD_SETPRINTERFONT. The print record fills size and face only.
struct PLXFONTINFO {
  WORD zero;
  DWORD textColour;
  DWORD backColour;
  HBRUSH backBrush;
  WORD halfPoints;
  char face[32];
};
static_assert(sizeof(PLXFONTINFO) == 46);

// The common header of every engine's PLXDISPLAYINFO (its first 80 bytes), filled by the display
// window on PLXD_CREATEDISPLAY; the engine's own fields follow.
#define PLXDISPLAYHEADER_SIZE 80
struct PLXDISPLAYHEADER {
  HWND display;              // word 0
  HWND hScroll;              // 1
  HWND vScroll;              // 2
  WORD options;              // 3: PLXVWO_* at creation
  WORD zero4;
  WORD zero5;
  HGLOBAL filter;            // 6: the reader's filter block (none for the hex class)
  int16_t section;           // 7
  int16_t dosFile;           // 8: the viewed file; the engine may move its pointer
  HLOCAL chainFile;          // 9
  int16_t depth;             // 10: nesting of the display window procedure
  WORD zero11[9];
  HMENU engineMenu;          // 20
  WORD firstCommand;         // 21: command base + 1000
  HDC printerIC;             // 22
  int16_t page[4];           // 23 to 26: left, top, right, bottom in twips
  int16_t formatId;          // 27
  HDC screenIC;              // 28
  WORD zero29[11];
};
static_assert(sizeof(PLXDISPLAYHEADER) == PLXDISPLAYHEADER_SIZE);
static_assert(offsetof(PLXDISPLAYHEADER, filter) == 12);
static_assert(offsetof(PLXDISPLAYHEADER, dosFile) == 16);
static_assert(offsetof(PLXDISPLAYHEADER, depth) == 20);
static_assert(offsetof(PLXDISPLAYHEADER, engineMenu) == 40);
static_assert(offsetof(PLXDISPLAYHEADER, formatId) == 54);
static_assert(offsetof(PLXDISPLAYHEADER, screenIC) == 56);

// lParam of PLXD_PRINT and PLXVW_PRINTPAGE; the view also keeps one as its page metrics.
struct PLXPRINTINFO {
  HDC dc;                    // map mode twips
  WORD wholeSection;         // 1 the whole section, 0 the selection
  PLXFONTINFO font;
  int16_t page[4];           // left, top, right, bottom: twips from the printable area's corner, y down
  int16_t header[4];         // in the context's twips (y negative)
  WORD pageNumber;
  WORD zero68[8];
  WORD patternRects;         // the printer takes DRAWPATTERNRECT
  WORD reservedAbove;        // twips above the page rectangle
  WORD lastPageUsed;         // written by the engine
  WORD physHeight;           // twips
  WORD physWidth;
  WORD offsetX;              // left unprintable strip
  WORD stripRight;
  WORD offsetY;              // top unprintable strip
  WORD stripBottom;
  int16_t band[4];           // current band, logical twips
};
static_assert(sizeof(PLXPRINTINFO) == 110);
static_assert(offsetof(PLXPRINTINFO, page) == 50);
static_assert(offsetof(PLXPRINTINFO, patternRects) == 84);
static_assert(offsetof(PLXPRINTINFO, band) == 102);

// lParam of PLXVW_PRINTEX. The abort routine at 494 is a native pointer, so the record is longer
// than its Win16 498 bytes; only code built against this header fills it.
#define PLXVWPR_DC 0x01
#define PLXVWPR_PRINTER 0x02
#define PLXVWPR_SELECTION 0x04
#define PLXVWPR_JOBNAME 0x08
#define PLXVWPR_MARGINS 0x10
#define PLXVWPR_HEADER 0x20
#define PLXVWPR_FONT 0x40
#define PLXVWPR_ABORT 0x80
#define PLXVWPR2_KEEPENABLED 0x01  // flags2: the host's windows stay enabled during the print
struct PLXVWPRINTREQ {
  WORD unused0;
  BYTE flags;                // PLXVWPR_*
  BYTE flags2;               // PLXVWPR2_*
  DWORD unused4;
  HDC dc;                    // PLXVWPR_DC: used as it is, never created nor deleted by the view
  char device[128];          // PLXVWPR_PRINTER
  char port[128];
  char driver[128];
  WORD selection;            // PLXVWPR_SELECTION: 1 the selection only, 0 the whole section
  WORD showDialog;           // nonzero: the print dialog first
  WORD showProgress;         // nonzero: the progress dialog (without an abort routine)
  WORD header;               // PLXVWPR_HEADER
  WORD hostDocument;         // nonzero: the host issues STARTDOC and ENDDOC itself
  char jobName[40];          // PLXVWPR_JOBNAME
  DWORD margins[4];          // PLXVWPR_MARGINS: top, bottom, left, right in twips
  char fontFace[32];         // PLXVWPR_FONT
  WORD fontPoints;
  ABORTPROC abort;           // PLXVWPR_ABORT
};
static_assert(offsetof(PLXVWPRINTREQ, dc) == 8);
static_assert(offsetof(PLXVWPRINTREQ, driver) == 266);
static_assert(offsetof(PLXVWPRINTREQ, selection) == 394);
static_assert(offsetof(PLXVWPRINTREQ, jobName) == 404);
static_assert(offsetof(PLXVWPRINTREQ, margins) == 444);
static_assert(offsetof(PLXVWPRINTREQ, fontPoints) == 492);
static_assert(offsetof(PLXVWPRINTREQ, abort) == 494);

// lParam of PLXVW_PRINTTODC: a print into the host's own context, pages reported to the host
// with PLXVN_PRINTPAGE (lParam this record; answer 0 the same page again, above 0 next page,
// below 0 stop).
struct PLXVWPRINTTODCREQ {
  WORD unused0;
  HDC dc;
  int16_t page[4];           // left, top, right, bottom in the context's twips (y negative down)
  WORD reservedAbove;        // twips above the page on the first page, for the host's header
  WORD lastPageUsed;         // out: twips used on the last page
  BYTE logFont[50];          // Win16 LOGFONT of the print font
  BYTE unused66[8];
  HWND notify;               // receives PLXVN_PRINTPAGE
};
static_assert(sizeof(PLXVWPRINTTODCREQ) == 76);
static_assert(offsetof(PLXVWPRINTTODCREQ, logFont) == 16);

// lParam of PLXD_DRAWTODC: an embedded picture drawn by its engine into a context or a new bitmap.
struct PLXDRAWINFO {
  WORD direct;               // nonzero: into dc; 0: into a new bitmap returned in bitmap
  HDC dc;
  HBITMAP bitmap;            // out
  HPALETTE palette;          // out, owned by the caller; 0 when none
  int16_t originX, originY;  // out: the drawing inside the destination
  int16_t width, height;     // out
  int16_t dest[4];           // left, top, right, bottom in device units
  BYTE object[70];           // CHGRAPHICOBJECT bytes 10 to 79
};
static_assert(sizeof(PLXDRAWINFO) == 94);
// Fields of the object copy the picture engines read (offsets in PLXDRAWINFO).
#define PLXDI_NATURALHEIGHT 26
#define PLXDI_NATURALWIDTH 30
#define PLXDI_CROPTOP 34
#define PLXDI_CROPLEFT 38
#define PLXDI_CROPBOTTOM 42
#define PLXDI_CROPRIGHT 46
#define PLXDI_FLAGS 90
#define PLXDIF_KEEPASPECT 0x01
#define PLXDIF_CENTRE 0x02

// lParam of PLXVW_DRAWGRAPHIC and PLXVW_OPENGRAPHIC, filled by the engine: the view reads the
// object record by these offsets.
struct PLXGRAPHICINFO {
  HDC dc;
  int16_t rect[4];           // left, top, right, bottom in the context's logical units
  CHGRAPHICOBJECT object;    // an unchanged copy of the section's record
  DWORD key;                 // the object within the file: low word the token's offset, high word the chunk
};
static_assert(sizeof(PLXGRAPHICINFO) == 402);
static_assert(offsetof(PLXGRAPHICINFO, object) == 10);

// lParam of PLXD_DOOPTIONS.
struct PLXDOPTIONSREQ {
  DWORD kind;                // 1 clipboard, 2 print, 4 display
  HWND owner;
  HLOCAL chainFile;
};
static_assert(sizeof(PLXDOPTIONSREQ) == 8);

// The view's own option block, the chain "PLXVWOP".
struct PLXVWOPTIONS {
  WORD size;                 // 90
  WORD unknownFiles;         // 1 as text, 2 as hex, 3 do not view
  char screenFace[32];
  WORD screenPoints;
  char printFace[32];
  WORD printPoints;
  WORD printHeader;
  DWORD topMargin;           // twips
  DWORD bottomMargin;
  DWORD leftMargin;
  DWORD rightMargin;
};
static_assert(sizeof(PLXVWOPTIONS) == 90);
static_assert(offsetof(PLXVWOPTIONS, printHeader) == 72);
#define PLXVWOPT_ASTEXT 1
#define PLXVWOPT_ASHEX 2
#define PLXVWOPT_DONTVIEW 3

// Host highlights (PLXVW_ADDHIGHLIGHT: kinds in wParam, the record in lParam).
#define PLXHL_COLORS 1               // painted in its own text and background colours
#define PLXHL_POINT 2                // a 32-pixel icon before the character at the start
#define PLXHL_HIDDEN 3               // neither laid out nor painted
#define PLXHLCLICK_SINGLE 1
#define PLXHLCLICK_DOUBLE 2
// Colour word: bits 0-3 background index, bits 4-7 text index.
#define PLXHLCOLOR_NOBACK 0x10000000
#define PLXHLCOLOR_NOTEXT 0x20000000
// PLXVW_FINDHIGHLIGHT: the mode in the low byte, one filter bit.
#define PLXHLF_FIRST 1
#define PLXHLF_LAST 2
#define PLXHLF_PREVIOUS 3
#define PLXHLF_NEXT 4
#define PLXHLF_MASK 0x1000
#define PLXHLF_EXACT 0x2000

struct PLXHIGHLIGHTINFO {
  DWORD value;                 // the host's own, given back in PLXHIGHLIGHTHIT
  WORD startOffset, startChunk;
  WORD endOffset, endChunk;    // a point highlight's end is set to its start
  DWORD click;                 // PLXHLCLICK_*
  DWORD data;                  // colours, or the icon in the low word
};
static_assert(sizeof(PLXHIGHLIGHTINFO) == 20);

#pragma pack(pop)

// One registered engine. Holds a procedure pointer, so it is laid out by the compiler.
#define PLXVW_MAXENGINES 10
struct PLXENGINEREC {
  char fileName[16];
  LONG displayClass;
  LONG sectionType;
  LONG flags;
  LONG features;
  char name[16];
  WORD loadCount;            // views that have it bound; 0 while not loaded
  HINSTANCE library;
  PLXDISPLAYPROC proc;
};

// ---- Exports of viewwin -------------------------------------------------------------------------
PLXAPI LRESULT PLXVWVIEWWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
PLXAPI LRESULT PLXVWNOFILEWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
PLXAPI LRESULT PLXVWDISPLAYWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
PLXAPI void PLXVWFILTERSLEEP(HGLOBAL hFilter);
PLXAPI HFILE PLXVWFILTERWAKE(HGLOBAL hFilter);
PLXAPI void PLXVWTIMERFUNC(HWND hwnd, UINT message, UINT id, DWORD time);
PLXAPI int PLXVWLOADOPTIONS(int16_t index, int16_t size, void* block);
PLXAPI int PLXVWSAVEOPTIONS(int16_t index, int16_t size, void* block);

// The registry as discovered at start-up (for hosts and tests that report it): the count, and a
// copy of record i (FALSE past the end).
PLXAPI int PlxVwEngineCount(void);
PLXAPI BOOL PlxVwGetEngine(int index, PLXENGINEREC* out);
