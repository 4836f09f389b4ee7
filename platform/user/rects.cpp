// Rectangle lists: the update and visible regions of windows (the public rectangle calls are GDI's).
#include "user/internal.h"

#include <algorithm>

namespace plx::user {

bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT RectIntersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (RectEmpty(r)) r = RECT{0, 0, 0, 0};
  return r;
}

void RectListSubtract(RectList& list, const RECT& cut) {
  if (RectEmpty(cut)) return;
  RectList out;
  out.reserve(list.size() + 4);
  for (const RECT& r : list) {
    RECT i = RectIntersect(r, cut);
    if (RectEmpty(i)) {
      out.push_back(r);
      continue;
    }
    // Up to four pieces: the band above, the band below, and left and right of the cut.
    if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
  }
  list.swap(out);
}

void RectListIntersect(RectList& list, const RECT& clip) {
  RectList out;
  for (const RECT& r : list) {
    RECT i = RectIntersect(r, clip);
    if (!RectEmpty(i)) out.push_back(i);
  }
  list.swap(out);
}

void RectListAdd(RectList& list, const RECT& r) {
  if (RectEmpty(r)) return;
  RectList add{r};
  for (const RECT& have : list) RectListSubtract(add, have);
  list.insert(list.end(), add.begin(), add.end());
  // Long lists come from many small invalidations; fold them into their box past a bound so
  // the list never grows without limit.
  if (list.size() > 64) {
    RECT box = RectListBox(list);
    list.assign(1, box);
  }
}

RECT RectListBox(const RectList& list) {
  RECT box{0, 0, 0, 0};
  bool first = true;
  for (const RECT& r : list) {
    if (RectEmpty(r)) continue;
    if (first) {
      box = r;
      first = false;
    } else {
      box.left = std::min(box.left, r.left);
      box.top = std::min(box.top, r.top);
      box.right = std::max(box.right, r.right);
      box.bottom = std::max(box.bottom, r.bottom);
    }
  }
  return box;
}

void RectListOffset(RectList& list, int dx, int dy) {
  for (RECT& r : list) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

}  // namespace plx::user
