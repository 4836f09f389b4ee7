// Pictures the document engine asks the view to draw or open, sent straight to a real view over
// a WordPerfect 5.1 document: what is drawn into a memory context, what is cached, what the host
// is handed, and what is left once the file is closed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <chunker.h>
#include <fileid.h>
#include <utils.h>

#include "bytebuilder.h"
#include "script_reader.h"
#include "view_kit.h"
#include "wpbuilder.h"

namespace fs = std::filesystem;

namespace {

ViewKitOptions PictureKit() {
  ViewKitOptions o;
  o.engines = {{"docview.so", std::string(PLX_BIN_DIR) + "/docview.so"},
               {"bitmapview.so", std::string(PLX_BIN_DIR) + "/bitmapview.so"},
               {"vectorview.so", std::string(PLX_BIN_DIR) + "/vectorview.so"}};
  o.realReaders = {"rdwp5.so", "rdbmp.so", "rdasc.so"};
  return o;
}

// A 24-bit bottom-up BMP of w x h pixels: red left half, blue right half.
std::string Bmp(int w, int h) {
  const int stride = (w * 3 + 3) / 4 * 4;
  ByteBuilder b;
  b.Str("BM").Le32(uint32_t(54 + stride * h)).Le32(0).Le32(54);
  b.Le32(40).Le32(uint32_t(w)).Le32(uint32_t(h)).Le16(1).Le16(24).Le32(0).Le32(uint32_t(stride * h)).Le32(2835).Le32(2835);
  b.Le32(0).Le32(0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (x < w / 2) b.U8(40).U8(30).U8(200);
      else b.U8(200).U8(40).U8(30);
    }
    b.Repeat(0, size_t(stride - w * 3));
  }
  return b.String();
}

const COLORREF kRed = RGB(200, 30, 40), kBlue = RGB(30, 40, 200), kGrey = RGB(192, 192, 192);

// A raster context over a white 200 x 120 bitmap.
class Canvas {
 public:
  Canvas() {
    HDC screen = GetDC(0);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, 200, 120);
    ReleaseDC(0, screen);
    old_ = SelectObject(dc_, bitmap_);
    Clear();
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  void Clear() {
    RECT all = {0, 0, 200, 120};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// Sends PLXVW_OPENGRAPHIC: what the host was handed in PLXVN_OPENGRAPHIC, and how many times.
PLXOPENGRAPHICINFO OpenGraphic(const ViewKit& kit, const PLXGRAPHICINFO& gi, int* notes) {
  static PLXOPENGRAPHICINFO s_got;
  static int s_notes;
  static WNDPROC s_old;
  s_got = {};
  s_notes = 0;
  HWND host = kit.host();
  s_old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(host, GWL_WNDPROC));
  SetWindowLongPtr(host, GWL_WNDPROC, reinterpret_cast<intptr_t>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                     if (m == PLXVN_OPENGRAPHIC) {
                       s_got = *reinterpret_cast<const PLXOPENGRAPHICINFO*>(l);
                       ++s_notes;
                       return 0;
                     }
                     return CallWindowProc(s_old, h, m, w, l);
                   }));
  SendMessage(kit.view(), PLXVW_OPENGRAPHIC, 0, reinterpret_cast<LPARAM>(&gi));
  SetWindowLongPtr(host, GWL_WNDPROC, reinterpret_cast<intptr_t>(s_old));
  *notes = s_notes;
  return s_got;
}

