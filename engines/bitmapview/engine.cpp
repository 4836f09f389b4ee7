// The engine procedure: set-up, read-ahead, painting, information answers, options and tear-down.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include <background.h>
#include <utils.h>

#include "bitmapview.h"

// Routes the view's messages to the functions that load, paint, scroll, zoom, copy and print a
// bitmap. Information, options and menu building work without a display block; the rest needs one.
// PLXD_INITDISPLAY resets the block, makes the palette and converts the chunks read so far, and
// PLXD_READAHEADDONE converts further ones until ConvertNew sets LVBF_READY. Scrolling, copying,
// selecting all and magnifying wait for that flag. Closing stores the dither choice in these
// options, which all displays share, and frees the display's resources.
LVBOPTIONS g_lvbOptions = {LVBS_ORIGINAL, 0, 1, 7, 0};

namespace {

// Words outside their ranges (a damaged chain file) take the defaults.
void CheckOptions() {
  // A clipFormats of 0 passes, as it is a valid choice of no formats that Copy reports to the
  // user; 9 becomes 7, which is all three.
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
        // strncpy fills the rest of its 15 bytes with zeros, and the last byte is set separately,
        // so the whole 16-byte buffer gets written.
        std::strncpy(out, "Bitmap", 15);
        out[15] = 0;
      }
      return 0;
    default: return 0;
  }
}

HWND ViewWindow(LVBDISPLAYINFO* bv) { return GetParent(bv->header.display); }

// The tiles are built before the flag is tested, so new chunks are converted on each call, while
// the cursor, scroll bars and copy notice are handled just once, on the change to ready.
void ConvertNew(LVBDISPLAYINFO* bv) {
  if (!BitmapBuildNewTiles(bv) || (bv->flags & LVBF_READY)) return;
  bv->flags |= LVBF_READY;
  _UTSETCURSOR(UTCURSOR_ARROW);
  BitmapSetScrollBars(bv);
  SendMessage(ViewWindow(bv), PLXVN_CANCOPYCHANGED, 1, 0);
}

// Copying is reported as unavailable first and comes back through ConvertNew when the tiles are
// complete.
void InitDisplay(HWND hwnd, LVBDISPLAYINFO* bv) {
  BitmapDisableScrollBars(bv);
  SendMessage(ViewWindow(bv), PLXVN_CANCOPYCHANGED, 0, 0);
  _UTSETCURSOR(UTCURSOR_WAIT);
  CHSECTIONINFO s = BitmapSectionInfo(bv);
  // Clears everything behind the display header, whose window, menu and filter fields are still
  // needed. Handles in the cleared part are dropped, not released, so an earlier display must have
  // gone through BitmapFreeDisplay.
  std::memset(reinterpret_cast<BYTE*>(bv) + sizeof(PLXDISPLAYHEADER), 0, sizeof *bv - sizeof(PLXDISPLAYHEADER));
  // The reset left these at 0; a ratio of 1 to 1 and a magnification of 1 stand for the unscaled
  // image.
  bv->scaleNum = bv->scaleDen = 1;
  bv->magnification = 1;
  bv->dither = g_lvbOptions.dither;
  const CHBITMAPHEADER& h = s.hdr.bitmap;
  bv->displayWidth = h.width;
  bv->displayHeight = h.height;
  bv->bitsPerPixel = h.bitsPerPixel;
  bv->headerFlags = h.flags;
  bv->sectionInfo = s.geometry.bmp.info;
  const WORD first = bv->header.firstCommand;
  if (HMENU menu = bv->header.engineMenu) {
    // The rotation was reset to none, so the menu has to follow: the three turns at offsets 9 to
    // 11 lose their mark and offset 8 gets it.
    for (int i = 1; i < 4; i++) CheckMenuItem(menu, first + 8 + i, MF_BYCOMMAND | MF_UNCHECKED);
    CheckMenuItem(menu, first + 8, MF_BYCOMMAND | MF_CHECKED);
  }
  HDC dc = GetDC(hwnd);
  bv->screenWidth = WORD(GetDeviceCaps(dc, HORZRES));
  bv->screenHeight = WORD(GetDeviceCaps(dc, VERTRES));
  // Planes count as well as bits, so 4 planes of 1 bit make 4. From 24 bits up, 0 is stored in
  // place of a colour count. On a 16-bit screen NUMCOLORS answers -1, which is stored as 65535.
  int bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
  if (bits >= 24) bv->deviceColours = 0;
  else if (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) bv->deviceColours = WORD(GetDeviceCaps(dc, SIZEPALETTE));
  else bv->deviceColours = WORD(GetDeviceCaps(dc, NUMCOLORS));
  bv->ppiX = WORD(GetDeviceCaps(dc, LOGPIXELSX));
  bv->ppiY = WORD(GetDeviceCaps(dc, LOGPIXELSY));
  bv->paletteSize = BitmapMakePalette(dc, bv, bv->sectionInfo);
  if (bv->palette) {
    // The palette is realized once so that the system takes in its colours; the old one goes back
    // before the context is released.
    HPALETTE old = SelectPalette(dc, bv->palette, FALSE);
    RealizePalette(dc);
    SelectPalette(dc, old, FALSE);
  }
  ReleaseDC(hwnd, dc);
  RECT rc;
  GetClientRect(hwnd, &rc);
  bv->clientWidth = WORD(rc.right);
  bv->clientHeight = WORD(rc.bottom);
  // Tested after BitmapMakePalette, because flags2 was cleared above and the item would otherwise
  // be grey for every image.
  if (HMENU menu = bv->header.engineMenu)
    EnableMenuItem(menu, first + 13, MF_BYCOMMAND | ((bv->flags2 & LVBF_CANDITHER) ? MF_ENABLED : MF_GRAYED));
  ConvertNew(bv);
}

}  // namespace

