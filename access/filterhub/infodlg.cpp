// The viewer information dialog: every installed reader with the formats it serves, the
// selected reader's levels, build stamp and sizes, and a rebuild of the lists on demand.
#include <cstdio>
#include <cstring>
#include <vector>

#include <chainfile.h>

#include "hub.h"

namespace filterhub {
namespace {

// The wParam of WM_COMMAND is compared with these control ids. kDetail does double duty: it shows
// the selected reader's details and, during a rebuild, the progress names.
enum : int { kList = 116, kOk = 111, kRebuild = 115, kGroup = 112, kDetail = 117 };

// What the dialog keeps while it is up; it exists once at a time.
struct InfoDialog {
  bool open = false;
  HWND dialog = 0;  // the dialog that holds all of this
  HLOCAL idChain = 0, filterChain = 0;
  // Each list box item carries an index into this vector, so the vector and the list must be
  // emptied and refilled together.
  std::vector<PLXFILTERREC> readers;
  HFONT normal = 0, bold = 0;
  int fontHeight = 0;
} g_info;

HFONT MakeFont(int weight) {
  return CreateFont(8, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Helv");
}

// Zeroing the handles makes a second call harmless, and also a call after only one font was made.
void DropFonts() {
  if (g_info.normal) DeleteObject(g_info.normal);
  if (g_info.bold) DeleteObject(g_info.bold);
  g_info.normal = g_info.bold = 0;
}

// Everything the dialog holds goes, however it ends.
void Release() {
  // The chain handles are not closed here; _LVIDVIEWINFODLG opened them and closes them once the
  // dialog has returned.
  DropFonts();
  g_info.readers.clear();
  g_info.readers.shrink_to_fit();
  g_info.open = false;
  g_info.dialog = 0;
}

// Fills readers before adding items, because the index sent in place of a string is what
// measuring, drawing and selection look up through Record. That relies on an owner-drawn list box
// without LBS_HASSTRINGS, which keeps the value as item data. On false the caller must release and
// end the dialog.
bool LoadItems(HWND dlg) {
  g_info.readers.clear();
  if (!FAREADFILTERLIST(g_info.filterChain, &g_info.readers)) return false;
  HWND list = GetDlgItem(dlg, kList);
  for (size_t i = 0; i < g_info.readers.size(); ++i) SendMessage(list, LB_ADDSTRING, 0, LPARAM(i));
  SetDlgItemText(dlg, kGroup, "Extended Information");
  SetDlgItemText(dlg, kDetail, "Select a viewer");
  return true;
}

BOOL Init(HWND dlg, LPARAM chains) {
  if (g_info.open) {
    EndDialog(dlg, 0);
    return TRUE;
  }
  FACENTREDIALOG(dlg);
  g_info.open = true;
  g_info.dialog = dlg;
  // Both chain handles arrive packed in one LPARAM, 16 bits each: the id chain low, the filter
  // chain high.
  g_info.idChain = HLOCAL(LOWORD(chains));
  g_info.filterChain = HLOCAL(HIWORD(chains));
  g_info.normal = MakeFont(FW_NORMAL);
  g_info.bold = MakeFont(FW_BOLD);
  if (!g_info.normal || !g_info.bold) {
    Release();
    EndDialog(dlg, 0);
    return TRUE;
  }
  // The height must be known before LoadItems adds anything, since item heights are computed from
  // it.
  HDC dc = GetDC(dlg);
  HGDIOBJ old = SelectObject(dc, g_info.normal);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(dlg, dc);
  g_info.fontHeight = tm.tmHeight;
  SendDlgItemMessage(dlg, kDetail, WM_SETFONT, WPARAM(g_info.normal), 0);
  if (!LoadItems(dlg)) {
    Release();
    EndDialog(dlg, 0);
  }
  return TRUE;
}

const PLXFILTERREC* Record(uintptr_t index) { return index < g_info.readers.size() ? &g_info.readers[index] : nullptr; }

void Draw(const DRAWITEMSTRUCT* di) {
  // Focus-only changes draw nothing, and item -1 is what an empty list box reports.
  if (!(di->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || di->itemID == UINT(-1)) return;
  const PLXFILTERREC* rec = Record(di->itemData);
  if (!rec) return;
  HDC dc = di->hDC;
  bool selected = di->itemState & ODS_SELECTED;
  COLORREF oldText = 0, oldBack = 0;
  if (selected) {
    oldText = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    oldBack = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
  }
  HGDIOBJ oldFont = SelectObject(dc, g_info.bold);
  // Records come as stored, so a name may fill its field without a terminator; the extra zero byte
  // supplies one.
  char name[PLXFILTERNAMESIZE + 1] = {};
  std::memcpy(name, rec->name, PLXFILTERNAMESIZE);
  // ETO_OPAQUE fills the whole item rectangle, so this must come before the format lines, which
  // would otherwise be painted over.
  ExtTextOut(dc, di->rcItem.left + 3, di->rcItem.top + 2, ETO_OPAQUE, &di->rcItem, name, UINT(std::strlen(name)), nullptr);
  SelectObject(dc, g_info.normal);
  int y = di->rcItem.top + g_info.fontHeight + 2;
  // The stored count is unchecked, so it is clamped to keep the loop inside rec->ids.
  int count = rec->idCount < 0 ? 0 : rec->idCount > PLXFILTERMAXIDS ? PLXFILTERMAXIDS : rec->idCount;
  for (int i = 0; i < count; ++i, y += g_info.fontHeight) {
    char formatName[40], line[64];
    PLXIDREC id;
    if (FAFINDID(rec->ids[i], &id)) {
      std::memcpy(formatName, id.name, sizeof id.name);
      formatName[sizeof id.name] = 0;
    } else {
      lstrcpy(formatName, "Invalid File Id");
    }
    // At most 39 name characters, two for the space and bracket, six for -32768 and one closing
    // bracket make 48, within the 64 of line.
    wsprintf(line, "%s [%i]", formatName, int(rec->ids[i]));
    TextOut(dc, di->rcItem.left + 8, y, line, int(std::strlen(line)));
  }
  SelectObject(dc, oldFont);
  if (selected) {
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
  }
}

void ShowDetails(HWND dlg) {
  LRESULT sel = SendDlgItemMessage(dlg, kList, LB_GETCURSEL, 0, 0);
  if (sel == LB_ERR) {
    SetDlgItemText(dlg, kDetail, "No Viewer Selected");
    return;
  }
  const PLXFILTERREC* rec = Record(uintptr_t(SendDlgItemMessage(dlg, kList, LB_GETITEMDATA, WPARAM(sel), 0)));
  char name[PLXFILTERNAMESIZE + 1] = {};
  if (rec) std::memcpy(name, rec->name, PLXFILTERNAMESIZE);
  PLXFILTERINFO info;
  if (!rec || !_LVFAGETINFO(name, &info)) {
    SetDlgItemText(dlg, kDetail, "Viewer would not load");
    return;
  }
  info.date[sizeof info.date - 1] = 0;
  info.time[sizeof info.time - 1] = 0;
  char text[256];
  // Levels are stored in hundredths: 305 prints as 3.05, the second part padded to two digits.
  wsprintf(text, "[Spec Level %1.1i.%.2i]  [Filter Level %1.1i.%.2i]\r\n[%s] [%s]\r\n[Dynamic %i]  [Save %i]  [Static %i]",
           info.specLevel / 100, info.specLevel % 100, info.filterLevel / 100, info.filterLevel % 100, info.date,
           info.time, int(info.dynamicSize), int(info.saveSize), int(info.staticSize));
  SetDlgItemText(dlg, kDetail, text);
}

// FAREBUILDLISTS also replaces the cached id list, so the redrawn items show the new format names.
// LoadItems then puts both captions back.
void RebuildAll(HWND dlg) {
  HWND list = GetDlgItem(dlg, kList);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  ShowWindow(list, SW_HIDE);
  g_info.readers.clear();
  SetDlgItemText(dlg, kGroup, "Rebuilding viewer info...");
  FAREBUILDLISTS(g_info.idChain, g_info.filterChain, dlg, kDetail);
  if (!LoadItems(dlg)) {
    Release();
    EndDialog(dlg, 0);
    return;
  }
  ShowWindow(list, SW_SHOW);
}

}  // namespace
}  // namespace filterhub

using namespace filterhub;

PLXAPI BOOL PLXFAVIEWINFODLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: return Init(dlg, lParam);
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      const PLXFILTERREC* rec = Record(mi->itemData);
      int ids = rec ? rec->idCount : 0;
      // One row for the name, one per id, and 4 pixels of margin: 3 ids at height 13 give 56.
      mi->itemHeight = UINT((ids + 1) * g_info.fontHeight + 4);
      return TRUE;
    }
    case WM_DRAWITEM:
      Draw(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND:
      // The control id is all of wParam and the notification code is the high word of lParam, the
      // 16-bit message layout.
      if (wParam == kList && HIWORD(lParam) == LBN_SELCHANGE) ShowDetails(dlg);
      else if (wParam == kRebuild) RebuildAll(dlg);
      else if (wParam == kOk) {
        Release();
        EndDialog(dlg, 1);
      }
      return TRUE;
    case WM_DESTROY:
      // However it ends; a second dialog refused at once leaves the first one's hold alone.
      if (dlg == g_info.dialog) Release();
      return FALSE;
  }
  return FALSE;
}

// Needs a successful _LVIDINIT first. The result is 1 once both chains opened, even if the dialog
// ended itself early.
PLXAPI int _LVIDVIEWINFODLG(void) {
  HubState& hub = Hub();
  if (!hub.initialised || !hub.chainFile) return 0;
  HLOCAL ids = _CAOPENCHAIN(hub.chainFile, PLXIDLISTCHAIN);
  if (!ids) return 0;
  HLOCAL filters = _CAOPENCHAIN(hub.chainFile, PLXFILTERLISTCHAIN);
  if (!filters) {
    _CACLOSECHAIN(ids);
    return 0;
  }
  HINSTANCE self = PlxModuleFromAddress(reinterpret_cast<const void*>(&_LVIDVIEWINFODLG));
  DialogBoxParam(self, "PlxFaViewInfoDlg", 0, PLXFAVIEWINFODLGPROC, LPARAM(MAKELONG(ids, filters)));
  // Reloads the id cache from the chain, so it must run before the chain is closed; an unreadable
  // list leaves the cache empty.
  FACACHEIDLIST(ids);
  _CACLOSECHAIN(ids);
  _CACLOSECHAIN(filters);
  return 1;
}
