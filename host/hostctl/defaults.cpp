// The defaults table shared by every control of the process, the attribute blocks and the
// asking step of each paint, and the 3-D edge drawing.
#include <cstring>

#include "internal.h"

namespace hostctl {

// Keeps one process-wide table of colours and handles, filled by the first KPREGISTERDEFAULTS and
// emptied by the last KPRELEASEDEFAULTS. ControlCreated and ControlDestroyed make that pair for a
// window and also manage its attribute block, held in the "ATTR" property. During a paint, Ask
// sends the target WM_CTLCOLOR and then KWM_GETCTLATTR; the handler answers through the KPSETCTL
// functions, which write into the block, and AskAttr collects and clears the values. The drawing
// helpers take their edge and shadow colours from the table. g_instance must be set before the
// table is filled, because the artwork is looked up through it.
HINSTANCE g_instance = 0;

namespace {

DWORD g_defaults[KWDEFAULT_COUNT];
int g_useCount = 0;

// Tells which entries are GDI objects to be deleted on replacement or final release. The others
// (0, 1, 14, 21, 23, 24, 36, 38, 39) are plain values, except 36, an icon from LoadIcon that
// DeleteObject must not receive.
bool HoldsObject(int e) {
  return (e >= 2 && e <= 13) || (e >= 15 && e <= 20) || e == 22 || (e >= 25 && e <= 35) || e == 37 ||
         (e >= 40 && e <= 42);
}

// The library's own artwork: 24-bit packed DIBs (resources.cpp).
DWORD Bitmap(int id) {
  HRSRC res = FindResource(g_instance, MAKEINTRESOURCE(id), MAKEINTRESOURCE(RT_BITMAP));
  HGLOBAL data = res ? LoadResource(g_instance, res) : 0;
  const auto* bytes = data ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
  if (!bytes || SizeofResource(g_instance, res) < sizeof(BITMAPINFOHEADER)) return 0;
  const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
  HDC screen = GetDC(0);
  // A 24-bit DIB without a palette has its pixels right behind the header, hence the biSize
  // offset.
  HBITMAP bmp = CreateDIBitmap(screen, info, CBM_INIT, bytes + info->biSize, reinterpret_cast<const BITMAPINFO*>(bytes),
                               DIB_RGB_COLORS);
  ReleaseDC(0, screen);
  UnlockResource(data);
  return WORD(bmp);
}
DWORD Stock(int id) { return WORD(GetStockObject(id)); }

void Fill() {
  DWORD* d = g_defaults;
  d[0] = 0x00FFFFFF;
  d[1] = 0x00808080;
  d[2] = Stock(LTGRAY_BRUSH);
  // Resource ids equal entry numbers, so renumbering either side means renumbering both. A bitmap
  // that fails to load leaves 0, which the deleting code skips.
  for (int i = 3; i <= 12; ++i) d[i] = Bitmap(i);
  d[13] = 0;
  d[14] = 0;
  d[15] = Stock(LTGRAY_BRUSH);
  for (int i = 16; i <= 19; ++i) d[i] = Bitmap(i);
  d[20] = 0;
  d[21] = 0;
  d[22] = Stock(LTGRAY_BRUSH);
  d[23] = 0x00C0C0C0;
  d[24] = 0x00800000;
  for (int i = 25; i <= 32; ++i) d[i] = Bitmap(i);
  d[33] = Stock(LTGRAY_BRUSH);
  d[34] = Stock(LTGRAY_BRUSH);
  d[35] = Bitmap(35);
  d[36] = WORD(LoadIcon(g_instance, MAKEINTRESOURCE(36)));
  d[37] = 0;
  d[38] = 0;
  d[39] = 0x00FFFFFF;
  d[40] = Stock(LTGRAY_BRUSH);
  d[41] = Stock(BLACK_BRUSH);
  d[42] = Stock(LTGRAY_BRUSH);
}

// A non-null result is locked, and the caller must unlock *handle.
KWCTLATTR* LockAttr(HWND hwnd, HGLOBAL* handle) {
  *handle = HGLOBAL(GetProp(hwnd, "ATTR"));
  return *handle ? static_cast<KWCTLATTR*>(GlobalLock(*handle)) : nullptr;
}

// Runs f on the window's attribute block; false when it has none.
template <typename F>
bool WithAttr(HWND hwnd, F f) {
  HGLOBAL h;
  KWCTLATTR* a = LockAttr(hwnd, &h);
  if (!a) return false;
  f(*a);
  GlobalUnlock(h);
  return true;
}

}  // namespace

void CreateAttr(HWND hwnd) {
  // Zeroed memory means "nothing answered" for the handles. If allocation fails the window has no
  // block, and the KPSETCTL functions answer FALSE.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(KWCTLATTR));
  if (h) SetProp(hwnd, "ATTR", h);
}

void DestroyAttr(HWND hwnd) {
  if (HGLOBAL h = HGLOBAL(RemoveProp(hwnd, "ATTR"))) GlobalFree(h);
}

void ControlCreated(HWND hwnd) {
  KPREGISTERDEFAULTS();
  CreateAttr(hwnd);
}

void ControlDestroyed(HWND hwnd) {
  DestroyAttr(hwnd);
  KPRELEASEDEFAULTS();
}

// The paint callback may send messages that end in the window's destruction, so EndPaint runs only
// if the window still exists.
void PaintWith(HWND hwnd, void (*paint)(HWND, HDC)) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  paint(hwnd, dc);
  if (IsWindow(hwnd)) EndPaint(hwnd, &ps);
}

