// The COMBOBOX control: a selection field (an edit field for the editable kinds) over a list
// box of its own, class COMBOLBOX.
#include <algorithm>
#include <cstring>
#include <string>

#include "user/internal.h"

namespace plx::user {

namespace {

// Builds a combo box from a selection field and a separate list window, with the state of each
// combo kept in ComboData. Many content messages pass straight to the list, which reports back
// through two private messages above WM_USER; ComboProc turns those into CBN_ notifications for
// the parent. Editable kinds subclass their edit field so that list keys reach the combo, and a
// choice in the list is copied into the field. Messages sent along the way can run handlers that
// destroy the combo, so its data is fetched again before later use in many places.
struct ComboData : CtlBase {
  HWND list = 0;
  HWND edit = 0;  // CBS_SIMPLE and CBS_DROPDOWN: the edit field (id 1001)
  // The edit's own window procedure, saved when the field is subclassed; ComboEditProc hands it
  // whatever it does not take itself.
  WNDPROC editProc = nullptr;
  bool dropped = false;
  bool extendedUI = false;
  bool settingEdit = false;  // the combo itself writes the field: no CBN_EDITCHANGE
  // Text or item height plus 6. It is also where the list begins, measured from the top of the
  // combo.
  int fieldHeight = 0;
};

constexpr WORD kComboEditId = 1001;
// The low two style bits hold the kind: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and CBS_DROPDOWNLIST 3. A
// dead window gives 0, which matches none of them.
UINT ComboKind(HWND combo) { return W(combo) ? UINT(W(combo)->style & 3) : 0; }

// The field of an editable combo hands the keys that move in the list to the combo.
LRESULT ComboEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = W(hwnd);
  HWND combo = w ? w->parent : 0;
  ComboData* c = DataOf<ComboData>(combo);
  WNDPROC base = c ? c->editProc : nullptr;
  // Without the combo's data there is no saved procedure to call, so the default one answers.
  if (!base) return DefWindowProc(hwnd, msg, wParam, lParam);
  if (msg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR || wParam == VK_NEXT ||
                            wParam == VK_F4)) {
    SendMessage(combo, WM_KEYDOWN, wParam, lParam);
    // The key stops here, so the edit does not move its caret as well.
    return 0;
  }
  // Without this flag a dialog would take the arrow keys to move the focus between its controls.
  if (msg == WM_GETDLGCODE) return CallWindowProc(base, hwnd, msg, wParam, lParam) | DLGC_WANTARROWS;
  return CallWindowProc(base, hwnd, msg, wParam, lParam);
}

ComboData* CD(HWND hwnd) { return DataOf<ComboData>(hwnd); }

void ComboNotify(HWND combo, UINT code) {
  if (Window* w = W(combo)) SendNotify(w->parent, combo, code);
}

