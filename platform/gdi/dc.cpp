// Device contexts: the virtual screen, window DCs for USER, display, information and memory DCs,
// saved states, device capabilities and the drawing attributes.
//
// Every DC draws through Target() and EffectiveClip(), so a later kind (a PDF page, a recording
// DC) is a new DcKind with its own target or its own handling at the traced entry points.
#include <cstdarg>
#include <cstring>
#include <strings.h>

#include "gdi/gdiobj.h"
#include "gdi/metafile.h"
#include "gdi/printer.h"
#include "gdi/surfacedc.h"
#include "gdi/windowdc.h"

namespace plx::gdi {

// Creates, saves, restores and frees device contexts, and answers questions about them. Each DC is
// an entry in the shared table behind G(), and its drawing state sits in one DcState, s, which
// SaveDC() pushes whole onto a stack. The state names its objects by handle, so creating, saving,
// restoring and freeing must keep the objects' reference counts in step with the number of states
// that name them. Drawing code asks the DC for a surface, a size and a clip region, and the
// answers depend on the DC's kind. Attribute setters trace the call before they change the state,
// and a DC with meta set also gets a record of many of them.
DC::~DC() {
  // The pixel view was set up over the surface, so it goes first; the other way round it could be
  // left pointing at freed memory.
  surfacePixels.reset();
  if (surface) cairo_surface_destroy(surface);
}

// Window and display DCs share the one screen buffer, while a memory DC has whatever bitmap is
// selected at the moment, so the pointer should not be kept across a SelectObject(). Null means
// there are no pixels to touch: an information DC, an empty screen, a memory DC whose bitmap does
// not resolve, or a surface DC whose cairo surface is not an image.
Pixels* DC::Buffer() const {
  switch (kind) {
    case DcKind::Surface: return surfacePixels.get();
    case DcKind::Window:
    case DcKind::Display: {
      Pixels& screen = G().Screen();
      return screen.Empty() ? nullptr : &screen;
    }
    case DcKind::Memory: {
      Bitmap* b = Get<Bitmap>(s.bitmap, OBJ_BITMAP);
      return b ? &b->px : nullptr;
    }
    case DcKind::Info: return nullptr;
  }
  return nullptr;
}

// A surface DC hands out its cairo surface without going through Buffer(), since a surface that is
// not an image has no pixel view but can still be drawn on. For the other kinds a null buffer
// gives a null target, so callers have to check.
cairo_surface_t* DC::Target() const {
  if (kind == DcKind::Surface) return surface;
  Pixels* px = Buffer();
  return px ? px->Cairo() : nullptr;
}

// A memory DC whose bitmap handle does not resolve counts as monochrome, and its width and height
// below are 0, which leaves it an empty clip.
int DC::TargetBits() const {
  if (kind == DcKind::Surface) return 32;
  if (kind == DcKind::Memory) {
    Bitmap* b = Get<Bitmap>(s.bitmap, OBJ_BITMAP);
    return b ? b->bitsPixel : 1;
  }
  return G().bits;
}

// The size is in target pixels and bounds both EffectiveClip() and ReadPixel(). An information DC
// reports the screen's size although it has no buffer.
int DC::TargetWidth() const {
  if (kind == DcKind::Surface) return surfaceW;
  if (kind == DcKind::Memory) {
    Bitmap* b = Get<Bitmap>(s.bitmap, OBJ_BITMAP);
    return b ? b->width : 0;
  }
  return G().screenW;
}

int DC::TargetHeight() const {
  if (kind == DcKind::Surface) return surfaceH;
  if (kind == DcKind::Memory) {
    Bitmap* b = Get<Bitmap>(s.bitmap, OBJ_BITMAP);
    return b ? b->height : 0;
  }
  return G().screenH;
}

// Starts from the whole target and only intersects, so the result lies within the target's bounds.
// An information DC gets an empty region.
Region EffectiveClip(const DC* dc) {
  if (dc->kind == DcKind::Info) return {};
  Region r = Region::FromRect(0, 0, dc->TargetWidth(), dc->TargetHeight());
  // vis is already in screen coordinates, so unlike the clip below it is not moved.
  if (dc->kind == DcKind::Window) r = Region::Combine(r, dc->vis, RGN_AND);
  if (dc->s.clip) {
    // The selected clip is kept relative to the DC origin. With an origin of (100, 50), a clip
    // from (0, 0) to (20, 10) becomes (100, 50) to (120, 60). The offset is made on a copy, as
    // moving the stored region would shift it again at every call.
    Region c = *dc->s.clip;
    c.Offset(dc->originX, dc->originY);
    r = Region::Combine(r, c, RGN_AND);
  }
  return r;
}

// x and y are target pixels, with the DC origin already added, and the clip is not consulted. On
// failure *out keeps its old value.
bool ReadPixel(const DC* dc, int x, int y, uint32_t* out) {
  Pixels* px = dc->Buffer();
  if (!px || x < 0 || y < 0 || x >= dc->TargetWidth() || y >= dc->TargetHeight()) return false;
  // Pending cairo drawing has to reach memory before the pixels are read directly. The mask below
  // drops the top byte, which is not part of the colour.
  px->Flush();
  *out = px->Row(y)[x] & 0xFFFFFF;
  return true;
}

// vsnprintf returns the full length even when the text did not fit, so a long text is formatted a
// second time into a string of the right size. 511 characters still fit the stack buffer with
// their ending zero; 512 need the second pass.
std::string Fmt(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return {};
  if (size_t(n) < sizeof buf) return std::string(buf, size_t(n));
  std::string big(size_t(n) + 1, '\0');
  // The first pass used up ap, so the argument list has to be started again.
  va_start(ap, fmt);
  vsnprintf(big.data(), big.size(), fmt, ap);
  va_end(ap);
  big.resize(size_t(n));
  return big;
}

void TraceLine(DC* dc, const std::string& line) {
  dc->trace += line;
  dc->trace += '\n';
}

// Counts one state's hold on its objects up or down, skipping handles that do not resolve. The
// clip is absent because the state does not keep it as a handle.
static void AddRefs(const DcState& s, int delta) {
  for (HGDIOBJ h : {s.pen, s.brush, s.font, s.bitmap, s.palette})
    if (GdiObject* o = G().table.Get(h)) o->refs += delta;
}

// Starts the DC on stock objects, so drawing finds a pen, brush, font and palette before anything
// is selected. Only a memory DC gets a bitmap. The stock handles are counted like others, because
// FreeDC() and RestoreDC() later release them without asking whether they are stock.
HDC NewDC(DcKind kind) {
  auto dc = std::make_unique<DC>(kind);
  Gdi& g = G();
  dc->s.pen = g.stock[BLACK_PEN];
  dc->s.brush = g.stock[WHITE_BRUSH];
  dc->s.font = g.stock[SYSTEM_FONT];
  dc->s.palette = g.stock[DEFAULT_PALETTE];
  if (kind == DcKind::Memory) dc->s.bitmap = g.stockBitmap;
  AddRefs(dc->s, +1);
  return AddObject(std::move(dc));
}

// Releases the references of the current state and of each saved one; without the loop, a SaveDC()
// that was never restored would leave its objects counted for good.
static void FreeDC(HDC hdc) {
  DC* dc = GetDC_(hdc);
  if (!dc) return;
  AddRefs(dc->s, -1);
  for (const DcState& s : dc->saved) AddRefs(s, -1);
  // Unless the bitmap forgets this DC, SelectObject() would go on refusing it to other DCs. This
  // must come before Remove(), after which dc may not be used.
  if (Bitmap* b = Get<Bitmap>(dc->s.bitmap, OBJ_BITMAP); b && b->selectedIn == hdc) b->selectedIn = 0;
  G().table.Remove(hdc);
}

void GetScreenSize(int* cx, int* cy) {
  if (cx) *cx = G().screenW;
  if (cy) *cy = G().screenH;
}

HDC CreateWindowDC(HWND hwnd, int originX, int originY, const std::vector<RECT>& clipScreen) {
  HDC h = NewDC(DcKind::Window);
  if (DC* dc = GetDC_(h)) {
    dc->hwnd = hwnd;
    SetWindowDCClip(h, originX, originY, clipScreen);
  }
  return h;
}

// Replaces the origin and the visible region together, both in screen pixels. The application's
// own clip needs no change when a window moves, because EffectiveClip() adds the current origin at
// each call. Handles of other kinds are ignored.
void SetWindowDCClip(HDC hdc, int originX, int originY, const std::vector<RECT>& clipScreen) {
  DC* dc = GetDC_(hdc);
  if (!dc || dc->kind != DcKind::Window) return;
  dc->originX = originX;
  dc->originY = originY;
  dc->vis = Region::FromRects(clipScreen);
}

// The DC takes its own reference on the surface, so the caller may release its reference at once;
// the destructor gives the DC's back.
HDC CreateSurfaceDC(cairo_surface_t* surface, int width, int height) {
  if (!surface || width <= 0 || height <= 0) return 0;
  HDC h = NewDC(DcKind::Surface);
  if (DC* dc = GetDC_(h)) {
    dc->surface = cairo_surface_reference(surface);
    // Only an image surface has memory that can be read directly. For other types Buffer() stays
    // null and drawing goes through Target() alone.
    if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
      dc->surfacePixels = std::make_unique<Pixels>();
      dc->surfacePixels->View(surface);
    }
    dc->surfaceW = width;
    dc->surfaceH = height;
  }
  return h;
}

