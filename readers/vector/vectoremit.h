// Small helpers the vector readers share to hand items and breaks to the chunker.
#pragma once

#include <cstdint>
#include <cstring>

#include <chunker.h>
#include <frame.h>
#include <vector.h>

// An attribute item (SOVA_*) with a fixed record as its data.
template <class T>
inline void VecAttr(const VWPROCFRAME* f, uint16_t id, const T& data) {
  VwSortn<SORTN_VECTORATTR>(f, id, uint16_t(sizeof(T)), static_cast<const void*>(&data));
}
inline void VecAttrWord(const VWPROCFRAME* f, uint16_t id, uint16_t value) { VecAttr(f, id, value); }

// An object item (SOVO_*) with a fixed record, or with raw bytes.
template <class T>
inline void VecObject(const VWPROCFRAME* f, uint16_t id, const T& data) {
  VwSortn<SORTN_VECTOROBJECT>(f, id, uint16_t(sizeof(T)), static_cast<const void*>(&data));
}
inline void VecObjectBytes(const VWPROCFRAME* f, uint16_t id, const void* data, uint16_t size) {
  VwSortn<SORTN_VECTOROBJECT>(f, id, size, data);
}
inline void VecObjectEmpty(const VWPROCFRAME* f, uint16_t id) {
  VwSortn<SORTN_VECTOROBJECT>(f, id, uint16_t(0), static_cast<const void*>(nullptr));
}

// A group end (a restart point): true when the reader must return now.
inline bool VecGroupEnd(const VWPROCFRAME* f) {
  return VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_VECTORGROUP), int32_t(0)) == 1;
}
inline void VecEnd(const VWPROCFRAME* f) { VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_EOF), int32_t(0)); }

// The open information, when asked for, from the reader's format entry.
inline void VecOpenInfo(VWOPENINFO* info, const VWFORMATENTRY& format, int16_t charset) {
  if (!info) return;
  info->kind = format.kind;
  info->charset = charset;
  std::memset(info->name, 0, sizeof info->name);
  std::strncpy(info->name, format.name, sizeof info->name - 1);
}

inline void VecDeclare(const VWPROCFRAME* f, const CHVECTORHEADER& header) {
  VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_VECTOR));
  VwSortn<SORTN_PUTVECTORHEADER>(f, &header);
}

// The same from a field of a packed record, through a copy: a reference to a packed member may
// be misaligned.
template <class T>
inline void VecAttrCopy(const VWPROCFRAME* f, uint16_t id, T data) {
  VecAttr(f, id, data);
}
template <class T>
inline void VecObjectCopy(const VWPROCFRAME* f, uint16_t id, T data) {
  VecObject(f, id, data);
}
