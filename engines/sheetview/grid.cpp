// Cell lookup in the section's chunks, grid geometry and painting.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <utils.h>

#include "sheetview.h"

// Finds cells in a section's chunks, converts between cell numbers and client coordinates, and
// paints an area of the sheet. A cell travels as an SSCELLREF built by SlotRef, with the chunk
// handle in the high word and the record's offset in the low word; SSLOCKCELL turns it into a
// pointer. SsPaintArea drives the painting: SSHITTEST picks the visible block, SSCELLRECT places
// it, and DrawCells fetches each cell through SSGETCELL and draws it from what SsReadCell unpacks.
// Horizontal placement rests on the sums stored by SsFillPositions, which must run again when a
// column width changes.
SsChunkerCalls g_ssChunker = {_CHGETCHUNK, _CHGETSECINFO, _CHGETSECDATA};

namespace {

// Client coordinates stay well inside int even on sheets wider than any window.
int Clamp(int64_t v) { return int(std::max<int64_t>(-0x3FFFFFFF, std::min<int64_t>(v, 0x3FFFFFFF))); }

// Left edge of a column in pixels from column 0, as SsFillPositions stored it. Without a table, or
// past its end, the answer is 0.
LONG Position(const SSINFO* ss, DWORD col) {
  if (!ss->positions || col >= ss->positionCount) return 0;
  auto* p = static_cast<const LONG*>(GlobalLock(ss->positions));
  LONG v = p ? p[col] : 0;
  GlobalUnlock(ss->positions);
  return v;
}

const CHCOLUMNINFO* LockColumns(const SSINFO* ss) {
  return ss->columnTable ? static_cast<const CHCOLUMNINFO*>(GlobalLock(ss->columnTable)) : nullptr;
}

// The cell of slot k of a chunk's table, 0 for an empty or unusable slot.
SSCELLREF SlotRef(HGLOBAL chunk, const BYTE* b, DWORD k) {
  // The slot table runs downwards from offset CH_CHUNKLIMIT, two bytes a slot: slot 0 is read
  // there, slot 3 six bytes lower. From CH_CHUNKLIMIT / 2 on, the read would reach the very front
  // of the chunk or fall before it.
  if (k >= CH_CHUNKLIMIT / 2) return 0;
  WORD slot;
  std::memcpy(&slot, b + CH_CHUNKLIMIT - 2 * k, 2);
  // A slot must leave room for the record's kind word before the slot table.
  if (slot & CH_EMPTYSLOT || slot + 2u > CH_CHUNKLIMIT) return 0;
  return DWORD(chunk) << 16 | slot;
}

}  // namespace

// Calls f for the occupied slots chunk by chunk, so rows need not ascend over the whole sheet. f
// runs while the chunk and the chunk table are locked. Incomplete chunks are passed over.
void SsForEachCell(SSINFO* ss, const std::function<void(DWORD row, WORD col)>& f) {
  if (!ss->chunkTable) return;
  auto* table = static_cast<const CHCHUNKENTRY*>(GlobalLock(ss->chunkTable));
  if (!table) return;
  for (DWORD n = ss->firstChunk; n <= ss->lastChunk; ++n) {
    const CHCHUNKENTRY& e = table[n];
    if (!(e.flags & CHCF_COMPLETE)) continue;
    const auto& s = e.u.sheet;
    if (s.lastRow < s.firstRow || s.lastCol < s.firstCol) continue;
    HGLOBAL chunk = g_ssChunker.getChunk(ss->header.section, int16_t(n), ss->header.filter);
    const BYTE* b = chunk ? static_cast<const BYTE*>(GlobalLock(chunk)) : nullptr;
    if (!b) continue;
    // The slots run row by row over the chunk's rectangle, no further than the table holds.
    const DWORD width = DWORD(s.lastCol - s.firstCol + 1);
    const uint64_t slots = std::min<uint64_t>(uint64_t(s.lastRow - s.firstRow + 1) * width, CH_CHUNKLIMIT / 2);
    for (DWORD k = 0; k < slots; ++k) {
      // The reverse of the slot sum in SSGETCELL: in a chunk 4 columns wide from row 10, column 2,
      // slot 9 is row 10 + 9 / 4 = 12, column 2 + 9 % 4 = 3.
      const DWORD row = s.firstRow + k / width;
      const WORD col = WORD(s.firstCol + k % width);
      if (row <= ss->lastRow && LONG(col) <= ss->lastCol && SlotRef(chunk, b, k)) f(row, col);
    }
    GlobalUnlock(chunk);
  }
  GlobalUnlock(ss->chunkTable);
}

