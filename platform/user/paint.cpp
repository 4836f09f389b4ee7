// Painting plumbing: update regions (lists of rectangles), visible regions on the one virtual
// screen, window DCs, BeginPaint/EndPaint and ScrollWindow.
#include <algorithm>

#include "gdi/gdi_user.h"
#include "gdi/windowdc.h"
#include "user/internal.h"

namespace plx::user {

namespace {

struct DcEntry {
  HDC hdc;
  HWND hwnd;
  bool window;     // a whole-window DC
  bool limited;    // a paint DC: also clipped to what was invalid (screen coordinates)
  RectList limit;
  bool own = false;  // CS_OWNDC: the window's one DC, kept with its state until it goes
};
std::vector<DcEntry>& Dcs() {
  static std::vector<DcEntry> dcs;
  return dcs;
}

RECT ToClient(const Window* w, const RECT& screen) {
  POINT o = ClientOriginScreen(w);
  return RECT{screen.left - o.x, screen.top - o.y, screen.right - o.x, screen.bottom - o.y};
}

// The serial tells DispatchMessage whether a window procedure dealt with its update region: if it
// is unchanged after WM_PAINT, the layer validates the window. Code that takes or trims the region
// must call this.
void MarkChanged(Window* w) { w->paintSerial++; }

void InvalidateTree(Window* w, const RECT& screen, HWND except) {
  // A hidden window ends the walk for its whole subtree, and so does the excepted window below.
  if (!w || !(w->style & WS_VISIBLE)) return;
  if (except && w->hwnd == except) return;
  RECT wr = WindowRectScreen(w);
  RECT hit = RectIntersect(wr, screen);
  if (RectEmpty(hit)) return;
  RECT cr = ClientRectScreen(w);
  RECT ch = RectIntersect(cr, hit);
  // If part of the hit lies outside the client area, the frame is owed too. With a client top at
  // 20, a hit from 10 to 50 leaves 20 to 50 for the client, and the difference sets ncPaint.
  if (!EqualRect(&ch, &hit)) w->ncPaint = true;
  if (!RectEmpty(ch)) {
    RectListAdd(w->update, ToClient(w, ch));
    w->erase = true;
  }
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) InvalidateTree(W(c), screen, except);
}

}  // namespace

RectList VisibleScreen(const Window* w, bool client, bool clipChildren) {
  RectList vis;
  // A window that cannot be seen gets an empty list, so a DC made for it draws nothing.
  if (!ReallyVisible(w)) return vis;
  RECT r = client ? ClientRectScreen(w) : WindowRectScreen(w);
  vis.push_back(r);
  State& s = S();
  // Ancestors clip to their client areas; siblings above each level cover it.
  const Window* level = w;
  while (level && level->hwnd != s.desktop) {
    Window* p = W(level->parent);
    if (!p) break;
    if (p->hwnd != s.desktop) RectListIntersect(vis, ClientRectScreen(p));
    else RectListIntersect(vis, p->rect);
    for (HWND sib : p->children) {
      // Children are listed from the top down, so only those before this window cover it: in A, B,
      // C, only A is cut out of B.
      if (sib == level->hwnd) break;
      Window* sw = W(sib);
      if (sw && (sw->style & WS_VISIBLE)) RectListSubtract(vis, WindowRectScreen(sw));
    }
    // The same is done one level up, because a window above the parent covers this one as well.
    level = p;
  }
  if (clipChildren)
    for (HWND c : w->children) {
      Window* cw = W(c);
      if (cw && (cw->style & WS_VISIBLE)) RectListSubtract(vis, WindowRectScreen(cw));
    }
  return vis;
}

void InvalidateScreenArea(const RECT& screen, HWND except) { InvalidateTree(Desktop(), screen, except); }

