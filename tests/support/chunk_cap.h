// The chunker's chunk cap lowered for one scope, so that a small document reaches it.
#pragma once

#include <chunker.h>

class ScopedChunkCap {
 public:
  explicit ScopedChunkCap(WORD cap) { PlxChSetChunkCap(cap); }
  ~ScopedChunkCap() { PlxChSetChunkCap(0); }
  ScopedChunkCap(const ScopedChunkCap&) = delete;
  ScopedChunkCap& operator=(const ScopedChunkCap&) = delete;
};
