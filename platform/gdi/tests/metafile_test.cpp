// Metafiles: what a metafile DC records plays back to the pixels direct drawing makes; the bits,
// files and copies; and playback of damaged data.
#include <unistd.h>

#include <cstring>

#include "gdi_test_util.h"
#include "test_env.h"

namespace {

// Scene's coordinates stay inside this area, and Differences compares just this many pixels, so a
// shape moved past 160 x 120 would no longer be checked.
constexpr int kW = 160, kH = 120;

// Everything below is drawn the same way on a bitmap and into a metafile.
void Scene(HDC dc, HDC source) {
  // With a transparent background, the gaps in the dashed pen, the hatch and plain text leave what
  // lies beneath, so playback must carry this mode over to match.
  SetBkMode(dc, TRANSPARENT);
  HPEN red = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, red);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ oldBrush = SelectObject(dc, blue);
  Rectangle(dc, 5, 5, 40, 30);
  Ellipse(dc, 45, 5, 80, 30);
  RoundRect(dc, 85, 5, 120, 30, 10, 10);
  // The old pen goes back first, because a pen should not be deleted while the DC still has it
  // selected.
  SelectObject(dc, oldPen);
  DeleteObject(red);  // recorded as a deletion; the next pen takes its slot
  HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 128, 0));
  SelectObject(dc, dash);
  Arc(dc, 125, 5, 155, 30, 155, 17, 125, 17);
  Pie(dc, 5, 35, 35, 60, 35, 47, 5, 47);
  Chord(dc, 40, 35, 70, 60, 70, 47, 40, 47);
  POINT tri[] = {{80, 60}, {95, 35}, {110, 60}};
  Polygon(dc, tri, 3);
  POINT two[] = {{115, 35}, {130, 35}, {130, 50}, {135, 40}, {150, 40}, {150, 60}};
  // The six points are split in order: the first three form one triangle and the next three the
  // other.
  int counts[] = {3, 3};
  PolyPolygon(dc, two, counts, 2);
  POINT line[] = {{5, 65}, {20, 80}, {35, 65}};
  Polyline(dc, line, 3);
  MoveTo(dc, 40, 65);
  LineTo(dc, 70, 80);
  SelectObject(dc, oldPen);
  DeleteObject(dash);

  // Rows of a CreateBitmap bitmap are padded to 16 bits, so each 8-pixel row is one pattern byte
  // and one unused byte. 0xAA and 0x55 alternate, which gives a checkerboard.
  BYTE bits[] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP pat = CreateBitmap(8, 8, 1, 1, bits);
  HBRUSH patBrush = CreatePatternBrush(pat);
  DeleteObject(pat);
  // A monochrome pattern brush takes its colours from the DC when it paints: 0 bits use the text
  // colour and 1 bits the background colour. Both must therefore be set before PatBlt.
  SetTextColor(dc, RGB(128, 0, 128));
  SetBkColor(dc, RGB(255, 255, 0));
  SelectObject(dc, patBrush);
  PatBlt(dc, 75, 65, 20, 15, PATCOPY);
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0));
  SelectObject(dc, hatch);
  Rectangle(dc, 100, 65, 125, 80);
  SelectObject(dc, oldBrush);
  DeleteObject(patBrush);
  DeleteObject(hatch);

  HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
  RECT fr{130, 65, 155, 80};
  FillRect(dc, &fr, green);
  RECT fm{5, 85, 25, 100};
  FrameRect(dc, &fm, blue);
  RECT inv{10, 10, 30, 20};
  // Right and bottom edges are exclusive, so rows 10 to 19 are inverted. Pixel (20, 20), which the
  // playback test expects to be plain blue, lies just below.
  InvertRect(dc, &inv);
  SetPixel(dc, 2, 2, RGB(1, 2, 3));
  HRGN er = CreateEllipticRgn(30, 85, 60, 115);
  FillRgn(dc, er, green);
  FrameRgn(dc, er, blue, 2, 2);
  DeleteObject(er);
  DeleteObject(green);

  HFONT f = CreateFont(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Helv");
  HGDIOBJ oldFont = SelectObject(dc, f);
  SetTextColor(dc, RGB(0, 0, 0));
  TextOut(dc, 65, 85, "Text", 4);
  RECT op{65, 97, 110, 108};
  SetBkColor(dc, RGB(200, 200, 255));
  // The rectangle is filled with the background colour even though the mode is transparent, and
  // the text is cut off at its edges.
  ExtTextOut(dc, 66, 98, ETO_OPAQUE | ETO_CLIPPED, &op, "Opaque!", 7, nullptr);
  RECT dt{112, 85, 158, 118};
  DrawText(dc, "two words", -1, &dt, DT_WORDBREAK | DT_CENTER);
  SelectObject(dc, oldFont);
  DeleteObject(f);

  // Blits: from a bitmap, and from DIBs.
  BitBlt(dc, 5, 102, 16, 16, source, 0, 0, SRCCOPY);
  // Doubles a 12 x 8 piece to 24 x 16 and XORs it with what is already there, so the result also
  // depends on the destination having been played correctly.
  StretchBlt(dc, 130, 100, 24, 16, source, 0, 0, 12, 8, SRCINVERT);
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[2];
  } bi{};
  // A 4 x 4 DIB at 8 bits per pixel with two colours. RGBQUAD stores blue first, so entry 0 is red
  // and entry 1 is blue.
  bi.h = BITMAPINFOHEADER{40, 4, 4, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
  bi.colors[0] = RGBQUAD{0, 0, 255, 0};
  bi.colors[1] = RGBQUAD{255, 0, 0, 0};
  // Each row is exactly 4 bytes, which meets the DIB row alignment without padding. The height is
  // positive, so the first four bytes are the bottom row.
  BYTE dib[16] = {0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0};
  StretchDIBits(dc, 22, 102, 8, 8, 0, 0, 4, 4, dib, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, SRCCOPY);
  SetDIBitsToDevice(dc, 22, 111, 4, 4, 0, 0, 0, 4, dib, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);

  // State: saved and restored, clipped, mapped.
  SaveDC(dc);
  // The clip is set while logical units are still pixels; after the mapping change below, the same
  // numbers would mean another area.
  IntersectClipRect(dc, 0, 0, 80, 112);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExt(dc, 100, 100);
  SetViewportExt(dc, 50, 50);
  // Logical units are now halved and moved: the ellipse corner (60, 70) lands at 60 + 30, 80 + 35,
  // which is (90, 115). The clip at (80, 112) thus cuts its right and bottom edges.
  SetViewportOrg(dc, 60, 80);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Ellipse(dc, 0, 0, 60, 70);
  RestoreDC(dc, -1);
  HRGN clip = CreateRectRgn(0, 0, 20, 20);
  SelectClipRgn(dc, clip);
  // SelectClipRgn works on a copy of the region, so the handle can go before the clipped rectangle
  // is drawn.
  DeleteObject(clip);
  Rectangle(dc, 0, 0, 100, 100);
  SelectClipRgn(dc, 0);
}

