// Logical palettes. On a true-colour screen they only map colours (PALETTEINDEX, PALETTERGB,
// DIB_PAL_COLORS); on the simulated 256-colour screen realizing one fills the system palette's
// free entries and USER is told, so it can send the palette messages.
#include <algorithm>
#include <cstring>

#include "gdi/gdiobj.h"
#include "gdi/metafile.h"

namespace plx::gdi {

namespace {
// Keeps lists of colours behind palette handles and, on an 8-bit screen, copies a selected one
// into the shared g.systemPalette. SelectPalette stores the handle and its background flag in the
// DC and RealizePalette reads both later, so selecting has to come first. AnimatePalette rewrites
// matching system entries together with the screen's pixels, and GetSystemPaletteEntries lays out
// the 256 slots from the same list. Edits to a palette's entries are passed to MetaPaletteChange
// before they are applied, and stock palettes refuse them.
PaletteChangedHook g_paletteChanged = nullptr;
// With 10 reserved slots below, the last free slot is 10 + 235 = 245, just under the upper
// reserved block.
constexpr size_t kFreeEntries = 236;  // 256 less the 20 reserved colours
}  // namespace

void SetPaletteChangedHook(PaletteChangedHook hook) { g_paletteChanged = hook; }

}  // namespace plx::gdi

using namespace plx::gdi;

// The entries are copied, so the caller may free its LOGPALETTE afterwards; its array must really
// hold palNumEntries entries.
PLXAPI HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palNumEntries == 0 || lp->palNumEntries > 1024) return 0;
  auto p = std::make_unique<Palette>();
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return AddObject(std::move(p));
}

PLXAPI HPALETTE SelectPalette(HDC hdc, HPALETTE hpal, BOOL background) {
  DC* dc = GetDC_(hdc);
  if (!dc || !Get<Palette>(hpal, OBJ_PAL)) return 0;
  GDI_TRACE(dc, "SelectPalette %d", background ? 1 : 0);
  if (dc->meta) MetaSelectPalette(dc, hpal);
  // Read before Select overwrites it, so that the caller can put the old palette back later.
  HPALETTE old = dc->s.palette;
  Select(dc->s.palette, hpal);
  dc->s.paletteBackground = background != FALSE;
  return old;
}

PLXAPI UINT RealizePalette(HDC hdc) {
  DC* dc = GetDC_(hdc);
  if (!dc) return 0;
  GDI_TRACE(dc, "RealizePalette");
  // A recording DC only notes the call: no entries are mapped and the system palette stays
  // untouched.
  if (dc->meta) return MetaRec(dc, META_REALIZEPALETTE, {}), 0u;
  Gdi& g = G();
  Palette* pal = Get<Palette>(dc->s.palette, OBJ_PAL);
  if (g.bits != 8 || !pal || pal->stock) return 0;
  // A full copy, because the clear below may empty the list and the change test at the end needs
  // the old contents.
  std::vector<PALETTEENTRY> before = g.systemPalette;
  // A foreground palette takes the free entries first; a background one gets what is left.
  if (!dc->s.paletteBackground) g.systemPalette.clear();
  UINT mapped = 0;
  // Taken after the clear, so a foreground palette is compared with the default palette's colours
  // alone, a background one also with what is already realized.
  std::vector<PALETTEENTRY> reserved = SystemPaletteColors();
  for (const PALETTEENTRY& e : pal->entries) {
    auto same = [&](const PALETTEENTRY& q) { return q.peRed == e.peRed && q.peGreen == e.peGreen && q.peBlue == e.peBlue; };
    bool collapse = !(e.peFlags & (PC_NOCOLLAPSE | PC_RESERVED));
    // The second search finds colours added earlier in this loop: an unflagged 10,20,30 listed
    // twice takes one slot at most. PC_NOCOLLAPSE and PC_RESERVED entries skip both searches and
    // get a slot of their own.
    if (collapse && (std::any_of(reserved.begin(), reserved.end(), same) ||
                     std::any_of(g.systemPalette.begin(), g.systemPalette.end(), same)))
      continue;
    if (g.systemPalette.size() >= kFreeEntries) break;
    g.systemPalette.push_back(PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0});
    ++mapped;
  }
  // The sizes must be compared first: this form of std::equal reads as many elements from the
  // second list as the first one has.
  bool changed = before.size() != g.systemPalette.size() ||
                 !std::equal(before.begin(), before.end(), g.systemPalette.begin(), [](const PALETTEENTRY& a, const PALETTEENTRY& b) {
                   return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
                 });
  if (changed && g_paletteChanged) g_paletteChanged(dc->hwnd);
  return mapped;
}

PLXAPI UINT GetPaletteEntries(HPALETTE hpal, UINT start, UINT count, PALETTEENTRY* out) {
  Palette* p = Get<Palette>(hpal, OBJ_PAL);
  if (!p) return 0;
  if (!out) return UINT(p->entries.size());
  if (start >= p->entries.size()) return 0;
  // start is already known to be below the size, so the subtraction cannot wrap. With 16 entries,
  // start 12 and count 10, n is 4.
  UINT n = std::min<UINT>(count, UINT(p->entries.size()) - start);
  std::copy_n(p->entries.begin() + start, n, out);
  return n;
}

