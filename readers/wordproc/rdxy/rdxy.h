// rdxy's instance record and its number lists.
#pragma once

#include <cstdint>

#include <frame.h>

#define XY_TABSLOTS 22
#define XY_MAXTABS 21
#define XY_PAGECOLUMNS 78
#define XY_COLUMNTWIPS 144

#pragma pack(push, 1)
// The formatting in force. The tab table travels with it, so a chunk, a restored format and the
// end of a sub-document get their stops back without reading the list again (a relative list
// depends on the stops before it).
struct XYFORMAT {
  uint16_t align;      // 1 left, 2 right, 3 centred
  uint8_t justify;
  uint8_t height;      // half points
  int16_t left;        // columns
  int16_t right;
  int16_t first;       // added to the left margin on the first line
  int16_t other;       // on the other lines
  uint8_t attrs;       // 0x01 bold, 0x02 underline, 0x04 italic, 0x08 super, 0x10 sub
  uint8_t rightTab;
  uint8_t tabCount;
  uint8_t tabMode;     // 0 default stops, 1 none, 2 a list
  int32_t tabPos;      // where the list in force was read, -1 none
  int16_t tabs[XY_TABSLOTS];  // columns, ended by -1
  uint8_t kinds[XY_TABSLOTS]; // CHTAB_*
};

struct XYPARA {
  uint16_t wordUnderline;
  uint16_t font;
  uint16_t spacingKind;
  int32_t leading;     // sent as the space after
  int32_t lineSpacing; // sent doubled
};

struct RDXYSPOT {
  int32_t pos;         // offset of the next byte (the frame's default tell and seek)
  uint8_t subdoc;      // 0x01 inside a sub-document, 0x02 its description is still to be sent
  uint8_t restorePending;
  XYFORMAT format;
  XYFORMAT saved;
  XYPARA savedPara;
  uint16_t subdocKind;   // 1 header, 2 footer, 3 footnote
  uint16_t pages;        // 1 even, 2 odd, 3 all
  XYPARA para;
  // What a sub-document ends back to.
  XYFORMAT subdocFormat;
  XYPARA subdocPara;
};
#pragma pack(pop)

struct RDXYPROC {
  RDXYSPOT spot;
  uint8_t signature;  // opened as Signature: two escapes differ
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDXYPROC>());

// A value of a number list, in the command's target unit.
enum XyTarget { XY_COLUMNS = 0, XY_HALFPOINTS = 1 };
// One value's parts as read: integer, hundredths, the letters after it.
struct XYVALUE {
  int32_t n;
  int32_t f;
  char unit[3];
};
// The value in the target: with a unit its conversion, else n times the multiplier (when there
// is one) and its share of the hundredths. 32-bit results, 64-bit intermediates.
int32_t XyConvert(const XYVALUE& v, XyTarget target, int32_t multiplier);
// Whether letters name a unit.
bool XyIsUnit(const char* unit);
