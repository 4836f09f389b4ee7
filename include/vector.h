// Vector sections: the items a vector, chart or presentation reader gives the chunker and the
// vector engine plays, the transform entry and the payload records of the items.
//
// Every record is byte-packed and little-endian: items are stored in chunks exactly as the reader
// gave them, and the player reads them in place. The section header (CHVECTORHEADER) and the item
// framing (CHVECTORITEM) are the chunker's, in chunker.h.
#pragma once

#include <windows.h>

#include <chunker.h>

// ---- Attribute items --------------------------------------------------------------------------
#define SOVA_FONT 0x100               // LOGFONT
#define SOVA_PEN 0x101                // LOGPEN
#define SOVA_BRUSH 0x102              // LOGBRUSH
#define SOVA_POLYFILLMODE 0x103       // WORD: 1 alternate, 2 winding
#define SOVA_TEXTCHAREXTRA 0x104      // WORD
#define SOVA_ROP2 0x105               // WORD
#define SOVA_TEXTCOLOR 0x106          // COLORREF
#define SOVA_BKMODE 0x107             // WORD: 1 transparent, 2 opaque
#define SOVA_BKCOLOR 0x108            // COLORREF
#define SOVA_TRANSFORM 0x109          // WORD count, count SOVTRANSFORM
#define SOVA_CLIPMODE 0x10A           // WORD: SOCM_*
#define SOVA_POINTRELATIVE 0x10B      // WORD: nonzero = relative points
#define SOVA_FRAMEINDENTS 0x10C       // SOVFRAMEINDENTS
#define SOVA_FRAMEALIGN 0x10D         // WORD: SOFA_*
#define SOVA_FRAMESPACING 0x10E       // SOVFRAMESPACING
#define SOVA_FIRST SOVA_FONT
#define SOVA_LAST SOVA_FRAMESPACING

// ---- Object items -----------------------------------------------------------------------------
#define SOVO_ARC 0x300                // SOVARC
#define SOVO_CHORD 0x301              // SOVARC
#define SOVO_DRAWTEXT 0x302           // SOVDRAWTEXT + text
#define SOVO_ELLIPSE 0x303            // SOVRECT
#define SOVO_FLOODFILL 0x304          // SOVPOINTCOLOR
#define SOVO_LINE 0x305               // SOVLINE
#define SOVO_PIE 0x306                // SOVARC
#define SOVO_BEGINPOINTS 0x307        // SOVBEGINPOINTS
#define SOVO_ENDPOINTS 0x308          // none
#define SOVO_RECTANGLE 0x309          // SOVRECT
#define SOVO_BEGINPATH 0x30A          // SOVBEGINPATH + count SOVTRANSFORM
#define SOVO_ENDPATH 0x30B            // none
#define SOVO_CLOSEFIGURE 0x30C        // none
#define SOVO_DRAWPATH 0x30D           // WORD: SODP_*
#define SOVO_BEGINGROUP 0x30E         // SOVBEGINGROUP + count SOVTRANSFORM
#define SOVO_ENDGROUP 0x30F           // none
#define SOVO_ROUNDRECT 0x310          // SOVROUNDRECT
#define SOVO_PIXEL 0x311              // SOVPOINTCOLOR
#define SOVO_TEXT 0x312               // SOVTEXT + text
#define SOVO_POINTS 0x313             // POINTS[length / 4]
#define SOVO_ARCANGLES 0x314          // SOVARCANGLES
#define SOVO_CHORDANGLES 0x315        // SOVARCANGLES
#define SOVO_PIEANGLES 0x316          // SOVARCANGLES
#define SOVO_MOVETO 0x317             // POINTS
#define SOVO_LINETO 0x318             // POINTS
#define SOVO_RECTANGLETO 0x319        // POINTS
#define SOVO_TEXTHERE 0x31A           // SOVTEXTHERE + text
#define SOVO_ELLIPSEHERE 0x31B        // SOVRADII
#define SOVO_ARC3POINTS 0x31C         // SOVLINE: through point, end point
#define SOVO_ARCSWEEP 0x31D           // SOVARCSWEEP
#define SOVO_PIEHERE 0x31E            // SOVPIEHERE
#define SOVO_ARCREVERSE 0x31F         // SOVARC
#define SOVO_ARCANGLESREVERSE 0x320   // SOVARCANGLES
#define SOVO_TEXTANGLE 0x321          // SOVTEXTANGLE + text
#define SOVO_FRAMEBOX 0x322           // SOVRECT
#define SOVO_FRAMENEXTLINE 0x323      // none
#define SOVO_BEGINFRAME 0x324         // SOVBEGINFRAME
#define SOVO_ENDFRAME 0x325           // none
#define SOVO_FRAMETEXT 0x326          // WORD count + text
#define SOVO_FRAMEPARAEND 0x327       // none
#define SOVO_FIRST SOVO_ARC
#define SOVO_LAST SOVO_FRAMEPARAEND

