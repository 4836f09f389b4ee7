// Scrolling by line, column, page and thumb; the keyboard; the mouse and auto-scrolling drags.
#include <algorithm>

#include <background.h>

#include "sheetview.h"

// Moves the view over the sheet by changing the top row and left column, and turns keys and mouse
// messages into selection changes that pull the view along. Small steps shift the existing pixels
// and leave the uncovered strip to be painted; pages and thumb jumps invalidate the whole window.
// Each change of position is followed by setting the scroll bar's thumb, on a scale of 0 to 4096.
// A drag outside the window keeps scrolling through background ticks, which replay the pointer's
// position until it comes back or the button is released.
void SsSetVPos(SSINFO* ss) {
  // The product is taken in 64 bits because a large row number times 4096 overflows 32. Top row 50
  // of last row 200 gives 1024; a last row of 0 gives 0 instead of a division by zero.
  DWORD pos = ss->lastRow ? DWORD(uint64_t(ss->topRow) * 4096 / ss->lastRow) : 0;
  SetScrollPos(ss->header.vScroll, SB_CTL, int(std::min<DWORD>(pos, 4096)), TRUE);
}

void SsSetHPos(SSINFO* ss) {
  DWORD pos = ss->lastCol > 0 ? DWORD(uint64_t(ss->leftCol) * 4096 / DWORD(ss->lastCol)) : 0;
  SetScrollPos(ss->header.hScroll, SB_CTL, int(std::min<DWORD>(pos, 4096)), TRUE);
}

// Counts rows from the top row down, then drops the one that reached the bottom edge. With a
// heading of 20, rows of 20 and a height of 110, five rows bring y to 120, so the answer is 4.
// When the sheet ends before the edge, nothing is dropped.
WORD SsVisibleRows(SSINFO* ss) {
  int64_t y = ss->headHeight;
  DWORD r = ss->topRow;
  while (y < ss->clientHeight && r <= ss->lastRow) {
    y += ss->rowHeight;
    r++;
  }
  if (y >= ss->clientHeight && r > ss->topRow) r--;
  return WORD(std::min<DWORD>(r - ss->topRow, 0xFFFF));
}

// Works like the row count but answers at least 1, even when the first column is wider than the
// window.
WORD SsVisibleCols(SSINFO* ss) {
  int64_t x = ss->rowHeadWidth;
  LONG c = ss->leftCol;
  if (x < ss->clientWidth) {
    do {
      x += SSCOLWIDTH(ss, WORD(c));
      c++;
    } while (x < ss->clientWidth && c <= ss->lastCol);
    if (x >= ss->clientWidth) c--;
  }
  LONG n = c - ss->leftCol;
  return WORD(n > 0 ? n : 1);
}

namespace {

// Moves pixels only; callers change the top row or left column themselves. A vertical scroll
// leaves the column headings in place and a horizontal one the row headings. ScrollWindow
// invalidates the strip it uncovers, which is painted later from the new position.
void ScrollBy(SSINFO* ss, int dx, int dy) {
  RECT r{0, 0, ss->clientWidth, ss->clientHeight};
  if (dy) r.top = ss->headHeight;
  if (dx) r.left = ss->rowHeadWidth;
  // A scroll of more than the window is a repaint.
  if (dx > 30000 || dx < -30000 || dy > 30000 || dy < -30000) InvalidateRect(ss->header.display, &r, TRUE);
  else ScrollWindow(ss->header.display, dx, dy, &r, &r);
}

// Both ends are included, and a first column past the last gives 0.
int64_t ColumnsWidth(SSINFO* ss, LONG first, LONG last) {
  int64_t w = 0;
  for (LONG c = first; c <= last; c++) w += SSCOLWIDTH(ss, WORD(c));
  return w;
}

void InvalidateAll(SSINFO* ss) { InvalidateRect(ss->header.display, nullptr, TRUE); }

}  // namespace

