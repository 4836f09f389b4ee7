// DefWindowProc: the default answers and the frame (border, caption, menu bar, scroll bars).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "user/internal.h"

namespace plx::user {

// Supplies the default answers to window messages and draws what lies outside a window's client
// area. DefWindowProc is the hub: paint and activation messages lead to DrawNonClient, which clips
// out the client area and lets DrawFrame lay down border, caption, menu bar and scroll bars.
// Clicks on the menu bar and Alt letters end in a pop-up or a posted WM_COMMAND. Drawing and
// clicking share MenuBarSpans, so an item responds where it was drawn. SysBrush caches one brush
// per system colour and replaces it when the colour changes, so callers must neither delete the
// result nor hold on to it.
HBRUSH SysBrush(int color) {
  static HBRUSH brushes[COLOR_ENDCOLORS + 1];
  static COLORREF made[COLOR_ENDCOLORS + 1];
  if (color < 0 || color > COLOR_ENDCOLORS) color = COLOR_WINDOW;
  COLORREF c = GetSysColor(color);
  if (!brushes[color] || made[color] != c) {
    if (brushes[color]) DeleteObject(brushes[color]);
    brushes[color] = CreateSolidBrush(c);
    made[color] = c;
  }
  return brushes[color];
}

namespace {

// A class brush may be a system colour + 1, as Windows allows.
HBRUSH RealBrush(HBRUSH b) {
  // The value 6 means colour 5, COLOR_WINDOW. Zero falls outside the range and stays 0, meaning no
  // brush.
  if (b >= 1 && b <= COLOR_ENDCOLORS + 1) return SysBrush(int(b) - 1);
  return b;
}

std::string MenuLabel(HMENU menu, int i) {
  char text[128];
  int len = GetMenuString(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
  std::string shown;
  for (int k = 0; k < len; ++k)
    if (text[k] != '&') shown += text[k];
  return shown;
}

// Where each item of a menu bar lies, from its left edge (window coordinates).
std::vector<std::pair<int, int>> MenuBarSpans(HMENU menu, HDC hdc, int left) {
  std::vector<std::pair<int, int>> spans;
  int x = left + 8;
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    std::string shown = MenuLabel(menu, i);
    SIZE sz{};
    GetTextExtentPoint(hdc, shown.c_str(), int(shown.size()), &sz);
    // With left 0 and labels 30 and 40 wide, the spans are 4 to 42 and 50 to 98; the 8 pixels
    // between them belong to no item.
    spans.push_back({x - 4, x + sz.cx + 4});
    x += sz.cx + 16;
  }
  return spans;
}

// A click on the menu bar: the item's pop-up is offered to the menu hook (headless), a command
// item is sent at once.
void MenuBarClick(HWND hwnd, POINT screen) {
  Window* w = W(hwnd);
  if (!w || !w->menu) return;
  RECT menuRect;
  NonClientRects(w, nullptr, nullptr, nullptr, &menuRect);
  POINT o = WindowOriginScreen(w);
  HDC hdc = GetWindowDC(hwnd);
  if (!hdc) return;
  auto spans = MenuBarSpans(w->menu, hdc, menuRect.left);
  ReleaseDC(hwnd, hdc);
  // The spans are in window coordinates, so the window's origin is taken off the screen position.
  int x = screen.x - o.x;
  for (size_t i = 0; i < spans.size(); ++i) {
    if (x < spans[i].first || x >= spans[i].second) continue;
    HMENU menu = w->menu;
    // The program may enable or grey items while handling this, so the state is read only
    // afterwards. It may also destroy the window, hence the check that follows.
    SendMessage(hwnd, WM_INITMENU, menu, 0);
    if (!IsWindow(hwnd)) return;
    UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
    if (state & (MF_GRAYED | MF_DISABLED)) return;
    if (HMENU sub = GetSubMenu(menu, int(i))) {
      TrackPopupMenu(sub, TPM_LEFTALIGN, o.x + spans[i].first, o.y + menuRect.bottom, 0, hwnd, nullptr);
    } else {
      // Posted, so the command is handled after this click has returned.
      PostMessage(hwnd, WM_COMMAND, GetMenuItemID(menu, int(i)), 0);
    }
    return;
  }
}

// Alt and a letter: the menu bar item it underlines opens (headless: through the menu hook).
bool MenuBarMnemonic(HWND hwnd, UINT ch) {
  Window* w = W(hwnd);
  if (!w || (w->style & WS_CHILD) || !w->menu) return false;
  int want = toupper(int(ch & 0xFF));
  for (int i = 0, n = GetMenuItemCount(w->menu); i < n; ++i) {
    char text[128];
    int len = GetMenuString(w->menu, UINT(i), text, sizeof text, MF_BYPOSITION);
    // The bound stops before the last character, since an & there has no letter after it.
    for (int k = 0; k + 1 < len; ++k) {
      if (text[k] != '&') continue;
      if (text[k + 1] == '&') {
        ++k;
        continue;
      }
      // Only the first marked letter of an item counts; if it differs, the search goes on with the
      // next item.
      if (toupper(static_cast<unsigned char>(text[k + 1])) != want) break;
      HMENU menu = w->menu;
      SendMessage(hwnd, WM_INITMENU, menu, 0);
      if (!IsWindow(hwnd)) return true;
      // A greyed item still counts as found, which keeps the WM_SYSCHAR case from beeping.
      if (GetMenuState(menu, UINT(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) return true;
      if (HMENU sub = GetSubMenu(menu, i)) {
        RECT wr;
        GetWindowRect(hwnd, &wr);
        TrackPopupMenu(sub, TPM_LEFTALIGN, wr.left, wr.top, 0, hwnd, nullptr);
      } else {
        PostMessage(hwnd, WM_COMMAND, GetMenuItemID(menu, i), 0);
      }
      return true;
    }
  }
  return false;
}

void DrawFrame(HWND hwnd, HDC hdc) {
  Window* w = W(hwnd);
  if (!w) return;
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  RECT all{0, 0, width, height};
  if (w->style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) {
    RECT inner = all;
    // The thickness of the frame is read off the layout: the left edge of the caption if there is
    // one, else that of the menu bar, else that of the client area.
    int frame = w->client.left;
    RECT hs, vs, cap, menu;
    NonClientRects(w, &hs, &vs, &cap, &menu);
    if (!RectEmpty(cap)) frame = cap.left;
    else if (!RectEmpty(menu)) frame = menu.left;
    if (frame > 1) {
      // Thick and dialog frames: a band of the border colour inside the outline.
      HBRUSH band = SysBrush(S().active == hwnd ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
      RECT strips[4] = {{0, 0, width, frame}, {0, height - frame, width, height}, {0, 0, frame, height},
                        {width - frame, 0, width, height}};
      for (RECT& r : strips) FillRect(hdc, &r, band);
    }
    // Drawn after the band, so the outline stays visible on top of it.
    FrameRect(hdc, &inner, SysBrush(COLOR_WINDOWFRAME));
  }
  RECT hs, vs, cap, menu;
  NonClientRects(w, &hs, &vs, &cap, &menu);
  if (!RectEmpty(cap)) {
    bool active = S().active == hwnd;
    FillRect(hdc, &cap, SysBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    // The rectangle's bottom is exclusive, so this line takes the row just below the caption.
    RECT line{cap.left, cap.bottom, cap.right, cap.bottom + 1};
    FillRect(hdc, &line, SysBrush(COLOR_WINDOWFRAME));
    if (!w->text.empty()) {
      SetBkMode(hdc, TRANSPARENT);
      SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
      TextOut(hdc, cap.left + GetSystemMetrics(SM_CXSIZE) + 4, cap.top + 2, w->text.c_str(), int(w->text.size()));
    }
  }
  if (!RectEmpty(menu)) {
    FillRect(hdc, &menu, SysBrush(COLOR_MENU));
    RECT line{menu.left, menu.bottom, menu.right, menu.bottom + 1};
    FillRect(hdc, &line, SysBrush(COLOR_WINDOWFRAME));
    SetBkMode(hdc, TRANSPARENT);
    auto spans = MenuBarSpans(w->menu, hdc, menu.left);
    for (size_t i = 0; i < spans.size(); ++i) {
      UINT state = GetMenuState(w->menu, UINT(i), MF_BYPOSITION);
      SetTextColor(hdc, GetSysColor((state & MF_GRAYED) ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
      std::string shown = MenuLabel(w->menu, int(i));
      // The 4 undoes the margin that MenuBarSpans puts to the left of the text.
      TextOut(hdc, spans[i].first + 4, menu.top + 2, shown.c_str(), int(shown.size()));
    }
  }
  // Two scroll bars leave a square free where they meet, which neither of them covers.
  if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
    RECT grow{vs.left, hs.top, vs.right, hs.bottom};
    FillRect(hdc, &grow, SysBrush(COLOR_BTNFACE));
  }
  DrawWindowScrollBars(hwnd, hdc);
}

}  // namespace

void DrawNonClient(HWND hwnd) {
  Window* w = W(hwnd);
  if (!w || hwnd == S().desktop || !ReallyVisible(w)) return;
  RECT whole{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  // A client area that fills the window leaves no frame to draw.
  if (EqualRect(&w->client, &whole)) return;
  HDC hdc = GetWindowDC(hwnd);
  if (!hdc) return;
  // Only the frame: the client area is the window's own.
  ExcludeClipRect(hdc, w->client.left, w->client.top, w->client.right, w->client.bottom);
  // The destructor gives the device context back however DrawFrame ends, even by an exception.
  struct Release {
    HWND h;
    HDC dc;
    ~Release() { ReleaseDC(h, dc); }
  } release{hwnd, hdc};
  DrawFrame(hwnd, hdc);
}

}  // namespace plx::user

using namespace plx::user;

PLXAPI LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = W(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      // A name can be an integer id in place of a pointer, and that must not be read as a string.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_NCCALCSIZE:
      if (lParam) DefNcCalcSize(w, reinterpret_cast<RECT*>(lParam));
      return 0;
    case WM_NCHITTEST:
      // Screen coordinates can be negative, so each word is sign-extended: 0xFFFF is -1, not
      // 65535.
      return DefNcHitTest(w, POINT{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))});
    case WM_NCPAINT:
      DrawNonClient(hwnd);
      return 0;
    case WM_NCACTIVATE:
      if (ReallyVisible(w)) DrawNonClient(hwnd);
      return TRUE;
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is compared; a
      // plain border would pass a simple test.
      if ((w->style & WS_CAPTION) == WS_CAPTION && ReallyVisible(w)) DrawNonClient(hwnd);
      return TRUE;
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<LPSTR>(lParam);
      int size = int(wParam);
      if (!out || size <= 0) return 0;
      // Room is kept for the terminator: a size of 1 copies nothing and returns 0.
      int n = std::min<int>(int(w->text.size()), size - 1);
      memcpy(out, w->text.data(), size_t(n));
      out[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(w->text.size());
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The pair marks the window as painted even though nothing is drawn; otherwise WM_PAINT
      // would keep coming.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH b = RealBrush(w->cls ? w->cls->background : 0);
      // Returning 0 tells the caller that the background has not been erased.
      if (!b || !wParam) return 0;
      RECT rc;
      GetClientRect(hwnd, &rc);
      if (hwnd == S().desktop) rc = w->rect;
      FillRect(HDC(wParam), &rc, b);
      return 1;
    }
    case WM_ICONERASEBKGND:
      return 1;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
      return TRUE;
    case WM_SETREDRAW:
      // Windows' own trick: no redraw means not visible, without repainting anything.
      if (wParam) w->style |= WS_VISIBLE;
      else w->style &= ~WS_VISIBLE;
      return 0;
    case WM_SETCURSOR: {
      if (w->style & WS_CHILD) {
        // The parent goes first and can settle the cursor by returning TRUE. Its handler may also
        // destroy this window, so w is fetched again.
        if (SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        if (!(w = W(hwnd))) return FALSE;
      }
      // Hit codes are signed, as HTERROR is negative.
      int16_t hit = int16_t(LOWORD(lParam));
      if (hit == HTERROR) return FALSE;
      if (hit == HTCLIENT) {
        if (w->cls && w->cls->cursor) {
          SetCursor(w->cls->cursor);
          return TRUE;
        }
        return FALSE;
      }
      SetCursor(LoadCursor(0, IDC_ARROW));
      // FALSE lets a child that passed the message up go on to set its own cursor.
      return FALSE;
    }
    case WM_MOUSEACTIVATE:
      if (w->style & WS_CHILD) {
        LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        // A nonzero answer from the parent decides; otherwise the window is activated.
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) {
        HWND f = GetFocus();
        // Focus that already lies inside the window is left where it is.
        if (!f || !IsDescendant(hwnd, f)) SetFocus(hwnd);
      }
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!wp) return 0;
      // WM_MOVE and WM_SIZE are produced here, so a window that keeps this message from
      // DefWindowProc gets neither from it. WM_MOVE carries the client origin: a window at 100,50
      // with its client area at 4,24 reports 104,74.
      if (!(wp->flags & SWP_NOMOVE) || (wp->flags & SWP_FRAMECHANGED))
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
      // The WM_MOVE handler may have destroyed the window.
      if (!(w = W(hwnd))) return 0;
      if (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED)) {
        WPARAM kind = (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
        SendMessage(hwnd, WM_SIZE, kind,
                    MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
      }
      return 0;
    }
    case WM_CTLCOLOR: {
      HDC hdc = HDC(wParam);
      // Matches the packing in SendCtlColor: the control is in the low word and the type in the
      // high word.
      UINT type = HIWORD(lParam);
      if (type == CTLCOLOR_SCROLLBAR) {
        SetBkColor(hdc, RGB(255, 255, 255));
        SetTextColor(hdc, RGB(0, 0, 0));
        return SysBrush(COLOR_SCROLLBAR);
      }
      SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
      return SysBrush(COLOR_WINDOW);
    }
    case WM_NCLBUTTONDOWN:
      if (wParam == HTVSCROLL || wParam == HTHSCROLL)
        return ScrollBarNcHit(hwnd, wParam == HTVSCROLL ? SB_VERT : SB_HORZ, msg,
                              POINT{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))});
      if (wParam == HTMENU) MenuBarClick(hwnd, POINT{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))});
      return 0;
    case WM_NCLBUTTONDBLCLK:
      // A double click on a scroll bar is passed on as another press, so quick clicks each count.
      if (wParam == HTVSCROLL || wParam == HTHSCROLL)
        return ScrollBarNcHit(hwnd, wParam == HTVSCROLL ? SB_VERT : SB_HORZ, WM_NCLBUTTONDOWN,
                              POINT{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))});
      // A double click on the caption toggles between maximized and restored, and one on the
      // system menu box closes the window.
      if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
        SendMessage(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      else if (wParam == HTSYSMENU)
        SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are not part of the command: 0xF063 is handled as 0xF060, SC_CLOSE.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          // Closing goes through WM_CLOSE, so the program can refuse; a class with CS_NOCLOSE is
          // not even asked.
          if (!(w->cls && (w->cls->style & CS_NOCLOSE))) SendMessage(hwnd, WM_CLOSE, 0, 0);
          return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
      }
      return 0;
    case WM_SYSKEYDOWN:
      // This bit of the high word is set while Alt is held, so only Alt+F4 closes the window.
      if (wParam == VK_F4 && (HIWORD(lParam) & 0x2000)) {
        // The key may arrive at a control, but it is the window at the top of its chain that is
        // closed.
        HWND top = ChildOrOwnerTop(hwnd);
        SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_SYSCHAR:
      if (!MenuBarMnemonic(ChildOrOwnerTop(hwnd), UINT(wParam))) MessageBeep(0);
      return 0;
    case WM_CANCELMODE:
      if (S().tracker) {
        Tracker* t = S().tracker;
        // Cleared before Cancel runs, so a nested WM_CANCELMODE does not cancel the same tracker
        // twice.
        S().tracker = nullptr;
        t->Cancel();
      }
      if (S().capture == hwnd) ReleaseCapture();
      return 0;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      // For these two messages -1 tells the list box to carry out its own action for the key.
      return -1;
  }
  return 0;
}
