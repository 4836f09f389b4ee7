// Between USER and GDI (internal to the layer): device contexts that draw on the virtual screen
// for a window. USER owns GetDC/ReleaseDC/BeginPaint/EndPaint/ScrollWindow and computes where a
// window is and what of it is visible; GDI owns the screen surface and the DCs.
#pragma once

#include <vector>

#include "plx/wintypes.h"

// Exported (default visibility) so the layer's own test programs can reach them.
#pragma GCC visibility push(default)
namespace plx::gdi {

// Size of the virtual screen in pixels (a setting; 1024x768 by default).
void GetScreenSize(int* cx, int* cy);

// A DC on the screen surface whose device origin is (originX, originY) in screen pixels and whose
// drawing is clipped to clipScreen (screen rectangles; empty means nothing is drawn). hwnd is what
// WindowFromDC answers.
HDC CreateWindowDC(HWND hwnd, int originX, int originY, const std::vector<RECT>& clipScreen);
// Changes the clipping of a DC made by CreateWindowDC (a window moved, a paint began).
void SetWindowDCClip(HDC hdc, int originX, int originY, const std::vector<RECT>& clipScreen);
void DestroyWindowDC(HDC hdc);

// Moves the screen pixels of src by (dx, dy), writing only inside clipScreen (ScrollWindow).
void ScrollScreenPixels(const RECT& src, int dx, int dy, const std::vector<RECT>& clipScreen);

}  // namespace plx::gdi
#pragma GCC visibility pop
