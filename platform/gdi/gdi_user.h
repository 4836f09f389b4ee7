// Between USER and GDI (internal to the layer), beside windowdc.h: what USER hands GDI so that
// GDI can draw USER's things, and what GDI offers USER to keep its regions.
#pragma once

#include <cstdint>
#include <vector>

#include "plx/wintypes.h"

// Exported (default visibility) so the layer's own test programs can reach them.
#pragma GCC visibility push(default)
namespace plx::gdi {

// GDI object handles start here; a brush value below it is a system colour index + 1
// ((HBRUSH)(COLOR_WINDOW + 1)), resolved through the hook USER installs.
constexpr WORD kFirstObjectHandle = 0x0040;
typedef DWORD (*SysColorHook)(int index);
void SetSysColorHook(SysColorHook hook);

// Called when a realization changed the system palette of the simulated palette screen
// (realizer: the window of the DC that realized), so USER can send WM_PALETTECHANGED.
typedef void (*PaletteChangedHook)(HWND realizer);
void SetPaletteChangedHook(PaletteChangedHook hook);

// DrawIcon asks USER for an icon's pixels: colour 0x00RRGGBB per pixel, top-down, and the AND
// mask (1 keeps the destination; empty means opaque).
struct IconPixels {
  int width = 0, height = 0;
  std::vector<uint32_t> color;
  std::vector<uint8_t> mask;
};
typedef bool (*IconHook)(HICON icon, IconPixels* out);
void SetIconHook(IconHook hook);

// The rectangles of a region (y-banded, disjoint, sorted), and a region set from rectangles.
std::vector<RECT> GetRegionRects(HRGN rgn);
bool SetRegionRects(HRGN rgn, const std::vector<RECT>& rects);

}  // namespace plx::gdi
#pragma GCC visibility pop