Asked AskAttr(HWND target, HWND ctl, int kind, WORD state, bool presetColour) {
  Asked a;
  // Presetting KWCOLOR_NONE lets an untouched colour be told from black, which is 0. The same call
  // clears the font.
  if (presetColour) KPSETCTLFONT(ctl, 0, KWCOLOR_NONE);
  SendMessage(target, KWM_GETCTLATTR, ctl, MAKELONG(state, kind));
  // The handler may have destroyed the control; the caller then gets an Asked with nothing
  // collected.
  if (!IsWindow(ctl)) return a;
  WithAttr(ctl, [&](KWCTLATTR& at) {
    a.bitmap = HBITMAP(at.bitmap);
    a.font = HFONT(at.font);
    a.colour = presetColour ? at.colour : KWCOLOR_NONE;
    a.brush = HBRUSH(at.brush);
    // Answers hold for one request only. Without this, a handler that stays silent next time would
    // seem to repeat its old answer.
    at.bitmap = at.font = at.brush = 0;
    at.colour = 0;
  });
  return a;
}

Asked Ask(HWND target, HWND ctl, HDC dc, int ctlType, int defaultBrushEntry, int kind, WORD state, bool presetColour) {
  HBRUSH answer = 0;
  bool acknowledged = false;
  // A negative type skips WM_CTLCOLOR, leaving the request unacknowledged and the default brush in
  // use.
  if (ctlType >= 0) {
    // Cleared first so that only a KPACKCTLCOLOR made during this message counts.
    WithAttr(ctl, [](KWCTLATTR& at) { at.answered = 0; });
    answer = HBRUSH(WORD(SendMessage(target, WM_CTLCOLOR, dc, MAKELONG(ctl, ctlType))));
    WithAttr(ctl, [&](KWCTLATTR& at) { acknowledged = at.answered != 0; });
  }
  COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
  Asked a = AskAttr(target, ctl, kind, state, presetColour);
  a.acknowledged = acknowledged;
  // The returned brush is used only if the handler acknowledged and the brush is not null.
  a.ctlBrush = acknowledged && answer ? answer : DefaultBrush(defaultBrushEntry);
  a.dcText = text;
  a.dcBack = back;
  return a;
}

// Starts the brush pattern at origin's client corner, so that a patterned brush runs on seamlessly
// between the two windows. The offset is brought into 0 to 7 even when negative: -3 % 8 is -3,
// plus 8 is 5.
void AlignBrush(HDC dc, HWND drawn, HWND origin) {
  POINT pt{0, 0};
  ClientToScreen(origin, &pt);
  ScreenToClient(drawn, &pt);
  SetBrushOrg(dc, ((pt.x % 8) + 8) % 8, ((pt.y % 8) + 8) % 8);
}

