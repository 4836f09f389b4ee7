// The engine procedure: dispatch, the instance's setup and the section taken over as it is read.
#include <algorithm>
#include <cstring>

#include <background.h>
#include <utils.h>

#include "sheetview.h"

namespace {

// Answers a spreadsheet view's messages, with the view's state in the SSINFO block passed to each
// call. Queries and option messages come first and need no block. PLXD_INITDISPLAY makes the brush
// and hands over to TakeSection, which sets SSF_INITIALIZED, measures the font and sizes the
// column positions; painting, keys, mouse, search, copy and print wait for that flag.
// PLXD_READAHEADDONE then extends the rows as chunks complete, and closing frees the brush and
// positions.
const char kName[] = "Spreadsheet";

// Falls back to 8 by 16 pixels when no font is found. The row height is the font's plus 3, rounded
// up to even: 16 gives 19, then 20.
void FontMetrics(SSINFO* ss) {
  UTFONTINFO* f = _UTGETFONTDIRECT(ss->header.screenIC, ss->font.face, ss->font.halfPoints, 0);
  int ave = f ? f->aveWidth : 8, height = f ? f->height : 16;
  ss->aveWidth = WORD(std::max(1, ave));
  int h = height + 3;
  ss->rowHeight = WORD(h + (h & 1));
  ss->headHeight = ss->rowHeight;
  ss->rowHeadWidth = WORD(6 * ss->aveWidth);
}

void SetScrollBars(SSINFO* ss) {
  SsSetVPos(ss);
  SsSetHPos(ss);
}

// Scans back from last, inclusive, over complete entries alone. newestOnly answers with the first
// one met; otherwise the highest lastRow wins. No complete entry gives 0, the same answer as a
// sheet ending at row 0.
DWORD LastCompleteRow(const CHCHUNKENTRY* t, WORD last, bool newestOnly) {
  DWORD best = 0;
  for (int n = last; n >= 0; --n) {
    if (!(t[n].flags & CHCF_COMPLETE)) continue;
    if (newestOnly) return t[n].u.sheet.lastRow;
    best = std::max<DWORD>(best, t[n].u.sheet.lastRow);
  }
  return best;
}

void FreePositions(SSINFO* ss) {
  if (ss->positions) GlobalFree(ss->positions);
  ss->positions = 0;
  ss->positionCount = 0;
}

void TakeSection(HWND hwnd, SSINFO* ss) {
  ss->state |= SSF_INITIALIZED;
  ss->topRow = 0;
  ss->leftCol = 0;
  std::memset(&ss->sel, 0, sizeof ss->sel);
  ss->sel.mode = 1;
  ss->sel.cols.capacity = ss->sel.rows.capacity = SS_MAXRANGES;
  FontMetrics(ss);
  CHSECTIONINFO si;
  g_ssChunker.secInfo(ss->header.filter, ss->header.section, &si);
  ss->chunkTable = si.chunkTable;
  if (si.type != CHSEC_SHEET) return;
  if (si.flags & CHSF_COMPLETE) ss->state |= SSF_COMPLETE;
  ss->columnTable = g_ssChunker.secData(ss->header.filter, ss->header.section);
  ss->firstChunk = 0;
  ss->lastChunk = si.lastChunk;
  ss->dateBase = DWORD(si.hdr.sheet.dateBase);
  ss->dateFlags = si.hdr.sheet.dateFlags;
  // No column records: no columns at all, an empty grid.
  ss->lastCol = ss->columnTable ? LONG(si.hdr.sheet.count) - 1 : -1;
  ss->lastRow = 0;
  if (auto* t = ss->chunkTable ? static_cast<const CHCHUNKENTRY*>(GlobalLock(ss->chunkTable)) : nullptr) {
    ss->lastRow = LastCompleteRow(t, ss->lastChunk, false);
    GlobalUnlock(ss->chunkTable);
  }
  FreePositions(ss);
  // One entry more than there are columns: 3 columns give lastCol 2 and 4 entries, an empty grid
  // 1. ReadAheadDone relies on this count to limit lastCol.
  ss->positionCount = DWORD(ss->lastCol + 2);
  ss->positions = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ss->positionCount * sizeof(LONG));
  if (!ss->positions) ss->positionCount = 0;
  SsFillPositions(ss);
  RECT rc;
  GetClientRect(hwnd, &rc);
  ss->clientWidth = WORD(rc.right);
  ss->clientHeight = WORD(rc.bottom);
  SetScrollBars(ss);
  SendMessage(GetParent(hwnd), PLXVN_CANCOPYCHANGED, 1, 0);
}

