/*
 * Packs text items and point lists for the chunker and manages a scan line's two buffers. A point
 * list opens on construction and gathers points into batches; End must follow the last Add, as no
 * destructor sends the remainder.
 */
#include "items.h"

#include <cstdlib>

void WpgTextItem(const VWPROCFRAME* f, WORD id, const void* head, WORD headSize, const char* text, WORD count) {
  uint8_t item[1024];
  // Text that overruns the buffer is cut: a 24-byte head leaves room for 1000 characters.
  if (headSize + count > sizeof item) count = static_cast<WORD>(sizeof item - headSize);
  std::memcpy(item, head, headSize);
  if (count) std::memcpy(item + headSize, text, count);
  WpgObject(f, id, item, static_cast<WORD>(headSize + count));
}

WpgPointList::WpgPointList(const VWPROCFRAME* f, WORD type, WORD count) : f_(f) {
  SOVBEGINPOINTS b{type, count};
  WpgObjectRec(f_, SOVO_BEGINPOINTS, b);
}

void WpgPointList::Add(int16_t x, int16_t y) {
  batch_[n_].x = x;
  batch_[n_].y = y;
  // Flushing when full keeps room for the next point: 300 points leave as 128, 128 and, from End,
  // 44.
  if (++n_ == kBatch) Flush();
}

void WpgPointList::Flush() {
  if (n_) WpgObject(f_, SOVO_POINTS, batch_, static_cast<WORD>(n_ * sizeof(POINTS)));
  n_ = 0;
}

void WpgPointList::End() {
  Flush();
  WpgObject(f_, SOVO_ENDPOINTS, nullptr, 0);
}

bool WpgLineAlloc(WPGLINE* line, uint32_t size, uint32_t outSize) {
  // Old buffers are freed first, so a new struct must be zeroed beforehand.
  WpgLineFree(line);
  // A run or literal unit may be written whole past the line end before the line is cut.
  line->bytes = static_cast<uint8_t*>(std::calloc(size + 64, 1));
  line->out = static_cast<uint8_t*>(std::calloc(outSize + 4, 1));
  if (!line->bytes || !line->out) {
    WpgLineFree(line);
    return false;
  }
  line->size = size;
  line->outSize = outSize;
  return true;
}

void WpgLineClear(WPGLINE* line) {
  if (line->bytes && line->size) std::memset(line->bytes, 0, line->size);
}

void WpgLineFree(WPGLINE* line) {
  std::free(line->bytes);
  std::free(line->out);
  line->bytes = line->out = nullptr;
  line->size = line->outSize = 0;
}
