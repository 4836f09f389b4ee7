// The engine procedure: answers, options, menu, set-up as the section is read, and tear-down.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <background.h>
#include <utils.h>

#include "player.h"

// Handles the messages by which a host drives a vector display, with LVMDEWNDPROC as the entry.
// Queries, options and the menu need no display block and are answered first; the rest work on the
// block passed in. InitDisplay records screen and window measures and calls SetUp, which runs
// again after each read-ahead until the section is complete, and CloseDisplay releases what was
// built. g_lvmOptions is shared by all displays and by the option dialogs.
LVMOPTIONS g_lvmOptions = {LVMS_FIT, 0, 1, 15};
HINSTANCE g_lvmInstance = 0;

namespace {

// Words outside their ranges (a damaged chain file) take the defaults.
void CheckOptions() {
  LVMOPTIONS& o = g_lvmOptions;
  if (o.sizeMode < LVMS_ORIGINAL || o.sizeMode > LVMS_STRETCH) o.sizeMode = LVMS_FIT;
  // A larger value is replaced, not masked: 16 becomes 15, which means all four formats, and not
  // 0.
  if (o.clipFormats > 15) o.clipFormats = 15;
}

LRESULT GetInfo(WPARAM kind, LPARAM lParam) {
  switch (kind) {
    case PLXDGI_KIND1: return 64;
    case PLXDGI_HEADERSIZE: return PLXDISPLAYHEADER_SIZE;
    case PLXDGI_INSTANCESIZE: return sizeof(LVMDISPLAYINFO);
    case PLXDGI_DISPLAYCLASS: return PLXDC_SECTIONS;
    case PLXDGI_SECTIONTYPE: return CHSEC_VECTOR;
    case PLXDGI_FLAGS: return 7;
    case PLXDGI_FEATURES: return PLXDGIX_CLIPOPTIONS | PLXDGIX_PRINTOPTIONS | PLXDGIX_MENUITEMS;
    case PLXDGI_NAME:
      // The caller's buffer holds 16 bytes.
      if (lParam) {
        char* out = reinterpret_cast<char*>(lParam);
        char name[32] = "Drawing";
        if (g_lvmInstance) LoadString(g_lvmInstance, 1, name, sizeof name);
        // strncpy writes no terminator when the name has 15 or more characters, hence the zero set
        // by hand in the sixteenth byte.
        std::strncpy(out, name, 15);
        out[15] = 0;
      }
      return 0;
    default: return 0;
  }
}

// The set-up step: the header once it is there, scaling and scroll bars once, then the chunks
// read since for a paint under way.
void SetUp(HWND hwnd, LVMDISPLAYINFO* vm) {
  // Once the section is complete, later calls do nothing; a progressive paint still under way is
  // then carried on by PLXBK_TICK.
  if (vm->flags & LVMF_COMPLETE) return;
  CHSECTIONINFO s = VectorSectionInfo(vm);
  if (vm->headerPending) VectorReadHeader(vm, s);
  // Set before the work below, not after it: the call that finds the section complete still does
  // the one-time set-up and a progressive step, and the next call returns at the top.
  if (s.flags & (CHSF_COMPLETE | CHSF_EMPTY)) vm->flags |= LVMF_COMPLETE;
  // This part runs once per display, on the first call, even if more of the section is still to be
  // read.
  if (!vm->setUp) {
    if (VectorIsMetafileId(vm)) VectorLoadMetafile(vm);
    vm->setUp = 1;
    HDC dc = GetDC(hwnd);
    VectorMakePalette(vm, true);
    if (vm->palette) {
      HPALETTE old = SelectPalette(dc, vm->palette, FALSE);
      RealizePalette(dc);
      // The old palette goes back before the DC is released, so that vm->palette is not left
      // selected in it and can be deleted in CloseDisplay.
      SelectPalette(dc, old, FALSE);
    }
    ReleaseDC(hwnd, dc);
    VectorSetScale(vm);
    SetScrollPos(vm->header.hScroll, SB_CTL, 0, FALSE);
    SetScrollPos(vm->header.vScroll, SB_CTL, 0, FALSE);
    EnableScrollBar(vm->header.hScroll, SB_CTL, ESB_DISABLE_BOTH);
    EnableScrollBar(vm->header.vScroll, SB_CTL, ESB_DISABLE_BOTH);
    _UTSETCURSOR(UTCURSOR_ARROW);
    VectorSetScrollBars(vm);
    InvalidateRect(hwnd, nullptr, FALSE);
  }
  if (vm->paintFlags & LVMP_PROGRESSIVE) VectorProgressiveStep(vm, true);
}

void InitDisplay(HWND hwnd, LVMDISPLAYINFO* vm) {
  VectorReset(vm);
  HDC dc = GetDC(hwnd);
  vm->screenWidth = WORD(GetDeviceCaps(dc, HORZRES));
  vm->screenHeight = WORD(GetDeviceCaps(dc, VERTRES));
  vm->ppiX = WORD(GetDeviceCaps(dc, LOGPIXELSX));
  vm->ppiY = WORD(GetDeviceCaps(dc, LOGPIXELSY));
  // 0 stands for a device without a palette; SIZEPALETTE has a meaning just where RC_PALETTE is
  // set.
  vm->devicePaletteSize = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) ? WORD(GetDeviceCaps(dc, SIZEPALETTE)) : 0;
  ReleaseDC(hwnd, dc);
  RECT rc;
  GetClientRect(hwnd, &rc);
  // A client rectangle starts at 0,0, so right and bottom are its width and height.
  vm->clientWidth = WORD(rc.right);
  vm->clientHeight = WORD(rc.bottom);
  SendMessage(GetParent(hwnd), PLXVN_CANCOPYCHANGED, 1, 0);
  _UTSETCURSOR(UTCURSOR_WAIT);
  SetUp(hwnd, vm);
}

