// Where windows are: system metrics and colours, frames, coordinates, moving, sizing,
// showing, z-order and finding the window under a point.
#include <algorithm>

#include "gdi/windowdc.h"
#include "user/internal.h"

namespace plx::user {

namespace {

// Indexed directly by the COLOR_ constants, so the order of the entries matters. COLOR_ENDCOLORS
// is itself a valid index, hence the + 1 here and the inclusive bounds in GetSysColor and
// SetSysColors.
COLORREF g_sysColors[COLOR_ENDCOLORS + 1] = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // background
    RGB(0, 0, 128),      // active caption
    RGB(255, 255, 255),  // inactive caption
    RGB(255, 255, 255),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(192, 192, 192),  // app workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(0, 0, 0),        // inactive caption text
    RGB(255, 255, 255),  // button highlight
};

// A child window's menu field doesn't count as a menu bar, so every frame calculation has to ask
// here instead of testing the field.
bool HasMenuBar(const Window* w) { return !(w->style & WS_CHILD) && w->menu != 0; }

// How far the client area lies inside the window on each side.
RECT Insets(DWORD style, DWORD exStyle, bool menu) {
  // With WS_THICKFRAME, a caption and a menu, the sides and bottom are 4 and the top is 4 + (20 -
  // 1) + (18 + 1) = 42. DefNcCalcSize subtracts these values and AdjustWindowRectEx adds them, so
  // both follow a change here.
  RECT in{0, 0, 0, 0};
  int frame = 0;
  // The horizontal metric serves all four sides, which relies on GetSystemMetrics giving equal
  // values for both directions. WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the next test
  // matches WS_DLGFRAME alone and a plain captioned window gets the 1 pixel border.
  if (style & WS_THICKFRAME) frame = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_CAPTION) == WS_DLGFRAME || (exStyle & WS_EX_DLGMODALFRAME)) frame = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER) frame = GetSystemMetrics(SM_CXBORDER);
  in = RECT{frame, frame, frame, frame};
  if ((style & WS_CAPTION) == WS_CAPTION) in.top += GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER);
  if (menu) in.top += GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYBORDER);
  return in;
}

// The children list runs from the topmost window to the lowest. The window is taken out before it
// is put back, so it appears once, and the search for after runs on the shortened list. If after
// is not a sibling, the window goes to the top.
void ReorderSibling(Window* w, HWND after) {
  Window* p = W(w->parent);
  if (!p) return;
  auto& ch = p->children;
  ch.erase(std::remove(ch.begin(), ch.end(), w->hwnd), ch.end());
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) ch.insert(ch.begin(), w->hwnd);
  else if (after == HWND_BOTTOM) ch.push_back(w->hwnd);
  else {
    auto it = std::find(ch.begin(), ch.end(), after);
    if (it == ch.end()) ch.insert(ch.begin(), w->hwnd);
    else ch.insert(it + 1, w->hwnd);
  }
}

}  // namespace

// A window's rect is relative to its parent's client area, so each ancestor adds its own position
// and its client offset. A child at (10, 5) in a parent at (100, 50) whose client starts at (4,
// 23) lies at (114, 78). The desktop ends the walk and adds nothing.
POINT WindowOriginScreen(const Window* w) {
  POINT p{w->rect.left, w->rect.top};
  for (Window* a = W(w->parent); a && a->hwnd != S().desktop; a = W(a->parent)) {
    p.x += a->rect.left + a->client.left;
    p.y += a->rect.top + a->client.top;
  }
  return p;
}

// The client rectangle is stored relative to the window's own corner, so one addition is enough.
POINT ClientOriginScreen(const Window* w) {
  if (w->hwnd == S().desktop) return POINT{0, 0};
  POINT p = WindowOriginScreen(w);
  return POINT{p.x + w->client.left, p.y + w->client.top};
}

RECT WindowRectScreen(const Window* w) {
  if (w->hwnd == S().desktop) return w->rect;
  POINT p = WindowOriginScreen(w);
  return RECT{p.x, p.y, p.x + (w->rect.right - w->rect.left), p.y + (w->rect.bottom - w->rect.top)};
}

RECT ClientRectScreen(const Window* w) {
  POINT p = ClientOriginScreen(w);
  return RECT{p.x, p.y, p.x + (w->client.right - w->client.left), p.y + (w->client.bottom - w->client.top)};
}

