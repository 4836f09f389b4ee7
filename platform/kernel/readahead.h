// Read-ahead for handles opened for reading only (internal to the layer).
//
// Readers take their input 512 bytes at a time; a system call for each was a large part of
// reading a long file. A handle read sequentially gets a buffer that grows up to 64 KB, so most
// reads are copies; a handle that seeks about reads exactly what it asks, as without one. The
// handle's position as _llseek reports it is always the position of the next byte the caller
// reads, whatever the descriptor's own position is. As on DOS, a handle is closed with _lclose:
// that is where its buffer goes.
#pragma once

#include "plx/wintypes.h"

namespace plx {

// A handle opened for reading only (its descriptor) may read ahead from now on.
void ReadAheadOpened(int fd);
// The descriptor is being closed: its buffer goes.
void ReadAheadClosed(int fd);
// Before a write: the descriptor is put back at the caller's position and reads ahead no more.
void ReadAheadStop(int fd);

// For a descriptor that reads ahead: sets *result as _hread / _llseek answer and returns true.
// False when the descriptor does not read ahead (the caller does the plain system call).
bool ReadAheadRead(int fd, void* buffer, LONG bytes, LONG* result);
bool ReadAheadSeek(int fd, LONG offset, int origin, LONG* result);

}  // namespace plx