// SOVA_CLIPMODE
#define SOCM_PATH 1
// SOVA_FRAMEALIGN (anything else is left)
#define SOFA_RIGHT 2
#define SOFA_CENTER 3
#define SOFA_JUSTIFY 4
// SOVO_DRAWPATH
#define SODP_FRAME 0x01
#define SODP_FILL 0x02
// SOVBEGINFRAME.flags
#define SOFR_FIT 0x01

// Point-list types (SOVO_BEGINPOINTS)
#define SOPT_POLYLINE 1
#define SOPT_POLYGON 2
#define SOPT_BEZIER 3
#define SOPT_CLOSEDBEZIER 4
#define SOPT_SPLINE 5
#define SOPT_CLOSEDSPLINE 6
#define SOPT_RELPOLYLINE 7
#define SOPT_RELPOLYGON 8

// SOVTRANSFORM.flags
#define SOVT_IDENTITY 0x01
#define SOVT_ROTATE 0x02
#define SOVT_XOFFSET 0x04
#define SOVT_YOFFSET 0x08
#define SOVT_XSCALE 0x10
#define SOVT_YSCALE 0x20
#define SOVT_XFROMY 0x40
#define SOVT_YFROMX 0x80

// Angles are tenths of a degree.
#define SOV_FULLTURN 3600

#pragma pack(push, 1)

// One transform entry: x' = refX + xOffset + dx*xFromX + dy*xFromY,
// y' = refY + yOffset + dx*yFromX + dy*yFromY, each ratio numerator/denominator.
struct SOVTRANSFORM {
  BYTE flags;                // SOVT_*
  BYTE reserved;             // written 0
  int16_t refX;
  int16_t refY;
  int16_t xOffset;
  int16_t yOffset;
  int16_t xFromXDen;
  int16_t xFromXNum;
  int16_t yFromYDen;
  int16_t yFromYNum;
  int16_t xFromYDen;
  int16_t xFromYNum;
  int16_t yFromXDen;
  int16_t yFromXNum;
  int16_t angle;             // SOVT_ROTATE: tenths of a degree
};
static_assert(sizeof(SOVTRANSFORM) == 28);
static_assert(offsetof(SOVTRANSFORM, refX) == 2);
static_assert(offsetof(SOVTRANSFORM, xOffset) == 6);
static_assert(offsetof(SOVTRANSFORM, xFromXDen) == 10);
static_assert(offsetof(SOVTRANSFORM, yFromYDen) == 14);
static_assert(offsetof(SOVTRANSFORM, xFromYDen) == 18);
static_assert(offsetof(SOVTRANSFORM, yFromXDen) == 22);
static_assert(offsetof(SOVTRANSFORM, angle) == 26);

struct SOVRECT {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};
static_assert(sizeof(SOVRECT) == 8);

// SOVO_ARC, SOVO_CHORD, SOVO_PIE, SOVO_ARCREVERSE
struct SOVARC {
  SOVRECT rect;
  POINTS start;
  POINTS end;
};
static_assert(sizeof(SOVARC) == 16);
static_assert(offsetof(SOVARC, start) == 8);
static_assert(offsetof(SOVARC, end) == 12);

// SOVO_ARCANGLES, SOVO_CHORDANGLES, SOVO_PIEANGLES, SOVO_ARCANGLESREVERSE
struct SOVARCANGLES {
  SOVRECT rect;
  int16_t startAngle;
  int16_t endAngle;
};
static_assert(sizeof(SOVARCANGLES) == 12);

// SOVO_DRAWTEXT: followed by count bytes of text.
struct SOVDRAWTEXT {
  SOVRECT rect;
  WORD format;               // DrawText DT_* flags
  WORD count;
};
static_assert(sizeof(SOVDRAWTEXT) == 12);
static_assert(offsetof(SOVDRAWTEXT, count) == 10);