// Every window up to the desktop must have WS_VISIBLE. A chain that ends without reaching the
// desktop counts as hidden.
bool ReallyVisible(const Window* w) {
  for (const Window* a = w; a; a = W(a->parent)) {
    if (!(a->style & WS_VISIBLE)) return false;
    if (a->hwnd == S().desktop) return true;
  }
  return false;
}

// Asks the window procedure through WM_NCCALCSIZE, so a program can choose its own client area.
// The rectangle goes out and comes back in the parent's coordinates and is then shifted to the
// window's corner for storage.
void RecalcClient(Window* w) {
  HWND hwnd = w->hwnd;
  NCCALCSIZE_PARAMS p{};
  p.rgrc[0] = w->rect;
  SendMessage(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&p.rgrc[0]));
  // The handler may have destroyed the window, so the pointer is fetched again by handle.
  if (!(w = W(hwnd))) return;
  RECT c = p.rgrc[0];
  // Keeps a handler's answer from leaving a negative width or height.
  c.right = std::max(c.right, c.left);
  c.bottom = std::max(c.bottom, c.top);
  OffsetRect(&c, -w->rect.left, -w->rect.top);
  w->client = c;
}

// Default WM_NCCALCSIZE: the window rectangle less the frame, caption, menu and scroll bars.
void DefNcCalcSize(Window* w, RECT* rc) {
  RECT in = Insets(w->style, w->exStyle, HasMenuBar(w));
  rc->left += in.left;
  rc->top += in.top;
  rc->right -= in.right;
  rc->bottom -= in.bottom;
  // Scroll bars take their strip from inside the frame, after the insets. Insets leaves them out,
  // so AdjustWindowRectEx makes no room for them.
  if (w->style & WS_VSCROLL) rc->right -= GetSystemMetrics(SM_CXVSCROLL);
  if (w->style & WS_HSCROLL) rc->bottom -= GetSystemMetrics(SM_CYHSCROLL);
  // A window smaller than its frame gets an empty client area, not an inverted one.
  rc->right = std::max(rc->right, rc->left);
  rc->bottom = std::max(rc->bottom, rc->top);
}

// The parts of the frame in window coordinates (empty when absent).
void NonClientRects(const Window* w, RECT* hs, RECT* vs, RECT* caption, RECT* menu) {
  RECT in = Insets(w->style, w->exStyle, HasMenuBar(w));
  int width = w->rect.right - w->rect.left;
  RECT empty{0, 0, 0, 0};
  // The scroll bars sit directly against the client area, so w->client must be up to date, as
  // RecalcClient leaves it.
  if (vs) *vs = (w->style & WS_VSCROLL) ? RECT{w->client.right, w->client.top, w->client.right + GetSystemMetrics(SM_CXVSCROLL), w->client.bottom} : empty;
  if (hs) *hs = (w->style & WS_HSCROLL) ? RECT{w->client.left, w->client.bottom, w->client.right, w->client.bottom + GetSystemMetrics(SM_CYHSCROLL)} : empty;
  int frame = in.left;
  if (caption) {
    *caption = ((w->style & WS_CAPTION) == WS_CAPTION)
                   ? RECT{frame, frame, width - frame, frame + GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER)}
                   : empty;
  }
  if (menu) {
    // The menu starts below the caption if there is one: 4 + 19 = 23 with a 4 pixel frame. The bar
    // is 18 high while Insets reserves 19, leaving one row between it and the client area.
    int top = frame + (((w->style & WS_CAPTION) == WS_CAPTION) ? GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER) : 0);
    *menu = HasMenuBar(w) ? RECT{frame, top, width - frame, top + GetSystemMetrics(SM_CYMENU)} : empty;
  }
}

