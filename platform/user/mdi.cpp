// MDI basics: the MDICLIENT class (create, destroy, activate, get the active child),
// DefMDIChildProc and DefFrameProc.
#include <algorithm>

#include "user/internal.h"

namespace plx::user {

namespace {

// Runs the MDI client window and supplies default message handling for its children and its frame.
// The client's MdiData holds the active child, and Activate carries out the switch between
// children for the client's own messages, the children's focus and mouse messages and the frame's
// commands. Closing a child goes through the client, which picks a successor before destroying it;
// a child destroyed directly is caught in DefMDIChildProc. Child ids count up from firstId, which
// lets DefFrameProc turn a command into a child.
struct MdiData : ControlData {
  HMENU windowMenu = 0;
  // 0 keeps DefFrameProc from treating commands as child ids.
  UINT firstId = 0;
  HWND active = 0;
  int cascade = 0;
};

MdiData* MD(HWND client) { return DataOf<MdiData>(client); }

// Returns 0 unless the parent is an MDI client; DefMDIChildProc then does only the default
// handling.
HWND ClientOf(HWND child) {
  Window* w = W(child);
  return w && MD(w->parent) ? w->parent : 0;
}

void Activate(HWND client, HWND child) {
  MdiData* d = MD(client);
  if (!d || d->active == child) return;
  HWND old = d->active;
  // Stored before any message goes out: SetFocus below can lead back here through DefMDIChildProc,
  // and the equality test above ends that second call.
  d->active = child;
  if (W(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_MDIACTIVATE, FALSE, MAKELPARAM(child, old));
  }
  // Either child was 0, meaning only deactivate, or a handler of the old child destroyed it.
  if (!W(child)) return;
  SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessage(child, WM_NCACTIVATE, TRUE, 0);
  SendMessage(child, WM_MDIACTIVATE, TRUE, MAKELPARAM(child, old));
  // Takes the focus only if the client's top-level window is active, and leaves it alone if it is
  // already inside the child.
  if (W(child) && GetActiveWindow() == ChildOrOwnerTop(client)) {
    HWND f = GetFocus();
    if (!f || !IsDescendant(child, f)) SetFocus(child);
  }
}

// The next child to activate after one goes: the topmost other visible one.
HWND NextChild(HWND client, HWND except) {
  Window* w = W(client);
  if (!w) return 0;
  for (HWND c : w->children)
    if (c != except && W(c) && !W(c)->destroying && (W(c)->style & WS_VISIBLE)) return c;
  return 0;
}

LRESULT ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = W(hwnd);
  if (!w) return 0;
  MdiData* d = DataOf<MdiData>(hwnd, msg);
  if (!d) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (cs && cs->lpCreateParams) {
        auto* ccs = static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams);
        d->windowMenu = ccs->hWindowMenu;
        d->firstId = ccs->idFirstChild;
      }
      return 0;
    }
    case WM_MDICREATE: {
      auto* mcs = reinterpret_cast<MDICREATESTRUCT*>(lParam);
      if (!mcs) return 0;
      // The count of live children is added to firstId for the new id: with firstId 100 and two
      // children the third gets 102.
      int n = 0;
      for (HWND c : w->children)
        if (W(c)) ++n;
      int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
      RECT rc;
      GetClientRect(hwnd, &rc);
      if (x == CW_USEDEFAULT) {
        int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
        // Eight steps, then back to the corner: with a step of 24 the third child goes to 48, 48
        // and the ninth to 0, 0.
        x = y = (d->cascade++ % 8) * step;
      }
      if (cx == CW_USEDEFAULT) {
        cx = rc.right * 3 / 4;
        cy = rc.bottom * 3 / 4;
      }
      DWORD style = DWORD(mcs->style) | WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                    WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
      // MDI children show at once, whatever their style says.
      HWND child = CreateWindow(mcs->szClass, mcs->szTitle, style & ~WS_VISIBLE, x, y, cx, cy, hwnd,
                                HMENU(d->firstId + UINT(n)), mcs->hOwner, mcs);
      if (!child) return 0;
      ShowWindow(child, SW_SHOWNA);
      Activate(hwnd, child);
      return child;
    }
    case WM_MDIDESTROY: {
      HWND child = HWND(wParam);
      if (!W(child) || W(child)->parent != hwnd) return 0;
      if (d->active == child) {
        // The successor is activated while the child still exists, so the child gets its
        // deactivation messages.
        Activate(hwnd, NextChild(hwnd, child));
        // Handlers may have destroyed the client or made the child active again, so the state is
        // fetched anew and the handle cleared before the window goes.
        if ((d = MD(hwnd)) && d->active == child) d->active = 0;
      }
      DestroyWindow(child);
      return 0;
    }
    case WM_MDIACTIVATE:
      if (W(HWND(wParam)) && W(HWND(wParam))->parent == hwnd) Activate(hwnd, HWND(wParam));
      return 0;
    case WM_MDIGETACTIVE:
      return MAKELRESULT(W(d->active) ? d->active : 0, W(d->active) && IsZoomed(d->active));
    case WM_MDINEXT: {
      std::vector<HWND> kids;
      for (HWND c : w->children)
        if (W(c) && (W(c)->style & WS_VISIBLE)) kids.push_back(c);
      if (kids.size() < 2) return 0;
      // The list is topmost first: of A, B, C, a nonzero lParam picks B and zero picks C.
      HWND next = lParam ? kids[1] : kids.back();
      Activate(hwnd, next);
      return 0;
    }
    case WM_MDIMAXIMIZE:
      ShowWindow(HWND(wParam), SW_SHOWMAXIMIZED);
      return 0;
    case WM_MDIRESTORE:
      ShowWindow(HWND(wParam), SW_RESTORE);
      return 0;
    case WM_MDICASCADE:
    case WM_MDITILE:
    case WM_MDIICONARRANGE: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME), i = 0;
      // A copy, since moving windows runs their handlers. Reversed, the bottom child gets the
      // corner and the topmost is set furthest down and right.
      std::vector<HWND> kids = w->children;
      std::reverse(kids.begin(), kids.end());
      for (HWND c : kids) {
        if (!W(c) || !(W(c)->style & WS_VISIBLE)) continue;
        MoveWindow(c, i * step, i * step, rc.right * 3 / 4, rc.bottom * 3 / 4, TRUE);
        ++i;
      }
      return 0;
    }
    case WM_MDISETMENU:
      d->windowMenu = HMENU(HIWORD(lParam));
      return 0;
    case WM_PARENTNOTIFY:
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterMdiClass() {
  // A system colour index plus one is how Windows takes a colour in place of a class brush.
  RegisterSystemClass("MDICLIENT", 0x8016, 0, ClientProc, 0, HBRUSH(COLOR_APPWORKSPACE + 1), LoadCursor(0, IDC_ARROW));
}

}  // namespace plx::user