// Two messages lead here, so it may run twice for one display. The palette handle and the
// auto-scroll flag are therefore cleared once dealt with, and a second run does not delete the
// palette or switch the background off again.
void CloseDisplay(HWND hwnd, LVMDISPLAYINFO* vm) {
  SetScrollPos(vm->header.hScroll, SB_CTL, 0, TRUE);
  SetScrollPos(vm->header.vScroll, SB_CTL, 0, TRUE);
  VectorRemoveBand(hwnd, vm);
  if (vm->palette) DeleteObject(vm->palette);
  vm->palette = 0;
  VectorEndPaint(vm);
  // A pass a bail-out interrupted.
  if (vm->player) VectorDropPass(vm);
  if (vm->flags & LVMF_AUTOSCROLL) PLXBKBACKGROUNDOFF(hwnd);
  vm->flags &= BYTE(~LVMF_AUTOSCROLL);
  VectorFreeMetafile(vm);
  VectorFreeColours(vm);
  vm->scrollX = vm->scrollY = 0;
}

const char* const kSizeItems[] = {"&Original Size", "&Fit to Window", "Fit to Window &Width", "Fit to Window &Height",
                                  "&Stretch to Window"};

// The fallback serves when there is no instance yet or the string is absent or empty. Strings
// longer than 63 characters are cut by the buffer.
std::string Text(UINT id, const char* fallback) {
  char buf[64] = {};
  if (g_lvmInstance && LoadString(g_lvmInstance, id, buf, sizeof buf) > 0) return buf;
  return fallback;
}

// Both popups are created before the menu is touched, so a failure returns 0 and leaves the
// caller's menu as it was.
LRESULT FillMenu(HMENU menu, WORD base) {
  HMENU size = CreatePopupMenu();
  HMENU magnify = CreatePopupMenu();
  if (!size || !magnify) {
    if (size) DestroyMenu(size);
    if (magnify) DestroyMenu(magnify);
    return 0;
  }
  AppendMenu(menu, MF_STRING, base + 7, Text(2, "Show &Full Screen").c_str());
  for (int i = 0; i < 5; i++)
    AppendMenu(size, MF_STRING | (g_lvmOptions.sizeMode == LVMS_ORIGINAL + i ? MF_CHECKED : 0), base + LVMS_ORIGINAL + i,
               Text(UINT(3 + i), kSizeItems[i]).c_str());
  // From here the popup belongs to the menu and is destroyed along with it, so there is no
  // DestroyMenu on this path.
  AppendMenu(menu, MF_POPUP, UINT(size), Text(8, "&Size").c_str());
  char text[50];
  for (int k = 1; k <= 10; k++) {
    std::snprintf(text, sizeof text, "&%d:1", k);
    // DoMenuItem undoes this numbering: factor 3 gets base + 11, comes back as offset 11, and 11 -
    // 8 gives 3 again. Change both together.
    AppendMenu(magnify, MF_STRING, base + 8 + k, text);
  }
  AppendMenu(menu, MF_POPUP, UINT(magnify), Text(9, "&Magnify").c_str());
  return 1;
}

