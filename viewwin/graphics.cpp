// Pictures and OLE objects inside documents: the document engine asks the view to draw one into
// a rectangle while it paints, or to open one. A picture is read where it is linked or copied out
// of the document, opened with a reader and chunker of its own and drawn once by the engine for
// its section type into a bitmap the view keeps; OLE objects go through the OLE client.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include <chunker.h>
#include <fileid.h>
#include <utils.h>

#include "graphics.h"
#include "hub.h"
#include "state.h"

namespace {

constexpr int kCopyPiece = 32768;

// Checked just for ids found by examining the file, when the document gave none. Both ends of the
// range count as graphics.
bool IsGraphicsId(int16_t id) { return id >= 1500 && id <= 1528; }

bool RasterDisplay(HDC dc) { return GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY; }

// Converts with the mapping dc has at the time of the call, so it must run before the mapping mode
// or origins change. Rendering and the later blit both use it, which makes them agree on the
// device rectangle.
void ToDevice(HDC dc, const int16_t rect[4], int16_t out[4]) {
  POINT p[2] = {{rect[0], rect[1]}, {rect[2], rect[3]}};
  LPtoDP(dc, p, 2);
  out[0] = int16_t(p[0].x), out[1] = int16_t(p[0].y), out[2] = int16_t(p[1].x), out[3] = int16_t(p[1].y);
}

// A token for the bail-out slot while a caught bail-out of a picture's reader is put right.
char g_rearmToken;

}  // namespace

// The path is handed over last, so a caller that gets false finds tempPath empty and has no file
// to delete. On success the caller owns the file.
bool VwCopyFromDocument(PLXVIEWSTATE* vs, LONG offset, LONG length, char* tempPath) {
  tempPath[0] = 0;
  if (!vs->filter || offset < 0) return false;
  // Woken before the copy is made: a document that changed bails out with nothing to undo.
  HFILE doc = PLXVWFILTERWAKE(vs->filter);
  if (doc == HFILE_ERROR) return false;
  bool ok = false;
  char name[PLX_MAXPATH];
  OFSTRUCT of;
  HFILE out = GetTempFileName(0, "GRAF", 0, name) ? OpenFile(name, &of, OF_CREATE | OF_WRITE) : HFILE_ERROR;
  if (out != HFILE_ERROR) {
    std::vector<char> buffer(kCopyPiece);
    // The document's handle belongs to its filter, which goes on reading from it later, so the
    // position is noted here and put back after the copy.
    LONG back = _llseek(doc, 0, 1);
    LONG size = _llseek(doc, 0, 2);
    // The document's numbers may point past its end: only what the file holds is copied.
    if (back >= 0 && size >= 0 && offset <= size && _llseek(doc, offset, 0) == offset) {
      // With offset 900 and length 500 in a file of 1000 bytes, 100 bytes are copied. A negative
      // length counts as 0 and gives an empty file, which is still a success.
      LONG left = std::min<LONG>(std::max<LONG>(length, 0), size - offset);
      ok = true;
      while (left > 0) {
        int piece = int(std::min<LONG>(left, kCopyPiece));
        int got = int(_lread(doc, buffer.data(), UINT(piece)));
        // A read that ends early keeps what was copied and still succeeds; a short write, as on a
        // full disk, fails the whole copy.
        if (got <= 0) break;
        if (int(_lwrite(out, buffer.data(), UINT(got))) != got) {
          ok = false;
          break;
        }
        left -= got;
        if (got < piece) break;
      }
    }
    if (back >= 0) _llseek(doc, back, 0);
    _lclose(out);
    if (!ok) OpenFile(name, &of, OF_DELETE);
  }
  // Reached on every path once the document was woken, so a failed copy also lets it sleep again
  // when the option asks for that.
  if (vs->optionFlags & PLXVWO_READERSLEEP) PLXVWFILTERSLEEP(vs->filter);
  if (!ok) return false;
  VwCopy(tempPath, name, PLX_MAXPATH);
  return true;
}

