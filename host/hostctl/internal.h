// What the controls of hostctl share: the library's instance, the defaults table and the
// attribute protocol's asking step, and the 3-D edges.
#pragma once

#include <vector>

#include "hostctl.h"

namespace hostctl {

extern HINSTANCE g_instance;

// Default entries by what they are used for.
enum : int {
  kLightEdge = 0, kDarkEdge = 1, kButtonFrame = 2, kButtonFace = 3,
  kCheckImage = 7, kCheckFont = 13, kCheckText = 14, kCheckBack = 15,
  kRadioImage = 16, kRadioFont = 20, kRadioText = 21, kRadioBack = 22,
  kMeterLight = 23, kMeterDark = 24, kSpinImage = 25,
  kCanvasBack = 33, kStaticBack = 34, kStaticBitmap = 35, kIcon = 36, kStaticFont = 37,
  kStaticText = 38, kShadow = 39, kToolBorder = 40, kToolGrid = 41, kDialogBack = 42,
};

inline DWORD Default(int entry) { return KPGETDEFAULT(entry); }
inline HBRUSH DefaultBrush(int entry) { return HBRUSH(WORD(Default(entry))); }
inline HBITMAP DefaultBitmap(int entry) { return HBITMAP(WORD(Default(entry))); }

// Creates the window's attribute block (WM_CREATE) and frees it (WM_DESTROY).
void CreateAttr(HWND hwnd);
void DestroyAttr(HWND hwnd);
// Every control's creation and destruction: the defaults table's use and the attribute block.
void ControlCreated(HWND hwnd);
void ControlDestroyed(HWND hwnd);
// WM_PAINT by paint(hwnd, dc); a control the paint destroyed is not touched again.
void PaintWith(HWND hwnd, void (*paint)(HWND, HDC));

// What a paint learnt from asking: WM_CTLCOLOR (skipped when ctlType < 0), then KWM_GETCTLATTR.
struct Asked {
  bool acknowledged = false;  // the parent called KPACKCTLCOLOR
  HBRUSH ctlBrush = 0;        // the acknowledged brush, else the default entry's
  COLORREF dcText = 0, dcBack = 0;
  HBITMAP bitmap = 0;
  HFONT font = 0;
  DWORD colour = KWCOLOR_NONE;
  HBRUSH brush = 0;  // supplied; 0 when not
  HBRUSH Brush() const { return brush ? brush : ctlBrush; }
};
// target receives both messages (the parent, or a dialog asking itself); ctl holds the block.
Asked Ask(HWND target, HWND ctl, HDC dc, int ctlType, int defaultBrushEntry, int kind, WORD state, bool presetColour);
// Only KWM_GETCTLATTR.
Asked AskAttr(HWND target, HWND ctl, int kind, WORD state, bool presetColour);

// Aligns patterned brushes to the client origin of `origin` (the parent, or the dialog itself).
void AlignBrush(HDC dc, HWND drawn, HWND origin);

// Sunken (light bottom/right) or raised (light top/left) 1-pixel frame inside rc.
void DrawFrame3D(HDC dc, const RECT& rc, bool sunken);
// Two 1-pixel lines through the middle of rc.
void DrawGroove(HDC dc, const RECT& rc, bool horizontal, bool sunken);
void FillSolid(HDC dc, const RECT& rc, COLORREF c);

// The static text drawing shared by "KWStatic" windows and windowless static items.
void DrawStaticText(HDC dc, const RECT& rc, DWORD style, LPCSTR text, HFONT font, COLORREF colour, HBRUSH brush);
// The canvas frame or line drawing shared by "KWCanvas" windows and windowless canvases.
void DrawCanvasEdges(HDC dc, const RECT& rc, DWORD style);

// Size of a bitmap; {0, 0} for none.
SIZE BitmapSize(HBITMAP bmp);
void DrawBitmap(HDC dc, HBITMAP bmp, int x, int y);

bool ClassEndsWith(HWND hwnd, const char* tail);

}  // namespace hostctl

namespace hostctl {
// Rewrites a dialog template image: windowless canvases and statics go to the pending chains,
// every other item is copied. False for bytes that are not a whole template.
bool ProcessTemplate(const BYTE* data, size_t size, std::vector<BYTE>* out);
bool ChainsPending();
void DropPendingChains();
}  // namespace hostctl
