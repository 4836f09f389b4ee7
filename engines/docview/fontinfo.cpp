/*
 * Looks a face up by enumerating its fonts on a device, and fills the caller's record with a
 * LOGFONT and metrics. The callback overwrites that record for each font it is given and stops at
 * a scalable font or at a raster font of the wanted size. Unless a raster font matched, the height
 * is then set from the points and the metrics are read again from a font made from the record.
 */
#include "fontinfo.h"

#include <cstring>

namespace {

struct Context {
  bool exact;
  int points;
  int dpi;
  PLXFONTINFOREC* out;
};

int PointsOf(const TEXTMETRIC& tm, int dpi) {
  return dpi > 0 ? ((tm.tmHeight - tm.tmInternalLeading) * 72 + dpi / 2) / dpi : 0;
}

int FontInfoEnum(const LOGFONT* lf, const TEXTMETRIC* tm, int type, LPARAM data) {
  auto* c = reinterpret_cast<Context*>(data);
  c->out->logFont = *lf;
  c->out->textMetric = *tm;
  if (!(type & RASTER_FONTTYPE)) {
    c->exact = false;
    return 0;
  }
  c->exact = PointsOf(*tm, c->dpi) == c->points;
  return c->exact ? 0 : 1;
}

}  // namespace

void PLXFONTGETINFO(HDC given, LPCSTR face, int points, PLXFONTINFOREC* out) {
  HDC dc = given ? given : GetDC(0);
  if (!dc) return;
  Context c{false, points, GetDeviceCaps(dc, LOGPIXELSY), out};
  EnumFontFamilies(dc, face, FontInfoEnum, reinterpret_cast<LPARAM>(&c));
  if (!c.exact) {
    LOGFONT& lf = out->logFont;
    // A negative height leaves out the internal leading, and the 36 rounds to nearest: 10 points
    // at 96 dpi give (960 + 36) / 72 = 13, stored as -13.
    lf.lfHeight = int16_t(-((points * c.dpi + 36) / 72));
    lf.lfWidth = lf.lfEscapement = lf.lfOrientation = lf.lfWeight = 0;
    lf.lfItalic = lf.lfUnderline = lf.lfStrikeOut = 0;
    // A face nothing enumerated keeps its own name.
    if (!lf.lfFaceName[0] && face) {
      std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
      lf.lfFaceName[sizeof lf.lfFaceName - 1] = 0;
    }
    if (HFONT f = CreateFontIndirect(&lf)) {
      HGDIOBJ old = SelectObject(dc, f);
      GetTextMetrics(dc, &out->textMetric);
      SelectObject(dc, old);
      DeleteObject(f);
    }
  }
  if (!given) ReleaseDC(0, dc);
}
