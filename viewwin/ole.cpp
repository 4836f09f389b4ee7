// OLE 1.0 objects inside documents: the viewed file is the client document, each object is
// loaded through a stream that reads the file, drawn by the OLE client from its presentation and
// activated when the user opens it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include <utils.h>

#include "graphics.h"

namespace {

constexpr int kReadPiece = 32768;
// An OLE call that does not report its release within this many milliseconds fails.
constexpr DWORD kWaitLimit = 10000;

// OLE hands back the address of the record's client member, so this cast holds only while that
// member comes first in VwOleRecord.
VwOleRecord* RecordOf(LPOLECLIENT client) { return reinterpret_cast<VwOleRecord*>(client); }

// The status of an OLE call, waited for while it runs asynchronously. Messages go on being
// dispatched meanwhile; the view defers what would free this cache until the wait is over.
// askError: whether the object's release error decides (not for a release, after which the
// object is gone).
bool Wait(VwGraphicCache* cache, VwGraphicCache::Entry* e, OLESTATUS status, bool askError = true) {
  if (status == OLE_OK) return true;
  if (status != OLE_WAIT_FOR_RELEASE) return false;
  e->ole.released = 0;
  // Messages dispatched below may re-enter the view; busy makes VwOleDraw and VwOleActivate turn
  // this entry away until the call is done.
  e->busy = true;
  ++cache->waits;
  const DWORD start = GetTickCount();
  bool timedOut = false;
  while (!e->ole.released) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (cache->destroyDeferred || GetTickCount() - start > kWaitLimit) {
      timedOut = true;
      break;
    }
    MSG msg;
    if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    } else {
      WaitMessage();
    }
  }
  --cache->waits;
  e->busy = false;
  if (timedOut) return false;
  return !askError || OleQueryReleaseError(e->ole.object) == OLE_OK;
}

// Runs in full for the first object and again after VwOleDropDocument; in between the cached
// document is reused. The stream's file is not set here, as VwOleLoad supplies it for each load.
bool RegisterDocument(PLXVIEWSTATE* vs, VwGraphicCache* cache) {
  if (cache->document) return true;
  LHCLIENTDOC doc = 0;
  if (OleRegisterClientDoc("PLXVWDocument", vs->path, 0, &doc) != OLE_OK || !doc) return false;
  cache->document = doc;
  cache->stream.table.Get = PLXVWOLEGET;
  cache->stream.table.Put = PLXVWOLEPUT;
  cache->stream.stream.lpstbl = &cache->stream.table;
  return true;
}


// Crops and keep-aspect from the document's sizes; any size of 0 or less leaves the rectangle.
RECT OleRectangle(const PLXGRAPHICINFO* gi) {
  const CHGRAPHICOBJECT& g = gi->object;
  RECT r = {gi->rect[0], gi->rect[1], gi->rect[2], gi->rect[3]};
  const int64_t nw = g.naturalWidth, nh = g.naturalHeight;
  const int64_t ct = g.crop[0], cl = g.crop[1], cb = g.crop[2], cr = g.crop[3];
  const int64_t vw = nw - cl - cr, vh = nh - ct - cb;
  if (nw <= 0 || nh <= 0 || vw <= 0 || vh <= 0) return r;
  const int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
  // Widens the rectangle so that the uncropped part fills it and the cropped margins fall outside,
  // where VwOleDraw clips them. A width of 1000 with 100 cropped on either side, shown from 0 to
  // 400, leaves 800 visible, so the whole object spans -50 to 450.
  RECT full = {LONG(r.left - cl * w / vw), LONG(r.top - ct * h / vh), LONG(r.right + cr * w / vw),
               LONG(r.bottom + cb * h / vh)};
  RECT out = full;
  if (g.drawFlags & 1) {
    const int64_t fw = int64_t(out.right) - out.left, fh = int64_t(out.bottom) - out.top;
    // An object of 200 by 100 in a 100 by 100 rectangle keeps the width and its height becomes 50;
    // the flag value 2 then centres it at 25 to 75. The span takes the sign of the side it
    // replaces, since either axis may run backwards.
    if (nh * std::llabs(w) < nw * std::llabs(h)) {
      int64_t span = std::llabs(fw) * nh / nw;
      out.bottom = LONG(fh < 0 ? out.top - span : out.top + span);
    } else {
      int64_t span = std::llabs(fh) * nw / nh;
      out.right = LONG(fw < 0 ? out.left - span : out.left + span);
    }
    if (g.drawFlags & 2) {
      const LONG dx = (full.right - out.right) / 2, dy = (full.bottom - out.bottom) / 2;
      OffsetRect(&out, dx, dy);
    }
  }
  return out;
}

}  // namespace

PLXAPI int PLXVWOLECALLBACK(LPOLECLIENT client, OLE_NOTIFICATION notification, LPOLEOBJECT) {
  if (!client) return 0;
  switch (notification) {
    case OLE_CLOSED: RecordOf(client)->open = 0; return 0;
    case OLE_QUERY_PAINT: return 1;
    case OLE_RELEASE: RecordOf(client)->released = 1; return 0;
    default: return 0;
  }
}