// Answers 0 for a cell that is empty, outside the sheet or in a chunk not yet complete. The chunk
// is unlocked before returning, so the record may be read only after SSLOCKCELL.
SSCELLREF SSGETCELL(SSINFO* ss, DWORD row, WORD col) {
  if (row > ss->lastRow || LONG(col) > ss->lastCol || !ss->chunkTable) return 0;
  auto* table = static_cast<const CHCHUNKENTRY*>(GlobalLock(ss->chunkTable));
  if (!table) return 0;
  SSCELLREF ref = 0;
  for (DWORD n = ss->firstChunk; n <= ss->lastChunk; ++n) {
    const CHCHUNKENTRY& e = table[n];
    if (!(e.flags & CHCF_COMPLETE)) continue;
    const auto& s = e.u.sheet;
    if (row < s.firstRow || row > s.lastRow || col < s.firstCol || col > s.lastCol) continue;
    HGLOBAL chunk = g_ssChunker.getChunk(ss->header.section, int16_t(n), ss->header.filter);
    const BYTE* b = chunk ? static_cast<const BYTE*>(GlobalLock(chunk)) : nullptr;
    if (b) {
      DWORD k = (row - s.firstRow) * DWORD(s.lastCol - s.firstCol + 1) + (col - s.firstCol);
      ref = SlotRef(chunk, b, k);
      GlobalUnlock(chunk);
    }
    break;
  }
  GlobalUnlock(ss->chunkTable);
  return ref;
}

// A non-null answer holds one lock on the chunk and needs one SSUNLOCKCELL; after null there is
// nothing to unlock.
const BYTE* SSLOCKCELL(SSCELLREF ref) {
  if (!ref) return nullptr;
  auto* b = static_cast<const BYTE*>(GlobalLock(HGLOBAL(ref >> 16)));
  return b ? b + (ref & 0xFFFF) : nullptr;
}

void SSUNLOCKCELL(SSCELLREF ref) {
  if (ref) GlobalUnlock(HGLOBAL(ref >> 16));
}

WORD SSCOLCHARS(const SSINFO* ss, WORD col) {
  WORD chars = 0;
  if (const CHCOLUMNINFO* c = LockColumns(ss)) {
    if (LONG(col) <= ss->lastCol) chars = c[col].width;
    GlobalUnlock(ss->columnTable);
  }
  return chars;
}

// One and a half average character widths for each character, rounded up to an even number of
// pixels. For 5 characters of width 5, 25 * 3 / 2 gives 37, which becomes 38.
LONG SSCOLWIDTH(const SSINFO* ss, WORD col) {
  LONG w = LONG(SSCOLCHARS(ss, col)) * ss->aveWidth * 3 / 2;
  return w + (w & 1);
}

// Places a cell relative to the scrolled corner at leftCol and topRow. With row headings 40 wide
// and positions 0, 38 and 76, column 2 seen from leftCol 1 starts at 40 + 76 - 38 = 78. The sums
// use 64 bits because row distance times height can exceed an int.
RECT SSCELLRECT(const SSINFO* ss, WORD col, DWORD row) {
  int64_t x0 = int64_t(ss->rowHeadWidth) + Position(ss, col) - Position(ss, ss->leftCol);
  int64_t top = ss->headHeight + (int64_t(row) - int64_t(ss->topRow)) * ss->rowHeight;
  RECT r;
  r.left = Clamp(x0);
  r.right = Clamp(x0 + SSCOLWIDTH(ss, col));
  r.top = Clamp(top);
  r.bottom = Clamp(top + ss->rowHeight);
  return r;
}