class ViewGraphics : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kit_.loaded());
    // The document carries the picture's bytes as its first embedded picture.
    bmp_ = Bmp(40, 20);
    Wp5Codes::Box box;
    box.flags = 2;
    box.name = "NONE.BMP";
    std::string bytes = Wp5Doc().Picture(bmp_).Body(Wp5Codes().Text("words").HardReturn()).Build().String();
    pictureAt_ = LONG(bytes.find("BM"));
    doc_ = kit_.Write("DOC.WP", bytes);
    ASSERT_EQ(kit_.View(doc_), PLXVWR_OK);
  }

  PLXGRAPHICINFO Info(DWORD key, LONG offset, LONG length, WORD id = 0) const {
    PLXGRAPHICINFO gi;
    std::memset(&gi, 0, sizeof gi);
    gi.dc = canvas_.dc();
    gi.rect[0] = 10, gi.rect[1] = 10, gi.rect[2] = 90, gi.rect[3] = 50;
    gi.object.size = sizeof gi.object;
    gi.object.sources = SOGO_PICTURE;
    gi.object.formatId = id;
    gi.object.picture.offset = offset;
    gi.object.picture.length = length;
    gi.key = key;
    return gi;
  }
  PLXGRAPHICINFO Linked(DWORD key, const std::string& path) const {
    PLXGRAPHICINFO gi = Info(key, 0, 0);
    gi.object.picture.linked = 1;
    std::strncpy(gi.object.picture.path, path.c_str(), sizeof gi.object.picture.path - 1);
    return gi;
  }
  void Draw(const PLXGRAPHICINFO& gi) { SendMessage(kit_.view(), PLXVW_DRAWGRAPHIC, 0, reinterpret_cast<LPARAM>(&gi)); }
  // Red at the left of the rectangle and blue at its right: the picture fills it.
  bool PictureShown() const { return canvas_.At(20, 30) == kRed && canvas_.At(80, 30) == kBlue; }
  bool CrossedBox() const { return canvas_.At(50, 15) == kGrey && canvas_.At(10, 10) == RGB(0, 0, 0); }

  ViewKit kit_{PictureKit()};
  Canvas canvas_;
  std::string bmp_;
  LONG pictureAt_ = 0;
  std::string doc_;
};

TEST_F(ViewGraphics, EmbeddedPictureIsCopiedOutAndDrawn) {
  Draw(Info(1, pictureAt_, LONG(bmp_.size())));
  EXPECT_TRUE(PictureShown());
}

// The document's numbers are not trusted: a length past the end copies what is there, an
// offset past the end fails.
TEST_F(ViewGraphics, LengthPastTheEndCopiesToTheEnd) {
  Draw(Info(1, pictureAt_, 0x7FFFFFFF));
  EXPECT_TRUE(PictureShown());
  canvas_.Clear();
  Draw(Info(2, LONG(fs::file_size(doc_)) + 10, 100));
  EXPECT_TRUE(CrossedBox());
}

