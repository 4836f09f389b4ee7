// The OLE 1.0 client: client documents, objects read from the caller's stream, and their
// presentations drawn into a DC. The stream comes from a document file, so every length in it
// is bounded: by what the stream delivers, and a picture by the size it declares.
#include "ole/olecli.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gdi/metafile.h"

struct OLEOBJECT {
  LONG type = OT_EMBEDDED;
  bool isStatic = false;  // loaded with the "Static" protocol or a static stream
  LPOLECLIENT client = nullptr;
  LHCLIENTDOC doc = 0;
  std::string name, className, topic, item;
  std::vector<uint8_t> native;
  // The presentation (at most one of these).
  HMETAFILE metafile = 0;
  std::vector<uint8_t> dib;  // a packed DIB
  HBITMAP bitmap = 0;
  LONG width = 0, height = 0;  // MM_HIMETRIC

  ~OLEOBJECT() {
    if (metafile) DeleteMetaFile(metafile);
    if (bitmap) DeleteObject(bitmap);
  }
};

namespace plx::ole {

namespace {

constexpr DWORD kMaxString = 1u << 16;  // class, topic and item names
constexpr DWORD kChunk = 1u << 16;

// A release the asynchronous test setting reports later.
struct PendingRelease {
  LPOLECLIENT client;
  LPOLEOBJECT object;
};

struct State {
  bool async = false;  // the test setting: calls answer OLE_WAIT_FOR_RELEASE
  UINT timer = 0;
  std::vector<PendingRelease> pending;
  LONG nextDoc = 1;
  std::map<LHCLIENTDOC, int> docs;  // registered documents and their live objects
  std::map<LPOLEOBJECT, std::unique_ptr<OLEOBJECT>> objects;
};

State& S() {
  static auto* s = new State();
  return *s;
}

OLEOBJECT* Live(LPOLEOBJECT o) {
  RegisterModule();
  auto it = S().objects.find(o);
  return it == S().objects.end() ? nullptr : it->second.get();
}

// Reads through the client's stream; any short read is the end of the object.
class Reader {
 public:
  explicit Reader(LPOLESTREAM s) : s_(s) {}
  bool Bytes(void* out, DWORD n) {
    if (!n) return true;
    return s_->lpstbl->Get(s_, out, n) == n;
  }
  bool Dword(DWORD* v) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    *v = DWORD(b[0]) | (DWORD(b[1]) << 8) | (DWORD(b[2]) << 16) | (DWORD(b[3]) << 24);
    return true;
  }
  // A length-prefixed string (the length counts its terminating zero).
  bool String(std::string* out) {
    DWORD n;
    if (!Dword(&n) || n > kMaxString) return false;
    std::string s(n, '\0');
    if (!Bytes(s.data(), n)) return false;
    s.resize(strnlen(s.data(), s.size()));
    *out = std::move(s);
    return true;
  }
  // Declared-size data, read in pieces so that a false size cannot reserve memory up front.
  bool Blob(DWORD n, std::vector<uint8_t>* out) {
    out->clear();
    while (n) {
      DWORD piece = n < kChunk ? n : kChunk;
      size_t at = out->size();
      out->resize(at + piece);
      if (!Bytes(out->data() + at, piece)) return false;
      n -= piece;
    }
    return true;
  }

