// The outputs besides the window: drawing into a context or a new bitmap, the clipboard and
// printing.
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "fixture.h"
#include "peers.h"

namespace {

LOGBRUSH Solid(COLORREF c) { return LOGBRUSH{BS_SOLID, c, 0}; }

// A square drawing filled red, with a 10-unit black line along its top.
std::string Square() {
  // A null pen draws no outline, and the rectangle runs one unit past the box so that the fill
  // reaches the right and bottom edges. At 1000 units to the inch the drawing is one inch square.
  VectorItems a;
  a.Record(SOVA_PEN, LOGPEN{PS_NULL, {0, 0}, 0})
      .Record(SOVA_BRUSH, Solid(RGB(255, 0, 0)))
      .Record(SOVO_RECTANGLE, SOVRECT{0, 0, 1001, 1001});
  return DrawingScript(Header(0, 0, 1000, 1000, 1000, 1000), {a});
}

// A section with a display block but no window, for the draw message. The directory is declared
// before the reader so that it is destroyed after it, when the reader is done with the file.
struct Picture {
  ScopedTempDir dir;
  std::unique_ptr<ReaderHost> reader;
  std::vector<BYTE> block = std::vector<BYTE>(sizeof(LVMDISPLAYINFO), 0);
  explicit Picture(const std::string& script) {
    std::string path = dir.File("p.script");
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the reader opens it.
    std::ofstream(path, std::ios::binary) << script;
    reader = std::make_unique<ReaderHost>(ScriptReaderModule(), path, int16_t(SCRIPT_FORMAT_ID));
    Block()->header.filter = reader->filter();
    Block()->header.formatId = SCRIPT_FORMAT_ID;
  }
  LVMDISPLAYINFO* Block() { return reinterpret_cast<LVMDISPLAYINFO*>(block.data()); }
  void Draw(PLXDRAWINFO* d) { LVMDEWNDPROC(0, PLXD_DRAWTODC, 0, reinterpret_cast<LPARAM>(d), Block()); }
};

// Fills a draw request for a w x h destination at the origin. With direct 0 the engine answers
// with a new bitmap in the record, which the caller must delete. The flags go in by byte offset.
PLXDRAWINFO Record(HDC dc, WORD direct, int w, int h, WORD flags) {
  PLXDRAWINFO d = {};
  d.direct = direct;
  d.dc = dc;
  d.dest[2] = int16_t(w);
  d.dest[3] = int16_t(h);
  std::memcpy(reinterpret_cast<BYTE*>(&d) + PLXDI_FLAGS, &flags, sizeof flags);
  return d;
}

TEST(VectorOutput, DrawToBitmapKeepsProportionsAndCentres) {
  Picture pic(Square());
  HDC screen = GetDC(0);
  PLXDRAWINFO d = Record(screen, 0, 200, 100, PLXDIF_KEEPASPECT | PLXDIF_CENTRE);
  pic.Draw(&d);
  ASSERT_NE(d.bitmap, 0);
  EXPECT_EQ(d.width, 200);
  EXPECT_EQ(d.height, 100);
  EXPECT_EQ(d.palette, 0);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, d.bitmap);
  // Kept in proportion, the square becomes 100 x 100 in a 200 x 100 bitmap, and centring puts it
  // at x 50 to 149. The samples at 52 and 147 sit just inside its edges, those at 20 and 180 well
  // outside.
  EXPECT_EQ(GetPixel(mem, 20, 50), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mem, 52, 50), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(mem, 147, 50), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(mem, 180, 50), RGB(255, 255, 255));
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(d.bitmap);
  // Stretched without the flags.
  Picture again(Square());
  PLXDRAWINFO s = Record(screen, 0, 200, 100, 0);
  again.Draw(&s);
  mem = CreateCompatibleDC(screen);
  old = SelectObject(mem, s.bitmap);
  EXPECT_EQ(GetPixel(mem, 2, 50), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(mem, 197, 50), RGB(255, 0, 0));
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(s.bitmap);
  ReleaseDC(0, screen);
}

TEST(VectorOutput, DrawToDCWithNothingToDrawDrawsNothing) {
  // A destination or natural size of nothing divides by nothing: no bitmap, no drawing.
  Picture pic(Square());
  HDC screen = GetDC(0);
  PLXDRAWINFO d = Record(screen, 0, 0, 100, 3);
  pic.Draw(&d);
  EXPECT_EQ(d.bitmap, 0);
  Picture cropped(Square());
  PLXDRAWINFO c = Record(screen, 0, 100, 100, 0);
  // Cropping 60 from the left and 60 from the right of a natural width of 100 leaves -20, so
  // nothing remains to scale by although the destination itself is valid.
  const LONG natural = 100, crop = 60;
  std::memcpy(reinterpret_cast<BYTE*>(&c) + PLXDI_NATURALWIDTH, &natural, 4);
  std::memcpy(reinterpret_cast<BYTE*>(&c) + PLXDI_NATURALHEIGHT, &natural, 4);
  std::memcpy(reinterpret_cast<BYTE*>(&c) + PLXDI_CROPLEFT, &crop, 4);
  std::memcpy(reinterpret_cast<BYTE*>(&c) + PLXDI_CROPRIGHT, &crop, 4);
  cropped.Draw(&c);
  EXPECT_EQ(c.bitmap, 0);
  ReleaseDC(0, screen);
}