void InitDisplay(HWND hwnd, SSINFO* ss) {
  ss->state = 0;
  ss->dcFlags = 0;
  static const WORD kDots[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  HBITMAP bm = CreateBitmap(8, 8, 1, 1, kDots);
  ss->gridBrush = CreatePatternBrush(bm);
  // The pattern brush keeps its own copy of the bitmap, so the bitmap can go at once.
  DeleteObject(bm);
  EnableScrollBar(ss->header.hScroll, SB_CTL, ESB_ENABLE_BOTH);
  EnableScrollBar(ss->header.vScroll, SB_CTL, ESB_ENABLE_BOTH);
  SetScrollRange(ss->header.hScroll, SB_CTL, 0, 4096, FALSE);
  SetScrollRange(ss->header.vScroll, SB_CTL, 0, 4096, FALSE);
  int dpi = ss->header.screenIC ? GetDeviceCaps(ss->header.screenIC, LOGPIXELSY) : 96;
  // There are 1440 twips to the inch: 96 dots give 15, 120 give 12. The floor of 1 guards the
  // division.
  ss->twipsPerPixel = WORD(1440 / std::max(1, dpi));
  SsRefreshClipFont(&g_ssOptions);
  TakeSection(hwnd, ss);
}

void ReadAheadDone(HWND hwnd, SSINFO* ss) {
  if ((ss->state & SSF_COMPLETE) || !(ss->state & SSF_INITIALIZED)) return;
  CHSECTIONINFO si;
  g_ssChunker.secInfo(ss->header.filter, ss->header.section, &si);
  if (si.type != CHSEC_SHEET) return;
  if (si.flags & CHSF_COMPLETE) ss->state |= SSF_COMPLETE;
  ss->chunkTable = si.chunkTable;
  ss->lastChunk = si.lastChunk;
  DWORD candidate = 0;
  if (auto* t = ss->chunkTable ? static_cast<const CHCHUNKENTRY*>(GlobalLock(ss->chunkTable)) : nullptr) {
    // Asks the newest complete chunk alone; its row counts only when it lies past lastRow, so the
    // sheet never shrinks here.
    candidate = LastCompleteRow(t, ss->lastChunk, true);
    GlobalUnlock(ss->chunkTable);
  }
  if (candidate > ss->lastRow) {
    DWORD visible = ss->rowHeight ? DWORD(std::max(0, ss->clientHeight - ss->headHeight) / ss->rowHeight) : 0;
    // Repaints only when the old end of the sheet is in view. With topRow 0, 14 visible rows and
    // lastRow 9, 14 > 9 and the strip from row 9 down is redrawn. The test and the rectangle need
    // the old lastRow, so both come before it is replaced.
    if (uint64_t(ss->topRow) + visible > ss->lastRow) {
      RECT rc = SSCELLRECT(ss, ss->leftCol, std::max(ss->lastRow, ss->topRow));
      RECT inv{0, rc.top, ss->clientWidth, ss->clientHeight};
      InvalidateRect(hwnd, &inv, TRUE);
    }
    ss->lastRow = candidate;
    // The position table was sized for the first count: more columns than it holds stay unseen.
    LONG count = ss->columnTable ? LONG(si.hdr.sheet.count) : 0;
    // With 4 positions, a count of 5 gives min(5, 3) - 1 = 2 as the last column.
    ss->lastCol = std::min<LONG>(count, LONG(ss->positionCount) - 1) - 1;
  }
  SetScrollBars(ss);
}

void SetScreenFont(HWND hwnd, SSINFO* ss, const PLXFONTINFO* f) {
  if (!f) return;
  std::memcpy(&ss->font, f, sizeof ss->font);
  ss->font.face[sizeof ss->font.face - 1] = 0;
  // Before setup the font is only stored; TakeSection measures it later.
  if (!(ss->state & SSF_INITIALIZED)) return;
  FontMetrics(ss);
  SsFillPositions(ss);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Zeroes each handle it frees, because PLXD_CLOSEDISPLAY and PLXD_DEINITDISPLAY both come here.
void Close(SSINFO* ss) {
  if (ss->gridBrush) DeleteObject(ss->gridBrush);
  ss->gridBrush = 0;
  FreePositions(ss);
}

void Paint(HWND hwnd, SSINFO* ss) {
  HDC dc = BeginPaint(hwnd, &ss->paint);
  // Marks the paint as open, so that PLXD_DEINITDISPLAY can end it if it arrives before EndPaint.
  ss->dcFlags |= SSDC_PAINT;
  SsPaintArea(ss, dc, ss->paint.rcPaint);
  ss->dcFlags &= ~SSDC_PAINT;
  EndPaint(hwnd, &ss->paint);
}

LRESULT GetInfo(WPARAM kind, LPARAM lParam) {
  switch (kind) {
    case PLXDGI_KIND1: return 64;
    case PLXDGI_HEADERSIZE: return PLXDISPLAYHEADER_SIZE;
    case PLXDGI_INSTANCESIZE: return sizeof(SSINFO);
    case PLXDGI_DISPLAYCLASS: return PLXDC_SECTIONS;
    case PLXDGI_SECTIONTYPE: return CHSEC_SHEET;
    case PLXDGI_FLAGS: return 15;
    case PLXDGI_FEATURES: return PLXDGIX_CLIPOPTIONS | PLXDGIX_PRINTOPTIONS | PLXDGIX_DISPLAYOPTIONS;
    case PLXDGI_NAME:
      // The caller's buffer holds 16 bytes.
      if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), kName, sizeof kName);
      return 0;
    default: return 0;
  }
}

}  // namespace

