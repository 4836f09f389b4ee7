// The section bar: the previous and next buttons and the section's name above the display.
#include "state.h"

// Lays out, paints and runs the bar that steps through a file's sections. VwLayout places it
// through VwLayoutSectionBar, which sets the rectangles and flags that painting and mouse handling
// both read, so layout has to come first. A press sets a down flag and captures the mouse, moves
// update pointerInside, and a release over the same button shows the neighbouring section. A
// button looks pressed only while its down flag and pointerInside are both set.
void VwLayoutSectionBar(PLXVIEWSTATE* vs, int width, int y0) {
  const int c = GetSystemMetrics(SM_CYHSCROLL);
  vs->prevRect = {0, y0 + 1, c, y0 + c - 2};
  vs->nextRect = {vs->prevRect.right + 1, y0 + 1, vs->prevRect.right + 1 + c, y0 + c - 2};
  // The down flags survive, so a layout during a press does not lose the held button; the other
  // flags are set afresh.
  vs->barFlags = WORD((vs->barFlags & (VWBAR_NEXTDOWN | VWBAR_PREVDOWN)) | VWBAR_PREV | VWBAR_NEXT);
  // With c = 17 and width = 200 the buttons span 0 to 17 and 18 to 35, and the name gets 36 to
  // 198.
  if (vs->nextRect.right < width) {
    vs->nameRect = {vs->nextRect.right + 1, y0 + 1, width - 2, y0 + c - 2};
    vs->barFlags |= VWBAR_NAME;
  } else {
    vs->nameRect = {};
  }
}

namespace {

// The frame lines lie just outside r, at top - 1 and at bottom. LineTo leaves out its end point,
// hence right + 1, which also covers the gap column between the buttons.
void DrawRaised(HDC dc, const RECT& r, bool pressed) {
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRect(dc, &r, face);
  DeleteObject(face);
  HPEN frame = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, frame);
  MoveTo(dc, r.left, r.top - 1);
  LineTo(dc, r.right + 1, r.top - 1);
  MoveTo(dc, r.left, r.bottom);
  LineTo(dc, r.right + 1, r.bottom);
  if (pressed) {
    SelectObject(dc, shadow);
    MoveTo(dc, r.left, r.bottom - 1);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right, r.top);
  } else {
    SelectObject(dc, GetStockObject(WHITE_PEN));
    MoveTo(dc, r.left, r.bottom - 1);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right, r.top);
    SelectObject(dc, shadow);
    MoveTo(dc, r.left, r.bottom - 1);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.right - 1, r.top - 1);
    MoveTo(dc, r.left + 1, r.bottom - 2);
    LineTo(dc, r.right - 2, r.bottom - 2);
    LineTo(dc, r.right - 2, r.top);
  }
  // A pen must not be deleted while selected, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(frame);
  DeleteObject(shadow);
}

// If the bitmap cannot be loaded, the button stays without an arrow. In a 17 by 14 button the
// arrow starts at (4, 2), or at (5, 3) when pressed.
void DrawArrow(HDC dc, const RECT& r, int resource, bool pressed) {
  HBITMAP bmp = VwLoadBitmap(g_lib.instance, WORD(resource));
  if (!bmp) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bmp);
  int shift = pressed ? 1 : 0;
  int x = r.left + (r.right - r.left - 9) / 2 + shift;
  int y = r.top + (r.bottom - r.top - 9) / 2 + shift;
  BitBlt(dc, x, y, 9, 9, mem, 0, 0, SRCAND);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bmp);
}

// Right and bottom are excluded, so the gap column belongs to neither button.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Draws at once instead of waiting for a paint message, so callers must update barFlags and
// pointerInside first.
void RedrawButton(PLXVIEWSTATE* vs, bool prev) {
  HDC dc = GetDC(vs->view);
  const RECT& r = prev ? vs->prevRect : vs->nextRect;
  bool down = (vs->barFlags & (prev ? VWBAR_PREVDOWN : VWBAR_NEXTDOWN)) && vs->pointerInside;
  DrawRaised(dc, r, down);
  DrawArrow(dc, r, prev ? 101 : 102, down);
  ReleaseDC(vs->view, dc);
}

}  // namespace

