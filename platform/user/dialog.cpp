// Dialogs: Win16 templates, dialog units, creation, the modal loop, the dialog manager
// (IsDialogMessage, DefDlgProc) and the GetDlgItem family.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <plx/dlgtemplate.h>

#include "user/internal.h"

namespace plx::user {

namespace {

// ---- Templates -----------------------------------------------------------------------------

// A template read with the shared reader, every item with a class it can be made of.
bool Parse(const void* data, size_t size, plx::DlgTemplateInfo* t) {
  if (!plx::ParseDlgTemplate(data, size, t)) return false;
  for (const plx::DlgItemInfo& it : t->items) {
    // ItemClass uses this byte to index its table of six names, so a value past the combo box
    // entry has to be refused before any item is created.
    if (it.classByte > plx::kDlgComboBox) return false;
    if (!it.classByte && it.className.empty()) return false;  // an item needs a class
  }
  return true;
}

// For an item with a named class the pointer goes into the item's own string, so it is good only
// as long as the parsed template lives.
const char* ItemClass(const plx::DlgItemInfo& it) {
  static const char* const kClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
  return it.classByte ? kClasses[it.classByte - plx::kDlgButton] : it.className.c_str();
}

// ---- Dialog state --------------------------------------------------------------------------

struct DialogData : CtlBase {
  DLGPROC proc = nullptr;
  bool modal = false;
  // Set by EndDialog and polled by the loop in RunModal; the window itself still exists at that
  // point.
  bool ended = false;
  int result = 0;
  // Can outlive the control it names, so DefDlgProc checks that it is still a window inside this
  // dialog before giving it the focus.
  HWND focusCtl = 0;
  // Starts as IDOK, so a template without a BS_DEFPUSHBUTTON item treats the control with that id,
  // if there is one, as its default.
  WORD defId = IDOK;
  bool hasDefId = false;
  int unitX = 0, unitY = 0;  // dialog base units of this dialog's font
  HFONT ownFont = 0;  // made from the template; a font set later stays its owner's
};

DialogData* DD(HWND hwnd) { return DataOf<DialogData>(hwnd); }

DialogData* g_pending = nullptr;  // handed to the window created next by the dialog code
PLXDIALOGHOOK g_dialogHook = nullptr;

// Measures the average character width and the height of the font, or of the system font when font
// is 0. Without a screen DC or usable metrics the result stays 8 by 16, so callers never scale by
// zero.
void BaseUnits(HFONT font, int* cx, int* cy) {
  *cx = 8;
  *cy = 16;
  HDC hdc = GetDC(0);
  if (!hdc) return;
  HGDIOBJ old = SelectObject(hdc, font ? font : GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm{};
  if (GetTextMetrics(hdc, &tm)) {
    if (tm.tmAveCharWidth > 0) *cx = tm.tmAveCharWidth;
    if (tm.tmHeight > 0) *cy = tm.tmHeight;
  }
  // The font has to leave the DC before the DC is released, since the caller may later delete it.
  SelectObject(hdc, old);
  ReleaseDC(0, hdc);
}

UINT DlgCode(HWND ctl, MSG* m) { return UINT(SendMessage(ctl, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(m))); }

HWND DefButton(HWND hDlg) {
  DialogData* d = DD(hDlg);
  return d ? GetDlgItem(hDlg, d->defId) : 0;
}

// The push button with the focus shows as the default; else the dialog's default does.
void UpdateDefault(HWND hDlg, HWND focus) {
  DialogData* d = DD(hDlg);
  if (!d) return;
  HWND def = DefButton(hDlg);
  bool focusIsPush = focus && (DlgCode(focus, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
  // Only the look moves, never defId. With OK as the default and the focus on a Help push button,
  // Help gets the default style and OK loses it; once the focus goes to an edit field, want is OK
  // again and the styles swap back.
  HWND want = focusIsPush ? focus : def;
  Window* dw = W(hDlg);
  if (!dw) return;
  // Works on a copy of the child list, because each message sent below runs a window procedure
  // that may create or destroy children.
  for (HWND c : std::vector<HWND>(dw->children)) {
    UINT code = DlgCode(c, nullptr);
    if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) continue;
    bool isDef = (code & DLGC_DEFPUSHBUTTON) != 0;
    if (c == want && !isDef) SendMessage(c, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    else if (c != want && isDef) SendMessage(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
}

// Reports a click on the control with this id without touching the control. A disabled control
// only beeps, but a missing one still sends WM_COMMAND with a null handle, so Escape reaches the
// procedure of a dialog that has no Cancel button.
void Command(HWND hDlg, WORD id) {
  HWND ctl = GetDlgItem(hDlg, id);
  if (ctl && !IsWindowEnabled(ctl)) {
    MessageBeep(0);
    return;
  }
  SendMessage(hDlg, WM_COMMAND, id, MAKELPARAM(ctl, BN_CLICKED));
}

bool Tabbable(HWND c) {
  Window* w = W(c);
  return w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

// Finds the letter after the first single ampersand, in upper case. A doubled ampersand is literal
// text and is stepped over, so "Save && E&xit" gives "X". Text without a mnemonic gives an empty
// string, which can't equal the one-character string DoMnemonic compares with.
std::string Mnemonic(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '&') {
      if (text[i + 1] == '&') {
        ++i;
        continue;
      }
      return std::string(1, char(toupper(static_cast<unsigned char>(text[i + 1]))));
    }
  return {};
}

// Takes the first visible, enabled button or label in child order whose mnemonic matches. A button
// gets the focus and a click; a label passes the focus on. True means the key is used up, even for
// a label with no control after it that could take the focus.
bool DoMnemonic(HWND hDlg, UINT ch) {
  Window* d = W(hDlg);
  if (!d) return false;
  std::string want(1, char(toupper(int(ch & 0xFF))));
  std::vector<HWND> kids = d->children;
  for (size_t i = 0; i < kids.size(); ++i) {
    Window* c = W(kids[i]);
    if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
    UINT code = DlgCode(kids[i], nullptr);
    if (!(code & (DLGC_BUTTON | DLGC_STATIC))) continue;
    if (IsClass(kids[i], "STATIC") && (c->style & SS_NOPREFIX)) continue;
    if (Mnemonic(c->text) != want) continue;
    if (code & DLGC_STATIC) {
      // A label gives the focus to the control after it.
      for (size_t k = i + 1; k < kids.size(); ++k)
        if (Tabbable(kids[k])) {
          SetDialogFocus(hDlg, kids[k]);
          return true;
        }
      return true;
    }
    SetDialogFocus(hDlg, kids[i]);
    SendMessage(kids[i], BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

}  // namespace

bool IsDialog(HWND hwnd) { return DD(hwnd) != nullptr; }

// Moves the focus and keeps the rest of the dialog in step: text in an edit control is selected
// from 0 to -1, meaning all of it, the default button look is updated, and the control is
// remembered for the next activation. A handle that is not a window changes nothing.
void SetDialogFocus(HWND hDlg, HWND ctl) {
  if (!W(ctl)) return;
  UINT code = DlgCode(ctl, nullptr);
  SetFocus(ctl);
  if (code & DLGC_HASSETSEL) SendMessage(ctl, EM_SETSEL, 0, MAKELPARAM(0, -1));
  UpdateDefault(hDlg, ctl);
  if (DialogData* d = DD(hDlg)) d->focusCtl = ctl;
}

namespace {

// Builds the dialog in a fixed order: parse, font and units, window, items, WM_INITDIALOG, show,
// hook. Any failure returns 0, and the two local guards then clean up whatever exists by that
// time.
HWND CreateFromTemplate(HINSTANCE instance, const void* data, size_t size, HWND owner, DLGPROC proc, LPARAM param,
                        LPCSTR name, bool modal) {
  plx::DlgTemplateInfo t;
  if (!Parse(data, size, &t)) return 0;
  auto info = std::make_unique<DialogData>();
  info->proc = proc;
  info->modal = modal;
  HFONT font = 0;
  if (t.style & DS_SETFONT) {
    int dpi = 96;
    if (HDC hdc = GetDC(0)) {
      dpi = GetDeviceCaps(hdc, 90 /* LOGPIXELSY */);
      ReleaseDC(0, hdc);
      if (dpi <= 0) dpi = 96;
    }
    // The negative height asks for a character height rather than a cell height: 8 points at 96
    // dpi is 10.67, rounded by MulDiv, so -11 is passed. The weight 700 is bold.
    font = CreateFont(-MulDiv(t.pointSize, dpi, 72), 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, t.face.c_str());
    info->ownFont = font;
  }
  info->font = font;
  // Has to come before any use of px and py, which scale by these units. With units of 8 by 16, a
  // width of 50 becomes 50 * 8 / 4 = 100 pixels and a height of 14 becomes 14 * 16 / 8 = 28.
  BaseUnits(font, &info->unitX, &info->unitY);
  int ux = info->unitX, uy = info->unitY;
  auto px = [&](int v) { return MulDiv(v, ux, 4); };
  auto py = [&](int v) { return MulDiv(v, uy, 8); };

  // The window is created hidden whatever the template says, so it first appears with its items in
  // place and WM_INITDIALOG handled.
  DWORD style = t.style & ~(WS_VISIBLE | DS_SETFONT);
  DWORD exStyle = (t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
  RECT rc{0, 0, px(t.cx), py(t.cy)};
  HMENU menu = 0;
  if (!(style & WS_CHILD) && (t.menu.id || !t.menu.text.empty()))
    menu = LoadMenu(instance, t.menu.id ? MAKEINTRESOURCE(t.menu.id) : t.menu.text.c_str());
  // The template gives the size of the client area, so the frame, caption and menu are added
  // around it. That makes left and top zero or negative, and adding them to the position below
  // puts the client corner, not the frame, at the template's coordinates.
  AdjustWindowRectEx(&rc, style, menu != 0, exStyle);
  POINT at{px(t.x), py(t.y)};
  if (!(t.style & DS_ABSALIGN) && W(owner) && !(style & WS_CHILD)) ClientToScreen(owner, &at);
  rc = RECT{at.x + rc.left, at.y + rc.top, at.x + rc.right, at.y + rc.bottom};

  DialogData* raw = info.get();
  // From here g_pending owns the state until DefDlgProc takes it during WM_NCCREATE, inside the
  // CreateWindowEx call below.
  g_pending = info.release();
  struct Pending {
    ~Pending() {
      // Never handed over (the class did not reach DefDlgProc): not leaked.
      if (g_pending) {
        if (g_pending->ownFont) DeleteObject(g_pending->ownFont);
        delete g_pending;
        g_pending = nullptr;
      }
    }
  } pending;
  const char* cls = t.className.empty() ? "#32770" : t.className.c_str();
  HWND hDlg = CreateWindowEx(exStyle, cls, t.caption.c_str(), style, rc.left, rc.top, rc.right - rc.left,
                             rc.bottom - rc.top, owner, menu, instance, reinterpret_cast<void*>(param));
  if (!hDlg) return 0;
  // Until it is handed back, a half-made dialog goes away if anything fails or throws.
  struct Unmade {
    HWND h;
    bool armed = true;
    ~Unmade() {
      if (armed && IsWindow(h)) DestroyWindow(h);
    }
  } unmade{hDlg};
  // A different pointer means the window's procedure did not pass WM_NCCREATE on to DefDlgProc, so
  // the window cannot work as a dialog. raw is only compared here, never followed.
  if (DD(hDlg) != raw) return 0;
  if (font) SendMessage(hDlg, WM_SETFONT, font, FALSE);
  for (const plx::DlgItemInfo& it : t.items) {
    // Creating an item runs window procedures, and one of them may have destroyed the dialog, so
    // this is asked again for each item.
    if (!IsWindow(hDlg)) return 0;
    const void* create = it.extra.empty() ? nullptr : it.extra.data();
    LPCSTR text = it.text.id ? MAKEINTRESOURCE(it.text.id) : it.text.text.c_str();
    HWND c = CreateWindowEx(WS_EX_NOPARENTNOTIFY, ItemClass(it), text, it.style | WS_CHILD, px(it.x), py(it.y),
                            px(it.cx), py(it.cy), hDlg, HMENU(it.id), instance, const_cast<void*>(create));
    if (!c) return 0;
    if (font) SendMessage(c, WM_SETFONT, font, FALSE);
    // The low four style bits hold the button kind only for the BUTTON class; other classes use
    // them differently, hence the class test. If several items are marked as default, the last one
    // wins.
    if ((it.style & 0x0F) == BS_DEFPUSHBUTTON && IsClass(c, "BUTTON"))
      if (DialogData* d = DD(hDlg)) d->defId = it.id;
  }
  if (!IsWindow(hDlg)) return 0;
  HWND first = GetNextDlgTabItem(hDlg, 0, FALSE);
  // A nonzero answer asks for the default focus, zero means the procedure placed the focus itself.
  // The first control is looked up again because the procedure may have hidden, disabled or
  // destroyed the one it was offered.
  if (SendMessage(hDlg, WM_INITDIALOG, first, param) && IsWindow(hDlg)) {
    first = GetNextDlgTabItem(hDlg, 0, FALSE);
    if (first) SetDialogFocus(hDlg, first);
  }
  if (!IsWindow(hDlg)) return 0;
  if ((t.style & WS_VISIBLE) || modal) ShowWindow(hDlg, SW_SHOWNORMAL);
  // The hook may end or destroy the dialog, so the handle is checked once more before it is
  // returned.
  if (g_dialogHook && IsWindow(hDlg)) g_dialogHook(hDlg, name);
  unmade.armed = false;
  return IsWindow(hDlg) ? hDlg : 0;
}

void Record(LPCSTR name, HWND hDlg, int result, bool hooked) {
  PLXAUTORECORD rec{};
  rec.kind = PLXREC_DIALOG;
  // A name can be an integer id packed into the pointer; it must be told apart before anything
  // reads it as a string.
  if (name && IS_INTRESOURCE(name)) rec.templateId = WORD(uintptr_t(name));
  else if (name) strncpy(rec.name, name, sizeof rec.name - 1);
  if (IsWindow(hDlg)) GetWindowText(hDlg, rec.caption, sizeof rec.caption);
  rec.result = result;
  rec.answeredByHook = hooked;
  AddRecord(rec);
}

// The nested loop of a modal dialog. The owner is disabled meanwhile; whatever way the loop is
// left (EndDialog, a C++ exception from a window procedure), the owner is enabled again and the
// dialog destroyed.
int RunModal(HINSTANCE instance, const void* data, size_t size, HWND owner, DLGPROC proc, LPARAM param, LPCSTR name) {
  if (owner) owner = ChildOrOwnerTop(owner);
  struct OwnerGuard {
    HWND owner = 0;
    bool reenable = false;
    HWND dialog = 0;
    ~OwnerGuard() {
      // The owner is enabled before the dialog is destroyed, because a disabled window can't take
      // over activation and it could go to some unrelated window instead.
      if (reenable && IsWindow(owner)) EnableWindow(owner, TRUE);
      if (IsWindow(dialog)) DestroyWindow(dialog);
      if (IsWindow(owner) && reenable) SetActiveWindow(owner);
    }
  } guard;
  guard.owner = owner;
  // An owner that is already disabled is left so on the way out as well: whoever disabled it, such
  // as an outer modal dialog, decides when it is enabled again.
  if (W(owner) && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    guard.reenable = true;
  }
  bool hooked = g_dialogHook != nullptr;
  // Copied before any dialog code runs, so the record made at the end does not depend on the
  // caller's string still being intact.
  std::string savedName = name && !IS_INTRESOURCE(name) ? std::string(name) : std::string();
  HWND hDlg = CreateFromTemplate(instance, data, size, owner, proc, param, name, true);
  guard.dialog = hDlg;
  if (!hDlg) return -1;
  MSG m;
  // The state is fetched anew on each turn, since handling a message can destroy the dialog and
  // free it. A pointer kept across the loop would dangle.
  while (DD(hDlg) && !DD(hDlg)->ended) {
    if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        // The quit message is put back so that the outer message loop sees it too. If EndDialog
        // was not called, the result is then still its initial 0.
        PostQuitMessage(int(m.wParam));
        break;
      }
      if (!IsDialogMessage(hDlg, &m)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
      continue;
    }
    Window* dw = W(hDlg);
    // Sent only when the queue is empty. The owner's handler may end the dialog or post messages,
    // so both are checked again before the loop goes to sleep.
    if (dw && !(dw->style & DS_NOIDLEMSG) && W(owner)) SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, hDlg);
    if (!DD(hDlg) || DD(hDlg)->ended || PeekMessage(&m, 0, 0, 0, PM_NOREMOVE)) continue;
    if (!S().headless) WaitMessage();
    if (!S().headless && PeekMessage(&m, 0, 0, 0, PM_NOREMOVE)) continue;
    // Nobody will answer (headless, or nothing can ever arrive): the dialog is cancelled as
    // pressing Escape would, so its procedure cleans up as it does then; one that ignores
    // IDCANCEL ends all the same.
    SendMessage(hDlg, WM_COMMAND, IDCANCEL, MAKELPARAM(GetDlgItem(hDlg, IDCANCEL), BN_CLICKED));
    if (DD(hDlg) && !DD(hDlg)->ended) EndDialog(hDlg, IDCANCEL);
    break;
  }
  // A dialog destroyed without EndDialog has no stored result left and counts as cancelled.
  int result = DD(hDlg) ? DD(hDlg)->result : IDCANCEL;
  // Must come before guard goes out of scope: Record reads the caption from the window, which
  // guard destroys.
  Record(savedName.empty() ? name : savedName.c_str(), hDlg, result, hooked);
  return result;
}

// A template handed over by pointer alone: its global block gives the bound when there is one.
size_t BoundOf(const void* p) {
  // The size matters because the parser needs a limit to read within; a pointer outside any global
  // block gets 65535 bytes.
  if (HGLOBAL h = PlxGlobalHandleFromPtr(p)) return GlobalSize(h);
  return 0xFFFF;
}

}  // namespace

}  // namespace plx::user

using namespace plx::user;

// ---- Creating dialogs ----------------------------------------------------------------------

PLXAPI int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  // A missing resource gives -1, the same value RunModal returns when the dialog can't be created,
  // while CreateDialogParam reports both cases as 0.
  LoadedResource res(instance, templateName, RT_DIALOG);
  if (!res) return -1;
  return RunModal(instance, res.data(), res.size(), owner, proc, param, templateName);
}

PLXAPI int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return DialogBoxParam(instance, templateName, owner, proc, 0);
}

PLXAPI int DialogBoxIndirectParam(HINSTANCE instance, HGLOBAL dlgTemplate, HWND owner, DLGPROC proc, LPARAM param) {
  // The block stays locked until the modal loop has returned, as data lives to the end of this
  // function.
  GlobalLocked<const BYTE> data(dlgTemplate);
  if (!data) return -1;
  return RunModal(instance, data.get(), data.bytes(), owner, proc, param, nullptr);
}

PLXAPI int DialogBoxIndirect(HINSTANCE instance, HGLOBAL dlgTemplate, HWND owner, DLGPROC proc) {
  return DialogBoxIndirectParam(instance, dlgTemplate, owner, proc, 0);
}

PLXAPI int PlxDialogBoxFromMemory(HINSTANCE instance, const void* dlgTemplate, DWORD size, HWND owner, DLGPROC proc,
                                  LPARAM param) {
  return RunModal(instance, dlgTemplate, size, owner, proc, param, nullptr);
}

PLXAPI HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  LoadedResource res(instance, templateName, RT_DIALOG);
  if (!res) return 0;
  return CreateFromTemplate(instance, res.data(), res.size(), owner, proc, param, templateName, false);
}

PLXAPI HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return CreateDialogParam(instance, templateName, owner, proc, 0);
}

PLXAPI HWND CreateDialogIndirectParam(HINSTANCE instance, const void* dlgTemplate, HWND owner, DLGPROC proc,
                                      LPARAM param) {
  return CreateFromTemplate(instance, dlgTemplate, BoundOf(dlgTemplate), owner, proc, param, nullptr, false);
}

PLXAPI HWND CreateDialogIndirect(HINSTANCE instance, const void* dlgTemplate, HWND owner, DLGPROC proc) {
  return CreateDialogIndirectParam(instance, dlgTemplate, owner, proc, 0);
}

// Only marks the dialog as ended and stores the result; the calling procedure goes on running in a
// live window. RunModal leaves its loop at the next test and destroys the window. A modeless
// dialog is neither hidden nor destroyed here, so its owner has to call DestroyWindow.
PLXAPI void EndDialog(HWND hDlg, int result) {
  DialogData* d = DD(hDlg);
  if (!d) return;
  d->ended = true;
  d->result = result;
  if (d->modal) ShowWindow(hDlg, SW_HIDE);
}

// Returns the previous hook so that the caller can put it back; null turns the hook off.
PLXAPI PLXDIALOGHOOK PlxSetDialogHook(PLXDIALOGHOOK hook) {
  PLXDIALOGHOOK old = g_dialogHook;
  g_dialogHook = hook;
  return old;
}

// ---- The dialog manager --------------------------------------------------------------------

PLXAPI BOOL IsDialogMessage(HWND hDlg, MSG* msg) {
  if (!msg || !W(hDlg)) return FALSE;
  // FALSE leaves the message to the caller's loop. TRUE means it was handled or already dispatched
  // here, and dispatching it again would deliver it twice.
  if (msg->hwnd != hDlg && !IsChild(hDlg, msg->hwnd)) return FALSE;
  HWND target = msg->hwnd;
  // The control is shown the message itself, so it can claim this one key and leave others to the
  // dialog.
  UINT code = DlgCode(target, msg);
  if (msg->message == WM_KEYDOWN && !(code & DLGC_WANTALLKEYS)) {
    switch (msg->wParam) {
      case VK_TAB:
        // Leaving the switch here sends the key on to the control through the normal dispatch at
        // the end.
        if (code & DLGC_WANTTAB) break;
        if (HWND next = GetNextDlgTabItem(hDlg, GetFocus(), GetKeyState(VK_SHIFT) < 0)) SetDialogFocus(hDlg, next);
        return TRUE;
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN: {
        if (code & DLGC_WANTARROWS) break;
        bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
        HWND next = GetNextDlgGroupItem(hDlg, GetFocus(), back);
        // In a group with one usable control the search comes back to that control, and nothing
        // needs to move.
        if (next && next != GetFocus()) {
          SetDialogFocus(hDlg, next);
          // Moving onto an automatic radio button checks it.
          if ((DlgCode(next, nullptr) & DLGC_RADIOBUTTON) && (GetWindowLong(next, GWL_STYLE) & 0x0F) == BS_AUTORADIOBUTTON)
            SendMessage(next, BM_CLICK, 0, 0);
        }
        return TRUE;
      }
      case VK_RETURN: {
        HWND focus = GetFocus();
        // A focused push button takes Enter ahead of the dialog's default. Otherwise DM_GETDEFID
        // decides, with IDOK as the fallback when it reports no default control.
        if (focus && IsChild(hDlg, focus) && (DlgCode(focus, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
          Command(hDlg, WORD(GetDlgCtrlID(focus)));
        } else {
          LRESULT def = SendMessage(hDlg, DM_GETDEFID, 0, 0);
          Command(hDlg, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : WORD(IDOK));
        }
        return TRUE;
      }
      case VK_ESCAPE:
        Command(hDlg, IDCANCEL);
        return TRUE;
    }
  }
  // Alt with a letter is tried as a mnemonic whatever has the focus. A plain letter is tried only
  // if the focused control doesn't want characters, so typing in an edit field does not press
  // buttons.
  if ((msg->message == WM_SYSCHAR) || (msg->message == WM_CHAR && !(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)))) {
    if (DoMnemonic(hDlg, UINT(msg->wParam))) return TRUE;
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

PLXAPI LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = W(hDlg);
  if (!w) return 0;
  // Takes over the state before the dialog procedure is looked up, so the procedure already sees
  // WM_NCCREATE. Clearing g_pending tells CreateFromTemplate that it no longer owns the state.
  if (msg == WM_NCCREATE && g_pending && !w->data) {
    w->data.reset(g_pending);
    g_pending = nullptr;
  }
  DialogData* d = DD(hDlg);
  if (d && d->proc) {
    // Cleared for each message, so that a procedure returning TRUE without setting a result yields
    // 0 and not the value left by an earlier message.
    SetWindowLong(hDlg, DWL_MSGRESULT, 0);
    BOOL r = d->proc(hDlg, msg, wParam, lParam);
    // The procedure may have destroyed the window, so both pointers are fetched again before they
    // are used.
    if (!(w = W(hDlg))) return r;
    d = DD(hDlg);
    if (r) {
      switch (msg) {
        // For these messages the procedure's return value is the answer itself. For others it only
        // says "handled", and the answer is read from DWL_MSGRESULT.
        case WM_CTLCOLOR:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
        case WM_INITDIALOG:
          return r;
      }
      return GetWindowLong(hDlg, DWL_MSGRESULT);
    }
  }
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(hDlg, IDCANCEL);
      // Closing is turned into a posted Cancel command, so the procedure decides what happens. A
      // disabled Cancel button blocks closing.
      if (!cancel || IsWindowEnabled(cancel)) PostMessage(hDlg, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
      return 0;
    }
    case WM_ERASEBKGND: {
      HDC hdc = HDC(wParam);
      // Sent to the dialog itself so that its procedure can supply the background brush.
      HBRUSH b = HBRUSH(SendMessage(hDlg, WM_CTLCOLOR, hdc, MAKELPARAM(hDlg, CTLCOLOR_DLG)));
      if (!b) b = SysBrush(COLOR_WINDOW);
      RECT rc;
      GetClientRect(hDlg, &rc);
      FillRect(hdc, &rc, b);
      return 1;
    }
    case WM_SETFOCUS:
      if (d && W(d->focusCtl) && IsChild(hDlg, d->focusCtl)) SetFocus(d->focusCtl);
      else if (HWND first = GetNextDlgTabItem(hDlg, 0, FALSE)) SetDialogFocus(hDlg, first);
      return 0;
    case WM_ACTIVATE:
      if (d && LOWORD(wParam) == WA_INACTIVE) {
        HWND f = GetFocus();
        // Remembers the focused control on deactivation, so that the branch below can return to it
        // when the dialog becomes active again.
        if (f && IsChild(hDlg, f)) d->focusCtl = f;
      } else if (d) {
        if (W(d->focusCtl) && IsChild(hDlg, d->focusCtl)) SetFocus(d->focusCtl);
        else if (HWND first = GetNextDlgTabItem(hDlg, 0, FALSE)) SetDialogFocus(hDlg, first);
      }
      return 0;
    case WM_NEXTDLGCTL: {
      // With a nonzero low word in lParam, wParam is the handle of the control to focus; otherwise
      // wParam is a direction, nonzero for the previous control.
      HWND next = LOWORD(lParam) ? HWND(wParam) : GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0);
      if (next) SetDialogFocus(hDlg, next);
      return 0;
    }
    case DM_GETDEFID:
      return d && GetDlgItem(hDlg, d->defId) ? MAKELRESULT(d->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (d) {
        d->defId = WORD(wParam);
        UpdateDefault(hDlg, GetFocus());
      }
      return TRUE;
    case WM_SETFONT:
      if (d) d->font = HFONT(wParam);
      return 0;
    case WM_GETFONT:
      return d ? d->font : 0;
    case WM_NCDESTROY:
      // Only the font made from the template is deleted. One set later through WM_SETFONT is in
      // font alone and stays with its owner.
      if (d && d->ownFont) {
        DeleteObject(d->ownFont);
        if (d->font == d->ownFont) d->font = 0;
        d->ownFont = 0;
      }
      break;
    case WM_CTLCOLOR:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      if (msg == WM_CTLCOLOR) return DefWindowProc(hDlg, msg, wParam, lParam);
      return msg == WM_COMPAREITEM ? 0 : -1;
  }
  return DefWindowProc(hDlg, msg, wParam, lParam);
}

// ---- Dialog items --------------------------------------------------------------------------

PLXAPI HWND GetDlgItem(HWND hDlg, int id) {
  Window* w = W(hDlg);
  if (!w) return 0;
  for (HWND c : w->children) {
    Window* cw = W(c);
    if (cw && cw->id == WORD(id)) return c;
  }
  return 0;
}

PLXAPI UINT GetDlgItemText(HWND hDlg, int id, LPSTR out, int size) {
  if (out && size > 0) out[0] = 0;
  return UINT(GetWindowText(GetDlgItem(hDlg, id), out, size));
}

PLXAPI void SetDlgItemText(HWND hDlg, int id, LPCSTR text) { SetWindowText(GetDlgItem(hDlg, id), text); }

PLXAPI UINT GetDlgItemInt(HWND hDlg, int id, BOOL* translated, BOOL isSigned) {
  // Stays FALSE on every early return, which is how a caller tells a real 0 from text that is no
  // number.
  if (translated) *translated = FALSE;
  char text[64];
  if (!GetDlgItemText(hDlg, id, text, sizeof text)) return 0;
  const char* p = text;
  while (*p == ' ') ++p;
  bool neg = false;
  if (isSigned && *p == '-') {
    neg = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return 0;
  long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p - '0');
    // Tested after each digit, so v stays small however long the text is.
    if (v > 65535) return 0;  // too big for a 16-bit value
    ++p;
  }
  while (*p == ' ') ++p;
  if (*p) return 0;
  if (neg) v = -v;
  // The sign narrows the range: "40000" is accepted as unsigned but refused as signed, and
  // "-40000" passes the digit limit only to be refused here.
  if (isSigned && (v < -32768 || v > 32767)) return 0;
  if (translated) *translated = TRUE;
  return UINT(isSigned ? int(v) : int(v));
}

PLXAPI void SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned) {
  char text[16];
  // The value is cut to 16 bits first: 65535 is written as "-1" when signed and as "65535" when
  // not.
  if (isSigned) snprintf(text, sizeof text, "%d", int(int16_t(value)));
  else snprintf(text, sizeof text, "%u", unsigned(uint16_t(value)));
  SetDlgItemText(hDlg, id, text);
}

PLXAPI void CheckDlgButton(HWND hDlg, int id, UINT check) { SendDlgItemMessage(hDlg, id, BM_SETCHECK, check, 0); }

PLXAPI UINT IsDlgButtonChecked(HWND hDlg, int id) { return UINT(SendDlgItemMessage(hDlg, id, BM_GETCHECK, 0, 0)); }

PLXAPI void CheckRadioButton(HWND hDlg, int first, int last, int check) {
  // Both ends are included. A check value outside the range clears the whole group.
  for (int id = first; id <= last; ++id) CheckDlgButton(hDlg, id, id == check ? BST_CHECKED : BST_UNCHECKED);
}

PLXAPI LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(hDlg, id);
  return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

namespace plx::user {
// The dialog's own child that holds ctl (the edit of a combo box stands for the combo).
HWND DialogChildOf(HWND hDlg, HWND ctl) {
  // Climbs the parent chain until it meets a window whose parent is the dialog. A control outside
  // the dialog comes back unchanged, and callers then don't find it among the children.
  for (Window* w = W(ctl); w; w = W(w->parent))
    if (w->parent == hDlg) return w->hwnd;
  return ctl;
}
}  // namespace plx::user

PLXAPI HWND GetNextDlgTabItem(HWND hDlg, HWND ctl, BOOL previous) {
  Window* d = W(hDlg);
  if (!d || d->children.empty()) return 0;
  ctl = DialogChildOf(hDlg, ctl);
  std::vector<HWND> kids = d->children;
  int n = int(kids.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (kids[size_t(i)] == ctl) at = i;
  if (at < 0) {
    // No starting point: the first (or last) control that takes tabs.
    for (int k = 0; k < n; ++k) {
      HWND c = kids[size_t(previous ? n - 1 - k : k)];
      if (Tabbable(c)) return c;
    }
    return 0;
  }
  for (int k = 1; k <= n; ++k) {
    // Steps round the list in either direction; adding n keeps the index from going negative. With
    // n = 5 and at = 0, one step back is ((-1) % 5 + 5) % 5 = 4, the last child. At k = n the
    // starting control itself is tried.
    int i = ((at + (previous ? -k : k)) % n + n) % n;
    if (Tabbable(kids[size_t(i)])) return kids[size_t(i)];
  }
  return ctl;
}

PLXAPI HWND GetNextDlgGroupItem(HWND hDlg, HWND ctl, BOOL previous) {
  Window* d = W(hDlg);
  ctl = DialogChildOf(hDlg, ctl);
  if (!d || !W(ctl) || !IsChild(hDlg, ctl)) return GetNextDlgTabItem(hDlg, 0, FALSE);
  std::vector<HWND> kids = d->children;
  auto it = std::find(kids.begin(), kids.end(), ctl);
  if (it == kids.end()) return 0;
  // The group: from the WS_GROUP control at or before ctl to the control before the next one.
  size_t i = size_t(it - kids.begin()), start = i, end = i;
  while (start > 0 && !(W(kids[start]) && (W(kids[start])->style & WS_GROUP))) --start;
  while (end + 1 < kids.size() && !(W(kids[end + 1]) && (W(kids[end + 1])->style & WS_GROUP))) ++end;
  size_t size = end - start + 1;
  for (size_t k = 1; k <= size; ++k) {
    // Wraps inside the group without going below zero in unsigned arithmetic. In a group of 3 with
    // ctl first, one step back is (0 + 3 - 1) % 3 = 2, the last member; k = 3 leads back to ctl.
    size_t off = ((i - start) + (previous ? size - (k % size) : k)) % size;
    HWND c = kids[start + off];
    Window* cw = W(c);
    if (cw && (cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED)) return c;
  }
  return ctl;
}

// Converts in place with the units of this dialog's own font, as its items were placed. A window
// that isn't a dialog uses the system font's units.
PLXAPI void MapDialogRect(HWND hDlg, RECT* rc) {
  if (!rc) return;
  int ux, uy;
  if (DialogData* d = DD(hDlg)) {
    ux = d->unitX;
    uy = d->unitY;
  } else {
    DWORD units = GetDialogBaseUnits();
    ux = LOWORD(units);
    uy = HIWORD(units);
  }
  rc->left = MulDiv(rc->left, ux, 4);
  rc->right = MulDiv(rc->right, ux, 4);
  rc->top = MulDiv(rc->top, uy, 8);
  rc->bottom = MulDiv(rc->bottom, uy, 8);
}

PLXAPI DWORD GetDialogBaseUnits(void) {
  int cx, cy;
  BaseUnits(0, &cx, &cy);
  return DWORD(MAKELONG(cx, cy));
}

namespace plx::user {
void RegisterDialogClass() {
  // DefDlgProc keeps its message result in the window's extra bytes, so the class has to reserve
  // room for them.
  RegisterSystemClass("#32770", 0x8002, CS_SAVEBITS, DefDlgProc, DLGWINDOWEXTRA + 8, 0, LoadCursor(0, IDC_ARROW));
}
}  // namespace plx::user