using namespace plx::user;

PLXAPI LRESULT DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND client = ClientOf(hwnd);
  switch (msg) {
    case WM_SETFOCUS:
    case WM_CHILDACTIVATE:
      if (client && MD(client) && MD(client)->active != hwnd) Activate(client, hwnd);
      break;
    case WM_CLOSE:
      if (client) {
        // Leaves the destruction to the client, which activates a successor first, and skips the
        // default handling of WM_CLOSE.
        SendMessage(client, WM_MDIDESTROY, hwnd, 0);
        return 0;
      }
      break;
    case WM_MOUSEACTIVATE:
      if (client) Activate(client, hwnd);
      break;
    case WM_DESTROY:
      if (client && MD(client) && MD(client)->active == hwnd) {
        HWND next = NextChild(client, hwnd);
        // Cleared first, so that Activate sends no deactivation messages to the window being
        // destroyed. After WM_MDIDESTROY the child is normally no longer the active one and this
        // part is passed over.
        MD(client)->active = 0;
        if (next) Activate(client, next);
      }
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

PLXAPI LRESULT DefFrameProc(HWND hwnd, HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
  MdiData* d = MD(client);
  switch (msg) {
    case WM_COMMAND:
      // An id in this range that matches no child goes on to the default handling.
      if (d && wParam >= d->firstId && d->firstId) {
        for (HWND c : std::vector<HWND>(W(client)->children))
          if (W(c) && W(c)->id == WORD(wParam)) {
            Activate(client, c);
            return 0;
          }
      }
      break;
    case WM_SIZE:
      if (W(client)) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        // The client is kept filling the frame's whole client area.
        MoveWindow(client, 0, 0, rc.right, rc.bottom, TRUE);
      }
      break;
    case WM_SETFOCUS:
      if (W(client)) {
        SetFocus(client);
        return 0;
      }
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

PLXAPI BOOL TranslateMDISysAccel(HWND, MSG*) { return FALSE; }
