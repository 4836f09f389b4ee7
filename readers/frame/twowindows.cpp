// The two-window block buffer: a split offset chooses window A (below it) or window B, and
// each window keeps its bytes while the reader works in the other region.
#include "input.h"
#include "littleendian.h"
#include "seektarget.h"

namespace {

int16_t WindowSize(const BUFWINDOWS* bw) {
  if (bw->windowSize <= 0) return BUFWINDOWDEFAULT;
  return bw->windowSize > BUFWINDOWMAX ? BUFWINDOWMAX : bw->windowSize;
}

// Each window has its own fixed half of data, so a change of window size never makes one
// window's bytes overlap the other's.
BYTE* Window(BUFWINDOWS* bw) { return bw->data + (bw->activeB ? BUFWINDOWMAX : 0); }

void Record(BUFWINDOWS* bw) {
  if (bw->activeB) {
    bw->startB = bw->start, bw->validB = bw->valid, bw->remainingB = bw->remaining;
  } else {
    bw->startA = bw->start, bw->validA = bw->valid, bw->remainingA = bw->remaining;
  }
}

void Select(BUFWINDOWS* bw, bool b) {
  if (bool(bw->activeB) == b) return;
  Record(bw);
  bw->activeB = b;
  bw->start = b ? bw->startB : bw->startA;
  bw->valid = b ? bw->validB : bw->validA;
  bw->remaining = b ? bw->remainingB : bw->remainingA;
  if (bw->remaining < 0 || bw->remaining > bw->valid) bw->remaining = 0;
  bw->next = Window(bw) + (bw->valid - bw->remaining);
}

}  // namespace

int BUFFILL(BUFWINDOWS* bw) {
  int32_t start = bw->start + bw->valid;
  bw->remaining = 0;
  SHORT done = ReadSpan(bw->file, start, Window(bw), WindowSize(bw));
  bw->start = start;
  bw->valid = done;
  bw->next = Window(bw) + (done ? 1 : 0);
  if (done) bw->remaining = static_cast<int16_t>(done - 1);
  Record(bw);
  return done ? Window(bw)[0] : -1;
}

int32_t BUFTELL(const BUFWINDOWS* bw) { return bw->start + bw->valid - bw->remaining; }

int16_t BUFSEEK(BUFWINDOWS* bw, int32_t offset, int16_t origin) {
  if (!SeekTarget(bw->file, BUFTELL(bw), origin, offset)) return -1;
  // A step from the current position stays in the window it is in (the reader moves within one
  // region); the target's bytes are read into that window when it does not hold them.
  if (origin != 1) Select(bw, offset >= bw->split);
  if (offset >= bw->start && offset < bw->start + bw->valid) {
    bw->remaining = static_cast<int16_t>(bw->start + bw->valid - offset);
    bw->next = Window(bw) + (offset - bw->start);
    return 0;
  }
  if (!SeekFile(bw->file, offset, 0)) return -1;
  bw->valid = 0;
  bw->remaining = 0;
  bw->start = offset;
  bw->next = Window(bw);
  Record(bw);
  return 0;
}

uint16_t BUFGETWORD(BUFWINDOWS* bw) {
  return LeWord([bw] { return BUFGETBYTE(bw); });
}

uint32_t BUFGETDWORD(BUFWINDOWS* bw) {
  return LeDword([bw] { return BUFGETBYTE(bw); });
}