void SsLineUp(SSINFO* ss, DWORD n) {
  n = std::min(n, ss->topRow);
  if (!n) return;
  // The distance is computed in 64 bits and capped so that the cast to int cannot wrap; anything
  // that large becomes a repaint in ScrollBy.
  ScrollBy(ss, 0, int(std::min<int64_t>(int64_t(n) * ss->rowHeight, 0x7FFFFFFF)));
  ss->topRow -= n;
  SsSetVPos(ss);
}

void SsLineDown(SSINFO* ss, DWORD n) {
  // The limit lets the last row become the top row, but nothing beyond it.
  n = ss->topRow >= ss->lastRow ? 0 : std::min(n, ss->lastRow - ss->topRow);
  if (!n) return;
  ScrollBy(ss, 0, -int(std::min<int64_t>(int64_t(n) * ss->rowHeight, 0x7FFFFFFF)));
  ss->topRow += n;
  SsSetVPos(ss);
}

void SsColLeft(SSINFO* ss, DWORD n) {
  n = std::min<DWORD>(n, ss->leftCol);
  if (!n) return;
  // The distance is the width of the columns coming into view, so it is taken before the left
  // column changes: from column 5 by 2, columns 3 and 4.
  ScrollBy(ss, int(std::min<int64_t>(ColumnsWidth(ss, LONG(ss->leftCol) - LONG(n), ss->leftCol - 1), 0x7FFFFFFF)), 0);
  ss->leftCol = WORD(ss->leftCol - n);
  SsSetHPos(ss);
}

void SsColRight(SSINFO* ss, DWORD n) {
  LONG room = ss->lastCol - ss->leftCol;
  n = room > 0 ? std::min<DWORD>(n, DWORD(room)) : 0;
  if (!n) return;
  // Here the columns leaving the view are measured: from column 5 by 2, columns 5 and 6.
  ScrollBy(ss, -int(std::min<int64_t>(ColumnsWidth(ss, ss->leftCol, LONG(ss->leftCol + n) - 1), 0x7FFFFFFF)), 0);
  ss->leftCol = WORD(ss->leftCol + n);
  SsSetHPos(ss);
}

namespace {

void PageDown(SSINFO* ss) {
  if (ss->topRow >= ss->lastRow) return;
  DWORD i = 0;
  int64_t sum = 0;
  // Testing after the step makes a page move at least one row, even in a window lower than a row.
  // The guard above ensures that this first step stays within the last row.
  do {
    sum += ss->rowHeight;
    i++;
  } while (ss->topRow + i < ss->lastRow && sum < ss->clientHeight);
  ss->topRow += i;
  InvalidateAll(ss);
  SsSetVPos(ss);
}

void PageUp(SSINFO* ss) {
  if (ss->topRow == 0) return;
  DWORD i = 0;
  int64_t sum = 0;
  do {
    sum += ss->rowHeight;
    i++;
  } while (i < ss->topRow && sum < ss->clientHeight);
  ss->topRow -= i;
  InvalidateAll(ss);
  SsSetVPos(ss);
}

void PageRight(SSINFO* ss) {
  DWORD i = 0;
  int64_t sum = 0;
  while (LONG(ss->leftCol + i) < ss->lastCol && sum < ss->clientWidth) {
    sum += SSCOLWIDTH(ss, WORD(ss->leftCol + i));
    i++;
  }
  if (!i) return;
  ss->leftCol = WORD(ss->leftCol + i);
  InvalidateAll(ss);
  SsSetHPos(ss);
}

void PageLeft(SSINFO* ss) {
  if (ss->leftCol == 0) return;
  DWORD i = 0;
  int64_t sum = 0;
  do {
    sum += SSCOLWIDTH(ss, WORD(ss->leftCol - i));
    i++;
  } while (i < ss->leftCol && sum < ss->clientWidth);
  ss->leftCol = WORD(ss->leftCol - i);
  InvalidateAll(ss);
  SsSetHPos(ss);
}

}  // namespace