// DeleteDC() refuses window DCs and this refuses all others, so each kind has one way to be freed.
void DestroyWindowDC(HDC hdc) {
  DC* dc = GetDC_(hdc);
  if (dc && dc->kind == DcKind::Window) FreeDC(hdc);
}

// All coordinates are screen pixels. clipScreen limits where pixels are written, not where they
// are read from.
void ScrollScreenPixels(const RECT& src, int dx, int dy, const std::vector<RECT>& clipScreen) {
  Gdi& g = G();
  Region clip = Region::Combine(Region::FromRects(clipScreen), Region::FromRect(0, 0, g.screenW, g.screenH), RGN_AND);
  // Source pixels outside the screen have nothing to give: read them as they are left.
  RECT s{PlxMax(src.left, 0), PlxMax(src.top, 0), PlxMin(src.right, g.screenW), PlxMin(src.bottom, g.screenH)};
  if (s.left >= s.right || s.top >= s.bottom) return;
  // The destination is the source moved by (dx, dy), which also keeps the copy index below in
  // range. Source rows 0 to 100 scrolled by dy = -10 allow rows -10 to 90, of which the screen
  // bounds leave 0 to 90.
  clip = Region::Combine(clip, Region::FromRect(s.left + dx, s.top + dy, s.right + dx, s.bottom + dy), RGN_AND);
  if (clip.Empty() || g.Screen().Empty()) return;
  uint8_t* data = g.Screen().Data();
  int stride = g.Screen().Stride();
  // The source is copied out first because source and destination can overlap, and moving in place
  // could read pixels already overwritten.
  std::vector<uint32_t> copy(size_t(s.right - s.left) * (s.bottom - s.top));
  for (int y = s.top; y < s.bottom; ++y)
    std::memcpy(&copy[size_t(y - s.top) * (s.right - s.left)],
                reinterpret_cast<uint32_t*>(data + size_t(y) * stride) + s.left, size_t(s.right - s.left) * 4);
  for (const RECT& r : clip.Rects())
    for (int y = r.top; y < r.bottom; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
      // Taking away dx and dy leads back to the source pixel, and taking away the source corner
      // gives its place in the copy: with s.left = 10 and dx = 5, column 20 reads copy column 5.
      for (int x = r.left; x < r.right; ++x)
        row[x] = copy[size_t(y - dy - s.top) * (s.right - s.left) + (x - dx - s.left)];
    }
  // The pixels were written without cairo, so the buffer has to be marked as changed.
  g.Screen().Dirty();
}

}  // namespace plx::gdi

