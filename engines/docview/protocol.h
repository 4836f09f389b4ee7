// The display-engine protocol as the document engine uses it: the view window's messages and
// records, and the one record the engine hands the view for an embedded graphic.
#pragma once

#include <windows.h>

#include <background.h>
#include <chunker.h>
#include <viewwin.h>

using DVHEADER = PLXDISPLAYHEADER;
using DVFONTINFO = PLXFONTINFO;
using DVCHUNKTEXTINFO = PLXCHUNKTEXTINFO;
using DVOPTIONSPROC = PLXVWOPTIONSPROC;

#pragma pack(push, 1)

// lParam of PLXVW_DRAWGRAPHIC and PLXVW_OPENGRAPHIC. Not in the view's header yet; the view
// reads it by these offsets.
struct DVGRAPHICINFO {
  HDC dc;
  int16_t rect[4];           // left, top, right, bottom in the context's logical units
  CHGRAPHICOBJECT object;    // an unchanged copy of the section's record
  DWORD key;                 // low word the token's offset, high word the chunk
};
static_assert(sizeof(DVGRAPHICINFO) == 402);
static_assert(offsetof(DVGRAPHICINFO, object) == 10);

#pragma pack(pop)
