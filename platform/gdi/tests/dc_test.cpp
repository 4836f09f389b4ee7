// Device contexts: kinds, saved states, device capabilities, mapping modes.
#include "gdi/gdi_user.h"
#include "gdi/windowdc.h"
#include "gdi_test_util.h"

namespace {

TEST(GdiDC, DisplayInformationAndMemoryDCs) {
  HDC disp = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  // The lower-case name checks that the device name is matched without regard to case.
  HDC ic = CreateIC("display", nullptr, nullptr, nullptr);
  ASSERT_NE(disp, 0);
  ASSERT_NE(ic, 0);
  EXPECT_EQ(CreateDC("NOSUCH", nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(GetObjectType(disp), DWORD(OBJ_DC));
  HDC mem = CreateCompatibleDC(disp);
  EXPECT_EQ(GetObjectType(mem), DWORD(OBJ_MEMDC));
  // A new memory DC holds a 1x1 monochrome bitmap.
  HBITMAP bm = CreateCompatibleBitmap(mem, 5, 5);
  BITMAP info;
  GetObject(bm, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1);
  DeleteObject(bm);
  // Compatible bitmaps take their depth from the DC passed in: 1 bit from the fresh memory DC
  // above, 32 bits from the display.
  bm = CreateCompatibleBitmap(disp, 5, 5);
  GetObject(bm, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 32);
  HGDIOBJ old = SelectObject(mem, bm);
  EXPECT_EQ(GetObjectType(old), DWORD(OBJ_BITMAP));
  // A bitmap lives in one memory DC at a time and cannot go into a screen DC.
  HDC mem2 = CreateCompatibleDC(disp);
  EXPECT_EQ(SelectObject(mem2, bm), 0);
  EXPECT_EQ(SelectObject(disp, bm), 0);
  EXPECT_FALSE(DeleteObject(bm));
  // Putting the original bitmap back frees bm, so the deletion that was refused a moment ago now
  // succeeds.
  SelectObject(mem, old);
  EXPECT_TRUE(DeleteObject(bm));
  // An information DC answers but draws nothing.
  RECT r{0, 0, 4, 4};
  // The call still reports success on an information DC; only the pixel read below shows that
  // there is no surface behind it.
  EXPECT_EQ(FillRect(ic, &r, HBRUSH(GetStockObject(BLACK_BRUSH))), 1);
  EXPECT_EQ(GetPixel(ic, 0, 0), CLR_INVALID);
  EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 1024);
  for (HDC h : {disp, ic, mem, mem2}) EXPECT_TRUE(DeleteDC(h));
  // mem was deleted in the loop, so a second deletion must fail.
  EXPECT_FALSE(DeleteDC(mem));
}

TEST(GdiDC, DeviceCaps) {
  HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  // Some values follow from others: at 96 dpi, 1024 pixels are 1024 * 25.4 / 96 = 270.9 mm, cut to
  // 270, and 768 pixels are 203.2 mm, cut to 203. ASPECTXY is the diagonal of 36 by 36, 50.9,
  // rounded to 51.
  struct Cap {
    int index, value;
  } caps[] = {{HORZRES, 1024},          {VERTRES, 768},       {LOGPIXELSX, 96},  {LOGPIXELSY, 96},
              {BITSPIXEL, 32},          {PLANES, 1},          {TECHNOLOGY, DT_RASDISPLAY},
              {HORZSIZE, 270},          {VERTSIZE, 203},      {NUMCOLORS, -1},   {SIZEPALETTE, 0},
              {NUMRESERVED, 0},         {COLORRES, 24},       {ASPECTX, 36},     {ASPECTY, 36},
              {ASPECTXY, 51},           {CLIPCAPS, CP_REGION}};
  for (const Cap& c : caps) EXPECT_EQ(GetDeviceCaps(dc, c.index), c.value) << c.index;
  int rc = GetDeviceCaps(dc, RASTERCAPS);
  EXPECT_TRUE(rc & RC_BITBLT);
  EXPECT_TRUE(rc & RC_STRETCHDIB);
  EXPECT_FALSE(rc & RC_PALETTE);
  EXPECT_TRUE(GetDeviceCaps(dc, CURVECAPS) & CC_ROUNDRECT);
  EXPECT_TRUE(GetDeviceCaps(dc, TEXTCAPS) & TC_CR_ANY);
  int nextBand = 3;
  // QUERYESCSUPPORT takes the number of another escape as its input; 0 means that escape is not
  // supported.
  EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof nextBand, reinterpret_cast<LPCSTR>(&nextBand), nullptr), 0);
  DeleteDC(dc);

