// The BUTTON and STATIC controls.
#include <algorithm>

#include "user/internal.h"

namespace plx::user {

namespace {

// Implements the two window classes, each with a window procedure that keeps its state in a
// per-window data block. For buttons, mouse and keyboard input sets the pushed state, and a press
// completed inside the control goes to Click, which updates the check state and then notifies the
// parent. State changes only invalidate the window; the drawing happens later in WM_PAINT. The low
// four bits of the window style select the kind of control, and nearly every decision branches on
// them.
struct ButtonData : CtlBase {
  UINT check = 0;  // BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE
  bool pushed = false;
  bool focus = false;
  bool tracking = false;
};

ButtonData* BD(HWND hwnd) { return DataOf<ButtonData>(hwnd); }

UINT Kind(HWND hwnd) {
  Window* w = W(hwnd);
  return w ? UINT(w->style & 0x0F) : 0;
}

bool IsRadio(UINT k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }
bool IsCheck(UINT k) { return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE; }
bool IsPush(UINT k) { return k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON; }

// The siblings of a control's group: from the WS_GROUP control before it up to the next one.
std::vector<HWND> GroupOf(HWND hwnd) {
  std::vector<HWND> group;
  Window* w = W(hwnd);
  Window* p = w ? W(w->parent) : nullptr;
  if (!p) return group;
  auto& sib = p->children;
  auto it = std::find(sib.begin(), sib.end(), hwnd);
  if (it == sib.end()) return group;
  // Goes back to the nearest WS_GROUP control, or to the first child if there is none, then
  // forward to the next WS_GROUP. With A and D carrying the style among A B C D, the group of C is
  // A B C.
  auto start = it;
  while (start != sib.begin() && !(W(*start) && (W(*start)->style & WS_GROUP))) --start;
  for (auto i = start; i != sib.end(); ++i) {
    if (i != start && W(*i) && (W(*i)->style & WS_GROUP)) break;
    group.push_back(*i);
  }
  return group;
}

void Paint(HWND hwnd, HDC hdc, UINT action) {
  Window* w = W(hwnd);
  ButtonData* b = BD(hwnd);
  if (!w || !b) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  UINT kind = Kind(hwnd);
  bool enabled = IsWindowEnabled(hwnd);
  // The parent draws the whole button. This returns before any object is selected into the DC, so
  // there is nothing to restore.
  if (kind == BS_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = w->id;
    dis.itemAction = action;
    dis.itemState = (b->pushed ? ODS_SELECTED : 0) | (b->focus ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = hdc;
    dis.rcItem = rc;
    SendMessage(w->parent, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  HBRUSH bg = SendCtlColor(hwnd, hdc, CTLCOLOR_BTN);
  HGDIOBJ oldFont = SelectObject(hdc, CtlFont(hwnd));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
  HBRUSH frame = SysBrush(COLOR_WINDOWFRAME);
  if (IsPush(kind) || kind == BS_USERBUTTON) {
    FillRect(hdc, &rc, b->pushed ? SysBrush(COLOR_BTNSHADOW) : SysBrush(COLOR_BTNFACE));
    FrameRect(hdc, &rc, frame);
    if (kind == BS_DEFPUSHBUTTON) {
      RECT in = rc;
      InflateRect(&in, -1, -1);
      FrameRect(hdc, &in, frame);
    }
    DrawLabel(hdc, w->text, rc, DT_CENTER, true, true);
    if (b->focus) {
      RECT f = rc;
      InflateRect(&f, -4, -4);
      DrawFocusRect(hdc, &f);
    }
  } else if (kind == BS_GROUPBOX) {
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    // The frame starts half a text line down so that the label sits across its top edge: with a
    // text height of 16 the frame begins at 8 and the label covers 0 to 16.
    RECT box{rc.left, rc.top + tm.tmHeight / 2, rc.right, rc.bottom};
    FrameRect(hdc, &box, frame);
    RECT label{rc.left + 8, rc.top, rc.right - 8, rc.top + tm.tmHeight};
    std::string t = w->text;
    if (!t.empty()) {
      // Wipes the piece of frame behind the label, with 2 pixels to spare on both sides, before
      // the text is drawn over it.
      RECT clear{label.left - 2, label.top, label.left + TextWidth(hdc, t) + 2, label.bottom};
      FillRect(hdc, &clear, bg);
      DrawLabel(hdc, t, label, DT_LEFT, false, true);
    }
  } else {
    FillRect(hdc, &rc, bg);
    int box = 12;
    bool leftText = (w->style & BS_LEFTTEXT) != 0;
    // Centres the 12-pixel mark: a client area 20 high puts its top at 4.
    int top = rc.top + (rc.bottom - rc.top - box) / 2;
    RECT mark = leftText ? RECT{rc.right - box, top, rc.right, top + box} : RECT{rc.left, top, rc.left + box, top + box};
    // Keeps the DC's original brush. The radio branch selects a second one without saving, so the
    // single restore below covers both.
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
    if (IsRadio(kind)) {
      Ellipse(hdc, mark.left, mark.top, mark.right, mark.bottom);
      if (b->check) {
        SelectObject(hdc, GetStockObject(4 /* BLACK_BRUSH */));
        Ellipse(hdc, mark.left + 3, mark.top + 3, mark.right - 3, mark.bottom - 3);
      }
    } else {
      Rectangle(hdc, mark.left, mark.top, mark.right, mark.bottom);
      if (b->check == BST_CHECKED) {
        MoveTo(hdc, mark.left + 2, mark.top + 2);
        LineTo(hdc, mark.right - 2, mark.bottom - 2);
        // LineTo leaves out its end point, which is why the two diagonals have different offsets:
        // one runs from 2 to 9 across the mark, the other from 9 back to 2, and both cover the
        // same 8 rows.
        MoveTo(hdc, mark.right - 3, mark.top + 2);
        LineTo(hdc, mark.left + 1, mark.bottom - 2);
      } else if (b->check == BST_INDETERMINATE) {
        RECT g = mark;
        InflateRect(&g, -2, -2);
        FillRect(hdc, &g, SysBrush(COLOR_BTNSHADOW));
      }
    }
    SelectObject(hdc, oldBrush);
    RECT text = leftText ? RECT{rc.left, rc.top, mark.left - 4, rc.bottom} : RECT{mark.right + 4, rc.top, rc.right, rc.bottom};
    DrawLabel(hdc, w->text, text, DT_LEFT, true, true);
    if (b->focus) DrawFocusRect(hdc, &text);
  }
  SelectObject(hdc, oldFont);
}

void Repaint(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

void SetCheck(HWND hwnd, UINT check) {
  if (ButtonData* b = BD(hwnd)) {
    // An unchanged state causes no repaint.
    if (b->check != check) {
      b->check = check;
      Repaint(hwnd);
    }
  }
}

// A completed press: auto buttons change state, then the parent hears BN_CLICKED.
void Click(HWND hwnd) {
  UINT kind = Kind(hwnd);
  ButtonData* b = BD(hwnd);
  if (!b) return;
  switch (kind) {
    // The kinds without AUTO have no case here: their check state stays as it is until someone
    // sends BM_SETCHECK, usually the parent on BN_CLICKED.
    case BS_AUTOCHECKBOX: SetCheck(hwnd, b->check ? BST_UNCHECKED : BST_CHECKED); break;
    // Steps through unchecked, checked, indeterminate and back: 0, 1, 2, 0.
    case BS_AUTO3STATE: SetCheck(hwnd, (b->check + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
      // Clears the other auto radio buttons of the group first, then checks this one, so the
      // parent finds exactly one of them checked when it is notified. Other kinds of control in
      // the group are left alone.
      for (HWND other : GroupOf(hwnd))
        if (other != hwnd && Kind(other) == BS_AUTORADIOBUTTON) SendMessage(other, BM_SETCHECK, 0, 0);
      SetCheck(hwnd, BST_CHECKED);
      break;
  }
  // Looked up afresh because messages have been sent since the start. The notification comes last,
  // and callers do not touch the button's data after Click, since the parent may destroy the
  // window in response.
  Window* w = W(hwnd);
  if (w) SendNotify(w->parent, hwnd, BN_CLICKED);
}

void SetPushed(HWND hwnd, bool pushed) {
  ButtonData* b = BD(hwnd);
  // Also absorbs the repeated WM_KEYDOWN messages of a held space bar.
  if (!b || b->pushed == pushed) return;
  b->pushed = pushed;
  Repaint(hwnd);
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = W(hwnd);
  if (!w) return 0;
  ButtonData* b = DataOf<ButtonData>(hwnd, msg);
  bool handled;
  // Font messages are settled here for all kinds. CtlFontMessage has to set handled every time,
  // since it starts without a value.
  LRESULT fr = CtlFontMessage(hwnd, b, msg, wParam, lParam, &handled);
  if (handled) return fr;
  UINT kind = Kind(hwnd);
  switch (msg) {
    case WM_GETDLGCODE:
      if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (IsPush(kind)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (kind == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    case WM_NCHITTEST:
      // Lets the mouse reach the controls that the group box surrounds.
      if (kind == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (hdc) Paint(hwnd, hdc, ODA_DRAWENTIRE);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the erase so that the default one does not run ahead of the painting.
      return 1;
    case WM_SETTEXT:
    case WM_ENABLE:
      // The default procedure stores the new text or state first, and the repaint then shows it.
      DefWindowProc(hwnd, msg, wParam, lParam);
      Repaint(hwnd);
      return TRUE;
    case WM_LBUTTONDBLCLK:
      // These kinds report a double click to the parent. For the rest, the second click of a fast
      // pair counts as an ordinary press, so no click is lost.
      if (IsRadio(kind) || kind == BS_OWNERDRAW || kind == BS_USERBUTTON) {
        SendNotify(w->parent, hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (kind == BS_GROUPBOX) return 0;
      // With the capture held, the button hears of moves and of the release even outside its own
      // area.
      SetCapture(hwnd);
      if (b) b->tracking = true;
      SetFocus(hwnd);
      SetPushed(hwnd, true);
      return 0;
    case WM_MOUSEMOVE:
      if (b && b->tracking) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        // Coordinates are signed while captured: a low word of 0xFFFB is -5, left of the button,
        // and not 65531. Dragging out lifts the button, dragging back presses it again.
        SetPushed(hwnd, PtInRect(&rc, POINT{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))}));
      }
      return 0;
    case WM_LBUTTONUP:
      if (b && b->tracking) {
        b->tracking = false;
        ReleaseCapture();
        // Read before SetPushed clears it; a release outside the button finds false here and does
        // not click.
        bool was = b->pushed;
        SetPushed(hwnd, false);
        if (was) Click(hwnd);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) SetPushed(hwnd, true);
      return 0;
    case WM_KEYUP:
      // Losing the focus clears pushed, so a space released after that does not click.
      if (wParam == VK_SPACE && b && b->pushed) {
        SetPushed(hwnd, false);
        Click(hwnd);
      }
      return 0;
    case WM_CHAR:
      return 0;
    case WM_SETFOCUS:
      if (b) b->focus = true;
      Repaint(hwnd);
      // Tabbing onto an auto radio button checks it, as a click would.
      return 0;
    case WM_KILLFOCUS:
      if (b) {
        b->focus = false;
        // Ends a press in progress, so the later button release is ignored and the capture does
        // not stay with this window.
        if (b->tracking) {
          b->tracking = false;
          ReleaseCapture();
        }
        // Set directly because the repaint below happens anyway.
        b->pushed = false;
      }
      Repaint(hwnd);
      return 0;
    case BM_GETCHECK:
      return b && (IsCheck(kind) || IsRadio(kind)) ? b->check : 0;
    case BM_SETCHECK:
      if (IsCheck(kind) || IsRadio(kind)) {
        UINT c = UINT(wParam);
        // State 2 exists only for the three-state kinds. On a plain check box 2 becomes 1, and a
        // value above 2 becomes 1 on any of them.
        if (c > 2 || (c == 2 && kind != BS_3STATE && kind != BS_AUTO3STATE)) c = c ? 1 : 0;
        SetCheck(hwnd, c);
      }
      return 0;
    case BM_GETSTATE:
      // The check state fills the low two bits and the flags lie above it: checked, pushed and
      // focused together give 1 + 4 + 8 = 13.
      return b ? LRESULT(b->check | (b->pushed ? BST_PUSHED : 0) | (b->focus ? BST_FOCUS : 0)) : 0;
    case BM_SETSTATE:
      SetPushed(hwnd, wParam != 0);
      return 0;
    case BM_SETSTYLE:
      // Replaces the kind only and keeps the other style bits; a dialog uses this to move the
      // default button's border.
      w->style = (w->style & ~0x0FL) | (wParam & 0x0F);
      if (lParam) Repaint(hwnd);
      return 0;
    case BM_CLICK:
      if (!IsWindowEnabled(hwnd)) return 0;
      // The two calls leave pushed false, whatever it was, before the click is carried out.
      SetPushed(hwnd, true);
      SetPushed(hwnd, false);
      Click(hwnd);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// ---- Static --------------------------------------------------------------------------------

struct StaticData : CtlBase {
  HICON icon = 0;
};

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = W(hwnd);
  if (!w) return 0;
  auto* sd = DataOf<StaticData>(hwnd, msg);
  bool handled;
  LRESULT fr = CtlFontMessage(hwnd, sd, msg, wParam, lParam, &handled);
  if (handled) return fr;
  UINT kind = UINT(w->style & 0x0F);
  switch (msg) {
    case WM_NCCREATE:
      if (kind == SS_ICON) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        // For an icon control the window name names an icon in the creating module. The message
        // then goes on to the default procedure, so creation continues as usual.
        if (cs && cs->lpszName && sd) sd->icon = LoadIcon(cs->hInstance, cs->lpszName);
      }
      break;
    case WM_NCHITTEST:
      // Mouse input passes through to whatever lies beneath.
      return HTTRANSPARENT;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_SETTEXT:
      DefWindowProc(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_ENABLE:
      // Disabled text is drawn grey, so the control has to be painted again.
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case STM_SETICON: {
      HICON old = sd ? sd->icon : 0;
      if (sd) sd->icon = HICON(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      // The previous icon goes back to the sender and is not destroyed here.
      return old;
    }
    case STM_GETICON:
      return sd ? sd->icon : 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (hdc) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        switch (kind) {
          case SS_BLACKRECT: FillRect(hdc, &rc, SysBrush(COLOR_WINDOWFRAME)); break;
          case SS_GRAYRECT: FillRect(hdc, &rc, SysBrush(COLOR_BACKGROUND)); break;
          case SS_WHITERECT: FillRect(hdc, &rc, SysBrush(COLOR_WINDOW)); break;
          case SS_BLACKFRAME: FrameRect(hdc, &rc, SysBrush(COLOR_WINDOWFRAME)); break;
          case SS_GRAYFRAME: FrameRect(hdc, &rc, SysBrush(COLOR_BACKGROUND)); break;
          case SS_WHITEFRAME: FrameRect(hdc, &rc, SysBrush(COLOR_WINDOW)); break;
          case SS_ICON: break;
          default: {
            HBRUSH bg = SendCtlColor(hwnd, hdc, CTLCOLOR_STATIC);
            // SS_SIMPLE text is drawn without clearing the rest of the client area.
            if (kind != SS_SIMPLE) FillRect(hdc, &rc, bg);
            HGDIOBJ old = SelectObject(hdc, CtlFont(hwnd));
            SetBkMode(hdc, TRANSPARENT);
            if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
            bool prefix = !(w->style & SS_NOPREFIX);
            UINT align = kind == SS_CENTER ? DT_CENTER : kind == SS_RIGHT ? DT_RIGHT : DT_LEFT;
            // These two kinds stay on one line and are left-aligned; the other text kinds are
            // wrapped to the width of the control.
            if (kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP) DrawLabel(hdc, w->text, rc, DT_LEFT, false, prefix);
            else DrawWrapped(hdc, w->text, rc, align, prefix);
            SelectObject(hdc, old);
          }
        }
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterButtonClasses() {
  // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK reach ButtonProc. StaticProc has no use for it, so
  // its class goes without.
  RegisterSystemClass("BUTTON", 0x8010, CS_DBLCLKS | CS_PARENTDC, ButtonProc, 0, 0, LoadCursor(0, IDC_ARROW));
  RegisterSystemClass("STATIC", 0x8012, CS_PARENTDC, StaticProc, 0, 0, LoadCursor(0, IDC_ARROW));
}

}  // namespace plx::user
