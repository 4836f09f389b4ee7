// Dragging a selection past the window's edge scrolls the view, and the background's ticks keep
// it scrolling while the mouse stands outside; the palette messages.
#include <background.h>

#include "fixture.h"

namespace {

LPARAM At(int x, int y) { return MAKELONG(WORD(int16_t(x)), WORD(int16_t(y))); }

TEST(BitmapAutoScroll, DragPastTheEdgeScrollsAndTicksGoOn) {
  ScopedSizeMode mode(LVBS_ORIGINAL);
  const TestImage im{0, 400, 300, 400, 1, 24};
  BitmapHost host(100, 100);
  host.Show(ImageScript(im));
  host.Repaint();  // the visible extent comes with painting
  LVBDISPLAYINFO* bv = host.block();
  ASSERT_EQ(PLXBKNEEDBACKGROUND(), 0);
  host.Send(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 50));
  host.Send(WM_MOUSEMOVE, MK_LBUTTON, At(130, 50));
  EXPECT_EQ(bv->scrollX, 30);
  EXPECT_TRUE(bv->flags & LVBF_AUTOSCROLL);
  EXPECT_NE(PLXBKNEEDBACKGROUND(), 0);
  // The mouse stays out there; the background's tick moves the view on.
  POINT p = {130, 50};
  ClientToScreen(host.display(), &p);
  SetCursorPos(int(p.x), int(p.y));
  PLXBKDOBACKGROUND(0);
  EXPECT_EQ(bv->scrollX, 60);
  host.Send(WM_LBUTTONUP, 0, At(130, 50));
  EXPECT_FALSE(bv->flags & LVBF_AUTOSCROLL);
  EXPECT_EQ(PLXBKNEEDBACKGROUND(), 0);
  // The selection starts where the drag began in the picture, and reaches the window's edge.
  ASSERT_TRUE(bv->selectionExists);
  EXPECT_EQ(bv->selection[0], 50);
  EXPECT_EQ(bv->selection[2], 60 + 100);
  EXPECT_EQ(bv->selection[1], 50);
  EXPECT_EQ(bv->selection[3], 51);
  // The band drawn on screen is where the selection is: repainting leaves it inverted there.
  host.Repaint();
  COLORREF shown = host.Pixel(0, 50), pixel = RGB(im.Byte(0, 50, 60 * 3 + 2), im.Byte(0, 50, 60 * 3 + 1), im.Byte(0, 50, 60 * 3));
  EXPECT_EQ(shown, pixel ^ 0xFFFFFF);
}

TEST(BitmapAutoScroll, NothingMoreToShowRegistersNothing) {
  ScopedSizeMode mode(LVBS_ORIGINAL);
  const TestImage im{0, 400, 300, 400, 1, 24};
  BitmapHost host(100, 100);
  host.Show(ImageScript(im));
  host.Repaint();
  LVBDISPLAYINFO* bv = host.block();
  host.Send(WM_KEYDOWN, VK_END);
  ASSERT_EQ(bv->scrollX, 300);
  struct Case {
    int x, y;
    LONG sx, sy;
  } cases[] = {{150, 50, 300, 200}, {50, 150, 300, 200}};  // past the right and the bottom, both at the end
  for (const Case& c : cases) {
    host.Send(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 50));
    host.Send(WM_MOUSEMOVE, MK_LBUTTON, At(c.x, c.y));
    EXPECT_FALSE(bv->flags & LVBF_AUTOSCROLL);
    EXPECT_EQ(bv->scrollX, c.sx);
    EXPECT_EQ(bv->scrollY, c.sy);
    host.Send(WM_LBUTTONUP, 0, At(c.x, c.y));
  }
  // Back at the start, past the left and top edges.
  host.Send(WM_KEYDOWN, VK_HOME);
  host.Send(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 50));
  host.Send(WM_MOUSEMOVE, MK_LBUTTON, At(-20, -20));
  EXPECT_FALSE(bv->flags & LVBF_AUTOSCROLL);
  host.Send(WM_LBUTTONUP, 0, At(-20, -20));
  EXPECT_EQ(bv->selection[0], 0);
  EXPECT_EQ(bv->selection[1], 0);
}

TEST(BitmapPalette, RealizedOnRequestWhenReady) {
  PlxSetScreen(1024, 768, 96, 8);
  {
    const TestImage im{0, 60, 30, 60, 1, 24};
    BitmapHost host(100, 50);
    host.Show(ImageScript(im), 0);
    // Not ready yet: nothing to realize.
    EXPECT_EQ(host.Send(WM_QUERYNEWPALETTE), 0);
    host.reader().ReadAll();
    host.Send(PLXD_READAHEADDONE);
    ASSERT_TRUE(host.block()->flags & LVBF_READY);
    // Another window took the system palette: ours comes back when asked.
    HDC screen = GetDC(0);
    std::vector<BYTE> lp(sizeof(LOGPALETTE) + 200 * sizeof(PALETTEENTRY), 0);
    auto* p = reinterpret_cast<LOGPALETTE*>(lp.data());
    p->palVersion = 0x300;
    p->palNumEntries = 200;
    for (int i = 0; i < 200; i++) p->palPalEntry[i] = PALETTEENTRY{BYTE(i), BYTE(255 - i), 7, PC_NOCOLLAPSE};
    HPALETTE other = CreatePalette(p);
    HPALETTE old = SelectPalette(screen, other, FALSE);
    RealizePalette(screen);
    SelectPalette(screen, old, FALSE);
    ReleaseDC(0, screen);
    EXPECT_GT(host.Send(WM_QUERYNEWPALETTE), 0);
    // Its own change is not answered again.
    EXPECT_EQ(host.Send(WM_PALETTECHANGED, WPARAM(host.display())), 0);
    DeleteObject(other);
  }
  PlxSetScreen(1024, 768, 96, 32);
}

}  // namespace
