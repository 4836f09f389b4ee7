// Headless automation: message boxes, help, the dialog hook and the record of what was asked.
#include <cstring>
#include <vector>

#include "user/internal.h"

namespace plx::user {

namespace {
// Answers message boxes and help requests without showing anything, and keeps a record of each
// request. MessageBox and WinHelp fill a record, let an installed hook decide the result, then
// store it through AddRecord and return the same result. The list and the two hook pointers are
// shared by the whole process and used without locking. A host reads the records by index, oldest
// first, and clears them between runs.
std::vector<PLXAUTORECORD>& Records() {
  static std::vector<PLXAUTORECORD> records;
  return records;
}
PLXMESSAGEBOXHOOK g_messageBoxHook = nullptr;
PLXHELPHOOK g_helpHook = nullptr;

void Copy(char* dst, size_t size, const char* src) {
  // An integer resource id is not a pointer to text and must not be read, so it is recorded as
  // empty, like null.
  if (!src || IS_INTRESOURCE(src)) src = "";
  strncpy(dst, src, size - 1);
  // strncpy writes no terminator when the source fills the buffer.
  dst[size - 1] = 0;
}

// The buttons of a message box type, in order.
std::vector<int> Buttons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
  }
  return {IDOK};
}
}  // namespace

void AddRecord(const PLXAUTORECORD& rec) {
  // Bounded: a host that runs for long keeps only the most recent.
  auto& r = Records();
  // Dropping the oldest record moves the others down by one, so an index is good only until the
  // next record is added.
  if (r.size() >= 10000) r.erase(r.begin());
  r.push_back(rec);
}

}  // namespace plx::user

using namespace plx::user;

PLXAPI int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  std::vector<int> buttons = Buttons(style);
  // The default button's number sits in bits 8 to 11: MB_YESNO with MB_DEFBUTTON2 gives 1, hence
  // IDNO. A number past the last button falls back to the first.
  size_t def = (style & MB_DEFMASK) >> 8;
  int answer = buttons[def < buttons.size() ? def : 0];
  PLXAUTORECORD rec{};
  rec.kind = PLXREC_MESSAGEBOX;
  Copy(rec.text, sizeof rec.text, text);
  Copy(rec.caption, sizeof rec.caption, caption ? caption : "Error");
  rec.style = style;
  if (g_messageBoxHook) {
    int hooked = g_messageBoxHook(owner, text ? text : "", caption ? caption : "Error", style);
    // A hook that returns 0 declines, and the default button's answer stands.
    if (hooked) {
      answer = hooked;
      rec.answeredByHook = TRUE;
    }
  }
  rec.result = answer;
  AddRecord(rec);
  return answer;
}

PLXAPI BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data) {
  PLXAUTORECORD rec{};
  rec.kind = PLXREC_HELP;
  Copy(rec.name, sizeof rec.name, helpFile);
  rec.style = command;
  rec.data = data;
  BOOL result = TRUE;
  if (g_helpHook) {
    // Unlike the message box hook, this one cannot decline: its result is returned even when it is
    // FALSE.
    result = g_helpHook(hwnd, helpFile ? helpFile : "", command, data);
    rec.answeredByHook = TRUE;
  }
  rec.result = result;
  AddRecord(rec);
  return result;
}

PLXAPI BOOL FlashWindow(HWND hwnd, BOOL) { return hwnd == S().active; }

PLXAPI PLXMESSAGEBOXHOOK PlxSetMessageBoxHook(PLXMESSAGEBOXHOOK hook) {
  PLXMESSAGEBOXHOOK old = g_messageBoxHook;
  g_messageBoxHook = hook;
  return old;
}

PLXAPI PLXHELPHOOK PlxSetHelpHook(PLXHELPHOOK hook) {
  PLXHELPHOOK old = g_helpHook;
  g_helpHook = hook;
  return old;
}

PLXAPI int PlxGetAutomationRecordCount(void) { return int(Records().size()); }

PLXAPI BOOL PlxGetAutomationRecord(int index, PLXAUTORECORD* out) {
  if (index < 0 || size_t(index) >= Records().size() || !out) return FALSE;
  *out = Records()[size_t(index)];
  return TRUE;
}

PLXAPI void PlxClearAutomationRecord(void) { Records().clear(); }
