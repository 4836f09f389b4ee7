// The run-length line machinery of both generations: lines delivered with their breaks,
// repetitions of the last line, and the line buffer rebuilt when a read starts where the buffer
// does not stand (a rebuilt chunk, a fresh instance).
//
// R, the reader's cursor, has s (the spot: lines, pending, writeAt, prevStart, lineStart), st
// (the state: line, bheader, bufferAt), f, Tell() and Seek(); and these, found beside R:
//   WpgEnded(r)        no more codes
//   WpgDecode(r)       one code applied to the line; true for a repeat code (pending set)
//   WpgOutLine(r)      the line as delivered
//   WpgBeginReplay(r)  the code state at the start of the last delivered line
//   WpgLineDone(r)     a line was completed: its code state becomes the next line's start
//   WpgEnd(r)          sends the end of the input
#pragma once

#include <cstring>

#include <chunker.h>

#include "items.h"

// Delivers the line buffer once: true when the reader must return (the image ended, or the
// chunk is full).
template <class R>
bool WpgDeliver(R& r) {
  VwSortn<SORTN_PUTSCANLINEDATA>(r.f, WpgOutLine(r));
  if (++r.s->lines >= r.st->bheader.height) {
    WpgEnd(r);
    return true;
  }
  return WpgBreak(r.f, SOBREAK_SCANLINE) == 1;
}

template <class R>
bool WpgDeliverPending(R& r) {
  while (r.s->pending) {
    --r.s->pending;
    if (WpgDeliver(r)) return true;
  }
  return false;
}

// Rebuilds the line buffer as it stands at the current position: the last delivered line
// decoded again, then the codes after it.
template <class R>
void WpgReplayLine(R& r) {
  const auto keep = *r.s;
  const int32_t back = r.Tell();
  WpgLineClear(&r.st->line);
  r.Seek(r.s->prevStart);
  WpgBeginReplay(r);
  r.s->writeAt = 0;
  while (r.Tell() < back && !WpgEnded(r)) {
    WpgDecode(r);
    if (r.s->writeAt >= r.st->line.size) r.s->writeAt = 0;
  }
  *r.s = keep;
  r.Seek(back);
  r.st->bufferAt = back;
}

// Reads codes, delivering lines, until a break answers 1 or the image ends.
template <class R>
void WpgRunLengthRead(R& r) {
  if (r.st->bufferAt != r.Tell()) WpgReplayLine(r);
  if (WpgDeliverPending(r)) return;
  for (;;) {
    if (WpgEnded(r)) {
      WpgEnd(r);
      return;
    }
    const bool repeat = WpgDecode(r);
    r.st->bufferAt = r.Tell();
    if (repeat) {
      if (WpgDeliverPending(r)) return;
      continue;
    }
    if (r.s->writeAt >= r.st->line.size) {
      r.s->writeAt = 0;
      r.s->prevStart = r.s->lineStart;
      WpgLineDone(r);
      r.s->lineStart = r.Tell();
      if (WpgDeliver(r)) return;
    }
  }
}

// A bitmap's lines begin at its pixel data, with an empty line buffer.
template <class R>
void WpgStartLines(R& r) {
  r.s->lineStart = r.s->prevStart = r.st->dataStart;
  WpgLineClear(&r.st->line);
  r.st->bufferAt = r.st->dataStart;
}

// One read by the mode the section chose (4 bitmap, 6 vector; nothing else reads as the end),
// with BitmapRead(r), VectorRead(r) and End(r) found beside R: -1 once the end of the input was
// sent, else 0.
template <class R>
int16_t WpgRead(R& r) {
  r.st->ended = 0;
  if (r.st->mode == CHSEC_BITMAP) {
    BitmapRead(r);
  } else if (r.st->mode == CHSEC_VECTOR) {
    VectorRead(r);
  } else {
    End(r);
  }
  return r.st->ended ? -1 : 0;
}