namespace {

// The picture's file: the linked one, or a copy out of the document (deleted with this).
class PictureSource {
 public:
  PictureSource(PLXVIEWSTATE* vs, const CHGRAPHICOBJECT& g) {
    OFSTRUCT of;
    if (g.picture.linked) {
      VwCopy(path_, g.picture.path, sizeof path_);
    } else if (!VwCopyFromDocument(vs, g.picture.offset, g.picture.length, path_)) {
      return;
    } else {
      // Set before the open is tried, so the copy is deleted even if it can't be opened. A linked
      // file leaves this false and is never deleted.
      temporary_ = true;
    }
    handle_ = OpenFile(path_, &of, OF_READ | OF_SHARE_DENY_NONE);
  }
  ~PictureSource() {
    // The handle is closed first because an open file may refuse deletion.
    if (handle_ != HFILE_ERROR) _lclose(handle_);
    if (temporary_) {
      OFSTRUCT of;
      OpenFile(path_, &of, OF_DELETE);
    }
  }
  PictureSource(const PictureSource&) = delete;
  PictureSource& operator=(const PictureSource&) = delete;
  HFILE handle() const { return handle_; }
  const char* path() const { return path_; }

 private:
  char path_[PLX_MAXPATH] = {};
  HFILE handle_ = HFILE_ERROR;
  bool temporary_ = false;
};

// The picture's own reader and chunker, closed however the drawing ends.
class PictureReader {
 public:
  PictureReader(HFILE file, LPCSTR path, int16_t id) {
    int16_t status = 0, error = 0;
    filter_ = VwLvFaOpen(file, path, id, &status, &error);
    if (filter_) chunker_ = _CHINIT(filter_) != 0;
  }
  ~PictureReader() {
    // The chunker works on the filter, so it is ended before the filter is closed.
    if (chunker_) _CHDEINIT(filter_);
    if (filter_) VwLvFaClose(filter_);
  }
  PictureReader(const PictureReader&) = delete;
  PictureReader& operator=(const PictureReader&) = delete;
  // Gives 0 when the filter opened but its chunker did not; the destructor still closes that
  // filter.
  HGLOBAL filter() const { return chunker_ ? filter_ : 0; }

 private:
  HGLOBAL filter_ = 0;
  bool chunker_ = false;
};

// Opens the picture, picks the engine from the type of its first section, and has it draw once
// with a temporary instance block. The reader is declared first so that it outlives the block that
// refers to its filter.
bool RenderInside(PLXVIEWSTATE* vs, const PLXGRAPHICINFO* gi, HFILE file, LPCSTR path, int16_t id, bool direct,
                  PLXDRAWINFO* out) {
  PictureReader reader(file, path, id);
  HGLOBAL filter = reader.filter();
  if (!filter) return false;
  CHSECTIONINFO info = {};
  _CHGETSECINFO(filter, 0, &info);
  if (info.type != CHSEC_BITMAP && info.type != CHSEC_VECTOR) return false;
  PLXDISPLAYPROC engine = VwBindGraphicEngine(vs, info.type);
  if (!engine) return false;
  // Asked without an instance, since the answer is needed to allocate one.
  LONG size = LONG(engine(0, PLXD_GETINFO, PLXDGI_INSTANCESIZE, 0, nullptr));
  // Below the header the words the view sets would land past the block.
  if (size < PLXDISPLAYHEADER_SIZE) return false;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(size));
  auto* hdr = block ? static_cast<PLXDISPLAYHEADER*>(GlobalLock(block)) : nullptr;
  if (!hdr) {
    if (block) GlobalFree(block);
    return false;
  }
  hdr->filter = filter;
  hdr->dosFile = int16_t(file);
  hdr->formatId = id;
  // Starts zeroed, so the handler below can tell which of the bitmap and palette the engine had
  // already made.
  PLXDRAWINFO d = {};
  d.direct = direct ? 1 : 0;
  d.dc = gi->dc;
  ToDevice(gi->dc, gi->rect, d.dest);
  std::memcpy(d.object, reinterpret_cast<const BYTE*>(&gi->object) + 10, sizeof d.object);
  int saved = SaveDC(gi->dc);
  try {
    engine(0, PLXD_DRAWTODC, 0, reinterpret_cast<LPARAM>(&d), hdr);
  } catch (const UtBailOut&) {
    // The picture's reader gave up inside the drawing: what the engine made so far goes.
    RestoreDC(gi->dc, saved);
    if (d.bitmap) DeleteObject(d.bitmap);
    if (d.palette) DeleteObject(d.palette);
    GlobalUnlock(block);
    GlobalFree(block);
    // Passed on to VwRenderPicture, which turns it into a plain failure; the reader is closed
    // while unwinding.
    throw;
  }
  RestoreDC(gi->dc, saved);
  GlobalUnlock(block);
  GlobalFree(block);
  // Direct drawing never touches out, so those callers may pass null. Otherwise the bitmap and
  // palette now belong to the caller.
  if (!direct) {
    *out = d;
    return d.bitmap != 0;
  }
  return true;
}

}  // namespace

