// The layer's own window classes and what the standard controls share.
#include <algorithm>

#include "user/internal.h"

namespace plx::user {

// Registers the built-in window classes and supplies the font, colour and text helpers that
// controls share. CtlFontMessage stores the font a control is given and CtlFont finds it again for
// measuring and painting. The drawing helpers use the font and colours already selected into the
// device context, so a caller sets those first; DrawWrapped splits its text into lines and draws
// each through DrawLabel.
void RegisterScrollBarClass();
void RegisterButtonClasses();
void RegisterEditClass();
void RegisterListClasses();
void RegisterComboClass();
void RegisterDialogClass();
void RegisterMdiClass();

void RegisterSystemClasses() {
  RegisterScrollBarClass();
  RegisterButtonClasses();
  RegisterEditClass();
  RegisterListClasses();
  RegisterComboClass();
  RegisterDialogClass();
  RegisterMdiClass();
}

// Asks the parent for the colours of a control (Win16 packing: lParam is control, type).
HBRUSH SendCtlColor(HWND ctl, HDC hdc, UINT type) {
  Window* w = W(ctl);
  if (!w) return 0;
  // A child asks its parent, while a top-level window asks its owner.
  HWND parent = (w->style & WS_CHILD) ? w->parent : w->owner;
  HBRUSH b = 0;
  if (W(parent)) b = HBRUSH(SendMessage(parent, WM_CTLCOLOR, hdc, MAKELPARAM(ctl, type)));
  // If the parent gives no brush, the default handler picks one and also sets the text and
  // background colours.
  if (!b) b = HBRUSH(DefWindowProc(ctl, WM_CTLCOLOR, hdc, MAKELPARAM(ctl, type)));
  return b;
}

}  // namespace plx::user

using namespace plx::user;

PLXAPI int GetDlgCtrlID(HWND hwnd) {
  Window* w = W(hwnd);
  return w && (w->style & WS_CHILD) ? w->id : 0;
}

namespace plx::user {

HFONT CtlFont(HWND ctl) {
  Window* w = W(ctl);
  // The cast gives null for a window whose data is of another kind, which then gets the system
  // font, as does a control with no font set.
  if (w)
    if (auto* c = dynamic_cast<CtlBase*>(w->data.get()); c && c->font) return c->font;
  return HFONT(GetStockObject(SYSTEM_FONT));
}

int FontHeight(HFONT font) {
  HDC hdc = GetDC(0);
  if (!hdc) return 16;
  HGDIOBJ old = SelectObject(hdc, font);
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  SelectObject(hdc, old);
  ReleaseDC(0, hdc);
  return tm.tmHeight > 0 ? tm.tmHeight + tm.tmExternalLeading : 16;
}

int TextWidth(HDC hdc, const std::string& text) {
  SIZE sz{};
  if (!text.empty()) GetTextExtentPoint(hdc, text.c_str(), int(text.size()), &sz);
  return sz.cx;
}

namespace {
std::string StripPrefix(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // "&File" becomes "File" and "A&&B" becomes "A&B"; a lone & at the end is dropped.
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') out += '&';
      ++i;
      if (i < text.size() && text[i] != '&') out += text[i];
      continue;
    }
    out += text[i];
  }
  return out;
}
}  // namespace

void DrawLabel(HDC hdc, const std::string& raw, RECT rc, UINT align, bool vcenter, bool prefix) {
  std::string text = prefix ? StripPrefix(raw) : raw;
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  int w = TextWidth(hdc, text);
  int x = rc.left;
  if (align & DT_CENTER) x = rc.left + (rc.right - rc.left - w) / 2;
  else if (align & DT_RIGHT) x = rc.right - w;
  int y = vcenter ? rc.top + (rc.bottom - rc.top - tm.tmHeight) / 2 : rc.top;
  TextOut(hdc, x, y, text.c_str(), int(text.size()));
}

void DrawWrapped(HDC hdc, const std::string& raw, RECT rc, UINT align, bool prefix) {
  std::string text = prefix ? StripPrefix(raw) : raw;
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  int lineHeight = tm.tmHeight > 0 ? tm.tmHeight : 16;
  int width = rc.right - rc.left;
  int y = rc.top;
  size_t pos = 0;
  while (pos < text.size() && y < rc.bottom) {
    // The longest run of whole words that fits, or at least one character.
    size_t end = pos, lastBreak = std::string::npos;
    while (end < text.size() && text[end] != '\n') {
      if (text[end] == ' ') lastBreak = end;
      // The test on end lets one character through even if it is too wide, so the outer loop moves
      // forward.
      if (TextWidth(hdc, text.substr(pos, end - pos + 1)) > width && end > pos) break;
      ++end;
    }
    size_t cut = end;
    // If 8 characters fit, "hello world" overflows at index 8 and is cut back to the space at 5;
    // the next line starts at 6.
    if (end < text.size() && text[end] != '\n' && lastBreak != std::string::npos && lastBreak > pos) cut = lastBreak;
    RECT line{rc.left, y, rc.right, y + lineHeight};
    DrawLabel(hdc, text.substr(pos, cut - pos), line, align, false, false);
    y += lineHeight;
    pos = cut;
    // Spaces at the cut are skipped, but at most one newline, so a second newline gives an empty
    // line.
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\n')) {
      bool nl = text[pos] == '\n';
      ++pos;
      if (nl) break;
    }
  }
}

// The result counts only if handled is set, since 0 is also a valid answer.
LRESULT CtlFontMessage(HWND hwnd, CtlBase* c, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = false;
  if (!c) return 0;
  if (msg == WM_SETFONT) {
    c->font = HFONT(wParam);
    if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
    *handled = true;
    return 0;
  }
  if (msg == WM_GETFONT) {
    *handled = true;
    return c->font;
  }
  return 0;
}

}  // namespace plx::user