// Counts the formats on the clipboard, which the caller must have opened. Enumeration starts from
// 0 and gives 0 again after the last format.
int Formats() {
  int n = 0;
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) ++n;
  return n;
}

TEST(VectorOutput, CopyOfAllHasTheMetafileACopyOfAPartNot) {
  ScopedOptions mode(LVMS_STRETCH);
  VectorHost host(200, 200);
  // Flags 0 in the header replace the default CHVF_RGB, and the brush names entry 1 of the
  // palette, so this drawing has a palette to copy.
  host.Show(DrawingScript(Header(0, 0, 1000, 1000, 1000, 1000, 0),
                          {VectorItems().Record(SOVA_BRUSH, Solid(PALETTEINDEX(1))).Record(SOVO_RECTANGLE, SOVRECT{0, 0, 500, 500})},
                          "palette\npal 0 0 0\npal 0 0 200\nendpalette\n"));
  host.Repaint();
  host.Send(PLXVW_COPY);
  EXPECT_FALSE(host.block()->selectionShown);
  ASSERT_TRUE(OpenClipboard(host.display()));
  EXPECT_EQ(Formats(), 4);
  auto* pict = static_cast<METAFILEPICT*>(GlobalLock(GetClipboardData(CF_METAFILEPICT)));
  ASSERT_NE(pict, nullptr);
  EXPECT_EQ(pict->xExt, 2540);  // 1000 units at 1000 to the inch
  GlobalUnlock(GetClipboardData(CF_METAFILEPICT));
  auto* dib = static_cast<BITMAPINFOHEADER*>(GlobalLock(GetClipboardData(CF_DIB)));
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->biWidth, 201);
  EXPECT_EQ(dib->biBitCount, 24);
  GlobalUnlock(GetClipboardData(CF_DIB));
  CloseClipboard();
  // A part: no metafile picture.
  host.Send(WM_LBUTTONDOWN, 0, MAKELONG(10, 10));
  host.Send(WM_MOUSEMOVE, 0, MAKELONG(59, 39));
  host.Send(WM_LBUTTONUP, 0, MAKELONG(59, 39));
  host.Send(PLXVW_COPY);
  ASSERT_TRUE(OpenClipboard(host.display()));
  EXPECT_EQ(GetClipboardData(CF_METAFILEPICT), 0);
  BITMAP bm;
  ASSERT_TRUE(GetObject(GetClipboardData(CF_BITMAP), sizeof bm, &bm));
  // The selection runs from 10 to 59 and from 10 to 39, and the bitmap is the difference plus 2:
  // 49 + 2 = 51 wide and 29 + 2 = 31 high. The whole 200-pixel window, 0 to 199, gave 201 above by
  // the same sum.
  EXPECT_EQ(bm.bmWidth, 51);
  EXPECT_EQ(bm.bmHeight, 31);
  EXPECT_NE(GetClipboardData(CF_PALETTE), 0);
  CloseClipboard();
}

// Prints onto a context kept in twips as the view keeps the printer's: a 4 x 3 inch page.
std::string PrintTrace(VectorHost& host, WORD aspect, WORD border, WORD whole) {
  // The options are global, so they are saved here and put back before returning, or a later print
  // would inherit this one's aspect and border.
  LVMOPTIONS saved = g_lvmOptions;
  g_lvmOptions.printAspect = aspect;
  g_lvmOptions.printBorder = border;
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(0, screen);
  SetMapMode(dc, MM_TWIPS);
  PLXPRINTINFO info = {};
  info.dc = dc;
  info.wholeSection = whole;
  info.page[2] = 4 * 1440;
  info.page[3] = 3 * 1440;
  // Tracing starts after the mapping mode is set, so the trace holds what the print message does
  // and not this set-up.
  PlxSetTrace(dc, TRUE);
  host.Send(PLXD_PRINT, 0, reinterpret_cast<LPARAM>(&info));
  std::string t = PlxGetTrace(dc);
  DeleteDC(dc);
  g_lvmOptions = saved;
  return t;
}

// The newline makes the match end where the traced line ends, so an expected "288 288" does not
// match a longer number that begins the same way.
bool Has(const std::string& trace, const std::string& line) { return trace.find(line + "\n") != std::string::npos; }