bool VwRenderPicture(PLXVIEWSTATE* vs, const PLXGRAPHICINFO* gi, bool direct, PLXDRAWINFO* out) {
  const CHGRAPHICOBJECT& g = gi->object;
  if (!(g.sources & SOGO_PICTURE)) return false;
  // The copy runs outside the catch below: a document that changed under the view still ends it.
  PictureSource source(vs, g);
  if (source.handle() == HFILE_ERROR) return false;
  int16_t id = int16_t(g.formatId);
  // An id of 0 means the format has to be found from the file itself. That may move the file
  // position, so the reader is given the file from its start again.
  if (!id) {
    _FIIDHANDLE(source.handle(), source.path(), &id);
    if (!IsGraphicsId(id)) return false;
    _llseek(source.handle(), 0, 0);
  }
  // Noted before drawing so that the slot is armed again only if it was armed on entry.
  const bool wasArmed = PlxUtBailOutArmed() != 0;
  bool ok = false;
  try {
    ok = RenderInside(vs, gi, source.handle(), source.path(), id, direct, out);
  } catch (const UtBailOut&) {
    // Bad picture data: this picture fails, the view goes on. The bail-out disarmed the slot
    // of the frame around the paint, which still expects to hold it.
    if (wasArmed && !PlxUtBailOutArmed()) _UTPUSHBAILOUT(&g_rearmToken);
    ok = false;
  }
  return ok;
}

void VwCrossedBox(HDC dc, const int16_t rect[4]) {
  int saved = SaveDC(dc);
  SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  const int l = rect[0], t = rect[1], r = rect[2], b = rect[3];
  Rectangle(dc, l, t, r, b);
  // Rectangle leaves out its right and bottom edges, so the diagonals aim one unit inside: left 10
  // and right 50 give 49. A mirrored rectangle steps the other way: left 50 and right 10 give 11.
  const int rx = r > l ? r - 1 : r + 1, by = b > t ? b - 1 : b + 1;
  MoveToEx(dc, l, t, nullptr);
  LineTo(dc, rx, by);
  MoveToEx(dc, l, by, nullptr);
  LineTo(dc, rx, t);
  RestoreDC(dc, saved);
}

// ---- The cache ----------------------------------------------------------------------------------

VwGraphicCache::Entry* VwGraphicCache::Find(DWORD key) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].key == key) {
      entries[i].used = ++clock;
      return &entries[i];
    }
  // A new entry is neither loaded nor failed, which is what makes Load try it.
  Entry e;
  e.key = key;
  e.used = ++clock;
  entries.push_back(e);
  return &entries.back();
}

// Clearing loaded makes the next Load render the picture again. A second call does no harm, as the
// handles and the byte count are already zero.
void VwGraphicCache::DropBitmap(Entry& e) {
  if (e.kind != kPicture) return;
  if (e.draw.bitmap) DeleteObject(e.draw.bitmap);
  if (e.draw.palette) DeleteObject(e.draw.palette);
  bytes -= e.bytes;
  e.bytes = 0;
  e.draw.bitmap = 0;
  e.draw.palette = 0;
  e.loaded = false;
}