void VwPaintSectionBar(PLXVIEWSTATE* vs, HDC dc) {
  HGDIOBJ oldFont = SelectObject(dc, vs->barFont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  if (vs->barFlags & VWBAR_PREV) {
    bool down = (vs->barFlags & VWBAR_PREVDOWN) && vs->pointerInside;
    DrawRaised(dc, vs->prevRect, down);
    DrawArrow(dc, vs->prevRect, 101, down);
  }
  if (vs->barFlags & VWBAR_NEXT) {
    bool down = (vs->barFlags & VWBAR_NEXTDOWN) && vs->pointerInside;
    DrawRaised(dc, vs->nextRect, down);
    DrawArrow(dc, vs->nextRect, 102, down);
  }
  // The face is filled before the text, which it would otherwise cover. DT_NOPREFIX keeps an
  // ampersand in a section name visible.
  if (vs->barFlags & VWBAR_NAME) {
    DrawRaised(dc, vs->nameRect, false);
    RECT r = vs->nameRect;
    DrawText(dc, vs->sectionName, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, oldFont);
}

bool VwSectionBarMouse(PLXVIEWSTATE* vs, UINT message, int x, int y) {
  if (!(vs->flags & PLXVWF_SECTIONTABS)) return false;
  const WORD pressed = vs->barFlags & (VWBAR_PREVDOWN | VWBAR_NEXTDOWN);
  switch (message) {
    case WM_LBUTTONDOWN:
      if ((vs->barFlags & VWBAR_PREV) && Inside(vs->prevRect, x, y))
        vs->barFlags |= VWBAR_PREVDOWN;
      else if ((vs->barFlags & VWBAR_NEXT) && Inside(vs->nextRect, x, y))
        vs->barFlags |= VWBAR_NEXTDOWN;
      else
        return false;
      vs->pointerInside = 1;
      // Capture brings in moves and the release even when the pointer has left the view.
      SetCapture(vs->view);
      RedrawButton(vs, (vs->barFlags & VWBAR_PREVDOWN) != 0);
      return true;
    case WM_MOUSEMOVE: {
      if (!pressed) return false;
      bool prev = (pressed & VWBAR_PREVDOWN) != 0;
      int16_t inside = Inside(prev ? vs->prevRect : vs->nextRect, x, y) ? 1 : 0;
      if (inside != vs->pointerInside) {
        vs->pointerInside = inside;
        RedrawButton(vs, prev);
      }
      return true;
    }
    case WM_LBUTTONUP: {
      if (!pressed) return false;
      bool prev = (pressed & VWBAR_PREVDOWN) != 0;
      bool inside = Inside(prev ? vs->prevRect : vs->nextRect, x, y) && vs->pointerInside;
      // Cleared before the redraw, so that the button is drawn raised again.
      vs->barFlags &= ~(VWBAR_PREVDOWN | VWBAR_NEXTDOWN);
      vs->pointerInside = 0;
      ReleaseCapture();
      RedrawButton(vs, prev);
      if (inside) {
        // Stops at both ends: with displayedSection and readSection both 2, next tests 3 <= 2 and
        // does nothing.
        if (prev && vs->displayedSection > 0)
          VwShowSection(vs, WORD(vs->displayedSection - 1));
        else if (!prev && vs->displayedSection + 1 <= vs->readSection)
          VwShowSection(vs, WORD(vs->displayedSection + 1));
        if (vs->barFlags & VWBAR_NAME) InvalidateRect(vs->view, &vs->nameRect, TRUE);
      }
      return true;
    }
    default:
      return false;
  }
}
