// GDI internals: the object table, the DC, regions, colours and the raster back end.
#pragma once

#include "gdi/libs.h"

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gdi/gdi_user.h"
#include "kernel/handles.h"
#include <windows.h>

namespace plx::gdi {

// ---- Regions: y-banded lists of x spans, in integer pixels (right and bottom exclusive) -------
struct Span {
  int x1, x2;
  bool operator==(const Span&) const = default;
};
struct Band {
  int y1, y2;
  std::vector<Span> spans;
};

class Region {
 public:
  Region() = default;
  static Region FromRect(int l, int t, int r, int b);
  static Region FromRects(const std::vector<RECT>& rects);
  // One row of spans per scan line from y0 (rows may be empty).
  static Region FromRows(int y0, const std::vector<std::vector<Span>>& rows);
  static Region Combine(const Region& a, const Region& b, int mode);  // RGN_AND .. RGN_DIFF

  bool Empty() const { return bands_.empty(); }
  RECT Box() const;
  int Complexity() const;  // NULLREGION, SIMPLEREGION, COMPLEXREGION
  bool Contains(int x, int y) const;
  bool IntersectsRect(const RECT& r) const;
  void Offset(int dx, int dy);
  std::vector<RECT> Rects() const;
  const std::vector<Band>& Bands() const { return bands_; }
  bool operator==(const Region& o) const;

 private:
  void Append(int y1, int y2, std::vector<Span>&& spans);
  std::vector<Band> bands_;
};

// ---- Objects --------------------------------------------------------------------------------
struct GdiObject {
  explicit GdiObject(DWORD t) : type(t) {}
  virtual ~GdiObject() = default;
  DWORD type;          // OBJ_*
  bool stock = false;  // stock objects are never deleted
  int refs = 0;        // selections in DCs (current and saved states)
};

// 32-bit pixels (0x00RRGGBB) in cairo's RGB24 layout, owned here and handed to cairo (a surface
// over the same memory) only when cairo draws on them: creating, filling, blitting and reading
// pixels never loads cairo. A view over a cairo image surface made elsewhere works the same way.
class Pixels {
 public:
  Pixels() = default;
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;
  ~Pixels();
  bool Alloc(int width, int height);          // black; false when memory is short
  void View(cairo_surface_t* image);          // borrows an image surface (a reference is kept)
  int Width() const { return w_; }
  int Height() const { return h_; }
  int Stride() const { return stride_; }
  bool Empty() const { return !data_; }  // memory was short
  // Before reading or writing the pixels: what cairo drew is in them.
  void Flush() const;
  uint8_t* Data() const {
    Flush();
    return data_;
  }
  // A row, without flushing (after Flush or Data).
  uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(data_ + size_t(y) * stride_); }
  // After writing them: cairo must not keep what it cached of them.
  void Dirty() const;
  cairo_surface_t* Cairo();  // the cairo surface over the pixels, made on the first call

 private:
  int w_ = 0, h_ = 0, stride_ = 0;
  uint8_t* data_ = nullptr;
  bool owned_ = false;
  cairo_surface_t* surface_ = nullptr;
};

struct Pen : GdiObject {
  Pen() : GdiObject(OBJ_PEN) {}
  LOGPEN lp{};
};

struct Brush : GdiObject {
  Brush() : GdiObject(OBJ_BRUSH) {}
  LOGBRUSH lb{};
  // Pattern brushes: the pattern's pixels (0x00RRGGBB), and whether it came from a monochrome
  // bitmap (whose 0/1 pixels take the text/background colours when drawn).
  int patW = 0, patH = 0;
  std::vector<uint32_t> pattern;
  bool patMono = false;
  std::vector<uint8_t> packedDib;  // DIB pattern brushes: what GetObject's lbHatch stands for
};

