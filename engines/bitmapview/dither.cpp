// Error diffusion of a chunk's rows to the 216-colour cube or to the 16 VGA colours. The error
// runs in the order the reader delivered the lines, and the row after a chunk's last one carries
// it into the next chunk of the same tile column.
#include <algorithm>
#include <cstring>

#include "bitmapview.h"

namespace {

const PALETTEENTRY kVGA[16] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},   {0, 128, 0, 0},   {128, 128, 0, 0}, {0, 0, 128, 0},   {128, 0, 128, 0},
    {0, 128, 128, 0},   {192, 192, 192, 0}, {128, 128, 128, 0}, {255, 0, 0, 0}, {0, 255, 0, 0},   {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0},
};

template <typename T>
void AddClamped(T& v, int d) {
  v = T(std::clamp(int(v) + d, 0, 255));
}

// The walked rows of a chunk: stored row numbers in the order the reader delivered the lines.
LONG Walked(LONG k, LONG lines, bool bottomUp) { return bottomUp ? k : lines - 1 - k; }

// Spreads one channel's error: q to the pixel below and the next one, d below left and right.
template <typename T>
void Spread(T* cur, T* next, LONG x, LONG width, int channel, int q, int d) {
  const LONG at = 3 * x + channel;
  AddClamped(next[at], q);
  if (x + 1 < width) AddClamped(cur[at + 3], q);
  if (x > 0) AddClamped(next[at - 3], d);
  if (x + 1 < width) AddClamped(next[at + 3], d);
}

// (blue, green, red) values of one row at any depth, through the colour table below 24 bits.
void Expand(const BYTE* row, LONG width, int bpp, const RGBQUAD* table, int colours, int16_t* out) {
  for (LONG x = 0; x < width; x++) {
    int16_t* o = out + 3 * x;
    if (bpp == 24) {
      o[0] = row[3 * x], o[1] = row[3 * x + 1], o[2] = row[3 * x + 2];
      continue;
    }
    int i = bpp == 8 ? row[x] : bpp == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15 : (row[x / 8] >> (7 - x % 8)) & 1;
    RGBQUAD q = i < colours ? table[i] : RGBQUAD{0, 0, 0, 0};
    o[0] = q.rgbBlue, o[1] = q.rgbGreen, o[2] = q.rgbRed;
  }
}

}  // namespace

const PALETTEENTRY* BitmapVGAColours() { return kVGA; }

int BitmapNearestVGA(int red, int green, int blue) {
  auto distance = [&](int i) {
    LONG r = red - kVGA[i].peRed, g = green - kVGA[i].peGreen, b = blue - kVGA[i].peBlue;
    return r * r + g * g + b * b;
  };
  // The dark half first (silver after grey); a colour closer than 64 there ends the search.
  static const int kDark[9] = {0, 1, 2, 3, 4, 5, 6, 8, 7};
  int best = 0;
  LONG bestDistance = distance(0);
  bool silver = false;
  for (int i : kDark) {
    LONG d = distance(i);
    if (d < bestDistance) {
      best = i, bestDistance = d;
      silver = i == 7;
    }
  }
  if (!silver && bestDistance < 4096) return best;
  for (int i = 9; i < 16; i++)
    if (LONG d = distance(i); d < bestDistance) best = i, bestDistance = d;
  return best;
}

bool BitmapIsVGAPalette(const BITMAPINFO* info, int n) {
  if (n > 16) return false;
  for (int i = 0; i < n; i++) {
    const RGBQUAD& q = info->bmiColors[i];
    bool found = false;
    for (const PALETTEENTRY& v : kVGA) found |= v.peRed == q.rgbRed && v.peGreen == q.rgbGreen && v.peBlue == q.rgbBlue;
    if (!found) return false;
  }
  return true;
}

void BitmapDiffuseToCube(const BYTE* bits, LONG width, LONG lines, bool bottomUp, bool carry, BYTE* rows, BYTE* out) {
  if (width <= 0 || lines <= 0) return;
  const LONG inRow = BitmapRowBytes(width, 24), outRow = BitmapRowBytes(width, 8), n = 3 * width;
  BYTE* cur = rows;
  BYTE* next = rows + inRow;
  std::memcpy(cur, bits + Walked(0, lines, bottomUp) * inRow, size_t(n));
  if (carry)
    for (LONG i = 0; i < n; i++) cur[i] = BYTE(std::clamp(int(cur[i]) + next[i] - 128, 0, 255));
  for (LONG k = 0; k < lines; k++) {
    if (k + 1 < lines) std::memcpy(next, bits + Walked(k + 1, lines, bottomUp) * inRow, size_t(n));
    else std::memset(next, 128, size_t(n));
    BYTE* o = out + Walked(k, lines, bottomUp) * outRow;
    for (LONG x = 0; x < width; x++) {
      const BYTE* p = cur + 3 * x;
      int c = BitmapCubeIndex(p[2], p[1], p[0]);
      o[x] = BYTE(c);
      const int shown[3] = {51 * (c % 6), 51 * (c / 6 % 6), 51 * (c / 36)};  // blue, green, red
      for (int ch = 0; ch < 3; ch++) {
        int e = cur[3 * x + ch] - shown[ch];
        int q = 3 * e / 8, d = q / 3;
        Spread(cur, next, x, width, ch, q, d);
      }
    }
    std::swap(cur, next);
  }
  // The carried row goes where the next chunk looks for it.
  if (cur != rows + inRow) std::memcpy(rows + inRow, cur, size_t(n));
}

void BitmapDiffuseToVGA(const BYTE* bits, LONG width, LONG lines, int bpp, const RGBQUAD* table, int colours,
                        bool bottomUp, bool carry, int16_t* rows, BYTE* out) {
  if (width <= 0 || lines <= 0) return;
  const LONG inRow = BitmapRowBytes(width, bpp), outRow = BitmapRowBytes(width, 4), n = 3 * width;
  int16_t* cur = rows;
  int16_t* next = rows + n;
  std::vector<BYTE> index(size_t(width) + 1, 0);
  Expand(bits + Walked(0, lines, bottomUp) * inRow, width, bpp, table, colours, cur);
  if (carry)
    for (LONG i = 0; i < n; i++) cur[i] = int16_t(std::clamp(cur[i] + next[i] - 128, 0, 255));
  for (LONG k = 0; k < lines; k++) {
    if (k + 1 < lines) Expand(bits + Walked(k + 1, lines, bottomUp) * inRow, width, bpp, table, colours, next);
    else std::fill(next, next + n, int16_t(128));
    for (LONG x = 0; x < width; x++) {
      const int16_t* p = cur + 3 * x;
      int v = BitmapNearestVGA(p[2], p[1], p[0]);
      index[size_t(x)] = BYTE(v);
      const int shown[3] = {kVGA[v].peBlue, kVGA[v].peGreen, kVGA[v].peRed};
      for (int ch = 0; ch < 3; ch++) {
        int e = cur[3 * x + ch] - shown[ch];
        // Shifts keep the sign: the error rounds toward minus infinity.
        Spread(cur, next, x, width, ch, (3 * e) >> 3, e >> 3);
      }
    }
    BYTE* o = out + Walked(k, lines, bottomUp) * outRow;
    for (LONG x = 0; x < width; x += 2) o[x / 2] = BYTE(index[size_t(x)] << 4 | (x + 1 < width ? index[size_t(x) + 1] : 0));
    std::swap(cur, next);
  }
  if (cur != rows + n) std::copy(cur, cur + n, rows + n);
}