// Each pass drops the loaded picture with the lowest use stamp. The loop also ends when none is
// left but keep, so a single picture larger than the budget stays cached: 4000 by 5000 pixels
// count as 80,000,000 bytes against a default of 67,108,864.
void VwGraphicCache::Trim(const Entry* keep) {
  while (bytes > budget) {
    Entry* oldest = nullptr;
    for (Entry& e : entries)
      if (&e != keep && e.kind == kPicture && e.loaded && (!oldest || e.used < oldest->used)) oldest = &e;
    if (!oldest) return;
    DropBitmap(*oldest);
  }
}

// Copied into a cache when it is created; a later change does not reach caches that already exist.
DWORD VwGraphicBudget = 64u << 20;

namespace {

// Makes the cache on first use and returns null when memory runs out, so callers must test the
// result.
VwGraphicCache* CacheOf(PLXVIEWSTATE* vs) {
  if (!vs->graphics) {
    vs->graphics = new (std::nothrow) VwGraphicCache();
    if (vs->graphics) vs->graphics->budget = VwGraphicBudget;
  }
  return vs->graphics;
}

void Load(PLXVIEWSTATE* vs, VwGraphicCache* cache, VwGraphicCache::Entry* e, const PLXGRAPHICINFO* gi) {
  // A failure sticks: the entry is not tried again until VwDropGraphics discards the cache.
  if (e->failed || e->loaded) return;
  const CHGRAPHICOBJECT& g = gi->object;
  bool ok = true;
  bool oleTried = false;
  if (g.sources & SOGO_OLE) {
    oleTried = true;
    e->kind = VwGraphicCache::kOle;
    ok = VwOleLoad(vs, cache, e, gi);
    if (ok) e->loaded = true;
  }
  // The picture is the fallback for an OLE object that would not load, and the first choice when
  // there is no OLE source.
  if (!oleTried || (!ok && (g.sources & SOGO_PICTURE))) {
    if (!RasterDisplay(gi->dc)) {
      // Printers and metafiles are drawn straight each time.
      if (oleTried) e->kind = VwGraphicCache::kPicture;
      // Neither loaded nor failed, so DrawPicture is still reached and renders straight into the
      // context.
      e->failed = false;
      return;
    }
    e->kind = VwGraphicCache::kPicture;
    ok = VwRenderPicture(vs, gi, false, &e->draw);
    if (ok) {
      e->loaded = true;
      // Counted at 4 bytes a pixel whatever the bitmap's real depth: 100 by 50 gives 20,000.
      // Negative sizes count as 0.
      e->bytes = DWORD(std::max(0, int(e->draw.width))) * DWORD(std::max(0, int(e->draw.height))) * 4;
      cache->bytes += e->bytes;
      // Trimmed after the new bytes are added, with this entry exempt, or the picture about to be
      // drawn could be dropped.
      cache->Trim(e);
    }
  }
  e->failed = !ok;
}

bool DrawPicture(PLXVIEWSTATE* vs, VwGraphicCache::Entry* e, const PLXGRAPHICINFO* gi) {
  HDC dc = gi->dc;
  if (!RasterDisplay(dc)) return VwRenderPicture(vs, gi, true, nullptr);
  if (!e->loaded || !e->draw.bitmap) return false;
  int saved = SaveDC(dc);
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) {
    RestoreDC(dc, saved);
    return false;
  }
  HPALETTE oldPal = 0, oldMemPal = 0;
  if (e->draw.palette) {
    oldPal = SelectPalette(dc, e->draw.palette, FALSE);
    RealizePalette(dc);
    oldMemPal = SelectPalette(mem, e->draw.palette, FALSE);
    RealizePalette(mem);
  }
  int16_t dev[4];
  // Taken while the caller's mapping is still in force. The calls after it make one logical unit
  // one device pixel, so the bitmap is copied without scaling.
  ToDevice(dc, gi->rect, dev);
  SetMapMode(dc, MM_TEXT);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  HGDIOBJ old = SelectObject(mem, e->draw.bitmap);
  BOOL ok = BitBlt(dc, dev[0] + e->draw.originX, dev[1] + e->draw.originY, e->draw.width, e->draw.height, mem, 0, 0,
                   SRCCOPY);
  // The bitmap must leave the memory context before that is deleted; while selected there it could
  // not be deleted or selected elsewhere.
  SelectObject(mem, old);
  if (oldMemPal) SelectPalette(mem, oldMemPal, FALSE);
  if (oldPal) SelectPalette(dc, oldPal, FALSE);
  DeleteDC(mem);
  RestoreDC(dc, saved);
  return ok != 0;
}

}  // namespace

