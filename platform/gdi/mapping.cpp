// Mapping modes: logical to device coordinates through window and viewport origins and extents.
#include <cmath>
#include <cstdlib>

#include "gdi/gdiobj.h"
#include "gdi/metafile.h"
#include "gdi/printer.h"

namespace plx::gdi {

// a * b / c rounded to nearest, halves away from zero, as GDI scales.
static int MulDivRound(long long a, long long b, long long c) {
  // A zero divisor answers 0, so a mapping through it collapses onto the origin instead of
  // trapping.
  if (c == 0) return 0;
  long long n = a * b;
  bool neg = (n < 0) != (c < 0);
  // Rounding is done on magnitudes and the sign put back after, because integer division truncates
  // towards zero: -5 / 2 gives (5 + 1) / 2 = 3, then -3.
  long long q = (std::llabs(n) + std::llabs(c) / 2) / std::llabs(c);
  return int(neg ? -q : q);
}

// Takes off the window origin, scales by viewport over window extent, then adds the viewport
// origin. With window 254, 254, viewport 96, -96 and zero origins, logical (254, -127) becomes
// device (96, 48).
POINT LpToDp(const DC* dc, int x, int y) {
  const DcState& s = dc->s;
  return POINT{MulDivRound(x - s.winOrg.x, s.vpExt.cx, s.winExt.cx) + s.vpOrg.x,
               MulDivRound(y - s.winOrg.y, s.vpExt.cy, s.winExt.cy) + s.vpOrg.y};
}

// The same steps backwards. Both directions round, so a round trip can lose detail: at 96 pixels
// to 254 units, logical 1 maps to device 0 and comes back as 0.
POINT DpToLp(const DC* dc, int x, int y) {
  const DcState& s = dc->s;
  return POINT{MulDivRound(x - s.vpOrg.x, s.winExt.cx, s.vpExt.cx) + s.winOrg.x,
               MulDivRound(y - s.vpOrg.y, s.winExt.cy, s.vpExt.cy) + s.winOrg.y};
}

// A metafile has no device: its fonts and pens are measured at their logical size, so the text
// layout done on it (centring, wrapping) holds wherever the metafile is played.
double LogicalPerDevice(const DC* dc, bool vertical) {
  if (dc->meta) return 1.0;
  // The absolute value matters since metric modes have a negative vertical extent; 254 units over
  // 96 pixels gives about 2.65.
  return vertical ? std::fabs(double(dc->s.winExt.cy) / dc->s.vpExt.cy) : std::fabs(double(dc->s.winExt.cx) / dc->s.vpExt.cx);
}
// These scale lengths, not positions: origins play no part, and the result is unrounded and never
// negative.
double ScaleX(const DC* dc, double len) { return std::fabs(len) / LogicalPerDevice(dc, false); }
double ScaleY(const DC* dc, double len) { return std::fabs(len) / LogicalPerDevice(dc, true); }

// A negative extent swaps edges, so they are sorted after mapping: top 0 and bottom 254 at -96/254
// become top -96 and bottom 0.
RECT LpRectToDp(const DC* dc, const RECT& r) {
  POINT a = LpToDp(dc, r.left, r.top), b = LpToDp(dc, r.right, r.bottom);
  return RECT{PlxMin(a.x, b.x), PlxMin(a.y, b.y), PlxMax(a.x, b.x), PlxMax(a.y, b.y)};
}

// Isotropic mode keeps one unit the same size along both axes: the viewport extent shrinks on
// the axis that would scale more.
static void FixIsotropic(DcState& s) {
  if (s.mapMode != MM_ISOTROPIC) return;
  double sx = std::fabs(double(s.vpExt.cx) / s.winExt.cx), sy = std::fabs(double(s.vpExt.cy) / s.winExt.cy);
  // The larger scale is brought down to the smaller: window 100 x 100 with viewport 200 x 50 has
  // scales 2 and 0.5, so the width becomes 100 * 50 / 100 = 50. The sign is kept, so the axis
  // still points the same way.
  if (sx > sy) {
    int v = MulDivRound(std::abs(s.winExt.cx), std::abs(s.vpExt.cy), std::abs(s.winExt.cy));
    s.vpExt.cx = s.vpExt.cx < 0 ? -v : v;
  } else if (sy > sx) {
    int v = MulDivRound(std::abs(s.winExt.cy), std::abs(s.vpExt.cx), std::abs(s.winExt.cx));
    s.vpExt.cy = s.vpExt.cy < 0 ? -v : v;
  }
  // Rounding can bring a narrow extent to 0, which DpToLp and LogicalPerDevice would then divide
  // by; one pixel is the least.
  if (s.vpExt.cx == 0) s.vpExt.cx = 1;
  if (s.vpExt.cy == 0) s.vpExt.cy = 1;
}

}  // namespace plx::gdi