// Default WM_NCHITTEST.
LRESULT DefNcHitTest(Window* w, POINT screen) {
  // Tests run from the inside out: client, scroll bars, menu, caption and last the sizing border.
  // An earlier match wins, so the order decides where areas meet.
  RECT wr = WindowRectScreen(w);
  if (!PtInRect(&wr, screen)) return HTNOWHERE;
  POINT p{screen.x - wr.left, screen.y - wr.top};
  if (PtInRect(&w->client, p)) return HTCLIENT;
  RECT hs, vs, cap, menu;
  NonClientRects(w, &hs, &vs, &cap, &menu);
  if (PtInRect(&vs, p)) return HTVSCROLL;
  if (PtInRect(&hs, p)) return HTHSCROLL;
  // The square where the two bars would cross belongs to neither of them.
  if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
    RECT grow{vs.left, hs.top, vs.right, hs.bottom};
    if (PtInRect(&grow, p)) return HTGROWBOX;
  }
  if (PtInRect(&menu, p)) return HTMENU;
  if (PtInRect(&cap, p)) {
    int size = GetSystemMetrics(SM_CXSIZE);
    if ((w->style & WS_SYSMENU) && p.x < cap.left + size) return HTSYSMENU;
    // Buttons are counted from the right end. In a window 200 wide with a 4 pixel frame the
    // caption ends at 196, so maximize starts at 178 and minimize at 160. Without a maximize box,
    // minimize takes the outer place.
    int right = cap.right;
    if (w->style & WS_MAXIMIZEBOX) {
      if (p.x >= right - size) return HTMAXBUTTON;
      right -= size;
    }
    if ((w->style & WS_MINIMIZEBOX) && p.x >= right - size) return HTMINBUTTON;
    return HTCAPTION;
  }
  if (w->style & WS_THICKFRAME) {
    int width = wr.right - wr.left, height = wr.bottom - wr.top;
    // Corners reach 20 pixels along each edge although the frame is 4 thick, which makes them
    // easier to grab. The point (2, 10) is on the left edge but near the top, so it gives
    // HTTOPLEFT. Corners must therefore be tested before the plain edges.
    int f = GetSystemMetrics(SM_CXFRAME), corner = GetSystemMetrics(SM_CYCAPTION);
    bool left = p.x < f, right = p.x >= width - f, top = p.y < f, bottom = p.y >= height - f;
    bool nearLeft = p.x < corner, nearRight = p.x >= width - corner;
    bool nearTop = p.y < corner, nearBottom = p.y >= height - corner;
    if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  return HTBORDER;
}

// The deepest visible, enabled window under a screen point whose WM_NCHITTEST does not answer
// HTTRANSPARENT; hit receives the answer.
HWND WindowAt(POINT screen, LRESULT* hit) {
  HWND found = 0;
  if (hit) *hit = HTNOWHERE;
  if (!PtInRect(&Desktop()->rect, screen)) return 0;  // nothing lies off the screen
  LRESULT code = HTNOWHERE;
  // A copy, because the WM_NCHITTEST handlers called in the loop may create, destroy or reorder
  // windows. Handles that have died since are skipped by the W check.
  std::vector<HWND> level = Desktop()->children;
  while (true) {
    HWND next = 0;
    // The list runs from the top down, so the first window that accepts the point hides those
    // below it.
    for (HWND h : level) {
      Window* w = W(h);
      if (!w || !(w->style & WS_VISIBLE)) continue;
      RECT wr = WindowRectScreen(w);
      if (!PtInRect(&wr, screen)) continue;
      if (w->style & WS_DISABLED) {
        // A disabled window takes the point itself (its children get nothing).
        next = h;
        code = HTERROR;
        break;
      }
      LRESULT c = SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
      // A transparent window passes the point on to the siblings below it, and its own children
      // are not searched.
      if (c == HTTRANSPARENT) continue;
      next = h;
      code = c;
      break;
    }
    // No child took the point, so the window found one level up stands, together with its own hit
    // code.
    if (!next) break;
    found = next;
    Window* w = W(found);
    // Only a point in the client area can belong to a child. HTERROR from a disabled window ends
    // the search here too.
    if (!w || code != HTCLIENT || (w->style & WS_DISABLED)) break;
    level = w->children;
  }
  if (hit) *hit = code;
  return found;
}

}  // namespace plx::user

using namespace plx::user;

