// rdpgl's instance record.
#pragma once

#include <cstdint>

#include <chunker.h>
#include <frame.h>
#include <vector.h>

#define RDPGL_PENS 256        // NP takes at most this many pens
#define RDPGL_MAXPOINTS 128
#define RDPGL_MAXLABEL 508

#pragma pack(push, 1)
// The plotter's whole state: commands change it for everything after them, so a read from any
// group end needs all of it.
struct RDPGLSPOT {
  int32_t pos;             // stream position (the frame's default tell and seek)
  uint8_t pePen;           // pen last chosen inside an encoded polyline
  uint8_t fontSent;        // the standard font went out with the first read
  uint8_t penDown;
  uint8_t pending;         // a point list was cut by a group end and goes on
  uint8_t scalingPoints;   // the image box came from the IP the reading meets first
  uint8_t relative;        // PR mode: what SOVA_POINTRELATIVE says now
  uint8_t widthUnit;
  uint8_t transparentData;
  uint8_t transparency;
  uint8_t terminator;      // label terminator
  uint8_t currentFont;     // 0 standard, 1 alternate
  uint8_t polygon;         // polygon mode: a path is open
  uint8_t polygonKept;     // a polygon was closed, for EP and FP
  uint8_t inEncoded;       // inside PE data
  uint8_t encodedFraction; // PE fraction bits
  uint8_t encoded7Bit;     // PE seven-bit mode
  uint8_t listRelative;    // relative mode of the open PE point list
  uint8_t lineStyle;       // pen style LT 99 goes back to
  uint8_t encodedOuter;    // the PA / PR relative mode PE data returns to
  uint16_t currentPen;     // SP
  uint16_t pens;           // NP
  uint16_t labelAlign;     // text alignment from LO
  int16_t p1x, p1y, p2x, p2y;
  int16_t colourRange[6];  // CR: red, green, blue minimum and maximum
  LOGPEN pen;
  LOGBRUSH brush;
  LOGFONT fonts[2];        // standard, alternate
  COLORREF penColours[RDPGL_PENS];
};
#pragma pack(pop)

struct RDPGLPROC {
  RDPGLSPOT spot;
  CHVECTORHEADER header;
  uint8_t shift;           // coordinates are divided by 2^shift so that the plot fits 16 bits
  uint8_t measuring;       // the section's pass over the file that finds the shift: nothing sent
  int64_t largest;         // largest coordinate magnitude that pass saw
  uint16_t count;          // points in the buffer
  POINTS points[RDPGL_MAXPOINTS];
  BYTE label[sizeof(SOVTEXTHERE) + RDPGL_MAXLABEL];
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDPGLPROC>());
