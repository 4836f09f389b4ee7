// Painting: the window's DC borrowed for an operation, the window painted from the top line
// down, one laid-out line or table row drawn, and the frames of graphics and cells.
#pragma once

#include <cstdint>

#include <windows.h>

#include <chunker.h>

#include "lines.h"

struct DocView;

HDC WPGETDC(DocView* v);
void WPRELEASEDC(DocView* v);

// The view's window DC borrowed for one operation (nested uses share one context).
class WPBORROWEDDC {
 public:
  explicit WPBORROWEDDC(DocView* v) : v_(v), dc_(WPGETDC(v)) {}
  ~WPBORROWEDDC() { WPRELEASEDC(v_); }
  WPBORROWEDDC(const WPBORROWEDDC&) = delete;
  WPBORROWEDDC& operator=(const WPBORROWEDDC&) = delete;
  HDC dc() const { return dc_; }

 private:
  DocView* v_;
  HDC dc_;
};

#define WPPAINT_PRINT 0x01
#define WPPAINT_NEWPAGE 0x02
struct WPPAINTFLAGS {
  WORD in;
  WORD out;                  // bit 0: the line held a hard page break
};
void WPPAINT(DocView* v);
// The lines meeting the rectangle, into the current DC; the rest below them filled.
void WPPAINTAREA(DocView* v, HDC dc, const RECT& r);
LONG WPPAINTLINE(int16_t chunk, int line, int x0, int y, WPPAINTFLAGS* pf, DocView* v, WPCELLCONTEXT* cell);
void WPPAINTROW(const WPLINE& ln, int16_t chunk, int x0, int y, WPPAINTFLAGS* pf, DocView* v);
// A frame of four borders (left, top, bottom, right) around a rectangle, as cell edges are drawn.
void WPDRAWFRAME(DocView* v, HDC dc, const CHBORDER b[4], int left, int top, int right, int bottom, bool printing);
const CHBORDER* WPBESTBORDER(const CHBORDER* a, const CHBORDER* b);
// Where a printed page ends inside a table: the edge between row + d - 1 and row + d of the row
// line (chunk, line), at y, when both rows exist and the upper one is not the table's last.
void WPPAGEENDCLOSE(DocView* v, HDC dc, int16_t chunk, int line, int x0, int y, int d);
