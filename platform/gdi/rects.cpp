// Rectangle helpers (right and bottom are exclusive, as everywhere in GDI).
#include "gdi/gdiobj.h"

// Does plain arithmetic on rectangles the caller owns and keeps no state between calls.
// IsRectEmpty is the shared test for degenerate input. IntersectRect, UnionRect and SubtractRect
// write a zero rectangle and return FALSE when no area is left.
PLXAPI void SetRect(RECT* r, int left, int top, int right, int bottom) {
  if (r) *r = RECT{left, top, right, bottom};
}
PLXAPI void SetRectEmpty(RECT* r) {
  if (r) *r = RECT{0, 0, 0, 0};
}
PLXAPI void CopyRect(RECT* dst, const RECT* src) {
  if (dst && src) *dst = *src;
}
// Negative amounts shrink and may turn the rectangle inside out: 10..20 with dx -6 becomes 16..14,
// which IsRectEmpty reports as empty.
PLXAPI void InflateRect(RECT* r, int dx, int dy) {
  if (!r) return;
  r->left -= dx;
  r->top -= dy;
  r->right += dx;
  r->bottom += dy;
}
PLXAPI void OffsetRect(RECT* r, int dx, int dy) {
  if (!r) return;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
}
PLXAPI BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
// Compares coordinates, not areas: two empty rectangles at different places differ, and null
// equals nothing, not even null.
PLXAPI BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
PLXAPI BOOL PtInRect(const RECT* r, POINT p) {
  return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
PLXAPI BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst) return FALSE;
  if (!a || !b || IsRectEmpty(a) || IsRectEmpty(b) || a->left >= b->right || b->left >= a->right ||
      a->top >= b->bottom || b->top >= a->bottom) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = RECT{PlxMax(a->left, b->left), PlxMax(a->top, b->top), PlxMin(a->right, b->right), PlxMin(a->bottom, b->bottom)};
  return TRUE;
}
PLXAPI BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst) return FALSE;
  // Null counts as empty, so the branches below only read pointers that are set.
  bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    SetRectEmpty(dst);
    return FALSE;
  }
  if (ea) *dst = *b;
  else if (eb) *dst = *a;
  else
    *dst = RECT{PlxMin(a->left, b->left), PlxMin(a->top, b->top), PlxMax(a->right, b->right), PlxMax(a->bottom, b->bottom)};
  return TRUE;
}
// a less b when the rest is still a rectangle (b covers a full side of a); otherwise a itself.
PLXAPI BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a) return FALSE;
  // Working on a copy lets dst be the same rectangle as a or b.
  RECT r = *a, i;
  if (b && IntersectRect(&i, a, b)) {
    // Taking 6..20 from 0..10 at full height gives the overlap 6..10; its right edge matches, so
    // 0..6 remains.
    if (i.top == r.top && i.bottom == r.bottom) {
      if (i.left == r.left) r.left = i.right;
      else if (i.right == r.right) r.right = i.left;
    } else if (i.left == r.left && i.right == r.right) {
      if (i.top == r.top) r.top = i.bottom;
      else if (i.bottom == r.bottom) r.bottom = i.top;
    }
  }
  if (IsRectEmpty(&r)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = r;
  return TRUE;
}