void DoMenuItem(HWND hwnd, LVMDISPLAYINFO* vm, HMENU menu, int offset) {
  if (offset >= LVMS_ORIGINAL && offset <= LVMS_STRETCH) {
    VectorSetSizeMode(hwnd, vm, menu, offset);
  } else if (offset == 7) {
    if (vm->outputKind <= LVMO_SCREEN) VectorFullScreen(hwnd, vm);
  } else if (offset >= 9 && offset <= 18 && !vm->headerPending) {
    VectorMenuMagnify(hwnd, vm, offset - 8);
  }
}

void Copy(HWND hwnd, LVMDISPLAYINFO* vm) {
  if (!g_lvmOptions.clipFormats) {
    MessageBox(hwnd, "No clipboard formats have been chosen.", nullptr, MB_ICONHAND);
    return;
  }
  // Without a selection the whole drawing is copied. The band is removed afterwards whether it was
  // made here or by the user, and whether or not the copy succeeded.
  if (!vm->selectionShown) VectorSelectAll(hwnd, vm);
  if (VectorCopy(vm)) MessageBox(hwnd, "Not enough memory to copy selection.", nullptr, MB_ICONHAND);
  VectorRemoveBand(hwnd, vm);
}

bool IsScrollKey(WPARAM key) {
  return key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_UP ||
         key == VK_RIGHT || key == VK_DOWN;
}

}  // namespace

PLXAPI LRESULT LVMDEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void* block) {
  auto* vm = static_cast<LVMDISPLAYINFO*>(block);
  switch (msg) {
    case PLXD_GETINFO: return GetInfo(wParam, lParam);
    case PLXD_LOADOPTIONS:
    case PLXD_SAVEOPTIONS: {
      auto proc = reinterpret_cast<PLXVWOPTIONSPROC>(lParam);
      // The same call serves both directions: the callback gets the options' address and size and
      // fills or stores them. A changed LVMOPTIONS changes the size passed here.
      if (proc) proc(int16_t(wParam), int16_t(sizeof g_lvmOptions), &g_lvmOptions);
      // Checked after loading, since the words just came from outside; saving writes them as they
      // are.
      if (msg == PLXD_LOADOPTIONS) CheckOptions();
      return 0;
    }
    case PLXD_DOOPTIONS: return VectorDoOptions(reinterpret_cast<const PLXDOPTIONSREQ*>(lParam));
    case PLXD_FILLMENU: return FillMenu(HMENU(wParam), WORD(lParam));
    default: break;
  }
  // The messages above work without a display block. Cases that use vm must stay below this line.
  if (!vm) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case PLXD_INITDISPLAY: InitDisplay(hwnd, vm); return 0;
    case PLXD_READAHEADDONE: SetUp(hwnd, vm); return 0;
    case PLXD_CLOSEDISPLAY:
    case PLXD_DEINITDISPLAY: CloseDisplay(hwnd, vm); return 0;
    case PLXD_PRINT: VectorPrint(vm, HDC(wParam), reinterpret_cast<PLXPRINTINFO*>(lParam)); return 0;
    case PLXD_DRAWTODC:
      if (lParam) VectorDrawToDC(vm, reinterpret_cast<PLXDRAWINFO*>(lParam));
      return 0;
    case PLXVW_COPY:
      if (!vm->headerPending) Copy(hwnd, vm);
      return 0;
    case PLXVW_SELECTALL:
      if (!vm->headerPending) VectorSelectAll(hwnd, vm);
      // Unlike PLXVW_COPY, this goes on to DefWindowProc after the selection is made.
      break;
    case PLXBK_TICK:
      // One tick serves two jobs, scrolling while the mouse drags and the next piece of a
      // progressive paint, and both may happen in the same tick.
      if (vm->dragging) VectorAutoScrollTick(hwnd, vm);
      if (vm->paintFlags & LVMP_PROGRESSIVE) VectorProgressiveStep(vm, false);
      return 0;
    case WM_PAINT: VectorPaint(hwnd, vm); return 0;
    case WM_SIZE: VectorSize(hwnd, vm, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_SETFOCUS: return 0;
    case WM_KEYDOWN:
      // Other keys fall through to DefWindowProc, so that the system's own key handling still
      // works.
      if (!IsScrollKey(wParam)) break;
      VectorKeyDown(hwnd, vm, wParam);
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL: VectorScroll(hwnd, vm, msg == WM_VSCROLL, wParam, lParam); return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: VectorMouse(hwnd, vm, msg, lParam); return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: VectorRightButton(hwnd, vm, msg, wParam, lParam); return 0;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: return VectorPaletteMessage(hwnd, vm, msg, wParam);
    case PLXD_DOMENUITEM: DoMenuItem(hwnd, vm, HMENU(wParam), int(lParam)); return 0;
    default: break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
