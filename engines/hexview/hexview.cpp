/*
 * Shows a file as rows of hex bytes and characters, holding one block of it in memory at a time.
 * PLXD_INITDISPLAY has to come first: it measures the file and the font, and sizing, painting and
 * scrolling are skipped while lineHeight is 0. The view's corner is topLine and leftColumn,
 * counted in lines and characters; Size and the scroll handlers keep both within their maxima, and
 * Paint draws from there. HxFormatLine swaps the block in the buffer when a line lies in another
 * one, so buffer and cachedBlock have to change together.
 */
#include "hexview.h"

#include <cstdio>
#include <cstring>

namespace {

// Reads block b into the buffer; a short or failed read leaves zeros, never stale bytes.
void ReadBlock(HXDISPLAYINFO* hx, BYTE* buf, LONG b) {
  std::memset(buf, 0, HX_BLOCKSIZE);
  int64_t at = int64_t(b) * HX_BLOCKSIZE;
  // _llseek takes a 32-bit offset, so a block starting past that range is left as zeros.
  if (at > 0x7FFFFFFF || _llseek(hx->header.dosFile, LONG(at), 0) < 0) return;
  UINT got = _lread(hx->header.dosFile, buf, HX_BLOCKSIZE);
  if (got == UINT(HFILE_ERROR)) std::memset(buf, 0, HX_BLOCKSIZE);
}

// Per mille of the way from 0 to max, in 64 bits: top x 1000 overflows 32 bits past 2^31/1000.
int PerMille(LONG top, LONG max) { return max > 0 ? int(int64_t(top) * 1000 / max) : 0; }

void Size(HXDISPLAYINFO* hx, int width, int height) {
  hx->clientWidth = WORD(width);
  hx->clientHeight = WORD(height);
  int rows = hx->lineHeight ? height / hx->lineHeight : 0;
  hx->maxTopLine = PlxMax(0, int(hx->lineCount + 1 - rows));
  if (int64_t(hx->lineCount) + 1 - rows < 0) hx->maxTopLine = 0;
  // A taller window lowers the maximum, so the old top line may now lie beyond it.
  if (hx->topLine > hx->maxTopLine) hx->topLine = hx->maxTopLine;
  SetScrollPos(hx->header.vScroll, SB_CTL, PerMille(hx->topLine, hx->maxTopLine), TRUE);
  int cols = hx->charWidth ? width / hx->charWidth : 0;
  hx->maxLeftColumn = WORD(PlxMax(0, HX_COLUMNS - cols));
  if (hx->leftColumn > hx->maxLeftColumn) hx->leftColumn = hx->maxLeftColumn;
  SetScrollRange(hx->header.hScroll, SB_CTL, 0, hx->maxLeftColumn, FALSE);
  SetScrollPos(hx->header.hScroll, SB_CTL, hx->leftColumn, TRUE);
}

// Size comes last because it needs the line count and the character measures set before it.
void InitDisplay(HWND hwnd, HXDISPLAYINFO* hx) {
  hx->buffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, HX_BLOCKSIZE + 1);
  // Seeking to the end gives the file's length; a failed seek counts as an empty file.
  LONG size = _llseek(hx->header.dosFile, 0, 2);
  _llseek(hx->header.dosFile, 0, 0);
  hx->fileSize = size < 0 ? 0 : size;
  // A partly filled last line counts too: with 16-byte lines, 33 bytes make 3. Testing the
  // remainder avoids a sum that could overflow near the largest LONG.
  hx->lineCount = hx->fileSize / HX_LINEBYTES + (hx->fileSize % HX_LINEBYTES ? 1 : 0);
  hx->cachedBlock = 0;
  if (hx->buffer) {
    if (auto* buf = static_cast<BYTE*>(GlobalLock(hx->buffer))) {
      ReadBlock(hx, buf, 0);
      GlobalUnlock(hx->buffer);
    }
  }
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
  TEXTMETRIC tm = {};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  // Both are at least 1, since Paint and VScroll divide by lineHeight and a zero would mean not
  // yet set up.
  hx->charWidth = WORD(PlxMax(1, tm.tmAveCharWidth));
  hx->lineHeight = WORD(PlxMax(1, tm.tmHeight + tm.tmExternalLeading));
  // The vertical bar runs in per mille of maxTopLine, whatever the file's length; the horizontal
  // one counts real columns.
  SetScrollRange(hx->header.vScroll, SB_CTL, 0, 1000, FALSE);
  EnableScrollBar(hx->header.hScroll, SB_CTL, ESB_ENABLE_BOTH);
  EnableScrollBar(hx->header.vScroll, SB_CTL, ESB_ENABLE_BOTH);
  RECT rc;
  GetClientRect(hwnd, &rc);
  Size(hx, rc.right, rc.bottom);
}

