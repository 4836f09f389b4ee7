// hostmacro's string table: the macro error texts, and texts it carries for its host.
#include <windows.h>

#include <cstring>
#include <vector>

#include "hostmacro.h"

// The length leaves out the closing zero. text must be a literal, as sizeof a pointer would give
// the wrong length.
#define STR(id, text) {RT_STRING, id, nullptr, text, sizeof(text) - 1}

namespace {

// The caption button, 20 x 18, 24-bit: a four-bladed wheel on a raised (up) or sunken (pressed)
// face.
std::vector<BYTE> Button(bool pressed) {
  // Rows are padded to a multiple of 4 bytes; 20 pixels make 60, which needs no padding.
  const int w = 20, h = 18, stride = (w * 3 + 3) & ~3;
  BITMAPINFOHEADER bih{};
  bih.biSize = sizeof bih;
  bih.biWidth = w;
  bih.biHeight = h;
  bih.biPlanes = 1;
  bih.biBitCount = 24;
  std::vector<BYTE> out(sizeof bih + size_t(stride * h), 0);
  std::memcpy(out.data(), &bih, sizeof bih);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Blades fill half of each quadrant around 10, 9. Where dx and dy have the same sign the
      // wider half is black: 3, 1 is, but -3, 1 stays grey.
      int dx = x - w / 2, dy = y - h / 2;
      BYTE v = 192;
      if (x == 0 || y == 0) v = pressed ? 128 : 255;
      else if (x == w - 1 || y == h - 1) v = pressed ? 255 : 128;
      else if (dx * dx + dy * dy < 40 && ((dx >= 0) == (dy >= 0) ? dx * dx > dy * dy : dy * dy > dx * dx)) v = 0;
      // A positive biHeight means the bottom row is stored first, so y = 0 lands in row 17.
      BYTE* p = out.data() + sizeof bih + size_t((h - 1 - y) * stride + x * 3);
      p[0] = p[1] = p[2] = v;
    }
  }
  return out;
}

// The table below keeps pointers into these vectors, so they must be built before it and never
// resized.
const std::vector<BYTE> kUp = Button(false), kDown = Button(true);

}  // namespace

// MacroErrorBox passes one number to the NOMEMORY text and one string to the KEYWORD text, so
// their %i and %s must stay. It reads at most 127 characters of each.
PLX_RESOURCE_TABLE = {
    STR(IDS_MACRO_CAPTION, "Keelway"),
    STR(5300, "Cannot open file '%s'"),
    STR(5301, "Cannot read file '%s'"),
    STR(5302, "Cannot create file '%s'"),
    STR(5303, "Cannot write file '%s'"),
    STR(5304, "Invalid filename: '%s'"),
    STR(5305, "'%s' has been changed. Save file before closing?"),
    STR(5306, "Cannot find '%s'"),
    STR(IDS_MACRO_NOMEMORY, "Non-Fatal Error - Unable to allocate %i bytes of memory."),
    STR(IDS_MACRO_INVALID, "Invalid macro string."),
    STR(IDS_MACRO_PARAMS, "Insufficient number of parameters for a substitution string."),
    STR(IDS_MACRO_KEYWORD, "'%s' is an invalid macro string keyword."),
    STR(IDS_MACRO_SHIFTEND, "A 'shift' sequence is not allowed at the end of a macro string."),
    STR(5405, "File update information lost."),
    {RT_BITMAP, 0, "PinwheelUpButtonBmp", kUp.data(), DWORD(kUp.size())},
    {RT_BITMAP, 0, "PinwheelDnButtonBmp", kDown.data(), DWORD(kDown.size())},
    {RT_BITMAP, 0, "BigPinwUpButtonBmp", kUp.data(), DWORD(kUp.size())},
    {RT_BITMAP, 0, "BigPinwDnButtonBmp", kDown.data(), DWORD(kDown.size())},
    PLX_RESOURCE_END,
};