using namespace plx::gdi;

// A size out of range leaves all settings as they were. A dpi of zero or less becomes 96, which
// GetDeviceCaps() relies on as it divides by it, and a depth other than 8 or 4 becomes 32.
PLXAPI void PlxSetScreen(int width, int height, int dpi, int bits) {
  Gdi& g = G();
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return;
  g.screenW = width;
  g.screenH = height;
  g.dpi = dpi > 0 ? dpi : 96;
  g.bits = (bits == 8 || bits == 4) ? bits : 32;
  g.screen.reset();  // a new one, black, when next needed
  g.systemPalette.clear();
}

// A driver name, when given, decides alone; the device name counts only if the driver is null. So
// a null driver with device "display" matches, but driver "OTHER" with device "DISPLAY" does not.
static bool IsDisplay(LPCSTR driver, LPCSTR device) {
  return (driver && strcasecmp(driver, "DISPLAY") == 0) || (!driver && device && strcasecmp(device, "DISPLAY") == 0);
}

// output and initData matter only to printers. The last argument to CreatePrinterDC() is what
// separates a drawing DC, false, from an information one, true.
PLXAPI HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) {
  if (IsPrinterDriver(driver)) return CreatePrinterDC(device, output, initData, false);
  if (!IsDisplay(driver, device)) return 0;
  return NewDC(DcKind::Display);
}

