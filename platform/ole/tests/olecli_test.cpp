// The OLE 1.0 client: objects from streams drawn from their presentations, documents, and
// damaged streams.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// An OLE stream over bytes in memory.
struct MemStream {
  // Must stay the first member: Get receives the address of this member and casts it back to the
  // whole MemStream.
  OLESTREAM stream;
  OLESTREAMVTBL vtbl;
  std::vector<uint8_t> data;
  size_t at = 0;
  explicit MemStream(std::vector<uint8_t> d) : data(std::move(d)) {
    vtbl.Get = [](LPOLESTREAM s, void* buf, DWORD n) -> DWORD {
      auto* m = reinterpret_cast<MemStream*>(s);
      // A read is all or nothing: with 2 bytes left, a request for 4 returns 0 and leaves at where
      // it was. Since at never passes the end, the subtraction cannot wrap.
      if (n > m->data.size() - m->at) return 0;
      std::memcpy(buf, m->data.data() + m->at, n);
      m->at += n;
      return n;
    };
    vtbl.Put = [](LPOLESTREAM, const void*, DWORD) -> DWORD { return 0; };
    // The stream points into its own object, so a MemStream must not be copied or moved once
    // built.
    stream.lpstbl = &vtbl;
  }
};

// Builds stream bytes by chained appends. Numbers go low byte first whatever the host's order:
// D(0x0501) appends 01 05 00 00.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& D(DWORD v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  Bytes& W(WORD v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
    return *this;
  }
  Bytes& Str(const char* s) {
    // The length counts the terminating zero, so "DIB" is written as 4 and four bytes, and an
    // empty string as 1 and a single zero byte.
    D(DWORD(strlen(s) + 1));
    b.insert(b.end(), s, s + strlen(s) + 1);
    return *this;
  }
  Bytes& Raw(const std::vector<uint8_t>& v) {
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
};

// A 2x2 24-bit DIB: top row red, green; bottom row blue, white.
std::vector<uint8_t> Dib() {
  Bytes d;
  // A 40-byte header and 16 bytes of rows, 56 in all; the damaged-stream cases count on this
  // layout.
  d.D(40).D(2).D(2).W(1).W(24).D(0).D(16).D(0).D(0).D(0).D(0);
  // Bottom-up rows of 6 bytes padded to 8 (BGR).
  for (uint8_t v : {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}) d.b.push_back(v);
  return d.b;
}

// The declared picture size is passed apart from the picture, so that a test can make the two
// disagree.
std::vector<uint8_t> EmbeddedWithDib(const std::vector<uint8_t>& dib, DWORD declared) {
  Bytes s;
  s.D(0x0501).D(OT_EMBEDDED).Str("PBrush").Str("").Str("");
  s.D(3).Raw({1, 2, 3});                  // native data
  s.D(0x0501).D(5).Str("DIB").D(1000).D(1000).D(declared).Raw(dib);  // presentation
  return s.b;
}

// Each test runs with a freshly registered document. TearDown expects the revoke to succeed, and a
// document that still holds objects refuses it, so a test must release every object it loads.
class Ole : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(OleRegisterClientDoc("PLXVWDocument", "doc.wri", 0, &doc_), OLE_OK); }
  void TearDown() override { EXPECT_EQ(OleRevokeClientDoc(doc_), OLE_OK); }
  LPOLEOBJECT Load(std::vector<uint8_t> bytes, OLESTATUS expect = OLE_OK, const char* protocol = "StdFileEditing") {
    // The stream dies when Load returns, so a loaded object has to have taken everything it needs
    // from it by then.
    MemStream s(std::move(bytes));
    // A non-null start value, so the null check below proves that a failed load clears the pointer
    // itself.
    LPOLEOBJECT obj = reinterpret_cast<LPOLEOBJECT>(1);
    EXPECT_EQ(OleLoadFromStream(&s.stream, protocol, &client_, doc_, "PLXVWObject1", &obj), expect);
    if (expect != OLE_OK) {
      EXPECT_EQ(obj, nullptr);
    }
    return obj;
  }
  LHCLIENTDOC doc_ = 0;
  // Answering 1 to OLE_QUERY_PAINT lets drawing go on; other notifications get 0.
  OLECLIENTVTBL vtbl_{[](LPOLECLIENT, OLE_NOTIFICATION n, LPOLEOBJECT) -> int { return n == OLE_QUERY_PAINT ? 1 : 0; }};
  // Holds the address of vtbl_, so a test that replaces vtbl_.CallBack changes the behaviour of
  // this client too.
  OLECLIENT client_{&vtbl_};
};

