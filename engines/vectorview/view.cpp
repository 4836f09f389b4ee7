// The drawing on the display window: scaling by size mode and magnification, scrolling, the
// rubber-band selection, zooming with the right button, and the view's palette.
#include <algorithm>
#include <cstring>
#include <vector>

#include <background.h>

#include "player.h"

namespace {

// Stores the rectangle as a closed outline for Polyline. Corner 0 is the fixed end of a drag and
// corner 2 the moving one; VectorMouse reads them back from these places, so the order matters.
void SetBand(LVMDISPLAYINFO* vm, POINT a, POINT b) {
  vm->band[0] = a;
  vm->band[1] = POINT{b.x, a.y};
  vm->band[2] = b;
  vm->band[3] = POINT{a.x, b.y};
  vm->band[4] = a;
}

// The band is kept in client pixels, so it has to move along whenever the contents scroll. This
// changes only the points and draws nothing.
void ShiftBand(LVMDISPLAYINFO* vm, LONG dx, LONG dy) {
  for (POINT& q : vm->band) q.x += dx, q.y += dy;
}

// Pixels of the view to logical units measured from the box's corner, in the drawing's axes.
LONG ToLogical(LONG pixels, LONG win, LONG vp) { return VectorDiv(int64_t(pixels) * (win < 0 ? -win : win), vp); }
// The reverse of ToLogical. The window extent counts by magnitude, since a box may run backwards:
// 100 units of a box -200 wide on 400 pixels are 200 pixels. Both directions cut fractions, so a
// round trip can lose a little.
LONG ToPixels(LONG logical, LONG win, LONG vp) { return VectorDiv(int64_t(logical) * vp, win < 0 ? -win : win); }

void Invalidate(HWND hwnd, bool erase) { InvalidateRect(hwnd, nullptr, erase ? TRUE : FALSE); }

}  // namespace

// The 64-bit parameters let callers multiply two LONGs before dividing. The quotient is cut
// towards zero and narrowed to LONG, so it must fit one.
LONG VectorDiv(int64_t a, int64_t b) { return b > 0 ? LONG(a / b) : 0; }

// Keeps extents within 16-bit range. For example 65534 by 32767 becomes 32767 by 16383. A side
// that shrinks to nothing in proportion ends up as 1, so later divisions by it still work.
void VectorLimitExtents(LONG* x, LONG* y) {
  if (*x > 32766 || *y > 32766) {
    // The smaller side is computed first, while the larger still holds its old value; the other
    // order would scale by the wrong divisor.
    if (*x >= *y) {
      *y = VectorDiv(int64_t(*y) * LVM_MAXEXTENT, *x);
      *x = LVM_MAXEXTENT;
    } else {
      *x = VectorDiv(int64_t(*x) * LVM_MAXEXTENT, *y);
      *y = LVM_MAXEXTENT;
    }
  }
  *x = std::max<LONG>(*x, 1);
  *y = std::max<LONG>(*y, 1);
}

// Returns the view to its state before a header was read. The fields are wiped without freeing
// anything, so handles and the player must be released beforehand. The display header at the front
// is kept.
void VectorReset(LVMDISPLAYINFO* vm) {
  std::memset(reinterpret_cast<BYTE*>(vm) + sizeof(PLXDISPLAYHEADER), 0, sizeof *vm - sizeof(PLXDISPLAYHEADER));
  // While this is set, scrolling, selecting, resizing and palette messages return early, as there
  // is no drawing to scale yet.
  vm->headerPending = 1;
  // Must not stay 0 after the wipe, since 0 tells VectorSetScale to zoom to the selection.
  vm->magnification = 1;
  vm->sizeMode = g_lvmOptions.sizeMode;
  vm->imageWidth = 640;
  vm->imageHeight = 480;
  vm->signX = vm->signY = 1;
  vm->animationAllowed = 1;
}

