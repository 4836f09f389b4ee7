// The print options dialog (aspect and border, with a preview) and the clipboard formats dialog.
#include <cstring>

#include <utils.h>

#include "vectorview.h"

namespace {

// Runs the two modal option dialogs, both of which edit the shared g_lvmOptions. VectorDoOptions
// picks the dialog by the request's kind and passes back what EndDialog gave: 1 after OK, 0 after
// Cancel. The print dialog edits the copy in g_print, so the preview follows a click at once while
// the options change at OK. The clipboard dialog has no such copy: its check boxes hold the state
// until OK reads them.
enum : int {
  kHelp = 3,
  kBorder = 103,
  kPreview = 106,
  kOriginal = 110,
  kStretch = 111,
};
// Check boxes of the clipboard dialog by format bit, lowest first.
constexpr int kFormatBoxes[4] = {201, 202, 204, 203};

// The working copy of the print words while the dialog is open (it is modal: one at a time).
struct PrintDialog {
  WORD aspect = 1, border = 0;
  const BYTE* picture = nullptr;  // bitmap 400: a packed 1-bit DIB
} g_print;

void Centre(HWND dlg) {
  RECT r;
  GetWindowRect(dlg, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(dlg, 0, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
}

const BYTE* LoadPicture() {
  HRSRC r = FindResource(g_lvmInstance, MAKEINTRESOURCE(400), MAKEINTRESOURCE(RT_BITMAP));
  HGLOBAL h = r ? LoadResource(g_lvmInstance, r) : 0;
  return h ? static_cast<const BYTE*>(LockResource(h)) : nullptr;
}

// One of the four 50 x 64 pictures stacked in the bitmap, at the preview anchor.
void DrawPreview(HWND dlg, HDC dc) {
  const BYTE* dib = g_print.picture;
  HWND anchor = GetDlgItem(dlg, kPreview);
  if (!dib || !anchor) return;
  RECT r;
  GetWindowRect(anchor, &r);
  // The anchor's rectangle comes in screen coordinates, while the DCs passed in draw in the
  // dialog's client area.
  POINT at{r.left, r.top};
  ScreenToClient(dlg, &at);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(dib);
  // A packed DIB keeps its pixels right behind the header and colour table, and a 1-bit table has
  // two entries.
  const BYTE* bits = dib + sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD);
  // Picture order from the top: plain, stretched, bordered, stretched and bordered. With aspect 0
  // and border 1, top is 64 + 128 = 192, and the source y below becomes 256 - 192 - 64 = 0, the
  // lowest picture.
  int top = 64 * (g_print.aspect == 0) + 128 * (g_print.border != 0);
  // DIB rows count from the bottom of the 256-row picture.
  SetDIBitsToDevice(dc, at.x, at.y, 50, 64, 0, 256 - top - 64, 0, 256, bits, info, DIB_RGB_COLORS);
}

// Draws straight over the old preview without invalidating; the four pictures have the same size,
// so nothing of the old one is left.
void Redraw(HWND dlg) {
  HDC dc = GetDC(dlg);
  DrawPreview(dlg, dc);
  ReleaseDC(dlg, dc);
}

}  // namespace

PLXAPI BOOL LVMPRINTDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      g_print.picture = LoadPicture();
      Centre(dlg);
      CheckRadioButton(dlg, kOriginal, kStretch, g_lvmOptions.printAspect ? kOriginal : kStretch);
      CheckDlgButton(dlg, kBorder, g_lvmOptions.printBorder ? 1 : 0);
      g_print.aspect = g_lvmOptions.printAspect;
      g_print.border = g_lvmOptions.printBorder;
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dlg, &ps);
      DrawPreview(dlg, dc);
      EndPaint(dlg, &ps);
      return FALSE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case kOriginal:
        case kStretch:
          g_print.aspect = wParam == kOriginal ? 1 : 0;
          Redraw(dlg);
          return TRUE;
        case kBorder:
          g_print.border = IsDlgButtonChecked(dlg, kBorder) ? 1 : 0;
          Redraw(dlg);
          return TRUE;
        case IDOK:
          g_lvmOptions.printAspect = g_print.aspect;
          g_lvmOptions.printBorder = g_print.border;
          // The pointer leads into a resource that the next WM_INITDIALOG looks up again, so it is
          // not kept past the dialog.
          g_print.picture = nullptr;
          EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL:
          g_print.picture = nullptr;
          EndDialog(dlg, 0);
          return TRUE;
        case kHelp: _UTHELP(1130); return TRUE;
        default: return TRUE;
      }
    default: return FALSE;
  }
}

PLXAPI BOOL LVMCLIPDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      Centre(dlg);
      // Bit i belongs to kFormatBoxes[i], not to box 201 + i: a mask of 5 (bits 0 and 2) ticks 201
      // and 204.
      for (int i = 0; i < 4; ++i) CheckDlgButton(dlg, kFormatBoxes[i], (g_lvmOptions.clipFormats >> i) & 1);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK: {
          // Built from zero, so the result stays within 0 to 15. With no box ticked it stores 0,
          // which Copy in engine.cpp answers with a message instead of copying.
          WORD bits = 0;
          for (int i = 0; i < 4; ++i)
            if (IsDlgButtonChecked(dlg, kFormatBoxes[i])) bits |= WORD(1 << i);
          g_lvmOptions.clipFormats = bits;
          EndDialog(dlg, 1);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
        case kHelp: _UTHELP(1131); return TRUE;
        default: return TRUE;
      }
    default: return FALSE;
  }
}

LRESULT VectorDoOptions(const PLXDOPTIONSREQ* req) {
  if (!req) return 0;
  if (req->kind == 2) return DialogBoxParam(g_lvmInstance, MAKEINTRESOURCE(100), req->owner, LVMPRINTDLGPROC, 0);
  if (req->kind == 1) return DialogBoxParam(g_lvmInstance, MAKEINTRESOURCE(200), req->owner, LVMCLIPDLGPROC, 0);
  return 0;
}
