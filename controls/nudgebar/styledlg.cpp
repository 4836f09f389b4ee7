// The dialog editor's interface: the control information block, the style flags as text and the
// style dialog.
#include <windows.h>

#include <cstring>

#include <plx/locked.h>

#include "library.h"

namespace {

// Serves a dialog editor that places the control: it hands out a block describing two control
// types, spells style bits as text, and edits a style block in a modal dialog. The dialog
// procedure gets no pointer of its own, so the block's handle and the editor's two id routines
// reach it through g_styleDialog, which must be filled before the dialog starts. InitDialog copies
// the block into the controls and Accept alone writes it back, so Cancel leaves the block as it
// was.
enum : int {
  kIdEdit = 100,
  kTextEdit = 101,
  kVertical = 102,
  kHorizontal = 103,
  kHasRange = 104,
  kNoPeg = 105,
  kInvert = 106,
};

// One style dialog at a time: the block and the editor's routines it was given.
struct StyleDialogState {
  HGLOBAL style = 0;
  LPFNSTRTOID strToId = nullptr;
  LPFNIDTOSTR idToStr = nullptr;
} g_styleDialog;

void FillType(CTLTYPE* t, WORD width, WORD height, DWORD style, UINT description) {
  t->wType = 0;
  t->wWidth = width;
  t->wHeight = height;
  t->dwStyle = style;
  LoadString(g_nbInstance, description, t->szDescr, sizeof t->szDescr);
}

// Validates the range text of edit 101; an out-of-range position only warns.
bool ValidateText(HWND dlg) {
  char text[60];
  GetDlgItemText(dlg, kTextEdit, text, sizeof text);
  NbRange r;
  bool parsed = NbParseRange(text, &r);
  bool outside = parsed && (r.position < r.minimum || r.position > r.maximum);
  if (parsed && !outside) return true;
  if (outside) {
    char message[80], caption[32];
    LoadString(g_nbInstance, 10, message, sizeof message);
    LoadString(g_nbInstance, 0, caption, sizeof caption);
    MessageBox(dlg, message, caption, MB_ICONEXCLAMATION);
  } else {
    MessageBeep(0);
  }
  // Both failures land here, so the user can retype at once. The selection travels in lParam,
  // start in the low word and end in the high word.
  HWND edit = GetDlgItem(dlg, kTextEdit);
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 32767));
  // An outside position still returns true: "1,5,9" warns and is then accepted, while "1,5" beeps
  // and keeps the dialog open.
  return parsed;
}

void InitDialog(HWND dlg) {
  CTLSTYLE* s = static_cast<CTLSTYLE*>(GlobalLock(g_styleDialog.style));
  if (!s) return;
  char id[32] = "";
  if (g_styleDialog.idToStr) g_styleDialog.idToStr(s->wId, id, sizeof id);
  SetDlgItemText(dlg, kIdEdit, id);
  // One byte longer than the field, so a title that fills szTitle without a terminator still ends.
  char title[sizeof s->szTitle + 1];
  std::memcpy(title, s->szTitle, sizeof s->szTitle);
  title[sizeof s->szTitle] = 0;
  SetDlgItemText(dlg, kTextEdit, title);
  if (s->dwStyle & NBS_VERTICAL) CheckRadioButton(dlg, kVertical, kHorizontal, kVertical);
  if (s->dwStyle & NBS_HORIZONTAL) CheckRadioButton(dlg, kVertical, kHorizontal, kHorizontal);
  CheckDlgButton(dlg, kHasRange, (s->dwStyle & NBS_TEXTHASRANGE) ? 1 : 0);
  CheckDlgButton(dlg, kNoPeg, (s->dwStyle & NBS_NOPEGSCROLL) ? 1 : 0);
  CheckDlgButton(dlg, kInvert, (s->dwStyle & NBS_INVERTRANGE) ? 1 : 0);
  GlobalUnlock(g_styleDialog.style);
}