PLXAPI int GetSystemMetrics(int index) {
  // These values stand if GetScreenSize leaves them alone.
  int cx = 1024, cy = 768;
  plx::gdi::GetScreenSize(&cx, &cy);
  switch (index) {
    case SM_CXSCREEN: return cx;
    case SM_CYSCREEN: return cy;
    case SM_CXVSCROLL: return 17;
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER: return 1;
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: return 4;
    case SM_CYDLGFRAME: return 4;
    case SM_CYVTHUMB: return 17;
    case SM_CXHTHUMB: return 17;
    case SM_CXICON: return 32;
    case SM_CYICON: return 32;
    case SM_CXCURSOR: return 32;
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 18;
    case SM_CXFULLSCREEN: return cx;
    case SM_CYFULLSCREEN: return cy - 19;
    case SM_MOUSEPRESENT: return 1;
    case SM_CYVSCROLL: return 17;
    case SM_CXHSCROLL: return 17;
    case SM_CXMIN: return 100;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: return 18;
    case SM_CYSIZE: return 18;
    case SM_CXFRAME: return 4;
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 100;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: return 4;
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: return 68;
    case SM_CYICONSPACING: return 72;
  }
  // An index without an entry answers 0.
  return 0;
}

PLXAPI COLORREF GetSysColor(int index) {
  if (index < 0 || index > COLOR_ENDCOLORS) return 0;
  return g_sysColors[index];
}

PLXAPI void SetSysColors(int count, const int* indexes, const COLORREF* colors) {
  if (!indexes || !colors) return;
  for (int i = 0; i < count; ++i)
    if (indexes[i] >= 0 && indexes[i] <= COLOR_ENDCOLORS) g_sysColors[indexes[i]] = colors[i];
  // Top-level windows are told after all the colours are in place, so a handler reads the complete
  // new set.
  for (HWND h : Desktop()->children) SendMessage(h, WM_SYSCOLORCHANGE, 0, 0);
}

// The answer starts at (0, 0), unlike w->client, which is relative to the window's corner. An
// unknown window gives an empty rectangle, so callers can use the result without a check.
PLXAPI void GetClientRect(HWND hwnd, RECT* rc) {
  if (!rc) return;
  Window* w = W(hwnd);
  if (!w) {
    *rc = RECT{0, 0, 0, 0};
    return;
  }
  *rc = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

PLXAPI void GetWindowRect(HWND hwnd, RECT* rc) {
  if (!rc) return;
  Window* w = W(hwnd);
  *rc = w ? WindowRectScreen(w) : RECT{0, 0, 0, 0};
}

PLXAPI void ClientToScreen(HWND hwnd, POINT* pt) {
  Window* w = W(hwnd);
  if (!w || !pt) return;
  POINT o = ClientOriginScreen(w);
  pt->x += o.x;
  pt->y += o.y;
}

PLXAPI void ScreenToClient(HWND hwnd, POINT* pt) {
  Window* w = W(hwnd);
  if (!w || !pt) return;
  POINT o = ClientOriginScreen(w);
  pt->x -= o.x;
  pt->y -= o.y;
}

// Goes from one client area to the other by way of the screen. A handle that W does not know
// leaves its origin at (0, 0), so that side is taken as screen coordinates.
PLXAPI void MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
  if (!pts) return;
  POINT a{0, 0}, b{0, 0};
  if (Window* w = W(from)) a = ClientOriginScreen(w);
  if (Window* w = W(to)) b = ClientOriginScreen(w);
  for (UINT i = 0; i < count; ++i) {
    pts[i].x += a.x - b.x;
    pts[i].y += a.y - b.y;
  }
}

PLXAPI HWND WindowFromPoint(POINT pt) { return WindowAt(pt, nullptr); }

PLXAPI HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  Window* p = W(parent);
  if (!p) return 0;
  // The point is in the parent's client coordinates and must lie inside its client area. Where no
  // child covers it, the answer is the parent itself.
  RECT cr{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
  if (!PtInRect(&cr, pt)) return 0;
  POINT screen = pt;
  ClientToScreen(parent, &screen);
  // Hidden and disabled children count too: this asks about geometry only.
  for (HWND h : p->children) {
    Window* w = W(h);
    if (!w) continue;
    RECT wr = WindowRectScreen(w);
    if (PtInRect(&wr, screen)) return h;
  }
  return parent;
}

// The inverse of DefNcCalcSize without scroll bars: a client of 100 by 100 at (0, 0) with a sizing
// frame and a caption becomes (-4, -23, 104, 104).
PLXAPI void AdjustWindowRectEx(RECT* rc, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rc) return;
  RECT in = Insets(style, exStyle, menu != FALSE);
  rc->left -= in.left;
  rc->top -= in.top;
  rc->right += in.right;
  rc->bottom += in.bottom;
}

PLXAPI void AdjustWindowRect(RECT* rc, DWORD style, BOOL menu) { AdjustWindowRectEx(rc, style, menu, 0); }