PLXAPI HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) {
  if (IsPrinterDriver(driver)) return CreatePrinterDC(device, output, initData, true);
  if (!IsDisplay(driver, device)) return 0;
  return NewDC(DcKind::Info);
}

// hdc is only checked for being valid, and 0 is accepted. The new DC starts with the stock bitmap
// whatever the other DC's depth is.
PLXAPI HDC CreateCompatibleDC(HDC hdc) {
  if (hdc && !GetDC_(hdc)) return 0;
  return NewDC(DcKind::Memory);
}

PLXAPI BOOL DeleteDC(HDC hdc) {
  DC* dc = GetDC_(hdc);
  // Window DCs belong to USER (ReleaseDC / EndPaint).
  if (!dc || dc->kind == DcKind::Window) return FALSE;
  FreeDC(hdc);
  return TRUE;
}

// The returned level is the stack's depth after the push, so the first save gives 1 and 0 is free
// to mean failure.
PLXAPI int SaveDC(HDC hdc) {
  DC* dc = GetDC_(hdc);
  if (!dc) return 0;
  GDI_TRACE(dc, "SaveDC");
  if (dc->meta) MetaRec(dc, META_SAVEDC, {});
  dc->saved.push_back(dc->s);
  AddRefs(dc->s, +1);
  return int(dc->saved.size());
}

// A positive level is absolute and a negative one counts back from the newest. With three states
// saved, level 1 gives index 0 and level -1 gives index 2. Level 0 gives index -1 and fails.
PLXAPI BOOL RestoreDC(HDC hdc, int level) {
  DC* dc = GetDC_(hdc);
  if (!dc) return FALSE;
  GDI_TRACE(dc, "RestoreDC %d", level);
  if (dc->meta) MetaRec(dc, META_RESTOREDC, {level});
  int n = int(dc->saved.size());
  int index = level < 0 ? n + level : level - 1;
  if (index < 0 || index >= n) return FALSE;
  HBITMAP oldBitmap = dc->s.bitmap;
  // The current state gives up its references. The restored one brings along those SaveDC()
  // counted for it, so nothing is added after the assignment.
  AddRefs(dc->s, -1);
  dc->s = dc->saved[size_t(index)];
  // States saved after the restored one are dropped with their references. The restored entry
  // leaves the stack too, but its references now belong to dc->s.
  for (int i = index + 1; i < n; ++i) AddRefs(dc->saved[size_t(i)], -1);
  dc->saved.resize(size_t(index));
  // selectedIn follows the bitmap of the current state, so it has to move when restoring changes
  // the bitmap.
  if (oldBitmap != dc->s.bitmap) {
    if (Bitmap* b = Get<Bitmap>(oldBitmap, OBJ_BITMAP); b && b->selectedIn == hdc) b->selectedIn = 0;
    if (Bitmap* b = Get<Bitmap>(dc->s.bitmap, OBJ_BITMAP)) b->selectedIn = hdc;
  }
  return TRUE;
}

