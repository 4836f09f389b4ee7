// The engine in a display window over sections the script reader sends through the chunker:
// set-up, progressive painting, size modes, magnification, selection and the palette.
#include <cstring>

#include <background.h>

#include "fixture.h"

namespace {

LOGBRUSH Solid(COLORREF c) { return LOGBRUSH{BS_SOLID, c, 0}; }
LOGPEN NoPen() { return LOGPEN{PS_NULL, {0, 0}, 0}; }

// A 400 x 300 drawing: a red box over its left half, a blue one at its bottom right.
std::string TwoBoxes(int flags = CHVF_RGB) {
  VectorItems a, b;
  a.Record(SOVA_PEN, NoPen()).Record(SOVA_BRUSH, Solid(RGB(255, 0, 0))).Record(SOVO_RECTANGLE, SOVRECT{0, 0, 200, 300});
  b.Record(SOVA_BRUSH, Solid(RGB(0, 0, 255))).Record(SOVO_RECTANGLE, SOVRECT{300, 200, 400, 300});
  return DrawingScript(Header(0, 0, 400, 300, 96, 96, flags), {a, b});
}

TEST(VectorView, PaintsTheDrawingInTheWindow) {
  ScopedOptions mode(LVMS_STRETCH);
  VectorHost host(400, 300);
  host.Show(TwoBoxes());
  LVMDISPLAYINFO* vm = host.block();
  EXPECT_FALSE(vm->headerPending);
  EXPECT_TRUE(vm->flags & LVMF_COMPLETE);
  EXPECT_EQ(vm->imageWidth, 400);
  EXPECT_EQ(VectorHost::viewLog().front(), std::to_string(PLXVN_CANCOPYCHANGED) + " 1");
  host.Repaint();
  EXPECT_FALSE(vm->paintFlags & LVMP_PROGRESSIVE);
  EXPECT_EQ(vm->outputKind, LVMO_IDLE);
  EXPECT_EQ(host.Pixel(10, 10), RGB(255, 0, 0));
  EXPECT_EQ(host.Pixel(198, 298), RGB(255, 0, 0));
  EXPECT_EQ(host.Pixel(250, 100), RGB(255, 255, 255));
  EXPECT_EQ(host.Pixel(350, 250), RGB(0, 0, 255));
}

TEST(VectorView, FlippedAxesStillDrawTheBoxTopLeftAtTheTopLeft) {
  ScopedOptions mode(LVMS_STRETCH);
  // y runs upward: the red box at the top of the box (high y) shows at the top.
  VectorItems a;
  a.Record(SOVA_PEN, NoPen()).Record(SOVA_BRUSH, Solid(RGB(255, 0, 0))).Record(SOVO_RECTANGLE, SOVRECT{0, 300, 100, 200});
  for (int flags : {CHVF_RGB | CHVF_FLIPY, CHVF_RGB}) {
    // Without the flag the box still runs upward: the sign follows the box.
    VectorHost host(400, 300);
    host.Show(DrawingScript(Header(0, 300, 400, 0, 96, 96, flags), {a}));
    EXPECT_EQ(host.block()->signY, -1);
    EXPECT_EQ(host.block()->imageHeight, 300);
    host.Repaint();
    EXPECT_EQ(host.Pixel(50, 50), RGB(255, 0, 0)) << flags;
    EXPECT_EQ(host.Pixel(50, 250), RGB(255, 255, 255)) << flags;
  }
}

TEST(VectorView, PaintPlaysWhatIsReadAndTheRestAsItArrives) {
  ScopedOptions mode(LVMS_STRETCH);
  // Many runs so that the section takes several chunks.
  std::vector<VectorItems> runs;
  for (int i = 0; i < 300; ++i) {
    VectorItems r;
    r.Record(SOVA_PEN, NoPen()).Record(SOVA_BRUSH, Solid(RGB(0, i % 200, 0))).Record(SOVO_RECTANGLE, SOVRECT{int16_t(i), 0, int16_t(i + 2), 301});
    for (int k = 0; k < 14; ++k) r.Record(SOVA_POLYFILLMODE, WORD(1));
    runs.push_back(r);
  }
  VectorHost host(400, 300);
  host.Show(DrawingScript(Header(0, 0, 400, 300), runs), 1);
  LVMDISPLAYINFO* vm = host.block();
  ASSERT_FALSE(vm->flags & LVMF_COMPLETE);
  InvalidateRect(host.display(), nullptr, TRUE);
  UpdateWindow(host.display());
  ASSERT_TRUE(vm->paintFlags & LVMP_PROGRESSIVE);
  EXPECT_EQ(PLXBKNEEDBACKGROUND(), 0);  // not registered before the section is complete
  for (int i = 0; i < 1000 && !(vm->flags & LVMF_COMPLETE); ++i) host.Step();
  EXPECT_TRUE(vm->flags & LVMF_COMPLETE);
  EXPECT_FALSE(vm->paintFlags & LVMP_PROGRESSIVE);
  EXPECT_GT(host.reader().Section(0).completeChunks, 1);
  EXPECT_EQ(host.Pixel(5, 5), RGB(0, 5, 0));
  EXPECT_EQ(host.Pixel(299, 150), RGB(0, 299 % 200, 0));
  // A notice after the section is complete does nothing.
  host.Send(PLXD_READAHEADDONE);
  EXPECT_FALSE(vm->paintFlags & LVMP_PROGRESSIVE);
  // Painted again from chunks the chunker rebuilds (more than its eight buffers): the same.
  ASSERT_GT(host.reader().Section(0).completeChunks, CH_CACHESIZE);
  host.Repaint();
  EXPECT_EQ(host.Pixel(5, 5), RGB(0, 5, 0));
  EXPECT_EQ(host.Pixel(299, 150), RGB(0, 299 % 200, 0));
}

TEST(VectorView, ScrollingDuringAPaintEndsIt) {
  ScopedOptions mode(LVMS_ORIGINAL);
  VectorHost host(200, 150);
  host.Show(TwoBoxes());
  LVMDISPLAYINFO* vm = host.block();
  InvalidateRect(host.display(), nullptr, TRUE);
  UpdateWindow(host.display());
  ASSERT_TRUE(vm->paintFlags & LVMP_PROGRESSIVE);
  host.Send(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_FALSE(vm->paintFlags & LVMP_PROGRESSIVE);
  EXPECT_EQ(vm->scrollY, 8);
  host.Repaint();
  // The blue box starts 200 - 8 pixels down, 300 across: past the window here, so scroll on.
  host.Send(WM_KEYDOWN, VK_END);
  host.Repaint();
  EXPECT_EQ(vm->scrollX, 200);
  EXPECT_EQ(vm->scrollY, 150);
  EXPECT_EQ(host.Pixel(150, 100), RGB(0, 0, 255));
  EXPECT_EQ(host.Pixel(50, 100), RGB(255, 255, 255));
}

TEST(VectorView, SizeModesScale) {
  const struct {
    WORD mode;
    int l, t, r, b, units, cw, ch;
    LONG vx, vy;
  } cases[] = {
      {LVMS_ORIGINAL, 0, 0, 2000, 1000, 1000, 300, 300, 192, 96},
      {LVMS_FIT, 0, 0, 400, 200, 96, 300, 300, 300, 150},
      {LVMS_FIT, 0, 0, 200, 400, 96, 300, 300, 150, 300},
      {LVMS_FITWIDTH, 0, 0, 400, 200, 96, 300, 100, 300, 150},
      {LVMS_FITHEIGHT, 0, 0, 400, 200, 96, 300, 100, 200, 100},
      {LVMS_STRETCH, 0, 0, 400, 200, 96, 300, 100, 300, 100},
      {LVMS_ORIGINAL, 0, 0, 400, 200, 0, 300, 100, 400, 200},  // no units per inch: a unit a pixel
      {LVMS_FIT, 0, 0, 0, 0, 96, 300, 100, 100, 100},          // an empty box divides by nothing
  };
  for (const auto& c : cases) {
    ScopedOptions mode(c.mode);
    VectorHost host(c.cw, c.ch);
    host.Show(DrawingScript(Header(c.l, c.t, c.r, c.b, c.units, c.units), {VectorItems().Record(SOVO_RECTANGLE, SOVRECT{0, 0, 10, 10})}));
    EXPECT_EQ(host.block()->vpExtX, c.vx) << c.mode << " " << c.r;
    EXPECT_EQ(host.block()->vpExtY, c.vy) << c.mode << " " << c.r;
    host.Repaint();
  }
}

TEST(VectorView, MagnifyStopsAtTheLargestExtentAndMenuOneReturns) {
  ScopedOptions mode(LVMS_FIT);
  VectorHost host(400, 300);
  host.Show(DrawingScript(Header(0, 0, 4000, 1000), {VectorItems().Record(SOVO_RECTANGLE, SOVRECT{0, 0, 10, 10})}));
  LVMDISPLAYINFO* vm = host.block();
  EXPECT_EQ(vm->vpExtX, 400);
  host.Send(PLXD_DOMENUITEM, 0, 18);  // 10:1
  EXPECT_EQ(vm->magnification, 10);
  EXPECT_EQ(vm->vpExtX, 4000);
  // Original size, 4000 units at 96 to the inch: 9:1 passes 32,766 pixels and is cut.
  host.Send(PLXD_DOMENUITEM, 0, LVMS_ORIGINAL);
  EXPECT_EQ(vm->vpExtX, 4000);
  host.Send(PLXD_DOMENUITEM, 0, 8 + 9);
  EXPECT_EQ(vm->vpExtX, 32767);
  EXPECT_EQ(vm->vpExtY, 8191);
  LONG before = vm->vpExtX;
  host.Send(WM_RBUTTONDOWN, 0, MAKELONG(10, 10));
  host.Send(WM_RBUTTONUP, 0, MAKELONG(10, 10));
  EXPECT_EQ(vm->vpExtX, before);
  // Offsets 8 and 19 are nobody's; 9 (1:1) goes back to the size mode.
  host.Send(PLXD_DOMENUITEM, 0, 8);
  host.Send(PLXD_DOMENUITEM, 0, 19);
  EXPECT_TRUE(vm->flags & LVMF_ZOOMED);
  host.Send(PLXD_DOMENUITEM, 0, 9);
  EXPECT_FALSE(vm->flags & LVMF_ZOOMED);
  EXPECT_EQ(vm->vpExtX, 4000);
  EXPECT_EQ(vm->magnification, 1);
}

TEST(VectorView, DraggingSelectsAndAClickInsideZoomsToIt) {
  ScopedOptions mode(LVMS_FIT);
  VectorHost host(400, 300);
  host.Show(TwoBoxes());
  host.Repaint();
  LVMDISPLAYINFO* vm = host.block();
  // A drag that ends where it began selects nothing.
  host.Send(WM_LBUTTONDOWN, 0, MAKELONG(50, 50));
  host.Send(WM_LBUTTONUP, 0, MAKELONG(50, 50));
  EXPECT_FALSE(vm->selectionShown);
  EXPECT_EQ(host.Pixel(50, 50), RGB(255, 0, 0));
  host.Send(WM_LBUTTONDOWN, 0, MAKELONG(100, 100));
  host.Send(WM_MOUSEMOVE, 0, MAKELONG(150, 130));
  host.Send(WM_MOUSEMOVE, 0, MAKELONG(199, 149));
  host.Send(WM_LBUTTONUP, 0, MAKELONG(199, 149));
  ASSERT_TRUE(vm->selectionShown);
  EXPECT_EQ(vm->selection[0], 100);
  EXPECT_EQ(vm->selection[2], 200);
  EXPECT_EQ(vm->selection[3], 150);
  EXPECT_EQ(host.Pixel(100, 120), RGB(0, 255, 255));  // the band inverts the red
  // A right click inside the selection fills the window with it: 100 x 50 pixels to 400 x 200.
  host.Send(WM_RBUTTONDOWN, 0, MAKELONG(120, 120));
  host.Send(WM_RBUTTONUP, 0, MAKELONG(120, 120));
  EXPECT_FALSE(vm->selectionShown);
  EXPECT_EQ(vm->vpExtX, 1600);
  EXPECT_EQ(vm->scrollX, 400);
  EXPECT_EQ(vm->scrollY, 352);
  // Resizing in a fit mode refits and drops the zoom's scale only through the mode.
  host.Send(WM_RBUTTONDOWN, 0, MAKELONG(10, 10));
  host.Send(WM_RBUTTONUP, MK_SHIFT, MAKELONG(10, 10));
  EXPECT_EQ(vm->vpExtX, 400);
  host.Send(WM_LBUTTONDOWN, 0, MAKELONG(10, 10));
  host.Send(WM_MOUSEMOVE, 0, MAKELONG(30, 30));
  host.Send(WM_LBUTTONUP, 0, MAKELONG(30, 30));
  ASSERT_TRUE(vm->selectionShown);
  MoveWindow(host.display(), 0, 0, 200, 150, TRUE);
  EXPECT_FALSE(vm->selectionShown);
  EXPECT_EQ(vm->vpExtX, 200);
}

TEST(VectorView, SectionPaletteIsTheViewsPalette) {
  VectorHost host(100, 100);
  host.Show(DrawingScript(Header(0, 0, 100, 100, 96, 96, 0), {VectorItems().Record(SOVO_RECTANGLE, SOVRECT{0, 0, 10, 10})},
                          "palette\npal 255 0 0\npal 0 255 0\npal 1 2 3\nendpalette\n"));
  LVMDISPLAYINFO* vm = host.block();
  ASSERT_NE(vm->palette, 0);
  EXPECT_EQ(vm->paletteSize, 3);
  PALETTEENTRY e[3];
  GetPaletteEntries(vm->palette, 0, 3, e);
  EXPECT_EQ(e[2].peRed, 1);
  EXPECT_EQ(e[2].peBlue, 3);
  EXPECT_EQ(e[2].peFlags, PC_NOCOLLAPSE);
}

// An RGB drawing of 300 pen colours on a 256-colour screen: 254 new colours get exact entries.
TEST(VectorView, AnimatedPaletteTakesTheFirstColours) {
  PlxSetScreen(1024, 768, 96, 8);
  {
    ScopedOptions mode(LVMS_STRETCH);
    VectorItems items;
    for (int i = 0; i < 300; ++i)
      items.Record(SOVA_PEN, LOGPEN{PS_SOLID, {1, 0}, RGB(i % 256, i / 256 + 1, 7)})
          .Record(SOVO_LINE, SOVLINE{{int16_t(i), 0}, {int16_t(i), 50}});
    VectorHost host(300, 50);
    host.Show(DrawingScript(Header(0, 0, 300, 50), {items}));
    LVMDISPLAYINFO* vm = host.block();
    ASSERT_NE(vm->palette, 0);
    EXPECT_EQ(vm->paletteSize, 256);
    host.Repaint();
    EXPECT_EQ(vm->colourCount, 255);
    EXPECT_TRUE(vm->coloursComplete);
    PALETTEENTRY e;
    GetPaletteEntries(vm->palette, 1, 1, &e);
    EXPECT_EQ(e.peGreen, 1);
    EXPECT_EQ(e.peBlue, 7);
    GetPaletteEntries(vm->palette, 254, 1, &e);
    EXPECT_EQ(e.peRed, 253);
    EXPECT_EQ(host.Pixel(100, 10), RGB(100, 1, 7));
    // A later pass enters no colours.
    host.Repaint();
    EXPECT_EQ(vm->colourCount, 255);
    // The window's own palette change is not answered; the focus realizes the palette.
    EXPECT_EQ(host.Send(WM_PALETTECHANGED, WPARAM(host.display())), 0);
    host.Send(WM_QUERYNEWPALETTE);
    EXPECT_EQ(host.Pixel(100, 10), RGB(100, 1, 7));
  }
  PlxSetScreen(1024, 768, 96, 32);
}

TEST(VectorView, AnswersAndMenu) {
  // The caller's buffer holds 16 bytes: nothing is written past them.
  char name[32];
  std::memset(name, 'x', sizeof name);
  EXPECT_EQ(LVMDEWNDPROC(0, PLXD_GETINFO, PLXDGI_NAME, reinterpret_cast<LPARAM>(name), nullptr), 0);
  EXPECT_STREQ(name, "Drawing");
  EXPECT_EQ(std::string(name + 16, 16), std::string(16, 'x'));
  EXPECT_EQ(LVMDEWNDPROC(0, PLXD_GETINFO, PLXDGI_SECTIONTYPE, 0, nullptr), CHSEC_VECTOR);
  EXPECT_EQ(LVMDEWNDPROC(0, PLXD_GETINFO, PLXDGI_FEATURES, 0, nullptr), 11);
  PLXDOPTIONSREQ req{4, 0, 0};
  EXPECT_EQ(LVMDEWNDPROC(0, PLXD_DOOPTIONS, 0, reinterpret_cast<LPARAM>(&req), nullptr), 0);
  HMENU menu = CreatePopupMenu();
  ASSERT_EQ(LVMDEWNDPROC(0, PLXD_FILLMENU, WPARAM(menu), 7000, nullptr), 1);
  EXPECT_EQ(GetMenuItemCount(menu), 3);
  EXPECT_EQ(GetMenuItemID(menu, 0), 7007u);
  HMENU size = GetSubMenu(menu, 1), magnify = GetSubMenu(menu, 2);
  EXPECT_EQ(GetMenuItemCount(size), 5);
  EXPECT_TRUE(GetMenuState(size, 7000 + g_lvmOptions.sizeMode, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_EQ(GetMenuItemCount(magnify), 10);
  EXPECT_EQ(GetMenuItemID(magnify, 9), 7018u);
  char text[16];
  GetMenuString(magnify, 9, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&10:1");
  DestroyMenu(menu);
}

}  // namespace

namespace {

// The mouse as the host delivers it: a drag past the window's right edge scrolls, and the
// background ticks go on scrolling while the mouse rests outside.
TEST(VectorView, DragPastTheEdgeScrollsOnTicks) {
  ScopedOptions mode(LVMS_ORIGINAL);
  VectorHost host(200, 150);
  host.Show(TwoBoxes());
  host.Repaint();
  LVMDISPLAYINFO* vm = host.block();
  POINT a{20, 20};
  ClientToScreen(host.display(), &a);
  PlxInjectMouse(WM_LBUTTONDOWN, a.x, a.y);
  PlxPumpUntilIdle();
  ASSERT_TRUE(vm->dragging);
  PlxInjectMouse(WM_MOUSEMOVE, a.x + 200, a.y + 20);
  PlxPumpUntilIdle();
  EXPECT_EQ(vm->scrollX, 21);  // the overshoot past the last visible column
  EXPECT_TRUE(vm->flags & LVMF_AUTOSCROLL);
  EXPECT_EQ(PLXBKNEEDBACKGROUND(), 1);
  host.Send(PLXBK_TICK);
  EXPECT_EQ(vm->scrollX, 42);
  PlxInjectMouse(WM_LBUTTONUP, a.x + 200, a.y + 20);
  PlxPumpUntilIdle();
  EXPECT_FALSE(vm->dragging);
  EXPECT_TRUE(vm->selectionShown);
  EXPECT_EQ(vm->selection[0], 20);
  EXPECT_EQ(vm->selection[2], 42 + 200);
  EXPECT_EQ(PLXBKNEEDBACKGROUND(), 0);
}

}  // namespace

namespace {

TEST(VectorView, NothingReadYetPlaysNothingAndTheHeaderWaits) {
  VectorHost host(200, 100);
  host.Show(TwoBoxes(), 0);
  LVMDISPLAYINFO* vm = host.block();
  EXPECT_TRUE(vm->headerPending || vm->imageWidth == 400);
  HDC dc = GetDC(host.display());
  VectorPlayBegin(dc, 0, vm, LVMO_SCREEN);
  PlxSetTrace(dc, TRUE);
  EXPECT_TRUE(VectorPlayChunk(dc, vm));
  EXPECT_STREQ(PlxGetTrace(dc), "");
  PlxSetTrace(dc, FALSE);
  VectorPlayEnd(dc, vm);
  ReleaseDC(host.display(), dc);
  // Scrolling and clicks wait for the header.
  host.block()->headerPending = 1;
  host.Send(WM_VSCROLL, SB_PAGEDOWN);
  host.Send(WM_RBUTTONDOWN, 0, MAKELONG(5, 5));
  EXPECT_EQ(vm->scrollY, 0);
  EXPECT_FALSE(vm->flags & LVMF_RBUTTON);
}

}  // namespace