PLXAPI LRESULT LVSHEETWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void* block) {
  switch (msg) {
    case PLXD_GETINFO: return GetInfo(wParam, lParam);
    case PLXD_LOADOPTIONS:
    case PLXD_SAVEOPTIONS:
      if (auto proc = reinterpret_cast<PLXVWOPTIONSPROC>(lParam)) proc(int16_t(wParam), int16_t(sizeof g_ssOptions), &g_ssOptions);
      // The stored block is not trusted.
      if (msg == PLXD_LOADOPTIONS) SsCheckOptions(&g_ssOptions);
      return 0;
    case PLXD_DOOPTIONS: return SSDOOPTIONS(reinterpret_cast<const PLXDOPTIONSREQ*>(lParam));
    default: break;
  }
  auto* ss = static_cast<SSINFO*>(block);
  if (!ss) return msg >= WM_USER ? 0 : DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_SIZE:
      ss->clientWidth = LOWORD(lParam);
      ss->clientHeight = HIWORD(lParam);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      return 0;
    case WM_PAINT:
      // Breaking out leads to DefWindowProc, which validates the window; returning 0 here would
      // leave the area invalid and bring WM_PAINT back.
      if (!(ss->state & SSF_INITIALIZED)) break;
      Paint(hwnd, ss);
      return 0;
    case WM_KEYDOWN:
      if (!(ss->state & SSF_INITIALIZED)) break;
      SsKeyDown(ss, wParam);
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (ss->state & SSF_INITIALIZED) SsScroll(ss, msg == WM_VSCROLL, wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      if (ss->state & SSF_INITIALIZED) SsMouse(ss, msg, wParam, lParam);
      return 0;
    case PLXBK_TICK:
      SsTick(ss);
      return 0;
    case PLXVW_FINDTEXT:
      // Before setup each request has its own answer: -1 for the finds, SSSAVE_CREATEFAILED for a
      // save, 1 for print, 0 for copy and select all.
      return (ss->state & SSF_INITIALIZED) ? SSFINDTEXT(ss, reinterpret_cast<const PLXSEARCHINFO*>(lParam)) : -1;
    case PLXVW_FINDNEXT:
      return (ss->state & SSF_INITIALIZED) ? SSFINDNEXT(ss, wParam) : -1;
    case PLXVW_COPY:
      return (ss->state & SSF_INITIALIZED) ? SSCOPY(ss) : 0;
    case PLXVW_SAVEASRTF:
      return (ss->state & SSF_INITIALIZED) ? SSSAVEASRTF(ss, reinterpret_cast<LPCSTR>(lParam)) : SSSAVE_CREATEFAILED;
    case PLXVW_SELECTALL:
      return (ss->state & SSF_INITIALIZED) ? SSSELECTALL(ss) : 0;
    case PLXD_PRINT:
      return (ss->state & SSF_INITIALIZED) ? SSPRINT(ss, reinterpret_cast<PLXPRINTINFO*>(lParam)) : 1;
    case PLXD_INITDISPLAY: InitDisplay(hwnd, ss); return 0;
    case PLXD_SETSCREENFONT: SetScreenFont(hwnd, ss, reinterpret_cast<const PLXFONTINFO*>(lParam)); return 0;
    case PLXD_CLOSEDISPLAY: Close(ss); return 0;
    case PLXD_READAHEADDONE: ReadAheadDone(hwnd, ss); return 0;
    case PLXD_DEINITDISPLAY:
      // Gives back whatever DC or mouse capture is still flagged as held, then clears the flags so
      // that a second call releases nothing twice.
      if (ss->dcFlags & SSDC_PAINT) EndPaint(hwnd, &ss->paint);
      if (ss->dcFlags & SSDC_GETDC) ReleaseDC(hwnd, ss->heldDC);
      if (ss->dcFlags & SSDC_CAPTURE) ReleaseCapture();
      ss->dcFlags = 0;
      Close(ss);
      return 0;
    default: break;
  }
  if (msg >= WM_USER) return 0;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
