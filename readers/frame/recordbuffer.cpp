// The record buffer of the spreadsheet readers: refilled from any file position, moved inside
// without touching the file.
#include <cstring>

#include "input.h"
#include "littleendian.h"
#include "seektarget.h"

namespace {

// Holds one block of a file in memory: start is the file offset of its first byte, valid the bytes
// held and count those not yet taken, so the position is start + valid - count. RECFILLBUF
// continues at start + valid, while RECSEEK moves inside the block or empties it at the target.
int16_t BlockSize(const RECBUFFER* rec) {
  if (rec->blockSize <= 0) return RECBUFSIZE;
  return rec->blockSize > RECBUFSIZE ? RECBUFSIZE : rec->blockSize;
}

}  // namespace

int RECFILLBUF(RECBUFFER* rec) {
  int32_t start = rec->start + rec->valid;
  rec->count = 0;
  SHORT done = ReadSpan(rec->handle, start, rec->data, BlockSize(rec));
  rec->start = start;
  rec->valid = done;
  // The first byte is returned at once, so after 512 bytes next is data + 1 and count is 511.
  rec->next = rec->data + (done ? 1 : 0);
  if (!done) return -1;
  rec->count = static_cast<int16_t>(done - 1);
  return rec->data[0];
}

int32_t RECTELL(const RECBUFFER* rec) { return rec->start + rec->valid - rec->count; }

int16_t RECSEEK(RECBUFFER* rec, int32_t offset, int16_t origin) {
  if (!SeekTarget(rec->handle, RECTELL(rec), origin, offset)) return -1;
  // An empty block (valid 0) holds no offset. With start 600 and valid 512, offset 602 gives count
  // 510.
  if (offset >= rec->start && offset < rec->start + rec->valid) {
    rec->count = static_cast<int16_t>(rec->start + rec->valid - offset);
    rec->next = rec->data + (offset - rec->start);
    return 0;
  }
  if (!SeekFile(rec->handle, offset, 0)) return -1;
  // With valid 0, the next fill reads exactly at offset.
  rec->valid = 0;
  rec->count = 0;
  rec->start = offset;
  rec->next = rec->data;
  return 0;
}

uint16_t RECGETWORD(RECBUFFER* rec) {
  return LeWord([rec] { return RecGetByte(rec); });
}

void RecStreamTell(HFILE file, RECBUFFER* rec, void* spot) {
  rec->handle = static_cast<int16_t>(file);
  int32_t pos = RECTELL(rec);
  std::memcpy(spot, &pos, sizeof pos);
}

int16_t RecStreamSeek(HFILE file, RECBUFFER* rec, VWPROCFRAME* frame, const void* spot) {
  frame->stream.handle = static_cast<int16_t>(file);
  rec->handle = static_cast<int16_t>(file);
  int32_t pos;
  std::memcpy(&pos, spot, sizeof pos);
  return RECSEEK(rec, pos, 0);
}
