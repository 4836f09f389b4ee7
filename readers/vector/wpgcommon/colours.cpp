#include "colours.h"

#include <cstring>

namespace {

const uint8_t kDisplay[16][3] = {
    {0, 0, 0},       {0, 0, 170},    {0, 170, 0},    {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},    {170, 170, 170}, {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},   {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};
const uint8_t kGreys[16] = {0, 21, 32, 47, 58, 69, 80, 96, 112, 128, 144, 160, 181, 202, 224, 255};

// One ramp of 24 hues between a low and a high component value: blue to magenta to red to
// yellow to green to cyan and back towards blue, five steps per edge.
void Ramp(uint8_t (*out)[3], const uint8_t steps[5]) {
  const uint8_t lo = steps[0], hi = steps[4];
  int k = 0;
  auto put = [&](uint8_t r, uint8_t g, uint8_t b) {
    out[k][0] = r, out[k][1] = g, out[k][2] = b;
    ++k;
  };
  for (int i = 0; i < 4; ++i) put(steps[i], lo, hi);      // red rises
  for (int i = 4; i > 0; --i) put(hi, lo, steps[i]);      // blue falls
  for (int i = 0; i < 4; ++i) put(hi, steps[i], lo);      // green rises
  for (int i = 4; i > 0; --i) put(steps[i], hi, lo);      // red falls
  for (int i = 0; i < 4; ++i) put(lo, hi, steps[i]);      // blue rises
  for (int i = 4; i > 0; --i) put(lo, steps[i], hi);      // green falls
}

}  // namespace

void WpgDefaultColours(WPGCOLOURS* table) {
  std::memset(table, 0, sizeof *table);
  std::memcpy(table->rgb, kDisplay, sizeof kDisplay);
  for (int i = 0; i < 16; ++i) std::memset(table->rgb[16 + i], kGreys[i], 3);
  // Three intensities, each at three saturations (component steps from low to high).
  static const uint8_t kSteps[9][5] = {
      {0, 65, 125, 190, 255},   {125, 158, 190, 222, 255}, {182, 198, 218, 234, 255},
      {0, 28, 57, 85, 113},     {57, 69, 85, 97, 113},     {81, 89, 97, 105, 113},
      {0, 16, 32, 48, 65},      {32, 40, 48, 56, 65},      {45, 49, 53, 61, 65},
  };
  for (int r = 0; r < 9; ++r) Ramp(table->rgb + 32 + 24 * r, kSteps[r]);
  // Entries 248 to 255 stay black.
}