void FreeBuffer(HXDISPLAYINFO* hx) {
  if (hx->buffer) GlobalFree(hx->buffer);
  // The zero makes a second call harmless, as both the close and the deinit message come here, and
  // tells Paint to draw no lines.
  hx->buffer = 0;
}

void Paint(HWND hwnd, HXDISPLAYINFO* hx) {
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run even without a buffer; otherwise the window would stay invalid and
  // WM_PAINT would keep coming.
  HDC dc = BeginPaint(hwnd, &ps);
  auto* buf = hx->buffer ? static_cast<BYTE*>(GlobalLock(hx->buffer)) : nullptr;
  if (buf) {
    LONG first = PlxMax(0, int(hx->topLine + ps.rcPaint.top / hx->lineHeight - 1));
    LONG end = hx->topLine + ps.rcPaint.bottom / hx->lineHeight + 1;
    if (end > hx->lineCount) end = hx->lineCount;
    HGDIOBJ old = SelectObject(dc, GetStockObject(OEM_FIXED_FONT));
    SetBkMode(dc, TRANSPARENT);
    char text[128];
    for (LONG n = first; n < end; ++n) {
      int len = HxFormatLine(hx, buf, n, text);
      // The whole line is drawn from a negative x, and the window clips the columns scrolled off
      // to the left.
      TextOut(dc, -(hx->leftColumn * hx->charWidth), int((n - hx->topLine) * hx->lineHeight), text, len);
    }
    SelectObject(dc, old);
    GlobalUnlock(hx->buffer);
  }
  EndPaint(hwnd, &ps);
}

void HScroll(HWND hwnd, HXDISPLAYINFO* hx, WPARAM code, LPARAM lParam) {
  int d = 0;
  switch (code) {
    case SB_LINELEFT: d = -1; break;
    case SB_LINERIGHT: d = 1; break;
    case SB_PAGELEFT: d = -16; break;
    case SB_PAGERIGHT: d = 16; break;
    // The thumb reports an absolute column, turned here into a distance from the present one.
    case SB_THUMBTRACK: d = int(LOWORD(lParam)) - hx->leftColumn; break;
    default: break;
  }
  // Cuts the step so that leftColumn stays between 0 and its maximum: a page left from column 5
  // moves by -5, not -16.
  d = PlxMax(-int(hx->leftColumn), PlxMin(d, int(hx->maxLeftColumn) - hx->leftColumn));
  if (!d) return;
  hx->leftColumn = WORD(hx->leftColumn + d);
  // The picture moves against the scroll direction. leftColumn must already be new here, because
  // UpdateWindow paints the uncovered strip at once from it.
  ScrollWindow(hwnd, -d * hx->charWidth, 0, nullptr, nullptr);
  SetScrollPos(hx->header.hScroll, SB_CTL, hx->leftColumn, TRUE);
  UpdateWindow(hwnd);
}

void VScroll(HWND hwnd, HXDISPLAYINFO* hx, WPARAM code, LPARAM lParam) {
  int64_t page = hx->clientHeight / hx->lineHeight;
  // A window lower than one line still pages by one.
  if (page == 0) page = 1;
  int64_t d = 0;
  switch (code) {
    case SB_LINEUP: d = -1; break;
    case SB_LINEDOWN: d = 1; break;
    case SB_PAGEUP: d = -page; break;
    case SB_PAGEDOWN: d = page; break;
    case SB_THUMBTRACK: d = int64_t(hx->maxTopLine) * LOWORD(lParam) / 1000 - hx->topLine; break;
    case SB_TOP: d = -int64_t(hx->topLine); break;
    case SB_BOTTOM: d = int64_t(hx->maxTopLine) - hx->topLine; break;
    default: break;
  }
  if (d < -int64_t(hx->topLine)) d = -int64_t(hx->topLine);
  if (d > int64_t(hx->maxTopLine) - hx->topLine) d = int64_t(hx->maxTopLine) - hx->topLine;
  if (!d) return;
  hx->topLine = LONG(hx->topLine + d);
  // A jump of more than a window's height redraws all; ScrollWindow takes an int of pixels.
  int64_t dy = -d * hx->lineHeight;
  // The limit is in pixels: 3000 lines of 16 pixels make 48000, so everything is redrawn.
  if (dy > 32767 || dy < -32767)
    InvalidateRect(hwnd, nullptr, TRUE);
  else
    ScrollWindow(hwnd, 0, int(dy), nullptr, nullptr);
  SetScrollPos(hx->header.vScroll, SB_CTL, PerMille(hx->topLine, hx->maxTopLine), TRUE);
  UpdateWindow(hwnd);
}

