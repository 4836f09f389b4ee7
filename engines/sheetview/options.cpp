// The option block and the three option dialogs (display, print, clipboard).
#include <cstring>

#include <fontlists.h>
#include <utils.h>

#include "sheetview.h"

namespace {

// Keeps the display, print and clipboard settings in one global block, repairs bad values in it
// and lets the user edit it in three modal dialogs. SSDOOPTIONS picks a dialog by request kind and
// passes it the address of g_ssOptions; Init stores that pointer in the dialog window, and the OK
// handlers fetch it back with Block, so Cancel leaves the settings as they were. The print flags
// also live in g_ssPrintOptions, which must follow the block. The clipboard dialog holds a font
// list and a DC too, so it closes through EndClipboard.
enum : int {
  kHelp = 3,
  kShowGrid = 104,
  kPrintHeadings = 128,
  kPrintGrid = 129,
  kFaceList = 112,
  kSizeList = 114,
  kRtfBox = 122,
  kAmiBox = 126,
};
// The format check boxes and their bits.
struct FormatBox {
  int id;
  WORD bit;
};
// Ids 122 and 126 are also kRtfBox and kAmiBox, which switch the layout buttons on and off; change
// them together.
constexpr FormatBox kFormatBoxes[7] = {{117, SSCF_TEXT}, {122, SSCF_RTF}, {126, SSCF_AMI}, {118, SSCF_AMI12},
                                       {123, SSCF_PWP},  {120, SSCF_WSWIN}, {125, SSCF_LEGACY}};
// Radio buttons for layouts 1, 2 and 3.
constexpr int kRtfRadios[3] = {106, 107, 108};
constexpr int kAmiRadios[3] = {127, 111, 116};

// The clipboard dialog's DC while it is open (it is modal: one at a time).
HDC g_clipDC = 0;

void Centre(HWND dlg) {
  RECT r;
  GetWindowRect(dlg, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(dlg, 0, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
}

// Null until Init has stored the pointer, which is why the OK handlers test it.
PLXDOPTIONS* Block(HWND dlg) { return reinterpret_cast<PLXDOPTIONS*>(GetWindowLongPtr(dlg, DWL_USER)); }

PLXDOPTIONS* Init(HWND dlg, LPARAM lParam) {
  Centre(dlg);
  SetWindowLongPtr(dlg, DWL_USER, lParam);
  return reinterpret_cast<PLXDOPTIONS*>(lParam);
}

// Checks the button of the layout and clears the other two. A layout outside 1 to 3 clears all
// three, and ReadRadios then keeps the old value.
void SetRadios(HWND dlg, const int (&ids)[3], WORD layout) {
  for (int i = 0; i < 3; ++i) CheckDlgButton(dlg, ids[i], layout == WORD(i + 1));
}

void EnableRadios(HWND dlg, const int (&ids)[3], bool on) {
  for (int id : ids) EnableWindow(GetDlgItem(dlg, id), on);
}

// Layout of the checked button; unchanged when none is.
WORD ReadRadios(HWND dlg, const int (&ids)[3], WORD layout) {
  for (int i = 0; i < 3; ++i)
    if (IsDlgButtonChecked(dlg, ids[i])) return WORD(i + 1);
  return layout;
}

bool Click(HWND dlg, const int (&ids)[3], int id) {
  for (int i = 0; i < 3; ++i)
    if (ids[i] == id) {
      SetRadios(dlg, ids, WORD(i + 1));
      return true;
    }
  return false;
}

// The font list was set up with g_clipDC, so it is freed before the DC is released. OK and Cancel
// both have to pass through here.
void EndClipboard(HWND dlg, int result) {
  PLXFONTLISTFREE();
  if (g_clipDC) ReleaseDC(dlg, g_clipDC);
  g_clipDC = 0;
  EndDialog(dlg, result);
}

// What the three dialogs share: OK, Cancel and Help.
bool CommonCommand(HWND dlg, WPARAM id, DWORD help) {
  // OK stays with the callers, as each reads different controls. The clipboard dialog handles
  // Cancel itself because its font list and DC must be released first.
  if (id == IDCANCEL) {
    EndDialog(dlg, 0);
    return true;
  }
  if (id == kHelp) {
    _UTHELP(help);
    return true;
  }
  return false;
}

}  // namespace

PLXDOPTIONS g_ssOptions = SsDefaultOptions();
HINSTANCE g_ssInstance = 0;

// The rest of the block is zeroed, including textMetric, whose zero average width tells
// SsClipAveWidth that no font has been fetched yet.
PLXDOPTIONS SsDefaultOptions() {
  PLXDOPTIONS o{};
  o.size = sizeof o;
  o.displayFlags = SSDO_GRIDLINES;
  o.clipFormats = SSCF_TEXT | SSCF_RTF | SSCF_AMI;
  o.rtfLayout = SSLAYOUT_TABLE;
  o.amiLayout = SSLAYOUT_TABLE;
  std::strcpy(o.faceName, "Helv");
  o.pointSize = 10;
  o.printFlags = SSPO_GRIDLINES | SSPO_HEADINGS;
  return o;
}

// A block of the wrong size is replaced whole, since its fields can't be relied on to line up.
// Otherwise only the bad fields fall back: a pointSize of 200 becomes 10 and the face name stays.
void SsCheckOptions(PLXDOPTIONS* o) {
  const PLXDOPTIONS d = SsDefaultOptions();
  if (o->size != sizeof *o) {
    *o = d;
  } else {
    if (o->displayFlags & ~SSDO_GRIDLINES) o->displayFlags = d.displayFlags;
    if (o->clipFormats & ~SSCF_ALL) o->clipFormats = d.clipFormats;
    if (o->rtfLayout < SSLAYOUT_TABS || o->rtfLayout > SSLAYOUT_TABLE) o->rtfLayout = d.rtfLayout;
    if (o->amiLayout < SSLAYOUT_TABS || o->amiLayout > SSLAYOUT_TABLE) o->amiLayout = d.amiLayout;
    // Terminated before the name is used as a string, as the block may come with a full field.
    o->faceName[sizeof o->faceName - 1] = 0;
    if (!o->faceName[0]) std::memcpy(o->faceName, d.faceName, sizeof o->faceName);
    if (o->pointSize < 1 || o->pointSize > 127) o->pointSize = d.pointSize;
    if (o->printFlags & ~(SSPO_GRIDLINES | SSPO_HEADINGS)) o->printFlags = d.printFlags;
  }
  g_ssPrintOptions = o->printFlags;
}

// The record starts from the present values, so whatever PLXFONTGETINFO doesn't set stays
// unchanged.
void SsRefreshClipFont(PLXDOPTIONS* o) {
  PLXFONTINFOREC rec{o->logFont, o->textMetric};
  PLXFONTGETINFO(0, o->faceName, o->pointSize, &rec);
  o->logFont = rec.logFont;
  o->textMetric = rec.textMetric;
}

// Uses the fetched metrics first, then the cached font, asked for in half points (10 points become
// 20), and 7 when neither gives a positive width.
int SsClipAveWidth(const SSINFO* ss) {
  if (g_ssOptions.textMetric.tmAveCharWidth > 0) return g_ssOptions.textMetric.tmAveCharWidth;
  // Not refreshed yet: the cache's font of that face and size.
  UTFONTINFO* f = _UTGETFONTDIRECT(ss->header.screenIC, g_ssOptions.faceName, g_ssOptions.pointSize * 2, 0);
  return f && f->aveWidth > 0 ? f->aveWidth : 7;
}

LRESULT SSDOOPTIONS(const PLXDOPTIONSREQ* req) {
  if (!req) return 0;
  int id = 0;
  DLGPROC proc = nullptr;
  switch (req->kind) {
    case 1: id = 300, proc = LVSSCLIPBOARDOPDLGPROC; break;
    case 2: id = 200, proc = LVSSPRINTOPDLGPROC; break;
    case 4: id = 100, proc = LVSSDISPLAYOPDLGPROC; break;
    default: return 0;
  }
  int result = DialogBoxParam(g_ssInstance, MAKEINTRESOURCE(id), req->owner, proc, reinterpret_cast<LPARAM>(&g_ssOptions));
  // Cancel ends with 0 and a dialog that can't be created gives -1; both are reported as 0.
  return result == 1 ? 1 : 0;
}

PLXAPI BOOL LVSSDISPLAYOPDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    CheckDlgButton(dlg, kShowGrid, (Init(dlg, lParam)->displayFlags & SSDO_GRIDLINES) != 0);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  if (wParam == IDOK) {
    if (PLXDOPTIONS* o = Block(dlg)) o->displayFlags = IsDlgButtonChecked(dlg, kShowGrid) ? SSDO_GRIDLINES : 0;
    EndDialog(dlg, 1);
    return TRUE;
  }
  return CommonCommand(dlg, wParam, 1142);
}

PLXAPI BOOL LVSSPRINTOPDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    PLXDOPTIONS* o = Init(dlg, lParam);
    CheckDlgButton(dlg, kPrintGrid, (o->printFlags & SSPO_GRIDLINES) != 0);
    CheckDlgButton(dlg, kPrintHeadings, (o->printFlags & SSPO_HEADINGS) != 0);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  if (wParam == IDOK) {
    if (PLXDOPTIONS* o = Block(dlg)) {
      o->printFlags = WORD((IsDlgButtonChecked(dlg, kPrintGrid) ? SSPO_GRIDLINES : 0) |
                           (IsDlgButtonChecked(dlg, kPrintHeadings) ? SSPO_HEADINGS : 0));
      // SheetPrinter copies g_ssPrintOptions when it is constructed, so the change applies from
      // the next print on.
      if (o == &g_ssOptions) g_ssPrintOptions = o->printFlags;
    }
    EndDialog(dlg, 1);
    return TRUE;
  }
  return CommonCommand(dlg, wParam, 1140);
}

