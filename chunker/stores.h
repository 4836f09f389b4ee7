// Record stores and the reader positions kept in them.
#pragma once

#include <vector>

#include <chunker.h>

namespace chunker {

class ChState;

// One record store (its CHSTORE lives in a local block; the handle is the store).
namespace store {
HLOCAL Create(const char* name, WORD recordSize, WORD limit);
LONG Seek(HLOCAL s, LONG offset, int mode);  // mode 0 writing, 1 reading; -1 on failure
LONG SeekEnd(HLOCAL s);
int Write(HLOCAL s, const void* src, WORD n);  // bytes written, or -1
int Read(HLOCAL s, void* dst, WORD n);         // bytes read, or -1
void Destroy(HLOCAL s);
// The store whose temporary file is open now (one for the whole process).
HLOCAL OpenFileOwner();
}  // namespace store

// The three stores of one reader and their buffers.
struct Stores {
  HLOCAL spot = 0;
  WORD spotCount = 0;
  std::vector<BYTE> capture;   // the spot last captured
  std::vector<BYTE> restore;
  HLOCAL user = 0;
  WORD userCount = 0;
  bool userCreateFailed = false;
  HLOCAL sect = 0;
  std::vector<BYTE> sectBuffer;
};

// Creates the stores for a reader: false when memory or the temporary file cannot be had.
bool CreateStores(ChState& st);
void DestroyStores(ChState& st);

// Spots. Failures bail out with UTBAIL_TEMPFILE.
void CaptureSpot(ChState& st);             // into the capture buffer
WORD SaveSpot(ChState& st, const BYTE* spot);  // the new index
void RestoreSpot(ChState& st, WORD index);
void RestoreSpotFrom(ChState& st, const std::vector<BYTE>& spot);  // a spot kept in memory
void SaveSectionBlock(ChState& st, int section);
void RestoreSectionBlock(ChState& st, int section);

}  // namespace chunker