// Drops or closes the list, and does nothing if it is already in that state or if the combo is
// CBS_SIMPLE, whose list stays in view. CBN_DROPDOWN goes out before the list is placed and shown,
// so the parent can still fill it; CBN_CLOSEUP goes out once it is hidden.
void ShowDrop(HWND combo, bool show) {
  ComboData* c = CD(combo);
  if (!c || c->dropped == show || !W(c->list) || ComboKind(combo) == CBS_SIMPLE) return;
  if (show) {
    ComboNotify(combo, CBN_DROPDOWN);
    if (!(c = CD(combo))) return;
    RECT wr;
    GetWindowRect(combo, &wr);
    // The combo's window height includes room for the dropped list: 120 high with a field of 22
    // leaves a list of 98. Two text lines are the minimum.
    int h = std::max<int>(wr.bottom - wr.top - c->fieldHeight, FontHeight(CtlFont(combo)) * 2);
    SetWindowPos(c->list, HWND_TOP, wr.left, wr.top + c->fieldHeight, wr.right - wr.left, h,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    c->dropped = true;
  } else {
    // The flag is cleared first, so a nested call to close the list, set off by the hiding or the
    // notification, returns at once.
    c->dropped = false;
    ShowWindow(c->list, SW_HIDE);
    ComboNotify(combo, CBN_CLOSEUP);
  }
}

// An editable combo's field shows the item chosen in the list.
void ShowSelection(HWND combo) {
  ComboData* c = CD(combo);
  if (!c || !W(c->edit) || !HasStrings(c->list)) return;
  int sel = int(SendMessage(c->list, LB_GETCURSEL, 0, 0));
  if (sel < 0) return;
  int len = int(SendMessage(c->list, LB_GETTEXTLEN, sel, 0));
  // LB_GETTEXT also writes a terminator, hence the extra byte; a negative length, which is an
  // error, counts as 0.
  std::string t(size_t(std::max(len, 0)) + 1, '\0');
  SendMessage(c->list, LB_GETTEXT, sel, reinterpret_cast<LPARAM>(t.data()));
  c->settingEdit = true;
  SendMessage(c->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
  // Start 0 and end -1 select the whole text.
  SendMessage(c->edit, EM_SETSEL, 0, MAKELPARAM(0, -1));
  if ((c = CD(combo))) c->settingEdit = false;
}

LRESULT ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = W(hwnd);
  if (!w) return 0;
  ComboData* c = DataOf<ComboData>(hwnd, msg);
  if (!c) return DefWindowProc(hwnd, msg, wParam, lParam);
  if (msg == WM_SETFONT) {
    c->font = HFONT(wParam);
    if (W(c->list)) SendMessage(c->list, WM_SETFONT, wParam, lParam);
    // A font 16 high gives a field of 22.
    c->fieldHeight = FontHeight(c->font) + 6;
    if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  }
  if (msg == WM_GETFONT) return c->font;
  // Most CB_ messages are the list's LB_ messages under other numbers.
  static const struct { UINT cb, lb; } kMap[] = {
      {CB_ADDSTRING, LB_ADDSTRING},       {CB_DELETESTRING, LB_DELETESTRING}, {CB_GETCOUNT, LB_GETCOUNT},
      {CB_GETCURSEL, LB_GETCURSEL},       {CB_GETLBTEXT, LB_GETTEXT},         {CB_GETLBTEXTLEN, LB_GETTEXTLEN},
      {CB_INSERTSTRING, LB_INSERTSTRING}, {CB_RESETCONTENT, LB_RESETCONTENT}, {CB_FINDSTRING, LB_FINDSTRING},
      {CB_FINDSTRINGEXACT, LB_FINDSTRINGEXACT}, {CB_GETITEMDATA, LB_GETITEMDATA},
      {CB_SETITEMDATA, LB_SETITEMDATA},   {CB_DIR, LB_DIR}};
  // Both parameters and the result pass through unchanged. Messages that must also update the
  // field, such as CB_SETCURSEL, are kept out of the table and have their own cases below.
  for (auto& m : kMap)
    if (msg == m.cb) {
      LRESULT r = SendMessage(c->list, m.lb, wParam, lParam);
      // The selected item may be gone now, so the field has to be painted again.
      if (msg == CB_RESETCONTENT || msg == CB_DELETESTRING) InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
  switch (msg) {
    case WM_CREATE: {
      c->fieldHeight = FontHeight(CtlFont(hwnd)) + 6;
      if (w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        // The selection field is measured first, as item -1.
        MEASUREITEMSTRUCT mis{ODT_COMBOBOX, w->id, UINT(-1), 0, UINT(c->fieldHeight - 6), 0};
        // The structure goes out with the font's height filled in, so a parent that leaves it
        // alone gets the default field height.
        SendMessage(w->parent, WM_MEASUREITEM, w->id, reinterpret_cast<LPARAM>(&mis));
        // The parent may have destroyed the combo while answering; -1 from WM_CREATE makes the
        // creation fail.
        if (!(c = CD(hwnd))) return -1;
        c->fieldHeight = int(mis.itemHeight) + 6;
      }
      UINT kind = ComboKind(hwnd);
      RECT rc;
      GetClientRect(hwnd, &rc);
      // A simple combo shows its list below the field all the time; the others drop it down.
      HWND list = kind == CBS_SIMPLE
                      ? CreateWindowEx(0, "COMBOLBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 0,
                                       c->fieldHeight, rc.right, std::max<int>(rc.bottom - c->fieldHeight, 0), hwnd, 0,
                                       w->instance, reinterpret_cast<void*>(uintptr_t(hwnd)))
                      : CreateWindowEx(0, "COMBOLBOX", "", WS_POPUP | WS_BORDER | WS_VSCROLL, 0, 0, 10, 10, hwnd, 0,
                                       w->instance, reinterpret_cast<void*>(uintptr_t(hwnd)));
      if (!(c = CD(hwnd)) || !list) return -1;
      c->list = list;
      if (kind != CBS_DROPDOWNLIST) {
        // The edit of a CBS_DROPDOWN combo stops short of the button: a client width of 200 and a
        // button of 16 leave it 184.
        int button = kind == CBS_DROPDOWN ? GetSystemMetrics(SM_CXVSCROLL) : 0;
        DWORD es = WS_CHILD | WS_VISIBLE | WS_BORDER | ((w->style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
        HWND edit = CreateWindow("EDIT", "", es, 0, 0, rc.right - button, c->fieldHeight, hwnd, HMENU(kComboEditId),
                                 w->instance, nullptr);
        if (!(c = CD(hwnd)) || !edit) return -1;
        // Until this is set, notifications from the new edit do not match in WM_COMMAND and are
        // dropped, so the parent hears nothing of the field's creation.
        c->edit = edit;
        c->editProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(edit, GWL_WNDPROC, reinterpret_cast<intptr_t>(&ComboEditProc)));
      }
      return 0;
    }
    case WM_DESTROY:
      // A dropped list is a WS_POPUP window and not a child, so it is taken down explicitly.
      if (W(c->list)) DestroyWindow(c->list);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
      return 1;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      // The edit holds the text of an editable combo, including text that matches no item in the
      // list.
      if (W(c->edit)) return SendMessage(c->edit, msg, wParam, lParam);
      // A drop-down list's text is its selected item's.
      int sel = int(SendMessage(c->list, LB_GETCURSEL, 0, 0));
      int len = sel < 0 || !HasStrings(c->list) ? 0 : int(SendMessage(c->list, LB_GETTEXTLEN, sel, 0));
      if (msg == WM_GETTEXTLENGTH) return std::max(len, 0);
      auto* out = reinterpret_cast<char*>(lParam);
      if (!out || wParam == 0) return 0;
      // Terminated early, so the exit for no selection still leaves the caller an empty string.
      out[0] = 0;
      if (len <= 0) return 0;
      std::string t(size_t(len) + 1, '\0');
      SendMessage(c->list, LB_GETTEXT, sel, reinterpret_cast<LPARAM>(t.data()));
      // With a buffer of 4 and a text of 10 characters, 3 are copied and 3 is returned.
      int n = std::min<int>(len, int(wParam) - 1);
      memcpy(out, t.data(), size_t(n));
      out[n] = 0;
      return n;
    }
    case WM_SETTEXT: {
      if (W(c->edit)) {
        c->settingEdit = true;
        SendMessage(c->edit, WM_SETTEXT, 0, lParam);
        if ((c = CD(hwnd))) c->settingEdit = false;
        return TRUE;
      }
      // Starting from -1 searches from the top of the list. A text that matches no whole item
      // returns CB_ERR and leaves the selection as it was.
      int i = int(SendMessage(c->list, LB_FINDSTRINGEXACT, WPARAM(-1), lParam));
      if (i < 0) return CB_ERR;
      SendMessage(c->list, LB_SETCURSEL, i, 0);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (hdc) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        // Only the strip of the field is painted here, as the window may reach further down.
        rc.bottom = std::min<int>(rc.bottom, c->fieldHeight);
        UINT kind = ComboKind(hwnd);
        // An editable combo's field is its edit's to draw; a simple one has no button.
        if (!c->edit) {
          FillRect(hdc, &rc, SendCtlColor(hwnd, hdc, CTLCOLOR_LISTBOX));
          FrameRect(hdc, &rc, SysBrush(COLOR_WINDOWFRAME));
        }
        int button = GetSystemMetrics(SM_CXVSCROLL);
        RECT arrow{rc.right - button, rc.top, rc.right, rc.bottom};
        if (kind != CBS_SIMPLE) {
          FillRect(hdc, &arrow, SysBrush(COLOR_BTNFACE));
          FrameRect(hdc, &arrow, SysBrush(COLOR_WINDOWFRAME));
        }
        // With a client area 200 wide, a field of 22 and a button of 16, the arrow spans 184 to
        // 200 and this rectangle runs from 2 to 182 across and 2 to 20 down.
        RECT field{rc.left + 2, rc.top + 2, arrow.left - 2, rc.bottom - 2};
        int sel = int(SendMessage(c->list, LB_GETCURSEL, 0, 0));
        if (c->edit) {
          // nothing more: the field is the edit's
        } else if (w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
          DRAWITEMSTRUCT dis{};
          dis.CtlType = ODT_COMBOBOX;
          dis.CtlID = w->id;
          // With nothing selected the parent gets item -1 and item data 0, and still has to draw
          // the empty field.
          dis.itemID = UINT(sel);
          dis.itemAction = ODA_DRAWENTIRE;
          dis.itemState = (GetFocus() == hwnd ? ODS_FOCUS | ODS_SELECTED : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
          dis.hwndItem = hwnd;
          dis.hDC = hdc;
          dis.rcItem = field;
          dis.itemData = sel >= 0 ? uintptr_t(SendMessage(c->list, LB_GETITEMDATA, sel, 0)) : 0;
          SendMessage(w->parent, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&dis));
        } else if (sel >= 0) {
          char text[256];
          // The combo asks for its own text, which the WM_GETTEXT case answers with the selected
          // item; the buffer cuts it to 255 characters.
          GetWindowText(hwnd, text, sizeof text);
          HGDIOBJ old = SelectObject(hdc, CtlFont(hwnd));
          bool focus = GetFocus() == hwnd;
          if (focus) FillRect(hdc, &field, SysBrush(COLOR_HIGHLIGHT));
          SetBkMode(hdc, TRANSPARENT);
          SetTextColor(hdc, GetSysColor(focus ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
          DrawLabel(hdc, text, field, DT_LEFT, true, false);
          SelectObject(hdc, old);
        }
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETFOCUS:
      if (W(c->edit)) {
        SetFocus(c->edit);  // the field's focus notifications speak for the combo
        return 0;
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      ComboNotify(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (W(c->edit)) return 0;
      ShowDrop(hwnd, false);
      InvalidateRect(hwnd, nullptr, FALSE);
      ComboNotify(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_COMMAND:
      // The low word of lParam is the control and the high word the notification code.
      if (wParam == kComboEditId && HWND(LOWORD(lParam)) == c->edit) {
        switch (HIWORD(lParam)) {
          case EN_CHANGE:
            if (!c->settingEdit) ComboNotify(hwnd, CBN_EDITCHANGE);
            break;
          case EN_UPDATE:
            if (!c->settingEdit) ComboNotify(hwnd, CBN_EDITUPDATE);
            break;
          case EN_SETFOCUS:
            ComboNotify(hwnd, CBN_SETFOCUS);
            break;
          case EN_KILLFOCUS: {
            HWND to = GetFocus();
            // Focus that moves to the combo or its list is still inside the control, so the list
            // stays open and the parent is not told of a loss.
            if (to == hwnd || to == c->list) break;
            ShowDrop(hwnd, false);
            ComboNotify(hwnd, CBN_KILLFOCUS);
            break;
          }
        }
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetFocus(hwnd);
      // SetFocus may have run handlers that destroyed the combo. In that case the argument is true
      // and ShowDrop returns at once, having found no data.
      ShowDrop(hwnd, !CD(hwnd) || !CD(hwnd)->dropped);
      return 0;
    case WM_KEYDOWN: {
      // A negative key state means the key is down, so this is F4 or Alt+Down.
      if (wParam == VK_F4 || (wParam == VK_DOWN && GetKeyState(VK_MENU) < 0)) {
        ShowDrop(hwnd, !c->dropped);
        return 0;
      }
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        if (c->dropped) ShowDrop(hwnd, false);
        return 0;
      }
      SendMessage(c->list, WM_KEYDOWN, wParam, lParam);
      return 0;
    }
    case WM_SYSKEYDOWN:
      // With Alt held the arrow keys normally arrive as WM_SYSKEYDOWN, so the toggle is needed
      // here as well.
      if (wParam == VK_DOWN || wParam == VK_UP) {
        ShowDrop(hwnd, !c->dropped);
        return 0;
      }
      break;
    case WM_CHAR:
      SendMessage(c->list, WM_CHAR, wParam, lParam);
      return 0;
    case WM_USER + 0x100:  // from the list
      if (wParam == LBN_SELCHANGE) {
        // The field is updated before the parent is notified, so a handler of CBN_SELCHANGE that
        // reads the text gets the new item.
        ShowSelection(hwnd);
        if (!(c = CD(hwnd))) return 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        ComboNotify(hwnd, CBN_SELCHANGE);
      } else if (wParam == LBN_DBLCLK) {
        ComboNotify(hwnd, CBN_DBLCLK);
      }
      return 0;
    case WM_USER + 0x101:  // an item was clicked in the dropped list
      // A CBS_SIMPLE combo is never marked as dropped, so a click in its list ends here. For the
      // others CBN_SELENDOK comes before the CBN_CLOSEUP that ShowDrop sends.
      if (c->dropped) {
        ComboNotify(hwnd, CBN_SELENDOK);
        ShowDrop(hwnd, false);
      }
      return 0;
    case CB_SETCURSEL: {
      LRESULT r = SendMessage(c->list, LB_SETCURSEL, wParam, 0);
      // The change came from the program, so the field is brought into line here and this case
      // sends no CBN_SELCHANGE.
      ShowSelection(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    case CB_SELECTSTRING: {
      LRESULT r = SendMessage(c->list, LB_SELECTSTRING, wParam, lParam);
      ShowSelection(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    case CB_SHOWDROPDOWN:
      ShowDrop(hwnd, wParam != 0);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return c->dropped;
    case CB_GETDROPPEDCONTROLRECT:
      if (lParam) {
        RECT wr;
        GetWindowRect(hwnd, &wr);
        *reinterpret_cast<RECT*>(lParam) = wr;
      }
      return CB_OKAY;
    case CB_SETITEMHEIGHT:
      // Index -1 means the selection field. The cast to 16 bits accepts both 0xFFFF and a
      // full-width -1.
      if (int16_t(wParam) == -1) {
        c->fieldHeight = int(LOWORD(lParam)) + 6;
        InvalidateRect(hwnd, nullptr, TRUE);
        return CB_OKAY;
      }
      return SendMessage(c->list, LB_SETITEMHEIGHT, wParam, lParam);
    case CB_GETITEMHEIGHT:
      // Takes the 6 off again: a height set to 20 is stored as 26 and read back as 20.
      if (int16_t(wParam) == -1) return c->fieldHeight - 6;
      return SendMessage(c->list, LB_GETITEMHEIGHT, wParam, 0);
    case CB_SETEXTENDEDUI:
      c->extendedUI = wParam != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return c->extendedUI;
    case CB_LIMITTEXT:
      if (!W(c->edit)) return CB_ERR;
      SendMessage(c->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_SETEDITSEL:
      if (!W(c->edit)) return CB_ERR;
      return SendMessage(c->edit, EM_SETSEL, 0, lParam);
    case CB_GETEDITSEL:
      if (!W(c->edit)) return CB_ERR;
      return SendMessage(c->edit, EM_GETSEL, 0, 0);
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterComboClass() {
  // CS_DBLCLKS turns the second press of a quick pair into WM_LBUTTONDBLCLK, which ComboProc
  // treats like a single press, so the list toggles twice.
  RegisterSystemClass("COMBOBOX", 0x8015, CS_DBLCLKS | CS_PARENTDC, ComboProc, 0, 0, LoadCursor(0, IDC_ARROW));
}

}  // namespace plx::user