PLXAPI int GetDeviceCaps(HDC hdc, int index) {
  DC* dc = GetDC_(hdc);
  if (!dc) return 0;
  // An index PrinterCaps() does not answer falls through to the display's values.
  if (int v; dc->printer && PrinterCaps(dc, index, &v)) return v;
  // A metafile DC answers as the display does (callers scale fonts by its resolution).
  if (dc->meta && index == TECHNOLOGY) return DT_METAFILE;
  const Gdi& g = G();
  const bool palette = g.bits == 8;
  switch (index) {
    case DRIVERVERSION: return 0x030A;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Pixels to millimetres at 25.4 to the inch, in whole numbers: 1024 pixels at 96 dpi give
    // 260096 / 960 = 270.
    case HORZSIZE: return g.screenW * 254 / (g.dpi * 10);
    case VERTSIZE: return g.screenH * 254 / (g.dpi * 10);
    case HORZRES: return g.screenW;
    case VERTRES: return g.screenH;
    case BITSPIXEL: return g.bits;
    case PLANES: return 1;
    case NUMBRUSHES: return g.bits == 32 ? -1 : (g.bits == 8 ? 20 : 16);
    case NUMPENS: return g.bits == 32 ? -1 : (g.bits == 8 ? 20 : 16);
    case NUMMARKERS: return 0;
    case NUMFONTS: return 0;
    case NUMCOLORS: return g.bits == 32 ? -1 : (g.bits == 8 ? 20 : 16);
    case PDEVICESIZE: return 0;
    case CURVECAPS:
      return CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_WIDE | CC_STYLED | CC_WIDESTYLED | CC_INTERIORS | CC_ROUNDRECT;
    case LINECAPS: return LC_POLYLINE | LC_MARKER | LC_POLYMARKER | LC_WIDE | LC_STYLED | LC_WIDESTYLED | LC_INTERIORS;
    case POLYGONALCAPS:
      return PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_SCANLINE | PC_WIDE | PC_STYLED | PC_WIDESTYLED | PC_INTERIORS;
    case TEXTCAPS:
      return TC_OP_CHARACTER | TC_OP_STROKE | TC_CP_STROKE | TC_CR_ANY | TC_SF_X_YINDEP | TC_SA_DOUBLE | TC_SA_INTEGER |
             TC_SA_CONTIN | TC_EA_DOUBLE | TC_IA_ABLE | TC_UA_ABLE | TC_SO_ABLE | TC_RA_ABLE;
    case CLIPCAPS: return CP_REGION;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT | RC_STRETCHBLT |
             RC_FLOODFILL | RC_STRETCHDIB | (palette ? RC_PALETTE : 0);
    case ASPECTX: return 36;
    case ASPECTY: return 36;
    // The diagonal of a 36 by 36 pixel: the root of 2592 is about 50.9.
    case ASPECTXY: return 51;
    case LOGPIXELSX: return g.dpi;
    case LOGPIXELSY: return g.dpi;
    // Nonzero only at 8 bits, in step with the RC_PALETTE flag above.
    case SIZEPALETTE: return palette ? 256 : 0;
    case NUMRESERVED: return palette ? 20 : 0;
    // Only 24 of a 32-bit pixel's bits carry colour.
    case COLORRES: return g.bits == 32 ? 24 : (palette ? 18 : 0);
    default: return 0;
  }
}

// The screen and memory DCs support no escapes; QUERYESCSUPPORT says so for each.
PLXAPI int Escape(HDC hdc, int escape, int inSize, LPCSTR inData, void* outData) {
  DC* dc = GetDC_(hdc);
  if (!dc) return -1;
  GDI_TRACE(dc, "Escape %d", escape);
  if (dc->printer) return PrinterEscape(hdc, dc, escape, inSize, inData, outData);
  return 0;
}

// x goes in the low 16 bits and y in the high ones. A result of 0 can mean a bad handle or an
// origin of (0, 0).
PLXAPI DWORD GetDCOrg(HDC hdc) {
  DC* dc = GetDC_(hdc);
  return dc ? DWORD(MAKELONG(dc->originX, dc->originY)) : 0;
}

// ---- Attributes -----------------------------------------------------------------------------
template <typename T, typename V>
static T SetAttr(HDC hdc, T DcState::*field, V value, const char* name, WORD record, T fail) {
  // The caller supplies the failure value because 0 is an ordinary setting for some fields. The
  // old value is returned so that it can be put back later.
  DC* dc = GetDC_(hdc);
  if (!dc) return fail;
  GDI_TRACE(dc, "%s %ld", name, long(value));
  if (dc->meta) MetaRec(dc, record, {int(value)});
  T old = dc->s.*field;
  dc->s.*field = T(value);
  return old;
}

template <typename T>
static T GetAttr(HDC hdc, T DcState::*field, T fail) {
  DC* dc = GetDC_(hdc);
  return dc ? dc->s.*field : fail;
}

