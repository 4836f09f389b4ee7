// hostctl's artwork, drawn here as 24-bit DIBs: push button faces, check box and radio button
// images by state, spin arrows, the static bitmap and the library's icon.
#include <windows.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using Pixel = std::function<COLORREF(int x, int y)>;

// Computes each picture from a function of x and y and offers the results as bitmap and icon
// resources. Dib packs the colours into a 24-bit image behind its header; Face, Check, Radio and
// Arrow choose the colours for a state. The images are kept in constant vectors, and the resource
// table at the end takes their addresses and sizes, so the vectors must be defined before it.
constexpr COLORREF kGrey = RGB(192, 192, 192), kWhite = RGB(255, 255, 255), kDark = RGB(128, 128, 128),
                   kBlack = RGB(0, 0, 0);

std::vector<BYTE> Dib(int w, int h, const Pixel& px, bool icon = false) {
  BITMAPINFOHEADER bih{};
  bih.biSize = sizeof bih;
  bih.biWidth = w;
  // An icon's header height counts colour rows and mask rows together: 64 for the 32-row icon.
  bih.biHeight = icon ? 2 * h : h;
  bih.biPlanes = 1;
  bih.biBitCount = 24;
  std::vector<BYTE> out(sizeof bih);
  std::memcpy(out.data(), &bih, sizeof bih);
  // Rows are padded to a multiple of four bytes: 11 pixels need 33 bytes and take 36, 63 pixels
  // need 189 and take 192.
  int stride = (w * 3 + 3) & ~3;
  // A positive height means the bottom row is stored first; px still sees y = 0 as the top.
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      COLORREF c = px(x, y);
      out.push_back(GetBValue(c));
      out.push_back(GetGValue(c));
      out.push_back(GetRValue(c));
    }
    out.resize(out.size() + size_t(stride - w * 3), 0);
  }
  // The mask has one bit a pixel in rows of whole 32-bit units, so 32 by 32 adds 128 bytes.
  if (icon) out.resize(out.size() + size_t(h * ((w + 31) / 32) * 4), 0);  // AND mask: all opaque
  return out;
}

bool Edge(int x, int y, int w, int h) { return x == 0 || y == 0 || x == w - 1 || y == h - 1; }

// A raised face (light top-left, dark bottom-right), sunken when pressed; a dotted inner line
// when focused; greyed when disabled.
std::vector<BYTE> Face(int state) {
  const int w = 63, h = 39;
  return Dib(w, h, [=](int x, int y) {
    bool pressed = state == 1;
    if (x == 0 || y == 0) return pressed ? kDark : kWhite;
    if (x == w - 1 || y == h - 1) return pressed ? kWhite : kDark;
    // The focus line runs 4 pixels inside the edge, x 4 to 58 and y 4 to 34, and only pixels with
    // an even x + y are black, which makes the dots.
    if (state == 2 && (x == 4 || x == w - 5 || y == 4 || y == h - 5) && x >= 4 && x <= w - 5 && y >= 4 &&
        y <= h - 5 && (x + y) % 2 == 0)
      return kBlack;
    // The disabled mark is a bar 21 wide and 3 high in the centre of the face.
    if (state == 3 && x > 20 && x < 42 && y > 17 && y < 21) return kDark;
    return kGrey;
  });
}

// A check box: white box (grey when greyed or pressed), a cross when checked.
std::vector<BYTE> Check(int index) {
  const int n = 13;
  // Even indexes are unchecked and odd ones checked: 0 and 1 on white, 2 and 3 on grey, 4 and 5 on
  // grey with the cross in dark grey.
  bool checked = index == 1 || index == 3 || index == 5, shaded = index >= 2;
  return Dib(n, n, [=](int x, int y) {
    if (Edge(x, y, n, n)) return kBlack;
    if (checked && x >= 3 && x <= 9 && (x == y || x == n - 1 - y)) return index >= 4 ? kDark : kBlack;
    return shaded ? kGrey : kWhite;
  });
}

// A radio button: a ring, a dot when checked.
std::vector<BYTE> Radio(int index) {
  const int n = 13;
  bool checked = index & 1, pressed = index >= 2;
  return Dib(n, n, [=](int x, int y) {
    // Doubled coordinates put the centre at pixel 6 without fractions, so d is four times the
    // squared distance. Pixel (0, 6) gives 144 and belongs to the ring; (1, 6) gives 100 and is
    // already inside.
    int dx = 2 * x - 12, dy = 2 * y - 12, d = dx * dx + dy * dy;
    if (d > 144) return kGrey;
    if (d > 100) return kBlack;
    if (checked && d <= 20) return kBlack;
    return pressed ? kGrey : kWhite;
  });
}

