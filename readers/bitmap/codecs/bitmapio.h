// Positioned block input for the bitmap readers: every read names its file position, so a
// rebuild from a spot never depends on where the handle was left.
#pragma once

#include <cstdint>

#include <windows.h>

// Reads n bytes at pos into dest; what the file does not hold reads as 0. The bytes really read.
uint32_t BitmapReadAt(HFILE file, uint32_t pos, void* dest, uint32_t n);
// The file's size; the handle's position is kept.
uint32_t BitmapFileSize(HFILE file);
