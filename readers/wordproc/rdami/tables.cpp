// rdami's frames: the open lists them; pictures and tables are not drawn yet, so their anchors
// in the text name nothing.
#include <cstring>

#include "rdami.h"

namespace {

// Grows a global block of entries by ten; false (the list unchanged) when it cannot.
template <class T>
bool Grow(HGLOBAL& handle, T*& items, uint16_t& alloc) {
  uint16_t grown = uint16_t(alloc + 10);
  if (grown < alloc) return false;
  HGLOBAL h;
  if (handle) {
    GlobalUnlock(handle);
    h = GlobalReAlloc(handle, grown * sizeof(T), GMEM_MOVEABLE);
    if (!h) {
      items = static_cast<T*>(GlobalLock(handle));
      return false;
    }
  } else {
    h = GlobalAlloc(GMEM_MOVEABLE, grown * sizeof(T));
    if (!h) return false;
  }
  handle = h;
  items = static_cast<T*>(GlobalLock(h));
  alloc = grown;
  return true;
}

void Free(HGLOBAL& h) {
  if (!h) return;
  GlobalUnlock(h);
  GlobalFree(h);
  h = 0;
}

}  // namespace

bool AmiGrowObjects(AMIPROC* p) {
  AMIWORK& w = p->work;
  return Grow(w.objectsHandle, w.objects, w.objectAlloc);
}

void AmiReadFrame(AMIPROC* p, AMIFRAMEREC* f) {
  std::memset(f, 0, sizeof *f);
  AmiReadNumber(p);
  f->flags = AmiReadLong(p);
  f->left = AmiReadNumber(p);
  f->top = AmiReadNumber(p);
  f->right = AmiReadNumber(p);
  f->bottom = AmiReadNumber(p);
  f->lineFlags = uint16_t(AmiReadNumber(p));
  if (f->lineFlags & 0x01) f->lineFlags |= 0x1E;
  AmiReadNumber(p);
  f->lineType = AmiReadNumber(p);
  AmiReadLine(p, p->work.work, sizeof p->work.work);
  AmiReadLong(p);
  AmiReadLong(p);
  f->objectNumber = uint16_t(AmiReadNumber(p));
  f->frameId = uint16_t(AmiReadNumber(p));
  AmiReadNumber(p);
  f->p = AmiReadNumberLine(p);
  f->q = AmiReadNumber(p);
}

void AmiCollectFrame(AMIPROC* p) {
  AMIWORK& w = p->work;
  int32_t at = AmiTell(p);
  AMIFRAMEREC f;
  AmiReadFrame(p, &f);
  w.frameSinceFrmlay = 1;
  if (w.frameCount == w.frameAlloc && !Grow(w.framesHandle, w.frames, w.frameAlloc)) return;
  w.frames[w.frameCount] = {f.objectNumber, f.frameId, 0, at, 0};
  w.lastFrame = int16_t(w.frameCount++);
}

void AmiRecordTable(AMIPROC*) {}
void AmiRecordPicture(AMIPROC*) {}
void AmiPutPicture(AMIPROC*, int) {}
bool AmiAllocTables(AMIPROC*) { return false; }

void AmiFreeBlocks(AMIPROC* p) {
  AMIWORK& w = p->work;
  Free(w.widthsHandle);
  Free(w.rowsHandle);
  Free(w.cellsHandle);
  Free(w.objectsHandle);
  Free(w.framesHandle);
  w.widths = nullptr;
  w.rows = nullptr;
  w.cells = nullptr;
  w.objects = nullptr;
  w.frames = nullptr;
  w.objectCount = w.objectAlloc = w.frameCount = w.frameAlloc = 0;
}

// No frame is drawn yet: pictures and tables are left out.
int AmiFindFrame(AMIPROC*, int) { return -1; }
AmiFlow AmiTableStart(AMIPROC*, uint8_t&) { return AmiFlow::Go; }
AmiFlow AmiNextCell(AMIPROC*) { return AmiFlow::Go; }
AmiFlow AmiCellEnd(AMIPROC*) { return AmiFlow::Go; }
void AmiEndTable(AMIPROC* p) { p->spot.tableReturn = 0; }
bool AmiLoadTable(AMIPROC*, int) { return false; }
bool AmiPutNumber(AMIPROC*) { return false; }