 private:
  LPOLESTREAM s_;
};

// The picture of a standard presentation: its class name, extent and data.
OLESTATUS ReadPicture(Reader& r, OLEOBJECT* o) {
  std::string cls;
  DWORD w, h, size;
  if (!r.String(&cls) || !r.Dword(&w) || !r.Dword(&h) || !r.Dword(&size)) return OLE_ERROR_STREAM;
  std::vector<uint8_t> data;
  if (!r.Blob(size, &data)) return OLE_ERROR_STREAM;
  // Some writers store the height negative; the extent is its size either way.
  auto extent = [](DWORD v) { return LONG(std::min<int64_t>(std::llabs(int64_t(int32_t(v))), 0x7FFFFFFF)); };
  o->width = extent(w);
  o->height = extent(h);
  if (cls == "METAFILEPICT") {
    // A Win16 METAFILEPICT (8 bytes) before the metafile's bits.
    if (data.size() < 8 + sizeof(METAHEADER)) return OLE_ERROR_METAFILE;
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, DWORD(data.size() - 8));
    void* p = g ? GlobalLock(g) : nullptr;
    if (!p) return OLE_ERROR_MEMORY;
    std::memcpy(p, data.data() + 8, data.size() - 8);
    GlobalUnlock(g);
    o->metafile = SetMetaFileBits(g);
    if (!o->metafile) {
      GlobalFree(g);
      return OLE_ERROR_METAFILE;
    }
    return OLE_OK;
  }
  if (cls == "DIB") {
    if (!plx::gdi::DibBytes(data.data(), data.size(), DIB_RGB_COLORS, -1, nullptr)) return OLE_ERROR_FORMAT;
    o->dib = std::move(data);
    return OLE_OK;
  }
  if (cls == "BITMAP") {
    // A Win16 BITMAP (14 bytes, its bits pointer unused), then the rows padded to 16 bits.
    if (data.size() < 14) return OLE_ERROR_FORMAT;
    int16_t bw, bh;
    uint16_t widthBytes;
    std::memcpy(&bw, data.data() + 2, 2);
    std::memcpy(&bh, data.data() + 4, 2);
    std::memcpy(&widthBytes, data.data() + 6, 2);
    int bpp = data[8] * data[9];
    if (bw <= 0 || bh <= 0 || int64_t(bw) * bh > (int64_t(1) << 24)) return OLE_ERROR_FORMAT;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return OLE_ERROR_FORMAT;
    if (widthBytes != ((size_t(bw) * bpp + 15) / 16) * 2 || size_t(widthBytes) * bh > data.size() - 14)
      return OLE_ERROR_FORMAT;
    o->bitmap = CreateBitmap(bw, bh, 1, UINT(bpp), data.data() + 14);
    return o->bitmap ? OLE_OK : OLE_ERROR_MEMORY;
  }
  return OLE_OK;  // a presentation in a format of its server's: nothing to draw
}

OLESTATUS Load(Reader& r, OLEOBJECT* o) {
  DWORD version, format;
  if (!r.Dword(&version) || !r.Dword(&format)) return OLE_ERROR_STREAM;
  if (format == OT_STATIC) {
    o->type = OT_STATIC;
    o->isStatic = true;
    return ReadPicture(r, o);
  }
  if (format != OT_LINK && format != OT_EMBEDDED) return OLE_ERROR_FORMAT;
  o->type = LONG(format);
  if (!r.String(&o->className) || !r.String(&o->topic) || !r.String(&o->item)) return OLE_ERROR_STREAM;
  if (format == OT_LINK) {
    std::string network;
    DWORD reserved, update;
    if (!r.String(&network) || !r.Dword(&reserved) || !r.Dword(&update)) return OLE_ERROR_STREAM;
  } else {
    DWORD size;
    if (!r.Dword(&size) || !r.Blob(size, &o->native)) return OLE_ERROR_STREAM;
  }
  // The presentation: its own version and format id; 0 is none, 5 a standard picture.
  DWORD pversion, pformat;
  if (!r.Dword(&pversion) || !r.Dword(&pformat)) return OLE_ERROR_STREAM;
  if (pformat == 0) return OLE_OK;
  if (pformat != 5) return OLE_OK;  // a server's own presentation format
  return ReadPicture(r, o);
}

void ReportReleases(HWND, UINT, UINT, DWORD) {
  State& s = S();
  if (s.timer) KillTimer(0, s.timer);
  s.timer = 0;
  std::vector<PendingRelease> now;
  now.swap(s.pending);
  for (const PendingRelease& p : now)
    if (p.client && p.client->lpvtbl && p.client->lpvtbl->CallBack) p.client->lpvtbl->CallBack(p.client, OLE_RELEASE, p.object);
}

// A call that completed: in the asynchronous setting its release is reported from a timer and
// the caller is told to wait for it.
OLESTATUS Completed(OLESTATUS status, LPOLECLIENT client, LPOLEOBJECT object) {
  State& s = S();
  if (!s.async || status != OLE_OK) return status;
  s.pending.push_back({client, object});
  if (!s.timer) s.timer = SetTimer(0, 0, 1, ReportReleases);
  return OLE_WAIT_FOR_RELEASE;
}

}  // namespace

// Width and height of a packed DIB already checked by DibBytes.
static void DibExtent(const std::vector<uint8_t>& dib, int* w, int* h) {
  DWORD size;
  std::memcpy(&size, dib.data(), 4);
  if (size == sizeof(BITMAPCOREHEADER)) {
    WORD cw, ch;
    std::memcpy(&cw, dib.data() + 4, 2);
    std::memcpy(&ch, dib.data() + 6, 2);
    *w = cw, *h = ch;
    return;
  }
  LONG lw, lh;
  std::memcpy(&lw, dib.data() + 4, 4);
  std::memcpy(&lh, dib.data() + 8, 4);
  *w = int(lw);
  *h = int(lh < 0 ? -int64_t(lh) : lh);
}