void Accept(HWND dlg) {
  if (IsDlgButtonChecked(dlg, kHasRange) && !ValidateText(dlg)) return;
  char id[32];
  GetDlgItemText(dlg, kIdEdit, id, sizeof id);
  DWORD answer = g_styleDialog.strToId ? g_styleDialog.strToId(id) : 0;
  // The low word says whether the id text was understood and the high word carries the id:
  // MAKELONG(1, 77) stores 77. A zero low word keeps the dialog open.
  if (!LOWORD(answer)) return;
  CTLSTYLE* s = static_cast<CTLSTYLE*>(GlobalLock(g_styleDialog.style));
  if (!s) {
    EndDialog(dlg, 0);
    return;
  }
  WORD low = IsDlgButtonChecked(dlg, kVertical) ? NBS_VERTICAL : NBS_HORIZONTAL;
  if (IsDlgButtonChecked(dlg, kHasRange)) low |= NBS_TEXTHASRANGE;
  if (IsDlgButtonChecked(dlg, kNoPeg)) low |= NBS_NOPEGSCROLL;
  if (IsDlgButtonChecked(dlg, kInvert)) low |= NBS_INVERTRANGE;
  // The high word holds window styles such as WS_CHILD, which this dialog does not edit, so it is
  // kept; the low word is rebuilt from the buttons.
  s->dwStyle = (s->dwStyle & 0xFFFF0000u) | low;
  s->wId = HIWORD(answer);
  GetDlgItemText(dlg, kTextEdit, s->szTitle, sizeof s->szTitle);
  GlobalUnlock(g_styleDialog.style);
  EndDialog(dlg, 1);
}

}  // namespace

PLXAPI HGLOBAL HCTLINFO(void) {
  // The caller owns the returned handle and frees it.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 512);
  if (!h) return 0;
  CTLINFO* info = static_cast<CTLINFO*>(GlobalLock(h));
  if (!info) {
    GlobalFree(h);
    return 0;
  }
  info->wVersion = 64;
  info->wCtlTypes = 2;
  LoadString(g_nbInstance, 0, info->szClass, sizeof info->szClass);
  LoadString(g_nbInstance, 1, info->szTitle, sizeof info->szTitle);
  FillType(&info->Type[0], 11, 20, WS_CHILD | WS_VISIBLE | NBS_VERTICAL, 3);
  FillType(&info->Type[1], 21, 12, WS_CHILD | WS_VISIBLE | NBS_HORIZONTAL, 4);
  GlobalUnlock(h);
  return h;
}

PLXAPI WORD WTRANSLATECTLFLAGS(DWORD style, LPSTR buffer, int16_t size) {
  if (!buffer || size <= 0) return 0;
  // One byte is held back for the terminator. length never passes room, so the unsigned room -
  // length in append cannot wrap.
  size_t room = size_t(size) - 1, length = 0;
  buffer[0] = 0;
  auto append = [&](UINT id) {
    char text[32];
    int n = LoadString(g_nbInstance, id, text, sizeof text);
    size_t take = n > 0 ? size_t(n) : 0;
    if (take > room - length) take = room - length;
    std::memcpy(buffer + length, text, take);
    length += take;
    buffer[length] = 0;
  };
  append((style & NBS_HORIZONTAL) ? 6 : 5);
  if (style & NBS_TEXTHASRANGE) append(7);
  if (style & NBS_NOPEGSCROLL) append(8);
  if (style & NBS_INVERTRANGE) append(9);
  // Only a whole trailing separator is cut: a text the buffer cut short keeps what it has.
  if (length >= 2 && buffer[length - 2] == '|' && buffer[length - 1] == ' ') {
    // With size 16 the text "NBS_VERTICAL | " fits whole and becomes "NBS_VERTICAL "; with size 15
    // it ends in "|" and stays.
    length -= 2;
    buffer[length] = 0;
  }
  return WORD(length);
}

PLXAPI BOOL FSHOWCTLSTYLEDLG(HWND owner, HGLOBAL style, LPFNSTRTOID strToId, LPFNIDTOSTR idToStr) {
  g_styleDialog = StyleDialogState{style, strToId, idToStr};
  return DialogBox(g_nbInstance, MAKEINTRESOURCE(1), owner, FCTLSTYLEDLGPROC);
}

PLXAPI BOOL FCTLSTYLEDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      if (!GlobalLock(g_styleDialog.style)) return 0;
      GlobalUnlock(g_styleDialog.style);
      InitDialog(dlg);
      return 1;
    }
    case WM_COMMAND:
      switch (wParam) {
        case kHasRange:
          // Ticking the box checks the text at once, but the result is ignored here; Accept checks
          // again before it saves.
          if (HIWORD(lParam) == BN_CLICKED && IsDlgButtonChecked(dlg, kHasRange)) ValidateText(dlg);
          break;
        case IDOK: Accept(dlg); break;
        case IDCANCEL: EndDialog(dlg, 0); break;
      }
      return 1;
  }
  return 0;
}