TEST_F(ViewGraphics, CrossedBoxCases) {
  const std::string text = kit_.Write("PLAIN.TXT", "Only words here, nothing to draw.\r\n");
  const std::string refused = kit_.Write("BAD.BMP", Bmp(0, 20));
  struct Case {
    const char* name;
    PLXGRAPHICINFO gi;
  } cases[] = {
      {"missing file", Linked(1, kit_.dir() + "/data/GONE.BMP")},
      {"not a graphics format", Linked(2, text)},
      {"a picture its reader refuses", Linked(3, refused)},
      {"a document's id given", Info(4, pictureAt_, LONG(bmp_.size()), FIID_WP50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas_.Clear();
    Draw(c.gi);
    EXPECT_TRUE(CrossedBox());
  }
  // The view goes on: its file is still open and read.
  EXPECT_TRUE(kit_.Flags() & PLXVWF_CHUNKEROPEN);
}

// The second draw copies the cached bitmap: the linked file is no longer needed.
TEST_F(ViewGraphics, SecondDrawUsesTheCache) {
  const std::string path = kit_.Write("P.BMP", bmp_);
  Draw(Linked(7, path));
  ASSERT_TRUE(PictureShown());
  fs::remove(path);
  canvas_.Clear();
  Draw(Linked(7, path));
  EXPECT_TRUE(PictureShown());
  // Another object with the same file is read again, and fails now.
  canvas_.Clear();
  Draw(Linked(8, path));
  EXPECT_TRUE(CrossedBox());
  // A failed object stays failed until the file is reopened.
  kit_.Write("P.BMP", bmp_);
  canvas_.Clear();
  Draw(Linked(8, path));
  EXPECT_TRUE(CrossedBox());
  ASSERT_EQ(kit_.View(doc_), PLXVWR_OK);
  canvas_.Clear();
  Draw(Linked(8, path));
  EXPECT_TRUE(PictureShown());
}

// Drawn bitmaps are kept within the budget (64 MB): the least recently drawn are dropped and
// drawn again from their source when next needed; the latest stay cached.
TEST_F(ViewGraphics, BitmapsBeyondTheBudgetAreDrawnAgain) {
  const std::string path = kit_.Write("P.BMP", bmp_);
  // 2000 x 1000 pixels: 8 MB each, ten of them past the budget.
  auto big = [&](DWORD key) {
    PLXGRAPHICINFO gi = Linked(key, path);
    gi.rect[0] = 0, gi.rect[1] = 0, gi.rect[2] = 2000, gi.rect[3] = 1000;
    return gi;
  };
  for (DWORD k = 1; k <= 10; ++k) Draw(big(k));
  fs::remove(path);
  canvas_.Clear();
  Draw(big(10));
  EXPECT_EQ(canvas_.At(100, 20), kRed);  // kept
  canvas_.Clear();
  Draw(big(1));
  EXPECT_EQ(canvas_.At(100, 20), kGrey);  // dropped, and its file is gone now
}

// Opening an embedded picture hands the host a temporary copy that is the host's to delete.
TEST_F(ViewGraphics, OpenHandsTheHostACopy) {
  PLXGRAPHICINFO gi = Info(1, pictureAt_, LONG(bmp_.size()), FIID_BMP);
  int notes = 0;
  PLXOPENGRAPHICINFO got = OpenGraphic(kit_, gi, &notes);
  ASSERT_EQ(notes, 1);
  EXPECT_STREQ(got.kind, "Embedded graphic");
  EXPECT_EQ(got.temporary, 1);
  EXPECT_EQ(got.formatId, FIID_BMP);
  EXPECT_EQ(got.length, bmp_.size());
  ASSERT_TRUE(fs::exists(got.path));
  std::ifstream in(got.path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), bmp_);
  // Closing the file leaves it alone.
  SendMessage(kit_.view(), PLXVW_CLOSEFILE, 0, 0);
  EXPECT_TRUE(fs::exists(got.path));
  fs::remove(got.path);
}

// Drawing leaves no copy or descriptor behind once the file is closed.
TEST_F(ViewGraphics, NothingLeftAfterClose) {
  const std::string temp = kit_.dir() + "/tmp";
  fs::create_directories(temp);
  ScopedEnv tmpdir("TMPDIR", temp.c_str());
  const int before = ViewKit::OpenDescriptors();
  for (DWORD k = 1; k <= 3; ++k) Draw(Info(k, pictureAt_, LONG(bmp_.size())));
  Draw(Info(4, pictureAt_, 30));  // a copy cut inside the picture's header
  SendMessage(kit_.view(), PLXVW_CLOSEFILE, 0, 0);
  EXPECT_LE(ViewKit::OpenDescriptors(), before);
  EXPECT_TRUE(fs::is_empty(temp));
}

}  // namespace

namespace {

// Pictures read by the script reader (the stand-in for reader access opens it for every id), so
// that a picture's reader can bail out in the middle of its drawing.
class ScriptPictures : public ::testing::Test {
 protected:
  static ViewKitOptions Options() {
    ViewKitOptions o;
    o.engines = {{"docview.so", std::string(PLX_BIN_DIR) + "/docview.so"},
                 {"bitmapview.so", std::string(PLX_BIN_DIR) + "/bitmapview.so"}};
    return o;
  }
  void SetUp() override {
    ASSERT_TRUE(kit_.loaded());
    ASSERT_EQ(kit_.View(kit_.Write("doc.script", "text words\npara\neof\n"), SCRIPT_FORMAT_ID), PLXVWR_OK);
  }
  PLXGRAPHICINFO Linked(DWORD key, const std::string& script) {
    PLXGRAPHICINFO gi;
    std::memset(&gi, 0, sizeof gi);
    gi.dc = canvas_.dc();
    gi.rect[0] = 10, gi.rect[1] = 10, gi.rect[2] = 90, gi.rect[3] = 50;
    gi.object.size = sizeof gi.object;
    gi.object.sources = SOGO_PICTURE;
    gi.object.formatId = SCRIPT_FORMAT_ID;  // the object's own id is taken as it stands
    gi.object.picture.linked = 1;
    std::string path = kit_.Write("pic" + std::to_string(key) + ".script", script);
    std::strncpy(gi.object.picture.path, path.c_str(), sizeof gi.object.picture.path - 1);
    gi.key = key;
    return gi;
  }
  void Draw(const PLXGRAPHICINFO& gi) { SendMessage(kit_.view(), PLXVW_DRAWGRAPHIC, 0, reinterpret_cast<LPARAM>(&gi)); }
  bool CrossedBox() const { return canvas_.At(50, 15) == kGrey && canvas_.At(10, 10) == RGB(0, 0, 0); }