// Counts the pixels that differ instead of stopping at the first, so a failure shows how far apart
// the pictures are.
int Differences(const MemDC& a, const MemDC& b) {
  int n = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) n += a.At(x, y) != b.At(x, y);
  return n;
}

// Records Scene in memory when file is null, otherwise on disk. The caller owns the handle
// returned. The checks are EXPECT because a fatal ASSERT cannot be used in a function that returns
// a value.
HMETAFILE RecordScene(HDC source, LPCSTR file = nullptr) {
  HDC mdc = CreateMetaFile(file);
  EXPECT_EQ(GetDeviceCaps(mdc, TECHNOLOGY), DT_METAFILE);
  EXPECT_EQ(GetDeviceCaps(mdc, LOGPIXELSY), 96);
  Scene(mdc, source);
  return CloseMetaFile(mdc);
}

// Text is drawn with the fixed-metric fonts in these tests, when recorded and when played.
struct FixedFonts {
  // The object has to live through both recording and playback, since text measured with other
  // metrics in either one would change the pixels.
  FixedFonts() { PlxSetFixedMetricFonts(TRUE); }
  // Switches the setting off rather than restoring an earlier value, so an inner instance would
  // end the effect for an outer one.
  ~FixedFonts() { PlxSetFixedMetricFonts(FALSE); }
};