void RegisterModule() {
  static bool done = false;
  if (done) return;
  done = true;
  static const PLXEXPORT kExports[] = {
      PLX_EXPORT(0, OleRegisterClientDoc), PLX_EXPORT(0, OleRevokeClientDoc), PLX_EXPORT(0, OleLoadFromStream),
      PLX_EXPORT(0, OleDraw), PLX_EXPORT(0, OleQueryBounds), PLX_EXPORT(0, OleQueryType),
      PLX_EXPORT(0, OleActivate), PLX_EXPORT(0, OleQueryOpen), PLX_EXPORT(0, OleClose),
      PLX_EXPORT(0, OleRelease), PLX_EXPORT(0, OleQueryReleaseStatus), PLX_EXPORT(0, OleQueryReleaseError),
      PLX_EXPORT(0, PlxOleSetAsync),
      PLX_EXPORT_END,
  };
  PlxRegisterModule("OLECLI", kExports, nullptr);
}

}  // namespace plx::ole

using namespace plx::ole;

PLXAPI OLESTATUS OleRegisterClientDoc(LPCSTR className, LPCSTR docName, LONG, LHCLIENTDOC* doc) {
  RegisterModule();
  if (!doc) return OLE_ERROR_ADDRESS;
  *doc = 0;
  if (!className || !*className || !docName) return OLE_ERROR_NAME;
  State& s = S();
  LHCLIENTDOC h = s.nextDoc++;
  s.docs[h] = 0;
  *doc = h;
  return OLE_OK;
}

PLXAPI OLESTATUS OleRevokeClientDoc(LHCLIENTDOC doc) {
  RegisterModule();
  auto it = S().docs.find(doc);
  if (it == S().docs.end()) return OLE_ERROR_HANDLE;
  if (it->second > 0) return OLE_ERROR_NOT_EMPTY;
  S().docs.erase(it);
  return OLE_OK;
}

PLXAPI OLESTATUS OleLoadFromStream(LPOLESTREAM stream, LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc,
                                   LPCSTR objectName, LPOLEOBJECT* object) {
  RegisterModule();
  if (!object) return OLE_ERROR_ADDRESS;
  *object = nullptr;
  if (!stream || !stream->lpstbl || !stream->lpstbl->Get) return OLE_ERROR_STREAM;
  if (!protocol) return OLE_ERROR_PROTOCOL;
  bool asStatic = std::strcmp(protocol, "Static") == 0;
  if (!asStatic && std::strcmp(protocol, "StdFileEditing") != 0) return OLE_ERROR_PROTOCOL;
  if (!objectName || !*objectName) return OLE_ERROR_NAME;
  auto d = S().docs.find(doc);
  if (d == S().docs.end()) return OLE_ERROR_HANDLE;
  auto o = std::make_unique<OLEOBJECT>();
  o->client = client;
  o->doc = doc;
  o->name = objectName;
  Reader r(stream);
  OLESTATUS st = Load(r, o.get());
  if (st != OLE_OK) return st;
  if (asStatic) o->isStatic = true;
  LPOLEOBJECT h = o.get();
  S().objects[h] = std::move(o);
  ++d->second;
  *object = h;
  return Completed(OLE_OK, client, h);
}