void FillSolid(HDC dc, const RECT& rc, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &rc, b);
  DeleteObject(b);
}

// The bottom and right edges are drawn last and so own the bottom-left and top-right corner
// pixels.
void DrawFrame3D(HDC dc, const RECT& rc, bool sunken) {
  COLORREF light = Default(kLightEdge), dark = Default(kDarkEdge);
  COLORREF tl = sunken ? dark : light, br = sunken ? light : dark;
  FillSolid(dc, RECT{rc.left, rc.top, rc.right, rc.top + 1}, tl);
  FillSolid(dc, RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, tl);
  FillSolid(dc, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, br);
  FillSolid(dc, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, br);
}

void DrawGroove(HDC dc, const RECT& rc, bool horizontal, bool sunken) {
  COLORREF first = Default(sunken ? kDarkEdge : kLightEdge), second = Default(sunken ? kLightEdge : kDarkEdge);
  if (horizontal) {
    // The two lines straddle the middle: top 10 and bottom 20 give y = 14, so rows 14 and 15 are
    // drawn.
    int y = (rc.top + rc.bottom) / 2 - 1;
    FillSolid(dc, RECT{rc.left, y, rc.right, y + 1}, first);
    FillSolid(dc, RECT{rc.left, y + 1, rc.right, y + 2}, second);
  } else {
    int x = (rc.left + rc.right) / 2 - 1;
    FillSolid(dc, RECT{x, rc.top, x + 1, rc.bottom}, first);
    FillSolid(dc, RECT{x + 1, rc.top, x + 2, rc.bottom}, second);
  }
}

void DrawCanvasEdges(HDC dc, const RECT& rc, DWORD style) {
  // Bit 0x02 means sunken and 0x04 raised; 0x08 is a horizontal line and 0x10 a vertical one. A
  // line without a depth bit draws nothing, and the plain black frame of 0x01 gives way to both
  // groups.
  bool depth = style & 0x06, line = style & 0x18;
  if (depth && line) DrawGroove(dc, rc, style & 0x08, style & 0x02);
  else if (depth) DrawFrame3D(dc, rc, style & 0x02);
  else if ((style & 0x01) && !line) FrameRect(dc, &rc, HBRUSH(GetStockObject(BLACK_BRUSH)));
}

void DrawStaticText(HDC dc, const RECT& rc, DWORD style, LPCSTR text, HFONT font, COLORREF colour, HBRUSH brush) {
  FillRect(dc, &rc, brush);
  if (style & 0x200) DrawFrame3D(dc, rc, true);
  else if (style & 0x400) DrawFrame3D(dc, rc, false);
  else if (style & 0x100) FrameRect(dc, &rc, HBRUSH(GetStockObject(BLACK_BRUSH)));
  UINT fmt = (style & 0x0F) == SS_CENTER ? DT_CENTER : (style & 0x0F) == SS_RIGHT ? DT_RIGHT : DT_LEFT;
  // Only types 0 to 3 wrap; a low nibble with bit 4 or 8 set does not.
  if (!(style & 0x0C)) fmt |= DT_WORDBREAK;
  // DrawText honours these two only together with DT_SINGLELINE, which bit 0x2000 adds.
  if (style & 0x800) fmt |= DT_BOTTOM;
  else if (style & 0x1000) fmt |= DT_VCENTER;
  if (style & 0x2000) fmt |= DT_SINGLELINE;
  if (style & 0x4000) fmt |= DT_EXPANDTABS;
  if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  HGDIOBJ old = font ? SelectObject(dc, font) : 0;
  int mode = SetBkMode(dc, TRANSPARENT);
  auto draw = [&](int dx, COLORREF c) {
    RECT r{rc.left + dx, rc.top + dx, rc.right + dx, rc.bottom + dx};
    SetTextColor(dc, c);
    DrawText(dc, text, -1, &r, fmt);
  };
  COLORREF shadow = Default(kShadow);
  // The shadow goes first so that the text covers it. With 0x10 the shadow is shifted by one
  // pixel, with 0x20 the text is.
  if (style & 0x10) {
    draw(1, shadow);
    draw(0, colour);
  } else if (style & 0x20) {
    draw(0, shadow);
    draw(1, colour);
  } else {
    draw(0, colour);
  }
  SetBkMode(dc, mode);
  if (old) SelectObject(dc, old);
}