void VwDrawGraphic(PLXVIEWSTATE* vs, const PLXGRAPHICINFO* gi) {
  if (!gi || !gi->dc) return;
  bool drawn = false;
  if (VwGraphicCache* cache = CacheOf(vs)) {
    VwGraphicCache::Entry* e = cache->Find(gi->key);
    Load(vs, cache, e, gi);
    if (!e->failed) {
      if (e->kind == VwGraphicCache::kOle && e->loaded)
        drawn = VwOleDraw(cache, e, gi);
      else
        drawn = DrawPicture(vs, e, gi);
    }
  }
  // Every failure ends here, including a cache that could not be made, so the reader sees a box
  // where the graphic belongs.
  if (!drawn) VwCrossedBox(gi->dc, gi->rect);
}

namespace {

void OpenPicture(PLXVIEWSTATE* vs, const PLXGRAPHICINFO* gi) {
  const CHGRAPHICOBJECT& g = gi->object;
  if (!(g.sources & SOGO_PICTURE)) return;
  PLXOPENGRAPHICINFO info = {};
  if (g.picture.linked) {
    VwCopy(info.path, g.picture.path, sizeof info.path);
    VwCopy(info.kind, "Linked graphic", sizeof info.kind);
  } else {
    char path[PLX_MAXPATH];
    if (!VwCopyFromDocument(vs, g.picture.offset, g.picture.length, path)) return;
    VwCopy(info.path, path, sizeof info.path);
    VwCopy(info.kind, "Embedded graphic", sizeof info.kind);
    info.length = DWORD(std::max<LONG>(0, g.picture.length));
    // Marks the file as a temporary copy for the receiver; nothing here deletes it after the
    // message.
    info.temporary = 1;
    info.formatId = g.formatId;
  }
  // Goes through the view's own window procedure, which relays it to the parent. The call is
  // synchronous, so info may live on the stack.
  SendMessage(vs->view, PLXVN_OPENGRAPHIC, 0, reinterpret_cast<LPARAM>(&info));
}

}  // namespace

void VwOpenGraphic(PLXVIEWSTATE* vs, const PLXGRAPHICINFO* gi) {
  if (!gi) return;
  VwGraphicCache* cache = CacheOf(vs);
  if (!cache) return;
  VwGraphicCache::Entry* e = cache->Find(gi->key);
  // Without a context nothing is loaded, and a new entry goes straight on to OpenPicture.
  if (gi->dc) Load(vs, cache, e, gi);
  if (e->failed) return;
  // An object that can't be activated falls through to its picture source, if it has one.
  if (e->kind == VwGraphicCache::kOle && e->loaded && VwOleActivate(vs, cache, e, gi)) return;
  OpenPicture(vs, gi);
}

void VwDropGraphics(PLXVIEWSTATE* vs) {
  VwGraphicCache* cache = vs->graphics;
  if (!cache) return;
  for (VwGraphicCache::Entry& e : cache->entries) {
    if (e.kind == VwGraphicCache::kOle) VwOleRelease(cache, &e);
    else cache->DropBitmap(e);
  }
  // The objects are released before the client document they were loaded under.
  VwOleDropDocument(cache);
  vs->graphics = nullptr;
  delete cache;
}

// True tells the WM_DESTROY handler to leave the state alone because an OLE wait further down the
// stack still uses it.
bool VwDeferDestroy(HWND view) {
  VwLockedState locked(view);
  PLXVIEWSTATE* vs = locked.get();
  if (!vs || !vs->graphics || vs->graphics->waits == 0) return false;
  vs->graphics->destroyDeferred = true;
  return true;
}

// Asked by the window procedure after each outermost message. Depth must be 0 as well, since a
// handler still running would return into freed state.
bool VwDestroyDeferred(const PLXVIEWSTATE* vs) {
  return vs->depth == 0 && vs->graphics && vs->graphics->destroyDeferred && vs->graphics->waits == 0;
}