PLXAPI DWORD PLXVWOLEGET(LPOLESTREAM stream, void* buffer, DWORD count) {
  if (!stream || !buffer) return 0;
  HFILE file = reinterpret_cast<VwOleStream*>(stream)->file;
  if (file == HFILE_ERROR) return 0;
  auto* out = static_cast<char*>(buffer);
  DWORD done = 0;
  while (done < count) {
    // A count of 70000 is read as 32768, 32768 and 4464 bytes. One short piece fails the whole
    // call, so truncated data is not reported as read.
    UINT piece = UINT(std::min<DWORD>(count - done, kReadPiece));
    if (_lread(file, out + done, piece) != piece) return 0;
    done += piece;
  }
  return count;
}

// Refuses every write, which keeps the stream read-only.
PLXAPI DWORD PLXVWOLEPUT(LPOLESTREAM, const void*, DWORD) { return 0; }

bool VwOleLoad(PLXVIEWSTATE* vs, VwGraphicCache* cache, VwGraphicCache::Entry* e, const PLXGRAPHICINFO* gi) {
  if (!vs->filter || !RegisterDocument(vs, cache)) return false;
  VwOleRecord& r = e->ole;
  r.table.CallBack = PLXVWOLECALLBACK;
  r.client.lpvtbl = &r.table;
  r.released = 1;
  r.open = 0;
  HFILE doc = PLXVWFILTERWAKE(vs->filter);
  if (doc == HFILE_ERROR) return false;
  cache->stream.file = doc;
  char name[40];
  std::snprintf(name, sizeof name, "PLXVWObject%lu", static_cast<unsigned long>(gi->key));
  const LONG offset = gi->object.object.offset;
  bool ok = false;
  if (offset >= 0) {
    for (const char* protocol : {"StdFileEditing", "Static"}) {
      // Seeks anew for each protocol, because a failed attempt may have moved the file position.
      if (_llseek(doc, offset, 0) != offset) break;
      r.object = nullptr;
      OLESTATUS st = OleLoadFromStream(&cache->stream.stream, protocol, &r.client, cache->document, name, &r.object);
      if (Wait(cache, e, st) && r.object) {
        ok = true;
        break;
      }
      // A failed attempt can still leave an object behind; it is released before the next protocol
      // overwrites the pointer.
      if (r.object) {
        Wait(cache, e, OleRelease(r.object), false);
        r.object = nullptr;
      }
    }
  }
  // Outside a load the stream has no file, so PLXVWOLEGET answers 0 rather than reading a handle
  // that sleep may have closed.
  cache->stream.file = HFILE_ERROR;
  if (ok && (vs->optionFlags & PLXVWO_READERSLEEP)) PLXVWFILTERSLEEP(vs->filter);
  return ok;
}

bool VwOleDraw(VwGraphicCache* cache, VwGraphicCache::Entry* e, const PLXGRAPHICINFO* gi) {
  if (!cache->document || !e->ole.object || e->busy) return false;
  HDC dc = gi->dc;
  int saved = SaveDC(dc);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  RECT r = OleRectangle(gi);
  POINT clip[2] = {{gi->rect[0], gi->rect[1]}, {gi->rect[2], gi->rect[3]}};
  // Clip regions are in device units while rect is logical, and the mapping may flip an axis,
  // hence the minimum and maximum below.
  LPtoDP(dc, clip, 2);
  HRGN region = CreateRectRgn(std::min(clip[0].x, clip[1].x), std::min(clip[0].y, clip[1].y),
                              std::max(clip[0].x, clip[1].x), std::max(clip[0].y, clip[1].y));
  if (region) SelectClipRgn(dc, region);
  OLESTATUS st = OleDraw(e->ole.object, dc, &r, nullptr, dc);
  if (region) DeleteObject(region);
  // Must precede RestoreDC: drawing that is still running uses this context with its clip.
  bool ok = Wait(cache, e, st);
  RestoreDC(dc, saved);
  return ok;
}

bool VwOleActivate(PLXVIEWSTATE* vs, VwGraphicCache* cache, VwGraphicCache::Entry* e, const PLXGRAPHICINFO* gi) {
  if (!cache->document || !e->ole.object || e->busy) return false;
  _UTSETCURSOR(UTCURSOR_WAIT);
  RECT r = {gi->rect[0], gi->rect[1], gi->rect[2], gi->rect[3]};
  bool ok = Wait(cache, e, OleActivate(e->ole.object, 0, TRUE, TRUE, vs->display, &r));
  if (ok) e->ole.open = 1;
  _UTSETCURSOR(UTCURSOR_ARROW);
  return ok;
}

void VwOleRelease(VwGraphicCache* cache, VwGraphicCache::Entry* e) {
  VwOleRecord& r = e->ole;
  if (!r.object) return;
  // An open object is closed before its release. If either step fails the object stays recorded,
  // so a later call can try again.
  if (OleQueryOpen(r.object) == OLE_OK && !Wait(cache, e, OleClose(r.object))) return;
  if (!Wait(cache, e, OleRelease(r.object), false)) return;
  r.object = nullptr;
}

void VwOleDropDocument(VwGraphicCache* cache) {
  if (!cache->document) return;
  cache->stream.stream.lpstbl = nullptr;
  OleRevokeClientDoc(cache->document);
  // Zero makes the next VwOleLoad register the document and wire the stream again.
  cache->document = 0;
}