PLXAPI UINT SetPaletteEntries(HPALETTE hpal, UINT start, UINT count, const PALETTEENTRY* in) {
  Palette* p = Get<Palette>(hpal, OBJ_PAL);
  if (!p || !in || p->stock || start >= p->entries.size()) return 0;
  UINT n = std::min<UINT>(count, UINT(p->entries.size()) - start);
  MetaPaletteChange(hpal, META_SETPALENTRIES, start, n, in);
  std::copy_n(in, n, p->entries.begin() + start);
  return n;
}

// Only entries marked PC_RESERVED change. On the palette screen a realized entry changes in the
// system palette too, and what the screen shows in its colour changes with it, as the hardware
// palette would.
PLXAPI void AnimatePalette(HPALETTE hpal, UINT start, UINT count, const PALETTEENTRY* in) {
  Palette* p = Get<Palette>(hpal, OBJ_PAL);
  if (!p || !in || p->stock) return;
  if (start < p->entries.size())
    MetaPaletteChange(hpal, META_ANIMATEPALETTE, start, std::min<UINT>(count, UINT(p->entries.size()) - start), in);
  Gdi& g = G();
  for (UINT i = 0; i < count && start + i < p->entries.size(); ++i) {
    PALETTEENTRY& e = p->entries[start + i];
    if (!(e.peFlags & PC_RESERVED)) continue;
    const PALETTEENTRY was = e;
    // The old flags are kept, so the entry stays PC_RESERVED and can be animated again.
    e = PALETTEENTRY{in[i].peRed, in[i].peGreen, in[i].peBlue, was.peFlags};
    if (g.bits != 8) continue;
    for (PALETTEENTRY& sys : g.systemPalette) {
      if (sys.peRed != was.peRed || sys.peGreen != was.peGreen || sys.peBlue != was.peBlue) continue;
      sys = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
      const uint32_t from = (uint32_t(was.peRed) << 16) | (uint32_t(was.peGreen) << 8) | was.peBlue;
      const uint32_t to = (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
      uint8_t* data = g.Screen().Data();
      const int stride = g.Screen().Stride();
      // Pixels hold colours, not palette indices, so the change of a hardware palette is imitated
      // by replacing the old colour across the whole screen.
      for (int y = 0; data && y < g.screenH; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < g.screenW; ++x)
          if ((row[x] & 0xFFFFFF) == from) row[x] = to;
      }
      g.Screen().Dirty();
      // One animated entry moves one system slot; going on could also change another slot that
      // holds the same colour.
      break;
    }
  }
}

PLXAPI BOOL ResizePalette(HPALETTE hpal, UINT count) {
  Palette* p = Get<Palette>(hpal, OBJ_PAL);
  if (!p || p->stock || count == 0 || count > 1024) return FALSE;
  MetaPaletteChange(hpal, META_RESIZEPALETTE, 0, count, nullptr);
  // Shrinking drops the tail; growing adds black entries without flags.
  p->entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
  return TRUE;
}

PLXAPI UINT GetNearestPaletteIndex(HPALETTE hpal, COLORREF color) {
  Palette* p = Get<Palette>(hpal, OBJ_PAL);
  if (!p || p->entries.empty()) return 0;
  int index = 0;
  // The mask removes the COLORREF's type byte, so a PALETTEINDEX value is matched as a plain
  // colour here.
  NearestIn(p->entries, PixelOf(color & 0xFFFFFF), &index);
  return UINT(index);
}

PLXAPI COLORREF GetNearestColor(HDC hdc, COLORREF color) {
  DC* dc = GetDC_(hdc);
  if (!dc) return CLR_INVALID;
  return ColorOf(DevicePixel(dc, color));
}

PLXAPI UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* out) {
  if (!GetDC_(hdc) || G().bits != 8) return 0;
  // The reserved colours sit at both ends: 0-9 and 246-255.
  std::vector<PALETTEENTRY> sys(256, PALETTEENTRY{0, 0, 0, 0});
  std::vector<PALETTEENTRY> reserved = SystemPaletteColors();
  for (int i = 0; i < 10; ++i) {
    sys[size_t(i)] = reserved[size_t(i)];
    sys[size_t(246 + i)] = reserved[size_t(10 + i)];
  }
  // Slots beyond the realized colours stay black from the initial fill.
  for (size_t i = 0; i < G().systemPalette.size(); ++i) sys[10 + i] = G().systemPalette[i];
  if (!out) return 256;
  UINT n = 0;
  for (; n < count && start + n < 256; ++n) out[n] = sys[start + n];
  return n;
}

PLXAPI UINT GetSystemPaletteUse(HDC hdc) { return GetDC_(hdc) ? SYSPAL_STATIC : 0; }
PLXAPI UINT SetSystemPaletteUse(HDC hdc, UINT) { return GetDC_(hdc) ? SYSPAL_STATIC : 0; }
PLXAPI int UpdateColors(HDC hdc) { return GetDC_(hdc) ? 1 : 0; }
