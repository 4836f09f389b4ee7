// The document engine's records: positions, the paragraph state, the display modes, the option
// block the view keeps for it, host highlights, and its engine procedure.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

#include <chunker.h>
#include <viewwin.h>

#pragma pack(push, 1)

// A position in the displayed section: chunk and offset name it; line and index (into the line's
// map) are derived from them and derived again whenever the layout changes.
struct WPPOS {
  int16_t chunk;
  WORD offset;
  WORD line;
  WORD index;
};
static_assert(sizeof(WPPOS) == 8);

#define WP_TABSTOPS 20
#define WP_NOTAG 0xFFFFu

// The paragraph state a paragraph's leading tokens build.
struct WPPARASTATE {
  CHTABSTOP tabs[WP_TABSTOPS];
  LONG leftIndent;           // twips
  LONG rightIndent;
  LONG firstIndent;          // from the left margin, like the left indent
  WORD align;                // SOALIGN_*
  WORD spacingKind;          // SOSPACING_AUTO 1, at least 2, exactly 3
  LONG lineSpacing;          // twips
  LONG spaceBefore;
  LONG spaceAfter;
};
static_assert(sizeof(WPPARASTATE) == 228);

// Display modes.
#define WPMODE_DRAFT 1
#define WPMODE_NORMAL 2
#define WPMODE_PREVIEW 3

// The engine's option block, kept by the view window under the chain "Document".
struct PLXDOPTIONS {
  WORD size;                 // 123
  WORD clipFormats;          // 0x01 text, 0x02 RTF, 0x04 Ami, 0x08 Ami 1.2, 0x10 ProWrite Plus, 0x20 WSWin, 0x40 Legacy
  WORD clipContents;         // 0x01 attributes, 0x02 size, 0x04 face, 0x08 indents, 0x10 spacing, 0x20 tabs, 0x40 page breaks
  char faceName[32];         // clipboard default font
  WORD pointSize;
  WORD displayMode;          // WPMODE_*
  BYTE logFont[50];          // Win16 LOGFONT of the default font
  BYTE textMetric[31];       // Win16 TEXTMETRIC of it
};
static_assert(sizeof(PLXDOPTIONS) == 123);
static_assert(offsetof(PLXDOPTIONS, displayMode) == 40);
static_assert(offsetof(PLXDOPTIONS, textMetric) == 92);


#pragma pack(pop)

// The engine procedure, ordinal 100 of docview.
PLXAPI LRESULT LVWORDWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, void* block);