// A memory DC with a white 40x40 colour bitmap.
struct Canvas {
  HDC dc;
  HBITMAP bm, old;
  Canvas() {
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    dc = CreateCompatibleDC(screen);
    // Made from the screen DC because a new memory DC holds a monochrome bitmap, and one
    // compatible with it would have no colours.
    bm = CreateCompatibleBitmap(screen, 40, 40);
    DeleteDC(screen);
    old = HBITMAP(SelectObject(dc, bm));
    PatBlt(dc, 0, 0, 40, 40, WHITENESS);
  }
  ~Canvas() {
    // The bitmap has to leave the DC before it is deleted, since GDI does not delete a bitmap that
    // is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
};

TEST_F(Ole, EmbeddedObjectDrawsItsDibPresentation) {
  std::vector<uint8_t> dib = Dib();
  LPOLEOBJECT obj = Load(EmbeddedWithDib(dib, DWORD(dib.size())));
  ASSERT_NE(obj, nullptr);
  LONG type = 0;
  EXPECT_EQ(OleQueryType(obj, &type), OLE_OK);
  EXPECT_EQ(type, OT_EMBEDDED);
  RECT b;
  ASSERT_EQ(OleQueryBounds(obj, &b), OLE_OK);
  EXPECT_EQ(b.right, 1000);
  EXPECT_EQ(b.bottom, 1000);
  Canvas c;
  // The 2x2 picture is stretched over 20x20 pixels, so each source pixel covers 10x10: (12, 12)
  // falls in the red one and (28, 12) in the green one. The points (5, 5) and (31, 20) lie outside
  // and must stay white.
  RECT r{10, 10, 30, 30};
  ASSERT_EQ(OleDraw(obj, c.dc, &r, nullptr, c.dc), OLE_OK);
  EXPECT_EQ(GetPixel(c.dc, 12, 12), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 28, 12), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(c.dc, 12, 28), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(c.dc, 28, 28), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(c.dc, 5, 5), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(c.dc, 31, 20), RGB(255, 255, 255));

  // No server: activation fails, the object is never open, closing and releasing succeed.
  EXPECT_EQ(OleActivate(obj, 0, TRUE, TRUE, 0, &r), OLE_ERROR_LAUNCH);
  EXPECT_EQ(OleQueryOpen(obj), OLE_ERROR_NOT_OPEN);
  EXPECT_EQ(OleClose(obj), OLE_OK);
  // Refused while the object lives, and the document must survive the refusal, because TearDown
  // revokes it again and expects success.
  EXPECT_EQ(OleRevokeClientDoc(doc_), OLE_ERROR_NOT_EMPTY);
  EXPECT_EQ(OleQueryReleaseStatus(obj), OLE_OK);
  EXPECT_EQ(OleRelease(obj), OLE_OK);
  // The pointer is stale from here on; the client has to answer with an error for it instead of
  // using the object.
  EXPECT_EQ(OleRelease(obj), OLE_ERROR_OBJECT);
  EXPECT_EQ(OleDraw(obj, c.dc, &r, nullptr, c.dc), OLE_ERROR_OBJECT);
}

