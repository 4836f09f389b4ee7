// The engine procedure: set-up, read-ahead, painting, information answers, options and tear-down.
#include <algorithm>
#include <cstring>

#include <utils.h>

#include "bitmapview.h"

LVBOPTIONS g_lvbOptions = {LVBS_ORIGINAL, 0, 1, 7, 0};

namespace {

// Words outside their ranges (a damaged chain file) take the defaults.
void CheckOptions() {
  LVBOPTIONS& o = g_lvbOptions;
  if (o.sizeMode < LVBS_ORIGINAL || o.sizeMode > LVBS_FITHEIGHT) o.sizeMode = LVBS_ORIGINAL;
  if (o.printBorder > 1) o.printBorder = 0;
  if (o.printAspect > 1) o.printAspect = 1;
  if (o.clipFormats > 7) o.clipFormats = 7;
  if (o.dither > 1) o.dither = 0;
}

LRESULT GetInfo(WPARAM kind, LPARAM lParam) {
  switch (kind) {
    case PLXDGI_KIND1: return 64;
    case PLXDGI_HEADERSIZE: return PLXDISPLAYHEADER_SIZE;
    case PLXDGI_INSTANCESIZE: return sizeof(LVBDISPLAYINFO);
    case PLXDGI_DISPLAYCLASS: return PLXDC_SECTIONS;
    case PLXDGI_SECTIONTYPE: return CHSEC_BITMAP;
    case PLXDGI_FLAGS: return 7;
    case PLXDGI_FEATURES: return PLXDGIX_CLIPOPTIONS | PLXDGIX_PRINTOPTIONS | PLXDGIX_MENUITEMS;
    case PLXDGI_NAME:
      // The caller's buffer holds 16 bytes.
      if (lParam) {
        char* out = reinterpret_cast<char*>(lParam);
        std::strncpy(out, "Bitmap", 15);
        out[15] = 0;
      }
      return 0;
    default: return 0;
  }
}

void SetScrollBars(LVBDISPLAYINFO* bv) {
  bv->hRange = WORD(std::max<LONG>(0, std::min<LONG>(bv->scaledWidth - bv->clientWidth, 32767)));
  bv->vRange = WORD(std::max<LONG>(0, std::min<LONG>(bv->scaledHeight - bv->clientHeight, 32767)));
  bv->scrollX = std::min<LONG>(bv->scrollX, bv->hRange);
  bv->scrollY = std::min<LONG>(bv->scrollY, bv->vRange);
  SetScrollRange(bv->header.hScroll, SB_CTL, 0, bv->hRange, FALSE);
  SetScrollRange(bv->header.vScroll, SB_CTL, 0, bv->vRange, FALSE);
  SetScrollPos(bv->header.hScroll, SB_CTL, int(bv->scrollX), TRUE);
  SetScrollPos(bv->header.vScroll, SB_CTL, int(bv->scrollY), TRUE);
  EnableScrollBar(bv->header.hScroll, SB_CTL, bv->hRange ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
  EnableScrollBar(bv->header.vScroll, SB_CTL, bv->vRange ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

HWND ViewWindow(LVBDISPLAYINFO* bv) { return GetParent(bv->header.display); }

void ConvertNew(LVBDISPLAYINFO* bv) {
  if (!BitmapBuildNewTiles(bv) || (bv->flags & LVBF_READY)) return;
  bv->flags |= LVBF_READY;
  SetScrollBars(bv);
  SendMessage(ViewWindow(bv), PLXVN_CANCOPYCHANGED, 1, 0);
}

void InitDisplay(HWND hwnd, LVBDISPLAYINFO* bv) {
  EnableScrollBar(bv->header.hScroll, SB_CTL, ESB_DISABLE_BOTH);
  EnableScrollBar(bv->header.vScroll, SB_CTL, ESB_DISABLE_BOTH);
  SetScrollPos(bv->header.hScroll, SB_CTL, 0, FALSE);
  SetScrollPos(bv->header.vScroll, SB_CTL, 0, FALSE);
  SendMessage(ViewWindow(bv), PLXVN_CANCOPYCHANGED, 0, 0);
  CHSECTIONINFO s = BitmapSectionInfo(bv);
  std::memset(reinterpret_cast<BYTE*>(bv) + sizeof(PLXDISPLAYHEADER), 0, sizeof *bv - sizeof(PLXDISPLAYHEADER));
  bv->scaleNum = bv->scaleDen = 1;
  bv->magnification = 1;
  bv->dither = g_lvbOptions.dither;
  const CHBITMAPHEADER& h = s.hdr.bitmap;
  bv->displayWidth = h.width;
  bv->displayHeight = h.height;
  bv->bitsPerPixel = h.bitsPerPixel;
  bv->headerFlags = h.flags;
  bv->sectionInfo = s.geometry.bmp.info;
  HDC dc = GetDC(hwnd);
  bv->screenWidth = WORD(GetDeviceCaps(dc, HORZRES));
  bv->screenHeight = WORD(GetDeviceCaps(dc, VERTRES));
  int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
  if (bits >= 24) bv->deviceColours = 0;
  else if (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) bv->deviceColours = WORD(GetDeviceCaps(dc, SIZEPALETTE));
  else bv->deviceColours = WORD(GetDeviceCaps(dc, NUMCOLORS));
  bv->ppiX = WORD(GetDeviceCaps(dc, LOGPIXELSX));
  bv->ppiY = WORD(GetDeviceCaps(dc, LOGPIXELSY));
  bv->paletteSize = BitmapMakePalette(dc, bv, bv->sectionInfo);
  if (bv->palette) {
    HPALETTE old = SelectPalette(dc, bv->palette, FALSE);
    RealizePalette(dc);
    SelectPalette(dc, old, FALSE);
  }
  ReleaseDC(hwnd, dc);
  RECT rc;
  GetClientRect(hwnd, &rc);
  bv->clientWidth = WORD(rc.right);
  bv->clientHeight = WORD(rc.bottom);
  ConvertNew(bv);
}

void FreeDisplay(LVBDISPLAYINFO* bv) {
  bv->selectionExists = 0;
  bv->scrollX = bv->scrollY = 0;
  bv->flags &= BYTE(~LVBF_READY);
  BitmapFreeTiles(bv);
  if (bv->palette) DeleteObject(bv->palette);
  bv->palette = 0;
  if (bv->tileInfo) GlobalFree(bv->tileInfo);
  bv->tileInfo = 0;
}

void Size(HWND hwnd, LVBDISPLAYINFO* bv, int width, int height) {
  bv->clientWidth = WORD(width);
  bv->clientHeight = WORD(height);
  if (g_lvbOptions.sizeMode != LVBS_ORIGINAL && !(bv->flags & LVBF_ZOOMSEL) && bv->magnification <= 1 && bv->tiles) {
    BitmapSetScale(bv, true);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  if (bv->flags & LVBF_READY) SetScrollBars(bv);
}

void Paint(HWND hwnd, LVBDISPLAYINFO* bv) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (bv->tileCount) BitmapPaint(dc, bv, ps.rcPaint);
  EndPaint(hwnd, &ps);
}

}  // namespace

PLXAPI LRESULT LVBDEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void* block) {
  auto* bv = static_cast<LVBDISPLAYINFO*>(block);
  switch (msg) {
    case PLXD_GETINFO: return GetInfo(wParam, lParam);
    case PLXD_LOADOPTIONS:
    case PLXD_SAVEOPTIONS: {
      if (msg == PLXD_LOADOPTIONS) BitmapBuildCubeTables();
      auto proc = reinterpret_cast<PLXVWOPTIONSPROC>(lParam);
      if (proc) proc(int16_t(wParam), int16_t(sizeof g_lvbOptions), &g_lvbOptions);
      if (msg == PLXD_LOADOPTIONS) CheckOptions();
      return 0;
    }
    case PLXD_DOOPTIONS: return 0;
    case PLXD_FILLMENU: return 0;
    default: break;
  }
  if (!bv) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case PLXD_INITDISPLAY: InitDisplay(hwnd, bv); return 0;
    case PLXD_READAHEADDONE: ConvertNew(bv); return 0;
    case PLXD_CLOSEDISPLAY:
    case PLXD_DEINITDISPLAY:
      SetScrollPos(bv->header.hScroll, SB_CTL, 0, FALSE);
      SetScrollPos(bv->header.vScroll, SB_CTL, 0, FALSE);
      g_lvbOptions.dither = bv->dither;
      FreeDisplay(bv);
      return 0;
    case WM_SIZE: Size(hwnd, bv, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_PAINT: Paint(hwnd, bv); return 0;
    case WM_SETFOCUS:
      if (bv->palette && !IsIconic(hwnd)) {
        HDC dc = GetDC(hwnd);
        BitmapSelectPalette(dc, bv);
        ReleaseDC(hwnd, dc);
      }
      return 0;
    default: break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