void VectorReadHeader(LVMDISPLAYINFO* vm, const CHSECTIONINFO& s) {
  const CHVECTORHEADER& h = s.hdr.vector;
  vm->headerFlags = h.vflags;
  vm->signX = (h.vflags & CHVF_FLIPX) ? -1 : 1;
  vm->signY = (h.vflags & CHVF_FLIPY) ? -1 : 1;
  // The box keeps the corner order of the header, even when it runs backwards; VectorSetScale
  // takes its signed window extents from it.
  std::memcpy(vm->box, h.bounds, sizeof vm->box);
  vm->unitsX = h.unitsX;
  vm->unitsY = h.unitsY;
  vm->background = h.backgroundColour;
  // Multiplying by the sign makes a box that agrees with its flag positive. Bounds from 100 to 0
  // with the flip flag give 100; without the flag they give -100, and the lines below turn that
  // into sign -1 and width 100. The subtraction is done in LONG because two 16-bit edges can be
  // 65,535 apart.
  LONG w = (LONG(h.bounds[2]) - h.bounds[0]) * vm->signX, ht = (LONG(h.bounds[3]) - h.bounds[1]) * vm->signY;
  // An axis that runs the other way than its flag says still shows: its sign follows the box.
  if (w < 0) vm->signX = int16_t(-vm->signX), w = -w;
  if (ht < 0) vm->signY = int16_t(-vm->signY), ht = -ht;
  vm->imageWidth = w;
  vm->imageHeight = ht;
  vm->headerPending = 0;
}

// Works out the base extents from the size mode or the selection, multiplies them by the
// magnification and derives the mapping from the result. It sets the scroll position to 0, so
// callers that keep a position must save it first and set it afterwards, then call
// VectorSetScrollBars for the new ranges.
void VectorSetScale(LVMDISPLAYINFO* vm) {
  // A box without width or height counts as 1, so the divisions below have a usable divisor.
  const LONG w = std::max<LONG>(vm->imageWidth, 1), h = std::max<LONG>(vm->imageHeight, 1);
  const LONG cw = vm->clientWidth, ch = vm->clientHeight;
  // When zoomed, the size mode is ignored and the base extents of the earlier scale are kept, so
  // magnification steps multiply the same base.
  if (!(vm->flags & LVMF_ZOOMED)) {
    switch (vm->sizeMode) {
      case LVMS_FIT:
        // Compares the two proportions by cross-multiplying, without fractions. A 200 by 100
        // drawing in a 400 by 400 window gives 80000 against 40000, so the width decides and the
        // result is 400 by 200.
        if (int64_t(w) * ch <= int64_t(h) * cw) vm->baseExtX = VectorDiv(int64_t(w) * ch, h), vm->baseExtY = ch;
        else vm->baseExtX = cw, vm->baseExtY = VectorDiv(int64_t(h) * cw, w);
        break;
      case LVMS_FITWIDTH: vm->baseExtX = cw, vm->baseExtY = VectorDiv(int64_t(h) * cw, w); break;
      case LVMS_FITHEIGHT: vm->baseExtX = VectorDiv(int64_t(w) * ch, h), vm->baseExtY = ch; break;
      case LVMS_STRETCH: vm->baseExtX = cw, vm->baseExtY = ch; break;
      default: {
        // No units per inch in the header: one unit a pixel.
        LONG ux = vm->unitsX ? vm->unitsX : vm->ppiX, uy = vm->unitsY ? vm->unitsY : vm->ppiY;
        // Units to pixels through inches: 2880 units at 1440 per inch are 192 pixels on a 96 ppi
        // display.
        vm->baseExtX = VectorDiv(int64_t(w) * vm->ppiX, ux);
        vm->baseExtY = VectorDiv(int64_t(h) * vm->ppiY, uy);
        break;
      }
    }
  } else if (vm->magnification == 0) {
    // The selection is in image pixels of the current scale, so the viewport extents grow by
    // window size over selection size. With an 800 by 600 image, a 100 by 50 selection and a 400
    // by 400 window, the width decides and the image becomes 3200 by 2400. An empty selection
    // leaves the base as it was.
    LONG sw = vm->selection[2] - vm->selection[0], sh = vm->selection[3] - vm->selection[1];
    if (sw > 0 && sh > 0) {
      int64_t bx, by;
      if (int64_t(sw) * ch <= int64_t(sh) * cw) bx = int64_t(vm->vpExtX) * ch / sh, by = int64_t(vm->vpExtY) * ch / sh;
      else bx = int64_t(vm->vpExtX) * cw / sw, by = int64_t(vm->vpExtY) * cw / sw;
      // A tiny selection can push the 64-bit products past LONG, so they are cut before narrowing.
      LONG x = LONG(std::min<int64_t>(bx, 0x7FFFFFFF)), y = LONG(std::min<int64_t>(by, 0x7FFFFFFF));
      VectorLimitExtents(&x, &y);
      vm->baseExtX = x;
      vm->baseExtY = y;
    }
    // The zoom is now part of the base extents, so the factor starts again at 1 and later steps
    // multiply from here.
    vm->magnification = 1;
  }
  vm->baseExtX = std::max<LONG>(vm->baseExtX, 1);
  vm->baseExtY = std::max<LONG>(vm->baseExtY, 1);
  LONG x = LONG(std::min<int64_t>(int64_t(vm->magnification) * vm->baseExtX, 0x7FFFFFFF));
  LONG y = LONG(std::min<int64_t>(int64_t(vm->magnification) * vm->baseExtY, 0x7FFFFFFF));
  VectorLimitExtents(&x, &y);
  vm->vpExtX = x;
  vm->vpExtY = y;
  // Signed on purpose: a box that runs backwards gives a negative window extent against a positive
  // viewport extent, and GDI then mirrors that axis.
  vm->winExtX = LONG(vm->box[2]) - vm->box[0];
  vm->winExtY = LONG(vm->box[3]) - vm->box[1];
  vm->imagePixX = x;
  vm->imagePixY = y;
  vm->scrollX = vm->scrollY = 0;
  vm->visibleX = std::min<LONG>(vm->imagePixX, vm->clientWidth);
  vm->visibleY = std::min<LONG>(vm->imagePixY, vm->clientHeight);
}