  // A 256-colour palette screen.
  PlxSetScreen(800, 600, 120, 8);
  dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 120);
  EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 256);
  EXPECT_EQ(GetDeviceCaps(dc, NUMRESERVED), 20);
  // On a palette device this counts the reserved colours, not the 256 slots reported by
  // SIZEPALETTE.
  EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), 20);
  EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
  // Plain colours map to the nearest reserved colour until a palette is realized.
  EXPECT_EQ(GetNearestColor(dc, RGB(250, 10, 5)), RGB(255, 0, 0));
  // LOGPALETTE already holds one entry, so one extra PALETTEENTRY makes room for two.
  BYTE buf[sizeof(LOGPALETTE) + sizeof(PALETTEENTRY)];
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf);
  lp->palVersion = 0x300;
  lp->palNumEntries = 2;
  lp->palPalEntry[0] = PALETTEENTRY{250, 10, 5, 0};
  // The array is declared with a single element, so the second entry is reached through a plain
  // pointer.
  reinterpret_cast<PALETTEENTRY*>(lp->palPalEntry)[1] = PALETTEENTRY{0, 0, 0, 0};  // reserved already
  HPALETTE pal = CreatePalette(lp);
  HPALETTE old = SelectPalette(dc, pal, FALSE);
  // Only one of the two entries needs a new slot: black matches a reserved colour and is shared.
  EXPECT_EQ(RealizePalette(dc), 1u);
  EXPECT_EQ(GetNearestColor(dc, RGB(250, 10, 5)), RGB(250, 10, 5));
  // PALETTEINDEX(0) names entry 0 of the selected logical palette, not slot 0 of the system
  // palette, which would be a reserved colour.
  EXPECT_EQ(GetNearestColor(dc, PALETTEINDEX(0)), RGB(250, 10, 5));
  PALETTEENTRY sys[256];
  EXPECT_EQ(GetSystemPaletteEntries(dc, 0, 256, sys), 256u);
  // The 20 reserved colours sit ten at each end of the system palette, so slot 10 is the first
  // free one and slot 255 still holds white.
  EXPECT_EQ(sys[10].peRed, 250);
  EXPECT_EQ(sys[255].peRed, 255);
  SelectPalette(dc, old, FALSE);
  DeleteObject(pal);
  DeleteDC(dc);
  PlxSetScreen(1024, 768, 96, 32);
}

// SaveDC pushes the whole state and returns the new depth, counted from 1. RestoreDC takes either
// such a depth or a negative count back from the top, and drops the states it passes.
TEST(GdiDC, SaveAndRestoreStates) {
  MemDC m(4, 4);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 1, 1));
  int first = SaveDC(m.dc);
  EXPECT_EQ(first, 1);
  SelectObject(m.dc, pen);
  SetTextColor(m.dc, RGB(9, 9, 9));
  SetMapMode(m.dc, MM_LOMETRIC);
  int second = SaveDC(m.dc);
  EXPECT_EQ(second, 2);
  SetTextColor(m.dc, RGB(7, 7, 7));
  // -1 pops only the second state: the text colour goes from 7, 7, 7 back to 9, 9, 9, while the
  // pen and mapping mode set before that save stay.
  EXPECT_TRUE(RestoreDC(m.dc, -1));
  EXPECT_EQ(GetTextColor(m.dc), RGB(9, 9, 9));
  EXPECT_EQ(GetMapMode(m.dc), MM_LOMETRIC);
  EXPECT_FALSE(DeleteObject(pen));  // selected
  // State 1 was saved before the pen was selected, so restoring it also releases the pen for
  // deletion.
  EXPECT_TRUE(RestoreDC(m.dc, first));
  EXPECT_EQ(GetTextColor(m.dc), RGB(0, 0, 0));
  EXPECT_EQ(GetMapMode(m.dc), MM_TEXT);
  EXPECT_FALSE(RestoreDC(m.dc, 1));  // already gone
  EXPECT_TRUE(DeleteObject(pen));
}

