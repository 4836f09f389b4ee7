// The EDIT control, single line: typing, selection, limits, the clipboard and notifications.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "user/internal.h"

namespace plx::user {

namespace {

// Holds what an edit needs beyond its Window, while the text itself stays in Window::text.
// Positions here are byte offsets into that text. selStart is the fixed end of a selection and
// selEnd the moving one, so selEnd may be the smaller: Shift+Left twice from 5 gives selStart 5,
// selEnd 3, and the range is [3, 5). Code that needs the range takes min and max first.
struct EditData : CtlBase {
  size_t selStart = 0, selEnd = 0;  // selEnd is where the caret is
  // Counted in bytes and enforced in Replace; WM_SETTEXT stores its text whole.
  size_t limit = 30000;
  // One column offset shared by all lines, so it can exceed the length of a short line and has to
  // be clamped per line.
  size_t scroll = 0;                // first column shown
  size_t top = 0;                   // first line shown (ES_MULTILINE)
  bool modified = false;
  bool focus = false;
  // Zero means no character was set; Shown then falls back to '*' if the style has ES_PASSWORD.
  char password = 0;
  // The whole text as it was before the last Replace, or after an undo the text that the undo took
  // away.
  std::string undo;
  bool canUndo = false;
};

EditData* ED(HWND hwnd) { return DataOf<EditData>(hwnd); }

void Notify(HWND hwnd, UINT code) {
  if (Window* w = W(hwnd)) SendNotify(w->parent, hwnd, code);
}

// The masked string has one character per byte of text, so offsets fit both strings. Line ends are
// masked too, which is why callers split lines with Lines(w) on the real text and not on this
// result.
std::string Shown(const Window* w, const EditData* e) {
  if (e->password || (w->style & ES_PASSWORD)) return std::string(w->text.size(), e->password ? e->password : '*');
  return w->text;
}

// Measures in the control's font on a DC of its own; the old font goes back in before the DC is
// released. Without a DC it assumes 8 pixels per character.
int Width(HWND hwnd, const std::string& s) {
  HDC hdc = GetDC(hwnd);
  if (!hdc) return int(s.size()) * 8;
  HGDIOBJ old = SelectObject(hdc, CtlFont(hwnd));
  int cx = TextWidth(hdc, s);
  SelectObject(hdc, old);
  ReleaseDC(hwnd, hdc);
  return cx;
}

// The 2 is one pixel of margin on each side, matching the 1 pixel offset at which Paint and
// ScrollToCaret place text.
int Inner(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return std::max<int>(0, rc.right - rc.left - 2);
}

bool Multi(const Window* w) { return (w->style & ES_MULTILINE) != 0; }

// Lines as (start, length) without their ends; a single-line edit has one. Lines end at
// CR LF (the control's own), or at a lone CR or LF.
struct Line {
  size_t start, length;
};
// "ab\r\ncd" gives (0, 2) and (4, 2). Text ending in a line end gets an empty last line, and empty
// text gets one empty line, so the result has at least one entry and callers may index it without
// a check.
std::vector<Line> Lines(const Window* w) {
  std::vector<Line> lines;
  const std::string& t = w->text;
  if (!Multi(w)) return {Line{0, t.size()}};
  size_t start = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '\r' && t[i] != '\n') continue;
    lines.push_back(Line{start, i - start});
    // Steps over the LF of a CR LF pair, which would otherwise count as a second, empty line.
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(Line{start, t.size() - start});
  return lines;
}

size_t LineOf(const std::vector<Line>& lines, size_t pos) {
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (pos < lines[i + 1].start) return i;
  return lines.size() - 1;
}

int LineHeight(HWND hwnd) { return std::max(1, FontHeight(CtlFont(hwnd))); }

// Keeps the caret in view by moving the first shown column (and line).
void ScrollToCaret(HWND hwnd) {
  Window* w = W(hwnd);
  EditData* e = ED(hwnd);
  if (!w || !e) return;
  std::string s = Shown(w, e);
  auto lines = Lines(w);
  size_t caret = std::min(e->selEnd, s.size());
  size_t li = LineOf(lines, caret);
  std::string line = s.substr(lines[li].start, lines[li].length);
  // A caret between CR and LF would lie past the line's characters, so it counts as the line's
  // end.
  size_t col = std::min(caret - lines[li].start, line.size());
  if (col < e->scroll) e->scroll = col;
  // Columns are dropped from the left until the text up to the caret fits. With 8 pixel
  // characters, width 40 and the caret at column 7, scroll goes from 0 to 2, leaving 5 characters
  // or 40 pixels.
  int width = Inner(hwnd);
  while (e->scroll < col && Width(hwnd, line.substr(e->scroll, col - e->scroll)) > width) ++e->scroll;
  int y = 1;
  if (Multi(w)) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Rounds down to whole lines, but at least one, so that the arithmetic on top below holds in a
    // very low control.
    size_t visible = size_t(std::max(1, (rc.bottom - 2) / LineHeight(hwnd)));
    if (li < e->top) e->top = li;
    if (li >= e->top + visible) e->top = li - visible + 1;
    y = 1 + int(li - e->top) * LineHeight(hwnd);
  }
  SetCaretPos(1 + Width(hwnd, line.substr(std::min(e->scroll, line.size()), col - std::min(e->scroll, col))), y);
}