using namespace plx::gdi;

// Keeps the low 16 bits of each value, x in the low word and y in the high: (1, 2) gives
// 0x00020001, and -1 is stored as 0xFFFF.
static inline DWORD Pack(int x, int y) { return DWORD(MAKELONG(x, y)); }

// Answers the previous mode, or 0 for a bad handle or mode. Origins are left as they were.
PLXAPI int SetMapMode(HDC hdc, int mode) {
  DC* dc = GetDC_(hdc);
  if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  GDI_TRACE(dc, "SetMapMode %d", mode);
  if (dc->meta) MetaRec(dc, META_SETMAPMODE, {mode});
  DcState& s = dc->s;
  int old = s.mapMode;
  int dpi = dc->printer ? kPrinterDpi : G().dpi;  // a printer's metric modes are at its resolution
  // Units per inch of the metric modes; y grows upwards in all of them.
  int perInch = 0;
  switch (mode) {
    case MM_LOMETRIC: perInch = 254; break;
    case MM_HIMETRIC: perInch = 2540; break;
    case MM_LOENGLISH: perInch = 100; break;
    case MM_HIENGLISH: perInch = 1000; break;
    case MM_TWIPS: perInch = 1440; break;
    // Isotropic mode starts with the same extents as MM_LOMETRIC until the caller sets its own.
    case MM_ISOTROPIC: perInch = 254; break;
    // MM_ANISOTROPIC lands here too, and with perInch at 0 it keeps the extents of the mode before
    // it.
    default: break;
  }
  s.mapMode = mode;
  if (mode == MM_TEXT) {
    s.winExt = {1, 1};
    s.vpExt = {1, 1};
  } else if (perInch) {
    s.winExt = {perInch, perInch};
    // Device y grows downwards, so the negative extent makes logical y grow upwards.
    s.vpExt = {dpi, -dpi};
  }
  return old;
}

PLXAPI int GetMapMode(HDC hdc) {
  DC* dc = GetDC_(hdc);
  return dc ? dc->s.mapMode : 0;
}

// The member pointer selects which origin to change and also which metafile record to write.
static BOOL SetOrg(HDC hdc, POINT DcState::*field, int x, int y, POINT* prev, const char* name) {
  DC* dc = GetDC_(hdc);
  if (!dc) return FALSE;
  GDI_TRACE(dc, "%s %d %d", name, x, y);
  // Metafile records hold their parameters in reverse order, hence y before x.
  if (dc->meta) MetaRec(dc, field == &DcState::winOrg ? META_SETWINDOWORG : META_SETVIEWPORTORG, {y, x});
  if (prev) *prev = dc->s.*field;
  dc->s.*field = {x, y};
  return TRUE;
}