  ViewKit kit_{Options()};
  Canvas canvas_;
};

const char kGoodPicture[] = "type 4\nbmpheader 1 40 20 40 20 24\nflatlines 20 120\neof\n";
const char kBailingPicture[] = "type 4\nbmpheader 1 40 20 40 20 24\nflatlines 5 120\nutbail 2\n";

// A bail-out inside the picture's reader fails that picture only: the view and its document go
// on, and the next picture draws.
TEST_F(ScriptPictures, ReaderBailOutIsTheCrossedBox) {
  Draw(Linked(9, kGoodPicture));
  EXPECT_FALSE(CrossedBox());
  canvas_.Clear();
  Draw(Linked(1, kBailingPicture));
  EXPECT_TRUE(CrossedBox());
  EXPECT_TRUE(kit_.Flags() & PLXVWF_CHUNKEROPEN);
  EXPECT_TRUE(PlxUtBailOutArmed() == FALSE);
  canvas_.Clear();
  Draw(Linked(2, kGoodPicture));
  EXPECT_FALSE(CrossedBox());
  EXPECT_NE(canvas_.At(50, 30), RGB(255, 255, 255));
  // What the failed picture opened was closed: only the document's reader is open.
  EXPECT_EQ(kit_.OpenReaders(), 1);
}

}  // namespace

namespace {

// An OLE 1.0 stream of an embedded object with a DIB presentation.
std::string OleStream(const std::string& dib) {
  ByteBuilder b;
  auto str = [&](const std::string& s) { b.Le32(uint32_t(s.size() + 1)).CStr(s); };
  b.Le32(0x0501).Le32(2);
  str("PBrush");
  str("");
  str("");
  b.Le32(4).Str("NATV").Le32(0x0501).Le32(5);
  str("DIB");
  b.Le32(2540).Le32(1270).Le32(uint32_t(dib.size())).Str(dib);
  return b.String();
}

class ViewOle : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kit_.loaded());
    const std::string ole = OleStream(Bmp(40, 20).substr(14));
    std::string bytes = Wp5Doc().NamedBlock("Obj 7", ole).Body(Wp5Codes().Text("words").HardReturn()).Build().String();
    oleAt_ = LONG(bytes.find(ole));
    ASSERT_EQ(kit_.View(kit_.Write("OLE.WP", bytes)), PLXVWR_OK);
  }
  void TearDown() override { PlxOleSetAsync(FALSE); }
  PLXGRAPHICINFO Info(DWORD key) const {
    PLXGRAPHICINFO gi;
    std::memset(&gi, 0, sizeof gi);
    gi.dc = canvas_.dc();
    gi.rect[0] = 10, gi.rect[1] = 10, gi.rect[2] = 90, gi.rect[3] = 50;
    gi.object.size = sizeof gi.object;
    gi.object.sources = SOGO_OLE;
    gi.object.object.offset = oleAt_;
    gi.key = key;
    return gi;
  }
  void Draw(const PLXGRAPHICINFO& gi) { SendMessage(kit_.view(), PLXVW_DRAWGRAPHIC, 0, reinterpret_cast<LPARAM>(&gi)); }
  bool PictureShown() const { return canvas_.At(20, 30) == kRed && canvas_.At(80, 30) == kBlue; }

  ViewKit kit_{PictureKit()};
  Canvas canvas_;
  LONG oleAt_ = 0;
};

