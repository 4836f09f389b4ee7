// The print and clipboard options dialogs: they work on a copy of the option words and write
// them back only on OK.
#include <utils.h>

#include <graphicopts.h>

#include "bitmapview.h"

namespace {

enum : int {
  kOriginal = 110,
  kStretch = 111,
  kBorder = 103,
  kPreview = 106,
  kPrintHelp = 101,
  kClipBitmap = 201,
  kClipDIB = 202,
  kClipPalette = 204,
  kClipHelp = 206,
};

// The print dialog's working words and its preview pictures while it is up (it is modal).
struct PrintDialog {
  WORD aspect = 1, border = 0;
  HBITMAP preview = 0;
} g_print;

void DrawPreview(HWND dlg, HDC given) {
  if (!g_print.preview) return;
  RECT anchor;
  GetWindowRect(GetDlgItem(dlg, kPreview), &anchor);
  POINT at = {anchor.left, anchor.top + 1};
  ScreenToClient(dlg, &at);
  HDC dc = given ? given : GetDC(dlg);
  if (HDC mem = CreateCompatibleDC(dc)) {
    HGDIOBJ old = SelectObject(mem, g_print.preview);
    // Four 50 × 64 pictures stacked: kept or stretched proportions, each without and with a frame.
    int y = 64 * (g_print.aspect == 0) + 128 * (g_print.border != 0);
    BitBlt(dc, at.x, at.y, 50, 64, mem, 0, y, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  if (!given) ReleaseDC(dlg, dc);
  RECT done = {at.x, at.y, at.x + 50, at.y + 64};
  ValidateRect(dlg, &done);
}

void EndPrint(HWND dlg, int result) {
  if (g_print.preview) DeleteObject(g_print.preview);
  g_print.preview = 0;
  EndDialog(dlg, result);
}

}  // namespace

PLXAPI BOOL LVBPRINTDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      g_print.preview = LoadBitmap(g_lvbInstance, MAKEINTRESOURCE(400));
      PLXDCENTREWINDOW(dlg);
      CheckRadioButton(dlg, kOriginal, kStretch, g_lvbOptions.printAspect ? kOriginal : kStretch);
      CheckDlgButton(dlg, kBorder, g_lvbOptions.printBorder ? 1 : 0);
      g_print.aspect = g_lvbOptions.printAspect;
      g_print.border = g_lvbOptions.printBorder;
      DrawPreview(dlg, 0);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dlg, &ps);
      DrawPreview(dlg, dc);
      EndPaint(dlg, &ps);
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case kOriginal: g_print.aspect = 1; break;
        case kStretch: g_print.aspect = 0; break;
        case kBorder: g_print.border = IsDlgButtonChecked(dlg, kBorder) ? 1 : 0; break;
        case kPrintHelp: _UTHELP(1120); return TRUE;
        case IDOK:
          g_lvbOptions.printAspect = g_print.aspect;
          g_lvbOptions.printBorder = g_print.border;
          EndPrint(dlg, 1);
          return TRUE;
        case IDCANCEL: EndPrint(dlg, 0); return TRUE;
        default: return FALSE;
      }
      DrawPreview(dlg, 0);
      return TRUE;
    default: return FALSE;
  }
}

PLXAPI BOOL LVBCLIPDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  static const int kBoxes[3] = {kClipBitmap, kClipDIB, kClipPalette};  // by bit
  switch (msg) {
    case WM_INITDIALOG:
      PLXDCENTREWINDOW(dlg);
      for (int i = 0; i < 3; i++) CheckDlgButton(dlg, kBoxes[i], (g_lvbOptions.clipFormats >> i) & 1);
      return TRUE;
    case WM_COMMAND:
      if (wParam == kClipHelp) {
        _UTHELP(1121);
      } else if (wParam == IDOK) {
        WORD formats = 0;
        for (int i = 0; i < 3; i++)
          if (IsDlgButtonChecked(dlg, kBoxes[i])) formats |= WORD(1 << i);
        g_lvbOptions.clipFormats = formats;
        EndDialog(dlg, 1);
      } else if (wParam == IDCANCEL) {
        EndDialog(dlg, 0);
      }
      return TRUE;
    default: return FALSE;
  }
}

LRESULT BitmapDoOptions(const PLXDOPTIONSREQ* req) {
  // The kind is a 32-bit value: anything but 1 and 2 (a display options request) is not ours.
  if (!req) return 0;
  if (req->kind == 2) return PLXDPRINTOPTIONSDLG(req, g_lvbInstance, LVBPRINTDLGPROC);
  if (req->kind == 1) return PLXDCLIPOPTIONSDLG(req, g_lvbInstance, LVBCLIPDLGPROC);
  return 0;
}