TEST(GdiMetafile, PlaybackMatchesDirectDrawing) {
  FixedFonts fixed;
  MemDC src(16, 16);
  // Every source pixel gets its own colour, up to 240 in red and green, so a blit that is shifted
  // or flipped shows up as differences.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) SetPixel(src.dc, x, y, RGB(x * 16, y * 16, 128));
  MemDC direct(kW, kH), played(kW, kH);
  Scene(direct.dc, src.dc);
  HMETAFILE mf = RecordScene(src.dc);
  ASSERT_NE(mf, 0);
  EXPECT_EQ(GetObjectType(mf), DWORD(OBJ_METAFILE));
  EXPECT_TRUE(PlayMetaFile(played.dc, mf));
  EXPECT_EQ(Differences(direct, played), 0);
  // Something was drawn at all, and the DC's own state is back as it was.
  EXPECT_EQ(direct.At(20, 20), RGB(0, 0, 255));
  EXPECT_EQ(GetTextColor(played.dc), RGB(0, 0, 0));
  EXPECT_EQ(GetMapMode(played.dc), MM_TEXT);

  // Through the bits and back, and record by record.
  HGLOBAL bits = GetMetaFileBits(mf);
  ASSERT_NE(bits, 0);
  // Taking the bits uses up the metafile handle; from here the memory block is what the test owns.
  EXPECT_FALSE(IsGDIObject(mf));
  const auto* mh = static_cast<const METAHEADER*>(GlobalLock(bits));
  EXPECT_EQ(mh->mtType, 1);
  EXPECT_EQ(mh->mtHeaderSize, 9);
  EXPECT_EQ(mh->mtVersion, 0x0300);
  // mtSize counts 16-bit words while GlobalSize counts bytes. The header size of 9 is in words
  // too, so 18 bytes.
  EXPECT_EQ(mh->mtSize * 2, GlobalSize(bits));
  // Scene keeps a pen and a brush of its own alive at once, so the table needs at least two slots.
  EXPECT_GE(mh->mtNoObjects, 2);
  GlobalUnlock(bits);
  // The block now belongs to the new metafile, which is why it is not freed here.
  mf = SetMetaFileBits(bits);
  ASSERT_NE(mf, 0);
  MemDC byRecord(kW, kH);
  struct Seen {
    int records = 0, rectangles = 0;
  } seen;
  // The lambda captures nothing so that it can serve as a plain callback; the counters reach it
  // through the LPARAM.
  EXPECT_TRUE(EnumMetaFile(byRecord.dc, mf, [](HDC hdc, HANDLETABLE* t, METARECORD* r, int n, LPARAM p) -> int {
    auto* s = reinterpret_cast<Seen*>(p);
    ++s->records;
    // Parameters are stored last to first: bottom, right, top, left. Rectangle(5, 5, 40, 30)
    // becomes {30, 40, 5, 5}, which tells it apart from Scene's other rectangles.
    if (r->rdFunction == META_RECTANGLE && r->rdParm[3] == 5 && r->rdParm[0] == 30) ++s->rectangles;
    PlayMetaFileRecord(hdc, t, r, UINT(n));
    // A nonzero result continues the enumeration; zero would end it early.
    return 1;
  }, LPARAM(&seen)));
  EXPECT_GT(seen.records, 40);
  EXPECT_EQ(seen.rectangles, 1);
  EXPECT_EQ(Differences(direct, byRecord), 0);
  EXPECT_TRUE(DeleteMetaFile(mf));
  EXPECT_FALSE(PlayMetaFile(played.dc, mf));
}

TEST(GdiMetafile, DiskMetafilesAndCopies) {
  FixedFonts fixed;
  MemDC src(16, 16);
  ScopedTempDir dir;
  std::string path = dir.File("scene.wmf"), copy = dir.File("copy.wmf");
  HMETAFILE mf = RecordScene(src.dc, path.c_str());
  ASSERT_NE(mf, 0);
  HMETAFILE loaded = GetMetaFile(path.c_str());
  ASSERT_NE(loaded, 0);
  HMETAFILE copied = CopyMetaFile(loaded, copy.c_str());
  ASSERT_NE(copied, 0);
  HMETAFILE reread = GetMetaFile(copy.c_str());
  ASSERT_NE(reread, 0);
  MemDC a(kW, kH), b(kW, kH);
  PlayMetaFile(a.dc, mf);
  PlayMetaFile(b.dc, reread);
  // Compares the metafile as first recorded with one that has been through two files, so a loss in
  // writing, loading or copying shows here.
  EXPECT_EQ(Differences(a, b), 0);
  HGLOBAL h = GetMetaFileBits(reread);
  EXPECT_EQ(static_cast<const METAHEADER*>(GlobalLock(h))->mtType, 2);  // as the file has it
  GlobalUnlock(h);
  GlobalFree(h);
  // reread is left out because GetMetaFileBits already used it up, and its block was freed above.
  for (HMETAFILE m : {mf, loaded, copied}) EXPECT_TRUE(DeleteMetaFile(m));
  EXPECT_EQ(GetMetaFile(dir.File("none.wmf").c_str()), 0);
}

