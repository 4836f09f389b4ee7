// The buffered stream: VXINIT, VXFILBUF, VXTELL, VXSEEK over a caller's VXBUFFER.
//
// Between calls the handle stands at offset + valid, the end of the buffered range, so a refill
// continues where the buffer ends. count is kept at -1 once input has run out, so the get-byte
// rule calls VXFILBUF again and again without count ever wrapping.
#include <streamio.h>

#include <cstdint>

namespace {

// The end of the buffered range, where the handle stands between calls.
LONG BufferEnd(const VXBUFFER* vx) { return vx->offset + vx->valid; }

}  // namespace

PLXAPI VXBUFFER* VXINIT(VXBUFFER* vx, HFILE file) {
  _llseek(file, 0, 0);
  vx->count = 0;
  vx->valid = 0;
  vx->offset = 0;
  vx->next = vx->buffer;
  vx->handle = static_cast<int16_t>(file);
  return vx;
}

PLXAPI int VXFILBUF(VXBUFFER* vx) {
  vx->offset += vx->valid;
  UINT got = _lread(vx->handle, vx->buffer, VXBUFSIZE);
  if (got == static_cast<UINT>(HFILE_ERROR) || got == 0 || got > VXBUFSIZE) {
    // End of input (or a read error, which counts as one): nothing is buffered, and the
    // position stays at the end of what was read.
    vx->valid = 0;
    vx->count = -1;
    vx->next = vx->buffer;
    return -1;
  }
  vx->valid = static_cast<int16_t>(got);
  vx->count = static_cast<int16_t>(got - 1);
  vx->next = vx->buffer + 1;
  return vx->buffer[0];
}

PLXAPI LONG VXTELL(VXBUFFER* vx) {
  // A negative count only means the buffer is used up: the next byte is at its end.
  int count = vx->count < 0 ? 0 : vx->count;
  if (count > vx->valid) count = vx->valid;
  return vx->offset + (vx->valid - count);
}

PLXAPI SHORT VXSEEK(VXBUFFER* vx, LONG offset, SHORT origin) {
  int64_t target = offset;
  if (origin == 1) {
    target += VXTELL(vx);
  } else if (origin == 2) {
    LONG at = _llseek(vx->handle, offset, 2);
    if (at < 0) {
      _llseek(vx->handle, BufferEnd(vx), 0);
      return -1;
    }
    target = at;
  }
  if (target < 0 || target > INT32_MAX) {
    _llseek(vx->handle, BufferEnd(vx), 0);
    return -1;
  }

  if (target >= vx->offset && target < BufferEnd(vx)) {
    // Already buffered: only the read point moves.
    vx->count = static_cast<int16_t>(BufferEnd(vx) - target);
    vx->next = vx->buffer + (target - vx->offset);
    _llseek(vx->handle, BufferEnd(vx), 0);
    return 0;
  }

  LONG at = _llseek(vx->handle, static_cast<LONG>(target), 0);
  if (at < 0) {
    // The stream stays where it was; put the handle back at the end of the buffered range.
    _llseek(vx->handle, BufferEnd(vx), 0);
    return -1;
  }
  vx->valid = 0;
  vx->count = 0;
  vx->offset = at;
  vx->next = vx->buffer;
  return 0;
}
