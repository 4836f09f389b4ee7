// The view's scale: from the size mode, a magnification, or the selection.
#include "bitmapview.h"

void BitmapSetScale(LVBDISPLAYINFO* bv, bool reset) {
  LONG w = bv->displayWidth, h = bv->displayHeight;
  LONG cw = bv->clientWidth, ch = bv->clientHeight;
  if (reset) {
    bv->magnification = 1;
    bv->flags &= BYTE(~LVBF_ZOOMSEL);
    bv->flags2 &= BYTE(~LVBF_ZOOMED);
    LONG num = 1, den = 1;
    switch (g_lvbOptions.sizeMode) {
      case LVBS_FIT:
        if (int64_t(w) * ch <= int64_t(h) * cw) num = ch, den = h;
        else num = cw, den = w;
        break;
      case LVBS_FITWIDTH: num = cw, den = w; break;
      case LVBS_FITHEIGHT: num = ch, den = h; break;
      default: break;
    }
    // An empty image or window cannot be fitted: show it as it is.
    if (num <= 0 || den <= 0) num = den = 1;
    bv->scaleNum = num;
    bv->scaleDen = den;
  }
  bv->scaledWidth = LONG(int64_t(w) * bv->scaleNum / bv->scaleDen);
  bv->scaledHeight = LONG(int64_t(h) * bv->scaleNum / bv->scaleDen);
}