// Works in a fixed order: ask the window, store the rectangle, recompute the client area, reorder,
// show or hide, invalidate, report. Messages go out in between, and their handlers may destroy the
// window, so w is fetched again by handle before it is used after them.
PLXAPI BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  State& s = S();
  Window* w = W(hwnd);
  if (!w || hwnd == s.desktop) return FALSE;
  // Visibility and screen position are taken before anything changes, as they say which area of
  // the screen has to be repainted afterwards.
  bool wasVisible = ReallyVisible(w);
  RECT oldScreen = WindowRectScreen(w);

  WINDOWPOS wp{hwnd, after, x, y, cx, cy, flags};
  // Coordinates the caller asked to ignore are replaced by the current ones, so
  // WM_WINDOWPOSCHANGING shows real values and the comparison below finds no change.
  if (flags & SWP_NOMOVE) {
    wp.x = w->rect.left;
    wp.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = w->rect.right - w->rect.left;
    wp.cy = w->rect.bottom - w->rect.top;
  }
  wp.cx = std::max(wp.cx, 0);
  wp.cy = std::max(wp.cy, 0);
  SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  if (!(w = W(hwnd))) return FALSE;
  // The handler may have edited the structure, so position, size and flags are taken from it from
  // here on.
  flags = wp.flags;

  RECT newRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  bool moved = newRect.left != w->rect.left || newRect.top != w->rect.top;
  bool sized = (newRect.right - newRect.left) != (w->rect.right - w->rect.left) ||
               (newRect.bottom - newRect.top) != (w->rect.bottom - w->rect.top);
  // A mere call with no effect leaves this false and skips the repainting.
  bool changed = moved || sized || (flags & SWP_FRAMECHANGED);
  w->rect = newRect;
  // Must follow the assignment of the new rectangle, from which the client area is computed. A
  // move alone leaves the client area as it is, since that is stored relative to the window.
  if (sized || (flags & SWP_FRAMECHANGED)) RecalcClient(w);
  if (!(w = W(hwnd))) return FALSE;
  if (!(flags & SWP_NOZORDER)) {
    if (after != hwnd) ReorderSibling(w, wp.hwndInsertAfter);
    changed = true;
  }
  if (flags & SWP_SHOWWINDOW) {
    if (!(w->style & WS_VISIBLE)) changed = true;
    w->style |= WS_VISIBLE;
  } else if (flags & SWP_HIDEWINDOW) {
    if (w->style & WS_VISIBLE) changed = true;
    w->style &= ~WS_VISIBLE;
    // The focus must not stay inside a hidden child, so it goes to the parent. SetFocus sends
    // messages, hence the new lookup after it.
    if (s.focus && IsDescendant(hwnd, s.focus) && (w->style & WS_CHILD)) SetFocus(w->parent);
    if (!(w = W(hwnd))) return FALSE;
    // Otherwise mouse input would keep going to a window that can no longer be seen.
    if (s.capture && IsDescendant(hwnd, s.capture)) ReleaseCapture();
  }
  bool nowVisible = ReallyVisible(w);
  if (changed && !(flags & SWP_NOREDRAW)) {
    if (wasVisible) InvalidateScreenArea(oldScreen, nowVisible ? hwnd : 0);
    if (nowVisible) {
      // What the window newly covers is its own to paint; its old place belongs to the others.
      InvalidateWindow(hwnd, nullptr, true, true);
      if (Window* ww = W(hwnd)) ww->ncPaint = true;
    }
  }
  // Runs even with SWP_NOREDRAW, because window DCs depend on position and visibility, not on
  // painting.
  if (changed) RefreshDCs();
  if (!(w = W(hwnd))) return FALSE;
  wp.x = w->rect.left;
  wp.y = w->rect.top;
  wp.cx = w->rect.right - w->rect.left;
  wp.cy = w->rect.bottom - w->rect.top;
  // Tells the handler what really happened: a move to the same place is reported with SWP_NOMOVE,
  // whatever the caller passed.
  wp.flags = flags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  if (!(w = W(hwnd))) return TRUE;
  if ((flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE) && !(w->style & WS_CHILD)) SetActiveWindow(hwnd);
  return TRUE;
}

