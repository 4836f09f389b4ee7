// Metafile playback over arbitrary bytes: the input is a metafile's bits, played into a small
// colour bitmap, then record by record through EnumMetaFile. Neither may crash, hang or read
// outside the data. The layer's sources are built into the target so that the player runs
// instrumented.
#include <windows.h>

#include <cstdint>
#include <cstring>

namespace {

HMETAFILE FromBytes(const uint8_t* data, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(size ? size : 1));
  if (!h) return 0;
  if (void* p = GlobalLock(h)) {
    if (size) std::memcpy(p, data, size);
    GlobalUnlock(h);
  }
  HMETAFILE mf = SetMetaFileBits(h);
  if (!mf) GlobalFree(h);
  return mf;
}

int PlayEach(HDC hdc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM) {
  PlayMetaFileRecord(hdc, table, record, UINT(objects));
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static HDC screen = [] {
    PlxSetFixedMetricFonts(TRUE);
    return CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  }();
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, 64, 48);
  HGDIOBJ old = SelectObject(mem, bm);
  if (HMETAFILE mf = FromBytes(data, size)) {
    PlayMetaFile(mem, mf);
    EnumMetaFile(mem, mf, PlayEach, 0);
    DeleteMetaFile(mf);
  }
  // Whatever the metafile left selected is put back before the bitmap goes.
  RestoreDC(mem, 1);
  SelectObject(mem, GetStockObject(BLACK_PEN));
  SelectObject(mem, GetStockObject(WHITE_BRUSH));
  SelectObject(mem, GetStockObject(SYSTEM_FONT));
  SelectPalette(mem, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bm);
  return 0;
}
