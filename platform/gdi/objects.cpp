// The GDI object table: stock objects, pens, brushes, fonts, selection and deletion.
#include <cstring>

#include "gdi/gdiobj.h"
#include "gdi/metafile.h"
#include "gdi/printer.h"

namespace plx::gdi {

// The surface goes first because one made by Cairo() draws straight into data_, so the memory has
// to outlive it. After View() the pixels belong to the image surface, and dropping the reference
// is all that is needed.
Pixels::~Pixels() {
  if (surface_) cairo_surface_destroy(surface_);
  if (owned_) std::free(data_);
}

// Rows are tightly packed, so a width of 640 gives a stride of 2560 bytes. The zero fill also
// makes a new buffer black. The size is multiplied as size_t so that large dimensions don't
// overflow int.
bool Pixels::Alloc(int width, int height) {
  // cairo's RGB24 rows are 4 bytes a pixel with no padding; calloc leaves untouched pages
  // unmapped, as cairo's own allocation does.
  if (width <= 0 || height <= 0) return false;
  data_ = static_cast<uint8_t*>(std::calloc(size_t(width) * size_t(height), 4));
  if (!data_) return false;
  w_ = width;
  h_ = height;
  stride_ = width * 4;
  owned_ = true;
  return true;
}

// Shares the image's pixels rather than copying them. The extra reference keeps them alive after
// the caller drops its own, and the flush finishes pending cairo drawing before the data pointer
// is read.
void Pixels::View(cairo_surface_t* image) {
  surface_ = cairo_surface_reference(image);
  cairo_surface_flush(image);
  data_ = cairo_image_surface_get_data(image);
  w_ = cairo_image_surface_get_width(image);
  h_ = cairo_image_surface_get_height(image);
  stride_ = cairo_image_surface_get_stride(image);
}

// Needed before touching the pixels directly, so that cairo's pending drawing has reached memory.
// Without a surface there is nothing to wait for.
void Pixels::Flush() const {
  if (surface_) cairo_surface_flush(surface_);
}

// The counterpart of Flush(), for after direct writes: cairo may otherwise go on using what it
// cached from the old pixels.
void Pixels::Dirty() const {
  if (surface_) cairo_surface_mark_dirty(surface_);
}

// The surface is made on first request over the same memory, so cairo and direct access see one
// set of pixels. It stays owned by this object, and callers must not destroy it. The result is
// null when there are no pixels yet.
cairo_surface_t* Pixels::Cairo() {
  if (!surface_ && data_) surface_ = cairo_image_surface_create_for_data(data_, CAIRO_FORMAT_RGB24, w_, h_, stride_);
  return surface_;
}

// Allocated on first use from screenW and screenH, so these must be set by then; changing them
// later does not resize an existing screen here.
Pixels& Gdi::Screen() {
  if (!screen) {
    screen = std::make_unique<Pixels>();
    screen->Alloc(screenW, screenH);
  }
  return *screen;
}

// The stock flag makes DeleteObject report success while leaving the object in place.
static HGDIOBJ StockBrush(int style, COLORREF c) {
  auto b = std::make_unique<Brush>();
  b->lb.lbStyle = WORD(style);
  b->lb.lbColor = c;
  b->stock = true;
  return AddObject(std::move(b));
}

static HGDIOBJ StockPen(int style, COLORREF c) {
  auto p = std::make_unique<Pen>();
  p->lp.lopnStyle = WORD(style);
  p->lp.lopnWidth = {1, 0};
  p->lp.lopnColor = c;
  p->stock = true;
  return AddObject(std::move(p));
}

static HGDIOBJ StockFont(int height, int weight, BYTE charset, BYTE pitchFamily, const char* face) {
  auto f = std::make_unique<Font>();
  f->lf.lfHeight = int16_t(height);
  f->lf.lfWeight = int16_t(weight);
  f->lf.lfCharSet = charset;
  f->lf.lfPitchAndFamily = pitchFamily;
  std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
  f->stock = true;
  return AddObject(std::move(f));
}

// Stock objects are not made here: AddObject goes through G(), which needs a finished instance to
// return.
Gdi::Gdi() = default;

static void MakeStock(Gdi& g) {
  g.stock[WHITE_BRUSH] = StockBrush(BS_SOLID, RGB(255, 255, 255));
  g.stock[LTGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(192, 192, 192));
  g.stock[GRAY_BRUSH] = StockBrush(BS_SOLID, RGB(128, 128, 128));
  g.stock[DKGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(64, 64, 64));
  g.stock[BLACK_BRUSH] = StockBrush(BS_SOLID, RGB(0, 0, 0));
  g.stock[NULL_BRUSH] = StockBrush(BS_NULL, 0);
  g.stock[WHITE_PEN] = StockPen(PS_SOLID, RGB(255, 255, 255));
  g.stock[BLACK_PEN] = StockPen(PS_SOLID, RGB(0, 0, 0));
  g.stock[NULL_PEN] = StockPen(PS_NULL, 0);
  g.stock[OEM_FIXED_FONT] = StockFont(12, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN, "Terminal");
  g.stock[ANSI_FIXED_FONT] = StockFont(12, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Courier");
  g.stock[ANSI_VAR_FONT] = StockFont(12, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  g.stock[SYSTEM_FONT] = StockFont(16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System");
  // Both slots hold the same handle, so they share one font object.
  g.stock[DEVICE_DEFAULT_FONT] = g.stock[SYSTEM_FONT];
  g.stock[SYSTEM_FIXED_FONT] = StockFont(16, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Fixedsys");
  // The default palette: the 20 colours a palette screen reserves.
  static const BYTE kStatic[20][3] = {
      {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
      {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  auto pal = std::make_unique<Palette>();
  for (auto& c : kStatic) pal->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
  pal->stock = true;
  g.stock[DEFAULT_PALETTE] = AddObject(std::move(pal));
  // A one-pixel monochrome bitmap, turned white below because NewBitmap starts out black.
  g.stockBitmap = NewBitmap(1, 1, 1);
  if (auto* b = Get<Bitmap>(g.stockBitmap, OBJ_BITMAP)) {
    b->stock = true;
    *b->Row(0) = 0xFFFFFF;
  }
}

// Everything reaches the shared state through here, so the first call of any kind also creates the
// stock objects and registers the built-in modules.
Gdi& G() {
  static Gdi* g = [] {
    Gdi* n = new Gdi();  // never destroyed: DCs may outlive static destruction order
    return n;
  }();
  static bool stocked = false;
  if (!stocked) {
    // Set before MakeStock, whose AddObject calls come back into G(). The nested call then finds
    // the flag set and returns the instance instead of starting over without end.
    stocked = true;
    MakeStock(*g);
    // The built-in module "GDI": without an export table every name resolves in the layer. It
    // joins on first use rather than at load, so the kernel's module table exists by then.
    PlxRegisterModule("GDI", nullptr, nullptr);
    RegisterPrinterDriver();
  }
  return *g;
}

// The kernel starts GDI with the built-in modules ("GDI", "PLXPDF.DRV").
void EnsureStarted() { G(); }

// Accepts screen and memory DCs alike; an unknown handle or another kind of object gives null,
// which callers must test for.
DC* GetDC_(HDC hdc) {
  GdiObject* o = G().table.Get(hdc);
  return o && (o->type == OBJ_DC || o->type == OBJ_MEMDC) ? static_cast<DC*>(o) : nullptr;
}

// The table takes ownership, and callers keep just the handle.
HGDIOBJ AddObject(std::unique_ptr<GdiObject> obj) { return G().table.Add(std::move(obj)); }

// Keeps the use counts that DeleteObject checks. Moving a slot from pen A to pen B takes A from 1
// to 0, making it deletable, and B from 0 to 1. Handles the table does not know are skipped in the
// counting.
void Select(HGDIOBJ& slot, HGDIOBJ obj) {
  if (slot == obj) return;
  if (GdiObject* o = G().table.Get(slot)) --o->refs;
  if (GdiObject* o = G().table.Get(obj)) ++o->refs;
  slot = obj;
}

// The upper limit keeps both sizes within the 16-bit fields GetObject fills. A zero size is
// allowed and recorded as zero, but gets one pixel of storage because Alloc refuses empty buffers.
HBITMAP NewBitmap(int width, int height, int bitsPixel) {
  if (width < 0 || height < 0 || width > 32767 || height > 32767) return 0;
  auto b = std::make_unique<Bitmap>();
  b->width = width;
  b->height = height;
  b->bitsPixel = bitsPixel;
  // A new bitmap is black, as GDI's are (a monochrome one included).
  if (!b->px.Alloc(width ? width : 1, height ? height : 1)) return 0;
  return AddObject(std::move(b));
}

}  // namespace plx::gdi

using namespace plx::gdi;

PLXAPI HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= int(G().stock.size())) return 0;
  return G().stock[size_t(index)];
}

// Tidies the caller's values rather than refusing them: an unknown style becomes solid, a width of
// -3 becomes 3, and y is cleared since x alone carries the width.
PLXAPI HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return 0;
  auto p = std::make_unique<Pen>();
  p->lp = *lp;
  if (p->lp.lopnStyle > PS_INSIDEFRAME) p->lp.lopnStyle = PS_SOLID;
  if (p->lp.lopnWidth.x < 0) p->lp.lopnWidth.x = int16_t(-p->lp.lopnWidth.x);
  p->lp.lopnWidth.y = 0;
  return AddObject(std::move(p));
}

// The style is stored unsigned, so -1 turns into 65535 and ends up solid through the check in
// CreatePenIndirect.
PLXAPI HPEN CreatePen(int style, int width, COLORREF color) {
  LOGPEN lp{WORD(style), POINTS{int16_t(width), 0}, color};
  return CreatePenIndirect(&lp);
}

PLXAPI HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_unique<Brush>();
  b->lb = LOGBRUSH{BS_SOLID, color, 0};
  return AddObject(std::move(b));
}

PLXAPI HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
  auto b = std::make_unique<Brush>();
  b->lb = LOGBRUSH{BS_HATCHED, color, int16_t(hatch)};
  return AddObject(std::move(b));
}

// Copies the pixels, so the brush keeps its pattern after the bitmap is deleted. A 16x4 bitmap
// gives an 8x4 pattern of 32 entries, row by row; an empty one gives a single black pixel.
PLXAPI HBRUSH CreatePatternBrush(HBITMAP hbm) {
  Bitmap* bm = Get<Bitmap>(hbm, OBJ_BITMAP);
  if (!bm) return 0;
  auto b = std::make_unique<Brush>();
  b->lb = LOGBRUSH{BS_PATTERN, 0, int16_t(hbm)};
  // Win16 uses the top-left 8x8 of the bitmap; a smaller one tiles as it is.
  b->patW = PlxMax(1, PlxMin(8, bm->width));
  b->patH = PlxMax(1, PlxMin(8, bm->height));
  b->patMono = bm->bitsPixel == 1;
  // Rows are read directly below, so cairo's drawing into the bitmap must be finished first.
  bm->px.Flush();
  for (int y = 0; y < b->patH; ++y)
    for (int x = 0; x < b->patW; ++x)
      b->pattern.push_back((bm->width && bm->height) ? bm->Row(y)[x] & 0xFFFFFF : 0);
  return AddObject(std::move(b));
}

// The meaning of lbHatch depends on the style: a hatch index, a bitmap handle or a global memory
// handle. For a DIB pattern the low word of lbColor is the colour usage, not a colour.
PLXAPI HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return 0;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED: return CreateHatchBrush(lb->lbHatch, lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush(HBITMAP(lb->lbHatch));
    case BS_DIBPATTERN: return CreateDIBPatternBrush(HGLOBAL(lb->lbHatch), UINT(lb->lbColor & 0xFFFF));
    case BS_NULL: {
      auto b = std::make_unique<Brush>();
      b->lb = LOGBRUSH{BS_NULL, 0, 0};
      return AddObject(std::move(b));
    }
    default: return 0;
  }
}

PLXAPI HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return 0;
  auto f = std::make_unique<Font>();
  f->lf = *lf;
  // The caller's name may fill the whole array, so the last byte is forced to zero.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return AddObject(std::move(f));
}

