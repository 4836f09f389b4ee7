// LoadBitmap: a module's bitmap resource (a packed DIB: header, colour table, rows) as a device
// bitmap. Every size in the resource is checked against the resource's own length.
#include <cstring>

#include <windows.h>

// Finds the resource, checks its header, colour table and rows against the resource's length, and
// only then lets GDI build the bitmap; a failed check returns 0.
PLXAPI HBITMAP LoadBitmap(HINSTANCE module, LPCSTR name) {
  if (!module || !name) return 0;
  HRSRC res = FindResource(module, name, MAKEINTRESOURCE(RT_BITMAP));
  if (!res) return 0;
  const DWORD size = SizeofResource(module, res);
  HGLOBAL data = LoadResource(module, res);
  const auto* bytes = data ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
  if (!bytes || size < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER bih;
  std::memcpy(&bih, bytes, sizeof bih);
  // Negative heights mark top-down rows; widening first keeps the negation of the lowest 32-bit
  // value from overflowing.
  const int64_t width = bih.biWidth, height = bih.biHeight < 0 ? -int64_t(bih.biHeight) : bih.biHeight;
  const WORD bpp = bih.biBitCount;
  if (bih.biSize < sizeof bih || bih.biSize > size || bih.biCompression != 0 || bih.biPlanes != 1) return 0;
  if (width < 1 || width > 4096 || height < 1 || height > 4096) return 0;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) return 0;
  const int64_t colours = bih.biClrUsed ? int64_t(bih.biClrUsed) : bpp <= 8 ? (int64_t(1) << bpp) : 0;
  // Bounds the count before it is multiplied into an offset.
  if (colours > 256 || (bpp <= 8 && colours > (int64_t(1) << bpp))) return 0;
  // Rows are padded to 4 bytes: 2 pixels of 24 bits are 48 bits, which gives 8 bytes.
  const int64_t rowBytes = ((width * bpp + 31) / 32) * 4;
  // With 8 bits and no stated count, 256 colours put the rows at 40 + 1024 = 1064.
  const int64_t bitsAt = int64_t(bih.biSize) + colours * 4;
  if (bitsAt + rowBytes * height > int64_t(size)) return 0;
  HDC screen = GetDC(0);
  HBITMAP bmp = CreateDIBitmap(screen, reinterpret_cast<const BITMAPINFOHEADER*>(bytes), CBM_INIT, bytes + bitsAt,
                               reinterpret_cast<const BITMAPINFO*>(bytes), DIB_RGB_COLORS);
  ReleaseDC(0, screen);
  return bmp;
}