static BOOL SetExt(HDC hdc, SIZE DcState::*field, int cx, int cy, SIZE* prev, const char* name) {
  DC* dc = GetDC_(hdc);
  if (!dc) return FALSE;
  GDI_TRACE(dc, "%s %d %d", name, cx, cy);
  if (dc->meta) MetaRec(dc, field == &DcState::winExt ? META_SETWINDOWEXT : META_SETVIEWPORTEXT, {cy, cx});
  if (prev) *prev = dc->s.*field;
  // The other modes have fixed extents: the call succeeds and reports the current extent but
  // changes nothing.
  if (dc->s.mapMode != MM_ISOTROPIC && dc->s.mapMode != MM_ANISOTROPIC) return TRUE;
  if (cx == 0 || cy == 0) return FALSE;
  dc->s.*field = {cx, cy};
  // Fitting overwrites the viewport extent, and the size first asked for is not kept. In isotropic
  // mode, set the window extent before the viewport extent, so the viewport is fitted against the
  // final window.
  FixIsotropic(dc->s);
  return TRUE;
}

PLXAPI BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* prev) { return SetOrg(hdc, &DcState::winOrg, x, y, prev, "SetWindowOrg"); }
PLXAPI BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* prev) { return SetOrg(hdc, &DcState::vpOrg, x, y, prev, "SetViewportOrg"); }
PLXAPI BOOL SetWindowExtEx(HDC hdc, int cx, int cy, SIZE* prev) { return SetExt(hdc, &DcState::winExt, cx, cy, prev, "SetWindowExt"); }
PLXAPI BOOL SetViewportExtEx(HDC hdc, int cx, int cy, SIZE* prev) { return SetExt(hdc, &DcState::vpExt, cx, cy, prev, "SetViewportExt"); }

// The packed forms answer the previous value, so 0 can mean either failure or a previous (0, 0).
PLXAPI DWORD SetWindowOrg(HDC hdc, int x, int y) {
  POINT p{0, 0};
  return SetWindowOrgEx(hdc, x, y, &p) ? Pack(p.x, p.y) : 0;
}
PLXAPI DWORD SetViewportOrg(HDC hdc, int x, int y) {
  POINT p{0, 0};
  return SetViewportOrgEx(hdc, x, y, &p) ? Pack(p.x, p.y) : 0;
}
PLXAPI DWORD SetWindowExt(HDC hdc, int cx, int cy) {
  SIZE p{0, 0};
  return SetWindowExtEx(hdc, cx, cy, &p) ? Pack(p.cx, p.cy) : 0;
}
PLXAPI DWORD SetViewportExt(HDC hdc, int cx, int cy) {
  SIZE p{0, 0};
  return SetViewportExtEx(hdc, cx, cy, &p) ? Pack(p.cx, p.cy) : 0;
}

PLXAPI BOOL GetWindowOrgEx(HDC hdc, POINT* p) {
  DC* dc = GetDC_(hdc);
  if (!dc || !p) return FALSE;
  *p = dc->s.winOrg;
  return TRUE;
}
PLXAPI BOOL GetViewportOrgEx(HDC hdc, POINT* p) {
  DC* dc = GetDC_(hdc);
  if (!dc || !p) return FALSE;
  *p = dc->s.vpOrg;
  return TRUE;
}
PLXAPI BOOL GetWindowExtEx(HDC hdc, SIZE* p) {
  DC* dc = GetDC_(hdc);
  if (!dc || !p) return FALSE;
  *p = dc->s.winExt;
  return TRUE;
}
PLXAPI BOOL GetViewportExtEx(HDC hdc, SIZE* p) {
  DC* dc = GetDC_(hdc);
  if (!dc || !p) return FALSE;
  *p = dc->s.vpExt;
  return TRUE;
}
// With a bad handle the point stays at its initial zeros, so the answer is 0.
PLXAPI DWORD GetWindowOrg(HDC hdc) {
  POINT p{0, 0};
  GetWindowOrgEx(hdc, &p);
  return Pack(p.x, p.y);
}
PLXAPI DWORD GetViewportOrg(HDC hdc) {
  POINT p{0, 0};
  GetViewportOrgEx(hdc, &p);
  return Pack(p.x, p.y);
}
PLXAPI DWORD GetWindowExt(HDC hdc) {
  SIZE p{0, 0};
  GetWindowExtEx(hdc, &p);
  return Pack(p.cx, p.cy);
}
PLXAPI DWORD GetViewportExt(HDC hdc) {
  SIZE p{0, 0};
  GetViewportExtEx(hdc, &p);
  return Pack(p.cx, p.cy);
}