TEST(VectorOutput, PrintFitsTheDrawingOrItsSelectionToThePage) {
  ScopedOptions mode(LVMS_FIT);
  VectorHost host(200, 200);
  host.Show(Square());
  // Kept proportions: the 384 x 288 pixel page takes a 288-pixel square.
  std::string kept = PrintTrace(host, 1, 0, 1);
  EXPECT_TRUE(Has(kept, "SetViewportExt 288 288")) << kept;
  EXPECT_TRUE(Has(kept, "Rectangle 0 0 1001 1001"));
  // Without a border the print makes no PatBlt call at all, so one search covers all four edges.
  EXPECT_EQ(kept.find("PatBlt"), std::string::npos);
  // Stretched to the margins, with a border of one pixel at 96 to the inch.
  std::string stretched = PrintTrace(host, 0, 1, 1);
  EXPECT_TRUE(Has(stretched, "SetViewportExt 384 288")) << stretched;
  EXPECT_TRUE(Has(stretched, "PatBlt -1 -1 387 1 000042")) << stretched;
  // The selection of a zoomed view prints the same logical part at page size: magnified 2:1
  // about the centre, the window shows the middle half, which fills the page.
  host.Send(WM_LBUTTONDOWN, 0, MAKELONG(0, 0));
  host.Send(WM_MOUSEMOVE, 0, MAKELONG(99, 99));
  host.Send(WM_LBUTTONUP, 0, MAKELONG(99, 99));
  // Command 10 magnifies. The selection before it spans half the window each way, which gives the
  // 2:1, and the one after it takes in the whole window.
  host.Send(PLXD_DOMENUITEM, 0, 10);
  host.Send(WM_LBUTTONDOWN, 0, MAKELONG(0, 0));
  host.Send(WM_MOUSEMOVE, 0, MAKELONG(199, 199));
  host.Send(WM_LBUTTONUP, 0, MAKELONG(199, 199));
  std::string part = PrintTrace(host, 1, 0, 0);
  // The visible middle half has to fill the 288-pixel square, so the whole drawing is mapped to
  // 576 x 576. A quarter of that, 144, lies off the page on the left and at the top, hence the
  // origin of -144.
  EXPECT_TRUE(Has(part, "SetViewportExt 576 576")) << part;
  EXPECT_TRUE(Has(part, "SetViewportOrg -144 -144")) << part;
}

TEST(VectorOutput, PrintedPageReadBack) {
  PLX_REQUIRE_TOOLS("pdftoppm");
  ScopedOptions mode(LVMS_FIT);
  VectorHost host(200, 200);
  host.Show(Square());
  ScopedTempDir dir;
  std::string pdf = dir.File("page.pdf");
  // The output path is set before the printer context is created and cleared after the context is
  // deleted, so later contexts do not write to this file.
  PlxSetPrintFile(pdf.c_str());
  HDC dc = CreateDC("PLXPDF", "PDF Printer", "FILE:", nullptr);
  ASSERT_NE(dc, 0);
  Escape(dc, STARTDOC, 4, "page", nullptr);
  SetMapMode(dc, MM_TWIPS);
  PLXPRINTINFO info = {};
  info.dc = dc;
  info.wholeSection = 1;
  info.page[2] = 4 * 1440;
  info.page[3] = 4 * 1440;
  host.Send(PLXD_PRINT, 0, reinterpret_cast<LPARAM>(&info));
  // NEWFRAME ends the page and ENDDOC the document. The file is read back only after both and
  // after the context is gone.
  Escape(dc, NEWFRAME, 0, nullptr, nullptr);
  Escape(dc, ENDDOC, 0, nullptr, nullptr);
  DeleteDC(dc);
  PlxSetPrintFile(nullptr);
  std::string ppm = dir.File("page");
  ASSERT_EQ(std::system(("pdftoppm -r 10 -singlefile '" + pdf + "' '" + ppm + "'").c_str()), 0);
  std::ifstream in(ppm + ".ppm", std::ios::binary);
  std::string magic;
  int w, h, maxv;
  in >> magic >> w >> h >> maxv;
  // One whitespace byte separates the header from the binary pixels. It is skipped by hand, as the
  // formatted reads above stop in front of it.
  in.get();
  std::string px((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GE(px.size(), size_t(w * h * 3));
  // Pixels are 3 bytes each, row by row from the top. The limits are loose so that small colour
  // changes in rendering still count as red.
  auto red = [&](int x, int y) {
    const auto* p = reinterpret_cast<const unsigned char*>(px.data()) + 3 * (y * w + x);
    return p[0] > 200 && p[1] < 60 && p[2] < 60;
  };
  // 4 inches at 10 dots to the inch from the page's corner.
  EXPECT_TRUE(red(20, 20));
  // The square ends 40 pixels from the corner, so x 20 is its middle and x 60, 6 inches across, is
  // bare paper.
  EXPECT_FALSE(red(60, 20));
}

}  // namespace
