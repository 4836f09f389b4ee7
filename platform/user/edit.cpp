// The EDIT control, single line: typing, selection, limits, the clipboard and notifications.
#include <algorithm>
#include <cstring>

#include "user/internal.h"

namespace plx::user {

namespace {

struct EditData : CtlBase {
  size_t selStart = 0, selEnd = 0;  // selEnd is where the caret is
  size_t limit = 30000;
  size_t scroll = 0;                // first character shown
  bool modified = false;
  bool focus = false;
  char password = 0;
  std::string undo;
  bool canUndo = false;
};

EditData* ED(HWND hwnd) { return DataOf<EditData>(hwnd); }

void Notify(HWND hwnd, UINT code) {
  if (Window* w = W(hwnd)) SendNotify(w->parent, hwnd, code);
}

std::string Shown(const Window* w, const EditData* e) {
  if (e->password || (w->style & ES_PASSWORD)) return std::string(w->text.size(), e->password ? e->password : '*');
  return w->text;
}

int Width(HWND hwnd, const std::string& s) {
  HDC hdc = GetDC(hwnd);
  if (!hdc) return int(s.size()) * 8;
  HGDIOBJ old = SelectObject(hdc, CtlFont(hwnd));
  int cx = TextWidth(hdc, s);
  SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
  return cx;
}

int Inner(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return std::max<int>(0, rc.right - rc.left - 2);
}

// Keeps the caret in view by moving the first shown character.
void ScrollToCaret(HWND hwnd) {
  Window* w = W(hwnd);
  EditData* e = ED(hwnd);
  if (!w || !e) return;
  std::string s = Shown(w, e);
  size_t caret = std::min(e->selEnd, s.size());
  if (caret < e->scroll) e->scroll = caret;
  int width = Inner(hwnd);
  while (e->scroll < caret && Width(hwnd, s.substr(e->scroll, caret - e->scroll)) > width) ++e->scroll;
  SetCaretPos(1 + Width(hwnd, s.substr(e->scroll, caret - e->scroll)), 1);
}

void Changed(HWND hwnd) {
  if (EditData* e = ED(hwnd)) e->modified = true;
  InvalidateRect(hwnd, nullptr, TRUE);
  Notify(hwnd, EN_UPDATE);
  Notify(hwnd, EN_CHANGE);
}

// Replaces the selection; answers false when nothing could go in.
bool Replace(HWND hwnd, std::string insert, bool byUser) {
  Window* w = W(hwnd);
  EditData* e = ED(hwnd);
  if (!w || !e) return false;
  if (w->style & ES_UPPERCASE)
    for (char& c : insert) c = char(toupper(static_cast<unsigned char>(c)));
  if (w->style & ES_LOWERCASE)
    for (char& c : insert) c = char(tolower(static_cast<unsigned char>(c)));
  insert.erase(std::remove_if(insert.begin(), insert.end(), [](char c) { return c == '\r' || c == '\n'; }),
               insert.end());
  size_t a = std::min(e->selStart, e->selEnd), b = std::max(e->selStart, e->selEnd);
  a = std::min(a, w->text.size());
  b = std::min(b, w->text.size());
  size_t room = e->limit > w->text.size() - (b - a) ? e->limit - (w->text.size() - (b - a)) : 0;
  bool cut = insert.size() > room;
  if (cut) insert.resize(room);
  std::string next = w->text.substr(0, a) + insert + w->text.substr(b);
  if (byUser && !(w->style & ES_AUTOHSCROLL) && Width(hwnd, next) > Inner(hwnd)) {
    // Without ES_AUTOHSCROLL the text must fit the control.
    MessageBeep(0);
    return false;
  }
  if (cut && byUser) Notify(hwnd, EN_MAXTEXT);
  if (insert.empty() && a == b) return false;
  e->undo = w->text;
  e->canUndo = true;
  w->text = next;
  e->selStart = e->selEnd = a + insert.size();
  ScrollToCaret(hwnd);
  Changed(hwnd);
  return !insert.empty() || a != b;
}

void SetSel(HWND hwnd, int start, int end) {
  Window* w = W(hwnd);
  EditData* e = ED(hwnd);
  if (!w || !e) return;
  size_t len = w->text.size();
  if (start < 0) {
    // No selection: the caret stays where the selection ended.
    e->selStart = e->selEnd = std::min(e->selEnd, len);
  } else {
    e->selStart = std::min<size_t>(size_t(start), len);
    e->selEnd = end < 0 ? len : std::min<size_t>(size_t(end), len);
  }
  ScrollToCaret(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void CopySelection(HWND hwnd) {
  Window* w = W(hwnd);
  EditData* e = ED(hwnd);
  if (!w || !e || e->selStart == e->selEnd || (w->style & ES_PASSWORD)) return;
  size_t a = std::min(e->selStart, e->selEnd), b = std::max(e->selStart, e->selEnd);
  std::string s = w->text.substr(a, b - a);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(s.size() + 1));
  if (!h) return;
  if (char* p = static_cast<char*>(GlobalLock(h))) {
    memcpy(p, s.c_str(), s.size() + 1);
    GlobalUnlock(h);
  }
  if (!OpenClipboard(hwnd)) {
    GlobalFree(h);
    return;
  }
  EmptyClipboard();
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
}

void Paste(HWND hwnd) {
  if (!OpenClipboard(hwnd)) return;
  std::string s;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(h))) {
      s.assign(p, strnlen(p, GlobalSize(h)));
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  if (!s.empty()) Replace(hwnd, s, true);
}

void Paint(HWND hwnd, HDC hdc) {
  Window* w = W(hwnd);
  EditData* e = ED(hwnd);
  if (!w || !e) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH bg = SendCtlColor(hwnd, hdc, CTLCOLOR_EDIT);
  FillRect(hdc, &rc, bg);
  HGDIOBJ old = SelectObject(hdc, CtlFont(hwnd));
  std::string s = Shown(w, e);
  size_t from = std::min(e->scroll, s.size());
  std::string vis = s.substr(from);
  SetBkMode(hdc, TRANSPARENT);
  if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  int x = rc.left + 1;
  if (w->style & ES_CENTER) x = rc.left + (rc.right - rc.left - TextWidth(hdc, vis)) / 2;
  else if (w->style & ES_RIGHT) x = rc.right - 1 - TextWidth(hdc, vis);
  TextOut(hdc, x, rc.top + 1, vis.c_str(), int(vis.size()));
  size_t a = std::min(e->selStart, e->selEnd), b = std::max(e->selStart, e->selEnd);
  if (a != b && (e->focus || (w->style & ES_NOHIDESEL))) {
    a = std::max(a, from);
    if (b > a) {
      int x0 = x + TextWidth(hdc, s.substr(from, a - from));
      int x1 = x + TextWidth(hdc, s.substr(from, b - from));
      TEXTMETRIC tm{};
      GetTextMetrics(hdc, &tm);
      RECT sel{x0, rc.top + 1, x1, rc.top + 1 + tm.tmHeight};
      FillRect(hdc, &sel, SysBrush(COLOR_HIGHLIGHT));
      SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      std::string part = s.substr(a, b - a);
      TextOut(hdc, x0, rc.top + 1, part.c_str(), int(part.size()));
    }
  }
  SelectObject(hdc, old);
}

size_t CharAt(HWND hwnd, int x) {
  Window* w = W(hwnd);
  EditData* e = ED(hwnd);
  std::string s = Shown(w, e);
  size_t i = std::min(e->scroll, s.size());
  for (; i < s.size(); ++i) {
    int mid = 1 + (Width(hwnd, s.substr(e->scroll, i - e->scroll)) + Width(hwnd, s.substr(e->scroll, i + 1 - e->scroll))) / 2;
    if (x < mid) break;
  }
  return i;
}

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = W(hwnd);
  if (!w) return 0;
  EditData* e = DataOf<EditData>(hwnd, msg);
  bool handled;
  LRESULT fr = CtlFontMessage(hwnd, e, msg, wParam, lParam, &handled);
  if (handled) return fr;
  if (!e) return DefWindowProc(hwnd, msg, wParam, lParam);
  bool readOnly = (w->style & ES_READONLY) != 0;
  switch (msg) {
    case WM_NCCREATE: {
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      e->selStart = e->selEnd = 0;
      return r;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      e->selStart = e->selEnd = 0;
      e->scroll = 0;
      e->modified = false;
      e->canUndo = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_UPDATE);
      Notify(hwnd, EN_CHANGE);
      return TRUE;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (hdc) Paint(hwnd, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETFOCUS: {
      e->focus = true;
      CreateCaret(hwnd, 0, 1, FontHeight(CtlFont(hwnd)));
      ScrollToCaret(hwnd);
      ShowCaret(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS:
      e->focus = false;
      DestroyCaret();
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetFocus(hwnd);
      if (msg == WM_LBUTTONDBLCLK) SetSel(hwnd, 0, -1);
      else {
        size_t at = CharAt(hwnd, int16_t(LOWORD(lParam)));
        if (GetKeyState(VK_SHIFT) < 0) e->selEnd = at;
        else e->selStart = e->selEnd = at;
        ScrollToCaret(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      SetCapture(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == hwnd && (wParam & MK_LBUTTON)) {
        e->selEnd = CharAt(hwnd, int16_t(LOWORD(lParam)));
        ScrollToCaret(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_CHAR: {
      UINT c = UINT(wParam) & 0xFF;
      if (c == 8) {
        if (readOnly) return 0;
        if (e->selStart == e->selEnd && e->selEnd > 0) e->selStart = e->selEnd - 1;
        Replace(hwnd, "", true);
        return 0;
      }
      if (c == 3) { CopySelection(hwnd); return 0; }         // Ctrl+C
      if (c == 22) { if (!readOnly) Paste(hwnd); return 0; } // Ctrl+V
      if (c == 24) {                                          // Ctrl+X
        if (!readOnly) {
          CopySelection(hwnd);
          Replace(hwnd, "", true);
        }
        return 0;
      }
      if (c < 32) return 0;
      if (readOnly) {
        MessageBeep(0);
        return 0;
      }
      Replace(hwnd, std::string(1, char(c)), true);
      return 0;
    }
    case WM_KEYDOWN: {
      bool shift = GetKeyState(VK_SHIFT) < 0;
      size_t len = w->text.size();
      size_t caret = e->selEnd;
      switch (wParam) {
        case VK_LEFT: caret = caret ? caret - 1 : 0; break;
        case VK_RIGHT: caret = std::min(caret + 1, len); break;
        case VK_HOME: caret = 0; break;
        case VK_END: caret = len; break;
        case VK_DELETE:
          if (readOnly) return 0;
          if (e->selStart == e->selEnd) e->selEnd = std::min(e->selEnd + 1, len);
          Replace(hwnd, "", true);
          return 0;
        default: return 0;
      }
      e->selEnd = caret;
      if (!shift) e->selStart = caret;
      ScrollToCaret(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_CUT:
      if (!readOnly) {
        CopySelection(hwnd);
        Replace(hwnd, "", false);
      }
      return 0;
    case WM_COPY: CopySelection(hwnd); return 0;
    case WM_PASTE: if (!readOnly) Paste(hwnd); return 0;
    case WM_CLEAR: if (!readOnly) Replace(hwnd, "", false); return 0;
    case WM_UNDO:
    case EM_UNDO:
      if (e->canUndo) {
        std::swap(w->text, e->undo);
        e->selStart = 0;
        e->selEnd = w->text.size();
        Changed(hwnd);
      }
      return TRUE;
    case EM_CANUNDO: return e->canUndo;
    case EM_EMPTYUNDOBUFFER: e->canUndo = false; return 0;
    case EM_GETSEL: return MAKELRESULT(std::min(e->selStart, e->selEnd), std::max(e->selStart, e->selEnd));
    case EM_SETSEL: SetSel(hwnd, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))); return TRUE;
    case EM_REPLACESEL: Replace(hwnd, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", false); return 0;
    case EM_LIMITTEXT: e->limit = wParam ? std::min<size_t>(wParam, 30000) : 30000; return 0;
    case EM_GETMODIFY: return e->modified;
    case EM_SETMODIFY: e->modified = wParam != 0; return 0;
    case EM_GETLINECOUNT: return 1;
    case EM_LINEINDEX: return (int16_t(wParam) <= 0) ? 0 : -1;
    case EM_LINEFROMCHAR: return 0;
    case EM_LINELENGTH: return LRESULT(w->text.size());
    case EM_GETFIRSTVISIBLELINE: return 0;
    case EM_GETLINE: {
      // The buffer's first word holds its size.
      auto* buf = reinterpret_cast<char*>(lParam);
      if (!buf) return 0;
      WORD size;
      memcpy(&size, buf, 2);
      size_t n = std::min<size_t>(size, w->text.size());
      memcpy(buf, w->text.data(), n);
      return LRESULT(n);
    }
    case EM_SETREADONLY:
      if (wParam) w->style |= ES_READONLY;
      else w->style &= ~ES_READONLY;
      return TRUE;
    case EM_SETPASSWORDCHAR: e->password = char(wParam); InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case EM_GETPASSWORDCHAR: return BYTE(e->password ? e->password : ((w->style & ES_PASSWORD) ? '*' : 0));
    case EM_GETRECT:
      if (lParam) GetClientRect(hwnd, reinterpret_cast<RECT*>(lParam));
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
    case EM_SCROLL:
    case EM_LINESCROLL:
    case EM_FMTLINES:
    case EM_SETTABSTOPS:
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterEditClass() {
  RegisterSystemClass("EDIT", 0x8011, CS_DBLCLKS | CS_PARENTDC, EditProc, 0, 0, LoadCursor(0, IDC_IBEAM));
}

}  // namespace plx::user