PLXAPI BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
  // The 0 for the insertion place has no effect, since SWP_NOZORDER is set.
  return SetWindowPos(hwnd, 0, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

PLXAPI BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Returns whether the window itself had WS_VISIBLE before the call, not whether the call worked.
// Hidden ancestors play no part in this.
PLXAPI BOOL ShowWindow(HWND hwnd, int cmd) {
  Window* w = W(hwnd);
  if (!w) return FALSE;
  BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
  UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
  switch (cmd) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
      if (!W(hwnd)) return wasVisible;
      // The comma operator discards the result of SetWindowPos and returns wasVisible.
      return SetWindowPos(hwnd, 0, 0, 0, 0, 0, flags | SWP_HIDEWINDOW | (S().active == hwnd ? 0 : SWP_NOACTIVATE)),
             wasVisible;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWMAXIMIZED:
    case SW_RESTORE:
    case SW_SHOWNORMAL: {
      bool minimize = cmd == SW_SHOWMINIMIZED || cmd == SW_MINIMIZE || cmd == SW_SHOWMINNOACTIVE;
      bool maximize = cmd == SW_SHOWMAXIMIZED;
      // Restoring applies to a window that is minimized or maximized. For the others, SW_RESTORE
      // and SW_SHOWNORMAL fall through to plain showing.
      bool restore = !minimize && !maximize && (w->style & (WS_MINIMIZE | WS_MAXIMIZE));
      if (minimize || maximize || restore) {
        // A nonzero answer from the hook forbids the change. It is asked before any style or
        // rectangle is touched.
        if (HasHook(WH_CBT) && CallHooks(WH_CBT, HCBT_MINMAX, hwnd, cmd)) return wasVisible;
        if (!(w = W(hwnd))) return wasVisible;
        // Saved only from the normal state. A maximized window that is minimized and then restored
        // thus returns to its normal rectangle, not to the maximized or icon one.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = w->rect;
        RECT target = w->normalRect;
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        if (maximize) {
          w->style |= WS_MAXIMIZE;
          RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
          if (w->style & WS_CHILD) GetClientRect(w->parent, &area);
          RECT in = area;
          AdjustWindowRectEx(&in, w->style & ~(WS_MAXIMIZE), HasMenuBar(w), w->exStyle);
          target = in;  // the frame hangs outside the area
        } else if (minimize) {
          w->style |= WS_MINIMIZE;
          int ix = GetSystemMetrics(SM_CXICON), iy = GetSystemMetrics(SM_CYICON);
          RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
          if (w->style & WS_CHILD) GetClientRect(w->parent, &area);
          // An icon-sized rectangle in the lower left corner: on a 1024 by 768 screen it is (0,
          // 736) to (32, 768).
          target = RECT{area.left, area.bottom - iy, area.left + ix, area.bottom};
        }
        UINT f = SWP_NOZORDER | SWP_FRAMECHANGED | (wasVisible ? 0 : SWP_SHOWWINDOW);
        if (cmd == SW_SHOWMINNOACTIVE || (w->style & WS_CHILD)) f |= SWP_NOACTIVATE;
        // WM_SHOWWINDOW goes out while the window is still hidden, and only if it is about to
        // appear.
        if (!wasVisible) SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!W(hwnd)) return wasVisible;
        SetWindowPos(hwnd, 0, target.left, target.top, target.right - target.left, target.bottom - target.top, f);
        return wasVisible;
      }
      [[fallthrough]];
    }
    default: {
      // Child windows are shown without being activated, whatever the command.
      if (cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE || (w->style & WS_CHILD)) flags |= SWP_NOACTIVATE;
      // Nothing to show, but a command that activates still does so.
      if (wasVisible) {
        if (!(flags & SWP_NOACTIVATE)) SetActiveWindow(hwnd);
        return wasVisible;
      }
      SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
      if (!W(hwnd)) return wasVisible;
      SetWindowPos(hwnd, 0, 0, 0, 0, 0, flags | SWP_SHOWWINDOW);
      return wasVisible;
    }
  }
}

PLXAPI BOOL IsWindowVisible(HWND hwnd) {
  Window* w = W(hwnd);
  return w && ReallyVisible(w);
}

PLXAPI BOOL IsIconic(HWND hwnd) {
  Window* w = W(hwnd);
  return w && (w->style & WS_MINIMIZE);
}

PLXAPI BOOL IsZoomed(HWND hwnd) {
  Window* w = W(hwnd);
  return w && (w->style & WS_MAXIMIZE);
}