// The answer adds 2 when x lies in the row headings and 1 when y lies in the column headings; the
// point is then moved to the edge of the cells, so a column and row are still found. Points beyond
// the last column or row give the last one.
WORD SSHITTEST(const SSINFO* ss, int x, int y, WORD* colOut, DWORD* rowOut) {
  WORD flags = 0;
  if (x < ss->rowHeadWidth) x = ss->rowHeadWidth, flags |= 2;
  if (y < ss->headHeight) y = ss->headHeight, flags |= 1;
  // Rows are uniform: the row whose band holds y, no further than the last row.
  DWORD row = ss->topRow;
  if (ss->rowHeight) {
    int64_t n = (int64_t(y) - ss->headHeight) / ss->rowHeight;
    int64_t r = int64_t(ss->topRow) + n;
    row = DWORD(std::max<int64_t>(ss->topRow, std::min<int64_t>(r, std::max<int64_t>(ss->lastRow, ss->topRow))));
  }
  int64_t acc = ss->rowHeadWidth;
  LONG col = ss->leftCol;
  while (col <= ss->lastCol) {
    acc += SSCOLWIDTH(ss, WORD(col));
    if (acc > x) break;
    ++col;
  }
  if (col > ss->lastCol) col = std::max<LONG>(ss->lastCol, 0);
  *colOut = WORD(col);
  *rowOut = row;
  return flags;
}

void SSGETHEADING(const SSINFO* ss, WORD col, char* out, size_t size) {
  out[0] = 0;
  if (const CHCOLUMNINFO* c = LockColumns(ss)) {
    if (LONG(col) <= ss->lastCol) {
      // The field may be full without a terminator, so its own size bounds the search. Longer
      // headings are cut to size - 1 characters, so size must be at least 1.
      size_t n = strnlen(c[col].heading, sizeof c[col].heading);
      n = std::min(n, size - 1);
      std::memcpy(out, c[col].heading, n);
      out[n] = 0;
    }
    GlobalUnlock(ss->columnTable);
  }
}

// Stores running sums of the column widths: widths 38 and 52 give 0, 38 and 90. Entries past the
// last column hold the total, capped so that it fits a LONG.
void SsFillPositions(SSINFO* ss) {
  if (!ss->positions) return;
  auto* p = static_cast<LONG*>(GlobalLock(ss->positions));
  if (!p) return;
  int64_t acc = 0;
  for (DWORD c = 0; c < ss->positionCount; ++c) {
    p[c] = LONG(std::min<int64_t>(acc, 0x3FFFFFFF));
    if (LONG(c) <= ss->lastCol) acc += SSCOLWIDTH(ss, WORD(c));
  }
  GlobalUnlock(ss->positions);
}

// False means only that the record could not be locked. An unknown kind, or a record without room
// before the chunk's limit, gives true with kind 0 and an error text, so check kind before using
// cell, which is filled for CHCELL_DATA alone.
bool SsReadCell(const SSINFO* ss, SSCELLREF ref, SSCELLSOURCE* out) {
  out->kind = 0;
  out->text.clear();
  out->align = CHALIGN_LEFT;
  out->attributes = 0;
  const BYTE* p = SSLOCKCELL(ref);
  if (!p) return false;
  WORD kind;
  std::memcpy(&kind, p, 2);
  out->kind = kind;
  WORD offset = WORD(ref & 0xFFFF);
  if (kind == CHCELL_DATA && offset + 2u + sizeof(CHCELL) <= CH_CHUNKLIMIT) {
    CHCELL c;
    std::memcpy(&c, p + 2, sizeof c);
    char buf[100];
    SSFORMATCELL(ss, buf, &c);
    out->text = buf;
    out->cell = c;
    out->align = c.alignment;
    out->attributes = c.attributes;
  } else if (kind == CHCELL_TEXT && offset + 10u <= CH_CHUNKLIMIT) {
    CHTEXTCELLHDR h;
    std::memcpy(&h, p + 2, sizeof h);
    WORD n;
    // A text record has its kind at 0, header at 2, length at 8 and characters from 10 on; the
    // branch's test keeps the subtraction below from going negative.
    std::memcpy(&n, p + 8, 2);
    // A length running past the chunk's records is cut at the slot table.
    n = WORD(std::min<unsigned>(n, CH_CHUNKLIMIT - offset - 10u));
    out->text.assign(reinterpret_cast<const char*>(p + 10), n);
    out->align = h.alignment;
    out->attributes = h.attributes;
  } else if (kind != CHCELL_NONE) {
    out->kind = 0;  // drawn as an unknown record
    out->text = "Bad Type";
  }
  SSUNLOCKCELL(ref);
  return true;
}