// The flag is set before the parent is told, so a handler that asks EM_GETMODIFY already gets
// true. EN_UPDATE goes before EN_CHANGE.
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
  // Case folding and the removal of line ends come before the limit and width checks, so those
  // judge the text that will really be stored.
  if (w->style & ES_UPPERCASE)
    for (char& c : insert) c = char(toupper(static_cast<unsigned char>(c)));
  if (w->style & ES_LOWERCASE)
    for (char& c : insert) c = char(tolower(static_cast<unsigned char>(c)));
  // Lines treats a single-line edit as one line whatever it holds, so line ends are kept out here.
  if (!Multi(w))
    insert.erase(std::remove_if(insert.begin(), insert.end(), [](char c) { return c == '\r' || c == '\n'; }),
                 insert.end());
  size_t a = std::min(e->selStart, e->selEnd), b = std::max(e->selStart, e->selEnd);
  a = std::min(a, w->text.size());
  b = std::min(b, w->text.size());
  // Room is the limit less what stays after the selection goes: limit 10, 9 bytes of text and 3
  // selected leave 6, so 4 may go in. The comparison comes first because the unsigned subtraction
  // would wrap when the text is already over the limit.
  size_t room = e->limit > w->text.size() - (b - a) ? e->limit - (w->text.size() - (b - a)) : 0;
  bool cut = insert.size() > room;
  if (cut) insert.resize(room);
  std::string next = w->text.substr(0, a) + insert + w->text.substr(b);
  // Applies to typing and pasting. EM_REPLACESEL passes byUser as false and so skips both this
  // test and EN_MAXTEXT.
  if (byUser && !Multi(w) && !(w->style & ES_AUTOHSCROLL) && Width(hwnd, next) > Inner(hwnd)) {
    // Without ES_AUTOHSCROLL the text must fit the control.
    MessageBeep(0);
    return false;
  }
  if (cut && byUser) Notify(hwnd, EN_MAXTEXT);
  // Nothing to insert and nothing to remove, for example Backspace at position 0 or typing into a
  // full control. Leaving here keeps the undo text and the modified flag as they were.
  if (insert.empty() && a == b) return false;
  e->undo = w->text;
  e->canUndo = true;
  w->text = next;
  // The selection collapses to a caret behind the inserted text. This and the new text must be in
  // place before ScrollToCaret, which reads both.
  e->selStart = e->selEnd = a + insert.size();
  ScrollToCaret(hwnd);
  Changed(hwnd);
  return !insert.empty() || a != b;
}

// A negative end means the end of the text, so (0, -1) selects everything, as a double click does.
// A negative start drops the selection. Both ends are clamped to the text, and end may lie before
// start.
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
  // CF_TEXT data ends with a NUL, hence the extra byte.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(s.size() + 1));
  if (!h) return;
  if (char* p = static_cast<char*>(GlobalLock(h))) {
    memcpy(p, s.c_str(), s.size() + 1);
    GlobalUnlock(h);
  }
  // The block belongs to this function until the clipboard takes it, so it has to be freed if the
  // clipboard can't be opened.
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
      // The block's size bounds the search in case the data has no NUL.
      s.assign(p, strnlen(p, GlobalSize(h)));
      GlobalUnlock(h);
    }
  }
  // The text has been copied out, so the clipboard can be closed before Replace notifies the
  // parent, whose handler may want to open it.
  CloseClipboard();
  if (!s.empty()) Replace(hwnd, s, true);
}