TEST(GdiMetafile, PictureOnTheClipboard) {
  HDC mdc = CreateMetaFile(nullptr);
  Rectangle(mdc, 0, 0, 10, 10);
  HMETAFILE mf = CloseMetaFile(mdc);
  HGLOBAL pict = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
  auto* mp = static_cast<METAFILEPICT*>(GlobalLock(pict));
  *mp = METAFILEPICT{MM_TEXT, 10, 10, mf};
  GlobalUnlock(pict);
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  // Once this succeeds the clipboard owns both the block and the metafile named in it, so the test
  // deletes neither.
  ASSERT_TRUE(SetClipboardData(CF_METAFILEPICT, pict));
  CloseClipboard();
  ASSERT_TRUE(OpenClipboard(0));
  HGLOBAL got = GetClipboardData(CF_METAFILEPICT);
  ASSERT_NE(got, 0);
  // The structure is copied out while the block is locked, so the handle in it can still be used
  // after the clipboard is closed.
  METAFILEPICT p = *static_cast<METAFILEPICT*>(GlobalLock(got));
  GlobalUnlock(got);
  CloseClipboard();
  MemDC m(20, 20);
  EXPECT_TRUE(PlayMetaFile(m.dc, p.hMF));
  // The default black pen draws the edge and the default white brush fills the inside.
  EXPECT_EQ(m.At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(m.At(5, 5), RGB(255, 255, 255));
  // Emptying the clipboard frees the picture and the metafile in it.
  ASSERT_TRUE(OpenClipboard(0));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_FALSE(PlayMetaFile(m.dc, p.hMF));
  EXPECT_FALSE(DeleteMetaFile(p.hMF));
}

// ---- Damaged metafiles --------------------------------------------------------------------
struct Builder {
  // Holds the records only; Make puts the header in front.
  std::vector<uint16_t> w;
  // Appends one record: its size in words, low half first, then the function and parameters. The
  // size includes those three leading words, so a rectangle with four parameters gets 7. A size of
  // zero or more is written as given, which lets a case state a false length.
  void Rec(WORD fn, std::vector<uint16_t> p, long size = -1) {
    DWORD n = size < 0 ? DWORD(3 + p.size()) : DWORD(size);
    w.push_back(WORD(n & 0xFFFF));
    w.push_back(WORD(n >> 16));
    w.push_back(fn);
    w.insert(w.end(), p.begin(), p.end());
  }
  // Builds a header and the records into one block. The total counts both: with a single rectangle
  // it is 9 + 7 = 16 words, or 32 bytes. objects sets the number of handle slots, headerWords can
  // be falsified, and the largest-record field stays zero.
  HMETAFILE Make(WORD objects, WORD headerWords = 9) {
    std::vector<uint16_t> all{1, headerWords, 0x0300, 0, 0, objects, 0, 0, 0};
    all.insert(all.end(), w.begin(), w.end());
    DWORD total = DWORD(all.size());
    all[3] = WORD(total & 0xFFFF);
    all[4] = WORD(total >> 16);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(all.size() * 2));
    std::memcpy(GlobalLock(h), all.data(), all.size() * 2);
    GlobalUnlock(h);
    return SetMetaFileBits(h);
  }
};

// A black rectangle at (0, 0), the damage, then one at (10, 0).
struct Case {
  const char* name;
  void (*damage)(Builder&);
  // Tells whether playback is expected to get past the damage and reach the second rectangle.
  bool secondDrawn;
};