TEST_F(Ole, StaticMetafileAndBitmapPresentations) {
  // A metafile of a black rectangle over its whole 100 x 100 window.
  HDC mdc = CreateMetaFile(nullptr);
  SetWindowExt(mdc, 100, 100);
  SelectObject(mdc, GetStockObject(BLACK_BRUSH));
  Rectangle(mdc, 0, 0, 50, 100);
  HGLOBAL bits = GetMetaFileBits(CloseMetaFile(mdc));
  std::vector<uint8_t> mf(static_cast<uint8_t*>(GlobalLock(bits)), static_cast<uint8_t*>(GlobalLock(bits)) + GlobalSize(bits));
  // One unlock for each of the two GlobalLock calls above; the bytes are already copied, so the
  // block can go.
  GlobalUnlock(bits);
  GlobalUnlock(bits);
  GlobalFree(bits);
  Bytes s;
  // The 8 counts the four words written next, ahead of the metafile bits: mapping mode, two
  // extents and a zero handle.
  s.D(0x0501).D(OT_STATIC).Str("METAFILEPICT").D(100).D(100).D(DWORD(8 + mf.size()));
  s.W(MM_ANISOTROPIC).W(100).W(100).W(0).Raw(mf);
  LPOLEOBJECT obj = Load(s.b);
  ASSERT_NE(obj, nullptr);
  Canvas c;
  RECT r{0, 0, 20, 20};
  ASSERT_EQ(OleDraw(obj, c.dc, &r, nullptr, c.dc), OLE_OK);
  // The rectangle spans 0 to 50 of a window 100 wide, so in a 20-pixel target it ends near x = 10:
  // x = 2 is black and x = 15 is still white.
  EXPECT_EQ(GetPixel(c.dc, 2, 10), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 15, 10), RGB(255, 255, 255));
  // Playing the metafile needs another mapping mode, and OleDraw must put the caller's back.
  EXPECT_EQ(GetMapMode(c.dc), MM_TEXT);
  EXPECT_EQ(OleActivate(obj, 0, TRUE, TRUE, 0, &r), OLE_ERROR_STATIC);
  EXPECT_EQ(OleRelease(obj), OLE_OK);

  // An embedded object loaded as a picture only, its presentation a monochrome bitmap.
  Bytes e;
  e.D(0x0501).D(OT_EMBEDDED).Str("Paint").Str("x").Str("y").D(0);
  // 14 bytes of bitmap header (five words' worth of fields and planes, then a 4-byte pointer) and
  // two rows of 2 bytes give 18.
  e.D(0x0501).D(5).Str("BITMAP").D(0).D(0).D(14 + 2 * 2);
  e.W(0).W(8).W(2).W(2).b.push_back(1);
  e.b.push_back(1);
  e.D(0).Raw({0x0F, 0, 0xF0, 0});  // row 0: right half white; row 1: left half white
  // The protocol decides the type here: the stream says OT_EMBEDDED, but loading under "Static"
  // must yield OT_STATIC.
  obj = Load(e.b, OLE_OK, "Static");
  ASSERT_NE(obj, nullptr);
  LONG type = 0;
  OleQueryType(obj, &type);
  EXPECT_EQ(type, OT_STATIC);
  PatBlt(c.dc, 0, 0, 40, 40, WHITENESS);
  RECT r2{0, 0, 8, 2};
  ASSERT_EQ(OleDraw(obj, c.dc, &r2, nullptr, c.dc), OLE_OK);
  EXPECT_EQ(GetPixel(c.dc, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 6, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(255, 255, 255));
  EXPECT_EQ(OleRelease(obj), OLE_OK);
}

TEST_F(Ole, LinkedObjectWithoutPresentationIsBlank) {
  Bytes s;
  s.D(0x0501).D(OT_LINK).Str("ExcelWorksheet").Str("C:\\BOOK.XLS").Str("R1C1").Str("").D(0).D(1);
  // Format id 0 stands where a presentation would begin, so there is nothing to draw and OleDraw
  // reports OLE_ERROR_BLANK.
  s.D(0x0501).D(0);
  LPOLEOBJECT obj = Load(s.b);
  ASSERT_NE(obj, nullptr);
  Canvas c;
  RECT r{0, 0, 10, 10};
  EXPECT_EQ(OleDraw(obj, c.dc, &r, nullptr, c.dc), OLE_ERROR_BLANK);
  EXPECT_EQ(OleRelease(obj), OLE_OK);
}