// SOVO_FLOODFILL (border colour), SOVO_PIXEL (pixel colour)
struct SOVPOINTCOLOR {
  POINTS point;
  COLORREF color;
};
static_assert(sizeof(SOVPOINTCOLOR) == 8);

// SOVO_LINE (start, end); SOVO_ARC3POINTS (through point, end point)
struct SOVLINE {
  POINTS a;
  POINTS b;
};
static_assert(sizeof(SOVLINE) == 8);

struct SOVBEGINPOINTS {
  WORD type;                 // SOPT_*
  WORD reserved;             // not read
};
static_assert(sizeof(SOVBEGINPOINTS) == 4);

// SOVO_BEGINPATH: followed by count SOVTRANSFORM entries.
struct SOVBEGINPATH {
  WORD headSize;             // 12
  WORD reserved[4];          // not read
  WORD count;
};
static_assert(sizeof(SOVBEGINPATH) == 12);
static_assert(offsetof(SOVBEGINPATH, count) == 10);

// SOVO_BEGINGROUP: followed by count SOVTRANSFORM entries.
struct SOVBEGINGROUP {
  WORD headSize;             // 12
  SOVRECT bounds;
  WORD count;
};
static_assert(sizeof(SOVBEGINGROUP) == 12);
static_assert(offsetof(SOVBEGINGROUP, bounds) == 2);
static_assert(offsetof(SOVBEGINGROUP, count) == 10);

struct SOVROUNDRECT {
  SOVRECT rect;
  int16_t cornerWidth;
  int16_t cornerHeight;
};
static_assert(sizeof(SOVROUNDRECT) == 12);

// SOVO_TEXT: followed by count bytes of text.
struct SOVTEXT {
  POINTS point;
  WORD align;                // TA_*
  WORD count;
};
static_assert(sizeof(SOVTEXT) == 8);
static_assert(offsetof(SOVTEXT, count) == 6);

// SOVO_TEXTHERE: followed by count bytes of text.
struct SOVTEXTHERE {
  WORD align;
  WORD count;
};
static_assert(sizeof(SOVTEXTHERE) == 4);

// SOVO_ELLIPSEHERE
struct SOVRADII {
  int16_t rx;
  int16_t ry;
};
static_assert(sizeof(SOVRADII) == 4);

struct SOVARCSWEEP {
  POINTS centre;
  int16_t sweep;
};
static_assert(sizeof(SOVARCSWEEP) == 6);

struct SOVPIEHERE {
  int16_t rx;
  int16_t ry;
  int16_t startAngle;
  int16_t sweep;
};
static_assert(sizeof(SOVPIEHERE) == 8);

// SOVO_TEXTANGLE: followed by count bytes of text.
struct SOVTEXTANGLE {
  SOVRECT rect;
  int16_t angle;
  int16_t angle2;            // not used
  WORD align;
  WORD count;
};
static_assert(sizeof(SOVTEXTANGLE) == 16);
static_assert(offsetof(SOVTEXTANGLE, align) == 12);
static_assert(offsetof(SOVTEXTANGLE, count) == 14);

struct SOVBEGINFRAME {
  SOVRECT frame;
  WORD flags;                // SOFR_*
  WORD width;                // SOFR_FIT; 0 = from the corner point
  int16_t angle;             // SOFR_FIT
  POINTS corner;             // SOFR_FIT with width 0
};
static_assert(sizeof(SOVBEGINFRAME) == 18);
static_assert(offsetof(SOVBEGINFRAME, flags) == 8);
static_assert(offsetof(SOVBEGINFRAME, width) == 10);
static_assert(offsetof(SOVBEGINFRAME, angle) == 12);
static_assert(offsetof(SOVBEGINFRAME, corner) == 14);

// SOVO_FRAMETEXT: followed by count bytes of text.
struct SOVFRAMETEXT {
  WORD count;
};
static_assert(sizeof(SOVFRAMETEXT) == 2);

struct SOVFRAMEINDENTS {
  int16_t firstLine;
  int16_t otherLines;
  int16_t right;
};
static_assert(sizeof(SOVFRAMEINDENTS) == 6);

struct SOVFRAMESPACING {
  WORD linePercent;          // 0 = 100
  WORD paraPercent;          // 0 = 100
};
static_assert(sizeof(SOVFRAMESPACING) == 4);

#pragma pack(pop)

static_assert(sizeof(POINTS) == 4);
