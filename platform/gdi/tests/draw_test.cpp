// Lines, shapes, brushes and raster operations, checked pixel by pixel on small bitmaps.
#include <functional>
#include <random>

#include "gdi_test_util.h"

namespace {

// The first line covers x 1 to 4. The corner (5, 1) is black only because the second line starts
// there, and that line stops at (5, 2), leaving (5, 3) white.
TEST(GdiDraw, LinesExcludeTheirEndPoint) {
  MemDC m(8, 4);
  MoveTo(m.dc, 1, 1);
  LineTo(m.dc, 5, 1);
  LineTo(m.dc, 5, 3);
  EXPECT_EQ(m.Art(0, 0, 8, 4),
            "........\n"
            ".#####..\n"
            ".....#..\n"
            "........\n");
  // The current position is the end point (5, 3), even though that pixel was not drawn. MoveTo
  // returns the old position packed into a DWORD; MoveToEx stores it through the pointer.
  EXPECT_EQ(MoveTo(m.dc, 0, 0), DWORD(MAKELONG(5, 3)));
  POINT p;
  MoveToEx(m.dc, 2, 2, &p);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(GetCurrentPosition(m.dc), DWORD(MAKELONG(2, 2)));
}

// With a pen the box (1, 1, 6, 5) covers columns 1 to 5 and rows 1 to 4, the outline included.
// Without one the fill covers only columns 1 to 4 and rows 1 to 3.
TEST(GdiDraw, RectangleOutlineAndInterior) {
  MemDC m(8, 7);
  SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
  SelectObject(m.dc, GetStockObject(NULL_PEN));
  Rectangle(m.dc, 1, 1, 6, 5);  // no pen: one pixel less right and bottom
  EXPECT_EQ(m.Art(0, 0, 8, 7),
            "........\n"
            ".####...\n"
            ".####...\n"
            ".####...\n"
            "........\n"
            "........\n"
            "........\n");
  RECT all{0, 0, 8, 7};
  FillRect(m.dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  SelectObject(m.dc, GetStockObject(BLACK_PEN));
  SelectObject(m.dc, GetStockObject(GRAY_BRUSH));
  Rectangle(m.dc, 1, 1, 6, 5);
  // Art shows black as '#', white as '.' and the grey interior as '?', so the exact grey is
  // checked separately below.
  EXPECT_EQ(m.Art(0, 0, 8, 7),
            "........\n"
            ".#####..\n"
            ".#???#..\n"
            ".#???#..\n"
            ".#####..\n"
            "........\n"
            "........\n");
  EXPECT_EQ(m.At(2, 2), RGB(128, 128, 128));
}

TEST(GdiDraw, EllipseIsSymmetricAndInsideItsBox) {
  MemDC m(12, 12);
  SelectObject(m.dc, GetStockObject(NULL_BRUSH));
  // The box covers pixels 1 to 9 on both axes, so the centre is (5, 5) and the mirror of x is 10 -
  // x.
  Ellipse(m.dc, 1, 1, 10, 10);
  std::string art = m.Art(0, 0, 12, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      bool on = m.At(x, y) == RGB(0, 0, 0);
      if (x < 1 || y < 1 || x >= 10 || y >= 10) {
        EXPECT_FALSE(on) << art;
      }
      // For x = 11 the mirror is -1, off the bitmap; that read must merely not come back as black.
      EXPECT_EQ(on, m.At(10 - x, y) == RGB(0, 0, 0)) << x << "," << y << "\n" << art;
      EXPECT_EQ(on, m.At(x, 10 - y) == RGB(0, 0, 0)) << x << "," << y << "\n" << art;
    }
  // The curve must touch its box at the middle of each side, which rules out an ellipse that is
  // symmetric but too small.
  for (POINT p : {POINT{5, 1}, POINT{1, 5}, POINT{9, 5}, POINT{5, 9}}) EXPECT_EQ(m.At(p.x, p.y), RGB(0, 0, 0)) << art;
  EXPECT_EQ(m.At(5, 5), RGB(255, 255, 255));
}

TEST(GdiDraw, ArcsRunCounterClockwise) {
  MemDC m(22, 22);
  // From the right-hand point to the top point: the upper right quarter only.
  Arc(m.dc, 0, 0, 21, 21, 21, 10, 10, 0);
  int upperRight = 0, elsewhere = 0;
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 22; ++x)
      if (m.At(x, y) == RGB(0, 0, 0)) ++((x >= 10 && y <= 10) ? upperRight : elsewhere);
  EXPECT_GT(upperRight, 10);
  EXPECT_EQ(elsewhere, 0) << m.Art(0, 0, 22, 22);
  // A pie from the top to the right covers the other three quarters.
  MemDC p(22, 22);
  SelectObject(p.dc, GetStockObject(BLACK_BRUSH));
  // The same two points in the opposite order: from the top the sweep goes through the left and
  // bottom to the right, so (5, 15) is filled and (15, 5) is not.
  Pie(p.dc, 0, 0, 21, 21, 10, 0, 21, 10);
  EXPECT_EQ(p.At(5, 15), RGB(0, 0, 0));
  EXPECT_EQ(p.At(15, 5), RGB(255, 255, 255));
}

TEST(GdiDraw, PenStylesAndWidths) {
  MemDC m(30, 12);
  HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(m.dc, dot);
  SetBkMode(m.dc, TRANSPARENT);
  MoveTo(m.dc, 0, 1);
  LineTo(m.dc, 12, 1);
  // A dot is three pixels on and three off. Twelve pixels show two full periods, and the
  // transparent gaps keep the white beneath.
  EXPECT_EQ(m.Art(0, 1, 12, 2), "###...###...\n");
  SetBkMode(m.dc, OPAQUE);
  SetBkColor(m.dc, RGB(128, 128, 128));
  MoveTo(m.dc, 0, 2);
  LineTo(m.dc, 6, 2);
  // In opaque mode the gaps take the background colour, here grey, shown as '?'. The seventh pixel
  // is the excluded end point.
  EXPECT_EQ(m.Art(0, 2, 7, 3), "###???.\n");
  HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
  SelectObject(m.dc, wide);
  MoveTo(m.dc, 10, 7);
  LineTo(m.dc, 20, 7);
  int rows = 0;
  // Counting black pixels down the middle column gives the pen's thickness without depending on
  // how the line's ends are shaped.
  for (int y = 0; y < 12; ++y) rows += m.At(15, y) == RGB(0, 0, 0);
  EXPECT_EQ(rows, 5);
  SelectObject(m.dc, old);
  DeleteObject(dot);
  DeleteObject(wide);
}

TEST(GdiDraw, PolygonFillModes) {
  // Consecutive points skip a corner of the star, so the edges cross. They wind twice round the
  // centre (10, 11): ALTERNATE sees an even count and leaves a hole, WINDING fills it. The tip at
  // (10, 3) is wound once and is filled in both modes.
  POINT star[5] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  for (int mode : {ALTERNATE, WINDING}) {
    MemDC m(21, 21);
    SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
    SelectObject(m.dc, GetStockObject(NULL_PEN));
    SetPolyFillMode(m.dc, mode);
    Polygon(m.dc, star, 5);
    EXPECT_EQ(m.At(10, 11), mode == WINDING ? RGB(0, 0, 0) : RGB(255, 255, 255)) << m.Art(0, 0, 21, 21);
    EXPECT_EQ(m.At(10, 3), RGB(0, 0, 0));
  }
}

TEST(GdiDraw, BrushesSolidHatchedPattern) {
  MemDC m(16, 8);
  HBRUSH cross = CreateHatchBrush(HS_CROSS, RGB(0, 0, 0));
  SetBkMode(m.dc, TRANSPARENT);
  SelectObject(m.dc, cross);
  SelectObject(m.dc, GetStockObject(NULL_PEN));
  SetBkColor(m.dc, RGB(128, 128, 128));
  // The null pen takes a pixel off the right and bottom, so 9 by 9 fills exactly one 8x8 hatch
  // cell. Its lines run along row 0 and column 0.
  Rectangle(m.dc, 0, 0, 9, 9);
  EXPECT_EQ(m.Art(0, 0, 8, 2), "########\n#.......\n");
  SetBkMode(m.dc, OPAQUE);
  Rectangle(m.dc, 0, 0, 9, 9);
  // (1, 1) lies between the hatch lines; it takes the background colour only in opaque mode,
  // whereas the transparent fill above ignored that colour.
  EXPECT_EQ(m.At(1, 1), RGB(128, 128, 128));
  // An 8x8 monochrome pattern: 0 bits take the text colour, 1 bits the background colour.
  WORD rows[8] = {0x5500, 0xAA00, 0x5500, 0xAA00, 0x5500, 0xAA00, 0x5500, 0xAA00};
  BYTE bits[16];
  // Monochrome bitmap rows are padded to 16 bits. The pattern byte goes first, as the leftmost
  // pixel is the top bit of the first byte, and the padding byte is zero.
  for (int i = 0; i < 8; ++i) bits[i * 2] = BYTE(rows[i] >> 8), bits[i * 2 + 1] = 0;
  HBITMAP pat = CreateBitmap(8, 8, 1, 1, bits);
  HBRUSH pb = CreatePatternBrush(pat);
  SetTextColor(m.dc, RGB(255, 0, 0));
  SetBkColor(m.dc, RGB(0, 0, 255));
  RECT r{8, 0, 16, 8};
  FillRect(m.dc, &r, pb);
  EXPECT_EQ(m.At(8, 0), RGB(255, 0, 0));  // bit 0 of 0x55's top bit
  EXPECT_EQ(m.At(9, 0), RGB(0, 0, 255));
  // Row 1 is 0xAA, whose top bit is 1, so the colours swap from one row to the next.
  EXPECT_EQ(m.At(8, 1), RGB(0, 0, 255));
  // The brush origin shifts the pattern.
  SetBrushOrg(m.dc, 1, 0);
  FillRect(m.dc, &r, pb);
  // Moved right by one, the pattern puts its column 7 at x = 8; that bit of 0x55 is 1, hence the
  // background colour.
  EXPECT_EQ(m.At(8, 0), RGB(0, 0, 255));
  // cross is still the selected brush and must be replaced before it can be deleted.
  SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(cross);
  DeleteObject(pb);
  DeleteObject(pat);
}

TEST(GdiRop, AllBinaryOperations) {
  // Each pair of bytes, 0xF0 with 0xAA and 0xCC with 0xAA, contains the four combinations of pen
  // and destination bit, so one pixel checks the whole truth table of an operation.
  const uint32_t P = 0x00F0CC, D = 0x00AAAA;  // as COLORREF values with distinct bits
  // Indexed directly by the R2_ value, which runs from 1 to 16; slot 0 is only there to keep the
  // numbers aligned.
  std::function<uint32_t(uint32_t, uint32_t)> ops[17] = {
      nullptr,
      [](uint32_t, uint32_t) { return 0u; },
      [](uint32_t p, uint32_t d) { return ~(p | d); },
      [](uint32_t p, uint32_t d) { return ~p & d; },
      [](uint32_t p, uint32_t) { return ~p; },
      [](uint32_t p, uint32_t d) { return p & ~d; },
      [](uint32_t, uint32_t d) { return ~d; },
      [](uint32_t p, uint32_t d) { return p ^ d; },
      [](uint32_t p, uint32_t d) { return ~(p & d); },
      [](uint32_t p, uint32_t d) { return p & d; },
      [](uint32_t p, uint32_t d) { return ~(p ^ d); },
      [](uint32_t, uint32_t d) { return d; },
      [](uint32_t p, uint32_t d) { return ~p | d; },
      [](uint32_t p, uint32_t) { return p; },
      [](uint32_t p, uint32_t d) { return p | ~d; },
      [](uint32_t p, uint32_t d) { return p | d; },
      [](uint32_t, uint32_t) { return 0xFFFFFFu; },
  };
  for (int rop = R2_BLACK; rop <= R2_WHITE; ++rop) {
    MemDC m(4, 2);
    RECT all{0, 0, 4, 2};
    HBRUSH db = CreateSolidBrush(D);
    FillRect(m.dc, &all, db);
    HPEN pen = CreatePen(PS_SOLID, 1, P);
    SelectObject(m.dc, pen);
    SetROP2(m.dc, rop);
    MoveTo(m.dc, 0, 0);
    LineTo(m.dc, 3, 0);
    // The mask drops the top byte, which ~ sets in the expected value but which is no part of an
    // RGB colour.
    EXPECT_EQ(m.At(1, 0), ops[rop](P, D) & 0xFFFFFF) << "rop2 " << rop;
    // The row below the line must still hold the destination colour.
    EXPECT_EQ(m.At(1, 1), D) << "rop2 " << rop;
    SelectObject(m.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    DeleteObject(db);
  }
}

TEST(GdiRop, All256TernaryOperations) {
  // In each byte, bits 7 to 0 of these constants run through the eight pattern, source and
  // destination combinations in order. The expected byte is therefore the operation index itself:
  // index 0x88 gives 0x888888, which is S & D.
  const COLORREF P = 0xF0F0F0, S = 0xCCCCCC, D = 0xAAAAAA;
  MemDC src(1, 1);
  HBRUSH sb = CreateSolidBrush(S);
  RECT one{0, 0, 1, 1};
  FillRect(src.dc, &one, sb);
  HBRUSH pb = CreateSolidBrush(P), dbr = CreateSolidBrush(D);
  MemDC dst(1, 1);
  // The pattern operand of BitBlt is the brush selected into the destination DC.
  SelectObject(dst.dc, pb);
  for (int op = 0; op < 256; ++op) {
    // Each blit overwrites the single pixel, so the destination operand has to be set again first.
    FillRect(dst.dc, &one, dbr);
    // The low word does not matter for the result; only the operation index does.
    BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, DWORD(op) << 16);
    // Bit i of the index is the result for pattern, source, destination bits (i>>2, i>>1, i).
    uint32_t want = 0;
    for (int bit = 0; bit < 24; ++bit) {
      int i = (((P >> bit) & 1) << 2) | (((S >> bit) & 1) << 1) | ((D >> bit) & 1);
      want |= uint32_t((op >> i) & 1) << bit;
    }
    EXPECT_EQ(dst.At(0, 0), want) << "rop3 " << op;
  }
  // The named codes are checked against formulas written out by hand, independently of the index
  // arithmetic above.
  struct Named {
    DWORD rop;
    COLORREF want;
  } named[] = {{SRCCOPY, S},           {SRCAND, S & D},          {SRCPAINT, S | D},     {SRCINVERT, S ^ D},
               {SRCERASE, S & ~D},     {NOTSRCCOPY, ~S},         {NOTSRCERASE, ~(S | D)}, {MERGECOPY, P & S},
               {MERGEPAINT, ~S | D},   {PATCOPY, P},             {PATPAINT, P | ~S | D}, {PATINVERT, P ^ D},
               {DSTINVERT, ~D},        {BLACKNESS, 0},           {WHITENESS, 0xFFFFFF}};
  for (const Named& n : named) {
    FillRect(dst.dc, &one, dbr);
    BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, n.rop);
    EXPECT_EQ(dst.At(0, 0), n.want & 0xFFFFFF) << std::hex << n.rop;
  }
  SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(sb);
  DeleteObject(pb);
  DeleteObject(dbr);
}