TEST(GdiMapping, MetricModesAndRoundTrips) {
  MemDC m(4, 4);
  // perInch is the number of logical units in one inch: 254 tenths of a millimetre, 2540
  // hundredths, 100 or 1000 fractions of an inch, or 1440 twips. Each must come to 96 pixels on
  // the 96 dpi screen.
  struct Mode {
    int mode, perInch;
  } modes[] = {{MM_LOMETRIC, 254}, {MM_HIMETRIC, 2540}, {MM_LOENGLISH, 100}, {MM_HIENGLISH, 1000}, {MM_TWIPS, 1440}};
  for (const Mode& md : modes) {
    EXPECT_NE(SetMapMode(m.dc, md.mode), 0);
    // One inch right and down is 96 pixels right and 96 pixels up the page (y grows upwards).
    POINT p{md.perInch, -md.perInch};
    LPtoDP(m.dc, &p, 1);
    EXPECT_EQ(p.x, 96) << md.mode;
    EXPECT_EQ(p.y, 96) << md.mode;
    DPtoLP(m.dc, &p, 1);
    EXPECT_EQ(p.x, md.perInch) << md.mode;
    EXPECT_EQ(p.y, -md.perInch) << md.mode;
  }
  // Extents only change in the two scalable modes.
  SetMapMode(m.dc, MM_TEXT);
  // In MM_TEXT the call reports success but leaves the extents at 1 by 1.
  EXPECT_TRUE(SetWindowExtEx(m.dc, 10, 10, nullptr));
  EXPECT_EQ(GetWindowExt(m.dc), DWORD(MAKELONG(1, 1)));
}

