// The display-engine protocol as the document engine uses it: messages between the view window
// and its engines, the display block's common header and the records that cross with them.
#pragma once

#include <windows.h>

#include <background.h>

#if __has_include(<viewwin.h>)
#include <viewwin.h>
#endif

// Messages from the view to an engine.
#ifndef PLXD_CREATEDISPLAY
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
#endif

#ifndef PLXDGI_KIND1
#define PLXDGI_KIND1 1
#define PLXDGI_HEADERSIZE 2
#define PLXDGI_INSTANCESIZE 3
#define PLXDGI_DISPLAYCLASS 4
#define PLXDGI_SECTIONTYPE 5
#define PLXDGI_FLAGS 6
#define PLXDGI_FEATURES 7
#define PLXDGI_NAME 8
#endif
#ifndef PLXDC_SECTIONS
#define PLXDC_SECTIONS 1
#endif

// Messages from an engine to the view (the display window's parent).
#ifndef PLXVW_DROPSELECTION
#define PLXVW_DROPSELECTION 1425
#define PLXVW_WORDNOTIFY 1426
#define PLXVW_VIEWERINFO 1427
#define PLXVW_BAILOUT 1428
#define PLXVW_PRINTPAGE 1429
#define PLXVW_READAHEAD 1430
#define PLXVW_DRAWGRAPHIC 1431
#define PLXVW_OPENGRAPHIC 1432
#endif
#ifndef PLXVN_CANCOPYCHANGED
#define PLXVN_CANCOPYCHANGED 2129
#endif
#ifndef PLXVN_CHUNKTEXT
#define PLXVN_CHUNKTEXT 2135
#endif
#ifndef PLXVN_HIGHLIGHTHIT
#define PLXVN_HIGHLIGHTHIT 2136
#endif

// Host messages the view passes on.
#ifndef PLXVW_COPY
#define PLXVW_COPY 2028
#endif
#ifndef PLXVW_CANCOPY
#define PLXVW_CANCOPY 2037
#endif
#ifndef PLXVW_FINDTEXT
#define PLXVW_FINDTEXT 2041
#define PLXVW_FINDNEXT 2042
#endif
#ifndef PLXVW_SELECTALL
#define PLXVW_SELECTALL 2052
#endif
#ifndef PLXVW_SAVEASRTF
#define PLXVW_SAVEASRTF 2054
#endif
#ifndef PLXVW_ADDHIGHLIGHT
#define PLXVW_ADDHIGHLIGHT 2066
#define PLXVW_CLEARHIGHLIGHTS 2067
#define PLXVW_FINDHIGHLIGHT 2068
#endif

// Host option flags, word 3 of the header.
#ifndef PLXVWO_CARET
#define PLXVWO_CARET 0x0001
#define PLXVWO_RBUTTONDRAG 0x0002
#define PLXVWO_TAGNAVIGATION 0x0020
#define PLXVWO_CLICKNOTIFY 0x0040
#define PLXVWO_TAGVALUEONLY 0x0080
#define PLXVWO_CHUNKTEXT 0x0100
#endif

#pragma pack(push, 1)

// The display block's common header, filled by the display window. The engine's own part follows.
struct DVHEADER {
  HWND display;
  HWND hScroll;
  HWND vScroll;
  WORD options;              // PLXVWO_*
  WORD zero4, zero5;
  HGLOBAL filter;
  int16_t section;
  int16_t dosFile;
  HLOCAL chainFile;
  int16_t depth;
  WORD zero11[9];
  HMENU engineMenu;
  WORD firstCommand;
  HDC printerIC;
  int16_t page[4];           // left, top, right, bottom, twips
  WORD formatId;
  HDC screenIC;
  WORD zero29[11];
};
static_assert(sizeof(DVHEADER) == 80);
static_assert(offsetof(DVHEADER, engineMenu) == 40);
static_assert(offsetof(DVHEADER, printerIC) == 44);
static_assert(offsetof(DVHEADER, screenIC) == 56);

// lParam of the two font messages.
struct DVFONTINFO {
  WORD zero;
  DWORD textColour;
  DWORD backColour;
  HBRUSH backBrush;
  WORD halfPoints;
  char face[32];
};
static_assert(sizeof(DVFONTINFO) == 46);

// lParam of PLXVN_CHUNKTEXT.
struct DVCHUNKTEXTINFO {
  WORD chunk;
  WORD length;
  HGLOBAL text;
  HGLOBAL map;
};
static_assert(sizeof(DVCHUNKTEXTINFO) == 8);

// lParam of PLXVW_DRAWGRAPHIC and PLXVW_OPENGRAPHIC.
struct DVGRAPHICINFO {
  HDC dc;
  int16_t rect[4];           // left, top, right, bottom
  CHGRAPHICOBJECT object;
  DWORD key;                 // low word the token's offset, high word the chunk
};
static_assert(sizeof(DVGRAPHICINFO) == 402);

#pragma pack(pop)

// The routines the view hands over for loading and saving the option block.
typedef int (*DVOPTIONSPROC)(int16_t index, int16_t size, void* block);