PLXAPI HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                        BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                        BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face) {
  // Zeroed first, so a null face leaves an empty name and a long one, cut by strncpy, still ends
  // in a zero.
  LOGFONT lf{};
  lf.lfHeight = int16_t(height);
  lf.lfWidth = int16_t(width);
  lf.lfEscapement = int16_t(escapement);
  lf.lfOrientation = int16_t(orientation);
  lf.lfWeight = int16_t(weight);
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strikeOut;
  lf.lfCharSet = charSet;
  lf.lfOutPrecision = outPrecision;
  lf.lfClipPrecision = clipPrecision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitchAndFamily;
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

// DCs are refused here. Success for a stock object means nothing was removed, so its handle stays
// valid.
PLXAPI BOOL DeleteObject(HGDIOBJ h) {
  GdiObject* o = G().table.Get(h);
  if (!o || o->type == OBJ_DC || o->type == OBJ_MEMDC) return FALSE;
  if (o->stock) return TRUE;
  // Deleting an object a DC still uses would leave the DC drawing with freed state.
  if (o->refs > 0) return FALSE;
  // A bitmap's selection into a DC is tracked by selectedIn, so the count alone does not cover it.
  if (o->type == OBJ_BITMAP && static_cast<Bitmap*>(o)->selectedIn) return FALSE;
  MetaForget(h);
  G().table.Remove(h);
  return TRUE;
}

PLXAPI DWORD GetObjectType(HGDIOBJ h) {
  GdiObject* o = G().table.Get(h);
  return o ? o->type : 0;
}

PLXAPI BOOL IsGDIObject(HGDIOBJ h) { return G().table.Get(h) != nullptr; }

PLXAPI BOOL UnrealizeObject(HGDIOBJ h) {
  // Brushes are aligned to the brush origin when drawn and palettes map when realized, so
  // there is nothing cached to reset; answer whether the object exists.
  GdiObject* o = G().table.Get(h);
  return o && (o->type == OBJ_BRUSH || o->type == OBJ_PAL);
}

// A null buffer asks for the full size. Otherwise the copy is cut to the smaller of the two sizes,
// and the bytes copied are returned; a zero or negative size copies nothing.
static int CopyOut(const void* src, int srcSize, int size, void* out) {
  if (!out) return srcSize;
  int n = PlxMin(size, srcSize);
  if (n <= 0) return 0;
  std::memcpy(out, src, size_t(n));
  return n;
}

PLXAPI int GetObject(HGDIOBJ h, int size, void* out) {
  GdiObject* o = G().table.Get(h);
  if (!o) return 0;
  switch (o->type) {
    case OBJ_PEN: return CopyOut(&static_cast<Pen*>(o)->lp, sizeof(LOGPEN), size, out);
    case OBJ_BRUSH: return CopyOut(&static_cast<Brush*>(o)->lb, sizeof(LOGBRUSH), size, out);
    case OBJ_FONT: return CopyOut(&static_cast<Font*>(o)->lf, sizeof(LOGFONT), size, out);
    case OBJ_PAL: {
      // A palette reports just its number of entries, 20 for the default one, as a 2-byte value.
      WORD n = WORD(static_cast<Palette*>(o)->entries.size());
      return CopyOut(&n, 2, size, out);
    }
    case OBJ_BITMAP: {
      auto* b = static_cast<Bitmap*>(o);
      BITMAP bm{};
      bm.bmType = 0;
      bm.bmWidth = int16_t(b->width);
      bm.bmHeight = int16_t(b->height);
      // Rows round up to whole 16-bit words: 17 monochrome pixels give (17 + 15) / 16 = 2 words,
      // or 4 bytes. This describes the bitmap's nominal format, not the 4 bytes a pixel it is
      // stored in.
      bm.bmWidthBytes = int16_t(((b->width * b->bitsPixel + 15) / 16) * 2);
      bm.bmPlanes = 1;
      bm.bmBitsPixel = BYTE(b->bitsPixel);
      bm.bmBits = nullptr;
      return CopyOut(&bm, sizeof(BITMAP), size, out);
    }
    default: return 0;
  }
}