// Releases what was built for the image but keeps the block usable: size, rotation, dither choice
// and sectionInfo stay, which BitmapToggleDither relies on. Each handle is set to 0 after its
// release, so a second call does not free it again. The display window must still exist, as its
// selection context is given back here.
void BitmapFreeDisplay(LVBDISPLAYINFO* bv) {
  BitmapStopAutoScroll(bv->header.display, bv);
  if (bv->selectionDC) ReleaseDC(bv->header.display, bv->selectionDC);
  bv->selectionDC = 0;
  bv->selecting = bv->selectionExists = 0;
  bv->scrollX = bv->scrollY = 0;
  bv->flags &= BYTE(~LVBF_READY);
  BitmapFreeTiles(bv);
  if (bv->palette) DeleteObject(bv->palette);
  bv->palette = 0;
  if (bv->tileInfo) GlobalFree(bv->tileInfo);
  bv->tileInfo = 0;
  if (bv->ditherRows) LocalFree(bv->ditherRows);
  bv->ditherRows = 0;
  bv->carryColumn = 0;
}

// Ready once the section is complete and every chunk has its tile: the arrow again, the bars set.
void BitmapConvertAfterReset(LVBDISPLAYINFO* bv) {
  // If chunks are still to come, this leaves the display not ready, and ConvertNew finishes the
  // job on a later PLXD_READAHEADDONE.
  if (!BitmapBuildNewTiles(bv)) return;
  bv->flags |= LVBF_READY;
  _UTSETCURSOR(UTCURSOR_ARROW);
  BitmapSetScrollBars(bv);
}

void BitmapToggleDither(HWND hwnd, LVBDISPLAYINFO* bv, HMENU menu) {
  if (!(bv->flags2 & LVBF_CANDITHER)) return;
  bv->dither = bv->dither ? 0 : 1;
  if (menu) CheckMenuItem(menu, bv->header.firstCommand + 13, MF_BYCOMMAND | (bv->dither ? MF_CHECKED : MF_UNCHECKED));
  InvalidateRect(hwnd, nullptr, TRUE);
  _UTSETCURSOR(UTCURSOR_WAIT);
  bv->scrollX = bv->scrollY = 0;
  bv->flags &= BYTE(~LVBF_VGA);
  BitmapDisableScrollBars(bv);
  // The selection goes before BitmapFreeDisplay, which resets the selection state and releases its
  // context without touching the screen itself.
  BitmapClearSelection(hwnd, bv);
  BitmapSetScale(bv, 1);
  BitmapFreeDisplay(bv);
  HDC dc = GetDC(hwnd);
  // BitmapFreeDisplay deleted the palette, so it is made anew for the changed dither setting
  // before the tiles are rebuilt.
  bv->paletteSize = BitmapMakePalette(dc, bv, bv->sectionInfo);
  ReleaseDC(hwnd, dc);
  BitmapConvertAfterReset(bv);
}