TEST_F(Ole, PaintingStopsWhenTheClientSaysSo) {
  // Now OLE_QUERY_PAINT gets 0 as well, which must end the drawing before the tested pixel
  // changes.
  vtbl_.CallBack = [](LPOLECLIENT, OLE_NOTIFICATION, LPOLEOBJECT) -> int { return 0; };
  std::vector<uint8_t> dib = Dib();
  LPOLEOBJECT obj = Load(EmbeddedWithDib(dib, DWORD(dib.size())));
  Canvas c;
  RECT r{10, 10, 30, 30};
  EXPECT_EQ(OleDraw(obj, c.dc, &r, nullptr, c.dc), OLE_ERROR_ABORT);
  EXPECT_EQ(GetPixel(c.dc, 12, 12), RGB(255, 255, 255));
  OleRelease(obj);
}

TEST_F(Ole, DamagedStreamsFail) {
  std::vector<uint8_t> dib = Dib();
  std::vector<uint8_t> good = EmbeddedWithDib(dib, DWORD(dib.size()));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    OLESTATUS status;
  };
  // Leaves 51 of the 56 picture bytes, while the size in front of them still says 56.
  std::vector<uint8_t> cut(good.begin(), good.end() - 5);
  std::vector<uint8_t> bigDib = dib;
  // Byte 4 is the low byte of the width. A row then takes 600 bytes, so two rows need 1200 where
  // 16 are present.
  bigDib[4] = 200;  // width 200: the bits no longer fit the declared size
  Bytes hugeName;
  hugeName.D(0x0501).D(OT_EMBEDDED).D(0xFFFFFFF0u);
  Bytes hugeNative;
  hugeNative.D(0x0501).D(OT_EMBEDDED).Str("A").Str("").Str("").D(0x7FFFFFFF).Raw({1, 2});
  Bytes badFormat;
  badFormat.D(0x0501).D(9);
  const Case cases[] = {
      {"empty", {}, OLE_ERROR_STREAM},
      {"cut short", cut, OLE_ERROR_STREAM},
      {"declared picture size past the stream", EmbeddedWithDib(dib, DWORD(dib.size() + 100)), OLE_ERROR_STREAM},
      {"picture larger than its declared size", EmbeddedWithDib(bigDib, DWORD(bigDib.size())), OLE_ERROR_FORMAT},
      {"name length past any name", hugeName.b, OLE_ERROR_STREAM},
      {"native size past the stream", hugeNative.b, OLE_ERROR_STREAM},
      {"unknown format id", badFormat.b, OLE_ERROR_FORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // TearDown's revoke must still succeed after these cases, so a failed load may not leave an
    // object in the document.
    Load(c.bytes, c.status);
  }
  // Undamaged bytes, so that the errors below can only come from the protocol name and the
  // document handle.
  MemStream s(good);
  LPOLEOBJECT obj = nullptr;
  EXPECT_EQ(OleLoadFromStream(&s.stream, "Other", &client_, doc_, "o", &obj), OLE_ERROR_PROTOCOL);
  EXPECT_EQ(OleLoadFromStream(&s.stream, "StdFileEditing", &client_, doc_ + 1000, "o", &obj), OLE_ERROR_HANDLE);
}

TEST(OleModule, BuiltInModule) {
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);  // the layer's GDI joins its modules
  DeleteDC(dc);
  HINSTANCE h = GetModuleHandle("OLECLI");
  ASSERT_NE(h, 0);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(h, "OleDraw")), reinterpret_cast<void*>(&OleDraw));
}

}  // namespace