PLXAPI OLESTATUS OleQueryBounds(LPOLEOBJECT object, RECT* bounds) {
  OLEOBJECT* o = Live(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (!bounds) return OLE_ERROR_ADDRESS;
  if (!o->metafile && o->dib.empty() && !o->bitmap) return OLE_ERROR_BLANK;
  LONG w = o->width, h = o->height;
  if ((!w || !h) && !o->dib.empty()) {
    // No extent given: the picture's pixels at 96 dots per inch.
    int pw = 0, ph = 0;
    DibExtent(o->dib, &pw, &ph);
    w = pw * 2540 / 96;
    h = ph * 2540 / 96;
  } else if ((!w || !h) && o->bitmap) {
    BITMAP bm{};
    GetObject(o->bitmap, sizeof bm, &bm);
    w = bm.bmWidth * 2540 / 96;
    h = bm.bmHeight * 2540 / 96;
  }
  *bounds = RECT{0, 0, int(w), int(h)};
  return OLE_OK;
}

PLXAPI OLESTATUS OleQueryType(LPOLEOBJECT object, LONG* type) {
  OLEOBJECT* o = Live(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (!type) return OLE_ERROR_ADDRESS;
  *type = o->isStatic ? OT_STATIC : o->type;
  return OLE_OK;
}

PLXAPI OLESTATUS OleDraw(LPOLEOBJECT object, HDC hdc, const RECT* bounds, const RECT*, HDC) {
  OLEOBJECT* o = Live(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (!bounds || !GetObjectType(hdc)) return OLE_ERROR_HANDLE;
  if (!o->metafile && o->dib.empty() && !o->bitmap) return OLE_ERROR_BLANK;
  if (o->client && o->client->lpvtbl && o->client->lpvtbl->CallBack &&
      !o->client->lpvtbl->CallBack(o->client, OLE_QUERY_PAINT, object))
    return OLE_ERROR_ABORT;
  const int w = bounds->right - bounds->left, h = bounds->bottom - bounds->top;
  if (o->metafile) {
    // The picture's window (its extent, unless the metafile sets one) onto the bounds.
    POINT corners[2] = {{bounds->left, bounds->top}, {bounds->right, bounds->bottom}};
    LPtoDP(hdc, corners, 2);
    int saved = SaveDC(hdc);
    SetMapMode(hdc, MM_ANISOTROPIC);
    SetWindowOrg(hdc, 0, 0);
    SetWindowExt(hdc, o->width > 0 ? int(o->width) : 1, o->height > 0 ? int(o->height) : 1);
    SetViewportOrg(hdc, corners[0].x, corners[0].y);
    SetViewportExt(hdc, corners[1].x - corners[0].x, corners[1].y - corners[0].y);
    BOOL ok = PlayMetaFile(hdc, o->metafile);
    RestoreDC(hdc, saved);
    return Completed(ok ? OLE_OK : OLE_ERROR_DRAW, o->client, object);
  }
  if (!o->dib.empty()) {
    size_t header = 0;
    int dibH = 0;
    if (!plx::gdi::DibBytes(o->dib.data(), o->dib.size(), DIB_RGB_COLORS, -1, &header, &dibH)) return OLE_ERROR_DRAW;
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(o->dib.data());
    int dibW = 0;
    DibExtent(o->dib, &dibW, &dibH);
    int saved = SaveDC(hdc);
    SetStretchBltMode(hdc, COLORONCOLOR);
    int r = StretchDIBits(hdc, bounds->left, bounds->top, w, h, 0, 0, dibW, dibH, o->dib.data() + header, bmi,
                          DIB_RGB_COLORS, SRCCOPY);
    RestoreDC(hdc, saved);
    return Completed(r ? OLE_OK : OLE_ERROR_DRAW, o->client, object);
  }
  BITMAP bm{};
  GetObject(o->bitmap, sizeof bm, &bm);
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, o->bitmap);
  int saved = SaveDC(hdc);
  SetStretchBltMode(hdc, COLORONCOLOR);
  BOOL ok = StretchBlt(hdc, bounds->left, bounds->top, w, h, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  RestoreDC(hdc, saved);
  SelectObject(mem, old);
  DeleteDC(mem);
  return Completed(ok ? OLE_OK : OLE_ERROR_DRAW, o->client, object);
}

PLXAPI OLESTATUS OleActivate(LPOLEOBJECT object, UINT, BOOL, BOOL, HWND, const RECT*) {
  OLEOBJECT* o = Live(object);
  if (!o) return OLE_ERROR_OBJECT;
  // No server can be started here.
  return o->isStatic ? OLE_ERROR_STATIC : OLE_ERROR_LAUNCH;
}

PLXAPI OLESTATUS OleQueryOpen(LPOLEOBJECT object) { return Live(object) ? OLE_ERROR_NOT_OPEN : OLE_ERROR_OBJECT; }

PLXAPI OLESTATUS OleClose(LPOLEOBJECT object) { return Live(object) ? OLE_OK : OLE_ERROR_OBJECT; }

PLXAPI OLESTATUS OleRelease(LPOLEOBJECT object) {
  OLEOBJECT* o = Live(object);
  if (!o) return OLE_ERROR_OBJECT;
  auto d = S().docs.find(o->doc);
  if (d != S().docs.end() && d->second > 0) --d->second;
  LPOLECLIENT client = o->client;
  S().objects.erase(object);
  return Completed(OLE_OK, client, object);
}

PLXAPI OLESTATUS OleQueryReleaseStatus(LPOLEOBJECT object) { return Live(object) ? OLE_OK : OLE_ERROR_OBJECT; }

PLXAPI OLESTATUS OleQueryReleaseError(LPOLEOBJECT object) { return Live(object) ? OLE_OK : OLE_ERROR_OBJECT; }

PLXAPI void PlxOleSetAsync(BOOL on) {
  RegisterModule();
  S().async = on != FALSE;
}