void Paint(HWND hwnd, HDC hdc) {
  Window* w = W(hwnd);
  EditData* e = ED(hwnd);
  if (!w || !e) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Must come before GetTextColor below, so that a text colour set on the DC during this call is
  // the one used.
  HBRUSH bg = SendCtlColor(hwnd, hdc, CTLCOLOR_EDIT);
  FillRect(hdc, &rc, bg);
  HGDIOBJ old = SelectObject(hdc, CtlFont(hwnd));
  std::string s = Shown(w, e);
  auto lines = Lines(w);
  SetBkMode(hdc, TRANSPARENT);
  COLORREF text = IsWindowEnabled(hwnd) ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
  int lineHeight = LineHeight(hwnd);
  size_t a = std::min(e->selStart, e->selEnd), b = std::max(e->selStart, e->selEnd);
  // Without focus the selection is kept but not drawn, unless ES_NOHIDESEL is set. That is why
  // focus changes invalidate the control.
  bool showSel = a != b && (e->focus || (w->style & ES_NOHIDESEL));
  for (size_t li = Multi(w) ? e->top : 0; li < lines.size(); ++li) {
    int y = rc.top + 1 + int(li - (Multi(w) ? e->top : 0)) * lineHeight;
    if (y >= rc.bottom) break;
    size_t start = lines[li].start, len = lines[li].length;
    size_t from = std::min(e->scroll, len);
    std::string vis = s.substr(start + from, len - from);
    int x = rc.left + 1;
    if (w->style & ES_CENTER) x = rc.left + (rc.right - rc.left - TextWidth(hdc, vis)) / 2;
    else if (w->style & ES_RIGHT) x = rc.right - 1 - TextWidth(hdc, vis);
    SetTextColor(hdc, text);
    TextOut(hdc, x, y, vis.c_str(), int(vis.size()));
    // The whole line has been drawn in the normal colour by now; the selected part is painted over
    // it.
    if (!showSel) continue;
    // The part of the selection on this line.
    size_t s0 = std::max(a, start + from), s1 = std::min(b, start + len);
    if (s1 <= s0) continue;
    int x0 = x + TextWidth(hdc, s.substr(start + from, s0 - start - from));
    int x1 = x + TextWidth(hdc, s.substr(start + from, s1 - start - from));
    RECT sel{x0, y, x1, y + lineHeight};
    FillRect(hdc, &sel, SysBrush(COLOR_HIGHLIGHT));
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    std::string part = s.substr(s0, s1 - s0);
    TextOut(hdc, x0, y, part.c_str(), int(part.size()));
  }
  SelectObject(hdc, old);
}