void SsScroll(SSINFO* ss, bool vertical, WPARAM code, LPARAM lParam) {
  switch (code) {
    case SB_LINEUP:
      vertical ? SsLineUp(ss, 1) : SsColLeft(ss, 1);
      UpdateWindow(ss->header.display);
      break;
    case SB_LINEDOWN:
      vertical ? SsLineDown(ss, 1) : SsColRight(ss, 1);
      UpdateWindow(ss->header.display);
      break;
    case SB_PAGEUP: vertical ? PageUp(ss) : PageLeft(ss); break;
    case SB_PAGEDOWN: vertical ? PageDown(ss) : PageRight(ss); break;
    // The inverse of the thumb calculation: position 1024 with last row 200 gives top row 50.
    // Division rounds down, so setting the thumb again afterwards snaps it to the row really
    // shown: with last row 10, position 1000 gives row 2 and the thumb goes to 819.
    case SB_THUMBPOSITION: {
      DWORD pos = std::min<DWORD>(LOWORD(lParam), 4096);
      if (vertical) {
        ss->topRow = DWORD(uint64_t(ss->lastRow) * pos / 4096);
        InvalidateAll(ss);
        SsSetVPos(ss);
      } else {
        ss->leftCol = WORD(uint64_t(std::max<LONG>(ss->lastCol, 0)) * pos / 4096);
        InvalidateAll(ss);
        SsSetHPos(ss);
      }
      break;
    }
    default: break;
  }
}

void SsShowAnchor(SSINFO* ss) {
  const SSSELECTION& s = ss->sel;
  if (s.anchorRow < ss->topRow) SsLineUp(ss, ss->topRow - s.anchorRow);
  if (s.anchorCol < ss->leftCol) SsColLeft(ss, DWORD(ss->leftCol - s.anchorCol));
  // Counted only after any scroll up or left, since the count depends on the top row. With top row
  // 0, 10 visible rows and the anchor at row 12, the view moves 12 - 0 - 10 + 1 = 3 rows and shows
  // rows 3 to 12.
  DWORD v = SsVisibleRows(ss);
  if (uint64_t(ss->topRow) + v < uint64_t(s.anchorRow) + 1) SsLineDown(ss, s.anchorRow - ss->topRow - v + 1);
  DWORD h = SsVisibleCols(ss);
  if (uint64_t(ss->leftCol) + h < uint64_t(s.anchorCol) + 1) SsColRight(ss, DWORD(s.anchorCol - ss->leftCol - h + 1));
}