void BitmapDisableScrollBars(LVBDISPLAYINFO* bv) {
  EnableScrollBar(bv->header.hScroll, SB_CTL, ESB_DISABLE_BOTH);
  EnableScrollBar(bv->header.vScroll, SB_CTL, ESB_DISABLE_BOTH);
  SetScrollPos(bv->header.hScroll, SB_CTL, 0, FALSE);
  SetScrollPos(bv->header.vScroll, SB_CTL, 0, FALSE);
}

namespace {

void Paint(HWND hwnd, LVBDISPLAYINFO* bv) {
  PAINTSTRUCT ps;
  // Called even when there are no tiles yet: without BeginPaint the area would stay invalid and
  // WM_PAINT would keep coming. The band is painted after the tiles so that it lies on top of
  // them.
  HDC dc = BeginPaint(hwnd, &ps);
  if (bv->tileCount) {
    BitmapPaint(dc, bv, ps.rcPaint);
    BitmapPaintBand(dc, bv);
  }
  EndPaint(hwnd, &ps);
}

void Message(HWND hwnd, const char* text) { MessageBox(hwnd, text, nullptr, MB_ICONHAND); }

void Copy(HWND hwnd, LVBDISPLAYINFO* bv) {
  if (!g_lvbOptions.clipFormats) {
    Message(hwnd, "No clipboard formats have been chosen.");
    return;
  }
  // With nothing selected the whole image is copied. The selection made for this is never drawn
  // and is withdrawn afterwards, also when the copy fails.
  bool temporary = !bv->selectionExists;
  if (temporary) BitmapSelectAll(bv);
  if (BitmapCopy(bv)) Message(hwnd, "Not enough memory to copy selection.");
  if (temporary) {
    bv->selectionExists = 0;
    bv->flags &= BYTE(~LVBF_SELALL);
  }
}

// The view's palette realized (in the foreground, or behind another window's); what changed is
// painted again. Answers the number of colours realized.
LRESULT RealizeOwn(HWND hwnd, LVBDISPLAYINFO* bv, bool background) {
  if (!(bv->flags & LVBF_READY) || !bv->palette) return 0;
  HDC dc = GetDC(hwnd);
  HPALETTE old = SelectPalette(dc, bv->palette, background ? TRUE : FALSE);
  UINT n = RealizePalette(dc);
  SelectPalette(dc, old, FALSE);
  ReleaseDC(hwnd, dc);
  // When no entry changed, the pixels on screen still show the right colours and no repaint is
  // needed.
  if (n) InvalidateRect(hwnd, nullptr, FALSE);
  return LRESULT(n);
}

bool IsScrollKey(WPARAM key) {
  return key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_UP ||
         key == VK_RIGHT || key == VK_DOWN;
}

// The coordinates are read as signed words, since a captured mouse can be left of or above the
// window: 0xFFFE is -2 and counts as outside, not as 65534.
bool Inside(const LVBDISPLAYINFO* bv, LPARAM lParam) {
  return int16_t(LOWORD(lParam)) >= 0 && int16_t(HIWORD(lParam)) >= 0 && int16_t(LOWORD(lParam)) < bv->visibleX &&
         int16_t(HIWORD(lParam)) < bv->visibleY;
}

// A click counts when the button went down inside the image of a ready display and comes up inside
// it too. The capture brings the release here even from outside the window, where it just ends the
// click. Plain clicks magnify by one step up to 10, and with Shift they undo the zoom.
void RightButton(HWND hwnd, LVBDISPLAYINFO* bv, UINT msg, WPARAM keys, LPARAM lParam) {
  if (msg == WM_RBUTTONDOWN) {
    if ((bv->flags & LVBF_READY) && Inside(bv, lParam)) {
      SetCapture(hwnd);
      bv->flags |= LVBF_RBUTTON;
    }
    return;
  }
  if (!(bv->flags & LVBF_RBUTTON)) return;
  bv->flags &= BYTE(~LVBF_RBUTTON);
  ReleaseCapture();
  if (!Inside(bv, lParam)) return;
  if (keys & MK_SHIFT) {
    if (bv->flags2 & LVBF_ZOOMED) BitmapUnzoom(hwnd, bv);
  } else if (bv->magnification < 10) {
    BitmapZoomAt(hwnd, bv, POINT{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))}, bv->magnification + 1);
  }
}