// Turns a client point into a text offset by comparing x with the middle of each character. With 8
// pixel characters the first middle is at 5, so x = 4 gives the position before the character and
// x = 5 the one after. Points beyond the line give its end, and points above the first row count
// as that row.
size_t CharAt(HWND hwnd, int x, int y) {
  Window* w = W(hwnd);
  EditData* e = ED(hwnd);
  std::string s = Shown(w, e);
  auto lines = Lines(w);
  size_t li = 0;
  if (Multi(w)) li = std::min(lines.size() - 1, e->top + size_t(std::max(0, y - 1) / LineHeight(hwnd)));
  std::string line = s.substr(lines[li].start, lines[li].length);
  size_t from = std::min(e->scroll, line.size()), i = from;
  for (; i < line.size(); ++i) {
    int mid = 1 + (Width(hwnd, line.substr(from, i - from)) + Width(hwnd, line.substr(from, i + 1 - from))) / 2;
    if (x < mid) break;
  }
  return lines[li].start + i;
}

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = W(hwnd);
  if (!w) return 0;
  EditData* e = DataOf<EditData>(hwnd, msg);
  bool handled;
  // The shared font handling sees the message first; the switch below gets what it did not handle.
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
    case WM_GETDLGCODE: {
      // Without these flags the dialog manager would use the arrow keys to move between controls.
      // DLGC_HASSETSEL lets it select the text when the control is tabbed to.
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // A multi-line edit with ES_WANTRETURN takes Enter from the dialog manager.
      auto* m = reinterpret_cast<MSG*>(lParam);
      if (Multi(w) && (w->style & ES_WANTRETURN) && m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN)
        code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      // The old offsets and undo text refer to text that is gone, so all are reset. Changed isn't
      // used here because it would set the modified flag.
      e->selStart = e->selEnd = 0;
      e->scroll = 0;
      e->top = 0;
      e->modified = false;
      e->canUndo = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_UPDATE);
      Notify(hwnd, EN_CHANGE);
      return TRUE;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so erasing first would only add flicker.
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
      // The caret exists only while the control has the focus. It is created hidden, so it is
      // positioned before it is shown.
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
      // Focus comes first because WM_SETFOCUS creates the caret that ScrollToCaret then moves.
      SetFocus(hwnd);
      if (msg == WM_LBUTTONDBLCLK) SetSel(hwnd, 0, -1);
      else {
        // The words are read as signed because, under capture, a drag can report points left of or
        // above the control, such as 0xFFFF for -1.
        size_t at = CharAt(hwnd, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
        if (GetKeyState(VK_SHIFT) < 0) e->selEnd = at;
        else e->selStart = e->selEnd = at;
        ScrollToCaret(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      SetCapture(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == hwnd && (wParam & MK_LBUTTON)) {
        e->selEnd = CharAt(hwnd, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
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
        // With no selection, the character before the caret is selected and Replace removes it. In
        // "ab\r\n" with the caret at 4, selStart goes to 3 and then to 2, so CR and LF go
        // together.
        if (e->selStart == e->selEnd && e->selEnd > 0) {
          e->selStart = e->selEnd - 1;
          // A line end goes as one.
          if (e->selStart > 0 && w->text[e->selStart] == '\n' && w->text[e->selStart - 1] == '\r') e->selStart--;
        }
        Replace(hwnd, "", true);
        return 0;
      }
      if ((c == '\r' || c == '\n') && Multi(w)) {
        if (readOnly) MessageBeep(0);
        else Replace(hwnd, "\r\n", true);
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
      // Drops the remaining control characters, among them Tab, and Enter in a single-line edit.
      if (c < 32) return 0;
      if (readOnly) {
        MessageBeep(0);
        return 0;
      }
      Replace(hwnd, std::string(1, char(c)), true);
      return 0;
    }
    // The movement keys compute a new caret and share the code after the switch, where Shift keeps
    // selStart as the anchor. Delete and unknown keys return early.
    case WM_KEYDOWN: {
      bool shift = GetKeyState(VK_SHIFT) < 0;
      bool ctrl = GetKeyState(VK_CONTROL) < 0;
      size_t len = w->text.size();
      size_t caret = std::min(e->selEnd, len);
      auto lines = Lines(w);
      size_t li = LineOf(lines, caret);
      auto crlf = [&](size_t at) { return at + 1 < len && w->text[at] == '\r' && w->text[at + 1] == '\n'; };
      switch (wParam) {
        case VK_LEFT:
          caret = caret ? caret - 1 : 0;
          // Keeps the caret from stopping between CR and LF: in "ab\r\ncd", Left from 4 goes to 2,
          // and Right from 2 goes to 4.
          if (caret > 0 && crlf(caret - 1)) --caret;
          break;
        case VK_RIGHT:
          caret = crlf(caret) ? caret + 2 : std::min(caret + 1, len);
          break;
        case VK_HOME: caret = (ctrl || !Multi(w)) ? 0 : lines[li].start; break;
        case VK_END: caret = (ctrl || !Multi(w)) ? len : lines[li].start + lines[li].length; break;
        case VK_UP:
        case VK_DOWN: {
          if (!Multi(w)) return 0;
          size_t col = caret - lines[li].start;
          // Up on the first line and Down on the last stay on that line. The column is counted in
          // bytes and cut to the length of the target line.
          size_t to = wParam == VK_UP ? (li ? li - 1 : 0) : std::min(li + 1, lines.size() - 1);
          caret = lines[to].start + std::min(col, lines[to].length);
          break;
        }
        case VK_DELETE:
          if (readOnly) return 0;
          if (e->selStart == e->selEnd) e->selEnd = crlf(e->selEnd) ? e->selEnd + 2 : std::min(e->selEnd + 1, len);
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
        // A swap, so a second undo brings the undone text back; canUndo therefore stays true.
        std::swap(w->text, e->undo);
        e->selStart = 0;
        e->selEnd = w->text.size();
        Changed(hwnd);
      }
      return TRUE;
    case EM_CANUNDO: return e->canUndo;
    case EM_EMPTYUNDOBUFFER: e->canUndo = false; return 0;
    case EM_GETSEL: return MAKELRESULT(std::min(e->selStart, e->selEnd), std::max(e->selStart, e->selEnd));
    // Both ends are packed in lParam. Reading them as signed words turns 0xFFFF into -1, which
    // SetSel treats specially.
    case EM_SETSEL: SetSel(hwnd, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))); return TRUE;
    case EM_REPLACESEL: Replace(hwnd, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", false); return 0;
    // Zero asks for the full 30000, and larger values are cut to it. That stays below 32767, the
    // most that the signed words of the position messages can carry.
    case EM_LIMITTEXT: e->limit = wParam ? std::min<size_t>(wParam, 30000) : 30000; return 0;
    case EM_GETMODIFY: return e->modified;
    case EM_SETMODIFY: e->modified = wParam != 0; return 0;
    case EM_GETLINECOUNT: return LRESULT(Lines(w).size());
    case EM_LINEINDEX: {
      auto lines = Lines(w);
      int16_t line = int16_t(wParam);
      // A negative index asks for the caret's line. A line past the last answers -1.
      size_t li = line < 0 ? LineOf(lines, e->selEnd) : size_t(line);
      return li < lines.size() ? LRESULT(lines[li].start) : -1;
    }
    case EM_LINEFROMCHAR: {
      auto lines = Lines(w);
      int16_t at = int16_t(wParam);
      return LRESULT(LineOf(lines, at < 0 ? std::min(e->selStart, e->selEnd) : std::min<size_t>(size_t(at), w->text.size())));
    }
    case EM_LINELENGTH: {
      auto lines = Lines(w);
      int16_t at = int16_t(wParam);
      // The argument is a character position, not a line number; a negative one means the caret's
      // line.
      return LRESULT(lines[LineOf(lines, at < 0 ? e->selEnd : std::min<size_t>(size_t(at), w->text.size()))].length);
    }
    case EM_GETFIRSTVISIBLELINE: return Multi(w) ? LRESULT(e->top) : 0;
    case EM_LINESCROLL:
      if (Multi(w)) {
        long lines = long(Lines(w).size());
        // Signed arithmetic lets a negative delta pass below zero before the clamp: top 2 with -5
        // gives 0. The caret stays where it is.
        e->top = size_t(std::clamp<long>(long(e->top) + int16_t(LOWORD(lParam)), 0, std::max(0L, lines - 1)));
        e->scroll = size_t(std::max<long>(0, long(e->scroll) + int16_t(HIWORD(lParam))));
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return TRUE;
    case EM_GETLINE: {
      // The buffer's first word holds its size; the line is copied without an end.
      auto* buf = reinterpret_cast<char*>(lParam);
      if (!buf) return 0;
      auto lines = Lines(w);
      size_t li = Multi(w) ? size_t(int16_t(wParam) < 0 ? 0 : int16_t(wParam)) : 0;
      if (li >= lines.size()) return 0;
      WORD size;
      // The size has to be read before the copy, which overwrites the same two bytes. No NUL is
      // written, so the caller must rely on the returned count.
      memcpy(&size, buf, 2);
      size_t n = std::min<size_t>(size, lines[li].length);
      memcpy(buf, w->text.data() + lines[li].start, n);
      return LRESULT(n);
    }
    // The flag stops typing, cutting, pasting and clearing; EM_REPLACESEL can still change the
    // text.
    case EM_SETREADONLY:
      if (wParam) w->style |= ES_READONLY;
      else w->style &= ~ES_READONLY;
      return TRUE;
    case EM_SETPASSWORDCHAR: e->password = char(wParam); InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case EM_GETPASSWORDCHAR: return BYTE(e->password ? e->password : ((w->style & ES_PASSWORD) ? '*' : 0));
    case EM_GETRECT:
      if (lParam) GetClientRect(hwnd, reinterpret_cast<RECT*>(lParam));
      return 0;
    // Accepted without effect, and kept from DefWindowProc.
    case EM_SETRECT:
    case EM_SETRECTNP:
    case EM_SCROLL:
    case EM_FMTLINES:
    case EM_SETTABSTOPS:
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterEditClass() {
  // CS_DBLCLKS is needed for the class to receive WM_LBUTTONDBLCLK, on which EditProc selects all.
  RegisterSystemClass("EDIT", 0x8011, CS_DBLCLKS | CS_PARENTDC, EditProc, 0, 0, LoadCursor(0, IDC_IBEAM));
}

}  // namespace plx::user