TEST(GdiMapping, AnisotropicIsotropicAndWin16Forms) {
  MemDC m(4, 4);
  SetMapMode(m.dc, MM_ANISOTROPIC);
  EXPECT_EQ(SetWindowOrg(m.dc, 100, 200), DWORD(MAKELONG(0, 0)));
  // The packed return value is the origin set by the line above, with x in the low word and y in
  // the high word.
  EXPECT_EQ(SetWindowOrg(m.dc, 10, 20), DWORD(MAKELONG(100, 200)));
  SetWindowExt(m.dc, 1000, 1000);
  SetViewportExt(m.dc, 100, -50);  // negative: y flips
  SetViewportOrg(m.dc, 5, 60);
  POINT p{110, 120};
  // Device = (logical - window origin) * viewport extent / window extent + viewport origin. For x,
  // (110 - 10) * 100 / 1000 + 5 = 15; for y, (120 - 20) * -50 / 1000 + 60 = 55.
  LPtoDP(m.dc, &p, 1);
  EXPECT_EQ(p.x, 5 + 10);
  EXPECT_EQ(p.y, 60 - 5);
  DPtoLP(m.dc, &p, 1);
  EXPECT_EQ(p.x, 110);
  EXPECT_EQ(p.y, 120);
  EXPECT_EQ(OffsetWindowOrg(m.dc, 5, 5), DWORD(MAKELONG(10, 20)));
  EXPECT_EQ(GetWindowOrg(m.dc), DWORD(MAKELONG(15, 25)));
  // The arguments are x multiplier, x divisor, y multiplier, y divisor: 100 * 2 / 1 = 200 and -50
  // * 1 / 2 = -25. The result is the extent before scaling.
  EXPECT_EQ(ScaleViewportExt(m.dc, 2, 1, 1, 2), DWORD(MAKELONG(100, -50)));
  EXPECT_EQ(GetViewportExt(m.dc), DWORD(MAKELONG(200, -25)));
  SIZE s;
  ScaleWindowExtEx(m.dc, 1, 10, 1, 10, &s);
  EXPECT_EQ(s.cx, 1000);
  POINT o;
  OffsetViewportOrgEx(m.dc, 1, 1, &o);
  EXPECT_EQ(o.x, 5);

  // Isotropic: the viewport shrinks on the axis that would scale more; signs stay.
  SetMapMode(m.dc, MM_ISOTROPIC);
  SetWindowExt(m.dc, 100, 100);
  // The x scale would be 4 and the y scale 2, so x is cut to 200 to match, and y keeps its minus
  // sign.
  SetViewportExt(m.dc, 400, -200);
  EXPECT_EQ(GetViewportExt(m.dc), DWORD(MAKELONG(200, -200)));

  // Shapes follow the mapping: a flipped y axis still fills the same pixels.
  MemDC d(10, 10);
  SetMapMode(d.dc, MM_ANISOTROPIC);
  // With this origin and the extent of -1, device y is 10 - logical y.
  SetViewportOrg(d.dc, 0, 10);
  SetViewportExt(d.dc, 1, -1);
  SetWindowExt(d.dc, 1, 1);
  RECT r{2, 2, 5, 4};  // logical y 2..4 is device y 6..8
  FillRect(d.dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  // With MM_TEXT and a zero origin, logical and device coordinates agree again when the pixels are
  // checked.
  SetMapMode(d.dc, MM_TEXT);
  SetViewportOrg(d.dc, 0, 0);
  EXPECT_EQ(d.At(2, 6), RGB(0, 0, 0));
  EXPECT_EQ(d.At(4, 7), RGB(0, 0, 0));
  EXPECT_EQ(d.At(2, 8), RGB(255, 255, 255));
  EXPECT_EQ(d.At(5, 6), RGB(255, 255, 255));
}

TEST(GdiDraw, FloodFillAndGrayString) {
  MemDC m(10, 10);
  // The null brush leaves the inside white, so the rectangle is a closed black outline on columns
  // and rows 1 and 7.
  SelectObject(m.dc, GetStockObject(NULL_BRUSH));
  Rectangle(m.dc, 1, 1, 8, 8);
  SelectObject(m.dc, GetStockObject(GRAY_BRUSH));
  // FloodFill spreads until it meets the given colour, here the black outline, so the outside
  // stays white.
  EXPECT_TRUE(FloodFill(m.dc, 4, 4, RGB(0, 0, 0)));
  EXPECT_EQ(m.At(2, 2), RGB(128, 128, 128));
  EXPECT_EQ(m.At(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(m.At(1, 1), RGB(0, 0, 0));
  EXPECT_FALSE(FloodFill(m.dc, 1, 1, RGB(0, 0, 0)));  // starts on the border
  SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
  // FLOODFILLSURFACE works the other way round: it spreads over pixels that have the given colour.
  // The white outside turns black, and the outline shields the grey inside.
  EXPECT_TRUE(ExtFloodFill(m.dc, 0, 0, RGB(255, 255, 255), FLOODFILLSURFACE));
  EXPECT_EQ(m.At(9, 9), RGB(0, 0, 0));
  EXPECT_EQ(m.At(2, 2), RGB(128, 128, 128));
  SelectObject(m.dc, GetStockObject(WHITE_BRUSH));

  PlxSetFixedMetricFonts(TRUE);
  MemDC g(20, 20);
  // With no output callback the LPARAM is taken as the text itself. Fixed metrics make the glyph a
  // solid box, so the grey pattern shows plainly: black where x + y is even.
  GrayString(g.dc, HBRUSH(GetStockObject(BLACK_BRUSH)), nullptr, LPARAM("a"), 1, 0, 0, 0, 0);
  // Every other pixel of the glyph box.
  EXPECT_EQ(g.At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(g.At(1, 0), RGB(255, 255, 255));
  EXPECT_EQ(g.At(1, 1), RGB(0, 0, 0));
  PlxSetFixedMetricFonts(FALSE);
}

}  // namespace

TEST(GdiModule, RegisteredAsGdi) {
  GetStockObject(WHITE_BRUSH);
  HMODULE gdi = GetModuleHandle("GDI");
  ASSERT_NE(gdi, 0);
  // Lookup by name must give the same address as the function linked into the test, so both routes
  // reach the same code.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(gdi, "TextOut")), reinterpret_cast<void*>(&TextOut));
}

TEST(GdiPalette, BackgroundRealizationAndAnimation) {
  PlxSetScreen(64, 64, 96, 8);
  // Static, so that the lambda below can write to it without a capture.
  static HWND changedBy = 0;
  plx::gdi::SetPaletteChangedHook([](HWND w) { changedBy = w; });
  HDC screen = plx::gdi::CreateWindowDC(5, 0, 0, {RECT{0, 0, 64, 64}});
  auto make = [](BYTE r, BYTE flags) {
    // One entry fits in LOGPALETTE itself. The buffer ends with this call, which is fine because
    // CreatePalette makes its own copy.
    BYTE buf[sizeof(LOGPALETTE)];
    auto* lp = reinterpret_cast<LOGPALETTE*>(buf);
    lp->palVersion = 0x300;
    lp->palNumEntries = 1;
    lp->palPalEntry[0] = PALETTEENTRY{r, 1, 2, flags};
    return CreatePalette(lp);
  };
  // PC_RESERVED marks the foreground entry as one that AnimatePalette may change; the background
  // entry has no such flag.
  HPALETTE fg = make(101, PC_RESERVED), bg = make(202, 0);
  SelectPalette(screen, fg, FALSE);
  EXPECT_EQ(RealizePalette(screen), 1u);
  // The hook receives the window number given to CreateWindowDC above.
  EXPECT_EQ(changedBy, 5);
  // TRUE selects the palette as a background one, so realizing it may use free slots but must not
  // displace the foreground colours. Both exact matches below depend on that.
  SelectPalette(screen, bg, TRUE);
  EXPECT_EQ(RealizePalette(screen), 1u);  // added beside the foreground palette's entry
  EXPECT_EQ(GetNearestColor(screen, RGB(101, 1, 2)), RGB(101, 1, 2));
  EXPECT_EQ(GetNearestColor(screen, RGB(202, 1, 2)), RGB(202, 1, 2));
  // Animating the reserved entry recolours what the screen shows in it.
  SelectPalette(screen, fg, FALSE);
  RECT r{0, 0, 4, 4};
  // The brush refers to entry 0 of whichever palette is selected, so the fill stores a palette
  // slot rather than a fixed colour.
  HBRUSH b = CreateSolidBrush(PALETTEINDEX(0));
  FillRect(screen, &r, b);
  EXPECT_EQ(GetPixel(screen, 1, 1), RGB(101, 1, 2));
  PALETTEENTRY to{9, 8, 7, PC_RESERVED};
  AnimatePalette(fg, 0, 1, &to);
  // Nothing is drawn between the two reads; the pixel changes because the colour behind its slot
  // did.
  EXPECT_EQ(GetPixel(screen, 1, 1), RGB(9, 8, 7));
  // fg is still selected here, so the DC goes before the palettes are deleted.
  plx::gdi::DestroyWindowDC(screen);
  plx::gdi::SetPaletteChangedHook(nullptr);
  DeleteObject(b);
  DeleteObject(fg);
  DeleteObject(bg);
  PlxSetScreen(1024, 768, 96, 32);
}
