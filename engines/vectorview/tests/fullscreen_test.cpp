// The full-screen view: the drawing fitted to the screen, its loop's messages, and its end.
#include "fixture.h"

namespace {

COLORREF g_centre, g_top;
int g_ticks;

// Runs from the view's own message loop while the test is still inside Send. The timer is killed
// first so that it fires once, and the Escape key at the end closes the view, without which Send
// would not come back.
void CALLBACK Look(HWND, UINT, UINT id, DWORD) {
  KillTimer(0, id);
  HDC screen = GetDC(0);
  // (512, 384) is the middle of a 1024 x 768 screen. A 4:1 drawing that wide is 256 high, rows 256
  // to 511, so row 100 lies in the grey above it.
  g_centre = GetPixel(screen, 512, 384) & 0xFFFFFF;
  g_top = GetPixel(screen, 512, 100) & 0xFFFFFF;
  ReleaseDC(0, screen);
  ++g_ticks;
  PlxInjectKey(VK_ESCAPE, TRUE);
  PlxInjectKey(VK_ESCAPE, FALSE);
}

std::string Wide() {
  VectorItems a;
  a.Record(SOVA_PEN, LOGPEN{PS_NULL, {0, 0}, 0})
      .Record(SOVA_BRUSH, LOGBRUSH{BS_SOLID, RGB(0, 0, 200), 0})
      .Record(SOVO_RECTANGLE, SOVRECT{0, 0, 401, 101});
  return DrawingScript(Header(0, 0, 400, 100), {a});
}

TEST(VectorFullScreen, WideDrawingCentredOnGreyUntilAKey) {
  VectorHost host(200, 100);
  host.Show(Wide());
  LVMDISPLAYINFO* vm = host.block();
  g_ticks = 0;
  SetTimer(0, 0, 50, Look);
  // A host's post to another window is not lost while the view runs.
  PostMessage(GetParent(host.display()), WM_USER + 7, 3, 0);
  host.Send(PLXD_DOMENUITEM, 0, 7);
  EXPECT_EQ(g_ticks, 1);
  EXPECT_EQ(g_centre, RGB(0, 0, 200));
  EXPECT_EQ(g_top, RGB(192, 192, 192));
  EXPECT_FALSE(vm->flags & LVMF_FULLSCREEN);
  EXPECT_EQ(vm->fullScreen, 0);
  bool seen = false;
  for (const auto& l : VectorHost::viewLog()) seen |= l == std::to_string(WM_USER + 7) + " 3";
  EXPECT_TRUE(seen);
  WNDCLASS wc;
  EXPECT_FALSE(GetClassInfo(g_lvmInstance, "LVMFullScreen", &wc));
}

TEST(VectorFullScreen, QuitEndsTheViewAndIsPostedAgain) {
  VectorHost host(200, 100);
  host.Show(Wide());
  // The quit message is already waiting when the view's loop starts, so no key or timer is needed
  // to end it.
  PostQuitMessage(5);
  host.Send(PLXD_DOMENUITEM, 0, 7);
  EXPECT_FALSE(host.block()->flags & LVMF_FULLSCREEN);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 5u);
}

TEST(VectorFullScreen, NotWhilePrinting) {
  VectorHost host(200, 100);
  host.Show(Wide());
  host.block()->outputKind = LVMO_PRINTER;
  g_ticks = 0;
  host.Send(PLXD_DOMENUITEM, 0, 7);
  EXPECT_EQ(host.block()->fullScreen, 0);
  // Put back before the host's destructor sends its close message.
  host.block()->outputKind = LVMO_IDLE;
}

}  // namespace