// Crops and keep-aspect come from the document: sizes that would divide by zero or less draw
// into the plain rectangle.
TEST_F(ViewOle, UnusableSizesDrawIntoTheRectangle) {
  struct Case {
    const char* name;
    LONG nw, nh, cl, cr;
    WORD flags;
  } cases[] = {
      {"no natural size", 0, 0, 0, 0, 3},
      {"crops as wide as the picture", 1000, 500, 500, 500, 0},
      {"negative height", 1000, -5, 0, 0, 1},
  };
  DWORD key = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PLXGRAPHICINFO gi = Info(key++);
    gi.object.naturalWidth = c.nw;
    gi.object.naturalHeight = c.nh;
    gi.object.crop[1] = c.cl;
    gi.object.crop[3] = c.cr;
    gi.object.drawFlags = c.flags;
    canvas_.Clear();
    Draw(gi);
    EXPECT_TRUE(PictureShown());
  }
}

// With calls that answer later, the view waits; a close the host posts meanwhile is kept until
// the draw is over, and the object is drawn whole first.
// No OLE server can be started: opening the object opens its picture source instead.
TEST_F(ViewOle, OpenFallsBackToThePictureSource) {
  PLXGRAPHICINFO gi = Info(1);
  gi.object.sources = SOGO_OLE | SOGO_PICTURE;
  gi.object.picture.linked = 1;
  std::strcpy(gi.object.picture.path, "C:\\ART\\LOGO.BMP");
  int notes = 0;
  PLXOPENGRAPHICINFO got = OpenGraphic(kit_, gi, &notes);
  ASSERT_EQ(notes, 1);
  EXPECT_STREQ(got.kind, "Linked graphic");
  EXPECT_STREQ(got.path, "C:\\ART\\LOGO.BMP");
  EXPECT_EQ(got.temporary, 0);
}

TEST_F(ViewOle, CloseDuringTheWaitIsDeferred) {
  PlxOleSetAsync(TRUE);
  PostMessage(kit_.view(), PLXVW_CLOSEFILE, 0, 0);
  Draw(Info(1));
  EXPECT_TRUE(PictureShown());
  EXPECT_FALSE(kit_.Flags() & PLXVWF_READEROPEN);
}

TEST_F(ViewOle, DestroyDuringTheWaitIsDeferred) {
  PlxOleSetAsync(TRUE);
  HWND view = kit_.view();
  PostMessage(view, WM_CLOSE, 0, 0);
  Draw(Info(1));
  EXPECT_FALSE(IsWindow(view));
  PlxPumpUntilIdle();
}

}  // namespace

namespace {

// A picture engine whose instance is smaller than the header the view fills is not called: the
// view would write past its block.
TEST(ViewGraphicEngine, InstanceBelowTheHeaderIsRefused) {
  for (const char* size : {"40", "120"}) {
    SCOPED_TRACE(size);
    ScopedEnv type("TINYVIEW_TYPE", "4");
    ScopedEnv bytes("TINYVIEW_SIZE", size);
    ViewKitOptions o;
    o.engines = {{"docview.so", std::string(PLX_BIN_DIR) + "/docview.so"}, {"tinyview.so", "spy"}};
    ViewKit kit(o);
    ASSERT_TRUE(kit.loaded());
    ASSERT_EQ(kit.View(kit.Write("doc.script", "text words\npara\neof\n"), SCRIPT_FORMAT_ID), PLXVWR_OK);
    Canvas canvas;
    PLXGRAPHICINFO gi;
    std::memset(&gi, 0, sizeof gi);
    gi.dc = canvas.dc();
    gi.rect[0] = 10, gi.rect[1] = 10, gi.rect[2] = 90, gi.rect[3] = 50;
    gi.object.sources = SOGO_PICTURE;
    gi.object.formatId = SCRIPT_FORMAT_ID;
    gi.object.picture.linked = 1;
    const std::string path = kit.Write("pic.script", kGoodPicture);
    std::strncpy(gi.object.picture.path, path.c_str(), sizeof gi.object.picture.path - 1);
    gi.key = 1;
    kit.ClearSpy();
    SendMessage(kit.view(), PLXVW_DRAWGRAPHIC, 0, reinterpret_cast<LPARAM>(&gi));
    bool called = false;
    for (const std::string& line : kit.Spy()) called = called || line == "TINYVIEW DRAWTODC";
    EXPECT_EQ(called, std::string(size) == "120");
  }
}

}  // namespace
