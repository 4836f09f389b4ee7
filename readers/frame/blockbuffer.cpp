// The 4 KB block buffer. Its valid count is what the read delivered, never the block size: a
// short last block must not leave stale bytes of an earlier block counted as data.
#include <cstring>

#include "input.h"
#include "littleendian.h"
#include "seektarget.h"

namespace {

// Reads the block at start; false, with the buffer untouched, when the file cannot be positioned.
bool ReadBlock(HFILE file, RBBUFFER* rb, int32_t start) {
  if (!SeekFile(file, start, 0)) return false;
  SHORT done = 0;
  if (VXBLOCKREAD(file, rb->data, RBBLOCKSIZE, &done) != 0 || done < 0) done = 0;
  rb->start = start;
  rb->valid = done;
  rb->atEnd = done < RBBLOCKSIZE;
  return true;
}

}  // namespace

int RBFILLBUF(HFILE file, RBBUFFER* rb) {
  rb->remaining = 0;
  if (rb->atEnd || !ReadBlock(file, rb, rb->start + rb->valid) || rb->valid == 0) {
    rb->next = rb->data + rb->valid;
    return 255;
  }
  rb->remaining = static_cast<int16_t>(rb->valid - 1);
  rb->next = rb->data + 1;
  return rb->data[0];
}

int32_t RBTELL(const RBBUFFER* rb) { return rb->start + rb->valid - rb->remaining; }

int16_t RBSEEK(HFILE file, RBBUFFER* rb, int32_t offset, int16_t origin) {
  if (!SeekTarget(file, RBTELL(rb), origin, offset)) return -1;
  if (offset < rb->start || offset >= rb->start + rb->valid) {
    if (!ReadBlock(file, rb, offset & ~int32_t(RBBLOCKSIZE - 1))) return -1;
  }
  // A target past the end of the file lands on the end.
  int32_t in = offset - rb->start;
  if (in > rb->valid) in = rb->valid;
  rb->remaining = static_cast<int16_t>(rb->valid - in);
  rb->next = rb->data + in;
  return 0;
}

uint16_t RBGETINT(HFILE file, RBBUFFER* rb) {
  return LeWord([=] { return RbGetByte(file, rb); });
}

uint32_t RBGETLONG(HFILE file, RBBUFFER* rb) {
  return LeDword([=] { return RbGetByte(file, rb); });
}

void RbStreamTell(const RBBUFFER* rb, void* spot) {
  int32_t pos = RBTELL(rb);
  std::memcpy(spot, &pos, sizeof pos);
}

int16_t RbStreamSeek(HFILE file, RBBUFFER* rb, VWPROCFRAME* frame, const void* spot) {
  frame->stream.handle = static_cast<int16_t>(file);
  int32_t pos;
  std::memcpy(&pos, spot, sizeof pos);
  return RBSEEK(file, rb, pos, 0);
}