// Does not use SetAttr() because the colour needs two 16-bit record words, low half first:
// 0x00FF8040 is recorded as 0x8040 and 0x00FF.
PLXAPI COLORREF SetTextColor(HDC hdc, COLORREF c) {
  DC* dc = GetDC_(hdc);
  if (!dc) return CLR_INVALID;
  GDI_TRACE(dc, "SetTextColor %06X", unsigned(c));
  if (dc->meta) MetaRec(dc, META_SETTEXTCOLOR, {int(c & 0xFFFF), int(c >> 16)});
  COLORREF old = dc->s.textColor;
  dc->s.textColor = c;
  return old;
}
PLXAPI COLORREF GetTextColor(HDC hdc) { return GetAttr(hdc, &DcState::textColor, COLORREF(0)); }
PLXAPI COLORREF SetBkColor(HDC hdc, COLORREF c) {
  DC* dc = GetDC_(hdc);
  if (!dc) return CLR_INVALID;
  GDI_TRACE(dc, "SetBkColor %06X", unsigned(c));
  if (dc->meta) MetaRec(dc, META_SETBKCOLOR, {int(c & 0xFFFF), int(c >> 16)});
  COLORREF old = dc->s.bkColor;
  dc->s.bkColor = c;
  return old;
}
PLXAPI COLORREF GetBkColor(HDC hdc) { return GetAttr(hdc, &DcState::bkColor, COLORREF(0)); }

// The mode is checked before the DC is looked up, so a bad one is neither traced nor recorded.
PLXAPI int SetBkMode(HDC hdc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return SetAttr(hdc, &DcState::bkMode, mode, "SetBkMode", META_SETBKMODE, 0);
}
PLXAPI int GetBkMode(HDC hdc) { return GetAttr(hdc, &DcState::bkMode, 0); }
PLXAPI int SetROP2(HDC hdc, int rop2) {
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  return SetAttr(hdc, &DcState::rop2, rop2, "SetROP2", META_SETROP2, 0);
}
PLXAPI int GetROP2(HDC hdc) { return GetAttr(hdc, &DcState::rop2, 0); }
PLXAPI int SetPolyFillMode(HDC hdc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return SetAttr(hdc, &DcState::polyFill, mode, "SetPolyFillMode", META_SETPOLYFILLMODE, 0);
}
PLXAPI int GetPolyFillMode(HDC hdc) { return GetAttr(hdc, &DcState::polyFill, 0); }
PLXAPI int SetStretchBltMode(HDC hdc, int mode) {
  if (mode < BLACKONWHITE || mode > COLORONCOLOR) return 0;
  return SetAttr(hdc, &DcState::stretchMode, mode, "SetStretchBltMode", META_SETSTRETCHBLTMODE, 0);
}
PLXAPI int GetStretchBltMode(HDC hdc) { return GetAttr(hdc, &DcState::stretchMode, 0); }
PLXAPI UINT SetTextAlign(HDC hdc, UINT align) { return SetAttr(hdc, &DcState::textAlign, align, "SetTextAlign", META_SETTEXTALIGN, 0u); }
PLXAPI UINT GetTextAlign(HDC hdc) { return GetAttr(hdc, &DcState::textAlign, 0u); }
PLXAPI int SetTextCharacterExtra(HDC hdc, int extra) {
  // Failure is 0x80000000 because 0 is a normal spacing.
  return SetAttr(hdc, &DcState::charExtra, extra, "SetTextCharacterExtra", META_SETTEXTCHAREXTRA, int(0x80000000));
}
PLXAPI int GetTextCharacterExtra(HDC hdc) { return GetAttr(hdc, &DcState::charExtra, int(0x80000000)); }

PLXAPI int SetTextJustification(HDC hdc, int breakExtra, int breakCount) {
  DC* dc = GetDC_(hdc);
  if (!dc) return 0;
  GDI_TRACE(dc, "SetTextJustification %d %d", breakExtra, breakCount);
  if (dc->meta) MetaRec(dc, META_SETTEXTJUSTIFICATION, {breakCount, breakExtra});
  // A count of zero or less turns justification off and clears both fields, so no extra is left
  // without breaks to spread it over.
  dc->s.breakExtra = breakCount > 0 ? breakExtra : 0;
  dc->s.breakCount = breakCount > 0 ? breakCount : 0;
  return 1;
}