namespace {

void MoveCell(SSINFO* ss, WPARAM vk) {
  SSSELECTION& s = ss->sel;
  // A plain arrow key first collapses the range to its anchor, then moves both ends together.
  s.endRow = s.anchorRow;
  s.endCol = s.anchorCol;
  switch (vk) {
    case VK_LEFT:
      if (s.anchorCol > 0) {
        s.endCol = --s.anchorCol;
        if (s.anchorCol < ss->leftCol) SsColLeft(ss, 1);
      }
      break;
    case VK_UP:
      if (s.anchorRow > 0) {
        s.endRow = --s.anchorRow;
        if (s.anchorRow < ss->topRow) SsLineUp(ss, 1);
      }
      break;
    case VK_RIGHT:
      if (LONG(s.anchorCol) < ss->lastCol) {
        s.endCol = ++s.anchorCol;
        RECT rc = SSCELLRECT(ss, s.anchorCol, s.anchorRow);
        // Counts the columns that must leave on the left before the new cell's right edge fits.
        // With a width of 300, a right edge at 360 and columns 50 wide, x goes 350, 400, so n is
        // 2. Stopping at the anchor column keeps a cell wider than the window in view.
        DWORD n = 0;
        int64_t x = ss->clientWidth;
        for (LONG c = ss->leftCol; x < rc.right && c <= ss->lastCol && c < s.anchorCol; c++, n++) x += SSCOLWIDTH(ss, WORD(c));
        if (n) SsColRight(ss, n);
      }
      break;
    case VK_DOWN:
      if (s.anchorRow < ss->lastRow) {
        s.endRow = ++s.anchorRow;
        if (uint64_t(ss->topRow) + SsVisibleRows(ss) <= s.anchorRow) SsLineDown(ss, 1);
      }
      break;
    default: break;
  }
}

// Moves only the end of the range; the anchor stays, so the range can shrink and grow again on its
// other side. At the sheet's edge it returns before anything scrolls.
void ExtendCell(SSINFO* ss, WPARAM vk) {
  SSSELECTION& s = ss->sel;
  // A column, row or crossed selection becomes the cell range from its anchor first.
  if (!(s.mode & 1)) {
    s.mode = 1;
    s.endRow = s.anchorRow = std::min(s.anchorRow, ss->lastRow);
    s.endCol = s.anchorCol;
  }
  switch (vk) {
    case VK_LEFT:
      if (s.endCol == 0) return;
      if (s.endCol - 1 < ss->leftCol) SsColLeft(ss, 1);
      s.endCol--;
      break;
    case VK_UP:
      if (s.endRow == 0) return;
      if (s.endRow - 1 < ss->topRow) SsLineUp(ss, 1);
      s.endRow--;
      break;
    case VK_RIGHT:
      if (LONG(s.endCol) >= ss->lastCol) return;
      while (LONG(s.endCol) + 1 >= LONG(ss->leftCol) + SsVisibleCols(ss) && LONG(ss->leftCol) < ss->lastCol) SsColRight(ss, 1);
      s.endCol++;
      break;
    case VK_DOWN:
      if (s.endRow >= ss->lastRow) return;
      // Scrolls when the next row is not among the visible ones: top row 0, 10 visible and end row
      // 9 give 10 >= 10, so the view moves one row.
      if (uint64_t(s.endRow) + 1 >= uint64_t(ss->topRow) + SsVisibleRows(ss)) SsLineDown(ss, 1);
      s.endRow++;
      break;
    default: break;
  }
}

}  // namespace

void SsKeyDown(SSINFO* ss, WPARAM vk) {
  switch (vk) {
    case VK_TAB: SetFocus(GetParent(ss->header.display)); return;
    case VK_PRIOR: PageUp(ss); return;
    case VK_NEXT: PageDown(ss); return;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (ss->lastCol < 0) return;
      // Hidden before any scroll moves pixels, shown after it where nothing waits for paint.
      HDC dc = SsTakeDC(ss);
      SsInvertSelection(ss, dc);
      if (GetKeyState(VK_SHIFT) < 0) ExtendCell(ss, vk);
      else MoveCell(ss, vk);
      // The scroll may have invalidated new strips since the DC was taken, so they are excluded
      // again; the UpdateWindow below paints them.
      ExcludeUpdateRgn(dc, ss->header.display);
      SsInvertSelection(ss, dc);
      SsReleaseDC(ss);
      UpdateWindow(ss->header.display);
      return;
    }
    default: return;
  }
}

// Scrolls when the pointer is outside the client area and pulls the point back to the edge, so the
// caller's hit test works on a point at the window's border. The flag is cleared first and set
// again only if a scroll was asked for; SsTick and SsExtendSelection both read it.
void SsAutoScroll(SSINFO* ss, int* x, int* y) {
  ss->state &= ~SSF_AUTOSCROLL;
  RECT rc;
  GetClientRect(ss->header.display, &rc);
  auto registerTicks = [&] {
    ss->state |= SSF_AUTOSCROLL;
    PLXBKBACKGROUNDON(ss->header.display, 2);
  };
  HWND w = ss->header.display;
  if (ss->rowHeight && *y > rc.bottom) {
    // The farther the pointer, the faster the scroll: 45 pixels below with rows of 20 gives 45 /
    // 20 + 1 = 3 rows. Sideways it is one column at a time.
    SsLineDown(ss, DWORD((*y - rc.bottom) / ss->rowHeight + 1));
    UpdateWindow(w);
    *y = rc.bottom;
    registerTicks();
  } else if (ss->rowHeight && *y < rc.top) {
    SsLineUp(ss, DWORD((rc.top - *y) / ss->rowHeight + 1));
    UpdateWindow(w);
    *y = rc.top;
    registerTicks();
  }
  if (*x > rc.right) {
    SsColRight(ss, 1);
    UpdateWindow(w);
    *x = rc.right;
    registerTicks();
  } else if (*x < rc.left) {
    SsColLeft(ss, 1);
    UpdateWindow(w);
    *x = rc.left;
    registerTicks();
  }
}

