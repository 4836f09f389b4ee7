// The pair of 8-point dialog fonts, made on first use and shared by reference count.
#include <utils.h>

#include <cstring>

namespace {

struct StandardFonts {
  UTSTANDARDFONT fonts = {};
  // Gets not yet matched by a release; the handles in fonts are valid only while this is above
  // zero.
  long references = 0;
};
StandardFonts g_standard;

}  // namespace

PLXAPI void _UTGETSTANDARDFONT(HWND hwnd, UTSTANDARDFONT* dest) {
  if (g_standard.references == 0) {
    HDC hdc = GetDC(hwnd);
    // A negative height asks for character height, not cell height: at 96 dpi, 8 * 96 / 72 =
    // 10.67, rounded to -11.
    int height = -MulDiv(8, GetDeviceCaps(hdc, LOGPIXELSY), 72);
    const char* face = LOWORD(GetVersion()) == 3 ? "Helv" : "MS Sans Serif";
    UTSTANDARDFONT& f = g_standard.fonts;
    f.normal = CreateFont(height, 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, 0, 0, PROOF_QUALITY, VARIABLE_PITCH, face);
    f.bold = CreateFont(height, 0, 0, 0, 700, 0, 0, 0, ANSI_CHARSET, 0, 0, PROOF_QUALITY, VARIABLE_PITCH, face);
    TEXTMETRIC tm;
    std::memset(&tm, 0, sizeof tm);
    HGDIOBJ old = SelectObject(hdc, f.normal);
    GetTextMetrics(hdc, &tm);
    if (old) SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    f.height = tm.tmHeight;
    f.maxWidth = tm.tmMaxCharWidth;
    f.aveWidth = tm.tmAveCharWidth;
  }
  // The caller receives shared handles, which die with the last release, so it must not delete
  // them itself.
  if (dest) *dest = g_standard.fonts;
  ++g_standard.references;
}

PLXAPI void _UTRELEASESTANDARDFONT(void) {
  // An extra release stops here; a count below zero would make the next get skip creation and hand
  // out empty handles.
  if (g_standard.references <= 0) return;
  if (--g_standard.references > 0) return;
  DeleteObject(g_standard.fonts.normal);
  DeleteObject(g_standard.fonts.bold);
  g_standard.fonts = UTSTANDARDFONT{};
}
