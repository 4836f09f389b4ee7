// Laying out: the paragraph start and the tags of a pass, one line measured and broken, a table
// row as one line of cells, and the line map; row formats and cell edges.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

#include <chunker.h>
#include <utils.h>

#include "lines.h"
#include "view.h"

// Tag tokens during a pass.
void WPTAGBEGIN(WPLAYOUTCURSOR* c, DWORD tag, size_t past);
void WPTAGEND(WPLAYOUTCURSOR* c, size_t at);
int WPSTARTPARAGRAPH(WPLAYOUTCURSOR* c, DocView* v);

// The width of a field's text ("<PageNum>" ...) in a font; kind SOSPECIAL_*.
LPCSTR WPFIELDTEXT(BYTE kind);
LONG WPTEXTWIDTH(const UTFONTINFO* f, LPCSTR text);
UTFONTINFO* WPFONT(HDC dc, const UTFONTSPEC& key);
int WPLAYOUTLINE(WPLAYOUTCURSOR* c, DocView* v);
void WPLAYOUTROW(WPLAYOUTCURSOR* c, DocView* v);
void WPFINISHLINE(WPLAYOUTCURSOR* c, DocView* v, LONG effIndent, const WPPARASTATE& s);
void WPBUILDLINEMAP(const WPPOS& pos, DocView* v);
// A graphic's room in layout units: the picture and its borders.
void WPGRAPHICROOM(DocView* v, const CHGRAPHICOBJECT& g, LONG* w, LONG* h);
CHROWFORMAT* WPGETROWFORMAT(DocView* v, BYTE* data, size_t size, LONG table, WORD row, bool* lastRow);
void WPCELLSPAN(const CHROWFORMAT* rf, int cell, LONG* left, LONG* right);
inline CHCELLFORMAT* WPCELLS(CHROWFORMAT* rf) { return reinterpret_cast<CHCELLFORMAT*>(rf + 1); }

// The section's table data locked for one row's work, and the row formats found in it.
class TableLock {
 public:
  explicit TableLock(DocView* v) : v_(v), data_(v->sec.hdr.wp.tableData) {}
  CHROWFORMAT* Row(LONG table, WORD row, bool* lastRow) const {
    return data_ ? WPGETROWFORMAT(v_, data_.get(), data_.bytes(), table, row, lastRow) : nullptr;
  }

 private:
  DocView* v_;
  GlobalLocked<BYTE> data_;
};