// The first two cases falsify the record length, so the start of the next record cannot be found
// and playback ends. The others have a true length and bad contents, so only that record is lost.
const Case kCases[] = {
    {"record longer than the data", [](Builder& b) { b.Rec(META_RECTANGLE, {4, 14, 0, 10}, 100000); }, false},
    {"record shorter than its header", [](Builder& b) { b.Rec(META_RECTANGLE, {}, 2); }, false},
    {"object index past the table", [](Builder& b) { b.Rec(META_SELECTOBJECT, {50}); }, true},
    {"deleting a free slot", [](Builder& b) { b.Rec(META_DELETEOBJECT, {0}); b.Rec(META_DELETEOBJECT, {9}); }, true},
    {"polygon count past the record", [](Builder& b) { b.Rec(META_POLYGON, {1000, 1, 1, 5, 5, 1, 5}); }, true},
    {"polypolygon counts past the record", [](Builder& b) { b.Rec(META_POLYPOLYGON, {2, 3, 60000, 1, 1, 5, 5, 1, 5}); }, true},
    {"text count past the record", [](Builder& b) { b.Rec(META_TEXTOUT, {500, 0x4141, 2, 2}); }, true},
    {"ext text count past the record", [](Builder& b) { b.Rec(META_EXTTEXTOUT, {2, 2, 300, ETO_OPAQUE, 0, 0, 5}); }, true},
    {"DIB larger than its record",
     [](Builder& b) {
       // The DIB claims 1000 x 1000 pixels at 24 bits, about 3,000,000 bytes, but the record ends
       // 20 bytes into the 40-byte header.
       b.Rec(META_STRETCHDIB, {0x0020, 0x00CC, 0, 100, 100, 0, 0, 10, 10, 0, 0, 40, 0, 1000, 0, 1000, 0, 1, 24, 0, 0});
     },
     true},
    {"DIB header cut short", [](Builder& b) { b.Rec(META_DIBBITBLT, {0x0020, 0x00CC, 0, 0, 4, 4, 0, 0, 40, 0}); }, true},
    {"pattern brush DIB cut short", [](Builder& b) { b.Rec(META_DIBCREATEPATTERNBRUSH, {BS_DIBPATTERN, 0, 40, 0, 8}); }, true},
    {"region scans past the record",
     [](Builder& b) {
       // Announces 40 scans, the first with 400 entries, yet the data stops after that scan's top
       // and bottom.
       b.Rec(META_CREATEREGION, {0, 6, 0, 0, 100, 40, 4, 0, 0, 5, 5, 400, 0, 5});
       b.Rec(META_DELETEOBJECT, {0});
     },
     true},
    {"palette count past the record", [](Builder& b) { b.Rec(META_CREATEPALETTE, {0x300, 900, 0, 0}); b.Rec(META_DELETEOBJECT, {0}); }, true},
    {"restoring past the caller's state", [](Builder& b) { b.Rec(META_RESTOREDC, {WORD(-5)}); b.Rec(META_RESTOREDC, {1}); }, true},
    {"scaling by zero", [](Builder& b) { b.Rec(META_SETMAPMODE, {MM_ANISOTROPIC}); b.Rec(META_SCALEWINDOWEXT, {0, 1, 0, 1}); b.Rec(META_SETMAPMODE, {MM_TEXT}); }, true},
    {"bitmap blit with a short bitmap", [](Builder& b) { b.Rec(META_BITBLT, {0x0020, 0x00CC, 0, 0, 8, 8, 0, 0, 1, 8, 8, 2, 0x0101}); }, true},
    {"unknown record", [](Builder& b) { b.Rec(0x0999, {1, 2, 3}); }, true},
    {"creations past the table",
     [](Builder& b) {
       // The table has two slots, so the third brush finds none free. Slot 1 must still hold the
       // second brush, and once slot 0 is deleted the pen must land there. The second rectangle is
       // then filled black without an outline.
       for (int i = 0; i < 3; ++i) b.Rec(META_CREATEBRUSHINDIRECT, {BS_SOLID, 0, 0, 0});
       b.Rec(META_SELECTOBJECT, {1});
       b.Rec(META_DELETEOBJECT, {0});
       b.Rec(META_CREATEPENINDIRECT, {PS_NULL, 0, 0, 0, 0});
       b.Rec(META_SELECTOBJECT, {0});
     },
     true},
};