const char* const kSizeItems[] = {"&Original Size", "&Fit to Window", "Fit to Window &Width", "Fit to Window &Height"};

// The offsets added to base must match those DoMenuItem tests: 6 full screen, 8 to 11 rotation, 13
// dither and 15 to 24 magnification, besides the size modes. Answers 0 if the size or magnify menu
// cannot be created; a missing rotation menu is merely left out.
LRESULT FillMenu(HMENU menu, WORD base) {
  AppendMenu(menu, MF_STRING, base + 6, "Show &Full Screen");
  HMENU size = CreatePopupMenu();
  HMENU magnify = CreatePopupMenu();
  if (!size || !magnify) {
    // Neither menu is attached yet, so they are destroyed here; once appended as popups they go
    // with their parent.
    if (size) DestroyMenu(size);
    if (magnify) DestroyMenu(magnify);
    return 0;
  }
  for (int i = 0; i < 4; i++)
    AppendMenu(size, MF_STRING | (g_lvbOptions.sizeMode == LVBS_ORIGINAL + i ? MF_CHECKED : 0), base + LVBS_ORIGINAL + i,
               kSizeItems[i]);
  AppendMenu(menu, MF_POPUP, UINT(size), "&Size");
  char text[50];
  for (int k = 1; k <= 10; k++) {
    std::snprintf(text, sizeof text, "&%d:1", k);
    AppendMenu(magnify, MF_STRING, base + 14 + k, text);
  }
  AppendMenu(menu, MF_POPUP, UINT(magnify), "&Magnify");
  if (HMENU rotation = CreatePopupMenu()) {
    static const char* const kTurns[] = {"&None", "&90\xB0", "&180\xB0", "&270\xB0"};
    for (int i = 0; i < 4; i++) AppendMenu(rotation, MF_STRING | (i == 0 ? MF_CHECKED : 0), base + 8 + i, kTurns[i]);
    AppendMenu(menu, MF_POPUP, UINT(rotation), "&Rotation");
  }
  AppendMenu(menu, MF_STRING | (g_lvbOptions.dither ? MF_CHECKED : 0), base + 13, "&Dither");
  return 1;
}

// offset is relative to the display's first command; one that fits no range is ignored.
void DoMenuItem(HWND hwnd, LVBDISPLAYINFO* bv, HMENU menu, int offset) {
  if (offset >= LVBS_ORIGINAL && offset <= LVBS_FITHEIGHT) {
    WORD first = bv->header.firstCommand;
    // The old mark is removed while sizeMode still names the item that carries it.
    CheckMenuItem(menu, first + g_lvbOptions.sizeMode, MF_BYCOMMAND | MF_UNCHECKED);
    CheckMenuItem(menu, first + offset, MF_BYCOMMAND | MF_CHECKED);
    g_lvbOptions.sizeMode = WORD(offset);
    BitmapSetSizeMode(hwnd, bv);
  } else if (offset == 6) {
    BitmapFullScreen(bv);
  } else if (offset >= 8 && offset <= 11) {
    BitmapSetRotation(hwnd, bv, offset - 8, menu);
  } else if (offset == 13) {
    BitmapToggleDither(hwnd, bv, menu);
  } else if (offset >= 15 && offset <= 24 && (bv->flags & LVBF_READY)) {
    BitmapClearSelection(hwnd, bv);
    // Magnifies around the middle of what is visible: an image 300 wide in a window 800 wide gives
    // x = 150, one 2000 wide gives 400. Offsets 15 to 24 become factors 1 to 10.
    POINT p = {LONG(std::min<LONG>(bv->scaledWidth, bv->clientWidth) / 2),
               LONG(std::min<LONG>(bv->scaledHeight, bv->clientHeight) / 2)};
    BitmapZoomAt(hwnd, bv, p, offset - 14);
  }
}

}  // namespace

