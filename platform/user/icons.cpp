// Icons and cursors: handles loaded from a module's resources (Windows icon images, packed
// DIBs with their AND mask, or .ico directories) or the system's own, and their pixels for
// GDI's DrawIcon.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "gdi/gdi_user.h"
#include "user/internal.h"

namespace plx::user {

namespace {

struct Icon {
  plx::gdi::IconPixels pixels;
  WORD stockId = 0;
};

HandleTable<Icon>& Icons() {
  static HandleTable<Icon> t(0x2000, 0x7EFF);  // below the system ids (32512 ...)
  return t;
}

DWORD Le32(const BYTE* p) { return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24); }
WORD Le16(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }

// A Windows icon image: BITMAPINFOHEADER (height counts both halves), colours, the XOR rows
// and the AND rows, bottom-up, each padded to 4 bytes. Every read is bounded by size.
bool DecodeDib(const BYTE* p, size_t size, plx::gdi::IconPixels* out) {
  if (size < 40 || Le32(p) < 40 || Le32(p) > size) return false;
  int32_t width = int32_t(Le32(p + 4)), height = int32_t(Le32(p + 8)) / 2;
  WORD bits = Le16(p + 14);
  DWORD used = Le32(p + 32);
  if (width <= 0 || height <= 0 || width > 256 || height > 256) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  size_t colors = bits <= 8 ? (used ? std::min<DWORD>(used, 1u << bits) : (1u << bits)) : 0;
  size_t at = Le32(p);
  if (at + colors * 4 > size) return false;
  const BYTE* palette = p + at;
  at += colors * 4;
  size_t xorStride = ((size_t(width) * bits + 31) / 32) * 4, andStride = ((size_t(width) + 31) / 32) * 4;
  if (at + xorStride * height > size) return false;
  const BYTE* xorRows = p + at;
  at += xorStride * height;
  const BYTE* andRows = at + andStride * height <= size ? p + at : nullptr;
  out->width = width;
  out->height = height;
  out->color.assign(size_t(width) * height, 0);
  out->mask.clear();
  if (andRows) out->mask.assign(size_t(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    const BYTE* row = xorRows + xorStride * size_t(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      uint32_t c = 0;
      if (bits <= 8) {
        size_t index = bits == 8 ? row[x] : bits == 4 ? (row[x / 2] >> ((1 - x % 2) * 4)) & 0x0F
                                                      : (row[x / 8] >> (7 - x % 8)) & 1;
        if (index < colors) c = (uint32_t(palette[index * 4 + 2]) << 16) | (uint32_t(palette[index * 4 + 1]) << 8) | palette[index * 4];
      } else {
        const BYTE* px = row + size_t(x) * (bits / 8);
        c = (uint32_t(px[2]) << 16) | (uint32_t(px[1]) << 8) | px[0];
      }
      out->color[size_t(y) * width + x] = c;
      if (andRows) {
        const BYTE* mrow = andRows + andStride * size_t(height - 1 - y);
        out->mask[size_t(y) * width + x] = (mrow[x / 8] >> (7 - x % 8)) & 1;
      }
    }
  }
  return true;
}

// A whole .ico file kept as one resource: its first image.
bool DecodeIcoFile(const BYTE* p, size_t size, plx::gdi::IconPixels* out) {
  if (size < 22 || Le16(p) != 0 || Le16(p + 2) != 1 || Le16(p + 4) == 0) return false;
  DWORD bytes = Le32(p + 6 + 8), offset = Le32(p + 6 + 12);
  if (offset >= size || bytes > size - offset) return false;
  return DecodeDib(p + offset, bytes, out);
}

bool FromResource(HINSTANCE instance, LPCSTR name, plx::gdi::IconPixels* out) {
  // An icon group names its images; the one nearest 32 by 32 is taken.
  if (LoadedResource group(instance, name, RT_GROUP_ICON); group && group.size() >= 6 + 14) {
    const BYTE* data = group.data();
    DWORD size = group.size();
    WORD count = Le16(data + 4);
    WORD best = 0;
    int bestScore = 1 << 30;
    for (WORD i = 0; i < count && 6 + size_t(i + 1) * 14 <= size; ++i) {
      const BYTE* e = data + 6 + size_t(i) * 14;
      int w = e[0] ? e[0] : 256;
      int score = std::abs(w - 32) * 16 - Le16(e + 6);
      if (score < bestScore) {
        bestScore = score;
        best = Le16(e + 12);
      }
    }
    if (best)
      if (LoadedResource image(instance, MAKEINTRESOURCE(best), RT_ICON); image)
        return DecodeDib(image.data(), image.size(), out);
  }
  if (LoadedResource image(instance, name, RT_ICON); image)
    return DecodeDib(image.data(), image.size(), out) || DecodeIcoFile(image.data(), image.size(), out);
  return false;
}

// The system's icons: a plain 32 by 32 sign, drawn here.
plx::gdi::IconPixels Stock(WORD id) {
  plx::gdi::IconPixels px;
  px.width = px.height = 32;
  px.color.assign(32 * 32, 0);
  px.mask.assign(32 * 32, 1);
  uint32_t fill = id == 32513 ? 0xFF0000 : id == 32515 ? 0xFFFF00 : id == 32516 ? 0x0000FF : 0xFFFFFF;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      int dx = x - 16, dy = y - 16;
      if (dx * dx + dy * dy < 15 * 15) {
        px.mask[size_t(y) * 32 + x] = 0;
        px.color[size_t(y) * 32 + x] = dx * dx + dy * dy > 13 * 13 ? 0 : fill;
      }
    }
  return px;
}

bool PixelsOf(HICON icon, plx::gdi::IconPixels* out) {
  if (Icon* i = Icons().Get(icon)) {
    *out = i->pixels;
    return true;
  }
  if (icon >= 32512 && icon <= 32516) {
    *out = Stock(icon);
    return true;
  }
  return false;
}

}  // namespace

void InstallIconHook() { plx::gdi::SetIconHook(PixelsOf); }

}  // namespace plx::user

using namespace plx::user;

PLXAPI HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  if (!name) return 0;
  // The system's icons are their ids.
  if (!instance) return IS_INTRESOURCE(name) ? HICON(uintptr_t(name)) : HICON(0);
  auto icon = std::make_unique<Icon>();
  if (!FromResource(instance, name, &icon->pixels)) return 0;
  return Icons().Add(std::move(icon));
}

PLXAPI BOOL DestroyIcon(HICON icon) { return Icons().Remove(icon) != nullptr; }

// Cursors are state only: the system's are their ids, a module's get a handle of their own.
PLXAPI HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  static std::map<std::pair<HINSTANCE, std::string>, HCURSOR> loaded;
  static WORD next = 0x1000;
  if (!name) return 0;
  if (!instance) return IS_INTRESOURCE(name) ? HCURSOR(uintptr_t(name)) : HCURSOR(0);
  if (!FindResource(instance, name, MAKEINTRESOURCE(RT_GROUP_CURSOR)) &&
      !FindResource(instance, name, MAKEINTRESOURCE(RT_CURSOR)))
    return 0;
  std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(uintptr_t(name)) : std::string(name);
  auto [it, fresh] = loaded.try_emplace({instance, key}, HCURSOR(0));
  if (fresh) it->second = next < 0x1FFF ? next++ : next;
  return it->second;
}

PLXAPI BOOL DestroyCursor(HCURSOR) { return TRUE; }
