// The mouse chord that asks for the reader information: both buttons double-clicked, then both
// released.
#include "state.h"

bool VwChord::Track(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN: left_ = kDown; break;
    case WM_LBUTTONUP: left_ = kUp; break;
    case WM_LBUTTONDBLCLK: left_ = kDoubled; break;
    case WM_RBUTTONDOWN: right_ = kDown; break;
    case WM_RBUTTONUP: right_ = kUp; break;
    case WM_RBUTTONDBLCLK: right_ = kDoubled; break;
    default: return false;
  }
  if (left_ == kDoubled && right_ == kDoubled) armed_ = true;
  if (!armed_ || left_ != kUp || right_ != kUp) return false;
  armed_ = false;
  return true;
}