namespace {

int FontAttributes(WORD attr) {
  return ((attr & CHCA_BOLD) ? 4 : 0) | ((attr & CHCA_ITALIC) ? 2 : 0) | ((attr & CHCA_UNDERLINE) ? 1 : 0);
}

// The room a text may run into beside its cell: over empty cells only, up to `want` (a left
// edge when `left`, else a right edge).
int RunBound(SSINFO* ss, WORD col, DWORD row, int want, bool left) {
  // Both directions walk outwards until an occupied cell, the sheet's edge or the wanted edge. If
  // a cell ends at 100, its text wants 130, the next column is empty up to 120 and the one after
  // is occupied, the answer is 120.
  if (left) {
    int bound = SSCELLRECT(ss, col, row).left;
    for (int c = int(col) - 1; c >= 0 && bound > want && !SSGETCELL(ss, row, WORD(c)); --c)
      bound = SSCELLRECT(ss, WORD(c), row).left;
    return std::max(bound, want);
  }
  int bound = SSCELLRECT(ss, col, row).right;
  for (LONG c = LONG(col) + 1; c <= ss->lastCol && bound < want && !SSGETCELL(ss, row, WORD(c)); ++c)
    bound = SSCELLRECT(ss, WORD(c), row).right;
  return std::min(bound, want);
}

// One cell's text at its column and row. A number stays inside its cell, shown as fits it; a
// text runs over empty neighbours only, never over a cell that holds something.
void DrawCell(SSINFO* ss, HDC dc, WORD col, DWORD row, SSCELLREF ref) {
  RECT rc = SSCELLRECT(ss, col, row);
  SSCELLSOURCE src;
  if (!SsReadCell(ss, ref, &src)) return;
  WORD align = src.kind == CHCELL_TEXT || src.kind == CHCELL_DATA ? src.align : WORD(CHALIGN_LEFT);
  WORD attr = src.kind == CHCELL_TEXT || src.kind == CHCELL_DATA ? src.attributes : 0;
  if (src.text.empty() || align > CHALIGN_FILL) return;
  UTFONTINFO* f = _UTGETFONTDIRECT(dc, ss->font.face, ss->font.halfPoints, FontAttributes(attr));
  if (f) SelectObject(dc, f->font);
  SetBkMode(dc, TRANSPARENT);
  auto measure = [dc](const std::string& t) {
    SIZE size{};
    GetTextExtentPoint(dc, t.data(), int(t.size()), &size);
    return LONG(size.cx);
  };
  const bool number = src.kind == CHCELL_DATA;
  if (number && align != CHALIGN_FILL) src.text = SsFitCell(ss, &src.cell, rc.right - rc.left - 4, measure);
  const char* text = src.text.c_str();
  int len = int(src.text.size());
  int w = int(measure(src.text));
  // The last pixel row belongs to the gridline, which the opaque fill below would otherwise erase.
  rc.bottom -= 1;
  int y = rc.top + 1;
  int x = rc.left;
  RECT clip = rc;
  switch (align) {
    case CHALIGN_LEFT:
      x = rc.left + 3;
      clip.right = std::max(x + w, int(rc.right) - 1);
      break;
    case CHALIGN_RIGHT:
      x = rc.right - w - 3;
      clip.left = std::min(x, int(rc.left));
      clip.right = rc.right - 1;
      break;
    // A text 80 wide in a cell from 100 to 160 starts at 100 + 30 - 40 = 90 and asks for 89 to
    // 171, which RunBound may cut back.
    case CHALIGN_CENTER: {
      int half = (rc.right - rc.left) / 2;
      x = rc.left + half - w / 2;
      clip.right = std::max(rc.left + half + w / 2 + 1, int(rc.right) - 1);
      clip.left = std::min(x - 1, int(rc.left));
      break;
    }
    default: {
      clip.right = rc.right - 1;
      clip.left = std::max<int>(clip.left, ss->rowHeadWidth);
      // With a zero width fx would never advance and the loop would not end.
      if (w <= 0) return;
      for (int fx = rc.left; fx < clip.right; fx += w) ExtTextOut(dc, fx, y, ETO_CLIPPED, &clip, text, UINT(len), nullptr);
      return;
    }
  }
  if (number) {
    clip.left = rc.left;
    clip.right = rc.right - 1;
  } else {
    if (clip.left < rc.left) clip.left = RunBound(ss, col, row, clip.left, true);
    // The clip edge stops short of the vertical gridline's pixel, so RunBound is asked for one
    // more and its answer reduced by one.
    if (clip.right > rc.right - 1) clip.right = RunBound(ss, col, row, clip.right + 1, false) - 1;
  }
  // The headings are already painted, and text coming from a column scrolled off to the left must
  // not cover them.
  clip.left = std::max<int>(clip.left, ss->rowHeadWidth);
  if (clip.left < clip.right && clip.top < clip.bottom)
    ExtTextOut(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &clip, text, UINT(len), nullptr);
}

bool IsTextCell(SSCELLREF ref) {
  const BYTE* p = SSLOCKCELL(ref);
  if (!p) return false;
  WORD kind;
  std::memcpy(&kind, p, 2);
  SSUNLOCKCELL(ref);
  return kind == CHCELL_TEXT;
}

// Besides the block itself, each row looks up to five columns outwards from an empty edge cell.
// Only the nearest occupied cell can reach in, because text stops at an occupied cell and numbers
// stay in their box.
void DrawCells(SSINFO* ss, HDC dc, WORD firstCol, WORD lastCol, DWORD firstRow, DWORD lastRow) {
  for (DWORD r = firstRow;; ++r) {
    for (DWORD c = firstCol; c <= lastCol; ++c)
      if (SSCELLREF ref = SSGETCELL(ss, r, WORD(c))) DrawCell(ss, dc, WORD(c), r, ref);
    // Text running in from the columns just outside the block.
    if (!SSGETCELL(ss, r, firstCol)) {
      for (int c = int(firstCol) - 1; c >= 0 && c >= int(firstCol) - 5; --c) {
        if (SSCELLREF ref = SSGETCELL(ss, r, WORD(c))) {
          if (IsTextCell(ref)) DrawCell(ss, dc, WORD(c), r, ref);
          break;
        }
      }
    }
    if (!SSGETCELL(ss, r, lastCol)) {
      for (LONG c = LONG(lastCol) + 1; c <= ss->lastCol && c <= LONG(lastCol) + 5; ++c) {
        if (SSCELLREF ref = SSGETCELL(ss, r, WORD(c))) {
          if (IsTextCell(ref)) DrawCell(ss, dc, WORD(c), r, ref);
          break;
        }
      }
    }
    if (r == lastRow) break;
  }
}

// A heading box: light grey, black frame, white highlight at its top and left, text centred.
void Heading(HDC dc, RECT r, const char* text) {
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveTo(dc, r.left + 1, r.bottom - 2);
  LineTo(dc, r.left + 1, r.top + 1);
  LineTo(dc, r.right - 1, r.top + 1);
  SelectObject(dc, old);
  DrawText(dc, text, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}

}  // namespace

// The painting order matters: DrawCell fills its clip box opaquely, so text running over empty
// neighbours wipes out the gridlines drawn earlier, and the selection has to go over finished
// cells.
void SsPaintArea(SSINFO* ss, HDC dc, RECT area) {
  UTFONTINFO* f = _UTGETFONTDIRECT(dc, ss->font.face, ss->font.halfPoints, 0);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HGDIOBJ oldFont = f ? SelectObject(dc, f->font) : 0;
  SetTextColor(dc, ss->font.textColour);
  SetBkColor(dc, ss->font.backColour);
  // Kept because the row headings are repainted only when the original area reached them.
  int origLeft = area.left;
  if (area.left < ss->rowHeadWidth) area.left = ss->rowHeadWidth;
  WORD c0, c1;
  DWORD r0, r1;
  SSHITTEST(ss, area.left, area.top, &c0, &r0);
  SSHITTEST(ss, area.right, area.bottom, &c1, &r1);
  r0 = std::max(r0, ss->topRow);
  c0 = std::max(c0, ss->leftCol);
  bool columns = ss->lastCol >= 0;
  RECT first = SSCELLRECT(ss, c0, r0), last = SSCELLRECT(ss, c1, r1);
  if (!columns) last.right = ss->rowHeadWidth, first.left = ss->rowHeadWidth;
  // Grey beyond the last row and the last column.
  HGDIOBJ grey = GetStockObject(GRAY_BRUSH);
  if (r1 == ss->lastRow) {
    SelectObject(dc, grey);
    PatBlt(dc, 0, last.bottom, ss->clientWidth, ss->clientHeight - last.bottom, PATCOPY);
  }
  if (!columns || LONG(c1) == ss->lastCol) {
    SelectObject(dc, grey);
    PatBlt(dc, last.right, 0, ss->clientWidth - last.right, ss->clientHeight, PATCOPY);
  }
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  if ((g_ssOptions.displayFlags & SSDO_GRIDLINES) && columns && ss->gridBrush) {
    // Even starting coordinates and a brush origin fixed at the client corner keep the pattern in
    // step between repaints of different areas.
    int x0 = first.left - (first.left & 1), y0 = first.top - (first.top & 1);
    UnrealizeObject(ss->gridBrush);
    HGDIOBJ prev = SelectObject(dc, ss->gridBrush);
    SetBrushOrg(dc, 0, 0);
    for (DWORD r = r0;; ++r) {
      RECT rc = SSCELLRECT(ss, c0, r);
      PatBlt(dc, x0, rc.bottom - 1, last.right - x0, 1, PATCOPY);
      if (r == r1) break;
    }
    for (DWORD c = c0; c <= c1; ++c) {
      RECT rc = SSCELLRECT(ss, WORD(c), r0);
      PatBlt(dc, rc.right - 1, y0, 1, last.bottom - y0, PATCOPY);
    }
    SelectObject(dc, prev);
  }
  UTFONTINFO* bold = _UTGETFONTDIRECT(dc, ss->font.face, ss->font.halfPoints, 4);
  if (bold) SelectObject(dc, bold->font);
  SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SetBkMode(dc, TRANSPARENT);
  char text[48];
  if (columns && area.top <= ss->headHeight) {
    for (DWORD c = c0; c <= c1; ++c) {
      RECT rc = SSCELLRECT(ss, WORD(c), r0);
      SSGETHEADING(ss, WORD(c), text, sizeof text);
      // Each box starts one pixel early, so its left frame falls on the right frame of the box
      // before it.
      Heading(dc, RECT{rc.left - 1, -1, rc.right, ss->headHeight}, text);
    }
  }
  if (origLeft <= ss->rowHeadWidth) {
    for (DWORD r = r0;; ++r) {
      RECT rc = SSCELLRECT(ss, c0, r);
      std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(r) + 1);
      Heading(dc, RECT{-1, rc.top - 1, ss->rowHeadWidth, rc.bottom}, text);
      if (r == r1) break;
    }
  }
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  if (f) SelectObject(dc, f->font);
  SetBkMode(dc, OPAQUE);
  if (columns) DrawCells(ss, dc, c0, c1, r0, r1);
  SsInvertSelection(ss, dc);
  SelectObject(dc, oldBrush);
  if (oldFont) SelectObject(dc, oldFont);
}
