// Small pieces both WordPerfect Graphics readers use: items and breaks through the instance's
// routine table, point lists sent in batches, and the scan-line buffer.
#pragma once

#include <cstdint>
#include <cstring>

#include <frame.h>
#include <vector.h>

inline void WpgAttr(const VWPROCFRAME* f, WORD id, const void* data, WORD size) {
  VwSortn<SORTN_VECTORATTR>(f, uint16_t(id), uint16_t(size), data);
}
inline void WpgObject(const VWPROCFRAME* f, WORD id, const void* data, WORD size) {
  VwSortn<SORTN_VECTOROBJECT>(f, uint16_t(id), uint16_t(size), data);
}
template <class T>
inline void WpgAttrRec(const VWPROCFRAME* f, WORD id, const T& rec) {
  WpgAttr(f, id, &rec, sizeof rec);
}
template <class T>
inline void WpgObjectRec(const VWPROCFRAME* f, WORD id, const T& rec) {
  WpgObject(f, id, &rec, sizeof rec);
}
inline void WpgWordAttr(const VWPROCFRAME* f, WORD id, WORD v) { WpgAttrRec(f, id, v); }
inline int16_t WpgBreak(const VWPROCFRAME* f, int16_t code) {
  return VwSortn<SORTN_PUTBREAK>(f, code, int32_t(0));
}
// A text item: the fixed record, then the characters, in one item.
void WpgTextItem(const VWPROCFRAME* f, WORD id, const void* head, WORD headSize, const char* text, WORD count);

// A point list: SOVO_BEGINPOINTS, the points in batches of at most 128, SOVO_ENDPOINTS.
class WpgPointList {
 public:
  static constexpr int kBatch = 128;
  WpgPointList(const VWPROCFRAME* f, WORD type, WORD count);
  void Add(int16_t x, int16_t y);
  void End();

 private:
  void Flush();
  const VWPROCFRAME* f_;
  POINTS batch_[kBatch];
  int n_ = 0;
};

// The scan-line buffer: sized to the line (with room for one unit past its end), allocated at
// open and freed at close. Null when nothing is allocated.
struct WPGLINE {
  uint8_t* bytes;
  uint8_t* out;     // the line as delivered, when it differs from the decoded line
  uint32_t size;    // bytes of a decoded line
  uint32_t outSize;
};
bool WpgLineAlloc(WPGLINE* line, uint32_t size, uint32_t outSize);
void WpgLineFree(WPGLINE* line);
// Zeroes the decoded line; a line never allocated (an image without pixels) has nothing to zero.
void WpgLineClear(WPGLINE* line);

// Bytes of a line of width pixels at bits per pixel.
inline uint32_t WpgLineBytes(uint32_t width, uint32_t bits) { return (width * bits + 7) / 8; }
