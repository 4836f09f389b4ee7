// The vector player over arbitrary item bytes: the first byte picks the axis signs, the output
// kind and whether a clip region culls; the rest are one or two chunks of items, played on a
// trace context and on a 1-bit bitmap. Nothing may crash, hang or read outside the chunk. The
// engine's sources are built into the target so that the player runs instrumented.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <player.h>
#include <vectorview.h>

namespace {

void Play(HDC dc, BYTE mode, const uint8_t* data, size_t size) {
  std::vector<BYTE> block(sizeof(LVMDISPLAYINFO), 0);
  auto* vm = reinterpret_cast<LVMDISPLAYINFO*>(block.data());
  VectorReset(vm);
  vm->signX = (mode & 1) ? -1 : 1;
  vm->signY = (mode & 2) ? -1 : 1;
  vm->box[2] = int16_t(1000 * vm->signX);
  vm->box[3] = int16_t(1000 * vm->signY);
  vm->winExtX = vm->box[2];
  vm->winExtY = vm->box[3];
  vm->headerFlags = CHVF_RGB;
  const WORD kind = (mode & 4) ? LVMO_METAFILE : (mode & 8) ? LVMO_SCREEN : LVMO_BITMAP;
  HRGN region = (mode & 16) ? CreateRectRgn(0, 0, 32, 24) : 0;
  int saved = SaveDC(dc);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, vm->box[2], vm->box[3], nullptr);
  SetViewportExtEx(dc, 64, 48, nullptr);
  VectorPlayBegin(dc, region, vm, kind);
  // Two chunks: a frame's paragraph may go on in the second.
  const size_t first = size > CH_CHUNKSIZE ? CH_CHUNKSIZE : size;
  VectorPlayItems(dc, vm, data, first);
  if (size > first) VectorPlayItems(dc, vm, data + first, size - first > CH_CHUNKSIZE ? CH_CHUNKSIZE : size - first);
  VectorPlayEnd(dc, vm);
  RestoreDC(dc, saved);
  if (region) DeleteObject(region);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 2 * CH_CHUNKSIZE + 1) return 0;
  static HDC screen = [] {
    PlxSetFixedMetricFonts(TRUE);
    return CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  }();
  const BYTE mode = data[0];
  // A copy the exact size of the input, so any read past it is caught.
  std::vector<uint8_t> items(data + 1, data + size);
  HDC trace = CreateCompatibleDC(screen);
  PlxSetTrace(trace, TRUE);
  Play(trace, mode, items.data(), items.size());
  DeleteDC(trace);
  HDC mono = CreateCompatibleDC(screen);
  HBITMAP bm = CreateBitmap(64, 48, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mono, bm);
  Play(mono, BYTE(mode & ~4), items.data(), items.size());
  SelectObject(mono, old);
  DeleteObject(bm);
  DeleteDC(mono);
  int16_t box[4] = {0, 0, 1000, 1000};
  VectorScanMetafileBox(items.data(), items.size(), box);
  return 0;
}