void SsMouse(SSINFO* ss, UINT msg, WPARAM keys, LPARAM point) {
  // With the mouse captured, coordinates can be negative, so the words are read as signed: 0xFFF6
  // is -10.
  int x = int16_t(LOWORD(point)), y = int16_t(HIWORD(point));
  HWND w = ss->header.display;
  WORD& m = ss->mouse;
  if (ss->lastCol < 0) return;
  switch (msg) {
    case WM_MOUSEMOVE:
      if (m & SSM_SELECTING) {
        HDC dc = SsTakeDC(ss);
        SsExtendSelection(ss, dc, x, y, false);
        SsReleaseDC(ss);
      }
      break;
    case WM_LBUTTONDOWN: {
      m = WORD((m | SSM_LEFTDOWN) & ~SSM_LEFTDBLCLK);
      // The button pressed first decides the mode: during a right-button action a left press is
      // recorded but starts no selection, and the right button's cases mirror this.
      if (m & SSM_RIGHTMODE) break;
      m |= SSM_SELECTING;
      if (GetFocus() != w) SetFocus(w);
      SetCapture(w);
      ss->dcFlags |= SSDC_CAPTURE;
      HDC dc = SsTakeDC(ss);
      if (keys & MK_SHIFT) SsExtendSelection(ss, dc, x, y, false);
      else if ((keys & MK_CONTROL) && !(ss->sel.mode & 1)) SsExtendSelection(ss, dc, x, y, true);
      else SsStartSelection(ss, dc, x, y);
      SsReleaseDC(ss);
      break;
    }
    case WM_LBUTTONUP:
      if (m & SSM_SELECTING) {
        HDC dc = SsTakeDC(ss);
        SsExtendSelection(ss, dc, x, y, false);
        SsReleaseDC(ss);
        // Cleared after the last extension, which may itself set the flag; otherwise ticks would
        // go on after the release.
        ss->state &= ~SSF_AUTOSCROLL;
        ss->dcFlags &= ~SSDC_CAPTURE;
        ReleaseCapture();
      }
      m &= WORD(~(SSM_LEFTDOWN | SSM_LEFTDBLCLK | SSM_SELECTING));
      break;
    case WM_LBUTTONDBLCLK:
      m = WORD((m & ~SSM_LEFTDOWN) | SSM_LEFTDBLCLK);
      if (!(m & SSM_RIGHTMODE)) m |= SSM_SELECTING;
      break;
    case WM_RBUTTONDOWN:
      m = WORD((m | SSM_RIGHTDOWN) & ~SSM_RIGHTDBLCLK);
      if (!(m & SSM_SELECTING)) m |= SSM_RIGHTMODE;
      break;
    case WM_RBUTTONUP: m &= WORD(~(SSM_RIGHTDOWN | SSM_RIGHTDBLCLK | SSM_RIGHTMODE)); break;
    case WM_RBUTTONDBLCLK:
      m = WORD((m & ~SSM_RIGHTDOWN) | SSM_RIGHTDBLCLK);
      if (!(m & SSM_SELECTING)) m |= SSM_RIGHTMODE;
      break;
    default: break;
  }
}

void SsTick(SSINFO* ss) {
  if (ss->state & SSF_AUTOSCROLL) {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(ss->header.display, &p);
    // Replaying the position lets a drag go on while the mouse is still. The handling of that move
    // sets or clears the flag again, and a tick that finds it clear switches the background calls
    // off.
    SendMessage(ss->header.display, WM_MOUSEMOVE, 0, MAKELONG(WORD(p.x), WORD(p.y)));
  } else {
    PLXBKBACKGROUNDOFF(ss->header.display);
  }
}