void InvalidateWindow(HWND hwnd, const RECT* clientRc, bool erase, bool children) {
  Window* w = W(hwnd);
  if (!w) return;
  RECT all{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  // The rectangle is cut to the client area, so update never holds anything outside it.
  RECT r = clientRc ? RectIntersect(*clientRc, all) : all;
  if (!RectEmpty(r)) {
    RectListAdd(w->update, r);
    // The flag is only ever set here: a later call without erase does not cancel an erase already
    // owed.
    if (erase) w->erase = true;
  }
  // A parent that does not clip its children paints over them: they are invalid there too.
  if (children && !(w->style & WS_CLIPCHILDREN)) {
    POINT o = ClientOriginScreen(w);
    RECT screen{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
    for (HWND c : std::vector<HWND>(w->children)) InvalidateTree(W(c), screen, 0);
  }
}

void ValidateAll(Window* w) {
  w->update.clear();
  w->erase = false;
  w->internalPaint = false;
  w->ncPaint = false;
  MarkChanged(w);
}

void ReleaseDCsOf(HWND hwnd) {
  auto& dcs = Dcs();
  for (auto it = dcs.begin(); it != dcs.end();) {
    if (it->hwnd == hwnd) {
      // A CS_OWNDC window's DC goes here too, though ReleaseDC keeps it.
      plx::gdi::DestroyWindowDC(it->hdc);
      it = dcs.erase(it);
    } else {
      ++it;
    }
  }
}

namespace {
// Where a DC of the window draws now: its origin and its clip on the screen.
RectList DcClip(Window* w, bool window, const RectList* limit, POINT* origin) {
  HWND hwnd = w->hwnd;
  // A DC on the whole screen (GetDC(0)) draws over every window; the desktop painting itself
  // keeps out of them.
  bool clipKids = (w->style & WS_CLIPCHILDREN) != 0 && !(hwnd == S().desktop && !limit);
  RectList clip = VisibleScreen(w, !window, clipKids);
  if (limit) {
    RectList out;
    // The limit is a union, so each rectangle is cut against the full clip and the parts are
    // collected. Cutting by 0 to 10 and then by 20 to 30 in turn would leave nothing.
    for (const RECT& l : *limit) {
      RectList part = clip;
      RectListIntersect(part, l);
      out.insert(out.end(), part.begin(), part.end());
    }
    clip.swap(out);
  }
  *origin = window ? WindowOriginScreen(w) : ClientOriginScreen(w);
  if (hwnd == S().desktop) *origin = POINT{0, 0};
  return clip;
}
}  // namespace

HDC MakeDC(HWND hwnd, bool window, const RectList* limit) {
  Window* w = W(hwnd);
  if (!w) return 0;
  POINT o;
  RectList clip = DcClip(w, window, limit, &o);
  // A whole-window DC is never the window's own, so GetWindowDC makes a new one even for a
  // CS_OWNDC class.
  bool own = !window && w->cls && (w->cls->style & (CS_OWNDC | CS_CLASSDC));
  if (own)
    for (DcEntry& e : Dcs())
      if (e.own && e.hwnd == hwnd) {
        // The existing DC is aimed again, not made anew. The limit is replaced each time, so a
        // plain GetDC drops the clipping of an earlier paint.
        e.limited = limit != nullptr;
        e.limit = limit ? *limit : RectList{};
        plx::gdi::SetWindowDCClip(e.hdc, o.x, o.y, clip);
        return e.hdc;
      }
  HDC hdc = plx::gdi::CreateWindowDC(hwnd, o.x, o.y, clip);
  if (hdc) Dcs().push_back(DcEntry{hdc, hwnd, window, limit != nullptr, limit ? *limit : RectList{}, own});
  return hdc;
}

// Windows moved, were shown, hidden or restacked: DCs still held follow them.
void RefreshDCs() {
  for (DcEntry& e : Dcs()) {
    Window* w = W(e.hwnd);
    if (!w) continue;
    POINT o;
    // The stored limit is applied again, so a paint DC stays within what was invalid after its
    // window's visible area changes.
    RectList clip = DcClip(w, e.window, e.limited ? &e.limit : nullptr, &o);
    plx::gdi::SetWindowDCClip(e.hdc, o.x, o.y, clip);
  }
}

}  // namespace plx::user

using namespace plx::user;

PLXAPI HDC GetDC(HWND hwnd) { return MakeDC(hwnd ? hwnd : S().desktop, false, nullptr); }
PLXAPI HDC GetWindowDC(HWND hwnd) { return MakeDC(hwnd ? hwnd : S().desktop, true, nullptr); }

PLXAPI int ReleaseDC(HWND, HDC hdc) {
  auto& dcs = Dcs();
  for (auto it = dcs.begin(); it != dcs.end(); ++it)
    if (it->hdc == hdc) {
      if (it->own) {
        // The window keeps its own DC; a paint's clipping ends with the paint.
        if (it->limited) {
          it->limited = false;
          it->limit.clear();
          // The limit must be cleared first, since this call builds the clip from it.
          RefreshDCs();
        }
        return 1;
      }
      plx::gdi::DestroyWindowDC(hdc);
      dcs.erase(it);
      return 1;
    }
  return 0;
}

PLXAPI HWND WindowFromDC(HDC hdc) {
  for (const DcEntry& e : Dcs())
    if (e.hdc == hdc) return e.hwnd;
  return 0;
}

PLXAPI HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Window* w = W(hwnd);
  if (!w || !ps) return 0;
  *ps = PAINTSTRUCT{};
  // EndPaint shows the caret again, so the two calls must come in pairs.
  HideCaret(hwnd);
  if (w->ncPaint) {
    w->ncPaint = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
    // The WM_NCPAINT handler may have destroyed the window, so the pointer is fetched again before
    // use.
    if (!(w = W(hwnd))) return 0;
  }
  RectList update = w->update;
  bool erase = w->erase;
  // The region is copied and cleared before WM_ERASEBKGND is sent, so whatever a handler
  // invalidates from here on counts for the next WM_PAINT.
  w->update.clear();
  w->erase = false;
  w->internalPaint = false;
  w->painting = true;
  MarkChanged(w);
  // The box is taken while the rectangles are still in client coordinates; the DC limit needs them
  // in screen coordinates, hence the shift after it.
  ps->rcPaint = RectListBox(update);
  POINT o = ClientOriginScreen(w);
  RectListOffset(update, o.x, o.y);
  HDC hdc = MakeDC(hwnd, false, &update);
  ps->hdc = hdc;
  ps->fErase = FALSE;
  // A nonzero answer means the background was erased. On zero, fErase tells the program to do it.
  if (erase && hdc) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, hdc, 0) ? FALSE : TRUE;
  return hdc;
}