// The first switch answers messages that may come with no block, so nothing in it may use bv.
// Messages that break out of the second one end in DefWindowProc.
PLXAPI LRESULT LVBDEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void* block) {
  auto* bv = static_cast<LVBDISPLAYINFO*>(block);
  switch (msg) {
    case PLXD_GETINFO: return GetInfo(wParam, lParam);
    case PLXD_LOADOPTIONS:
    case PLXD_SAVEOPTIONS: {
      if (msg == PLXD_LOADOPTIONS) BitmapBuildCubeTables();
      auto proc = reinterpret_cast<PLXVWOPTIONSPROC>(lParam);
      // The same callback loads and saves, given the address and size of the options. Loaded
      // values are checked afterwards; with no callback the current ones stay.
      if (proc) proc(int16_t(wParam), int16_t(sizeof g_lvbOptions), &g_lvbOptions);
      if (msg == PLXD_LOADOPTIONS) CheckOptions();
      return 0;
    }
    case PLXD_DOOPTIONS: return BitmapDoOptions(reinterpret_cast<const PLXDOPTIONSREQ*>(lParam));
    case PLXD_FILLMENU: return FillMenu(HMENU(wParam), WORD(lParam));
    default: break;
  }
  if (!bv) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case PLXD_INITDISPLAY: InitDisplay(hwnd, bv); return 0;
    case PLXD_DRAWTODC:
      if (lParam) BitmapDrawToDC(reinterpret_cast<PLXDRAWINFO*>(lParam), bv);
      return 0;
    case PLXD_READAHEADDONE: ConvertNew(bv); return 0;
    case PLXD_PRINT: {
      // The whole section first: the view answers 0 once nothing is left to read.
      HWND view = GetParent(hwnd);
      while (!(BitmapSectionInfo(bv).flags & CHSF_COMPLETE))
        if (!SendMessage(view, PLXVW_READAHEAD, 0, 0)) break;
      return BitmapPrint(bv, reinterpret_cast<PLXPRINTINFO*>(lParam), HDC(wParam));
    }
    case PLXD_CLOSEDISPLAY:
    case PLXD_DEINITDISPLAY:
      SetScrollPos(bv->header.hScroll, SB_CTL, 0, FALSE);
      SetScrollPos(bv->header.vScroll, SB_CTL, 0, FALSE);
      // InitDisplay starts from this option, so the next image opens with the dither setting last
      // used.
      g_lvbOptions.dither = bv->dither;
      BitmapFreeDisplay(bv);
      return 0;
    case WM_SIZE: BitmapSize(hwnd, bv, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (bv->flags & LVBF_READY) BitmapScroll(hwnd, bv, msg == WM_VSCROLL, wParam, lParam);
      return 0;
    case WM_KEYDOWN:
      if (!IsScrollKey(wParam)) break;
      BitmapKeyDown(hwnd, bv, wParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: BitmapMouse(hwnd, bv, msg, lParam); return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: RightButton(hwnd, bv, msg, wParam, lParam); return 0;
    case PLXVW_COPY:
      if (bv->flags & LVBF_READY) Copy(hwnd, bv);
      return 0;
    case PLXVW_SELECTALL:
      if (bv->flags & LVBF_READY) {
        // The old band is cleared first, while the block still describes it; BitmapSelectAll then
        // overwrites the coordinates.
        BitmapClearSelection(hwnd, bv);
        BitmapSelectAll(bv);
        // The band is in window coordinates of the scaled image, unlike the selection, and its
        // edges stop at 32766. Scaled to 500 wide and scrolled by 100, it runs from x = -100 to
        // 399. Points 0 and 4 are equal and close the outline.
        LONG sw = std::min<LONG>(bv->scaledWidth, 32767) - 1, sh = std::min<LONG>(bv->scaledHeight, 32767) - 1;
        bv->band[0] = bv->band[4] = POINT{-bv->scrollX, -bv->scrollY};
        bv->band[1] = POINT{sw - bv->scrollX, -bv->scrollY};
        bv->band[2] = POINT{sw - bv->scrollX, sh - bv->scrollY};
        bv->band[3] = POINT{-bv->scrollX, sh - bv->scrollY};
        HDC dc = GetDC(hwnd);
        BitmapPaintBand(dc, bv);
        ReleaseDC(hwnd, dc);
      }
      break;
    case PLXD_DOMENUITEM: DoMenuItem(hwnd, bv, HMENU(wParam), int(lParam)); return 0;
    case WM_PAINT: Paint(hwnd, bv); return 0;
    case PLXBK_TICK: BitmapAutoScrollTick(hwnd, bv); return 0;
    case WM_PALETTECHANGED:
      // The window's own change is ignored; answering it by realizing again could set off an
      // endless round of these messages.
      if (HWND(wParam) == hwnd) break;
      return RealizeOwn(hwnd, bv, true);
    case WM_QUERYNEWPALETTE: return RealizeOwn(hwnd, bv, false);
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