TEST(GdiRop, XorTwiceAndInvertTwiceRestoreEveryPixel) {
  MemDC m(40, 40);
  // The fixed seed makes the background the same on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int i = 0; i < 40; ++i) {
    // The mask keeps the top byte zero, so the number is a plain RGB value and not a palette
    // reference.
    HBRUSH b = CreateSolidBrush(rng() & 0xFFFFFF);
    RECT r{int(rng() % 40), int(rng() % 40), int(rng() % 40), int(rng() % 40)};
    // The corners are random, so they are put in order to give a rectangle with no negative width
    // or height.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    FillRect(m.dc, &r, b);
    DeleteObject(b);
  }
  std::vector<COLORREF> before;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) before.push_back(m.At(x, y));
  HPEN wide = CreatePen(PS_SOLID, 3, RGB(10, 200, 30));
  HPEN dash = CreatePen(PS_DASH, 1, RGB(200, 20, 30));
  HBRUSH hb = CreateHatchBrush(HS_DIAGCROSS, RGB(5, 6, 7));
  // Since (d ^ p) ^ p = d, a second identical pass undoes the first. This holds only if each shape
  // touches the same pixels the same number of times in both passes; a pixel drawn by one pass
  // alone would show up in the comparison.
  SetROP2(m.dc, R2_XORPEN);
  POINT tri[3] = {{2, 3}, {35, 10}, {12, 38}};
  RECT inv{5, 5, 30, 20};
  for (int pass = 0; pass < 2; ++pass) {
    SelectObject(m.dc, wide);
    SelectObject(m.dc, hb);
    Ellipse(m.dc, 3, 3, 33, 25);
    Polygon(m.dc, tri, 3);
    SelectObject(m.dc, dash);
    MoveTo(m.dc, 0, 39);
    LineTo(m.dc, 39, 0);
    RoundRect(m.dc, 8, 8, 30, 30, 10, 10);
    Pie(m.dc, 0, 0, 40, 40, 40, 0, 0, 40);
    // These three calls do not rely on the pen operation: InvertRect and DrawFocusRect invert by
    // themselves, and PATINVERT XORs the selected hatch brush.
    InvertRect(m.dc, &inv);
    DrawFocusRect(m.dc, &inv);
    PatBlt(m.dc, 1, 1, 20, 20, PATINVERT);
  }
  std::vector<COLORREF> after;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) after.push_back(m.At(x, y));
  EXPECT_EQ(before, after);
  SelectObject(m.dc, GetStockObject(BLACK_PEN));
  SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(wide);
  DeleteObject(dash);
  DeleteObject(hb);
}

