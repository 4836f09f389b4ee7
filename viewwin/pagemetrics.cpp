// The page geometry of a printer: printable area, unprintable strips and the page rectangle
// inside the margins, all in twips.
#include <cstring>

#include <utils.h>

#include "state.h"

namespace {

int ToTwips(int pixels, int perInch) { return perInch > 0 ? int(int64_t(pixels) * 1440 / perInch) : 0; }

WORD ClampWord(int v) { return WORD(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }
int16_t ClampShort(int64_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// Margins that leave less than half an inch of a page's extent are shrunk, each in proportion,
// until half an inch remains: chain files and hosts can ask for more than the paper has.
void FitMargins(int64_t* a, int64_t* b, int extent) {
  constexpr int64_t kLeast = 720;
  const int64_t room = extent > kLeast ? extent - kLeast : 0;
  const int64_t sum = *a + *b;
  if (sum <= room) return;
  *a = sum ? *a * room / sum : 0;
  *b = room - *a;
}

}  // namespace

void VwComputePageMetrics(const PLXVIEWSTATE* vs, HDC hdc, PLXPRINTINFO* info) {
  const int dpiX = GetDeviceCaps(hdc, LOGPIXELSX), dpiY = GetDeviceCaps(hdc, LOGPIXELSY);
  const int pw = ToTwips(GetDeviceCaps(hdc, HORZRES), dpiX);
  const int ph = ToTwips(GetDeviceCaps(hdc, VERTRES), dpiY);
  POINT offset = {0, 0}, phys = {0, 0};
  Escape(hdc, GETPRINTINGOFFSET, 0, nullptr, &offset);
  if (Escape(hdc, GETPHYSPAGESIZE, 0, nullptr, &phys) <= 0) phys = {GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, VERTRES)};
  const int ox = ToTwips(offset.x, dpiX), oy = ToTwips(offset.y, dpiY);
  const int W = ToTwips(phys.x, dpiX), H = ToTwips(phys.y, dpiY);
  const int rx = W - ox - pw, by = H - oy - ph;

  const PLXVWOPTIONS& o = vs->options;
  // Margins are unsigned in the options: taken in 64 bits, the rectangle is bounded to words.
  int64_t top = o.topMargin, bottom = o.bottomMargin, left = o.leftMargin, right = o.rightMargin;
  FitMargins(&left, &right, W);
  FitMargins(&top, &bottom, H);
  info->page[0] = ClampShort(left - ox);
  info->page[1] = ClampShort(top - oy);
  info->page[2] = ClampShort(int64_t(W) - ox - right);
  info->page[3] = ClampShort(int64_t(H) - oy - bottom);
  std::memset(info->header, 0, sizeof info->header);
  if (o.printHeader) {
    const UTFONTINFO* font = _UTGETFONTDIRECT(hdc, "Arial", 20, UTFONTATTR_ITALIC | UTFONTATTR_BOLD);
    int line = font ? font->height : 0;
    info->header[0] = 90;
    info->header[1] = -90;
    info->header[2] = ClampShort(pw - 90);
    info->header[3] = ClampShort(-(line + 270));
    if (info->page[1] < line + 270) info->page[1] = ClampShort(line + 270);
  }
  info->physWidth = ClampWord(W);
  info->physHeight = ClampWord(H);
  info->offsetX = ClampWord(ox);
  info->stripRight = ClampWord(rx);
  info->offsetY = ClampWord(oy);
  info->stripBottom = ClampWord(by);
  int query = DRAWPATTERNRECT;
  info->patternRects = Escape(hdc, QUERYESCSUPPORT, sizeof query, reinterpret_cast<LPCSTR>(&query), nullptr) > 0 ? 1 : 0;
}
