// rdwpf: the WordPerfect 4.2 reader. A 4.2 document has no header: from its first byte it is
// one stream of DOS code page text and function codes.
//
// The spot holds the formatting state and, for each kind of sub-document, the copy of it kept
// while one of that kind is open, so its end restores what was in force where it began: also
// when sub-documents of different kinds nest, and when the chunk is rebuilt on its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include <chunker.h>
#include <fileid.h>
#include <reader.h>
#include <streamio.h>
#include <windows.h>

#include "frame.h"

#define WPF_MAXTABS 40
#define WPF_COLUMN 144  // twips in a character column

// Kinds of sub-document (WPFFORMAT.subdoc holds a bit, 1 << kind, for each one open).
enum : uint8_t { WPFSUB_D1 = 0, WPFSUB_D2 = 1, WPFSUB_F2 = 2, WPFSUB_KINDS = 3 };

#pragma pack(push, 1)
struct WPFFORMAT {
  int32_t leftMargin;   // twips from the page's left edge
  int32_t rightMargin;  // twips from the page's left edge
  int32_t leftIndent;
  int32_t rightIndent;
  int32_t firstIndent;
  uint16_t lineHeight;
  uint16_t lineSpacing;  // half lines
  uint16_t fontSize;     // half points
  uint8_t decimalChar;
  uint16_t hdrKind;
  uint16_t hdrOccurrence;
  uint8_t subdoc;  // bit 1 << WPFSUB_*: a sub-document of that kind is open
  uint8_t unused;
  uint8_t bold;
  uint8_t underline;
  uint8_t strikeout;
  uint8_t scriptPending;  // 0 none, 1 subscript, 2 superscript
  uint8_t underlineMode;  // 0 to 3
  CHTABSTOP tabs[WPF_MAXTABS];
};
struct WPFSPOT {
  int32_t position;
  WPFFORMAT fmt;
  WPFFORMAT backup[WPFSUB_KINDS];  // the formatting where the open one of each kind began
};
#pragma pack(pop)
static_assert(offsetof(WPFSPOT, position) == 0);

struct WPFWORK {
  uint8_t alignOverride;
  uint16_t tabsInPara;
};

struct WPFPROC {
  WPFSPOT spot;
  WPFWORK work;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<WPFPROC>());