TEST(GdiMetafile, DamagedRecordsAreSkipped) {
  for (const Case& c : kCases) {
    Builder b;
    // Selecting an empty slot must leave the caller's black brush in place, or the first rectangle
    // would not come out black.
    b.Rec(META_SELECTOBJECT, {0});  // slot 0 is empty here
    b.Rec(META_RECTANGLE, {4, 4, 0, 0});
    c.damage(b);
    b.Rec(META_RECTANGLE, {4, 14, 0, 10});
    b.Rec(0, {});
    HMETAFILE mf = b.Make(2);
    ASSERT_NE(mf, 0) << c.name;
    MemDC m(20, 8);
    SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
    // No record sets this colour, so a different value after playback would mean the records had
    // reached the caller's own state.
    SetTextColor(m.dc, RGB(1, 2, 3));
    EXPECT_TRUE(PlayMetaFile(m.dc, mf)) << c.name;
    EXPECT_EQ(m.At(1, 1), RGB(0, 0, 0)) << c.name;
    // The second rectangle covers x from 10 to 13, so this pixel stays white if playback stopped
    // at the damage.
    EXPECT_EQ(m.At(11, 1), c.secondDrawn ? RGB(0, 0, 0) : RGB(255, 255, 255)) << c.name;
    EXPECT_EQ(GetTextColor(m.dc), RGB(1, 2, 3)) << c.name;
    DeleteMetaFile(mf);
  }
}

TEST(GdiMetafile, DamagedHeaderIsRefused) {
  Builder b;
  b.Rec(META_RECTANGLE, {4, 4, 0, 0});
  // The header claims 60000 words, far more than the block holds. The handle is not checked here;
  // what matters is that playback fails.
  HMETAFILE mf = b.Make(0, 60000);
  MemDC m(8, 8);
  EXPECT_FALSE(PlayMetaFile(m.dc, mf));
  DeleteMetaFile(mf);
  // Six bytes cannot hold the 18-byte header. After the refusal the block still belongs to the
  // caller, who frees it.
  HGLOBAL tiny = GlobalAlloc(GMEM_MOVEABLE, 6);
  EXPECT_EQ(SetMetaFileBits(tiny), 0);
  GlobalFree(tiny);
}

}  // namespace

namespace {

TEST(GdiMetafile, PaletteChangesOfASelectedPaletteAreRecorded) {
  // LOGPALETTE declares room for one entry, so this mirrors its layout with two. PC_RESERVED marks
  // entry 0 as one that AnimatePalette may change.
  struct {
    WORD version, count;
    PALETTEENTRY e[2];
  } lp{0x300, 2, {{255, 0, 0, PC_RESERVED}, {0, 255, 0, 0}}};
  HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
  // Has the same contents as pal, so only being selected in the metafile DC can decide which
  // palette's changes are recorded.
  HPALETTE other = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
  HDC mdc = CreateMetaFile(nullptr);
  SelectPalette(mdc, pal, FALSE);
  RealizePalette(mdc);
  PALETTEENTRY blue{0, 0, 255, 0};
  SetPaletteEntries(pal, 1, 1, &blue);
  AnimatePalette(pal, 0, 1, &blue);
  ResizePalette(pal, 4);
  SetPaletteEntries(other, 0, 1, &blue);  // not selected there: not recorded
  // Selecting another palette ends the recording of changes to pal, and itself adds a second pair
  // of create and select records.
  SelectPalette(mdc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
  HMETAFILE mf = CloseMetaFile(mdc);
  std::vector<WORD> seen;
  MemDC m(4, 4);
  EnumMetaFile(m.dc, mf, [](HDC hdc, HANDLETABLE* t, METARECORD* r, int n, LPARAM p) -> int {
    reinterpret_cast<std::vector<WORD>*>(p)->push_back(r->rdFunction);
    // Each record is also played, so that the handle table is filled and later palette records
    // find the palette they refer to.
    PlayMetaFileRecord(hdc, t, r, UINT(n));
    return 1;
  }, LPARAM(&seen));
  // The first selection yields the create and select pair, then come realize, set, animate and
  // resize in call order. A second META_SETPALENTRIES would mean the change to the unselected
  // palette had leaked in.
  std::vector<WORD> want{META_CREATEPALETTE, META_SELECTPALETTE, META_REALIZEPALETTE, META_SETPALENTRIES,
                         META_ANIMATEPALETTE, META_RESIZEPALETTE, META_CREATEPALETTE, META_SELECTPALETTE};
  EXPECT_EQ(seen, want);
  EXPECT_TRUE(PlayMetaFile(m.dc, mf));
  DeleteMetaFile(mf);
  DeleteObject(pal);
  DeleteObject(other);
}

}  // namespace