struct Bitmap : GdiObject {
  Bitmap() : GdiObject(OBJ_BITMAP) {}
  int width = 0, height = 0;
  int bitsPixel = 1;  // what the bitmap reports (1 or the screen depth)
  Pixels px;                           // at least 1x1
  SIZE dimension{0, 0};                // SetBitmapDimension, 0.1 mm
  HDC selectedIn = 0;
  uint32_t* Row(int y) const { return px.Row(y); }
  int Stride() const { return px.Stride(); }
};

struct Font : GdiObject {
  Font() : GdiObject(OBJ_FONT) {}
  LOGFONT lf{};
};

struct Palette : GdiObject {
  Palette() : GdiObject(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;
};

struct RegionObj : GdiObject {
  RegionObj() : GdiObject(OBJ_REGION) {}
  Region rgn;
};

// ---- Device contexts ------------------------------------------------------------------------
// Later kinds fit beside these: a printer DC is one more target (its page), and a recording DC
// is one more kind that the traced entry points (GDI_TRACE sits at the top of each) hand every
// call to instead of drawing.
enum class DcKind {
  Window,   // CreateWindowDC: the screen, with an origin and a visible region from USER
  Display,  // CreateDC("DISPLAY"): the whole screen
  Info,     // CreateIC: answers questions, draws nothing
  Memory,   // CreateCompatibleDC: draws on the selected bitmap
  Surface,  // CreateSurfaceDC: any cairo surface (a vector one draws copies, see PaintVector)
};

// Everything SaveDC keeps.
struct DcState {
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  HBITMAP bitmap = 0;
  HPALETTE palette = 0;
  bool paletteBackground = false;  // SelectPalette's bForceBackground
  COLORREF textColor = 0x000000, bkColor = 0xFFFFFF;
  int bkMode = OPAQUE, rop2 = R2_COPYPEN, polyFill = ALTERNATE, stretchMode = BLACKONWHITE;
  int mapMode = MM_TEXT;
  POINT winOrg{0, 0}, vpOrg{0, 0};
  SIZE winExt{1, 1}, vpExt{1, 1};
  POINT cp{0, 0};
  POINT brushOrg{0, 0};
  UINT textAlign = 0;
  int charExtra = 0;
  int breakExtra = 0, breakCount = 0;
  std::optional<Region> clip;  // selected clip region, device coordinates
};

struct PrintJob;     // printer.h: a printer DC's page and document
struct MetaRecorder; // metafile.h: a metafile DC's records

struct DC : GdiObject {
  explicit DC(DcKind k) : GdiObject(k == DcKind::Memory ? OBJ_MEMDC : OBJ_DC), kind(k) {}
  DcKind kind;
  HWND hwnd = 0;
  int originX = 0, originY = 0;  // device (0, 0) on the surface
  Region vis;                    // what may be drawn, surface coordinates
  DcState s;
  std::vector<DcState> saved;
  bool tracing = false;
  std::string trace, traceOut;
  cairo_surface_t* surface = nullptr;  // DcKind::Surface
  std::unique_ptr<Pixels> surfacePixels;  // DcKind::Surface on an image surface
  int surfaceW = 0, surfaceH = 0;
  std::shared_ptr<PrintJob> printer;  // printer DCs and ICs
  std::shared_ptr<MetaRecorder> meta; // metafile DCs: calls are recorded, nothing is drawn
  ~DC() override;

