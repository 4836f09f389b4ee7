// The find dialog, the modal rule that keeps the task's other windows disabled while a view's
// dialog runs, and selections dropped on a window of the host's frame.
#include <cstring>

#include <utils.h>

#include "state.h"

namespace {

const char kMark[] = "Disabled by VAREVIRAZ";

enum : int { kText = 103, kMatchCase = 105, kForward = 106, kBackward = 107 };

PLXSEARCHINFO* g_search = nullptr;  // the find dialog's working record while it runs

bool Within(HWND w, HWND ancestor) {
  for (; w; w = GetParent(w))
    if (w == ancestor) return true;
  return false;
}

}  // namespace

void VwCentre(HWND dlg) {
  RECT r;
  GetWindowRect(dlg, &r);
  SetWindowPos(dlg, 0, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// A low word of 0 disables and marks; any other value undoes that for marked windows. The answer
// is 1 throughout, since 0 would end the enumeration early.
PLXAPI int16_t PLXVWTASKENUMPROC(HWND w, LPARAM lParam) {
  if (GetWindowLong(w, GWL_STYLE) & WS_CHILD) return 1;
  if (LOWORD(lParam) == 0) {
    // Only a window that can carry the mark is disabled, so the end never enables a window the
    // view did not disable.
    if (IsWindowEnabled(w) && SetProp(w, kMark, HANDLE(1))) EnableWindow(w, FALSE);
  } else if (GetProp(w, kMark)) {
    RemoveProp(w, kMark);
    EnableWindow(w, TRUE);
  }
  return 1;
}

namespace {
BOOL CALLBACK TaskEnum(HWND w, LPARAM lParam) { return PLXVWTASKENUMPROC(w, lParam); }
}  // namespace

// Dialogs of one view may nest: as the count moves 0, 1, 2, 1, 0, just the first step up and the
// last step down touch the windows.
VwModal::VwModal(PLXVIEWSTATE* vs) : vs_(vs) {
  if (vs_->modalCount++ == 0) EnumTaskWindows(GetCurrentTask(), TaskEnum, 0);
}

VwModal::~VwModal() {
  if (--vs_->modalCount == 0) EnumTaskWindows(GetCurrentTask(), TaskEnum, 1);
}

PLXAPI BOOL PLXVWSEARCHDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      g_search = reinterpret_cast<PLXSEARCHINFO*>(lParam);
      VwCentre(dlg);
      // The extra zero byte ends the string even when the record's text fills its whole field.
      char text[sizeof g_search->text + 1] = {};
      std::memcpy(text, g_search->text, sizeof g_search->text);
      SetDlgItemText(dlg, kText, text);
      CheckDlgButton(dlg, kMatchCase, g_search->matchCase & 1);
      CheckDlgButton(dlg, kForward, g_search->direction == 1);
      CheckDlgButton(dlg, kBackward, g_search->direction == 2);
      return TRUE;
    }
    case WM_COMMAND:
      if (wParam == IDOK && g_search) {
        char text[80];
        int n = GetDlgItemText(dlg, kText, text, sizeof text);
        // The text is stored without a terminator, so clearing the field first keeps the tail of a
        // longer earlier search from surviving behind it.
        std::memset(g_search->text, 0, sizeof g_search->text);
        std::memcpy(g_search->text, text, size_t(n));
        g_search->length = WORD(n);
        g_search->matchCase = IsDlgButtonChecked(dlg, kMatchCase) ? 1 : 2;
        g_search->origin = 4;
        g_search->direction = IsDlgButtonChecked(dlg, kForward) ? 1 : 2;
        EndDialog(dlg, n ? 1 : 0);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// Returns -1 when the dialog was cancelled, confirmed with an empty text or could not be shown,
// otherwise 0 or 1 from the answer of the view's search. The dialog edits a copy, so the host's
// record changes only after a confirmed search.
LRESULT VwFindDialog(PLXVIEWSTATE* vs, HWND owner, PLXSEARCHINFO* host) {
  HWND view = vs->view;
  int confirmed;
  PLXSEARCHINFO work{};
  {
    VwModal modal(vs);
    // Must follow the VwModal constructor, which would otherwise disable this window again.
    EnableWindow(_UTGETTOPPARENT(view), TRUE);
    if (host) {
      work = *host;
    } else {
      work.matchCase = 2;
      work.origin = 4;
      work.direction = 1;
    }
    confirmed = DialogBoxParam(g_lib.instance, MAKEINTRESOURCE(800), IsWindow(owner) ? owner : 0, PLXVWSEARCHDLGPROC,
                               reinterpret_cast<LPARAM>(&work));
    // The record lives on this stack frame, so the pointer must not outlast the dialog.
    g_search = nullptr;
    if (confirmed > 0) {
      LRESULT found = SendMessage(view, PLXVW_FINDTEXT, 0, reinterpret_cast<LPARAM>(&work));
      if (host) *host = work;
      return found == 0 ? 0 : 1;
    }
  }
  return -1;
}

void VwDropReport(PLXVIEWSTATE* vs, const PLXDRAGINFO* engine) {
  if (!engine) return;
  POINT p{engine->dropX, engine->dropY};
  HWND under = WindowFromPoint(p);
  HWND frame = vs->dropTarget;
  if (!under || Within(under, vs->view)) return;
  if (GetWindowTask(under) != GetWindowTask(vs->view) || !frame) return;
  if (!IsWindow(frame) || under == frame || !Within(under, frame)) return;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof(PLXDRAGINFO));
  if (!h) return;
  auto* d = static_cast<PLXDRAGINFO*>(GlobalLock(h));
  std::memcpy(d, engine, sizeof *d);
  d->view = vs->view;
  d->viewId = WORD(GetDlgCtrlID(vs->view));
  d->droppedOn = under;
  d->droppedOnId = WORD(GetDlgCtrlID(under));
  GlobalUnlock(h);
  // The frame's direct child gets the message: for an edit inside a panel inside the frame, the
  // panel is told and droppedOn names the edit. The climb ends because Within has already found
  // the frame above.
  HWND child = under;
  while (GetParent(child) != frame) child = GetParent(child);
  // Once posted, the block belongs to the receiver; a failed post leaves it to be freed here.
  if (!PostMessage(child, PLXVN_TEXTNOTIFY, h, 0)) GlobalFree(h);
}