// An 11 x 11 arrow: 0 up, 1 down, 2 left, 3 right.
std::vector<BYTE> Arrow(int dir, bool pressed) {
  const int n = 11;
  return Dib(n, n, [=](int x, int y) {
    if (x == 0 || y == 0) return pressed ? kDark : kWhite;
    if (x == n - 1 || y == n - 1) return pressed ? kWhite : kDark;
    // Counting from the side the arrow points to lets one test serve all four directions: at along
    // 3 only across 5 is black, at along 6 it is 2 to 8.
    int along = dir == 0 ? y : dir == 1 ? n - 1 - y : dir == 2 ? x : n - 1 - x;
    int across = dir <= 1 ? x : y;
    if (along >= 3 && along <= 6 && across >= 5 - (along - 3) && across <= 5 + (along - 3)) return kBlack;
    return kGrey;
  });
}

// The order is normal, focused, pressed, disabled, so Face's states 1 and 2 change places here.
const std::vector<BYTE> kFaces[4] = {Face(0), Face(2), Face(1), Face(3)};  // entries 3 to 6
const std::vector<BYTE> kChecks[6] = {Check(0), Check(1), Check(2), Check(3), Check(4), Check(5)};
const std::vector<BYTE> kRadios[4] = {Radio(0), Radio(1), Radio(2), Radio(3)};
// Each direction has its released picture first and the pressed one next; the spin control relies
// on this when it adds 1 to an entry.
const std::vector<BYTE> kArrows[8] = {Arrow(0, false), Arrow(0, true), Arrow(1, false), Arrow(1, true),
                                      Arrow(2, false), Arrow(2, true), Arrow(3, false), Arrow(3, true)};
const std::vector<BYTE> kPicture = Dib(64, 64, [](int x, int y) {
  return Edge(x, y, 64, 64) ? kBlack : RGB(x * 4, y * 4, 128);
});
const std::vector<BYTE> kIcon = Dib(32, 32, [](int x, int y) {
  int dx = x - 16, dy = y - 16;
  return dx * dx + dy * dy < 144 ? RGB(0, 0, 128) : kGrey;
}, true);

// Takes the vector's own storage without a copy, so v must be a lasting object and never a
// temporary.
#define RES(type, id, v) {type, id, nullptr, (v).data(), DWORD((v).size())}

}  // namespace

// The ids are the entry numbers of the defaults table, such as 7 for kCheckImage, 16 for
// kRadioImage and 25 for kSpinImage; the two must change together.
PLX_RESOURCE_TABLE = {
    RES(RT_BITMAP, 3, kFaces[0]),   RES(RT_BITMAP, 4, kFaces[1]),   RES(RT_BITMAP, 5, kFaces[2]),
    RES(RT_BITMAP, 6, kFaces[3]),   RES(RT_BITMAP, 7, kChecks[0]),  RES(RT_BITMAP, 8, kChecks[1]),
    RES(RT_BITMAP, 9, kChecks[2]),  RES(RT_BITMAP, 10, kChecks[3]), RES(RT_BITMAP, 11, kChecks[4]),
    RES(RT_BITMAP, 12, kChecks[5]), RES(RT_BITMAP, 16, kRadios[0]), RES(RT_BITMAP, 17, kRadios[1]),
    RES(RT_BITMAP, 18, kRadios[2]), RES(RT_BITMAP, 19, kRadios[3]), RES(RT_BITMAP, 25, kArrows[0]),
    RES(RT_BITMAP, 26, kArrows[1]), RES(RT_BITMAP, 27, kArrows[2]), RES(RT_BITMAP, 28, kArrows[3]),
    RES(RT_BITMAP, 29, kArrows[4]), RES(RT_BITMAP, 30, kArrows[5]), RES(RT_BITMAP, 31, kArrows[6]),
    RES(RT_BITMAP, 32, kArrows[7]), RES(RT_BITMAP, 35, kPicture),   RES(RT_ICON, 36, kIcon),
    PLX_RESOURCE_END,
};