  // The pixels drawn on (null for information DCs and vector surfaces).
  Pixels* Buffer() const;
  // The cairo surface drawn on (null for information DCs), and its depth. Asking for it loads
  // cairo: what only reads or writes pixels goes through Buffer().
  cairo_surface_t* Target() const;
  int TargetBits() const;
  int TargetWidth() const;
  int TargetHeight() const;
  // Whether the target's pixels can be read and combined (an image surface).
  bool Raster() const { return Buffer() != nullptr; }
  bool VectorTarget() const { return kind == DcKind::Surface && surface && !surfacePixels; }
};

// ---- The object table -----------------------------------------------------------------------
struct Gdi {
  Gdi();
  HandleTable<GdiObject> table{kFirstObjectHandle, 0xFFFF};
  std::array<HGDIOBJ, 17> stock{};
  std::unique_ptr<Pixels> screen;  // made when first drawn on or read; Screen()
  Pixels& Screen();
  int screenW = 1024, screenH = 768, dpi = 96, bits = 32;
  bool fixedFonts = false;
  bool textAntialias = true;
  std::vector<PALETTEENTRY> systemPalette;  // palette screens: the hardware palette
  HBITMAP stockBitmap = 0;                  // the 1x1 monochrome bitmap of a new memory DC
};
Gdi& G();

template <typename T>
T* Get(WORD h, DWORD type) {
  GdiObject* o = G().table.Get(h);
  return o && o->type == type ? static_cast<T*>(o) : nullptr;
}
DC* GetDC_(HDC hdc);  // any DC kind
HDC NewDC(DcKind kind);  // stock objects selected
HGDIOBJ AddObject(std::unique_ptr<GdiObject> obj);
void Select(HGDIOBJ& slot, HGDIOBJ obj);  // moves a reference from the old object to the new
HBITMAP NewBitmap(int width, int height, int bitsPixel);

// ---- Coordinates ----------------------------------------------------------------------------
POINT LpToDp(const DC* dc, int x, int y);
POINT DpToLp(const DC* dc, int x, int y);
// A logical length along x or y in device pixels (absolute value).
// Logical units per device unit along an axis (1 on a metafile DC); lengths scaled to device.
double LogicalPerDevice(const DC* dc, bool vertical);
double ScaleX(const DC* dc, double len);
double ScaleY(const DC* dc, double len);
// Device rectangle of a logical rectangle, normalised.
RECT LpRectToDp(const DC* dc, const RECT& r);
// The region drawing may touch: visible region ∩ clip region, surface coordinates.
Region EffectiveClip(const DC* dc);

// ---- Colours --------------------------------------------------------------------------------
// A COLORREF as this DC's device draws it (0x00RRGGBB).
uint32_t DevicePixel(const DC* dc, COLORREF c);
inline uint32_t PixelOf(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }
inline COLORREF ColorOf(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// ---- Raster back end ------------------------------------------------------------------------
// A coverage mask in surface coordinates.
struct Mask {
  int x0 = 0, y0 = 0, w = 0, h = 0;
  std::vector<uint8_t> a;
  bool Empty() const { return w <= 0 || h <= 0; }
  uint8_t At(int x, int y) const { return a[size_t(y - y0) * w + (x - x0)]; }
  void Set(int x, int y) {
    if (x >= x0 && y >= y0 && x < x0 + w && y < y0 + h) a[size_t(y - y0) * w + (x - x0)] = 255;
  }
  void Clear(int x, int y) {
    if (x >= x0 && y >= y0 && x < x0 + w && y < y0 + h) a[size_t(y - y0) * w + (x - x0)] = 0;
  }
};
Mask NewMask(int x0, int y0, int x1, int y1);  // covers [x0, x1) x [y0, y1), empty coverage
// Fills the current path of a cairo context made by MaskContext (aliased: pixel centres).
cairo_t* MaskContext(Mask& m, cairo_surface_t** surface);
void FinishMask(Mask& m, cairo_t* cr, cairo_surface_t* surface);

// What a brush or pen puts at a pixel: a colour, or nothing (hatch gaps in transparent mode).
struct Source {
  bool solid = true;
  uint32_t color = 0;
  int w = 0, h = 0, orgX = 0, orgY = 0;  // pattern tile and where its (0, 0) lies on the surface
  std::vector<uint32_t> tile;
  std::vector<uint8_t> opaque;  // per tile pixel; empty means all
  bool At(int x, int y, uint32_t* out) const;
};
Source PenSource(const DC* dc);
Source BrushSource(const DC* dc, HBRUSH brush);
// forceOpaque: hatch gaps take the background colour whatever the background mode (blits).
Source BrushSourceEx(const DC* dc, HBRUSH brush, bool forceOpaque);
bool SysColorBrush(HBRUSH h, COLORREF* c);
std::vector<PALETTEENTRY> SystemPaletteColors();
const std::vector<PALETTEENTRY>& Vga16();  // the 16 colours of a 4-bit device, in index order
uint32_t NearestIn(const std::vector<PALETTEENTRY>& pal, uint32_t pixel, int* index);
bool BrushIsNull(HBRUSH brush);

uint32_t Rop2(int rop2, uint32_t pen, uint32_t dst);
uint32_t Rop3(BYTE rop, uint32_t pat, uint32_t src, uint32_t dst);
// Applies the source under the mask with a ROP2, inside the DC's clip.
void PaintMask(DC* dc, const Mask& m, const Source& src, int rop2);
// On a target without pixels to combine (a vector surface), pixels are painted as they are: the
// colour of each covered pixel comes from pixelAt, the destination reading as white paper.
void PaintVector(DC* dc, const RECT& r, const std::function<bool(int x, int y, uint32_t* out)>& pixelAt);
// Applies a ternary raster operation over a surface rectangle; srcAt gives the source pixel at a
// destination pixel (null when the operation does not use a source).
template <typename F>
void ApplyRop3(DC* dc, RECT r, const Source* pat, F&& srcAt, DWORD rop);

RECT SurfaceRect(const DC* dc, const RECT& logical);
Mask RectMask(const DC* dc, const RECT& surfaceRect);  // full coverage, cut to the target
void FillSurfaceRect(DC* dc, const RECT& surfaceRect, HBRUSH brush);
bool RopUsesSource(DWORD rop);
bool RopUsesPattern(DWORD rop);

// ---- Tracing --------------------------------------------------------------------------------
void TraceLine(DC* dc, const std::string& line);
std::string Fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
#define GDI_TRACE(dc, ...) \
  do {                                                         \
    if ((dc)->tracing) ::plx::gdi::TraceLine((dc), ::plx::gdi::Fmt(__VA_ARGS__)); \
  } while (0)

// Pixel access for a DC target (surface coordinates; false outside).
bool ReadPixel(const DC* dc, int x, int y, uint32_t* out);

// ---- Fonts ----------------------------------------------------------------------------------
struct RealFont;
RealFont* Realize(DC* dc);
void FontMetrics(DC* dc, TEXTMETRIC* tm);
// Advance of each byte (device pixels), and the extent height.
int TextWidth(DC* dc, const char* text, int count, std::vector<int>* advances);
int DrawRun(DC* dc, int x, int y, UINT options, const RECT* rect, const char* text, int n, const int* dx);

template <typename F>
void ApplyRop3(DC* dc, RECT r, const Source* pat, F&& srcAt, DWORD rop) {
  BYTE op = BYTE((rop >> 16) & 0xFF);
  Pixels* px = dc->Buffer();
  if (!px) {
    if (!dc->VectorTarget()) return;
    PaintVector(dc, r, [&](int x, int y, uint32_t* out) {
      uint32_t p = 0xFFFFFF;
      if (pat) pat->At(x, y, &p);
      *out = Rop3(op, p, srcAt(x, y), 0xFFFFFF);
      return true;
    });
    return;
  }
  Region clip = Region::Combine(EffectiveClip(dc), Region::FromRect(r.left, r.top, r.right, r.bottom), RGN_AND);
  if (clip.Empty()) return;
  uint8_t* data = px->Data();
  int stride = px->Stride();
  for (const RECT& c : clip.Rects()) {
    for (int y = c.top; y < c.bottom; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
      for (int x = c.left; x < c.right; ++x) {
        uint32_t p = 0;
        if (pat && !pat->At(x, y, &p)) p = row[x];
        uint32_t src = srcAt(x, y);
        row[x] = Rop3(op, p, src, row[x] & 0xFFFFFF) & 0xFFFFFF;
      }
    }
  }
  px->Dirty();
}

}  // namespace plx::gdi
