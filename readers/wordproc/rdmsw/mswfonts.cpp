// The built-in font table shared by the Word for DOS and Works readers.
#include "mswfonts.h"

#include <chunker.h>

#include "frame.h"

// Holds the built-in fonts as pairs of family and name, and reports them in one pass as font table
// entries whose id is the table index. The one-letter macros only keep the table compact.
#define M SOFAMILY_MODERN
#define S SOFAMILY_SWISS
#define R SOFAMILY_ROMAN
#define C SOFAMILY_SCRIPT
#define D SOFAMILY_DONTCARE
#define E SOFAMILY_DECOR
#define T SOFAMILY_TECH

// The position is the font number, so inserting or removing an entry would renumber those after
// it: 8 is "helvetica" and 24 is "roman". The 64 entries cover the six-bit font number that Word
// character records hold.
const MSWBUILTINFONT MswBuiltinFonts[MSW_BUILTINFONTS] = {
    {M, "courier"}, {M, "courier"}, {M, "elite"}, {M, "prestige"},
    {M, "gothic"}, {M, "gothic ps"}, {M, "cubic"}, {M, "lineprinter"},
    {S, "helvetica"}, {M, "avantegarde"}, {M, "spartan"}, {M, "metro"},
    {M, "presentation"}, {M, "apl"}, {M, "ocr a"}, {M, "ocr b"},
    {R, "bold ps"}, {R, "modern ps"}, {R, "madaleine"}, {R, "zapf humanist"},
    {R, "clasic"}, {R, ""}, {R, ""}, {R, ""},
    {R, "roman"}, {R, "century"}, {R, "palatino"}, {R, "souvenir"},
    {R, "garamond"}, {R, "caledonia"}, {R, "bodini"}, {R, "university"},
    {C, "script"}, {C, "script ps"}, {C, ""}, {C, ""},
    {C, "commercial script"}, {C, "park avenue"}, {C, "coronet"}, {C, "script"},
    {D, "greek"}, {D, "kana"}, {D, "hebrew"}, {D, ""},
    {D, "russian"}, {D, ""}, {D, ""}, {D, ""},
    {E, "narrator"}, {E, "emphasis"}, {E, "zapf chancery"}, {E, ""},
    {E, "old english"}, {E, ""}, {E, ""}, {E, "cooper black"},
    {T, "symbol"}, {T, "linedraw"}, {T, "math7"}, {T, "math8"},
    {T, "bar3of9"}, {T, "ean"}, {T, "pcline"}, {T, ""},
};

void MswPutBuiltinFonts(const VWPROCFRAME* frame) {
  for (int i = 0; i < MSW_BUILTINFONTS; ++i)
    VwSortn<SORTN_PUTFONTTABLEENTRY>(frame, int32_t(i), MswBuiltinFonts[i].family, LPCSTR(MswBuiltinFonts[i].name));
}