PLXAPI void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
  if (Window* w = W(hwnd)) w->painting = false;
  ShowCaret(hwnd);
}

PLXAPI void InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase) {
  if (!hwnd) {
    // The whole screen.
    Window* d = Desktop();
    InvalidateScreenArea(d->rect, 0);
    return;
  }
  InvalidateWindow(hwnd, rc, erase != FALSE, true);
}

PLXAPI void ValidateRect(HWND hwnd, const RECT* rc) {
  Window* w = W(hwnd);
  if (!w) return;
  if (!rc) {
    w->update.clear();
    w->erase = false;
    w->internalPaint = false;
  } else {
    // Validating a part leaves erase and internalPaint set, since the rest may still need them.
    RectListSubtract(w->update, *rc);
  }
  MarkChanged(w);
}

PLXAPI void UpdateWindow(HWND hwnd) {
  Window* w = W(hwnd);
  if (!w || !ReallyVisible(w)) return;
  if (!w->update.empty() || w->ncPaint || w->internalPaint) {
    // The message goes straight to dispatch and skips the queue. Dispatch also handles a window
    // that owes only its frame.
    MSG m{};
    m.hwnd = hwnd;
    m.message = WM_PAINT;
    DispatchMessage(&m);
  }
  // Painting may have destroyed the window or changed its children, so it is looked up again and a
  // copy of the list is walked.
  if (!(w = W(hwnd))) return;
  for (HWND c : std::vector<HWND>(w->children)) UpdateWindow(c);
}

PLXAPI BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL erase) {
  Window* w = W(hwnd);
  if (!w) return FALSE;
  RECT box = RectListBox(w->update);
  if (rc) *rc = box;
  if (erase && w->erase && !RectEmpty(box)) {
    HDC hdc = GetDC(hwnd);
    if (hdc) {
      // Cleared before sending, so BeginPaint does not erase a second time; the update region
      // itself stays.
      w->erase = false;
      SendMessage(hwnd, WM_ERASEBKGND, hdc, 0);
      ReleaseDC(hwnd, hdc);
    }
  }
  return !RectEmpty(box);
}

PLXAPI BOOL LockWindowUpdate(HWND) { return TRUE; }