// Keys are sent on as scroll messages, so the limits and the redrawing stay in HScroll and
// VScroll. Home and End move by lines, not columns.
void KeyDown(HWND hwnd, WPARAM vk) {
  UINT msg = WM_VSCROLL;
  WPARAM code;
  switch (vk) {
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_END: code = SB_BOTTOM; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_LEFT: msg = WM_HSCROLL; code = SB_LINELEFT; break;
    case VK_UP: code = SB_LINEUP; break;
    case VK_RIGHT: msg = WM_HSCROLL; code = SB_LINERIGHT; break;
    case VK_DOWN: code = SB_LINEDOWN; break;
    default: return;
  }
  SendMessage(hwnd, msg, code, 0);
}

}  // namespace

// Formats one line into out and returns its length. buf must be the locked buffer that cachedBlock
// describes, and its content may be replaced here.
int HxFormatLine(HXDISPLAYINFO* hx, BYTE* buf, LONG line, char* out) {
  int64_t offset = int64_t(line) * HX_LINEBYTES;
  int64_t block = offset / HX_BLOCKSIZE;
  if (block != hx->cachedBlock) {
    hx->cachedBlock = LONG(block);
    ReadBlock(hx, buf, LONG(block));
  }
  const BYTE* p = buf + offset % HX_BLOCKSIZE;
  char hex1[25] = {}, hex2[25] = {}, chars[17] = {};
  int n = 0;
  // The file's last line may stop early; the cells left empty are padded by the format below, so
  // the columns stay aligned.
  for (; n < HX_LINEBYTES && offset + n < hx->fileSize; ++n) {
    BYTE b = p[n];
    char* dst = n < 8 ? hex1 + 3 * n : hex2 + 3 * (n - 8);
    // Each cell is three characters and a zero that the next cell overwrites. The eighth starts at
    // 21 and its zero lands on 24, the last place in the array.
    std::snprintf(dst, 4, "%02X ", b);
    chars[n] = (b >= 32 && b <= 126) ? char(b) : '.';
  }
  // Even an eight-digit offset makes only 80 characters, so nothing is cut at 96 and the result is
  // the true length.
  return std::snprintf(out, 96, "%5.4lX:   %-24s- %-24s  %-16s", static_cast<unsigned long>(offset), hex1, hex2, chars);
}

PLXAPI LRESULT LVHEXWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void* block) {
  auto* hx = static_cast<HXDISPLAYINFO*>(block);
  switch (msg) {
    case PLXD_GETINFO:
      switch (wParam) {
        case PLXDGI_KIND1: return 64;
        case PLXDGI_HEADERSIZE: return PLXDISPLAYHEADER_SIZE;
        case PLXDGI_INSTANCESIZE: return sizeof(HXDISPLAYINFO);
        case PLXDGI_DISPLAYCLASS: return PLXDC_HEX;
        case PLXDGI_NAME:
          if (lParam) std::strcpy(reinterpret_cast<char*>(lParam), "Hex");
          return 0;
        default: return 0;
      }
    case PLXD_LOADOPTIONS:
    case PLXD_SAVEOPTIONS:
      return 0;
    default:
      break;
  }
  // The queries above are answered without an instance; everything below uses one.
  if (!hx) return 0;
  switch (msg) {
    case PLXD_INITDISPLAY:
      InitDisplay(hwnd, hx);
      return 0;
    case PLXD_CLOSEDISPLAY:
    case PLXD_DEINITDISPLAY:
      FreeBuffer(hx);
      return 0;
    case WM_SIZE:
      if (hx->lineHeight) Size(hx, LOWORD(lParam), HIWORD(lParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      // Before setup the message goes to DefWindowProc, which validates the window.
      if (!hx->lineHeight) break;
      Paint(hwnd, hx);
      return 0;
    case WM_KEYDOWN:
      KeyDown(hwnd, wParam);
      return 0;
    case WM_HSCROLL:
      if (hx->lineHeight) HScroll(hwnd, hx, wParam, lParam);
      return 0;
    case WM_VSCROLL:
      if (hx->lineHeight) VScroll(hwnd, hx, wParam, lParam);
      return 0;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