TEST(GdiDraw, FrameRectAndPixels) {
  MemDC m(6, 5);
  RECT r{1, 1, 5, 4};
  FrameRect(m.dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(m.Art(0, 0, 6, 5),
            "......\n"
            ".####.\n"
            ".#..#.\n"
            ".####.\n"
            "......\n");
  // SetPixel returns the colour actually stored, which on this bitmap is the exact colour asked
  // for.
  EXPECT_EQ(SetPixel(m.dc, 2, 2, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(m.dc, 2, 2), RGB(1, 2, 3));
  // The bitmap is 6 wide, so x = 6 is the first column outside it.
  EXPECT_EQ(GetPixel(m.dc, 6, 0), CLR_INVALID);
}

}  // namespace

namespace {

TEST(GdiDraw, HugeCoordinatesDrawOnlyWhatShows) {
  MemDC m(10, 10);
  SetMapMode(m.dc, MM_ANISOTROPIC);
  SetWindowExt(m.dc, 1, 1);
  SetViewportExt(m.dc, 30000, 1);  // a logical unit is 30000 pixels wide
  MoveTo(m.dc, -30000, 5);
  // The line runs from device x -900000000 to 900000000, yet only ten pixels are visible. Stepping
  // through it pixel by pixel would take far too long, so this also checks that it is cut to the
  // bitmap first.
  LineTo(m.dc, 30000, 5);
  SetMapMode(m.dc, MM_TEXT);
  EXPECT_EQ(m.Art(0, 5, 10, 6), "##########\n");
  // The coordinates fit in 32 bits but their differences do not: 2000000000 - (-2000000000) is
  // 4000000000, so the edge arithmetic needs a wider type. The origin lies well inside the
  // triangle.
  POINT far[3] = {{-2000000000, -2000000000}, {2000000000, 0}, {0, 2000000000}};
  HRGN r = CreatePolygonRgn(far, 3, ALTERNATE);
  EXPECT_TRUE(PtInRegion(r, 0, 0));
  DeleteObject(r);
}

TEST(GdiText, AntialiasingCanBeTurnedOff) {
  for (BOOL aa : {TRUE, FALSE}) {
    PlxSetTextAntialias(aa);
    MemDC m(60, 30);
    // A negative height asks for a character height of 20 rather than a cell height.
    HFONT f = CreateFont(-20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(m.dc, f);
    TextOut(m.dc, 2, 2, "Wow", 3);
    int grey = 0, black = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x) {
        COLORREF c = m.At(x, y);
        if (c == RGB(0, 0, 0)) ++black;
        else if (c != RGB(255, 255, 255)) ++grey;
      }
    EXPECT_GT(black, 0);
    // Shades between black and white must appear when antialiasing is on and must be absent when
    // it is off.
    EXPECT_EQ(grey > 0, aa == TRUE);
    SelectObject(m.dc, old);
    DeleteObject(f);
  }
  // The setting takes no DC and outlasts the loop, so it is left switched on for later tests.
  PlxSetTextAntialias(TRUE);
}

}  // namespace

namespace {

TEST(GdiDraw, PolyPolygonOutlinesEachAndXorsOnce) {
  POINT pts[8] = {{1, 1}, {6, 1}, {6, 6}, {1, 6}, {8, 1}, {12, 1}, {12, 5}, {8, 5}};
  // The first four points form one square, the next four a separate rectangle.
  int counts[2] = {4, 4};
  MemDC m(14, 8);
  SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
  SetROP2(m.dc, R2_XORPEN);
  HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  SelectObject(m.dc, white);  // the outline XORs white (white turns black); the black brush XORs nothing
  PolyPolygon(m.dc, pts, counts, 2);
  // (1, 1) is where the first outline starts and closes. Drawn twice, it would XOR back to white.
  EXPECT_EQ(m.At(1, 1), RGB(0, 0, 0)) << m.Art(0, 0, 14, 8);
  EXPECT_EQ(m.Art(0, 0, 14, 8),
            "..............\n"
            ".######.#####.\n"
            ".#....#.#...#.\n"
            ".#....#.#...#.\n"
            ".#....#.#...#.\n"
            ".#....#.#####.\n"
            ".######.......\n"
            "..............\n");
  SelectObject(m.dc, GetStockObject(BLACK_PEN));
  DeleteObject(white);
  std::vector<POINT> seen;
  // The callback has no captures, so the vector travels through the LPARAM. The end point (3, 1)
  // is left out, giving x = 0, 1 and 2.
  LineDDA(0, 0, 3, 1, [](int x, int y, LPARAM p) { reinterpret_cast<std::vector<POINT>*>(p)->push_back({x, y}); },
          LPARAM(&seen));
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace

namespace {

TEST(GdiDraw, RoundRectAndChord) {
  MemDC m(12, 12);
  SelectObject(m.dc, GetStockObject(NULL_BRUSH));
  // The shape covers columns 1 to 10 and rows 1 to 8; the last two arguments are the width and
  // height of the corner ellipse.
  RoundRect(m.dc, 1, 1, 11, 9, 4, 4);
  EXPECT_EQ(m.At(1, 1), RGB(255, 255, 255));  // the corner is cut
  EXPECT_EQ(m.At(5, 1), RGB(0, 0, 0));        // straight top edge
  EXPECT_EQ(m.At(1, 5), RGB(0, 0, 0));        // straight left edge
  EXPECT_EQ(m.At(10, 5), RGB(0, 0, 0));       // right edge at right - 1
  EXPECT_EQ(m.At(11, 5), RGB(255, 255, 255));
  EXPECT_EQ(m.At(5, 8), RGB(0, 0, 0));        // bottom edge at bottom - 1
  EXPECT_EQ(m.At(5, 5), RGB(255, 255, 255));
  // Columns 1 and 10 are mirror images, so x pairs with 11 - x over the full bitmap width.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(m.At(x, y), m.At(11 - x, y)) << x << "," << y << "\n" << m.Art(0, 0, 12, 12);

  // A chord from the left point to the right point, counter-clockwise: the lower half.
  MemDC c(12, 12);
  SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
  // The last four numbers are the start point (0, 5) and the end point (11, 5). Going
  // counter-clockwise from the left leads through the bottom.
  Chord(c.dc, 0, 0, 11, 11, 0, 5, 11, 5);
  EXPECT_EQ(c.At(5, 8), RGB(0, 0, 0));
  EXPECT_EQ(c.At(5, 2), RGB(255, 255, 255));
}

}  // namespace

namespace {

// The solid ellipse serves as the yardstick for the dotted one, so the test does not depend on the
// exact number of pixels in the curve.
TEST(GdiDraw, StyledPensRunAlongCurves) {
  int counts[2] = {0, 0};
  for (int styled = 0; styled < 2; ++styled) {
    MemDC m(40, 40);
    HPEN pen = CreatePen(styled ? PS_DOT : PS_SOLID, 1, RGB(0, 0, 0));
    SelectObject(m.dc, pen);
    SelectObject(m.dc, GetStockObject(NULL_BRUSH));
    SetBkMode(m.dc, TRANSPARENT);
    Ellipse(m.dc, 2, 2, 38, 38);
    counts[styled] = m.Count(RGB(0, 0, 0), 40, 40);
    SelectObject(m.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
  }
  EXPECT_GT(counts[0], 80);
  // For a solid count of 100 the dotted count must lie within 16 of 50. The slack allows for a
  // dash cut short where the curve closes; a pattern that restarted at each small step would miss
  // the range.
  EXPECT_NEAR(counts[1], counts[0] / 2, counts[0] / 6);  // three on, three off
}

}  // namespace

namespace {

TEST(GdiDraw, PolygonWithoutPenFillsUpToItsRightAndBottomEdges) {
  MemDC m(7, 6);
  SelectObject(m.dc, GetStockObject(NULL_PEN));
  SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
  // The far edges at x = 5 and y = 4 are not filled, so the result is 4 by 3 pixels, the same area
  // that Rectangle(1, 1, 6, 5) fills without a pen.
  POINT box[4] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
  Polygon(m.dc, box, 4);
  EXPECT_EQ(m.Art(0, 0, 7, 6),
            ".......\n"
            ".####..\n"
            ".####..\n"
            ".####..\n"
            ".......\n"
            ".......\n");
  SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
}

}  // namespace