PLXAPI void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  Window* w = W(hwnd);
  if (!w || (dx == 0 && dy == 0)) return;
  RECT all{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  RECT area = scroll ? RectIntersect(*scroll, all) : all;
  if (clip) area = RectIntersect(area, *clip);
  if (RectEmpty(area)) return;
  HideCaret(hwnd);
  POINT o = ClientOriginScreen(w);
  // What of the area is really on screen, in client coordinates.
  RectList vis = VisibleScreen(w, true, (w->style & WS_CLIPCHILDREN) != 0);
  RectListOffset(vis, -o.x, -o.y);
  RectListIntersect(vis, area);
  // Pixels come from visible source pixels only; the rest of the destination is invalid.
  RectList moved = vis;
  RectListOffset(moved, dx, dy);
  // Pixels pushed past the edge of the area are dropped. An area 0 to 100 scrolled by 10 lands on
  // 10 to 110 and keeps 10 to 100.
  RectListIntersect(moved, area);
  RectList good;
  for (const RECT& m : moved) {
    RectList part = vis;
    // A destination pixel must be visible too, so the moved rectangles are cut against vis once
    // more.
    RectListIntersect(part, m);
    good.insert(good.end(), part.begin(), part.end());
  }
  RectList screenClip = good;
  RectListOffset(screenClip, o.x, o.y);
  RECT src{area.left + o.x, area.top + o.y, area.right + o.x, area.bottom + o.y};
  if (!screenClip.empty()) plx::gdi::ScrollScreenPixels(src, dx, dy, screenClip);
  // The update region inside the area moves with the pixels.
  RectList inside, outside = w->update;
  for (const RECT& u : w->update) {
    RECT i = RectIntersect(u, area);
    if (!RectEmpty(i)) inside.push_back(i);
  }
  // The old region within the area is taken out, because its shifted copy replaces it. Scrolled by
  // 10, an invalid strip 20 to 30 becomes 30 to 40.
  RectListSubtract(outside, area);
  RectListOffset(inside, dx, dy);
  RectListIntersect(inside, area);
  w->update = outside;
  for (const RECT& r : inside) RectListAdd(w->update, r);
  RectList exposed{area};
  // What received no good pixels is exposed. In the example above that is 0 to 10, plus any
  // destination whose source was covered.
  for (const RECT& g : good) RectListSubtract(exposed, g);
  for (const RECT& r : exposed) RectListAdd(w->update, r);
  if (!exposed.empty()) w->erase = true;
  MarkChanged(w);
  // Scrolling the whole client area takes the children along.
  if (!scroll) {
    for (HWND c : std::vector<HWND>(w->children)) {
      Window* cw = W(c);
      if (!cw) continue;
      OffsetRect(&cw->rect, dx, dy);
      // Each child is invalidated whole, frame included, and repaints at its new place.
      InvalidateWindow(c, nullptr, true, true);
      cw->ncPaint = true;
    }
  }
  ShowCaret(hwnd);
}

PLXAPI int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  Window* w = W(hwnd);
  if (!w || !rgn) return ERROR;
  RectList update = w->update;
  // The caller's region is filled before the erase message goes out, so it describes the update
  // region as it was at the call.
  if (!plx::gdi::SetRegionRects(rgn, update)) return ERROR;
  RECT box;
  int result = GetRgnBox(rgn, &box);
  if (erase && w->erase && !update.empty()) {
    if (HDC hdc = GetDC(hwnd)) {
      w->erase = false;
      SendMessage(hwnd, WM_ERASEBKGND, hdc, 0);
      ReleaseDC(hwnd, hdc);
    }
  }
  return result;
}

PLXAPI int ExcludeUpdateRgn(HDC hdc, HWND hwnd) {
  Window* w = W(hwnd);
  if (!w || !hdc) return ERROR;
  int result = NULLREGION;
  RECT box;
  // Gives the answer when nothing is invalid. Otherwise each exclusion returns the kind of region
  // then left, and the last one counts.
  result = GetClipBox(hdc, &box);
  for (const RECT& r : w->update) result = ExcludeClipRect(hdc, r.left, r.top, r.right, r.bottom);
  return result;
}

PLXAPI void InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  if (!rgn) {
    InvalidateRect(hwnd, nullptr, erase);
    return;
  }
  // Without a region the whole client area is meant, but an empty region has no rectangles and
  // invalidates nothing.
  for (const RECT& r : plx::gdi::GetRegionRects(rgn)) InvalidateRect(hwnd, &r, erase);
}

PLXAPI void ValidateRgn(HWND hwnd, HRGN rgn) {
  if (!rgn) {
    ValidateRect(hwnd, nullptr);
    return;
  }
  for (const RECT& r : plx::gdi::GetRegionRects(rgn)) ValidateRect(hwnd, &r);
}
