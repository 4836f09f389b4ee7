// The clipboard options dialog: which formats the engine copies, what they carry, and the
// default font of the formats.
#include <cstring>

#include <fontlists.h>
#include <utils.h>

#include "view.h"

namespace {

// Runs a modal dialog that edits a copy of the global option block and stores it back when OK ends
// it. WPDOOPTIONS makes the copy and passes its address to LVWPOPDLGPROC, which fills the boxes
// and font lists from it and, on OK, reads them back into it. g_clip keeps that address and a DC
// between messages, and End clears both on OK and Cancel alike.
enum : int { kHelp = 3, kFaceList = 112, kSizeList = 114 };
// Check boxes by bit, lowest first.
constexpr int kFormatBoxes[7] = {117, 122, 116, 118, 106, 107, 108};
constexpr int kContentBoxes[7] = {124, 123, 121, 120, 119, 128, 129};

// The dialog's block and DC while it is open (it is modal: one at a time).
struct ClipDialog {
  PLXDOPTIONS* block = nullptr;
  HDC dc = 0;
} g_clip;

void SetBoxes(HWND dlg, const int (&boxes)[7], WORD bits) {
  // Bit i belongs to boxes[i]: bits 0x05 check the first and third boxes and clear the other five.
  for (int i = 0; i < 7; ++i) CheckDlgButton(dlg, boxes[i], (bits >> i) & 1);
}

WORD ReadBoxes(HWND dlg, const int (&boxes)[7]) {
  // Built from zero, so bits above 0x40 in the old value are not carried over.
  WORD bits = 0;
  for (int i = 0; i < 7; ++i)
    if (IsDlgButtonChecked(dlg, boxes[i])) bits |= WORD(1 << i);
  return bits;
}

void End(HWND dlg, int result) {
  // The font lists were set up with g_clip.dc, so they go before the DC is released.
  PLXFONTLISTFREE();
  if (g_clip.dc) ReleaseDC(dlg, g_clip.dc);
  g_clip = ClipDialog{};
  EndDialog(dlg, result);
}

void Centre(HWND dlg) {
  RECT r;
  GetWindowRect(dlg, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(dlg, 0, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace

PLXAPI BOOL LVWPOPDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      Centre(dlg);
      g_clip.block = reinterpret_cast<PLXDOPTIONS*>(lParam);
      SetBoxes(dlg, kFormatBoxes, g_clip.block->clipFormats);
      SetBoxes(dlg, kContentBoxes, g_clip.block->clipContents);
      g_clip.dc = GetDC(dlg);
      // faceName may fill its 32 bytes without a terminator; the extra zeroed byte ends the
      // string.
      char face[sizeof g_clip.block->faceName + 1] = {};
      std::memcpy(face, g_clip.block->faceName, sizeof g_clip.block->faceName);
      PLXFONTLISTINIT(GetDlgItem(dlg, kFaceList), GetDlgItem(dlg, kSizeList), face, g_clip.block->pointSize, g_clip.dc);
      return TRUE;
    }
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_COMPAREITEM: return PlxFontListItemMessage(dlg, msg, wParam, lParam, kFaceList, kSizeList);
    case WM_COMMAND:
      if (PLXFONTLISTCOMMAND(HWND(LOWORD(lParam)), HIWORD(lParam))) return FALSE;
      if (!g_clip.block) return FALSE;
      switch (wParam) {
        case IDOK: {
          PLXDOPTIONS* b = g_clip.block;
          b->clipFormats = ReadBoxes(dlg, kFormatBoxes);
          b->clipContents = ReadBoxes(dlg, kContentBoxes);
          char face[32];
          std::memcpy(face, b->faceName, sizeof face);
          face[sizeof face - 1] = 0;
          // Has to come before End, which frees the lists. face goes in holding the old name.
          PLXFONTLISTGETSEL(face, &b->pointSize);
          std::memcpy(b->faceName, face, sizeof b->faceName);
          PLXFONTINFOREC rec{};
          std::memcpy(&rec.logFont, b->logFont, sizeof b->logFont);
          std::memcpy(&rec.textMetric, b->textMetric, sizeof b->textMetric);
          PLXFONTGETINFO(0, face, b->pointSize, &rec);
          std::memcpy(b->logFont, &rec.logFont, sizeof b->logFont);
          std::memcpy(b->textMetric, &rec.textMetric, sizeof b->textMetric);
          End(dlg, 1);
          return TRUE;
        }
        case IDCANCEL: End(dlg, 0); return TRUE;
        case kHelp: _UTHELP(1110); return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

LRESULT WPDOOPTIONS(const PLXDOPTIONSREQ* req) {
  if (!req || req->kind != 1) return 0;
  // The dialog works on a copy: Cancel leaves the block as it was, byte for byte.
  PLXDOPTIONS work = g_dvOptions;
  // Only 1 counts as OK: Cancel's 0 and DialogBoxParam's -1 on failure both leave g_dvOptions
  // alone and return 0.
  int result = DialogBoxParam(g_dvInstance, MAKEINTRESOURCE(100), req->owner, LVWPOPDLGPROC, reinterpret_cast<LPARAM>(&work));
  if (result == 1) g_dvOptions = work;
  return result == 1 ? 1 : 0;
}