// Goes through the setter, so a metafile records the resulting absolute origin, not the offset.
PLXAPI BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* prev) {
  DC* dc = GetDC_(hdc);
  if (!dc) return FALSE;
  return SetWindowOrgEx(hdc, dc->s.winOrg.x + dx, dc->s.winOrg.y + dy, prev);
}
PLXAPI BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* prev) {
  DC* dc = GetDC_(hdc);
  if (!dc) return FALSE;
  return SetViewportOrgEx(hdc, dc->s.vpOrg.x + dx, dc->s.vpOrg.y + dy, prev);
}
PLXAPI DWORD OffsetWindowOrg(HDC hdc, int dx, int dy) {
  POINT p{0, 0};
  return OffsetWindowOrgEx(hdc, dx, dy, &p) ? Pack(p.x, p.y) : 0;
}
PLXAPI DWORD OffsetViewportOrg(HDC hdc, int dx, int dy) {
  POINT p{0, 0};
  return OffsetViewportOrgEx(hdc, dx, dy, &p) ? Pack(p.x, p.y) : 0;
}

// Multiplies the current extent by xn/xd and yn/yd, rounded, and hands the result to SetExt, whose
// mode rules therefore apply. An extent of 1 scaled by 1/3 rounds to 0, which SetExt refuses in
// the two modes with settable extents.
static BOOL ScaleExt(HDC hdc, SIZE DcState::*field, int xn, int xd, int yn, int yd, SIZE* prev, const char* name) {
  DC* dc = GetDC_(hdc);
  if (!dc || xd == 0 || yd == 0) return FALSE;
  SIZE e = dc->s.*field;
  return SetExt(hdc, field, MulDivRound(e.cx, xn, xd), MulDivRound(e.cy, yn, yd), prev, name);
}
PLXAPI BOOL ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, SIZE* prev) {
  return ScaleExt(hdc, &DcState::winExt, xn, xd, yn, yd, prev, "ScaleWindowExt");
}
PLXAPI BOOL ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, SIZE* prev) {
  return ScaleExt(hdc, &DcState::vpExt, xn, xd, yn, yd, prev, "ScaleViewportExt");
}
PLXAPI DWORD ScaleWindowExt(HDC hdc, int xn, int xd, int yn, int yd) {
  SIZE p{0, 0};
  return ScaleWindowExtEx(hdc, xn, xd, yn, yd, &p) ? Pack(p.cx, p.cy) : 0;
}
PLXAPI DWORD ScaleViewportExt(HDC hdc, int xn, int xd, int yn, int yd) {
  SIZE p{0, 0};
  return ScaleViewportExtEx(hdc, xn, xd, yn, yd, &p) ? Pack(p.cx, p.cy) : 0;
}

// Converts the points in place. A null array is accepted when count is 0 or less, and the call
// then succeeds without touching anything.
PLXAPI BOOL LPtoDP(HDC hdc, POINT* pts, int count) {
  DC* dc = GetDC_(hdc);
  if (!dc || (!pts && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) pts[i] = LpToDp(dc, pts[i].x, pts[i].y);
  return TRUE;
}

PLXAPI BOOL DPtoLP(HDC hdc, POINT* pts, int count) {
  DC* dc = GetDC_(hdc);
  if (!dc || (!pts && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) pts[i] = DpToLp(dc, pts[i].x, pts[i].y);
  return TRUE;
}