PLXAPI BOOL LVSSCLIPBOARDOPDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      PLXDOPTIONS* o = Init(dlg, lParam);
      for (const FormatBox& b : kFormatBoxes) CheckDlgButton(dlg, b.id, (o->clipFormats & b.bit) != 0);
      SetRadios(dlg, kRtfRadios, o->rtfLayout);
      SetRadios(dlg, kAmiRadios, o->amiLayout);
      // Reads the boxes just set above, so layout buttons are enabled only while their format is
      // checked.
      EnableRadios(dlg, kRtfRadios, IsDlgButtonChecked(dlg, kRtfBox));
      EnableRadios(dlg, kAmiRadios, IsDlgButtonChecked(dlg, kAmiBox));
      g_clipDC = GetDC(dlg);
      char face[sizeof o->faceName];
      std::memcpy(face, o->faceName, sizeof face);
      face[sizeof face - 1] = 0;
      PLXFONTLISTINIT(GetDlgItem(dlg, kFaceList), GetDlgItem(dlg, kSizeList), face, o->pointSize, g_clipDC);
      return TRUE;
    }
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_COMPAREITEM: return PlxFontListItemMessage(dlg, msg, wParam, lParam, kFaceList, kSizeList);
    case WM_COMMAND: break;
    default: return FALSE;
  }
  // The low word of lParam is the control's window and the high word its notification code. The
  // font list gets the first look, before the id is compared with the buttons.
  if (PLXFONTLISTCOMMAND(HWND(LOWORD(lParam)), HIWORD(lParam))) return FALSE;
  const int id = int(wParam);
  if (Click(dlg, kRtfRadios, id) || Click(dlg, kAmiRadios, id)) return TRUE;
  if (id == kRtfBox || id == kAmiBox) {
    EnableRadios(dlg, id == kRtfBox ? kRtfRadios : kAmiRadios, IsDlgButtonChecked(dlg, id));
    return TRUE;
  }
  if (id == IDOK) {
    if (PLXDOPTIONS* o = Block(dlg)) {
      WORD formats = 0;
      for (const FormatBox& b : kFormatBoxes)
        if (IsDlgButtonChecked(dlg, b.id)) formats |= b.bit;
      o->clipFormats = formats;
      o->rtfLayout = ReadRadios(dlg, kRtfRadios, o->rtfLayout);
      o->amiLayout = ReadRadios(dlg, kAmiRadios, o->amiLayout);
      char face[sizeof o->faceName];
      std::memcpy(face, o->faceName, sizeof face);
      face[sizeof face - 1] = 0;
      // The selection must be read before EndClipboard frees the list. The buffer starts with the
      // present face, and SsRefreshClipFont runs last because it reads the new name and size from
      // the block.
      PLXFONTLISTGETSEL(face, &o->pointSize);
      std::memcpy(o->faceName, face, sizeof face);
      o->faceName[sizeof o->faceName - 1] = 0;
      SsRefreshClipFont(o);
    }
    EndClipboard(dlg, 1);
    return TRUE;
  }
  if (id == IDCANCEL) {
    EndClipboard(dlg, 0);
    return TRUE;
  }
  if (id == kHelp) {
    _UTHELP(1141);
    return TRUE;
  }
  return FALSE;
}
