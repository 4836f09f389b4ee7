// Painting: a pass begun by WM_PAINT plays one chunk per background tick (or every newly read
// chunk at once), the full-screen view, and Windows metafiles played from the viewed file.
#include <algorithm>
#include <cstring>

#include <background.h>
#include <filterblock.h>
#include <fileid.h>

#include "player.h"

namespace {

// Puts the picture on screen, in one go or as a progressive pass that spans many messages.
// VectorPaint opens such a pass and keeps its DC, saved state and update region in vm;
// VectorProgressiveStep plays chunks into it and VectorEndPaint releases them. The full-screen
// view runs its own message loop until its window procedure clears LVMF_FULLSCREEN. For metafile
// formats, VectorLoadMetafile reads the file into memory, works out the picture's box and makes
// the handle that the player plays.
const char kFullScreenClass[] = "LVMFullScreen";

void SelectViewPalette(HDC dc, const LVMDISPLAYINFO* vm) {
  if (!vm->palette) return;
  SelectPalette(dc, vm->palette, TRUE);
  RealizePalette(dc);
}

bool IsInput(UINT m) {
  return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
         (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

}  // namespace

void VectorEndPaint(LVMDISPLAYINFO* vm) {
  if (!(vm->paintFlags & LVMP_PROGRESSIVE)) return;
  HWND hwnd = vm->header.display;
  HDC dc = vm->paintDC;
  // The order matters: VectorPlayEnd puts stock objects back first, then RestoreDC drops the
  // mapping and palette. The update region was selected as the clip before SaveDC, so it still
  // holds for the band drawn next.
  VectorPlayEnd(dc, vm);
  RestoreDC(dc, vm->savedDC);
  if (vm->selectionShown || vm->dragging) VectorDrawBand(dc, vm);
  if (vm->updateRgn) DeleteObject(vm->updateRgn);
  vm->updateRgn = 0;
  ReleaseDC(hwnd, dc);
  vm->paintDC = 0;
  vm->paintFlags &= BYTE(~LVMP_PROGRESSIVE);
  if (!(vm->flags & LVMF_AUTOSCROLL)) PLXBKBACKGROUNDOFF(hwnd);
}

// Plays one chunk per call, or with all set every chunk read so far. Running out of chunks ends
// the pass only if LVMF_COMPLETE is set; until then it stays open and a later call carries on at
// nextChunk.
void VectorProgressiveStep(LVMDISPLAYINFO* vm, bool all) {
  while (vm->paintFlags & LVMP_PROGRESSIVE) {
    SelectViewPalette(vm->paintDC, vm);
    bool done = VectorPlayChunk(vm->paintDC, vm);
    if (done) {
      if (vm->flags & LVMF_COMPLETE) VectorEndPaint(vm);
      return;
    }
    if (!all) return;
  }
}

void VectorPaint(HWND hwnd, LVMDISPLAYINFO* vm) {
  // A WM_PAINT in mid-pass breaks the pass off with chunks still unplayed, so the whole window is
  // invalidated. This comes before GetUpdateRgn so that the region read there covers it.
  if (vm->paintFlags & LVMP_PROGRESSIVE) {
    VectorEndPaint(vm);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  // Has to precede BeginPaint, which empties the update region.
  if (region) GetUpdateRgn(hwnd, region, FALSE);
  PAINTSTRUCT ps;
  HDC pdc = BeginPaint(hwnd, &ps);
  const bool idle = vm->outputKind == LVMO_IDLE && !vm->headerPending && vm->imageWidth > 0 && vm->imageHeight > 0;
  if (idle && (vm->flags & LVMF_AUTOSCROLL)) {
    int saved = SaveDC(pdc);
    VectorSetMapping(pdc, vm);
    SelectViewPalette(pdc, vm);
    VectorPlayAll(pdc, 0, vm, LVMO_SCREEN);
    RestoreDC(pdc, saved);
    VectorDrawBand(pdc, vm);
    if (region) DeleteObject(region);
    EndPaint(hwnd, &ps);
    return;
  }
  if (idle) {
    // The pass outlives this message, so the paint DC can't serve it. EndPaint validates the
    // window, and a DC from GetDC, clipped by hand to the same region, takes over.
    EndPaint(hwnd, &ps);
    HDC dc = GetDC(hwnd);
    if (region) SelectClipRgn(dc, region);
    vm->savedDC = SaveDC(dc);
    VectorSetMapping(dc, vm);
    vm->paintDC = dc;
    // The pass now owns the region: SelectClipRgn worked on a copy, and VectorEndPaint deletes
    // this handle.
    vm->updateRgn = region;
    VectorPlayBegin(dc, region, vm, LVMO_SCREEN);
    vm->paintFlags |= LVMP_PROGRESSIVE;
    if (vm->flags & LVMF_COMPLETE) PLXBKBACKGROUNDON(hwnd, 1);
    return;
  }
  if (region) DeleteObject(region);
  EndPaint(hwnd, &ps);
}

// Keeps the vm pointer in the window's extra bytes from WM_NCCREATE on. Input just clears
// LVMF_FULLSCREEN; the loop in VectorFullScreen sees that and destroys the window.
PLXAPI LRESULT LVMFULLSCREENWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE: {
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      if (r) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<intptr_t>(cs->lpCreateParams));
      }
      return r;
    }
    case WM_PAINT: {
      auto* vm = reinterpret_cast<LVMDISPLAYINFO*>(GetWindowLongPtr(hwnd, 0));
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (vm && vm->imageWidth > 0 && vm->imageHeight > 0) {
        int saved = SaveDC(dc);
        SelectViewPalette(dc, vm);
        LONG sw = vm->screenWidth, sh = vm->screenHeight, w = vm->imageWidth, h = vm->imageHeight;
        LONG vx, vy, ox = 0, oy = 0;
        // Fits the picture to the screen in proportion, with 64-bit products against overflow. On
        // 1920 by 1080, a 1000 by 1000 picture gives 1080000 <= 1920000, so vx = vy = 1080 and ox
        // = 420; a 4000 by 1000 one gives vx = 1920, vy = 480 and oy = 300.
        if (int64_t(w) * sh <= int64_t(h) * sw) {
          vx = LONG(int64_t(w) * sh / h), vy = sh;
          ox = (sw - vx) / 2;
        } else {
          vx = sw, vy = LONG(int64_t(h) * sw / w);
          oy = (sh - vy) / 2;
        }
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, vm->winExtX ? int(vm->winExtX) : 1, vm->winExtY ? int(vm->winExtY) : 1, nullptr);
        SetViewportExtEx(dc, int(std::max<LONG>(vx, 1)), int(std::max<LONG>(vy, 1)), nullptr);
        SetWindowOrgEx(dc, vm->box[0], vm->box[1], nullptr);
        SetViewportOrgEx(dc, int(ox), int(oy), nullptr);
        VectorPlayAll(dc, 0, vm, LVMO_SCREEN);
        RestoreDC(dc, saved);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (auto* vm = reinterpret_cast<LVMDISPLAYINFO*>(GetWindowLongPtr(hwnd, 0))) vm->flags &= BYTE(~LVMF_FULLSCREEN);
      return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void VectorFullScreen(HWND hwnd, LVMDISPLAYINFO* vm) {
  if (vm->outputKind > LVMO_SCREEN || (vm->flags & LVMF_FULLSCREEN)) return;
  VectorEndPaint(vm);
  WNDCLASS wc;
  bool registered = GetClassInfo(g_lvmInstance, kFullScreenClass, &wc);
  if (!registered) {
    std::memset(&wc, 0, sizeof wc);
    wc.style = 0x4000;
    wc.lpfnWndProc = LVMFULLSCREENWNDPROC;
    wc.cbWndExtra = sizeof(intptr_t);
    wc.hInstance = g_lvmInstance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = HBRUSH(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = kFullScreenClass;
    if (!RegisterClass(&wc)) return;
  }
  HWND fs = CreateWindow(kFullScreenClass, "", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                         GetSystemMetrics(SM_CYSCREEN), hwnd, 0, g_lvmInstance, vm);
  if (!fs) {
    UnregisterClass(kFullScreenClass, g_lvmInstance);
    return;
  }
  vm->fullScreen = fs;
  vm->flags |= LVMF_FULLSCREEN;
  SetFocus(fs);
  // Everything but other windows' input is dispatched, so posts and timers keep working; the
  // loop waits rather than spins, and a quit ends it and is posted again for the outer loop.
  while (vm->flags & LVMF_FULLSCREEN) {
    MSG m;
    if (!PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      WaitMessage();
      // Nothing can arrive any more (a headless host): the view ends.
      if (!PeekMessage(&m, 0, 0, 0, PM_NOREMOVE)) break;
      continue;
    }
    if (m.message == WM_QUIT) {
      PostQuitMessage(int(m.wParam));
      break;
    }
    if (IsInput(m.message) && m.hwnd != fs) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  // Needed for the two breaks above, which leave the loop with the flag still set.
  vm->flags &= BYTE(~LVMF_FULLSCREEN);
  vm->fullScreen = 0;
  DestroyWindow(fs);
  UnregisterClass(kFullScreenClass, g_lvmInstance);
}

// Builds the box from the first window origin and the first window extent, in whichever order they
// come. Origin (100, 200) with extent (500, -300) gives {100, 200, 600, -100}; an origin alone
// gets 1000 by 1000, and with neither the caller's box stays.
void VectorScanMetafileBox(const BYTE* data, size_t size, int16_t box[4]) {
  if (size < sizeof(METAHEADER)) return;
  size_t at = size_t(VectorField<WORD>(data + 2)) * 2;
  if (at < sizeof(METAHEADER)) at = sizeof(METAHEADER);
  bool org = false, ext = false;
  int16_t ox = box[0], oy = box[1], ex = 0, ey = 0;
  while (!(org && ext) && at + 6 <= size) {
    DWORD words = VectorField<DWORD>(data + at);
    if (words == 0) break;
    WORD fn = VectorField<WORD>(data + at + 4);
    // Both parameters must lie inside the record and the data.
    if (words >= 5 && at + 10 <= size) {
      // Metafile records store their parameters in reverse, so y comes before x.
      int16_t y = VectorField<int16_t>(data + at + 6), x = VectorField<int16_t>(data + at + 8);
      if (fn == META_SETWINDOWORG && !org) ox = x, oy = y, org = true;
      else if (fn == META_SETWINDOWEXT && !ext) ex = x, ey = y, ext = true;
    }
    if (words > (size - at) / 2) break;
    at += size_t(words) * 2;
  }
  if (org) box[0] = ox, box[1] = oy;
  if (org || ext) {
    if (ext) box[2] = int16_t(box[0] + ex), box[3] = int16_t(box[1] + ey);
    else box[2] = int16_t(box[0] + 1000), box[3] = int16_t(box[1] + 1000);
  }
}

// The block in metaData is forgotten, not freed, because SetMetaFileBits took it over as the
// metafile's memory.
void VectorFreeMetafile(LVMDISPLAYINFO* vm) {
  if (vm->metafile) DeleteMetaFile(vm->metafile);
  vm->metafile = 0;
  vm->metaData = 0;
}

// Returns 1 when vm->metafile is ready and 0 on failure. Once wake has been called, each way out
// must also call sleep, which is what fail is for.
int VectorLoadMetafile(LVMDISPLAYINFO* vm) {
  if (vm->metafile) {
    vm->flags |= LVMF_COMPLETE;
    vm->background = RGB(255, 255, 255);
    return 1;
  }
  HGLOBAL hf = vm->header.filter;
  auto* fb = hf ? static_cast<PLXFILTERBLOCK*>(GlobalLock(hf)) : nullptr;
  if (!fb) return 0;
  PLXFILTERWAKEPROC wake = fb->wake;
  PLXFILTERSLEEPPROC sleep = fb->sleep;
  GlobalUnlock(hf);
  if (wake) wake(hf);
  fb = static_cast<PLXFILTERBLOCK*>(GlobalLock(hf));
  HFILE file = fb ? fb->hFile : HFILE_ERROR;
  if (fb) GlobalUnlock(hf);
  auto fail = [&]() {
    if (sleep) sleep(hf);
    vm->flags &= BYTE(~LVMF_COMPLETE);
    return 0;
  };
  if (file == HFILE_ERROR) return fail();
  const bool placeable = vm->header.formatId == FIID_WMF;
  LONG fileSize = _llseek(file, 0, 2);
  LONG start = placeable ? 22 : 0;
  _llseek(file, 0, 0);
  if (placeable && _lread(file, vm->placeable, 22) != 22) return fail();
  if (_lread(file, vm->metaHeader, 18) != 18) return fail();
  // The header's size is bounded by the file: a damaged one must not ask for gigabytes.
  int64_t bytes = int64_t(VectorField<DWORD>(vm->metaHeader + 6)) * 2;
  // A placeable file of 1022 bytes that claims 5000 words gives min(10000, 1000) = 1000.
  bytes = std::min<int64_t>(bytes, int64_t(fileSize) - start);
  if (bytes < int64_t(sizeof(METAHEADER))) return fail();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, DWORD(bytes));
  auto* data = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
  if (!data) {
    if (block) GlobalFree(block);
    return fail();
  }
  _llseek(file, start, 0);
  int64_t done = 0;
  bool ok = true;
  // For 70000 bytes this makes two reads of 32768 and leaves 4464 for the read below; a short read
  // fails the load.
  while (ok && bytes - done > 32768) {
    ok = _lread(file, data + done, 32768) == 32768;
    done += 32768;
  }
  if (ok) ok = _lread(file, data + done, UINT(bytes - done)) == UINT(bytes - done);
  if (ok) {
    // The header in memory must state the size really loaded, which the cut above may have
    // changed.
    DWORD words = DWORD(bytes / 2);
    std::memcpy(data + 6, &words, sizeof words);
    if (placeable) {
      std::memcpy(vm->box, vm->placeable + 6, 8);
      vm->unitsX = vm->unitsY = VectorField<WORD>(vm->placeable + 14);
    } else {
      const int16_t defaults[4] = {0, 0, 1000, 1000};
      std::memcpy(vm->box, defaults, sizeof defaults);
      vm->unitsX = vm->unitsY = 576;
      VectorScanMetafileBox(data, size_t(bytes), vm->box);
    }
  }
  GlobalUnlock(block);
  if (!ok) {
    GlobalFree(block);
    return fail();
  }
  if (sleep) sleep(hf);
  // An inverted box keeps its direction in the signs while the sizes stay positive: {0, 0, 500,
  // -300} gives signY = -1 and imageHeight = 300.
  LONG w = LONG(vm->box[2]) - vm->box[0], h = LONG(vm->box[3]) - vm->box[1];
  vm->signX = w < 0 ? -1 : 1;
  vm->signY = h < 0 ? -1 : 1;
  vm->imageWidth = w < 0 ? -w : w;
  vm->imageHeight = h < 0 ? -h : h;
  vm->headerFlags = CHVF_RGB;
  vm->metaData = block;
  vm->metafile = SetMetaFileBits(block);
  if (!vm->metafile) {
    // A refused block may still be ours.
    if (GlobalSize(block)) GlobalFree(block);
    vm->metaData = 0;
    // Doesn't go through fail, because sleep has already run.
    vm->flags &= BYTE(~LVMF_COMPLETE);
    return 0;
  }
  vm->flags |= LVMF_COMPLETE;
  vm->background = RGB(255, 255, 255);
  return 1;
}