PLXAPI BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* previous) {
  DC* dc = GetDC_(hdc);
  if (!dc) return FALSE;
  GDI_TRACE(dc, "SetBrushOrg %d %d", x, y);
  if (previous) *previous = dc->s.brushOrg;
  dc->s.brushOrg = {x, y};
  return TRUE;
}
PLXAPI DWORD SetBrushOrg(HDC hdc, int x, int y) {
  POINT p{0, 0};
  if (!SetBrushOrgEx(hdc, x, y, &p)) return 0;
  return DWORD(MAKELONG(p.x, p.y));
}
PLXAPI BOOL GetBrushOrgEx(HDC hdc, POINT* org) {
  DC* dc = GetDC_(hdc);
  if (!dc || !org) return FALSE;
  *org = dc->s.brushOrg;
  return TRUE;
}
PLXAPI DWORD GetBrushOrg(HDC hdc) {
  POINT p{0, 0};
  GetBrushOrgEx(hdc, &p);
  return DWORD(MAKELONG(p.x, p.y));
}

// ---- Selection ------------------------------------------------------------------------------
PLXAPI HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  // The object's type decides which slot is replaced. Except for regions, the result is the handle
  // that was there before, which the caller selects again when done.
  DC* dc = GetDC_(hdc);
  GdiObject* o = G().table.Get(h);
  if (!dc || !o) return 0;
  HGDIOBJ old = 0;
  switch (o->type) {
    case OBJ_PEN:
      GDI_TRACE(dc, "SelectObject PEN %d %d %06X", static_cast<Pen*>(o)->lp.lopnStyle,
                static_cast<Pen*>(o)->lp.lopnWidth.x, unsigned(static_cast<Pen*>(o)->lp.lopnColor));
      if (dc->meta) MetaSelect(dc, h);
      old = dc->s.pen;
      Select(dc->s.pen, h);
      return old;
    case OBJ_BRUSH:
      GDI_TRACE(dc, "SelectObject BRUSH %d %06X %d", static_cast<Brush*>(o)->lb.lbStyle,
                unsigned(static_cast<Brush*>(o)->lb.lbColor), static_cast<Brush*>(o)->lb.lbHatch);
      if (dc->meta) MetaSelect(dc, h);
      old = dc->s.brush;
      Select(dc->s.brush, h);
      return old;
    case OBJ_FONT: {
      const LOGFONT& lf = static_cast<Font*>(o)->lf;
      GDI_TRACE(dc, "SelectObject FONT \"%s\" %d %d", lf.lfFaceName, lf.lfHeight, lf.lfWeight);
      if (dc->meta) MetaSelect(dc, h);
      old = dc->s.font;
      Select(dc->s.font, h);
      return old;
    }
    case OBJ_BITMAP: {
      auto* b = static_cast<Bitmap*>(o);
      if (dc->kind != DcKind::Memory) return 0;
      // A bitmap marked as selected in another DC is refused; selecting the one this DC already
      // holds is allowed.
      if (b->selectedIn && b->selectedIn != hdc) return 0;
      GDI_TRACE(dc, "SelectObject BITMAP %d %d %d", b->width, b->height, b->bitsPixel);
      old = dc->s.bitmap;
      // The old bitmap is unmarked before the new one is marked. If both are the same bitmap, the
      // other order would leave it unmarked while selected.
      if (Bitmap* ob = Get<Bitmap>(old, OBJ_BITMAP); ob && ob->selectedIn == hdc) ob->selectedIn = 0;
      Select(dc->s.bitmap, h);
      b->selectedIn = hdc;
      return old;
    }
    case OBJ_REGION: {
      GDI_TRACE(dc, "SelectObject REGION");
      if (dc->meta) MetaSelectClip(dc, HRGN(h));
      dc->s.clip = static_cast<RegionObj*>(o)->rgn;
      // This is the region's complexity and not a handle, so it must not be passed back to
      // SelectObject().
      return HGDIOBJ(dc->s.clip->Complexity());
    }
    default: return 0;
  }
}

// ---- Test hooks -----------------------------------------------------------------------------
PLXAPI void PlxSetTrace(HDC hdc, BOOL on) {
  if (DC* dc = GetDC_(hdc)) dc->tracing = on != FALSE;
}
PLXAPI LPCSTR PlxGetTrace(HDC hdc) {
  DC* dc = GetDC_(hdc);
  if (!dc) return "";
  // Returning a copy keeps the pointer good while later calls add to trace; it lasts until the
  // next PlxGetTrace() on this DC or the DC's end.
  dc->traceOut = dc->trace;
  return dc->traceOut.c_str();
}
PLXAPI void PlxClearTrace(HDC hdc) {
  if (DC* dc = GetDC_(hdc)) dc->trace.clear();
}