SIZE BitmapSize(HBITMAP bmp) {
  BITMAP bm{};
  if (!bmp || !GetObject(bmp, sizeof bm, &bm)) return SIZE{0, 0};
  return SIZE{bm.bmWidth, bm.bmHeight};
}

void DrawBitmap(HDC dc, HBITMAP bmp, int x, int y) {
  SIZE sz = BitmapSize(bmp);
  if (!sz.cx) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(dc, x, y, sz.cx, sz.cy, mem, 0, 0, SRCCOPY);
  // The bitmap must leave the memory DC before that is deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
}

bool ClassEndsWith(HWND hwnd, const char* tail) {
  char name[64];
  int n = GetClassName(hwnd, name, sizeof name);
  int t = int(strlen(tail));
  // Compares only the end of the name, ignoring case: "BorDlgKWDialog" has 14 characters and
  // "KWDialog" 8, so comparison starts at 6 and matches.
  return n >= t && lstrcmpi(name + n - t, tail) == 0;
}

}  // namespace hostctl

using namespace hostctl;

// Answers the count before the call, so 0 means this call filled the table.
PLXAPI int KPREGISTERDEFAULTS(void) {
  int before = g_useCount++;
  if (before == 0) Fill();
  return before;
}

// Surplus calls are ignored. The last release also forgets values set by KPSETDEFAULT, and the
// next registration fills the table afresh.
PLXAPI void KPRELEASEDEFAULTS(void) {
  if (g_useCount <= 0) return;
  if (--g_useCount == 0) {
    for (int e = 0; e < KWDEFAULT_COUNT; ++e)
      if (HoldsObject(e) && g_defaults[e]) DeleteObject(HGDIOBJ(WORD(g_defaults[e])));
    std::memset(g_defaults, 0, sizeof g_defaults);
  }
}

PLXAPI DWORD KPGETDEFAULT(int entry) {
  return entry >= 0 && entry < KWDEFAULT_COUNT ? g_defaults[entry] : 0;
}

// The table takes over an object stored here: it deletes the previous one, unless the same handle
// is set again, and deletes this one later. An entry out of range stores nothing and hands the
// value back.
PLXAPI DWORD KPSETDEFAULT(int entry, DWORD value) {
  if (entry < 0 || entry >= KWDEFAULT_COUNT) return value;
  if (HoldsObject(entry) && g_defaults[entry] && g_defaults[entry] != value)
    DeleteObject(HGDIOBJ(WORD(g_defaults[entry])));
  return g_defaults[entry] = value;
}

// Counts only when called while WM_CTLCOLOR from Ask is being handled.
PLXAPI BOOL KPACKCTLCOLOR(HWND ctl) {
  return WithAttr(ctl, [](KWCTLATTR& a) { a.answered = 1; });
}

PLXAPI BOOL KPSETCTLBITMAP(HWND ctl, HBITMAP bitmap) {
  return WithAttr(ctl, [&](KWCTLATTR& a) { a.bitmap = WORD(bitmap); });
}

PLXAPI BOOL KPSETCTLBRUSH(HWND ctl, HBRUSH brush) {
  return WithAttr(ctl, [&](KWCTLATTR& a) { a.brush = WORD(brush); });
}

// Sets font and colour together; passing KWCOLOR_NONE as the colour leaves it unanswered.
PLXAPI BOOL KPSETCTLFONT(HWND ctl, HFONT font, DWORD colour) {
  return WithAttr(ctl, [&](KWCTLATTR& a) {
    a.font = WORD(font);
    a.colour = colour;
  });
}