// Maps the box's first corner to the client's upper left, shifted by the scroll position, also for
// mirrored axes. VectorSetScale must have run before, as it supplies both pairs of extents.
void VectorSetMapping(HDC dc, const LVMDISPLAYINFO* vm) {
  // The mode comes first because GDI ignores extents set under a fixed mode such as MM_TEXT.
  SetMapMode(dc, MM_ANISOTROPIC);
  // A box with no width or height still maps: one unit then.
  SetWindowExtEx(dc, vm->winExtX ? int(vm->winExtX) : 1, vm->winExtY ? int(vm->winExtY) : 1, nullptr);
  SetViewportExtEx(dc, int(vm->vpExtX), int(vm->vpExtY), nullptr);
  SetWindowOrgEx(dc, vm->box[0], vm->box[1], nullptr);
  SetViewportOrgEx(dc, int(-vm->scrollX), int(-vm->scrollY), nullptr);
}

void VectorSetScrollBars(LVMDISPLAYINFO* vm) {
  vm->visibleX = std::min<LONG>(vm->imagePixX, vm->clientWidth);
  vm->visibleY = std::min<LONG>(vm->imagePixY, vm->clientHeight);
  vm->hRange = std::max<LONG>(0, vm->imagePixX - vm->clientWidth);
  vm->vRange = std::max<LONG>(0, vm->imagePixY - vm->clientHeight);
  // The clamp needs the ranges just computed; it pulls back a position that a smaller image or
  // larger window has left out of range.
  vm->scrollX = std::clamp<LONG>(vm->scrollX, 0, vm->hRange);
  vm->scrollY = std::clamp<LONG>(vm->scrollY, 0, vm->vRange);
  SetScrollRange(vm->header.hScroll, SB_CTL, 0, int(vm->hRange), FALSE);
  SetScrollRange(vm->header.vScroll, SB_CTL, 0, int(vm->vRange), FALSE);
  SetScrollPos(vm->header.hScroll, SB_CTL, int(vm->scrollX), TRUE);
  SetScrollPos(vm->header.vScroll, SB_CTL, int(vm->scrollY), TRUE);
  EnableScrollBar(vm->header.hScroll, SB_CTL, vm->hRange ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
  EnableScrollBar(vm->header.vScroll, SB_CTL, vm->vRange ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

// Finds the new position, moves the pixels already on the window and stores the position. Nothing
// happens when the position does not change, for instance at either end.
void VectorScroll(HWND hwnd, LVMDISPLAYINFO* vm, bool vertical, WPARAM code, LPARAM lParam) {
  if (vm->headerPending) return;
  LONG v = vertical ? vm->scrollY : vm->scrollX;
  LONG range = vertical ? vm->vRange : vm->hRange;
  LONG client = vertical ? vm->clientHeight : vm->clientWidth;
  // During a drag VectorMouse sends in the low word how far the pointer is outside, so that
  // distance is the step; otherwise a line is 8 pixels.
  LONG line = vm->dragging ? LONG(LOWORD(lParam)) : 8;
  LONG n = v;
  switch (code) {
    case SB_LINEUP: n = std::max<LONG>(0, v - line); break;
    case SB_LINEDOWN: n = std::min<LONG>(range, v + line); break;
    case SB_PAGEUP: n = std::max<LONG>(0, v - client); break;
    case SB_PAGEDOWN: n = std::min<LONG>(range, v + client); break;
    case SB_THUMBPOSITION: n = LONG(LOWORD(lParam)); break;
    case SB_TOP: n = 0; break;
    case SB_BOTTOM: n = range; break;
    default: break;
  }
  // Needed for the thumb position above all, which comes straight from the message without a
  // limit.
  n = std::clamp<LONG>(n, 0, std::max<LONG>(range, 0));
  if (n == v) return;
  // How far the contents move: from position 100 to 108 they go 8 pixels up or left, so d is -8.
  // The stored selection needs no shift, as it includes the scroll position.
  LONG d = v - n;
  if (vm->dragging || vm->selectionShown) ShiftBand(vm, vertical ? 0 : d, vertical ? d : 0);
  // A paint under way plays into a context that no longer matches the contents.
  if (vm->paintFlags & LVMP_PROGRESSIVE) {
    VectorEndPaint(vm);
    Invalidate(hwnd, true);
  }
  if (vertical) ScrollWindow(hwnd, 0, int(d), nullptr, nullptr);
  else ScrollWindow(hwnd, int(d), 0, nullptr, nullptr);
  (vertical ? vm->scrollY : vm->scrollX) = n;
  SetScrollPos(vertical ? vm->header.vScroll : vm->header.hScroll, SB_CTL, int(n), TRUE);
}

void VectorSize(HWND hwnd, LVMDISPLAYINFO* vm, int width, int height) {
  // Recorded even before the header arrives, since the first VectorSetScale needs the window size.
  vm->clientWidth = WORD(width);
  vm->clientHeight = WORD(height);
  if (vm->headerPending) return;
  // Here the scale does not depend on the window, so only the position may need correcting. With
  // 1000 pixels of image scrolled to 500, a window widened to 700 pulls the position back to 300,
  // and the band moves 200 to the right with the contents.
  if (vm->sizeMode == LVMS_ORIGINAL || (vm->flags & LVMF_ZOOMED)) {
    LONG x = vm->imagePixX <= width ? 0 : std::min<LONG>(vm->scrollX, vm->imagePixX - width);
    LONG y = vm->imagePixY <= height ? 0 : std::min<LONG>(vm->scrollY, vm->imagePixY - height);
    if (x != vm->scrollX || y != vm->scrollY) {
      ShiftBand(vm, vm->scrollX - x, vm->scrollY - y);
      vm->scrollX = x;
      vm->scrollY = y;
      Invalidate(hwnd, true);
    }
  } else {
    // The band is erased before the scale changes, because its points belong to the old one.
    VectorRemoveBand(hwnd, vm);
    VectorSetScale(vm);
    Invalidate(hwnd, true);
  }
  VectorSetScrollBars(vm);
}

// Keys are turned into scroll messages, so they take the same path as the scroll bars. The ranges
// fit the 16-bit position of the End key because image extents are limited to 32,767.
void VectorKeyDown(HWND hwnd, LVMDISPLAYINFO* vm, WPARAM key) {
  switch (key) {
    case VK_PRIOR: SendMessage(hwnd, WM_VSCROLL, SB_PAGEUP, 0); break;
    case VK_NEXT: SendMessage(hwnd, WM_VSCROLL, SB_PAGEDOWN, 0); break;
    case VK_HOME:
      SendMessage(hwnd, WM_HSCROLL, SB_THUMBPOSITION, 0);
      SendMessage(hwnd, WM_VSCROLL, SB_THUMBPOSITION, 0);
      break;
    case VK_END:
      SendMessage(hwnd, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(WORD(vm->hRange), 0));
      SendMessage(hwnd, WM_VSCROLL, SB_THUMBPOSITION, MAKELONG(WORD(vm->vRange), 0));
      break;
    case VK_LEFT: SendMessage(hwnd, WM_HSCROLL, SB_LINEUP, 0); break;
    case VK_UP: SendMessage(hwnd, WM_VSCROLL, SB_LINEUP, 0); break;
    case VK_RIGHT: SendMessage(hwnd, WM_HSCROLL, SB_LINEDOWN, 0); break;
    case VK_DOWN: SendMessage(hwnd, WM_VSCROLL, SB_LINEDOWN, 0); break;
    default: break;
  }
}

// Inverts the pixels under the outline, so drawing the same band a second time erases it. The
// mapping is reset because the points are client pixels, and RestoreDC gives the context its own
// mapping back.
void VectorDrawBand(HDC dc, const LVMDISPLAYINFO* vm) {
  int saved = SaveDC(dc);
  SetMapMode(dc, MM_TEXT);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetROP2(dc, R2_NOT);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  Polyline(dc, vm->band, 5);
  RestoreDC(dc, saved);
}

void VectorRemoveBand(HWND hwnd, LVMDISPLAYINFO* vm) {
  if (vm->selectionShown || vm->dragging) {
    HDC dc = vm->bandDC ? vm->bandDC : GetDC(hwnd);
    // Outside what is about to be painted again anyway.
    ExcludeUpdateRgn(dc, hwnd);
    VectorDrawBand(dc, vm);
    if (dc != vm->bandDC) ReleaseDC(hwnd, dc);
  }
  if (vm->bandDC) ReleaseDC(hwnd, vm->bandDC);
  vm->bandDC = 0;
  // Only the flag is cleared; the selection's coordinates stay. VectorMagnify depends on that, as
  // it removes the band before VectorSetScale reads them.
  vm->selectionShown = 0;
  vm->dragging = 0;
  vm->flags &= BYTE(~LVMF_SELALL);
}

void VectorSelectAll(HWND hwnd, LVMDISPLAYINFO* vm) {
  VectorRemoveBand(hwnd, vm);
  // The outline starts at minus the scroll position: an image 300 wide scrolled by 50 has its band
  // from -50 to 249, while the selection stores 0 to 300 with the end excluded.
  LONG r = vm->imagePixX - 1 - vm->scrollX, b = vm->imagePixY - 1 - vm->scrollY;
  SetBand(vm, POINT{-vm->scrollX, -vm->scrollY}, POINT{r, b});
  vm->selection[0] = vm->selection[1] = 0;
  vm->selection[2] = vm->imagePixX;
  vm->selection[3] = vm->imagePixY;
  vm->selectionShown = 1;
  vm->flags |= LVMF_SELALL;
  vm->bandDC = GetDC(hwnd);
  VectorDrawBand(vm->bandDC, vm);
}

// A drag runs from button down, through moves that may scroll, to button up, which turns the band
// into a selection. A move or release without a started drag is ignored.
void VectorMouse(HWND hwnd, LVMDISPLAYINFO* vm, UINT msg, LPARAM lParam) {
  // Captured mouse positions can be negative, so the words are read as signed.
  LONG x = int16_t(LOWORD(lParam)), y = int16_t(HIWORD(lParam));
  if (msg == WM_LBUTTONDOWN) {
    // A selection can start only on a completely drawn picture; a running paint would draw over
    // the inverted outline.
    if (vm->dragging || vm->headerPending || !(vm->flags & LVMF_COMPLETE) || (vm->paintFlags & LVMP_PROGRESSIVE)) return;
    if (x < 0 || y < 0 || x >= vm->visibleX || y >= vm->visibleY) return;
    VectorRemoveBand(hwnd, vm);
    SetBand(vm, POINT{x, y}, POINT{x, y});
    vm->dragging = 1;
    SetCapture(hwnd);
    vm->bandDC = GetDC(hwnd);
    return;
  }
  if (!vm->dragging) return;
  if (msg == WM_MOUSEMOVE) {
    bool scrolled = false;
    if (x < 0) {
      // The distance outside travels in lParam and becomes VectorScroll's step, so pulling further
      // scrolls faster: 12 pixels past the left edge scroll by 12. The position is then held at
      // the edge, so the band stays on the image.
      if (vm->scrollX > 0) SendMessage(hwnd, WM_HSCROLL, SB_LINEUP, MAKELONG(WORD(-x), 0)), scrolled = true;
      x = 0;
    } else if (x >= vm->visibleX) {
      if (vm->scrollX < vm->hRange) SendMessage(hwnd, WM_HSCROLL, SB_LINEDOWN, MAKELONG(WORD(x - vm->visibleX + 1), 0)), scrolled = true;
      x = vm->visibleX - 1;
    }
    if (y < 0) {
      if (vm->scrollY > 0) SendMessage(hwnd, WM_VSCROLL, SB_LINEUP, MAKELONG(WORD(-y), 0)), scrolled = true;
      y = 0;
    } else if (y >= vm->visibleY) {
      if (vm->scrollY < vm->vRange) SendMessage(hwnd, WM_VSCROLL, SB_LINEDOWN, MAKELONG(WORD(y - vm->visibleY + 1), 0)), scrolled = true;
      y = vm->visibleY - 1;
    }
    // The flag limits the background request to one per drag and tells the button-up branch that
    // it has one to withdraw.
    if (scrolled && !(vm->flags & LVMF_AUTOSCROLL)) {
      vm->flags |= LVMF_AUTOSCROLL;
      PLXBKBACKGROUNDON(hwnd, 1);
    }
    if (x != vm->band[2].x || y != vm->band[2].y) {
      // The uncovered strip must be painted before the band is inverted again. Painted later, it
      // would wipe out part of the outline, and the next erasing pass would leave marks there.
      if (scrolled) UpdateWindow(hwnd);
      VectorDrawBand(vm->bandDC, vm);
      SetBand(vm, vm->band[0], POINT{x, y});
      VectorDrawBand(vm->bandDC, vm);
    }
    return;
  }
  // WM_LBUTTONUP
  vm->dragging = 0;
  POINT a = vm->band[0], b = vm->band[2];
  // A click without movement selects nothing, and its context is given back at once.
  if (a.x == b.x && a.y == b.y) {
    VectorDrawBand(vm->bandDC, vm);
    ReleaseDC(hwnd, vm->bandDC);
    vm->bandDC = 0;
  } else {
    // Adding the scroll position makes these image pixels, and the 1 makes right and bottom
    // exclusive. A drag from x = 30 to 10 at scroll position 100 stores 110 to 131.
    vm->selection[0] = std::min(a.x, b.x) + vm->scrollX;
    vm->selection[1] = std::min(a.y, b.y) + vm->scrollY;
    vm->selection[2] = std::max(a.x, b.x) + vm->scrollX + 1;
    vm->selection[3] = std::max(a.y, b.y) + vm->scrollY + 1;
    vm->selectionShown = 1;
  }
  if (vm->flags & LVMF_AUTOSCROLL) {
    vm->flags &= BYTE(~LVMF_AUTOSCROLL);
    // A progressive paint uses the same background ticks, so they are left on while one is
    // running.
    if (!(vm->paintFlags & LVMP_PROGRESSIVE)) PLXBKBACKGROUNDOFF(hwnd);
  }
  ReleaseCapture();
}

// Replays the current pointer position as a mouse move, so a pointer held still outside the window
// keeps scrolling.
void VectorAutoScrollTick(HWND hwnd, LVMDISPLAYINFO* vm) {
  if (!vm->dragging) return;
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(hwnd, &p);
  VectorMouse(hwnd, vm, WM_MOUSEMOVE, MAKELONG(WORD(int16_t(p.x)), WORD(int16_t(p.y))));
}

// Zooms around a client point, or to the selection when the point lies in it, and keeps the chosen
// spot as near the middle as the edges allow. At the largest extent it only removes the band.
void VectorMagnify(HWND hwnd, LVMDISPLAYINFO* vm, POINT q, int steps) {
  if (vm->vpExtX >= LVM_MAXEXTENT || vm->vpExtY >= LVM_MAXEXTENT) {
    VectorRemoveBand(hwnd, vm);
    return;
  }
  vm->flags |= LVMF_ZOOMED;
  LONG px = q.x + vm->scrollX, py = q.y + vm->scrollY;
  const LONG* s = vm->selection;
  if (vm->selectionShown && px >= s[0] && px < s[2] && py >= s[1] && py < s[3]) {
    px = (s[0] + s[2]) / 2;
    py = (s[1] + s[3]) / 2;
    // Asks VectorSetScale to fit the selection; it sets the factor back to 1 itself.
    vm->magnification = 0;
  } else {
    vm->magnification = WORD(std::min(vm->magnification + steps, 10));
  }
  // The target is taken in logical units while the old extents still apply, because pixel
  // positions lose their meaning once VectorSetScale has run.
  LONG lx = ToLogical(px, vm->winExtX, vm->vpExtX), ly = ToLogical(py, vm->winExtY, vm->vpExtY);
  VectorRemoveBand(hwnd, vm);
  VectorSetScale(vm);
  LONG cx = ToLogical(vm->clientWidth, vm->winExtX, vm->vpExtX), cy = ToLogical(vm->clientHeight, vm->winExtY, vm->vpExtY);
  LONG w = std::abs(vm->winExtX), h = std::abs(vm->winExtY);
  // Half the window's logical width goes to the left of the target, within the drawing: target
  // 500, window 400 and drawing 1000 give a left edge of 300.
  LONG left = std::clamp<LONG>(lx - cx / 2, 0, std::max<LONG>(0, w - cx));
  LONG top = std::clamp<LONG>(ly - cy / 2, 0, std::max<LONG>(0, h - cy));
  vm->scrollX = ToPixels(left, vm->winExtX, vm->vpExtX);
  vm->scrollY = ToPixels(top, vm->winExtY, vm->vpExtY);
  Invalidate(hwnd, true);
  VectorSetScrollBars(vm);
}

void VectorUnzoom(HWND hwnd, LVMDISPLAYINFO* vm) {
  VectorRemoveBand(hwnd, vm);
  // The corner is saved in logical units before VectorSetScale changes the scale and clears the
  // position, so the same part of the drawing stays in view.
  LONG lx = ToLogical(vm->scrollX, vm->winExtX, vm->vpExtX), ly = ToLogical(vm->scrollY, vm->winExtY, vm->vpExtY);
  vm->flags &= BYTE(~LVMF_ZOOMED);
  vm->magnification = 1;
  VectorSetScale(vm);
  vm->scrollX = std::clamp<LONG>(ToPixels(lx, vm->winExtX, vm->vpExtX), 0, std::max<LONG>(0, vm->imagePixX - vm->clientWidth));
  vm->scrollY = std::clamp<LONG>(ToPixels(ly, vm->winExtY, vm->vpExtY), 0, std::max<LONG>(0, vm->imagePixY - vm->clientHeight));
  VectorSetScrollBars(vm);
  Invalidate(hwnd, true);
}

// The factor n is absolute: going back to 1 first and adding n - 1 gives n. With the band already
// removed, VectorMagnify cannot take its selection branch here.
void VectorMenuMagnify(HWND hwnd, LVMDISPLAYINFO* vm, int n) {
  POINT centre{std::min<LONG>(vm->imagePixX, vm->clientWidth) / 2, std::min<LONG>(vm->imagePixY, vm->clientHeight) / 2};
  VectorRemoveBand(hwnd, vm);
  if (vm->flags & LVMF_ZOOMED) VectorUnzoom(hwnd, vm);
  if (n > 1) VectorMagnify(hwnd, vm, centre, n - 1);
}

// The zoom happens on release, and only if the press began on the image and the release is on it
// too. Shift reverses a zoom instead.
void VectorRightButton(HWND hwnd, LVMDISPLAYINFO* vm, UINT msg, WPARAM keys, LPARAM lParam) {
  LONG x = int16_t(LOWORD(lParam)), y = int16_t(HIWORD(lParam));
  bool inside = x >= 0 && y >= 0 && x < vm->visibleX && y < vm->visibleY;
  if (msg == WM_RBUTTONDOWN) {
    if (!vm->headerPending && inside) {
      SetCapture(hwnd);
      vm->flags |= LVMF_RBUTTON;
    }
    return;
  }
  if (!(vm->flags & LVMF_RBUTTON)) return;
  vm->flags &= BYTE(~LVMF_RBUTTON);
  ReleaseCapture();
  if (!inside) return;
  if (!(keys & MK_SHIFT)) VectorMagnify(hwnd, vm, POINT{x, y}, 1);
  else if (vm->flags & LVMF_ZOOMED) VectorUnzoom(hwnd, vm);
}

void VectorSetSizeMode(HWND hwnd, LVMDISPLAYINFO* vm, HMENU menu, int mode) {
  VectorRemoveBand(hwnd, vm);
  WORD first = vm->header.firstCommand;
  if (menu) {
    // The old mode's check mark has to go before sizeMode is overwritten, as its command id is
    // computed from it.
    CheckMenuItem(menu, first + vm->sizeMode, MF_BYCOMMAND | MF_UNCHECKED);
    CheckMenuItem(menu, first + WORD(mode), MF_BYCOMMAND | MF_CHECKED);
  }
  vm->sizeMode = WORD(mode);
  // The global option changes too, so the next VectorReset starts in this mode.
  g_lvmOptions.sizeMode = WORD(mode);
  vm->flags &= BYTE(~LVMF_ZOOMED);
  vm->magnification = 1;
  VectorSetScale(vm);
  VectorSetScrollBars(vm);
  Invalidate(hwnd, true);
  UpdateWindow(hwnd);
}

// Leaves no palette when none applies or creation fails, and paletteSize is then 0. RGB drawings
// get one only for animation on a 256-entry device; others use the colours of their section.
void VectorMakePalette(LVMDISPLAYINFO* vm, bool animate) {
  if (vm->palette) DeleteObject(vm->palette);
  vm->palette = 0;
  vm->paletteSize = 0;
  if (VectorIsMetafileId(vm)) return;
  std::vector<BYTE> buf;
  auto make = [&](WORD n) {
    buf.assign(sizeof(LOGPALETTE) + size_t(n) * sizeof(PALETTEENTRY), 0);
    auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = n;
    return lp;
  };
  if (vm->headerFlags & CHVF_RGB) {
    if (!animate || vm->devicePaletteSize != 256) return;
    LOGPALETTE* lp = make(256);
    // AnimatePalette changes only entries marked PC_RESERVED. Entry 0 stays black and 255 white.
    for (int i = 1; i < 255; ++i) lp->palPalEntry[i] = {0, 0, 0, PC_RESERVED};
    lp->palPalEntry[255] = {255, 255, 255, 0};
    vm->palette = CreatePalette(lp);
    vm->paletteSize = vm->palette ? 256 : 0;
    return;
  }
  CHSECTIONINFO s = VectorSectionInfo(vm);
  WORD n = s.geometry.vec.count;
  auto* src = n && s.geometry.vec.palette ? static_cast<const BYTE*>(GlobalLock(s.geometry.vec.palette)) : nullptr;
  if (!src) return;
  // The count is cut to what the memory block holds at 4 bytes a colour, so the loop cannot read
  // past it.
  n = WORD(std::min<DWORD>(n, GlobalSize(s.geometry.vec.palette) / 4));
  LOGPALETTE* lp = make(n);
  // The source stores blue first, so the first and third bytes change places.
  for (WORD i = 0; i < n; ++i) lp->palPalEntry[i] = {src[4 * i + 2], src[4 * i + 1], src[4 * i], PC_NOCOLLAPSE};
  GlobalUnlock(s.geometry.vec.palette);
  if (n) vm->palette = CreatePalette(lp);
  vm->paletteSize = vm->palette ? n : 0;
}

// Enters a new colour in the next free palette entry; a colour already listed, or one arriving
// when the list is full, is only converted. The high byte 2 in the result makes GDI match it
// against the palette.
COLORREF VectorAnimateColour(LVMDISPLAYINFO* vm, COLORREF c) {
  const COLORREF rgb = c & 0x00FFFFFF;
  if (!vm->coloursComplete && vm->palette) {
    if (!vm->colours) {
      vm->colours = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 256 * sizeof(COLORREF));
      vm->colourCount = vm->colours ? 1 : 0;  // black, entry 0
    }
    auto* list = vm->colours ? static_cast<COLORREF*>(GlobalLock(vm->colours)) : nullptr;
    if (list) {
      bool known = false;
      for (WORD i = 0; i < vm->colourCount && !known; ++i) known = list[i] == rgb;
      // Index 254 is the last to be filled, which keeps the white in entry 255.
      if (!known && vm->colourCount < 255) {
        list[vm->colourCount] = rgb;
        PALETTEENTRY e{GetRValue(rgb), GetGValue(rgb), GetBValue(rgb), PC_NOCOLLAPSE};
        AnimatePalette(vm->palette, vm->colourCount, 1, &e);
        vm->colourCount++;
      }
      GlobalUnlock(vm->colours);
    }
  }
  return rgb | 0x02000000;
}

void VectorFreeColours(LVMDISPLAYINFO* vm) {
  if (vm->colours) GlobalFree(vm->colours);
  vm->colours = 0;
  vm->colourCount = 0;
  vm->coloursComplete = 0;
}

LRESULT VectorPaletteMessage(HWND hwnd, LVMDISPLAYINFO* vm, UINT msg, WPARAM wParam) {
  if (vm->headerPending || !vm->palette) return 0;
  // Reacting to the change this window caused itself would make it realize its palette over and
  // over.
  if (msg == WM_PALETTECHANGED && HWND(wParam) == hwnd) return 0;
  HDC dc = vm->paintDC ? vm->paintDC : GetDC(hwnd);
  // On another window's change the palette is selected as a background one, so it does not take
  // the system colours back.
  HPALETTE old = SelectPalette(dc, vm->palette, msg == WM_PALETTECHANGED);
  UINT changed = RealizePalette(dc);
  SelectPalette(dc, old, TRUE);
  if (dc != vm->paintDC) ReleaseDC(hwnd, dc);
  if (changed) Invalidate(hwnd, true);
  return LRESULT(changed);
}
